#pragma once
// How a notebook request fails: the lab's one error form. Callers show only the description.
#include "Lezione/ErroreLab.h"

#include <optional>
#include <utility>

using ErroreQuaderno = ErroreLab;

// A value, or the error that took its place.
template <typename T> struct EsitoQuaderno {
    std::optional<T> valore;
    ErroreQuaderno errore;

    static EsitoQuaderno ok(T v) { return {std::move(v), {}}; }
    static EsitoQuaderno fallito(QString descrizione, std::optional<int> status = std::nullopt) {
        return {std::nullopt, {0, std::move(descrizione), status}};
    }
    explicit operator bool() const { return valore.has_value(); }
};
