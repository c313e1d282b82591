/*
 * Sets an item's enabled state and opacity together; on an object that is no QQuickItem only the
 * flag changes.
 */
#include "Kit/Spento.h"

#include <QQuickItem>

Spento::Spento(QObject *item) : QObject(item), m_item(qobject_cast<QQuickItem *>(item)) {}

void Spento::setQuando(bool quando) {
    if (quando == m_quando) return;
    m_quando = quando;
    if (m_item) {
        m_item->setEnabled(!quando);
        m_item->setOpacity(quando ? opacita : 1.0);
    }
    emit quandoChanged();
}
