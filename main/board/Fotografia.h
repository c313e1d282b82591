#pragma once
// Pictures of the board for the lesson server: panels rendered off-screen by the board's own views, and
// a picture as a JPEG data URL.
#include "board/Vignetta.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace Fotografia {

// Panels framed to a width with a margin on a white ground, at one pixel per point; `foto` the lines
// drawn on them. A null image when it could not be made.
QImage fotografa(const std::vector<Vignetta> &vignette, double larghezza, double margine,
                 std::optional<std::vector<Linea>> foto);
// A picture as "data:image/jpeg;base64,..." (quality 80); nothing for a null image.
std::optional<QString> jpeg(const QImage &immagine);

} // namespace Fotografia
