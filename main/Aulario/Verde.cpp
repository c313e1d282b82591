#include "Aulario/Verde.h"

#include <QJSEngine>

Verde *Verde::create(QQmlEngine *, QJSEngine *) {
    static Verde *instance = new Verde;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
