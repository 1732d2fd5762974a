/*
 * Builds the payment form over the RecordDialog base and turns its boxes into one Accounts row of
 * the patient. NewRecord puts blank or zero values in the boxes, ReadRecord fills them from the
 * current row of the list, and writeRow gathers them into one value map that is inserted or
 * updated. The list shows the patient's own rows and is for choosing only, so a correction goes
 * through the same boxes as a new payment. Amounts are checked while the map is built, before the
 * database is touched.
 */
#include "accounts/TfrmAddPayment.h"

#include "accounts/AccountsLog.h"
#include "accounts/rules/AccountRules.h"
#include "data/Money.h"
#include "data/MoneyWriters.h"
#include "accounts/rules/PartyAccount.h"
#include "data/LoginValues.h"
#include "platform/db/ConversionErrors.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace {
// An empty box counts as 0. Text that parseNumber cannot read throws std::invalid_argument, with
// the field's caption at the end so the user knows which of the two amounts is meant: "abc" in
// txtDep gives the not-a-number text followed by " (الدفعة)".
double amountOf(const QLineEdit* box, const QString& caption)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return 0;
    const auto value = DisplayFormats::parseNumber(text);
    if (!value)
        throw std::invalid_argument((ConversionErrors::notANumber(text) + QStringLiteral(" (%1)").arg(caption)).toStdString());
    return *value;
}
} // namespace

TfrmAddPayment::TfrmAddPayment(DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : RecordDialog(kFormId, connection, patient, parent)
{
    setObjectName(QStringLiteral("frmAddPayment"));
    setWindowTitle(QStringLiteral("اضافة دفعة"));
    auto* form = new QFormLayout;
    CmbDate = new QDateEdit(QDate::currentDate(), this);
    CmbDate->setObjectName(QStringLiteral("CmbDate"));
    setUpDateBox(CmbDate, false);
    auto box = [this](const QString& name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        return b;
    };
    txtDep = box(QStringLiteral("txtDep"));
    txtDel = box(QStringLiteral("txtDel"));
    txtNo = box(QStringLiteral("txtNo"));
    txtNote = box(QStringLiteral("txtNote"));
    CmbTrDr = new QComboBox(this);
    CmbTrDr->setObjectName(QStringLiteral("CmbTrDr"));
    CmbTrDr->setEditable(true);
    form->addRow(QStringLiteral("التاريخ"), CmbDate);
    form->addRow(QStringLiteral("الدفعة"), txtDep);
    form->addRow(QStringLiteral("الحسم"), txtDel);
    form->addRow(QStringLiteral("رقم الوصل"), txtNo);
    form->addRow(QStringLiteral("ملاحظات"), txtNote);
    form->addRow(QStringLiteral("الطبيب"), CmbTrDr);
    boxesLayout()->addLayout(form);

    // Every doctor named in any patient's treatments.
    try {
        Dataset doctors(&db(), QStringLiteral("FDQueryTrDr"));
        doctors.setSql(QStringLiteral("Select Plan as TrDr From Edit Group By Plan"));
        doctors.open();
        for (int r = 0; r < doctors.recordCount(); ++r) {
            const QVariant doctor = doctors.value(r, QStringLiteral("TrDr"));
            // Group By gives one row for treatments without a doctor; that null is left out of the
            // list.
            if (!doctor.isNull())
                CmbTrDr->addItem(doctor.toString());
        }
    } catch (const DbError& error) {
        // the list stays empty; the doctor can still be typed
        qCInfo(lcAccounts) << "doctor list not read:" << error.what();
    }
    // The first item added to an empty combo box becomes the current one. Without this reset a new
    // payment would start with a doctor nobody chose.
    CmbTrDr->setCurrentIndex(-1);

    const QList<std::pair<QString, QString>> shown{{"Note", "الملاحظات"}, {"No", "رقم الوصل"}, {"Del", "الحسم"},
                                                   {"Wit", "المدفوع"},   {"Dep", "المقبوض"},  {"Date", "التاريخ"}};
    // Rows are corrected through the boxes, so that writeRow stays the way a change reaches
    // Accounts.
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const auto& [field, caption] : shown)
        rowList()->setCaption(field, caption);
    // The query selects every column, so visibility is set again after each opening, when the
    // field names are known. A field missing from the shown list is hidden; names are compared
    // without regard to case, so "date" still matches "Date".
    connect(rowList(), &Dataset::opened, this, [this, shown] {
        for (const QString& field : rowList()->fieldNames()) {
            const bool visible = std::any_of(shown.begin(), shown.end(), [&](const auto& s) {
                return s.first.compare(field, Qt::CaseInsensitive) == 0;
            });
            grid()->setColumnVisible(field, visible);
        }
    });
}

