#include "patients/TfrmAddApp.h"

#include "data/LoginValues.h"
#include "data/SettingsFiles.h"
#include "patients/AppointmentRules.h"
#include "patients/PatientRecordScreens.h"
#include "platform/ini/IniFile.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/WallClock.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
QDateTime today()
{
    return QDate::currentDate().startOfDay(); // the first moment of today, also when midnight is skipped
}

// The text a box shows for its own value.
QString valueText(const QDateTimeEdit* box)
{
    return box->locale().toString(box->dateTime(), box->displayFormat());
}

// Remembers what a date box dropped: a box that cannot take the typed text (an incomplete
// date, a time that does not exist on that day) puts its previous value back when the focus
// leaves it, without a word. The typed text is kept here until the user types again or it has
// been reported.
class UntakenTyping final : public QObject
{
public:
    explicit UntakenTyping(QDateTimeEdit* box)
        : QObject(box)
        , m_box(box)
    {
        setObjectName(QStringLiteral("untakenTyping"));
        box->installEventFilter(this);
        if (auto* edit = box->findChild<QLineEdit*>())
            connect(edit, &QLineEdit::textEdited, this, [this] { m_dropped.clear(); });
    }

    static UntakenTyping* of(const QDateTimeEdit* box)
    {
        // Found by name: the class has no meta-object of its own to be found by.
        return static_cast<UntakenTyping*>(
            box->findChild<QObject*>(QStringLiteral("untakenTyping"), Qt::FindDirectChildrenOnly));
    }

    // What the box dropped, or shows without holding it; empty when it holds what it shows.
    QString untaken() const
    {
        if (!m_dropped.isEmpty())
            return m_dropped;
        const QString shown = m_box->text();
        return shown != valueText(m_box) ? shown : QString();
    }
    void reported() { m_dropped.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the box handles the focus leaving: it is about to put its old value back.
        if (watched == m_box && event->type() == QEvent::FocusOut && m_box->text() != valueText(m_box))
            m_dropped = m_box->text();
        return false;
    }

private:
    QDateTimeEdit* m_box;
    QString m_dropped;
};

QDateTimeEdit* dateEditor(QWidget* parent, const QString& name)
{
    // Date and time: an appointment booked in the appointment book keeps its hour when moved here.
    auto* editor = new QDateTimeEdit(today(), parent);
    editor->setObjectName(name);
    setUpDateBox(editor, true);
    new UntakenTyping(editor);
    return editor;
}

// The pattern column shows how a series repeats in words.
class RecurrenceColumnDelegate final : public QStyledItemDelegate
{
public:
    explicit RecurrenceColumnDelegate(DataGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int typeColumn = m_grid->columnOf(QStringLiteral("Type"));
        const int type = typeColumn < 0 ? 0 : index.sibling(index.row(), typeColumn).data(Qt::EditRole).toInt();
        option->text = TfrmAddApp::recurrenceWords(index.data(Qt::EditRole).toByteArray(), type);
    }

private:
    DataGrid* m_grid;
};
} // namespace



