#include "Aulario/Quaderno.h"

#include <QJSEngine>

void Quaderno::setAperto(std::optional<QString> name) {
    if (m_aperto == name) return;
    m_aperto = std::move(name);
    emit apertoChanged();
}

void Quaderno::setVista(const QString &vista) {
    if (m_vista == vista) return;
    m_vista = vista;
    emit vistaChanged();
}

QVariant Quaderno::apertoValue() const { return m_aperto ? QVariant(*m_aperto) : QVariant(); }

void Quaderno::setApertoValue(const QVariant &name) {
    setAperto(name.typeId() == QMetaType::QString ? std::optional(name.toString()) : std::nullopt);
}
