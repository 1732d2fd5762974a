// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "data/ExternalViewer.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "patients/FrameSource.h"
#include "patients/PatientFacts.h"
#include "patients/PhotoFolder.h"
#include "patients/TfrmCamera.h"
#include "patients/TfrmPatientCard.h"
#include "platform/db/Dataset.h"
#include "platform/dialogs/FileChooser.h"
#include "platform/dialogs/Prompter.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"
#include "tests/support/WidgetChild.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Hands back the value insertRow returns, which the tests use as PatID: it names the folder under
// Lib and keys the "Where PatID=?" checks. PatNo is always 7 and is a different number from that
// id, so an expected path must be built from the returned value.
qint64 addPatient(const TestProgramFolder& fixture, const QString& firstName)
{
    return insertRow(fixture, QStringLiteral("Patients"),
                     {{"PatNo", 7}, {"FirstName", firstName}, {"LastName", QStringLiteral("Haddad")},
                      {"Date", QStringLiteral("2026-01-02 09:00:00")}});
}

// Saves a one-colour picture in the given format, whatever the extension of the path, and hands
// the path back so that a call can stand inside another. A failure ends the program through
// qFatal, because QVERIFY expands to a bare return and cannot be used in a function with a result.
QString writePicture(const QString& path, const char* format, QColor color)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(path, format))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

// Records the folders the desktop was asked to open, in place of the desktop's own opener.
class RecordingFolderOpener final : public ExternalViewer::FolderOpener
{
public:
    // The object is the registered opener exactly as long as it lives. cleanup() does not reset
    // the folder opener, so the destructor has to; it also runs when a failed check leaves the
    // test early, and no pointer to a dead stack object stays behind.
    RecordingFolderOpener() { ExternalViewer::setFolderOpener(this); }
    ~RecordingFolderOpener() override { ExternalViewer::setFolderOpener(nullptr); }
    bool openFolder(const QString& folder) override
    {
        // Noted before the answer is given, so a refused folder is in the list as well.
        opened << folder;
        return answer;
    }
    QStringList opened;
    // False plays a desktop that cannot open the folder.
    bool answer = true;
};

// Sorts its own copy as plain text, which puts "57_10.jpg" before "57_2.jpg". It serves to compare
// two sets of names, not to show them in number order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Reads the names from the list on screen, not from the disk, so a test sees whether the card has
// refreshed itself. They come sorted, which keeps the checks free of the order the list shows.
QStringList listed(QWidget* card)
{
    QStringList names;
    auto* list = child<QListWidget>(card, "lstFiles");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return sorted(names);
}
} // namespace

