/*
 * Turns icon names into parsed trees and keeps the results in one table for the process. carica
 * picks the names without an entry and queues them on a worker thread, which tries the file on
 * disk first and the network second. Both routes end in store and then fatto, and the last fatto
 * finishes the caller's future, after which cache finds the entries. A failed download is stored
 * as a null tree, so later calls do not ask for that name again.
 */
#include "Schizzo/Icone.h"
#include "Platform/Http.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>

namespace {

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
using namespace std::chrono_literals;
constexpr std::chrono::milliseconds timeout = 60s;

QMutex lock;
QHash<QString, std::shared_ptr<const Nodo>> entries; // under `lock`; only grows

void store(const QString &nome, std::shared_ptr<const Nodo> icona) {
    QMutexLocker locked(&lock);
    // Overlapping calls can load the same name twice, since its entry appears only when a load
    // ends. Keeping the first means that what cache gives for a name does not change once it is
    // there.
    if (!entries.contains(nome)) entries.insert(nome, std::move(icona)); // the first result stays
}

// One call of carica: finished when its last icon is stored.
struct Lavoro {
    QPromise<void> promessa;
    int mancanti = 0;

    // The count is set before the job is queued and then changes only on the loader's thread, so
    // it needs no lock. It must be called once for each name of the job, or the future would
    // finish early or not at all.
    void fatto() {
        if (--mancanti == 0) promessa.finish();
    }
};

// The loader's own thread, with its own network access manager: downloads run concurrently on its event
// loop, file reads and parsing happen there too, never on the GUI thread.
class Caricatore {
public:
    static Caricatore &shared() {
        static Caricatore *one = new Caricatore; // lives for the process
        return *one;
    }

    void avvia(QStringList nomi, std::shared_ptr<Lavoro> lavoro) {
        // The context object lives on the loader's thread, so the queued call runs there and the
        // caller returns at once.
        QMetaObject::invokeMethod(
            m_contesto,
            [this, nomi = std::move(nomi), lavoro = std::move(lavoro)] {
                QDir().mkpath(Icone::dir());
                for (const QString &nome : nomi)
                    carica(nome, lavoro);
            },
            Qt::QueuedConnection);
    }

private:
    Caricatore() {
        m_thread.setObjectName(QStringLiteral("icone"));
        // Made without a parent, because Qt does not move an object that has one to another
        // thread.
        m_contesto = new QObject;
        m_contesto->moveToThread(&m_thread);
        m_thread.start();
        // Runs while the application object is being destroyed: the event loop is stopped and the
        // thread joined before the process goes on to exit.
        qAddPostRoutine([] {
            QThread &t = shared().m_thread;
            t.quit();
            t.wait();
        });
    }

    QNetworkAccessManager &rete() {
        // Created on first use, from carica on the loader's thread, because a network manager must
        // be used on the thread it belongs to.
        if (!m_rete) m_rete = Http::newManager(m_contesto);
        return *m_rete;
    }

