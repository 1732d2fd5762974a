/*
 * Runs the prescription screen: a drug list to pick from, and beside it the prescriptions of the
 * current patient with their lines, date and notes. A change of patient leads through loadPatient
 * and readPrescriptions to onListChosen, which opens the lines and fills the date and notes boxes.
 * The notes box is tied to a prescription by m_notesOf and m_storedNotes; saveShownNotes compares
 * against them, so it has to run before the box or the choice is replaced. Both grids edit their
 * tables through the datasets, while prescriptions are added, deleted and annotated through a
 * PrescriptionBook made for each call.
 */
#include "chart/TfrmMed.h"

#include "chart/ChartLog.h"
#include "data/LoginValues.h"
#include "data/ReportTemplates.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/BidiText.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/grid/LatinRunDelegate.h"
#include "platform/grid/LayoutStore.h"
#include "platform/report/ReportEngine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include <exception>

namespace {
// A DbError carries its message as a QString already; the what() of other exceptions is bytes in
// the local 8-bit encoding and has to be converted.
QString errorText(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return db->message();
    return QString::fromLocal8Bit(error.what());
}
} // namespace

// Datasets come first, then the widgets that show them, then the connections, and the first load
// last, so that the load finds everything it fills in place.
TfrmMed::TfrmMed(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmMed"));
    setWindowTitle(QStringLiteral("الوصفة"));
    setLayoutDirection(Qt::RightToLeft);
    // Without globals there is no connection: the screen is still built, but loading, saving and
    // copying return at once when m_db is null.
    m_db = m_globals ? m_globals->FDMyCN : nullptr;

    m_heads = new Dataset(m_db, QStringLiteral("FDQueryMedHed"), this);
    // PatID is bound in readPrescriptions each time the list is read.
    m_heads->setSql(QStringLiteral("Select * From MedHed Where PatID=:PatID "));
    m_lines = new Dataset(m_db, QStringLiteral("FDQueryMed"), this);
    // ListID in Med holds the ID of the MedHed row, not that row's own ListID, which serves only
    // as the text in cmbList. The parameter is therefore named ID.
    m_lines->setSql(QStringLiteral("Select * From Med where ListID=:ID"));
    m_drugs = new Dataset(m_db, QStringLiteral("FDQueryMainMed"), this);
    m_drugs->setSql(QStringLiteral("Select * From MainMed"));
    // Both grids edit their table in place.
    m_drugs->setUpdateTable(QStringLiteral("MainMed"));
    m_lines->setUpdateTable(QStringLiteral("Med"));
    // A new row posted with none of its columns typed is no drug, nor a line.
    m_drugs->setContentFields({QStringLiteral("MedNo"), QStringLiteral("MedName"), QStringLiteral("MedCom"),
                               QStringLiteral("MedNotes"), QStringLiteral("MedDesc"), QStringLiteral("DispKind")});
    m_lines->setContentFields(
        {QStringLiteral("MedName"), QStringLiteral("Notes"), QStringLiteral("MedDesc"), QStringLiteral("Code")});

    grpMain = new QGroupBox(QStringLiteral("الوصفة"), this);
    grpMain->setObjectName(QStringLiteral("grpMain"));
    // Clicks on the caption reach this screen through eventFilter, which needs the filter
    // installed here.
    grpMain->installEventFilter(this);
    splMain = new QSplitter(Qt::Horizontal, grpMain);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    // Widgets created with a QSplitter as parent join it in order of creation, so the drugs are
    // pane 0, the prescription is pane 1, and handle(1) is the bar between them.
    auto* drugSide = new QWidget(splMain);
    auto* prescriptionSide = new QWidget(splMain);

    m_drugGrid = new DataGrid(drugSide);
    m_drugGrid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_drugGrid->setDataset(m_drugs);
    m_drugGrid->setColumns({{QStringLiteral("MedNo"), QStringLiteral("الرمز")},
                            {QStringLiteral("MedName"), QStringLiteral("اسم الدواء")},
                            {QStringLiteral("MedCom"), QStringLiteral("العيار")},
                            {QStringLiteral("MedNotes"), QStringLiteral("الاستعمال")},
                            {QStringLiteral("MedDesc"), QStringLiteral("ملاحظات")},
                            {QStringLiteral("DispKind"), QStringLiteral("الشكل")}});
    m_drugGrid->setIndicatorVisible(true);
    // A double click copies the drug; it must not also open the cell for editing.
    m_drugGrid->setEditTriggers(m_drugGrid->editTriggers() & ~QAbstractItemView::DoubleClicked);
    m_drugSearch = new GridSearchPanel(m_drugGrid, QStringLiteral("ادخل الكلمة التي تريد البحث عنها"), drugSide);
    m_drugSearch->setObjectName(QStringLiteral("cxGrid1SearchPanel"));
    m_drugNavigator = new GridNavigator(drugSide);
    m_drugNavigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    m_drugNavigator->setGrid(m_drugGrid);
    m_drugNavigator->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                                | GridNavigator::Cancel);
    // Deleting goes through deleteRowAsked, so no drug leaves MainMed without a confirmed
    // question.
    m_drugNavigator->setHandler(GridNavigator::Delete, [this] {
        deleteRowAsked(m_drugNavigator, m_drugs, QStringLiteral("حذف الدواء ؟"));
    });

    m_lineGrid = new DataGrid(prescriptionSide);
    m_lineGrid->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    m_lineGrid->setDataset(m_lines);
    m_lineGrid->setColumns({{QStringLiteral("MedName"), QStringLiteral("اسم الدواء")},
                            {QStringLiteral("Notes"), QStringLiteral("الاستعمال")},
                            {QStringLiteral("MedDesc"), QStringLiteral("ملاحظات")},
                            {QStringLiteral("Code"), QStringLiteral("الشكل")}});
    m_lineGrid->setIndicatorVisible(true);
    m_lineNavigator = new GridNavigator(prescriptionSide);
    m_lineNavigator->setObjectName(QStringLiteral("cxDBNavigator2"));
    m_lineNavigator->setGrid(m_lineGrid);
    m_lineNavigator->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                                | GridNavigator::Cancel);
    m_lineNavigator->setHandler(GridNavigator::Insert, [this] {
        // A line belongs to a prescription: without one chosen there is nothing to append to.
        if (chosenPrescription() < 1) {
            Prompter::instance().warning(this, QStringLiteral("اختر وصفة أولاً"));
            return;
        }
        // A cell still open is written to its own row before append brings in a new one.
        m_lineGrid->commitEditor();
        m_lines->append();
        m_lineGrid->setFocus();
    });
    m_lineNavigator->setHandler(GridNavigator::Delete, [this] {
        deleteRowAsked(m_lineNavigator, m_lines, QStringLiteral("حذف الدواء من الوصفة ؟"));
    });
    // The keys are set on the dataset's signal rather than in the Insert handler, so a row the
    // dataset reports as appended by another route is tied to the prescription too.
    connect(m_lines, &Dataset::rowAppended, this, &TfrmMed::fillNewLine);

    // Doses and usages are often Latin ("500 mg"): shown as one left-to-right run in these
    // right-to-left grids.
    auto* latinRuns = new LatinRunDelegate(this);
    // One delegate, owned by the form, serves the columns of both grids.
    for (const char* field : {"MedNo", "MedName", "MedCom", "MedNotes", "MedDesc", "DispKind"})
        m_drugGrid->setFieldDelegate(QString::fromLatin1(field), latinRuns);
    for (const char* field : {"MedName", "Notes", "MedDesc", "Code"})
        m_lineGrid->setFieldDelegate(QString::fromLatin1(field), latinRuns);

    cmbList = new QComboBox(prescriptionSide);
    cmbList->setObjectName(QStringLiteral("cmbList"));
    CmbDate = new QDateEdit(QDate::currentDate(), prescriptionSide);
    CmbDate->setObjectName(QStringLiteral("CmbDate"));
    setUpDateBox(CmbDate, false);
    txtNotes = new QLineEdit(prescriptionSide);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    CmdNew = button("CmdNew", QStringLiteral("اضافة وصفة"));
    CmdDelete = button("CmdDelete", QStringLiteral("حذف وصفة"));
    cmdPrint = button("cmdPrint", QStringLiteral("طباعة"));
    CmdDesign = button("CmdDesign", QStringLiteral("تصميم"));
    CmdSaveGrd = button("CmdSaveGrd", QStringLiteral("حفظ التنسيق"));
    cmdGrdSetup = button("cmdGrdSetup", QStringLiteral("اعداد الجدول"));
    CmdClose = button("CmdClose", QStringLiteral("إغلاق"));

    auto* drugLayout = new QVBoxLayout(drugSide);
    drugLayout->setContentsMargins(0, 0, 0, 0);
    drugLayout->addWidget(m_drugSearch);
    drugLayout->addWidget(m_drugGrid, 1);
    drugLayout->addWidget(m_drugNavigator);
    auto* header = new QHBoxLayout;
    header->addWidget(cmbList);
    header->addWidget(CmbDate);
    header->addWidget(txtNotes, 1);
    auto* prescriptionLayout = new QVBoxLayout(prescriptionSide);
    prescriptionLayout->setContentsMargins(0, 0, 0, 0);
    prescriptionLayout->addLayout(header);
    prescriptionLayout->addWidget(m_lineGrid, 1);
    prescriptionLayout->addWidget(m_lineNavigator);
    auto* groupLayout = new QVBoxLayout(grpMain);
    groupLayout->addWidget(splMain);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdNew, CmdDelete, cmdPrint, CmdDesign, CmdSaveGrd, cmdGrdSetup, CmdClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addWidget(grpMain, 1);
    main->addLayout(buttons);
    splMain->handle(1)->setEnabled(false); // movable only while the layout is being customised

    connect(CmdNew, &QPushButton::clicked, this, &TfrmMed::CmdNewClick);
    connect(CmdDelete, &QPushButton::clicked, this, &TfrmMed::CmdDeleteClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmMed::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmMed::CmdDesignClick);
    connect(CmdSaveGrd, &QPushButton::clicked, this, &TfrmMed::CmdSaveGrdClick);
    connect(cmdGrdSetup, &QPushButton::clicked, this, &TfrmMed::cmdGrdSetupClick);
    // deleteLater, not delete: this runs inside the clicked signal of a child button, which must
    // outlive its own signal. Notes saved here make the save in closeEvent a no-op, since the text
    // then equals m_storedNotes.
    connect(CmdClose, &QPushButton::clicked, this, [this] {
        saveShownNotes();
        close();
        deleteLater();
    });
    // Enter stores the notes in the prescription shown. Leaving the box does not: the click that
    // takes the focus away may be "اضافة وصفة", whose new prescription the typed notes are for.
    connect(txtNotes, &QLineEdit::returnPressed, this, &TfrmMed::saveShownNotes);
    // The index is dropped because onListChosen reads the choice from the box itself; while
    // m_quiet is above 0 it ignores the signal.
    connect(cmbList, &QComboBox::currentIndexChanged, this, [this] { onListChosen(); });
    connect(m_drugGrid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { copyDrugRow(index.row()); });
    // Moving to another patient and reopening the patients query both reload the screen. A load
    // repeated for the same patient only reads the same data again.
    if (m_globals && m_globals->FDQueryPatients) {
        connect(m_globals->FDQueryPatients, &AbstractDataset::currentRowChanged, this, [this] { loadPatient(); });
        connect(m_globals->FDQueryPatients, &Dataset::opened, this, [this] { loadPatient(); });
    }
    // A failed first load is reported and the constructor still completes, so the screen opens
    // with whatever was read.
    try {
        loadPatient();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

// The test is the one in saveShownNotes, but the write is made directly, because that method may
// show a message and refresh m_heads. The text can still be read: child widgets are deleted by the
// QWidget base after this body has run.
TfrmMed::~TfrmMed()
{
    // Freed with notes typed for the prescription shown (another screen took the tab): kept.
    if (m_globals && m_db && m_notesOf > 0 && txtNotes->text() != m_storedNotes) {
        // An exception leaving a destructor would end the program, so a failure stops here and
        // goes to the log.
        try {
            PrescriptionBook(*m_db, currentPatient()).saveNotes(m_notesOf, txtNotes->text());
        } catch (const std::exception& error) {
            // the window is going: nobody to tell
            qCInfo(lcChart) << "notes not saved:" << error.what();
        }
    }
}

// Closing the window by its own means bypasses CmdClose, so the notes are stored here as well.
void TfrmMed::closeEvent(QCloseEvent* event)
{
    saveShownNotes();
    QWidget::closeEvent(event);
}

// With no patients dataset or no current row the result keeps its default values; callers test
// patId < 1 before they write for the patient.
PrescriptionPatient TfrmMed::currentPatient() const
{
    PrescriptionPatient patient;
    const Dataset* patients = m_globals ? m_globals->FDQueryPatients : nullptr;
    if (patients && patients->currentRow() >= 0) {
        patient.patId = patients->asInt(QStringLiteral("PatID"));
        patient.patNo = patients->asInt(QStringLiteral("PatNo"));
        patient.firstName = patients->asString(QStringLiteral("FirstName"));
        patient.lastName = patients->asString(QStringLiteral("LastName"));
    }
    return patient;
}

void TfrmMed::loadPatient()
{
    if (!m_db)
        return;
    // Today is set before the prescriptions are read: onListChosen then replaces it with the date
    // of the chosen prescription, and for a patient without any it stays.
    CmbDate->setDate(QDate::currentDate());
    m_drugs->close();
    m_drugs->open();
    readPrescriptions(true);
}

// Rebuilds cmbList from MedHed and shows the resulting choice. With goToLast false nothing is
// selected, and the caller picks the prescription with choosePrescription.
void TfrmMed::readPrescriptions(bool goToLast)
{
    // Must come before the list is emptied and m_heads closed, while the box still belongs to the
    // prescription shown.
    saveShownNotes();
    // clear, addItem and setCurrentIndex each may emit currentIndexChanged; the counter keeps
    // onListChosen from reloading the lines for every step.
    ++m_quiet;
    m_heads->close();
    m_heads->setParam(QStringLiteral("PatID"), currentPatient().patId);
    m_heads->open();
    cmbList->clear();
    // The user sees ListID, while ID travels as the item's data and is what chosenPrescription
    // returns.
    for (int row = 0; row < m_heads->recordCount(); ++row)
        cmbList->addItem(m_heads->value(row, QStringLiteral("ListID")).toString(), m_heads->value(row, QStringLiteral("ID")));
    // With 3 prescriptions this selects index 2; with none, count() - 1 is -1, which selects
    // nothing.
    cmbList->setCurrentIndex(goToLast ? cmbList->count() - 1 : -1);
    --m_quiet;
    // Called directly because the signals were silenced, and because the index may not have
    // changed at all, as between two patients without prescriptions.
    onListChosen();
}

// Returns the MedHed ID, or 0 when nothing is selected; callers treat values below 1 as no
// prescription.
qint64 TfrmMed::chosenPrescription() const
{
    return cmbList->currentIndex() < 0 ? 0 : cmbList->currentData().toLongLong();
}

// findData gives -1 for an id that is not in the list, 0 included, and so clears the choice.
// Choosing the item already selected emits no signal and reloads nothing.
void TfrmMed::choosePrescription(qint64 id)
{
    cmbList->setCurrentIndex(cmbList->findData(id));
}

void TfrmMed::onListChosen()
{
    if (m_quiet > 0 || !m_db)
        return;
    // m_notesOf still names the prescription shown until now, so its typed notes are stored there
    // and not in the newly chosen one.
    saveShownNotes();
    const qint64 id = chosenPrescription();
    // The box belongs to no prescription until the new one has been read, so an error on the way
    // cannot lead to text being saved under the wrong id.
    m_notesOf = 0;
    m_storedNotes.clear();
    try {
        m_lines->close();
        // With nothing chosen the id is 0; the query runs all the same, which takes the former
        // prescription's lines off the grid.
        m_lines->setParam(QStringLiteral("ID"), id);
        m_lines->open();
        QString notes;
        // locate also makes the found row current, and the reads below without a row number depend
        // on that.
        if (id > 0 && m_heads->locate(QStringLiteral("ID"), id)) {
            const QDateTime date = m_heads->value(QStringLiteral("Date")).toDateTime();
            // A prescription without a readable date leaves the date box as it is.
            if (date.isValid())
                CmbDate->setDate(date.date());
            notes = m_heads->asString(QStringLiteral("Notes"));
            // Owner and stored text are set together: from here on, only text differing from what
            // was read counts as a change to save.
            m_notesOf = id;
            m_storedNotes = notes;
        }
        txtNotes->setText(notes);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

// Writes only when the box belongs to a prescription and its text differs from what is stored, so
// it can be called freely before each change of view. If "a" is stored and "a" shown, nothing
// runs; after typing "ab" one write is made.
void TfrmMed::saveShownNotes()
{
    if (!m_db || m_notesOf < 1 || txtNotes->text() == m_storedNotes)
        return;
    try {
        if (!PrescriptionBook(*m_db, currentPatient()).saveNotes(m_notesOf, txtNotes->text())) {
            // Deleted meanwhile (another workstation): the notes have nowhere to go.
            m_notesOf = 0;
            Prompter::instance().warning(this, QStringLiteral("لم تعد هذه الوصفة موجودة، لم تحفظ الملاحظات"));
            return;
        }
        // Updated only after a successful write; after an exception the texts still differ, and
        // the next call tries again.
        m_storedNotes = txtNotes->text();
        if (m_heads->isOpen())
            m_heads->refresh(); // so that showing it again reads what was stored
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

// Unlike the other actions it does not call saveShownNotes first, since that would put the text
// meant for the new prescription into the old one.
void TfrmMed::CmdNewClick()
{
    // Without a current patient there is nobody to write a prescription for.
    if (!m_db || currentPatient().patId < 1)
        return;
    // The notes box is the new prescription's: what it shows goes into it, and the prescription
    // shown before keeps what it had stored.
    const QString notes = txtNotes->text();
    try {
        PrescriptionBook(*m_db, currentPatient()).addPrescription(notes);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error)); // the box keeps what was typed
        return;
    }
    // readPrescriptions begins with saveShownNotes; with m_notesOf still set, it would write the
    // new notes over those of the earlier prescription.
    m_notesOf = 0; // nothing of the box is for the prescription shown before
    m_storedNotes.clear();
    // A separate try, because the prescription already exists by now: a failure here concerns only
    // the re-reading, and m_notesOf is already cleared.
    try {
        readPrescriptions(true);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

// Copies a drug into the chosen prescription, or into one that copyDrug makes, and then shows the
// result. The row comes from a view index, so it is checked against the record count first.
void TfrmMed::copyDrugRow(int drugRow)
{
    if (!m_db || drugRow < 0 || drugRow >= m_drugs->recordCount() || currentPatient().patId < 1)
        return;
    saveShownNotes();
    const qint64 drugId = m_drugs->value(drugRow, QStringLiteral("ID")).toLongLong();
    PrescriptionBook book(*m_db, currentPatient());
    const qint64 chosen = chosenPrescription();
    // A prescription made for the line is made as "اضافة وصفة" makes one: with the notes box.
    const QString newNotes = chosen < 1 ? txtNotes->text() : QString();
    qint64 used = 0;
    try {
        // The line is dated by the date box at midnight. The returned ID tells which prescription
        // received it; below 1 there is nothing to show.
        used = book.copyDrug(drugId, chosen, QDateTime(CmbDate->date(), QTime(0, 0)), CmdNew->isEnabled(), newNotes);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error)); // a lost line is never silent
        return;
    }
    if (used < 1)
        return;
    try {
        // A different ID means the list lacks that prescription: with chosen 0 and used 12, the
        // list is re-read without a choice and 12 is then selected. If both are 12, only the lines
        // are reopened.
        if (used != chosen) {
            readPrescriptions(false);
            choosePrescription(used);
        } else {
            // choosePrescription would do nothing here, as the index stays the same and no signal
            // follows.
            onListChosen();
        }
    } catch (const std::exception& error) {
        // The drug has been copied by this point, so a failed refresh is logged and not reported
        // as a failed copy.
        qCInfo(lcChart) << "prescriptions not re-read:" << error.what();
    }
}

void TfrmMed::fillNewLine(int row)
{
    // A line appended in the lines grid belongs to the chosen prescription, as a copied one does.
    const PrescriptionPatient patient = currentPatient();
    try {
        // The key is the MedHed ID, the same value the lines query binds; with another value the
        // row would be missing when the lines are next opened.
        m_lines->setValue(row, QStringLiteral("ListID"), chosenPrescription());
        m_lines->setValue(row, QStringLiteral("PatID"), patient.patId);
        m_lines->setValue(row, QStringLiteral("PatNo"), patient.patNo);
        m_lines->setValue(row, QStringLiteral("PatName"), patient.firstName);
        m_lines->setValue(row, QStringLiteral("Date"), SqlDates::fromDb(SqlDates::toDb(CmbDate->date())));
        m_lines->setValue(row, QStringLiteral("DrNo"), G().GDrNo);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

// Shared by both navigators. The row is checked before the question, so nobody is asked to confirm
// a deletion that has no row.
void TfrmMed::deleteRowAsked(GridNavigator* navigator, Dataset* dataset, const QString& question)
{
    if (!dataset->isOpen() || dataset->currentRow() < 0)
        return;
    if (Prompter::instance().confirmDestructive(this, question) != Prompter::Answer::Yes)
        return;
    try {
        // An open editor is dropped first, so that it does not write its text back while its row
        // is being removed.
        navigator->grid()->cancelEditor();
        dataset->deleteCurrent();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

void TfrmMed::CmdDeleteClick()
{
    if (!m_db)
        return;
    if (Prompter::instance().confirmDestructive(this, QStringLiteral("هل اننت متأكد من الحذف"), QStringLiteral("حذف وصفة "))
        != Prompter::Answer::Yes)
        return;
    try {
        // With nothing chosen no deletion is made and the list is merely read again.
        const qint64 id = chosenPrescription();
        if (id > 0) {
            saveShownNotes();
            PrescriptionBook(*m_db, currentPatient()).deletePrescription(id);
            // The ID no longer exists, so the saveShownNotes at the start of readPrescriptions
            // must find no owner for the text still in the box.
            m_notesOf = 0;
            Prompter::instance().information(this, QStringLiteral("    - تم حذف الوصفة   :"));
        }
        readPrescriptions(true);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

QString TfrmMed::templatePath()
{
    return reportTemplatePath(QStringLiteral("0.fr3"));
}

// Narrows the heads to one prescription, hands copies of head and lines to the report, presents
// it, then restores the screen. Designing needs no chosen prescription, since a template can be
// edited without data; previewing does.
void TfrmMed::printOrDesign(bool design)
{
    saveShownNotes();
    const qint64 id = chosenPrescription();
    if (!design && id < 1) {
        Prompter::instance().warning(this, QStringLiteral("اختر وصفة أولاً"));
        return;
    }
    try {
        // Leaves the chosen head alone in m_heads, so that row 0 of the copy, registered below, is
        // the one printed.
        m_heads->setFilterFunction(
            [id](const AbstractDataset& heads, int row) {
                return heads.storageValue(row, heads.fieldIndex(QStringLiteral("ID"))).toLongLong() == id;
            });
        m_heads->setFiltered(true);
        m_lines->close();
        m_lines->setParam(QStringLiteral("ID"), id);
        m_lines->open();
        // The report reads copies: dates by the day (they arrive as text from some databases) and
        // Latin doses kept as one left-to-right run in the right-to-left cells.
        MemTable printedHead;
        printedHead.loadFrom(*m_heads);
        for (const char* field : {"Date", "ListDate"}) {
            const QString name = QString::fromLatin1(field);
            // hasField in the loop condition skips a column the table does not have.
            for (int row = 0; printedHead.hasField(name) && row < printedHead.recordCount(); ++row) {
                const QDateTime stamp = SqlDates::fromDb(printedHead.value(row, name));
                // A stamp of 5 March 14:30 becomes 5 March; a value that gives no valid date keeps
                // its original form.
                if (stamp.isValid())
                    printedHead.setValue(row, name, stamp.date());
            }
        }
        MemTable printedLines;
        printedLines.loadFrom(*m_lines);
        for (const char* field : {"MedName", "Code", "Notes", "MedDesc"}) {
            const QString name = QString::fromLatin1(field);
            // The change is made in the copy, so the isolated text never reaches the Med table.
            for (int row = 0; printedLines.hasField(name) && row < printedLines.recordCount(); ++row)
                printedLines.setValue(row, name, BidiText::isolateLatinRuns(printedLines.value(row, name).toString()));
        }
        // Declared after both MemTables and therefore destroyed before them, as it holds pointers
        // to them.
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetMedHed"), &printedHead, 0);
        report.registerDataset(QStringLiteral("frxDBDatasetMed"), &printedLines);
        // currentRow is negative when no patient is current; qMax turns that into row 0.
        if (m_globals && m_globals->FDQueryPatients)
            report.registerDataset(QStringLiteral("frxDBDatasetPatients"), m_globals->FDQueryPatients,
                                   qMax(0, m_globals->FDQueryPatients->currentRow()));
        if (m_globals && m_globals->FDQuerySchool)
            report.registerDataset(QStringLiteral("frxDBDatasetClinic"), m_globals->FDQuerySchool, 0);
        const QString path = templatePath();
        report.loadFromFile(path, this);
        try {
            Dataset* school = m_globals ? m_globals->FDQuerySchool : nullptr;
            if (school && school->isOpen() && !school->isEmpty()) {
                // The logo goes to the template's picture object named Picture2; an empty path or
                // a file that does not exist skips the step.
                const QString logo = school->asString(QStringLiteral("SchoolLogo"));
                if (!logo.isEmpty() && QFileInfo::exists(logo))
                    report.setPicture(QStringLiteral("Picture2"), logo);
            }
        } catch (const std::exception& error) {
            // A logo that cannot be loaded leaves the report without it.
            qCInfo(lcChart) << "logo not loaded:" << error.what();
        }
        m_presenter.present(report, design ? ReportUse::Design : ReportUse::Preview, this, path);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
    // The catch above does not return, so this runs after a failure too. With the filter left on,
    // onListChosen could locate no prescription but this one.
    m_heads->setFiltered(false);
    m_heads->setFilterFunction({});
    // Brings the choice back to the printed prescription if it has moved; otherwise the index is
    // unchanged and nothing reloads.
    choosePrescription(id);
}

void TfrmMed::CmdSaveGrdClick()
{
    const LayoutStore store(programFolder());
    QString error;
    // The screen layout is saved only if the drug grid's was, so error holds the message of the
    // one step that failed.
    if (!store.saveGrid(*m_drugGrid, LayoutStore::gridFileName(FormID), &error)
        || !store.saveScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmMed::cmdGrdSetupClick()
{
    m_drugGrid->customizeColumns();
}

// The splitter handle's enabled state is itself the customising flag; it starts disabled and
// grpMainCaptionClick flips it.
bool TfrmMed::isCustomizingLayout() const
{
    return splMain->handle(1) && splMain->handle(1)->isEnabled();
}

void TfrmMed::grpMainCaptionClick()
{
    if (QSplitterHandle* handle = splMain->handle(1))
        handle->setEnabled(!handle->isEnabled());
}

// QGroupBox has no signal for a click on a plain caption, so the press is caught here and compared
// with the caption's rectangle.
bool TfrmMed::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grpMain && event->type() == QEvent::MouseButtonPress) {
        // The style computes the caption's place from this option; initFrom supplies size, font
        // and direction, so the right-to-left position is taken into account.
        QStyleOptionGroupBox option;
        option.initFrom(grpMain);
        option.text = grpMain->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect caption =
            grpMain->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, grpMain);
        // Both the rectangle and the mouse position are in grpMain's coordinates. A press on the
        // caption is consumed; others go on to the group box.
        if (caption.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            grpMainCaptionClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
