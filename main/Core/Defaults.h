#pragma once
// The user defaults: QSettings (~/.config/Lumetto/Lumetto.conf) with typed reads and a change signal.
// A stored value of another type reads as absent. Every write goes through here, so views bound to a
// key redraw when it changes.
#include "Core/Singleton.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <optional>

class Defaults : public QObject, public Singleton<Defaults> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> number(const QString &key) const;

    // For views: the raw value, or undefined when absent.
    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE void set(const QString &key, const QVariant &value);
    Q_INVOKABLE void remove(const QString &key);

signals:
    void changed(const QString &key);

public:
    // Grows with every write, so a reader that keeps a value it derived can tell when to derive it again.
    quint64 writes() const { return m_writes; }

private:
    friend Singleton<Defaults>;
    Defaults();
    mutable QSettings m_settings;
    quint64 m_writes = 0;
};
