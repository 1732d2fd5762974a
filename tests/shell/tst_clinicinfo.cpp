// CUSPWELL_BOTH_ENGINES: also runs on MariaDB.
#include "shell/ClinicInformation.h"
#include "shell/Tfrminfo.h"
#include "shell/TfrmAbout.h"

#include "platform/db/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"
#include "tests/shell/ShellTestDatabase.h"
#include "tests/support/TestFiles.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The ten fields set here hold different values, so a field that is dropped or swapped with
// another on its way through save and load makes the whole-struct comparison fail. SchoolLogo is
// only text: no file is created at that path.
ClinicHeader sampleHeader()
{
    ClinicHeader h;
    h.SchoolName = QStringLiteral("عيادة الابتسامة");
    h.SchoolManager = QStringLiteral("د. سامي");
    h.Address = QStringLiteral("شارع النيل 5");
    h.City = QStringLiteral("القاهرة");
    h.Phone = QStringLiteral("0223456789");
    h.Mobile = QStringLiteral("01001234567");
    h.Email = QStringLiteral("clinic@example.com");
    h.Facebook = QStringLiteral("fb.com/smile");
    h.RaidName = QStringLiteral("جنيه-جنيهين-جنيهات-قرش-قرشين-قروش");
    h.SchoolLogo = QStringLiteral("/data/Archive/logo.png");
    return h;
}

} // namespace

// Tests for the clinic header, the logo archive, the clinic information screen and the about box.
// QtTest runs init before and cleanup after every test function and data row, so each run has its
// own database object. Most screen tests act on the public widgets, then check the outcome by
// querying the database or opening Main.ini again instead of trusting what the screen displays.
class TestClinicInfo : public QObject
{
    Q_OBJECT

private:
    // Owns the connection and the folder that the helpers below dereference without a check, so
    // those helpers work only between init and cleanup. Screens take *cn() by reference and are
    // therefore destroyed inside the test, before cleanup releases the database.
    std::unique_ptr<ShellTestDatabase> m_db;
    DbConnection* cn() const { return m_db->connection(); }
    QString mainIni() const { return QDir(m_db->folder()).filePath(QStringLiteral("Main.ini")); }
    int schoolRows() const { return cn()->scalar(QStringLiteral("SELECT COUNT(*) FROM TableSchool")).toInt(); }

    // Points a screen at the test's own Main.ini and data folder. The callback keeps a copy of the
    // pointer, so the int must outlive the screen; tests declare it first for that reason. With
    // null the reported value is dropped. Tests that use the logo chooser or the templates add
    // those callbacks themselves.
    Tfrminfo::Environment environment(int* showDent = nullptr)
    {
        Tfrminfo::Environment env;
        env.mainIniPath = mainIni();
        env.dataFolder = m_db->folder();
        env.setShowDent = [showDent](int v) {
            if (showDent)
                *showDent = v;
        };
        return env;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<ShellTestDatabase>();
        // A skip reason is looked at first, so a run that cannot have its database is reported as
        // skipped, and only a database that should work but is not ready counts as a failure.
        if (!m_db->skipReason().isEmpty())
            QSKIP(qPrintable(m_db->skipReason()));
        QVERIFY2(m_db->isReady(), qPrintable(m_db->error()));
    }

    void cleanup() { m_db.reset(); }

    // --- the header ------------------------------------------------------------------------------

    void savingIntoAnEmptyTableCreatesTheFirstRow()
    {
        // Clears whatever the database starts with, so that hasRow() is false and the save has to
        // insert instead of update.
        cn()->exec(QStringLiteral("DELETE FROM TableSchool"));
        ClinicInformation info(*cn());
        QVERIFY(!info.hasRow());
        // Loading from an empty table is not an error: it gives a default-constructed header.
        QCOMPARE(info.load(), ClinicHeader());
        info.save(sampleHeader());
        QCOMPARE(schoolRows(), 1);
        QCOMPARE(info.load(), sampleHeader());
    }

