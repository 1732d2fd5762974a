/*
 * Runs a dialog that lists one patient's rows and edits one of them in boxes supplied by a
 * subclass. The constructor builds the widgets; the first show calls FormShow, which sets the list
 * statement, binds the patient's id to P1 and fills the boxes. Moves in the list reach the boxes
 * through currentRowChanged and showCurrentRow, while a save goes through SaveRecord and the
 * subclass's writeRow back to reloadRows. The text in the id box decides between insert and
 * update, so it has to change together with the boxes.
 */
#include "data/RecordDialog.h"

#include "data/LoginValues.h"
#include "data/ReportTemplates.h"
#include "data/TfrmGlobals.h"
#include "platform/db/ConversionErrors.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutCustomiser.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <stdexcept>

// The subclass part does not exist yet while this runs, so rowListSql, NewRecord and ReadRecord
// cannot be called here; FormShow and its helpers do that later.
RecordDialog::RecordDialog(int formId, DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : QDialog(parent)
    , m_formId(formId)
    , m_db(connection)
    , m_patient(patient)
{
    setLayoutDirection(Qt::RightToLeft);
    setProperty("FormID", formId);
    // The boxes and the list stand in a splitter; a click on the header group's caption turns on
    // the layout customisation (the splitter can be dragged; the layout buttons store it).
    auto* outer = new QVBoxLayout(this);
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("splRecord"));
    m_split->setChildrenCollapsible(false);
    outer->addWidget(m_split);
    auto* upper = new QWidget(m_split);
    upper->setObjectName(QStringLiteral("pnlBoxes"));
    // The panel is searched again at each comparison, so boxes that a subclass adds later through
    // boxesLayout() are covered without being registered.
    m_typed = RecordDialogBoxes(upper); // every edit box a member puts above the list
    auto* layout = new QVBoxLayout(upper);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new QGroupBox(upper);
    m_header->setObjectName(QStringLiteral("grpHeader"));
    connect(this, &QWidget::windowTitleChanged, m_header, &QGroupBox::setTitle);
    auto* header = new QGridLayout(m_header);
    auto label = [&](const QString& caption, QLabel*& value, const QString& name, int column) {
        header->addWidget(new QLabel(caption, m_header), 0, column);
        value = new QLabel(m_header);
        value->setObjectName(name);
        header->addWidget(value, 0, column + 1);
    };
    label(QStringLiteral("رقم المريض"), m_patNo, QStringLiteral("txtPatNo"), 0);
    label(QStringLiteral("اسم المريض"), m_firstName, QStringLiteral("txtFirstName"), 2);
    label(QStringLiteral("الكنية"), m_lastName, QStringLiteral("txtLastName"), 4);
    takePatient(patient);
    layout->addWidget(m_header);

    // The id box is a child of the dialog and not of the boxes panel, so m_typed does not see it
    // and a change of id does not count as typed text.
    m_idBox = new QLineEdit(QStringLiteral("0"), this);
    m_idBox->setObjectName(QStringLiteral("txtID"));
    m_idBox->setVisible(false);

    m_boxes = new QVBoxLayout;
    layout->addLayout(m_boxes);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, and Enter in a box could press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_save = button(QStringLiteral("حفظ"), QStringLiteral("CmdSave"));
    m_saveNew = button(QStringLiteral("حفظ جديد"), QStringLiteral("cmdSaveNew"));
    QPushButton* design = button(QStringLiteral("تصميم"), QStringLiteral("CmdDesign"));
    QPushButton* print = button(QStringLiteral("طباعة"), QStringLiteral("cmdPrint"));
    QPushButton* close = button(QStringLiteral("اغلاق"), QStringLiteral("CmdClose"));
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &RecordDialog::CmdSaveClick);
    connect(m_saveNew, &QPushButton::clicked, this, &RecordDialog::cmdSaveNewClick);
    connect(design, &QPushButton::clicked, this, &RecordDialog::CmdDesignClick);
    connect(print, &QPushButton::clicked, this, &RecordDialog::cmdPrintClick);
    connect(close, &QPushButton::clicked, this, &RecordDialog::CmdCloseClick);

    m_rows = new Dataset(&m_db, QStringLiteral("FDQuery1"), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_grid->setDataset(m_rows);
    m_split->addWidget(upper);
    m_split->addWidget(m_grid);
    m_split->setStretchFactor(1, 1);
    // The list opens with room for several rows (the splitter would give it only what is left
    // below the boxes at the dialog's smallest size).
    m_grid->setMinimumRowsShown(6);
    m_customiser = new LayoutCustomiser(m_header, {m_split}, this);
    connect(m_rows, &AbstractDataset::currentRowChanged, this, [this](int) { showCurrentRow(); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
}

void RecordDialog::setDataModule(TfrmGlobals* dataModule)
{
    m_dataModule = dataModule;
}

TfrmGlobals* RecordDialog::dataModule() const
{
    return qobject_cast<TfrmGlobals*>(m_dataModule.data());
}

void RecordDialog::takePatient(const RecordPatient& patient)
{
    m_patient = patient;
    m_patNo->setText(QString::number(patient.patNo));
    m_firstName->setText(patient.firstName);
    m_lastName->setText(patient.lastName);
}

// Reacts to later moves: the patient given to the constructor stays until the current row changes.
// Setting m_following also makes SaveRecord refuse while the patient's id is below 1.
void RecordDialog::followPatients(AbstractDataset* patients)
{
    if (!patients)
        return;
    m_following = true;
    connect(patients, &AbstractDataset::currentRowChanged, this, [this, patients](int) {
        const RecordPatient next = RecordPatient::fromCurrentRow(patients);
        if (next.patId == m_patient.patId)
            return;
        takePatient(next);
        if (m_rows->sql().isEmpty())
            return; // not shown yet: FormShow reads the list of the patient taken here
        try {
            m_rows->setParam(QStringLiteral("P1"), m_patient.patId);
            if (alwaysStartsNew()) {
                m_rows->open();
                startNewRow();
            } else {
                reloadRows(0); // the id box goes back to "0" when the patient has no row
            }
        } catch (const DbError& e) {
            // The list may still hold the former patient's rows here. Closing it and going back to
            // id "0" keeps a later save from updating one of them.
            m_rows->close();
            startNewRow();
            Prompter::instance().error(this, e.message());
        }
    });
}

// The setup waits for the first show because the subclass constructor has added its boxes by then;
// a child created afterwards gets no event filter. A subclass that has called FormShow itself is
// not started twice.
void RecordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_filtersInstalled)
        return;
    m_filtersInstalled = true;
    // Enter moves through the boxes, as the clinic's staff are used to.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    if (!m_started)
        FormShow(G().GNewRecord);
}

