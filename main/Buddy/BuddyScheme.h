#pragma once
// Serves the mascot page under lumetto://: a file is found by the last component of the URL's path
// alone, among the files of one flat folder (the page's resources in the application). Nothing in the
// URL ever becomes part of a file path.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

class BuddyScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    static constexpr char name[] = "lumetto";

    // Registers the scheme and prepares the web engine. Web engine start-up requires both before the
    // application object exists, so main() calls this first (test mains too).
    static void registerScheme();

    // Serves the files of `folder` (a resource folder such as ":/buddy", or a directory).
    explicit BuddyScheme(QString folder, QObject *parent = nullptr);

    struct File {
        QByteArray contentType;
        QByteArray bytes;
    };
    // The answer to a request for `url`, or nothing when the folder has no such file or it cannot be read.
    std::optional<File> find(const QUrl &url) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QString m_folder;
};
