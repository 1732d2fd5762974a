#include "chart/TfrmMainEdt.h"

#include "chart/CataloguePictures.h"
#include "chart/ChartLog.h"
#include "chart/MainEditCatalogue.h"
#include "chart/drawingfile/DrawingFile.h"
#include "data/ReportTemplates.h"
#include "data/GridLedgerView.h"
#include "data/LoginValues.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutCustomiser.h"
#include "platform/grid/LayoutStore.h"
#include "platform/report/ReportEngine.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <exception>

namespace {

// The parent owns the button. The name is read as Latin-1 and must stay plain ASCII, while the
// caption is a QString and can hold Arabic.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Both CmdSaveGrdClick and FormCreate ask here, so a saved layout is looked for in the folder it
// was written to.
QString layoutFolder()
{
    return programFolder();
}

// A cell chosen from a fixed list (template codes, hatch patterns); the value stored is the
// choice's data, its text what the list shows, beside the choice's picture where it has one.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    // Pictures are keyed by the text form of the stored value, so the number 3 and the text "3"
    // find the same icon. An empty choice list makes a delegate that only displays, as the groups
    // grid uses it.
    ChoiceDelegate(QList<std::pair<QString, QVariant>> choices, QHash<QString, QIcon> pictures, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_choices(std::move(choices))
        , m_pictures(std::move(pictures))
    {
    }

    // Each entry carries its value as item data, which is what setModelData later stores. A value
    // without a picture gets a null icon and shows as text alone.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setIconSize(QSize(36, 24));
        for (const auto& [text, value] : m_choices)
            box->addItem(m_pictures.value(value.toString()), text, value);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString current = index.data(Qt::EditRole).toString();
        for (int i = 0; i < box->count(); ++i) {
            // Compared as text, because the model may hold a number where the choice holds a
            // string, or the reverse.
            if (box->itemData(i).toString() == current) {
                box->setCurrentIndex(i);
                return;
            }
        }
        // A stored value outside the list selects nothing, and setModelData then writes nothing,
        // so opening and leaving the cell keeps the old value.
        box->setCurrentIndex(-1);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* box = static_cast<QComboBox*>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model and has to come first; the picture is then
        // laid over its result.
        QStyledItemDelegate::initStyleOption(option, index);
        const QIcon picture = m_pictures.value(index.data(Qt::EditRole).toString());
        if (!picture.isNull()) {
            option->icon = picture;
            option->decorationSize = QSize(36, 24);
            // Without this feature flag the style ignores the icon set above.
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

private:
    QList<std::pair<QString, QVariant>> m_choices;
    QHash<QString, QIcon> m_pictures;
};

// A colour cell: the stored integer is a colour in the 0x00BBGGRR form (255 is red). The cell shows
// the colour; a double click (or F2) opens the colour picker.
class ColourDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the lowest byte as red, the next as green and the third as blue: 16744448 is 0xFF8000,
    // giving red 0, green 128, blue 255. Text that is no number, or a negative value, gives an
    // invalid colour, which callers test with isValid().
    static QColor colourOf(const QVariant& stored)
    {
        bool ok = false;
        const qint64 v = stored.toLongLong(&ok);
        if (!ok || v < 0)
            return {};
        return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
    }
    // The inverse of colourOf: red 0, green 128, blue 255 gives 0 + 32768 + 16711680 = 16744448.
    // Alpha is dropped.
    static int storedOf(const QColor& colour)
    {
        return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base draws background, selection and text first; the colour box then covers the
        // number. A cell without a valid colour keeps just this base drawing.
        QStyledItemDelegate::paint(painter, option, index);
        const QColor colour = colourOf(index.data(Qt::EditRole));
        if (!colour.isValid())
            return;
        // The view paints its other cells with the same painter, so pen and brush must be put
        // back.
        painter->save();
        painter->setPen(Qt::gray);
        painter->setBrush(colour);
        // A one-pixel outline reaches one pixel beyond the rectangle on the right and bottom, so 4
        // there and 3 on the other sides leave an even margin of 3, where the selection stays
        // visible.
        painter->drawRect(option.rect.adjusted(3, 3, -4, -4));
        painter->restore();
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr; // the picker below edits the cell
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // The view offers an event to the delegate before it opens an editor, which is why the
        // picker can start from here although createEditor returns null.
        const bool open = event->type() == QEvent::MouseButtonDblClick
                          || (event->type() == QEvent::KeyPress
                              && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2);
        if (!open || !(index.flags() & Qt::ItemIsEditable))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // A cell without a valid colour starts the picker at red; the cell itself changes only if
        // a colour is accepted.
        QColor initial = colourOf(index.data(Qt::EditRole));
        if (!initial.isValid())
            initial = Qt::red;
        // Cancelling returns an invalid colour, and the test below then leaves the model alone.
        const QColor chosen = QColorDialog::getColor(initial, option.widget ? option.widget->window() : nullptr);
        if (chosen.isValid())
            model->setData(index, storedOf(chosen), Qt::EditRole);
        // Reported as handled even after a cancel, so the view does not go on to try an editor of
        // its own.
        return true;
    }
};

// Text and value are the same string here: the code itself is what gets stored.
QList<std::pair<QString, QVariant>> templateCodeChoices()
{
    QList<std::pair<QString, QVariant>> choices;
    for (const QString& code : MainEditCatalogue::templateCodes())
        choices.append({code, code});
    return choices;
}

// The value is the integer and the text only its label, so a choice writes a number to the model.
// The range 0 to 7 must match hatchPictures, or a choice would appear without its picture.
QList<std::pair<QString, QVariant>> hatchChoices()
{
    QList<std::pair<QString, QVariant>> choices;
    for (int hatch = 0; hatch <= 7; ++hatch)
        choices.append({QString::number(hatch), hatch});
    return choices;
}

// Keys are "0" to "7" as text, since ChoiceDelegate looks pictures up by the value's text.
QHash<QString, QIcon> hatchPictures()
{
    QHash<QString, QIcon> pictures;
    for (int hatch = 0; hatch <= 7; ++hatch)
        pictures.insert(QString::number(hatch), CataloguePictures::hatch(hatch));
    return pictures;
}

// The template codes' pictures from the chart drawing of the program folder; none when it cannot
// be read (the codes then show as text).
QHash<QString, QIcon> templatePictures(const QStringList& codes)
{
    const QString folder = G().GExePath.isEmpty() ? programFolder() : G().GExePath;
    TDrawing chart;
    try {
        if (!DrawingFile::LoadFromFile(chart, QDir(folder).filePath(QStringLiteral("Data.idx"))))
            return {};
    } catch (const std::exception& error) {
        qCInfo(lcChart) << "template pictures not read:" << error.what();
        return {}; // the chart screen reports a missing or unreadable drawing
    }
    return CataloguePictures::templates(chart, codes);
}

} // namespace

