#include "Aggiorna/Aggiorna.h"
#include "Aggiorna/Installazione.h"
#include "Core/Address.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/L.h"
#include "Core/QmlModule.h"
#include "Platform/Await.h"
#include "Platform/Http.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

Q_LOGGING_CATEGORY(lumettoAggiorna, "lumetto.aggiorna", QtCriticalMsg)

namespace {

const QString saltaKey = QStringLiteral("aggiorna-salta");

// The relaunch script. Every path is a positional parameter; none is ever part of the script's text.
// $1 the pid to wait for, $2 the program that swaps (this one), $3 the install folder, $4 the unpacked
// new folder beside it, then the program's own arguments. It waits for the pid to end, however long
// that takes (given up, the update would be lost). The program swaps the two folders, since a shell
// cannot exchange them in one step (Installazione::scambia). Should it be killed between the two
// renames of the fall-back, the install folder is missing: the program left in the complete one of
// CUR.nuova and CUR.vecchia puts it back. Then the script starts whichever folder is in place.
const char *const rilancio = R"sh(pid=$1; programma=$2; cur=$3; nuova=$4; shift 4
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.2
done
"$programma" --installa-aggiornamento "$cur" "$nuova" || rm -rf -- "$nuova"
for altra in "$cur.nuova" "$cur.vecchia"; do
  if [ ! -x "$cur/bin/lumetto" ] && [ -x "$altra/bin/lumetto" ]; then
    "$altra/bin/lumetto" --installa-aggiornamento "$cur"
  fi
done
exec "$cur/bin/lumetto" "$@"
)sh";

// The unpacked new folder, or empty when the archive is refused. Nothing of the archive is read before
// its signature holds; then its manifest must name this application and exactly the offered version,
// newer than the running one (no replayed older archive). Only then is the folder made, beside the
// install folder so that the swap is a rename on one file system. Runs off the GUI thread: a real
// archive takes seconds to check and unpack.
QString prepara(QString zip, QByteArray firma, QByteArray chiave, QString versione, QString attuale,
                QString sopra, std::function<void()> sonda) {
    if (sonda) sonda();
    if (!Installazione::firmaValida(zip, firma, chiave)) return {};
    const std::optional<Installazione::Manifesto> m = Installazione::esamina(zip);
    if (!m || m->id != Installazione::id() || m->versione != versione || !Aggiorna::più(m->versione, attuale))
        return {};
    QTemporaryDir nuova(QDir(sopra).filePath(QStringLiteral(".lumetto-nuova-XXXXXX")));
    if (!nuova.isValid() || !Installazione::estrai(zip, nuova.path()) ||
        !QFile::setPermissions(nuova.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther))
        return {};
    nuova.setAutoRemove(false);
    return nuova.path();
}

// Downloads over https, or plain http from this machine only (the stand-in).
bool scaricabile(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host() == QLatin1String("localhost")) return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

// Streams the body at `url` into `file`. True when the answer was a whole 200 within the size cap.
QCoro::Task<bool> scarica(QUrl url, QString file) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) co_return false;
    // Long enough for a large archive on a slow line; a server that trickles still cannot hold it longer.
    QNetworkRequest request = Http::request(url, std::chrono::minutes(30));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = Http::manager().get(request);
    QPointer<QNetworkReply> alive(reply);
    qint64 ricevuti = 0;
    bool ok = true;
    // A redirect is followed only to an address the download itself would accept.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &to) {
        if (scaricabile(to)) {
            emit reply->redirectAllowed();
        } else {
            ok = false;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        ricevuti += chunk.size();
        if (ricevuti > Installazione::massimo || out.write(chunk) != chunk.size()) {
            ok = false;
            reply->abort();
        }
    });
    if (!reply->isFinished()) co_await AnySignal().on(reply, &QNetworkReply::finished);
    if (!alive) co_return false;
    reply->disconnect();
    const QByteArray rest = reply->readAll();
    ricevuti += rest.size();
    ok = ok && out.write(rest) == rest.size() && ricevuti <= Installazione::massimo;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    ok = ok && reply->error() == QNetworkReply::NoError && Http::status(reply) == 200 &&
         (!length.isValid() || length.toLongLong() == ricevuti) && out.flush();
    reply->deleteLater();
    co_return ok;
}

} // namespace

