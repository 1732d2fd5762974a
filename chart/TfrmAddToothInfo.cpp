/*
 * Builds the tooth card window on RecordDialog's frame, and reads and writes its ToothInfo rows.
 * The tooth box steers the list: its text becomes the P2 parameter of the list's query, beside the
 * patient's ID in P1. ReadRecord copies the list's current row into the boxes, NewRecord empties
 * them, and writeRow stores them as a new row or over an existing one, so a new box has to be
 * added to all three. The constructor makes the widgets first and restores the saved layout last.
 * Printing and designing share one routine that hands the report the list, the patient and the
 * clinic rows.
 */
#include "chart/TfrmAddToothInfo.h"

#include "data/ReportTemplates.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutCustomiser.h"
#include "platform/grid/LayoutStore.h"
#include "platform/report/ReportEngine.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmAddToothInfo::TfrmAddToothInfo(DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : RecordDialog(kFormId, connection, patient, parent)
{
    setObjectName(QStringLiteral("frmAddToothInfo"));
    setWindowTitle(QStringLiteral("بطاقة السن"));

    auto* group = new QGroupBox(QStringLiteral("بطاقة السن"), this);
    group->setObjectName(QStringLiteral("dxLayoutGroup1"));
    auto* boxes = new QGridLayout(group);
    // The object names matter outside this class: the chart finds the tooth box by the name
    // txtToothNo and writes the tooth into it.
    auto lineBox = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        return box;
    };
    // An empty combo box takes its first item as current when items are added, so the index goes
    // back to -1; otherwise a fresh card would already show the first canal name or count.
    auto listBox = [this](const QString& name, const QStringList& items) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setEditable(true);
        box->addItems(items);
        box->setCurrentIndex(-1);
        return box;
    };
    // A caption and its box take two grid columns, the caption at column * 2 and the box beside
    // it: column 1 puts them in grid columns 2 and 3.
    auto add = [&](int row, int column, const QString& caption, QWidget* box) {
        boxes->addWidget(new QLabel(caption, group), row, column * 2);
        boxes->addWidget(box, row, column * 2 + 1);
    };

    txtToothNo = lineBox(QStringLiteral("txtToothNo"));
    cmbDate = new QDateEdit(QDate::currentDate(), this);
    cmbDate->setObjectName(QStringLiteral("cmbDate"));
    setUpDateBox(cmbDate, false);
    CmbCanalCounts = listBox(QStringLiteral("CmbCanalCounts"), canalCounts());
    txtCountNote = lineBox(QStringLiteral("txtCountNote"));
    add(0, 0, QStringLiteral("رقم السن"), txtToothNo);
    add(0, 1, QStringLiteral("التاريخ"), cmbDate);
    add(1, 0, QStringLiteral("عدد الاقنية"), CmbCanalCounts);
    add(1, 1, QStringLiteral("الشرح"), txtCountNote);
    // The arrays count from 0 while widget names, captions and table columns count from 1: i = 2
    // makes cmbCanal3 and txtcanal3Note in grid row 4.
    for (int i = 0; i < 4; ++i) {
        cmbCanal[i] = listBox(QStringLiteral("cmbCanal%1").arg(i + 1), canalNames());
        txtcanalNote[i] = lineBox(QStringLiteral("txtcanal%1Note").arg(i + 1));
        add(2 + i, 0, QStringLiteral("القناة %1").arg(i + 1), cmbCanal[i]);
        add(2 + i, 1, QStringLiteral("الشرح"), txtcanalNote[i]);
    }
    txtNote = lineBox(QStringLiteral("txtNote"));
    boxes->addWidget(new QLabel(QStringLiteral("ملاحظات"), group), 6, 0);
    boxes->addWidget(txtNote, 6, 1, 1, 3);
    boxesLayout()->addWidget(group);
    // The card's own caption turns the layout customisation on or off, as the header's does.
    new LayoutCustomiser(group, {splitter()}, this);

    // The hidden PatID of the patient, beside the shown number and names.
    auto* patIdLabel = new QLabel(QString::number(patient.patId), this);
    patIdLabel->setObjectName(QStringLiteral("PatID"));
    patIdLabel->setVisible(false);

    if (auto* closeButton = findChild<QPushButton*>(QStringLiteral("CmdClose")))
        closeButton->setText(QStringLiteral("إغلاق"));
    // Print and design see the clinic and the patient as well as the cards.
    if (auto* design = findChild<QPushButton*>(QStringLiteral("CmdDesign"))) {
        // A null slot drops every connection from this signal to the dialog, including any the
        // base class made; without it one click could run the base handler as well as this one.
        disconnect(design, &QPushButton::clicked, this, nullptr);
        connect(design, &QPushButton::clicked, this, &TfrmAddToothInfo::CmdDesignClick);
    }
    if (auto* print = findChild<QPushButton*>(QStringLiteral("cmdPrint"))) {
        disconnect(print, &QPushButton::clicked, this, nullptr);
        connect(print, &QPushButton::clicked, this, &TfrmAddToothInfo::cmdPrintClick);
    }

    // The list: the patient's cards of the tooth in the tooth box, edited in place.
    Dataset* rows = rowList();
    rows->setSql(rowListSql());
    // P1 and P2 must match the placeholders in rowListSql. P1 stays with the patient given at
    // construction, while P2 follows the tooth box through the connection below, which sets the
    // parameter and does not itself reopen the list.
    rows->setParam(QStringLiteral("P1"), patient.patId);
    rows->setParam(QStringLiteral("P2"), QString());
    rows->setUpdateTable(QStringLiteral("ToothInfo"), QStringLiteral("ID"));
    connect(txtToothNo, &QLineEdit::textChanged, this,
            [this](const QString& text) { rowList()->setParam(QStringLiteral("P2"), text); });
    // An edit in the list shows at once in the boxes.
    connect(rows, &AbstractDataset::valueChanged, this, [this](int, const QString&) { showCurrentRow(); });
    connect(rows, &Dataset::errorOccurred, this,
            [this](const QString& message) { Prompter::instance().error(this, message); });

    grid()->setColumns({
        {QStringLiteral("Date"), QStringLiteral("التاريخ")},
        {QStringLiteral("CanalCounts"), QStringLiteral("عدد الاقنية")},
        {QStringLiteral("CountNote"), QStringLiteral("شرح العدد")},
        {QStringLiteral("Canal1"), QStringLiteral("قناة1")},
        {QStringLiteral("Canal1Note"), QStringLiteral("شرح1")},
        {QStringLiteral("Canal2"), QStringLiteral("قناة2")},
        {QStringLiteral("Canal2Note"), QStringLiteral("شرح2")},
        {QStringLiteral("Canal3"), QStringLiteral("قناة3")},
        {QStringLiteral("Canal3Note"), QStringLiteral("شرح3")},
        {QStringLiteral("Canal4"), QStringLiteral("قناة4")},
        {QStringLiteral("Canal4Note"), QStringLiteral("شرح4")},
        {QStringLiteral("Note"), QStringLiteral("ملاحظات")},
        {QStringLiteral("MainID"), QString(), 0, false},
        {QStringLiteral("ID"), QString(), 0, false},
    });

    auto* under = new QHBoxLayout;
    cxDBNavigator1 = new GridNavigator(this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setGrid(grid());
    cxDBNavigator1->setButtons(GridNavigator::Moves | GridNavigator::Delete | GridNavigator::Refresh);
    cxDBNavigator1->setDeleteQuestion(QStringLiteral("حذف البطاقة ؟"));
    auto* gridSetup = new QPushButton(this);
    gridSetup->setObjectName(QStringLiteral("cmdGrdSetup"));
    // Push buttons in a dialog are auto-default, so Enter in a text box could press this one if
    // the flag stayed on.
    gridSetup->setAutoDefault(false);
    gridSetup->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    gridSetup->setToolTip(QStringLiteral("اعداد شكل الجدول"));
    connect(gridSetup, &QPushButton::clicked, this, &TfrmAddToothInfo::cmdGrdSetupClick);
    auto* saveGrid = new QPushButton(this);
    saveGrid->setObjectName(QStringLiteral("CmdSaveGrd"));
    saveGrid->setAutoDefault(false);
    saveGrid->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveGrid->setToolTip(QStringLiteral("حفظ اعداد الجدول"));
    connect(saveGrid, &QPushButton::clicked, this, &TfrmAddToothInfo::CmdSaveGrdClick);
    under->addWidget(cxDBNavigator1);
    under->addStretch();
    under->addWidget(gridSetup);
    under->addWidget(saveGrid);
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->addLayout(under);

    // Comes last because restoring needs the grid's columns and the finished widgets to be there.
    FormCreate();
}

