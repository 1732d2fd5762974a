/*
 * Shows, edits and stores one patient's file, beside a search tab over the shared patients list.
 * When that list moves to another row, ReadRecord fills the boxes, health markers and photographs
 * from it; SaveRecord goes the other way, from collectRecord through PatientStore, and then
 * re-reads the list. m_shownRecord keeps the boxes as they were last filled, and comparing against
 * it reveals unsaved edits. m_reading is set while the program itself changes boxes or rows, so
 * that the handlers stay quiet. Closing only hides the window, so its state lasts from one showing
 * to the next.
 */
#include "patients/TfrmPatientCard.h"

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "patients/PatientSearch.h"
#include "patients/PatientSearchGrid.h"
#include "patients/PatientStore.h"
#include "patients/PatientsLog.h"
#include "platform/db/ConversionErrors.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/grid/LayoutStore.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A date box shows this day as empty: an unset date is neither shown nor saved as another day.
const QDate emptyDay(1899, 12, 30);

const char* const balanceSql = "SELECT *   From PatSumBal Where PatID=:PatID ";
const char* const healthSql = "Select * From Helth Where PatID=:PatID Order By Date";
const char* const allPatientsSql = " Select * From Patients Order By PatID ";

// Runs one step whose failure must not stop the caller. An exception skips the rest of that step
// and is logged, but not shown to the user.
void runGuarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "loading step failed:" << error.what();
    }
}
} // namespace

