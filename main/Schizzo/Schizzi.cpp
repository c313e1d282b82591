/*
 * Traces one JSON request onto a sheet that starts from `unito`, else from a stored base, else
 * empty, and keeps a copy under the request's id for later requests to build on.
 */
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
    // The next call seeds its tracer with this value, so a sheet can depend on the calls made
    // before it.
    m_seme = tracer.caso.a;
    m_fogli[stringa(e, "id").value_or(QString())] = tracer.foglio;
    return std::move(tracer.foglio);
}
