#pragma once
// Records a new global shortcut in the settings window. While recording, an event filter on the window
// swallows every key (nothing reaches a control, no shortcut of the window fires): Esc stops, any other
// key goes to Scorciatoia::cambia, and an accepted one stops. The current combination is let go while
// recording, so that pressing it records it instead of running it. Choosing another tab or hiding the
// window stops recording.
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class RegistraTasti : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool registrando READ registrando NOTIFY registrandoChanged)
    // The window whose keys are recorded.
    Q_PROPERTY(QQuickWindow *finestra READ finestra WRITE setFinestra NOTIFY finestraChanged)

public:
    explicit RegistraTasti(QObject *parent = nullptr);
    ~RegistraTasti() override;

    bool registrando() const { return m_registrando; }
    QQuickWindow *finestra() const { return m_finestra; }
    void setFinestra(QQuickWindow *finestra);

    // Starts recording.
    Q_INVOKABLE void registra();
    // Stops recording; harmless when not recording.
    Q_INVOKABLE void ferma();
    // The shortcut button: stops when recording, else starts.
    Q_INVOKABLE void alterna();

signals:
    void registrandoChanged();
    void finestraChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_finestra;
    bool m_registrando = false;
};
