#pragma once
// Formula text: a small subset of LaTeX rewritten as plain Unicode text (Greek letters, operators, arrows,
// raised and lowered digits, fractions with a slash). Whatever it does not know stays readable, without
// its backslashes and braces.
#include <QString>

QString tex(const QString &sorgente);
