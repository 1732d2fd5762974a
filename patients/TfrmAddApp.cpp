/*
 * Shows one patient's rows of Tasks beside boxes for start, end and note, and books, moves,
 * deletes or prints an appointment. RecordDialog supplies the list, the id box and the patient,
 * while the overrides here provide the query, the emptying and filling of the boxes and the
 * writing of a row. Writing is decided by the id: below 1 inserts, otherwise the existing row is
 * changed. Deleting and printing go by both the appointment's id and the patient's id, so they
 * touch only rows of the patient on show.
 */
#include "patients/TfrmAddApp.h"

#include "patients/PatientRecordScreens.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QDateTime today()
{
    // Midnight of the current day, so a new appointment reads 00:00 until the user sets an hour.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QDateTimeEdit* dateEditor(QWidget* parent, const QString& name)
{
    // Date and time: an appointment booked in the appointment book keeps its hour when moved here.
    auto* editor = new QDateTimeEdit(today(), parent);
    editor->setObjectName(name);
    setUpDateBox(editor, true);
    return editor;
}
} // namespace

TfrmAddApp::TfrmAddApp(DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : RecordDialog(kFormId, connection, patient, parent)
{
    setObjectName(QStringLiteral("frmAddApp"));
    setWindowTitle(QStringLiteral("شاشة مواعيد المريض"));
    // The dialog frees itself when closed, so it must be created with new and its pointer not used
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* form = new QFormLayout;
    cmbStart = dateEditor(this, QStringLiteral("cmbStart"));
    CmbFinish = dateEditor(this, QStringLiteral("CmbFinish"));
    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    form->addRow(QStringLiteral("الموعد يبدأ من"), cmbStart);
    form->addRow(QStringLiteral("الموعد ينتهي في"), CmbFinish);
    form->addRow(QStringLiteral("الملاحظة"), txtNote);
    boxesLayout()->addLayout(form);

    // The list serves for choosing only; changes go through the boxes and writeRow().
    grid()->setReadOnly(true);
    // The first argument of each column is a field name that the Select * of rowListSql() has to
    // deliver.
    grid()->setColumns({GridColumn(QStringLiteral("Location"), QStringLiteral("العيادة")),
                        GridColumn(QStringLiteral("Message"), QStringLiteral("ملاحظة")),
                        GridColumn(QStringLiteral("Mobile"), QStringLiteral("الجوال")),
                        GridColumn(QStringLiteral("Caption"), QStringLiteral("اسم المريض")),
                        GridColumn(QStringLiteral("Finish"), QStringLiteral("ينتهي في")),
                        GridColumn(QStringLiteral("Start"), QStringLiteral("يبدأ من"))});

    auto* bar = new QHBoxLayout;
    // Append starts a new row in the boxes; delete removes the chosen row after a question.
    cxDBNavigator1 = makeListNavigator(cmbStart, [this] { deleteCurrentAppointment(); });
    bar->addWidget(cxDBNavigator1);
    bar->addStretch();
    PatientRecordParts::addLayoutButtons(this, grid(), kFormId, bar);
    // The cast is unchecked: it relies on the base dialog having a QVBoxLayout as its main layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);

    // The templates print the one appointment of the id box, with the clinic and the patient.
    for (const char* name : {"CmdDesign", "cmdPrint"}) {
        // The result is used without a null test, so both buttons must exist by now. This loop
        // therefore has to stay after addLayoutButtons().
        auto* button = findChild<QPushButton*>(QString::fromLatin1(name));
        const bool design = qstrcmp(name, "CmdDesign") == 0;
        // Drops the click connections made to this dialog so far; otherwise one click would run
        // the earlier action as well as the one connected below.
        disconnect(button, &QPushButton::clicked, this, nullptr);
        // The flag is captured by value because the loop variable is gone when the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, design] { printOrDesignShown(design); });
    }

    // Comes after setColumns(), since a stored layout can only be applied to columns that exist.
    PatientRecordParts::restoreLayout(this, grid(), kFormId);
}

void TfrmAddApp::CmdSaveGrdClick()
{
    PatientRecordParts::saveLayout(this, grid(), kFormId);
}

void TfrmAddApp::cmdGrdSetupClick()
{
    grid()->customizeColumns();
}

QString TfrmAddApp::rowListSql() const
{
    // The :P1 placeholder is not bound here; it has to receive the patient's id before the query
    // opens.
    return QStringLiteral(" Select * From Tasks   Where PatID=:P1 ");
}

void TfrmAddApp::NewRecord()
{
    cmbStart->setDateTime(today());
    CmbFinish->setDateTime(today());
    txtNote->clear();
}

void TfrmAddApp::ReadRecord()
{
    Dataset* rows = rowList();
    // A null or invalid date leaves the editor at the value it had, since QDateTimeEdit cannot
    // show an empty date.
    const auto readDate = [rows](const QString& field, QDateTimeEdit* editor) {
        if (rows->isNull(field))
            return;
        const QDateTime value = rows->asDateTime(field);
        if (value.isValid())
            editor->setDateTime(value);
    };
    readDate(QStringLiteral("Start"), cmbStart);
    readDate(QStringLiteral("Finish"), CmbFinish);
    if (!rows->isNull(QStringLiteral("Message")))
        txtNote->setText(rows->asString(QStringLiteral("Message")));
}

// Returns the id of the row written: the one given for an update, or the one the database assigned
// for an insert.
qint64 TfrmAddApp::writeRow(qint64 id)
{
    const QVariant start = SqlDates::toDb(cmbStart->dateTime());
    const QVariant finish = SqlDates::toDb(CmbFinish->dateTime());
    // The appointment book shows this caption: the names as they are, a missing one left out.
    const QString caption = patient().firstName + QLatin1Char(' ') + patient().lastName;
    // The keys are placeholder names, not column names: the caption is bound as :PatName. Start
    // and ActualStart get one value, as do Finish and ActualFinish, so each pair stays equal after
    // every save from here. Each branch below adds only what its own statement needs.
    QVariantMap values{
        {QStringLiteral("PatName"), caption},
        {QStringLiteral("Start"), start},
        {QStringLiteral("ActualStart"), start},
        {QStringLiteral("Finish"), finish},
        {QStringLiteral("ActualFinish"), finish},
        {QStringLiteral("PatID"), patient().patId},
    };
    if (id < 1) {
        values.insert(QStringLiteral("ResourceID"), 1);
        values.insert(QStringLiteral("Type"), 0);
        values.insert(QStringLiteral("Message"), txtNote->text());
        const ExecResult r = db().exec(
            QStringLiteral("insert into Tasks (  Caption, ResourceID, Start,ActualStart,  Finish,ActualFinish , "
                           "PatID,Type,Message )  values (   :PatName, :ResourceID, :Start,:ActualStart, "
                           ":Finish,:ActualFinish , :PatID,:Type,:Message)"),
            values);
        return r.lastInsertId.toLongLong();
    }
    // Moving an appointment changes its dates and patient; its note, resource and type stay.
    values.insert(QStringLiteral("ID"), id);
    const ExecResult r = db().exec(
        QStringLiteral("update Tasks  Set   Caption=:PatName,  Start=:Start,ActualStart=:ActualStart, "
                       "Finish=:Finish,ActualFinish=:ActualFinish , PatID=:PatID Where ID=:ID"),
        values);
    // Some database servers report zero rows when an update changes no value, so zero alone does
    // not prove that the row is gone. The existence check is made only in that case.
    if (r.rowsAffected == 0)
        PatientRecordParts::requireRowExists(db(), QStringLiteral("Tasks"), id);
    return id;
}

void TfrmAddApp::deleteCurrentAppointment()
{
    Dataset* rows = rowList();
    // Without a chosen row there is nothing to ask about, so the method ends silently.
    if (!rows->isOpen() || rows->currentRow() < 0)
        return;
    if (Prompter::instance().confirmDestructive(this, QStringLiteral("هل تريد حذف هذا الموعد؟")) != Prompter::Answer::Yes)
        return;
    try {
        // The patient's id in the condition keeps a row that was moved to another patient
        // meanwhile from being deleted here.
        db().exec(QStringLiteral("Delete From Tasks Where ID=:ID And PatID=:PatID"),
                  {{QStringLiteral("ID"), rows->asInt(QStringLiteral("ID"))},
                   {QStringLiteral("PatID"), patient().patId}});
        // Inside the try block, so a failure to read the list again is shown in the same way as a
        // failed delete.
        reloadRows(0);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

void TfrmAddApp::printOrDesignShown(bool design)
{
    // A list of its own, so that the boxes and the dialog's list stay as they are.
    try {
        bool ok = false;
        const qint64 id = idBox()->text().trimmed().toLongLong(&ok);
        Dataset shown(&db(), QStringLiteral("FDQuery1"));
        shown.setSql(QStringLiteral("Select * From Tasks Where ID=:ID And PatID=:P1"));
        // An id box that does not hold a number searches for 0 instead of stopping with an error.
        shown.setParam(QStringLiteral("ID"), ok ? id : 0);
        shown.setParam(QStringLiteral("P1"), patient().patId);
        shown.open();
        // The dataset is local to this block, so printing or designing must be done with it when
        // the call returns.
        PatientRecordParts::printOrDesign(this, db(), kFormId, &shown, patient(), design);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}