TfrmPatientCard::TfrmPatientCard(TfrmGlobals* globals, QWidget* parent)
    : QWidget(parent)
    , m_globals(globals)
    , m_patients(globals ? globals->FDQueryPatients : nullptr)
{
    setObjectName(QStringLiteral("frmPatientCard"));
    setProperty("FormID", formId);
    setWindowTitle(u("ملف المريض"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(m_tabs);
    m_recordPage = new QWidget(m_tabs);
    m_recordPage->setObjectName(QStringLiteral("TabRecord"));
    auto* searchPage = new QWidget(m_tabs);
    searchPage->setObjectName(QStringLiteral("TabSearch"));
    m_tabs->addTab(m_recordPage, u("ملف المريض"));
    m_tabs->addTab(searchPage, u("البحث عن مريض"));
    buildSearchTab(searchPage); // the navigator of the record tab walks the search grid
    buildRecordTab(m_recordPage);

    formCreate();
    // Connected after formCreate, so row moves during the building do not fill a half-built card.
    // The first patient is read by FormShow instead.
    if (m_patients)
        connect(m_patients, &AbstractDataset::currentRowChanged, this, [this](int) { DataSourcePatientsDataChange(); });
    // The id box is still empty here, so the buttons that need a stored patient start disabled.
    updateOpeners();
}

TfrmPatientCard::~TfrmPatientCard() = default;

// Building -----------------------------------------------------------------------------------

QLineEdit* TfrmPatientCard::addText(const char* name, const char* caption, int row, int column)
{
    // Relies on the field grid being the first item of the page's layout, which buildRecordTab
    // ensures before its first call.
    auto* grid = static_cast<QGridLayout*>(m_recordPage->layout()->itemAt(0)->layout());
    auto* box = new QLineEdit(m_recordPage);
    box->setObjectName(QString::fromLatin1(name));
    box->installEventFilter(this);
    // Each logical column takes two grid columns: column 1 puts the caption in grid column 2 and
    // the box in 3.
    grid->addWidget(new QLabel(u(caption), m_recordPage), row, column * 2);
    grid->addWidget(box, row, column * 2 + 1);
    return box;
}

QComboBox* TfrmPatientCard::addCombo(const char* name, const char* caption, int row, int column)
{
    auto* grid = static_cast<QGridLayout*>(m_recordPage->layout()->itemAt(0)->layout());
    auto* box = new QComboBox(m_recordPage);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true); // free text as well as the items
    box->setInsertPolicy(QComboBox::NoInsert);
    box->installEventFilter(this);
    // In an editable combo the inner line edit receives the keys, so Enter has to be caught there
    // as well as on the combo.
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
    grid->addWidget(new QLabel(u(caption), m_recordPage), row, column * 2);
    grid->addWidget(box, row, column * 2 + 1);
    return box;
}

QDateEdit* TfrmPatientCard::addDate(const char* name, const char* caption, int row, int column)
{
    auto* grid = static_cast<QGridLayout*>(m_recordPage->layout()->itemAt(0)->layout());
    auto* box = new QDateEdit(m_recordPage);
    box->setObjectName(QString::fromLatin1(name));
    setUpDateBox(box, false);
    // The minimum and the special text work together: QDateEdit shows the special text while the
    // date equals the minimum. The text is a space because an empty one would turn the feature
    // off.
    box->setMinimumDate(emptyDay);
    box->setSpecialValueText(QStringLiteral(" "));
    box->setDate(emptyDay);
    box->installEventFilter(this);
    grid->addWidget(new QLabel(u(caption), m_recordPage), row, column * 2);
    grid->addWidget(box, row, column * 2 + 1);
    return box;
}

void TfrmPatientCard::buildRecordTab(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setSpacing(4);
    auto* grid = new QGridLayout;
    // Has to be the first item of the outer layout, because addText, addCombo and addDate look it
    // up at position 0.
    outer->addLayout(grid);

    TxtPatNo = addText("TxtPatNo", "رقم المريض", 0, 0);
    txtEditNo = addText("txtEditNo", "رقم الملف الورقي", 0, 1);
    txtFirstName = addText("txtFirstName", "اسم المريض", 1, 0);
    txtLastName = addText("txtLastName", "الكنية", 1, 1);
    txtFatherName = addText("txtFatherName", "اسم الاب", 2, 0);
    txtMainID = addText("txtMainID", "رقم حساب العائلة", 2, 1);
    CmbSex = addCombo("CmbSex", "الجنس", 3, 0);
    // The empty item lets the user take back a choice.
    CmbSex->addItems({u("ذكر"), u("انثى"), QString()});
    txtAge = addText("txtAge", "العمر", 3, 1);
    CmbBirthDay = addDate("CmbBirthDay", "تاريخ الميلاد", 4, 0);
    txtPhone = addText("txtPhone", "SMS", 4, 1);
    txtWork = addText("txtWork", "العمل وهاتفه", 5, 0);
    txtFax = addText("txtFax", "الجوال", 5, 1);
    txtAddress = addText("txtAddress", "العنوان", 6, 0);
    cmbSub2 = addCombo("cmbSub2", "لائحة التسعير", 6, 1);
    txtPasNo = addText("txtPasNo", "الرقم الوطني", 7, 0);
    cmbCountry = addCombo("cmbCountry", "الجنسية", 7, 1);
    cmbPatKind = addCombo("cmbPatKind", "نوع المريض", 8, 0);
    cmbTrDr = addCombo("cmbTrDr", "الطبيب المعالج", 8, 1);
    cmbFirstDR = addCombo("cmbFirstDR", "الطبيب المحول", 9, 0);
    cmbFirstVisit = addDate("cmbFirstVisit", "تاريخ أول زيارة", 9, 1);
    cmbLastVisit = addDate("cmbLastVisit", "تاريخ آخر زيارة", 10, 0);
    ChkEndEdit = new QCheckBox(u("معالجته منتهية"), page);
    ChkEndEdit->setObjectName(QStringLiteral("ChkEndEdit"));
    ChkEndEdit->installEventFilter(this);
    grid->addWidget(ChkEndEdit, 10, 3);
    txtNotes = new QPlainTextEdit(page);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setMaximumHeight(48);
    txtNotes->installEventFilter(this);
    grid->addWidget(new QLabel(u("ملاحظات"), page), 11, 0);
    grid->addWidget(txtNotes, 11, 1, 1, 3);

    // Kept but not shown: the id, the two names this window writes back unchanged, the picture path.
    txtPatID = new QLineEdit(page);
    txtPatID->setObjectName(QStringLiteral("txtPatID"));
    txtMatherName = new QLineEdit(page);
    txtMatherName->setObjectName(QStringLiteral("txtMatherName"));
    txtGrandFather = new QLineEdit(page);
    txtGrandFather->setObjectName(QStringLiteral("txtGrandFather"));
    txtPicFileName = new QLineEdit(page);
    txtPicFileName->setObjectName(QStringLiteral("txtPicFileName"));
    for (QWidget* hidden : {static_cast<QWidget*>(txtPatID), static_cast<QWidget*>(txtMatherName),
                            static_cast<QWidget*>(txtGrandFather), static_cast<QWidget*>(txtPicFileName)})
        hidden->hide();

    connect(CmbBirthDay, &QDateEdit::userDateChanged, this, [this](const QDate&) {
        // Changes made by the program do not come through here, so that code shows the age itself
        // where it is wanted. It also lets txtAgeKeyDown set the birthday without overwriting the
        // age just typed.
        if (!m_reading)
            CmbBirthDayChange();
    });

    // Health markers
    auto* markers = new QHBoxLayout;
    // The position in m_markers is the position of the flag, which showMarkers and shownMarkers
    // rely on.
    for (int i = 0; i < HealthMarkers::count; ++i) {
        auto* marker = new QLabel(u("♥"), page);
        marker->setObjectName(QStringLiteral("Helth%1").arg(i + 1));
        marker->setToolTip(HealthMarkers::hint(i));
        marker->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(HealthMarkers::colorName(i)));
        marker->hide();
        markers->addWidget(marker);
        m_markers << marker;
    }
    markers->addStretch();
    outer->addLayout(markers);

    // Picture and photographs
    auto* photos = new QHBoxLayout;
    Image1 = new QLabel(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 90);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    photos->addWidget(Image1);
    auto* photoList = new QVBoxLayout;
    dxPhotoCaption = new QLabel(PatientPhotos::caption(0), page);
    dxPhotoCaption->setObjectName(QStringLiteral("dxPhotoCaption"));
    lstFiles = new QListWidget(page);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setMaximumHeight(72);
    photoList->addWidget(dxPhotoCaption);
    photoList->addWidget(lstFiles);
    photos->addLayout(photoList);
    auto* photoButtons = new QVBoxLayout;
    CmdAddPhoto = new QPushButton(QStringLiteral("صورة "), page);
    CmdAddPhoto->setObjectName(QStringLiteral("CmdAddPhoto"));
    CmdAddPhotos = new QPushButton(QStringLiteral("اضافة صور"), page);
    CmdAddPhotos->setObjectName(QStringLiteral("CmdAddPhotos"));
    photoButtons->addWidget(CmdAddPhoto);
    photoButtons->addWidget(CmdAddPhotos);
    photoButtons->addStretch();
    photos->addLayout(photoButtons);
    outer->addLayout(photos);
    // Comes after the photograph list and both buttons have been created.
    connectPhotoControls();

    // Balance row
    cxGridPatBal = new DataGrid(page);
    cxGridPatBal->setObjectName(QStringLiteral("cxGridPatBal"));
    cxGridPatBal->setReadOnly(true);
    cxGridPatBal->setMinimumHeight(84);
    cxGridPatBal->setMaximumHeight(96);
    QList<GridColumn> balance{
        {QStringLiteral("PatID"), QString(), 0, false},
        {QStringLiteral("FirstName"), u("الاسم")},
        {QStringLiteral("LastName"), u("الكنية")},
        {QStringLiteral("FatherName"), u("اسم الاب")},
        {QStringLiteral("Phone"), u("الجوال")},
        {QStringLiteral("Fax"), u("الهاتف")},
    };
    const QList<std::pair<const char*, const char*>> money{
        {"sumeditnew", "المعالجات الجديدة"}, {"sumnetnew", "الدفعات الجديدة"}, {"balnew", "الرصيد الجديد"},
        {"sumeditold", "المعالجات القديمة"}, {"netold", "الدفعات القديمة"},     {"balold", "الرصيد القديم"},
        {"sumeditall", "المعالجات"},         {"netall", "الدفعات"},             {"balall", "الرصيد"},
    };
    for (const auto& [field, caption] : money) {
        GridColumn column(QString::fromLatin1(field), u(caption));
        // Each money column gets a total in the footer; the name and phone columns above do not.
        column.footerSum = true;
        balance << column;
    }
    cxGridPatBal->setColumns(balance);
    outer->addWidget(cxGridPatBal);

    // Buttons
    auto* buttons = new QHBoxLayout;
    const auto button = [page, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(u(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("CmdNew", "مريض جديد"), &QPushButton::clicked, this, &TfrmPatientCard::CmdNewClick);
    connect(button("CmdSave", "حفظ"), &QPushButton::clicked, this, &TfrmPatientCard::CmdSaveClick);
    connect(button("cmdDelete", "حذف"), &QPushButton::clicked, this, &TfrmPatientCard::CmdDeleteClick);
    connect(button("CmdDental", "تصحيح الصيفة"), &QPushButton::clicked, this, &TfrmPatientCard::CmdDentalClick);
    QPushButton* treatment = button("CmdTreatment", "المعالجة");
    QPushButton* accounts = button("CmdAccounts", "الحساب");
    QPushButton* payments = button("CmdAddPayments", "دفعة");
    QPushButton* note = button("CmdAddNote", "ملاحظة");
    QPushButton* health = button("CmdHelth", "الصحة");
    QPushButton* app = button("CmdApp", "المواعيد");
    connect(treatment, &QPushButton::clicked, this, &TfrmPatientCard::CmdTreatmentClick);
    connect(accounts, &QPushButton::clicked, this, &TfrmPatientCard::CmdAccountsClick);
    connect(payments, &QPushButton::clicked, this, &TfrmPatientCard::CmdAddPaymentsClick);
    connect(note, &QPushButton::clicked, this, &TfrmPatientCard::CmdAddNoteClick);
    connect(health, &QPushButton::clicked, this, &TfrmPatientCard::CmdHelthClick);
    connect(app, &QPushButton::clicked, this, &TfrmPatientCard::CmdAppClick);
    // The buttons that updateOpeners switches off while no stored patient is shown. New, save and
    // delete are not among them.
    m_writingOpeners = {treatment, accounts, payments, note, health, app};
    QPushButton* saveGrid = button("cxButton2", "");
    saveGrid->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveGrid->setToolTip(u("حفظ اعداد الجدول"));
    connect(saveGrid, &QPushButton::clicked, this, &TfrmPatientCard::CmdSaveGrdClick);
    QPushButton* gridSetup = button("cxButton3", "");
    gridSetup->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    gridSetup->setToolTip(u("اعداد شكل الجدول"));
    connect(gridSetup, &QPushButton::clicked, this, &TfrmPatientCard::cmdGrdSetupClick);
    connect(button("Button5", "إغلاق"), &QPushButton::clicked, this, &TfrmPatientCard::Button5Click);
    // The navigator shares the buttons' row, so the window fits a 1280x720 screen.
    m_navigator = new GridNavigator(page);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_navigator->setGrid(cxGrid1);
    m_navigator->setButtons(GridNavigator::Moves | GridNavigator::Filter);
    // The button sits on the record tab while the filter row is on the search tab, so the handler
    // also has to change tabs.
    m_navigator->setHandler(GridNavigator::Filter, [this] { openGridFilter(); });
    buttons->addStretch();
    buttons->addWidget(m_navigator);
    outer->addLayout(buttons);
}

void TfrmPatientCard::buildSearchTab(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* rows = new QGridLayout;
    // The items are loaded once, since this window is not rebuilt; formCreate later selects the
    // saved choice in each box.
    const QStringList items = PatientSearch::comboItems();
    for (int i = 0; i < 4; ++i) {
        CmbLabel[i] = new QComboBox(page);
        CmbLabel[i]->setObjectName(QStringLiteral("CmbLabel%1").arg(i + 1));
        CmbLabel[i]->setEditable(true);
        CmbLabel[i]->setInsertPolicy(QComboBox::NoInsert);
        CmbLabel[i]->addItems(items);
        txtSrch[i] = new QLineEdit(page);
        txtSrch[i]->setObjectName(QStringLiteral("txtSrch%1").arg(i + 1));
        connect(txtSrch[i], &QLineEdit::returnPressed, this, &TfrmPatientCard::cxButton1Click);
        rows->addWidget(CmbLabel[i], i, 0);
        rows->addWidget(txtSrch[i], i, 1);
    }
    auto* search = new QPushButton(u("بحث"), page);
    search->setObjectName(QStringLiteral("cxButton1"));
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &TfrmPatientCard::cxButton1Click);
    rows->addWidget(search, 0, 2, 4, 1);
    outer->addLayout(rows);

    cxGrid1 = new DataGrid(page);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    setUpPatientSearchGrid(cxGrid1);
    // Without globals there is no list, and the grid stays unattached.
    if (m_patients)
        cxGrid1->setDataset(m_patients);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { cxGrid1DBTableView1CellDblClick(); });
    // The find panel keeps, as the user types, the patients already read whose shown columns
    // contain the text; the filter row opens from the navigator's filter button.
    m_findPanel = new GridSearchPanel(cxGrid1, u("ادخل الكلمة التي تريد البحث عنها"), page);
    m_findPanel->setObjectName(QStringLiteral("FindPanel"));
    m_findPanel->setFilterRowVisible(false);
    outer->addWidget(m_findPanel);
    outer->addWidget(cxGrid1);
}

