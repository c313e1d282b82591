#include "Benvenuto/BenvenutoFinestra.h"
#include "Core/QmlModule.h"

#include "Benvenuto/Sfocato.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickWindow>
#include <QScreen>

void BenvenutoFinestra::mostra() {
    if (m_finestra) return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().constFirst();
    if (!screen) return;
    Sfocato::cattura(screen); // before the window covers it
    m_finestra = Finestre::shared().crea(qmlFile("Benvenuto/Benvenuto.qml"));
    if (!m_finestra) return;
    m_finestra->setScreen(screen);
    m_finestra->setGeometry(screen->geometry());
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
