// The screen helper's two windows: the click-through overlay over the primary screen and the floating
// panel, made on the first opening and only hidden afterwards; where the panel goes, how it follows
// its content and its handle, and which of the application's windows it stands in for while open.
#include "Schermo/Schermo.h"

#include "Core/Defaults.h"
#include "Core/Finestre.h"
#include "Core/L.h"
#include "Core/QmlModule.h"
#include "Platform/Compositore.h"
#include "SchermoDisegno/Disegno.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

namespace {

const QString chiaveX = QStringLiteral("pannelloX");
const QString chiaveTop = QStringLiteral("pannelloTop");

// A window of ours that the panel may hide and bring back: an ordinary window, not a tool or a popup.
bool principaleDa(const QWindow *w, const QWindow *pannello, const QWindow *overlay) {
    return w && w != pannello && w != overlay && (w->type() == Qt::Window || w->type() == Qt::Dialog);
}

} // namespace

QPoint Schermo::posto(std::optional<QPointF> salvato, const QRect &visibile, const QList<QRect> &schermi,
                      const QSize &dimensione) {
    if (!salvato)
        return QPoint(visibile.x() + visibile.width() / 2 - 240,
                      visibile.y() + int(0.22 * visibile.height()));
    const QPoint p = salvato->toPoint();
    const QRect finestra(p, dimensione);
    for (const QRect &s : schermi)
        if (s.intersects(finestra)) return p;
    // Off every screen (a display that has gone): pulled into the visible area.
    return QPoint(std::clamp(p.x(), visibile.left(),
                             std::max(visibile.left(), visibile.right() + 1 - dimensione.width())),
                  std::clamp(p.y(), visibile.top(),
                             std::max(visibile.top(), visibile.bottom() + 1 - dimensione.height())));
}

QQuickWindow *Schermo::pannello() const { return m_pannello; }
Disegno *Schermo::overlay() const { return m_overlay; }
QWindow *Schermo::principale() const { return m_principale; }

void Schermo::mostraFinestre() {
    QScreen *schermo = QGuiApplication::primaryScreen();
    if (!schermo) return;
    if (!m_overlay) {
        m_overlay = new Disegno;
        m_overlay->setTitle(L::lumetto());
        m_overlay->setSegni(m_segni);
        m_overlay->create(); // its X window exists before it first shows, to be stacked
        // Each time it maps, an override-redirect window lands on top of everything: the panel too.
        connect(m_overlay, &QWindow::visibleChanged, this, [this](bool visibile) {
            if (visibile) impila();
        });
        connect(m_overlay, &Disegno::segniChanged, this, &Schermo::sagoma);
        // A window manager raises the windows it manages over the overlay, which it leaves alone.
        if (m_parti.desktop) connect(m_parti.desktop.get(), &Desktop::restacked, this, &Schermo::impila);
    }
    // Framed again on every opening: the screens may have changed.
    m_overlay->setScreen(schermo);
    m_overlay->setGeometry(schermo->geometry());

    if (!m_pannello) creaPannello();
    if (!m_pannello) return;

    m_principale = nullptr;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && principaleDa(w, m_pannello, m_overlay)) {
            m_principale = w;
            break;
        }
    if (m_principale) m_principale->hide();

    m_pannello->setPosition(m_cima);
    angoli();
    m_pannello->show();
    m_pannello->raise();
    m_pannello->requestActivate();
    sagoma();
}

void Schermo::creaPannello() {
    m_pannello = Finestre::shared().crea(qmlFile("Pannello/PannelloFinestra.qml"));
    if (!m_pannello) return;
    suTuttiIDesktop(m_pannello);
    const QScreen *schermo = QGuiApplication::primaryScreen();
    QList<QRect> schermi;
    for (const QScreen *s : QGuiApplication::screens())
        schermi.append(s->geometry());
    const std::optional<double> x = Defaults::shared().number(chiaveX),
                                y = Defaults::shared().number(chiaveTop);
    m_cima = posto(x && y ? std::optional(QPointF(*x, *y)) : std::nullopt, schermo->availableGeometry(),
                   schermi, m_pannello->size());
    // Growing or shrinking keeps the top-left corner; a move is the user's only while the handle drags.
    connect(m_pannello, &QWindow::heightChanged, this, [this] {
        if (m_trascina && !Clic::premuto()) lascia();
        if (!m_trascina && m_pannello->position() != m_cima) m_pannello->setPosition(m_cima);
    });
    connect(m_pannello, &QWindow::widthChanged, this, &Schermo::angoli);
    connect(m_pannello, &QWindow::heightChanged, this, &Schermo::angoli);
    connect(m_pannello, &QWindow::xChanged, this, &Schermo::mosso);
    connect(m_pannello, &QWindow::yChanged, this, &Schermo::mosso);
}

