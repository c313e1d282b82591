#include "Buddy/Buddy.h"
#include "Buddy/BuddyScheme.h"
#include "Platform/Browser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVarLengthArray>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWindow>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// A call's text written straight into the buffer of the QString it becomes: one allocation when the
// first guess of its length holds (a guess that is short grows the buffer), no copy at the end.
class Testo {
public:
    explicit Testo(qsizetype room) { grow(room); }
    Testo &operator+=(char16_t c) {
        room(1);
        *m_at++ = c;
        return *this;
    }
    Testo &operator+=(QStringView s) {
        room(s.size());
        std::copy_n(s.utf16(), s.size(), m_at);
        m_at += s.size();
        return *this;
    }
    Testo &operator+=(QLatin1String s) {
        room(s.size());
        for (const char c : s)
            *m_at++ = char16_t(uchar(c));
        return *this;
    }
    void append(QStringView s) { *this += s; }
    QString take() {
        m_text.truncate(m_at - begin());
        return std::move(m_text);
    }

private:
    char16_t *begin() { return reinterpret_cast<char16_t *>(m_text.data()); }
    void room(qsizetype n) {
        if (m_end - m_at < n) grow(n);
    }
    void grow(qsizetype n) {
        const qsizetype used = m_text.isNull() ? 0 : m_at - begin();
        m_text.resize(std::max(used + n, 2 * m_text.size()));
        m_at = begin() + used;
        m_end = begin() + m_text.size();
    }
    QString m_text;
    char16_t *m_at = nullptr;
    char16_t *m_end = nullptr;
};

// Whether a character goes into a JSON string literal as it is: not a control, a quote or a backslash,
// nor one of the separators older scripts take for line ends.
constexpr bool plain(char16_t c) { return c >= 0x20 && c != u'"' && c != u'\\' && (c | 1) != 0x2029; }

// How many characters from the start of `text` are plain, eight at a time where the processor can.
qsizetype plainRun(QStringView text) {
    const char16_t *const begin = text.utf16(), *const end = begin + text.size();
    const char16_t *p = begin;
#ifdef __SSE2__
    const __m128i controls = _mm_set1_epi16(0x1f), quote = _mm_set1_epi16('"'),
                  backslash = _mm_set1_epi16('\\'), separator = _mm_set1_epi16(0x2029),
                  one = _mm_set1_epi16(1);
    for (; end - p >= 8; p += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(c, controls), _mm_setzero_si128()), // c <= 0x1f
                         _mm_cmpeq_epi16(c, quote)),
            _mm_or_si128(_mm_cmpeq_epi16(c, backslash), _mm_cmpeq_epi16(_mm_or_si128(c, one), separator)));
        if (_mm_movemask_epi8(special)) break;
    }
#endif
    while (p < end && plain(*p))
        ++p;
    return p - begin;
}

// A JSON string literal, which is also a JavaScript one, written in runs of plain characters: going
// through QJsonDocument costs more than the rest of the delivery.
void appendQuoted(Testo &out, QStringView text) {
    out += u'"';
    for (;;) {
        const qsizetype run = plainRun(text);
        out.append(text.first(run));
        if (run == text.size()) break;
        const char16_t c = text[run].unicode();
        text = text.sliced(run + 1);
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default: // other controls and the two separators
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        }
    }
    out += u'"';
}

// The JSON text of a value, as QJsonDocument writes it compactly.
void appendJson(Testo &out, const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            out += QLatin1String("null");
        } else if (d != 0 && std::fabs(d) < 1e16) {
            // The standard library's shortest text is Qt's below 1e16 (above, Qt pads its shortest digits
            // with zeros where the library writes the exact integer), and needs no string of its own.
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, d).ptr;
            out += QLatin1String(digits, end);
        } else {
            out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        break;
    }
    case QJsonValue::String:
        appendQuoted(out, value.toString());
        break;
    case QJsonValue::Array: {
        out += u'[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i) out += u',';
            appendJson(out, array.at(i));
        }
        out += u']';
        break;
    }
    case QJsonValue::Object: {
        out += u'{';
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first) out += u',';
            first = false;
            appendQuoted(out, it.key());
            out += u':';
            appendJson(out, it.value());
        }
        out += u'}';
        break;
    }
    default:
        out += QLatin1String("null");
    }
}

constexpr QLatin1String guardText("window.lb && ");

// The whole text of a call of the page, window.lb && lb.name(argument, …), built in one buffer.
class CallText {
public:
    explicit CallText(QLatin1String name, qsizetype room = 0)
        : m_out(prefix.size() + name.size() + 40 + room) {
        m_out += prefix;
        m_out += name;
        m_out += u'(';
    }
    CallText &text(QStringView s) {
        return next([&] { appendQuoted(m_out, s); });
    }
    CallText &json(const QJsonValue &v) {
        return next([&] { appendJson(m_out, v); });
    }
    CallText &raw(QStringView s) {
        return next([&] { m_out += s; });
    }
    CallText &number(qint64 n) {
        return next([&] {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            m_out += QLatin1String(digits, end);
        });
    }
    QString done() {
        m_out += u')';
        return m_out.take();
    }

private:
    template <typename F> CallText &next(F append) {
        if (m_args++) m_out += QLatin1String(", ");
        append();
        return *this;
    }
    static constexpr QStringView prefix = u"window.lb && lb.";
    Testo m_out;
    int m_args = 0;
};

} // namespace

QString Buddy::q(const QString &text) {
    Testo out(text.size() + 2);
    appendQuoted(out, text);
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
