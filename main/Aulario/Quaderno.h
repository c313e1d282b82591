#pragma once
// The notebook session: the notebook kept on the lesson server (files, review concepts), which file is
// open and its text, the workspace's screen and status line, the autosave, and the notes assistant's
// proposal. Every request goes to the lesson server's address that App hands over at launch.
#include "Aulario/Dialoghi.h"
#include "Aulario/RecordsQuaderno.h"
#include "Core/Singleton.h"
#include "Lezione/ErroreLab.h"
#include "Platform/Await.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

class QQmlEngine;
class QJSEngine;

class Quaderno : public QObject, public Singleton<Quaderno> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The open file's name, or undefined.
    Q_PROPERTY(QVariant aperto READ apertoValue WRITE setApertoValue NOTIFY apertoChanged)
    // "benvenuto", "libreria", "lezione", "base", "appunti" or "codice".
    Q_PROPERTY(QString vista READ vista WRITE setVista NOTIFY vistaChanged)
    Q_PROPERTY(QString testo READ testo NOTIFY testoChanged)
    Q_PROPERTY(QString stato READ stato NOTIFY statoChanged)
    Q_PROPERTY(QString titolo READ titolo NOTIFY titoloChanged)
    Q_PROPERTY(bool pensa READ pensa NOTIFY pensaChanged)
    Q_PROPERTY(QString azione READ azione NOTIFY azioneChanged)
    // What the proposal panel shows: "pensa" (the busy line), "correggi", "completa", "flashcard", or ""
    // (no panel).
    Q_PROPERTY(QString pannello READ pannello NOTIFY propostaChanged)
    Q_PROPERTY(QVariantList noteProposta READ noteProposta NOTIFY propostaChanged)
    Q_PROPERTY(QString aggiunta READ aggiunta NOTIFY propostaChanged)
    Q_PROPERTY(QVariantList carteProposta READ carteProposta NOTIFY propostaChanged)
    Q_PROPERTY(QString titoloCarte READ titoloCarte NOTIFY propostaChanged)

public:
    // A session on the given lesson server address. The application uses shared(); tests make their own.
    explicit Quaderno(QString lab, QObject *parent = nullptr);

    // The lesson server's base address; every request is this text followed by its path.
    void setLab(QString lab) { m_lab = std::move(lab); }
    const QString &lab() const { return m_lab; }

    // The question of the lesson on show (the workspace bar's title of a lesson without a file).
    void setDomandaLezione(const QString &domanda);

    // Fields.
    const QList<FileQ> &file() const { return m_file; }
    const QList<Concetto> &oggi() const { return m_oggi; }
    const QList<Concetto> &tutti() const { return m_tutti; }
    const std::optional<QString> &aperto() const { return m_aperto; }
    void setAperto(std::optional<QString> name);
    const QString &vista() const { return m_vista; }
    void setVista(const QString &vista);
    // The open file's text; after an edit in the editor it is read from there now (see scrittoDa).
    const QString &testo() const;
    const QString &stato() const { return m_stato; }
    void setStato(const QString &stato);
    const std::optional<Proposta> &proposta() const { return m_proposta; }
    void setProposta(std::optional<Proposta> proposta);
    const QString &azione() const { return m_azione; }
    bool pensa() const { return m_pensa; }
    struct Fonte {
        QString nome;
        QString id; // empty until the server has registered the text
    };
    const std::optional<Fonte> &fonte() const { return m_fonte; }
    void setFonte(std::optional<Fonte> fonte);
    QString titolo() const;

    // Requests to the lesson server. A status of 400 or more fails with the server's "error" text (else
    // "errore del lab"); a transport failure with its reason; an address that is not an absolute http(s)
    // URL fails with "errore del lab" before anything is sent.
    QCoro::Task<Http::Esito<QByteArray>> get(QString path);
    // The reply as an object; a body that is not one gives {} (an "error" member is not a failure here).
    QCoro::Task<Http::Esito<QJsonObject>> post(QString path, QJsonObject body);
    QCoro::Task<Http::Esito<std::monostate>> put(QString nome, QString contenuto);
    // A query value: the URL query set of RFC 3986 without "&", "=" and "+" stays, the rest is
    // percent-encoded byte by byte (UTF-8).
    static QString esc(const QString &value);

    // Lists the files, then the review lists; each failure is silent and keeps the old values.
    QCoro::Task<> aggiorna();
    // The identifier of the lesson source (a base file open in "base" is registered again first), or
    // nothing.
    QCoro::Task<std::optional<QString>> fonteId();

    // Opens a notebook file on the screen its kind selects. The later of two openings in flight wins.
    QCoro::Task<> apri(QString nome);
    // Asks for a new file's name and creates it empty (an existing name is opened as it is).
    QCoro::Task<> nuovo(QString tipo);
    // The open file's new whole text: saved 0.6 s after the last edit, one write at a time per file.
    Q_INVOKABLE void scritto(const QString &testo);
    // The same for an edit in the notes editor, whose text `leggi` gives when it is first asked for (by
    // the autosave at the latest): a key costs the same in notes of any length. `leggi` must stay
    // callable until the text is read; its owner reads it (testo()) before it goes.
    void scrittoDa(std::function<QString()> leggi);
    // Deletes the open file after a confirmation; a refused delete alerts and keeps the file open.
    QCoro::Task<> elimina();

    // Leaves the open file for the lesson screen: a question (trimmed) starts a lesson on it, none or a
    // blank one gets a fresh lesson waiting for a question.
    Q_INVOKABLE void lezione(const QString &domanda = QString());
    // Attaches a file as the lesson source: its text is registered at once and the lesson told; a saved
    // lesson is reopened instead. A failure alerts and changes nothing.
    QCoro::Task<> allega(QString nome);
    // Opens a notes file beside a fresh lesson as its source, registered when the lesson starts.
    QCoro::Task<> base(QString nome);
    // Whether a lesson is under way (the notice of an attachment says so); App fills it in.
    std::function<bool()> lezioneInCorso;

    // The notes assistant: asks the server for a proposal on the whole text and the selected text.
    QCoro::Task<> aiuta(QString azione, QString selezione);
    // Applying a proposal: the addition at a point of the text as the editor shows it (clamped to it),
    // the flash cards at its end; an edit like the user's, in the file's own line endings.
    Q_INVOKABLE void inserisci(int punto);
    Q_INVOKABLE void aggiungiCarte();
    Q_INVOKABLE void scarta() { setProposta(std::nullopt); }

    // The texts the proposals make, positions in UTF-16 code units.
    static QString conAggiunta(const QString &testo, qsizetype punto, const QString &aggiunta);
    static QString conCarte(const QString &testo, const QList<Carta> &carte);
    // The selected text, or "" when the selection does not end within the text.
    static QString selezioneDi(const QString &testo, qsizetype inizio, qsizetype lunghezza);

    // Pauses of the autosave; tests inject a clock of their own.
    using Dormi = std::function<QCoro::Task<>(std::chrono::milliseconds, QPointer<CancelToken>)>;
    Dormi dormi;
    static constexpr std::chrono::milliseconds pausaSalva{600};
    // The dialogs the notebook asks; tests inject their answers.
    std::function<QCoro::Task<std::optional<QString>>(QString, QString, QString)> chiediNome;
    std::function<QCoro::Task<>(QString)> avvisa;
    std::function<QCoro::Task<int>(QString, QString, QStringList)> conferma;

