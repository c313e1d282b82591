/*
 * Provides the palette object that QML shares and chooses a row badge's look from its kind. The
 * fill is derived from the badge colour, so a change to a kind's colour carries over to its fill.
 */
#include "Aulario/Verde.h"

#include <QHash>
#include <QJSEngine>

using namespace Qt::StringLiterals;

Verde *Verde::create(QQmlEngine *, QJSEngine *) {
    static Verde *instance = new Verde;
    // The static pointer outlives any one engine. Without this the engine could delete the object
    // and leave the pointer dangling.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QColor Verde::coloreBadge(const QString &tipo, bool primo, const QColor &altro) {
    // Tested before the kind, so a highlighted row gets this colour whatever it holds.
    if (primo) return Ink::onAccent();
    if (tipo == u"lezione") return verde();
    if (tipo == u"codice") return codice();
    if (tipo == u"appunti") return appunti();
    if (tipo == u"ripasso") return Ink::hex(0xB4580A);
    return altro;
}

QString Verde::simboloBadge(const QString &tipo) {
    static const QHash<QString, QString> simboli = {
        {u"lezione"_s, u"book"_s},
        {u"home"_s, u"house"_s},
        {u"penna"_s, u"pencil.line"_s},
        {u"cartella"_s, u"folder"_s},
        {u"codice"_s, u"chevron.left.forwardslash.chevron.right"_s},
        {u"ripasso"_s, u"arrow.counterclockwise"_s},
        {u"libreria"_s, u"folder"_s},
        {u"appunti"_s, u"doc.text"_s},
    };
    return simboli.value(tipo, u"doc.text"_s);
}

QColor Verde::fondoBadge(const QString &tipo, bool primo, const QColor &altro) {
    return Ink::fade(coloreBadge(tipo, primo, altro), primo ? 0.18 : 0.12);
}
