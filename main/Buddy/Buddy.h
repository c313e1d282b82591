#pragma once
// The bridge to the mascot page: owns the one web view that shows it, serves its files under lumetto://,
// finds out when the page's script object `lb` is ready and turns what happens in the application into
// calls of `lb`. Calls made before the page is ready wait in a queue, oldest first; pointer positions are
// dropped instead.
#include "Core/Singleton.h"
#include "Platform/Await.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>

class BuddyScheme;
class QQmlEngine;
class QQuickItem;
class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;

class Buddy : public QObject, public Singleton<Buddy> {
    Q_OBJECT

public:
    // The mood a bad rating shows; the page knows it by this name.
    static constexpr char deluso[] = "deluso";
    // Where the page lives.
    static constexpr char pageUrl[] = "lumetto://app/buddy.html";

    void stato(const QString &word);
    void mood(const QString &name, qint64 ms);
    void sfondo(bool deep, bool notte = false);
    void feel(const QJsonValue &value);
    void arrivato(const std::optional<QString> &corpo, const QString &tipo);
    // A call of the page, built only when it is delivered: its whole text, "window.lb && " in front.
    using Chiamata = std::function<QString()>;
    // Runs a call once the page is ready; before that it is queued when `accoda` is true and dropped
    // otherwise. Its text is built when it runs, so a queued call costs no encoding until then. The
    // builder gets `args`: the caller's own when the page is ready, copies kept with the queued call
    // otherwise, so a call delivered at once copies nothing.
    template <typename Build, typename... Args>
    requires std::invocable<const Build &, const Args &...>
    void js(bool accoda, Build build, const Args &...args) {
        if (m_pronto)
            evaluate(build(args...));
        else if (accoda)
            m_coda.append(Chiamata([build = std::move(build), ... kept = args] { return build(kept...); }));
    }
    // The same for a call text made already (without the guard).
    void js(const QString &code, bool accoda = true) {
        js(
            accoda, [](const QString &code) { return guard() + code; }, code);
    }

    // The one web view showing the page (a WebEngineView), made and loaded on first use. It lives for the
    // process; BuddyView moves it into whichever container was made last.
    QQuickItem *web();
    // The web view if it has been made (and not destroyed since), without making it.
    QQuickItem *madeWeb() const;

    // Serve the page from another folder; takes effect when the web view is made. For tests.
    void setPageFolder(const QString &folder) { m_pageFolder = folder; }

    // The JSON string literal of a text.
    static QString q(const QString &text);
    // The shortest decimal text that reads back as the same double, with ".0" on whole values and an
    // exponent for very small or very large ones (0.5, 1.0, 1e-05).
    static QString shortestDecimal(double value);

    bool pronto() const { return m_pronto; }
    // The texts of the calls waiting for the page (without the guard), oldest first.
    QStringList coda() const;
    // Delivers calls as if the page were ready (with no web view they go nowhere). For benchmarks.
    void assumeReady() { becomeReady(); }
    // Readiness probes still running (at most one). For tests.
    int probesRunning() const { return m_probesRunning; }

protected:
    // The pointer monitor: moves and left-button drags over any of our windows turn the mascot's gaze.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    // The view's main frame shows only our own pages; a link elsewhere opens in the browser.
    void onNavigationRequested(QWebEngineNavigationRequest *request);

private:
    friend Singleton<Buddy>;
    Buddy() = default;

    void makeWeb();
    void evaluate(const QString &code);
    static const QString &guard();
    void startProbe();
    static QCoro::Task<> probe(QPointer<Buddy> self, QPointer<CancelToken> token);
    void becomeReady();

    // The last text of one kind of call and what it was made of: the same call again (every notice
    // brings the same mood) takes the text already made.
    struct Ultima {
        QString nome;
        qint64 ms = 0;
        QString testo;
        template <typename Scrivi> const QString &per(const QString &n, qint64 m, Scrivi scrivi) {
            if (testo.isNull() || nome != n || ms != m) {
                nome = n;
                ms = m;
                testo = scrivi();
            }
            return testo;
        }
    };

    bool m_pronto = false;
    QList<Chiamata> m_coda;
    Ultima m_ultimoStato, m_ultimoMood;
    QPointer<QQuickItem> m_web;
    QString m_pageFolder = QStringLiteral(":/buddy");
    QQmlEngine *m_engine = nullptr;  // makes the web view; lives as long as the view
    BuddyScheme *m_scheme = nullptr; // installed on the default web profile
    QPointer<CancelToken> m_probe;   // the running readiness probe, if any
    int m_probesRunning = 0;
};
