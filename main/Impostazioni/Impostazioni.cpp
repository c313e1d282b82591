#include "Impostazioni/Impostazioni.h"
#include "App/QmlModule.h"

#include "App/Defaults.h"
#include "App/LumettoApp.h"

#include <QJSEngine>
#include <QQuickWindow>

Impostazioni &Impostazioni::shared() {
    static Impostazioni *instance = new Impostazioni;
    return *instance;
}

Impostazioni *Impostazioni::create(QQmlEngine *, QJSEngine *) {
    Impostazioni *i = &shared();
    QJSEngine::setObjectOwnership(i, QJSEngine::CppOwnership);
    return i;
}

void Impostazioni::apri(const QString &tab) {
    Defaults::shared().set(QStringLiteral("impostazioni-scheda"), tab);
    mostra();
}

void Impostazioni::mostra() {
    if (!m_finestra)
        m_finestra = LumettoApp::shared().creaFinestra(qmlFile("Impostazioni/ImpostazioniWindow.qml"));
    if (!m_finestra) return;
    m_finestra->show();
    m_finestra->raise();
    m_finestra->requestActivate();
}
