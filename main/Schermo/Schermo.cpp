/*
 * Runs the guided screen help: a text becomes a step, the step sends a picture and the labels of
 * the user's application, and the answer sets the bubbles, marks, target and session. smista
 * decides whether a text goes to passo or to the chat, and a click on the target makes cliccato
 * call passo by itself. passo admits one step at a time through the busy flag and starts the
 * coroutine step, which ends in applica or fallisci. chiudi cancels the step's token, and step
 * looks at it again after its pauses and before it applies an answer.
 */
#include "Schermo/Schermo.h"

#include "Core/Address.h"
#include "Core/L.h"
#include "Core/LettoreJson.h"
#include "Core/Utilizzo.h"
#include "Schermo/Smista.h"
#include "SchermoDisegno/Disegno.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QTimer>

// With the threshold at critical, the warnings logged by a failing step stay silent until a
// logging rule enables them.
Q_LOGGING_CATEGORY(lumettoSchermo, "lumetto.schermo", QtCriticalMsg)

namespace {

// Pictures are at most this wide, and JPEG at this quality.
constexpr int maxWidth = 1600;
constexpr int jpegQuality = 75;
// The target is widened by this fraction of the screen on every side for the click test.
constexpr double margin = 0.02;

// Why a reply is not an answer, with the words of the failure bubble: the server's "error" text when its
// body has one, else what went wrong in general.
Http::Errore errore(Http::Reply reply) {
    QString testo;
    // No status means that no HTTP answer came at all; a cancelled request and a timeout share the
    // same words, other transport failures count as network trouble.
    if (!reply.status) {
        testo = reply.failure == QNetworkReply::OperationCanceledError ||
                        reply.failure == QNetworkReply::TimeoutError
                    ? L::schermoTempo()
                    : L::schermoRete();
    } else {
        const std::optional<QJsonValue> body = LettoreJson::valore(reply.body);
        const std::optional<Errore> e = body ? Errore::read(*body) : std::nullopt;
        testo = e ? e->error : L::schermoMuto();
    }
    // The reply is moved only now, since the text above is read from its body.
    return {std::move(reply), testo};
}

QJsonArray toJson(const QList<Parola> &parole) {
    QJsonArray out;
    for (const Parola &p : parole) {
        QJsonObject o;
        o.insert(QStringLiteral("t"), p.t);
        o.insert(QStringLiteral("x"), p.x);
        o.insert(QStringLiteral("y"), p.y);
        o.insert(QStringLiteral("w"), p.w);
        o.insert(QStringLiteral("h"), p.h);
        out.append(o);
    }
    return out;
}

} // namespace

Schermo::Schermo(Parti parti, QObject *parent) : QObject(parent), m_parti(std::move(parti)) {}

// The overlay is held by a QPointer, so if it was destroyed elsewhere this deletes null, which
// does nothing.
Schermo::~Schermo() { delete m_overlay; }

// The human check is not set here but through setUmano; until then a request for one ends as an
// ordinary failed step.
Schermo *Schermo::make() {
    Parti parti;
    parti.chatServer = Address::chatServer();
    parti.desktop = x11Desktop();
    parti.words = atspiWords();
    parti.finestre = true;
    parti.clic = Clic::x11();
    return new Schermo(std::move(parti));
}

QString Schermo::server() const {
    return qEnvironmentVariableIsSet("LUMETTO_SCHERMO") ? qEnvironmentVariable("LUMETTO_SCHERMO")
                                                        : m_parti.chatServer;
}

void Schermo::avvia() {
    // A second run would connect the signals twice, and each press would then be handled twice.
    if (m_avviato) return;
    m_avviato = true;
    if (m_parti.desktop) {
        // The application in front now is the one the user was working in, until another one comes.
        m_ultimaApp = m_parti.desktop->activeApp();
        connect(m_parti.desktop.get(), &Desktop::activated, this,
                [this](const AppWindow &window) { m_ultimaApp = window; });
    }
    if (m_parti.clic) connect(m_parti.clic.get(), &Clic::clic, this, [this](QPoint p) { premuto(p); });
    // Applications only show their controls while the accessibility bus is on.
    if (m_parti.words) m_parti.words->enable();
}

void Schermo::apri() {
    m_apertoDa = QDateTime::currentMSecsSinceEpoch();
    m_aperto = true;
    if (m_parti.finestre) mostraFinestre();
    emit apertoChanged();
}

