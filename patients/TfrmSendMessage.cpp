/*
 * Shows the message cards of one clinic in a grid and lets the current card be edited, sent,
 * answered or closed. FDQuery1 holds the cards: when its current row moves or its model resets,
 * showCard copies that row into the widgets, and edits travel back through storeItem. m_showing is
 * the latch between the two directions; without it, filling the widgets would write into the row
 * being read. The command slots pass FDQuery1 to MessageBoard and then decide whether the window
 * closes. A window made by openScreen is filled before it is shown and deletes itself when closed.
 */
#include "patients/TfrmSendMessage.h"

#include "data/LoginValues.h"
#include "data/ScreenContext.h"
#include "data/TfrmGlobals.h"
#include "patients/PatientsLog.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// A time alone is stored on the day date-times count from.
const QDate timeOnlyDay(1899, 12, 30);

// The list is not editable, so only a name loaded from the Clinic table can be picked.
QComboBox* clinicList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    return list;
}
} // namespace

TfrmSendMessage::TfrmSendMessage(DbConnection& connection, AbstractDataset& patients, QWidget* parent)
    : QWidget(parent)
    , m_patients(patients)
{
    setObjectName(QStringLiteral("frmSendMessage"));
    setWindowTitle(QStringLiteral("Send Message"));
    // close() destroys the window, so it has to live on the heap. Qt defers the deletion to the
    // event loop, which lets a slot return normally after calling close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog flag makes this a window of its own even when a parent is given.
    setWindowFlag(Qt::Dialog, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setLayoutDirection(Qt::RightToLeft);

    FDQuery1 = new Dataset(&connection, QStringLiteral("FDQuery1"), this);
    FDQuery1->setUpdateTable(QStringLiteral("TableSentNumbers"));
    // This is only the starting statement; the constructor does not open it, so the window begins
    // without a card until openView runs.
    FDQuery1->setSql(QStringLiteral("Select * From TableSentNumbers Where ID=0"));
    FDQuery1->setAutoPost(false);
    FDQueryClinic = new Dataset(&connection, QStringLiteral("FDQueryClinic"), this);
    FDQueryClinic->setSql(QStringLiteral("Select * From Clinic"));

    cxGrid1DBLayoutView1 = new DataGrid(this);
    cxGrid1DBLayoutView1->setObjectName(QStringLiteral("cxGrid1DBLayoutView1"));
    cxGrid1DBLayoutView1->setDataset(FDQuery1);
    // Cards are edited in the widgets below the grid, whose changes pass through storeItem.
    cxGrid1DBLayoutView1->setReadOnly(true);
    // The column names do not tell their role: Grade holds the clinic a card comes from and Class
    // the clinic it goes to.
    cxGrid1DBLayoutView1->setColumns({GridColumn(QStringLiteral("Grade"), QStringLiteral("من")),
                                      GridColumn(QStringLiteral("Class"), QStringLiteral("الى")),
                                      GridColumn(QStringLiteral("SDATE"), QStringLiteral("التاريخ")),
                                      GridColumn(QStringLiteral("SMSMsg"), QStringLiteral("الرسالة"))});
    cxDBNavigator1 = new GridNavigator(this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setGrid(cxGrid1DBLayoutView1);
    cxDBNavigator1->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Post
                               | GridNavigator::Cancel);
    infoPanel = new QLabel(this);
    infoPanel->setObjectName(QStringLiteral("infoPanel"));
    // The text is set before textChanged is connected, so the initial 0 does not run txtIDChange.
    txtID = new QLineEdit(QStringLiteral("0"), this);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtID->hide();

    // The card.
    auto* card = new QFormLayout;
    const auto line = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    cardStatus = line("cardStatus");
    cardNote = line("cardNote");
    cardAnswer = line("cardAnswer");
    cardMessage = new QPlainTextEdit(this);
    cardMessage->setObjectName(QStringLiteral("cardMessage"));
    cardMessage->setMaximumHeight(90);
    cardSender = line("cardSender");
    cardRead = new QCheckBox(this);
    cardRead->setObjectName(QStringLiteral("cardRead"));
    cardFrom = clinicList(this, "cardFrom");
    cardTo = clinicList(this, "cardTo");
    cardDate = new QDateEdit(this);
    cardDate->setObjectName(QStringLiteral("cardDate"));
    setUpDateBox(cardDate, false);
    cardTime = new QTimeEdit(this);
    cardTime->setObjectName(QStringLiteral("cardTime"));
    cardTime->setDisplayFormat(QStringLiteral("HH:mm"));
    cardKind = new QComboBox(this);
    cardKind->setObjectName(QStringLiteral("cardKind"));
    cardKind->addItems(MessageBoard::kindNames());
    // The kind is neither laid out nor connected to storeItem: showCard sets it, but changing it
    // here would not reach the card.
    cardKind->hide();
    card->addRow(QStringLiteral("الحالة"), cardStatus);
    card->addRow(QStringLiteral("ملاحظة"), cardNote);
    card->addRow(QStringLiteral("الجواب"), cardAnswer);
    card->addRow(QStringLiteral("الرسالة"), cardMessage);
    card->addRow(QStringLiteral("المرسل"), cardSender);
    card->addRow(QStringLiteral("قرأت"), cardRead);
    card->addRow(QStringLiteral("من"), cardFrom);
    card->addRow(QStringLiteral("الى"), cardTo);
    card->addRow(QStringLiteral("التاريخ"), cardDate);
    card->addRow(QStringLiteral("الوقت"), cardTime);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    CmdSend = button("CmdSend", QStringLiteral("أرسل"));
    CmdReplay = button("CmdReplay", QStringLiteral("ارسل رد"));
    CmdSentPatID = button("CmdSentPatID", QStringLiteral("ارسل ملف مريض"));
    CmdGetPatFile = button("CmdGetPatFile", QStringLiteral("جلب ملف مريض"));
    CmdClose = button("CmdClose", QStringLiteral("اغلاق"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(cxDBNavigator1);
    bar->addStretch();
    bar->addWidget(infoPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1DBLayoutView1, 1);
    layout->addLayout(bar);
    layout->addLayout(card);
    layout->addLayout(buttons);
    resize(640, 600);

    connect(CmdSend, &QPushButton::clicked, this, &TfrmSendMessage::CmdSendClick);
    connect(CmdReplay, &QPushButton::clicked, this, &TfrmSendMessage::CmdReplayClick);
    connect(CmdSentPatID, &QPushButton::clicked, this, &TfrmSendMessage::CmdSentPatIDClick);
    connect(CmdGetPatFile, &QPushButton::clicked, this, &TfrmSendMessage::CmdGetPatFileClick);
    connect(CmdClose, &QPushButton::clicked, this, &TfrmSendMessage::CmdCloseClick);
    connect(txtID, &QLineEdit::textChanged, this, &TfrmSendMessage::txtIDChange);
    // Moving to another row and resetting the model both redraw the whole card, so the widgets do
    // not keep items of a row that is gone.
    connect(FDQuery1, &AbstractDataset::currentRowChanged, this, &TfrmSendMessage::showCard);
    connect(FDQuery1, &QAbstractItemModel::modelReset, this, &TfrmSendMessage::showCard);
    // A row added by the navigator gets its defaults here, before the user types anything.
    connect(FDQuery1, &Dataset::rowAppended, this, &TfrmSendMessage::fillDefaults);
    connect(FDQuery1, &Dataset::errorOccurred, this,
            [this](const QString& message) { Prompter::instance().error(this, message); });

    // Edits go to the current card at once; the buttons and the navigator store it.
    connect(cardStatus, &QLineEdit::textEdited, this, [this](const QString& t) { storeItem(QStringLiteral("Status"), t); });
    // The note is kept in ENumbers and the answer in DNumbers; showCard must read the same
    // columns. textEdited reports typing only, so the setText calls in showCard do not come back
    // through here.
    connect(cardNote, &QLineEdit::textEdited, this, [this](const QString& t) { storeItem(QStringLiteral("ENumbers"), t); });
    connect(cardAnswer, &QLineEdit::textEdited, this, [this](const QString& t) { storeItem(QStringLiteral("DNumbers"), t); });
    connect(cardSender, &QLineEdit::textEdited, this, [this](const QString& t) { storeItem(QStringLiteral("SenderName"), t); });
    // Unlike textEdited, textChanged also fires when showCard sets the text, as do the check box,
    // date and time signals below. For these, m_showing is what prevents a write.
    connect(cardMessage, &QPlainTextEdit::textChanged, this,
            [this] { storeItem(QStringLiteral("SMSMsg"), cardMessage->toPlainText()); });
    connect(cardRead, &QCheckBox::toggled, this, [this](bool on) { storeItem(QStringLiteral("Checked"), on ? 1 : 0); });
    // textActivated fires only on a user's choice, so neither filling the list nor setCurrentIndex
    // stores anything.
    connect(cardFrom, &QComboBox::textActivated, this, [this](const QString& t) { storeItem(QStringLiteral("Grade"), t); });
    connect(cardTo, &QComboBox::textActivated, this, [this](const QString& t) { storeItem(QStringLiteral("Class"), t); });
    connect(cardDate, &QDateEdit::userDateChanged, this,
            [this](const QDate& d) { storeItem(QStringLiteral("SDATE"), QDateTime(d, QTime(0, 0))); });
    connect(cardTime, &QTimeEdit::userTimeChanged, this,
            [this](const QTime& t) { storeItem(QStringLiteral("STIME"), QDateTime(timeOnlyDay, t)); });

    // A failure here is reported but does not stop the window: the cards can still be shown, with
    // whatever clinic names were added before the error.
    try {
        FDQueryClinic->open();
        for (int row = 0; row < FDQueryClinic->recordCount(); ++row) {
            const QString name = FDQueryClinic->value(row, QStringLiteral("ClinicName")).toString();
            cardFrom->addItem(name);
            cardTo->addItem(name);
        }
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
    // With no row yet, this blanks and disables the card's items.
    showCard();
}

// Everything the window needs is checked before it is made, so nullptr means nothing was created.
// The returned pointer is good only until the window is closed, or its parent destroyed, because
// either deletes it.
TfrmSendMessage* TfrmSendMessage::openScreen(MessageBoard::View view, const ScreenContext& context)
{
    TfrmGlobals* globals = context.dataModule;
    if (!context.connection || !globals || !globals->FDQueryPatients)
        return nullptr;
    // The window keeps a reference to the patients dataset, not a copy, so that dataset must
    // outlive it.
    auto* window = new TfrmSendMessage(*context.connection, *globals->FDQueryPatients, context.parent);
    // Changing window flags can hide a widget, so this has to come before show().
    window->setWindowFlag(Qt::Window, true);
    window->openView(view, G().GClinicName);
    window->show();
    return window;
}

// An error is shown to the user and goes no further, so openScreen still shows the window after a
// failed load.
void TfrmSendMessage::openView(MessageBoard::View view, const QString& clinicName)
{
    try {
        MessageBoard::openView(*FDQuery1, view, clinicName);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

// The row number is not used: the values go to the dataset's current row, so this relies on the
// appended row being the current one.
void TfrmSendMessage::fillDefaults(int)
{
    // Keeps widget signals raised during these writes from storing old widget contents in the new
    // row. The showCard call at the end then displays all the defaults together.
    m_showing = true;
    FDQuery1->setValue(QStringLiteral("Kind"), 0);
    FDQuery1->setValue(QStringLiteral("Checked"), 0);
    FDQuery1->setValue(QStringLiteral("Grade"), G().GClinicName);
    // The day is stored with time 00:00 and the clock time goes to STIME, so one moment is split
    // over two fields. For example, 14:30 today becomes today 00:00 in SDATE and 1899-12-30 14:30
    // in STIME.
    FDQuery1->setValue(QStringLiteral("SDATE"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    FDQuery1->setValue(QStringLiteral("STIME"), QDateTime(timeOnlyDay, QTime::currentTime()));
    m_showing = false;
    showCard();
}

// Writes one edited item into the current row without posting it. It does nothing while showCard
// or fillDefaults is at work, or when there is no current row.
void TfrmSendMessage::storeItem(const QString& field, const QVariant& value)
{
    if (m_showing || FDQuery1->currentRow() < 0)
        return;
    try {
        FDQuery1->setValue(field, value);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

// Copies the current row into the widgets, or blanks and disables them when the dataset is closed
// or has no current row. It can run at any time, since it reads the dataset and writes only
// widgets.
void TfrmSendMessage::showCard()
{
    m_showing = true;
    const bool hasCard = FDQuery1->isOpen() && FDQuery1->currentRow() >= 0;
    // Returns an empty string without a card, so the dataset is not asked for a field it cannot
    // supply.
    const auto text = [&](const char* field) { return hasCard ? FDQuery1->asString(QString::fromLatin1(field)) : QString(); };
    cardStatus->setText(text("Status"));
    cardNote->setText(text("ENumbers"));
    cardAnswer->setText(text("DNumbers"));
    cardMessage->setPlainText(text("SMSMsg"));
    cardSender->setText(text("SenderName"));
    cardRead->setChecked(hasCard && FDQuery1->asBool(QStringLiteral("Checked")));
    // findText gives -1 for a clinic that is not in the list, which leaves the box blank. The row
    // keeps its stored name, because nothing is written back until the user picks another.
    cardFrom->setCurrentIndex(cardFrom->findText(text("Grade")));
    cardTo->setCurrentIndex(cardTo->findText(text("Class")));
    const QDateTime date = hasCard ? FDQuery1->asDateTime(QStringLiteral("SDATE")) : QDateTime();
    // A card without a valid date displays today, and one without a valid time displays 00:00.
    // These are display values only; m_showing keeps them out of the row.
    cardDate->setDate(date.isValid() ? date.date() : QDate::currentDate());
    const QDateTime time = hasCard ? FDQuery1->asDateTime(QStringLiteral("STIME")) : QDateTime();
    cardTime->setTime(time.isValid() ? time.time() : QTime(0, 0));
    const qint64 kind = hasCard ? FDQuery1->asInt(QStringLiteral("Kind")) : 0;
    // A kind outside the list, negative or not below the item count, selects nothing instead of a
    // wrong name.
    cardKind->setCurrentIndex(kind >= 0 && kind < cardKind->count() ? int(kind) : -1);
    for (QWidget* item : std::initializer_list<QWidget*>{cardStatus, cardNote, cardAnswer, cardMessage, cardSender,
                                                         cardRead, cardFrom, cardTo, cardDate, cardTime})
        item->setEnabled(hasCard);
    // Rows count from 0 but are shown from 1: the first of five cards reads 1 / 5.
    infoPanel->setText(hasCard ? QStringLiteral("%1 / %2").arg(FDQuery1->currentRow() + 1).arg(FDQuery1->recordCount())
                               : QStringLiteral("0 / 0"));
    m_showing = false;
}

void TfrmSendMessage::CmdSendClick()
{
    try {
        MessageBoard::send(*FDQuery1);
    } catch (const std::exception& error) {
        // A failed send closes the window unreported, as the screen always did.
        qCInfo(lcPatients) << "message not sent:" << error.what();
    }
    // This stands after the try block, so the window closes whether or not the send succeeded.
    close();
}

void TfrmSendMessage::CmdReplayClick()
{
    try {
        MessageBoard::reply(*FDQuery1);
    } catch (const std::exception& error) {
        // The message comes before close(), so the user learns of the failure while the window is
        // still there. The window closes afterwards all the same.
        Prompter::instance().error(this, errorMessage(error));
    }
    close();
}

void TfrmSendMessage::CmdSentPatIDClick()
{
    try {
        // With no current card the test stops at its first half: sendPatientFile is not called, no
        // warning appears and the window simply closes. A false result from sendPatientFile warns
        // and keeps the window open, while an exception is logged and closes it.
        if (FDQuery1->currentRow() >= 0 && !MessageBoard::sendPatientFile(*FDQuery1, m_patients)) {
            // Without a current patient the card would go out empty.
            Prompter::instance().warning(this, QStringLiteral("لا يوجد مريض حالي لإرسال ملفه"));
            return;
        }
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "patient file not sent:" << error.what();
    }
    close();
}

void TfrmSendMessage::CmdGetPatFileClick()
{
    // The window closes only when fetchPatientFile returns true. A false result or an exception
    // leaves it open, and the exception goes to the log without a message on screen.
    try {
        if (MessageBoard::fetchPatientFile(*FDQuery1, m_patients))
            close();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "patient file not fetched:" << error.what();
    }
}

// markRead is tied to this button: the class does not override closeEvent, so closing the window
// by its frame does not run it.
void TfrmSendMessage::CmdCloseClick()
{
    try {
        MessageBoard::markRead(*FDQuery1);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
    close();
}

// Narrows the cards to a single ID. Typing 42, with or without surrounding spaces, keeps only rows
// whose ID is 42, and 0 shows all rows again. Empty or non-numeric text reports an error and
// leaves the present filter as it was.
void TfrmSendMessage::txtIDChange()
{
    bool ok = false;
    const qint64 id = txtID->text().trimmed().toLongLong(&ok);
    if (!ok) {
        Prompter::instance().error(this, QStringLiteral("'%1' is not a valid integer value").arg(txtID->text()));
        return;
    }
    if (id == 0) {
        FDQuery1->setFilterFunction({});
        FDQuery1->setFiltered(false);
        return;
    }
    // Looked up once here instead of for each row. The filter outlives this call, so it captures
    // the index and the ID by value.
    const int idField = FDQuery1->fieldIndex(QStringLiteral("ID"));
    FDQuery1->setFilterFunction([id, idField](const AbstractDataset& rows, int storageRow) {
        return rows.storageValue(storageRow, idField).toLongLong() == id;
    });
    // Switched on after the new function is in place, so the rows are not filtered by the previous
    // ID in between.
    FDQuery1->setFiltered(true);
}
