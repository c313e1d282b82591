#pragma once
// The lab's web pages. The library page lives in one web view for the whole process: each load first
// copies the cookies that the application's own requests hold for the address into that view's store,
// so the page sees the same session as they do, and a screen shown again finds the page as it was left.
// The code editor page gets a web view per code screen (IDE.qml) on a profile of its own that is never
// given a cookie. Both views show only the lab's origin; their user agent ends with "LumettoApp".
#include "Core/Singleton.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QtQml/qqmlregistration.h>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

class LabWeb : public QObject, public Singleton<LabWeb> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The library page's address, and the editor page's (empty when no address can be formed).
    Q_PROPERTY(QString libreria READ libreria NOTIFY labChanged)
    Q_PROPERTY(QUrl editor READ editor NOTIFY labChanged)

public:
    // What the views add to the engine's user agent.
    static constexpr char userAgent[] = "LumettoApp";
    // How long a cookie copy waits for the store's confirmation before the load goes on without it.
    static constexpr std::chrono::milliseconds confermaMassima{5000};

    // The lab's base address; the application hands over the lesson session's.
    void setLab(const QString &lab);
    const QString &lab() const { return m_lab; }
    QString libreria() const;
    QUrl editor() const;
    // An http or https address with a host, or nothing.
    static std::optional<QUrl> indirizzo(const QString &text);

    // Loads `address` into the library's web view once the cookies for it are copied; returns at once.
    // An address that is not an http or https URL loads nothing.
    Q_INVOKABLE void carica(const QString &address);
    // The sidebar's library row: loads the library page again, cookies copied again. Before the view
    // exists there is nothing to reload: the first library screen loads it.
    Q_INVOKABLE void ricarica();

    // The library's web view (a WebEngineView), made on first use; it lives for the process.
    QQuickItem *web();
    QQuickItem *madeWeb() const { return m_web; }
    // The editor pages' profile, made on first use and kept for the process (its views must not outlive it).
    QQuickWebEngineProfile *profiloEditor();

    // Whether a view of the lab's pages may go to `url`: its main frame stays at the lab's origin; frames
    // may also be blank or inline documents.
    static bool consentita(const QUrl &url, bool mainFrame, const QUrl &lab);

    // A page never opens a window of ours; a link the user opened that way goes to the browser.
    Q_INVOKABLE static void nuovaFinestra(QWebEngineNewWindowRequest *request);

    // Loads started since the process began whose cookies are copied. For tests.
    int caricate() const { return m_caricate; }

signals:
    void labChanged();
    // A load's cookies are in the view's store and its address is set.
    void avviata(const QUrl &url);

private slots:
    void onNavigationRequested(QWebEngineNavigationRequest *request);

private:
    friend Singleton<LabWeb>;
    LabWeb() = default;

    static QQuickWebEngineProfile *profilo(QObject *owner);
    static QCoro::Task<> copiaECarica(QPointer<LabWeb> self, QUrl url);

    QString m_lab;
    QPointer<QQuickItem> m_web;
    QQmlEngine *m_engine = nullptr;              // makes the library's view; lives as long as it
    QQuickWebEngineProfile *m_profilo = nullptr; // the library's own
    QQuickWebEngineProfile *m_editore = nullptr; // the editor pages'
    int m_caricate = 0;
};

// Shows the library's one web view, sized to this item. Making one moves the web view into it, and loads
// `url` when the view has no page yet; otherwise the page stays as the user left it.
class LabWebView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url MEMBER m_url)

public:
    explicit LabWebView(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString m_url;
};
