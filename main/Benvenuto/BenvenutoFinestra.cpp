#include "Benvenuto/BenvenutoFinestra.h"
#include "App/QmlModule.h"

#include "App/Defaults.h"
#include "App/LumettoApp.h"

#include <QJSEngine>
#include <QQuickWindow>

BenvenutoFinestra &BenvenutoFinestra::shared() {
    static BenvenutoFinestra *instance = new BenvenutoFinestra;
    return *instance;
}

BenvenutoFinestra *BenvenutoFinestra::create(QQmlEngine *, QJSEngine *) {
    BenvenutoFinestra *b = &shared();
    QJSEngine::setObjectOwnership(b, QJSEngine::CppOwnership);
    return b;
}

void BenvenutoFinestra::mostra() {
    if (m_finestra) return;
    m_finestra = LumettoApp::shared().creaFinestra(qmlFile("Benvenuto/Benvenuto.qml"));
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
