/*
 * Checks that typing in a lookup dialog's search box moves both the list and the table beneath it,
 * and that a lookup reports whether a row was accepted. The tests work on the same four names and
 * the same request. One types into a dialog that is not run, one drives it as a modal window
 * through a queued timer call, and one takes its answers from a scripted queue. Where a lookup is
 * run, the table's current row carries the choice and the returned bool tells whether it was
 * accepted.
 */
#include "platform/db/MemTable.h"
#include "platform/dialogs/LookupDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {
void fillNames(MemTable& table)
{
    table.setFields({QStringLiteral("ID"), QStringLiteral("AccName"), QStringLiteral("Note")});
    const QStringList names{QStringLiteral("Ahmad Saleh"), QStringLiteral("أحمد سليم"),
                            QStringLiteral("Basem"), QStringLiteral("ahmed Nour")};
    // Rows count from 0 and IDs from 1, so row 2 (Basem) has ID 3.
    for (int i = 0; i < names.size(); ++i)
        table.appendRow({{QStringLiteral("ID"), i + 1}, {QStringLiteral("AccName"), names.at(i)}});
    table.first();
}

// Types any text, Arabic included (QTest::keyClicks takes Latin letters only).
void type(QWidget* box, const QString& text)
{
    // sendEvent delivers before it returns, so the event can live on the stack. The key code is 0:
    // the box has to go by the event's text.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
}

LookupRequest request()
{
    LookupRequest r;
    r.caption = QStringLiteral("بحث عن حساب");
    r.searchField = QStringLiteral("AccName");
    // ID is left out here, which is why the list must hide its column.
    r.shownFields = {QStringLiteral("AccName")};
    return r;
}
} // namespace

class TestLookupDialog : public QObject
{
    Q_OBJECT
private slots:
    void typingLocatesAndMovesTheDatasetRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("latin, other case") << QStringLiteral("BAS") << 2;
        QTest::newRow("arabic") << QStringLiteral("أحمد") << 1;
        QTest::newRow("no match keeps the row") << QStringLiteral("zzz") << 0;
        // The list was chosen by any part of the name: the box finds any part too.
        QTest::newRow("a part inside the name") << QStringLiteral("nour") << 3;
        QTest::newRow("the last name") << QStringLiteral("سليم") << 1;
        // Rows 0 and 3 both start with these letters; the earlier one is taken.
        QTest::newRow("a start of a name wins") << QStringLiteral("ahm") << 0;
    }
    void typingLocatesAndMovesTheDatasetRow()
    {
        QFETCH(QString, typed);
        QFETCH(int, expectedRow);
        MemTable table;
        fillNames(table);
        LookupDialog dialog(table, request());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("بحث عن حساب"));
        type(dialog.searchBox(), typed);
        QCOMPARE(table.currentRow(), expectedRow);
        QCOMPARE(dialog.list()->currentIndex().row(), expectedRow);
        QVERIFY(dialog.list()->isColumnHidden(table.fieldIndex(QStringLiteral("ID"))));
    }

    void okChoosesTheCurrentRowCancelChoosesNothing()
    {
        MemTable table;
        fillNames(table);
        DialogLookup lookup;
        for (const bool pressOk : {true, false}) {
            table.first();
            // choose() blocks until the dialog closes, so the typing and the click are queued
            // first and run inside the dialog's event loop.
            QTimer::singleShot(0, [pressOk] {
                auto* dialog = qobject_cast<LookupDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // "ahm" still fits Ahmad Saleh in row 0; the fourth letter leads to row 3.
                QTest::keyClicks(dialog->searchBox(), QStringLiteral("ahmed"));
                dialog->findChild<QPushButton*>(pressOk ? QStringLiteral("cmdOk")
                                                        : QStringLiteral("cmdCancel"))
                    ->click();
            });
            QCOMPARE(lookup.choose(nullptr, table, request()), pressOk);
            // Cancel changes the result but not the row: the table stays where the typing left it
            // on both passes.
            QCOMPARE(table.asString(QStringLiteral("AccName")), QStringLiteral("ahmed Nour"));
        }
    }

    void scriptedLookupPicksQueuedRows()
    {
        MemTable table;
        fillNames(table);
        ScriptedLookup scripted;
        scripted.queuePick(2);
        // Constructing the ScriptedLookup is enough to make instance() use it.
        QVERIFY(Lookup::instance().choose(nullptr, table, request()));
        QCOMPARE(table.asInt(QStringLiteral("ID")), 3);
        QVERIFY(!Lookup::instance().choose(nullptr, table, request())); // empty queue cancels
        // The cancelled call is recorded as well.
        QCOMPARE(scripted.offered().size(), 2);
        QCOMPARE(scripted.offered().first().rowCount, 4);
    }
};

QTEST_MAIN(TestLookupDialog)
#include "tst_lookupdialog.moc"
