// The panel's thread: entries that arrived since the opening, by local arrival time, the last 40, chat
// messages first at equal times.
#include "../Schermo/Finti.h"

#include "Chat/Chat.h"
#include "FakeServer.h"
#include "ModelCheck.h"
#include "Pannello/Cronologia.h"

#include <QTest>

namespace {

const QByteArray answer = R"({"id":"t1","bolle":["ok"],"passo":1,"fine":false,"segni":[]})";

Item messaggio(qint64 at, const QString &from, const QString &text) {
    Item it;
    it.at = at;
    it.from = from;
    it.ev = Ev{QStringLiteral("bubble"), text, std::nullopt, std::nullopt};
    return it;
}

struct Scena {
    FakeServer fake;
    Chat chat{fake.base()};
    Banco banco{fake.base()};
    qint64 ora = 0; // the frozen clock
    std::unique_ptr<Cronologia> voci;

    Scena() {
        fake.setDefault("POST", Schermo::stepPath, FakeServer::Reply{200, answer, "application/json", 200});
        voci = std::make_unique<Cronologia>(chat, *banco.schermo, [this] { return ora; });
        checkModel(voci.get());
        checkModel(chat.rowModel());
    }
    Schermo &schermo() { return *banco.schermo; }
    void arriva(const Item &it) { chat.rowModel()->append(Row::item(it)); }
    QStringList testi() const {
        QStringList out;
        for (const Cronologia::Voce &v : voci->voci())
            out.append(v.testo);
        return out;
    }
};

} // namespace

class TstCronologia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("LUMETTO_SCHERMO"); }

    // The server's clock does not count: a message stamped long ago by the server that arrives now shows.
    void arrivalDecides() {
        Scena s;
        s.arriva(messaggio(1, "ai", "before any opening"));
        s.schermo().apri();
        const qint64 aperto = s.schermo().apertoDa();
        s.ora = aperto - 1;
        s.arriva(messaggio(2, "ai", "just before"));
        s.ora = aperto;
        s.arriva(messaggio(3, "ai", "at the opening, server time 1970"));
        s.ora = aperto + 1;
        s.arriva(messaggio(aperto + 999999, "ai", "after, server clock ahead"));
        QCOMPARE(s.testi(), (QStringList{"at the opening, server time 1970", "after, server clock ahead"}));
        QCOMPARE(s.voci->voci().first().id, "c3");

        // The next opening empties the thread.
        s.schermo().chiudi();
        QTest::qWait(2);
        s.schermo().apri();
        QTRY_VERIFY(s.schermo().apertoDa() > aperto);
        s.ora = s.schermo().apertoDa() - 1;
        s.arriva(messaggio(4, "ai", "old"));
        QVERIFY(s.testi().isEmpty());
    }

    void keepsTheLast40() {
        Scena s;
        s.schermo().apri();
        s.ora = s.schermo().apertoDa();
        for (int i = 0; i < 45; ++i) {
            ++s.ora;
            s.arriva(messaggio(100 + i, i % 2 ? "me" : "ai", QString::number(i)));
        }
        QCOMPARE(s.voci->rowCount(), Cronologia::massimo);
        QCOMPARE(s.testi().first(), "5");
        QCOMPARE(s.testi().last(), "44");
    }

    // At the same arrival time the chat message comes first, even when the bubble arrived earlier.
    void sameTimeChatFirst() {
        Scena s;
        s.schermo().apri();
        s.ora = s.schermo().apertoDa() + 5;
        QVERIFY(s.schermo().passo(QStringLiteral("my bubble")));
        s.arriva(messaggio(7, "ai", "chat"));
        QCOMPARE(s.testi(), (QStringList{"chat", "my bubble"}));
        QCOMPARE(s.voci->voci().at(1).tipo, Cronologia::Tipo::Schermo);
        QVERIFY(s.voci->data(s.voci->index(1), Cronologia::MiaRole).toBool());
        // The helper's answer arrives later and goes last.
        s.ora += 10;
        QTRY_COMPARE(s.testi().size(), 3);
        QCOMPARE(s.testi().last(), "ok");
        QVERIFY(s.voci->data(s.voci->index(2), Cronologia::OcchioRole).toBool());
    }

    // A named content shows its name; a local echo and the server's copy have their own identities,
    // and the copy keeps the echo's place in time.
    void entries() {
        Scena s;
        s.schermo().apri();
        s.ora = s.schermo().apertoDa() + 1;
        Item doc = messaggio(50, "me", "long extracted text");
        doc.ev.name = QStringLiteral("notes.pdf");
        s.arriva(doc);
        Item echo = messaggio(60, "me", "hello <b>there</b> example.com");
        echo.local = true;
        s.arriva(echo);
        s.ora += 100;
        s.arriva(messaggio(70, "ai", "answer"));
        QCOMPARE(s.voci->voci().at(1).id, "c60l");
        s.ora += 100;
        Item copy = echo;
        copy.local.reset();
        copy.at = 61;
        s.chat.rowModel()->replace(1, Row::item(copy));
        QCOMPARE(s.testi(), (QStringList{"📄 notes.pdf", "hello <b>there</b> example.com", "answer"}));
        QCOMPARE(s.voci->voci().at(1).id, "c61");
        // Text is escaped and its links made clickable.
        const QString html = s.voci->data(s.voci->index(1), Cronologia::TestoRole).toString();
        QVERIFY2(html.contains("&lt;b&gt;") && html.contains("<a href=\"http://example.com\">"),
                 qPrintable(html));
    }
};

QTEST_MAIN(TstCronologia)
#include "tst_cronologia.moc"
