#pragma once
// A clock the test moves by hand: the notebook's pauses end when the test has advanced past them, or at
// once when their token is cancelled. Every pause asked for is logged.
#include "Aulario/Quaderno.h"
#include "Platform/Await.h"

#include <QList>
#include <QObject>

class Orologio : public QObject {
    Q_OBJECT
public:
    qint64 adesso = 0;
    QList<qint64> pause;

    Quaderno::Dormi dormi() {
        return [this](std::chrono::milliseconds d, QPointer<CancelToken> token) {
            return aspetta(this, d, token);
        };
    }
    void avanza(qint64 ms) {
        adesso += ms;
        emit scattato();
    }

signals:
    void scattato();

private:
    static QCoro::Task<> aspetta(Orologio *o, std::chrono::milliseconds d, QPointer<CancelToken> token) {
        o->pause.append(d.count());
        const qint64 fine = o->adesso + d.count();
        while (o->adesso < fine && token && !token->isCancelled()) {
            AnySignal sveglia;
            sveglia.on(o, &Orologio::scattato).on(token.data(), &CancelToken::cancelled);
            co_await sveglia;
        }
    }
};
