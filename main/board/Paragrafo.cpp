#include "board/Paragrafo.h"

#include <QHash>

#include <algorithm>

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

namespace {

// Case folded one code point at a time, keeping every position: what a case-insensitive search compares.
QString piegato(const QString &s) {
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            const char32_t piegato = QChar::toCaseFolded(QChar::surrogateToUcs4(out[i], out[i + 1]));
            if (QChar::requiresSurrogates(piegato)) {
                out[i] = QChar(QChar::highSurrogate(piegato));
                out[i + 1] = QChar(QChar::lowSurrogate(piegato));
            }
            ++i;
        } else {
            out[i] = out[i].toCaseFolded();
        }
    }
    return out;
}

// Finds, in one pass over a text, the first occurrence of each of many words (Aho-Corasick): a paragraph
// may carry thousands of deep-dive words, and searching the text once per word would cost their product.
class Cercatore {
public:
    explicit Cercatore(const std::vector<QString> &parole) : m_nodi(1) {
        for (std::size_t n = 0; n < parole.size(); ++n) {
            if (parole[n].isEmpty()) continue;
            int nodo = 0;
            for (const QChar c : parole[n]) {
                const quint64 chiave = quint64(nodo) << 16 | c.unicode();
                auto it = m_passi.find(chiave);
                if (it == m_passi.end()) {
                    it = m_passi.insert(chiave, int(m_nodi.size()));
                    m_nodi[std::size_t(nodo)].figli.emplace_back(c.unicode(), int(m_nodi.size()));
                    m_nodi.push_back({});
                    m_nodi.back().lunghezza = m_nodi[std::size_t(nodo)].lunghezza + 1;
                }
                nodo = *it;
            }
            m_nodi[std::size_t(nodo)].parole.push_back(int(n));
        }
        // Breadth first: a node's fallback is the longest proper suffix of its word that is in the trie.
        std::vector<int> coda{0};
        for (std::size_t i = 0; i < coda.size(); ++i) {
            const int nodo = coda[i];
            for (const auto &[c, figlio] : m_nodi[std::size_t(nodo)].figli) {
                Nodo &f = m_nodi[std::size_t(figlio)];
                f.rinvio = nodo == 0 ? 0 : passo(m_nodi[std::size_t(nodo)].rinvio, c);
                const Nodo &r = m_nodi[std::size_t(f.rinvio)];
                f.uscita = r.parole.empty() ? r.uscita : f.rinvio;
                coda.push_back(figlio);
            }
        }
    }

    // Each word that occurs in `testo` with the start of its first occurrence, words in no set order.
    std::vector<std::pair<int, qsizetype>> primi(const QString &testo) {
        ++m_giro;
        std::vector<std::pair<int, qsizetype>> out;
        int stato = 0;
        for (qsizetype i = 0; i < testo.size(); ++i) {
            stato = passo(stato, testo[i].unicode());
            int nodo = m_nodi[std::size_t(stato)].parole.empty() ? m_nodi[std::size_t(stato)].uscita : stato;
            // A node met before in this text was met with every word on its chain: stop there.
            while (nodo > 0 && m_nodi[std::size_t(nodo)].giro != m_giro) {
                Nodo &n = m_nodi[std::size_t(nodo)];
                n.giro = m_giro;
                for (const int parola : n.parole)
                    out.emplace_back(parola, i + 1 - n.lunghezza);
                nodo = n.uscita;
            }
        }
        return out;
    }

private:
    struct Nodo {
        std::vector<std::pair<char16_t, int>> figli;
        std::vector<int> parole; // the words that end here
        int rinvio = 0;
        int uscita = -1; // the next node on the fallback chain where a word ends
        qsizetype lunghezza = 0;
        int giro = -1;
    };

    int passo(int nodo, char16_t c) const {
        for (;;) {
            if (const auto it = m_passi.constFind(quint64(nodo) << 16 | c); it != m_passi.cend()) return *it;
            if (nodo == 0) return 0;
            nodo = m_nodi[std::size_t(nodo)].rinvio;
        }
    }

    std::vector<Nodo> m_nodi;
    QHash<quint64, int> m_passi;
    int m_giro = 0;
};

} // namespace

std::vector<Paragrafo::Pezzetto> Paragrafo::pezzetti(const El &e) {
    const std::vector<Approfondimento> voci = approfondimenti(e);
    std::vector<QString> parole;
    for (const Approfondimento &a : voci)
        parole.push_back(piegato(a.parola));
    Cercatore cercatore(parole);
    std::vector<bool> legata(voci.size(), false);
    std::vector<Pezzetto> out;
    const QStringList parti = e.s("text").value_or(QString()).split(QStringLiteral("**"));
    for (qsizetype i = 0; i < parti.size(); ++i) {
        const QString &parte = parti[i];
        const bool grassetto = i % 2 == 1;
        // Each word links at its first occurrence in the first part that holds it.
        std::vector<std::pair<int, qsizetype>> trovate;
        for (const auto &[n, at] : cercatore.primi(piegato(parte)))
            if (!legata[std::size_t(n)]) trovate.emplace_back(n, at);
        std::sort(trovate.begin(), trovate.end());
        // The word each character links to; a later word overwrites an earlier one where they overlap.
        std::vector<int> link(std::size_t(parte.size()), -1);
        for (const auto &[n, at] : trovate) {
            legata[std::size_t(n)] = true;
            std::fill(link.begin() + at, link.begin() + at + parole[std::size_t(n)].size(), n);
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
    if (m_mostrata >= int(m_voci.size())) {
        m_aperta = m_mostrata = -1;
        emit apertaChanged();
    }
}

bool Paragrafo::clic(const QString &link) {
    const std::optional<int> n = numero(link);
    if (!n) return false;
    m_aperta = m_aperta == *n ? -1 : *n;
    if (m_aperta >= 0) m_mostrata = m_aperta;
    emit apertaChanged();
    return true;
}

const Paragrafo::Approfondimento *Paragrafo::corrente() const {
    return m_mostrata >= 0 && m_mostrata < int(m_voci.size()) ? &m_voci[std::size_t(m_mostrata)] : nullptr;
}

QString Paragrafo::parola() const { return corrente() ? corrente()->parola : QString(); }
QString Paragrafo::spiegazione() const { return corrente() ? corrente()->testo : QString(); }
QUrl Paragrafo::immagine() const {
    const Approfondimento *a = corrente();
    return a && a->url && immagineAmmessa(*a->url) ? *a->url : QUrl();
}
