#pragma once
// How a notebook request fails: the lesson server's error form, domain "lab" and code 0, with the
// server's "error" text (or "errore del lab") as the description. Callers show only the description.
#include <QString>

#include <optional>
#include <utility>

struct ErroreQuaderno {
    static constexpr const char *dominio = "lab";
    static constexpr int codice = 0;
    QString descrizione;
    std::optional<int> status; // the reply's HTTP status, when one came
};

// A value, or the error that took its place.
template <typename T> struct EsitoQuaderno {
    std::optional<T> valore;
    ErroreQuaderno errore;

    static EsitoQuaderno ok(T v) { return {std::move(v), {}}; }
    static EsitoQuaderno fallito(QString descrizione, std::optional<int> status = std::nullopt) {
        return {std::nullopt, {std::move(descrizione), status}};
    }
    explicit operator bool() const { return valore.has_value(); }
};
