/*
 * Keeps no state of its own: deep dives are compared and opened by their decimal text, and the
 * study rows act on the shared notebook.
 */
#include "App/Lato.h"

#include "Aulario/Quaderno.h"
#include "Chat/Chat.h"
#include "Studio/LabWeb.h"

#include <QJSEngine>

Lato *Lato::create(QQmlEngine *, QJSEngine *) {
    // Made once and never deleted; CppOwnership keeps the QML engine from deleting it.
    static Lato *instance = new Lato;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

// Goes through an integer because a double's default text is shortened: 1700000000000.0 gives
// "1700000000000", not "1.7e+12".
QString Lato::selettore(const QVariant &at) { return QString::number(at.toLongLong()); }

bool Lato::aperta(const QVariant &c) { return c.isValid() && !c.isNull(); }

bool Lato::sezioneProfonda(const QVariant &c, const QVariantList &branches) {
    return aperta(c) || !branches.isEmpty();
}

bool Lato::forte(const QVariant &c, const QVariant &at) { return aperta(c) && c.toString() == selettore(at); }

void Lato::apriRamo(const QVariant &at) { Chat::shared().open(selettore(at)); }

void Lato::mostraVista(const QString &vista) {
    Quaderno &quaderno = Quaderno::shared();
    quaderno.setVista(vista);
    quaderno.setAperto(std::nullopt);
    // The library row loads the library page again.
    if (vista == u"libreria") LabWeb::shared().ricarica();
}
