/*
 * Drives the shared ScreenOpener through its public calls and checks the outcome, the window and
 * the global login values that each call leaves behind. A typical test registers a factory in
 * ScreenRegistry, writes rights rows for user 7 into an in-memory table, opens the screen and then
 * looks at the recording tab host, the created windows and the scripted prompter. The opener, the
 * registry and the values behind G() outlive a single test, so init() points the opener at this
 * object's table and host, and cleanup() detaches them and removes the factories.
 */
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"

#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
// A stand-in screen with the buttons the table names for it.
QWidget* makeScreen(QWidget* parent, const QStringList& buttons)
{
    // The window owns its buttons through Qt's parent link, so deleting the window frees them too.
    // The object name is set apart from the caption because findChild() searches by object name.
    auto* window = new QWidget(parent);
    for (const QString& name : buttons) {
        auto* button = new QPushButton(name, window);
        button->setObjectName(name);
    }
    return window;
}

// Takes each screen as a child of owner and keeps a guarded pointer to it, so a test can count
// what was shown as a tab. With failNext set it throws before it touches the window, which then
// still belongs to the caller.
class RecordingTabHost final : public TabHost
{
public:
    void addScreenTab(QWidget* window) override
    {
        if (failNext) {
            // Reset before the throw, so one setting fails exactly one call.
            failNext = false;
            throw std::runtime_error("the tab could not be added");
        }
        window->setParent(&owner);
        added << window;
    }
    QWidget owner;
    // An entry turns null when its widget is deleted but stays in the list, so size() counts
    // additions and not living windows.
    QList<QPointer<QWidget>> added;
    bool failNext = false;
};

// The state of user 7's rights row in viewRight(): no row at all, a row whose CanView is null, or
// a row with an explicit value.
enum Flag { Missing, Null, False, True };

// The options of a main-toolbar command.
OpenOptions toolbar(bool showErrors = true)
{
    OpenOptions options;
    // With guard set, open() answers Busy while G().GOpeningForm is true. showErrors decides
    // whether the text of a failure reaches the prompter; an unregistered screen is reported even
    // without it.
    options.guard = true;
    options.showErrors = showErrors;
    return options;
}
} // namespace

class TestOpener : public QObject
{
    Q_OBJECT

private:
    // The opener gets plain pointers to this table and to host, so both must stay alive until
    // cleanup() has set those pointers back to null.
    MemTable rights{QStringLiteral("FDQueryUser")};
    RecordingTabHost host;
    // Counts factory calls, not shown windows: a refused screen is made once as well.
    int created = 0;
    // Guarded pointers, so a null entry proves that the window has been deleted.
    QList<QPointer<QWidget>> createdWindows;

    // The defaults grant everything but view, so a test names just the flags it is about.
    // QVariant() stores a null, a case of its own beside true and false.
    void addRight(int userId, int formId, const QVariant& view, const QVariant& add = true,
                  const QVariant& edit = true, const QVariant& del = true, const QVariant& print = true)
    {
        rights.appendRow({{QStringLiteral("UserID"), userId}, {QStringLiteral("FormID"), formId},
                          {QStringLiteral("CanView"), view}, {QStringLiteral("CanAdd"), add},
                          {QStringLiteral("CanEdit"), edit}, {QStringLiteral("CanDelete"), del},
                          {QStringLiteral("CanPrint"), print}});
    }

    void registerScreen(const QString& className, const QStringList& buttons = {})
    {
        // The lambda captures this and stays in the registry after the function returns. A test
        // that registers a new class name therefore needs that name in the list in cleanup() too.
        ScreenRegistry::instance().add(className, [this, buttons](const ScreenContext& context) {
            ++created;
            QWidget* window = makeScreen(context.parent, buttons);
            createdWindows << window;
            return window;
        });
    }

private slots:
    void init()
    {
        resetLoginValues();
        // Rights are looked up for this user, so the tests write their rows for 7.
        G().GUserID = 7;
        rights.setFields({QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("FormID"),
                          QStringLiteral("CanView"), QStringLiteral("CanAdd"), QStringLiteral("CanEdit"),
                          QStringLiteral("CanDelete"), QStringLiteral("CanPrint")});
        ScreenOpener::instance().setRightsDataset(&rights);
        ScreenOpener::instance().setTabHost(&host);
        created = 0;
        createdWindows.clear();
        host.added.clear();
    }

