/*
 * Turns the lesson server's JSON into typed records, then groups and sorts them for the study
 * views. Each reader first collects its fields as optionals and builds the record after a single
 * check of them all. The list reader calls the record's own reader on each item, so one bad card
 * deep inside a proposal makes the whole proposal come back as nothing. The ordering functions
 * return new lists, and their stable sorts leave ties in order of arrival.
 */
#include "Aulario/RecordsQuaderno.h"

#include "Chat/Records.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// A missing key yields an undefined value, which is not a string, so it fails just like a key of
// another type. An empty string is accepted.
std::optional<QString> text(const QJsonObject &o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// A list whose every item reads, else nothing.
template <typename T> std::optional<QList<T>> list(const QJsonValue &v) {
    // An empty array passes and gives an empty list, which callers must keep apart from nothing,
    // the sign of a failed read.
    if (!v.isArray()) return std::nullopt;
    QList<T> out;
    for (const QJsonValue &item : v.toArray()) {
        std::optional<T> one = T::read(item);
        // Items already read are dropped too, so a caller never gets a shortened list that looks
        // complete.
        if (!one) return std::nullopt;
        out.append(std::move(*one));
    }
    return out;
}

// Code point order. UTF-16 unit order differs from it only where a surrogate meets a unit of
// U+E000-U+FFFF: surrogates (code points above U+FFFF) must sort after those.
bool prima(const QString &a, const QString &b) {
    // Moves surrogates above the U+E000-U+FFFF block. U+1F600 starts with unit 0xD83D, which
    // becomes 0xF83D, while U+FF5E becomes 0xF75E and so sorts first, though its raw unit is the
    // larger.
    const auto chiave = [](char16_t c) { return c >= 0xE000 ? c - 0x800 : c >= 0xD800 ? c + 0x2000 : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return chiave(a[i].unicode()) < chiave(b[i].unicode());
    // One text is a prefix of the other here, and the shorter goes first. Equal texts give false,
    // as the sorts require of their comparison.
    return a.size() < b.size();
}

} // namespace

std::optional<FileQ> FileQ::read(const QJsonValue &v) {
    // Any value that is not an object becomes an empty one here, so the lookups can run before the
    // check that refuses it.
    const QJsonObject o = v.toObject();
    const auto nome = text(o, QLatin1StringView("nome"));
    const auto modificato = text(o, QLatin1StringView("modificato"));
    const auto byte = jsonInt(o.value(QLatin1StringView("byte")));
    if (!v.isObject() || !nome || !modificato || !byte) return std::nullopt;
    return FileQ{*nome, *modificato, *byte};
}

std::optional<QList<FileQ>> FileQ::readList(const QJsonValue &v) { return list<FileQ>(v); }

std::optional<Concetto> Concetto::read(const QJsonValue &v) {
    const QJsonObject o = v.toObject();
    const auto concetto = text(o, QLatin1StringView("concetto"));
    const auto argomento = text(o, QLatin1StringView("argomento"));
    const auto viste = jsonInt(o.value(QLatin1StringView("viste")));
    const auto giuste = jsonInt(o.value(QLatin1StringView("giuste")));
    if (!v.isObject() || !concetto || !argomento || !viste || !giuste) return std::nullopt;
    return Concetto{*concetto, *argomento, *viste, *giuste};
}

std::optional<Ripassi> Ripassi::read(const QJsonValue &v) {
    const QJsonObject o = v.toObject();
    auto oggi = list<Concetto>(o.value(QLatin1StringView("oggi")));
    const QJsonValue tuttiValue = o.value(QLatin1StringView("tutti"));
    // Starts as a present but empty list, so an absent or null key passes the check below. Any
    // other value must read as a full list. "oggi" has no such default, and its absence fails the
    // record.
    std::optional<QList<Concetto>> tutti = QList<Concetto>();
    if (!tuttiValue.isUndefined() && !tuttiValue.isNull()) tutti = list<Concetto>(tuttiValue);
    if (!v.isObject() || !oggi || !tutti) return std::nullopt;
    return Ripassi{std::move(*oggi), std::move(*tutti)};
}

std::optional<NotaQ> NotaQ::read(const QJsonValue &v) {
    const QJsonObject o = v.toObject();
    const auto frase = text(o, QLatin1StringView("frase"));
    const auto nota = text(o, QLatin1StringView("nota"));
    if (!v.isObject() || !frase || !nota) return std::nullopt;
    return NotaQ{*frase, *nota};
}

std::optional<Carta> Carta::read(const QJsonValue &v) {
    const QJsonObject o = v.toObject();
    const auto fronte = text(o, QLatin1StringView("fronte"));
    const auto retro = text(o, QLatin1StringView("retro"));
    if (!v.isObject() || !fronte || !retro) return std::nullopt;
    return Carta{*fronte, *retro};
}

std::optional<Proposta> Proposta::read(const QJsonValue &v) {
    const QJsonObject o = v.toObject();
    auto note = list<NotaQ>(o.value(QLatin1StringView("note")));
    const auto aggiunta = text(o, QLatin1StringView("aggiunta"));
    auto carte = list<Carta>(o.value(QLatin1StringView("carte")));
    if (!v.isObject() || !note || !aggiunta || !carte) return std::nullopt;
    return Proposta{std::move(*note), *aggiunta, std::move(*carte)};
}

namespace Ordina {

QString cartella(const QString &nome) {
    // "storia/medioevo/re.md" gives "storia/medioevo". A name whose only slash comes first gives
    // "", the same group as a name with none.
    const qsizetype slash = nome.lastIndexOf(u'/');
    return slash < 0 ? QString() : nome.left(slash);
}

// Items grouped by key in their order of arrival, the groups by key in code point order.
template <typename T, typename Key>
static QList<std::pair<QString, QList<T>>> raggruppa(const QList<T> &items, Key chiave) {
    QList<std::pair<QString, QList<T>>> gruppi;
    QHash<QString, qsizetype> dove; // a notebook of thousands of folders is still one pass
    for (const T &item : items) {
        const QString k = chiave(item);
        const auto it = dove.constFind(k);
        if (it == dove.cend()) {
            // The size before the append is the index the new group is about to get, so this must
            // come first. Indexes stay good while the list grows, where pointers to its groups
            // might not.
            dove.insert(k, gruppi.size());
            gruppi.append({k, {item}});
        } else {
            gruppi[*it].second.append(item);
        }
    }
    // Sorting moves the groups, so the indexes in the hash are stale from here on.
    std::stable_sort(gruppi.begin(), gruppi.end(),
                     [](const auto &a, const auto &b) { return prima(a.first, b.first); });
    return gruppi;
}

QList<Gruppo> perCartella(const QList<FileQ> &file) {
    QList<Gruppo> out;
    for (auto &[k, items] : raggruppa(file, [](const FileQ &f) { return cartella(f.nome); }))
        out.append({k, items});
    return out;
}

QList<GruppoConcetti> perArgomento(const QList<Concetto> &concetti) {
    QList<GruppoConcetti> out;
    for (auto &[k, items] : raggruppa(concetti, [](const Concetto &c) { return c.argomento; }))
        out.append({k, items});
    return out;
}

QList<Concetto> perQuota(QList<Concetto> concetti) {
    // With 1 right of 4 (0.25) a concept precedes one with 2 of 4 (0.5). One never asked and never
    // right has 0 and ties with 0 of 5.
    std::stable_sort(concetti.begin(), concetti.end(),
                     [](const Concetto &a, const Concetto &b) { return a.quota() < b.quota(); });
    return concetti;
}

QList<FileQ> recenti(QList<FileQ> file) {
    // Swapping the arguments turns the ascending comparison into a descending one and still gives
    // false for equal texts, so files with the same stamp keep their order.
    std::stable_sort(file.begin(), file.end(),
                     [](const FileQ &a, const FileQ &b) { return prima(b.modificato, a.modificato); });
    return file;
}

} // namespace Ordina
