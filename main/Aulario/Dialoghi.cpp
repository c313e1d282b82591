/*
 * Puts questions to the user through the one Avviso that Dialoghi holds: each function passes its
 * texts and buttons, suspends, and resumes with the answer.
 */
#include "Aulario/Dialoghi.h"

#include "Core/Finestre.h"
#include "Core/L.h"
#include "Core/QmlModule.h"

#include <QPointer>
#include <QQuickWindow>

Dialoghi::Dialoghi() : m_avviso(L::updOk(), this) {}

Dialoghi *Dialoghi::make() {
    auto *d = new Dialoghi;
    // The dialog window, made when the first dialog shows; from then on it follows the dialogs itself.
    connect(&d->m_avviso, &Avviso::changed, d, [d] {
        // A QPointer goes null if the window is destroyed, so the next dialog makes a new one; a
        // change that leaves no dialog open makes none.
        static QPointer<QQuickWindow> finestra;
        if (!finestra && d->m_avviso.aperto())
            finestra = Finestre::shared().crea(qmlFile("Aulario/DialogoQuaderno.qml"));
    });
    return d;
}

QCoro::Task<std::optional<QString>> chiediNome(QString messaggio, QString info, QString iniziale) {
    QStringList bottoni{L::updOk(), L::qAnnulla()};
    const Avviso::Risposta risposta =
        co_await Dialoghi::shared().avviso()->chiediTesto(messaggio, info, iniziale, bottoni);
    const QString nome = risposta.testo.trimmed();
    // Button 0 is OK, the first in the list above. A name made only of spaces trims to empty and
    // counts as no answer.
    if (risposta.bottone != 0 || nome.isEmpty()) co_return std::nullopt;
    co_return nome;
}

QCoro::Task<> avvisa(QString testo) {
    QStringList soloOk;
    co_await Dialoghi::shared().avviso()->chiedi(testo, QString(), soloOk);
}

QCoro::Task<int> chiediScelta(QString messaggio, QString info, QStringList bottoni) {
    co_return co_await Dialoghi::shared().avviso()->chiedi(messaggio, info, bottoni);
}
