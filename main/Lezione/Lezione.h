#pragma once
// The lesson session. For now it owns the lesson server's address and finds out whether lessons are
// available: the main window offers the study workspace only while `acceso` is true.
#include "Core/Singleton.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QQmlEngine;
class QJSEngine;

class Lezione : public QObject, public Singleton<Lezione> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool acceso READ acceso NOTIFY accesoChanged)

public:
    // A session on the given lesson server address. The application uses shared(); tests make their own.
    explicit Lezione(QString lab, QObject *parent = nullptr);

    // The address chain, evaluated once when the shared session is made: LUMETTO_LAB, the "lab" default,
    // LUMETTO_SERVER, the "server" default, the chat server's built-in address. A present but empty
    // value counts as set.
    static QString configuredLab();

    const QString &lab() const { return m_lab; }
    bool acceso() const { return m_acceso; }

    // Loads the demo lesson named by LUMETTO_GESSO_DEMO, or else probes the lesson server until it says
    // lessons are on (200) or definitely off (404). Never fails; started once at launch.
    QCoro::Task<> controlla();

    // The demo lesson as loaded (the lesson board lays it out once it exists).
    const QList<QJsonObject> &elementi() const { return m_elementi; }
    const QStringList &punta() const { return m_punta; }
    const QString &attesa() const { return m_attesa; }

    static constexpr std::chrono::milliseconds probeTimeout{4000};
    // The pause between probe attempts; tests shorten it.
    std::chrono::milliseconds pausa{5000};

signals:
    void accesoChanged();

private:
    friend Singleton<Lezione>;
    static Lezione *make();
    bool caricaDemo();
    void setAcceso(bool v);

    const QString m_lab;
    bool m_acceso = false;
    QList<QJsonObject> m_elementi;
    QStringList m_punta;
    QString m_attesa = QStringLiteral("domanda");
};
