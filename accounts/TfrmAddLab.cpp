/*
 * Edits the laboratory works of one patient: boxes for a single work above a list of the patient's
 * works that can be edited in place. The text of the ID box decides which work the boxes hold; a
 * change to it runs ReadRecord, which loads that work or, for 0, the defaults of a new one. Saving
 * goes through SaveRecord and writeRow, which check the boxes, insert or update by that ID, then
 * reload the boxes and the list. Wrong input travels as std::invalid_argument and database trouble
 * as DbError, and SaveRecord shows both as messages. The laboratory list must be filled before a
 * work is loaded, because loading selects an entry in it.
 */
#include "accounts/TfrmAddLab.h"

#include "accounts/rules/AccountRules.h"
#include "data/MoneyWriters.h"
#include "platform/db/ConversionErrors.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// Builds the exception and leaves throwing it to the caller. The text goes through UTF-8, and
// SaveRecord turns it back the same way, so Arabic input survives in the message.
std::invalid_argument notAWholeNumber(const QString& text)
{
    return std::invalid_argument(ConversionErrors::notAnInteger(text).toStdString());
}

// Spaces around the number are allowed, but the rest must be one whole number: " 12 " gives 12,
// while "12.5" and an empty box are refused. The message quotes the text as it was typed.
qint64 wholeNumberOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw notAWholeNumber(text);
    return value;
}

// Accepts what DisplayFormats::parseNumber reads, after trimming; anything else is thrown as wrong
// input.
double decimalOf(const QString& text)
{
    const std::optional<double> value = DisplayFormats::parseNumber(text.trimmed());
    if (!value)
        throw std::invalid_argument(ConversionErrors::notANumber(text).toStdString());
    return *value;
}

// A number column as the field shows it: "0" when empty.
QString numberText(const Dataset* row, const QString& field)
{
    // No row at all counts as an empty column, so a new work starts with prices of "0", which pass
    // the check in writeRow.
    if (!row || row->isNull(field))
        return QStringLiteral("0");
    return AbstractDataset::displayText(row->value(field));
}

QString textOf(const Dataset* row, const QString& field)
{
    if (!row || row->isNull(field))
        return QString();
    const QVariant value = row->value(field);
    // Text is taken over exactly as stored; other types get their display form.
    return value.metaType().id() == QMetaType::QString ? value.toString() : AbstractDataset::displayText(value);
}
} // namespace

