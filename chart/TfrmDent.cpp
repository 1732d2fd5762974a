/*
 * Runs the dental chart of one patient: the drawing of the teeth, the treatment rows behind it and
 * the boxes that edit them. FormShow takes the patient into m_patient and the shared ChartSession,
 * then fills the grid, loads the template drawing and draws the stored treatments on it. A menu
 * choice places shapes on the selected teeth and stores a row; a click on a placed shape loads
 * that row into the boxes, to be saved, deleted or sent to the laboratory. A placed shape's Tag
 * holds its row's ID, which ties drawing and table together.
 */
#include "chart/TfrmDent.h"

#include "chart/ChartLog.h"
#include "chart/ChartSession.h"
#include "chart/drawingfile/DrawingFile.h"
#include "chart/rules/ChartRules.h"
#include "chart/rules/TreatmentDrawing.h"
#include "data/LoginValues.h"
#include "data/RecordDialog.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "platform/canvas/TMyCAD.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/dialogs/ReadableColour.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutStore.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportEngine.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Both layers are looked up by name in the template drawing: placed treatments go onto Treat, and
// Edit is kept hidden by FormResize and DentalCharts.
const QString kTreatLayer = QStringLiteral("Treat");
const QString kEditLayer = QStringLiteral("Edit");
// Shapes of the drawing that serve as switches. A left click flips their Tag between 0 and 1, and
// treatments with code a0 read them through surfaceMask. That Tag is no treatment ID, so the mouse
// handlers test for these names before using a Tag as one.
const QStringList kSurfaceSelectors{"am", "au", "ad", "ar", "al"};

// name becomes the button's object name, caption is UTF-8 text for u(), and code travels in the
// menuCode property to FillMenus, which looks up the items to list. A new menu needs only a new
// row in the table.
struct MenuButton
{
    const char* name;
    const char* caption;
    const char* code;
};
// The menu buttons at the bottom of the chart, with the menu code each one lists.
const MenuButton kMenuButtons[] = {
    {"CmdA", "حشوات", "a0"},  {"CmdC", "تيجان", "c0"},   {"CmdB", "جسور", "b0"},
    {"CmdE", "جزئية", "e0"},  {"CmdD", "أجهزة", "d0"},   {"CmdF", "لبية", "f0"},
    {"CmdX", "خلع", "x0"},    {"CmdM", "لثة", "s0"},     {"CmdI", "جراحية", "i0"},
    {"CmdP", "وقائية", "p0"}, {"CmdJ", "اطفال", "j0"},   {"CmdS", "تقويم", "m0"},
    {"CmdH", "اوتاد", "h0"},  {"CmdV", "زرعات", "v0"},   {"CmdR", "تشخيص", "r0"},
    {"CmdN", "الصيغة", "n0"}, {"RzMenuButton2", "أخرى", "l0"}, {"RzMenuButton1", "الصور", "y0"},
};

// The position is the status number: entry 2 belongs to OptClr2, takes statusColour(2) and makes
// checkedStatus return 2, the value stored with a treatment and filtered on. Reordering the
// captions would relabel treatments already saved.
const char* const kStatusCaptions[] = {"عملي", "غيري", "مستقبلا", "قديمة", "2", "3"};

bool isSurfaceSelector(const TMyShape& shape)
{
    return kSurfaceSelectors.contains(shape.Name);
}

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString patientGoneMessage(const QString& name)
{
    return QString::fromUtf8("المريض \"%1\" لم يعد موجوداً في قاعدة البيانات (حُذف). لم يُحفظ شيء.").arg(name);
}

QString noToothMessage()
{
    return QString::fromUtf8("لم تُرسم المعالجة على أي سن، فلم يُحفظ شيء. اختر سناً أو أكثر من أسنان المخطط ثم اختر المعالجة.");
}

// A tooth-state command of the formula menu that changed no tooth.
QString noToothStateMessage(bool milkToothChosen)
{
    QString text = QString::fromUtf8("لا ينطبق هذا الأمر على أي من الأسنان المحددة، فلم يتغير شيء.");
    if (milkToothChosen)
        text += QLatin1Char('\n')
            + QString::fromUtf8("السن المحدد سن لبني: انقره مرة ثانية لتحديد السن الدائم تحته، ثم اختر الأمر.");
    else
        text += QLatin1Char('\n') + QString::fromUtf8("اختر سناً أو أكثر من أسنان المخطط ثم اختر الأمر.");
    return text;
}

// The pictures of the teeth, permanent and milk; a milk tooth lies over its permanent tooth.
bool isToothPicture(const TMyShape& shape)
{
    // Name and Tag must agree: D36 with Tag 36 is a tooth, D36 with Tag 35 is not, and neither is
    // D036, because the text after the D is compared with the plain number.
    return shape.Name.startsWith(QLatin1Char('D')) && shape.Tag >= 11 && shape.Tag <= 85
        && shape.Name.mid(1) == QString::number(shape.Tag);
}

QString treatmentGoneMessage()
{
    return QString::fromUtf8("لم تعد هذه المعالجة موجودة في قاعدة البيانات (حُذفت)، فلم يُحفظ شيء.");
}

QString badPriceMessage(const QString& typed)
{
    return QString::fromUtf8("السعر \"%1\" ليس رقماً. اكتب السعر بالأرقام؛ لم يُحفظ شيء.").arg(typed);
}

QString templateMessage(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QString::fromUtf8("ملف مخطط الأسنان غير موجود: %1\nتظهر المعالجات في الجدول دون رسم الأسنان.").arg(QDir::toNativeSeparators(path));
    return QString::fromUtf8("تعذرت قراءة ملف مخطط الأسنان (الملف تالف أو ليس ملف رسم): %1\nتظهر المعالجات في الجدول دون رسم الأسنان.")
        .arg(QDir::toNativeSeparators(path));
}

QColor colourOf(qint32 bgr)
{
    // The number holds red in its lowest byte, the reverse of QRgb's order: 0xFF8000 splits into
    // red 0x00, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(8);
    return c;
}

// Runs a handler so that no exception leaves it; gives false when one was caught.
template <class F>
bool guarded(F&& f)
{
    // The user sees nothing of a failure caught here, it goes to the log, so steps that must be
    // reported catch DbError inside f. True means that f returned normally, which includes an
    // early return that did no work.
    try {
        f();
        return true;
    } catch (const std::exception& error) {
        qCInfo(lcChart) << "chart step failed:" << error.what();
    }
    return false;
}

} // namespace

TfrmDent::TfrmDent(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmDent"));
    setWindowTitle(u("المعالجات"));
    setProperty("FormID", FormID);
    // Without a data module there is no connection: the screen is still built, and handlers such
    // as PopUpClick and CmdSaveClick return early on a null m_db. buildScreen has to run before
    // FormCreate, which fills and rearranges its widgets.
    m_db = m_globals ? m_globals->FDMyCN : nullptr;
    buildScreen();
    FormCreate();
}

TfrmDent::~TfrmDent()
{
    G().GCreatingPatientCard = false;
}

QString TfrmDent::templatePath()
{
    // The same folder rule as in chartFolder, so the drawing is looked for beside Main.ini and the
    // layout files; the two have to change together.
    const QString folder = G().GExePath.isEmpty() ? programFolder() : G().GExePath;
    return QDir(folder).filePath(QStringLiteral("Data.idx"));
}

QString TfrmDent::chartFolder() const
{
    return G().GExePath.isEmpty() ? programFolder() : G().GExePath;
}

