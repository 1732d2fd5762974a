// The import's reading thread: every row in its order, a failure in its place, a stop that ends
// the reading.

#include "import/LegacySource.h"
#include "import/ReadAhead.h"

#include <QtTest/QTest>

#include <atomic>

class tst_ReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void everyRowComesInItsOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("a batch") << int(ReadAhead::kRowsPerBatch);
        QTest::newRow("more than the batches ahead") << int(ReadAhead::kRowsPerBatch * (ReadAhead::kBatchesAhead + 3) + 7);
    }

    void everyRowComesInItsOrder()
    {
        QFETCH(int, rows);
        int read = 0;
        ReadAhead reader([&read, rows](ReadAhead::Row& row) {
            if (read == rows)
                return false;
            ++read;
            row.values = {read, QStringLiteral("row %1").arg(read)};
            row.included = read % 3 != 0;
            if (read % 5 == 0)
                row.messages.append(QStringLiteral("message %1").arg(read));
            return true;
        });
        int taken = 0;
        while (const ReadAhead::Row* row = reader.next()) {
            ++taken;
            QCOMPARE(row->values.value(0).toInt(), taken);
            QCOMPARE(row->values.value(1).toString(), QStringLiteral("row %1").arg(taken));
            QCOMPARE(row->included, taken % 3 != 0);
            QCOMPARE(row->messages, taken % 5 == 0 ? QStringList{QStringLiteral("message %1").arg(taken)} : QStringList());
        }
        QCOMPARE(taken, rows);
        QVERIFY(!reader.next()); // and stays at the end
    }

    // A page that cannot be read fails the step where it is: after the rows before it.
    void aFailureComesAfterTheRowsBeforeIt()
    {
        const int before = int(ReadAhead::kRowsPerBatch) + 3;
        int read = 0;
        ReadAhead reader([&read, before](ReadAhead::Row& row) {
            if (read == before)
                throw SourceError(QStringLiteral("الجدول Edit في ملف البيانات القديم تالف"));
            row.values = {++read};
            return true;
        });
        int taken = 0;
        try {
            while (const ReadAhead::Row* row = reader.next()) {
                QCOMPARE(row->values.value(0).toInt(), taken + 1);
                ++taken;
            }
            QFAIL("the failure was not passed on");
        } catch (const SourceError& error) {
            QCOMPARE(error.text(), QStringLiteral("الجدول Edit في ملف البيانات القديم تالف"));
        }
        QCOMPARE(taken, before);
        QVERIFY(!reader.next());
    }

    // A cancel ends the step after a row: the reading stops soon, it does not read the whole table.
    void destroyingStopsTheReading()
    {
        std::atomic<int> read{0};
        {
            ReadAhead reader([&read](ReadAhead::Row& row) {
                row.values = {++read};
                return true; // a table without end
            });
            QVERIFY(reader.next());
        }
        QVERIFY(read.load() <= int(ReadAhead::kRowsPerBatch * (ReadAhead::kBatchesAhead + 2)));
    }
};

QTEST_GUILESS_MAIN(tst_ReadAhead)
#include "tst_readahead.moc"
