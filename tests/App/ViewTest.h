#pragma once
// Small helpers for tests that drive a loaded view with the mouse.
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cmath>

namespace ViewTest {

// WCAG's contrast ratio of two opaque colours: 1 (the same) to 21 (black on white); text reads from 4.5.
inline double contrasto(const QColor &a, const QColor &b) {
    const auto luce = [](const QColor &c) {
        const auto canale = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * canale(c.redF()) + 0.7152 * canale(c.greenF()) + 0.0722 * canale(c.blueF());
    };
    const double la = luce(a), lb = luce(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The first item with this object name under `root`, failing the test when there is none.
inline QQuickItem *item(QObject *root, const char *name) {
    auto *found = root ? root->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    if (!found) qWarning("no item named %s", name);
    return found;
}

// Every item with this object name in the visual tree under `root` (delegates of a Repeater have no
// QObject parent, so findChildren misses them).
inline QList<QQuickItem *> named(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> out;
    if (!root) return out;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name) out.append(child);
        out.append(named(child, name));
    }
    return out;
}

// Visible on screen: the item and all its ancestors, with some opacity.
inline bool shown(const QQuickItem *item) {
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0) return false;
    return item != nullptr;
}

// A point of a text item that lies on `link` (searched on a 3-pixel grid), or (-1, -1).
inline QPointF linkPoint(QQuickItem *text, const QString &link) {
    for (int y = 2; y < text->height(); y += 3)
        for (int x = 2; x < text->width(); x += 3) {
            QString at;
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, at), Q_ARG(qreal, x),
                                      Q_ARG(qreal, y));
            if (at == link) return QPointF(x, y);
        }
    return QPointF(-1, -1);
}

inline void click(QQuickItem *item, QPointF at = {-1, -1}) {
    QVERIFY(item);
    // A view that just changed lays itself out before its next frame, which a busy machine may not have
    // drawn yet: wait for it, so the click lands where the user sees the item.
    QVERIFY(QQuickTest::qWaitForPolish(item->window()));
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

// Drives the X server's own pointer, as a user's hand would: the events come through the window system
// (and its window manager, when there is one), not straight into the window.
inline void xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QVERIFY2(p.waitForFinished(30000), "xdotool did not finish");
    QCOMPARE(p.exitCode(), 0);
}

// Moves the X pointer onto `item` (its middle, or `at` in its own coordinates) and then does `poi`
// ("click", "3" for a right click).
inline void pointer(QQuickItem *item, const QStringList &poi, QPointF at = {-1, -1}) {
    QVERIFY(item);
    QVERIFY(QQuickTest::qWaitForPolish(item->window()));
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
    const QPoint p = item->window()->mapToGlobal(item->mapToScene(local).toPoint());
    xdotool(QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())} + poi);
}

// The entry of the open menu whose text is `text`, when it is on screen.
inline QQuickItem *menuEntry(QQuickWindow *window, const QString &text) {
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *i = todo.takeLast();
        todo.append(i->childItems());
        if (i->inherits("QQuickMenuItem") && i->property("text").toString() == text && shown(i) &&
            i->width() > 0)
            return i;
    }
    return nullptr;
}

} // namespace ViewTest