void TfrmDent::buildScreen()
{
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    lcMain = new QWidget(this);
    lcMain->setObjectName(QStringLiteral("lcMain"));
    outer->addWidget(lcMain);
    auto* main = new QVBoxLayout(lcMain);
    main->setContentsMargins(4, 4, 4, 4);

    // The canvas stands in a scrolled area: zoomed beyond the view, the chart scrolls.
    m_canvasArea = new QScrollArea(lcMain);
    m_canvasArea->setObjectName(QStringLiteral("scrMyCAD1"));
    m_canvasArea->setLayoutDirection(Qt::LeftToRight); // the chart is drawn left-to-right
    // A resizable canvas is stretched to the view, and scroll bars come only when its minimum
    // size, set by applyZoom, exceeds the view.
    m_canvasArea->setWidgetResizable(true);
    m_canvasArea->setMinimumHeight(200);
    m_canvasArea->setBackgroundRole(QPalette::Base);
    MyCAD1 = new TMyCAD;
    MyCAD1->setObjectName(QStringLiteral("MyCAD1"));
    MyCAD1->setFileLoader([](const QString& path, TDrawing& into) { return DrawingFile::LoadFromFile(into, path); });
    // A click takes the tooth the chart shows there; a second click the tooth beneath it.
    MyCAD1->setStackedClickFilter(isToothPicture);
    // The canvas fills the view, and is never smaller than the drawing at its zoom (applyZoom).
    MyCAD1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_canvasArea->setWidget(MyCAD1);
    main->addWidget(m_canvasArea, 3);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setLayoutDirection(Qt::RightToLeft);
    PopupMenu1->setToolTipsVisible(true);

    auto* menus = new QHBoxLayout;
    for (const MenuButton& mb : kMenuButtons) {
        auto* b = new QToolButton(lcMain);
        b->setObjectName(QString::fromLatin1(mb.name));
        b->setText(u(mb.caption));
        b->setProperty("menuCode", QString::fromLatin1(mb.code));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setArrowType(Qt::NoArrow);
        // The menu is refilled at each press, so it follows the price list in force at that
        // moment. The code is read back from the button's property, which lets one handler serve
        // all the buttons.
        connect(b, &QToolButton::clicked, this, [this, b] {
            FillMenus(b->property("menuCode").toString());
            PopupMenu1->popup(b->mapToGlobal(QPoint(0, b->height())));
        });
        m_menuButtons << b;
        menus->addWidget(b);
    }
    menus->addStretch();
    main->addLayout(menus);
    // Connected to the menu, not to its actions, because FillMenus throws the actions away and
    // makes new ones each time.
    connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* a) { PopUpClick(a); });

    auto* statusRow = new QHBoxLayout;
    for (int s = 0; s < 6; ++s) {
        auto* r = new QRadioButton(u(kStatusCaptions[s]), lcMain);
        r->setObjectName(QStringLiteral("OptClr%1").arg(s));
        ReadableColour::keepText(r, colourOf(ChartRules::statusColour(s)));
        // Radio buttons with the same parent exclude one another, so one status is chosen from the
        // start, number 0.
        r->setChecked(s == 0);
        m_statusButtons << r;
        statusRow->addWidget(r);
    }
    ChkShift = new QCheckBox(u("من الى"), lcMain);
    ChkShift->setObjectName(QStringLiteral("ChkShift"));
    statusRow->addWidget(ChkShift);
    lblFirstDent = new QLabel(QStringLiteral("0"), lcMain);
    lblFirstDent->setObjectName(QStringLiteral("lblFirstDent"));
    lblLastDent = new QLabel(QStringLiteral("0"), lcMain);
    lblLastDent->setObjectName(QStringLiteral("lblLastDent"));
    for (QLabel* l : {lblFirstDent, lblLastDent})
        l->setMinimumWidth(24);
    statusRow->addWidget(lblFirstDent);
    statusRow->addWidget(lblLastDent);
    statusRow->addSpacing(20);
    auto* zoomLabel = new QLabel(u("نسبة التكبير"), lcMain);
    statusRow->addWidget(zoomLabel);
    zoom = new QSlider(Qt::Horizontal, lcMain);
    zoom->setObjectName(QStringLiteral("zoom"));
    zoom->setRange(1, 200);
    zoom->setValue(12);
    zoom->setMaximumWidth(160);
    // Larger to the right, as the chart itself reads, whatever the screen's direction; the bar
    // shows the chart's zoom in hundredths.
    zoom->setLayoutDirection(Qt::LeftToRight);
    zoom->setToolTip(u("نسبة التكبير: اسحب يميناً للتكبير"));
    // The slider counts in hundredths: 12 is a zoom of 0.12, and the range runs from 0.01 to 2.00.
    // It is connected after its first value is set, so that value does not call applyZoom.
    connect(zoom, &QSlider::valueChanged, this, [this](int v) { applyZoom(v / 100.0); });
    statusRow->addWidget(zoom);
    statusRow->addStretch();
    Label1 = new QLabel(QStringLiteral("0"), lcMain);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("0"), lcMain);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("0"), lcMain);
    Label3->setObjectName(QStringLiteral("Label3"));
    for (QLabel* l : {Label1, Label2, Label3})
        l->setMinimumWidth(60);
    statusRow->addWidget(Label1);
    statusRow->addWidget(Label2);
    statusRow->addWidget(Label3);
    main->addLayout(statusRow);

    auto* edits = new QHBoxLayout;
    auto addLabelled = [&](const QString& caption, QWidget* w) {
        if (!caption.isEmpty())
            edits->addWidget(new QLabel(caption, lcMain));
        edits->addWidget(w);
    };
    CmbDate = new QDateEdit(QDate::currentDate(), lcMain);
    CmbDate->setObjectName(QStringLiteral("CmbDate"));
    setUpDateBox(CmbDate, false);
    // selectTreatment does not load the treatment's own date into this box, so the shown date
    // alone cannot tell whether a new one is wanted. This flag does: it reaches saveEdits as
    // dateChanged.
    connect(CmbDate, &QDateEdit::userDateChanged, this, [this] { m_dateTouched = true; });
    addLabelled(u("التاريخ"), CmbDate);
    CmbPlan = comboBox(lcMain, "CmbPlan");
    addLabelled(u("الطبيب"), CmbPlan);
    CmbMain = comboBox(lcMain, "CmbMain");
    addLabelled(u("المعالجة"), CmbMain);
    connect(CmbMain, &QComboBox::currentTextChanged, this, [this] { guarded([this] { fillSub1List(); }); });
    CmbSub1 = comboBox(lcMain, "CmbSub1");
    addLabelled({}, CmbSub1);
    CmbMat = comboBox(lcMain, "CmbMat");
    addLabelled(u("اللون"), CmbMat);
    CmbPrice = comboBox(lcMain, "CmbPrice");
    addLabelled(u("السعر"), CmbPrice);
    CmbNote = comboBox(lcMain, "CmbNote");
    CmbNote->setMinimumContentsLength(16);
    addLabelled(u("ملاحظات"), CmbNote);
    edits->addStretch();
    main->addLayout(edits);
    m_typed = RecordDialogBoxes(QList<QWidget*>{CmbDate, CmbPlan, CmbMain, CmbSub1, CmbMat, CmbPrice, CmbNote});

    auto* commands = new QHBoxLayout;
    auto addCommand = [&](QPushButton* b, void (TfrmDent::*handler)()) {
        connect(b, &QPushButton::clicked, this, handler);
        commands->addWidget(b);
    };
    addCommand(button(lcMain, "CmdRefreshAll", QStringLiteral("Refresh All")), &TfrmDent::CmdRefreshAllClick);
    addCommand(button(lcMain, "CmdRefreshFillter", QStringLiteral("Refresh One")), &TfrmDent::CmdRefreshFillterClick);
    CmdSave = button(lcMain, "CmdSave", u("حفظ"));
    addCommand(CmdSave, &TfrmDent::CmdSaveClick);
    addCommand(button(lcMain, "cmdDelete", u("حذف")), &TfrmDent::cmdDeleteClick);
    addCommand(button(lcMain, "CmdLab", u("المخبر")), &TfrmDent::CmdLabClick);
    addCommand(button(lcMain, "CmdPrint", u("طباعة")), &TfrmDent::CmdPrintClick);
    addCommand(button(lcMain, "CmdDesign", u("تصميم")), &TfrmDent::CmdDesignClick);
    addCommand(button(lcMain, "cmdGrdSetup", QStringLiteral("..."), u("اعداد شكل الجدول")), &TfrmDent::cmdGrdSetupClick);
    addCommand(button(lcMain, "CmdSaveGrd", QStringLiteral("="), u("حفظ اعداد الجدول")), &TfrmDent::CmdSaveGrdClick);
    addCommand(button(lcMain, "CmdSetting", u("الاعدادات")), &TfrmDent::CmdSettingClick);
    addCommand(button(lcMain, "CmdAccounts", u("الحساب")), &TfrmDent::CmdAccountsClick);
    addCommand(button(lcMain, "CmdAddPayments", u(" دفعة")), &TfrmDent::CmdAddPaymentsClick);
    addCommand(button(lcMain, "CmdClose", u("اغلاق")), &TfrmDent::CmdCloseClick);
    commands->addStretch();
    main->addLayout(commands);

    cxGrid2 = new DataGrid(lcMain);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // At least four treatment rows under the header, above the totals and the scroll bar; the
    // canvas takes the rest, so a 768 px screen shows the teeth and the rows together.
    const int rowHeight = cxGrid2->verticalHeader()->defaultSectionSize();
    cxGrid2->setMinimumHeight(rowHeight * 6 + cxGrid2->horizontalScrollBar()->sizeHint().height());
    main->addWidget(cxGrid2, 1);
    m_navigator = new GridNavigator(lcMain);
    m_navigator->setObjectName(QStringLiteral("cxGridNavigator"));
    m_navigator->setGrid(cxGrid2);
    m_navigator->setButtons(GridNavigator::Moves | GridNavigator::Delete | GridNavigator::Post
                            | GridNavigator::Cancel | GridNavigator::Refresh);
    // The navigator's own delete is replaced, so that deleting from the grid asks first, removes
    // the row through ChartStore and redraws the chart. It passes false because the shape selected
    // on the drawing may belong to another treatment than the focused row.
    m_navigator->setHandler(GridNavigator::Delete, [this] {
        guarded([this] {
            if (!FDQueryEdit1 || FDQueryEdit1->isEmpty())
                return;
            deleteTreatment(FDQueryEdit1->asInt(QStringLiteral("ID")), false);
        });
    });
    main->addWidget(m_navigator);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setVisible(false);

    FDQueryEdit1 = new Dataset(m_db, QStringLiteral("FDQueryEdit1"), this);
    FDQueryEdit1->setSql(QStringLiteral("Select * From Edit Where PatID =:PatID"));
    FDQueryEdit1->setUpdateTable(QStringLiteral("Edit"), QStringLiteral("ID"));
    connect(FDQueryEdit1, &Dataset::errorOccurred, this,
            [this](const QString& message) { Prompter::instance().error(this, message); });
    // A price, count or discount edited in the grid: the total follows in the same write, and the
    // balances after it.
    connect(FDQueryEdit1, &AbstractDataset::valueChanged, this,
            [this](int row, const QString& field) { followGridTotal(row, field); });
    // Balances are read from the database, so they are shown after the row has been posted, not at
    // each change of a cell.
    connect(FDQueryEdit1, &Dataset::rowPosted, this, [this] { guarded([this] { showBalances(); }); });
    // A second reading of the same table, apart from the grid's: it leaves out rows without a
    // date, can be narrowed to one status or one treatment, and is the one the report prints.
    // Filters set on it do not touch the rows in the grid.
    FDQueryEdit = new Dataset(m_db, QStringLiteral("FDQueryEdit"), this);
    FDQueryEdit->setSql(QStringLiteral("Select * From Edit Where PatID =:PatID And Not Date IS NULL"));

    cxGrid2->setColumns({
        // Widths that keep every column, the totals last, inside a 1280 px window.
        GridColumn(QStringLiteral("Date"), u("التاريخ"), 80),
        GridColumn(QStringLiteral("Main"), u("المعالجة"), 110),
        GridColumn(QStringLiteral("Sub1"), u("المادة"), 100),
        GridColumn(QStringLiteral("DentName"), u("رقم السن"), 90),
        GridColumn(QStringLiteral("FirstDentName"), u("اول سن"), 55),
        GridColumn(QStringLiteral("LastDentName"), u("آخر سن"), 55),
        GridColumn(QStringLiteral("Note"), u("ملاحظات"), 160),
        GridColumn(QStringLiteral("Plan"), u("الطبيب"), 90),
        GridColumn(QStringLiteral("QurtOfCircle"), u("الجهة"), 55),
        GridColumn(QStringLiteral("ClrNDX"), u("عمل"), 45),
        GridColumn(QStringLiteral("Price"), u("سعر المعالجة"), 90),
        GridColumn(QStringLiteral("DentCount"), u("العدد"), 50),
        GridColumn(QStringLiteral("Del"), u("الحسم"), 70),
        GridColumn(QStringLiteral("TotalPrice"), u("السعر الاجمالي"), 100),
    });
    for (const char* f : {"Price", "DentCount", "Del", "TotalPrice"})
        cxGrid2->setFooterSum(QString::fromLatin1(f), true);
    cxGrid2->setDataset(FDQueryEdit1);

    connect(MyCAD1, &TMyCAD::mouseUp, this, &TfrmDent::MyCAD1MouseUp);
    connect(MyCAD1, &TMyCAD::shapeResizeFinished, this, &TfrmDent::MyCAD1ShapeMouseResizeFinished);
}

