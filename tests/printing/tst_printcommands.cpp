// Every print command of the program, on the templates the setup ships, on both engines:
// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmLabAcc.h"
#include "accounts/TfrmMatAcc.h"
#include "accounts/TfrmSumAcc.h"
#include "chart/ChartSession.h"
#include "chart/TfrmAddToothInfo.h"
#include "chart/TfrmMainEdt.h"
#include "data/LoginValues.h"
#include "data/RecordDialog.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportDisplay.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include "tests/platform/report/ReportTestData.h"

#include <QAbstractButton>
#include <QPrinter>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Gives the current day at a local wall-clock time in the form the database stores, so today(9,
// 30) is 09:30 today. Rows stamped this way fall inside the range from yesterday to today that the
// summary account row sets.
QVariant today(int hour, int minute = 0)
{
    return SqlDates::toDb(SqlDates::localDateTime(QDate::currentDate(), QTime(hour, minute)));
}

using Setup = std::function<void(QWidget*)>;

struct Command
{
    QString screen;  // registered class
    QString button;  // object name of its print button
    Setup setup;     // what the user does on the screen before printing
};

}  // namespace

// The test table stores its columns by Qt meta-type, so addColumn<Setup> and QFETCH(Setup, ...)
// need this type known. The macro specialises a Qt template and must therefore stand at global
// scope, after the alias and outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestPrintCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Declared after m_f, so it is also destroyed before the folder if cleanup() has not already
    // reset both in that order.
    std::unique_ptr<TfrmGlobals> m_globals;
    // Made once for the whole run, while m_f and m_globals are made again for each test and each
    // table row.
    std::unique_ptr<ProgramScreens> m_screens;
    // These three keys are filled in by addRecords() during init(). The table function runs before
    // the init() of its first row, so its lambdas capture this and read a key when they run; a key
    // copied while the table is built would still be stale.
    qint64 m_sara = 0;
    qint64 m_lab = 0;
    qint64 m_distributor = 0;

    // One patient with a row on every screen that prints, dated today.
    void addRecords()
    {
        // An update without a Where clause: it relies on TableSchool already holding its row. The
        // school name is looked for later in the notes, appointments and clinic information
        // prints.
        QVERIFY(exec(*m_f, QStringLiteral("Update TableSchool Set SchoolName=?, SchoolManager=?, Phone=?"),
                     {QStringLiteral("عيادة النور لطب الأسنان"), QStringLiteral("الدكتور سامر خليل"), QStringLiteral("0112233445")}));
        // The key returned here goes into PatID of every patient row below. PatNo is a separate
        // number, fixed at 7.
        m_sara = insertRow(*m_f, QStringLiteral("Patients"),
                           {{"PatNo", 7}, {"FirstName", QStringLiteral("سارة")}, {"LastName", QStringLiteral("حداد")},
                            {"Phone", QStringLiteral("0944556677")}, {"Date", today(8)}});
        // First and last name joined by one blank. Several tables keep their own copy of it, and
        // the expected texts look for the whole name in one piece.
        const QString name = QStringLiteral("سارة حداد");
        // Two notes at different times, so the notes print has to show more than one row to pass.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Notes (PatID, PatNo, PatName, Date, Notes) Values (?, 7, ?, ?, ?)"),
                     {m_sara, name, today(9), QStringLiteral("حساسية من البنسلين")}));
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Notes (PatID, PatNo, PatName, Date, Notes) Values (?, 7, ?, ?, ?)"),
                     {m_sara, name, today(9, 30), QStringLiteral("مراجعة التقويم كل شهر")}));
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Tasks (Caption, ResourceID, Start, ActualStart, Finish, ActualFinish, PatID, Type, Message, Location) "
                                          "Values (?, 1, ?, ?, ?, ?, ?, 0, ?, ?)"),
                     {name, today(11), today(11), today(11, 30), today(11, 30), m_sara, QStringLiteral("قلع ضرس العقل"),
                      QStringLiteral("العيادة الأولى")}));
        // The tooth number must stay the same as the one the tooth card row passes to
        // setToothNo(), or the card opens without this record.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into ToothInfo (PatID, PatNo, ToothNo, Date, CanalCounts, CountNote, Note) Values (?, 7, 'i36', ?, '3', 'MB2', ?)"),
                     {m_sara, today(9), QStringLiteral("طول القناة 21")}));
        // One treatment of 150, neither posted, deleted nor planned. Less the payment of 60 below,
        // it leaves 150 - 60 = 90, the figure the balance summary row expects; change any of these
        // amounts and the expected texts must follow.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Edit (PatID, PatNo, Date, Code, Main, Sub1, Price, DentCount, TotalPrice, ClrNDX, Posted, Del, Plan, FirstDentName, DentName) "
                                          "Values (?, 7, ?, 'c0', ?, ?, 150, 1, 150, 0, 0, 0, 'Dr Sami', 'D14', '14')"),
                     {m_sara, today(10), QStringLiteral("تاج خزفي معدني"), QStringLiteral("زركون")}));
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, Note, No) Values (?, 0, ?, 60, 0, 0, 0, 'Dr Sami', ?, '501')"),
                     {m_sara, today(10, 15), QStringLiteral("دفعة أولى")}));
        // The medicine row below refers to its heading by the value insertRow returns, not by the
        // constant 1 in the heading's ListID column.
        const qint64 list = insertRow(*m_f, QStringLiteral("MedHed"),
                                      {{"ListID", 1}, {"Notes", QStringLiteral("بعد الطعام")}, {"ListDate", today(0)},
                                       {"Date", today(0)}, {"PatID", m_sara}, {"PatName", name}});
        // PatName holds only the first name here, so the full name expected on the prescription
        // cannot come from this column.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Med (MedName, Code, Notes, MedDesc, PatID, PatNo, PatName, ListID, Date) Values ('Amoxicillin', '500 mg', ?, ?, ?, 7, ?, ?, ?)"),
                     {QStringLiteral("كبسولة كل ثماني ساعات لمدة أسبوع"), QStringLiteral("مضاد حيوي"), m_sara, QStringLiteral("سارة"), list, today(10)}));
        m_lab = insertRow(*m_f, QStringLiteral("Labs"), {{"LabName", QStringLiteral("مخبر الفن")}});
        // One piece at 40 gives a laboratory price of 40, the amount expected on the laboratory
        // account.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Works (LabID, LabName, PatID, PatNO, Name, Date, GetDate, WrkText, DentName, DentCount, UnitPrice, LabPrice) "
                                          "Values (?, ?, ?, 7, ?, ?, ?, ?, '14', 1, 40, 40)"),
                     {m_lab, QStringLiteral("مخبر الفن"), m_sara, name, today(10), today(10), QStringLiteral("تاج زركون")}));
        m_distributor = insertRow(*m_f, QStringLiteral("Orders"), {{"OrderName", QStringLiteral("مستودع الشرق")}});
        // Ten pieces at 3 give a total of 30, the amount expected on the materials print.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Mat (OrdID, OrderName, MatNo, MatName, totIn, Qnty, UnitPrice, TotPrice, Date) Values (?, ?, 'M1', ?, 10, 10, 3, 30, ?)"),
                     {m_distributor, QStringLiteral("مستودع الشرق"), QStringLiteral("قفازات طبية"), today(10)}));
    }

