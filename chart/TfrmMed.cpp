/*
 * Lets the user write, change, delete and print the prescriptions of the current patient, with the
 * drug list beside them. A patient change runs loadPatient, which calls readPrescriptions to fill
 * the box, which in turn calls onListChosen to load the lines, date and notes of the chosen entry.
 * Adding and deleting prescriptions and copying drugs go through PrescriptionBook, after which the
 * affected rows are read again. The counter m_quiet mutes the box's signals while it is being
 * refilled.
 */
#include "chart/TfrmMed.h"

#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/report/ReportEngine.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// Prefers the database error's own message; for other exceptions the bytes of what() are decoded
// in the system's local encoding.
QString errorText(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return db->message();
    return QString::fromLocal8Bit(error.what());
}
} // namespace

TfrmMed::TfrmMed(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals ? globals : frmGlobals())
{
    setObjectName(QStringLiteral("frmMed"));
    setWindowTitle(QStringLiteral("الوصفة"));
    setLayoutDirection(Qt::RightToLeft);
    // Stays null without a data module; the methods that read or write test it first, so the
    // screen can still be built.
    m_db = m_globals ? m_globals->FDMyCN : nullptr;

    // The datasets are children of the screen and end with it. The heads get no update table,
    // unlike the other two: their rows are added and removed through PrescriptionBook. The
    // parameters PatID and ID are filled in by readPrescriptions and onListChosen, so the names
    // must agree.
    m_heads = new Dataset(m_db, QStringLiteral("FDQueryMedHed"), this);
    m_heads->setSql(QStringLiteral("Select * From MedHed Where PatID=:PatID "));
    m_lines = new Dataset(m_db, QStringLiteral("FDQueryMed"), this);
    m_lines->setSql(QStringLiteral("Select * From Med where ListID=:ID"));
    m_drugs = new Dataset(m_db, QStringLiteral("FDQueryMainMed"), this);
    m_drugs->setSql(QStringLiteral("Select * From MainMed"));
    // Both grids edit their table in place.
    m_drugs->setUpdateTable(QStringLiteral("MainMed"));
    m_lines->setUpdateTable(QStringLiteral("Med"));

    m_drugGrid = new DataGrid(this);
    m_drugGrid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_drugGrid->setDataset(m_drugs);
    m_drugGrid->setColumns({{QStringLiteral("MedNo"), QStringLiteral("الرمز")},
                            {QStringLiteral("MedName"), QStringLiteral("اسم الدواء")},
                            {QStringLiteral("MedCom"), QStringLiteral("العيار")},
                            {QStringLiteral("MedNotes"), QStringLiteral("الاستعمال")},
                            {QStringLiteral("MedDesc"), QStringLiteral("ملاحظات")},
                            {QStringLiteral("DispKind"), QStringLiteral("الشكل")}});
    m_drugGrid->setIndicatorVisible(true);
    auto* drugNavigator = new GridNavigator(this);
    drugNavigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    drugNavigator->setGrid(m_drugGrid);
    drugNavigator->setDeleteQuestion(QStringLiteral("حذف الدواء ؟"));
    m_lineGrid = new DataGrid(this);
    m_lineGrid->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    m_lineGrid->setDataset(m_lines);
    m_lineGrid->setColumns({{QStringLiteral("MedName"), QStringLiteral("اسم الدواء")},
                            {QStringLiteral("Notes"), QStringLiteral("الاستعمال")},
                            {QStringLiteral("MedDesc"), QStringLiteral("ملاحظات")},
                            {QStringLiteral("Code"), QStringLiteral("الشكل")}});

    m_lineGrid->setIndicatorVisible(true);
    auto* lineNavigator = new GridNavigator(this);
    lineNavigator->setObjectName(QStringLiteral("cxDBNavigator2"));
    lineNavigator->setGrid(m_lineGrid);
    // No insert button here: new lines come from a double click on a drug, through copyDrugRow.
    lineNavigator->setButtons(GridNavigator::Moves | GridNavigator::Post | GridNavigator::Cancel);

    cmbList = new QComboBox(this);
    cmbList->setObjectName(QStringLiteral("cmbList"));
    CmbDate = new QDateEdit(QDate::currentDate(), this);
    CmbDate->setObjectName(QStringLiteral("CmbDate"));
    setUpDateBox(CmbDate, false);
    txtNotes = new QLineEdit(this);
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
    CmdClose = button("CmdClose", QStringLiteral("إغلاق"));

    auto* header = new QHBoxLayout;
    header->addWidget(cmbList);
    header->addWidget(CmbDate);
    header->addWidget(txtNotes, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdNew, CmdDelete, cmdPrint, CmdDesign, CmdClose})
        buttons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addLayout(header);
    right->addWidget(m_lineGrid, 1);
    right->addWidget(lineNavigator);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(m_drugGrid, 1);
    left->addWidget(drugNavigator);
    main->addLayout(left, 1);
    main->addLayout(right, 1);

    connect(CmdNew, &QPushButton::clicked, this, &TfrmMed::CmdNewClick);
    connect(CmdDelete, &QPushButton::clicked, this, &TfrmMed::CmdDeleteClick);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { printOrDesign(false); });
    connect(CmdDesign, &QPushButton::clicked, this, [this] { printOrDesign(true); });
    // Closing alone would only hide the widget. The deletion is deferred because the button's own
    // click is still being handled at this point.
    connect(CmdClose, &QPushButton::clicked, this, [this] {
        close();
        deleteLater();
    });
    connect(cmbList, &QComboBox::currentIndexChanged, this, [this] { onListChosen(); });
    connect(m_drugGrid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { copyDrugRow(index.row()); });
    if (m_globals && m_globals->FDQueryPatients) {
        // Both signals are followed, so that a move to another patient and a fresh opening of the
        // patient query each reload the prescriptions. With this as context, the connections end
        // when the screen does.
        connect(m_globals->FDQueryPatients, &AbstractDataset::currentRowChanged, this, [this] { loadPatient(); });
        connect(m_globals->FDQueryPatients, &Dataset::opened, this, [this] { loadPatient(); });
    }
    // An error in the first load is shown rather than thrown, so the constructor still finishes
    // and the screen can open.
    try {
        loadPatient();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

TfrmMed::~TfrmMed() = default;

// Read afresh at each call, so the result follows the patient query at that moment. Without a
// current row the fields keep their initial values; callers that write test for patId below 1.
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
    // Today's date goes in first, because choosing a prescription further down replaces it with
    // that prescription's date. A patient without prescriptions keeps today.
    CmbDate->setDate(QDate::currentDate());
    m_drugs->close();
    m_drugs->open();
    readPrescriptions(true);
}

