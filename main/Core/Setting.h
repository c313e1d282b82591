#pragma once
// One user-defaults key for views: `value` follows the stored value (undefined when absent) and redraws
// its readers whenever the key changes, from here or from anywhere else.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Setting : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit Setting(QObject *parent = nullptr);

    const QString &key() const { return m_key; }
    void setKey(const QString &key);
    QVariant value() const;
    void setValue(const QVariant &value);

signals:
    void keyChanged();
    void valueChanged();

private:
    QString m_key;
};
