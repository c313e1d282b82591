#pragma once
// The notebook's records as the lesson server sends them, their strict readers and the orderings the
// study views apply. A reader returns the record or nothing: a required key missing or of another type
// fails the record and every list that holds it; unknown keys are ignored.
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One notebook file. `nome` is its path ("storia/rivoluzione.md") and its identity.
struct FileQ {
    QString nome;
    QString modificato; // the server's own form; only ever compared as text
    qint64 byte = 0;

    static std::optional<FileQ> read(const QJsonValue &v);
    static std::optional<QList<FileQ>> readList(const QJsonValue &v);
    QString id() const { return nome; }
    bool operator==(const FileQ &) const = default;
};

// One concept the student has met in lessons.
struct Concetto {
    QString concetto;
    QString argomento;
    qint64 viste = 0;
    qint64 giuste = 0;

    static std::optional<Concetto> read(const QJsonValue &v);
    QString id() const { return argomento + u'|' + concetto; }
    // Right answers per asking; no asking counts as one, and nothing clamps it to 1.
    double quota() const { return double(giuste) / double(viste < 1 ? 1 : viste); }
    bool operator==(const Concetto &) const = default;
};

// The review lists: due today, and every concept so far ("tutti" absent or null: none).
struct Ripassi {
    QList<Concetto> oggi;
    QList<Concetto> tutti;

    static std::optional<Ripassi> read(const QJsonValue &v);
};

// A margin note on a phrase of the notes.
struct NotaQ {
    QString frase;
    QString nota;

    static std::optional<NotaQ> read(const QJsonValue &v);
    QString id() const { return frase + nota; }
    bool operator==(const NotaQ &) const = default;
};

// A flash card; its front is its identity.
struct Carta {
    QString fronte;
    QString retro;

    static std::optional<Carta> read(const QJsonValue &v);
    QString id() const { return fronte; }
    bool operator==(const Carta &) const = default;
};

// The assistant's proposal for the open notes.
struct Proposta {
    QList<NotaQ> note;
    QString aggiunta;
    QList<Carta> carte;

    static std::optional<Proposta> read(const QJsonValue &v);
    bool operator==(const Proposta &) const = default;
};

// Orderings of the study views. Every sort is stable and compares text by code point.
namespace Ordina {

// The folder of a file: what comes before the last "/" of its name, else "".
QString cartella(const QString &nome);

struct Gruppo {
    QString chiave;
    QList<FileQ> file;
};
// Files grouped by folder in the server's order, the groups by folder ascending ("" first).
QList<Gruppo> perCartella(const QList<FileQ> &file);

struct GruppoConcetti {
    QString argomento;
    QList<Concetto> concetti;
};
// Concepts grouped by topic in the server's order, the groups by topic ascending.
QList<GruppoConcetti> perArgomento(const QList<Concetto> &concetti);

// Weakest first.
QList<Concetto> perQuota(QList<Concetto> concetti);

// Newest first, by `modificato` as text.
QList<FileQ> recenti(QList<FileQ> file);

} // namespace Ordina
