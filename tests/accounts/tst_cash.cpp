// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmClinicAcc.h"
#include "accounts/TfrmDayAcc.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/BidiText.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>

namespace {

const QDate kDay(2026, 3, 5);

QVariant at(const QDate& day, int hour = 9)
{
    return SqlDates::toDb(QDateTime(day, QTime(hour, 0)));
}

void addMoney(const TestProgramFolder& f, const QVariant& date, double dep, double wit, double del, bool posted,
              const QString& doctor, const QString& name)
{
    exec(f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, AccName, Note) "
                           "Values (7, 4, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {date, dep, wit, del, posted ? 1 : 0, doctor, name, QStringLiteral("note ") + name});
}

void addTreatment(const TestProgramFolder& f, const QVariant& date, int status, bool cash, double total)
{
    exec(f, QStringLiteral("Insert Into Edit (PatID, Date, Plan, ClrNDX, TotalPrice, Posted, Checked, Del) "
                           "Values (7, ?, 'Dr Sami', ?, ?, 0, ?, 0)"),
         {date, status, total, cash ? 1 : 0});
}

} // namespace

class TestCash : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    std::unique_ptr<TfrmGlobals> m_globals;

    std::unique_ptr<TfrmDayAcc> openDay()
    {
        auto screen = std::make_unique<TfrmDayAcc>(nullptr, m_globals.get());
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->MonthCalendar1Click(kDay);
        return screen;
    }

    std::unique_ptr<TfrmClinicAcc> openBook()
    {
        auto screen = std::make_unique<TfrmClinicAcc>(nullptr, m_globals.get());
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->MonthCalendar1Click(kDay);
        return screen;
    }

