#pragma once
// The palette and fonts of every view. One global dark flag, which the application sets from the
// appearance, picks the light or dark member of each colour pair; views bound to these properties redraw
// when it flips.
//
// Views use named colours only; a colour a view needs is added here under its name. QML cannot see which
// flag a function of ours read, so the functions that depend on it take the flag as an argument:
// Ink.vetro(0.85, Ink.scuro) redraws when Ink.scuro changes.
#include "Core/Singleton.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Ink : public QObject, public Singleton<Ink> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool scuro READ scuro NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor ink2 READ ink2 NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor violet READ violet NOTIFY changed)
    Q_PROPERTY(QColor glass READ glass NOTIFY changed)
    Q_PROPERTY(QColor glassStrong READ glassStrong NOTIFY changed)
    Q_PROPERTY(QColor edge READ edge NOTIFY changed)
    // The shell's surfaces, lines and marks.
    Q_PROPERTY(QColor backdrop READ backdrop NOTIFY changed)
    Q_PROPERTY(QColor panel READ panel NOTIFY changed)
    Q_PROPERTY(QColor sheet READ sheet NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)
    Q_PROPERTY(QColor lineSoft READ lineSoft NOTIFY changed)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY changed)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor discShadow READ discShadow CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor blueLight READ blueLight CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor dangerDown READ dangerDown CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor orangeFill READ orangeFill CONSTANT)
    // The lesson board: white chalk panels in either appearance.
    Q_PROPERTY(QColor gesso READ gesso CONSTANT)
    Q_PROPERTY(QColor gessoMuted READ gessoMuted CONSTANT)
    Q_PROPERTY(QColor carta READ carta CONSTANT)
    Q_PROPERTY(QColor cartaBordo READ cartaBordo CONSTANT)
    Q_PROPERTY(QColor puntino READ puntino CONSTANT)
    Q_PROPERTY(QColor cellaTesta READ cellaTesta CONSTANT)
    Q_PROPERTY(QColor cellaAccesa READ cellaAccesa CONSTANT)
    Q_PROPERTY(QColor cellaBordo READ cellaBordo CONSTANT)
    Q_PROPERTY(QColor approfondimento READ approfondimento CONSTANT)
    Q_PROPERTY(QColor approfondimentoFondo READ approfondimentoFondo CONSTANT)
    // The onboarding: the click target's line and glow, the key caps' shadow.
    Q_PROPERTY(QColor glow READ glow CONSTANT)
    Q_PROPERTY(QColor glowText READ glowText NOTIFY changed)
    Q_PROPERTY(QColor capShadow READ capShadow CONSTANT)
    // The controls' palette roles.
    Q_PROPERTY(QColor controlBase READ controlBase NOTIFY changed)
    Q_PROPERTY(QColor controlButton READ controlButton NOTIFY changed)
    Q_PROPERTY(QColor controlLight READ controlLight NOTIFY changed)
    Q_PROPERTY(QColor controlMid READ controlMid NOTIFY changed)
    Q_PROPERTY(QColor controlDark READ controlDark NOTIFY changed)
    Q_PROPERTY(QColor controlToolTip READ controlToolTip NOTIFY changed)
    // The chat window: bubbles, chips, typing dots, rating star, deep-dive badge, recording dot.
    Q_PROPERTY(QColor bubbleTop READ bubbleTop CONSTANT)
    Q_PROPERTY(QColor bubbleBottom READ bubbleBottom CONSTANT)
    Q_PROPERTY(QColor chipTop READ chipTop NOTIFY changed)
    Q_PROPERTY(QColor chipUpper READ chipUpper NOTIFY changed)
    Q_PROPERTY(QColor chipLower READ chipLower NOTIFY changed)
    Q_PROPERTY(QColor chipBottom READ chipBottom NOTIFY changed)
    Q_PROPERTY(QColor chipEdge READ chipEdge NOTIFY changed)
    Q_PROPERTY(QColor chipLabel READ chipLabel NOTIFY changed)
    Q_PROPERTY(QColor chipShadow READ chipShadow CONSTANT)
    Q_PROPERTY(QColor typingDot READ typingDot CONSTANT)
    Q_PROPERTY(QColor fileBox READ fileBox CONSTANT)
    Q_PROPERTY(QColor starOn READ starOn CONSTANT)
    Q_PROPERTY(QColor badgeTop READ badgeTop CONSTANT)
    Q_PROPERTY(QColor badgeBottom READ badgeBottom CONSTANT)
    Q_PROPERTY(QColor recording READ recording CONSTANT)
    // The study workspace: the capsule buttons, the glass area's shadow, the code screen's output pane.
    Q_PROPERTY(QColor studioScuro READ studioScuro CONSTANT)
    Q_PROPERTY(QColor studioTab READ studioTab NOTIFY changed)
    Q_PROPERTY(QColor studioRosso READ studioRosso CONSTANT)
    Q_PROPERTY(QColor areaShadow READ areaShadow CONSTANT)
    Q_PROPERTY(QColor outputFondo READ outputFondo CONSTANT)
    Q_PROPERTY(QColor outputTesto READ outputTesto CONSTANT)
    Q_PROPERTY(QColor outputErrore READ outputErrore CONSTANT)
    // The notes editor: its page, the assistant's proposal panel, the phrase chips, misspelt words.
    Q_PROPERTY(QColor appuntiPagina READ appuntiPagina NOTIFY changed)
    Q_PROPERTY(QColor propostaFondo READ propostaFondo NOTIFY changed)
    Q_PROPERTY(QColor propostaBordo READ propostaBordo NOTIFY changed)
    Q_PROPERTY(QColor frase READ frase CONSTANT)
    Q_PROPERTY(QColor fraseInk READ fraseInk CONSTANT)
    Q_PROPERTY(QColor refuso READ refuso CONSTANT)
    // The lesson screen: the board's ground, a notice line's text and a success notice's.
    Q_PROPERTY(QColor lavagna READ lavagna CONSTANT)
    Q_PROPERTY(QColor notaSistema READ notaSistema NOTIFY changed)
    Q_PROPERTY(QColor notaRiuscita READ notaRiuscita NOTIFY changed)

