#include "Lezione/Lezione.h"

#include "Core/Address.h"
#include "Core/Defaults.h"
#include "Platform/Await.h"
#include "Platform/Http.h"

#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcessEnvironment>

Lezione::Lezione(QString lab, QObject *parent) : QObject(parent), m_lab(std::move(lab)) {}

QString Lezione::configuredLab() {
    return Address::chain("LUMETTO_LAB", QStringLiteral("lab"), Address::chatServer());
}

Lezione *Lezione::make() { return new Lezione(configuredLab()); }

void Lezione::setAcceso(bool v) {
    if (m_acceso == v) return;
    m_acceso = v;
    emit accesoChanged();
}

// The demo lesson: a readable file holding a JSON object. Anything else leaves the probe to run.
bool Lezione::caricaDemo() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("LUMETTO_GESSO_DEMO"))) return false;
    QFile file(env.value(QStringLiteral("LUMETTO_GESSO_DEMO")));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) return false;

    QList<QJsonObject> elementi;
    const QJsonValue els = doc.object().value(QLatin1String("elementi"));
    if (els.isArray()) {
        for (const QJsonValue &el : els.toArray()) {
            if (!el.isObject()) { // one member that is not an object empties the lesson
                elementi.clear();
                break;
            }
            elementi.append(el.toObject());
        }
    }
    QStringList punta;
    for (const QJsonValue &p : doc.object().value(QLatin1String("punta")).toArray())
        if (p.isString()) punta.append(p.toString());

    m_elementi = std::move(elementi);
    m_punta = std::move(punta);
    m_attesa = QStringLiteral("fine");
    setAcceso(true);
    Defaults::shared().set(QStringLiteral("scheda"), QStringLiteral("lezioni")); // opens on the study tab
    return true;
}

QCoro::Task<> Lezione::controlla() {
    if (caricaDemo()) co_return;

    QPointer<Lezione> self(this);
    // An address that forms no URL fails like an unreachable server: the next attempt follows the pause.
    const QUrl url(m_lab + QStringLiteral("/lezione"));
    while (self && !m_acceso) {
        const Http::Reply reply = co_await Http::get(url, probeTimeout);
        if (!self) co_return;
        if (reply.status) {
            setAcceso(*reply.status == 200);
            if (*reply.status == 404) co_return; // lessons are off for this process
        }
        if (m_acceso) break;
        co_await pauseFor(pausa, nullptr);
    }
}
