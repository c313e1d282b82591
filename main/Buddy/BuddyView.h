#pragma once
// Shows the mascot: hosts the bridge's one web view, sized to this item. Making a new BuddyView moves the
// web view into it; the one made before stays empty.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class BuddyView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BuddyView(QQuickItem *parent = nullptr);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};
