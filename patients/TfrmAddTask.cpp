/*
 * Edits a scheduler event that the caller owns: its patient, chosen by typing a name or clicking a
 * row of the patient list, and its recurrence. Typing and picking both go through m_link, which is
 * built on the event, while the grid is only a means of finding the patient. Typed text and the
 * three column boxes feed one filter over the same dataset, so they narrow the list together. The
 * constructor creates the widgets first, then opens the patients, then shows the event's patient
 * and recurrence, and each of these steps needs the one before it.
 */
#include "patients/TfrmAddTask.h"

#include "patients/PatientsLog.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/scheduler/RecurrenceDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// An empty part matches everything, so a filter box left blank puts no condition on the rows.
bool containsText(const QString& value, const QString& part)
{
    return part.isEmpty() || value.contains(part, Qt::CaseInsensitive);
}
} // namespace

// The event and the connection are held by reference, so both must outlive the dialog.
TfrmAddTask::TfrmAddTask(DbConnection& db, SchedulerEvent& event, qint64 currentPatId, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_event(event)
    , m_currentPatId(currentPatId)
    , m_link(event)
{
    setObjectName(QStringLiteral("frmAddTask"));
    setWindowTitle(QStringLiteral("اضافة موعد"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    resize(560, 520);

    auto* column = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    txtPaName = new QLineEdit(this);
    txtPaName->setObjectName(QStringLiteral("txtPaName"));
    nameRow->addRow(QStringLiteral("اسم المريض"), txtPaName);
    column->addLayout(nameRow);

    FDQueryPatients = new Dataset(&db, QStringLiteral("FDQueryPatients"), this);
    // The grid shows three name columns, but patientAt also reads PatID from these rows.
    FDQueryPatients->setSql(QStringLiteral("Select * From Patients"));
    // The filter row: one box over each column of the picker.
    m_filterRow = new QWidget(this);
    // The boxes are put in no layout; placeFilters sets their geometry by hand to follow the
    // grid's columns.
    const auto filterBox = [&](const char* name) {
        auto* box = new QLineEdit(m_filterRow);
        box->setObjectName(QString::fromLatin1(name));
        box->setClearButtonEnabled(true);
        connect(box, &QLineEdit::textChanged, this, &TfrmAddTask::applyFilter);
        return box;
    };
    filterLastName = filterBox("filterLastName");
    filterFatherName = filterBox("filterFatherName");
    filterFirstName = filterBox("filterFirstName");
    // Without a layout the row has no height of its own to offer the column, so it is taken from
    // one of the boxes.
    m_filterRow->setFixedHeight(filterLastName->sizeHint().height());
    column->addWidget(m_filterRow);
    cxGrid1DBTableView1 = new DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    column->addWidget(cxGrid1DBTableView1, 1);
    // Resizing a column, a change of the header's geometry and sideways scrolling each move the
    // columns under the boxes, so all three lead to placeFilters.
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::sectionResized, this, &TfrmAddTask::placeFilters);
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::geometriesChanged, this, &TfrmAddTask::placeFilters);
    connect(cxGrid1DBTableView1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmAddTask::placeFilters);
    m_filterRow->installEventFilter(this);

    auto* more = new QFormLayout;
    txtMessage = new QLineEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    more->addRow(QStringLiteral("ملاحظات"), txtMessage);
    more->addRow(QStringLiteral("الطبيب"), DBLookupComboBox1);
    column->addLayout(more);

    auto* repeat = new QHBoxLayout;
    btnRecurrence = new QPushButton(QStringLiteral("تكرار الموعد"), this);
    btnRecurrence->setObjectName(QStringLiteral("btnRecurrence"));
    // Push buttons in a QDialog are auto-default, and a focused one would take the Enter key from
    // the save button.
    btnRecurrence->setAutoDefault(false);
    lblRecurrence = new QLabel(this);
    lblRecurrence->setObjectName(QStringLiteral("lblRecurrence"));
    lblRecurrence->setWordWrap(true);
    repeat->addWidget(btnRecurrence);
    repeat->addWidget(lblRecurrence, 1);
    column->addLayout(repeat);
    // An occurrence changed alone stays an occurrence of its series.
    btnRecurrence->setVisible(!event.isOccurrence());
    lblRecurrence->setVisible(!event.isOccurrence());
    connect(btnRecurrence, &QPushButton::clicked, this, &TfrmAddTask::btnRecurrenceClick);

    auto* buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("حفظ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("إغلاق"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    column->addLayout(buttons);
    // Both close; the event already holds what the dialog wrote.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // textEdited fires only for the user's typing. The setText calls in FormShow and
    // cxGrid1DBTableView1CellClick therefore do not come back through txtPaNameEdited, which would
    // treat a picked name as typed text.
    connect(txtPaName, &QLineEdit::textEdited, this, &TfrmAddTask::txtPaNameEdited);
    connect(cxGrid1DBTableView1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { cxGrid1DBTableView1CellClick(index.row()); });

    // FormCreate has to run first, because FormShow searches the dataset that it opens.
    FormCreate();
    FormShow();
    showRecurrence();
    // Centres the window by its middle point: with a free area of 1920 by 1040 at the origin and a
    // size of 560 by 520, the centres are (959, 519) and (279, 259), so it moves to (680, 260).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmAddTask::~TfrmAddTask() = default;

bool TfrmAddTask::eventFilter(QObject* watched, QEvent* event)
{
    // The row's position and width are settled only when it is shown or resized, so the boxes are
    // placed again then. The event is still passed on to the base class.
    if (watched == m_filterRow && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeFilters();
    return QDialog::eventFilter(watched, event);
}

void TfrmAddTask::placeFilters()
{
    QHeaderView* header = cxGrid1DBTableView1->horizontalHeader();
    // Header positions count from the grid's viewport, while the boxes are placed relative to the
    // filter row. Mapping both corners to the dialog gives the offset between them: a viewport
    // starting 2 pixels to the right of the row puts a column at 100 under a box at 102.
    const QPoint origin =
        cxGrid1DBTableView1->viewport()->mapTo(this, QPoint(0, 0)) - m_filterRow->mapTo(this, QPoint(0, 0));
    const auto place = [&](QLineEdit* box, const char* field) {
        const int column = cxGrid1DBTableView1->columnOf(QString::fromLatin1(field));
        // A column that is absent or hidden has no place for a box, so its box is hidden until a
        // later call finds the column again.
        if (column < 0 || header->isSectionHidden(column)) {
            box->hide();
            return;
        }
        box->setGeometry(origin.x() + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                         m_filterRow->height());
        box->show();
    };
    place(filterLastName, "LastName");
    place(filterFatherName, "FatherName");
    place(filterFirstName, "FirstName");
}

void TfrmAddTask::FormCreate()
{
    // A failed open is reported and the dialog still comes up; the methods that search, filter or
    // pick check isOpen and do nothing with a closed dataset.
    try {
        FDQueryPatients->open();
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
    cxGrid1DBTableView1->setDataset(FDQueryPatients);
    cxGrid1DBTableView1->setReadOnly(true);
    cxGrid1DBTableView1->setColumns({GridColumn(QStringLiteral("LastName"), QStringLiteral("الكنية")),
                                     GridColumn(QStringLiteral("FatherName"), QStringLiteral("اسم الاب")),
                                     GridColumn(QStringLiteral("FirstName"), QStringLiteral("الاسم"))});
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    placeFilters();
}

// The row number counts the rows left by the filter, as the grid shows them, unlike the storage
// row that applyFilter's function receives.
AppointmentPatient TfrmAddTask::patientAt(int visibleRow) const
{
    AppointmentPatient patient;
    patient.patId = FDQueryPatients->value(visibleRow, QStringLiteral("PatID")).toLongLong();
    patient.firstName = FDQueryPatients->value(visibleRow, QStringLiteral("FirstName")).toString();
    patient.lastName = FDQueryPatients->value(visibleRow, QStringLiteral("LastName")).toString();
    return patient;
}

void TfrmAddTask::FormShow()
{
    try {
        std::optional<AppointmentPatient> current;
        // The current patient is offered only for an event without a caption. With an empty
        // caption and patient 42 present in the list, 42 is passed on; with a caption already set,
        // or an id of 0, the link gets a null pointer.
        if (m_event.caption.isEmpty() && m_currentPatId > 0 && FDQueryPatients->isOpen()
            && FDQueryPatients->locate(QStringLiteral("PatID"), m_currentPatId))
            current = patientAt(FDQueryPatients->currentRow());
        // The pointer refers to the local optional and is valid only while this function runs.
        txtPaName->setText(m_link.open(current ? &*current : nullptr));
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "appointment's patient not shown:" << error.what();
        txtPaName->clear();
    }
}

void TfrmAddTask::txtPaNameEdited(const QString& text)
{
    // Runs on each keystroke, so the link follows the text even when no row is ever picked.
    m_link.type(text);
    // The list narrows to the typed text, so the user can pick the patient meant.
    m_typedFilter = text.trimmed();
    applyFilter();
}

void TfrmAddTask::cxGrid1DBTableView1CellClick(int row)
{
    // The click brings a visible row number, which is checked against the current record count
    // before it is used.
    if (!FDQueryPatients->isOpen() || row < 0 || row >= FDQueryPatients->recordCount())
        return;
    const AppointmentPatient patient = patientAt(row);
    m_link.pick(patient);
    txtPaName->setText(patient.name());
}

// Joins the name typed above with the three column boxes; a row must satisfy all four, and blank
// ones are ignored. With "ali ha" typed and "om" in the father box, Ali Hasan, son of Omar, stays
// and Ali Hasan, son of Sami, goes.
void TfrmAddTask::applyFilter()
{
    if (!FDQueryPatients->isOpen())
        return;
    const QString last = filterLastName->text().trimmed();
    const QString father = filterFatherName->text().trimmed();
    const QString first = filterFirstName->text().trimmed();
    const QString typed = m_typedFilter;
    if (last.isEmpty() && father.isEmpty() && first.isEmpty() && typed.isEmpty()) {
        FDQueryPatients->setFiltered(false);
        return;
    }
    // The texts are captured by value because the dataset keeps the function after this method has
    // returned.
    FDQueryPatients->setFilterFunction([=](const AbstractDataset& rows, int storageRow) {
        const auto text = [&](const char* field) {
            return rows.storageValue(storageRow, rows.fieldIndex(QString::fromLatin1(field))).toString();
        };
        const QString firstName = text("FirstName");
        const QString lastName = text("LastName");
        // First and last name are joined with a space so that text running across both can match,
        // as "ali ha" does for Ali Hasan.
        const bool typedMatches = typed.isEmpty() || containsText(firstName + QLatin1Char(' ') + lastName, typed)
                                  || containsText(firstName, typed) || containsText(lastName, typed);
        return typedMatches && containsText(lastName, last) && containsText(text("FatherName"), father)
               && containsText(firstName, first);
    });
    FDQueryPatients->setFiltered(true);
}

void TfrmAddTask::btnRecurrenceClick()
{
    // Repeats the condition that hides the button, so a call from elsewhere cannot open the
    // recurrence editor for a single occurrence.
    if (m_event.isOccurrence())
        return;
    editRecurrence(m_event, this);
    showRecurrence();
}

// The recurrence pointer is followed only after isSeries has confirmed a series. A pattern that
// could not be read gets its own text, so that it is not mistaken for an appointment that does not
// repeat.
void TfrmAddTask::showRecurrence()
{
    if (m_event.isSeries())
        lblRecurrence->setText(m_event.recurrence->describe());
    else if (m_event.recurrenceUnreadable())
        lblRecurrence->setText(QStringLiteral("تعذّرت قراءة نمط تكرار هذا الموعد"));
    else
        lblRecurrence->setText(QStringLiteral("غير متكرر"));
}
