/*
 * Checks that text typed into a grid's search box and column boxes narrows the rows its table
 * reports, and that clearing brings them back. Each test fills a fresh four-row table, attaches it
 * to a grid, drives the finder and then reads the IDs back from the table itself, not from the
 * grid.
 */
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridSearch.h"

#include <QLineEdit>
#include <QtTest>

namespace {
void fill(MemTable& table)
{
    table.setFields({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Dose"),
                     QStringLiteral("Secret")});
    // Row 2 has "amox" only in Secret, so a search that looked into the hidden column would return
    // 1 and 2 instead of just 1.
    const QList<QStringList> rows{{QStringLiteral("Amoxicillin"), QStringLiteral("500 mg"), QStringLiteral("x")},
                                  {QStringLiteral("أموكسيسيلين"), QStringLiteral("250 mg"), QStringLiteral("amox")},
                                  {QStringLiteral("Ibuprofen"), QStringLiteral("400 MG"), QString()},
                                  {QStringLiteral("باراسيتامول"), QStringLiteral("500 mg"), QString()}};
    for (int i = 0; i < rows.size(); ++i)
        table.appendRow({{QStringLiteral("ID"), i + 1}, {QStringLiteral("Name"), rows[i][0]},
                         {QStringLiteral("Dose"), rows[i][1]}, {QStringLiteral("Secret"), rows[i][2]}});
}

// Relies on recordCount() and value() following the active filter; the IDs come back in row order,
// which the comparisons depend on.
QList<qint64> shownIds(const MemTable& table)
{
    QList<qint64> ids;
    for (int r = 0; r < table.recordCount(); ++r)
        ids << table.value(r, QStringLiteral("ID")).toLongLong();
    return ids;
}
} // namespace

class TestGridSearch : public QObject
{
    Q_OBJECT
private slots:
    void filtersRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("doseFilter");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("nothing typed") << QString() << QString() << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("latin without case") << QStringLiteral("AMOX") << QString() << QList<qint64>{1};
        QTest::newRow("arabic") << QStringLiteral("سيتا") << QString() << QList<qint64>{4};
        // Row 3 holds "400 MG", so this also needs case to be ignored.
        QTest::newRow("any visible column") << QStringLiteral("mg") << QString() << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("column filter") << QString() << QStringLiteral("500") << QList<qint64>{1, 4};
        QTest::newRow("both") << QStringLiteral("باراسيتامول") << QStringLiteral("500") << QList<qint64>{4};
        QTest::newRow("no match") << QStringLiteral("zzz") << QString() << QList<qint64>{};
    }
    void filtersRows()
    {
        QFETCH(QString, search);
        QFETCH(QString, doseFilter);
        QFETCH(QList<qint64>, expected);
        // Declared before the grid that points to it, so it is destroyed after it.
        MemTable table;
        fill(table);
        DataGrid grid;
        grid.setDataset(&table);
        grid.setColumnVisible(QStringLiteral("Secret"), false); // hidden columns are not searched
        GridSearch finder(&grid);
        GridSearchPanel panel(&finder);
        GridFilterRow filterRow(&finder, &grid);
        panel.box()->setText(search);
        if (!doseFilter.isEmpty())
            filterRow.boxOf(QStringLiteral("Dose"))->setText(doseFilter);
        // Read straight after setText(), so filtering must take effect without a pass through the
        // event loop.
        QCOMPARE(shownIds(table), expected);
        QVERIFY(!filterRow.boxOf(QStringLiteral("Secret")));
        // Must drop the column filter as well as the search text for all four rows to return.
        finder.clear();
        QCOMPARE(table.recordCount(), 4);
    }

    void screenFilterStillApplies()
    {
        MemTable table;
        fill(table);
        // This leaves 2, 3 and 4; "500" matches 1 and 4, so only 4 meets both.
        table.setFilter(QStringLiteral("ID > 1"));
        table.setFiltered(true);
        DataGrid grid;
        grid.setDataset(&table);
        GridSearch finder(&grid);
        finder.setSearchText(QStringLiteral("500"));
        QCOMPARE(shownIds(table), (QList<qint64>{4}));
        finder.clear();
        // The extra parentheses stop the macro from splitting the list at its commas.
        QCOMPARE(shownIds(table), (QList<qint64>{2, 3, 4}));
    }
};

QTEST_MAIN(TestGridSearch)
#include "tst_gridsearch.moc"
