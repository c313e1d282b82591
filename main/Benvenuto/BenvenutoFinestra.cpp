#include "Benvenuto/BenvenutoFinestra.h"
#include "Core/QmlModule.h"

#include "Benvenuto/Effetti.h"
#include "Benvenuto/Sfocato.h"
#include "Core/Defaults.h"
#include "Core/Finestre.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTransform>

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
    // The card as a native child window: its frames (the light band, the pages' motion) redraw the card
    // alone, not the whole screen under it. It shows with this window.
    if (auto *scheda = qobject_cast<QQuickWindow *>(m_finestra->property("carta").value<QObject *>())) {
        scheda->setParent(m_finestra);
        QMetaObject::invokeMethod(scheda, "ritaglia"); // nothing shows before the tiles do
    }
    m_finestra->show();
    m_finestra->raise();
    m_finestra->requestActivate();
}

void BenvenutoFinestra::ritaglia(QWindow *scheda, const QRectF &carta, double scala, double raggio,
                                 double p) {
    // Shaped only once it is the onboarding's child, and only where X shapes windows: the view loaded on
    // its own, or on a platform without window shapes, is left whole.
    if (!scheda || !scheda->parent() || QGuiApplication::platformName() != u"xcb") return;
    const QPointF centro = carta.center();
    QTransform posa;
    posa.translate(centro.x(), centro.y());
    posa.scale(scala, scala);
    posa.translate(-carta.width() / 2, -carta.height() / 2);
    const QRegion forma = posa.map(Effetti::sagoma(carta.size(), raggio, p));
    // An empty mask would show the whole window: nothing shown is one pixel outside it.
    scheda->setMask(forma.isEmpty() ? QRegion(-2, -2, 1, 1) : forma);
}

void BenvenutoFinestra::chiudi() {
    if (m_finestra) {
        m_finestra->hide();
        m_finestra->deleteLater(); // every opening starts afresh on page one
        m_finestra = nullptr;
    }
    Defaults::shared().set(QStringLiteral("benvenuto-visto"), true);
}
