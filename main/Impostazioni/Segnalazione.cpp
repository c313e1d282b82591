/*
 * Holds the state of a bug report form and sends it. The setters return early on an unchanged
 * value, so a change signal means a real change and bindings cannot loop. `invia` drives the rest:
 * it raises the sending flag, builds the body, awaits the post and shows the outcome, lowering the
 * flag last.
 */
#include "Impostazioni/Segnalazione.h"

#include "Core/Address.h"
#include "Core/L.h"
#include "Impostazioni/Impostazioni.h"
#include "Platform/Http.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickWindow>
#include <QSysInfo>

Segnalazione::Segnalazione(QObject *parent) : QObject(parent) {
    // `puoMandare` is computed from the text and the sending flag and has no setter, so its signal
    // is chained to theirs; without this a bound Send button would keep its old state.
    connect(this, &Segnalazione::testoChanged, this, &Segnalazione::puoMandareChanged);
    connect(this, &Segnalazione::mandaChanged, this, &Segnalazione::puoMandareChanged);
}

void Segnalazione::setTesto(const QString &testo) {
    if (testo == m_testo) return;
    m_testo = testo;
    emit testoChanged();
}

void Segnalazione::setFoto(bool foto) {
    if (foto == m_foto) return;
    m_foto = foto;
    emit fotoChanged();
}

void Segnalazione::setStato(const QString &stato) {
    if (stato == m_stato) return;
    m_stato = stato;
    emit statoChanged();
}

void Segnalazione::setManda(bool manda) {
    if (manda == m_manda) return;
    m_manda = manda;
    emit mandaChanged();
}

QString Segnalazione::sistema() {
    return QSysInfo::prettyProductName() + QStringLiteral("; Linux ") + QSysInfo::kernelVersion();
}

QJsonObject Segnalazione::corpo(const QString &testo, const std::optional<QString> &immagine) {
    QJsonObject body{{"testo", testo},
                     {"app", QStringLiteral("Lumetto Linux")},
                     {"versione", QStringLiteral(LUMETTO_VERSION)},
                     {"sistema", sistema()},
                     {"lingua", L::it() ? QStringLiteral("it") : QStringLiteral("en")}};
    if (immagine) body.insert("immagine", *immagine);
    return body;
}

std::optional<QString> Segnalazione::fotoFinestra() {
    const QWindow *impostazioni = Impostazioni::shared().finestra();
    // The first window that fits ends the search: if its grab or its JPEG encoding fails, no other
    // window is tried. A width of exactly 500 does not count.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        // A window that can be a main window: a plain, framed one (not a popup, tool or frameless
        // overlay like the onboarding), and not the settings window.
        if (!quick || !quick->isVisible() || quick->type() != Qt::Window ||
            quick->flags().testFlag(Qt::FramelessWindowHint) || quick == impostazioni ||
            quick->width() <= 500)
            continue;
        const QImage picture = quick->grabWindow();
        if (picture.isNull()) return std::nullopt;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "JPEG", 70) || jpeg.isEmpty()) return std::nullopt;
        return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
    }
    return std::nullopt;
}

void Segnalazione::startInvia() { invia(); }

QCoro::Task<> Segnalazione::invia() {
    // Nothing suspends between this test and raising the flag, so a second call during a send
    // leaves without touching the form.
    if (m_manda) co_return;
    setManda(true);
    setStato(L::sending());
    // Built before the first suspension, so the report holds the text and the picture as they were
    // when sending began.
    const QByteArray body =
        QJsonDocument(corpo(m_testo, m_foto ? fotoFinestra() : std::nullopt)).toJson(QJsonDocument::Compact);
    const QUrl url(m_server.value_or(Address::chatServer()) + QStringLiteral("/api/bug"));
    const std::chrono::milliseconds attesa = m_attesa;
    // The form can be destroyed while the reply is awaited; no member may be touched after the
    // `co_await` until this pointer has been tested.
    QPointer<Segnalazione> self(this);
    Http::Reply reply;
    if (url.isValid() && !url.isRelative()) reply = co_await Http::postJson(url, body, attesa);
    if (!self) co_return;
    if (reply.status == 200) {
        setStato(L::bugThanks());
        setTesto(QString());
    } else {
        setStato(L::bugFailed());
    }
    // Comes after the status and the text, so whoever reacts to the flag finds the outcome already
    // in place.
    setManda(false);
}