void TfrmDent::followGridTotal(int row, const QString& field)
{
    // Only the user's own edit of the row: not a cancelled one coming back, nor this rule's writes.
    const std::optional<ChartRules::PriceField> edited = ChartRules::priceFieldOf(field);
    // Writing the results back fires valueChanged again; m_followingTotal stops that inner call. A
    // field that priceFieldOf does not know has no bearing on the total and is passed over.
    if (!edited || m_followingTotal || !FDQueryEdit1->isModified())
        return;
    // Text that is no number gives no total (the dataset reports the cell itself).
    const QVariant typed = FDQueryEdit1->value(row, field);
    if (typed.metaType().id() == QMetaType::QString && !typed.toString().trimmed().isEmpty()
        && !DisplayFormats::parseNumber(typed.toString()))
        return;
    m_followingTotal = true;
    try {
        const auto cell = [&](const char* name) { return FDQueryEdit1->value(row, QString::fromLatin1(name)); };
        ChartRules::TreatmentPrice p{cell("Price"), cell("DentCount"), cell("Del"), cell("TotalPrice"),
                                     cell("TotalUnits"), cell("verNo"), cell("Units")};
        ChartRules::followTotal(p, *edited);
        const std::pair<const char*, QVariant> results[] = {{"Price", p.price},          {"DentCount", p.dentCount},
                                                            {"Del", p.del},              {"TotalPrice", p.totalPrice},
                                                            {"TotalUnits", p.totalUnits}};
        for (const auto& [name, value] : results) {
            const QString column = QString::fromLatin1(name);
            const QVariant stored = FDQueryEdit1->value(row, column);
            // Cells are written only when needed: null, a different number, or a number still held
            // as text. A price held as the string "150" compares equal to 150 but is replaced all
            // the same, so the cell ends up with a number.
            if (stored.isNull() || stored.toDouble() != value.toDouble() || stored.metaType().id() == QMetaType::QString)
                FDQueryEdit1->setValue(row, column, value);
        }
    } catch (const std::exception& error) {
        // the edit itself is posted and reported by the dataset
        qCInfo(lcChart) << "prices not written into the row:" << error.what();
    }
    // Reached after a caught exception as well, so a failed calculation cannot leave later edits
    // ignored.
    m_followingTotal = false;
}

