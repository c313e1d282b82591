#pragma once
// The system-wide key combination on X11: a passive grab of one key with its modifiers on the root
// window, through Qt's own xcb connection, once for each state of Caps Lock and Num Lock (a grab is
// exact: without those variants the combination is dead while a lock is on). Presses arrive through a
// native event filter and are consumed. Without an X11 connection (Wayland, offscreen) nothing can
// be grabbed.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <optional>

class TastoGlobale : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    enum class Esito {
        Preso,      // the combination is ours
        Occupato,   // another client holds it (BadAccess)
        Impossibile // no X11 connection, or a key code or modifier X does not take
    };

    explicit TastoGlobale(QObject *parent = nullptr);
    ~TastoGlobale() override;

    // Whether this process talks to an X11 server, so that a grab can work at all.
    static bool disponibile();
    // Whether a grab catches the keys whatever window has the focus: an X11 server of its own, not
    // XWayland (there X clients only see keys while one of their windows has the focus).
    static bool globale();
    // The key code of a key symbol on the running keyboard map (the first of its codes), or nothing.
    static std::optional<std::uint8_t> codice(std::uint32_t keysym);

    // Drops the current grab and grabs `keycode` with `modifiers` (Ctrl, Alt, Shift and Meta, which X
    // calls Super, count; the others are ignored). A refused grab leaves nothing grabbed.
    Esito afferra(std::uint32_t keycode, Qt::KeyboardModifiers modifiers);
    // Drops the current grab, if any.
    void rilascia();

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;

signals:
    // The combination was pressed.
    void premuto();

private:
    bool m_preso = false;
    std::uint8_t m_keycode = 0;
    std::uint16_t m_mods = 0; // X11 modifier mask without the lock bits
};
