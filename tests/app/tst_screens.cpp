// The screen table as the program registers it: every screen has its window, of its class and with
// its caption, and it opens under the logged-in user's rights as its row says. Runs on both
// engines: CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/ScreenTable.h"
#include "data/TfrmGlobals.h"
#include "patients/FrameSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// One screen of the program: its FormID, how it is shown, its caption, and either the buttons each
// right enables ("Add:CmdNew ..."), "view" (only the right to view it) or "none" (no check).
struct Screen
{
    const char* className;
    int formId;
    const char* kind;
    const char* caption;
    const char* rights;
    bool administratorOnly = false;
    // Where the screen names its patient in its caption once it has one: the caption's start.
    const char* patientCaption = "";
};

const Screen programScreens[] = {
    {"TfrmPatientCard", 1001, "stay-on-top", "ملف المريض", "Add:CmdNew Edit:CmdSave Delete:cmdDelete", false, "Patient Card :"},
    {"TfrmPatAcc", 1002, "tab", "حساب المريض", "Print:CmdDesign Print:cmdPrint", false, "حساب المريض:"},
    {"TfrmHelth", 1003, "stay-on-top", "الصحة العامة", "view"},
    {"TfrmAddPayment", 1004, "modal", "اضافة دفعة", "Edit:CmdSave Print:CmdDesign Print:cmdPrint"},
    {"TfrmAddLab", 1004, "modal", "Add Labratory Work", "none"},
    {"Tfrminfo", 1005, "window", "معلومات العيادة", "view"},
    {"TfrmUserPer", 1006, "tab", "Users Permissions", "view"},
    {"TfrmAddNote", 1007, "stay-on-top", "الملاحظات العامة", "Edit:CmdSave Print:CmdDesign Print:cmdPrint"},
    {"TfrmAddApp", 1008, "stay-on-top", "شاشة مواعيد المريض", "none"},
    {"TfrmImport", 1008, "window", "استيراد البيانات من نسخة البرنامج القديم", "view", true},
    {"TfrmDent", 2001, "tab", "المعالجات", "Edit:CmdSave Print:CmdDesign Print:CmdPrint Delete:cmdDelete", false,
     "Dental Chart :"},
    {"TfrmAddToothInfo", 2002, "window", "بطاقة السن", "none"},
    {"TfrmMainEdt", 2003, "tab", "اعدادات المعالجات", "view"},
    {"TfrmAppointment", 2004, "tab", "المواعيد", "Print:CmdDesign Print:CmdPrint"},
    {"TfrmAddTask", 2005, "modal", "اضافة موعد", "none"},
    {"TfrmClinicAcc", 3001, "tab", "Clinic Account", "view"},
    {"TfrmMatAcc", 4001, "tab", "مواد العيادة", "Add:CmdNew Print:CmdDesign Print:CmdPrint Delete:cmdDelete"},
    {"TfrmLabAcc", 4002, "tab", "حساب المخابر", "Add:CmdNew Print:CmdDesign Print:cmdPrint Delete:cmdDelete"},
    {"TfrmLabEdit", 4003, "tab", "تعريفات المعمل", "view"},
    {"TfrmMed", 5001, "tab", "الوصفة", "Add:CmdNew Print:CmdDesign Print:cmdPrint Delete:CmdDelete"},
    {"TfrmPatSearch", 5300, "window", "شاشة البحث", "none"},
    {"TfrmDayAcc", 6001, "tab", "Daily Account", "view"},
    {"TfrmSumAcc", 6002, "tab", "Summary Account", "view"},
    {"TfrmSumPat", 6002, "tab", "Patients Summary Accounts", "view"},
    {"TfrmAddDoc", 20016, "stay-on-top", "دليل المستندات", "none"},
    {"TfrmCamera", 0, "window", "Capture", "none"},
    {"TfrmAbout", 0, "window", "حول البرنامج", "none"},
};

ScreenKind kindOf(const QString& kind)
{
    if (kind == QLatin1String("tab"))
        return ScreenKind::Tab;
    if (kind == QLatin1String("window"))
        return ScreenKind::Window;
    if (kind == QLatin1String("stay-on-top"))
        return ScreenKind::StayOnTopWindow;
    return ScreenKind::Modal;
}

Right rightOf(const QString& name)
{
    if (name == QLatin1String("Add"))
        return Right::Add;
    if (name == QLatin1String("Edit"))
        return Right::Edit;
    if (name == QLatin1String("Delete"))
        return Right::Delete;
    if (name == QLatin1String("Print"))
        return Right::Print;
    return Right::View;
}