Aggiorna::Aggiorna(Ambiente ambiente, QObject *parent)
    : QObject(parent), m_ambiente(std::move(ambiente)), m_avviso(L::updOk(), this),
      m_pausa([](std::chrono::milliseconds d) { return pauseFor(d, nullptr); }) {}

Aggiorna *Aggiorna::make() {
    const QString cartella = Installazione::cartella();
    auto *a = new Aggiorna({Address::chatServer(), cartella, Installazione::attuale(cartella), {}});
    // The alert window, made when the first alert shows; from then on it follows the alerts itself.
    connect(&a->m_avviso, &Avviso::changed, a, [a] {
        static QPointer<QQuickWindow> finestra;
        if (!finestra && a->m_avviso.aperto())
            finestra = Finestre::shared().crea(qmlFile("Aggiorna/AggiornaAvviso.qml"));
    });
    return a;
}

void Aggiorna::avvia() {
    if (m_avviato) return;
    m_avviato = true;
    // The loop begins once the caller (the launch sequence) has finished.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<Aggiorna>(this)] {
            [](QPointer<Aggiorna> self) -> QCoro::Task<> {
                while (self) {
                    co_await self->controlla(false);
                    if (!self) co_return;
                    co_await self->m_pausa(periodo);
                }
            }(self);
        },
        Qt::QueuedConnection);
}

void Aggiorna::startControlla() { controlla(true); }

QCoro::Task<> Aggiorna::controlla(bool chiesto) {
    if (m_inCorso) {
        // One check at a time: join the running one, which now reports as asked when this one is.
        m_chiesto = m_chiesto || chiesto;
        if (chiesto) m_avviso.richiama(); // the user asked: show the alert that is waiting, if any
        co_await AnySignal().on(this, &Aggiorna::controllata);
        co_return;
    }
    m_inCorso = true;
    m_chiesto = chiesto;
    co_await verifica();
    m_inCorso = false;
    emit controllata();
}

QCoro::Task<> Aggiorna::avvisa(QString messaggio) {
    const QStringList soloOk;
    co_await m_avviso.chiedi(messaggio, QString(), soloOk);
}

QCoro::Task<> Aggiorna::verifica() {
    const QUrl feed(m_ambiente.server + QStringLiteral("/app/versione.json"));
    std::optional<Offerta> offerta;
    if (feed.isValid() && !feed.isRelative()) {
        const Http::Reply r = co_await Http::get(feed);
        if (r.status == 200) offerta = leggiFeed(r.body);
    }
    if (!offerta) {
        qCWarning(lumettoAggiorna) << "no update offer read from"
                                   << feed.toDisplayString(QUrl::RemoveUserInfo);
        if (m_chiesto) co_await avvisa(L::updCantCheck());
        co_return;
    }
    if (!più(offerta->versione, attuale())) {
        if (m_chiesto) co_await avvisa(L::updLatest().arg(attuale()));
        co_return;
    }
    if (!m_chiesto && Defaults::shared().string(saltaKey) == offerta->versione) co_return;

    const QString domanda = L::updQuestion();
    const QString dettaglio =
        offerta->note.isEmpty() ? domanda : offerta->note + QStringLiteral("\n\n") + domanda;
    QStringList bottoni;
    bottoni << L::updUpdate() << L::updLater() << L::updSkip();
    const int scelta = co_await m_avviso.chiedi(L::updAvailable().arg(offerta->versione), dettaglio, bottoni);
    if (scelta == 0) {
        if (!offerta->url.startsWith(QLatin1String("http"))) offerta->url = m_ambiente.server + offerta->url;
        co_await installa(*offerta);
    } else if (scelta == 2) {
        Defaults::shared().set(saltaKey, offerta->versione);
    }
}

