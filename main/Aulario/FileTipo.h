#pragma once
// What a notebook file is, told from its name: its kind ("lezione", "codice", "appunti"), its display
// title, and the code language of its extension.
#include <QHash>
#include <QString>

// Code languages by extension (exact, case-sensitive), as the code editor page is told them.
const QHash<QString, QString> &LINGUE();

// "lezione" for a saved lesson (".lezione.json"), "codice" for an extension of LINGUE, else "appunti".
QString tipoFile(const QString &nome);

// The last non-empty piece of the path with every ".lezione.json" taken out ("" when none).
QString titoloFile(const QString &nome);

// The extension of the last path component: what follows its last "."; "" when there is none. A name
// that is only a dot and an extension (".py") is a hidden file with no extension.
QString estensione(const QString &nome);
