#pragma once
// Text lengths as the user sees them: user-perceived characters (grapheme clusters), so "è" written
// as e plus an accent, or a flag, counts once.
#include <QString>
#include <QTextBoundaryFinder>

inline int graphemes(const QString &s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}
