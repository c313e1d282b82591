#include "Benvenuto/BenvenutoFinestra.h"
#include "Core/QmlModule.h"

#include "Core/Defaults.h"
#include "Core/Finestre.h"

#include <QJSEngine>
#include <QQuickWindow>

void BenvenutoFinestra::mostra() {
    if (m_finestra) return;
    m_finestra = Finestre::shared().crea(qmlFile("Benvenuto/Benvenuto.qml"));
    if (!m_finestra) return;
    m_finestra->show();
    m_finestra->raise();
    m_finestra->requestActivate();
}

void BenvenutoFinestra::chiudi() {
    if (m_finestra) {
        m_finestra->hide();
        m_finestra->deleteLater(); // every opening starts afresh on page one
        m_finestra = nullptr;
    }
    Defaults::shared().set(QStringLiteral("benvenuto-visto"), true);
}
