#pragma once
// The syntax layer of the sketch markup, a small dialect of SVG: the reader that turns markup text into a
// tree of elements, and the readers of the attribute languages (numbers, classes, point lists, path data,
// transform lists). It knows no element names; the tracer gives them meaning. Plain value code, safe on
// any thread.
#include "Schizzo/Path.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// One element of the markup. Trees are built by SVGLettore::leggi and never change afterwards, so one tree
// may be shared and read from any thread (the icon cache hands the same tree to every tracer).
struct Nodo {
    QString nome;                 // local name: any namespace prefix removed
    QHash<QString, QString> attr; // names as written (xlink:href keeps its prefix), values resolved
    std::vector<std::shared_ptr<Nodo>> figli;
    QString testo; // character data directly inside this element, white space kept

    Nodo(QString nome, QHash<QString, QString> attr) : nome(std::move(nome)), attr(std::move(attr)) {}

    std::optional<QString> a(const QString &name) const;
    // The attribute as a number (spaces and tabs trimmed, "px" removed), or `fallback`.
    double n(const QString &name, double fallback) const;
    // The words of "class", in order.
    QStringList classi() const;
};

class SVGLettore {
public:
    // The wrapper element "svg" whose children are the top-level elements of `markup`, or nothing when
    // the wrapped text is not well-formed XML (a DOCTYPE, an XML declaration or more than `profondita`
    // nested elements included), and for markup longer than `maxLunghezza`.
    static std::shared_ptr<const Nodo> leggi(const QString &markup);
    // Ordinary sketches and icons are a few thousand characters; reading is the one cost a sheet's work
    // budget cannot cut short, so text far longer is not read at all.
    static constexpr qsizetype maxLunghezza = 256 * 1024;

    // Deeper nesting than this (the wrapper included) is unreadable, as in the platform's own XML parser;
    // it also keeps the tracer's recursion bounded.
    static constexpr int profondita = 256;
};

// A whole string read as a finite decimal number: optional sign, digits with an optional point (or a
// point and digits), optional exponent; nothing else, in any locale. Out of range ("1e400") is unreadable.
std::optional<double> numero(QStringView text);
// The numbers among the pieces of `text` split at spaces and commas (pieces that are not numbers skipped).
std::vector<double> numeri(QStringView text);

// The "points" (else "punti") attribute as points: the first `massimo` of them. Numbers past those are
// not read at all, so a caller that can use only so many does not pay for the rest.
std::vector<QPointF> punti(const Nodo &nodo, std::size_t massimo = std::size_t(-1) / 2);
Path pathSVG(const QString &d);
// Appends the elliptical arc from p1 to p2 as straight segments.
void arco(Path &path, QPointF p1, QPointF p2, double rx, double ry, double rotazione, bool grande,
          bool senso);
Affine trasformazione(const std::optional<QString> &text);
