#include "Platform/Coperta.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <xcb/xcb.h>

Coperta::Coperta(QWindow *window, QObject *parent) : QObject(parent) {
    // The offscreen platform has an X11 interface too, without a connection of its own.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || !x11 || !x11->connection() || !window ||
        !window->handle())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    // Visibility changes join the events Qt already selects on the window.
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes) return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    m_id = id;
    qApp->installNativeEventFilter(this);
}

Coperta::~Coperta() {
    if (m_id) qApp->removeNativeEventFilter(this);
}

bool Coperta::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto *visibility = static_cast<const xcb_visibility_notify_event_t *>(message);
    if (visibility->window != m_id) return false;
    const bool coperta = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (coperta != m_coperta) {
        m_coperta = coperta;
        emit copertaChanged();
    }
    return false;
}
