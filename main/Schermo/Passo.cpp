#include "Schermo/Passo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

// Reads the fields of one object; the first field that fails makes `ok` false for good.
class Fields {
public:
    explicit Fields(const QJsonValue &v) : m_ok(v.isObject()), m_o(v.toObject()) {}
    bool ok() const { return m_ok; }

    Fields &number(const char *key, double &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isDouble())
            out = v.toDouble();
        else
            m_ok = false;
        return *this;
    }
    Fields &number(const char *key, std::optional<double> &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isDouble())
            out = v.toDouble();
        else if (!absent(v))
            m_ok = false;
        return *this;
    }
    Fields &text(const char *key, QString &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isString())
            out = v.toString();
        else
            m_ok = false;
        return *this;
    }
    Fields &text(const char *key, std::optional<QString> &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isString())
            out = v.toString();
        else if (!absent(v))
            m_ok = false;
        return *this;
    }
    Fields &flag(const char *key, bool &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isBool())
            out = v.toBool();
        else
            m_ok = false;
        return *this;
    }
    // A whole number (a double with no fraction, within 53 bits).
    Fields &whole(const char *key, qint64 &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        const double d = v.toDouble(0.5);
        if (v.isDouble() && d == std::floor(d) && std::abs(d) <= 9007199254740992.0)
            out = qint64(d);
        else
            m_ok = false;
        return *this;
    }
    Fields &texts(const char *key, QStringList &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (!v.isArray()) m_ok = false;
        for (const QJsonValue &e : v.toArray()) {
            if (!e.isString()) m_ok = false;
            out.append(e.toString());
        }
        return *this;
    }
    template <typename R> Fields &records(const char *key, QList<R> &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (!v.isArray()) m_ok = false;
        for (const QJsonValue &e : v.toArray()) {
            std::optional<R> r = R::read(e);
            if (!r)
                m_ok = false;
            else
                out.append(std::move(*r));
        }
        return *this;
    }
    template <typename R> Fields &record(const char *key, std::optional<R> &out) {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (absent(v)) return *this;
        out = R::read(v);
        if (!out) m_ok = false;
        return *this;
    }

private:
    bool m_ok;
    QJsonObject m_o;
};

template <typename R> std::optional<R> okOrNothing(const Fields &f, R r) {
    if (!f.ok()) return std::nullopt;
    return r;
}

} // namespace

std::optional<Riquadro> Riquadro::read(const QJsonValue &v) {
    Riquadro r;
    Fields f(v);
    f.number("x", r.x).number("y", r.y).number("w", r.w).number("h", r.h);
    return okOrNothing(f, r);
}

std::optional<Segno> Segno::read(const QJsonValue &v) {
    Segno s;
    Fields f(v);
    f.text("tipo", s.tipo).number("x", s.x).number("y", s.y).number("w", s.w).number("h", s.h);
    f.number("x2", s.x2).number("y2", s.y2).text("testo", s.testo);
    return okOrNothing(f, s);
}

QVariantMap Segno::toVariant() const {
    QVariantMap m{{QStringLiteral("tipo"), tipo}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
    if (w) m.insert(QStringLiteral("w"), *w);
    if (h) m.insert(QStringLiteral("h"), *h);
    if (x2) m.insert(QStringLiteral("x2"), *x2);
    if (y2) m.insert(QStringLiteral("y2"), *y2);
    if (testo) m.insert(QStringLiteral("testo"), *testo);
    return m;
}

std::optional<Passo> Passo::read(const QJsonValue &v) {
    Passo p;
    Fields f(v);
    f.text("id", p.id).texts("bolle", p.bolle).records("segni", p.segni).record("bersaglio", p.bersaglio);
    f.flag("fine", p.fine).whole("passo", p.passo);
    return okOrNothing(f, p);
}

std::optional<Errore> Errore::read(const QJsonValue &v) {
    Errore e;
    Fields f(v);
    f.text("error", e.error);
    return okOrNothing(f, e);
}

std::optional<CodiceRisposta> CodiceRisposta::read(const QJsonValue &v) {
    CodiceRisposta c;
    Fields f(v);
    f.text("code", c.code);
    return okOrNothing(f, c);
}

std::optional<QJsonValue> jsonBody(const QByteArray &body) {
    // QJsonDocument holds only objects and arrays: a body of one value is read as a one-element array.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

std::optional<bool> readSmista(const Http::Reply &reply) {
    if (reply.status != 200) return std::nullopt;
    const std::optional<QJsonValue> body = jsonBody(reply.body);
    if (!body || !body->isObject()) return std::nullopt;
    const QJsonValue schermo = body->toObject().value(QLatin1String("schermo"));
    if (!schermo.isBool()) return std::nullopt;
    return schermo.toBool();
}
