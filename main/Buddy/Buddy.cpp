#include "Buddy/Buddy.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>

Buddy &Buddy::shared() {
    static Buddy *instance = new Buddy;
    return *instance;
}

QString Buddy::q(const QString &text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.sliced(1, json.size() - 2));
}

void Buddy::js(const QString &code, bool accoda) {
    if (m_pronto) {
        // The page arrives with the web view; until then nothing becomes ready.
        return;
    }
    if (accoda) m_coda.append(code);
}

void Buddy::stato(const QString &word) { js("lb.stato(" + q(word) + ")"); }

void Buddy::mood(const QString &name, qint64 ms) { js("lb.mood(" + q(name) + ", " + QString::number(ms) + ")"); }

void Buddy::sfondo(bool deep, bool notte) {
    js("lb.sfondo(" + q(QString(deep ? "deep" : "sky") + (notte ? "-notte" : "")) + ")");
}

void Buddy::feel(const QJsonValue &value) {
    QByteArray json;
    if (value.isObject()) json = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray()) json = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else return;
    js("lb.feel(" + QString::fromUtf8(json) + ")");
}

void Buddy::arrivato(const std::optional<QString> &corpo, const QString &tipo) {
    js("lb.arrivato(" + (corpo ? q(*corpo) : QStringLiteral("null")) + ", " + q(tipo) + ")");
}
