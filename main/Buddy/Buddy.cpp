#include "Buddy/Buddy.h"
#include "Buddy/BuddyScheme.h"
#include "Buddy/CallText.h"
#include "Platform/Browser.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWindow>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <charconv>
#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Receives the result of one readiness evaluation. The web view hands results to a JavaScript callable,
// so this object's method is that callable.
class ProbeAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void take(const QVariant &result) {
        found = result.typeId() == QMetaType::Bool && result.toBool();
        emit taken();
    }
    bool found = false;
signals:
    void taken();
};

constexpr int probeTries = 50;
constexpr auto probePause = 100ms;

constexpr QLatin1String guardText("window.lb && ");

} // namespace

QString Buddy::q(const QString &text) {
    CallBuffer out(text.size() + 2);
    appendJsonString(out, text);
    return out.take();
}

QString Buddy::shortestDecimal(double value) {
    char buffer[64];
    // Shortest round-trip digits, in scientific form first to learn the decimal exponent.
    const auto scientific =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, scientific.ptr);
    const int exponent = std::atoi(text.data() + text.find('e') + 1);
    if (exponent < -4 || exponent >= 16) return QString::fromLatin1(text.data(), qsizetype(text.size()));

    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString out = QString::fromLatin1(buffer, fixed.ptr - buffer);
    if (!out.contains(QLatin1Char('.'))) out += QLatin1String(".0");
    return out;
}

const QString &Buddy::guard() {
    static const QString text = guardText;
    return text;
}

QStringList Buddy::coda() const {
    QStringList texts;
    for (const Chiamata &call : m_coda)
        texts.append(call().sliced(guardText.size()));
    return texts;
}

void Buddy::evaluate(const QString &code) {
    // The view's C++ class is private; runJavaScript is reached through the meta-object. No callback:
    // results and script errors are of no interest.
    if (m_web) QMetaObject::invokeMethod(m_web, "runJavaScript", Q_ARG(QString, code));
}

void Buddy::stato(const QString &word) {
    js(
        true,
        [this](const QString &word) -> const QString & {
            return m_ultimoStato.per(word, 0,
                                     [&] { return CallText(QLatin1String("stato")).text(word).done(); });
        },
        word);
}

void Buddy::mood(const QString &name, qint64 ms) {
    js(
        true,
        [this](const QString &name, qint64 ms) -> const QString & {
            return m_ultimoMood.per(
                name, ms, [&] { return CallText(QLatin1String("mood")).text(name).number(ms).done(); });
        },
        name, ms);
}

void Buddy::sfondo(bool deep, bool notte) {
    js(
        true,
        [](bool deep, bool notte) {
            const QString name = QString(deep ? "deep" : "sky") + (notte ? "-notte" : "");
            return CallText(QLatin1String("sfondo")).text(name).done();
        },
        deep, notte);
}

void Buddy::feel(const QJsonValue &value) {
    if (!value.isObject() && !value.isArray()) return;
    js(
        true, [](const QJsonValue &value) { return CallText(QLatin1String("feel")).json(value).done(); },
        value);
}

void Buddy::arrivato(const std::optional<QString> &corpo, const QString &tipo) {
    js(
        true,
        [](const std::optional<QString> &corpo, const QString &tipo) {
            CallText call(QLatin1String("arrivato"), corpo ? corpo->size() : 0);
            if (corpo)
                call.text(*corpo);
            else
                call.raw(u"null");
            return call.text(tipo).done();
        },
        corpo, tipo);
}

QQuickItem *Buddy::web() {
    if (!m_web) makeWeb();
    return m_web;
}

QQuickItem *Buddy::madeWeb() const { return m_web; }

