#include "board/Vignetta.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

std::optional<QString> El::s(const char *key) const {
    const QJsonValue v = d.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

QJsonArray El::a(const char *key) const { return d.value(QLatin1String(key)).toArray(); }

bool apreVignetta(const QString &tipo) {
    return tipo == u"vignetta" || tipo == u"slide" || tipo == u"diapositiva";
}

QString Pezzo::cella(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double x = v.toDouble();
        if (x == std::trunc(x) && std::abs(x) < 9007199254740992.0) return QString::number(qint64(x));
        return QString::number(x, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

namespace {

// [row, column] pairs (or any list of whole numbers): other members and non-whole values are dropped.
std::set<std::vector<int>> celleAccese(const QJsonArray &evidenzia) {
    std::set<std::vector<int>> out;
    for (const QJsonValue &member : evidenzia) {
        if (!member.isArray()) continue;
        std::vector<int> numbers;
        for (const QJsonValue &n : member.toArray()) {
            if (!n.isDouble()) continue;
            const double x = n.toDouble();
            if (x == std::trunc(x) && std::abs(x) <= std::numeric_limits<int>::max())
                numbers.push_back(int(x));
        }
        out.insert(std::move(numbers));
    }
    return out;
}

} // namespace

Pezzo Pezzo::da(const El &e) {
    Pezzo p;
    p.id = e.id();
    const QString tipo = e.tipo();
    if (tipo == u"schizzo") {
        p.tipo = Tipo::Schizzo;
        p.didascalia = e.s("didascalia");
    } else if (tipo == u"testo") {
        p.tipo = Tipo::Testo;
        p.testo = e.s("text").value_or(QString());
    } else if (tipo == u"paragrafo") {
        p.tipo = Tipo::Paragrafo;
        p.elemento = e;
    } else if (tipo == u"punti") {
        p.tipo = Tipo::Punti;
        for (const QJsonValue &v : e.a("voci"))
            if (v.isString()) p.voci.append(v.toString());
    } else if (tipo == u"tabella") {
        p.tipo = Tipo::Tabella;
        for (const QJsonValue &row : e.a("righe")) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cella(cell));
            p.righe.append(cells);
        }
        p.accese = celleAccese(e.a("evidenzia"));
    } else if (tipo == u"immagine" || tipo == u"ricalco") {
        p.tipo = Tipo::Immagine;
        if (const std::optional<QString> url = e.s("url")) {
            const QUrl parsed(*url, QUrl::StrictMode);
            if (parsed.isValid() && !url->isEmpty()) p.url = parsed;
        }
        p.cerca = e.s("cerca").value_or(QString());
        p.didascalia = e.s("didascalia");
    } else if (tipo == u"formula") {
        p.tipo = Tipo::Formula;
        p.testo = e.s("latex").value_or(QString());
    } else {
        p.tipo = Tipo::Altro;
        p.testo = tipo;
    }
    return p;
}
