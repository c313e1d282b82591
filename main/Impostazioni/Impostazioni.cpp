#include "Impostazioni/Impostazioni.h"
#include "Core/QmlModule.h"

#include "Core/Defaults.h"
#include "Core/Finestre.h"

#include <QJSEngine>
#include <QQuickWindow>

void Impostazioni::apri(const QString &tab) {
    Defaults::shared().set(QStringLiteral("impostazioni-scheda"), tab);
    mostra();
}

void Impostazioni::mostra() {
    if (!m_finestra) m_finestra = Finestre::shared().crea(qmlFile("Impostazioni/ImpostazioniWindow.qml"));
    if (!m_finestra) return;
    m_finestra->show();
    m_finestra->raise();
    m_finestra->requestActivate();
}
