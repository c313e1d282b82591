/*
 * Decides whether windows are dark and signals only when the answer flips. The stored setting, the
 * portal's preference and the application palette all lead to rileggi, which asks decidi again and
 * compares the result with m_scuro.
 */
#include "Impostazioni/Aspetto.h"

#include "Core/Defaults.h"
#include "Platform/Portale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

std::optional<Aspetto::Schema> Aspetto::schema() {
    const std::optional<QString> value = Defaults::shared().string(QStringLiteral("aspetto"));
    if (value == u"chiaro") return Schema::Chiaro;
    if (value == u"scuro") return Schema::Scuro;
    return std::nullopt;
}

Aspetto *Aspetto::make() { return new Aspetto(Portale::shared()); }

Aspetto::Aspetto(Portale &portale, QObject *parent) : QObject(parent), m_portale(portale) {
    // Set directly and not through rileggi, so construction emits no scuroChanged.
    m_scuro = decidi();
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == u"aspetto") rileggi();
    });
    connect(&m_portale, &Portale::preferenzaChanged, this, &Aspetto::rileggi);
    // A palette change is how other platform themes tell Qt of a new system appearance.
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool Aspetto::sistemaScuro() const {
    switch (m_portale.preferenza()) {
    case Portale::Preferenza::Scura:
        return true;
    case Portale::Preferenza::Chiara:
        return false;
    case Portale::Preferenza::Nessuna:
        break;
    }
    // Lightness runs from 0 to 255: a window colour of #202020 has 32 and counts as dark, #f0f0f0
    // has 240 and counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Aspetto::decidi() const {
    if (const auto s = schema()) return *s == Schema::Scuro;
    return sistemaScuro();
}

bool Aspetto::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application object sees the events of other objects too; the first test
    // keeps only the application's own.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        rileggi();
    return false;
}

void Aspetto::rileggi() {
    const bool scuro = decidi();
    if (scuro == m_scuro) return;
    m_scuro = scuro;
    emit scuroChanged(scuro);
}