    void cleanup()
    {
        // Some factories capture locals of a test by reference, and one left in the registry would
        // later run with dead references. The whole list is removed after each test, whether or
        // not that test used the name.
        for (const char* name : {"TfrmDent", "TfrmSumAcc", "TfrmSumPat", "TfrmImport", "TfrmAddApp",
                                    "TfrmAddPayment", "TfrmPatAcc", "TfrmAddNote", "TfrmCamera"})
            ScreenRegistry::instance().remove(QString::fromLatin1(name));
        // Takes just the direct children, since their buttons go with them. A recursive list would
        // still hold those buttons after their parent had freed them, and they would be deleted
        // twice.
        qDeleteAll(host.owner.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        ScreenOpener::instance().setTabHost(nullptr);
        ScreenOpener::instance().setRightsDataset(nullptr);
    }

    // Only an explicit true opens the screen; a missing row and a null flag are refused just as
    // false is.
    void viewRight_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing row") << int(Missing) << false;
        QTest::newRow("null flag") << int(Null) << false;
        QTest::newRow("false flag") << int(False) << false;
        QTest::newRow("granted") << int(True) << true;
    }

    // The factory runs even when the view is refused, so created is 1 in each row, and a refusal
    // must end with that window deleted.
    void viewRight()
    {
        QFETCH(int, flag);
        QFETCH(bool, shown);
        ScriptedPrompter prompter;
        registerScreen(QStringLiteral("TfrmDent"));
        addRight(8, 2001, true); // another user's row never counts
        if (flag == Null)
            addRight(7, 2001, QVariant());
        else if (flag == False)
            addRight(7, 2001, false);
        else if (flag == True)
            addRight(7, 2001, true);

        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar());
        QCOMPARE(created, 1);
        if (shown) {
            QCOMPARE(result.outcome, OpenOutcome::Shown);
            QCOMPARE(host.added.size(), 1);
            QVERIFY(prompter.shown().isEmpty());
            // The opener marks the window it shows: FormID is the number its rights are kept
            // under, and the object name is the class name without its leading T, so TfrmDent
            // becomes frmDent.
            QCOMPARE(result.window->property("FormID").toInt(), 2001);
            QCOMPARE(result.window->objectName(), QStringLiteral("frmDent"));
        } else {
            QCOMPARE(result.outcome, OpenOutcome::Refused);
            QVERIFY(host.added.isEmpty());
            QVERIFY(createdWindows.first().isNull()); // freed unseen
            QCOMPARE(prompter.texts(), QStringList{QStringLiteral("No Permission To view This Form ")});
        }
        // Checked for refusals too: if one kept the guard, each later toolbar command would get
        // Busy. The rights table is shared between lookups, so no filter may stay on it either.
        QVERIFY(!G().GOpeningForm);
        QVERIFY(!rights.isFiltered());
    }

    // View, add and edit are true here, delete is null and print is false. CmdSave stays enabled,
    // CmdPrint and CmdDesign are disabled, and cmdDelete shows that null counts as not granted.
    void buttonsFollowRights()
    {
        registerScreen(QStringLiteral("TfrmDent"), {"CmdSave", "CmdDesign", "CmdPrint", "cmdDelete"});
        addRight(7, 2001, true, true, true, QVariant(), false);
        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmDent"));
        QVERIFY(result.window);
        const auto enabled = [&](const char* name) {
            return result.window->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
        };
        QVERIFY(enabled("CmdSave"));
        QVERIFY(!enabled("CmdDesign"));
        QVERIFY(!enabled("CmdPrint"));
        QVERIFY(!enabled("cmdDelete")); // null flag
    }

    // Two classes can share one FormID: both summary screens use 6002, so a single rights row
    // decides for both.
    void sharedFormIds_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("formId");
        QTest::newRow("summary account") << "TfrmSumAcc" << 6002;
        QTest::newRow("balance summary") << "TfrmSumPat" << 6002;
        QTest::newRow("legacy import") << "TfrmImport" << 1008;
        QTest::newRow("payment") << "TfrmAddPayment" << 1004;
    }

    // Opens each class twice, with CanView true and then false. The second half shows that the
    // rights are read at each open and not kept from the first.
    void sharedFormIds()
    {
        QFETCH(QString, className);
        QFETCH(int, formId);
        ScriptedPrompter prompter;
        if (className == QLatin1String("TfrmAddPayment")) {
            // A modal dialog that closes itself once shown.
            ScreenRegistry::instance().add(className, [this](const ScreenContext& context) {
                ++created;
                auto* dialog = new QDialog(context.parent);
                // The zero timer fires once the dialog's event loop runs, and accept() ends that
                // loop; otherwise open() would wait for a user. The dialog is also the timer's
                // context, so the call is dropped if the dialog is freed first.
                QTimer::singleShot(0, dialog, &QDialog::accept);
                return dialog;
            });
        } else {
            registerScreen(className);
        }
        addRight(7, formId, true);
        if (className == QLatin1String("TfrmImport"))
            addRight(7, ScreenOpener::kAdministrationFormId, true); // kept to administrators as well
        QCOMPARE(ScreenOpener::instance().open(className).outcome, OpenOutcome::Shown);
        QVERIFY(prompter.shown().isEmpty());
        // Without this the granting row would still stand beside the new one.
        rights.clear();
        addRight(7, formId, false);
        // Administration stays granted, so the refusal can come only from the screen's own FormID.
        if (className == QLatin1String("TfrmImport"))
            addRight(7, ScreenOpener::kAdministrationFormId, true);
        QCOMPARE(ScreenOpener::instance().open(className).outcome, OpenOutcome::Refused);
        QCOMPARE(prompter.lastText(), ScreenOpener::refusalMessage());
    }

    // FormID 1008 serves the patient appointments and the legacy import: the right to book a
    // patient's appointments must not open the screen that replaces the patient tables.
    void theImportIsKeptToAdministrators_data()
    {
        // An invalid QVariant stands for no row at all, not for a null flag: the test adds the row
        // only when isValid() is true.
        QTest::addColumn<QVariant>("administration");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no users-and-rights row") << QVariant() << false;
        QTest::newRow("users and rights not viewable") << QVariant(false) << false;
        QTest::newRow("administrator") << QVariant(true) << true;
    }

    void theImportIsKeptToAdministrators()
    {
        QFETCH(QVariant, administration);
        QFETCH(bool, opens);
        ScriptedPrompter prompter;
        registerScreen(QStringLiteral("TfrmImport"));
        registerScreen(QStringLiteral("TfrmAddApp"));
        // Granted in each data row, so the administration row alone decides whether the import
        // opens.
        addRight(7, 1008, true);
        if (administration.isValid())
            addRight(7, ScreenOpener::kAdministrationFormId, administration);
        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmImport"));
        QCOMPARE(result.outcome, opens ? OpenOutcome::Shown : OpenOutcome::Refused);
        if (opens) {
            QVERIFY(prompter.shown().isEmpty());
        } else {
            QCOMPARE(prompter.lastText(), ScreenOpener::administratorRefusalMessage());
            // A refused result carries no window, so a caller can go by the pointer alone.
            QVERIFY(!result.window);
        }
        // The appointments of the same FormID open as before, without the check.
        QCOMPARE(ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddApp")).outcome, OpenOutcome::Shown);
    }

    // The factory calls open() from inside the first open(). The guard is already set by then, so
    // the inner call returns Busy without running the factory; without the guard the two would
    // call each other without end.
    void secondClickWhileOpening()
    {
        ScriptedPrompter prompter;
        addRight(7, 2001, true);
        // Starts with a value the inner call must not return, so the Busy check cannot pass by
        // default.
        OpenOutcome inner = OpenOutcome::Shown;
        ScreenRegistry::instance().add(QStringLiteral("TfrmDent"), [&](const ScreenContext& context) {
            ++created;
            // The user clicks the toolbar command again while the screen is still being made.
            inner = ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar()).outcome;
            return new QWidget(context.parent);
        });
        const OpenResult first = ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar());
        QCOMPARE(first.outcome, OpenOutcome::Shown);
        QCOMPARE(inner, OpenOutcome::Busy);
        QCOMPARE(created, 1);
        QVERIFY(!G().GOpeningForm);
        // Once the first has finished, a click opens again.
        ScreenRegistry::instance().add(QStringLiteral("TfrmDent"), [&](const ScreenContext& context) {
            ++created;
            return new QWidget(context.parent);
        });
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar()).outcome,
                 OpenOutcome::Shown);
        QCOMPARE(created, 2);
    }

    // Sets GOpeningForm by hand, as if another command were in the middle of opening. The guarded
    // call has to stop before the factory runs, which created being 0 shows.
    void guardHeldByAnotherCommand()
    {
        registerScreen(QStringLiteral("TfrmDent"));
        addRight(7, 2001, true);
        G().GOpeningForm = true;
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar(false)).outcome,
                 OpenOutcome::Busy);
        QCOMPARE(created, 0);
        // An opener without the guard (from a screen's button) is not held back, and leaves it set.
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmDent")).outcome, OpenOutcome::Shown);
        // Clearing the flag here would release a guard that another command still holds.
        QVERIFY(G().GOpeningForm);
    }

    // The opener raises the global GNewRecord while the screen is being made and lowers it again,
    // whether the open ends as Shown or Refused. The factory samples the flag, since after open()
    // returns it is already false.
    void newRecordFlag()
    {
        ScriptedPrompter prompter;
        bool seen = false;
        ScreenRegistry::instance().add(QStringLiteral("TfrmAddNote"), [&](const ScreenContext& context) {
            seen = G().GNewRecord;
            return new QWidget(context.parent);
        });
        addRight(7, 1007, true);
        OpenOptions options;
        options.newRecord = true;
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmAddNote"), options).outcome, OpenOutcome::Shown);
        QVERIFY(seen);
        QVERIFY(!G().GNewRecord);
        rights.clear();
        // Reset so that the next check proves a new factory call, made with the flag raised
        // although the screen is then refused.
        seen = false;
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmAddNote"), options).outcome, OpenOutcome::Refused);
        QVERIFY(seen);
        QVERIFY(!G().GNewRecord);
    }

    // A command that reaches a screen without a window says so and logs it, whichever way it
    // opens; nothing opens.
    void unregisteredScreenIsReported()
    {
        ScriptedPrompter prompter;
        addRight(7, 1002, true);
        // The warning has to be announced before the call that logs it. QtTest fails the test if
        // an announced message never comes, so this line checks the logging as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TfrmPatAcc")));
        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmPatAcc"), toolbar(false));
        QCOMPARE(result.outcome, OpenOutcome::Unavailable);
        QVERIFY(!result.window);
        QCOMPARE(prompter.texts(), QStringList{ScreenOpener::unavailableMessage(QStringLiteral("TfrmPatAcc"))});
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QVERIFY(!G().GOpeningForm);

        prompter.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TfrmAddLab")));
        QCOMPARE(ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddLab")).outcome, OpenOutcome::Unavailable);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TfrmAddToothInfo")));
        // create() gives back just a window pointer, so null is its sign for an unregistered
        // class.
        QVERIFY(!ScreenOpener::instance().create(QStringLiteral("TfrmAddToothInfo"), ScreenOpener::instance().context()));
        QCOMPARE(prompter.texts(), (QStringList{ScreenOpener::unavailableMessage(QStringLiteral("TfrmAddLab")),
                                                ScreenOpener::unavailableMessage(QStringLiteral("TfrmAddToothInfo"))}));
    }

    // The factory gets the patient the opener names, else the data module's current patient (none
    // here), and the opener's parent.
    void theContextCarriesThePatientAndTheParent()
    {
        QWidget owner;
        QList<ScreenContext> made;
        ScreenRegistry::instance().add(QStringLiteral("TfrmAddApp"), [&](const ScreenContext& context) {
            // Keeps a copy of the context, so it can be examined after the factory has returned.
            made << context;
            return new QWidget(context.parent);
        });
        RecordPatient patient;
        patient.patId = 41;
        patient.firstName = QStringLiteral("Rana");
        OpenOptions options;
        options.parent = &owner;
        options.patient = patient;
        QCOMPARE(ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddApp"), options).outcome, OpenOutcome::Shown);
        options.patient.reset();
        QCOMPARE(ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddApp"), options).outcome, OpenOutcome::Shown);
        QCOMPARE(made.size(), 2);
        QCOMPARE(made[0].patient.patId, 41);
        QCOMPARE(made[0].patient.firstName, QStringLiteral("Rana"));
        QCOMPARE(made[0].parent, &owner);
        QCOMPARE(made[1].patient.patId, 0);
        QVERIFY(!made[1].dataModule);
        QVERIFY(!made[1].connection);

        // A screen makes its dialog for its own patient with a copy of its context.
        QWidget* dialog = ScreenOpener::instance().create(QStringLiteral("TfrmAddApp"), made[1].withPatient(patient));
        QVERIFY(dialog);
        // create() sets the FormID itself, so a dialog made without open() carries it too.
        QCOMPARE(dialog->property("FormID").toInt(), 1008);
        QCOMPARE(made.last().patient.patId, 41);
    }

    // The host throws after the window is made and before it takes it over. The opener has to turn
    // the exception into Failed, delete the window nobody else owns, show the exception's text and
    // release the guard.
    void errorFreesWindow()
    {
        ScriptedPrompter prompter;
        addRight(7, 2001, true);
        registerScreen(QStringLiteral("TfrmDent"));
        host.failNext = true;
        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar());
        QCOMPARE(result.outcome, OpenOutcome::Failed);
        QVERIFY(createdWindows.first().isNull());
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("the tab could not be added")});
        QVERIFY(!G().GOpeningForm);
        // Openers that do not show errors stay silent.
        host.failNext = true;
        prompter.clear();
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmDent"), toolbar(false)).outcome,
                 OpenOutcome::Failed);
        QVERIFY(prompter.shown().isEmpty());
    }

    // No rights row exists, yet the screen opens. It comes up as a window of its own that stays on
    // top, not as a tab.
    void withoutCheck()
    {
        registerScreen(QStringLiteral("TfrmAddApp"));
        QCOMPARE(ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddApp")).outcome, OpenOutcome::Shown);
        QVERIFY(createdWindows.first()->isWindow());
        QVERIFY(createdWindows.first()->windowFlags() & Qt::WindowStaysOnTopHint);
        // The host never got this window, so cleanup() would not find it under owner.
        delete createdWindows.first().data();
    }

    // Applies the rights to a widget the opener did not make. Add is false, edit is true and
    // delete is null, so CmdNew and cmdDelete go off while CmdSave stays on: edit is enough for it
    // here.
    void patientFileButtons()
    {
        QWidget card;
        for (const char* name : {"CmdNew", "CmdSave", "cmdDelete"})
            (new QPushButton(&card))->setObjectName(QString::fromLatin1(name));
        addRight(7, 1001, true, false, true, QVariant());
        ScreenOpener::instance().applyButtonRights(&card, QStringLiteral("TfrmPatientCard"));
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("CmdNew"))->isEnabled());
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("CmdSave"))->isEnabled());
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("cmdDelete"))->isEnabled());
        // Without any rights row nothing is enabled.
        rights.clear();
        // CmdSave was left enabled by the first call, so this shows that a second call can also
        // take a right away.
        ScreenOpener::instance().applyButtonRights(&card, QStringLiteral("TfrmPatientCard"));
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("CmdSave"))->isEnabled());
    }

    // With no table there is nothing to look the right up in, and the opener then refuses, with
    // the same text as for a missing right.
    void closedRightsDatasetRefuses()
    {
        ScriptedPrompter prompter;
        registerScreen(QStringLiteral("TfrmDent"));
        ScreenOpener::instance().setRightsDataset(nullptr);
        QCOMPARE(ScreenOpener::instance().open(QStringLiteral("TfrmDent")).outcome, OpenOutcome::Refused);
        QCOMPARE(prompter.lastText(), QStringLiteral("No Permission To view This Form "));
    }
};

// The .moc include has to follow the class, because it holds the meta-object code for a Q_OBJECT
// class declared in a .cpp file.
QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