private slots:
    void initTestCase()
    {
        m_screens = std::make_unique<ProgramScreens>();
    }

    // Runs before every test function and every table row, so each print starts from a new folder,
    // new records and a new login. The order matters: the folder has to be current and filled
    // before the globals connect, and the user has to exist before the login is checked.
    void init()
    {
        // The chart session is shared by the whole process, so it is cleared here to keep one
        // row's state out of the next.
        ChartSession::reset();
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        // Starts with nobody logged in because the login is done below through checkLogin().
        QVERIFY(useAsProgramFolder(*m_f, ProgramStage::NobodyLoggedIn));
        QVERIFY(m_f->addChartTemplate());
        QVERIFY(m_f->addShippedReports());
        addRecords();
        const int user = m_f->addUser(QStringLiteral("u"), QStringLiteral("p"));
        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        QVERIFY(m_globals->checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = user;
        G().GClinicID = 1;
        m_globals->selectClinic(1);
        // No table row chooses a patient, so the position of this query is the only choice of
        // patient the tests make. It has to be set before a screen is built.
        m_globals->FDQueryPatients->open();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_sara));
    }

    // Qt Test calls this after a failed test too. The globals go before the folder whose database
    // they are connected to; then the program folder and login values are cleared for the next
    // init().
    void cleanup()
    {
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    // Each print command gives a page with the rows its screen shows, from its shipped template.
    void everyPrintCommandPrintsItsRows_data()
    {
        QTest::addColumn<QString>("screen");
        // Object names are matched with their case, and the screens use both cmdPrint and
        // CmdPrint, so copy the name exactly as the screen has it.
        QTest::addColumn<QString>("button");
        QTest::addColumn<Setup>("prepare");  // before the window shows
        QTest::addColumn<Setup>("setup");    // once it shows
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // The test calls both steps without a check. Calling an empty std::function throws, so a
        // row with nothing to do needs this lambda that does nothing.
        const Setup none = [](QWidget*) {};
        const QString sara = QStringLiteral("سارة");
        // The first expected text is not in any record addRecords() inserts; the others are both
        // notes, the patient and the clinic from it.
        QTest::newRow("notes") << "TfrmAddNote" << "cmdPrint" << none << none << "1007.fr3"
                               << QStringList{QStringLiteral("الملاحظات العامة"), QStringLiteral("حساسية من البنسلين"),
                                              QStringLiteral("مراجعة التقويم كل شهر"), QStringLiteral("سارة حداد"),
                                              QStringLiteral("عيادة النور لطب الأسنان")};
        // The row is chosen once the window shows; index 0 is the only appointment seeded.
        QTest::newRow("patient appointments") << "TfrmAddApp" << "cmdPrint" << none
                                              << Setup([](QWidget* w) { qobject_cast<RecordDialog*>(w)->chooseRow(0); })
                                              << "1008.fr3"
                                              << QStringList{QStringLiteral("قلع ضرس العقل"), QStringLiteral("العيادة الأولى"),
                                                             QStringLiteral("سارة حداد"), QStringLiteral("عيادة النور لطب الأسنان")};
        // The tooth is set in the step before the window shows, so that the screen already has its
        // tooth when it appears.
        QTest::newRow("tooth card") << "TfrmAddToothInfo" << "cmdPrint"
                                    << Setup([](QWidget* w) { qobject_cast<TfrmAddToothInfo*>(w)->setToothNo(QStringLiteral("i36")); })
                                    << none
                                    << "2002.fr3"
                                    << QStringList{QStringLiteral("MB2"), QStringLiteral("طول القناة 21"), QStringLiteral("سارة حداد")};
        QTest::newRow("dental chart") << "TfrmDent" << "CmdPrint" << none << none << "Dental.fr3"
                                      << QStringList{sara, QStringLiteral("تاج خزفي معدني")};
        QTest::newRow("patient account statement") << "TfrmPatAcc" << "cmdPrint" << none << none << "1002.fr3"
                                                    << QStringList{QStringLiteral("تاج خزفي معدني"), QStringLiteral("دفعة أولى"), QStringLiteral("150")};
        // The same screen as the row above, with its second print button and another template.
        // This button is the one allowed to show a prompt, see the end of the test.
        QTest::newRow("invoice") << "TfrmPatAcc" << "CmdPrintList" << none << none << "10021.fr3"
                                 << QStringList{QStringLiteral("تاج خزفي معدني"), QStringLiteral("150")};
        QTest::newRow("prescription") << "TfrmMed" << "cmdPrint" << none << none << "0.fr3"
                                      << QStringList{QStringLiteral("Amoxicillin"), QStringLiteral("كبسولة كل ثماني ساعات لمدة أسبوع"),
                                                     QStringLiteral("سارة حداد"), QStringLiteral("بعد الطعام")};
        QTest::newRow("clinic information") << "Tfrminfo" << "CmdPrint" << none << none << "00.fr3"
                                            << QStringList{QStringLiteral("عيادة النور لطب الأسنان"), QStringLiteral("الدكتور سامر خليل")};
        // addRecords() inserts neither of these texts, so the row rests on catalogue data that the
        // folder gets elsewhere.
        QTest::newRow("treatment catalogue") << "TfrmMainEdt" << "cmdPrint" << none << none << "MainEdit.fr3"
                                             << QStringList{QStringLiteral("حشوة أملغم"), QStringLiteral("سطح إطباقي")};
        // Uses the same template name as the row above, so the file check cannot tell the two
        // apart; the screen and the expected text do.
        QTest::newRow("laboratory price lists") << "TfrmLabEdit" << "cmdPrint" << none << none << "MainEdit.fr3"
                                                << QStringList{QStringLiteral("تاج خزفي معدني")};
        QTest::newRow("laboratory account") << "TfrmLabAcc" << "cmdPrint" << none
                                            << Setup([this](QWidget* w) {
                                                   auto* screen = qobject_cast<TfrmLabAcc*>(w);
                                                   // The laboratory is selected first because DoSum()
                                                   // works on the current selection.
                                                   QVERIFY(screen->selectLab(m_lab));
                                                   screen->DoSum();
                                               })
                                            << "4002.fr3" << QStringList{QStringLiteral("تاج زركون"), QStringLiteral("40")};
        QTest::newRow("materials") << "TfrmMatAcc" << "CmdPrint" << none
                                   << Setup([this](QWidget* w) {
                                          auto* screen = qobject_cast<TfrmMatAcc*>(w);
                                          // As with the laboratory, the distributor must be
                                          // selected before DoView() fills the list.
                                          QVERIFY(screen->selectDistributor(m_distributor));
                                          screen->DoView();
                                      })
                                   << "4001.fr3" << QStringList{QStringLiteral("قفازات طبية"), QStringLiteral("30")};
        QTest::newRow("daily account") << "TfrmDayAcc" << "cmdPrint" << none << none << "6001.fr3"
                                       << QStringList{QStringLiteral("تاج خزفي معدني"), QStringLiteral("60")};
        QTest::newRow("summary account") << "TfrmSumAcc" << "cmdPrint" << none
                                         << Setup([](QWidget* w) {
                                                auto* screen = qobject_cast<TfrmSumAcc*>(w);
                                                // Both ends of the range are set before DoSum(),
                                                // which reads them. Starting yesterday and ending
                                                // today, the range takes in the treatment of 150 and
                                                // the payment of 60.
                                                screen->CmbFDate->setDate(QDate::currentDate().addDays(-1));
                                                screen->CmbLDate->setDate(QDate::currentDate());
                                                screen->DoSum();
                                            })
                                         << "Archive.fr3" << QStringList{QStringLiteral("150"), QStringLiteral("60")};
        // 90 is in no seeded column: it is the charge of 150 less the payment of 60, so the screen
        // has to work it out.
        QTest::newRow("balance summary") << "TfrmSumPat" << "cmdPrint" << none << none << "SumPats.fr3"
                                         << QStringList{sara, QStringLiteral("90")};
    }

    // Builds the screen from its registered factory, lets the row prepare it, clicks the real
    // print button and then inspects the one report that was recorded. The same pages are finally
    // written to a PDF.
    void everyPrintCommandPrintsItsRows()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(Setup, prepare);
        QFETCH(Setup, setup);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        // Both recorders exist before the window and, being declared first, outlive it, so that
        // nothing shown from its construction to its destruction escapes them.
        ScriptedPrompter prompter;
        RecordedReports reports;
        const ScreenFactory factory = ScreenRegistry::instance().factory(screen);
        QVERIFY2(factory, qPrintable(screen));
        std::unique_ptr<QWidget> window(factory(ScreenOpener::instance().context()));
        QVERIFY(window);
        // The unique_ptr owns the window. If closing it also deleted it, it would be deleted
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1280, 680);
        prepare(window.get());
        window->show();
        setup(window.get());
        auto* print = window->findChild<QAbstractButton*>(button);
        QVERIFY2(print, qPrintable(button));
        // click() does nothing on a disabled button. Without this check such a button would only
        // show up below as a missing report.
        QVERIFY(print->isEnabled());
        print->click();

        // The report must have been recorded by the time click() returns, since no event loop runs
        // in between. Two reports from one click fail as well.
        QCOMPARE(reports.shown().size(), 1);
        const RecordedReports::Shown& shown = reports.shown().first();
        QCOMPARE(shown.use, RecordedReports::Use::Preview);
        // Only the file name is compared, because the folder is a different one for each row.
        QCOMPARE(QFileInfo(shown.templateFile).fileName(), file);
        QVERIFY(!shown.pages.isEmpty());
        const QStringList texts = shown.pages.texts();
        // The separator keeps neighbouring items apart, so an expected text has to lie within a
        // single printed item. It is a substring match: 150 is also found in 150.00.
        const QString all = texts.join(u'|');
        for (const QString& text : expected)
            QVERIFY2(all.contains(text), qPrintable(text + QStringLiteral(" not printed: ") + all));
        // A text with this beginning is a dataset expression that was printed as it stands in the
        // template, not replaced by its value.
        QVERIFY2(!all.contains(QStringLiteral("[frxDB")), qPrintable(all));
        // And on paper.
        const QString pdf = m_f->filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        QString error;
        QVERIFY2(ReportExport::toPdf(shown.pages, pdf, &error), qPrintable(error));
        // With the variable set to a folder, the PDF is kept there, since the test folder goes
        // away in cleanup(). The copy is named after the table row because two rows share a
        // template name. QFile::copy does not overwrite, so use an empty folder to get new prints.
        if (const QByteArray keep = qgetenv("CUSPWELL_KEEP_PRINTS"); !keep.isEmpty())
            QFile::copy(pdf, QDir(QString::fromLocal8Bit(keep)).filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf")));
        // A prompt during printing fails the test, except for the invoice button, which may ask
        // something first.
        QVERIFY2(prompter.shown().isEmpty() || button == QLatin1String("CmdPrintList"), qPrintable(prompter.lastText()));
    }

    // A prescription longer than its page: every page shows its number, the patient and the
    // column captions, and every usage text prints whole inside its cell.
    void longPrescriptionRepeatsItsHeading()
    {
        // init() has already added list 1 for this patient, so the check for number 2 below also
        // shows that this newer list is the one printed.
        const qint64 list = insertRow(*m_f, QStringLiteral("MedHed"),
                                      {{"ListID", 2}, {"Notes", QStringLiteral("")}, {"ListDate", today(0)}, {"Date", today(0)},
                                       {"PatID", m_sara}, {"PatName", QStringLiteral("سارة حداد")}});
        const QString usage = QStringLiteral("حبة واحدة ثلاث مرات يوميا بعد الطعام لمدة سبعة أيام مع كأس ماء كامل");
        // The number is padded to two digits, Drug01 to Drug24, so the names sort in the order
        // they were inserted.
        for (int i = 1; i <= 24; ++i)
            QVERIFY(exec(*m_f, QStringLiteral("Insert Into Med (MedName, Code, Notes, PatID, ListID, Date) Values (?, 'tab', ?, ?, ?, ?)"),
                         {QStringLiteral("Drug%1").arg(i, 2, 10, QChar(u'0')), usage, m_sara, list, today(10)}));
        ScriptedPrompter prompter;
        RecordedReports reports;
        std::unique_ptr<QWidget> window(ScreenRegistry::instance().factory(QStringLiteral("TfrmMed"))(ScreenOpener::instance().context()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->findChild<QAbstractButton*>(QStringLiteral("cmdPrint"))->click();
        QCOMPARE(reports.shown().size(), 1);
        const RenderedReport& pages = reports.shown().first().pages;
        // Three pages give at least one that is neither first nor last, so the repeated heading is
        // tested there too.
        QVERIFY2(pages.pages.size() >= 3, qPrintable(QString::number(pages.pages.size())));
        const QString pdf = m_f->filePath(QStringLiteral("long-prescription.pdf"));
        QString error;
        QVERIFY(ReportExport::toPdf(pages, pdf, &error));
        const QStringList paper = pdfPages(pdf);
        // Equal page counts let the loop below use one index for both the rendered pages and the
        // PDF pages.
        QCOMPARE(paper.size(), pages.pages.size());
        const QList<PdfWord> words = pdfWords(pdf);
        // Blanks are left out because the words read back from the PDF are counted by their
        // letters alone. The text has 14 words with 54 letters.
        const int usageLetters = int(QString(usage).remove(u' ').size());
        int drugs = 0;
        for (int p = 0; p < pages.pages.size(); ++p) {
            // Items by name, for the heading fields. A name that repeats on a page keeps only its
            // last text, which is why the usage cells are walked separately below.
            QHash<QString, QString> named;
            for (const RenderedItem& item : pages.pages[p].items)
                named.insert(item.name, item.text);
            QCOMPARE(named.value(QStringLiteral("MemoListID")), QStringLiteral("2"));
            QCOMPARE(named.value(QStringLiteral("MemoPatientName")), QStringLiteral("سارة حداد"));
            // The captions are looked for in the text read back from the PDF, so they must have
            // reached the paper and not just the rendered page.
            for (const char* caption : {"رقم الوصفة", "اسم المريض", "اسم الدواء", "الاستعمال", "الشكل"})
                QVERIFY2(paper[p].contains(QString::fromUtf8(caption)), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(paper[p])));
            QVERIFY2(paper[p].contains(QStringLiteral("سارة حداد")), qPrintable(paper[p]));
            for (const RenderedItem& item : pages.pages[p].items) {
                if (item.name != QLatin1String("MedNotes"))
                    continue;
                ++drugs;
                // Every letter of the usage lies inside its cell's frame on paper.
                int inside = 0;
                // A word counts for a cell when it is on the same page and its centre lies in the
                // cell's rectangle, both in millimetres. A sum below 54 means that text was cut
                // off or ran out of the cell, a sum above it that foreign text ran in.
                for (const PdfWord& word : words) {
                    if (word.page == p && item.rect.contains(word.mm.center()))
                        inside += int(word.text.size());
                }
                QCOMPARE(inside, usageLetters);
            }
        }
        // One usage cell per medicine over all pages: none is lost at a page break and none is
        // printed twice.
        QCOMPARE(drugs, 24);
    }

    // The balance summary is landscape in the preview, on paper and in every export, and
    // nothing of it lies beyond its page.
    void balanceSummaryIsLandscapeEverywhere()
    {
        ScriptedPrompter prompter;
        RecordedReports reports;
        std::unique_ptr<QWidget> window(ScreenRegistry::instance().factory(QStringLiteral("TfrmSumPat"))(ScreenOpener::instance().context()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->findChild<QAbstractButton*>(QStringLiteral("cmdPrint"))->click();
        QCOMPARE(reports.shown().size(), 1);
        const RenderedReport& pages = reports.shown().first().pages;
        for (const RenderedPage& page : pages.pages) {
            // A4 on its side, in millimetres.
            QCOMPARE(page.size, QSizeF(297, 210));  // what the preview shows
            // With a right margin of 10 mm, no item may end beyond 287 mm. The small addition only
            // absorbs rounding.
            for (const RenderedItem& item : page.items)
                QVERIFY2(item.rect.right() <= 297 - 10 + 1e-6, qPrintable(item.name));
        }
        QString error;
        const QString pdf = m_f->filePath(QStringLiteral("balances.pdf"));
        QVERIFY(ReportExport::toPdf(pages, pdf, &error));
        // Printing takes another path than the PDF export, so it is checked separately. The test
        // sets no orientation on this printer; print() has to do that from the pages.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = m_f->filePath(QStringLiteral("balances-printed.pdf"));
        printer.setOutputFileName(printed);
        QVERIFY(ReportExport::print(pages, &printer, &error));
        for (const QString& file : {pdf, printed}) {
            QProcess info;
            // Needs the pdfinfo program on the path. If it cannot be started, waitForFinished()
            // returns false and the test fails.
            info.start(QStringLiteral("pdfinfo"), {file});
            QVERIFY(info.waitForFinished(10000));
            const QString out = QString::fromUtf8(info.readAllStandardOutput());
            // 297 by 210 mm is about 841.89 by 595.28 points. The pattern takes 841 or 842 for the
            // width, with or without decimals; a portrait page has 595 first and does not match.
            QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), qPrintable(out));
        }
        QVERIFY(pdfPages(pdf).join(QString()).contains(QStringLiteral("سارة حداد")));
        const QString xlsx = m_f->filePath(QStringLiteral("balances.xlsx"));
        QVERIFY(ReportExport::toXlsx(pages, xlsx, &error));
        QProcess unzip;
        // An xlsx file is a zip archive; -p writes the named sheet to standard output without
        // unpacking it to disk. This needs the unzip program on the path.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        QVERIFY(unzip.readAllStandardOutput().contains("orientation=\"landscape\""));
        const QString rtf = m_f->filePath(QStringLiteral("balances.rtf"));
        QVERIFY(ReportExport::toRtf(pages, rtf, &error));
        QFile document(rtf);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray text = document.readAll();
        // RTF measures in twips, 1440 to the inch: 297 mm is 16838 and 210 mm is 11906. The size
        // and the landscape word are both required.
        QVERIFY(text.contains("\\paperw16838\\paperh11906") && text.contains("\\landscape"));
        // The binary sheet's page set-up: its portrait flag is off.
        const QString xls = m_f->filePath(QStringLiteral("balances.xls"));
        QVERIFY(ReportExport::toXls(pages, xls, &error));
        QFile sheet(xls);
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QByteArray bytes = sheet.readAll();
        // The pattern is the record's four-byte header: its type and its length, each with the low
        // byte first, 0x0022 being 34. The record's data therefore starts at setup + 4.
        const qsizetype setup = bytes.indexOf(QByteArray::fromHex("a1002200"));  // SETUP, 34 bytes
        // indexOf() gives -1 when the record is absent, which must stop the test before the bytes
        // are indexed.
        QVERIFY(setup > 0);
        QCOMPARE(int(bytes[setup + 4]), 9);                // A4
        // The option flags start 10 bytes into the record's data, and the mask picks the second
        // bit of their low byte.
        QCOMPARE(int(bytes[setup + 4 + 10]) & 0x02, 0);     // not portrait
    }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