signals:
    void fileChanged();
    void oggiChanged();
    void tuttiChanged();
    void apertoChanged();
    void vistaChanged();
    void testoChanged();
    void statoChanged();
    void titoloChanged();
    void propostaChanged();
    void azioneChanged();
    void pensaChanged();
    void fonteChanged();
    // A saved lesson's file to be reopened by the lesson session (App connects it).
    void riapriLezione(const QByteArray &corpo);
    // What the notebook asks of the lesson session (App connects them): a lesson on a question, a fresh
    // lesson, a notice line in its conversation.
    void chiediLezione(const QString &domanda);
    void nuovaLezione();
    void avvisoLezione(const QString &testo);
    // An opening began: the code screen's run, stuck or done, is forgotten (App connects it).
    void apertura();
    // A file's writes in flight have all ended.
    void salvataggiFiniti(const QString &nome);

private:
    friend Singleton<Quaderno>;
    static Quaderno *make() { return new Quaderno(QString()); }
    QVariant apertoValue() const;
    void setApertoValue(const QVariant &name);
    void setTesto(const QString &testo);
    void setAzione(const QString &v);
    void setPensa(bool v);
    QString pannello() const;
    QVariantList noteProposta() const;
    QString aggiunta() const;
    QVariantList carteProposta() const;
    QString titoloCarte() const;

    // The request's whole URL, or nothing when the lab and the path do not make an http(s) address.
    std::optional<QUrl> indirizzo(const QString &path) const;
    QCoro::Task<Http::Esito<QByteArray>> invia(QNetworkRequest req, QByteArray metodo, QByteArray corpo);
    static QCoro::Task<> salvaDopo(QPointer<Quaderno> self, QPointer<CancelToken> token,
                                   std::optional<QString> nome, quint64 modifica);
    QCoro::Task<> salva(QString nome, QString testo, quint64 modifica);
    QCoro::Task<> svuotaSalvataggi(QString nome);

    QString m_lab;
    QString m_domanda;
    QList<FileQ> m_file;
    QList<Concetto> m_oggi, m_tutti;
    std::optional<QString> m_aperto;
    QString m_vista = QStringLiteral("benvenuto");
    mutable QString m_testo;
    mutable std::function<QString()> m_leggi; // set while the editor holds a newer text than m_testo
    QString m_stato;
    std::optional<Proposta> m_proposta;
    QString m_azione;
    bool m_pensa = false;
    std::optional<Fonte> m_fonte;

    // Every change of the open file counts one; a late answer for an older one applies nothing.
    quint64 m_cambiAperto = 0;
    quint64 m_aperture = 0;
    // The pending autosave: its pause's token and what it will write.
    // Its text is the session's text when it is due, unless another text replaced that one first.
    struct InAttesa {
        QPointer<CancelToken> token;
        std::optional<QString> nome;
        std::optional<QString> testo;
        quint64 modifica = 0;
    } m_salvaTra;
    QString testoInAttesa() const { return m_salvaTra.testo ? *m_salvaTra.testo : testo(); }
    void fissaInAttesa();
    void pianificaSalva();
    quint64 m_modifiche = 0;
    // Per file: whether a write is in flight, the newest text waiting for it, and the file's last edit.
    struct Scrittura {
        bool inVolo = false;
        std::optional<std::pair<QString, quint64>> prossimo;
        quint64 ultimaModifica = 0;
    };
    QHash<QString, Scrittura> m_scritture;
};
