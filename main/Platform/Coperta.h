#pragma once
// Whether a window lies wholly under other windows, as the X server reports it (VisibilityNotify). Only
// an X server without a compositor can tell; elsewhere a window never counts as covered. Whoever animates
// in the window stops while it is covered.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

class Coperta : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Watches `window`, which must already have its native window (QWindow::handle()).
    explicit Coperta(QWindow *window, QObject *parent = nullptr);
    ~Coperta() override;

    bool coperta() const { return m_coperta; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void copertaChanged();

private:
    quint32 m_id = 0; // the X window, 0 when not on X
    bool m_coperta = false;
};
