#pragma once
// The bridge to the mascot page: turns what happens in the application into calls of the page's script
// object `lb`. Calls made before the page is ready wait in a queue, oldest first; pointer positions are
// dropped instead.
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Buddy : public QObject {
    Q_OBJECT

public:
    static Buddy &shared();

    void stato(const QString &word);
    void mood(const QString &name, qint64 ms);
    void sfondo(bool deep, bool notte = false);
    void feel(const QJsonValue &value);
    void arrivato(const std::optional<QString> &corpo, const QString &tipo);
    // Runs a call text (without the "window.lb && " prefix) once the page is ready; before that it is
    // queued when `accoda` is true and dropped otherwise.
    void js(const QString &code, bool accoda = true);

    // The JSON string literal of a text.
    static QString q(const QString &text);

    bool pronto() const { return m_pronto; }
    // Calls waiting for the page, oldest first.
    const QStringList &coda() const { return m_coda; }
    void clearCoda() { m_coda.clear(); } // for tests

private:
    Buddy() = default;

    bool m_pronto = false;
    QStringList m_coda;
};
