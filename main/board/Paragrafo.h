#pragma once
// A paragraph of a lesson: serif text with "**" bold runs, some of whose words are deep-dive words. Each
// such word links (once, at its first occurrence) to "appr://n"; a click on it opens its card under the
// paragraph, a click on the same word closes it. The text from the server is escaped: the only markup is
// the bold runs and the links built here.
#include "board/Vignetta.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class Paragrafo : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The element as the lesson server sent it.
    Q_PROPERTY(QVariantMap elemento READ elemento WRITE setElemento NOTIFY elementoChanged)
    // The paragraph as styled text (bold runs and links; the view colours the links).
    Q_PROPERTY(QString testo READ testo NOTIFY elementoChanged)
    // The open card: its index, or -1.
    Q_PROPERTY(int aperta READ aperta NOTIFY apertaChanged)
    // The card's word, explanation and picture: those of the open card, or of the card last open while it
    // fades out after closing (it keeps its content until it is gone).
    Q_PROPERTY(QString parola READ parola NOTIFY apertaChanged)
    Q_PROPERTY(QString spiegazione READ spiegazione NOTIFY apertaChanged)
    // The card's picture: only an http or https address, else empty.
    Q_PROPERTY(QUrl immagine READ immagine NOTIFY apertaChanged)
    Q_PROPERTY(bool conImmagine READ conImmagine NOTIFY apertaChanged)

public:
    explicit Paragrafo(QObject *parent = nullptr) : QObject(parent) {}

    // One deep-dive word, numbered by its place among the entries that are objects.
    struct Approfondimento {
        QString parola, testo;
        std::optional<QUrl> url;
    };
    // One run of the paragraph: its text, bold or not, and the deep-dive word it links to (or -1).
    struct Pezzetto {
        QString testo;
        bool grassetto = false;
        int link = -1;
        bool operator==(const Pezzetto &) const = default;
    };

    static std::vector<Approfondimento> approfondimenti(const El &e);
    static std::vector<Pezzetto> pezzetti(const El &e);
    static QString html(const std::vector<Pezzetto> &pezzetti);
    // The deep-dive number of a link ("appr://" and a whole decimal number), if it is one.
    static std::optional<int> numero(const QString &link);

    QVariantMap elemento() const { return m_e.d.toVariantMap(); }
    void setElemento(const QVariantMap &e) { imposta(QJsonObject::fromVariantMap(e)); }
    void imposta(const QJsonObject &e);
    QString testo() const { return m_testo; }
    int aperta() const { return m_aperta; }
    QString parola() const;
    QString spiegazione() const;
    QUrl immagine() const;
    bool conImmagine() const { return !immagine().isEmpty(); }

    // A click on a link: a deep-dive word opens its card, or closes it when it is the open one. False for
    // any other link, which the paragraph leaves alone.
    Q_INVOKABLE bool clic(const QString &link);

signals:
    void elementoChanged();
    void apertaChanged();

private:
    const Approfondimento *corrente() const;

    El m_e;
    std::vector<Approfondimento> m_voci;
    QString m_testo;
    int m_aperta = -1;
    int m_mostrata = -1; // the card whose content shows: the open one, else the one last open
};

// Pictures from the server load only from http or https addresses: a local file must never end up in a
// panel that is rendered and sent to the lesson server.
bool immagineAmmessa(const QUrl &url);
