#include "ChatView/ApriFile.h"

#include "Chat/Chat.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString fallbackName = QStringLiteral("Lumetto");

// Documents and plain text: safe to hand to their default application. Scripts, launchers, programs and
// web pages are not on it.
const QStringList &openable() {
    static const QStringList list{"pdf", "docx", "xlsx", "pptx", "odt",  "ods", "odp",   "md", "txt",
                                  "csv", "json", "c",    "cc",   "cpp",  "h",   "hpp",   "py", "java",
                                  "js",  "ts",   "rs",   "go",   "rb",   "kt",  "swift", "cs", "sql",
                                  "css", "xml",  "yaml", "yml",  "toml", "tex"};
    return list;
}

} // namespace

QString ApriFile::target(const QString &folder, const QString &name) {
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty() || base.startsWith(u'.')) base = fallbackName;
    // Stem and extension come from the chosen name, so a clash of "Lumetto" gives "Lumetto 2".
    const QFileInfo chosen(base);
    const QString stem = chosen.completeBaseName().isEmpty() ? fallbackName : chosen.completeBaseName();
    const QString extension = chosen.suffix();
    const QDir dir(folder);
    QString path = dir.filePath(base);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + u' ' + QString::number(n) +
                            (extension.isEmpty() ? QString() : u'.' + extension));
    return path;
}

bool ApriFile::apribile(const QString &name) {
    return openable().contains(QFileInfo(name).suffix().toLower());
}

QString ApriFile::folder() const {
    return m_folder.value_or(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

void ApriFile::open(const QUrl &url) const {
    if (m_opener)
        m_opener(url);
    else
        QDesktopServices::openUrl(url);
}

QCoro::Task<std::optional<QString>> ApriFile::apri(Chat &chat, Item item) {
    const QString name = item.ev.name.value_or(QString());
    static const QRegularExpression kept(QStringLiteral("\\.(pdf|docx|xlsx)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QByteArray bytes;
    if (kept.match(name).hasMatch()) {
        const std::optional<QByteArray> got =
            co_await chat.download(QStringLiteral("/api/file/") + QString::number(item.at));
        if (!got) co_return std::nullopt;
        bytes = *got;
    } else {
        bytes = item.ev.text.toUtf8();
    }
    const QString dir = folder();
    if (dir.isEmpty() || !QDir().mkpath(dir)) co_return std::nullopt;
    const QString path = target(dir, name);
    QSaveFile file(path);
    // Written beside the target and renamed into place; a file that appeared meanwhile is not replaced.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || QFileInfo::exists(path)) {
        file.cancelWriting();
        co_return std::nullopt;
    }
    if (!file.commit()) co_return std::nullopt;
    open(QUrl::fromLocalFile(apribile(path) ? path : QFileInfo(path).absolutePath()));
    co_return path;
}
