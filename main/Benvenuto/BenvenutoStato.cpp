/*
 * Keeps the onboarding's page and exit state and announces changes to the view, ending in `fine`
 * either after the exit's delay or at once.
 */
#include "Benvenuto/BenvenutoStato.h"

#include "Core/L.h"
#include "Impostazioni/Scorciatoia.h"

#include <QTimer>

#include <algorithm>

BenvenutoStato::BenvenutoStato(QObject *parent) : QObject(parent) {
    // The button's text depends on the language but is notified through the page's signal, so a
    // language change must emit it even though the page stays.
    connect(&Lingua::shared(), &Lingua::changed, this, &BenvenutoStato::paginaChanged);
    connect(&Lingua::shared(), &Lingua::changed, this, &BenvenutoStato::testoAiutoChanged);
    connect(&Scorciatoia::shared(), &Scorciatoia::changed, this, &BenvenutoStato::testoAiutoChanged);
}

QString BenvenutoStato::bottone() const { return m_pagina > 1 ? L::welcomeStart() : L::next(); }

QString BenvenutoStato::testoAiuto() const {
    return L::helpOpening() + Scorciatoia::shared().testo() + L::helpRest();
}

QVariantList BenvenutoStato::punti() const {
    // Larger page values still light the third dot.
    const int corrente = std::min(m_pagina, 2);
    return {corrente == 0, corrente == 1, corrente == 2};
}

void BenvenutoStato::avanti() {
    // Leaving before the increment keeps the page at 2 during the exit.
    if (m_pagina > 1) {
        chiudi();
        return;
    }
    ++m_pagina;
    emit paginaChanged();
}

void BenvenutoStato::chiudi() {
    if (!m_uscendo) {
        m_uscendo = true;
        emit uscendoChanged();
    }
    QTimer::singleShot(uscitaMs, this, &BenvenutoStato::fine);
}

void BenvenutoStato::esci() { emit fine(); }
