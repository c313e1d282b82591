#pragma once
// The chat header's decisions: the activity line under the title and the mascot's backdrop (deep while a
// deep dive is open, night on a dark appearance). WhoView.qml draws it and keeps the mascot in step.
// Also the mascot's face: a still picture drawn from the mascot page, shipped with the application. The
// onboarding shows it; QML reads `Who.face`, a url that is empty when the picture is missing.
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Chat;
class QJSEngine;
class QQmlEngine;

class Who : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl face READ faceUrl CONSTANT)
    // The activity label of the assistant's state in upper case; empty for a state without a label.
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY changed)
    // The state as the mascot gets it, unchanged.
    Q_PROPERTY(QString stato READ stato NOTIFY changed)
    Q_PROPERTY(bool deep READ deep NOTIFY changed)

public:
    static Who *create(QQmlEngine *, QJSEngine *);
    explicit Who(Chat &chat, QObject *parent = nullptr);

    // Loaded once, on first use; a null image when the picture is missing or unreadable. Never changes.
    static const QImage &face();
    // The picture's address for QML, or an empty url when face() is null.
    static QUrl faceUrl();

    QString stateLine() const;
    QString stato() const;
    bool deep() const;

signals:
    void changed();

private:
    Chat &m_chat;
};