public:
    // The dark flag; starts light.
    bool scuro() const { return m_scuro; }
    void setScuro(bool scuro);

    // A fixed colour from 0xRRGGBB; the top byte is ignored.
    Q_INVOKABLE static QColor hex(quint32 rgb);
    // `dark` on a dark appearance, else `light`.
    Q_INVOKABLE static QColor dyn(quint32 light, quint32 dark, bool scuro);
    // White at `alpha`, or at alpha × 0.2 on a dark appearance: the glass tint.
    Q_INVOKABLE static QColor vetro(double alpha, bool scuro);
    // `color` at `alpha`: a tint's fill or selection.
    Q_INVOKABLE static QColor fade(const QColor &color, double alpha);
    // Bold serif italic titles.
    Q_INVOKABLE static QFont mark(double size);
    // Monospaced labels, with `tracking` points of added letter spacing.
    Q_INVOKABLE static QFont mono(double size, double tracking = 0);

    QColor ink() const { return dyn(0x14181F, 0xE9EDF3, m_scuro); }
    QColor ink2() const { return dyn(0x3C4452, 0xC3CAD6, m_scuro); }
    QColor muted() const { return dyn(0x5D6675, 0x98A2B3, m_scuro); }
    QColor blue() const { return hex(0x1F7BFF); }
    QColor violet() const { return dyn(0x7C4DFF, 0xA48BFF, m_scuro); }
    QColor glass() const { return vetro(0.34, m_scuro); }
    QColor glassStrong() const { return vetro(0.62, m_scuro); }
    QColor edge() const { return vetro(0.75, m_scuro); }

    QColor backdrop() const { return dyn(0xE4EDF7, 0x1C2D48, m_scuro); } // behind the sky
    QColor panel() const { return dyn(0xF0F5FA, 0x141C2B, m_scuro); }    // slide-over, settings window
    QColor sheet() const { return dyn(0xF4F7FB, 0x1E2638, m_scuro); }    // sheets and dialogs
    QColor line() const { return fade(ink(), 0.12); }                    // dividers, sheet borders
    QColor lineSoft() const { return fade(ink(), 0.1); }                 // dialog borders
    QColor selectedFill() const { return fade(ink(), 0.08); }            // a selected tab's ground
    QColor hairline() const { return fade(ink2(), 0.35); }               // where a caption's rule starts
    static QColor scrim() { return QColor::fromRgbF(0.12f, 0.16f, 0.24f, 0.12f); }
    static QColor shadow() { return QColor::fromRgbF(0.16f, 0.24f, 0.39f, 0.12f); } // under glass
    static QColor discShadow() { return QColor::fromRgbF(0.08f, 0.16f, 0.27f, 0.12f); }
    static QColor onAccent() { return QColor(Qt::white); } // text on the accent or on danger
    static QColor blueLight() { return hex(0x1F7BFF).lighter(115); }
    static QColor danger() { return hex(0xD93025); }
    static QColor dangerDown() { return hex(0xB3261E); }
    static QColor orange() { return hex(0xD9620F); } // the alpha badge and mark
    static QColor orangeFill() { return QColor::fromRgbF(0.94f, 0.47f, 0.12f, 0.14f); }
    static QColor glow() { return hex(0x59C7FF); }
    // Text in the glow's hue: the glow itself does not read on a light ground, its dark variant does.
    QColor glowText() const { return dyn(0x0B5F91, 0x59C7FF, m_scuro); }
    static QColor capShadow() { return QColor::fromRgbF(0, 0, 0, 0.18f); }

    // The lesson board.
    static QColor gesso() { return hex(0x1D2733); }      // chalk ink
    static QColor gessoMuted() { return hex(0x6B7785); } // captions, placeholders
    static QColor carta() { return hex(0xFFFFFF); }      // a panel's card
    static QColor cartaBordo() { return hex(0xDFE4EA); }
    static QColor puntino() { return hex(0x1E7FD0); }    // bullets
    static QColor cellaTesta() { return hex(0xF1F3F5); } // table header, image placeholder
    static QColor cellaAccesa() { return hex(0xFFF3BF); }
    static QColor cellaBordo() { return hex(0xDEE2E6); }
    static QColor approfondimento() { return hex(0x7048E8); } // deep-dive words
    static QColor approfondimentoFondo() { return hex(0xF3F0FF); }
    static QColor lineaNuova() { return hex(0x1E6FE0); } // the student's unsent lines
    static QColor lineaVista() { return hex(0x9CC8F0); } // lines already sent

    QColor controlBase() const { return dyn(0xFFFFFF, 0x141C2B, m_scuro); }
    QColor controlButton() const { return dyn(0xE6ECF4, 0x2A3347, m_scuro); }
    // The ground of a list's or menu's highlighted entry (and of a pressed handle): a tint of the accent
    // that stands out from the list and under which `ink` reads in both appearances.
    QColor controlLight() const { return dyn(0xD4E4FB, 0x2F4A75, m_scuro); }
    QColor controlMid() const { return dyn(0xC8D0DC, 0x3A4459, m_scuro); }
    QColor controlDark() const { return dyn(0x9AA4B2, 0x0E1420, m_scuro); }
    QColor controlToolTip() const { return dyn(0xFFFFFF, 0x2A3347, m_scuro); }

    static QColor bubbleTop() { return hex(0x4D99FF); }
    static QColor bubbleBottom() { return hex(0x156FEF); }
    QColor chipTop() const { return dyn(0xF7FBFF, 0x2C3D5A, m_scuro); }
    QColor chipUpper() const { return dyn(0xD5E6FC, 0x24344F, m_scuro); }
    QColor chipLower() const { return dyn(0xBCD5F6, 0x1D2B43, m_scuro); }
    QColor chipBottom() const { return dyn(0xE1EEFD, 0x26375A, m_scuro); }
    QColor chipEdge() const { return dyn(0x9DBDE8, 0x3F5577, m_scuro); }
    QColor chipLabel() const { return dyn(0x0D3A7D, 0xB9D3FF, m_scuro); }
    static QColor chipShadow() { return QColor::fromRgbF(0.12f, 0.35f, 0.7f, 0.14f); }
    static QColor typingDot() { return hex(0x6E7D96); }
    // The box behind a file's kind, which is white: the secondary ink's dark value in both appearances
    // (its light value under white is unreadable).
    static QColor fileBox() { return hex(0x3C4452); }
    static QColor starOn() { return hex(0xF5A300); }
    static QColor badgeTop() { return hex(0xA07DFF); }
    static QColor badgeBottom() { return hex(0x7C4DFF); }
    static QColor recording() { return hex(0xFF3B30); }

    static QColor studioScuro() { return hex(0x3B3294); } // the primary study button's fill
    // The selected study tab's label: the study accent, lighter on a dark appearance, where the accent
    // itself sinks into the tab's disc.
    QColor studioTab() const { return dyn(0x4A3FB5, 0xB4ABFF, m_scuro); }
    static QColor studioRosso() { return hex(0xC92A2A); } // a destructive study button's text
    static QColor areaShadow() { return QColor::fromRgbF(0.16f, 0.24f, 0.39f, 0.1f); }
    static QColor outputFondo() { return hex(0x14181F); }
    static QColor outputTesto() { return hex(0xE8EDF2); }
    static QColor outputErrore() { return hex(0xFFB4A8); }
    QColor appuntiPagina() const { return fade(controlBase(), 0.88); }
    QColor propostaFondo() const { return fade(dyn(0xFFFAF0, 0x2B2619, m_scuro), 0.95); }
    QColor propostaBordo() const { return dyn(0xF0D9B5, 0x5A4A2A, m_scuro); }
    static QColor frase() { return hex(0xFFE8A3); }
    static QColor fraseInk() { return hex(0x14181F); }
    static QColor refuso() { return hex(0xE03131); }
    static QColor lavagna() { return hex(0xF8F9FA); }
    // On the dark glass the red and the green lighten, so that they keep their contrast there.
    QColor notaSistema() const { return dyn(0xC92A2A, 0xFFC9C9, m_scuro); }
    QColor notaRiuscita() const { return dyn(0x237032, 0x8CE99A, m_scuro); }

signals:
    void changed();

private:
    friend Singleton<Ink>;
    Ink() = default;

    bool m_scuro = false;
};
