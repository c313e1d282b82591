#include "Aulario/TestoMostrato.h"

namespace TestoMostrato {

namespace {

// The code units of the file that make the shown character at `i`: two for a CR LF pair, else one.
qsizetype unita(QStringView file, qsizetype i) {
    return file[i] == u'\r' && i + 1 < file.size() && file[i + 1] == u'\n' ? 2 : 1;
}

QChar comeMostrato(QChar c) {
    switch (c.unicode()) {
    case u'\r':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case 0xFDD0: // the text document's frame marks
    case 0xFDD1:
        return u'\n';
    case QChar::Nbsp:
        return u' ';
    default:
        return c;
    }
}

} // namespace

QString mostrato(QStringView file) {
    QString out;
    out.reserve(file.size());
    for (qsizetype i = 0; i < file.size(); i += unita(file, i))
        out.append(comeMostrato(file[i]));
    return out;
}

QStringView aCapo(QStringView file) {
    const qsizetype at = file.indexOf(u'\n');
    const qsizetype cr = file.indexOf(u'\r');
    if (cr >= 0 && (at < 0 || cr < at)) return unita(file, cr) == 2 ? u"\r\n" : u"\r";
    return u"\n";
}

QString modificato(QStringView file, QStringView prima, QStringView dopo) {
    const qsizetype corta = std::min(prima.size(), dopo.size());
    qsizetype inizio = 0;
    while (inizio < corta && prima[inizio] == dopo[inizio])
        ++inizio;
    qsizetype coda = 0;
    while (coda < corta - inizio && prima[prima.size() - 1 - coda] == dopo[dopo.size() - 1 - coda])
        ++coda;
    // Shown positions to the file's: one walk finds both ends of the changed stretch.
    qsizetype da = 0, n = 0;
    for (; n < inizio && da < file.size(); ++n)
        da += unita(file, da);
    qsizetype a = da;
    for (; n < prima.size() - coda && a < file.size(); ++n)
        a += unita(file, a);

    QString nuovo = dopo.sliced(inizio, dopo.size() - coda - inizio).toString();
    const QStringView fine = aCapo(file);
    if (fine != u"\n") nuovo.replace(u'\n', fine.toString());
    QString out;
    out.reserve(file.size() - (a - da) + nuovo.size() + 2);
    // A lone CR meeting an LF across a seam would become one CR LF pair, one line break where the area
    // shows two: the CR gets an LF of its own.
    const auto unisci = [&out](QStringView pezzo) {
        if (out.endsWith(u'\r') && pezzo.startsWith(u'\n')) out.append(u'\n');
        out.append(pezzo);
    };
    unisci(file.first(da));
    unisci(nuovo);
    unisci(file.sliced(a));
    return out;
}

} // namespace TestoMostrato
