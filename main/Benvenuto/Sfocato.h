#pragma once
// The onboarding's blurred backdrop. Linux has no behind-window blur of its own, so a picture of the
// screen is taken just before the onboarding window appears, blurred once here and kept; each Sfocato
// item draws the part of it that lies under the item, so the card shows a blur of what is behind it.
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QScreen;

class Sfocato : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // Draws the picture as it was taken, unblurred: the window's own ground where no compositor makes
    // it see-through, so the onboarding starts from the screen as it was.
    Q_PROPERTY(bool nitido READ nitido WRITE setNitido NOTIFY nitidoChanged)

public:
    explicit Sfocato(QQuickItem *parent = nullptr);

    // Takes and blurs the picture of `screen` (nothing happens without one).
    static void cattura(QScreen *screen);
    // The blurred picture (at a reduced size; drawn scaled up), null before the first capture.
    static const QImage &immagine();
    static const QImage &originale();
    // A blur of `image`: scaled down by `riduzione`, then three box-blur passes of `raggio` pixels.
    static QImage sfoca(const QImage &image, int riduzione = 8, int raggio = 3);

    bool nitido() const { return m_nitido; }
    void setNitido(bool nitido);

    void paint(QPainter *painter) override;

signals:
    void nitidoChanged();

protected:
    void geometryChange(const QRectF &now, const QRectF &before) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool m_nitido = false;
};