TfrmMainEdt::TfrmMainEdt(QWidget* parent, DbConnection* connection)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMainEdt"));
    setWindowTitle(QStringLiteral("اعدادات المعالجات"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", FormID);
    m_catalogue = std::make_unique<MainEditCatalogue>(connection);
    m_catalogue->setDrNo(G().GDrNo);
    m_catalogue->setPromptParent(this);
    buildUi();
    FormCreate();
}

// While this body runs, the grids and the catalogue both still exist: members are destroyed after
// it, and child widgets later still, in the QWidget destructor. The views therefore end before
// either thing they refer to.
TfrmMainEdt::~TfrmMainEdt()
{
    // The views refer to the catalogue's ledgers: they go first.
    delete m_itemsView;
    delete m_detailsView;
    m_itemsView = nullptr;
    m_detailsView = nullptr;
}

QString TfrmMainEdt::templatePath()
{
    return reportTemplatePath(QStringLiteral("MainEdit.fr3"));
}

// Only builds and connects; the catalogue's tables are bound here while still unopened. Views are
// made after the grids and navigators they take, and signals are connected last.
void TfrmMainEdt::buildUi()
{
    auto* root = new QVBoxLayout(this);

    auto* frame = new QGroupBox(QStringLiteral("اعدادات المعالجات"), this);
    frame->setObjectName(QStringLiteral("grpCaption"));
    root->addWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);

    auto* top = new QHBoxLayout;
    auto* priceLabel = new QLabel(QStringLiteral("لائحة الاسعار"), frame);
    cmbPriceList = new QComboBox(frame);
    cmbPriceList->setObjectName(QStringLiteral("cmbPriceList"));
    cmbPriceList->setMinimumWidth(160);
    priceLabel->setBuddy(cmbPriceList);
    CmdNewPriceList = button(frame, "CmdNewPriceList", QStringLiteral("اضافة لائحة اسعار"));
    cmdDeltePriceList = button(frame, "cmdDeltePriceList", QStringLiteral("حذف لائحة اسعار"));
    top->addWidget(priceLabel);
    top->addWidget(cmbPriceList);
    top->addWidget(CmdNewPriceList);
    top->addWidget(cmdDeltePriceList);
    top->addStretch();
    frameLayout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, frame);
    splitter->setObjectName(QStringLiteral("splMain"));
    frameLayout->addWidget(splitter, 1);

    grdGroups = new DataGrid(splitter);
    grdGroups->setObjectName(QStringLiteral("grdGroups"));
    grdGroups->setDataset(&m_catalogue->groups());
    grdGroups->setColumns({GridColumn(QStringLiteral("Main"), QStringLiteral("المعالجة"), 160),
                           GridColumn(QStringLiteral("MnuCode"), QStringLiteral("الرمز"), 90)});
    // A double click on a group leads to grdGroupsDblClick and the catalogue's rename, so no cell
    // editor may open on it.
    grdGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* itemsBox = new QWidget(splitter);
    auto* itemsLayout = new QVBoxLayout(itemsBox);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    grdNumbers = new DataGrid(itemsBox);
    grdNumbers->setObjectName(QStringLiteral("grdNumbers"));
    QList<GridColumn> itemColumns = {
        GridColumn(QStringLiteral("No"), QStringLiteral("الكود"), 60),
        GridColumn(QStringLiteral("Code"), QStringLiteral("الرمز"), 90),
        GridColumn(QStringLiteral("sub1"), QStringLiteral("النوع"), 160),
        GridColumn(QStringLiteral("Price"), QStringLiteral("السعر"), 80),
        GridColumn(QStringLiteral("Units"), QStringLiteral("وحدة"), 60),
        GridColumn(QStringLiteral("VerNo"), QStringLiteral("الترتيب"), 60),
        GridColumn(QStringLiteral("Clr"), QStringLiteral("اللون"), 70),
        GridColumn(QStringLiteral("Hach"), QStringLiteral("الخلفية"), 60),
        GridColumn(QStringLiteral("Posted"), QStringLiteral("مخبر"), 50),
    };
    // Refers to the last entry, Posted. A column added after it would take over the check box
    // unless this line changes too.
    itemColumns.last().checkBox = true;
    grdNumbers->setColumns(itemColumns);
    grdNumbers->setIndicatorVisible(true);
    navNumbers = new GridNavigator(itemsBox);
    navNumbers->setObjectName(QStringLiteral("navNumbers"));
    navNumbers->setButtons(GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Edit
                           | GridNavigator::Post | GridNavigator::Cancel | GridNavigator::Refresh);
    itemsLayout->addWidget(grdNumbers, 1);
    itemsLayout->addWidget(navNumbers);

    auto* detailBox = new QWidget(splitter);
    auto* detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    grdSubEdit = new DataGrid(detailBox);
    grdSubEdit->setObjectName(QStringLiteral("grdSubEdit"));
    grdSubEdit->setColumns({GridColumn(QStringLiteral("Notes"), QStringLiteral("تفصيل"), 180),
                            GridColumn(QStringLiteral("verno"), QStringLiteral("الترتيب"), 60),
                            GridColumn(QStringLiteral("clr"), QStringLiteral("اللون"), 70),
                            GridColumn(QStringLiteral("hach"), QStringLiteral("الخلفية"), 60)});
    navSubEdit = new GridNavigator(detailBox);
    navSubEdit->setObjectName(QStringLiteral("navSubEdit"));
    navSubEdit->setButtons(GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                           | GridNavigator::Cancel);
    detailLayout->addWidget(grdSubEdit, 1);
    detailLayout->addWidget(navSubEdit);
    layoutCustomiser = new LayoutCustomiser(frame, {splitter}, this);

    // These views have no parent here and are deleted by hand in the destructor, which keeps their
    // end ahead of the catalogue's.
    m_itemsView = new GridLedgerView(m_catalogue->items(), *grdNumbers, navNumbers);
    // The error is caught inside the callback because an exception must not travel out through
    // Qt's event handling. Only the item view gets a refresh action; the detail navigator has no
    // Refresh button.
    m_itemsView->setRefresh([this] {
        try {
            m_catalogue->reloadGroupRows();
        } catch (const std::exception& e) {
            Prompter::instance().error(this, errorMessage(e));
        }
    });
    m_detailsView = new GridLedgerView(m_catalogue->details(), *grdSubEdit, navSubEdit);

    auto* bottom = new QHBoxLayout;
    cmdPrint = button(this, "cmdPrint", QStringLiteral("طباعة "));
    CmdDesign = button(this, "CmdDesign", QStringLiteral("تصميم"));
    CmdSaveGrd = button(this, "CmdSaveGrd", QStringLiteral("حفظ التنسيق"));
    cmdGrdSetup = button(this, "cmdGrdSetup", QStringLiteral("اعداد الجدول"));
    CmdClose = button(this, "CmdClose", QStringLiteral("اغلاق"));
    bottom->addWidget(cmdPrint);
    bottom->addWidget(CmdDesign);
    bottom->addWidget(CmdSaveGrd);
    bottom->addWidget(cmdGrdSetup);
    bottom->addStretch();
    bottom->addWidget(CmdClose);
    root->addLayout(bottom);

    // The signal also fires when code clears or fills the box; m_filling lets through only changes
    // made outside fillPriceLists.
    connect(cmbPriceList, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            cmbPriceListChange();
    });
    connect(CmdNewPriceList, &QPushButton::clicked, this, &TfrmMainEdt::CmdNewPriceListClick);
    connect(cmdDeltePriceList, &QPushButton::clicked, this, &TfrmMainEdt::cmdDeltePriceListClick);
    connect(grdGroups, &QAbstractItemView::doubleClicked, this, &TfrmMainEdt::grdGroupsDblClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmMainEdt::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmMainEdt::CmdDesignClick);
    connect(CmdSaveGrd, &QPushButton::clicked, this, &TfrmMainEdt::CmdSaveGrdClick);
    connect(cmdGrdSetup, &QPushButton::clicked, this, &TfrmMainEdt::cmdGrdSetupClick);
    connect(CmdClose, &QPushButton::clicked, this, &TfrmMainEdt::CmdCloseClick);
    // A change of the lists that starts in the catalogue reaches the box this way. The button
    // handlers refill it as well, which is harmless since a refill gives the same result each
    // time.
    connect(m_catalogue.get(), &MainEditCatalogue::priceListsChanged, this, &TfrmMainEdt::fillPriceLists);
}

