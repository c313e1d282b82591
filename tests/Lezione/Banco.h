#pragma once
// A lesson session for tests: on a given server, with pauses that are recorded instead of waited for,
// and a log of what the student would see change, in order.
#include "Lezione/Lezione.h"
#include "ModelCheck.h"

#include <QJsonDocument>
#include <QMetaEnum>
#include <QStringList>
#include <QTest>

#include <memory>

// A waiting state as the log writes it: its name in lower case ("avanti").
inline QString parola(Lezione::Attesa a) {
    return QString::fromLatin1(QMetaEnum::fromType<Lezione::Attesa>().valueToKey(int(a))).toLower();
}

struct Banco {
    std::unique_ptr<Lezione> lezione;
    QStringList eventi;                   // "riga v:text", "vignette N", "attesa X", "pausa MS", "schermo X"
    QList<qint64> pause;                  // every pause asked for, in milliseconds
    QStringList stampate;                 // the check lines
    int aggiornamenti = 0;                // notebook refreshes
    QList<std::optional<QString>> aperti; // the notebook's open file as the lesson set it

    explicit Banco(const QString &lab) : lezione(std::make_unique<Lezione>(lab)) {
        Lezione *l = lezione.get();
        checkModel(l->bolle());
        checkModel(l->tavola());
        l->setDormi([this](std::chrono::milliseconds ms) -> QCoro::Task<> {
            pause.append(ms.count());
            eventi.append(QStringLiteral("pausa %1").arg(ms.count()));
            co_return;
        });
        l->setStampa([this](const QString &riga) { stampate.append(riga); });
        QObject::connect(l->bolle(), &QAbstractItemModel::rowsInserted, l,
                         [this, l](auto, int primo, int ultimo) {
                             for (int i = primo; i <= ultimo; ++i) {
                                 const Battuta &b = l->battute()[i];
                                 eventi.append(QStringLiteral("riga %1:%2").arg(b.chi, b.testo));
                             }
                         });
        QObject::connect(l, &Lezione::vignetteChanged, l, [this, l] {
            eventi.append(QStringLiteral("vignette %1").arg(l->vignette().size()));
        });
        QObject::connect(l, &Lezione::attesaChanged, l,
                         [this, l] { eventi.append(QStringLiteral("attesa ") + parola(l->attesa())); });
        QObject::connect(l, &Lezione::schermo, l,
                         [this](const QString &s) { eventi.append(QStringLiteral("schermo ") + s); });
        Taccuino t;
        t.aggiorna = [this]() -> QCoro::Task<> {
            ++aggiornamenti;
            co_return;
        };
        t.apri = [this](std::optional<QString> nome) { aperti.append(nome); };
        l->setTaccuino(t);
    }
    Lezione &operator*() { return *lezione; }
    Lezione *operator->() { return lezione.get(); }

    // The texts of the conversation, each as "chi:testo".
    QStringList righe() const {
        QStringList out;
        for (const Battuta &b : lezione->battute())
            out.append(b.chi + u':' + b.testo);
        return out;
    }
};

// A panel opener (without an id when `id` is empty), a text element.
inline QJsonObject pannello(const QString &id) {
    QJsonObject o{{"tipo", "vignetta"}, {"titolo", "Il triangolo"}};
    if (!id.isEmpty()) o.insert("id", id);
    return o;
}
inline QJsonObject testo(const QString &t) { return QJsonObject{{"tipo", "testo"}, {"text", t}}; }

// A renderer that draws nothing but always succeeds: a white picture of the asked width.
inline QImage bianca(const std::vector<Vignetta> &, double larghezza, double,
                     std::optional<std::vector<Linea>>) {
    QImage i(int(larghezza), 40, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

inline QByteArray json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
inline QJsonObject oggetto(const QByteArray &b) { return QJsonDocument::fromJson(b).object(); }