void Schermo::chiudi() {
    // A cancelled step returns without touching the busy flag, so it is cleared here; otherwise
    // passo would refuse every text after the panel is opened again.
    if (m_passoTask) m_passoTask->cancel();
    setOccupato(false);
    m_bersaglio.reset();
    setSegni({});
    if (m_parti.finestre) nascondiFinestre();
    m_aperto = false;
    emit apertoChanged();
}

void Schermo::chiedi(const QString &testo) {
    // Comes before passo, because the step sends the session id it finds in m_sessione.
    setSessione(std::nullopt);
    apri();
    passo(testo);
}

// --- the step

bool Schermo::passo(const QString &testo) {
    if (!m_aperto || m_occupato) return false;
    // Set before step is called: the coroutine runs at once up to its first suspension, and a
    // handler of the signals below could already ask for another step.
    setOccupato(true);
    setSegni({}); // the target stays armed until an answer replaces it
    aggiungi(true, testo);
    // Deleting the token is as good as cancelling it, since a step treats a null token pointer as
    // cancelled.
    if (m_passoTask) m_passoTask->deleteLater(); // a step that has ended or was cancelled
    m_passoTask = new CancelToken;
    m_passoTask->setParent(this);
    step(testo, m_passoTask);
    return true;
}

// The text and the token are taken by value because the coroutine outlives the call that started
// it. This object may be destroyed during any co_await, so self is tested after each one before a
// member is used.
QCoro::Task<> Schermo::step(QString testo, QPointer<CancelToken> token) {
    QPointer<Schermo> self(this);
    const auto cancelled = [&] { return !self || !token || token->isCancelled(); };

    // Under Wayland the picture would hold only the applications that run through XWayland, and the
    // clicks in the others never arrive: better said than guided blind.
    if (m_parti.wayland) co_return fallisci(token, L::schermoX11());

    // The focus goes back to the user's application, so the picture shows it in front.
    if (m_ultimaApp && m_parti.desktop &&
        m_parti.desktop->activePid() == QCoreApplication::applicationPid()) {
        m_parti.desktop->activate(m_ultimaApp->window);
        // The window manager needs a moment to raise the window; a picture taken at once could
        // still show the old order.
        co_await pauseFor(pausaFuoco, token);
        if (cancelled()) co_return;
    }

    // Without a picture that leaves our windows out, they leave the screen for the shot.
    const bool nascondi = m_parti.desktop && !m_parti.desktop->picturesLeaveUsOut() && m_parti.finestre;
    if (nascondi) {
        nascondiPerFoto(true);
        co_await pauseFor(pausaFoto, token);
        if (cancelled()) co_return;
    }
    const std::variant<Foto, QString> foto = cattura();
    // The windows come back before the error is looked at, so a failed picture does not leave them
    // hidden.
    if (nascondi) nascondiPerFoto(false);
    if (const QString *error = std::get_if<QString>(&foto)) co_return fallisci(token, *error);

    QList<Parola> parole;
    // A copy, because another window may become active while the labels are read; the labels and
    // the name sent must belong to the same application.
    const std::optional<AppWindow> app = m_ultimaApp;
    if (app && m_parti.words) {
        const std::optional<qint64> panel = m_parti.desktop ? m_parti.desktop->panelPid() : std::nullopt;
        const std::optional<QList<Parola>> lette = co_await m_parti.words->read(app->pid, primario(), panel);
        if (cancelled()) co_return;
        // Nothing means that the labels could not be read, while an empty list is a valid reading
        // without labels and causes no bubble.
        if (lette) {
            parole = *lette;
        } else if (!m_ciecoDetto) {
            // Said once: the steps go on with the picture alone.
            m_ciecoDetto = true;
            aggiungi(false, L::schermoCieco());
        }
    }
    if (cancelled()) co_return;

    // (Bodies are built with insert(): g++ 12 miscompiles initializer lists inside coroutines.)
    QJsonObject body;
    body.insert(QStringLiteral("testo"), testo);
    body.insert(QStringLiteral("immagine"), std::get<Foto>(foto).base64);
    body.insert(QStringLiteral("aspetto"), std::get<Foto>(foto).aspetto);
    body.insert(QStringLiteral("parole"), toJson(parole));
    body.insert(QStringLiteral("app"), app ? app->name : QString());
    // The id is present only while a guided task runs; a fresh task is sent without the key.
    if (m_sessione) body.insert(QStringLiteral("id"), *m_sessione);
    Http::Reply reply = co_await manda(body);
    // Only destruction ends the step here. A cancelled one goes on, so that its answer still
    // reaches the usage count below.
    if (!self) co_return;

    // The server wants a human check: once, with the same body and the check's token.
    if (reply.status == 429) {
        const std::optional<QJsonValue> json = LettoreJson::valore(reply.body);
        const std::optional<CodiceRisposta> code = json ? CodiceRisposta::read(*json) : std::nullopt;
        // An absent code compares unequal to the text, so only a body that names "robot" leads to
        // the check.
        if (code && code->code == u"robot") {
            if (cancelled()) co_return;
            std::optional<QString> human;
            if (m_parti.umano) human = co_await m_parti.umano();
            if (cancelled()) co_return;
            // Without a token the 429 stays in reply and falls into the failure branch below, as
            // does a second 429 after the retry.
            if (human) {
                body.insert(QStringLiteral("turnstile"), *human);
                reply = co_await manda(body);
                if (!self) co_return;
            }
        }
    }

    if (reply.status != 200) {
        const Http::Errore e = errore(std::move(reply));
        qCWarning(lumettoSchermo) << "the step failed:" << e.status().value_or(-1) << e.risposta.failure;
        co_return fallisci(token, L::schermoNo() + e.testo);
    }
    // Every answer counts as a use, even one that arrives after the panel was closed.
    Utilizzo::conta(QStringLiteral("schermo"));
    const std::optional<QJsonValue> json = LettoreJson::valore(reply.body);
    const std::optional<Passo> passo = json ? Passo::read(*json) : std::nullopt;
    if (!passo) {
        qCWarning(lumettoSchermo) << "dropped a step answer that cannot be read," << reply.body.size()
                                  << "bytes";
        co_return fallisci(token, L::schermoNo() + L::schermoLettura());
    }
    // chiudi has already reset the flag, the target and the marks, and a late answer must not
    // bring them back.
    if (cancelled() || !m_aperto) co_return;
    applica(*passo);
}

