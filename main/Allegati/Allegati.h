#pragma once
// Attachments: a picture or a document sent with a chat message. A picture goes as a JPEG data URL in
// the message's "image"; a document is read into plain text here and goes as the "doc" object of the
// message, its echo carrying the document's summary. Reading and encoding run off the GUI thread.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class Chat;

namespace Allegati {

// The most characters of document text sent, and of a file's name.
inline constexpr int MAX = 12000;
inline constexpr int NOME = 80;

// The file picker's one filter: pictures, PDF, Word, PowerPoint, text, code and data files.
QStringList filtri();

// Sends the file at `url` as a picture or a document with `text` (trimmed) as the message text.
// `svuota` empties the compose text just before the message goes, never when a notice is shown instead.
// Returns once the chat session has sent it (or shown why not).
QCoro::Task<> manda(Chat &chat, QUrl url, QString text, std::function<void()> svuota);

} // namespace Allegati
