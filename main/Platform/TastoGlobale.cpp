/*
 * Grabs one key combination on the X11 root window and turns its presses into the premuto signal.
 * afferra drops the earlier grab, converts the Qt modifiers to an X mask and asks for the grab
 * once per lock state. Only when all of them succeed does it record the key and mask in m_preso,
 * m_keycode and m_mods. nativeEventFilter compares incoming presses with that record, and rilascia
 * uses it to undo the grab. The X calls go through Qt's connection, fetched anew on each use, so
 * its absence is an ordinary result and not an error.
 */
#include "Platform/TastoGlobale.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Null when there is no application object or when Qt runs on a platform other than xcb; callers
// test for it before any X call.
xcb_connection_t *connessione() {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t radice(xcb_connection_t *conn) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    return it.rem ? it.data->root : XCB_NONE;
}

struct Libera {
    void operator()(void *p) const { std::free(p); }
};

// The modifier bit that Num Lock sets on this server, read from the modifier map (it is not always Mod2).
std::uint16_t numLock(xcb_connection_t *conn) {
    // If no key carries Num Lock, the result is 0 and the variants with it simply repeat those
    // without it.
    const auto codici = TastoGlobale::codice(XK_Num_Lock);
    if (!codici) return 0;
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, Libera> map(
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
    if (!map) return 0;
    const xcb_keycode_t *keys = xcb_get_modifier_mapping_keycodes(map.get());
    const int perRow = map->keycodes_per_modifier;
    // The map has eight rows, Shift, Lock, Control and Mod1 to Mod5, and the row number is the bit
    // number: Num Lock found in row 4 (Mod2) gives 1 << 4 = 16.
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < perRow; ++i)
            if (keys[row * perRow + i] == *codici) return std::uint16_t(1u << row);
    return 0;
}

// The modifiers that take part in the comparison of a press; lock and mouse button bits in the
// event's state fall outside and are dropped.
constexpr std::uint16_t contano = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::uint16_t maschera(Qt::KeyboardModifiers modifiers) {
    std::uint16_t mods = 0;
    if (modifiers & Qt::ControlModifier) mods |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mods |= XCB_MOD_MASK_1;
    if (modifiers & Qt::ShiftModifier) mods |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::MetaModifier) mods |= XCB_MOD_MASK_4;
    return mods;
}

// The combination with every state of the two locks.
std::array<std::uint16_t, 4> varianti(xcb_connection_t *conn, std::uint16_t mods) {
    // Ctrl+Alt is 4 | 8 = 12; with Num Lock on 16 and Caps Lock on 2 the four masks are 12, 14, 28
    // and 30.
    const std::uint16_t num = numLock(conn);
    return {mods, std::uint16_t(mods | XCB_MOD_MASK_LOCK), std::uint16_t(mods | num),
            std::uint16_t(mods | num | XCB_MOD_MASK_LOCK)};
}

} // namespace

TastoGlobale::TastoGlobale(QObject *parent) : QObject(parent) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

TastoGlobale::~TastoGlobale() {
    // The grab belongs to Qt's connection, which outlives this object, so it has to be given back
    // explicitly.
    rilascia();
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TastoGlobale::disponibile() { return connessione() != nullptr; }

bool TastoGlobale::globale() { return disponibile() && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"); }

std::optional<std::uint8_t> TastoGlobale::codice(std::uint32_t keysym) {
    xcb_connection_t *conn = connessione();
    if (!conn) return std::nullopt;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> syms(xcb_key_symbols_alloc(conn),
                                                                             &xcb_key_symbols_free);
    if (!syms) return std::nullopt;
    std::unique_ptr<xcb_keycode_t, Libera> codes(xcb_key_symbols_get_keycode(syms.get(), keysym));
    // The list ends with XCB_NO_SYMBOL, so finding it in first place means that no key produces
    // the symbol.
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return std::nullopt;
    return codes.get()[0];
}

TastoGlobale::Esito TastoGlobale::afferra(std::uint32_t keycode, Qt::KeyboardModifiers modifiers) {
    rilascia();
    xcb_connection_t *conn = connessione();
    const xcb_window_t root = conn ? radice(conn) : XCB_NONE;
    // The earlier grab is already gone at this point, even if the request is impossible. The range
    // matters because of the cast to one byte below: 256 would become 0, which X reads as every
    // key.
    if (!conn || root == XCB_NONE || keycode < 8 || keycode > 255) return Esito::Impossibile;
    const std::uint16_t mods = maschera(modifiers);
    const auto tutte = varianti(conn, mods);
    bool occupato = false, rifiutato = false;
    for (std::uint16_t variante : tutte) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(conn, 1, root, variante, xcb_keycode_t(keycode),
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // The check waits for the server's verdict on this one grab, which tells a combination
        // held by another client from other refusals.
        if (std::unique_ptr<xcb_generic_error_t, Libera> error{xcb_request_check(conn, cookie)}) {
            (error->error_code == XCB_ACCESS ? occupato : rifiutato) = true;
        }
    }
    if (occupato || rifiutato) {
        // Half a combination is worse than none: a press with one lock on would work and not another.
        for (std::uint16_t variante : tutte)
            xcb_ungrab_key(conn, xcb_keycode_t(keycode), root, variante);
        xcb_flush(conn);
        return occupato ? Esito::Occupato : Esito::Impossibile;
    }
    m_preso = true;
    m_keycode = std::uint8_t(keycode);
    m_mods = mods;
    return Esito::Preso;
}

void TastoGlobale::rilascia() {
    if (!m_preso) return;
    // Cleared before the connection is looked up, so the filter stops consuming presses even if
    // nothing can be ungrabbed any more.
    m_preso = false;
    xcb_connection_t *conn = connessione();
    if (!conn) return;
    const xcb_window_t root = radice(conn);
    for (std::uint16_t variante : varianti(conn, m_mods))
        xcb_ungrab_key(conn, m_keycode, root, variante);
    xcb_flush(conn);
}

bool TastoGlobale::nativeEventFilter(const QByteArray &type, void *message, qintptr *) {
    if (!m_preso || type != "xcb_generic_event_t") return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    xcb_connection_t *conn = connessione();
    if (!conn || press->event != radice(conn)) return false; // only presses our root grab delivers
    if (press->detail != m_keycode || (press->state & contano) != m_mods) return false;
    emit premuto();
    return true;
}