bool Schermo::applica(const Passo &passo) {
    // The last answer of a task drops the session, so the next text is no longer sent as a step of
    // it.
    setSessione(passo.fine ? std::nullopt : std::optional(passo.id));
    m_bersaglio = passo.bersaglio;
    // All texts of one answer share a single bubble, one per line.
    aggiungi(false, passo.bolle.join(u'\n'));
    setSegni(passo.segni);
    // Cleared last, so whoever reacts to the signal by starting a step finds the new session and
    // target in place.
    setOccupato(false);
    return true;
}

void Schermo::fallisci(const QPointer<CancelToken> &token, const QString &bubble) {
    // A cancelled step, or one whose panel was closed, leaves no trace.
    if (!token || token->isCancelled() || !m_aperto) return;
    // The session and the target are left as they were, so the user can repeat the step within the
    // same task.
    aggiungi(false, bubble);
    setOccupato(false);
}

std::variant<Schermo::Foto, QString> Schermo::cattura() {
    if (!m_parti.desktop) return L::schermoX11();
    const QRect area = primario();
    if (area.isEmpty()) return L::schermoNo() + L::nessunoSchermo();
    QImage picture = m_parti.desktop->picture(area);
    if (picture.isNull()) return L::schermoNo() + L::schermoFoto();
    // Pictures are only ever shrunk: a 2560 by 1440 screen gives 1600 / 2560 = 0.625 and so 1600
    // by 900, while one 1280 wide keeps its size.
    const double scale = std::min(double(maxWidth) / area.width(), 1.0);
    const QSize size(int(area.width() * scale), int(area.height() * scale));
    // The computed size already has the screen's proportions, up to rounding, so the aspect ratio
    // can be ignored.
    if (size != picture.size())
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG", jpegQuality) || jpeg.isEmpty())
        return L::schermoNo() + L::schermoFoto();
    // The ratio comes from the screen area and not from the scaled size, whose sides were cut to
    // whole pixels.
    return Foto{QString::fromLatin1(jpeg.toBase64()), double(area.width()) / area.height()};
}

QRect Schermo::primario() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The empty rectangle is what cattura recognises as "no screen"; it also keeps the division by
    // the height there from meeting zero.
    if (!screen) return {};
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(g.topLeft() * ratio, g.size() * ratio);
}

// --- the requests

QCoro::Task<Http::Reply> Schermo::manda(QJsonObject body) {
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return co_await Http::postJson(QUrl(server() + QLatin1String(stepPath)), json, stepTimeout);
}

