#pragma once
// What the board's views write with: the chalk hand-lettering font, the bullet, and the dashed frame of a
// piece the board does not know.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Lettere : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString punto READ punto CONSTANT)

public:
    using QObject::QObject;
    Q_INVOKABLE static QFont mano(double size, bool bold);
    static QString punto() { return QStringLiteral("•"); }
};

// A rounded frame of radius 10, stroked 1 point wide inside its edge, dashed 5 on and 4 off.
class Cornice : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor colore READ colore WRITE setColore NOTIFY coloreChanged)

public:
    explicit Cornice(QQuickItem *parent = nullptr) : QQuickPaintedItem(parent) {}
    QColor colore() const { return m_colore; }
    void setColore(const QColor &c);
    void paint(QPainter *painter) override;

signals:
    void coloreChanged();

private:
    QColor m_colore;
};