QList<std::pair<Right, QString>> buttonRightsOf(const QString& rights)
{
    QList<std::pair<Right, QString>> buttons;
    if (rights == QLatin1String("none") || rights == QLatin1String("view"))
        return buttons;
    for (const QString& entry : rights.split(QLatin1Char(' '))) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        buttons.append({rightOf(parts.at(0)), parts.at(1)});
    }
    return buttons;
}

// Where tab screens go, as the main window takes them.
class Tabs final : public TabHost
{
public:
    void addScreenTab(QWidget* window) override
    {
        window->setParent(&owner);
        added << window;
    }
    QWidget owner;
    QList<QPointer<QWidget>> added;
};

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgramFolder> m_f;
    std::unique_ptr<TfrmGlobals> m_globals;
    std::unique_ptr<ProgramScreens> m_screens;
    Tabs m_tabs;
    int m_user = 0;
    SchedulerEvent m_event; // the appointment the book is editing, for its dialog

    // The user's rights on one FormID: none at all, the right to view only, or every right.
    enum class Rights { None, ViewOnly, All };
    void setRights(int formId, Rights rights)
    {
        DbConnection& db = *m_globals->FDMyCN;
        db.exec(QStringLiteral("Delete From TblUser Where UserID=:U And FormID=:F"),
                {{QStringLiteral("U"), m_user}, {QStringLiteral("F"), formId}});
        if (rights != Rights::None) {
            const bool all = rights == Rights::All;
            db.exec(QStringLiteral("Insert Into TblUser (UserID, FormID, CanView, CanAdd, CanEdit, CanDelete, CanPrint) "
                                   "Values (:U, :F, 1, :A, :A, :A, :A)"),
                    {{QStringLiteral("U"), m_user}, {QStringLiteral("F"), formId}, {QStringLiteral("A"), all ? 1 : 0}});
        }
        m_globals->FDQueryUser->refresh();
    }

    // The window the opener shows for the screen (a dialog is looked at while it is shown).
    struct Opened
    {
        OpenOutcome outcome = OpenOutcome::Unavailable;
        QStringList enabled;  // of the row's buttons
        QStringList disabled;
        bool stayOnTop = false;
        bool tab = false;
    };
    Opened open(const QString& className, bool check)
    {
        const ScreenDescription* screen = ScreenTable::find(className);
        Opened opened;
        const auto look = [&](QWidget* window) {
            for (const auto& [right, button] : screen->buttonRights) {
                for (QWidget* found : window->findChildren<QWidget*>(button))
                    (found->isEnabled() ? opened.enabled : opened.disabled) << button;
            }
            opened.stayOnTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            opened.tab = m_tabs.added.contains(window);
        };
        // A dialog is looked at and closed once it shows.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                closer.stop();
                look(dialog);
                dialog->done(QDialog::Rejected);
            }
        });
        if (screen->kind == ScreenKind::Modal)
            closer.start();
        ScreenOpener& opener = ScreenOpener::instance();
        const OpenResult result = check ? opener.open(className) : opener.openWithoutCheck(className);
        closer.stop();
        opened.outcome = result.outcome;
        if (result.window && screen->kind != ScreenKind::Modal) {
            look(result.window);
            delete result.window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return opened;
    }

