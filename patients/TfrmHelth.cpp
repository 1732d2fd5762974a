/*
 * Edits the health rows of whichever patient is current in a shared dataset. A change of patient
 * row runs DataSourcePatientsDataChange, which first settles pending edits, then moves m_patId and
 * the query to the new patient. New rows come through appendRow, and the dataset's rowAppended
 * signal then fills in their defaults. Saving, changing patient and closing all go through
 * postEdits, which reports a failure and returns false; each caller decides what happens to the
 * unsaved row.
 */
#include "patients/TfrmHelth.h"

#include "patients/PatientRecordScreens.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QList<std::pair<QString, QString>>& TfrmHelth::conditionColumns()
{
    // Order here is display order, not field order: h14 and h13 come first and h15 last. The same
    // list builds the check box columns and sets the defaults of a new row, so an added entry
    // takes effect in both, and its field must exist in Helth.
    static const QList<std::pair<QString, QString>> columns{
        {QStringLiteral("h14"), QStringLiteral("مرضع")},
        {QStringLiteral("h13"), QStringLiteral("حامل")},
        {QStringLiteral("h1"), QStringLiteral("ضغط مرتفع")},
        {QStringLiteral("h2"), QStringLiteral("ضغط منخفض")},
        {QStringLiteral("h3"), QStringLiteral("سكري")},
        {QStringLiteral("h4"), QStringLiteral("قلب")},
        {QStringLiteral("h5"), QStringLiteral("تحسس للمخدر")},
        {QStringLiteral("h6"), QStringLiteral("تحسس للأدوية")},
        {QStringLiteral("h7"), QStringLiteral("أمراض الدم")},
        {QStringLiteral("h8"), QStringLiteral("أمراض الغدة")},
        {QStringLiteral("h9"), QStringLiteral("أمراض عصبية")},
        {QStringLiteral("h10"), QStringLiteral("أمراض التنفس")},
        {QStringLiteral("h11"), QStringLiteral("أمراض الكلى")},
        {QStringLiteral("h12"), QStringLiteral("أمراض أخرى")},
        {QStringLiteral("h15"), QStringLiteral("أمراض الكبد")},
    };
    return columns;
}

