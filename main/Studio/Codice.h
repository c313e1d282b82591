#pragma once
// The code screen: the open code file goes to the lab's editor page, which edits it and runs it; the
// application never runs code itself. `Codice` holds the run and its result for the screen's output
// pane; `IDEBridge` speaks with one editor page (IDE.qml). The page's edits leave through `scritto`,
// for the notebook to save.
#include "Core/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>
#include <QtQml/qqmlregistration.h>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <functional>
#include <optional>

class IDEBridge;
class QQmlEngine;
class QJSEngine;

class Codice : public QObject, public Singleton<Codice> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The notebook's open file, or undefined.
    Q_PROPERTY(QVariant aperto READ apertoValue NOTIFY apertoChanged)
    // The open file runs in the page: its extension, as written, is "py" or "js".
    Q_PROPERTY(bool eseguibile READ eseguibile NOTIFY apertoChanged)
    Q_PROPERTY(bool eseguendo READ eseguendo NOTIFY eseguendoChanged)
    // The last run's output (or the running note) and error text; the pane shows while either is there.
    Q_PROPERTY(QString output READ output NOTIFY esitoChanged)
    Q_PROPERTY(QString errore READ errore NOTIFY esitoChanged)
    Q_PROPERTY(bool pannello READ pannello NOTIFY esitoChanged)

public:
    // The most of a run's output or error text that is kept.
    static constexpr qsizetype maxEsito = 200'000;

    // The editor language of a file name's extension (case as written), or the empty text.
    static QString lingua(const QString &nome);
    static bool eseguibile(const std::optional<QString> &nome);

    const std::optional<QString> &aperto() const { return m_aperto; }
    // The notebook opened another file (or none): a run still shown or under way is forgotten.
    void setAperto(std::optional<QString> nome);
    // Where the open file's text comes from (the notebook); without one the page is sent an empty text.
    void setTesto(std::function<QString()> testo) { m_testo = std::move(testo); }
    QString testo() const { return m_testo ? m_testo() : QString(); }

    bool eseguibile() const { return eseguibile(m_aperto); }
    bool eseguendo() const { return m_eseguendo; }
    const QString &output() const { return m_output; }
    const QString &errore() const { return m_errore; }
    bool pannello() const { return !m_output.isEmpty() || !m_errore.isEmpty(); }

    // Starts a run in the editor page; nothing while one is under way, for a file that does not run, or
    // with no page.
    Q_INVOKABLE void esegui();
    // The page's answer: the run is over.
    void eseguito(const QString &output, const QString &errore);
    // The page the run was started in is gone or starts again: no answer will come.
    void interrotto();
    // A file is being opened: the run, stuck or done, and its output are forgotten.
    void azzera();

    // The editor page on screen now, if any.
    IDEBridge *ide() const { return m_ide; }
    void setIde(IDEBridge *ide);
    void lasciaIde(IDEBridge *ide);

signals:
    void apertoChanged();
    void eseguendoChanged();
    void esitoChanged();
    // The page's whole text after an edit.
    void scritto(const QString &testo);

private:
    friend Singleton<Codice>;
    Codice() = default;
    QVariant apertoValue() const;
    void setEseguendo(bool eseguendo);
    void setEsito(const QString &output, const QString &errore);

    std::optional<QString> m_aperto;
    std::function<QString()> m_testo;
    bool m_eseguendo = false;
    QString m_output;
    QString m_errore;
    QPointer<IDEBridge> m_ide;
};

class Canale;

// One editor page: sends it the open file once it is ready and once per name, passes its messages on,
// and keeps its view on the lab's origin. Messages count only while the view shows that origin. The
// page's web channel publishes `canale`, never this object.
class IDEBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page's address, and the address its view shows now.
    Q_PROPERTY(QUrl base MEMBER m_base)
    Q_PROPERTY(QUrl page MEMBER m_page)
    // The file to show: a name or undefined.
    Q_PROPERTY(QVariant nome READ nomeValue WRITE setNome)
    // The WebEngineView showing the page.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView)
    Q_PROPERTY(QObject *canale READ canale CONSTANT)
    Q_PROPERTY(QQuickWebEngineProfile *profilo READ profilo CONSTANT)
    Q_PROPERTY(bool pronto READ pronto NOTIFY prontoChanged)

public:
    explicit IDEBridge(QObject *parent = nullptr);
    ~IDEBridge() override;

    QObject *canale() const;
    QQuickWebEngineProfile *profilo() const;
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    bool pronto() const { return m_pronto; }
    const std::optional<QString> &mostrato() const { return m_mostrato; }

    // The page's "lumetto" message handler, for the page's origin only.
    Q_INVOKABLE QWebEngineScript gestore() const;
    Q_INVOKABLE void naviga(QWebEngineNavigationRequest *request);

    // A message the page posted to "lumetto".
    void postMessage(const QVariant &body);
    // Runs the text the page shows.
    void esegui();

signals:
    void prontoChanged();

private slots:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);

private:
    QVariant nomeValue() const;
    void setNome(const QVariant &nome);
    void apri();
    void evaluate(const QString &code);

    QUrl m_base;
    QUrl m_page;
    std::optional<QString> m_nome;
    std::optional<QString> m_mostrato;
    bool m_pronto = false;
    QPointer<QQuickItem> m_view;
    Canale *m_canale;
};
