#include "Core/Defaults.h"

#include <QJSEngine>

Defaults::Defaults() : m_settings(QSettings::NativeFormat, QSettings::UserScope, "Lumetto", "Lumetto") {}

// Values written by this process keep their type; values read back from the file are text, so text
// that spells a value of the asked type counts as that type.

std::optional<QString> Defaults::string(const QString &key) const {
    const QVariant v = m_settings.value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<bool> Defaults::boolean(const QString &key) const {
    const QVariant v = m_settings.value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        if (v.toString() == u"true") return true;
        if (v.toString() == u"false") return false;
    }
    return std::nullopt;
}

std::optional<qint64> Defaults::integer(const QString &key) const {
    const QVariant v = m_settings.value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> Defaults::number(const QString &key) const {
    const QVariant v = m_settings.value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double n = v.toString().toDouble(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QVariant Defaults::value(const QString &key) const { return m_settings.value(key); }

// QVariant's own == converts between types (text "1" equals the number 1, true equals 1), so a write of
// another type would be dropped and read back as absent. Only text read back from the file may stand
// for the typed value it spells.
namespace {
bool sameValue(const QVariant &stored, const QVariant &value) {
    if (stored.typeId() == value.typeId()) return stored == value;
    return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
}
} // namespace

void Defaults::set(const QString &key, const QVariant &value) {
    if (m_settings.contains(key) && sameValue(m_settings.value(key), value)) return;
    m_settings.setValue(key, value);
    ++m_writes;
    emit changed(key);
}

void Defaults::remove(const QString &key) {
    if (!m_settings.contains(key)) return;
    m_settings.remove(key);
    ++m_writes;
    emit changed(key);
}