QCoro::Task<> Aggiorna::installa(Offerta offerta) {
    const QString cur = m_ambiente.cartella;
    const QString sopra = QFileInfo(cur).path();
    if (cur.isEmpty() || ::access(QFile::encodeName(sopra).constData(), W_OK) != 0 ||
        ::access(QFile::encodeName(cur).constData(), W_OK) != 0) {
        co_await avvisa(L::updMove());
        co_return;
    }
    const QUrl url(offerta.url);
    if (!scaricabile(url) || offerta.firma.isEmpty()) {
        qCWarning(lumettoAggiorna) << "the offer has no archive to download or no signature";
        co_await avvisa(L::updBroken());
        co_return;
    }
    QPointer<Aggiorna> self(this);
    QTemporaryDir scaricati(QDir::temp().filePath(QStringLiteral("lumetto-aggiorna-XXXXXX")));
    const QString zip = scaricati.filePath(QStringLiteral("v.zip"));
    bool scaricato = false;
    if (scaricati.isValid()) scaricato = co_await scarica(url, zip);
    if (!self) co_return;
    if (!scaricato) {
        qCWarning(lumettoAggiorna) << "the archive did not download whole";
        co_await self->avvisa(L::updDownload());
        co_return;
    }
    const QString dentro = co_await QtConcurrent::run(prepara, zip, offerta.firma, m_ambiente.chiave,
                                                      offerta.versione, attuale(), sopra, m_sonda);
    if (!self) {
        if (!dentro.isEmpty()) QDir(dentro).removeRecursively();
        co_return;
    }
    if (dentro.isEmpty()) {
        qCWarning(lumettoAggiorna) << "the archive failed its signature or did not unpack";
        co_await self->avvisa(L::updBroken());
        co_return;
    }
    QStringList argomenti;
    argomenti << QStringLiteral("-c") << scriptRilancio() << QStringLiteral("lumetto-aggiorna")
              << QString::number(QCoreApplication::applicationPid())
              << QCoreApplication::applicationFilePath() << cur << dentro;
    argomenti += QCoreApplication::arguments().mid(1);
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), argomenti)) {
        qCWarning(lumettoAggiorna) << "the relaunch script did not start";
        QDir(dentro).removeRecursively();
        co_await self->avvisa(L::updBroken());
        co_return;
    }
    emit self->riavvio();
}

QString Aggiorna::scriptRilancio() { return QString::fromLatin1(rilancio); }

bool Aggiorna::più(const QString &a, const QString &b) {
    const auto numeri = [](const QString &v) {
        QList<qint64> out;
        // An optional sign, then digits only (no spaces, no base prefix).
        static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+$"));
        for (const QString &piece : v.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 n = numero.match(piece).hasMatch() ? piece.toLongLong(&ok, 10) : 0;
            out.append(ok ? n : 0);
        }
        return out;
    };
    const QList<qint64> x = numeri(a), y = numeri(b);
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const qint64 p = x.value(i, 0), q = y.value(i, 0);
        if (p != q) return p > q;
    }
    return false;
}

std::optional<Aggiorna::Offerta> Aggiorna::leggiFeed(const QByteArray &body) {
    if (body.size() > 256 * 1024) return std::nullopt;
    const QJsonObject linux_ =
        QJsonDocument::fromJson(body).object().value(QLatin1String("linux")).toObject();
    const QJsonValue v = linux_.value(QLatin1String("versione")), u = linux_.value(QLatin1String("url"));
    if (!v.isString() || !u.isString() || v.toString().size() > 64) return std::nullopt;
    Offerta o;
    o.versione = v.toString();
    o.url = u.toString();
    const QJsonValue note = linux_.value(QLatin1String("note"));
    if (note.isObject())
        o.note = note.toObject().value(L::it() ? QLatin1String("it") : QLatin1String("en")).toString();
    const QJsonValue firma = linux_.value(QLatin1String("firma"));
    if (firma.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(firma.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) o.firma = *decoded;
    }
    return o;
}
