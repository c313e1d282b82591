#pragma once
// The onboarding card's course: three pages (0, 1, then 2 for any larger value), the main button that
// goes to the next page and on the last one starts the exit, Skip on the first two, and Esc, which ends at
// once. The exit plays for 0.85 s, then `fine` is emitted; the window takes it away and stores
// "benvenuto-visto".
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class BenvenutoStato : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int pagina READ pagina NOTIFY paginaChanged)
    // The main button's text: "Next" on the first two pages, "Let's start" on the last.
    Q_PROPERTY(QString bottone READ bottone NOTIFY paginaChanged)
    // Skip is offered on the first two pages.
    Q_PROPERTY(bool salta READ salta NOTIFY paginaChanged)
    // The page dots: true for the current page's.
    Q_PROPERTY(QVariantList punti READ punti NOTIFY paginaChanged)
    // The exit animation is playing.
    Q_PROPERTY(bool uscendo READ uscendo NOTIFY uscendoChanged)
    // Page two's sentence: the opening, the shortcut's text, the rest.
    Q_PROPERTY(QString testoAiuto READ testoAiuto NOTIFY testoAiutoChanged)

public:
    // How long the exit plays before `fine`.
    static constexpr int uscitaMs = 850;

    explicit BenvenutoStato(QObject *parent = nullptr);

    int pagina() const { return m_pagina; }
    QString bottone() const;
    bool salta() const { return m_pagina <= 1; }
    QVariantList punti() const;
    bool uscendo() const { return m_uscendo; }
    QString testoAiuto() const;

    // The main button (and Return): the next page, or on the last page the exit.
    Q_INVOKABLE void avanti();
    // Skip, or the main button on the last page: plays the exit, then `fine`. A second press schedules
    // another `fine`.
    Q_INVOKABLE void chiudi();
    // Esc: `fine` at once.
    Q_INVOKABLE void esci();

signals:
    void paginaChanged();
    void uscendoChanged();
    void testoAiutoChanged();
    void fine();

private:
    int m_pagina = 0;
    bool m_uscendo = false;
};
