#include "Allegati/Leggi.h"

#include "Platform/Graphemes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtPdf/QPdfDocument>

#include <algorithm>
#include <memory>
#include <zip.h>

namespace leggi {

namespace {

constexpr int PDF_CHARS = 12000; // PDF pages stop being read once the text has this many characters

// Cuts bytes read up to a cap back to the last whole UTF-8 character: `bytes` holds one byte more than
// the cap when the source went on.
QByteArray finoAlCarattere(QByteArray bytes, qint64 cap) {
    if (bytes.size() <= cap) return bytes;
    qsizetype end = cap;
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

struct Byte {
    QByteArray bytes;
    bool troncato = false;
};

std::optional<Byte> file(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.read(MAX_BYTES + 1);
    const bool over = bytes.size() > MAX_BYTES;
    return Byte{finoAlCarattere(std::move(bytes), MAX_BYTES), over};
}

struct ZipChiudi {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct MembroChiudi {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ZipChiudi>;

Zip apri(const QString &path) {
    int err = 0;
    return Zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
}

// A member's bytes, at most `cap` of them (cut at a character); nothing when it is missing or unreadable.
std::optional<Byte> membro(zip_t *z, const char *name, qint64 cap) {
    std::unique_ptr<zip_file_t, MembroChiudi> f(zip_fopen(z, name, 0));
    if (!f) return std::nullopt;
    // Read in pieces: the size the archive claims is not trusted.
    QByteArray bytes;
    char piece[64 * 1024];
    while (bytes.size() <= cap) {
        const zip_int64_t n =
            zip_fread(f.get(), piece, zip_uint64_t(std::min<qint64>(sizeof piece, cap + 1 - bytes.size())));
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(piece, qsizetype(n));
    }
    const qint64 got = bytes.size();
    const bool over = got > cap;
    return Byte{finoAlCarattere(std::move(bytes), cap), over};
}

QString utf8(const QByteArray &bytes) { return QString::fromUtf8(bytes); } // invalid sequences replaced

std::optional<Letto> pdf(const QString &path) {
    Letto out{QStringLiteral("PDF"), 0, QString(), false};
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) return out;
    out.pages = doc.pageCount();
    QString gathered;
    for (int page = 0; page < out.pages && graphemes(gathered) < PDF_CHARS; ++page) {
        gathered += doc.getAllText(page).text().replace(QLatin1String("\r\n"), QLatin1String("\n"));
        gathered += QLatin1String("\n\n");
    }
    out.text = pulisci(gathered);
    return out;
}

Letto docx(const QString &path) {
    Letto out{QStringLiteral("DOCX"), 0, QString(), false};
    const Zip z = apri(path);
    if (!z) return out;
    if (const std::optional<Byte> m = membro(z.get(), "word/document.xml", MAX_BYTES)) {
        out.text = pulisci(xml(utf8(m->bytes), QStringLiteral("w:p")));
        out.troncato = m->troncato;
    }
    return out;
}

Letto pptx(const QString &path) {
    Letto out{QStringLiteral("PPTX"), 0, QString(), false};
    const Zip z = apri(path);
    if (!z) return out;
    static const QRegularExpression slide(QStringLiteral("^ppt/slides/slide\\d+\\.xml$"));
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    struct Slide {
        QByteArray name;
        qint64 number;
    };
    std::vector<Slide> slides;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || !slide.match(QString::fromUtf8(name)).hasMatch()) continue;
        bool ok = false;
        const qint64 number = QString::fromUtf8(name).remove(nonDigit).toLongLong(&ok);
        slides.push_back({QByteArray(name), ok ? number : 0});
    }
    std::stable_sort(slides.begin(), slides.end(),
                     [](const Slide &a, const Slide &b) { return a.number < b.number; });
    out.pages = int(std::min<size_t>(slides.size(), INT_MAX));

    // Slides are read until the text holds as many bytes as one read may: the rest could not be sent.
    QStringList pieces;
    qint64 left = MAX_BYTES;
    for (const Slide &s : slides) {
        if (left <= 0) {
            out.troncato = true;
            break;
        }
        const std::optional<Byte> m = membro(z.get(), s.name.constData(), left);
        const QString body = m ? xml(utf8(m->bytes), QStringLiteral("a:p")).trimmed() : QString();
        pieces.append(QStringLiteral("[slide %1]\n").arg(s.number) + body);
        left -= m ? m->bytes.size() : 0;
        if (m && m->troncato) {
            out.troncato = true;
            break;
        }
    }
    out.text = pieces.join(QLatin1String("\n\n"));
    return out;
}

std::optional<Letto> testo(const QString &path, const QString &ext) {
    const std::optional<Byte> read = file(path);
    if (!read) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(read->bytes);
    if (decoder.hasError()) return std::nullopt;
    return Letto{ext.isEmpty() ? QStringLiteral("TXT") : ext, 0, text.trimmed(), read->troncato};
}

} // namespace

std::optional<Letto> documento(const QString &path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == u"PDF") return pdf(path);
    if (ext == u"DOCX") return docx(path);
    if (ext == u"PPTX") return pptx(path);
    return testo(path, ext);
}

QString xml(QString text, const QString &para) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    text.replace(QLatin1String("</") + para + QLatin1Char('>'), QLatin1String("\n"));
    text.remove(tag);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString pulisci(QString text) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    static const QRegularExpression newlines(QStringLiteral("\\n{3,}"));
    text.replace(blanks, QStringLiteral(" "));
    text.replace(newlines, QStringLiteral("\n\n"));
    return text.trimmed();
}

std::optional<QByteArray> jpeg(const QImage &image) {
    if (image.isNull()) return std::nullopt;
    const double scale = std::min(1.0, 1024.0 / std::max(image.width(), image.height()));
    const int w = int(image.width() * scale), h = int(image.height() * scale);
    if (w <= 0 || h <= 0) return std::nullopt;
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled first with area averaging: a painter's smooth transform alone aliases a large cut.
        const QImage scaled =
            scale < 1 ? image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image;
        painter.drawImage(QRect(0, 0, w, h), scaled);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(82);
    if (!writer.write(canvas) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

QString primi(const QString &s, int n) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    for (int i = 0; i < n; ++i)
        if (finder.toNextBoundary() == -1) return s;
    return s.left(finder.position());
}

} // namespace leggi
