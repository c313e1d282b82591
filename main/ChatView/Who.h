#pragma once
// The mascot's face: a still picture drawn from the mascot page, shipped with the application. The
// onboarding shows it; QML reads `Who.face`, a url that is empty when the picture is missing.
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class Who : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl face READ faceUrl CONSTANT)

public:
    static Who *create(QQmlEngine *, QJSEngine *);

    // Loaded once, on first use; a null image when the picture is missing or unreadable. Never changes.
    static const QImage &face();
    // The picture's address for QML, or an empty url when face() is null.
    static QUrl faceUrl();

private:
    Who() = default;
};
