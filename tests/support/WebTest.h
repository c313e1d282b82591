#pragma once
// Helpers for tests that use the web engine: a test main that does the app's web set-up before the
// application object exists, a warning filter that lets only the engine's harmless start-up notes
// through, scripts run in a web view, a record of a view's navigations, and a stand-in for the user's
// browser.
#include "Buddy/BuddyScheme.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineNavigationRequest>

#include <optional>

#define LUMETTO_WEB_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char **argv) {                                                                        \
        BuddyScheme::registerScheme();                                                                       \
        QGuiApplication app(argc, argv);                                                                     \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// Any warning fails the test, except the web engine's harmless start-up notes, Qt's animation timer
// noting, now and then on a busy machine, that the render loop's animation driver had stopped already when
// its own queued stop came (Qt's bookkeeping: no animation of ours is lost by it), and the test's own
// `alsoAllowed` (regular expressions).
inline void failOnUnexpectedWarnings(const QStringList &alsoAllowed = {}) {
    const QStringList allowed =
        QStringList{QStringLiteral("is neither a QObject, nor default- and copy-constructible"),
                    QStringLiteral("No suitable graphics backend found"),
                    QStringLiteral("WebEngineContext used before QtWebEngineCore::initialize"),
                    QStringLiteral("^QUnifiedTimer::stopAnimationDriver: driver is not running$")} +
        alsoAllowed;
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!.*(") + allowed.join(u'|') + QStringLiteral(")).*$"),
                           QRegularExpression::DotMatchesEverythingOption));
}

// Receives a script's result: the web view hands results to a JavaScript callable, this object's method.
class ScriptResult : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void take(const QVariant &result) {
        value = result;
        emit taken();
    }
    QVariant value;
signals:
    void taken();
};

// Runs a script in a web view (a WebEngineView) and waits for its result (invalid when none arrives).
// The receiver lives as long as the view, so a result that comes after the wait still has one.
inline QVariant runScript(QQuickItem *view, const QString &code) {
    auto *result = new ScriptResult;
    result->setParent(view);
    QQmlEngine::setObjectOwnership(result, QQmlEngine::CppOwnership);
    const QJSValue callback = qmlEngine(view)->toScriptValue(result).property(QStringLiteral("take"));
    QSignalSpy taken(result, &ScriptResult::taken);
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, code), Q_ARG(QJSValue, callback));
    if (taken.isEmpty()) taken.wait(10000);
    return result->value;
}

// Records the navigations a web view (a WebEngineView) is asked for and whether each was let through.
// Signal handlers in QML run before connections made in C++, so it sees each request as decided.
class NavigationLog : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        bool mainFrame = false;
        bool accepted = false;
    };
    explicit NavigationLog(QQuickItem *view) {
        connect(view, SIGNAL(navigationRequested(QWebEngineNavigationRequest *)), this,
                SLOT(record(QWebEngineNavigationRequest *)));
    }
    QList<Request> requests;
    // The first request for an address on the given port, once one has come.
    std::optional<Request> to(int port) const {
        for (const Request &request : requests)
            if (request.url.port() == port) return request;
        return std::nullopt;
    }

private slots:
    void record(QWebEngineNavigationRequest *request) {
        // Qt 6.4 tells whether a request was refused only through its deprecated "action", which warns
        // on every read; the note is ours to drop.
        s_previous = qInstallMessageHandler(quiet);
        const bool refused = request->property("action").toInt() == 0xFF; // IgnoreRequest
        qInstallMessageHandler(s_previous);
        requests.append({request->url(), request->isMainFrame(), !refused});
    }

private:
    static inline QtMessageHandler s_previous = nullptr;
    static void quiet(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (!message.contains(QLatin1String("action/setAction are deprecated")) && s_previous)
            s_previous(type, context, message);
    }
};

// Stands in for the user's browser while it lives: every address opened for http, https and a few
// other schemes lands here instead.
class BrowserLog : public QObject {
    Q_OBJECT
public:
    BrowserLog() {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~BrowserLog() override {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }

private:
    static QStringList schemes() { return {"http", "https", "file", "ftp", "mailto", "lumetto", "data"}; }
};