// Creation and showing ---------------------------------------------------------------------

void TfrmPatientCard::formCreate()
{
    // Without globals FDQueryBal and FDQueryHelth stay null, which is why later methods test them
    // before use.
    if (m_globals) {
        DbConnection* db = m_globals->FDMyCN;
        FDQueryBal = new Dataset(db, QStringLiteral("FDQueryBal"), this);
        FDQueryBal->setSql(QString::fromLatin1(balanceSql));
        FDQueryBal->setParam(QStringLiteral("PatID"), QVariant());
        FDQueryHelth = new Dataset(db, QStringLiteral("FDQueryHelth"), this);
        FDQueryHelth->setSql(QString::fromLatin1(healthSql));
        FDQueryHelth->setParam(QStringLiteral("PatID"), QVariant());
        cxGridPatBal->setDataset(FDQueryBal);
        // One guard: when the balance view cannot be opened the lists stay empty too.
        try {
            // The balance is opened once for the current patient and then tied to the patients
            // list by PatID. ReadRecord therefore has no balance step of its own.
            FDQueryBal->setParam(QStringLiteral("PatID"), m_globals->currentPatientId());
            FDQueryBal->open();
            FDQueryBal->setMaster(m_patients, {{QStringLiteral("PatID"), QStringLiteral("PatID")}});
            // PatID is still null here, and a comparison with null matches no row in SQL, so this
            // opens empty. ReadRecord sets the real id.
            FDQueryHelth->open();
            fillList(cmbSub2, QStringLiteral(" Select  Sub2 From MainEdit Group By Sub2 "), QStringLiteral("Sub2"));
            fillList(cmbTrDr, QStringLiteral("Select Plan as TrDr From Edit Group By Plan"), QStringLiteral("TrDr"));
        } catch (const std::exception& error) {
            qCInfo(lcPatients) << "balances and lists not read:" << error.what();
        }
        // A guard of its own, so these lists are filled even when the balances failed. Within it,
        // a failure also skips the lists that follow.
        runGuarded([this] {
            fillList(cmbCountry, QStringLiteral("Select Country From Patients Group By Country"), QStringLiteral("Country"));
            fillList(cmbFirstDR, QStringLiteral("Select FirstDr From Patients Group By FirstDr "), QStringLiteral("FirstDr"));
            fillList(cmbPatKind, QStringLiteral("Select PatKind From Patients Group By PatKind "), QStringLiteral("PatKind"));
        });
    }
    runGuarded([this] {
        const IniFile main(SettingsFiles::mainIni());
        // The same keys are used by the separate search window, so both start with the same four
        // labels.
        for (int i = 0; i < 4; ++i)
            CmbLabel[i]->setCurrentIndex(main.readInteger(QStringLiteral("Srch"), QStringLiteral("Cmb%1").arg(i + 1), 0));
    });
    QString error;
    const QString fileName = LayoutStore::screenFileName(formId);
    // A layout that cannot be restored is reported, and the window goes on with the arrangement it
    // was built with.
    if (!LayoutStore(programFolder()).restoreScreen(this, QString::number(formId), fileName, {}, &error))
        Prompter::instance().error(this, error);
}