void Schermo::nascondiFinestre() {
    m_trascina = false;
    if (m_guarda) m_guarda->stop();
    if (m_pannello) m_pannello->hide();
    if (m_overlay) m_overlay->setAperto(false);
    QWindow *torna = m_principale;
    if (!torna)
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (principaleDa(w, m_pannello, m_overlay)) {
                torna = w;
                break;
            }
    if (torna) {
        torna->show();
        torna->raise();
        torna->requestActivate();
    }
}

void Schermo::sagoma() {
    if (!m_overlay) return;
    // Whether a compositor runs may change while the helper is open (one started or stopped).
    m_overlay->setSagomato(!Compositore::attivo());
    m_overlay->setAperto(m_aperto);
}

void Schermo::impila() {
    if (m_aperto && m_overlay && m_overlay->isVisible() && m_pannello && m_pannello->isVisible())
        stackUnder(m_overlay, m_pannello);
}

void Schermo::angoli() {
    if (!m_pannello) return;
    // Without a compositor the card's transparent corners would show black: the window is cut to the
    // card's rounded shape (the card's own radius).
    constexpr int raggio = 33;
    if (Compositore::attivo()) {
        m_pannello->setMask(QRegion());
        return;
    }
    QPainterPath carta;
    carta.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_pannello->size())), raggio, raggio);
    m_pannello->setMask(QRegion(carta.toFillPolygon().toPolygon()));
}

void Schermo::nascondiPerFoto(bool nascondi) {
    if (nascondi) {
        if (m_pannello) m_pannello->hide();
        if (m_overlay) m_overlay->setAperto(false);
        return;
    }
    if (!m_aperto) return; // closed meanwhile: they stay hidden
    if (m_pannello) m_pannello->show();
    if (m_overlay) m_overlay->setAperto(true);
    impila();
}

namespace {
// How often a drag looks at the pointer, how far the pointer may go before the window must have
// followed, and how long the window manager gets to start moving it.
constexpr int sguardoMs = 15;
constexpr int soglia = 6;
constexpr qint64 attesaMs = 250;
} // namespace

void Schermo::trascina() {
    if (!m_pannello) return;
    m_trascina = true;
    m_presa = QCursor::pos();
    m_cimaPresa = m_pannello->position();
    m_fermo.invalidate();
    // The window manager moves the window when it takes the move; when it refuses, or takes it and
    // leaves the window where it was (openbox does, for a press that the handle heard), the handle
    // moves the window after the pointer itself.
    m_sistema = m_pannello->startSystemMove();
    if (!m_guarda) {
        m_guarda = new QTimer(this);
        m_guarda->setInterval(sguardoMs);
        connect(m_guarda, &QTimer::timeout, this, &Schermo::guarda);
    }
    m_guarda->start();
}

void Schermo::guarda() {
    if (!m_pannello || !m_trascina) {
        if (m_guarda) m_guarda->stop();
        return;
    }
    // The button's release may reach nobody (the window manager holds the pointer): the drag ends
    // when no button is held.
    if (!Clic::premuto()) {
        lascia();
        return;
    }
    if (m_sistema) {
        const bool lontano = (QCursor::pos() - m_presa).manhattanLength() > soglia;
        if (!lontano || m_pannello->position() != m_cimaPresa) {
            m_fermo.invalidate();
            return;
        }
        if (!m_fermo.isValid()) m_fermo.start();
        if (m_fermo.elapsed() < attesaMs) return;
        m_sistema = false; // the window manager did not move it
    }
    segui();
}

void Schermo::segui() {
    // From the pointer as the X server has it: the window's own idea of where it is lags behind the
    // window manager while it moves.
    if (m_pannello && m_trascina && !m_sistema)
        m_pannello->setPosition(m_cimaPresa + QCursor::pos() - m_presa);
}

void Schermo::lascia() {
    // The handle hears a cancel when the window manager takes the pointer: the drag goes on until the
    // button is up.
    if (m_trascina && m_sistema && Clic::premuto()) return;
    if (m_guarda) m_guarda->stop();
    if (!m_pannello || !m_trascina) return;
    m_trascina = false;
    m_sistema = false;
    if (m_pannello->position() != m_cima) salva();
}

void Schermo::mosso() {
    // Moves while the handle drags are the user's; the program's own moves are not saved.
    if (m_pannello && m_trascina && m_pannello->position() != m_cimaPresa) salva();
}

void Schermo::salva() {
    m_cima = m_pannello->position();
    Defaults::shared().set(chiaveX, m_cima.x());
    Defaults::shared().set(chiaveTop, m_cima.y());
}

void Schermo::premuto(QPoint posizione) {
    const QScreen *schermo = QGuiApplication::primaryScreen();
    if (!schermo) return;
    const QPointF p = QPointF(posizione) / schermo->devicePixelRatio();
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w != m_overlay && w->isVisible() && w->geometry().contains(p.toPoint())) return;
    cliccato(p);
}