// Checks how a patient's pictures are filed, first on PhotoFolder alone, then through the patient
// file, then through the camera. The screen tests run against a program folder of their own with
// one patient or none. Dialogs are answered by ScriptedPrompter and ScriptedFileChooser, whose
// answers are queued before the action that asks. Results are read back from disk and database as
// well as from the widgets, so a screen that only looks right does not pass.
class TestPhotos : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, failed ones included. The
    // launchers set below capture local variables of their test by reference, so they must be
    // dropped before another test could start a viewer.
    void cleanup()
    {
        setProgramFolder({});
        ExternalViewer::setLauncher({});
        FrameSource::setFactory({});
    }

    // The folder and its numbering, without a screen ---------------------------------------

    void theFolderIsBuiltFromTheRootAndTheId_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<qint64>("patId");
        QTest::addColumn<QString>("folder");
        // With and without the closing separator the root must give the same path, so that one
        // patient never ends up with two folders.
        QTest::newRow("root with separator") << "/data/" << qint64(57) << "/data/Lib/57";
        QTest::newRow("root without separator") << "/data" << qint64(57) << "/data/Lib/57";
        // Zero is the id of a patient not stored yet. He gets an empty path instead of
        // "/data/Lib/0", which all unsaved patients would share.
        QTest::newRow("not saved") << "/data/" << qint64(0) << QString();
        QTest::newRow("negative") << "/data/" << qint64(-3) << QString();
    }

    void theFolderIsBuiltFromTheRootAndTheId()
    {
        QFETCH(QString, root);
        QFETCH(qint64, patId);
        QFETCH(QString, folder);
        QCOMPARE(PatientPhotos::folderOf(root, patId), folder);
    }

    // The rule behind the rows: the first number tried is the count of files in the folder plus
    // one, and taken numbers are stepped over upwards. Gaps below that start are not filled.
    void numbersNeverOverwrite_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("expected");
        // Empty folder: 0 + 1 = 1.
        QTest::newRow("first picture") << QStringList() << 1 << QStringList{"57_1.jpg"};
        // Two files are there, so the first copy gets 2 + 1 = 3. Each copy raises the count by
        // one, which gives 4 and 5 to the next two.
        QTest::newRow("three into two") << QStringList{"57_1.jpg", "57_2.jpg"} << 3
                                        << QStringList{"57_3.jpg", "57_4.jpg", "57_5.jpg"};
        // Two files are left, so 3 is tried first. It is taken, and 4 is the next free number; the
        // freed 1 is not used again.
        QTest::newRow("after deleting 1 of 3") << QStringList{"57_2.jpg", "57_3.jpg"} << 1 << QStringList{"57_4.jpg"};
        // Three files: 4 is tried, found taken, and 5 is used. Then there are four files, 5 is
        // tried and taken, and 6 is used. The gap at 2 stays.
        QTest::newRow("gap then taken") << QStringList{"57_1.jpg", "57_3.jpg", "57_4.jpg"} << 2
                                        << QStringList{"57_5.jpg", "57_6.jpg"};
        // A file of another name raises the count too: 1 + 1 = 2, and number 1 is left out.
        QTest::newRow("other files count") << QStringList{"scan.pdf"} << 1 << QStringList{"57_2.jpg"};
    }

    void numbersNeverOverwrite()
    {
        QFETCH(QStringList, present);
        QFETCH(int, added);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        // The id has to be 57 for the names in the data rows to fit.
        const PhotoFolder folder(root.path(), 57);
        // The files already present are written straight into the folder, past addCopies, so it
        // has to exist first.
        QVERIFY(folder.ensureFolder());
        for (const QString& name : present)
            writeFile(folder.filePath(name), name.toUtf8());
        QStringList sources;
        // Each source has contents of its own, "new 0", "new 1" and so on, and the extension .bin.
        // The copies still get .jpg names, since the name comes from id and number and not from
        // the source.
        for (int i = 0; i < added; ++i)
            sources << writeFile(root.filePath(QStringLiteral("source%1.bin").arg(i)), QByteArray("new ") + QByteArray::number(i));
        const PhotoFolder::Outcome outcome = folder.addCopies(sources);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        // The names come back in the order of the sources, so expected.at(i) is the copy of source
        // i in the last loop.
        QCOMPARE(outcome.added, expected);
        for (const QString& name : present)
            QCOMPARE(readFile(folder.filePath(name)), name.toUtf8()); // nothing overwritten
        for (int i = 0; i < added; ++i)
            QCOMPARE(readFile(folder.filePath(expected.at(i))), QByteArray("new ") + QByteArray::number(i));
    }

    // The missing file stands between two good ones, which shows that the copying goes on after a
    // failure and that the failed file uses up no number: the third source becomes 57_2.
    // ensureFolder is not called here, so addCopies has to make the folder itself.
    void aFailedCopyIsToldAndTheOthersStay()
    {
        QTemporaryDir root;
        const PhotoFolder folder(root.path(), 57);
        const QString good = writeFile(root.filePath(QStringLiteral("a.jpg")), "a");
        const QString missing = root.filePath(QStringLiteral("gone.jpg"));
        // The same source twice is no duplicate to be skipped: it gives two photographs.
        const PhotoFolder::Outcome outcome = folder.addCopies({good, missing, good});
        QCOMPARE(outcome.added, (QStringList{"57_1.jpg", "57_2.jpg"}));
        // The failed list holds the source as it was passed in, with its full path, so a caller
        // can match it to the choice.
        QCOMPARE(outcome.failed, QStringList{missing});
        QVERIFY(outcome.error.contains(QStringLiteral("gone.jpg")));
        QCOMPARE(sorted(folder.fileNames()), (QStringList{"57_1.jpg", "57_2.jpg"}));
    }

    // All three ways into the folder, copies, one picture and a camera frame, must refuse id 0.
    // The refusal has to come before any directory is made, which is why even the shared Lib must
    // be missing afterwards.
    void aPatientNotSavedGetsNoFolder()
    {
        QTemporaryDir root;
        const PhotoFolder folder(root.path(), 0);
        const QString picture = writePicture(root.filePath(QStringLiteral("p.png")), "PNG", Qt::red);
        QVERIFY(!folder.addCopies({picture}).ok());
        QVERIFY(!folder.addPicture(picture).ok());
        QImage frame(8, 8, QImage::Format_RGB32);
        frame.fill(Qt::green);
        QCOMPARE(folder.addFrame(frame).error, PhotoFolder::notSavedMessage());
        QVERIFY(!QDir(root.filePath(QStringLiteral("Lib"))).exists());
        QVERIFY(!QDir(root.filePath(QStringLiteral("Lib/0"))).exists());
    }

    // A name is plain when it can only mean an entry directly inside the patient's own folder.
    // Anything that could lead elsewhere, or name the folder itself, is refused.
    void onlyPlainNamesAreDeleted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("photo") << "57_1.jpg" << true;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("dot") << "." << false;
        // Seen from Lib/57 this is a photograph of patient 58, the file the test below puts there.
        QTest::newRow("up and over") << "../58/58_1.jpg" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        // Refused on each platform, although a backslash is an ordinary character in a file name
        // on Linux.
        QTest::newRow("backslash") << "..\\x.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyPlainNamesAreDeleted()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(PhotoFolder::isPlainName(name), plain);
        QTemporaryDir root;
        const PhotoFolder folder(root.path(), 57);
        QVERIFY(folder.ensureFolder());
        // Patient 58 is the sibling folder that the "up and over" row points at. Its photograph
        // has to survive in each row.
        const QString neighbour = root.filePath(QStringLiteral("Lib/58"));
        QVERIFY(QDir().mkpath(neighbour));
        writeFile(neighbour + QStringLiteral("/58_1.jpg"), "other patient");
        // Only a plain name is written, since for the others the joined path would lie outside the
        // folder or be a directory.
        if (plain)
            writeFile(folder.filePath(name), "x");
        QString error;
        // The result and the error text have to agree: true with an empty text, or false with a
        // reason to show.
        QCOMPARE(folder.remove(name, &error), plain);
        QCOMPARE(error.isEmpty(), plain);
        QVERIFY(QFile::exists(neighbour + QStringLiteral("/58_1.jpg")));
    }

    // The patient file ----------------------------------------------------------------------

    void thePatientFilesPhotographs()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        // Stored before the connection is made and the card is shown, so that the card opens on
        // this patient; the check of currentPatientId below confirms it. The other screen tests
        // keep the same order.
        const qint64 patId = addPatient(fixture, QStringLiteral("Rana"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        ScriptedFileChooser chooser;
        TfrmPatientCard card(&globals);
        card.show();
        QCOMPARE(globals.currentPatientId(), patId);
        auto* caption = child<QLabel>(&card, "dxPhotoCaption");
        const QString folder = fixture.filePath(QStringLiteral("Lib/") + QString::number(patId));
        // Builds the expected file name from the id the database gave: with id 1, name(3) is
        // "1_3.jpg".
        const auto name = [patId](int n) { return QString::number(patId) + QLatin1Char('_') + QString::number(n) + ".jpg"; };

        // No folder yet: an empty list captioned "الصور"; cancelling adds nothing.
        QCOMPARE(caption->text(), QStringLiteral("الصور"));
        QCOMPARE(listed(&card), QStringList());
        // With no answer queued the file chooser behaves like a cancelled dialog. Not even the
        // folder may be made then.
        card.CmdAddPhotoClick();
        QVERIFY(!QDir(folder).exists());

        // CmdAddPhoto: a JPEG stays JPEG data, becomes photograph 1 and the patient's picture.
        QTemporaryDir sources;
        const QString jpeg = writePicture(sources.filePath(QStringLiteral("face.jpg")), "JPEG", QColor(200, 30, 30));
        // Queued before the click, because the dialog opens and is answered inside the call.
        chooser.queueAnswer({jpeg});
        card.CmdAddPhotoClick();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        const QString stored = QDir(folder).filePath(name(1));
        // Compared byte by byte, as loading and saving the picture again would change JPEG data.
        QCOMPARE(readFile(stored), readFile(jpeg));
        QCOMPARE(QImageReader(stored).format(), QByteArray("jpeg"));
        // Read from the database without a save command in between: adding the picture stores its
        // full path at once.
        QCOMPARE(scalar(fixture, QStringLiteral("Select PicFileName From Patients Where PatID=?"), {patId}).toString(), stored);
        QCOMPARE(child<QLineEdit>(&card, "txtPicFileName")->text(), stored);
        QVERIFY(!child<QLabel>(&card, "Image1")->pixmap().isNull()); // shown from its new place
        QCOMPARE(listed(&card), QStringList{name(1)});
        QCOMPARE(caption->text(), QStringLiteral("الصور:1"));

        // An unreadable picture is told with its name; path and picture stay.
        const QString broken = writeFile(sources.filePath(QStringLiteral("broken.jpg")), "not a picture");
        // The file has the right extension but does not decode. The unchanged list shows that it
        // was not copied, so number 2 is still free for the next file.
        chooser.queueAnswer({broken});
        card.CmdAddPhotoClick();
        QVERIFY(prompter.lastText().contains(QStringLiteral("broken.jpg")));
        QCOMPARE(child<QLineEdit>(&card, "txtPicFileName")->text(), stored);
        QCOMPARE(scalar(fixture, QStringLiteral("Select PicFileName From Patients Where PatID=?"), {patId}).toString(), stored);
        QCOMPARE(listed(&card), QStringList{name(1)});

        // Three files into a folder of one more: numbers 3, 4 and 5 after a second file.
        chooser.queueAnswer({jpeg});
        card.CmdAddPhotosClick();
        const QString a = writeFile(sources.filePath(QStringLiteral("a.png")), "A");
        const QString b = writeFile(sources.filePath(QStringLiteral("b.png")), "B");
        const QString c = writeFile(sources.filePath(QStringLiteral("c.png")), "C");
        // Unlike CmdAddPhoto, this command takes files that are no pictures at all. They are
        // numbered in the order of the choice, so "B" has to be number 4.
        chooser.queueAnswer({a, b, c});
        card.CmdAddPhotosClick();
        QCOMPARE(listed(&card), sorted({name(1), name(2), name(3), name(4), name(5)}));
        QCOMPARE(readFile(QDir(folder).filePath(name(4))), QByteArray("B"));
        QCOMPARE(caption->text(), QStringLiteral("الصور:5"));

        // A PDF through the caption: stored under a ".jpg" name, byte for byte.
        const QByteArray pdfBytes("%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
        const QString pdf = writeFile(sources.filePath(QStringLiteral("referral.pdf")), pdfBytes);
        chooser.queueAnswer({pdf});
        // A real mouse click on the label, which also tests that the caption is wired to the
        // command.
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(chooser.requests().last().nameFilter.isEmpty()); // any kind of file
        QCOMPARE(readFile(QDir(folder).filePath(name(6))), pdfBytes);

        // Delete asks first; No keeps the file, Yes removes it; the next file does not overwrite.
        auto* list = child<QListWidget>(&card, "lstFiles");
        // value(0) gives a null pointer when the name is not listed, so a missing file leaves no
        // current item and the test fails on the checks that follow, without reading past the end.
        list->setCurrentItem(list->findItems(name(1), Qt::MatchExactly).value(0));
        prompter.queueAnswer(Prompter::Answer::No);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(prompter.lastText().contains(name(1)));
        QVERIFY(QFile::exists(QDir(folder).filePath(name(1))));
        prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(!QFile::exists(QDir(folder).filePath(name(1))));
        // Six files less the deleted one. Numbers 2 to 6 remain, which sets up the clash for the
        // next file.
        QCOMPARE(listed(&card).size(), 5);
        chooser.queueAnswer({a});
        card.CmdAddPhotosClick();
        QCOMPARE(readFile(QDir(folder).filePath(name(6))), pdfBytes); // 6 = count + 1 was taken
        QCOMPARE(readFile(QDir(folder).filePath(name(7))), QByteArray("A"));

        // A file gone from under the list cannot be deleted: told with its name.
        QVERIFY(QFile::remove(QDir(folder).filePath(name(2))));
        // The list has not been read since the file was removed, so the name can still be chosen.
        list->setCurrentItem(list->findItems(name(2), Qt::MatchExactly).value(0));
        prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(prompter.lastText(), QStringLiteral("تعذر حذف الملف: ") + name(2));
        QVERIFY(list->findItems(name(2), Qt::MatchExactly).isEmpty()); // the list is read again

        // Nothing selected: told, nothing deleted.
        list->clearSelection();
        // Clearing the selection leaves the current item of a Qt list in place. Both have to go
        // before the list counts as having nothing chosen.
        list->setCurrentItem(nullptr);
        const int before = listed(&card).size();
        card.lstFilesKeyDown(Qt::Key_Delete);
        QCOMPARE(prompter.lastText(), QStringLiteral("اختر صورة من القائمة أولاً"));
        QCOMPARE(listed(&card).size(), before);
        // CUSPWELL_KEEP_SHOT=<prefix> keeps pictures of the windows for a look at them.
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_SHOT"); !keep.isEmpty()) {
            card.resize(1200, 760);
            QTest::qWait(200);
            card.grab().save(keep + QStringLiteral("-card.png"));
        }
    }

    void aPatientNotSavedYetIsToldToSaveFirst()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        ScriptedFileChooser chooser;
        TfrmPatientCard card(&globals);
        card.show();
        card.CmdNewClick();
        QVERIFY(card.isNewPatient());
        card.CmdAddPhotoClick();
        QCOMPARE(prompter.lastText(), PhotoFolder::notSavedMessage());
        card.CmdAddPhotosClick();
        card.dxPhotoCaptionClick();
        // One message for each of the three commands.
        QCOMPARE(prompter.shown().size(), 3);
        QVERIFY(chooser.requests().isEmpty()); // no dialog: nowhere to put the files
        // Holds whether Lib is missing or empty, as QDir lists nothing for a folder that does not
        // exist.
        QVERIFY(QDir(fixture.filePath(QStringLiteral("Lib"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void theViewerStartsDirectlyOnlyWhenExecutable()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const qint64 patId = addPatient(fixture, QStringLiteral("Rana"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        QString started;
        QStringList arguments;
        // Stands in for starting a process and keeps what would have been started. Returning true
        // reports success, so a message can only come from the checks made before the launch.
        ExternalViewer::setLauncher([&](const QString& program, const QStringList& args) {
            started = program;
            arguments = args;
            return true;
        });
        const QString viewer = fixture.filePath(QStringLiteral("viewer.sh"));
        // A bare file name: the expected start below is the full path, so the name is looked up in
        // the program folder.
        G().GViewer = QStringLiteral("viewer.sh");
        writeFile(viewer, "#!/bin/sh\n");
        // The file exists but lacks the execute permission, so the launcher must not be reached
        // and the message has to name the viewer.
        card.lstFilesDblClick(); // not executable yet
        QVERIFY(started.isEmpty());
        QVERIFY(prompter.lastText().contains(QStringLiteral("viewer.sh")));
        QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        card.lstFilesDblClick();
        QCOMPARE(started, viewer);
        const QString folder = fixture.filePath(QStringLiteral("Lib/") + QString::number(patId));
        // The viewer gets the folder as its one argument, with a closing separator.
        QCOMPARE(arguments, QStringList{folder + QLatin1Char('/')});
        // No photograph was ever added, so opening the folder is what made it.
        QVERIFY(QDir(folder).exists());

        // The camera's thumbnail opens the same folder, without the trailing separator.
        TfrmCamera camera(nullptr, &globals, std::make_unique<FedFrameSource>());
        camera.cxImage1DblClick();
        QCOMPARE(arguments, QStringList{folder});
    }

    // With no viewer set, the patient file and the camera open the folder in the desktop's own
    // application for folders; a viewer set still wins.
    void withNoViewerTheDesktopOpensTheFolder()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const qint64 patId = addPatient(fixture, QStringLiteral("Rana"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        RecordingFolderOpener desktop;
        QStringList launched;
        ExternalViewer::setLauncher([&](const QString& program, const QStringList&) {
            launched << program;
            return true;
        });
        TfrmPatientCard card(&globals);
        card.show();
        TfrmCamera camera(nullptr, &globals, std::make_unique<FedFrameSource>());
        const QString folder = fixture.filePath(QStringLiteral("Lib/") + QString::number(patId));

        // The first half only means something while no viewer is set.
        QVERIFY(G().GViewer.isEmpty());
        card.lstFilesDblClick();
        camera.cxImage1DblClick();
        // One entry from each window in the order of the calls. The card passes the closing
        // separator and the camera does not, as with a viewer.
        QCOMPARE(desktop.opened, (QStringList{folder + QLatin1Char('/'), folder}));
        QVERIFY(QDir(folder).exists());
        QVERIFY(launched.isEmpty());
        QVERIFY(prompter.shown().isEmpty());

        // The desktop cannot open it: said so, with the folder.
        desktop.answer = false;
        card.lstFilesDblClick();
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(folder));

        // A viewer set in Main.ini wins.
        desktop.opened.clear();
        // Made executable at once, so that the permission check cannot be the reason for a
        // different path.
        const QString viewer = writeFile(fixture.filePath(QStringLiteral("viewer.sh")), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        G().GViewer = QStringLiteral("viewer.sh");
        card.lstFilesDblClick();
        camera.cxImage1DblClick();
        // Two starts, one from each window, both with the full path of the viewer.
        QCOMPARE(launched, (QStringList{viewer, viewer}));
        QVERIFY(desktop.opened.isEmpty());
    }

    // The camera ----------------------------------------------------------------------------

    void aCaptureIsFiledAsABitmapUnderTheNextNumber()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const qint64 patId = addPatient(fixture, QStringLiteral("Rana"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        // Built on GLibPath, the root the program itself uses, so the test looks in the folder the
        // camera writes to.
        const PhotoFolder folder(G().GLibPath, patId);
        QVERIFY(folder.ensureFolder());
        writeFile(folder.filePath(folder.fileNameFor(2)), "older"); // count + 1 = 2 is taken
        auto source = std::make_unique<FedFrameSource>();
        // The camera takes over the source, so this pointer only borrows it and is valid until the
        // camera is deleted at the end.
        FedFrameSource* feed = source.get();
        auto* camera = new TfrmCamera(nullptr, &globals, std::move(source));
        QVERIFY(feed->isRunning());
        QCOMPARE(camera->windowTitle(), QStringLiteral("Capture"));
        QVERIFY(camera->CmdCapture->isEnabled());
        QImage frame(80, 60, QImage::Format_RGB32);
        frame.fill(QColor(10, 200, 40));
        // Pushed before the capture, which files the frame last received.
        feed->push(frame);
        camera->CmdCaptureClick();
        QCOMPARE(camera->lastPhotograph(), folder.fileNameFor(3));
        const QString stored = folder.filePath(folder.fileNameFor(3));
        QCOMPARE(readFile(stored).left(2), QByteArray("BM")); // a bitmap, whatever the name says
        QImage read;
        QVERIFY(read.load(stored, "BMP"));
        // The middle of the 80 x 60 frame. A bitmap keeps colours exactly, so equality can be
        // asked for; JPEG could shift them.
        QCOMPARE(read.pixelColor(40, 30), QColor(10, 200, 40));
        QCOMPARE(readFile(folder.filePath(folder.fileNameFor(2))), QByteArray("older"));
        QVERIFY(!camera->cxImage1->pixmap().isNull());
        QVERIFY(prompter.shown().isEmpty());
        delete camera;
    }

    void theCameraCommandOpensANewWindowEachTime()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const qint64 patId = addPatient(fixture, QStringLiteral("Rana"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        // These windows are made by ScreenOpener, where the test cannot hand in a source. The
        // factory gives each window a new one and keeps the test off real hardware.
        FrameSource::setFactory([] { return std::make_unique<FedFrameSource>(); });
        ProgramScreens screens;
        const OpenResult first = ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmCamera"));
        const OpenResult second = ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmCamera"));
        QCOMPARE(first.outcome, OpenOutcome::Shown);
        QCOMPARE(second.outcome, OpenOutcome::Shown);
        auto* one = qobject_cast<TfrmCamera*>(first.window.data());
        auto* two = qobject_cast<TfrmCamera*>(second.window.data());
        // The null checks have to stand before the next line uses the pointers. qobject_cast gives
        // null for a window of another class.
        QVERIFY(one && two && one != two);
        QVERIFY(one->isWindow() && one->isVisible());
        QCOMPARE(one->patientId(), patId);
        // Deleted by hand while globals and the prompter still exist.
        delete one;
        delete two;
    }

    void noCameraGivesTheMessage()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        addPatient(fixture, QStringLiteral("Rana"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        // The workstation's own camera: these machines have none.
        std::unique_ptr<TfrmCamera> camera(new TfrmCamera(nullptr, &globals));
        // With a real camera the message would not appear, and the capture below would file a
        // picture of the room. The test is therefore skipped on such a machine.
        if (camera->CmdCapture->isEnabled())
            QSKIP("this machine has a camera");
        QCOMPARE(camera->lblMessage->text(), TfrmCamera::noCameraMessage());
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_SHOT"); !keep.isEmpty()) {
            camera->show();
            QTest::qWait(200);
            camera->grab().save(keep + QStringLiteral("-camera.png"));
        }
        // Called directly, because a disabled button does not pass on clicks.
        camera->CmdCaptureClick(); // nothing happens, nothing crashes
        QCOMPARE(camera->lastPhotograph(), QString());
        QVERIFY(QDir(fixture.filePath(QStringLiteral("Lib"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

// Supplies main() with the QApplication the widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPhotos)
#include "tst_photos.moc"
