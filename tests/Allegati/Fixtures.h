#pragma once
// Attachment fixtures made at test time: zips of small hand-written XML (Word, PowerPoint), PDFs with
// and without a text layer, pictures and text files.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace fixture {

using Members = QList<QPair<QByteArray, QByteArray>>;

inline bool write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A zip of the members in the order given.
inline bool zip(const QString &path, const Members &members) {
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto &[name, bytes] : members) {
        // libzip reads the buffer when the archive is closed: it copies nothing, so keep a copy alive.
        void *copy = malloc(size_t(bytes.size()) + 1);
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
        if (!src || zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

inline QByteArray docxXml(const QByteArray &paragraphs) {
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body>" + paragraphs +
           "</w:body></w:document>";
}

inline QByteArray slideXml(const QByteArray &text) {
    return "<?xml version=\"1.0\"?><p:sld><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>" + text +
           "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

// A PDF of pages of text; an empty string makes a page with a picture only (a scan).
inline bool pdf(const QString &path, const QStringList &pages) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.newPage();
        if (pages.at(i).isEmpty()) {
            QImage scan(200, 100, QImage::Format_RGB32);
            scan.fill(Qt::gray);
            painter.drawImage(QPointF(40, 40), scan);
        } else {
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            painter.drawText(QPointF(40, 60), pages.at(i));
        }
    }
    return painter.end();
}

} // namespace fixture
