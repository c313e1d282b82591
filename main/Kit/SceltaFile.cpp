/*
 * Recolours the file picker that Qt Quick draws for a dialog. Three events lead to colora(): the
 * dialog's `visible` changing, the appearance changing in Ink, and `leggibile` being set. colora()
 * first checks that there is something to paint, then finds the popup through finestra() and
 * writes the colours into the controls it holds at that moment.
 */
#include "Kit/SceltaFile.h"

#include "Kit/Ink.h"

#include <QMetaMethod>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Depth first, each child ahead of its own children; `item` itself is not in the list.
QList<QQuickItem *> discendenti(QQuickItem *item) {
    QList<QQuickItem *> out;
    for (QQuickItem *child : item->childItems())
        out << child << discendenti(child);
    return out;
}

} // namespace

SceltaFile::SceltaFile(QObject *dialog) : QObject(dialog), m_dialog(dialog) {
    // The dialog is known only as a QObject, so its signal is looked up by property name at run
    // time. colora() has to stay a slot, since it is found by its signature as text.
    const QMetaObject *meta = dialog->metaObject();
    const int visible = meta->indexOfProperty("visible");
    if (visible >= 0 && meta->property(visible).hasNotifySignal())
        connect(dialog, meta->property(visible).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("colora()")));
    connect(&Ink::shared(), &Ink::changed, this, &SceltaFile::colora);
}

void SceltaFile::setLeggibile(bool leggibile) {
    if (leggibile == m_leggibile) return;
    m_leggibile = leggibile;
    colora();
    emit leggibileChanged();
}

QObject *SceltaFile::finestra(QObject *dialog) {
    auto *window = qobject_cast<QQuickWindow *>(dialog->property("parentWindow").value<QWindow *>());
    if (!window) return nullptr;
    // Qt Quick's own picker is a popup whose item sits in the window's overlay.
    for (QQuickItem *top : window->contentItem()->childItems()) {
        if (!top->inherits("QQuickOverlay")) continue;
        for (QQuickItem *item : top->childItems())
            if (item->isVisible() && item->parent() && item->parent()->inherits("QQuickFileDialogImpl"))
                return item->parent();
    }
    return nullptr;
}

void SceltaFile::colora() {
    // `visible` also signals as the dialog closes, when there is nothing left to paint.
    if (!m_leggibile || !m_dialog || !m_dialog->property("visible").toBool()) return;
    QObject *popup = finestra(m_dialog);
    auto *contenuto = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!contenuto || !contenuto->parentItem()) return;
    const Ink &ink = Ink::shared();
    // Controls made before a change of appearance keep the palette they inherited then (rows made
    // later inherit the new one), so every control present is given the roles as well as the popup.
    const auto tingi = [&](QObject *control) {
        QQmlProperty(control, QStringLiteral("palette.highlight")).write(ink.controlLight());
        QQmlProperty(control, QStringLiteral("palette.highlightedText")).write(ink.ink());
    };
    tingi(popup);
    // The walk starts at the content's parent, so that controls lying beside the content are
    // reached too.
    for (QQuickItem *item : discendenti(contenuto->parentItem())) {
        if (item->inherits("QQuickControl")) tingi(item);
        if (item->inherits("QQuickFolderBreadcrumbBar"))
            if (auto *fondo = item->property("background").value<QQuickItem *>())
                fondo->setProperty("color", ink.controlBase());
    }
}
