#include "Impostazioni/Aspetto.h"

#include "Core/Defaults.h"

#include <QGuiApplication>
#include <QPalette>

namespace Aspetto {

std::optional<Schema> schema() {
    const std::optional<QString> value = Defaults::shared().string(QStringLiteral("aspetto"));
    if (value == u"chiaro") return Schema::Chiaro;
    if (value == u"scuro") return Schema::Scuro;
    return std::nullopt;
}

bool sistemaScuro() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

bool scuro() {
    if (const auto s = schema()) return *s == Schema::Scuro;
    return sistemaScuro();
}

} // namespace Aspetto