QCoro::Task<std::optional<bool>> Schermo::serveSchermo(QString testo) {
    QJsonObject body;
    body.insert(QStringLiteral("testo"), testo);
    body.insert(QStringLiteral("app"), m_ultimaApp ? m_ultimaApp->name : QString());
    body.insert(QStringLiteral("sistema"), QStringLiteral("linux"));
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // No member is used after the wait, so the coroutine can finish even if the session object is
    // gone by then.
    co_return readSmista(
        co_await Http::postJson(QUrl(server() + QStringLiteral("/api/smista")), json, routeTimeout));
}

// --- clicks and routing

void Schermo::cliccato(QPointF pointer) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!m_bersaglio || m_occupato || !screen) return;
    // The pointer and this geometry are both in logical pixels, so the fractions compare directly
    // with the target whatever the scale factor.
    const QRectF f = screen->geometry();
    const double nx = (pointer.x() - f.x()) / f.width(), ny = (pointer.y() - f.y()) / f.height();
    // A target with x 0.40 and w 0.10 accepts fractions from 0.38 to 0.52 across, and the same
    // margin applies vertically.
    const Riquadro &b = *m_bersaglio;
    if (nx < b.x - margin || nx > b.x + b.w + margin || ny < b.y - margin || ny > b.y + b.h + margin) return;
    // Disarmed before the pause, so a second click during it cannot send another "fatto".
    m_bersaglio.reset();
    setSegni({});
    // The timer is tied to this object and dies with it; if the panel is closed or busy when it
    // fires, passo refuses.
    QTimer::singleShot(pausaFatto, this, [this] { passo(QStringLiteral("fatto")); });
}

void Schermo::nuova() {
    setSessione(std::nullopt);
    m_bersaglio.reset();
    setSegni({});
}

QCoro::Task<Schermo::Esito> Schermo::smista(QString testo) {
    testo = testo.trimmed();
    // An empty result means that the text and the session alone do not settle the matter, and only
    // then is the server asked.
    const std::optional<Smista::Dove> first = Smista::subito(testo, m_sessione.has_value());
    if (first == Smista::Dove::Niente) co_return Esito::Vuoto;
    if (first == Smista::Dove::Passo) co_return passo(testo) ? Esito::Passo : Esito::Rifiutato;

    QPointer<Schermo> self(this);
    // A counter and not a flag, because several texts can be on their way at once: with two, the
    // first answer brings it from 2 to 1 and smisto stays true.
    ++m_smisto;
    emit smistoChanged();
    const std::optional<bool> answer = co_await serveSchermo(testo);
    if (!self) co_return Esito::Rifiutato;
    --m_smisto;
    emit smistoChanged();
    // The running applications are looked up only when the server gave no usable answer, as
    // material for the local decision.
    const QStringList apps = !answer && m_parti.desktop ? m_parti.desktop->runningApps() : QStringList();
    if (Smista::dopo(answer, testo, apps) != Smista::Dove::NuovaSessione) co_return Esito::Chat;
    setSessione(std::nullopt); // whatever guided task ran is abandoned
    co_return passo(testo) ? Esito::Passo : Esito::Rifiutato;
}

// --- fields

void Schermo::aggiungi(bool mia, const QString &testo) {
    VoceSchermo v;
    v.at = QDateTime::currentMSecsSinceEpoch();
    v.mia = mia;
    v.testo = testo;
    m_voci.append(v);
    emit vociChanged();
}

void Schermo::setSessione(std::optional<QString> s) {
    // Setting the same value again emits nothing, so bindings are not evaluated for no change.
    if (s == m_sessione) return;
    m_sessione = std::move(s);
    emit sessioneChanged();
}

void Schermo::setOccupato(bool v) {
    if (v == m_occupato) return;
    m_occupato = v;
    emit occupatoChanged();
}

void Schermo::setSegni(QList<Segno> s) {
    // The marks are stored and handed to the overlay before the signal, so listeners find both up
    // to date; the overlay may not exist.
    m_segni = std::move(s);
    if (m_overlay) m_overlay->setSegni(m_segni);
    emit segniChanged();
}

QVariantList Schermo::vociList() const {
    QVariantList out;
    for (const VoceSchermo &v : m_voci)
        out.append(QVariantMap{{QStringLiteral("id"), v.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("at"), v.at},
                               {QStringLiteral("mia"), v.mia},
                               {QStringLiteral("testo"), v.testo}});
    return out;
}

// Without a session this is an invalid variant, which QML sees as undefined and can tell from an
// empty id.
QVariant Schermo::sessioneValue() const { return m_sessione ? QVariant(*m_sessione) : QVariant(); }

QVariantList Schermo::segniList() const {
    QVariantList out;
    for (const Segno &s : m_segni)
        out.append(s.toVariant());
    return out;
}
