/*
 * Passes reads and writes of one key straight to Defaults and keeps no copy of the value;
 * valueChanged comes from the changed signal of Defaults or from a new key, not from setValue.
 */
#include "Core/Setting.h"

#include "Core/Defaults.h"

Setting::Setting(QObject *parent) : QObject(parent) {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == m_key) emit valueChanged();
    });
}

void Setting::setKey(const QString &key) {
    if (m_key == key) return;
    m_key = key;
    emit keyChanged();
    emit valueChanged();
}

QVariant Setting::value() const { return m_key.isEmpty() ? QVariant() : Defaults::shared().value(m_key); }

void Setting::setValue(const QVariant &value) {
    if (!m_key.isEmpty()) Defaults::shared().set(m_key, value);
}