// A failed open is reported and the rest still runs, so the screen appears in any case. Layouts
// come last, after the columns have their delegates.
void TfrmMainEdt::FormCreate()
{
    try {
        m_catalogue->open();
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    fillPriceLists();
    setChoiceEditors();

    const LayoutStore store(layoutFolder());
    QString error;
    // A layout that was never saved is normal and passes silently; only a file that exists but
    // cannot be restored is reported.
    if (QFile::exists(store.pathOf(LayoutStore::gridFileName(FormID)))
        && !store.restoreGrid(*grdNumbers, LayoutStore::gridFileName(FormID), &error))
        Prompter::instance().error(this, error);
    // The same string serves both restores, so the first message must not linger into the second.
    error.clear();
    if (QFile::exists(store.pathOf(LayoutStore::screenFileName(FormID)))
        && !store.restoreScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmMainEdt::setChoiceEditors()
{
    // The delegates follow the model columns, which the loaded rows have fixed by now.
    const std::pair<DataGrid*, QString> hatchColumns[] = {{grdNumbers, QStringLiteral("Hach")},
                                                          {grdSubEdit, QStringLiteral("hach")}};
    // The groups' own codes are added to the fixed ones, so that the groups grid can show pictures
    // for codes that are not offered as choices.
    QStringList pictured = MainEditCatalogue::templateCodes();
    const MemTable& groups = m_catalogue->groups();
    // The field test sits in the loop condition: a table without MnuCode simply ends the loop at
    // once.
    for (int r = 0; groups.hasField(QStringLiteral("MnuCode")) && r < groups.recordCount(); ++r)
        pictured << groups.value(r, QStringLiteral("MnuCode")).toString();
    // Loaded once and shared by both grids, because each call reads the drawing file again.
    const QHash<QString, QIcon> templates = templatePictures(pictured);
    // A view does not take ownership of its delegates, so each gets its grid as parent. A column
    // that is not found gives a negative index and is skipped.
    if (const int code = grdNumbers->columnOf(QStringLiteral("Code")); code >= 0)
        grdNumbers->setItemDelegateForColumn(code, new ChoiceDelegate(templateCodeChoices(), templates, grdNumbers));
    if (const int code = grdGroups->columnOf(QStringLiteral("MnuCode")); code >= 0)
        grdGroups->setItemDelegateForColumn(code, new ChoiceDelegate({}, templates, grdGroups));
    for (const auto& [grid, field] : hatchColumns)
        if (const int column = grid->columnOf(field); column >= 0)
            grid->setItemDelegateForColumn(column, new ChoiceDelegate(hatchChoices(), hatchPictures(), grid));
    for (auto* grid : {grdNumbers, grdSubEdit})
        if (const int column = grid->columnOf(QStringLiteral("Clr")); column >= 0)
            grid->setItemDelegateForColumn(column, new ColourDelegate(grid));
}

// Rebuilds the box from the catalogue, which decides what is selected. With m_filling raised, none
// of the index changes on the way reaches cmbPriceListChange.
void TfrmMainEdt::fillPriceLists()
{
    m_filling = true;
    cmbPriceList->clear();
    cmbPriceList->addItems(m_catalogue->priceLists());
    const int index = int(m_catalogue->priceLists().indexOf(m_catalogue->priceList()));
    // An unknown current list falls back to the first entry; with no lists at all the box stays
    // without a selection.
    cmbPriceList->setCurrentIndex(index >= 0 ? index : 0);
    m_filling = false;
}

// Hands over the list's name rather than its position, so the order of the box has no meaning for
// the catalogue.
void TfrmMainEdt::cmbPriceListChange()
{
    try {
        m_catalogue->takePriceList(cmbPriceList->currentText());
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// The box is refilled whatever came of the call, so it ends on the list the catalogue now holds as
// current.
void TfrmMainEdt::CmdNewPriceListClick()
{
    m_catalogue->newPriceList();
    fillPriceLists();
}

void TfrmMainEdt::cmdDeltePriceListClick()
{
    m_catalogue->deletePriceList();
    fillPriceLists();
}

// The clicked index is not passed on; the catalogue has to know the group by itself.
void TfrmMainEdt::grdGroupsDblClick()
{
    m_catalogue->renameGroup();
}

// The names are those a template refers to, so renaming one here breaks the link to existing
// templates. The groups start at the current row, and qMax turns the -1 of "no row" into 0.
void TfrmMainEdt::registerReportDatasets(ReportEngine& report)
{
    report.registerDataset(QStringLiteral("frxDBDatasetMainEdit"), &m_catalogue->groups(),
                           qMax(0, m_catalogue->groups().currentRow()));
    report.registerDataset(QStringLiteral("frxDBDatasetEdit"), &m_catalogue->items().table());
    report.registerDataset(QStringLiteral("frxDBDatasetSubEdit"), &m_catalogue->details().table());
}

// Datasets are registered before the template is loaded, and an exception from any step ends in
// one message. The engine lives only for this call.
void TfrmMainEdt::cmdPrintClick()
{
    try {
        ReportEngine report;
        registerReportDatasets(report);
        report.loadFromFile(templatePath(), this);
        report.showPreview(this);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// Registers the same datasets as printing, so the designer works with the names the printout uses.
void TfrmMainEdt::CmdDesignClick()
{
    try {
        ReportEngine report;
        registerReportDatasets(report);
        report.loadFromFile(templatePath(), this);
        report.design(this, templatePath());
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

void TfrmMainEdt::CmdSaveGrdClick()
{
    const LayoutStore store(layoutFolder());
    QString error;
    // The || stops at the first failure: if the grid cannot be saved, the screen layout is not
    // tried and the message is the grid's.
    if (!store.saveGrid(*grdNumbers, LayoutStore::gridFileName(FormID), &error)
        || !store.saveScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

// Works on the item grid alone, the one grid whose layout is saved and restored by itself.
void TfrmMainEdt::cmdGrdSetupClick()
{
    grdNumbers->customizeColumns();
}

void TfrmMainEdt::CmdCloseClick()
{
    close();
}

void TfrmMainEdt::closeEvent(QCloseEvent* event)
{
    for (DataGrid* grid : {grdNumbers, grdSubEdit})
        if (grid->isEditing())
            grid->commitEditor();
    m_catalogue->items().commitPending();
    m_catalogue->details().commitPending();
    const int unsaved = m_catalogue->items().unsavedRowCount() + m_catalogue->details().unsavedRowCount();
    if (unsaved > 0) {
        // The reason has been shown; the rows stay marked "!" in their grid.
        const QString question
            = QStringLiteral("لم يُحفظ %1 من السطور المعدلة (المعلَّمة بـ ! في الجدول).").arg(unsaved) + QLatin1Char('\n')
            + QStringLiteral("هل تريد الإغلاق دون حفظها؟");
        if (Prompter::instance().question(this, question, windowTitle()) != Prompter::Answer::Yes) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}
