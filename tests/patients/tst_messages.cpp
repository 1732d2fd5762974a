// CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "patients/MessageBoard.h"
#include "patients/TfrmSendMessage.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Writes a card straight into the table, past the window under test. The column names do not tell
// their use: Grade holds the sending clinic and Class the receiving one. The card is unread, and a
// patId of 0 means that it refers to no patient.
qint64 addCard(DbConnection& db, int kind, const QString& from, const QString& to, const QString& text,
               qint64 patId = 0)
{
    // All values are bound, so a clinic name with a quote such as O'Neil needs no escaping.
    return db
        .exec(QStringLiteral("Insert Into TableSentNumbers (Kind, Checked, Grade, Class, SMSMsg, ID1) "
                             "Values (:K, 0, :G, :C, :M, :P)"),
              {{"K", kind}, {"G", from}, {"C", to}, {"M", text}, {"P", patId}})
        .lastInsertId.toLongLong();
}

// The shared patients dataset, as the data module lists them.
struct Patients
{
    // The patients are inserted before the dataset is opened, so both are among its rows. A test
    // needs just one of these objects, because a second would insert them again.
    explicit Patients(DbConnection& db)
        : rows(&db, QStringLiteral("FDQueryPatients"))
    {
        db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, FatherName, LastName) "
                               "Values (501, 'سامر', 'جورج', 'حداد')"));
        db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, FatherName, LastName) "
                               "Values (502, 'رنا', 'سمير', 'عيسى')"));
        // The order by PatNo is what lets tests rely on last() being patient 502.
        rows.setSql(QStringLiteral("Select * From Patients Order By PatNo"));
        rows.open();
    }
    // The windows take this dataset by reference and work with its current row, so it has to
    // outlive them, and moving it changes which patient they see.
    Dataset rows;
};
} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // Some tests set the login's clinic, which is shared by the whole program, so it is reset
    // before each test and each data row.
    void init()
    {
        resetLoginValues();
    }

    // The view's number is also the Kind of the cards it lists: 0 for messages, 1 for replies and
    // 2 for patient files.
    void aViewListsTheUnreadCardsOfItsKindForTheClinic_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("texts");
        // Clinic names compare without the case of Latin letters, as every name on both engines.
        QTest::newRow("messages") << 0 << QStringList{"to B", "other case", "to B again"};
        QTest::newRow("replies") << 1 << QStringList{"reply to B"};
        QTest::newRow("patient files") << 2 << QStringList{"file for B"};
    }

    void aViewListsTheUnreadCardsOfItsKindForTheClinic()
    {
        QFETCH(int, view);
        QFETCH(QStringList, texts);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Patients patients(*db);
        addCard(*db, 0, "Clinic A", "Clinic B", "to B");
        addCard(*db, 0, "Clinic A", "clinic b", "other case");
        addCard(*db, 0, "Clinic A", "Clinic C", "to C");
        addCard(*db, 1, "Clinic A", "Clinic B", "reply to B");
        addCard(*db, 2, "Clinic A", "Clinic B", "file for B");
        addCard(*db, 0, "Clinic A", "Clinic B", "to B again");
        // Written directly because addCard makes unread cards. This one has the right kind and
        // clinic, so Checked=1 is what has to keep it off the list.
        db->exec(QStringLiteral("Insert Into TableSentNumbers (Kind, Checked, Class, SMSMsg) Values (0, 1, 'Clinic B', 'read')"));
        // A clinic name with a quote is a bound value, not a part of the statement.
        addCard(*db, 0, "Clinic A", "O'Neil", "quoted");
        TfrmSendMessage window(*db, patients.rows);
        window.openView(MessageBoard::View(view), QStringLiteral("Clinic B"));
        QStringList shown;
        for (int row = 0; row < window.FDQuery1->recordCount(); ++row)
            shown << window.FDQuery1->value(row, QStringLiteral("SMSMsg")).toString();
        // The lists are compared in order too: cards are expected in the order they were added.
        QCOMPARE(shown, texts);
        // The same window is opened again for another clinic, so this also checks that the new
        // list replaces the old one.
        window.openView(MessageBoard::View::Messages, QStringLiteral("O'Neil"));
        QCOMPARE(window.FDQuery1->recordCount(), 1);
    }

    // Follows one card both ways. Clinic A writes to B, then B's reply turns the card round: Kind
    // goes from 0 to 1, and sender and receiver change places.
    void sendAndReply()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Patients patients(*db);
        db->exec(QStringLiteral("Insert Into Clinic (ClinicName) Values ('Clinic A')"));
        db->exec(QStringLiteral("Insert Into Clinic (ClinicName) Values ('Clinic B')"));
        G().GClinicName = QStringLiteral("Clinic A");
        ScriptedPrompter prompter;
        {
            // The window is made on the heap because it deletes itself after sending. The QPointer
            // turns null when that happens, which is how the test notices it.
            QPointer<TfrmSendMessage> window = new TfrmSendMessage(*db, patients.rows);
            QCOMPARE(window->windowTitle(), QStringLiteral("Send Message"));
            QVERIFY(window->cardFrom->findText(QStringLiteral("Clinic B")) >= 0);
            window->openView(MessageBoard::View::Messages, QStringLiteral("Clinic A"));
            window->show();
            // A new card: from the login's clinic, to the one chosen.
            window->cxDBNavigator1->trigger(GridNavigator::Insert);
            window->cardTo->setCurrentIndex(window->cardTo->findText(QStringLiteral("Clinic B")));
            // Setting the index in code does not emit textActivated, which Qt keeps for a choice
            // made by the user, so the test emits it for the window to take over the receiver.
            emit window->cardTo->textActivated(QStringLiteral("Clinic B"));
            window->cardMessage->setPlainText(QStringLiteral("هل وصلت الصور؟"));
            window->CmdSendClick();
            // The deletion may wait for the event loop, so the check is repeated while events are
            // processed.
            QTRY_VERIFY(!window);
        }
        QCOMPARE(count(*db, "Select Count(*) From TableSentNumbers Where Kind=0 And Checked=0 And Grade='Clinic A' "
                            "And Class='Clinic B'"),
                 1);
        QCOMPARE(db->scalar("Select SMSMsg From TableSentNumbers").toString(), QStringLiteral("هل وصلت الصور؟"));

        // Clinic B replies: the reply goes back to A and carries B as sender.
        G().GClinicName = QStringLiteral("Clinic B");
        TfrmSendMessage window(*db, patients.rows);
        window.openView(MessageBoard::View::Messages, QStringLiteral("Clinic B"));
        QCOMPARE(window.FDQuery1->recordCount(), 1);
        window.cardAnswer->setText(QStringLiteral("نعم"));
        // setText does not emit textEdited, so the edit is announced by hand. Otherwise the answer
        // might not reach the card.
        emit window.cardAnswer->textEdited(QStringLiteral("نعم"));
        window.CmdReplayClick();
        QCOMPARE(count(*db, "Select Count(*) From TableSentNumbers Where Kind=1 And Checked=0 And Grade='Clinic B' "
                            "And Class='Clinic A'"),
                 1);
        // The query names no row, so it relies on the table still holding one card: the answer
        // goes into DNumbers of the card that was sent.
        QCOMPARE(db->scalar("Select DNumbers From TableSentNumbers").toString(), QStringLiteral("نعم"));
        QVERIFY(prompter.shown().isEmpty());
    }

    // Sending a patient rewrites the current card instead of adding one. The text becomes the
    // three names, each followed by a space, DNumbers takes the patient number, and ID1 takes the
    // PatID key, which is not the same as PatNo.
    void aPatientFileCarriesThePatient()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Patients patients(*db);
        const qint64 card = addCard(*db, 0, "Clinic A", "Clinic B", "x");
        // The window takes the current row of the shared dataset, so moving to the last row
        // selects patient 502.
        patients.rows.last();
        const qint64 patId = patients.rows.asInt(QStringLiteral("PatID"));
        TfrmSendMessage window(*db, patients.rows);
        window.openView(MessageBoard::View::Messages, QStringLiteral("Clinic B"));
        window.CmdSentPatIDClick();
        // A dataset of its own reads the row back from the table, so the values are known to be
        // stored and not just held by the window.
        Dataset stored(db.get(), QStringLiteral("stored"));
        stored.setSql(QStringLiteral("Select * From TableSentNumbers Where ID=:I"));
        stored.setParam(QStringLiteral("I"), card);
        stored.open();
        QCOMPARE(stored.asString(QStringLiteral("SMSMsg")), QStringLiteral("رنا سمير عيسى "));
        QCOMPARE(stored.asString(QStringLiteral("DNumbers")), QStringLiteral("502"));
        QCOMPARE(stored.asInt(QStringLiteral("ID1")), patId);
        QCOMPARE(stored.asInt(QStringLiteral("Kind")), 2);
        QVERIFY(!stored.asBool(QStringLiteral("Checked")));
    }

    void aPatientFileWithoutACurrentPatientWritesNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Dataset nobody(db.get(), QStringLiteral("FDQueryPatients"));
        // The condition matches no patient, which gives an open dataset without a current row.
        nobody.setSql(QStringLiteral("Select * From Patients Where PatID=0"));
        nobody.open();
        addCard(*db, 0, "Clinic A", "Clinic B", "x");
        ScriptedPrompter prompter;
        QPointer<TfrmSendMessage> window = new TfrmSendMessage(*db, nobody);
        // Without this, a window that closed by mistake could be deleted, and the isVisible check
        // would go through a null pointer. The test deletes the window itself at the end.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->openView(MessageBoard::View::Messages, QStringLiteral("Clinic B"));
        window->show();
        window->CmdSentPatIDClick();
        QVERIFY(window->isVisible());
        QCOMPARE(prompter.shown().size(), 1);
        // The old kind, text and patient reference are all still there, so the card was not half
        // turned into a patient file.
        QCOMPARE(count(*db, "Select Count(*) From TableSentNumbers Where Kind=0 And SMSMsg='x' And ID1=0"), 1);
        delete window.data();
    }

    // Closing marks the card on show as read, not the whole list. With the second card current,
    // the first one has to be listed again next time.
    void closeMarksTheCardRead()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Patients patients(*db);
        addCard(*db, 0, "Clinic A", "Clinic B", "first");
        addCard(*db, 0, "Clinic A", "Clinic B", "second");
        {
            TfrmSendMessage window(*db, patients.rows);
            window.openView(MessageBoard::View::Messages, QStringLiteral("Clinic B"));
            window.FDQuery1->last();
            window.CmdCloseClick();
        }
        // A fresh window reads the cards from the database, so the mark must have been stored and
        // not just set in the closed window.
        TfrmSendMessage window(*db, patients.rows);
        window.openView(MessageBoard::View::Messages, QStringLiteral("Clinic B"));
        QCOMPARE(window.FDQuery1->recordCount(), 1);
        QCOMPARE(window.FDQuery1->asString(QStringLiteral("SMSMsg")), QStringLiteral("first"));
    }

    void fetchingAPatientFile()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Patients patients(*db);
        patients.rows.last();
        const qint64 patId = patients.rows.asInt(QStringLiteral("PatID"));
        // Goes back to the first patient, so that arriving at patId later proves a move.
        patients.rows.first();
        // No patient has this key, since just two were inserted. The card is added first, so it is
        // the current one when the view opens.
        addCard(*db, 2, "Clinic A", "Clinic B", "missing", patId + 100);
        addCard(*db, 2, "Clinic A", "Clinic B", "found", patId);
        QPointer<TfrmSendMessage> window = new TfrmSendMessage(*db, patients.rows);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->openView(MessageBoard::View::PatientFiles, QStringLiteral("Clinic B"));
        window->show();
        // The referred patient no longer exists: the card stays unread and the window open.
        window->CmdGetPatFileClick();
        QVERIFY(window->isVisible());
        // The failed search must also leave the shared dataset on its row, because other users of
        // it would otherwise see another patient.
        QCOMPARE(patients.rows.currentRow(), 0);
        QCOMPARE(count(*db, "Select Count(*) From TableSentNumbers Where Checked=0"), 2);
        // Found: he becomes the current patient, and the card is read.
        window->FDQuery1->last();
        window->CmdGetPatFileClick();
        // Success closes the window. It can still be asked because deletion on close was switched
        // off above.
        QVERIFY(!window->isVisible());
        QCOMPARE(patients.rows.asInt(QStringLiteral("PatID")), patId);
        QCOMPARE(count(*db, "Select Count(*) From TableSentNumbers Where Checked=1 And SMSMsg='found'"), 1);
        // Fetching the second card marks that one alone. The first stays unread, so it will be
        // listed again.
        QCOMPARE(count(*db, "Select Count(*) From TableSentNumbers Where Checked=0 And SMSMsg='missing'"), 1);
        delete window.data();
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
