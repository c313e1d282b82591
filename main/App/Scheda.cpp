/*
 * Reads the tab from Defaults on each call and keeps no copy; changed is emitted only when
 * Defaults reports the key "scheda".
 */
#include "App/Scheda.h"

#include "Core/Defaults.h"

#include <QJSEngine>

Scheda::Scheda() {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == u"scheda") emit changed();
    });
}

QString Scheda::valore() const {
    return Defaults::shared().string(QStringLiteral("scheda")).value_or(QStringLiteral("chat"));
}

void Scheda::scegli(const QString &valore) { Defaults::shared().set(QStringLiteral("scheda"), valore); }
