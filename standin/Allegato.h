#pragma once
// What the stand-in can tell of an attachment it received: a picture's size, a document's kind, pages
// and length, a voice note's seconds. The scripted assistant says it back, in the user's language.
#include "JsonFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace allegato {

// The sentence about the attachment, English then Italian.
struct Detto {
    std::string en;
    std::string it;
};

// From the checked body of a send and its decoded audio (if any); nothing when nothing was attached.
std::optional<Detto> descrivi(const Json &body, const std::string *audio);

// Width and height from a JPEG's frame header.
std::optional<std::pair<int, int>> latiJpeg(std::string_view bytes);
// The duration of an MPEG-4 file from its movie header, in seconds.
std::optional<double> secondiMp4(std::string_view bytes);

} // namespace allegato