TfrmHelth::TfrmHelth(DbConnection& connection, AbstractDataset* patients, QWidget* parent)
    : QWidget(parent)
    , m_db(connection)
    , m_patients(patients)
{
    setObjectName(QStringLiteral("frmHelth"));
    setWindowTitle(QStringLiteral("الصحة العامة"));
    setLayoutDirection(Qt::RightToLeft);
    setProperty("FormID", kFormId);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QGridLayout;
    // Places a caption and its value side by side: the calls with 0, 2 and 4 fill columns 0 to 5.
    // The value goes in by reference to the pointer, so the member itself is set.
    const auto label = [&](const QString& caption, QLabel*& value, const QString& name, int column) {
        header->addWidget(new QLabel(caption, this), 0, column);
        value = new QLabel(this);
        value->setObjectName(name);
        header->addWidget(value, 0, column + 1);
    };
    label(QStringLiteral("الرقم"), txtPatNo, QStringLiteral("txtPatNo"), 0);
    label(QStringLiteral("الاسم"), txtFirstName, QStringLiteral("txtFirstName"), 2);
    label(QStringLiteral("الكنية"), txtLastName, QStringLiteral("txtLastName"), 4);
    layout->addLayout(header);

    FDQuery1 = new Dataset(&m_db, QStringLiteral("FDQuery1"), this);
    FDQuery1->setSql(QStringLiteral(" Select * From Helth  Where PatID=:P1 "));
    // The rows are read by a Select statement; this names the table that edits are written to.
    FDQuery1->setUpdateTable(QStringLiteral("Helth"));
    // Connected before any row can be appended, otherwise the first one would lack its patient id.
    connect(FDQuery1, &Dataset::rowAppended, this, &TfrmHelth::FDQuery1AfterInsert);

    cxGrid1DBTableView1 = new DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QList<GridColumn> columns{GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ")),
                              GridColumn(QStringLiteral("Notes"), QStringLiteral("غير ذلك"))};
    // The conditions follow the date and the free text, which makes 17 columns in all.
    for (const auto& [field, caption] : conditionColumns()) {
        GridColumn column(field, caption);
        column.checkBox = true;
        columns << column;
    }
    cxGrid1DBTableView1->setColumns(columns);
    cxGrid1DBTableView1->setDataset(FDQuery1);
    layout->addWidget(cxGrid1DBTableView1, 1);

    auto* bar = new QHBoxLayout;
    cxDBNavigator1 = new GridNavigator(this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setGrid(cxGrid1DBTableView1);
    cxDBNavigator1->setButtons(GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                               | GridNavigator::Refresh);
    cxDBNavigator1->setDeleteQuestion(QStringLiteral("هل تريد حذف هذا السجل؟"));
    // The navigator's insert button is sent through appendRow, so its check for a current patient
    // applies there as well as when walking past the last cell.
    cxDBNavigator1->setHandler(GridNavigator::Insert, [this] { appendRow(); });
    connect(cxGrid1DBTableView1, &DataGrid::walkedPastEnd, this, &TfrmHelth::appendRow);
    bar->addWidget(cxDBNavigator1);
    bar->addStretch();
    Button1 = new QPushButton(QStringLiteral("حفظ"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("إغلاق"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    layout->addLayout(bar);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &TfrmHelth::Button2Click);

    connect(FDQuery1, &Dataset::errorOccurred, this,
            [this](const QString& message) { Prompter::instance().error(this, message); });
    if (m_patients) {
        // Another current row means other health rows, so everything is reloaded. An edited value
        // of the patient only refreshes the header, which leaves a health row being edited
        // untouched.
        connect(m_patients, &AbstractDataset::currentRowChanged, this, [this](int) { DataSourcePatientsDataChange(); });
        connect(m_patients, &AbstractDataset::valueChanged, this, [this](int, const QString&) { showPatient(); });
    }
    // Connecting does not report the row that is already current, so the first load is done by
    // hand. The labels, query and grid must exist by now.
    DataSourcePatientsDataChange();
    // Opens wide enough to read several conditions at once; still inside a 1280x720 screen.
    resize(1000, 450);
}

void TfrmHelth::showPatient()
{
    const RecordPatient patient = RecordPatient::fromCurrentRow(m_patients);
    // Blank when there is no current row, so that a default number is not taken for a real one.
    txtPatNo->setText(m_patients && m_patients->currentRow() >= 0 ? QString::number(patient.patNo) : QString());
    txtFirstName->setText(patient.firstName);
    txtLastName->setText(patient.lastName);
}

void TfrmHelth::DataSourcePatientsDataChange()
{
    // The header already shows the new patient while the query still holds the old rows; they are
    // settled next.
    showPatient();
    // Edits of the previous patient's row are written before his rows leave the grid.
    if (FDQuery1->isOpen() && !postEdits())
        FDQuery1->cancel();
    const RecordPatient patient = RecordPatient::fromCurrentRow(m_patients);
    // Changed only after the old row has been posted or cancelled, because rows appended until
    // then belong to the previous patient.
    m_patId = patient.patId;
    try {
        FDQuery1->setParam(QStringLiteral("P1"), patient.patId);
        FDQuery1->open();
        // Stands on the last row, when there is one.
        if (!FDQuery1->isEmpty())
            FDQuery1->last();
    } catch (const DbError& e) {
        // A closed query makes appendRow do nothing, so no row can be added for a patient whose
        // records failed to load.
        FDQuery1->close();
        Prompter::instance().error(this, e.message());
    }
}

void TfrmHelth::appendRow()
{
    // Without a current patient a row would belong to nobody.
    if (m_patId <= 0 || !FDQuery1->isOpen())
        return;
    try {
        FDQuery1->append();
        cxGrid1DBTableView1->setFocus();
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

void TfrmHelth::FDQuery1AfterInsert(int row)
{
    const QDateTime now = QDateTime::currentDateTime();
    FDQuery1->setValue(row, QStringLiteral("PatID"), m_patId);
    // Cuts the time to whole seconds: 10:15:30.427 is stored as 10:15:30.000.
    FDQuery1->setValue(row, QStringLiteral("Date"), now.addMSecs(-now.time().msec()));
    // Each flag is given an explicit false, so a new row does not carry nulls in the condition
    // fields.
    for (const auto& column : conditionColumns())
        FDQuery1->setValue(row, column.first, false);
}

bool TfrmHelth::postEdits()
{
    try {
        // Text still in an open cell editor has to reach the dataset before the post, or it would
        // be left out of the written row.
        cxGrid1DBTableView1->commitEditor();
        // With a closed query or no current row there is nothing to write, and that counts as
        // success.
        if (FDQuery1->isOpen() && FDQuery1->currentRow() >= 0)
            FDQuery1->post();
        return true;
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
    return false;
}

bool TfrmHelth::Button1Click()
{
    // The error has already been shown by postEdits; the result is for callers, and the button's
    // own connection ignores it.
    return postEdits();
}

void TfrmHelth::Button2Click()
{
    // Writing happens in closeEvent, so this button and the window frame's close button behave
    // alike.
    close();
}

void TfrmHelth::closeEvent(QCloseEvent* event)
{
    // The changes are not dropped without the user's word.
    if (!postEdits()
        && Prompter::instance().question(this, QStringLiteral("لم يتم حفظ التعديلات. هل تريد الإغلاق دون حفظها؟"))
               != Prompter::Answer::Yes) {
        // The question is asked only after a failed write. Any answer but Yes keeps the window
        // open with the edits still in the row; Yes goes on to cancel(), which drops them.
        event->ignore();
        return;
    }
    FDQuery1->cancel();
    event->accept();
}
