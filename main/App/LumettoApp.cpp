#include "App/LumettoApp.h"
#include "App/QmlModule.h"

#include "Aggiorna/Aggiorna.h"
#include "App/Defaults.h"
#include "Benvenuto/BenvenutoFinestra.h"
#include "Chat/Chat.h"
#include "Lezione/Lezione.h"
#include "Schermo/Schermo.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

LumettoApp::LumettoApp() : m_chat(Chat::shared()), m_lezione(Lezione::shared()) {}

LumettoApp &LumettoApp::shared() {
    static LumettoApp *instance = new LumettoApp;
    return *instance;
}

LumettoApp *LumettoApp::create(QQmlEngine *, QJSEngine *) {
    LumettoApp *app = &shared();
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

QQuickWindow *LumettoApp::mostra(QQmlEngine &engine) {
    usa(engine);
    return creaFinestra(qmlFile("App/MainWindow.qml"));
}

QQuickWindow *LumettoApp::creaFinestra(const QUrl &url) {
    if (!m_engine) return nullptr;
    QQmlComponent component(m_engine, url);
    QObject *object = component.create();
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        delete object;
        return nullptr;
    }
    QJSEngine::setObjectOwnership(window, QJSEngine::CppOwnership);
    static_cast<QObject *>(window)->setParent(m_engine); // goes with the engine
    return window;
}

void LumettoApp::lancia() {
    if (s_avviato) return;
    s_avviato = true;
    // Queued calls run after this function returns, in the order they were queued.
    QMetaObject::invokeMethod(
        &m_chat, [chat = &m_chat] { chat->open(std::nullopt); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &m_lezione, [lezione = &m_lezione] { lezione->controlla(); }, Qt::QueuedConnection);
    Schermo::shared().avvia();
    Aggiorna::shared().avvia();
    if (!Defaults::shared().boolean(QStringLiteral("benvenuto-visto")).value_or(false))
        BenvenutoFinestra::shared().mostra();
    emit lanciata();
}