private slots:
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));

        // The day: receipts 500 and 200 (one posted), a lab payment of 100, a discount of 50.
        addMoney(*m_f, at(kDay, 9), 500, 0, 0, false, QStringLiteral("Dr Sami"), QStringLiteral("Lina"));
        addMoney(*m_f, at(kDay, 10), 200, 0, 50, true, QStringLiteral("Dr Rana"), QStringLiteral("Omar"));
        addMoney(*m_f, at(kDay, 11), 0, 100, 0, false, QStringLiteral("Lab Alpha"), QStringLiteral("Lab Alpha"));
        addMoney(*m_f, at(kDay.addDays(1)), 999, 0, 0, false, QStringLiteral("Dr Sami"), QStringLiteral("Other"));
        addTreatment(*m_f, at(kDay), 0, true, 100);
        addTreatment(*m_f, at(kDay), 0, false, 40);
        addTreatment(*m_f, at(kDay), 3, true, 300);
        exec(*m_f, QStringLiteral("Insert Into Acc (Date, AccName) Values (?, 'Rent office')"), {at(kDay)});
        exec(*m_f, QStringLiteral("Insert Into Acc (Date, AccName) Values (?, 'Rent home')"), {at(kDay)});
        exec(*m_f, QStringLiteral("Insert Into Acc (Date, AccName) Values (?, 'Electricity')"), {at(kDay)});

        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
    }

    void cleanup()
    {
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    // Daily account ------------------------------------------------------------------------------

    void dayListsUnpostedRowsAndStatusZero()
    {
        auto day = openDay();
        QCOMPARE(day->FDQueryDep->recordCount(), 2);
        QCOMPARE(day->FDQueryEdit->recordCount(), 2);
        QCOMPARE(day->txtTotEditNew->text(), QStringLiteral("140"));
    }

    void dayTotalsWhateverStatus_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("new") << "Opt0";
        QTest::newRow("old") << "Opt3";
        QTest::newRow("all") << "OptAll";
    }

    void dayTotalsWhateverStatus()
    {
        QFETCH(QString, option);
        auto day = openDay();
        auto* button = day->findChild<QRadioButton*>(option);
        QVERIFY(button);
        button->click();
        QCOMPARE(day->txtTotDep->text(), QStringLiteral("700"));
        QCOMPARE(day->txtTotWit->text(), QStringLiteral("100"));
        QCOMPARE(day->txtTotDel->text(), QStringLiteral("50"));
        QCOMPARE(day->txtBalance->text(), QStringLiteral("600"));
    }

    void dayOldShowsPostedRowsAndStatusThree()
    {
        auto day = openDay();
        day->Opt3->click();
        QCOMPARE(day->FDQueryDep->recordCount(), 1);
        QCOMPARE(day->FDQueryDep->value(0, QStringLiteral("AccName")).toString(), QStringLiteral("Omar"));
        QCOMPARE(day->FDQueryEdit->recordCount(), 1);
        day->OptAll->click();
        QCOMPARE(day->FDQueryDep->recordCount(), 3);
        QCOMPARE(day->FDQueryEdit->recordCount(), 3);
    }

    void dayPaymentKindBoxes()
    {
        auto day = openDay();
        day->ChkInsu->click();
        QCOMPARE(day->FDQueryEdit->recordCount(), 1);
        QCOMPARE(day->FDQueryEdit->value(0, QStringLiteral("TotalPrice")).toDouble(), 100.0);
        day->chkCash->click();
        QCOMPARE(day->FDQueryEdit->recordCount(), 0);
        QCOMPARE(day->FDQueryDep->recordCount(), 2);
        QCOMPARE(day->txtTotDep->text(), QStringLiteral("700"));
    }

    void dayWithoutMoneyRows()
    {
        auto day = openDay();
        day->MonthCalendar1Click(kDay.addDays(-3));
        QCOMPARE(day->txtTotDep->text(), QStringLiteral("0"));
        QCOMPARE(day->txtTotWit->text(), QStringLiteral("0"));
        QCOMPARE(day->txtTotDel->text(), QStringLiteral("0"));
        QVERIFY(day->txtBalance->text().isEmpty());
    }

    void dayDoctorTextMatchesLaboratories()
    {
        auto day = openDay();
        day->CmbPlan->setEditText(QStringLiteral("Lab"));
        QCOMPARE(day->FDQueryDep->recordCount(), 1);
        QCOMPARE(day->txtTotWit->text(), QStringLiteral("100"));
        QCOMPARE(day->txtTotDep->text(), QStringLiteral("0"));
    }

    void dayPrintUsesItsTemplateAndRows()
    {
        QVERIFY(m_f->addReports({"6001.fr3", "ClinicHeader.fr3"}));
        QImage logo(60, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        const QString logoFile = m_f->filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(logoFile));
        exec(*m_f, QStringLiteral("Update TableSchool Set SchoolLogo=?"), {logoFile});
        m_globals->FDQuerySchool->close();
        m_globals->FDQuerySchool->open();
        ScriptedPrompter prompter;
        auto day = openDay();
        QString usedPath;
        QStringList texts;
        bool logoShown = false;
        day->setReportPresenter([&](ReportEngine& report, ReportUse use, const QString& path) {
            QCOMPARE(use, ReportUse::Preview);
            usedPath = path;
            const RenderedReport prepared = report.prepare();
            texts = prepared.texts();
            for (const RenderedItem& item : prepared.pages.value(0).items)
                if (item.name == QLatin1String("Picture1") && !item.image.isNull())
                    logoShown = true;
        });
        day->cmdPrintClick();
        QVERIFY(usedPath.endsWith(QStringLiteral("Rep/6001.fr3")));
        QVERIFY(logoShown);
        QVERIFY2(texts.contains(QStringLiteral("Lab Alpha")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(prompter.shown().isEmpty());
    }

    // The printed day is the screen's: every money row of the day, posted or not, whatever status
    // the lists show, and the figures of the boxes, the cash box included.
    void dayPrintShowsTheScreensFigures_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("new") << "Opt0";
        QTest::newRow("old") << "Opt3";
        QTest::newRow("all") << "OptAll";
    }
    void dayPrintShowsTheScreensFigures()
    {
        QFETCH(QString, option);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY(m_f->addReports({"6001.fr3", "ClinicHeader.fr3"}));
        ScriptedPrompter prompter;
        auto day = openDay();
        day->findChild<QRadioButton*>(option)->click();
        QStringList printed;
        const QString pdf = m_f->filePath(QStringLiteral("day.pdf"));
        day->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            for (const char* name : {"MemoSumDep", "MemoSumWit", "MemoSumDel", "MemoSumBox"})
                printed << report.text(QLatin1String(name));
            QVERIFY(report.exportPdf(pdf));
        });
        day->cmdPrintClick();
        QCOMPARE(printed, (QStringList{day->txtTotDep->text(), day->txtTotWit->text(), day->txtTotDel->text(),
                                       day->txtBalance->text()}));
        QCOMPARE(printed, (QStringList{"700", "100", "50", "600"}));
        QProcess convert;
        convert.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(convert.waitForFinished(20000));
        const QString text = QString::fromUtf8(convert.readAllStandardOutput());
        for (const char* expected : {"700", "600", "Lina", "Omar", "Lab Alpha"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QLatin1Char('\n') + text));
        QVERIFY2(text.contains(QStringLiteral("الصندوق")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("Other")), qPrintable(text)); // the next day's row
    }

    // Clinic cash book ---------------------------------------------------------------------------

    void bookListsEveryPartyOfTheDay()
    {
        auto book = openBook();
        QCOMPARE(book->FDMemTableAcc->recordCount(), 3);
        QCOMPARE(book->balanceText(), QStringLiteral(" الرصيد :  600"));
        book->MonthCalendar1Click(kDay.addDays(1));
        QCOMPARE(book->FDMemTableAcc->recordCount(), 1);
    }

    void bookNewRowCarriesTheDayAndIsSaved()
    {
        ScriptedPrompter prompter;
        auto book = openBook();
        book->CmbPlan->setEditText(QStringLiteral("Dr Huda"));
        const int row = book->ledger().appendRow();
        QCOMPARE(SqlDates::fromDb(book->FDMemTableAcc->value(row, QStringLiteral("Date"))).date(), kDay);
        book->FDMemTableAcc->setValue(row, QStringLiteral("Dep"), 30);
        QVERIFY(book->completeAccountName(row, QStringLiteral("Electr")));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("AccName")).toString(), QStringLiteral("Electricity"));
        QVERIFY(book->ledger().commit(row));
        QVERIFY(book->ledger().keyOf(row) > 0);
        QCOMPARE(count(*m_f, QStringLiteral("Select Count(*) From Accounts Where AccName='Electricity' And "
                                            "DrNo='Dr Huda' And MainID=0 And DrID=3")), 1);
        book->DoSum();
        QCOMPARE(book->FDMemTableAcc->recordCount(), 4);
        QCOMPARE(book->balanceText(), QStringLiteral(" الرصيد :  630"));
    }

    void bookUnknownAccountIsAddedOnYes()
    {
        ScriptedPrompter prompter;
        auto book = openBook();
        const int row = book->ledger().appendRow();
        prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!book->completeAccountName(row, QStringLiteral("Water")));
        QCOMPARE(count(*m_f, QStringLiteral("Select Count(*) From Acc Where AccName='Water'")), 0);
        prompter.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(book->completeAccountName(row, QStringLiteral("Water")));
        QCOMPARE(count(*m_f, QStringLiteral("Select Count(*) From Acc Where AccName='Water'")), 1);
        QCOMPARE(book->accountMatches(QStringLiteral("Rent")).size(), 2);
    }

    void bookLeavingTheNameCellCompletesIt()
    {
        ScriptedPrompter prompter;
        auto book = openBook();
        const int row = book->ledger().appendRow();
        book->FDMemTableAcc->setValue(row, QStringLiteral("AccName"), QStringLiteral("ectric"));
        book->ledger().cellLeft(row, QStringLiteral("AccName"));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("AccName")).toString(), QStringLiteral("Electricity"));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("PatName")).toString(), QStringLiteral("Electricity"));
        book->FDMemTableAcc->setValue(row, QStringLiteral("Note"), QStringLiteral("Alpha"));
        book->ledger().cellLeft(row, QStringLiteral("Note"));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("Note")).toString(), QStringLiteral("note Lab Alpha"));
        QVERIFY(prompter.shown().isEmpty());
    }

    // Every party's rows are listed in the book; editing one cell of a row keeps its party, kind,
    // posted flag and time of day.
    void bookEditKeepsThePartyOfTheRow_data()
    {
        QTest::addColumn<int>("mainId");
        QTest::newRow("patient") << 0;
        QTest::newRow("laboratory") << 10;
        QTest::newRow("distributor") << 20;
    }
    void bookEditKeepsThePartyOfTheRow()
    {
        QFETCH(int, mainId);
        ScriptedPrompter prompter;
        exec(*m_f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, AccName, Note) "
                                  "Values (34, ?, ?, 5, 5, 0, 1, 'd', 'Party', 'n')"),
             {mainId, SqlDates::toDb(QDateTime(kDay, QTime(10, 45, 12)))});
        auto book = openBook();
        int row = -1;
        for (int r = 0; r < book->FDMemTableAcc->recordCount(); ++r)
            if (book->FDMemTableAcc->value(r, QStringLiteral("AccName")).toString() == QLatin1String("Party"))
                row = r;
        QVERIFY(row >= 0);
        book->FDMemTableAcc->setValue(row, QStringLiteral("Note"), QStringLiteral("changed"));
        QVERIFY(book->ledger().commit(row));
        QSqlQuery q(m_f->database());
        QVERIFY(q.exec(QStringLiteral("Select PatID, MainID, Posted, Date From Accounts Where Note='changed'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 34);
        QCOMPARE(q.value(1).toInt(), mainId);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(SqlDates::fromDb(q.value(3)), QDateTime(kDay, QTime(10, 45, 12)));
    }

    void bookLookupsAskWhenSeveralMatch()
    {
        ScriptedPrompter prompter;
        ScriptedLookup lookup;
        exec(*m_f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Note) Values (0, 0, ?, 1, 'RENT paid')"),
             {at(kDay.addDays(-3))});
        exec(*m_f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Note) Values (0, 0, ?, 1, 'Water paid')"),
             {at(kDay.addDays(-2))});
        auto book = openBook();
        const int row = book->ledger().appendRow();
        // "Rent" matches "Rent home" and "Rent office" (in name order): the second is picked
        lookup.queuePick(1);
        book->FDMemTableAcc->setValue(row, QStringLiteral("AccName"), QStringLiteral("Rent"));
        book->ledger().cellLeft(row, QStringLiteral("AccName"));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("AccName")).toString(), QStringLiteral("Rent office"));
        QCOMPARE(lookup.offered().size(), 1);
        QCOMPARE(lookup.offered().first().rowCount, 2);
        // Cancel keeps what was typed
        lookup.queueCancel();
        book->FDMemTableAcc->setValue(row, QStringLiteral("AccName"), QStringLiteral("ent"));
        book->ledger().cellLeft(row, QStringLiteral("AccName"));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("AccName")).toString(), QStringLiteral("ent"));
        // two earlier notes match "paid": asked too
        lookup.queuePick(0);
        book->FDMemTableAcc->setValue(row, QStringLiteral("Note"), QStringLiteral("paid"));
        book->ledger().cellLeft(row, QStringLiteral("Note"));
        QCOMPARE(book->FDMemTableAcc->value(row, QStringLiteral("Note")).toString(), QStringLiteral("RENT paid"));
        QCOMPARE(lookup.offered().size(), 3);
    }

    void bookLayoutsAreStoredUnderTheBareFormId()
    {
        ScriptedPrompter prompter;
        auto book = openBook();
        book->CmdSaveGrdClick();
        QVERIFY(QFile::exists(m_f->filePath(QStringLiteral("3001"))));
        QVERIFY(QFile::exists(m_f->filePath(QStringLiteral("3001.lt2"))));
        auto again = openBook();
        QCOMPARE(again->FDMemTableAcc->recordCount(), 3);
    }

    void bookLayoutFailuresAreShown()
    {
        ScriptedPrompter prompter;
        {
            QFile broken(m_f->filePath(QStringLiteral("3001")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("[Grid]\nColumnCount=many\n");
        }
        auto book = openBook();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(book->FDMemTableAcc->recordCount(), 3);

        // A layout that cannot be written says so.
        QVERIFY(QFile::remove(m_f->filePath(QStringLiteral("3001"))));
        QVERIFY(QDir(m_f->folder()).mkdir(QStringLiteral("3001")));
        prompter.clear();
        book->CmdSaveGrdClick();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
    }

    void yesNoColumnsAreTickBoxes_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::newRow("book posted") << "book" << "cxGrid1" << "Posted";
        QTest::newRow("accounts excluded") << "book" << "cxGrid4" << "flg";
        QTest::newRow("accounts balance shown") << "book" << "cxGrid4" << "Checked";
        QTest::newRow("day money posted") << "day" << "cxGrid1" << "Posted";
        QTest::newRow("day treatment cash") << "day" << "cxGrid2" << "Checked";
        QTest::newRow("day treatment posted") << "day" << "cxGrid2" << "Posted";
    }

    void yesNoColumnsAreTickBoxes()
    {
        QFETCH(QString, screen);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        std::unique_ptr<QWidget> window;
        if (screen == QLatin1String("book"))
            window = openBook();
        else
            window = openDay();
        auto* shown = window->findChild<DataGrid*>(grid);
        QVERIFY(shown);
        if (grid == QLatin1String("cxGrid4"))
            static_cast<TfrmClinicAcc*>(window.get())->FDQueryAccounts->open();
        QVERIFY(shown->model()->rowCount() > 0);
        const int column = shown->columnOf(field);
        QVERIFY(column >= 0);
        QVERIFY(!shown->isColumnHidden(column));
        const QModelIndex cell = shown->model()->index(0, column);
        QVERIFY(shown->model()->data(cell, Qt::CheckStateRole).isValid());
        QVERIFY(shown->model()->data(cell, Qt::DisplayRole).toString().isEmpty());
    }

    void datesStandAtTheRightEdge_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("cash book") << "book" << "cxGrid1" << "Date" << "Posted";
        QTest::newRow("detail") << "book" << "cxGrid2" << "Date" << "No";
        QTest::newRow("balances") << "book" << "cxGrid3" << "Account_Name" << "Balance";
        QTest::newRow("accounts") << "book" << "cxGrid4" << "Date" << "flg";
        QTest::newRow("day money") << "day" << "cxGrid1" << "Date" << "Posted";
        QTest::newRow("day treatments") << "day" << "cxGrid2" << "Date" << "Checked";
    }

    // The grids are right-to-left: their first column is the rightmost one.
    void datesStandAtTheRightEdge()
    {
        QFETCH(QString, screen);
        QFETCH(QString, grid);
        QFETCH(QString, first);
        QFETCH(QString, last);
        std::unique_ptr<QWidget> window;
        if (screen == QLatin1String("book"))
            window = openBook();
        else
            window = openDay();
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        auto* shown = window->findChild<DataGrid*>(grid);
        QVERIFY(shown);
        const QStringList fields = shown->visibleFields();
        QVERIFY(!fields.isEmpty());
        QCOMPARE(fields.first(), first);
        QCOMPARE(fields.last(), last);
    }

    // A negative balance keeps its sign in front in the right-to-left grid.
    void negativeBalancesReadLeftToRight()
    {
        auto book = openBook();
        book->FDQueryBalance->open();
        const int column = book->cxGrid3->columnOf(QStringLiteral("Balance"));
        int negative = -1;
        for (int r = 0; r < book->cxGrid3->model()->rowCount(); ++r)
            if (book->cxGrid3->model()->index(r, column).data(Qt::EditRole).toDouble() < 0)
                negative = r;
        QVERIFY(negative >= 0);
        const QModelIndex cell = book->cxGrid3->model()->index(negative, column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(book->cxGrid3->itemDelegateForIndex(cell));
        QVERIFY(delegate);
        const QString shown = delegate->displayText(cell.data(Qt::DisplayRole), QLocale());
        QCOMPARE(shown.front(), QChar(0x2066)); // a left-to-right isolate
        QCOMPARE(BidiText::withoutIsolates(shown), QStringLiteral("-100"));
    }

    void searchPanelsNarrowTheRows()
    {
        auto book = openBook();
        QVERIFY(book->cashSearch && book->detailSearch);
        QCOMPARE(book->cashSearch->searchBox()->placeholderText(), QStringLiteral("....  ادخل كلمة للبحث عنها"));
        book->cashSearch->searchBox()->setText(QStringLiteral("lab alpha")); // another case than stored
        QCOMPARE(book->FDMemTableAcc->recordCount(), 1);
        book->cashSearch->clear();
        QCOMPARE(book->FDMemTableAcc->recordCount(), 3);

        // The detail tab holds its panel above its grid, both shown.
        QCOMPARE(book->cxGrid2->parentWidget(), book->detailSearch->parentWidget());
        QVERIFY(!book->cxGrid2->isHidden());
        // The detail tab lists every date; its filter row narrows by one column.
        book->FDQuerySumAcc->open();
        QCOMPARE(book->FDQuerySumAcc->recordCount(), 4);
        QLineEdit* byName = book->detailSearch->filterBox(QStringLiteral("AccName"));
        QVERIFY(byName);
        byName->setText(QStringLiteral("OTHER"));
        QCOMPARE(book->FDQuerySumAcc->recordCount(), 1);
        QCOMPARE(book->cxGrid2->footerSum(QStringLiteral("Dep")), 999.0);

        auto day = openDay();
        QVERIFY(day->accSearch && day->editSearch);
        QCOMPARE(day->FDQueryDep->recordCount(), 2);
        day->accSearch->searchBox()->setText(QStringLiteral("LINA"));
        QCOMPARE(day->FDQueryDep->recordCount(), 1);
    }

    void bookDeleteFirstOfThree()
    {
        ScriptedPrompter prompter;
        auto book = openBook();
        const qint64 key = book->ledger().keyOf(0);
        const QString before = book->balanceText();
        // asked first, No being the default
        prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!book->ledger().deleteRow(0));
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QCOMPARE(book->FDMemTableAcc->recordCount(), 3);
        prompter.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(book->ledger().deleteRow(0));
        QCOMPARE(count(*m_f, QStringLiteral("Select Count(*) From Accounts Where ID=%1").arg(key)), 0);
        // the list and the balance are those of the database again, without a reload by hand
        QCOMPARE(book->FDMemTableAcc->recordCount(), 2);
        QCOMPARE(book->lblBalance->text(), QStringLiteral(" الرصيد :  ") + QStringLiteral("100"));
        QVERIFY(book->lblBalance->text() != before);
    }
};

QTEST_MAIN(TestCash)
#include "tst_cash.moc"