void TfrmDent::FormCreate()
{
    // Nothing is written here: the opener checks the rights only after the screen is created.
    CmbDate->setDate(QDate::currentDate());
    {
        // The grid's columns (2001.lt1) and the screen's layout (2001.lt2); a corrupt file is shown
        // and the screen keeps its built-in arrangement.
        const LayoutStore store(chartFolder());
        QString error;
        if (!store.restoreGrid(*cxGrid2, LayoutStore::gridFileName(FormID), &error))
            Prompter::instance().error(this, error);
        error.clear();
        if (!store.restoreScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
            Prompter::instance().error(this, error);
    }
    guarded([this] {
        IniFile ini(QDir(chartFolder()).filePath(QStringLiteral("Main.ini")));
        // Reads Color0 to Color75 and skips empty ones, so gaps in the numbering do no harm.
        for (int k = 0; k < 76; ++k) {
            const QString colour = ini.readString(QStringLiteral("Color"), QStringLiteral("Color%1").arg(k));
            if (!colour.isEmpty())
                CmbMat->addItem(colour);
        }
    });
    if (!m_db)
        return;
    guarded([this] {
        // Filling an empty combo box selects its first entry, hence the -1 afterwards: no
        // treatment is preset. The lists are guarded one by one, so a failed query here still lets
        // the other box be filled.
        CmbMain->addItems(ChartData::pickList(*m_db, QStringLiteral("Select Main From MainEdit Group By Main")));
        CmbMain->setCurrentIndex(-1);
    });
    guarded([this] {
        CmbPlan->addItems(ChartData::pickList(*m_db, QStringLiteral("Select Plan From Edit Group By Plan")));
        CmbPlan->setCurrentIndex(-1);
    });
}

void TfrmDent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes back when a hidden window is shown again, for instance after a change of
    // tab. Running FormShow then would take whichever patient is current by that time and reset
    // the selection.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmDent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmDent::closeEvent(QCloseEvent* event)
{
    // The treatment grid writes its rows as they are edited: a cell being typed in goes now, also
    // when another screen takes the chart's tab.
    if (cxGrid2->isEditing())
        cxGrid2->commitEditor();
    // Text typed in the treatment boxes and not saved is asked about first, as a record dialog
    // asks: Yes saves it through "حفظ" (a save that fails keeps the chart open), No drops it,
    // Cancel keeps the chart, and its tab, open.
    switch (m_typed.askBeforeClosing(this, CmdSave)) {
    case RecordDialogBoxes::Outcome::Stay:
        // An ignored event makes close() return false, which CmdCloseClick relies on, and the
        // function leaves before the shared flag is reset.
        event->ignore();
        return;
    case RecordDialogBoxes::Outcome::Dropped:
        m_typed.markShown(); // the chart goes without it: not asked again
        break;
    case RecordDialogBoxes::Outcome::NothingTyped:
    case RecordDialogBoxes::Outcome::Saved:
        break;
    }
    G().GCreatingPatientCard = false;
    QWidget::closeEvent(event);
}

double TfrmDent::fittedZoom() const
{
    // The window height / 600, reduced when the chart would be wider than its view: the whole
    // width shows, with tooth numbers large enough to read; the lower arch may lie below the view,
    // which then scrolls.
    double z = height() / 600.0;
    const TDrawing& d = MyCAD1->drawing();
    // The scroll bar's thickness is always taken off, so the chart still fits when the vertical
    // bar appears. Example: a window 900 high gives 1.5; with room for 1000 and a drawing 1600
    // wide the limit is 0.625, and the smaller value wins.
    const int room = m_canvasArea->width() - 2 * m_canvasArea->frameWidth()
        - m_canvasArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_canvasArea);
    // A view with 50 pixels or less to spare, such as one not yet laid out, or a drawing without
    // width keeps the value from the height; this also avoids a division by zero.
    if (room > 50 && d.Width > 0)
        z = std::min(z, room / double(d.Width));
    return z;
}

void TfrmDent::applyZoom(double factor)
{
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0))
        return;
    MyCAD1->setZoom(factor);
    const TDrawing& d = MyCAD1->drawing();
    MyCAD1->setMinimumSize(int(std::ceil(d.Width * factor)), int(std::ceil(d.Height * factor)));
    // Without the blocker setValue would call back into this function with the rounded figure: a
    // factor of 0.625 shows as 63 and would be applied again as 0.63. A factor above 2 leaves the
    // slider at its end, 200, while the canvas keeps the true zoom.
    const QSignalBlocker quiet(zoom);
    zoom->setValue(std::clamp(int(std::lround(factor * 100)), zoom->minimum(), zoom->maximum()));
    MyCAD1->update();
}

void TfrmDent::FormResize()
{
    // Every resize goes back to the fitted zoom, so one set with the slider lasts until the window
    // changes size.
    if (height() > 0)
        applyZoom(fittedZoom());
    MyCAD1->InVisibleLayerByName(kEditLayer);
    MyCAD1->GridShow = false;
    MyCAD1->update();
}

void TfrmDent::FormShow()
{
    ChartSession& session = ChartSession::instance();
    guarded([&] {
        if (!m_db || !m_globals || !m_globals->FDQueryPatients)
            return;
        Dataset* patients = m_globals->FDQueryPatients;
        if (!patients->isOpen())
            patients->open();
        if (patients->isEmpty())
            return;
        // The patient is copied out of the shared dataset once; when that dataset moves to another
        // row, this chart stays with the one it opened for. The steps below depend on m_patient
        // being set.
        m_patient = ChartData::patientOf(*patients);
        session.ChartPatID = m_patient.patId;
        session.ChartPatNo = m_patient.patNo;
        session.ChartPatName = m_patient.name();
        session.SelectedTreatID = 0;
        session.teethClickedInThisChart = 0;
        G().GPriceList = ChartData::priceListOf(patients->value(QStringLiteral("Sub2")));
        setWindowTitle(QStringLiteral("Dental Chart :") + m_patient.firstName + QLatin1Char(' ') + m_patient.lastName);

        try {
            TfrmGlobals::stampPatientDate(*m_db, m_patient.patId);
        } catch (const DbError& e) {
            Prompter::instance().error(this, e.message());
        }
        m_statusFilter.reset();
        G().GCreatingPatientCard = false;
        FormResize();
        refreshGrid(); // the grid first: it lists the rows even when the chart cannot be drawn
        guarded([this] { DentalCharts(); });
        RedrawTreat();
    });
    MyCAD1->update();
}

