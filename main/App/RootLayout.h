#pragma once
// Everything the main window's content decides: docked sidebar or menu button, the slide-over, which
// tab and whether a deep dive is open, the accent tint. Root.qml binds to it and lays out.
//
//   wide  latoChiuso  menu   shown
//   yes   false       any    docked sidebar
//   yes   true        any    menu button (re-docks the sidebar)
//   no    any         false  menu button (opens the slide-over)
//   no    any         true   menu button, scrim and slide-over
#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class RootLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Inputs: the width offered to the content, the chat's open conversation, lessons available.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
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
    Q_PROPERTY(bool docked READ docked NOTIFY changed)
    Q_PROPERTY(bool menuButton READ menuButton NOTIFY changed)
    Q_PROPERTY(bool slideOver READ slideOver NOTIFY changed)
    Q_PROPERTY(qreal menuTop READ menuTop NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(qreal sideWidth READ sideWidthValue CONSTANT)

public:
    explicit RootLayout(QObject *parent = nullptr);

    static constexpr qreal wideFrom = 760;
    static constexpr qreal sideWidth = 280; // the sidebar, docked or sliding over

    qreal sideWidthValue() const { return sideWidth; }
    qreal width() const { return m_width; }
    void setWidth(qreal w);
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
    bool docked() const { return wide() && !latoChiuso(); }
    bool menuButton() const { return !docked(); }
    bool slideOver() const { return m_menu && !wide(); }
    qreal menuTop() const { return chatTab() ? 22 : 10; }
    QColor tint() const;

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
    QVariant m_c;
    bool m_acceso = false;
    bool m_menu = false;
    bool m_animato = true;
};
