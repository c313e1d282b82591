/*
 * Classifies a notebook file from its name alone: the lesson suffix is tested first, then the
 * extension is looked up in the language table, and what matches neither is notes.
 */
#include "Aulario/FileTipo.h"

#include <QStringList>

using namespace Qt::StringLiterals;

const QHash<QString, QString> &LINGUE() {
    static const QHash<QString, QString> lingue = {
        {u"py"_s, u"python"_s}, {u"js"_s, u"javascript"_s}, {u"ts"_s, u"typescript"_s}, {u"c"_s, u"c"_s},
        {u"cpp"_s, u"cpp"_s},   {u"java"_s, u"java"_s},     {u"rs"_s, u"rust"_s},       {u"rb"_s, u"ruby"_s},
        {u"php"_s, u"php"_s},   {u"sh"_s, u"bash"_s},       {u"sql"_s, u"sql"_s},
    };
    return lingue;
}

static const QString lezioneJson = u".lezione.json"_s;

QString estensione(const QString &nome) {
    const QString ultimo = nome.section(u'/', -1);
    const qsizetype punto = ultimo.lastIndexOf(u'.');
    // Covers both no dot (-1) and a leading dot (0): "src/.py" has no extension, while "a.tar.gz"
    // gives "gz".
    if (punto <= 0) return {};
    return ultimo.mid(punto + 1);
}

QString tipoFile(const QString &nome) {
    if (nome.endsWith(lezioneJson)) return u"lezione"_s;
    if (LINGUE().contains(estensione(nome))) return u"codice"_s;
    return u"appunti"_s;
}

QString titoloFile(const QString &nome) {
    const QStringList pezzi = nome.split(u'/', Qt::SkipEmptyParts);
    QString ultimo = pezzi.isEmpty() ? QString() : pezzi.last();
    return ultimo.remove(lezioneJson);
}