// Enter and Return move the focus on, and the key is swallowed so that neither the box nor the
// dialog acts on it. Push buttons are left out, and so is the list with everything inside it, so
// that Enter still reaches a cell editor.
bool RecordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget
            && !qobject_cast<QPushButton*>(widget) && widget != m_grid && !m_grid->isAncestorOf(widget)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordDialog::FormShow(bool newRecord)
{
    // Set before any row is read, because showCurrentRow returns at once while it is false.
    m_started = true;
    try {
        if (m_rows->sql().isEmpty()) {
            m_rows->setSql(rowListSql());
            m_rows->setParam(QStringLiteral("P1"), m_patient.patId);
        }
        // A new row needs the open list too, since the grid shows the patient's rows beside it.
        // Opening may move the current row and fill the boxes, so startNewRow comes last.
        if (newRecord || alwaysStartsNew()) {
            if (!m_rows->isOpen())
                m_rows->open();
            startNewRow();
            return;
        }
        reloadRows(0);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

// reloadRows(57) shows row 57 if it is in the list; reloadRows(0), or an id that is not found,
// shows the last row. The direct call to showCurrentRow covers an empty list and a current row
// that did not move, where no change signal can be relied on. A DbError goes on to the caller.
void RecordDialog::reloadRows(qint64 showId)
{
    m_rows->open();
    if (showId <= 0 || !m_rows->locate(QStringLiteral("ID"), showId))
        m_rows->last();
    showCurrentRow();
}

void RecordDialog::showCurrentRow()
{
    if (!m_started)
        return;
    // A new row first (the id box included, so that a later save never writes over a row that is
    // not shown), then the row's values.
    m_idBox->setText(QStringLiteral("0"));
    NewRecord();
    if (m_rows->currentRow() >= 0) {
        // A row whose ID is null leaves "0" in the id box, so saving it inserts.
        if (!m_rows->isNull(QStringLiteral("ID")))
            m_idBox->setText(QString::number(m_rows->asInt(QStringLiteral("ID"))));
        ReadRecord();
    }
    markBoxesClean();
}

void RecordDialog::startNewRow()
{
    m_idBox->setText(QStringLiteral("0"));
    NewRecord();
    markBoxesClean();
}

void RecordDialog::markBoxesClean()
{
    m_typed.markShown();
}

bool RecordDialog::hasUnsavedEdits() const
{
    return m_typed.hasUnsavedEdits();
}

// QDialog's close event calls reject() and keeps the window if it is still visible afterwards, so
// returning early is enough to cancel a close. A dialog that is not visible closes without a
// question.
void RecordDialog::reject()
{
    if (isVisible() && !mayClose())
        return;
    QDialog::reject();
}

bool RecordDialog::mayClose()
{
    // A cell being edited in the list goes to its row first: the list writes rows as they change.
    if (m_grid->isEditing())
        m_grid->commitEditor();
    switch (m_typed.askBeforeClosing(this, m_save)) {
    case RecordDialogBoxes::Outcome::NothingTyped:
        return true;
    case RecordDialogBoxes::Outcome::Saved:
        // With closesAfterSave(), SaveRecord has already called accept(). Returning false then
        // keeps reject() from running QDialog::reject(), which would turn the result from Accepted
        // to Rejected.
        return isVisible(); // a member that closes after saving is closed already
    case RecordDialogBoxes::Outcome::Stay:
        return false;
    // The id box, not the list, tells what the boxes hold: after the navigator's Insert the list
    // can still stand on a stored row while the id box says "0", and then the defaults come back
    // instead of that row.
    case RecordDialogBoxes::Outcome::Dropped:
        break;
    }
    // Dropped: the boxes show again what is stored, so that nothing looks saved that is not.
    if (!m_started)
        markBoxesClean(); // a member that shows its row itself
    else if (m_idBox->text().trimmed() == QLatin1String("0") || m_rows->currentRow() < 0)
        startNewRow();
    else
        showCurrentRow();
    return true;
}

// Writes first, then re-reads the list, which refills the boxes from the stored row and marks them
// clean; mayClose depends on that to recognise a successful save. When writeRow throws, the boxes
// are left alone and the result is false.
bool RecordDialog::SaveRecord(qint64 id)
{
    if (m_following && m_patient.patId < 1) {
        Prompter::instance().error(this, QStringLiteral("لا يوجد مريض محفوظ حالياً، ولم يتم الحفظ"));
        return false;
    }
    try {
        const qint64 saved = writeRow(id);
        reloadRows(saved);
        if (closesAfterSave())
            accept();
        return true;
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    } catch (const std::invalid_argument& e) {
        Prompter::instance().error(this, QString::fromStdString(e.what()));
    }
    return false;
}

void RecordDialog::CmdSaveClick()
{
    bool ok = false;
    // "57" updates row 57 and "0" inserts, while an empty text or "5a" stops here. The check
    // matters because toLongLong gives 0 on failure, which would pass for a new row.
    const qint64 id = m_idBox->text().trimmed().toLongLong(&ok);
    if (!ok) {
        Prompter::instance().error(this, ConversionErrors::notAnInteger(m_idBox->text()));
        return;
    }
    SaveRecord(id);
}

void RecordDialog::cmdSaveNewClick()
{
    // Put to "0" before the write: if that fails, the boxes still stand for a new row, and a
    // following CmdSaveClick inserts instead of overwriting the row shown before.
    m_idBox->setText(QStringLiteral("0"));
    SaveRecord(0);
}

GridNavigator* RecordDialog::makeListNavigator(QWidget* firstBox, std::function<void()> deleteCurrent)
{
    auto* navigator = new GridNavigator(this);
    navigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    navigator->setGrid(m_grid);
    navigator->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete
                          | GridNavigator::Refresh);
    navigator->setHandler(GridNavigator::Insert, [this, firstBox] {
        startNewRow();
        if (firstBox)
            firstBox->setFocus();
    });
    navigator->setHandler(GridNavigator::Delete, std::move(deleteCurrent));
    navigator->setHandler(GridNavigator::Refresh, [this] {
        try {
            reloadRows(m_idBox->text().toLongLong());
        } catch (const DbError& e) {
            Prompter::instance().error(this, e.message());
        }
    });
    return navigator;
}

// Another row goes through setCurrentRow and comes back by the currentRowChanged connection. The
// current row is shown directly, so that after Insert a click on it brings its values back.
void RecordDialog::chooseRow(int row)
{
    if (row < 0 || row >= m_rows->recordCount())
        return;
    if (row == m_rows->currentRow())
        showCurrentRow();
    else
        m_rows->setCurrentRow(row);
}

void RecordDialog::CmdCloseClick()
{
    reject();
}

// The template is named after the form id, so form 120 uses 120.fr3. When loading fails, neither
// the designer nor the preview opens.
void RecordDialog::printOrDesign(bool design)
{
    ReportEngine report;
    const QString path = reportTemplatePath(QStringLiteral("%1.fr3").arg(m_formId));
    report.registerDataset(QStringLiteral("frxDBDatasetQuery1"), m_rows);
    if (!report.loadFromFile(path, this))
        return;
    if (design)
        report.design(this, path);
    else
        report.showPreview(this);
}

void RecordDialog::CmdDesignClick()
{
    printOrDesign(true);
}

void RecordDialog::cmdPrintClick()
{
    printOrDesign(false);
}
