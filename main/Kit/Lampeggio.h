#pragma once
// The text cursor blinks for a while after the last key press or click, then stays lit until the next
// one, as GTK's cursor blink time-out does: each blink redraws the whole window, twice a second, for as
// long as a field has the focus.
#include <QObject>
#include <QTimer>

#include <chrono>

class Lampeggio : public QObject {
    Q_OBJECT

public:
    // Watches the application's input from now on; the cursor keeps blinking for `durata` after each key
    // press, click or change of focus.
    explicit Lampeggio(std::chrono::milliseconds durata = std::chrono::seconds(10),
                       QObject *parent = nullptr);
    ~Lampeggio() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void riprendi();

    int m_periodo; // the platform's blink period, in milliseconds
    QTimer m_quiete;
};