QStringList TfrmAddToothInfo::canalNames()
{
    // The chosen text itself goes into the Canal1 to Canal4 columns, so rewording an entry leaves
    // stored cards with the old word.
    return {QStringLiteral("One"), QStringLiteral("Destal"), QStringLiteral("Mezial"), QStringLiteral("palatal")};
}

QStringList TfrmAddToothInfo::canalCounts()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
}

void TfrmAddToothInfo::setToothNo(const QString& toothNo)
{
    // A real change of the text fires textChanged, which carries the tooth into P2, so callers
    // need not touch the query.
    txtToothNo->setText(toothNo);
}

QString TfrmAddToothInfo::toothNo() const
{
    return txtToothNo->text();
}

void TfrmAddToothInfo::FormCreate()
{
    const LayoutStore store(programFolder());
    QString error;
    // The || stops at the first failure: when the grid's layout cannot be restored the screen's is
    // not tried, and one message is shown.
    if (!store.restoreGrid(*grid(), LayoutStore::gridFileName(kFormId), &error)
        || !store.restoreScreen(this, QString::number(kFormId), LayoutStore::screenFileName(kFormId), {}, &error))
        Prompter::instance().error(this, error);
}

QString TfrmAddToothInfo::rowListSql() const
{
    return QStringLiteral(" Select * From ToothInfo  Where PatID=:P1 And ToothNo=:P2");
}

