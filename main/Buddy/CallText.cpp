#include "Buddy/CallText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Whether a character goes into a JSON string literal as it is: not a control, a quote or a backslash,
// nor one of the separators older scripts take for line ends.
constexpr bool plain(char16_t c) { return c >= 0x20 && c != u'"' && c != u'\\' && (c | 1) != 0x2029; }

// How many characters from the start of `text` are plain, eight at a time where the processor can.
qsizetype plainRun(QStringView text) {
    const char16_t *const begin = text.utf16(), *const end = begin + text.size();
    const char16_t *p = begin;
#ifdef __SSE2__
    const __m128i controls = _mm_set1_epi16(0x1f), quote = _mm_set1_epi16('"'),
                  backslash = _mm_set1_epi16('\\'), separator = _mm_set1_epi16(0x2029),
                  one = _mm_set1_epi16(1);
    for (; end - p >= 8; p += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(c, controls), _mm_setzero_si128()), // c <= 0x1f
                         _mm_cmpeq_epi16(c, quote)),
            _mm_or_si128(_mm_cmpeq_epi16(c, backslash), _mm_cmpeq_epi16(_mm_or_si128(c, one), separator)));
        if (_mm_movemask_epi8(special)) break;
    }
#endif
    while (p < end && plain(*p))
        ++p;
    return p - begin;
}

} // namespace

void appendJsonString(CallBuffer &out, QStringView text) {
    out += u'"';
    for (;;) {
        const qsizetype run = plainRun(text);
        out += text.first(run);
        if (run == text.size()) break;
        const char16_t c = text[run].unicode();
        text = text.sliced(run + 1);
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default: // other controls and the two separators
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        }
    }
    out += u'"';
}

void appendJson(CallBuffer &out, const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            out += QLatin1String("null");
        } else if (d != 0 && std::fabs(d) < 1e16) {
            // The standard library's shortest text is Qt's below 1e16 (above, Qt pads its shortest digits
            // with zeros where the library writes the exact integer), and needs no string of its own.
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, d).ptr;
            out += QLatin1String(digits, end);
        } else {
            out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        break;
    }
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out += u'[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i) out += u',';
            appendJson(out, array.at(i));
        }
        out += u']';
        break;
    }
    case QJsonValue::Object: {
        out += u'{';
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first) out += u',';
            first = false;
            appendJsonString(out, it.key());
            out += u':';
            appendJson(out, it.value());
        }
        out += u'}';
        break;
    }
    default:
        out += QLatin1String("null");
    }
}