// Needs m_globals, so it may be called only where that has been checked. The query is local and
// ends with the method; the combo keeps plain text copies of the values.
void TfrmPatientCard::fillList(QComboBox* combo, const QString& sql, const QString& field)
{
    Dataset list(m_globals->FDMyCN, QStringLiteral("list"));
    list.setSql(sql);
    list.open();
    combo->clear();
    for (int row = 0; row < list.recordCount(); ++row) {
        const QString value = list.value(row, field).toString();
        // Grouping also returns a row for patients without a value; it is left out.
        if (!value.isEmpty())
            combo->addItem(value);
    }
    // Adding to an empty combo selects its first item. Clearing the choice keeps that value from
    // looking like, and being saved as, this patient's.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void TfrmPatientCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmPatientCard::FormShow()
{
    // Has to be cleared before the read below: while it is set, DataSourcePatientsDataChange
    // updates the title and goes no further.
    G().GCreatingPatientCard = false;
    if (m_firstShow) {
        // Show the current patient at once rather than waiting for the first move.
        m_firstShow = false;
        DataSourcePatientsDataChange();
    } else if (FDQueryBal && FDQueryBal->isOpen()) {
        // Payments and postings made in other screens meanwhile show in the balances.
        runGuarded([this] { FDQueryBal->refresh(); });
    }
}

void TfrmPatientCard::closeEvent(QCloseEvent* event)
{
    // The window lives for the whole run: closing only hides it.
    event->ignore();
    // The result is not needed, because the event is already ignored whether the user cancels or
    // not.
    closeFile();
}

bool TfrmPatientCard::hasUnsavedEdits() const
{
    // Covers the fields collectRecord gathers. The age is not one of them, so an age typed without
    // Enter does not count as an edit.
    return collectRecord() != m_shownRecord;
}

bool TfrmPatientCard::closeFile()
{
    // Nothing is asked when the window is already hidden or nothing changed. The result is false
    // only when the file stays open, after Cancel or a failed save.
    if (isVisible() && hasUnsavedEdits()) {
        const QString question = QStringLiteral("هل تريد حفظ التعديلات على ملف المريض قبل الإغلاق؟") + QLatin1Char('\n')
            + txtFirstName->text() + QLatin1Char(' ') + txtLastName->text();
        switch (Prompter::instance().question(this, question, {}, true)) {
        case Prompter::Answer::Cancel:
            return false;
        case Prompter::Answer::Yes:
            // SaveRecord returns nothing. After a successful save ReadRecord renews m_shownRecord,
            // so edits still found afterwards mean that the save did not go through.
            SaveRecord(0);
            if (hasUnsavedEdits())
                return false; // the save failed and said why; the edits stay on screen
            break;
        case Prompter::Answer::No:
            // Dropped: the boxes show again what is stored, so nothing looks saved that is not.
            showRecord(m_shownRecord);
            showAgeFor(CmbBirthDay);
            break;
        }
    }
    // The shared patients list goes back unfiltered to the screens that follow it.
    m_findPanel->clear();
    // The filter row is hidden again so that the next showing starts like the first;
    // openGridFilter brings it back.
    m_findPanel->setFilterRowVisible(false);
    hide();
    return true;
}

bool TfrmPatientCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter both move on to the next field. This includes the notes
        // box, where Enter therefore starts no new line.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The typed age becomes a birthday before the focus leaves. The focus moves on even if
            // the age was refused.
            if (watched == txtAge)
                txtAgeKeyDown();
            focusNextChild();
            return true; // the key is swallowed
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reading ------------------------------------------------------------------------------------

void TfrmPatientCard::DataSourcePatientsDataChange()
{
    // Runs from a signal of the list, and an exception must not travel back through Qt's signal
    // code, so it ends here in the log.
    try {
        updateCaption();
        // The title above follows the list even when the reading itself is held back.
        if (G().GCreatingPatientCard || m_reading)
            return;
        ReadRecord(0);
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "patient not read:" << error.what();
    }
}

void TfrmPatientCard::updateCaption()
{
    if (!m_patients)
        return;
    setWindowTitle(QStringLiteral("Patient Card :") + m_patients->asString(QStringLiteral("FirstName")) + QLatin1Char(' ')
                   + m_patients->asString(QStringLiteral("LastName")));
}

// Fills the card from the list's current row, replacing whatever is in the boxes. The order
// matters: showRecord sets the hidden id box, from which fillPhotos and updateOpeners then work.
void TfrmPatientCard::ReadRecord(int)
{
    if (!m_patients)
        return;
    m_newPatient = false;
    // The offered number belongs to a new patient only; left set, it would be passed along when
    // this stored one is saved.
    m_offeredPatNo.reset();
    const PatientRecord record = PatientRecord::fromCurrentRow(*m_patients);
    showRecord(record);
    // An id that is empty or not a whole number becomes 0, which stands for no patient here.
    const qint64 patId = PatientStore::wholeNumber(record.patId).value_or(0);
    // Guarded on its own, so the file is still shown when the stamp cannot be written.
    if (patId >= 1)
        runGuarded([this, patId] { m_globals->stampPatientDate(patId); });

    // All flags start off, so a failed query shows no markers rather than those of the previous
    // patient.
    HealthMarkers::Flags flags{};
    if (FDQueryHelth) {
        runGuarded([this, patId, &flags] {
            // The health rows are not tied to the list as the balance is, so they are reopened by
            // hand with the new id.
            FDQueryHelth->close();
            FDQueryHelth->setParam(QStringLiteral("PatID"), patId);
            FDQueryHelth->open();
            flags = HealthMarkers::fromRows(*FDQueryHelth);
        });
    }
    showMarkers(flags);
    fillPhotos();
    updateOpeners();
}

void TfrmPatientCard::showRecord(const PatientRecord& r)
{
    // The earlier value is put back at the end instead of plain false, so a caller that had set
    // the flag keeps its protection.
    const bool wasReading = m_reading;
    m_reading = true;
    txtPatID->setText(r.patId);
    TxtPatNo->setText(r.patNo);
    txtEditNo->setText(r.editNo);
    txtFirstName->setText(r.firstName);
    txtLastName->setText(r.lastName);
    txtFatherName->setText(r.fatherName);
    txtMatherName->setText(r.matherName);
    txtGrandFather->setText(r.grandFather);
    txtMainID->setText(r.mainId);
    // Setting the text rather than picking an item also shows values that are not in the combo's
    // list, and collectRecord reads the same text back.
    CmbSex->setEditText(r.sex);
    txtPhone->setText(r.phone);
    txtWork->setText(r.work);
    txtFax->setText(r.fax);
    txtAddress->setText(r.address);
    cmbSub2->setEditText(r.sub2);
    txtPasNo->setText(r.pasNo);
    cmbCountry->setEditText(r.country);
    cmbPatKind->setEditText(r.patKind);
    cmbTrDr->setEditText(r.trDr);
    cmbFirstDR->setEditText(r.firstDr);
    txtNotes->setPlainText(r.notes);
    ChkEndEdit->setChecked(r.endEdit);
    setDate(CmbBirthDay, r.birthDay);
    setDate(cmbFirstVisit, r.firstVisit);
    setDate(cmbLastVisit, r.lastVisit);
    showAgeFor(CmbBirthDay);
    txtPicFileName->setText(r.picFileName);
    showPicture(r.picFileName);
    m_reading = wasReading;
    // The baseline is read back from the boxes, not copied from the stored record. Any change a
    // box makes to its text on the way in therefore does not look like an edit by the user.
    m_shownRecord = collectRecord();
}

void TfrmPatientCard::setDate(QDateEdit* box, const QDate& value)
{
    // An unset date becomes the minimum day, which the box shows as blank; dateOf turns it back
    // into an invalid date. A date missing in the record thus stays missing after a save.
    box->setDate(value.isValid() ? value : emptyDay);
}

QDate TfrmPatientCard::dateOf(const QDateEdit* box) const
{
    // The price of the blank day is that 30 December 1899 itself cannot be entered as a real date.
    if (box->date() <= emptyDay)
        return {};
    return box->date();
}

void TfrmPatientCard::showAgeFor(const QDateEdit* box)
{
    const QDate birthday = dateOf(box);
    // Without a birthday the age box is emptied, so it does not keep the age of the previous
    // patient.
    txtAge->setText(birthday.isValid() ? QString::number(PatientAge::fromBirthday(birthday, QDate::currentDate()))
                                       : QString());
}

void TfrmPatientCard::showPicture(const QString& path)
{
    QPixmap picture;
    // A missing or unreadable file clears the picture as an empty path does, so the previous
    // patient's picture does not remain.
    if (path.isEmpty() || !picture.load(path)) {
        Image1->clear();
        return;
    }
    // The box is 120x90 and the proportions are kept, so a 600x900 portrait is drawn at 60x90.
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmPatientCard::showMarkers(const HealthMarkers::Flags& flags)
{
    for (int i = 0; i < HealthMarkers::count; ++i)
        m_markers.at(i)->setVisible(flags[i]);
}

HealthMarkers::Flags TfrmPatientCard::shownMarkers() const
{
    HealthMarkers::Flags flags{};
    // Asks isHidden rather than isVisible: the latter is false for every marker while the window
    // or its tab is not on screen.
    for (int i = 0; i < HealthMarkers::count; ++i)
        flags[i] = !m_markers.at(i)->isHidden();
    return flags;
}

void TfrmPatientCard::fillPhotos()
{
    lstFiles->clear();
    // Takes the id from the box rather than the list, because for a new patient the list still
    // stands on another row. Without an id no folder is read and the caption shows a count of 0.
    const qint64 patId = patIdBox();
    QStringList names;
    if (patId >= 1)
        names = PatientPhotos::fileNames(PatientPhotos::folderOf(G().GLibPath, patId));
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& name : std::as_const(names))
        lstFiles->addItem(new QListWidgetItem(icon, name));
    dxPhotoCaption->setText(PatientPhotos::caption(int(names.size())));
}

qint64 TfrmPatientCard::patIdBox() const
{
    // Empty or unreadable text gives 0; callers treat anything below 1 as not stored yet.
    return PatientStore::wholeNumber(txtPatID->text()).value_or(0);
}

void TfrmPatientCard::updateOpeners()
{
    // Screens that write rows for a patient need a stored one.
    const bool stored = patIdBox() >= 1;
    for (QPushButton* button : std::as_const(m_writingOpeners))
        button->setEnabled(stored);
}

// New, save, delete --------------------------------------------------------------------------

void TfrmPatientCard::NewRecord()
{
    // An empty record also empties the hidden id box, and that is what marks the card as holding
    // an unstored patient.
    showRecord(PatientRecord());
    txtAge->clear();
    // showRecord changes only the text of the combo, so an item chosen earlier would stay selected
    // underneath.
    CmbSex->setCurrentIndex(-1);
    CmbSex->setEditText(QString());
}

void TfrmPatientCard::enterNewPatient()
{
    m_tabs->setCurrentWidget(m_recordPage);
    // The shared patients list stays as it is (the search grid and the navigator keep their rows);
    // the card's screens that write a patient's rows are off until the new one is saved.
    NewRecord();
    setWindowTitle(QStringLiteral("Patient Card : ")); // no name yet
    showMarkers({});
    fillPhotos();
    m_newPatient = true;
    // Dropped before asking for a new number, so a failed query cannot leave an older offer
    // behind.
    m_offeredPatNo.reset();
    try {
        // The number is kept as well as shown: the save gets both the text in the box and the
        // number offered. If it cannot be read, the user sees the error and the box stays empty.
        m_offeredPatNo = PatientStore(*m_globals->FDMyCN).nextPatNo();
        TxtPatNo->setText(QString::number(*m_offeredPatNo));
    } catch (const DbError& error) {
        Prompter::instance().error(this, error.message());
    }
    const QDate today = QDate::currentDate();
    // Keeps the birthday handler quiet during the three changes; the age is shown once afterwards.
    m_reading = true;
    CmbBirthDay->setDate(today);
    cmbFirstVisit->setDate(today);
    cmbLastVisit->setDate(today);
    m_reading = false;
    showAgeFor(CmbBirthDay);
    updateOpeners();
    // Taken again after the number and the dates are filled in, so an untouched new file closes
    // without asking about unsaved changes.
    m_shownRecord = collectRecord();
}

void TfrmPatientCard::CmdNewClick()
{
    // The list comes from m_globals, so when it is set m_globals is set too, and enterNewPatient
    // may use it unchecked.
    if (!m_patients)
        return;
    enterNewPatient();
}

// The counterpart of showRecord. A field added to one must be added to the other, or its edits are
// neither noticed nor saved. The age is left out because it is derived from the birthday.
PatientRecord TfrmPatientCard::collectRecord() const
{
    PatientRecord r;
    r.patId = txtPatID->text();
    r.patNo = TxtPatNo->text();
    r.editNo = txtEditNo->text();
    r.firstName = txtFirstName->text();
    r.lastName = txtLastName->text();
    r.fatherName = txtFatherName->text();
    r.matherName = txtMatherName->text();
    r.grandFather = txtGrandFather->text();
    r.mainId = txtMainID->text();
    r.sex = CmbSex->currentText();
    r.phone = txtPhone->text();
    r.work = txtWork->text();
    r.fax = txtFax->text();
    r.address = txtAddress->text();
    r.sub2 = cmbSub2->currentText();
    r.pasNo = txtPasNo->text();
    r.country = cmbCountry->currentText();
    r.patKind = cmbPatKind->currentText();
    r.trDr = cmbTrDr->currentText();
    r.firstDr = cmbFirstDR->currentText();
    r.notes = txtNotes->toPlainText();
    r.picFileName = txtPicFileName->text();
    r.birthDay = dateOf(CmbBirthDay);
    r.firstVisit = dateOf(cmbFirstVisit);
    r.lastVisit = dateOf(cmbLastVisit);
    r.endEdit = ChkEndEdit->isChecked();
    return r;
}

void TfrmPatientCard::CmdSaveClick()
{
    const QString question = QStringLiteral(" هل تريد حفظ بيانات المريض الحالي ...") + QLatin1Char('\n')
        + txtFirstName->text() + QLatin1Char(' ') + txtLastName->text();
    if (Prompter::instance().question(this, question) != Prompter::Answer::Yes)
        return;
    SaveRecord(0);
}

void TfrmPatientCard::SaveRecord(int)
{
    if (!m_globals || !m_patients)
        return;
    bool saved = false;
    // Re-reading the list below moves its current row. Without the flag, those moves would refill
    // the boxes while the save is still under way, and the edits would be gone if a later step
    // failed.
    m_reading = true;
    try {
        const PatientStore::SaveResult result = PatientStore(*m_globals->FDMyCN).save(collectRecord(), m_offeredPatNo);
        saved = result.saved;
        if (result.inserted) {
            m_patients->close();
            // A search may have narrowed the list to rows without the new patient, so the full
            // list is read before looking for him.
            m_patients->setSql(QString::fromLatin1(allPatientsSql));
            m_patients->clearParams();
            m_patients->open();
            // The new patient by his own id: the highest id may be another workstation's.
            if (!m_patients->locate(QStringLiteral("PatID"), result.patId))
                m_patients->last();
        } else if (result.saved) {
            // An existing patient needs no new query; the list keeps its search and only reads the
            // rows again.
            m_patients->refresh();
        }
    } catch (const DbError& error) {
        // Lowered before the message, because a message box runs its own event loop and row
        // changes arriving then must be handled normally.
        m_reading = false;
        Prompter::instance().error(this, error.message());
        // Leaves both the boxes and m_shownRecord alone, so the edits stay on screen and still
        // count as unsaved.
        return;
    } catch (const std::exception& error) {
        m_reading = false;
        Prompter::instance().error(this, QString::fromUtf8(error.what()));
        return;
    }
    m_reading = false;
    // The row changes during the save were ignored, so the title and the boxes are brought up to
    // date here. A save that stored nothing leaves the boxes as they are.
    if (saved) {
        updateCaption();
        ReadRecord(0);
    }
}

void TfrmPatientCard::CmdDeleteClick()
{
    const QString question = QStringLiteral(" Delete Patient Card Will Delete All Patients Works ...") + QLatin1Char('\n')
        + txtFirstName->text() + QLatin1Char(' ') + txtLastName->text();
    if (Prompter::instance().confirmDestructive(this, question) != Prompter::Answer::Yes)
        return;
    const qint64 patId = patIdBox();
    // For a patient not stored yet there is nothing to delete, and the card is left as it is.
    if (patId < 1 || !m_globals)
        return;
    try {
        PatientStore(*m_globals->FDMyCN).deletePatient(patId);
    } catch (const DbError& error) {
        // Nothing was deleted: say so instead of showing an empty file as if it had gone.
        Prompter::instance().error(this, error.message());
        return;
    }
    // Keeps the card from loading the patient the list lands on while it is re-read; the handler
    // would otherwise fill the boxes with that row.
    m_reading = true;
    runGuarded([this] {
        m_patients->refresh();
        m_patients->last();
    });
    m_reading = false;
    // The card ends on an empty new file, not on a neighbouring patient who could be taken for the
    // deleted one.
    enterNewPatient();
}

void TfrmPatientCard::CmdDentalClick()
{
    const QString question = QStringLiteral("Correct Dental Chart .... ") + QLatin1Char('\n') + txtFirstName->text()
        + QLatin1Char(' ') + txtLastName->text();
    if (Prompter::instance().question(this, question) != Prompter::Answer::Yes)
        return;
    const qint64 patId = patIdBox();
    // Does nothing for a patient without a stored id, even after a Yes.
    if (patId < 1 || !m_globals)
        return;
    try {
        PatientStore(*m_globals->FDMyCN).deleteToothState(patId);
    } catch (const DbError& error) {
        Prompter::instance().error(this, error.message());
    }
}

// Age ----------------------------------------------------------------------------------------

void TfrmPatientCard::txtAgeKeyDown()
{
    QString error;
    const std::optional<int> age = PatientAge::parse(txtAge->text(), &error);
    if (!age) {
        Prompter::instance().error(this, error);
        return;
    }
    const QDate birthday = PatientAge::birthdayFor(*age, QDate::currentDate());
    // A birthday on or before the blank day could not be shown, because the date box treats that
    // day as empty. An age of 200, for example, would lead to a birthday in the 1800s and is
    // refused.
    if (!birthday.isValid() || birthday <= emptyDay) {
        Prompter::instance().error(this, ConversionErrors::notAnInteger(txtAge->text()));
        return;
    }
    // Keeps the age as the user typed it: without the flag the new date would write its own result
    // into the age box.
    m_reading = true;
    CmbBirthDay->setDate(birthday);
    m_reading = false;
}

void TfrmPatientCard::CmbBirthDayChange()
{
    showAgeFor(CmbBirthDay);
}

// Search -------------------------------------------------------------------------------------

void TfrmPatientCard::Srch()
{
    if (!m_patients)
        return;
    QList<PatientSearch::Condition> conditions;
    for (int i = 0; i < 4; ++i)
        conditions.append({CmbLabel[i]->currentText(), txtSrch[i]->text()});
    // The search replaces the rows of the shared list itself, so the card follows whichever
    // patient becomes current. An error is logged and not shown.
    runGuarded([this, &conditions] { PatientSearch::run(*m_patients, conditions); });
}

void TfrmPatientCard::openGridFilter()
{
    // The grid's parent is the search page, which is how the page is reached without a member of
    // its own.
    m_tabs->setCurrentWidget(cxGrid1->parentWidget());
    m_findPanel->setFilterRowVisible(true);
    const QStringList shown = cxGrid1->visibleFields();
    // The focus goes to the first column shown. With no column shown, or no box for it, the focus
    // is left where it is.
    if (QLineEdit* first = shown.isEmpty() ? nullptr : m_findPanel->filterBox(shown.constFirst()))
        first->setFocus();
}

void TfrmPatientCard::cxGrid1DBTableView1CellDblClick()
{
    // The setting decides where a double click leads: any value but 0 opens the treatment screen,
    // and 0 turns to the record tab.
    if (G().GShowDent != 0)
        CmdTreatmentClick();
    else
        m_tabs->setCurrentWidget(m_recordPage);
}

// Layout, closing ----------------------------------------------------------------------------

void TfrmPatientCard::Button5Click()
{
    closeFile();
}

void TfrmPatientCard::CmdSaveGrdClick()
{
    QString error;
    // Has to use the same form number and file name as the restore in formCreate, or the layout is
    // not found at the next start.
    if (!LayoutStore(programFolder()).saveScreen(this, QString::number(formId), LayoutStore::screenFileName(formId), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmPatientCard::cmdGrdSetupClick()
{
    runGuarded([this] { cxGrid1->customizeColumns(); });
}

// Openers ------------------------------------------------------------------------------------

void TfrmPatientCard::openScreen(const QString& className, bool withCheck, bool newRecord)
{
    // Each of these screens writes rows for the patient: not for one that is not stored yet.
    if (patIdBox() < 1)
        return;
    // Every error of an opening ends it silently.
    try {
        OpenOptions options;
        options.newRecord = newRecord;
        options.parent = this;
        // The two calls differ only in whether the opener makes its check first; the appointment
        // button is the one that skips it.
        if (withCheck)
            ScreenOpener::instance().open(className, options);
        else
            ScreenOpener::instance().openWithoutCheck(className, options);
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "screen not opened:" << error.what();
    } catch (...) {
        // Also stops exceptions not derived from std::exception, which the handler above would let
        // through.
        qCInfo(lcPatients) << "screen not opened";
    }
}

void TfrmPatientCard::CmdTreatmentClick()
{
    openScreen(QStringLiteral("TfrmDent"), true, false);
}

void TfrmPatientCard::CmdAccountsClick()
{
    openScreen(QStringLiteral("TfrmPatAcc"), true, false);
}

void TfrmPatientCard::CmdAddPaymentsClick()
{
    openScreen(QStringLiteral("TfrmAddPayment"), true, true);
    // Runs as soon as the opening returns. Payments stored later appear when the card is next
    // shown, since FormShow refreshes the balance as well.
    if (FDQueryBal)
        runGuarded([this] { FDQueryBal->refresh(); });
}

void TfrmPatientCard::CmdAddNoteClick()
{
    openScreen(QStringLiteral("TfrmAddNote"), true, true);
}

void TfrmPatientCard::CmdHelthClick()
{
    openScreen(QStringLiteral("TfrmHelth"), true, true);
}

void TfrmPatientCard::CmdAppClick()
{
    openScreen(QStringLiteral("TfrmAddApp"), false, true);
}
