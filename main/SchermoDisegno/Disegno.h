#pragma once
// The overlay: a click-through window over the primary screen that paints the current step's marks,
// animated while there are any. Each frame repaints only the marks' area, at most at the screen's rate;
// with no marks nothing runs.
//
// Under a compositor the window is see-through and the marks blend over the screen. Without one a
// window's transparent ground shows black, so the window is shaped ("sagomato") to the marks' painted
// pixels, recomputed every frame: what is faint (the fill, the outer glow, soft edges) is trimmed and the
// rest is painted opaque, so whatever no stroke covers, the marked control's middle included, is the
// screen itself.
#include "SchermoDisegno/Forme.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRasterWindow>
#include <QRegion>
#include <QTimer>

class QPainter;

class Disegno : public QRasterWindow {
    Q_OBJECT

public:
    explicit Disegno(QWindow *parent = nullptr);

    // The marks; every assignment starts the animations again. The window's size is the view's.
    void setSegni(const QList<Segno> &segni);
    const QList<Forme::Forma> &forme() const { return m_forme; }
    // There is something to draw (the animation runs only then).
    bool vivo() const { return !m_forme.isEmpty(); }
    // Seconds since the marks were set, as of the last frame.
    double tempo() const { return m_tempo; }
    // Where the shapes can paint, glows and ripples included; empty without shapes.
    QRegion ingombro() const;
    QRect area() const { return m_area; }

    // The session's word: the helper is open. The window shows while open, and without a compositor
    // only while there is something to draw.
    void setAperto(bool aperto);
    // Shaped to the painted pixels (no compositor) or whole and see-through.
    void setSagomato(bool sagomato);
    bool sagomato() const { return m_sagomato; }
    // The shape of the last frame, in the window's coordinates (shaped mode only).
    const QRegion &forma() const { return m_forma; }

    // The pill's font and a text's size in it.
    static QFont carattere();
    static QSizeF misura(const QString &testo);
    // Paints `forme` at animation time `tempo` (seconds); `sagomato`: for a window cut to its strokes,
    // without the highlight's faint fill. Nothing but the fill is drawn inside a highlight's outline.
    static void dipingi(QPainter &p, const QList<Forme::Forma> &forme, double tempo, bool sagomato = false);
    // A pixel at least this opaque is kept by the shape.
    static constexpr int soglia = 100;
    // Makes `tela` (premultiplied ARGB) opaque where a pixel is at least `soglia` opaque, in that pixel's
    // own colour, and clear elsewhere; gives the region of the kept pixels.
    static QRegion ritaglia(QImage &tela);

signals:
    void segniChanged();
    void dipinto(); // a frame reached the window

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void rifai();
    void fotogramma(); // the next frame: time, shape, repaint
    void rendi();      // the shaped mode's frame and its shape
    void mostra();     // visibility and the animation, from the state

    QList<Segno> m_segni;
    QList<Forme::Forma> m_forme;
    double m_tempo = 0;
    QRect m_area;
    bool m_aperto = false;
    bool m_sagomato = false;
    bool m_tutto = true; // the next exposure repaints the whole window (its ground is new)
    QImage m_tela;       // the shaped mode's last frame, the size of the area
    QRegion m_forma;
    QElapsedTimer m_orologio; // since the marks were set
    QTimer m_battito;         // one frame per tick
};
