/*
 * Fills a mark from JSON through one chained field reader and turns a mark back into a map under
 * the same keys.
 */
#include "SchermoDisegno/Segno.h"

#include "Core/LettoreJson.h"

std::optional<Segno> Segno::read(const QJsonValue &v) {
    Segno s;
    LettoreJson::Campi f(v);
    f.text("tipo", s.tipo).number("x", s.x).number("y", s.y).number("w", s.w).number("h", s.h);
    f.number("x2", s.x2).number("y2", s.y2).text("testo", s.testo);
    return f.result(s);
}

QVariantMap Segno::toVariant() const {
    QVariantMap m{{QStringLiteral("tipo"), tipo}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
    // An absent optional leaves its key out, while a present w of 0 is still written.
    if (w) m.insert(QStringLiteral("w"), *w);
    if (h) m.insert(QStringLiteral("h"), *h);
    if (x2) m.insert(QStringLiteral("x2"), *x2);
    if (y2) m.insert(QStringLiteral("y2"), *y2);
    if (testo) m.insert(QStringLiteral("testo"), *testo);
    return m;
}
