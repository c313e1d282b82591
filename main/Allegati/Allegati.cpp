#include "Allegati/Allegati.h"

#include "Allegati/Leggi.h"
#include "Chat/Chat.h"
#include "Core/L.h"
#include "Platform/Graphemes.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace Allegati {

namespace {

// What the file turned out to be, read off the GUI thread.
struct Pronto {
    bool picture = false;
    std::optional<QByteArray> jpeg; // the picture path: its JPEG, if one could be made
    std::optional<Letto> documento; // the document path: nothing when it is no readable text
    bool cut = false;               // the document's text went on past what is sent
};

// A picture when the image loads and the extension names an image type: a PDF takes the document path
// even where an image plugin would open it.
Pronto prepara(const QString &path) {
    Pronto out;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.name().startsWith(QLatin1String("image/"))) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            out.picture = true;
            out.jpeg = leggi::jpeg(image);
            return out;
        }
    }
    out.documento = leggi::documento(path);
    if (out.documento) {
        out.cut = out.documento->troncato || graphemes(out.documento->text) > MAX;
        out.documento->text = leggi::primi(out.documento->text, MAX);
    }
    return out;
}

} // namespace

QStringList filtri() {
    static const QString patterns = QStringLiteral(
        "*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.svg *.pdf *.docx *.pptx *.txt *.md *.json "
        "*.csv *.html *.htm *.xml *.yaml *.yml *.tex *.py *.js *.ts *.c *.h *.cc *.cpp *.hpp *.java *.kt "
        "*.go *.rs *.rb *.php *.swift *.cs *.sh *.sql *.r *.m *.lua *.pl");
    return {L::attachFilter() + QStringLiteral(" (") + patterns + QLatin1Char(')')};
}

QCoro::Task<> manda(Chat &chat, QUrl url, QString text, std::function<void()> svuota) {
    const QString message = text.trimmed();
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    QPointer<Chat> self(&chat);
    const Pronto pronto = co_await QtConcurrent::run(prepara, path);
    if (!self) co_return;

    if (pronto.picture) {
        if (!pronto.jpeg) {
            self->notice(L::couldntOpen());
            co_return;
        }
        svuota();
        const QString image =
            QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(pronto.jpeg->toBase64());
        co_await self->say(message, image);
        co_return;
    }

    const std::optional<Letto> &doc = pronto.documento;
    if (!doc) {
        self->notice(L::canRead());
        co_return;
    }
    if (doc->text.isEmpty()) {
        self->notice(doc->kind == u"PDF" ? L::pdfNoText() : L::fileNoText());
        co_return;
    }
    svuota();
    const QString name = leggi::primi(QFileInfo(path).fileName(), NOME);
    QJsonObject fields;
    fields.insert(QStringLiteral("name"), name);
    fields.insert(QStringLiteral("kind"), doc->kind);
    fields.insert(QStringLiteral("pages"), doc->pages);
    fields.insert(QStringLiteral("text"), doc->text);
    fields.insert(QStringLiteral("cut"), pronto.cut);
    QJsonObject extra;
    extra.insert(QStringLiteral("doc"), fields);
    Doc summary;
    summary.name = name;
    summary.kind = doc->kind;
    summary.pages = doc->pages;
    co_await self->say(message, std::nullopt, extra, std::nullopt, summary);
}

} // namespace Allegati