TfrmAddLab::TfrmAddLab(DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : RecordDialog(kFormId, connection, patient, parent)
{
    setObjectName(QStringLiteral("frmAddLab"));
    setWindowTitle(QStringLiteral("Add Labratory Work"));
    // Laid out left to right with English captions, unlike the other record dialogs.
    setLayoutDirection(Qt::LeftToRight);
    const QList<std::pair<QString, QString>> headerCaptions{{QStringLiteral("رقم المريض"), QStringLiteral("Patients No.")},
                                                            {QStringLiteral("اسم المريض"), QStringLiteral("FirstName")},
                                                            {QStringLiteral("الكنية"), QStringLiteral("LastName")}};
    // Only unnamed labels whose text equals an Arabic caption exactly are changed, so these
    // captions must stay the same as those the base dialog uses. The form's own labels do not
    // exist yet at this point.
    for (QLabel* label : findChildren<QLabel*>()) {
        for (const auto& [arabic, english] : headerCaptions) {
            if (label->objectName().isEmpty() && label->text() == arabic)
                label->setText(english);
        }
    }

    // The base dialog's ID box under this dialog's own name, not a second box.
    TxtID = idBox();
    TxtID->setObjectName(QStringLiteral("TxtID"));
    txtEditID = new QLineEdit(this);
    txtEditID->setObjectName(QStringLiteral("txtEditID"));
    // Never shown, but it carries the work's EditID from fillFields to writeRow, so that a save
    // stores it again.
    txtEditID->setVisible(false);

    auto* form = new QFormLayout;
    auto dateBox = [this](const QString& name) {
        auto* box = new QDateEdit(QDate::currentDate(), this);
        box->setObjectName(name);
        setUpDateBox(box, false);
        return box;
    };
    auto lineBox = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        return box;
    };
    cmbDate = dateBox(QStringLiteral("cmbDate"));
    cmbGetDate = dateBox(QStringLiteral("cmbGetDate"));
    txtWrkText = lineBox(QStringLiteral("txtWrkText"));
    txtDentName = lineBox(QStringLiteral("txtDentName"));
    txtDentCount = lineBox(QStringLiteral("txtDentCount"));
    txtUnitPrice = lineBox(QStringLiteral("txtUnitPrice"));
    // Hidden and left out of the form; it keeps the stored unit price from loading to saving.
    txtUnitPrice->setVisible(false);
    txtLabPrice = lineBox(QStringLiteral("txtLabPrice"));
    cmbLab = new QComboBox(this);
    cmbLab->setObjectName(QStringLiteral("cmbLab"));
    txtNote = lineBox(QStringLiteral("txtNote"));
    form->addRow(QStringLiteral("Date"), cmbDate);
    form->addRow(QStringLiteral("Finish Date"), cmbGetDate);
    form->addRow(QStringLiteral("Work"), txtWrkText);
    form->addRow(QStringLiteral("Tooth No"), txtDentName);
    form->addRow(QStringLiteral("Count"), txtDentCount);
    form->addRow(QStringLiteral("Cost"), txtLabPrice);
    form->addRow(QStringLiteral("Labrotary Name"), cmbLab);
    form->addRow(QStringLiteral("Note"), txtNote);
    boxesLayout()->addLayout(form);

    // The buttons: this dialog saves by its ID box, not by the list's current row.
    auto rewire = [this](const QString& name, const QString& caption) {
        // The base dialog's button is found by name, and its click is cut from every slot of this
        // object. Without that, one click would run the earlier handler as well as the one
        // connected below. If no button has the name, null is returned and the callers connect
        // nothing.
        auto* button = findChild<QPushButton*>(name);
        if (button) {
            button->setText(caption);
            disconnect(button, &QPushButton::clicked, this, nullptr);
        }
        return button;
    };
    if (QPushButton* save = rewire(QStringLiteral("CmdSave"), QStringLiteral("Save")))
        connect(save, &QPushButton::clicked, this, &TfrmAddLab::CmdSaveClick);
    if (QPushButton* saveNew = rewire(QStringLiteral("cmdSaveNew"), QStringLiteral("Save New")))
        connect(saveNew, &QPushButton::clicked, this, &TfrmAddLab::cmdSaveNewClick);
    if (QPushButton* close = rewire(QStringLiteral("CmdClose"), QStringLiteral("Close"))) {
        // Renamed only after it was found by its old name; from here on "CmdClose" no longer finds
        // it.
        close->setObjectName(QStringLiteral("Button2"));
        connect(close, &QPushButton::clicked, this, &TfrmAddLab::Button2Click);
    }
    // These two get a new caption and lose their clicks' connections to this dialog; none are
    // added here.
    rewire(QStringLiteral("CmdDesign"), QStringLiteral("Design"));
    rewire(QStringLiteral("cmdPrint"), QStringLiteral("Print"));

    FDQueryWork = new Dataset(&db(), QStringLiteral("FDQueryWork"), this);
    FDQueryWork->setSql(QStringLiteral("Select  * From Works Where ID=:ID "));
    FDQueryLabs = new Dataset(&db(), QStringLiteral("FDQueryLabs"), this);
    FDQueryLabs->setSql(QStringLiteral("Select * From Labs"));

    // The works list: every work of the patient, edited in place straight into Works.
    Dataset* works = rowList();
    works->setSql(rowListSql());
    // The parameter has to be set before openLists opens the list.
    works->setParam(QStringLiteral("PatID"), patient.patId);
    works->setUpdateTable(QStringLiteral("Works"), QStringLiteral("ID"));
    connect(works, &Dataset::rowAppended, this, &TfrmAddLab::fillAppendedRow);
    connect(works, &Dataset::errorOccurred, this,
            [this](const QString& message) { Prompter::instance().error(this, message); });
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid()->setColumns({
        {QStringLiteral("Date"), QStringLiteral("Date")},
        {QStringLiteral("WrkText"), QStringLiteral("Work")},
        {QStringLiteral("DentName"), QStringLiteral("Tooth No.")},
        {QStringLiteral("DentCount"), QStringLiteral("Count")},
        {QStringLiteral("LabPrice"), QStringLiteral("Cost")},
        {QStringLiteral("GetDate"), QStringLiteral("Get Date")},
        {QStringLiteral("Note"), QStringLiteral("Note")},
    });
    // Only the row matters: whichever cell is double-clicked, its work is loaded into the boxes.
    connect(grid(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { cxGrid1DBTableView1DblClick(index.row()); });

    auto* under = new QHBoxLayout;
    cxDBNavigator1 = new GridNavigator(this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setGrid(grid());
    cxDBNavigator1->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete
                               | GridNavigator::Refresh);
    cxDBNavigator1->setDeleteQuestion(QStringLiteral("Delete the selected work ?"));
    under->addWidget(cxDBNavigator1);
    under->addStretch();
    // Present for a uniform look; this dialog keeps no layout files.
    auto inertButton = [&](const QString& name, const QString& hint, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(this);
        button->setObjectName(name);
        // Push buttons in a dialog are auto-default in Qt; switched off, Enter in a box cannot
        // press one of these.
        button->setAutoDefault(false);
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(icon));
        under->addWidget(button);
    };
    inertButton(QStringLiteral("cmdGrdSetup"), QStringLiteral("اعداد شكل الجدول"), QStyle::SP_FileDialogDetailedView);
    inertButton(QStringLiteral("CmdSaveGrd"), QStringLiteral("حفظ اعداد الجدول"), QStyle::SP_DialogSaveButton);
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->addLayout(under);

    // Must come before ReadRecord. With the laboratory box still empty, selectLab would find
    // nothing, and the first item added later would become the selection.
    openLists();
    // Every change of the ID loads that work, also the one the opener makes before showing.
    connect(TxtID, &QLineEdit::textChanged, this, [this] { ReadRecord(); });
    // The connection above reports later changes only, so the text already in the box is read once
    // here.
    ReadRecord();
}

