// What the panel decides: the field and the send button, where a text goes and when the field lets go of
// it, a failed chat send, the chips under the last entry and the close button's tooltip.
#include "../Schermo/Finti.h"

#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/L.h"
#include "FakeServer.h"
#include "Impostazioni/Scorciatoia.h"
#include "Pannello/Pannello.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QByteArray answer = R"({"id":"t1","bolle":["ok"],"passo":1,"fine":false,"segni":[]})";
const QByteArray last = R"({"id":"t1","bolle":["finito"],"passo":2,"fine":true,"segni":[]})";

FakeServer::Reply json(const QByteArray &body, int delayMs = 0) {
    return FakeServer::Reply{200, body, "application/json", delayMs};
}

struct Scena {
    FakeServer fake;
    Chat chat{fake.base()};
    Banco banco{fake.base()};
    std::unique_ptr<Pannello> p;

    Scena() {
        p = std::make_unique<Pannello>(chat, *banco.schermo, &QDateTime::currentMSecsSinceEpoch);
        banco.schermo->apri();
    }
    Schermo &schermo() { return *banco.schermo; }
};

} // namespace

class TstPannello : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qunsetenv("LUMETTO_SCHERMO");
        Defaults::shared().set("lingua", "en");
    }

    void placeholderAndTooltip() {
        QCOMPARE(L::pannelloCampo(), "ask anything, or what you want to do on your computer");
        Scena s;
        QVERIFY(s.p->suggerimento().startsWith("close (esc or "));
        QVERIFY(s.p->suggerimento().endsWith(Scorciatoia::shared().testo() + ")"));
        Defaults::shared().set("lingua", "it");
        QCOMPARE(L::pannelloCampo(), "chiedi qualcosa, o cosa vuoi fare sul computer");
        QVERIFY(s.p->suggerimento().startsWith("chiudi (esc o "));
        Defaults::shared().set("lingua", "en");
    }

    // Right after an opening with nothing new, the panel is the input bar alone.
    void emptyAtOpening() {
        Scena s;
        QVERIFY(!s.p->threadVisibile());
        QVERIFY(s.p->attivo());
        QVERIFY(s.p->domande().isEmpty());
        QVERIFY(!s.p->chipSessione());
    }

    // A step takes the field's text; while it runs the field and the send button refuse, and the text
    // typed meanwhile stays.
    void aStepTakesTheText() {
        Scena s;
        s.fake.setDefault("POST", "/api/smista", json(R"({"schermo":true})"));
        s.fake.setDefault("POST", Schermo::stepPath, json(answer, 400));
        s.p->setTesto(QStringLiteral(" come si cambia lo sfondo "));
        s.p->startManda();
        QTRY_VERIFY(s.schermo().occupato());
        QCOMPARE(s.p->testo(), QString());
        QVERIFY(!s.p->attivo());
        QVERIFY(s.p->puntini());
        s.p->setTesto(QStringLiteral("next thing"));
        s.p->startManda(); // refused like the field
        QTest::qWait(50);
        QCOMPARE(s.p->testo(), "next thing");
        QTRY_VERIFY(!s.schermo().occupato());
        QCOMPARE(s.fake.count(Schermo::stepPath), 1);
        QCOMPARE(s.fake.count("/api/smista"), 1);
        QCOMPARE(s.p->testo(), "next thing");
    }

    // A refused step and a blank text leave the field as it was; a chip's text never touches it.
    void refusedAndChipsKeepTheField() {
        Scena s;
        s.fake.setDefault("POST", "/api/smista", json(R"({"schermo":true})"));
        s.fake.setDefault("POST", Schermo::stepPath, json(answer));
        s.p->setTesto(QStringLiteral(" \n "));
        s.p->startManda();
        QCOMPARE(s.p->testo(), " \n ");

        s.p->setTesto(QStringLiteral("dove trovo il wi-fi"));
        s.schermo().chiudi(); // a step needs the panel open
        s.p->startManda();
        QTRY_COMPARE(s.fake.count("/api/smista"), 1);
        QTRY_VERIFY(!s.p->smisto());
        QTest::qWait(50);
        QCOMPARE(s.p->testo(), "dove trovo il wi-fi");

        s.schermo().apri();
        s.p->scegli(QStringLiteral("come apro le impostazioni"));
        QTRY_VERIFY(!s.schermo().voci().isEmpty());
        QCOMPARE(s.schermo().voci().first().testo, "come apro le impostazioni");
        QCOMPARE(s.p->testo(), "dove trovo il wi-fi");
    }

    // A text for the chat leaves the field at once; the message neither answers the main window's reply
    // target nor touches its draft. A failed send shows its notice here too and gives the text back.
    void chatSendAndItsFailure() {
        Scena s;
        s.fake.setDefault("POST", "/api/smista", json(R"({"schermo":false})"));
        s.fake.queue("POST", "/api/send", json(R"({"code":"slow"})", 300));
        s.fake.queue("POST", "/api/send", json(R"({"left":5})"));
        Item target;
        target.at = 42;
        target.from = QStringLiteral("ai");
        target.ev = Ev{QStringLiteral("bubble"), QStringLiteral("earlier"), std::nullopt, std::nullopt};
        s.chat.setReplyTo(target);
        s.chat.setRipristino(QStringLiteral("the main window's draft"));

        s.p->setTesto(QStringLiteral("what is a prime number?"));
        s.p->startManda();
        QTRY_COMPARE(s.p->testo(), QString()); // taken
        QTRY_VERIFY(s.fake.waitFor("/api/send", 1));
        QTRY_COMPARE(s.p->testo(), "what is a prime number?"); // given back
        const QString notice = L::notice()["slow"];
        bool inThread = false;
        for (const Row &r : s.chat.rows())
            inThread = inThread || (r.asNotice() && r.asNotice()->text == notice);
        QVERIFY(inThread);
        QCOMPARE(s.p->voci()->voci().last().tipo, Cronologia::Tipo::Avviso);
        QCOMPARE(s.p->voci()->voci().last().testo, notice);
        QVERIFY(s.p->voci()
                    ->data(s.p->voci()->index(s.p->voci()->rowCount() - 1), Cronologia::AvvisoRole)
                    .toBool());
        QCOMPARE(s.chat.ripristino(), std::optional<QString>("the main window's draft"));
        QVERIFY(s.chat.replyTo());
        QCOMPARE(s.chat.replyTo()->at, 42);
        QVERIFY(
            !QJsonDocument::fromJson(s.fake.requests("/api/send").first().body).object().contains("reply"));

        // Sent again, it goes through: no new notice, the field stays empty.
        s.p->startManda();
        QTRY_VERIFY(s.fake.waitFor("/api/send", 2));
        QTRY_COMPARE(s.chat.left(), std::optional<qint64>(5));
        QCOMPARE(s.p->testo(), QString());
        QCOMPARE(s.p->voci()->voci().last().tipo, Cronologia::Tipo::Chat);
    }

    // A failure while the user has typed something new keeps the new text.
    void failureDoesNotOverwriteNewText() {
        Scena s;
        s.fake.setDefault("POST", "/api/smista", json(R"({"schermo":false})"));
        s.fake.queue("POST", "/api/send", json(R"({"code":"tired"})", 300));
        s.p->setTesto(QStringLiteral("first"));
        s.p->startManda();
        QTRY_COMPARE(s.p->testo(), QString());
        s.p->setTesto(QStringLiteral("second"));
        QTRY_COMPARE(s.p->voci()->voci().last().tipo, Cronologia::Tipo::Avviso);
        QCOMPARE(s.p->testo(), "second");
    }

    void noMessagesLeft() {
        Scena s;
        QVERIFY(s.p->attivo()); // no count reported
        s.fake.queue("POST", "/api/send", json(R"({"left":0})"));
        QCoro::waitFor(s.chat.say(QStringLiteral("x")));
        QCOMPARE(s.chat.left(), std::optional<qint64>(0));
        QVERIFY(!s.p->attivo());
        s.p->setTesto(QStringLiteral("one more"));
        s.p->startManda();
        QTest::qWait(50);
        QCOMPARE(s.fake.count("/api/smista"), 0);
        QCOMPARE(s.p->testo(), "one more");
    }

    // The question's chips show while it is the last entry; any newer entry takes them away.
    void questionChips() {
        Scena s;
        s.fake.setDefault("POST", Schermo::stepPath, json(answer));
        QTest::qWait(2);
        Item q;
        q.at = 5;
        q.from = QStringLiteral("ai");
        q.ev =
            Ev{QStringLiteral("question"), QStringLiteral("Which one?"), std::nullopt, QStringList{"A", "B"}};
        s.chat.rowModel()->append(Row::item(q));
        QCOMPARE(s.p->domande(), (QStringList{"A", "B"}));
        QVERIFY(s.p->threadVisibile());
        QTest::qWait(2);
        QVERIFY(s.schermo().passo(QStringLiteral("my own bubble")));
        QVERIFY(s.p->domande().isEmpty());

        Item bubble = q;
        bubble.at = 6;
        bubble.ev.type = QStringLiteral("bubble");
        s.chat.rowModel()->append(Row::item(bubble));
        QVERIFY(s.p->domande().isEmpty()); // replies on a plain bubble are no question
    }

    // The session chips: under the helper's answer while a guided task runs, refusing during a step.
    void sessionChips() {
        Scena s;
        s.fake.queue("POST", Schermo::stepPath, json(answer));
        s.fake.queue("POST", Schermo::stepPath, json(last, 400));
        QVERIFY(s.schermo().passo(QStringLiteral("inizio")));
        QVERIFY(!s.p->chipSessione()); // the user's own bubble is last
        QTRY_VERIFY(s.p->chipSessione());
        QVERIFY(s.p->chipSessioneAttivi());
        s.p->fatto();
        QVERIFY(s.schermo().occupato());
        QCOMPARE(s.schermo().voci().last().testo, "fatto");
        QVERIFY(!s.p->chipSessione());
        QTRY_VERIFY(!s.schermo().occupato());
        QCOMPARE(s.schermo().voci().last().testo, "finito");
        QVERIFY(!s.schermo().sessione());
        QVERIFY(!s.p->chipSessione()); // the task is over
    }

    // A lesson hands a request over: the panel opens on a fresh guided task.
    void chiediStartsAFreshTask() {
        Scena s;
        s.fake.setDefault("POST", Schermo::stepPath, json(answer));
        QVERIFY(s.schermo().passo(QStringLiteral("inizio")));
        QTRY_COMPARE(s.schermo().sessione(), std::optional<QString>("t1"));
        s.schermo().chiudi();
        s.schermo().chiedi(QStringLiteral("come apro le impostazioni"));
        QVERIFY(s.schermo().aperto());
        QVERIFY(s.schermo().occupato());
        QVERIFY(s.fake.waitFor(Schermo::stepPath, 2));
        const QJsonObject body =
            QJsonDocument::fromJson(s.fake.requests(Schermo::stepPath).at(1).body).object();
        QCOMPARE(body["testo"].toString(), "come apro le impostazioni");
        QVERIFY(!body.contains("id"));
        QTRY_VERIFY(!s.schermo().occupato());
    }

    void sessionChipsDisabledDuringAStep() {
        Scena s;
        s.fake.queue("POST", Schermo::stepPath, json(answer));
        s.fake.setDefault("POST", "/api/smista", json(R"({"schermo":true})"));
        s.fake.queue("POST", Schermo::stepPath, json(answer, 400));
        QVERIFY(s.schermo().passo(QStringLiteral("inizio")));
        QTRY_VERIFY(s.p->chipSessioneAttivi());
        // Another step from elsewhere (the automatic "fatto") while the chips show.
        s.schermo().cliccato(QPointF(-1000, -1000)); // a miss does nothing
        QVERIFY(s.p->chipSessioneAttivi());
        s.p->nonLoTrovo();
        QVERIFY(s.schermo().occupato());
        QCOMPARE(s.schermo().voci().last().testo, "non lo trovo, dimmi meglio dov'è");
        s.p->nuova(); // refused while the step runs
        QCOMPARE(s.schermo().sessione(), std::optional<QString>("t1"));
        QTRY_VERIFY(s.p->chipSessioneAttivi());
        s.p->nuova();
        QVERIFY(!s.schermo().sessione());
        QVERIFY(!s.p->chipSessione());
    }
};

QTEST_MAIN(TstPannello)
#include "tst_pannello.moc"
