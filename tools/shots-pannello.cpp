// Renders the screen helper to PNG files: the floating panel empty, with an assistant's question and
// its chips, and within a guided task (bubbles, session chips), light and dark; the overlay's marks over
// a stand-in application at a few moments of their animation, blended as under a compositor and cut to
// their strokes as without one. Run under X through scripts/shots-pannello.
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Core/Finestre.h"
#include "FakeServer.h"
#include "Kit/Ink.h"
#include "Scatti.h"
#include "Schermo/Schermo.h"
#include "SchermoDisegno/Disegno.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

const QByteArray answer =
    R"({"id":"t1","bolle":["Click «Save» at the top left, then pick the folder. More at example.com"],"passo":1,)"
    R"("fine":false,"segni":[{"tipo":"evidenzia","x":0.1,"y":0.1,"w":0.12,"h":0.06},)"
    R"({"tipo":"parola","x":0.16,"y":0.22,"testo":"Save"}],"bersaglio":{"x":0.1,"y":0.1,"w":0.12,"h":0.06}})";

Item message(qint64 at, const char *from, const QString &text, const char *type = "bubble",
             std::optional<QStringList> replies = std::nullopt) {
    Item it;
    it.at = at;
    it.from = QString::fromLatin1(from);
    it.ev = Ev{QString::fromLatin1(type), text, std::nullopt, replies};
    return it;
}

// The marks over a plain application window, at time `t` of their animation; `sagomati`: as a desktop
// without a compositor shows them (the overlay cut to its strokes).
QImage segni(double t, bool sagomati) {
    const QSize size(900, 500);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xE9ECEF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 900, 36), QColor(0xD0D5DA));
    p.fillRect(QRect(90, 50, 108, 30), QColor(0xFFFFFF));
    p.drawText(QRect(90, 50, 108, 30), Qt::AlignCenter, QStringLiteral("Save"));
    Segno evidenzia;
    evidenzia.tipo = QStringLiteral("evidenzia");
    evidenzia.x = 0.1;
    evidenzia.y = 0.1;
    evidenzia.w = 0.12;
    evidenzia.h = 0.06;
    Segno parola;
    parola.tipo = QStringLiteral("parola");
    parola.x = 0.16;
    parola.y = 0.24;
    parola.testo = QStringLiteral("Save");
    const QList<Forme::Forma> forme = Forme::forme({evidenzia, parola}, size, &Disegno::misura);
    if (!sagomati) {
        Disegno::dipingi(p, forme, t);
        return image;
    }
    QImage tela(size, QImage::Format_ARGB32_Premultiplied);
    tela.fill(Qt::transparent);
    QPainter q(&tela);
    q.setRenderHint(QPainter::Antialiasing);
    Disegno::dipingi(q, forme, t, true);
    q.end();
    Disegno::ritaglia(tela);
    p.drawImage(0, 0, tela);
    return image;
}

} // namespace

int main(int argc, char *argv[]) {
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    const QDir out = Scatti::cartella(argc, argv);
    int failures = 0;

    for (double t : {0.1, 0.3, 0.8, 1.6, 2.9})
        for (bool sagomati : {false, true}) {
            const QString path =
                out.filePath(QString::fromLatin1(sagomati ? "segni-sagomati-%1.png" : "segni-%1.png").arg(t));
            if (!segni(t, sagomati).save(path)) ++failures;
            qInfo().noquote() << path;
        }

    FakeServer server;
    server.setDefault("GET", "/api/state", {200, "{\"items\": []}"});
    server.setDefault("POST", "/api/smista", {200, R"({"schermo":true})"});
    server.setDefault("POST", Schermo::stepPath, {200, answer});
    qputenv("LUMETTO_SERVER", server.base().toUtf8());
    qunsetenv("LUMETTO_SCHERMO");
    qputenv("LUMETTO_TURNSTILE_HOST", server.base().toUtf8());
    Scatti::impostazioni(true);

    QQmlEngine engine;
    Finestre::shared().usa(engine);
    Schermo &s = Schermo::shared();
    Chat &chat = Chat::shared();
    s.apri();
    Scatti::wait(1500);
    QQuickWindow *panel = s.pannello();
    if (!panel) return 1;

    auto shot = [&](const char *name) {
        Scatti::wait(800);
        if (!Scatti::salva(panel, out, name)) ++failures;
    };
    for (bool scuro : {false, true}) {
        Ink::shared().setScuro(scuro);
        const QByteArray look = scuro ? "-scuro" : "";
        s.chiudi();
        s.apri();
        shot(("pannello-vuoto" + look).constData());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        chat.rowModel()->append(Row::item(message(now, "me", QStringLiteral("what should I study today?"))));
        chat.rowModel()->append(Row::item(message(now + 1, "ai", QStringLiteral("Pick one:"), "question",
                                                  QStringList{"maths", "history", "a bit of both"})));
        shot(("pannello-domanda" + look).constData());
        s.passo(QStringLiteral("how do I save this file?"));
        Scatti::wait(1500);
        shot(("pannello-passo" + look).constData());
        // The human check in the panel (the widget's script is not served here: its box stays empty).
        [](Chat &chat) -> QCoro::Task<> { co_await chat.chiediUmano(); }(chat);
        shot(("pannello-umano" + look).constData());
        chat.humanDone(QVariant());
    }
    return failures == 0 ? 0 : 1;
}
