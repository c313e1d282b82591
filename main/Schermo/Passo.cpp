/*
 * Turns JSON values into the screen helper's records. Each record reader binds the keys to the
 * fields of a default record through Campi, whose result hands back the record or nothing;
 * readSmista checks a whole HTTP reply by hand.
 */
#include "Schermo/Passo.h"

#include "Core/LettoreJson.h"

#include <QJsonObject>

using LettoreJson::Campi;

std::optional<Riquadro> Riquadro::read(const QJsonValue &v) {
    Riquadro r;
    Campi f(v);
    f.number("x", r.x).number("y", r.y).number("w", r.w).number("h", r.h);
    return f.result(r);
}

std::optional<Passo> Passo::read(const QJsonValue &v) {
    Passo p;
    Campi f(v);
    f.text("id", p.id).texts("bolle", p.bolle).records("segni", p.segni).record("bersaglio", p.bersaglio);
    f.flag("fine", p.fine).whole("passo", p.passo);
    return f.result(p);
}

std::optional<Errore> Errore::read(const QJsonValue &v) {
    Errore e;
    Campi f(v);
    f.text("error", e.error);
    return f.result(e);
}

std::optional<CodiceRisposta> CodiceRisposta::read(const QJsonValue &v) {
    CodiceRisposta c;
    Campi f(v);
    f.text("code", c.code);
    return f.result(c);
}

std::optional<bool> readSmista(const Http::Reply &reply) {
    if (reply.status != 200) return std::nullopt;
    const std::optional<QJsonValue> body = LettoreJson::valore(reply.body);
    if (!body || !body->isObject()) return std::nullopt;
    // A missing key yields an undefined value, which fails the isBool test too, so the caller can
    // tell "no usable answer" from an explicit false.
    const QJsonValue schermo = body->toObject().value(QLatin1String("schermo"));
    if (!schermo.isBool()) return std::nullopt;
    return schermo.toBool();
}