// With goToLast the last entry ends up selected, otherwise none, which leaves the choice to the
// caller.
void TfrmMed::readPrescriptions(bool goToLast)
{
    // Clearing, adding the first item and setting the index would each signal a change and query
    // the lines again. A counter rather than a flag allows such sections to nest.
    ++m_quiet;
    m_heads->close();
    m_heads->setParam(QStringLiteral("PatID"), currentPatient().patId);
    m_heads->open();
    cmbList->clear();
    // The box shows ListID but carries ID as its data; chosenPrescription and choosePrescription
    // work with ID.
    for (int row = 0; row < m_heads->recordCount(); ++row)
        cmbList->addItem(m_heads->value(row, QStringLiteral("ListID")).toString(), m_heads->value(row, QStringLiteral("ID")));
    // With three entries count() - 1 selects index 2; with none it gives -1, which means no
    // selection.
    cmbList->setCurrentIndex(goToLast ? cmbList->count() - 1 : -1);
    --m_quiet;
    // Called directly because the signals were muted. With nothing selected it replaces the
    // previous lines by those of id 0.
    onListChosen();
}

// Returns 0 when nothing is selected, which the callers take as "no prescription".
qint64 TfrmMed::chosenPrescription() const
{
    return cmbList->currentIndex() < 0 ? 0 : cmbList->currentData().toLongLong();
}

// An id that is not in the box gives -1 and clears the selection. The lines reload through the
// signal, which Qt sends only if the index really changes.
void TfrmMed::choosePrescription(qint64 id)
{
    cmbList->setCurrentIndex(cmbList->findData(id));
}

