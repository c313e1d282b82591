/*
 * Builds a window from a QML file and hands it over only when the root object is a QQuickWindow; a
 * root of another type is deleted.
 */
#include "Core/Finestre.h"

#include <QQmlComponent>
#include <QQuickWindow>

QQuickWindow *Finestre::crea(const QUrl &url) {
    if (!m_engine) return nullptr;
    QQmlComponent component(m_engine, url);
    QObject *object = component.create();
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        delete object;
        return nullptr;
    }
    QJSEngine::setObjectOwnership(window, QJSEngine::CppOwnership);
    // QWindow::setParent hides QObject's, hence the cast.
    static_cast<QObject *>(window)->setParent(m_engine); // goes with the engine
    return window;
}
