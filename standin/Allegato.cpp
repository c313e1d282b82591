#include "Allegato.h"

#include "Text.h"

#include <cmath>
#include <cstdint>

namespace allegato {

namespace {

std::uint64_t bigEndian(std::string_view b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
    return v;
}

// The payload of the first box of that type among the boxes in [begin, end); nested boxes by path.
std::optional<std::string_view> box(std::string_view b, std::string_view type) {
    std::size_t at = 0;
    while (at + 8 <= b.size()) {
        std::uint64_t size = bigEndian(b, at, 4);
        std::size_t header = 8;
        if (size == 1) {
            if (at + 16 > b.size()) return std::nullopt;
            size = bigEndian(b, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = b.size() - at;
        }
        if (size < header || size > b.size() - at) return std::nullopt;
        if (b.substr(at + 4, 4) == type) return b.substr(at + header, std::size_t(size) - header);
        at += std::size_t(size);
    }
    return std::nullopt;
}

std::string whole(double v) { return std::to_string(std::llround(v)); }

} // namespace

std::optional<std::pair<int, int>> latiJpeg(std::string_view b) {
    if (b.size() < 4 || std::uint8_t(b[0]) != 0xFF || std::uint8_t(b[1]) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 9 < b.size()) {
        if (std::uint8_t(b[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = std::uint8_t(b[at + 1]);
        const std::size_t length = std::size_t(bigEndian(b, at + 2, 2));
        // Start of frame (baseline, progressive and the rest, not DHT/JPG/DAC): height, then width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return std::pair{int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2))};
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<double> secondiMp4(std::string_view b) {
    const std::optional<std::string_view> moov = box(b, "moov");
    if (!moov) return std::nullopt;
    const std::optional<std::string_view> mvhd = box(*moov, "mvhd");
    if (!mvhd || mvhd->size() < 4) return std::nullopt;
    const bool wide = (*mvhd)[0] == 1; // version 1: 64-bit times
    const std::size_t need = wide ? 32 : 20;
    if (mvhd->size() < need) return std::nullopt;
    const std::uint64_t scale = bigEndian(*mvhd, wide ? 20 : 12, 4);
    const std::uint64_t duration = bigEndian(*mvhd, wide ? 24 : 16, wide ? 8 : 4);
    if (scale == 0) return std::nullopt;
    return double(duration) / double(scale);
}

std::optional<Detto> descrivi(const Json &body, const std::string *audio) {
    if (audio) {
        const std::optional<double> s = secondiMp4(*audio);
        if (!s)
            return Detto{"got your voice note, but I couldn't read how long it is.",
                         "ho ricevuto il vocale, ma non capisco quanto dura."};
        return Detto{"got your voice note: " + whole(*s) + " seconds.",
                     "ho ricevuto il vocale: " + whole(*s) + " secondi."};
    }
    if (const std::optional<std::string> image = field::string(body, "image")) {
        const std::optional<text::DataUrl> url = text::readDataUrl(*image);
        const std::optional<std::pair<int, int>> size = url ? latiJpeg(url->bytes) : std::nullopt;
        if (!size)
            return Detto{"got your picture, but I can't open it.",
                         "ho ricevuto la foto, ma non riesco ad aprirla."};
        const std::string wh = std::to_string(size->first) + "×" + std::to_string(size->second);
        return Detto{"got your picture (" + wh + "). I can't look at pictures here yet.",
                     "ho ricevuto la foto (" + wh + "). qui non riesco ancora a guardare le foto."};
    }
    if (const Json *doc = field::object(body, "doc")) {
        const std::string kind = field::string(*doc, "kind").value_or("?");
        const std::string name = text::shorten(field::string(*doc, "name").value_or(""), 80);
        const std::int64_t pages = field::integer(*doc, "pages").value_or(0);
        const std::size_t bytes = field::string(*doc, "text").value_or("").size();
        const bool cut = field::boolean(*doc, "cut").value_or(false);
        std::string en = "got your " + kind + " “" + name + "”",
                    it = "ho ricevuto il tuo " + kind + " “" + name + "”";
        if (pages > 0) {
            en += ", " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
            it += ", " + std::to_string(pages) + (pages == 1 ? " pagina" : " pagine");
        }
        en += ": " + std::to_string(bytes) + " bytes of text" + (cut ? ", cut short." : ".");
        it += ": " + std::to_string(bytes) + " byte di testo" + (cut ? ", tagliato." : ".");
        return Detto{en, it};
    }
    return std::nullopt;
}

} // namespace allegato
