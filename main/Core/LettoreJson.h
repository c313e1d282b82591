#pragma once
// Typed reads of parsed JSON, shared by every reader of a server's records. A read gives nothing for a
// value of another type; `Campi` reads the fields of one object strictly: a required field missing, null
// or of another type fails the whole object, an optional field missing or null stays absent, unknown
// keys are ignored. A whole number is a JSON number without a fraction, within the 53 bits a double
// holds exactly.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace LettoreJson {

// A body as one JSON value (an object, an array, a string, a number...); nothing when it is not JSON.
std::optional<QJsonValue> valore(const QByteArray &body);

bool assente(const QJsonValue &v); // missing or null
std::optional<QString> testo(const QJsonValue &v);
std::optional<double> numero(const QJsonValue &v);
std::optional<qint64> intero(const QJsonValue &v);
std::optional<bool> flag(const QJsonValue &v);
// A list of strings; nothing when any item is not one.
std::optional<QStringList> testi(const QJsonValue &v);
// A list of objects; nothing when any item is not one.
std::optional<QJsonArray> oggetti(const QJsonValue &v);

// The fields of one object; the first field that fails makes `ok()` false for good. Records read their
// nested records through their own `static std::optional<R> read(const QJsonValue &)`.
class Campi {
public:
    explicit Campi(const QJsonValue &v) : m_ok(v.isObject()), m_o(v.toObject()) {}
    bool ok() const { return m_ok; }

    Campi &number(const char *key, double &out) { return required(numero(get(key)), out); }
    Campi &number(const char *key, std::optional<double> &out) {
        return optional(key, numero(get(key)), out);
    }
    Campi &text(const char *key, QString &out) { return required(testo(get(key)), out); }
    Campi &text(const char *key, std::optional<QString> &out) { return optional(key, testo(get(key)), out); }
    Campi &flag(const char *key, bool &out) { return required(LettoreJson::flag(get(key)), out); }
    Campi &whole(const char *key, qint64 &out) { return required(intero(get(key)), out); }
    Campi &texts(const char *key, QStringList &out) { return required(testi(get(key)), out); }
    template <typename R> Campi &records(const char *key, QList<R> &out) {
        const QJsonValue v = get(key);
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
    template <typename R> Campi &record(const char *key, std::optional<R> &out) {
        const QJsonValue v = get(key);
        if (assente(v)) return *this;
        out = R::read(v);
        if (!out) m_ok = false;
        return *this;
    }

    // `r` when every field read so far was good, else nothing.
    template <typename R> std::optional<R> result(R r) const {
        if (!m_ok) return std::nullopt;
        return r;
    }

private:
    QJsonValue get(const char *key) const { return m_o.value(QLatin1String(key)); }
    template <typename T> Campi &required(std::optional<T> v, T &out) {
        if (v)
            out = std::move(*v);
        else
            m_ok = false;
        return *this;
    }
    template <typename T> Campi &optional(const char *key, std::optional<T> v, std::optional<T> &out) {
        if (v)
            out = std::move(v);
        else if (!assente(get(key)))
            m_ok = false;
        return *this;
    }

    bool m_ok;
    QJsonObject m_o;
};

} // namespace LettoreJson
