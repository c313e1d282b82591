#include "board/Paragrafo.h"

bool immagineAmmessa(const QUrl &url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

std::vector<Paragrafo::Approfondimento> Paragrafo::approfondimenti(const El &e) {
    std::vector<Approfondimento> out;
    for (const QJsonValue &v : e.a("approfondimenti")) {
        if (!v.isObject()) continue;
        const El voce{v.toObject()};
        Approfondimento a{voce.s("parola").value_or(QString()), voce.s("testo").value_or(QString()), {}};
        if (const std::optional<QString> url = voce.s("url")) {
            const QUrl parsed(*url, QUrl::StrictMode);
            if (parsed.isValid() && !url->isEmpty()) a.url = parsed;
        }
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<Paragrafo::Pezzetto> Paragrafo::pezzetti(const El &e) {
    const std::vector<Approfondimento> voci = approfondimenti(e);
    std::vector<bool> legata(voci.size(), false);
    std::vector<Pezzetto> out;
    const QStringList parti = e.s("text").value_or(QString()).split(QStringLiteral("**"));
    for (qsizetype i = 0; i < parti.size(); ++i) {
        const QString &parte = parti[i];
        const bool grassetto = i % 2 == 1;
        // The word each character links to; a later word overwrites an earlier one where they overlap.
        std::vector<int> link(std::size_t(parte.size()), -1);
        for (std::size_t n = 0; n < voci.size(); ++n) {
            const QString &parola = voci[n].parola;
            if (legata[n] || parola.isEmpty()) continue;
            const qsizetype at = parte.indexOf(parola, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            legata[n] = true;
            std::fill(link.begin() + at, link.begin() + at + parola.size(), int(n));
        }
        for (qsizetype from = 0; from < parte.size();) {
            qsizetype to = from + 1;
            while (to < parte.size() && link[std::size_t(to)] == link[std::size_t(from)])
                ++to;
            out.push_back({parte.mid(from, to - from), grassetto, link[std::size_t(from)]});
            from = to;
        }
    }
    return out;
}

QString Paragrafo::html(const std::vector<Pezzetto> &pezzetti) {
    QString out;
    for (const Pezzetto &p : pezzetti) {
        QString run = p.testo.toHtmlEscaped();
        if (p.link >= 0)
            run = QStringLiteral("<a href=\"appr://%1\">%2</a>").arg(QString::number(p.link), run);
        if (p.grassetto) run = QStringLiteral("<b>") + run + QStringLiteral("</b>");
        out += run;
    }
    return out;
}

std::optional<int> Paragrafo::numero(const QString &link) {
    static const QString schema = QStringLiteral("appr://");
    if (!link.startsWith(schema)) return std::nullopt;
    QStringView host = QStringView(link).mid(schema.size());
    if (const qsizetype slash = host.indexOf(u'/'); slash >= 0) host = host.left(slash);
    bool ok = false;
    const int n = host.toInt(&ok, 10);
    return ok ? std::optional(n) : std::nullopt;
}

void Paragrafo::imposta(const QJsonObject &e) {
    if (e == m_e.d) return;
    m_e = El{e};
    m_voci = approfondimenti(m_e);
    m_testo = html(pezzetti(m_e));
    emit elementoChanged();
    if (m_aperta >= int(m_voci.size())) {
        m_aperta = -1;
        emit apertaChanged();
    }
}

bool Paragrafo::clic(const QString &link) {
    const std::optional<int> n = numero(link);
    if (!n) return false;
    m_aperta = m_aperta == *n ? -1 : *n;
    emit apertaChanged();
    return true;
}

const Paragrafo::Approfondimento *Paragrafo::corrente() const {
    return m_aperta >= 0 && m_aperta < int(m_voci.size()) ? &m_voci[std::size_t(m_aperta)] : nullptr;
}

QString Paragrafo::parola() const { return corrente() ? corrente()->parola : QString(); }
QString Paragrafo::spiegazione() const { return corrente() ? corrente()->testo : QString(); }
QUrl Paragrafo::immagine() const {
    const Approfondimento *a = corrente();
    return a && a->url && immagineAmmessa(*a->url) ? *a->url : QUrl();
}
