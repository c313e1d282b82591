#include "App/Scheda.h"

#include "App/Defaults.h"

#include <QJSEngine>

Scheda::Scheda() {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == u"scheda") emit changed();
    });
}

Scheda &Scheda::shared() {
    static Scheda *instance = new Scheda;
    return *instance;
}

Scheda *Scheda::create(QQmlEngine *, QJSEngine *) {
    Scheda *s = &shared();
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

QString Scheda::valore() const {
    return Defaults::shared().string(QStringLiteral("scheda")).value_or(QStringLiteral("chat"));
}

void Scheda::scegli(const QString &valore) { Defaults::shared().set(QStringLiteral("scheda"), valore); }