    void carica(const QString &nome, const std::shared_ptr<Lavoro> &lavoro) {
        QFile file(Icone::dir() + u'/' + nome + QStringLiteral(".svg"));
        if (file.open(QIODevice::ReadOnly)) {
            // A file that reads as UTF-8 is trusted, icon or not; one that does not is fetched again.
            const QByteArray bytes = file.readAll();
            // Stateless makes a sequence cut off at the end of the file count as an error, so a
            // truncated character also leads to a new download.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(bytes);
            if (!utf8.hasError() && file.error() == QFileDevice::NoError) {
                store(nome, Icone::estrai(text));
                lavoro->fatto();
                return;
            }
        }
        QNetworkReply *reply = rete().get(Http::request(Icone::indirizzo(nome), timeout));
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            // Aborting still emits finished, so the handler below runs, stores a null tree and
            // counts the name as done.
            if (received > Icone::maxByte) reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, nome, lavoro] {
            reply->deleteLater();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            std::shared_ptr<const Nodo> icona;
            const QByteArray body = reply->readAll();
            if (status.isValid() && status.toInt() == 200 && reply->error() == QNetworkReply::NoError &&
                body.size() <= Icone::maxByte) {
                icona = Icone::estrai(QString::fromUtf8(body));
                // Only an icon is kept on disk: a proxy's page must not stand for the icon for ever.
                if (icona) {
                    // The bytes go to a temporary file that takes the icon's name only on commit,
                    // so an interrupted write leaves no partial icon for the next launch.
                    QSaveFile out(Icone::dir() + u'/' + nome + QStringLiteral(".svg"));
                    if (out.open(QIODevice::WriteOnly)) {
                        out.write(body);
                        out.commit();
                    }
                }
            }
            // Storing comes before counting down: the last fatto finishes the future, and whoever
            // waits on it looks up the entry straight away.
            store(nome, std::move(icona));
            lavoro->fatto();
        });
    }

    QThread m_thread;
    QObject *m_contesto = nullptr;
    QNetworkAccessManager *m_rete = nullptr; // made on the loader's thread
};

} // namespace

QSet<QString> Icone::nomi(const QString &markup) {
    // The name must be in the same tag, in either kind of quotes: <icona nome="Arrow-Up"> gives
    // arrow-up.
    static const QRegularExpression icona(QStringLiteral("<icona\\b[^>]*\\bnome=[\"']([\\w-]+)[\"']"),
                                          unicode);
    QSet<QString> out;
    for (auto it = icona.globalMatch(markup); it.hasNext();)
        out.insert(it.next().captured(1).toLower());
    return out;
}

QFuture<void> Icone::carica(const QSet<QString> &nomi) {
    // Names become file names and part of an address, so slashes and dots are kept out. nomi also
    // lets underscores through: arrow_up is dropped here and gets no entry, not even a null one.
    static const QRegularExpression nome(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9-]+")));
    QStringList daCaricare;
    {
        QMutexLocker locked(&lock);
        for (const QString &n : nomi)
            if (!entries.contains(n) && nome.match(n).hasMatch()) daCaricare.append(n);
    }
    auto lavoro = std::make_shared<Lavoro>();
    lavoro->promessa.start();
    // Taken before the job is moved into avvia, after which lavoro is empty here.
    QFuture<void> future = lavoro->promessa.future();
    lavoro->mancanti = int(daCaricare.size());
    // With nothing to load no fatto call would come, so the future is finished here.
    if (daCaricare.isEmpty())
        lavoro->promessa.finish();
    else
        Caricatore::shared().avvia(std::move(daCaricare), std::move(lavoro));
    return future;
}

std::optional<std::shared_ptr<const Nodo>> Icone::cache(const QString &nome) {
    QMutexLocker locked(&lock);
    const auto it = entries.constFind(nome);
    if (it == entries.constEnd()) return std::nullopt;
    return *it;
}

QString Icone::dir() {
    static const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/lucide");
    return folder;
}

QString Icone::origine() {
    const QString env = qEnvironmentVariable("LUMETTO_ICONE");
    return env.isEmpty() ? QStringLiteral(LUMETTO_ICON_ORIGIN) : env;
}

QUrl Icone::indirizzo(const QString &nome) {
    return QUrl(origine() + QLatin1String(percorso) + nome + QStringLiteral(".svg"));
}

std::shared_ptr<const Nodo> Icone::estrai(const QString &text) {
    static const QRegularExpression svg(QStringLiteral("<svg[^>]*>([\\s\\S]*)</svg>"), unicode);
    // The match runs from the first opening svg tag to the last closing one, so an XML prolog
    // falls away. Removing only the tags at the two ends keeps nested svg elements in the content.
    static const QRegularExpression outer(QStringLiteral("^<svg[^>]*>|</svg>$"), unicode);
    const QRegularExpressionMatch match = svg.match(text);
    if (!match.hasMatch()) return nullptr;
    QString inner = match.captured(0);
    inner.remove(outer);
    return SVGLettore::leggi(inner);
}