void TfrmDent::DentalCharts()
{
    if (!m_db || m_patient.patId == 0)
        return;
    const QString path = templatePath();
    bool loaded = false;
    try {
        loaded = MyCAD1->LoadFromFile(path);
    } catch (const std::exception& error) {
        qCInfo(lcChart) << "template drawing not loaded:" << error.what();
        loaded = false; // a file that is no drawing
    }
    // A load that failed part way may have left shapes behind, so the drawing is emptied before
    // the message is shown.
    if (!loaded) {
        // The rest still loads: tooth states, treatment rows, balances.
        MyCAD1->drawing().DeleteAllShapes();
        Prompter::instance().error(this, templateMessage(path));
    }
    if (height() > 0)
        applyZoom(fittedZoom());
    MyCAD1->InVisibleLayerByName(kEditLayer);
    const qint32 treatLayer = MyCAD1->GetLayerIdByName(kTreatLayer);
    // A negative ID means that no layer of that name was found, and then the current layer is left
    // alone.
    if (treatLayer >= 0) {
        MyCAD1->setHoverCaptionLayers({treatLayer});
        MyCAD1->drawing().CurrentLayerId = treatLayer; // copies are pasted onto it
    }

    // The order counts: ensure gives the patient a tooth plan when there is none, and load then
    // reads it for the tooth states. The steps have their own handlers, so a database error in one
    // is shown and the next still runs.
    ChartStore::ToothPlans plans(*m_db);
    try {
        if (ChartStore::patientExists(*m_db, m_patient.patId)) // no tooth plan for a deleted patient
            plans.ensure(m_patient, QDate::currentDate(), QDateTime::currentDateTime());
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
    try {
        if (const auto values = plans.load(m_patient.patId))
            ChartRules::applyToothStates(MyCAD1->drawing(), *values);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
    MyCAD1->update();
    try {
        showBalances();
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

void TfrmDent::showBalances()
{
    // Lets DbError through to its callers: DentalCharts shows the message, the others wrap the
    // call in guarded because the balances are secondary to what they have just stored.
    const ChartData::Balances b = ChartData::balances(*m_db, m_patient.patId);
    Label1->setText(b.balnew);
    Label2->setText(b.balold);
    Label3->setText(b.balall);
}

bool TfrmDent::patientStillExists()
{
    // Says no when the question itself failed, so callers that stop on false do not write for a
    // patient they could not check. The user has been told by then, so they need no message of
    // their own.
    bool exists = false;
    try {
        exists = m_db && ChartStore::patientExists(*m_db, m_patient.patId);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
        return false;
    }
    if (!exists)
        Prompter::instance().error(this, patientGoneMessage(m_patient.name()));
    return exists;
}

void TfrmDent::refreshDrawn()
{
    guarded([this] {
        FDQueryEdit->setParam(QStringLiteral("PatID"), m_patient.patId);
        if (FDQueryEdit->isOpen())
            FDQueryEdit->refresh();
        else
            FDQueryEdit->open();
        if (m_statusFilter) {
            FDQueryEdit->setFilter({{QStringLiteral("ClrNDX"), *m_statusFilter}});
            FDQueryEdit->setFiltered(true);
        }
    });
}

namespace {
// The chart's patient, as the dialogs it opens take him.
RecordPatient dialogPatient(const ChartStore::ChartPatient& chartPatient)
{
    RecordPatient patient;
    patient.patId = chartPatient.patId;
    patient.patNo = chartPatient.patNo;
    patient.firstName = chartPatient.firstName;
    patient.lastName = chartPatient.lastName;
    patient.hasFirstName = patient.hasLastName = true;
    return patient;
}
} // namespace

QWidget* TfrmDent::makeDialogForChartPatient(const QString& className, QWidget* parent)
{
    // The patient is passed along with the context, so the dialog opens for the chart's patient
    // and not for the row the shared dataset is on. Without a parent the chart itself becomes the
    // parent.
    const ScreenContext context =
        ScreenContext::ofDataModule(m_globals, parent ? parent : this).withPatient(dialogPatient(m_patient));
    return ScreenOpener::instance().create(className, context);
}

void TfrmDent::refreshGrid()
{
    guarded([this] {
        FDQueryEdit1->setParam(QStringLiteral("PatID"), m_patient.patId);
        if (FDQueryEdit1->isOpen())
            FDQueryEdit1->refresh();
        else
            FDQueryEdit1->open();
    });
}

void TfrmDent::RedrawTreat()
{
    if (!m_db || m_patient.patId == 0)
        return;
    guarded([this] {
        FDQueryEdit->setParam(QStringLiteral("PatID"), m_patient.patId);
        FDQueryEdit->open();
        if (m_statusFilter) {
            FDQueryEdit->setFilter({{QStringLiteral("ClrNDX"), *m_statusFilter}});
            FDQueryEdit->setFiltered(true);
        } else {
            FDQueryEdit->setFiltered(false);
        }
    });
    QList<TreatmentDrawing::Row> rows;
    // When the rows cannot be read the drawing is left as it is; going on with an empty list would
    // show the chart as if there were no treatments.
    if (!guarded([&] { rows = ChartStore::Treatments(*m_db).drawnRows(m_patient.patId, m_statusFilter); }))
        return;
    const QStringList missing = TreatmentDrawing::redraw(MyCAD1->drawing(), rows);
    for (const QString& name : missing)
        Prompter::instance().information(this, name);
    GetToothInfo();
    MyCAD1->DeSelectedAllShapesByCode();
    MyCAD1->update();
}

void TfrmDent::GetToothInfo()
{
    guarded([this] {
        TreatmentDrawing::showToothCards(MyCAD1->drawing(), ChartData::toothCards(*m_db, m_patient.patId));
    });
}

void TfrmDent::toothCommand(int command)
{
    const auto kind = static_cast<ChartRules::ToothCommand>(command);
    if (!patientStillExists())
        return;
    try {
        const QList<TMyShape*> selection = MyCAD1->GetSelectedShapes();
        // Changes the drawing at once and returns the columns to store, so the database comes
        // second; that is why a failed write below reloads the chart. An empty result means that
        // no selected tooth took the command and there is nothing to store.
        const QList<ChartRules::ColumnWrite> writes = ChartRules::applyToothCommand(MyCAD1->drawing(), selection, kind);
        if (writes.isEmpty()) {
            // Tooth pictures with Tags above 48 are the milk teeth (51 to 85); one of them in the
            // selection adds the hint about the permanent tooth under it.
            const bool milk = std::any_of(selection.begin(), selection.end(),
                                          [](const TMyShape* s) { return isToothPicture(*s) && s->Tag > 48; });
            Prompter::instance().warning(this, noToothStateMessage(milk));
            return;
        }
        ChartStore::ToothPlans(*m_db).write(m_patient.patId, writes);
    } catch (const DbError& e) {
        // None of the teeth was stored: say so, and show the teeth as they are stored.
        Prompter::instance().error(this, e.message());
        guarded([this] {
            DentalCharts();
            RedrawTreat();
        });
    }
    MyCAD1->update();
}

void TfrmDent::PermDents()
{
    toothCommand(int(ChartRules::ToothCommand::Permanent));
}

void TfrmDent::MilkDents()
{
    toothCommand(int(ChartRules::ToothCommand::Milk));
}

void TfrmDent::MisDents()
{
    toothCommand(int(ChartRules::ToothCommand::Missing));
}

int TfrmDent::checkedStatus() const
{
    for (int s = 0; s < m_statusButtons.size(); ++s) {
        if (m_statusButtons.at(s)->isChecked())
            return s;
    }
    return 0;
}

void TfrmDent::FillMenus(const QString& menuCode)
{
    PopupMenu1->clear();
    if (!m_db)
        return;
    try {
        const QList<ChartData::MenuItem> items = ChartData::menuItems(*m_db, menuCode, G().GPriceList);
        QList<double> prices;
        for (const ChartData::MenuItem& item : items) {
            QAction* a = PopupMenu1->addAction(item.caption);
            // The code is put in both tips: the tooltip shows it, and PopUpClick reads it back
            // from the status tip. The data carries the catalogue ID, which finds the item itself.
            a->setToolTip(item.code);
            a->setStatusTip(item.code);
            a->setData(item.id);
            if (!item.price.isNull() && !prices.contains(item.price.toDouble()))
                prices << item.price.toDouble();
        }
        // The price box offers the prices of the items listed, sorted.
        std::sort(prices.begin(), prices.end());
        // clear() also empties the edit line and the first addItem selects itself, so the typed
        // price is kept aside and put back.
        const QString typed = CmbPrice->currentText();
        CmbPrice->clear();
        for (double price : prices)
            CmbPrice->addItem(AbstractDataset::displayText(price));
        CmbPrice->setCurrentText(typed);
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
}

void TfrmDent::PopUpClick(QAction* item)
{
    if (!item || !m_db || m_patient.patId == 0)
        return;
    ChartSession& session = ChartSession::instance();
    try {
        const QString code = ChartRules::normalizedCode(item->statusTip());
        // The codes n0, n1 and n2 change the state of the teeth and place no treatment, so they
        // leave before the catalogue is read.
        if (code == QLatin1String("n0")) {
            MisDents();
            return;
        }
        if (code == QLatin1String("n1")) {
            PermDents();
            return;
        }
        if (code == QLatin1String("n2")) {
            MilkDents();
            return;
        }
        if (MyCAD1->GetSelectedShapesCount() == 0) {
            Prompter::instance().warning(this, noToothMessage()); // nothing chosen to treat
            return;
        }
        if (!patientStillExists())
            return;
        // Read afresh from the catalogue by the ID in the action, so the treatment is stored with
        // the item's present values and not those of the time the menu was filled.
        m_chosenItem = ChartData::catalogueItem(*m_db, item->data().toLongLong());
        const QList<TMyShape*> selection = MyCAD1->GetSelectedShapes();
        if (selection.isEmpty() || !m_chosenItem) {
            m_chosenItem.reset();
            return;
        }
        const bool rangeEnds = session.hasRangeEnds();
        const int first = rangeEnds ? session.FirstDent : 0;
        const int last = rangeEnds ? session.LastDent : 0;
        const QList<TMyShape*> teeth
            = TreatmentDrawing::toothList(MyCAD1->drawing(), selection, code, ChkShift->isChecked(), first, last);
        if (rangeEnds) {
            // Tooth numbers 11 to 28 lie in the upper jaw and 31 to 48 in the lower, so the first
            // end decides the arch. A range from 14 to 36 has its ends in different arches, and
            // the stored positions then stay as they were.
            const QList<int>& arch = first > 28 ? ChartRules::lowerArch() : ChartRules::upperArch();
            if (arch.contains(first) && arch.contains(last)) {
                session.FirstDentPos = int(arch.indexOf(first));
                session.LastDentPos = int(arch.indexOf(last));
            }
        }
        MyCAD1->DeSelectedAllShapesByCode();
        const int status = checkedStatus();
        const qint32 penColour = ChartRules::statusColour(status);
        // The switches matter for code a0 alone; other codes store a mask of 0.
        const int mask = code == QLatin1String("a0") ? ChartRules::surfaceMask(MyCAD1->drawing()) : 0;
        TreatmentDrawing::Placement placement = TreatmentDrawing::place(
            MyCAD1->drawing(), teeth, code, m_chosenItem->clr, status, CmbDate->date(), m_chosenItem->sub1);
        for (const QString& name : placement.missingTemplates)
            Prompter::instance().information(this, name);
        if (placement.dentCount == 0) {
            Prompter::instance().warning(this, noToothMessage());
            MyCAD1->update();
            m_chosenItem.reset();
            return;
        }

        // The shapes are on the drawing before the row exists. An id of 0 means that nothing was
        // stored, so they are taken off again; otherwise they are named after the row, which later
        // clicks, resizes and deletions need to find it.
        const qint64 id = SaveTreat(code, placement.dentName, placement.dentCount, mask, penColour, status);
        if (id == 0)
            TreatmentDrawing::removeCopies(MyCAD1->drawing(), placement);
        else
            TreatmentDrawing::nameAfterRow(placement, id);
        MyCAD1->DeSelectedAllShapesByCode();
        MyCAD1->update();
        refreshGrid();
        refreshDrawn();
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    } catch (const std::exception& e) {
        Prompter::instance().error(this, QString::fromUtf8(e.what()));
    }
    // Runs after a caught error too, so SaveTreat cannot use an item left from an earlier choice.
    m_chosenItem.reset();
}

qint64 TfrmDent::SaveTreat(const QString& treatName, const QString& dentName, int dentCount, int surfaceMask,
                           qint32 penColour, int status)
{
    if (!m_db || !m_chosenItem || dentCount <= 0)
        return 0;
    if (!patientStillExists())
        return 0;
    ChartStore::NewTreatment t;
    t.patient = m_patient;
    t.item = *m_chosenItem;
    t.code = treatName;
    t.dentName = dentName;
    t.dentCount = dentCount;
    t.surfaceMask = surfaceMask;
    t.penColour = penColour;
    t.status = status;
    t.date = CmbDate->date();
    t.doctor = CmbPlan->currentText();
    t.material = CmbMat->currentText();
    qint64 id = 0;
    try {
        // The row and its laboratory work together: never a charged treatment without its work.
        id = ChartStore::Treatments(*m_db).place(t, CmbDate->date());
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
        return 0;
    }
    // The row is stored by now. A failure to read the balances is kept inside, because an
    // exception leaving here would make PopUpClick skip the naming of the shapes after their row.
    guarded([this] { showBalances(); });
    return id;
}

qint64 TfrmDent::shownTreatmentId() const
{
    return ChartSession::instance().SelectedTreatID;
}

void TfrmDent::fillSub1List()
{
    if (!m_db)
        return;
    // Clearing the list loses the text as well, so what was in the box is put back, even when the
    // new list does not contain it.
    const QString current = CmbSub1->currentText();
    CmbSub1->clear();
    CmbSub1->addItems(ChartData::pickList(*m_db, QStringLiteral("Select Sub1 From MainEdit Where Main=:Main Order By ID"),
                                          {{"Main", CmbMain->currentText()}}));
    CmbSub1->setCurrentText(current);
}

void TfrmDent::selectTreatment(qint64 treatmentId)
{
    ChartSession& session = ChartSession::instance();
    session.SelectedTreatID = treatmentId;
    m_dateTouched = false;
    guarded([&] {
        FDQueryEdit->setFilter({{QStringLiteral("ID"), treatmentId}});
        FDQueryEdit->setFiltered(true);
    });
    // The boxes are let go before the row is read: if it is gone, m_boxesTreatId stays 0 and
    // CmdSaveClick does nothing, instead of saving values that belong to another treatment.
    releaseBoxes();
    const std::optional<ChartData::Treatment> t = ChartData::treatment(*m_db, m_patient.patId, treatmentId);
    if (!t)
        return;
    m_boxesTreatId = treatmentId;
    CmbPlan->setCurrentText(t->doctor);
    // Must come before CmbSub1: the change of text runs fillSub1List, which rebuilds that box.
    CmbMain->setCurrentText(t->main);
    CmbSub1->setCurrentText(t->sub1);
    CmbMat->setCurrentText(t->material);
    CmbPrice->setCurrentText(AbstractDataset::displayText(t->price));

    CmbNote->clear();
    // The colours and hatches run parallel to the entries of CmbNote. They are zeroed first, since
    // a shorter list would otherwise leave figures of the previous treatment behind.
    session.NoteColors.fill(0);
    session.NoteHatches.fill(0);
    try {
        const QList<ChartData::NoteEntry> notes = ChartData::notesFor(*m_db, t->code);
        for (qsizetype k = 0; k < notes.size(); ++k) {
            CmbNote->addItem(notes.at(k).text);
            // Notes beyond kNoteEntries are still offered but have no colour or hatch kept;
            // CmdSaveClick treats them like typed text.
            if (k < ChartSession::kNoteEntries) {
                session.NoteHatches.at(size_t(k)) = notes.at(k).hatch;
                session.NoteColors.at(size_t(k)) = notes.at(k).colour;
            }
        }
    } catch (const DbError& e) {
        Prompter::instance().error(this, e.message());
    }
    CmbNote->setCurrentText(t->note);
    // Rich text, so a long note wraps inside the screen instead of running off it.
    CmbNote->setToolTip(t->note.isEmpty() ? QString() : Qt::convertFromPlainText(t->note, Qt::WhiteSpaceNormal));
    m_typed.markShown();
}

void TfrmDent::releaseBoxes()
{
    // A 0 turns CmdSaveClick off until selectTreatment has loaded a row again.
    m_boxesTreatId = 0;
    m_typed.forget();
}

void TfrmDent::MyCAD1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPointF point)
{
    // Works on the shape the canvas has selected by the time the button comes up. For a left click
    // the tests go from teeth and switches to tooth cards, and what remains is taken as a
    // treatment whose Tag is its row ID.
    TMyShape* s = MyCAD1->GetSelectedShape();
    if (!s)
        return;
    // The right button keeps the selection when it goes down on empty paper: that click is no
    // click on the selected shape.
    if (button == Qt::RightButton && !MyCAD1->shapeAt(point))
        return;
    ChartSession& session = ChartSession::instance();
    guarded([&] {
        if (button == Qt::LeftButton) {
            if (s->Name.startsWith(QLatin1Char('D'))) {
                // Milk teeth, with Tags above 48, are left out: they set no range ends.
                if (s->Tag >= 11 && s->Tag <= 48) {
                    session.toothClicked(s->Tag);
                    lblFirstDent->setText(QString::number(session.FirstDent));
                    lblLastDent->setText(QString::number(session.LastDent));
                }
                return;
            }
            if (isSurfaceSelector(*s)) {
                // Tag 1 goes with a clear brush and Tag 0 with a solid one; the two have to change
                // together, because the brush is what shows the user the state that surfaceMask
                // reads.
                if (s->Tag == 1) {
                    s->Tag = 0;
                    s->Brush.Style = TBrushStyle::bsSolid;
                } else {
                    s->Tag = 1;
                    s->Brush.Style = TBrushStyle::bsClear;
                    s->GradientStyle = 0;
                }
                // A switch must not stay selected, or the next menu choice would count it among
                // the chosen shapes.
                MyCAD1->DeSelectedAllShapesByCode();
                MyCAD1->update();
                return;
            }
            // Three characters beginning with i, such as i16; the whole name, letter included,
            // goes into the card's tooth box.
            if (s->Name.size() == 3 && s->Name.startsWith(QLatin1Char('i'))) {
                const QString toothBox = s->Name;
                s->ColorEnd = 255;
                // The card stands on its own beside the other windows: it belongs to the main
                // window, so closing the chart, or another screen taking the chart's tab, leaves
                // it open with what was typed in it.
                QWidget* owner = ScreenOpener::instance().defaultParent();
                if (QWidget* card = makeDialogForChartPatient(QStringLiteral("TfrmAddToothInfo"), owner)) {
                    // With no main window makeDialogForChartPatient has made the chart the parent;
                    // the card is detached here, or it would be destroyed with the chart.
                    if (!owner)
                        card->setParent(nullptr, card->windowFlags());
                    if (auto* box = card->findChild<QLineEdit*>(QStringLiteral("txtToothNo")))
                        box->setText(toothBox);
                    // Nothing here keeps a pointer to the card, so it frees itself when closed.
                    // The Window flag keeps it a top-level window although it may have a parent.
                    card->setAttribute(Qt::WA_DeleteOnClose);
                    card->setWindowFlag(Qt::Window, true);
                    card->show();
                }
                return;
            }
            // Both IDs are compared, since the session can name a treatment whose row did not
            // load. A repeated click on a loaded one leaves text being typed in the boxes alone.
            if (s->Tag == session.SelectedTreatID && s->Tag == m_boxesTreatId)
                return; // its values are in the boxes already
            selectTreatment(s->Tag);
        } else if (button == Qt::RightButton) {
            if (isSurfaceSelector(*s))
                return;
            labFlow(false);
        }
    });
    MyCAD1->update();
}

void TfrmDent::MyCAD1ShapeMouseResizeFinished(TMyShape* shape)
{
    if (!shape || !m_db || !shape->Name.startsWith(QLatin1String("treat")))
        return;
    if (!patientStillExists())
        return;
    guarded([&] {
        // The eight handles go to storeHandles in the order 0 to 7, each as text. A failure here
        // is logged, and the shape keeps its new size on the screen.
        QStringList handles;
        for (int k = 0; k < 8; ++k)
            handles << ChartRules::handleText(MyCAD1->GetPointInZoom(*shape, k));
        ChartStore::Treatments(*m_db).storeHandles(m_patient.patId, shape->Tag, handles);
    });
}

void TfrmDent::CmdSaveClick()
{
    // The treatment whose values the boxes show, never one chosen without loading them.
    const qint64 id = m_boxesTreatId;
    if (!m_db || id == 0)
        return;
    // Parsed before anything is written, so a price that is no number leaves the row and the boxes
    // untouched.
    const std::optional<double> price = DisplayFormats::parseNumber(CmbPrice->currentText());
    if (!price) {
        Prompter::instance().error(this, badPriceMessage(CmbPrice->currentText()));
        return;
    }
    if (!patientStillExists())
        return;
    ChartSession& session = ChartSession::instance();
    guarded([&] {
        ChartData::Edits e;
        e.doctor = CmbPlan->currentText();
        e.main = CmbMain->currentText();
        e.sub1 = CmbSub1->currentText();
        e.material = CmbMat->currentText();
        e.price = *price;
        e.date = CmbDate->date();
        e.dateChanged = m_dateTouched;
        e.noteText = CmbNote->currentText();
        // The index of a listed note leads to its colour and hatch; freely typed text gives -1. An
        // index past the session's arrays is turned into -1 too, which keeps the at() calls below
        // within bounds.
        e.noteEntry = CmbNote->findText(CmbNote->currentText(), Qt::MatchExactly);
        if (e.noteEntry >= ChartSession::kNoteEntries)
            e.noteEntry = -1;
        try {
            if (!ChartData::saveEdits(*m_db, m_patient.patId, id, e, session)) {
                Prompter::instance().error(this, treatmentGoneMessage()); // what was typed stays in the boxes
                return;
            }
        } catch (const DbError& error) {
            Prompter::instance().error(this, error.message()); // what was typed stays in the boxes
            return;
        }
        refreshGrid();
        refreshDrawn();
        guarded([this] { showBalances(); });
        // The note is read back, so the box shows the text as it was stored; markShown follows, so
        // that this change does not count as typing.
        if (const std::optional<ChartData::Treatment> t = ChartData::treatment(*m_db, m_patient.patId, id))
            CmbNote->setCurrentText(t->note);
        m_typed.markShown(); // what the boxes hold now is stored
        TMyShape* s = MyCAD1->GetSelectedShape();
        // The note's colour and hatch go straight onto the selected shape, which spares a full
        // redraw; entry -1 leaves its looks unchanged.
        if (s && e.noteEntry >= 0) {
            const qint32 colour = session.NoteColors.at(size_t(e.noteEntry));
            s->Locked = false;
            s->ColorBegin = colour;
            s->ColorEnd = colour;
            s->Brush.Style = quint8(session.NoteHatches.at(size_t(e.noteEntry)));
        }
    });
    MyCAD1->DeSelectedAllShapesByCode();
    MyCAD1->update();
}

// cmdDeleteClick passes true, as it works on the treatment chosen on the chart; the grid passes
// false. Database errors from the steps after the patient check go up to the caller, and both
// callers run this inside guarded.
void TfrmDent::deleteTreatment(qint64 treatmentId, bool deleteSelectedShape)
{
    if (!patientStillExists())
        return;
    const std::optional<ChartData::Treatment> t = ChartData::treatment(*m_db, m_patient.patId, treatmentId);
    if (!t)
        return;
    const QString question = QStringLiteral(" Delete Treatment...\r\n") + t->main + QLatin1Char(' ') + t->sub1;
    if (Prompter::instance().confirmDestructive(this, question) != Prompter::Answer::Yes)
        return;
    if (deleteSelectedShape) {
        if (TMyShape* s = MyCAD1->GetSelectedShape()) {
            s->Locked = false;
            s->Tag = 0;
            s->Visible = false;
            MyCAD1->DeleteSelectedShapes();
            MyCAD1->update();
        }
    }
    ChartStore::Treatments(*m_db).remove(treatmentId);
    // The row is gone, so neither the session nor the boxes may still name it; otherwise a later
    // save or laboratory request would use a dead ID.
    ChartSession::instance().SelectedTreatID = 0;
    releaseBoxes();
    G().GCreatingPatientCard = false;
    refreshGrid();
    refreshDrawn();
    // The filter is dropped and the template loaded anew, so the chart shows the remaining
    // treatments of every status, drawn again from their rows.
    m_statusFilter.reset();
    DentalCharts();
    RedrawTreat();
    MyCAD1->update();
}

void TfrmDent::cmdDeleteClick()
{
    const qint64 id = shownTreatmentId();
    if (!m_db || id == 0)
        return;
    guarded([&] { deleteTreatment(id, true); });
}

void TfrmDent::CmdRefreshAllClick()
{
    G().GCreatingPatientCard = false;
    guarded([this] {
        m_statusFilter.reset();
        ChartSession::instance().SelectedTreatID = 0;
        releaseBoxes();
        DentalCharts();
        RedrawTreat();
        refreshGrid();
    });
    MyCAD1->update();
}

void TfrmDent::CmdRefreshFillterClick()
{
    G().GCreatingPatientCard = false;
    guarded([this] {
        // The status filter lives on after this call: refreshDrawn and RedrawTreat apply it until
        // a full refresh, a deletion or a new FormShow clears it.
        m_statusFilter = checkedStatus();
        ChartSession::instance().SelectedTreatID = 0;
        releaseBoxes();
        DentalCharts();
        RedrawTreat();
    });
    MyCAD1->update();
}

void TfrmDent::openLabDialog(qint64 workId)
{
    QWidget* dialog = makeDialogForChartPatient(QStringLiteral("TfrmAddLab"));
    if (!dialog)
        return;
    // An ID above 0 names an existing work, and writing it into TxtID points the dialog at it; 0
    // leaves the box as the dialog made it.
    if (workId > 0) {
        if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("TxtID")))
            box->setText(QString::number(workId));
    }
    // exec returns when the dialog is closed, so it can be deleted right after.
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->exec();
    delete dialog;
}

void TfrmDent::labFlow(bool fromButton)
{
    TMyShape* s = MyCAD1->GetSelectedShape();
    // With nothing selected the button opens the laboratory dialog without a work, while the right
    // click does nothing.
    if (!s) {
        if (fromButton)
            guarded([this] { openLabDialog(0); });
        return;
    }
    if (isSurfaceSelector(*s) || !s->Name.startsWith(QLatin1String("treat")))
        return;
    const qint64 treatmentId = s->Tag;
    // The treatment becomes the current one with its values in the boxes, as a left click makes it.
    if (treatmentId != ChartSession::instance().SelectedTreatID || treatmentId != m_boxesTreatId)
        selectTreatment(treatmentId);
    ChartSession::instance().SelectedTreatID = treatmentId;
    qint64 work = 0;
    guarded([&] { work = ChartStore::LabWorks(*m_db).workOf(treatmentId); });
    // A treatment that already has a work opens it at once; the question below is for one without,
    // so that no second work is raised.
    if (work > 0) {
        try {
            openLabDialog(work);
        } catch (const DbError& e) {
            Prompter::instance().error(this, QStringLiteral("1 -") + e.message());
        } catch (const std::exception& e) {
            Prompter::instance().error(this, QStringLiteral("1 -") + QString::fromUtf8(e.what()));
        }
        return;
    }
    guarded([&] {
        const std::optional<ChartData::Treatment> t = ChartData::treatment(*m_db, m_patient.patId, treatmentId);
        if (!t)
            return;
        const QString question
            = QStringLiteral(" Add Traetment To  Labratory ...\r\n") + t->main + QLatin1Char(' ') + t->sub1;
        if (Prompter::instance().question(this, question) != Prompter::Answer::Yes)
            return;
        if (!patientStillExists())
            return;
        ChartStore::LabWorks labs(*m_db);
        labs.raise(m_patient, treatmentId, CmbDate->date());
        openLabDialog(labs.workOf(treatmentId));
    });
}

void TfrmDent::CmdLabClick()
{
    if (!m_db)
        return;
    labFlow(true);
}

void TfrmDent::CmdPrintClick()
{
    guarded([this] {
        const QList<qint32> layers{MyCAD1->GetLayerIdByName(QStringLiteral("Dent")), MyCAD1->GetLayerIdByName(kTreatLayer)};
        // The surface selectors are controls of the screen, not part of the chart on paper.
        QList<TMyShape*> hidden;
        // Only switches that are visible now are hidden and remembered, so the loop after the
        // picture does not reveal one that was hidden before.
        for (const QString& name : kSurfaceSelectors) {
            if (TMyShape* selector = MyCAD1->GetShapeByName(name); selector && selector->Visible) {
                selector->Visible = false;
                hidden << selector;
            }
        }
        const QImage chart = MyCAD1->PrintPreview(layers, 0.7);
        for (TMyShape* selector : hidden)
            selector->Visible = true;
        refreshDrawn();
        Image1->setPixmap(QPixmap::fromImage(chart));

        // The local datasets are declared before the report, so they outlive it; the report is
        // given their addresses.
        Dataset patient(m_db, QStringLiteral("frxDBDatasetPatients"));
        patient.setSql(QStringLiteral("Select * From Patients Where PatID=:PatID"));
        patient.setParam(QStringLiteral("PatID"), m_patient.patId);
        patient.open();
        Dataset accounts(m_db, QStringLiteral("FDQueryAcc"));
        ChartData::openPatientAccounts(accounts, m_patient.patId);

        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetPatients"), &patient);
        report.registerDataset(QStringLiteral("frxDBDatasetEdit"), FDQueryEdit);
        report.registerDataset(QStringLiteral("frxDBDatasetAccounts"), &accounts);
        // Here frxDBDatasetClinic stands for the school query, while the tooth card binds that
        // name to FDQueryClinic, so a template cannot simply be moved from one to the other.
        if (m_globals && m_globals->FDQuerySchool)
            report.registerDataset(QStringLiteral("frxDBDatasetClinic"), m_globals->FDQuerySchool);
        const QString repFolder = G().GRepPath.isEmpty() ? chartFolder() : G().GRepPath;
        report.loadFromFile(QDir(repFolder).filePath(QStringLiteral("Rep/Dental.fr3")), this);
        guarded([&] {
            if (m_globals && m_globals->FDQuerySchool && m_globals->FDQuerySchool->isOpen()
                && !m_globals->FDQuerySchool->isEmpty()) {
                const QString logo = m_globals->FDQuerySchool->asString(QStringLiteral("SchoolLogo"));
                if (!logo.isEmpty())
                    report.setPicture(QStringLiteral("Picture2"), logo);
            }
        });
        report.setPicture(QStringLiteral("Picture1"), chart);
        Image1->setVisible(false);
        report.showPreview(this);
    });
}

void TfrmDent::CmdDesignClick()
{
    guarded([this] {
        ReportEngine report;
        const QString repFolder = G().GRepPath.isEmpty() ? chartFolder() : G().GRepPath;
        const QString path = QDir(repFolder).filePath(QStringLiteral("Rep/Dental.fr3"));
        report.loadFromFile(path, this);
        if (m_globals && m_globals->FDQuerySchool && m_globals->FDQuerySchool->isOpen()
            && !m_globals->FDQuerySchool->isEmpty()) {
            const QString logo = m_globals->FDQuerySchool->asString(QStringLiteral("SchoolLogo"));
            if (!logo.isEmpty())
                report.setPicture(QStringLiteral("Picture2"), logo);
        }
        report.design(this, path);
    });
}

void TfrmDent::cmdGrdSetupClick()
{
    guarded([this] { cxGrid2->customizeColumns(); });
}

void TfrmDent::CmdSaveGrdClick()
{
    const LayoutStore store(chartFolder());
    QString error;
    // Written under the names FormCreate restores from. A failure for the grid ends the
    // expression, so the screen's layout is then not saved.
    if (!store.saveGrid(*cxGrid2, LayoutStore::gridFileName(FormID), &error)
        || !store.saveScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmDent::CmdSettingClick()
{
    guarded([] { ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmMainEdt")); });
}

void TfrmDent::CmdAccountsClick()
{
    guarded([] { ScreenOpener::instance().open(QStringLiteral("TfrmPatAcc")); });
}

void TfrmDent::CmdAddPaymentsClick()
{
    guarded([this] {
        // A new payment of the chart's patient, whoever is current meanwhile.
        OpenOptions options;
        options.newRecord = true;
        options.parent = this;
        options.patient = dialogPatient(m_patient);
        ScreenOpener::instance().open(QStringLiteral("TfrmAddPayment"), options);
    });
    // Stands outside guarded, so the flag is cleared even when opening the payment screen failed.
    G().GNewRecord = false;
}

void TfrmDent::CmdCloseClick()
{
    G().GCreatingPatientCard = false;
    // deleteLater, not delete: this runs inside the click of a button that belongs to the chart,
    // and the button must survive until its signal has returned.
    if (close()) // freed only when it agrees to close
        deleteLater();
}
