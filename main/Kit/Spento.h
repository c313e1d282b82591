#pragma once
// The one disabled look of every control: `Spento.quando: busy` on a control (or on a row of controls)
// turns it off and dims it as a whole, and gives it back when the condition clears. An item that is off
// gets no hover and no clicks (nor do its children), so the dimmed control shows no hover look either.
// Put it on the outermost item that goes off: a row dims once, not once more for each of its members.
// The opacity is written as the item turns off and on; a binding of the item's own opacity (a pressed
// fade) stays in place and takes over again at its next change.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class Spento : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached: Spento.quando on an item")
    QML_ATTACHED(Spento)

    Q_PROPERTY(bool quando READ quando WRITE setQuando NOTIFY quandoChanged)

public:
    // The opacity of a control that is off: its words still read, but it plainly is not on offer.
    static constexpr double opacita = 0.45;

    explicit Spento(QObject *item);
    static Spento *qmlAttachedProperties(QObject *item) { return new Spento(item); }

    bool quando() const { return m_quando; }
    void setQuando(bool quando);

signals:
    void quandoChanged();

private:
    QPointer<QQuickItem> m_item;
    bool m_quando = false;
};