void TfrmAddLab::openLists()
{
    try {
        FDQueryLabs->open();
        cmbLab->clear();
        // The name is what the user sees and the ID travels as the item's data, stored as
        // qlonglong because selectLab searches with that type.
        for (int r = 0; r < FDQueryLabs->recordCount(); ++r)
            cmbLab->addItem(FDQueryLabs->value(r, QStringLiteral("LabName")).toString(),
                            QVariant::fromValue<qlonglong>(FDQueryLabs->value(r, QStringLiteral("ID")).toLongLong()));
        // Opened last, so an error while reading the laboratories leaves this list closed too. The
        // error is shown, not passed on, and the dialog still opens.
        rowList()->open();
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

void TfrmAddLab::showEvent(QShowEvent* event)
{
    // The work was loaded when its ID was set; showing changes nothing.
    QDialog::showEvent(event);
}

// Passes events to QDialog directly and so goes past RecordDialog, as showEvent does.
bool TfrmAddLab::eventFilter(QObject* watched, QEvent* event)
{
    return QDialog::eventFilter(watched, event);
}

QString TfrmAddLab::rowListSql() const
{
    return QStringLiteral("Select * From Works Where PatID=:PatID");
}

// Loading follows from the text change. Setting the ID the box already shows changes no text, so
// nothing is loaded; SaveRecord allows for this.
void TfrmAddLab::setWorkId(qint64 id)
{
    TxtID->setText(QString::number(id));
}

// Text that is not a number also gives 0, the ID of a new work. ReadRecord and SaveRecord
// therefore read the box themselves, so they can report it.
qint64 TfrmAddLab::workId() const
{
    return TxtID->text().trimmed().toLongLong();
}

// The change to 0 makes ReadRecord put the defaults in the boxes; nothing is stored until a save.
void TfrmAddLab::NewRecord()
{
    setWorkId(0);
}

void TfrmAddLab::ReadRecord()
{
    // Set by cmdSaveNewClick while it changes the ID and wants the typed fields kept.
    if (m_settingId)
        return;
    bool ok = false;
    const qint64 id = TxtID->text().trimmed().toLongLong(&ok);
    // The boxes keep what they hold when the ID cannot be read.
    if (!ok) {
        Prompter::instance().error(this, ConversionErrors::notAnInteger(TxtID->text()));
        return;
    }
    try {
        // 0 stands for a work not stored yet, so the database is not asked.
        if (id == 0) {
            fillFields(nullptr);
            return;
        }
        FDQueryWork->setParam(QStringLiteral("ID"), id);
        FDQueryWork->open();
        // An ID that finds no work fills the defaults but stays in the box. A save then tries to
        // update that ID, and writeRow explains if the work is gone.
        fillFields(FDQueryWork->isEmpty() ? nullptr : FDQueryWork);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

// A null row means a new work: delivery today, prices "0", texts empty and the default laboratory.
void TfrmAddLab::fillFields(const Dataset* row)
{
    const QDateTime delivery = row ? row->asDateTime(QStringLiteral("Date")) : QDateTime();
    cmbDate->setDate(delivery.isValid() ? delivery.date() : QDate::currentDate());
    // An empty receipt day keeps what the box shows.
    const QDateTime receipt = row ? row->asDateTime(QStringLiteral("GetDate")) : QDateTime();
    if (receipt.isValid())
        cmbGetDate->setDate(receipt.date());
    txtEditID->setText(textOf(row, QStringLiteral("EditID")));
    txtWrkText->setText(textOf(row, QStringLiteral("WrkText")));
    txtDentName->setText(textOf(row, QStringLiteral("DentName")));
    // Empty for a new work, unlike the prices. As writeRow wants a whole number here, the count
    // must be typed before saving.
    txtDentCount->setText(textOf(row, QStringLiteral("DentCount")));
    txtUnitPrice->setText(numberText(row, QStringLiteral("UnitPrice")));
    txtLabPrice->setText(numberText(row, QStringLiteral("LabPrice")));
    txtNote->setText(textOf(row, QStringLiteral("Note")));
    // A stored work without a laboratory is shown with the default one, and saving it stores that
    // choice.
    const bool namesLab = row && !row->isNull(QStringLiteral("LabID"));
    selectLab(namesLab ? row->asInt(QStringLiteral("LabID")) : kDefaultLabId);
    markBoxesClean(); // what is typed from here on is asked about before the dialog closes
}

void TfrmAddLab::selectLab(qint64 labId)
{
    // An ID missing from the list gives index -1, so no laboratory is selected and writeRow
    // refuses to save until one is chosen.
    cmbLab->setCurrentIndex(cmbLab->findData(QVariant::fromValue<qlonglong>(labId)));
}

void TfrmAddLab::fillAppendedRow(int row)
{
    // A work added in the list belongs to the patient and starts as a new, undelivered work.
    try {
        Dataset* works = rowList();
        // The list selects by PatID, so a row without it would be gone after the next refresh.
        works->setValue(row, QStringLiteral("PatID"), patient().patId);
        works->setValue(row, QStringLiteral("Name"), patient().firstName + QLatin1Char(' ') + patient().lastName);
        works->setValue(row, QStringLiteral("Date"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        works->setValue(row, QStringLiteral("GetDate"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        works->setValue(row, QStringLiteral("LabID"), kDefaultLabId);
        // The name is taken from the laboratory box so that it agrees with LabID; if the default
        // laboratory is not listed, LabName is left unset.
        const int lab = cmbLab->findData(QVariant::fromValue<qlonglong>(kDefaultLabId));
        if (lab >= 0)
            works->setValue(row, QStringLiteral("LabName"), cmbLab->itemText(lab));
        works->setValue(row, QStringLiteral("EditID"), 0);
        works->setValue(row, QStringLiteral("Don"), 0);
        works->setValue(row, QStringLiteral("Posted"), 0);
        works->setValue(row, QStringLiteral("Checked"), 0);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

// Returns the key under which the work is stored: the new one after an insert, the given one after
// an update. An empty EditID counts as 0.
qint64 TfrmAddLab::writeRow(qint64 id)
{
    // Every value is checked before anything is written.
    if (txtEditID->text().trimmed().isEmpty())
        txtEditID->setText(QStringLiteral("0"));
    // The boxes are converted one by one, so the message is about the first one that fails.
    const qint64 editId = wholeNumberOf(txtEditID->text());
    const qint64 dentCount = wholeNumberOf(txtDentCount->text());
    const double unitPrice = decimalOf(txtUnitPrice->text());
    const double labPrice = decimalOf(txtLabPrice->text());
    if (cmbLab->currentIndex() < 0)
        throw std::invalid_argument("Choose the laboratory (Labrotary Name) before saving");

    // LabID and LabName come from the same selected item and so agree. Don, Posted and Checked are
    // written as 0 by an update as well as by an insert.
    const QVariantMap values{
        {QStringLiteral("DrNo"), QStringLiteral("0")},
        {QStringLiteral("LabID"), cmbLab->currentData().toLongLong()},
        {QStringLiteral("PatID"), patient().patId},
        {QStringLiteral("EditID"), editId},
        {QStringLiteral("PatNO"), 0},
        {QStringLiteral("Note"), txtNote->text()},
        {QStringLiteral("LabName"), cmbLab->currentText()},
        {QStringLiteral("DentName"), txtDentName->text()},
        {QStringLiteral("WrkText"), txtWrkText->text()},
        {QStringLiteral("LabPrice"), labPrice},
        {QStringLiteral("GetDate"), cmbGetDate->date()},
        {QStringLiteral("Date"), cmbDate->date()},
        {QStringLiteral("Name"), patient().firstName + QLatin1Char(' ') + patient().lastName},
        {QStringLiteral("UnitPrice"), unitPrice},
        {QStringLiteral("DentCount"), dentCount},
        {QStringLiteral("Don"), 0},
        {QStringLiteral("Posted"), 0},
        {QStringLiteral("Checked"), 0},
    };
    if (id == 0)
        return WorksWriter::insert(db(), values);
    try {
        WorksWriter::update(db(), id, values);
    } catch (const DbError&) {
        // Tells two failures apart. If the work still exists, the first error is passed on
        // unchanged; if it has been deleted meanwhile, a message the user can act on replaces it.
        if (db().scalar(QStringLiteral("Select Count(*) From Works Where ID=:ID"), {{QStringLiteral("ID"), id}}).toInt() != 0)
            throw;
        throw std::invalid_argument(QStringLiteral("The work %1 is no longer stored; nothing was saved. Use \"Save New\" "
                                                   "to store it as a new work.")
                                        .arg(id)
                                        .toStdString());
    }
    return id;
}

// True only when the work was written and the reload and refresh raised no error; after a failure
// the message has already been shown and the typed fields remain.
bool TfrmAddLab::SaveRecord()
{
    try {
        const qint64 id = wholeNumberOf(TxtID->text());
        const qint64 saved = writeRow(id);
        // After an insert the ID changes, say from 0 to 58, and the text change reloads the boxes.
        // After an update of 58 the text stays the same and signals nothing, so ReadRecord is
        // called directly.
        if (saved != id)
            setWorkId(saved); // loads the stored work
        else
            ReadRecord();
        // The list is a separate query and shows the saved work only after it is read again.
        rowList()->refresh();
        return true;
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    } catch (const std::invalid_argument& e) {
        Prompter::instance().error(this, QString::fromStdString(e.what()));
    }
    return false;
}

void TfrmAddLab::CmdSaveClick()
{
    // The result is not needed, since SaveRecord shows its own messages.
    SaveRecord();
}

void TfrmAddLab::cmdSaveNewClick()
{
    // The fields shown are stored as a new work: the ID goes to 0 without reloading them.
    m_settingId = true;
    setWorkId(0);
    // Cleared before saving, because the ID that the insert returns has to trigger the reload. If
    // the save fails, the ID stays 0 and the next save inserts again.
    m_settingId = false;
    SaveRecord();
}

void TfrmAddLab::Button2Click()
{
    reject();
}

void TfrmAddLab::cxGrid1DBTableView1DblClick(int row)
{
    // Guards against a position outside the list, such as -1 from an invalid index.
    if (row < 0 || row >= rowList()->recordCount())
        return;
    const QVariant id = rowList()->value(row, QStringLiteral("ID"));
    if (id.isNull())
        return; // a row appended in the list and not stored yet
    // The change of ID does the loading through ReadRecord.
    setWorkId(id.toLongLong());
}