    void savingChangesTheFirstRowOnly()
    {
        cn()->exec(QStringLiteral("DELETE FROM TableSchool"));
        // Two inserts in this order give 'first' the lower ID. The check at the end relies on it,
        // since it finds the other row through MAX(ID).
        cn()->exec(QStringLiteral("INSERT INTO TableSchool (SchoolName) VALUES ('first')"));
        cn()->exec(QStringLiteral("INSERT INTO TableSchool (SchoolName) VALUES ('second')"));
        ClinicInformation info(*cn());
        QCOMPARE(info.load().SchoolName, QStringLiteral("first"));
        QCOMPARE(info.load().City, QString()); // null reads as empty
        info.save(sampleHeader());
        // Still two rows, so the save updated one instead of adding a third. The row with the
        // highest ID keeps 'second', which shows the update was limited to the first row.
        QCOMPARE(schoolRows(), 2);
        QCOMPARE(info.load(), sampleHeader());
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT SchoolName FROM TableSchool WHERE ID = "
                                             "(SELECT MAX(ID) FROM TableSchool)"))
                     .toString(),
                 QStringLiteral("second"));
    }

    void showDentSetting()
    {
        IniFile ini(mainIni());
        QCOMPARE(ClinicInformation::readShowDent(ini), 1); // no key: 1
        QVERIFY(ClinicInformation::writeShowDent(ini, false));
        // Reads through a new IniFile on the same path, not through the object that wrote, so the
        // check concerns what reached the file. False is stored as the text 0 and true reads back
        // as 1.
        QCOMPARE(IniFile(mainIni()).readString(QStringLiteral("Login"), QStringLiteral("ShowDent")), QStringLiteral("0"));
        QCOMPARE(ClinicInformation::readShowDent(IniFile(mainIni())), 0);
        QVERIFY(ClinicInformation::writeShowDent(ini, true));
        QCOMPARE(ClinicInformation::readShowDent(IniFile(mainIni())), 1);
    }

    // --- the logo archive --------------------------------------------------------------------------

    void aChosenLogoIsCopiedIntoTheArchive()
    {
        QTemporaryDir elsewhere;
        const QString chosen = QDir(elsewhere.path()).filePath(QStringLiteral("logo.png"));
        writeFile(chosen, "new logo");
        QTemporaryDir data;
        const LogoArchive archive(data.path());
        // Constructing a LogoArchive does not create its folder; the Archive subfolder appears
        // with the first archived file.
        QVERIFY(!QDir(data.path()).exists(QStringLiteral("Archive")));
        const LogoArchive::Copy copy = archive.archive(chosen);
        QVERIFY2(copy.ok(), qPrintable(copy.error));
        QCOMPARE(copy.path, QDir(data.path()).filePath(QStringLiteral("Archive/logo.png")));
        QCOMPARE(readFile(copy.path), QByteArray("new logo"));
        QCOMPARE(readFile(chosen), QByteArray("new logo"));

        // The same name again replaces the archived file.
        writeFile(chosen, "newer logo");
        // QFile::copy refuses a target that already exists, so a plain copy would fail on this
        // second call. The file is expected to be replaced under its old name.
        QVERIFY(archive.archive(chosen).ok());
        QCOMPARE(readFile(copy.path), QByteArray("newer logo"));
        // One entry in the folder means that replacing leaves no numbered duplicate or temporary
        // file behind.
        QCOMPARE(QDir(archive.folder()).entryList(QDir::Files), QStringList{QStringLiteral("logo.png")});
    }

    void aLogoChosenFromTheArchiveIsKept()
    {
        QTemporaryDir data;
        const LogoArchive archive(data.path());
        const QString inArchive = QDir(data.path()).filePath(QStringLiteral("Archive/logo.png"));
        writeFile(inArchive, "the only copy");
        // Both paths name the same file, but the second differs as text:
        // Archive/../Archive/logo.png resolves to Archive/logo.png. Comparing plain strings would
        // miss that source and target are one file, and removing the target before copying would
        // then destroy the only copy.
        for (const QString& chosen : {inArchive, QDir(data.path()).filePath(QStringLiteral("Archive/../Archive/logo.png"))}) {
            const LogoArchive::Copy copy = archive.archive(chosen);
            QVERIFY2(copy.ok(), qPrintable(copy.error));
            QCOMPARE(QFileInfo(copy.path).canonicalFilePath(), QFileInfo(inArchive).canonicalFilePath());
            QCOMPARE(readFile(inArchive), QByteArray("the only copy"));
        }
    }

    void aFailedCopyKeepsTheNameAndTheOldFile()
    {
        QTemporaryDir data;
        const LogoArchive archive(data.path());
        const QString archived = QDir(data.path()).filePath(QStringLiteral("Archive/logo.png"));
        writeFile(archived, "old logo");
        // The folder "missing" is never created, so the source cannot be read. The result then
        // carries both an error and the target path, and the logo archived earlier under that name
        // must survive, so it may not be given up before the new copy has succeeded.
        const LogoArchive::Copy copy = archive.archive(QDir(data.path()).filePath(QStringLiteral("missing/logo.png")));
        QVERIFY(!copy.ok());
        QCOMPARE(copy.path, archived);
        QCOMPARE(readFile(archived), QByteArray("old logo"));
    }

    void theArchiveNameIsThePartAfterTheLastSeparator()
    {
        // Only the path text is worked out here, so /clinic need not exist. The backslash counts
        // as a separator on every platform: C:\Pictures\Clinic\logo.bmp gives logo.bmp, where Qt's
        // own file name functions on Linux would return the whole string. Spaces in the name are
        // kept.
        const LogoArchive archive(QStringLiteral("/clinic"));
        QCOMPARE(archive.archivePathFor(QStringLiteral("C:\\Pictures\\Clinic\\logo.bmp")),
                 QStringLiteral("/clinic/Archive/logo.bmp"));
        QCOMPARE(archive.archivePathFor(QStringLiteral("/home/x/logo 2.png")), QStringLiteral("/clinic/Archive/logo 2.png"));
    }

    // --- the screen -------------------------------------------------------------------------------

    void openingTicksShowDentWithoutAKey()
    {
        ScriptedPrompter prompter;
        // Starts at 0 so that the 1 below can only come from the screen's constructor, which
        // reports the setting before show() is called.
        int showDent = 0;
        Tfrminfo screen(*cn(), environment(&showDent));
        QCOMPARE(showDent, 1);
        QVERIFY(screen.cxCheckBox1->isChecked());
        QCOMPARE(screen.cxCheckBox1->text(), QStringLiteral(" فتح شاشة المعالجة بدل ملف المريض"));
        // The default is applied in memory only; opening the screen does not write the key.
        QVERIFY(!IniFile(mainIni()).hasKey(QStringLiteral("Login"), QStringLiteral("ShowDent")));
    }

    void showFillsTheBoxesAndSaveWritesThemBack()
    {
        // The header is stored before the screen exists, so the boxes can only have got these
        // values by loading them.
        ClinicInformation(*cn()).save(sampleHeader());
        ScriptedPrompter prompter;
        int showDent = -1;
        Tfrminfo screen(*cn(), environment(&showDent));
        screen.show();
        QCOMPARE(screen.headerFromBoxes(), sampleHeader());
        QCOMPARE(screen.box(QStringLiteral("City"))->text(), QStringLiteral("القاهرة"));

        screen.box(QStringLiteral("City"))->setText(QStringLiteral("الجيزة"));
        screen.cxCheckBox1->setChecked(false);
        screen.CmdSave->click();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        QCOMPARE(ClinicInformation(*cn()).load().City, QStringLiteral("الجيزة"));
        QCOMPARE(showDent, 0);
        // The fallback 7 is neither of the stored values, so a missing key would give 7 and fail
        // instead of passing as 0.
        QCOMPARE(IniFile(mainIni()).readInteger(QStringLiteral("Login"), QStringLiteral("ShowDent"), 7), 0);
    }

    void aFailedSaveLeavesTheSettingsFile()
    {
        ScriptedPrompter prompter;
        int showDent = -1;
        Tfrminfo screen(*cn(), environment(&showDent));
        screen.show();
        screen.cxCheckBox1->setChecked(false);
        // Dropped after show(), so the screen opens normally and only the save meets the missing
        // table.
        cn()->exec(QStringLiteral("DROP TABLE TableSchool"));
        screen.CmdSave->click();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        // A save writes the header first and touches the setting only once that has succeeded. The
        // box was unticked, yet no key is written and showDent keeps the 1 it received on opening,
        // so the file, the running program and the database do not drift apart.
        QVERIFY(!IniFile(mainIni()).hasKey(QStringLiteral("Login"), QStringLiteral("ShowDent")));
        QCOMPARE(showDent, 1);
    }

    void choosingALogoFillsThePathAndThePicture()
    {
        QTemporaryDir elsewhere;
        const QString chosen = QDir(elsewhere.path()).filePath(QStringLiteral("logo.png"));
        // A real image is needed here because the screen has to decode it for the picture; the
        // archive tests above get by with plain text bytes.
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(chosen));

        ScriptedPrompter prompter;
        Tfrminfo::Environment env = environment();
        QString answer;
        // Captures answer by reference, so the test can change what the next click returns. An
        // empty string stands for a cancelled dialog and must leave the logo box as it was.
        env.chooseLogo = [&answer](QWidget*) { return answer; };
        Tfrminfo screen(*cn(), env);
        screen.show();
        screen.cxButton1->click(); // cancelled
        QVERIFY(screen.box(QStringLiteral("SchoolLogo"))->text().isEmpty());

        answer = chosen;
        screen.cxButton1->click();
        const QString archived = QDir(m_db->folder()).filePath(QStringLiteral("Archive/logo.png"));
        // The box may show the path with the platform's own separators, so it is converted to
        // forward slashes before comparing.
        QCOMPARE(QDir::fromNativeSeparators(screen.box(QStringLiteral("SchoolLogo"))->text()), archived);
        QVERIFY(QFile::exists(archived));
        QVERIFY(!screen.cxImage1->pixmap().isNull());
        QVERIFY(prompter.shown().isEmpty());

        // Stored by the next save.
        screen.CmdSave->click();
        QCOMPARE(QDir::fromNativeSeparators(ClinicInformation(*cn()).load().SchoolLogo), archived);

        // A file that cannot be copied: the box still takes the name, the error is shown.
        answer = QDir(elsewhere.path()).filePath(QStringLiteral("gone.png"));
        screen.cxButton1->click();
        QCOMPARE(QDir::fromNativeSeparators(screen.box(QStringLiteral("SchoolLogo"))->text()),
                 QDir(m_db->folder()).filePath(QStringLiteral("Archive/gone.png")));
        QCOMPARE(prompter.shown().size(), 1);
    }

    void clinicsGridWritesAtOnce()
    {
        ScriptedPrompter prompter;
        Tfrminfo screen(*cn(), environment());
        screen.show();
        // Counted first, because the test makes no assumption about how many clinics the database
        // starts with; later checks are relative to this number.
        const int before = cn()->scalar(QStringLiteral("SELECT COUNT(*) FROM Clinic")).toInt();
        QCOMPARE(screen.FDQueryClinics->recordCount(), before);
        QAbstractItemModel* model = screen.cxGrid1DBTableView1->model();
        DataGrid* grid = screen.cxGrid1DBTableView1;

        screen.cxNavigator1->trigger(GridNavigator::Insert);
        const int row = screen.FDQueryClinics->currentRow();
        QVERIFY(model->setData(model->index(row, grid->columnOf(QStringLiteral("ClinicName"))), QStringLiteral("الفرع 2")));
        const QModelIndex flag = model->index(row, grid->columnOf(QStringLiteral("ISDefoalt")));
        QVERIFY(model->flags(flag).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(model->setData(flag, Qt::Checked, Qt::CheckStateRole));
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        // Queried from the table without any click on CmdSave: edits in the grid are stored as
        // they are made, unlike the header boxes.
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT COUNT(*) FROM Clinic")).toInt(), before + 1);
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT ISDefoalt FROM Clinic WHERE ClinicName = :N"),
                              {{QStringLiteral("N"), QStringLiteral("الفرع 2")}})
                     .toInt(),
                 1);

        QVERIFY(model->setData(flag, Qt::Unchecked, Qt::CheckStateRole));
        // Calls the focus handler directly instead of moving the focus. Afterwards the stored flag
        // must be 0 and the list must still hold exactly one clinic more than at the start.
        screen.cxGrid1DBTableView1FocusedItemChanged();
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT ISDefoalt FROM Clinic WHERE ClinicName = :N"),
                              {{QStringLiteral("N"), QStringLiteral("الفرع 2")}})
                     .toInt(),
                 0);
        QCOMPARE(screen.FDQueryClinics->recordCount(), before + 1);
    }

    // A clinic added with "+" takes the name typed after one click on its name cell, however the
    // typing ends: Enter, a click on another cell, the navigator's post, or closing the screen.
    void aClinicNameTypedAfterOneClickIsKept_data()
    {
        QTest::addColumn<QString>("end");
        for (const char* end : {"enter", "another cell", "post", "close"})
            QTest::newRow(end) << QString::fromLatin1(end);
    }
    void aClinicNameTypedAfterOneClickIsKept()
    {
        QFETCH(QString, end);
        ScriptedPrompter prompter;
        // Created on the heap and watched by a QPointer, because the "close" case may delete the
        // screen during the test. The pointer then becomes null, and the delete at the end does
        // nothing.
        QPointer<Tfrminfo> screen = new Tfrminfo(*cn(), environment());
        screen->resize(1000, 600);
        screen->show();
        // The clicks below use positions taken from visualRect, so the window has to be shown and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        DataGrid* grid = screen->cxGrid1DBTableView1;
        QTest::mouseClick(screen->cxNavigator1->findChild<QAbstractButton*>(QStringLiteral("NavInsert")), Qt::LeftButton);
        const int row = screen->FDQueryClinics->currentRow();
        const QModelIndex name = grid->model()->index(row, grid->columnOf(QStringLiteral("ClinicName")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
        QCoreApplication::processEvents(); // the clinic list is re-read after the move to another column
        for (const QChar c : QStringLiteral("Branch 2")) {
            // Looked up again for every key, since the editor may not exist yet or may have been
            // replaced. Without one the key goes to the grid, which can open an editor with it;
            // the following keys then go to that editor.
            QWidget* editor = grid->indexWidget(grid->currentIndex());
            QTest::keyClick(editor ? editor : grid, c.toLatin1());
        }
        if (end == QLatin1String("enter")) {
            QTest::keyClick(grid->indexWidget(grid->currentIndex()), Qt::Key_Return);
        } else if (end == QLatin1String("another cell")) {
            const QModelIndex id = grid->model()->index(0, grid->columnOf(QStringLiteral("ClinicName")));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(id).center());
        } else if (end == QLatin1String("post")) {
            QTest::mouseClick(screen->cxNavigator1->findChild<QAbstractButton*>(QStringLiteral("NavPost")), Qt::LeftButton);
        } else {
            screen->CmdClose->click();
        }
        // Lets queued work finish before the table is read. The name must be there exactly once: 0
        // would mean the typing was lost, 2 that the clinic was posted twice.
        QCoreApplication::processEvents();
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT COUNT(*) FROM Clinic WHERE ClinicName = :N"),
                              {{QStringLiteral("N"), QStringLiteral("Branch 2")}})
                     .toInt(),
                 1);
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        delete screen.data();
    }

    // Header data typed and not saved is asked about when the screen closes: saved, dropped, or
    // the screen stays open with it.
    void typedHeaderDataIsAskedAboutOnClosing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("staysOpen");
        // The answer travels as an int, which needs no metatype registration for the enum. The
        // "drop" and "stay" rows both expect an empty stored name; they differ only in whether the
        // window remains.
        QTest::newRow("save") << int(Prompter::Answer::Yes) << QStringLiteral("Cuspwell Dental") << false;
        QTest::newRow("drop") << int(Prompter::Answer::No) << QString() << false;
        QTest::newRow("stay") << int(Prompter::Answer::Cancel) << QString() << true;
    }
    void typedHeaderDataIsAskedAboutOnClosing()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(bool, staysOpen);
        // With no row in the table the stored name reads as empty, so any text found later was
        // written by the closing screen.
        cn()->exec(QStringLiteral("DELETE FROM TableSchool"));
        ScriptedPrompter prompter;
        QPointer<Tfrminfo> screen = new Tfrminfo(*cn(), environment());
        screen->show();
        QLineEdit* name = screen->box(QStringLiteral("SchoolName"));
        // Typed key by key as a user would. QLineEdit::setText emits no textEdited and clears the
        // modified flag, so it would not count as typing.
        QTest::keyClicks(name, QStringLiteral("Cuspwell Dental"));
        // Queued before the click, because the question is asked while the click is being handled.
        prompter.queueAnswer(Prompter::Answer(answer));
        screen->CmdClose->click();
        // A window that deletes itself with deleteLater goes away only when its DeferredDelete
        // event is delivered. The test function runs outside an event loop that would do this, so
        // the event is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Question);
        QCOMPARE(ClinicInformation(*cn()).load().SchoolName, stored);
        // The null check comes first because the screen may already be gone. A deleted screen and
        // a hidden one both count as closed.
        QCOMPARE(!screen.isNull() && screen->isVisible(), staysOpen);
        if (staysOpen)
            QCOMPARE(screen->box(QStringLiteral("SchoolName"))->text(), QStringLiteral("Cuspwell Dental"));
        // Frees the screen that the "stay" row leaves open; where it has already been deleted the
        // pointer is null and this has no effect.
        delete screen.data();
    }

    void printAndDesignUseTheClinicTemplate()
    {
        ScriptedPrompter prompter;
        Tfrminfo::Environment env = environment();
        QStringList calls;
        // Both callbacks only record their call, with a prefix for its kind, so a button wired to
        // the wrong action or clicks reported out of order change the list. Each must receive the
        // full path of Rep/00.fr3 inside the data folder.
        env.printTemplate = [&calls](QWidget*, const QString& path) { calls << QStringLiteral("print ") + path; };
        env.designTemplate = [&calls](QWidget*, const QString& path) { calls << QStringLiteral("design ") + path; };
        Tfrminfo screen(*cn(), env);
        screen.show();
        screen.CmdPrint->click();
        screen.CmdDesign->click();
        const QString path = QDir(m_db->folder()).filePath(QStringLiteral("Rep/00.fr3"));
        QCOMPARE(calls, (QStringList{QStringLiteral("print ") + path, QStringLiteral("design ") + path}));
        QVERIFY(prompter.shown().isEmpty());
    }

    void closeFreesTheWindow()
    {
        // Must be on the heap, since the screen deletes itself when closed. Tests that keep a
        // screen on the stack never click CmdClose, which would otherwise destroy the object
        // twice.
        auto* screen = new Tfrminfo(*cn(), environment());
        QPointer<Tfrminfo> alive(screen);
        screen->show();
        QCOMPARE(screen->windowTitle(), QStringLiteral("معلومات العيادة"));
        screen->CmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    void theAboutBoxCloses()
    {
        auto* about = new TfrmAbout;
        QPointer<TfrmAbout> alive(about);
        about->show();
        QCOMPARE(about->windowTitle(), QStringLiteral("حول البرنامج"));
        // The button is found by its object name, so renaming it breaks this lookup; the check
        // below stops the test before a null pointer is used.
        auto* close = about->findChild<QPushButton*>(QStringLiteral("CmdClose"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("إغلاق"));
        close->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    void screenLooksRight()
    {
        ClinicInformation(*cn()).save(sampleHeader());
        ScriptedPrompter prompter;
        Tfrminfo screen(*cn(), environment());
        screen.resize(1000, 560);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // A picture is saved only when this variable names a folder. It is meant for looking at,
        // and no check depends on it.
        const QString shot = qEnvironmentVariable("CUSPWELL_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            screen.grab().save(QDir(shot).filePath(QStringLiteral("Tfrminfo.png")));
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen.cxButton1->text(), QStringLiteral("تحميل ملف الشعار"));
        // Compared as a list, so the order of the columns matters as well as which ones are
        // visible.
        QCOMPARE(screen.cxGrid1DBTableView1->visibleFields(),
                 (QStringList{QStringLiteral("ID"), QStringLiteral("ClinicName"), QStringLiteral("ISDefoalt")}));
        QCOMPARE(screen.cxGrid1DBTableView1->columnCaption(QStringLiteral("ISDefoalt")),
                 QStringLiteral("اظهار في جدول المواعيد"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_MAIN(TestClinicInfo)
#include "tst_clinicinfo.moc"
