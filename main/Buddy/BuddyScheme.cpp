#include "Buddy/BuddyScheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/QtWebEngineQuick>

void BuddyScheme::registerScheme() {
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host); // lumetto://app/buddy.html
    // Secure and CORS-enabled so the page's scripts load by relative address like any web page's.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
}

BuddyScheme::BuddyScheme(QString folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_folder(std::move(folder)) {}

std::optional<BuddyScheme::File> BuddyScheme::find(const QUrl &url) const {
    // Decoding before taking the last component means an encoded "/" cannot smuggle in a folder.
    const QString wanted = url.fileName(QUrl::FullyDecoded);
    // Only a name the folder lists is opened: "..", "" and the like never match a file.
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    if (!names.contains(wanted)) return std::nullopt;

    QFile file(m_folder + QLatin1Char('/') + wanted);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    File found;
    found.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    found.contentType =
        wanted.endsWith(QLatin1String(".js")) ? "text/javascript; charset=utf-8" : "text/html; charset=utf-8";
    return found;
}

void BuddyScheme::requestStarted(QWebEngineUrlRequestJob *job) {
    std::optional<File> file = find(job->requestUrl());
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *body = new QBuffer(job); // the job owns it and reads it after this returns
    body->setData(file->bytes);
    job->reply(file->contentType, body);
}