// Also runs for index changes made by code, hence the m_quiet test. The lines are queried even for
// id 0, so the grid never keeps those of an earlier choice.
void TfrmMed::onListChosen()
{
    if (m_quiet > 0 || !m_db)
        return;
    const qint64 id = chosenPrescription();
    try {
        m_lines->close();
        m_lines->setParam(QStringLiteral("ID"), id);
        m_lines->open();
        // A successful locate moves the heads to the found row, and the reads of Date and Notes
        // below depend on that.
        if (id > 0 && m_heads->locate(QStringLiteral("ID"), id)) {
            const QDateTime date = m_heads->value(QStringLiteral("Date")).toDateTime();
            // An empty or unreadable date leaves the date box as it was.
            if (date.isValid())
                CmbDate->setDate(date.date());
            txtNotes->setText(m_heads->asString(QStringLiteral("Notes")));
        }
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

void TfrmMed::CmdNewClick()
{
    // Without a current patient there is nobody to write a prescription for.
    if (!m_db || currentPatient().patId < 1)
        return;
    try {
        PrescriptionBook book(*m_db, currentPatient());
        // The new prescription takes the text now in the notes box; it has to be read before
        // readPrescriptions, which may overwrite the box.
        book.addPrescription(txtNotes->text());
        readPrescriptions(true);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

// A row of -1, as an invalid index gives, and a row past the end are both refused, as is copying
// without a patient.
void TfrmMed::copyDrugRow(int drugRow)
{
    if (!m_db || drugRow < 0 || drugRow >= m_drugs->recordCount() || currentPatient().patId < 1)
        return;
    const qint64 drugId = m_drugs->value(drugRow, QStringLiteral("ID")).toLongLong();
    PrescriptionBook book(*m_db, currentPatient());
    const qint64 chosen = chosenPrescription();
    // Returns the id of the prescription the line went into, which need not be the chosen one. A
    // result below 1 leaves nothing to reload.
    const qint64 used = book.copyDrug(drugId, chosen, QDateTime(CmbDate->date(), QTime(0, 0)), CmdNew->isEnabled());
    if (used < 1)
        return;
    try {
        // With 12 chosen and 12 used, only the lines are read again. With 0 chosen and 13 used,
        // the box is stale: it is refilled without a selection, and choosing 13 then changes the
        // index and so loads its lines.
        if (used != chosen) {
            readPrescriptions(false);
            choosePrescription(used);
        } else {
            onListChosen();
        }
    } catch (const std::exception&) {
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
        const qint64 id = chosenPrescription();
        // With nothing selected the id is 0: no deletion and no message, but the list is still
        // read again.
        if (id > 0) {
            PrescriptionBook(*m_db, currentPatient()).deletePrescription(id);
            Prompter::instance().information(this, QStringLiteral("    - تم حذف الوصفة   :"));
        }
        // The deleted entry is gone from the box after this, and the last remaining one is
        // selected.
        readPrescriptions(true);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
}

void TfrmMed::printOrDesign(bool design)
{
    // Kept from the start, so that the filter, and the selection at the end, refer to one and the
    // same prescription.
    const qint64 id = chosenPrescription();
    try {
        // Narrows the heads to the chosen row, so that row 0, registered below, is that
        // prescription. The lines need no filter: onListChosen has already loaded only those of
        // the selection.
        m_heads->setFilterFunction(
            [id](const AbstractDataset& heads, int row) { return heads.value(row, QStringLiteral("ID")).toLongLong() == id; });
        m_heads->setFiltered(true);
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetMedHed"), m_heads, 0);
        report.registerDataset(QStringLiteral("frxDBDatasetMed"), m_lines);
        if (m_globals && m_globals->FDQueryPatients)
            report.registerDataset(QStringLiteral("frxDBDatasetPatients"), m_globals->FDQueryPatients,
                                   qMax(0, m_globals->FDQueryPatients->currentRow()));
        if (m_globals && m_globals->FDQuerySchool)
            report.registerDataset(QStringLiteral("frxDBDatasetClinic"), m_globals->FDQuerySchool, 0);
        const QString path = QDir(G().GRepPath).filePath(QStringLiteral("0.fr3"));
        report.loadFromFile(path, this);
        // The logo is optional: a missing file is skipped, and an error here is swallowed so that
        // the prescription still prints. It comes after loading, since the picture is set by its
        // name in the loaded template.
        try {
            Dataset* school = m_globals ? m_globals->FDQuerySchool : nullptr;
            if (school && school->isOpen() && !school->isEmpty()) {
                const QString logo = school->asString(QStringLiteral("SchoolLogo"));
                if (!logo.isEmpty() && QFileInfo::exists(logo))
                    report.setPicture(QStringLiteral("Picture2"), logo);
            }
        } catch (const std::exception&) {
        }
        if (design)
            report.design(this, path);
        else
            report.showPreview(this);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorText(error));
    }
    // Stands outside the try so that it runs after a failure too; otherwise the heads would stay
    // narrowed to one row and onListChosen could not locate the others.
    m_heads->setFiltered(false);
    choosePrescription(id);
}