void Buddy::makeWeb() {
    m_scheme = new BuddyScheme(m_pageFolder, this);
    QQuickWebEngineProfile::defaultProfile()->installUrlSchemeHandler(BuddyScheme::name, m_scheme);

    // The view gets an engine of its own: it must outlive whichever window or engine shows it first.
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine);
    component.setData("import QtWebEngine\nWebEngineView { backgroundColor: \"transparent\" }\n", QUrl());
    m_web = qobject_cast<QQuickItem *>(component.create());
    // Without the web engine's QML module the application is not installed whole.
    if (!m_web) qFatal("The mascot's web view cannot be made: %s", qPrintable(component.errorString()));
    QQmlEngine::setObjectOwnership(m_web, QQmlEngine::CppOwnership);
    m_web->setParent(this);
    connect(m_web, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this,
            SLOT(onLoadingChanged(QWebEngineLoadingInfo)));
    // A probe waiting for the view's answer would wait forever once the view is gone.
    connect(m_web, &QObject::destroyed, this, [this] {
        if (m_probe) m_probe->cancel();
    });
    // Calls carry the conversation into whatever page is shown: it must stay ours.
    connect(m_web, SIGNAL(navigationRequested(QWebEngineNavigationRequest *)), this,
            SLOT(onNavigationRequested(QWebEngineNavigationRequest *)));
    m_web->setProperty("url", QUrl(QString::fromLatin1(pageUrl)));

    qApp->installEventFilter(this);
}

void Buddy::onNavigationRequested(QWebEngineNavigationRequest *request) {
    const bool ours = request->url().scheme() == QLatin1String(BuddyScheme::name);
    Browser::guida(*request, ours || !request->isMainFrame());
}

void Buddy::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    // A finished navigation starts a fresh probe.
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) startProbe();
}

void Buddy::startProbe() {
    // One still running for an earlier load stops.
    if (m_probe) {
        m_probe->cancel();
        m_probe->deleteLater();
    }
    m_probe = new CancelToken;
    m_probe->setParent(this);
    probe(this, m_probe); // runs on its own; the token ends it
}

// A static member with its owner as a guarded pointer: after every wait the probe goes on only while
// Buddy, the web view and its token (not superseded by a newer probe) are all still there.
QCoro::Task<> Buddy::probe(QPointer<Buddy> self, QPointer<CancelToken> token) {
    struct Running {
        QPointer<Buddy> owner;
        ~Running() {
            if (owner) --owner->m_probesRunning;
        }
    } running{self};
    ++self->m_probesRunning;
    const auto live = [&] { return self && self->m_web && token && !token->isCancelled(); };

    for (int n = 0; n < probeTries; ++n) {
        // The answer hangs off the token, so a superseded probe also stops waiting for its last result.
        QPointer<ProbeAnswer> answer = new ProbeAnswer(token.data());
        QQmlEngine::setObjectOwnership(answer, QQmlEngine::CppOwnership);
        const QJSValue callback =
            self->m_engine->toScriptValue(answer.data()).property(QStringLiteral("take"));
        QMetaObject::invokeMethod(self->m_web, "runJavaScript", Q_ARG(QString, QStringLiteral("!!window.lb")),
                                  Q_ARG(QJSValue, callback));
        co_await AnySignal().on(answer.data(), &ProbeAnswer::taken).on(token.data(), &CancelToken::cancelled);
        if (!live() || !answer) co_return;
        const bool found = answer->found;
        answer->deleteLater(); // we are still inside its taken() signal
        if (found) break;
        co_await pauseFor(probePause, token);
        if (!live()) co_return;
    }
    token->deleteLater();
    self->becomeReady();
}

void Buddy::becomeReady() {
    m_pronto = true;
    const QList<Chiamata> waiting = std::exchange(m_coda, {});
    for (const Chiamata &call : waiting)
        evaluate(call());
}

bool Buddy::eventFilter(QObject *watched, QEvent *event) {
    // Only the window's own event: the same move is delivered again to items inside it.
    if (event->type() != QEvent::MouseMove || !m_pronto || !watched->isWindowType()) return false;
    const auto *move = static_cast<QMouseEvent *>(event);
    if (move->buttons() != Qt::NoButton && !(move->buttons() & Qt::LeftButton)) return false;
    const auto *window = static_cast<QWindow *>(watched);
    // Positions run downward already; a zero height would put NaN into the call, so it sends nothing.
    const double w = window->width(), h = window->height();
    if (w <= 0 || h <= 0) return false;
    const QPointF p = move->position();
    const double x = p.x() / w, y = p.y() / h;
    js(
        false,
        [](double x, double y) {
            return CallText(QLatin1String("guarda")).raw(shortestDecimal(x)).raw(shortestDecimal(y)).done();
        },
        x, y);
    return false;
}

#include "Buddy.moc"
