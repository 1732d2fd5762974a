// The photograph controls of the patient file: adding pictures and files to the patient's folder,
// the picture of the patient, the viewer and deleting a photograph.
#include "patients/TfrmPatientCard.h"

#include "data/ExternalViewer.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "patients/PhotoFolder.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/FileChooser.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/LatinRunDelegate.h"

#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <exception>
#include <functional>

namespace {
// Calls `action` for one kind of event of one object and swallows the event.
class EventHook final : public QObject
{
public:
    // The watched object is also the parent, so the hook lives exactly as long as its target and
    // callers can drop the pointer that new returns.
    EventHook(QObject* target, std::function<bool(QEvent*)> action)
        : QObject(target)
        , m_action(std::move(action))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the event here; false passes it on to the target's own handling. The
        // parent check comes first, so the action runs for the target alone.
        return watched == parent() && m_action(event);
    }

private:
    std::function<bool(QEvent*)> m_action;
};

QString photosCaption()
{
    return QStringLiteral("الصور");
}
} // namespace

// The four controls must exist before this runs. Call it once per window: a second call would
// connect the buttons again, and one click would then open the file chooser twice.
void TfrmPatientCard::connectPhotoControls()
{
    connect(CmdAddPhoto, &QPushButton::clicked, this, &TfrmPatientCard::CmdAddPhotoClick);
    connect(CmdAddPhotos, &QPushButton::clicked, this, &TfrmPatientCard::CmdAddPhotosClick);
    dxPhotoCaption->setCursor(Qt::PointingHandCursor);
    // "57_3.jpg" would read "jpg.3_57" in the right-to-left list.
    lstFiles->setItemDelegate(new LatinRunDelegate(lstFiles));
    // A QLabel has no clicked signal, so the release of a mouse button over the caption stands in
    // for one.
    new EventHook(dxPhotoCaption, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        dxPhotoCaptionClick();
        return true;
    });
    // Mouse events of a list go to its viewport, not to the list widget, so the hook has to sit on
    // the viewport.
    new EventHook(lstFiles->viewport(), [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        lstFilesDblClick();
        return true;
    });
    // Key presses go to the list itself, which holds the focus. The type is tested before the
    // cast, so only a key press is read as a QKeyEvent; keys other than Delete pass through and
    // still move the selection.
    new EventHook(lstFiles, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
            return false;
        lstFilesKeyDown(Qt::Key_Delete);
        return true;
    });
}

// Copies one picture to the patient's folder, then stores its path in the database. The copy and
// the boxes on screen come first, so when the database step fails the file stays in the folder and
// the new picture stays shown.
void TfrmPatientCard::CmdAddPhotoClick()
{
    // The id is read once, before the chooser opens; the same folder object later supplies the id
    // for the database row, so the file and the stored path belong to the same patient.
    const PhotoFolder folder(G().GLibPath, patIdBox());
    if (!folder.hasFolder()) {
        Prompter::instance().warning(this, PhotoFolder::notSavedMessage());
        return;
    }
    const QStringList chosen =
        FileChooser::instance().choose(this, {photosCaption(), FileChooser::pictureFilter(photosCaption()), false});
    if (chosen.isEmpty())
        return;
    const PhotoFolder::Outcome outcome = folder.addPicture(chosen.first());
    if (!outcome.ok()) {
        // The picture and its path stay as they were.
        Prompter::instance().warning(this, outcome.error);
        fillPhotos();
        return;
    }
    // The path is built from the name that addPicture reports, not from the chosen file. This
    // relies on an ok outcome holding at least one added name.
    const QString stored = folder.filePath(outcome.added.first());
    txtPicFileName->setText(stored);
    showPicture(stored);
    fillPhotos();
    try {
        // False is taken to mean that the patient's row is gone; the refresh below is then
        // skipped.
        if (!PatientPhotos::storePicturePath(*m_globals->FDMyCN, folder.patId(), stored)) {
            Prompter::instance().warning(this, QStringLiteral("لم يعد المريض موجوداً في قاعدة البيانات"));
            return;
        }
        // Re-reading the patient shows the picture from its new place.
        if (m_patients && m_patients->isOpen())
            m_patients->refresh();
    } catch (const DbError& error) {
        Prompter::instance().error(this, error.message());
    }
}

// The id is checked before the chooser opens, so nobody picks files for a patient who has no
// number yet.
void TfrmPatientCard::CmdAddPhotosClick()
{
    if (patIdBox() < 1) {
        Prompter::instance().warning(this, PhotoFolder::notSavedMessage());
        return;
    }
    addPhotoCopies(
        FileChooser::instance().choose(this, {photosCaption(), FileChooser::pictureFilter(photosCaption()), true}));
}

// Works like CmdAddPhotosClick, but does not ask the chooser for the picture filter.
void TfrmPatientCard::dxPhotoCaptionClick()
{
    if (patIdBox() < 1) {
        Prompter::instance().warning(this, PhotoFolder::notSavedMessage());
        return;
    }
    addPhotoCopies(FileChooser::instance().choose(this, {photosCaption(), QString(), true}));
}

// Shared end of both multi-file commands. An empty list means nothing was chosen. Unlike
// CmdAddPhotoClick, it leaves the patient's picture and the database alone.
void TfrmPatientCard::addPhotoCopies(const QStringList& files)
{
    if (files.isEmpty())
        return;
    const PhotoFolder::Outcome outcome = PhotoFolder(G().GLibPath, patIdBox()).addCopies(files);
    // Files copied before a failure stay, and the list shows them.
    fillPhotos();
    if (!outcome.ok())
        Prompter::instance().warning(this, outcome.error);
}

// Opens the patient's whole folder in the external viewer, whichever photograph was
// double-clicked.
void TfrmPatientCard::lstFilesDblClick()
{
    const PhotoFolder folder(G().GLibPath, patIdBox());
    QString error;
    // The folder is made first if needed; if that fails the viewer is not tried, and the one
    // message shown is that of the step that failed.
    if (!folder.ensureFolder(&error)
        || !ExternalViewer::open(QDir::toNativeSeparators(folder.path() + QLatin1Char('/')), &error))
        Prompter::instance().warning(this, error);
}

void TfrmPatientCard::lstFilesKeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return;
    QListWidgetItem* item = lstFiles->currentItem();
    // A list can keep a current item after its selection is cleared, so both are tested; otherwise
    // Delete could act on a row that is not highlighted.
    if (!item || !item->isSelected()) {
        Prompter::instance().warning(this, QStringLiteral("اختر صورة من القائمة أولاً"));
        return;
    }
    const QString name = item->text();
    const PhotoFolder folder(G().GLibPath, patIdBox());
    // Here remove() is called for its error text, which is shown without asking the user to
    // confirm anything.
    if (!folder.hasFolder() || !PhotoFolder::isPlainName(name)) {
        QString error;
        folder.remove(name, &error);
        Prompter::instance().warning(this, error);
        return;
    }
    if (Prompter::instance().confirmDestructive(this, QStringLiteral("هل تريد حذف الصورة ") + name + QStringLiteral(" ؟"),
                                                QStringLiteral("حذف صورة"))
        != Prompter::Answer::Yes)
        return;
    QString error;
    if (!folder.remove(name, &error))
        Prompter::instance().warning(this, error);
    // Refilled after a failed removal too, so the list follows what the folder holds.
    fillPhotos();
}
