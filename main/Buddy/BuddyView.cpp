#include "Buddy/BuddyView.h"
#include "Buddy/Buddy.h"

BuddyView::BuddyView(QQuickItem *parent) : QQuickItem(parent) {}

void BuddyView::componentComplete() {
    QQuickItem::componentComplete();
    QQuickItem *web = Buddy::shared().web();
    web->setParentItem(this);
    web->setPosition({0, 0});
    web->setSize(size());
}

void BuddyView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    QQuickItem *web = Buddy::shared().web();
    if (web->parentItem() == this) web->setSize(newGeometry.size());
}
