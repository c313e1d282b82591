#pragma once
// The notebook session: which notebook file is open and which workspace screen is shown. The main
// window closes its slide-over sidebar whenever either changes.
#include "Core/Singleton.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

class Quaderno : public QObject, public Singleton<Quaderno> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The open file's name, or undefined.
    Q_PROPERTY(QVariant aperto READ apertoValue WRITE setApertoValue NOTIFY apertoChanged)
    // "benvenuto", "libreria", "lezione", "base", "appunti" or "codice".
    Q_PROPERTY(QString vista READ vista WRITE setVista NOTIFY vistaChanged)

public:
    const std::optional<QString> &aperto() const { return m_aperto; }
    void setAperto(std::optional<QString> name);
    const QString &vista() const { return m_vista; }
    void setVista(const QString &vista);

signals:
    void apertoChanged();
    void vistaChanged();

private:
    friend Singleton<Quaderno>;
    Quaderno() = default;
    QVariant apertoValue() const;
    void setApertoValue(const QVariant &name);

    std::optional<QString> m_aperto;
    QString m_vista = QStringLiteral("benvenuto");
};
