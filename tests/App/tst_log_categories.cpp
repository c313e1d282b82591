// The app's logging categories say nothing by default, not even warnings, and all of them speak once
// the rules enable "lumetto.*".
#include "Aggiorna/Aggiorna.h"
#include "Chat/Chat.h"
#include "Lezione/Lezione.h"
#include "Platform/Http.h"
#include "Schermo/Schermo.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

using Category = const QLoggingCategory &(*)();
// Registers the function pointer with the meta-type system so a test table can hold it; a
// QLoggingCategory itself cannot be copied into a row.
Q_DECLARE_METATYPE(Category)

class TstLogCategories : public QObject {
    Q_OBJECT
private slots:
    void quietUntilEnabled_data() {
        QTest::addColumn<Category>("category");
        QTest::addColumn<QString>("name");
        // The cast gives the cell exactly the column's type, which QTest checks as the row is
        // filled.
        QTest::newRow("http") << Category(&lumettoHttp) << "lumetto.http";
        QTest::newRow("chat stream") << Category(&lumettoChatStream) << "lumetto.chat.stream";
        QTest::newRow("lessons") << Category(&lumettoLezione) << "lumetto.lezione";
        QTest::newRow("screen helper") << Category(&lumettoSchermo) << "lumetto.schermo";
        QTest::newRow("update") << Category(&lumettoAggiorna) << "lumetto.aggiorna";
    }
    void quietUntilEnabled() {
        QFETCH(Category, category);
        QFETCH(QString, name);
        QCOMPARE(QString::fromLatin1(category().categoryName()), name);
        // These checks must come before the rules change below, which also reaches categories that
        // already exist.
        QVERIFY(!category().isDebugEnabled());
        QVERIFY(!category().isInfoEnabled());
        QVERIFY(!category().isWarningEnabled());

        QLoggingCategory::setFilterRules(QStringLiteral("lumetto.*=true"));
        // A failed QVERIFY returns at once, so the guard clears the rules on that path too;
        // otherwise the next row would start with its category enabled.
        const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QVERIFY(category().isDebugEnabled());
        QVERIFY(category().isWarningEnabled());
    }
};

QTEST_GUILESS_MAIN(TstLogCategories)
#include "tst_log_categories.moc"
