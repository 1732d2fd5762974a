/*
 * Edits one patient's rows of Notes through a date box and a text box, with a read-only list of
 * the stored rows beside them. The constructor builds the boxes, grid and buttons. The overrides
 * then give the list its query, fill the boxes from a row or clear them, and write them back as an
 * insert or an update. Deletion takes a separate path, from the navigator through
 * deleteCurrentNote, and works on the list's current row rather than on the boxes.
 */
#include "patients/TfrmAddNote.h"

#include "data/LoginValues.h"
#include "patients/PatientRecordScreens.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddNote::TfrmAddNote(DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : RecordDialog(kFormId, connection, patient, parent)
{
    setObjectName(QStringLiteral("frmAddNote"));
    setWindowTitle(QStringLiteral("الملاحظات العامة"));
    // Qt destroys the dialog once it closes, so it has to be created with new, and a plain pointer
    // to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* form = new QFormLayout;
    cmbDate = new QDateEdit(QDate::currentDate(), this);
    cmbDate->setObjectName(QStringLiteral("cmbDate"));
    setUpDateBox(cmbDate, false);
    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    form->addRow(QStringLiteral("التاريخ"), cmbDate);
    form->addRow(QStringLiteral("الملاحظة"), txtNote);
    boxesLayout()->addLayout(form);

    // The list shows; rows are written through the boxes and the save buttons.
    grid()->setReadOnly(true);
    grid()->setColumns({GridColumn(QStringLiteral("Notes"), QStringLiteral("الملاحظة")),
                        GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ"))});

    auto* bar = new QHBoxLayout;
    // Append starts a new row in the boxes; delete removes the chosen row after a question.
    cxDBNavigator1 = makeListNavigator(txtNote, [this] { deleteCurrentNote(); });
    bar->addWidget(cxDBNavigator1);
    bar->addStretch();
    PatientRecordParts::addLayoutButtons(this, grid(), kFormId, bar);
    // The cast is unchecked and relies on the dialog's outer layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);

    // The templates see the clinic and the patient as well as the notes.
    for (const char* name : {"CmdDesign", "cmdPrint"}) {
        // Both buttons must already exist as children under these object names when the loop runs.
        auto* button = findChild<QPushButton*>(QString::fromLatin1(name));
        const bool design = qstrcmp(name, "CmdDesign") == 0;
        // Drops whatever the clicked signal already triggers on this dialog; otherwise one click
        // would run the earlier handler as well as the one connected next.
        disconnect(button, &QPushButton::clicked, this, nullptr);
        connect(button, &QPushButton::clicked, this, [this, design] {
            PatientRecordParts::printOrDesign(this, db(), dataModule(), kFormId, rowList(), this->patient(), design);
        });
    }

    // Comes after setColumns, so the columns are defined before the layout kept under this form id
    // is applied.
    PatientRecordParts::restoreLayout(this, grid(), kFormId);
}

void TfrmAddNote::CmdSaveGrdClick()
{
    PatientRecordParts::saveLayout(this, grid(), kFormId);
}

void TfrmAddNote::cmdGrdSetupClick()
{
    grid()->customizeColumns();
}

QString TfrmAddNote::rowListSql() const
{
    // Selecting every column matters beyond the two shown: deleteCurrentNote takes ID from the
    // same rows. There is no ORDER BY, so the row order is left to the database.
    return QStringLiteral(" Select * From Notes  Where PatID=:P1 ");
}

void TfrmAddNote::NewRecord()
{
    cmbDate->setDate(QDate::currentDate());
    txtNote->clear();
}

void TfrmAddNote::ReadRecord()
{
    Dataset* rows = rowList();
    if (!rows->isNull(QStringLiteral("Date"))) {
        const QDate date = rows->asDate(QStringLiteral("Date"));
        // A value that is not null may still give no valid date, and such a date is not passed to
        // the box.
        if (date.isValid())
            cmbDate->setDate(date);
    }
    if (!rows->isNull(QStringLiteral("Notes")))
        txtNote->setText(rows->asString(QStringLiteral("Notes")));
}

// An id below 1 means a new row: 0 inserts and returns the generated key, while 7 updates row 7
// and returns 7.
qint64 TfrmAddNote::writeRow(qint64 id)
{
    QVariantMap values{
        {QStringLiteral("PatNo"), patient().patNo},
        {QStringLiteral("PatName"), patient().name()},
        {QStringLiteral("DrNo"), G().GDrNo},
        {QStringLiteral("Date"), SqlDates::toDb(cmbDate->date())},
        {QStringLiteral("Notes"), txtNote->text()},
        {QStringLiteral("PatID"), patient().patId},
    };
    if (id < 1) {
        const ExecResult r = db().exec(
            QStringLiteral("insert into Notes( PatNo, PatName, DrNo, Date,  Notes , PatID )  values (  :PatNo, "
                           ":PatName, :DrNo, :Date, :Notes , :PatID)"),
            values);
        return r.lastInsertId.toLongLong();
    }
    // Added only for the update, as the insert has no :ID placeholder. An update also writes the
    // current GDrNo over the stored DrNo.
    values.insert(QStringLiteral("ID"), id);
    const ExecResult r = db().exec(
        QStringLiteral("update Notes Set  PatNo=:PatNo, PatName=:PatName, DrNo=:DrNo, Date=:Date, Notes=:Notes , "
                       "PatID=:PatID Where ID=:ID"),
        values);
    // Some databases count only rows whose values changed, so zero alone does not prove that the
    // row is gone.
    if (r.rowsAffected == 0)
        PatientRecordParts::requireRowExists(db(), QStringLiteral("Notes"), id);
    return id;
}

void TfrmAddNote::deleteCurrentNote()
{
    Dataset* rows = rowList();
    if (!rows->isOpen() || rows->currentRow() < 0)
        return;
    // Removing a note is an edit of the patient's notes: it needs the right that saving needs.
    if (!saveButton()->isEnabled())
        return;
    if (Prompter::instance().confirmDestructive(this, QStringLiteral("هل تريد حذف هذه الملاحظة؟"))
        != Prompter::Answer::Yes)
        return;
    try {
        // Matching PatID as well as ID keeps the delete within this patient's notes.
        db().exec(QStringLiteral("Delete From Notes Where ID=:ID And PatID=:PatID"),
                  {{QStringLiteral("ID"), rows->asInt(QStringLiteral("ID"))},
                   {QStringLiteral("PatID"), patient().patId}});
        reloadRows(0);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}