QString TfrmAddPayment::rowListSql() const
{
    // The patient's own rows: a laboratory's or distributor's with the same id are not his.
    return QStringLiteral("Select  * From Accounts Where ") + PartyAccount::moneyCondition(PartyAccount::Kind::Patient);
}

void TfrmAddPayment::NewRecord()
{
    CmbDate->setDate(QDate::currentDate());
    idBox()->setText(QStringLiteral("0"));
    txtDep->setText(QStringLiteral("0"));
    txtDel->setText(QStringLiteral("0"));
    txtNo->setText(QStringLiteral("0"));
    txtNote->clear();
    CmbTrDr->setCurrentIndex(-1);
    // The box is editable, so a doctor typed by hand has to be cleared as well as one picked from
    // the list.
    CmbTrDr->setEditText(QString());
    // Saving is switched off for the blank form; ReadRecord switches it on for a loaded row.
    saveButton()->setEnabled(false);
    txtDep->setFocus();
    txtDep->selectAll();
}

void TfrmAddPayment::ReadRecord()
{
    Dataset* rows = rowList();
    txtDep->setText(Money::text(rows->asDouble(QStringLiteral("Dep"))));
    txtDel->setText(Money::text(rows->asDouble(QStringLiteral("Del"))));
    txtNo->setText(rows->asString(QStringLiteral("No")));
    txtNote->setText(rows->asString(QStringLiteral("Note")));
    // Set as text and not by index, so a doctor who is no longer in the list still appears and is
    // kept on saving.
    CmbTrDr->setEditText(rows->asString(QStringLiteral("DrNo")));
    const QDateTime date = rows->asDateTime(QStringLiteral("Date"));
    // A row without a date leaves the box on the day it already shows.
    if (date.isValid())
        CmbDate->setDate(date.date());
    saveButton()->setEnabled(true);
}

qint64 TfrmAddPayment::writeRow(qint64 id)
{
    // The payment is the dialog's patient's own; an update touches only a row of his (the list
    // offers only those, and another party's row with the same id is never turned into his).
    const PartyAccount::Party party{PartyAccount::Kind::Patient, patient().patId};
    // Both amountOf calls run while this map is built, so an unreadable amount throws before any
    // insert or update. Money received from the patient goes in Dep, and Wit is 0. An update sends
    // the same full set: Posted and Checked return to 0, and DrID and ClinicID become those of the
    // current login.
    const QVariantMap values{
        {"Date", CmbDate->date()},
        {"Wit", 0},
        {"Dep", amountOf(txtDep, QStringLiteral("الدفعة"))},
        {"Del", amountOf(txtDel, QStringLiteral("الحسم"))},
        {"AccName", patient().name()},
        {"PatName", patient().name()},
        {"Note", txtNote->text()},
        {"DrNo", CmbTrDr->currentText()},
        {"Posted", 0},
        {"Checked", 0},
        {"DrID", G().GUserID},
        {"ClinicID", G().GClinicID},
        {"No", txtNo->text()},
    };
    // An id of 0 or less means a new payment, and the result of the insert is returned; otherwise
    // the row keeps the id it came with.
    if (id <= 0)
        return AccountsWriter::insert(db(), party, values);
    AccountsWriter::update(db(), party, id, values);
    return id;
}
