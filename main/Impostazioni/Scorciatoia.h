#pragma once
// The global shortcut: one key combination that runs the screen helper's open/close action from any
// application. The combination is stored in three keys, written together by `cambia` and removed
// together by `ripristina`: "tasto" (the X11 key code), "tastoMod" (the held keys as a mask: Ctrl 0x1000,
// Alt 0x800, Shift 0x200, Super 0x100) and "tastoLettera" (the key's text, upper-cased, for display).
// The factory combination is Ctrl+Alt+V, V being wherever the running keyboard map has it.
//
// A combination that another program already holds is reported (`occupata`) and stays stored, so it
// takes effect once it is free (at the next `applica`, or the next start). Where no grab is possible at
// system-wide (no X11, or XWayland in a Wayland session), `senzaGrab` is true and the settings say how to
// bind `lumetto --toggle`, which runs the same action, in the desktop's own shortcut settings.
#include "Core/Singleton.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QQmlEngine;
class QJSEngine;
class TastoGlobale;

class Scorciatoia : public QObject, public Singleton<Scorciatoia> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "Ctrl+Alt+V": the held keys in the order Ctrl, Alt, Shift, Super, then the key, joined by "+".
    Q_PROPERTY(QString testo READ testo NOTIFY changed)
    // The same as separate key caps: {"Ctrl", "Alt", "V"}.
    Q_PROPERTY(QStringList tasti READ tasti NOTIFY changed)
    // The last registration failed because another program holds the combination.
    Q_PROPERTY(bool occupata READ occupata NOTIFY statoChanged)
    // No system-wide grab is possible in this session (not X11, or a Wayland session).
    Q_PROPERTY(bool senzaGrab READ senzaGrab CONSTANT)

public:
    static constexpr std::uint32_t ctrl = 0x1000, alt = 0x800, shift = 0x200, super = 0x100;
    static constexpr std::uint32_t modDefault = ctrl | alt;

    // Stores the action, connects the key grab once and registers the stored combination. Calling it
    // again replaces the action.
    void registra(std::function<void()> azione);
    // Drops the current registration and registers the stored combination again.
    Q_INVOKABLE void applica();
    // Drops the registration until the next `applica` (while a new combination is being recorded, so
    // that pressing the current one records it instead of running it).
    void sospendi();
    // Stores a recorded key as the new combination when it is acceptable: at least one of Ctrl, Alt
    // and Super held (Shift alone does not count), a real key (not a modifier) with a key code and a
    // text. True when stored and registered; false changes nothing.
    bool cambia(const QKeyEvent &event);
    bool cambia(std::uint32_t keycode, Qt::KeyboardModifiers modifiers, const QString &testo);
    // Forgets the stored combination (back to Ctrl+Alt+V) and registers it.
    Q_INVOKABLE void ripristina();
    // Runs the action, as a press of the combination does (`lumetto --toggle`).
    void esegui();

    QString testo() const;
    QStringList tasti() const;
    std::uint32_t tasto() const;
    std::uint32_t mod() const;
    bool occupata() const { return m_occupata; }
    bool senzaGrab() const;

    // The key's own text, as the key typed it without modifiers ("K", "F5", "SPACE").
    static QString testoDi(const QKeyEvent &event);
    // The key code of V on the running keyboard map (55 under evdev when there is no map to ask).
    static std::uint32_t tastoDefault();

signals:
    void changed();
    void statoChanged();

private:
    friend Singleton<Scorciatoia>;
    Scorciatoia();
    void setOccupata(bool occupata);

    std::function<void()> m_azione;
    TastoGlobale *m_grab = nullptr;
    bool m_occupata = false;
};