TfrmAddApp::TfrmAddApp(DbConnection& connection, const RecordPatient& patient, QWidget* parent)
    : RecordDialog(kFormId, connection, patient, parent)
{
    setObjectName(QStringLiteral("frmAddApp"));
    setWindowTitle(QStringLiteral("شاشة مواعيد المريض"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* form = new QFormLayout;
    cmbStart = dateEditor(this, QStringLiteral("cmbStart"));
    CmbFinish = dateEditor(this, QStringLiteral("CmbFinish"));
    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    lblRecurrence = new QLabel(this);
    lblRecurrence->setObjectName(QStringLiteral("lblRecurrence"));
    form->addRow(QStringLiteral("الموعد يبدأ من"), cmbStart);
    form->addRow(QStringLiteral("الموعد ينتهي في"), CmbFinish);
    form->addRow(QStringLiteral("الملاحظة"), txtNote);
    form->addRow(QStringLiteral("التكرار"), lblRecurrence);
    boxesLayout()->addLayout(form);

    // Columns in reading order from the right: when and whose first, the rest after, so that the
    // start and end stay in view on a narrow screen.
    grid()->setReadOnly(true);
    grid()->setColumns({GridColumn(QStringLiteral("Start"), QStringLiteral("يبدأ من"), 130),
                        GridColumn(QStringLiteral("Finish"), QStringLiteral("ينتهي في"), 130),
                        GridColumn(QStringLiteral("Caption"), QStringLiteral("اسم المريض"), 150),
                        GridColumn(QStringLiteral("RecurrenceInfo"), QStringLiteral("التكرار"), 230),
                        GridColumn(QStringLiteral("Location"), QStringLiteral("العيادة"), 90),
                        GridColumn(QStringLiteral("Mobile"), QStringLiteral("الجوال"), 100),
                        GridColumn(QStringLiteral("Message"), QStringLiteral("ملاحظة"), 160)});
    grid()->setFieldDelegate(QStringLiteral("RecurrenceInfo"), new RecurrenceColumnDelegate(grid()));

    auto* bar = new QHBoxLayout;
    // Append starts a new row in the boxes; delete removes the chosen row after a question.
    cxDBNavigator1 = makeListNavigator(cmbStart, [this] { deleteCurrentAppointment(); });
    bar->addWidget(cxDBNavigator1);
    bar->addStretch();
    PatientRecordParts::addLayoutButtons(this, grid(), kFormId, bar);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);

    // The templates print the one appointment of the id box, with the clinic and the patient.
    for (const char* name : {"CmdDesign", "cmdPrint"}) {
        auto* button = findChild<QPushButton*>(QString::fromLatin1(name));
        const bool design = qstrcmp(name, "CmdDesign") == 0;
        disconnect(button, &QPushButton::clicked, this, nullptr);
        connect(button, &QPushButton::clicked, this, [this, design] { printOrDesignShown(design); });
    }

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
    // An occurrence deleted alone from a series is no appointment of the patient.
    return QStringLiteral(" Select * From Tasks   Where PatID=:P1 And (Type Is Null Or Type<>3) ");
}

// A series in words; an occurrence changed alone says so; a pattern that cannot be read too.
QString TfrmAddApp::recurrenceWords(const QByteArray& stored, int type)
{
    if (type == SchedulerEvent::ChangedOccurrence)
        return QStringLiteral("موعد من سلسلة متكررة، عُدّل وحده");
    if (stored.isEmpty())
        return {};
    const std::optional<RecurrenceInfo> pattern = RecurrenceInfo::fromText(stored);
    return pattern ? pattern->describe() : QStringLiteral("تعذّرت قراءة نمط التكرار");
}

QString TfrmAddApp::changedMessage()
{
    return QStringLiteral("غيّر مستخدم آخر هذا الموعد بعد أن قرأته هذه الشاشة، ولم يتم الحفظ. تُعرض القائمة الآن كما هي "
                          "محفوظة.");
}

QString TfrmAddApp::untakenMessage(const QString& boxCaption, const QString& typed)
{
    return QStringLiteral("لم يقبل مربع «%1» ما كُتب فيه (%2)، ولم يتم الحفظ. صحّح التاريخ أو الوقت ثم احفظ.")
        .arg(boxCaption, QStringLiteral("\u2066") + typed + QStringLiteral("\u2069"));
}

void TfrmAddApp::NewRecord()
{
    cmbStart->setDateTime(today());
    CmbFinish->setDateTime(today());
    txtNote->clear();
    lblRecurrence->clear();
    m_read = ReadRow();
}

void TfrmAddApp::ReadRecord()
{
    Dataset* rows = rowList();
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
    // The row as read, for the check that it is still so when saved.
    const int at = rows->storageRowOf(rows->currentRow());
    const auto raw = [rows, at](const char* field) {
        return rows->storageValue(at, rows->fieldIndex(QString::fromLatin1(field)));
    };
    m_read.start = raw("Start");
    m_read.finish = raw("Finish");
    m_read.type = rows->asInt(QStringLiteral("Type"));
    m_read.recurrence = rows->value(QStringLiteral("RecurrenceInfo")).toByteArray();
    lblRecurrence->setText(recurrenceWords(m_read.recurrence, m_read.type));
}

void TfrmAddApp::requireTakenDates()
{
    for (const auto& [box, caption] : {std::pair{cmbStart, QStringLiteral("الموعد يبدأ من")},
                                       std::pair{CmbFinish, QStringLiteral("الموعد ينتهي في")}}) {
        UntakenTyping* typing = UntakenTyping::of(box);
        const QString untaken = typing ? typing->untaken() : QString();
        if (untaken.isEmpty())
            continue;
        typing->reported();
        throw std::invalid_argument(untakenMessage(caption, untaken).toStdString());
    }
}

namespace {
// "Start=:OldStart" for a value as read, "Start Is Null" for none.
QString asReadClause(const QString& column, const QVariant& value, QVariantMap& params)
{
    if (value.isNull())
        return QStringLiteral(" And %1 Is Null").arg(column);
    params.insert(QStringLiteral("Old") + column, value);
    return QStringLiteral(" And %1=:Old%1").arg(column);
}
} // namespace

qint64 TfrmAddApp::writeRow(qint64 id)
{
    requireTakenDates();
    // The typed day and time, at a moment that exists (a time the clocks skip moves to the
    // first minute after the gap, on the same day).
    const QDateTime startTime = WallClock::at(cmbStart->date(), cmbStart->time());
    QDateTime finishTime = WallClock::finishAfter(startTime, CmbFinish->date(), CmbFinish->time());
    // An appointment that ends when it starts would stand as a sliver in the appointment book:
    // it gets one slot of the book's scale.
    if (finishTime <= startTime) {
        const IniFile ini(SettingsFiles::mainIni());
        finishTime = WallClock::storableFinish(
            startTime, qint64(AppointmentSettings::slotMinutes(AppointmentSettings::read(ini))) * 60);
    }
    const QVariant start = SqlDates::toDb(startTime);
    const QVariant finish = SqlDates::toDb(finishTime);
    // The appointment book shows this caption: the names as they are, a missing one left out.
    const QString caption = patient().firstName + QLatin1Char(' ') + patient().lastName;
    QVariantMap values{
        {QStringLiteral("PatName"), caption},
        {QStringLiteral("Start"), start},
        {QStringLiteral("ActualStart"), start},
        {QStringLiteral("Finish"), finish},
        {QStringLiteral("ActualFinish"), finish},
        {QStringLiteral("PatID"), patient().patId},
    };
    if (id < 1) {
        // The book's column of the clinic chosen at login, when it is one.
        values.insert(QStringLiteral("ResourceID"), AppointmentClinics::resourceForNewAppointment(db(), G().GClinicID));
        values.insert(QStringLiteral("Type"), 0);
        values.insert(QStringLiteral("Message"), txtNote->text());
        const ExecResult r = db().exec(
            QStringLiteral("insert into Tasks (  Caption, ResourceID, Start,ActualStart,  Finish,ActualFinish , "
                           "PatID,Type,Message )  values (   :PatName, :ResourceID, :Start,:ActualStart, "
                           ":Finish,:ActualFinish , :PatID,:Type,:Message)"),
            values);
        return r.lastInsertId.toLongLong();
    }
    // Moving an appointment changes its dates and patient; its note, resource and type stay. A
    // series moves as a whole: its first occurrence goes to the typed day and time, its pattern
    // (weekdays, day of the month, end day) moves with it, and its range covers it all again.
    QString setPattern;
    const std::optional<RecurrenceInfo> pattern = RecurrenceInfo::fromText(m_read.recurrence);
    if (pattern && (m_read.type == SchedulerEvent::Ordinary || m_read.type == SchedulerEvent::Series)) {
        SchedulerEvent series;
        series.start = startTime;
        series.finish = finishTime;
        const QDate readDay = SqlDates::dayOf(m_read.start);
        const int days = readDay.isValid() ? int(readDay.daysTo(startTime.date())) : 0;
        series.setRecurrence(pattern->shiftedBy(days, startTime.date()));
        if (!SchedulerDbStorage::settleRange(series))
            throw std::invalid_argument(SchedulerDbStorage::noOccurrenceMessage().toStdString());
        values.insert(QStringLiteral("Start"), SqlDates::toDb(series.start));
        values.insert(QStringLiteral("Finish"), SqlDates::toDb(series.finish));
        values.insert(QStringLiteral("ActualStart"), SqlDates::toDb(series.actualStart));
        values.insert(QStringLiteral("ActualFinish"), SqlDates::toDb(series.actualFinish));
        values.insert(QStringLiteral("RecurrenceInfo"), series.recurrenceText);
        setPattern = QStringLiteral(", RecurrenceInfo=:RecurrenceInfo");
    }
    values.insert(QStringLiteral("ID"), id);
    // Only while the row is as it was read: another workstation may have moved it meanwhile.
    const QString asRead = asReadClause(QStringLiteral("Start"), m_read.start, values)
                           + asReadClause(QStringLiteral("Finish"), m_read.finish, values);
    const ExecResult r = db().exec(
        QStringLiteral("update Tasks  Set   Caption=:PatName,  Start=:Start,ActualStart=:ActualStart, "
                       "Finish=:Finish,ActualFinish=:ActualFinish , PatID=:PatID%1 Where ID=:ID%2")
            .arg(setPattern, asRead),
        values);
    if (r.rowsAffected == 0) {
        PatientRecordParts::requireRowExists(db(), QStringLiteral("Tasks"), id);
        // Show the row as it is now; the boxes keep what was typed.
        const QDateTime typedStart = cmbStart->dateTime();
        const QDateTime typedFinish = CmbFinish->dateTime();
        const QString typedNote = txtNote->text();
        reloadRows(id);
        cmbStart->setDateTime(typedStart);
        CmbFinish->setDateTime(typedFinish);
        txtNote->setText(typedNote);
        throw DbError(changedMessage());
    }
    return id;
}

void TfrmAddApp::deleteCurrentAppointment()
{
    Dataset* rows = rowList();
    if (!rows->isOpen() || rows->currentRow() < 0)
        return;
    const bool series = !recurrenceWords(rows->value(QStringLiteral("RecurrenceInfo")).toByteArray(), 0).isEmpty()
                        && rows->asInt(QStringLiteral("Type")) != SchedulerEvent::ChangedOccurrence;
    const QString question = series ? QStringLiteral("هذا الموعد سلسلة مواعيد متكررة. هل تريد حذف كل مواعيدها؟")
                                    : QStringLiteral("هل تريد حذف هذا الموعد؟");
    if (Prompter::instance().confirmDestructive(this, question) != Prompter::Answer::Yes)
        return;
    try {
        const qint64 id = rows->asInt(QStringLiteral("ID"));
        const int at = rows->storageRowOf(rows->currentRow());
        QVariantMap params{{QStringLiteral("ID"), id}, {QStringLiteral("PatID"), patient().patId}};
        const QString asRead =
            asReadClause(QStringLiteral("Start"), rows->storageValue(at, rows->fieldIndex(QStringLiteral("Start"))), params)
            + asReadClause(QStringLiteral("Finish"), rows->storageValue(at, rows->fieldIndex(QStringLiteral("Finish"))),
                           params);
        bool deleted = false;
        {
            // A series goes with the occurrences changed or deleted alone.
            WriteTransaction transaction(db());
            deleted = db().exec(QStringLiteral("Delete From Tasks Where ID=:ID And PatID=:PatID") + asRead, params)
                          .rowsAffected
                      > 0;
            if (deleted) {
                db().exec(QStringLiteral("Delete From Tasks Where ParentID=:ID"), {{QStringLiteral("ID"), id}});
                transaction.commit();
            }
        }
        reloadRows(0);
        if (!deleted) {
            PatientRecordParts::requireRowExists(db(), QStringLiteral("Tasks"), id);
            throw DbError(changedMessage());
        }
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
        shown.setParam(QStringLiteral("ID"), ok ? id : 0);
        shown.setParam(QStringLiteral("P1"), patient().patId);
        shown.open();
        PatientRecordParts::printOrDesign(this, db(), dataModule(), kFormId, &shown, patient(), design);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}
