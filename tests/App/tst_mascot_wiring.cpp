// The application passes what happens in the chat on to the mascot: arrivals, feelings and notices read
// from the real event stream, and the moods of a rating, reach the mascot bridge as calls of its page.
#include "App/LumettoApp.h"
#include "Buddy/Buddy.h"
#include "Chat/Chat.h"
#include "FakeServer.h"
#include "TestSupport.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace TestSupport;

class TstMascotWiring : public QObject {
    Q_OBJECT

    FakeServer server;

private slots:
    void initTestCase() { qputenv("LUMETTO_SERVER", server.base().toUtf8()); }

    void chatReachesTheMascot() {
        LumettoApp::shared();
        Chat &chat = Chat::shared();
        const Buddy &buddy = Buddy::shared();
        QVERIFY(!buddy.pronto()); // no page yet: the calls wait in its queue, where the test reads them
        const qsizetype before = buddy.coda().size();
        QVERIFY(openListening(chat, server));

        server.push(
            R"(data: {"t":"item","item":{"at":2,"from":"ai","ev":{"type":"bubble","text":"hi","corpo":"nod"}}})"
            "\n"
            R"(data: {"t":"feel","s":{"gioia":1}})"
            "\n"
            R"(data: {"t":"notice","text":"slow down"})"
            "\n");
        QTRY_COMPARE(chat.rows().size(), 2);
        server.setDefault("POST", "/api/feedback", {});
        QCoro::waitFor(chat.rate(chat.items().first(), -1));

        QCOMPARE(buddy.coda().mid(before),
                 (QStringList{R"(lb.arrivato("nod", "bubble"))", R"(lb.feel({"gioia":1}))",
                              R"(lb.mood("sleepy", 5000))", R"(lb.mood("deluso", 1400))"}));
    }
};

QTEST_MAIN(TstMascotWiring)
#include "tst_mascot_wiring.moc"
