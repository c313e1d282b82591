#include "Schizzo/Schizzi.h"

#include "Schizzo/Ripasso.h"
#include "Schizzo/SVGLettore.h"

namespace {

std::optional<QString> stringa(const QJsonObject &e, const char *key) {
    const QJsonValue v = e.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

} // namespace

Foglio Schizzi::traccia(const QJsonObject &e, const Foglio *unito) {
    Ripasso tracer(m_seme, stringa(e, "astuccio"));
    if (unito) {
        tracer.foglio = *unito;
    } else if (const std::optional<QString> base = stringa(e, "base")) {
        if (const auto it = m_fogli.find(*base); it != m_fogli.end()) {
            tracer.foglio.tratti = it->second.tratti;
            for (Tratto &t : tracer.foglio.tratti)
                t.base = true;
        }
    }
    if (const std::shared_ptr<const Nodo> root = SVGLettore::leggi(stringa(e, "svg").value_or(QString())))
        tracer.ripassa(*root, Affine(), 1);
    m_seme = tracer.caso.a;
    m_fogli[stringa(e, "id").value_or(QString())] = tracer.foglio;
    return std::move(tracer.foglio);
}

std::vector<Schizzi::Pezzo> Schizzi::fogli(const QJsonArray &elementi, quint32 *statoFinale) {
    Schizzi schizzi;
    std::vector<Pezzo> out;
    bool seguito = false; // the last piece of the current panel is a sketch
    for (const QJsonValue &value : elementi) {
        const QJsonObject e = value.toObject();
        const QString tipo = e.value(QLatin1String("tipo")).toString();
        if (tipo != u"schizzo") {
            seguito = false;
            continue;
        }
        if (seguito) {
            out.back().foglio = schizzi.traccia(e, &out.back().foglio);
        } else {
            out.push_back({stringa(e, "id").value_or(QString()), schizzi.traccia(e)});
            seguito = true;
        }
    }
    for (Pezzo &pezzo : out)
        pezzo.foglio.box = scatola(pezzo.foglio.tratti);
    if (statoFinale) *statoFinale = schizzi.seme();
    return out;
}
