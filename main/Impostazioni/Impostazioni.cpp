#include "Impostazioni/Impostazioni.h"
#include "Core/QmlModule.h"

#include "Core/Defaults.h"
#include "Core/Finestre.h"

#include <QJSEngine>
#include <QQuickWindow>

namespace {
const QString schedaKey = QStringLiteral("impostazioni-scheda");
}

Impostazioni::Impostazioni() {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == schedaKey) emit schedaChanged();
    });
}

QString Impostazioni::scheda() const {
    return Defaults::shared().string(schedaKey).value_or(QStringLiteral("generale"));
}

void Impostazioni::setScheda(const QString &tab) { Defaults::shared().set(schedaKey, tab); }

void Impostazioni::apri(const QString &tab) {
    setScheda(tab);
    mostra();
}

void Impostazioni::mostra() {
    if (!m_finestra) m_finestra = Finestre::shared().crea(qmlFile("Impostazioni/ImpostazioniWindow.qml"));
    if (!m_finestra) return;
    m_finestra->show();
    m_finestra->raise();
    m_finestra->requestActivate();
}