private slots:
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));
        QVERIFY(m_f->addChartTemplate());
        exec(*m_f, QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (7, 'Rana', 'Haddad')"));
        m_user = m_f->addUser(QStringLiteral("u"), QStringLiteral("p"));
        QVERIFY(m_user > 0);
        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        QVERIFY(m_globals->checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = m_user;
        G().GSchedulerEvent = &m_event;
        m_screens = std::make_unique<ProgramScreens>();
        ScreenOpener::instance().setTabHost(&m_tabs);
        FrameSource::setFactory([] { return std::make_unique<FedFrameSource>(); });
    }

    void cleanup()
    {
        FrameSource::setFactory({});
        ScreenOpener::instance().setTabHost(nullptr);
        qDeleteAll(m_tabs.owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        m_tabs.added.clear();
        m_screens.reset();
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    // The table holds the program's screens, each once, and nothing else.
    void theTableListsEveryScreen()
    {
        QStringList listed;
        for (const Screen& screen : programScreens)
            listed << QString::fromLatin1(screen.className);
        QStringList table;
        for (const ScreenDescription& screen : ScreenTable::all())
            table << screen.className;
        QCOMPARE(table, listed);
    }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("formId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("administratorOnly");
        QTest::addColumn<QString>("patientCaption");
        for (const Screen& screen : programScreens)
            QTest::newRow(screen.className) << QString::fromLatin1(screen.className) << screen.formId
                                            << QString::fromLatin1(screen.kind) << QString::fromUtf8(screen.caption)
                                            << QString::fromLatin1(screen.rights) << screen.administratorOnly
                                            << QString::fromUtf8(screen.patientCaption);
    }

    void everyScreen()
    {
        QFETCH(QString, className);
        QFETCH(int, formId);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, rights);
        QFETCH(bool, administratorOnly);
        QFETCH(QString, patientCaption);
        ScriptedPrompter prompter;

        // Its row: FormID, kind, check and the buttons of each right.
        const ScreenDescription* screen = ScreenTable::find(className);
        QVERIFY(screen);
        QCOMPARE(screen->formId, formId);
        QCOMPARE(screen->kind, kindOf(kind));
        QCOMPARE(screen->checked, rights != QLatin1String("none"));
        QCOMPARE(screen->administratorOnly, administratorOnly);
        QVERIFY(screen->buttonRights == buttonRightsOf(rights));

        // Its window, made from the opener's context: of the screen's class, with its caption and
        // every button its rights name.
        QVERIFY2(ScreenRegistry::instance().contains(className), "no window is registered for the screen");
        ScreenOpener& opener = ScreenOpener::instance();
        std::unique_ptr<QWidget> window(opener.create(className, opener.context()));
        QVERIFY(window);
        QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
        if (patientCaption.isEmpty() || window->windowTitle() == caption)
            QCOMPARE(window->windowTitle(), caption);
        else
            QCOMPARE(window->windowTitle(), patientCaption + QStringLiteral("Rana Haddad"));
        QCOMPARE(window->property("FormID").toInt(), formId);
        if (kindOf(kind) == ScreenKind::Modal)
            QVERIFY(qobject_cast<QDialog*>(window.get()));
        for (const auto& [right, button] : screen->buttonRights)
            QVERIFY2(!window->findChildren<QWidget*>(button).isEmpty(), qPrintable(button));
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (!screen->checked) {
            // Opened without the check: no rights row is needed.
            if (formId > 0)
                setRights(formId, Rights::None);
            const Opened opened = open(className, false);
            QCOMPARE(opened.outcome, OpenOutcome::Shown);
            QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
            QCOMPARE(opened.stayOnTop, kindOf(kind) == ScreenKind::StayOnTopWindow);
            return;
        }

        // Without the right to view it, it is refused and nothing shows.
        setRights(formId, Rights::None);
        Opened opened = open(className, true);
        QCOMPARE(opened.outcome, OpenOutcome::Refused);
        QCOMPARE(prompter.texts(), QStringList{ScreenOpener::refusalMessage()});
        QVERIFY(m_tabs.added.isEmpty());
        prompter.clear();

        // With it alone, it shows, and no button of another right is enabled, by the opener or by the
        // screen itself once shown.
        setRights(formId, Rights::ViewOnly);
        opened = open(className, true);
        QCOMPARE(opened.outcome, OpenOutcome::Shown);
        QVERIFY2(opened.enabled.isEmpty(), qPrintable(opened.enabled.join(QLatin1Char(' '))));
        QCOMPARE(opened.tab, kindOf(kind) == ScreenKind::Tab);
        QCOMPARE(opened.stayOnTop, kindOf(kind) == ScreenKind::StayOnTopWindow);

        // With every right, it shows as well.
        setRights(formId, Rights::All);
        opened = open(className, true);
        QCOMPARE(opened.outcome, OpenOutcome::Shown);
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
    }

    // A screen of the table whose window is missing is found here: the opener says so instead of
    // doing nothing.
    void aMissingWindowIsSaid()
    {
        ScriptedPrompter prompter;
        ScreenRegistry::instance().remove(QStringLiteral("TfrmSumPat"));
        setRights(6002, Rights::All);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TfrmSumPat")));
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmSumPat")).outcome, OpenOutcome::Unavailable);
        QCOMPARE(prompter.texts(), QStringList{ScreenOpener::unavailableMessage(QStringLiteral("TfrmSumPat"))});
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
