#pragma once
// What the study sidebar shows and does: its sections computed from the notebook's lists at every change
// (Recent, Review today, What you know), its rows' actions, and what happens when it comes on screen (the
// notebook refreshed, then the file named by LUMETTO_APRI opened when nothing is open) or goes away. The
// files panel follows the sidebar through the signals `inVista` and `mostraFinder`, which App connects.
#include "Aulario/RecordsQuaderno.h"
#include "Core/Singleton.h"
#include "Platform/Await.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;
class Quaderno;

class LatoAulario : public QObject, public Singleton<LatoAulario> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Rows of {nome, tipo, testo, corrente}; empty: no Recent section.
    Q_PROPERTY(QVariantList recenti READ recenti NOTIFY recentiChanged)
    // Rows of {argomento, testo, domanda}; empty: no Review today section.
    Q_PROPERTY(QVariantList ripassi READ ripassi NOTIFY ripassiChanged)
    // Rows of {id, concetto, larghezza, debole, aiuto}; empty: no What you know section.
    Q_PROPERTY(QVariantList sapere READ sapere NOTIFY sapereChanged)

public:
    // The application's is shared(), on the shared notebook; tests make their own.
    explicit LatoAulario(Quaderno &quaderno, QObject *parent = nullptr);

    static constexpr int maxRecenti = 5, maxDomanda = 8, maxSapere = 12;
    static constexpr double barra = 46, barraMinima = 4;

    struct Riga {
        QString nome, tipo, testo;
        bool corrente = false;
        bool operator==(const Riga &) const = default;
    };
    struct RigaRipasso {
        QString argomento, testo, domanda;
        bool operator==(const RigaRipasso &) const = default;
    };
    struct Sapere {
        QString id, concetto;
        double larghezza = 0; // of the bar's 46 points
        bool debole = false;
        QString aiuto;
        bool operator==(const Sapere &) const = default;
    };
    // The sections, as the sidebar lays them out.
    static QList<Riga> righeRecenti(const QList<FileQ> &file, const std::optional<QString> &aperto);
    static QList<RigaRipasso> righeRipassi(const QList<Concetto> &oggi);
    static QList<Sapere> righeSapere(const QList<Concetto> &tutti);

    QVariantList recenti() const;
    QVariantList ripassi() const;
    QVariantList sapere() const;

    // The sidebar came on screen / went off it.
    Q_INVOKABLE void appare();
    Q_INVOKABLE void scompare();
    // Rows: a file opened, a new file, the files panel back.
    Q_INVOKABLE void apri(const QString &nome);
    Q_INVOKABLE void nuovo(const QString &tipo);
    Q_INVOKABLE void finder() { emit mostraFinder(); }

signals:
    void recentiChanged();
    void ripassiChanged();
    void sapereChanged();
    // The sidebar is on screen (true) or gone (false): the files panel follows it.
    void inVista(bool si);
    // The "Show the files panel" row: the files panel comes back even after the user closed it.
    void mostraFinder();

private:
    friend Singleton<LatoAulario>;
    static LatoAulario *make();
    static QCoro::Task<> allApparire(QPointer<LatoAulario> self, QPointer<CancelToken> token);

    Quaderno &m_q;
    QPointer<CancelToken> m_apparire;
    int m_inVista = 0; // sidebars on screen (the docked one and the slide-over may overlap a moment)
};
