#pragma once
// The sketches of one lesson, traced in element order from one random stream that starts at seed 1, so
// every sketch comes out the same each time the lesson is laid out. A sketch right after another in the
// same panel draws into that sheet; a sketch whose "base" names an earlier sketch begins with that
// sheet's strokes, shown faint. The board's layout (`impagina`) decides which sketch merges into which.
#include "Schizzo/Gesso.h"

#include <QJsonObject>
#include <QString>

#include <map>

class Schizzi {
public:
    // Traces one "schizzo" element: into `unito` (the sheet of the sketch it follows in its panel) when
    // given, else onto a new sheet. The stream moves on; the sheet is remembered under the element's id.
    Foglio traccia(const QJsonObject &elemento, const Foglio *unito = nullptr);
    // The generator state the next sketch starts from.
    quint32 seme() const { return m_seme; }

private:
    quint32 m_seme = 1;
    std::map<QString, Foglio> m_fogli; // element id → the sheet last traced for it
};
