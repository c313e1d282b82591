#pragma once
// Everything the main window's content decides: docked sidebar or menu button, the slide-over, which
// tab and whether a deep dive is open, the accent tint. Root.qml binds to it and lays out.
//
//   wide  latoChiuso  menu   shown
//   yes   false       any    docked sidebar
//   yes   true        any    menu button (re-docks the sidebar)
//   no    any         false  menu button (opens the slide-over)
//   no    any         true   menu button, scrim and slide-over
//
// It also places everything: the docked card 16 points in from the top, bottom and leading edges, the tab
// content beside it, the menu button, the slide-over 10 points in from every edge (or just off the leading
// edge while closed) and the human-check sheet centred at the top.
#include <QColor>
#include <QObject>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class RootLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs: the size offered to the content, the chat's open conversation, lessons available, the
    // human-check sheet's own width.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(qreal sheetWidth READ sheetWidth WRITE setSheetWidth NOTIFY changed)
    Q_PROPERTY(QVariant c READ c WRITE setC NOTIFY changed)
    Q_PROPERTY(bool acceso READ acceso WRITE setAcceso NOTIFY changed)

    // The slide-over is open (view state of this window).
    Q_PROPERTY(bool menu READ menu NOTIFY changed)
    // Its last opening or closing is animated: the menu button's and the scrim's are, the notebook
    // hooks' is not.
    Q_PROPERTY(bool animato READ animato NOTIFY changed)

    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool chatTab READ chatTab NOTIFY changed)
    Q_PROPERTY(bool deep READ deep NOTIFY changed)
    Q_PROPERTY(bool studio READ studio NOTIFY changed)
    // The study tab shows the workspace while lessons are available, else the placeholder.
    Q_PROPERTY(bool workspace READ workspace NOTIFY changed)
    Q_PROPERTY(bool placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool docked READ docked NOTIFY changed)
    Q_PROPERTY(bool menuButton READ menuButton NOTIFY changed)
    Q_PROPERTY(bool slideOver READ slideOver NOTIFY changed)
    Q_PROPERTY(qreal menuTop READ menuTop NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)

    // Where things go.
    Q_PROPERTY(QRectF dockedRect READ dockedRect NOTIFY changed)
    Q_PROPERTY(QRectF tabRect READ tabRect NOTIFY changed)
    Q_PROPERTY(QRectF menuRect READ menuRect NOTIFY changed)
    Q_PROPERTY(qreal chatTop READ chatTop NOTIFY changed)
    Q_PROPERTY(QRectF slideOverRect READ slideOverRect NOTIFY changed)
    Q_PROPERTY(qreal slideOverOutX READ slideOverOutX CONSTANT)
    Q_PROPERTY(qreal sheetX READ sheetX NOTIFY changed)

public:
    explicit RootLayout(QObject *parent = nullptr);

    static constexpr qreal wideFrom = 760;
    static constexpr qreal sideWidth = 280; // the sidebar, docked or sliding over
    static constexpr qreal dockedInset = 16;
    static constexpr qreal slideOverInset = 10;
    static constexpr qreal menuSize = 42;

    qreal width() const { return m_width; }
    void setWidth(qreal w);
    qreal height() const { return m_height; }
    void setHeight(qreal h);
    qreal sheetWidth() const { return m_sheetWidth; }
    void setSheetWidth(qreal w);
    QVariant c() const { return m_c; }
    void setC(const QVariant &c);
    bool acceso() const { return m_acceso; }
    void setAcceso(bool v);
    bool menu() const { return m_menu; }
    bool animato() const { return m_animato; }

    bool wide() const { return m_width >= wideFrom; }
    bool latoChiuso() const;
    bool chatTab() const;
    bool deep() const { return chatTab() && m_c.isValid() && !m_c.isNull(); }
    bool studio() const { return !chatTab() && m_acceso; }
    bool workspace() const { return studio(); }
    bool placeholder() const { return !chatTab() && !m_acceso; }
    bool docked() const { return wide() && !latoChiuso(); }
    bool menuButton() const { return !docked(); }
    bool slideOver() const { return m_menu && !wide(); }
    qreal menuTop() const { return chatTab() ? 22 : 10; }
    QColor tint() const;

    QRectF dockedRect() const;
    QRectF tabRect() const;
    QRectF menuRect() const;
    // The chat tab keeps the menu button's room free at its top.
    qreal chatTop() const;
    QRectF slideOverRect() const;
    qreal slideOverOutX() const { return -sideWidth - slideOverInset; }
    qreal sheetX() const;

    // The menu button: re-docks the sidebar in a wide window, opens the slide-over in a narrow one.
    Q_INVOKABLE void premiMenu();
    // The docked sidebar's hide button.
    Q_INVOKABLE void chiudiLato();
    // The scrim.
    Q_INVOKABLE void chiudiMenu();

signals:
    void changed();

private:
    void setMenu(bool v, bool animato);

    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_sheetWidth = 0;
    QVariant m_c;
    bool m_acceso = false;
    bool m_menu = false;
    bool m_animato = true;
};
