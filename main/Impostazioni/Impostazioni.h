#pragma once
// Opens the settings window: on a named tab ("generale", "tasti", "uso", "bug"), stored under
// "impostazioni-scheda" so an open window switches at once, or on the tab last shown (Ctrl+,).
#include "Core/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <QQuickWindow>

class Impostazioni : public QObject, public Singleton<Impostazioni> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The tab the settings window shows: "impostazioni-scheda", "generale" while it is absent.
    Q_PROPERTY(QString scheda READ scheda WRITE setScheda NOTIFY schedaChanged)
    // The Usage tab's values: today's chat messages as "used / limit" (or "no limit" while the server
    // has not told both), and today's screen-helper steps and lessons.
    Q_PROPERTY(QString usoChat READ usoChat NOTIFY usoChanged)
    Q_PROPERTY(QString usoSchermo READ usoSchermo NOTIFY usoChanged)
    Q_PROPERTY(QString usoLezioni READ usoLezioni NOTIFY usoChanged)

public:
    QString scheda() const;
    void setScheda(const QString &tab);

    QString usoChat() const;
    QString usoSchermo() const;
    QString usoLezioni() const;

    Q_INVOKABLE void apri(const QString &tab);
    Q_INVOKABLE void mostra();

    // The settings window once it has been made (it is hidden, not destroyed, when closed).
    QQuickWindow *finestra() const { return m_finestra; }

signals:
    void schedaChanged();
    void usoChanged();

private:
    friend Singleton<Impostazioni>;
    Impostazioni();
    QPointer<QQuickWindow> m_finestra;
};
