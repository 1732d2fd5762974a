/*
 * Builds the import window and runs the import from it, serving as the feedback object that
 * receives messages, progress and the backup question. A run copies the ticked choices, holds the
 * program's connection and starts a worker thread, while a local event loop keeps the window
 * responsive until the thread ends. The relinking and correction buttons work directly on the
 * program's connection instead, without a worker. `m_running` bars these actions from overlapping,
 * and `m_worker` carries a cancel request to the run, so it must be null whenever no worker
 * exists.
 */
#include "import/TfrmImport.h"

#include "import/ImportWorker.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/NamedWidget.h"
#include "platform/dialogs/Prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* box(QWidget* parent, const char* name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

// DbError carries its own message text. Other exceptions give bytes read as UTF-8, which fits
// SourceError, whose what() comes from toStdString().
QString errorText(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

} // namespace

TfrmImport::TfrmImport(DbConnection& db, QWidget* parent, Hooks hooks)
    : QWidget(parent)
    , m_db(db)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("استيراد البيانات من نسخة البرنامج القديم"));
    // No other screen can be reached while the import window is open.
    setWindowModality(Qt::ApplicationModal);
    // Mirrors the layouts as well: column 0 of each grid lies at the right edge.
    setLayoutDirection(Qt::RightToLeft);

    auto* layout = new QVBoxLayout(this);
    auto* files = new QGridLayout;
    txtFileName = new QLineEdit(QStringLiteral("c:\\Data.db"), this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setPlaceholderText(QStringLiteral("اسم الملف"));
    cxButton1 = namedWidget<QPushButton>(this, "cxButton1", QStringLiteral("فتح"));
    txtPhotoPath = new QLineEdit(QStringLiteral("c:\\Plib"), this);
    txtPhotoPath->setObjectName(QStringLiteral("txtPhotoPath"));
    txtPhotoPath->setPlaceholderText(QStringLiteral("مسار مجلد الصور"));
    files->addWidget(new QLabel(QStringLiteral("اسم الملف"), this), 0, 0);
    files->addWidget(txtFileName, 0, 1);
    files->addWidget(cxButton1, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("مسار مجلد الصور"), this), 1, 0);
    files->addWidget(txtPhotoPath, 1, 1, 1, 2);
    layout->addLayout(files);

    auto* steps = new QGroupBox(this);
    auto* grid = new QGridLayout(steps);
    chkPatients = box(steps, "chkPatients", QStringLiteral("بطاقات المرضى"));
    ChkPhoto = box(steps, "ChkPhoto", QStringLiteral("صور المرضى"));
    chkEdit = box(steps, "chkEdit", QStringLiteral("المعالجات"));
    ChkPayments = box(steps, "ChkPayments", QStringLiteral("الدفعات"));
    ChkHelth = box(steps, "ChkHelth", QStringLiteral("الصحة العامة"));
    chkNotes = box(steps, "chkNotes", QStringLiteral("الملاحظات"));
    chkMed = box(steps, "chkMed", QStringLiteral("الوصفات"));
    ChkToothInfo = box(steps, "ChkToothInfo", QStringLiteral("بطاقات الاسنان"));
    ChkMainEdit = box(steps, "ChkMainEdit", QStringLiteral("تعريف المعالجات"));
    ChkWorks = box(steps, "ChkWorks", QStringLiteral("المخابر"));
    ChkMat = box(steps, "ChkMat", QStringLiteral("المواد والموزعين"));
    // The order here is the order on screen, three to a row: index 4, `ChkHelth`, lands in row 1,
    // column 1. A new check box must be added here to be laid out, and copied into the choice in
    // cxButton2Click() to have an effect.
    const QList<QCheckBox*> boxes = {chkPatients, ChkPhoto, chkEdit, ChkPayments, ChkHelth, chkNotes,
                                     chkMed, ChkToothInfo, ChkMainEdit, ChkWorks, ChkMat};
    for (int i = 0; i < boxes.size(); ++i)
        grid->addWidget(boxes.at(i), i / 3, i % 3);
    layout->addWidget(steps);

    cxButton2 = namedWidget<QPushButton>(this, "cxButton2", QStringLiteral("استيراد البيانات المحددة"));
    cxButton3 = namedWidget<QPushButton>(this, "cxButton3", QStringLiteral("ربط الدفعات للمرضى"));
    cxButton4 = namedWidget<QPushButton>(this, "cxButton4", QStringLiteral("ربط الدفعات للمخابر"));
    cxButton5 = namedWidget<QPushButton>(this, "cxButton5", QStringLiteral("ربط الدفعات الموزعين"));
    cxButton6 = namedWidget<QPushButton>(this, "cxButton6", QStringLiteral("تصحيح المعالجات"));
    auto* actions = new QGridLayout;
    actions->addWidget(cxButton2, 0, 0, 1, 2);
    actions->addWidget(cxButton6, 0, 2);
    actions->addWidget(cxButton3, 1, 0);
    actions->addWidget(cxButton4, 1, 1);
    actions->addWidget(cxButton5, 1, 2);
    layout->addLayout(actions);

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBarRun = new QProgressBar(this);
    PBarRun->setObjectName(QStringLiteral("PBarRun"));
    // Shows the finished and total parts, such as "3 / 7", instead of a percentage.
    PBarRun->setFormat(QStringLiteral("%v / %m"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(PBar);
    layout->addWidget(PBarRun);
    layout->addWidget(lblStatus);

    auto* bottom = new QHBoxLayout;
    CmdCancel = namedWidget<QPushButton>(this, "CmdCancel", QStringLiteral("إيقاف"));
    // Enabled by setRunning() for the length of a run only.
    CmdCancel->setEnabled(false);
    CmdClose = namedWidget<QPushButton>(this, "CmdClose", QStringLiteral("إغلاق "));
    bottom->addWidget(CmdCancel);
    bottom->addStretch();
    bottom->addWidget(CmdClose);
    layout->addLayout(bottom);

    connect(cxButton1, &QPushButton::clicked, this, &TfrmImport::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TfrmImport::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TfrmImport::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &TfrmImport::cxButton4Click);
    connect(cxButton5, &QPushButton::clicked, this, &TfrmImport::cxButton5Click);
    connect(cxButton6, &QPushButton::clicked, this, &TfrmImport::cxButton6Click);
    connect(CmdCancel, &QPushButton::clicked, this, &TfrmImport::CmdCancelClick);
    connect(CmdClose, &QPushButton::clicked, this, &TfrmImport::CmdCloseClick);
    resize(640, 420);
}

TfrmImport::~TfrmImport() = default;

void TfrmImport::cxButton1Click()
{
    // The box takes the dialog's name also when it was cancelled: then the last name chosen.
    const QString chosen = m_hooks.chooseFile
        ? m_hooks.chooseFile(this, txtFileName->text())
        : QFileDialog::getOpenFileName(this, QStringLiteral("فتح"), QString(),
                                       QStringLiteral("Access (*.mdb *.accdb);;All (*)"));
    if (!chosen.isEmpty())
        m_lastChosen = chosen;
    txtFileName->setText(m_lastChosen);
}

// Switches the window between idle and running. The check boxes stay enabled, but ticking one
// during a run changes nothing in it, because cxButton2Click() has read them all before calling
// this.
void TfrmImport::setRunning(bool running)
{
    m_running = running;
    for (QWidget* w : std::initializer_list<QWidget*>{cxButton1, cxButton2, cxButton3, cxButton4, cxButton5,
                                                      cxButton6, CmdClose, txtFileName, txtPhotoPath})
        w->setEnabled(!running);
    CmdCancel->setEnabled(running);
}

// Returns only when the run has ended, although the window goes on handling events meanwhile. What
// is switched on before the run (timer stop, running state, hold) is undone after the catch, so
// success, cancel and a caught error all pass through the same clean-up.
void TfrmImport::cxButton2Click()
{
    // The event loop below still delivers events, so this handler could otherwise be entered again
    // during a run.
    if (m_running)
        return;
    ImportChoice choice;
    choice.sourcePath = txtFileName->text();
    choice.photoFolder = txtPhotoPath->text();
    choice.libPath = G().GLibPath;
    // The "Backup" folder under `GExePath`, or under the program's folder when that is empty.
    // PhotoStaging puts the replaced patients' pictures in a dated folder inside the one it is
    // given as `asideRoot`.
    choice.asideRoot = QDir(G().GExePath.isEmpty() ? programFolder() : G().GExePath).filePath(QStringLiteral("Backup"));
    choice.patients = chkPatients->isChecked();
    choice.photos = ChkPhoto->isChecked();
    choice.treatments = chkEdit->isChecked();
    choice.payments = ChkPayments->isChecked();
    choice.health = ChkHelth->isChecked();
    choice.notes = chkNotes->isChecked();
    choice.prescriptions = chkMed->isChecked();
    choice.toothCards = ChkToothInfo->isChecked();
    choice.catalogue = ChkMainEdit->isChecked();
    choice.works = ChkWorks->isChecked();
    choice.materials = ChkMat->isChecked();

    // The main window's clock and hourly copy pause while the run uses the database; every save
    // on the program's connection is refused until the run has ended.
    G().GStopTimer = true;
    setRunning(true);
    // Held before the worker starts, so that no save can slip in between.
    m_db.hold(heldMessage());
    try {
        // The worker receives the connection's settings, not the connection, which stays held
        // here. It lives on this stack frame, so the frame must outlast the thread.
        ImportWorker worker(m_db.settings(), choice, this, *this);
        m_worker = &worker;
        QEventLoop loop;
        // Connected before start(), so a run that ends at once is not missed: the signal comes
        // from another thread and is queued until the loop runs.
        connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker.start();
        loop.exec();
        // The finished signal is emitted just before the thread really ends. Destroying a QThread
        // that is still running aborts the program, so its end is awaited here.
        worker.wait();
        m_worker = nullptr;
    } catch (const std::exception& error) {
        // By now the worker has been destroyed by the unwinding; a pointer left behind would
        // dangle for CmdCancelClick() and rowsDone().
        m_worker = nullptr;
        Prompter::instance().error(this, errorText(error));
    }
    // reconnect() releases the hold after a commit; this call covers the runs that end without
    // reaching it.
    m_db.release();
    setRunning(false);
    lblStatus->clear();
    G().GStopTimer = false;
}

// Shared by the three linking buttons. It runs on the window's own thread and blocks it until the
// links are done. An error is shown in place of the closing message; otherwise that message also
// names the number of ambiguous rows, if there are any.
void TfrmImport::relink(LegacyImport::Party party)
{
    if (m_running)
        return;
    int ambiguous = 0;
    try {
        // The datasets are re-opened before linking, and inside the try, so that a failed
        // connection is reported like a failed link.
        reconnect();
        ambiguous = LegacyImport(m_db, *this).linkPayments(party);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
        return;
    }
    QString text = LegacyImport::relinkedMessage();
    if (ambiguous > 0)
        text += QLatin1Char('\n') + LegacyImport::ambiguousText(ambiguous);
    Prompter::instance().information(this, text);
}

void TfrmImport::cxButton3Click()
{
    relink(LegacyImport::Party::Patient);
}

void TfrmImport::cxButton4Click()
{
    relink(LegacyImport::Party::Laboratory);
}

void TfrmImport::cxButton5Click()
{
    relink(LegacyImport::Party::Distributor);
}

void TfrmImport::cxButton6Click()
{
    // During a run the program's connection is held, so the deletion is refused, as in relink().
    if (m_running)
        return;
    try {
        LegacyImport(m_db, *this).deleteUndatedRows();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

void TfrmImport::CmdCancelClick()
{
    // Only asks for the stop: the window stays in its running state until the worker has ended and
    // cxButton2Click() resumes. Outside a run the pointer is null and the click does nothing.
    if (m_worker)
        m_worker->cancel();
}

void TfrmImport::CmdCloseClick()
{
    try {
        close();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

void TfrmImport::closeEvent(QCloseEvent* event)
{
    // The run's loop lives in this window: closing cancels the run, which then ends.
    if (m_running) {
        // The run state is set before the worker exists, so the pointer needs its own check.
        if (m_worker)
            m_worker->cancel();
        // The window stays open after the run has ended too; the user has to close it again.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmImport::message(const QString& text)
{
    Prompter::instance().information(this, text);
}

void TfrmImport::stepStarted(const QString& step, qint64 rows)
{
    // Kept for rowsDone(), which is told only the count and rebuilds the whole status line from
    // these two.
    m_step = step;
    m_stepRows = rows;
    // QProgressBar counts in int, so larger row counts are capped; the label shows the full
    // number.
    PBar->setRange(0, int(qMin<qint64>(rows, INT_MAX)));
    PBar->setValue(0);
    lblStatus->setText(step + QStringLiteral(": 0 / ") + QString::number(rows));
}

bool TfrmImport::rowsDone(qint64 done)
{
    // Reported by the worker now and then; the window's own events paint it.
    if (done > PBar->maximum())
        PBar->setMaximum(int(qMin<qint64>(done, INT_MAX)));
    // The count may pass the total that stepStarted() was given. The bar then stretches, while the
    // label keeps the first total: 105 rows of an announced 100 read "105 / 100".
    PBar->setValue(int(qMin<qint64>(done, INT_MAX)));
    lblStatus->setText(m_step + QStringLiteral(": ") + QString::number(done) + QStringLiteral(" / ")
                       + QString::number(m_stepRows));
    // False asks the import to stop. With no worker, as when relinking, the answer is true.
    return !(m_worker && m_worker->cancelled());
}

// The hook's answer decides: false stops the run before any table is emptied. Without a hook the
// answer is true.
bool TfrmImport::beforeFirstEmptying()
{
    if (!m_hooks.backupBeforeImport)
        return true;
    return m_hooks.backupBeforeImport(this);
}

void TfrmImport::reconnect()
{
    // The run has committed: the program's connection may write again.
    m_db.release();
    // The first way that applies is taken: the caller's hook, then the global module, and last a
    // plain close and open, which re-opens no datasets here.
    if (m_hooks.reconnect) {
        m_hooks.reconnect();
        return;
    }
    // The global module reconnects its own connection, so it is used only if that is the very one
    // this window works on.
    if (TfrmGlobals* globals = frmGlobals(); globals && globals->FDMyCN == &m_db) {
        globals->reconnect();
        return;
    }
    m_db.close();
    m_db.open();
}

void TfrmImport::runProgress(int done, int total)
{
    // Qt draws a range of 0 to 0 as a busy bar, so the maximum is at least 1 even with no part
    // ticked.
    PBarRun->setRange(0, qMax(1, total));
    PBarRun->setValue(done);
}
