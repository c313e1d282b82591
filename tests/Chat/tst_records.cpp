#include <QTest>
class TstRecords : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