void TfrmAddToothInfo::NewRecord()
{
    // The tooth box is left as it is, so a new card belongs to the tooth already being listed;
    // clearing it would also change P2.
    cmbDate->setDate(QDate::currentDate());
    CmbCanalCounts->setCurrentIndex(-1);
    CmbCanalCounts->setEditText(QString());
    for (QComboBox* canal : cmbCanal) {
        canal->setCurrentIndex(-1);
        canal->setEditText(QString());
    }
    for (QLineEdit* note : txtcanalNote)
        note->clear();
    txtCountNote->clear();
    txtNote->clear();
}

void TfrmAddToothInfo::ReadRecord()
{
    const Dataset* rows = rowList();
    // One null check for all the text fields; the setter differs because combo boxes and line
    // edits take their text by different calls. A null field leaves its box untouched, so the box
    // keeps whatever it held before.
    auto copy = [rows](const QString& field, auto setter) {
        if (!rows->isNull(field))
            setter(rows->asString(field));
    };
    if (!rows->isNull(QStringLiteral("Date"))) {
        const QDateTime date = rows->asDateTime(QStringLiteral("Date"));
        if (date.isValid())
            cmbDate->setDate(date.date());
    }
    copy(QStringLiteral("CanalCounts"), [this](const QString& v) { CmbCanalCounts->setEditText(v); });
    for (int i = 0; i < 4; ++i) {
        QComboBox* canal = cmbCanal[i];
        QLineEdit* note = txtcanalNote[i];
        copy(QStringLiteral("Canal%1").arg(i + 1), [canal](const QString& v) { canal->setEditText(v); });
        copy(QStringLiteral("Canal%1Note").arg(i + 1), [note](const QString& v) { note->setText(v); });
    }
    copy(QStringLiteral("CountNote"), [this](const QString& v) { txtCountNote->setText(v); });
    copy(QStringLiteral("Note"), [this](const QString& v) { txtNote->setText(v); });
}

