#pragma once
// The appearance setting "aspetto" turned into the colour scheme every window applies: exactly "chiaro"
// is light, exactly "scuro" is dark, anything else (absent, "sistema", another spelling) follows the
// system. On Linux the system is the desktop's colour-scheme preference from its portal and, where the
// desktop states none, the lightness of the platform palette's window colour.
#include "Core/Singleton.h"

#include <QObject>

#include <optional>

class Portale;

class Aspetto : public QObject, public Singleton<Aspetto> {
    Q_OBJECT

public:
    enum class Schema { Chiaro, Scuro };

    // The chosen scheme, or nothing: follow the system.
    static std::optional<Schema> schema();

    // Follows the setting, the platform palette and the desktop's preference from `portale`.
    explicit Aspetto(Portale &portale, QObject *parent = nullptr);

    // Whether the system appearance is dark.
    bool sistemaScuro() const;
    // Whether windows are drawn dark: the chosen scheme, or the system's.
    bool scuro() const { return m_scuro; }

signals:
    void scuroChanged(bool scuro);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend Singleton<Aspetto>;
    static Aspetto *make(); // on the session bus's portal
    void rileggi();
    bool decidi() const;

    Portale &m_portale;
    bool m_scuro = false;
};
