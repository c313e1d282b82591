#pragma once
// The appearance setting "aspetto" turned into the colour scheme every window applies: exactly "chiaro"
// is light, exactly "scuro" is dark, anything else (absent, "sistema", another spelling) follows the
// system, which on Linux is the lightness of the platform palette's window colour.
#include <optional>

namespace Aspetto {

enum class Schema { Chiaro, Scuro };

// The chosen scheme, or nothing: follow the system.
std::optional<Schema> schema();
// Whether the system appearance is dark.
bool sistemaScuro();
// Whether windows are drawn dark: the chosen scheme, or the system's.
bool scuro();

} // namespace Aspetto