qint64 TfrmAddToothInfo::writeRow(qint64 id)
{
    // One map serves both statements. The patient's number and name and the present GDrNo are
    // written on an update too, so saving an old card replaces those columns with the values of
    // the moment.
    QVariantMap values{
        {QStringLiteral("PatNo"), patient().patNo},
        {QStringLiteral("PatName"), patient().name()},
        {QStringLiteral("DrNo"), G().GDrNo},
        {QStringLiteral("Sub2"), QString(QLatin1String(""))},
        {QStringLiteral("DispKind"), QString(QLatin1String(""))},
        {QStringLiteral("Date"), SqlDates::toDb(cmbDate->date())},
        {QStringLiteral("ToothNo"), txtToothNo->text()},
        {QStringLiteral("CanalCounts"), CmbCanalCounts->currentText()},
        {QStringLiteral("Note"), txtNote->text()},
        {QStringLiteral("CountNote"), txtCountNote->text()},
        {QStringLiteral("PatID"), patient().patId},
        {QStringLiteral("ID"), id},
    };
    for (int i = 0; i < 4; ++i) {
        // i = 0 fills Canal1 and Canal1Note; the names built here must match the placeholders of
        // both statements.
        values.insert(QStringLiteral("Canal%1").arg(i + 1), cmbCanal[i]->currentText());
        values.insert(QStringLiteral("Canal%1Note").arg(i + 1), txtcanalNote[i]->text());
    }
    // An id below 1 means a card not yet stored: id 0 inserts and returns the ID the database
    // gave, while id 57 updates row 57 and returns 57.
    if (id < 1) {
        const ExecResult inserted = db().exec(
            QStringLiteral("insert into ToothInfo( PatNo, PatName, DrNo, Sub2, DispKind, Date, ToothNo, Canal1, Canal2, "
                           "Canal3, Canal4, Canal1Note, Canal2Note, Canal3Note, Canal4Note, CanalCounts, Note , "
                           "CountNote, PatID )  values (  :PatNo, :PatName, :DrNo, :Sub2, :DispKind, :Date, :ToothNo, "
                           ":Canal1, :Canal2, :Canal3, :Canal4, :Canal1Note, :Canal2Note, :Canal3Note, :Canal4Note, "
                           ":CanalCounts, :Note , :CountNote, :PatID)"),
            values);
        return inserted.lastInsertId.toLongLong();
    }
    db().exec(QStringLiteral("update ToothInfo Set  PatNo=:PatNo, PatName=:PatName, DrNo=:DrNo, Sub2=:Sub2, "
                             "DispKind=:DispKind, Date=:Date, ToothNo=:ToothNo , Canal1=:Canal1, Canal2=:Canal2, "
                             "Canal3=:Canal3, Canal4=:Canal4, Canal1Note=:Canal1Note, Canal2Note=:Canal2Note, "
                             "Canal3Note=:Canal3Note, Canal4Note=:Canal4Note, CanalCounts=:CanalCounts, Note=:Note , "
                             "CountNote=:CountNote, PatID=:PatID Where ID=:ID"),
              values);
    return id;
}

bool TfrmAddToothInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Naming QDialog passes over any key handling that RecordDialog adds in its own filter; a call
    // to the direct base would bring that back.
    return QDialog::eventFilter(watched, event);
}

void TfrmAddToothInfo::CmdSaveGrdClick()
{
    // Uses the same two file names as FormCreate, which is how the saved layout comes back when
    // the next card is opened.
    const LayoutStore store(programFolder());
    QString error;
    if (!store.saveGrid(*grid(), LayoutStore::gridFileName(kFormId), &error)
        || !store.saveScreen(this, QString::number(kFormId), LayoutStore::screenFileName(kFormId), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmAddToothInfo::cmdGrdSetupClick()
{
    grid()->customizeColumns();
}

void TfrmAddToothInfo::printOrDesign(bool design)
{
    try {
        // Declared ahead of the report so that it is destroyed after it: the report is handed the
        // dataset's address.
        Dataset patientRow(&db(), QStringLiteral("frxDBDatasetPatients"));
        patientRow.setSql(QStringLiteral("Select * From Patients Where PatID=:PatID"));
        patientRow.setParam(QStringLiteral("PatID"), patient().patId);
        patientRow.open();

        ReportEngine report;
        // With the form's number this gives 2002.fr3, the same path for printing and for
        // designing.
        const QString path = reportTemplatePath(QStringLiteral("%1.fr3").arg(kFormId));
        // The current row's index goes along with the list; a negative one, as with no current
        // row, is raised to 0.
        report.registerDataset(QStringLiteral("frxDBDatasetQuery1"), rowList(), qMax(0, rowList()->currentRow()));
        report.registerDataset(QStringLiteral("frxDBDatasetPatients"), &patientRow);
        // The clinic datasets are optional: without the data module the report is still made from
        // the list and the patient.
        if (TfrmGlobals* globals = dataModule(); globals && globals->FDQueryClinic)
            report.registerDataset(QStringLiteral("frxDBDatasetClinic"), globals->FDQueryClinic);
        // The clinic header row for the page's heading (the clinic above is the login's room).
        if (TfrmGlobals* globals = dataModule(); globals && globals->FDQuerySchool)
            report.registerDataset(QStringLiteral("frxDBDatasetSchool"), globals->FDQuerySchool, 0);
        if (!report.loadFromFile(path, this))
            return;
        if (design)
            report.design(this, path);
        else
            report.showPreview(this);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

void TfrmAddToothInfo::CmdDesignClick()
{
    printOrDesign(true);
}

void TfrmAddToothInfo::cmdPrintClick()
{
    printOrDesign(false);
}
