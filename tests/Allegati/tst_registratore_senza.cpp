// Recording where it cannot work, each run in its own environment: no sound server (so no input
// device), or no AAC encoder in the media stack. Every click gives one notice and records nothing.
#include "Allegati/Registratore.h"
#include "Chat/Chat.h"
#include "Core/Defaults.h"
#include "Core/L.h"

#include <QSignalSpy>
#include <QTest>

class TstRegistratoreSenza : public QObject {
    Q_OBJECT

private slots:
    void oneNoticePerClick() {
        Defaults::shared().set("lingua", "en");
        const bool noEncoder = qEnvironmentVariableIsSet("GST_PLUGIN_SYSTEM_PATH_1_0");
        QCOMPARE(Registratore::aac(), !noEncoder);
        const QString notice = noEncoder ? L::noAac() : L::cantHear();

        Chat chat(QStringLiteral("http://127.0.0.1:9"));
        Registratore rec(chat);
        QSignalSpy changed(&rec, &Registratore::changed);
        for (int click = 1; click <= 2; ++click) {
            rec.avvia();
            // A recorder error would come after the start: give it the time it takes to report.
            QTest::qWait(500);
            QCOMPARE(chat.rows().size(), click);
            QCOMPARE(chat.rows().last().asNotice()->text, notice);
            QVERIFY(!rec.on());
            QVERIFY(!rec.inAvvio());
        }
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_MAIN(TstRegistratoreSenza)
#include "tst_registratore_senza.moc"
