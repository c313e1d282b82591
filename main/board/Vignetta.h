#pragma once
// The lesson board's records: an element as the lesson server sent it, the pieces and numbered panels
// that layout makes of the elements, and the student's freehand lines.
#include "Schizzo/Gesso.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <set>
#include <vector>

// One lesson element: the decoded JSON object.
struct El {
    QJsonObject d;

    QString id() const { return s("id").value_or(QString()); }
    QString tipo() const { return s("tipo").value_or(QString()); }
    // The value of a key when it is a string.
    std::optional<QString> s(const char *key) const;
    // The value of a key when it is an array, else the empty array.
    QJsonArray a(const char *key) const;

    bool operator==(const El &) const = default;
};

// One piece of a panel. Which fields mean something depends on the kind.
struct Pezzo {
    enum class Tipo { Schizzo, Testo, Paragrafo, Punti, Tabella, Immagine, Formula, Altro };

    Tipo tipo = Tipo::Altro;
    QString id;     // the element's id, what the server knows the piece by
    QString chiave; // unique within its panel: what views know the piece by

    Foglio foglio;                     // Schizzo: the traced sheet
    std::optional<QString> didascalia; // Schizzo, Immagine
    QString testo;                     // Testo: the text; Formula: the source; Altro: the element's tipo
    El elemento;                       // Paragrafo: the whole element
    QStringList voci;                  // Punti: the bullet lines
    QList<QStringList> righe;          // Tabella: rows of cells, row 0 the header
    std::set<std::vector<int>> accese; // Tabella: highlighted [row, column] entries
    std::optional<QUrl> url;           // Immagine
    QString cerca;                     // Immagine: a search phrase for the picture

    // The piece an element other than a sketch or a panel opener makes (a sketch only gets its id and
    // caption here; layout traces it).
    static Pezzo da(const El &e);
    // The text form of a table cell.
    static QString cella(const QJsonValue &v);
};

// One numbered panel.
struct Vignetta {
    QString id;
    int numero = 0;
    std::optional<QString> titolo;
    std::vector<Pezzo> pezzi;
    int primo = 0;             // index of the element that opened the panel
    bool foglioBianco = false; // a blank drawing sheet of the lesson's own (never made by layout)
    QString chiave = id;       // unique on the board: what views know the panel by
};

// One freehand line of the student, in the panel's own coordinates.
struct Linea {
    std::vector<QPointF> punti;
    bool visto = false; // sent to the tutor with a drawing
};

// Whether an element's tipo opens a panel.
bool apreVignetta(const QString &tipo);
