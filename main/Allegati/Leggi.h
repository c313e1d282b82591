#pragma once
// Documents turned into plain text, and pictures into the JPEG that is sent. Everything here is a plain
// function of its input and may run on any thread.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// A read document: its kind ("PDF", "DOCX", "PPTX", else the extension in capitals, or "TXT"), its pages
// (a PDF's pages, a presentation's slides, else 0) and its text, not yet cut. `troncato`: the file held
// more than a read may take, so the text stops early.
struct Letto {
    QString kind;
    int pages = 0;
    QString text;
    bool troncato = false;
};

namespace leggi {

// The most bytes read of one file or one zip member, and of a presentation's text in all: a crafted file
// cannot exhaust memory, and far more than the characters that are sent.
inline constexpr qint64 MAX_BYTES = 4 * 1024 * 1024;

// The file at `path` as a document; nothing when a text file is not UTF-8 (or cannot be read).
std::optional<Letto> documento(const QString &path);

// Office XML down to its paragraphs of text: each closing `para` tag a newline, every tag gone, the five
// entities replaced (`&amp;` last, so "&amp;lt;" stays "&lt;").
QString xml(QString text, const QString &para);
// Runs of blanks and tabs become one blank, three or more newlines two; trimmed at both ends.
QString pulisci(QString text);

// The picture as sent: at most 1024 pixels on the longer side (never enlarged), transparency on white,
// JPEG at quality 82. Nothing for an empty picture or a failed encoding.
std::optional<QByteArray> jpeg(const QImage &image);

// The first `n` user-perceived characters of `s`.
QString primi(const QString &s, int n);

} // namespace leggi
