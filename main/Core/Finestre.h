#pragma once
// Makes the app's top-level windows from their QML files, all in the one engine the main window uses.
#include "Core/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine> // QPointer<QQmlEngine> needs the whole type
#include <QUrl>

class QQuickWindow;

class Finestre : public QObject, public Singleton<Finestre> {
    Q_OBJECT

public:
    // The engine that makes the windows (set once, by whoever loads the main window).
    void usa(QQmlEngine &engine) { m_engine = &engine; }
    // A window from its QML file, owned by the engine; nothing when there is no engine or the file fails.
    QQuickWindow *crea(const QUrl &url);

private:
    friend Singleton<Finestre>;
    Finestre() = default;
    QPointer<QQmlEngine> m_engine;
};
