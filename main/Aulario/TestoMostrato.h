#pragma once
// A notes file as the text area shows it, and the way back. The area keeps plain text in a text
// document, which reports a CR LF pair, a lone CR, a line or paragraph separator (U+2028, U+2029) and a
// frame mark as one "\n", and a no-break space as " ". The file keeps its own bytes: an edit in the area
// changes only the stretch of the file that the user changed, with the file's own line ending in what
// was typed, so opening a file, showing it again or underlining its words never rewrites it.
#include <QString>
#include <QStringView>

namespace TestoMostrato {

// The file's text as the area reports it.
QString mostrato(QStringView file);
// The file's line ending: the kind of its first line break ("\r\n", "\r"), else "\n".
QStringView aCapo(QStringView file);
// The file after its shown text `prima` (= mostrato(file)) became `dopo`: the stretch that differs is
// replaced, its line breaks written as the file's line ending; the rest of the file is kept as it is
// (but for a lone CR at a seam with an LF after it: it becomes CR LF, so that the two line breaks the
// area shows stay two).
QString modificato(QStringView file, QStringView prima, QStringView dopo);

} // namespace TestoMostrato
