/*
 * Shows a report template as a page of bands and objects that can be selected, dragged and
 * resized, with a side panel for their properties. Changes from the mouse, panel and toolbar go to
 * the template that m_editor was given from the engine, and the scene is then rebuilt from that
 * template. The current selection is the pair of indices m_band and m_object, which the scene
 * items, the panel and the commands share. While refreshPanel() fills the panel, m_refreshing
 * keeps the widgets' change signals from writing back. Scene items must not be rebuilt from inside
 * their own mouse handlers, because rebuilding deletes them.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/dialogs/Prompter.h"
#include "platform/dialogs/ScreenFit.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kS = ReportDesigner::kScale;
constexpr qreal kCaptionHeight = 5;  // mm above each band for its caption
constexpr qreal kHandle = 6;         // px of the resize corner

QRectF toScene(const QRectF& mm)
{
    return QRectF(mm.x() * kS, mm.y() * kS, mm.width() * kS, mm.height() * kS);
}

// Builds "name (type)", then adds ": dataset" and " <- include file" when the band has them.
QString bandCaption(const ReportBand& band)
{
    QString caption = band.name + QStringLiteral(" (") + bandTypeName(band.type) + u')';
    if (!band.dataset.isEmpty())
        caption += QStringLiteral(": ") + band.dataset;
    if (!band.includeFile.isEmpty())
        caption += QStringLiteral(" <- ") + band.includeFile;
    return caption;
}

}  // namespace

// The item's rectangle starts at (0, 0) and its place is kept in pos(), relative to the parent
// band. objectRect() relies on this split to turn a moved or resized item back into millimetres.
DesignObjectItem::DesignObjectItem(ReportDesigner* designer, int band, int object,
                                   const ReportObject& data, bool editable)
    : m_designer(designer), m_band(band), m_object(object), m_data(data)
{
    QRectF r = toScene(data.rect);
    // Normalizing makes a negative width or height positive, since the item needs an ordinary
    // rectangle. A flat line gets a height of 4 scene units, 2 on each side of the stroke.
    if (data.kind == ObjectKind::Line)
        r = r.normalized().adjusted(0, -2, 0, 2);  // something to grab on a flat line
    setRect(0, 0, r.width(), r.height());
    setPos(r.topLeft());
    setFlag(ItemIsSelectable, true);
    // This flag doubles as the mark of an editable object: the mouse handlers test it before they
    // resize or report new geometry.
    setFlag(ItemIsMovable, editable);
    setAcceptHoverEvents(true);
    setZValue(1);
}

// Undoes the constructor's conversion: position and size are divided by the scale, and for lines
// the grab margin is removed and the original signs are put back.
QRectF DesignObjectItem::objectRect() const
{
    QRectF r(pos().x() / kS, pos().y() / kS, rect().width() / kS, rect().height() / kS);
    if (m_data.kind == ObjectKind::Line) {
        // Back from the grab area to the line itself, keeping its direction.
        const QRectF original = m_data.rect;
        // A line stored with y 20 and height -10 lies in the scene from 10 to 20 mm plus the
        // margin. Adding the 2 units back gives 10, adding the bare height gives y 20 again, and
        // the height is negated to -10.
        r = QRectF(r.x() + (original.width() < 0 ? r.width() : 0),
                   r.y() + 2 / kS + (original.height() < 0 ? r.height() - 4 / kS : 0),
                   original.width() < 0 ? -r.width() : r.width(),
                   original.height() < 0 ? -(r.height() - 4 / kS) : r.height() - 4 / kS);
    }
    return r;
}

// Draws from the object data given at construction but to the size of the current rect(), so a
// resize is visible before the template has been changed.
void DesignObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    painter->save();
    switch (m_data.kind) {
    case ObjectKind::Text: {
        if (m_data.fillColor.isValid())
            painter->fillRect(r, m_data.fillColor);
        // A pen of width 0 is cosmetic: it stays one pixel wide whatever the view's scale.
        painter->setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
        painter->drawRect(r);
        painter->setFont(m_data.font);
        painter->setPen(m_data.textColor);
        // Without AlignAbsolute, Qt swaps left and right for right-to-left text, and the object
        // would not sit on the side that was chosen.
        QTextOption option(m_data.alignment | Qt::AlignAbsolute);
        // An expression reads better left to right while it is shown unevaluated.
        const bool expression = m_data.text.startsWith(u'[');
        option.setTextDirection(m_data.rightToLeft && !expression ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(m_data.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        painter->drawText(r.adjusted(2, 0, -2, 0), m_data.text, option);
        if (m_data.frame.any()) {
            // A frame thinner than one scene unit is drawn one unit wide, so that it can still be
            // seen on screen.
            painter->setPen(QPen(m_data.frame.color, qMax<qreal>(1, m_data.frame.width * kS)));
            if (m_data.frame.top)
                painter->drawLine(r.topLeft(), r.topRight());
            if (m_data.frame.bottom)
                painter->drawLine(r.bottomLeft(), r.bottomRight());
            if (m_data.frame.left)
                painter->drawLine(r.topLeft(), r.bottomLeft());
            if (m_data.frame.right)
                painter->drawLine(r.topRight(), r.bottomRight());
        }
        break;
    }
    case ObjectKind::Line: {
        painter->setPen(QPen(m_data.lineColor, qMax<qreal>(1, m_data.lineWidth * kS)));
        // Moves the line so that the top-left corner of its bounding box is at the origin. Width
        // and height keep their signs, so a rising line is still drawn rising.
        const QRectF line = toScene(m_data.rect).translated(-toScene(m_data.rect).normalized().topLeft());
        const QPointF offset(0, 2);
        const qreal sx = m_data.rect.width() == 0 ? 1 : r.width() / qAbs(line.width());
        const qreal sy = m_data.rect.height() == 0 ? 1 : (r.height() - 4) / qAbs(line.height());
        painter->drawLine(QPointF(line.left() * sx, line.top() * sy) + offset,
                          QPointF(line.right() * sx, line.bottom() * sy) + offset);
        break;
    }
    case ObjectKind::Picture:
        if (!m_data.image.isNull()) {
            QRectF target = r;
            // The largest size with the image's proportions that fits the box: a 200 x 100 image
            // in a 60 x 60 box becomes 60 x 30, centred or left at the top-left corner.
            if (m_data.keepAspect) {
                target.setSize(QSizeF(m_data.image.size()).scaled(r.size(), Qt::KeepAspectRatio));
                if (m_data.center)
                    target.moveCenter(r.center());
            }
            painter->drawImage(target, m_data.image);
        }
        painter->setPen(QPen(Qt::darkGray, 0, Qt::DashLine));
        painter->drawRect(r);
        // The object's name stands in for a picture that has not been loaded; with an image the
        // drawn string is empty.
        painter->drawText(r, Qt::AlignCenter, m_data.image.isNull() ? m_data.name : QString());
        break;
    }
    if (isSelected()) {
        painter->setPen(QPen(Qt::blue, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->fillRect(QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle, kHandle), Qt::blue);
    }
    painter->restore();
}

// Selects the object first, then decides between resizing and moving. A press within kHandle of
// both the right and bottom edges starts a resize, provided the object is editable.
void DesignObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_designer->selectObject(m_band, m_object);
    const QRectF r = rect();
    m_resizing = (flags() & ItemIsMovable) && event->pos().x() > r.right() - kHandle
                 && event->pos().y() > r.bottom() - kHandle;
    if (m_resizing) {
        // The base class is not called here, as it would begin dragging the item while its corner
        // is being pulled.
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void DesignObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_resizing) {
        prepareGeometryChange();
        // The top-left corner is (0, 0) in item coordinates, so the pointer's position is the new
        // size itself. The minimum of kHandle keeps the corner large enough to be grabbed again.
        setRect(0, 0, qMax<qreal>(kHandle, event->pos().x()), qMax<qreal>(kHandle, event->pos().y()));
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

// Ends both a move and a resize, and runs after a plain click too. The base class finishes its own
// drag first; then the resulting rectangle is handed to the designer, which refreshes if the
// editor accepts it as a change.
void DesignObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    m_resizing = false;
    if (flags() & ItemIsMovable)
        m_designer->objectGeometryChanged(m_band, m_object, objectRect());
}

// The caption is composed once, here, so a new name or dataset appears when the scene is rebuilt
// and not on a mere repaint.
DesignBandItem::DesignBandItem(ReportDesigner* designer, int band, const ReportBand& data, qreal width)
    : m_designer(designer), m_band(band), m_caption(bandCaption(data))
{
    setRect(0, 0, width * kS, data.height * kS);
    setZValue(0);
}

void DesignBandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    // Asked afresh at each paint, so after a selection change a scene update is enough to move the
    // highlight.
    const bool selected = m_designer->selectedBand() == m_band;
    painter->fillRect(r, selected ? QColor(235, 242, 255) : QColor(250, 250, 250));
    painter->setPen(QPen(selected ? Qt::blue : Qt::gray, 0));
    painter->drawRect(r);
    QFont font;
    font.setPointSizeF(7.5);
    painter->setFont(font);
    painter->setPen(Qt::darkGray);
    // The caption lies above the band's own rectangle, at negative y, in the gap that
    // rebuildScene() leaves before each band.
    painter->drawText(QRectF(0, -kCaptionHeight * kS, r.width(), kCaptionHeight * kS),
                      Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void DesignBandItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_designer->selectBand(m_band);
    event->accept();
}

// The editor works on the engine's template, so saving through the engine writes the edits made
// here; the engine has to outlive the dialog. The widgets and the scene must exist before
// rebuildScene() and refreshPanel() fill them.
ReportDesigner::ReportDesigner(ReportEngine* engine, QString path, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_path(std::move(path)), m_editor(&engine->reportTemplate())
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("تصميم التقرير - %1").arg(QFileInfo(m_path).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
    rebuildScene();
    refreshPanel();
    ScreenFit::resizeWithin(this, QSize(1100, 760));
}

// Creates the toolbar, the design view and the property panel, and connects each to its command or
// apply method. Values are not set here; refreshPanel() does that from the template.
void ReportDesigner::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    toolbar->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(toolbar);

    // Returns the new action so that a caller can go on to set it up, as the save action does with
    // its shortcut.
    auto add = [&](const QString& name, const QString& caption, auto slot) {
        QAction* action = toolbar->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("actionSave"), QStringLiteral("حفظ"), [this] { save(); })
        ->setShortcut(QKeySequence::Save);
    add(QStringLiteral("actionSaveAs"), QStringLiteral("حفظ باسم"), [this] { saveAsWithDialog(); });
    add(QStringLiteral("actionPreview"), QStringLiteral("معاينة"), [this] { preview(); });
    toolbar->addSeparator();
    auto* bandMenu = new QMenu(this);
    for (BandType type : allBandTypes()) {
        QAction* action = bandMenu->addAction(bandTypeName(type));
        action->setObjectName(QStringLiteral("actionAdd") + bandTypeName(type));
        // The type is captured by value, because the loop variable is gone by the time the menu
        // entry is triggered.
        connect(action, &QAction::triggered, this, [this, type] { addBand(type); });
    }
    auto* bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("addBandButton"));
    bandButton->setText(QStringLiteral("إضافة شريط"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(bandButton);
    add(QStringLiteral("actionDeleteBand"), QStringLiteral("حذف الشريط"), [this] { deleteBand(); });
    add(QStringLiteral("actionBandUp"), QStringLiteral("الشريط لأعلى"), [this] { moveBandUp(); });
    add(QStringLiteral("actionBandDown"), QStringLiteral("الشريط لأسفل"), [this] { moveBandDown(); });
    toolbar->addSeparator();
    add(QStringLiteral("actionAddText"), QStringLiteral("نص"), [this] { addText(); });
    add(QStringLiteral("actionAddLine"), QStringLiteral("خط"), [this] { addLine(); });
    add(QStringLiteral("actionAddPicture"), QStringLiteral("صورة"), [this] { addPicture(); });
    add(QStringLiteral("actionDeleteObject"), QStringLiteral("حذف العنصر"), [this] { deleteObject(); });
    toolbar->addSeparator();
    add(QStringLiteral("actionClose"), QStringLiteral("إغلاق"), [this] { reject(); });

    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, splitter);
    m_view->setObjectName(QStringLiteral("designView"));
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setBackgroundBrush(palette().color(QPalette::Mid));
    // Delete removes the selected object while the page has the focus (not while typing a text).
    auto* deleteKey = new QAction(m_view);
    deleteKey->setShortcut(QKeySequence::Delete);
    // With widget context the shortcut works only while the view itself has the focus; a wider one
    // would also compete with the Delete key in the panel's edit fields.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, [this] { deleteObject(); });

    auto* panelScroll = new QScrollArea(splitter);
    panelScroll->setWidgetResizable(true);
    auto* panel = new QWidget(panelScroll);
    panelScroll->setWidget(panel);
    panel->setLayoutDirection(Qt::RightToLeft);
    auto* panelLayout = new QVBoxLayout(panel);

    auto* pageBox = new QGroupBox(QStringLiteral("الصفحة"), panel);
    auto* pageForm = new QFormLayout(pageBox);
    auto pageSpin = [&](const QString& name, double maximum) {
        auto* box = new QDoubleSpinBox(pageBox);
        box->setObjectName(name);
        box->setRange(0, maximum);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        return box;
    };
    m_paperWidth = pageSpin(QStringLiteral("paperWidth"), 2000);
    m_paperHeight = pageSpin(QStringLiteral("paperHeight"), 2000);
    m_landscape = new QCheckBox(QStringLiteral("أفقي"), pageBox);
    m_landscape->setObjectName(QStringLiteral("pageLandscape"));
    // The order left, top, right, bottom fixes the meaning of the m_margins indices. The form rows
    // below, refreshPanel() and applyPageFields() use the same order and must change together with
    // it.
    const QString marginNames[4] = {QStringLiteral("marginLeft"), QStringLiteral("marginTop"),
                                    QStringLiteral("marginRight"), QStringLiteral("marginBottom")};
    for (int i = 0; i < 4; ++i)
        m_margins[i] = pageSpin(marginNames[i], 500);
    pageForm->addRow(QStringLiteral("عرض الورق"), m_paperWidth);
    pageForm->addRow(QStringLiteral("طول الورق"), m_paperHeight);
    pageForm->addRow(m_landscape);
    pageForm->addRow(QStringLiteral("الهامش الأيسر"), m_margins[0]);
    pageForm->addRow(QStringLiteral("الهامش العلوي"), m_margins[1]);
    pageForm->addRow(QStringLiteral("الهامش الأيمن"), m_margins[2]);
    pageForm->addRow(QStringLiteral("الهامش السفلي"), m_margins[3]);
    panelLayout->addWidget(pageBox);
    // valueChanged is also emitted when a value is set from code, so applyPageFields() has to
    // ignore the calls that come while the panel is being filled.
    for (QDoubleSpinBox* box : {m_paperWidth, m_paperHeight, m_margins[0], m_margins[1], m_margins[2],
                                m_margins[3]})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { applyPageFields(); });
    connect(m_landscape, &QCheckBox::toggled, this, [this] { applyPageFields(); });

    m_bandBox = new QGroupBox(QStringLiteral("الشريط"), panel);
    auto* bandForm = new QFormLayout(m_bandBox);
    m_bandType = new QLabel(m_bandBox);
    m_bandName = new QLineEdit(m_bandBox);
    m_bandName->setObjectName(QStringLiteral("bandName"));
    m_bandHeight = new QDoubleSpinBox(m_bandBox);
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    m_bandHeight->setRange(0, 1000);
    m_bandHeight->setSuffix(QStringLiteral(" mm"));
    m_bandDataset = new QComboBox(m_bandBox);
    m_bandDataset->setObjectName(QStringLiteral("bandDataset"));
    // Editable, so that a band can name a dataset that is not registered at the moment.
    m_bandDataset->setEditable(true);
    m_masterField = new QLineEdit(m_bandBox);
    m_masterField->setObjectName(QStringLiteral("masterField"));
    m_detailField = new QLineEdit(m_bandBox);
    m_detailField->setObjectName(QStringLiteral("detailField"));
    m_condition = new QLineEdit(m_bandBox);
    m_condition->setObjectName(QStringLiteral("groupCondition"));
    m_newPage = new QCheckBox(QStringLiteral("يبدأ صفحة جديدة"), m_bandBox);
    m_newPage->setObjectName(QStringLiteral("bandNewPage"));
    m_reprint = new QCheckBox(QStringLiteral("يعاد في كل صفحة"), m_bandBox);
    m_reprint->setObjectName(QStringLiteral("bandReprint"));
    bandForm->addRow(QStringLiteral("النوع"), m_bandType);
    bandForm->addRow(QStringLiteral("الاسم"), m_bandName);
    bandForm->addRow(QStringLiteral("الارتفاع"), m_bandHeight);
    bandForm->addRow(QStringLiteral("البيانات"), m_bandDataset);
    bandForm->addRow(QStringLiteral("حقل الرئيسي"), m_masterField);
    bandForm->addRow(QStringLiteral("حقل التفصيل"), m_detailField);
    bandForm->addRow(QStringLiteral("شرط المجموعة"), m_condition);
    bandForm->addRow(m_newPage);
    bandForm->addRow(m_reprint);
    panelLayout->addWidget(m_bandBox);

    m_objectBox = new QGroupBox(QStringLiteral("العنصر"), panel);
    auto* objectForm = new QFormLayout(m_objectBox);
    m_objectName = new QLineEdit(m_objectBox);
    m_objectName->setObjectName(QStringLiteral("objectName"));
    m_objectText = new QPlainTextEdit(m_objectBox);
    m_objectText->setObjectName(QStringLiteral("objectText"));
    m_objectText->setMaximumHeight(90);
    auto spin = [&](const QString& name) {
        auto* box = new QDoubleSpinBox(m_objectBox);
        box->setObjectName(name);
        // Negative values are needed for width and height as well as position: a line's direction
        // is held in the sign of its size.
        box->setRange(-1000, 1000);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        return box;
    };
    m_x = spin(QStringLiteral("objectX"));
    m_y = spin(QStringLiteral("objectY"));
    m_width = spin(QStringLiteral("objectWidth"));
    m_height = spin(QStringLiteral("objectHeight"));
    m_fontButton = new QPushButton(m_objectBox);
    m_fontButton->setObjectName(QStringLiteral("fontButton"));
    m_alignment = new QComboBox(m_objectBox);
    m_alignment->setObjectName(QStringLiteral("objectAlignment"));
    // Each entry carries its Qt alignment flag as item data. refreshPanel() finds the entry by
    // that flag and applyObjectFields() reads it back, so the order of entries can change, apart
    // from the first being the fallback.
    m_alignment->addItem(QStringLiteral("يمين"), int(Qt::AlignRight));
    m_alignment->addItem(QStringLiteral("وسط"), int(Qt::AlignHCenter));
    m_alignment->addItem(QStringLiteral("يسار"), int(Qt::AlignLeft));
    m_alignment->addItem(QStringLiteral("ضبط"), int(Qt::AlignJustify));
    m_rightToLeft = new QCheckBox(QStringLiteral("من اليمين لليسار"), m_objectBox);
    m_rightToLeft->setObjectName(QStringLiteral("objectRightToLeft"));
    m_wordWrap = new QCheckBox(QStringLiteral("التفاف النص"), m_objectBox);
    m_wordWrap->setObjectName(QStringLiteral("objectWordWrap"));
    m_stretch = new QCheckBox(QStringLiteral("يتمدد مع النص"), m_objectBox);
    m_stretch->setObjectName(QStringLiteral("objectStretch"));
    m_frame = new QCheckBox(QStringLiteral("إطار"), m_objectBox);
    m_frame->setObjectName(QStringLiteral("objectFrame"));
    auto* pictureButton = new QPushButton(QStringLiteral("تحميل صورة..."), m_objectBox);
    pictureButton->setObjectName(QStringLiteral("pictureButton"));
    objectForm->addRow(QStringLiteral("الاسم"), m_objectName);
    objectForm->addRow(QStringLiteral("النص"), m_objectText);
    objectForm->addRow(QStringLiteral("س"), m_x);
    objectForm->addRow(QStringLiteral("ص"), m_y);
    objectForm->addRow(QStringLiteral("العرض"), m_width);
    objectForm->addRow(QStringLiteral("الارتفاع"), m_height);
    objectForm->addRow(QStringLiteral("الخط"), m_fontButton);
    objectForm->addRow(QStringLiteral("المحاذاة"), m_alignment);
    objectForm->addRow(m_rightToLeft);
    objectForm->addRow(m_wordWrap);
    objectForm->addRow(m_stretch);
    objectForm->addRow(m_frame);
    objectForm->addRow(pictureButton);
    panelLayout->addWidget(m_objectBox);
    panelLayout->addStretch(1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // The panel shows its captions and boxes whole; only its height scrolls.
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the panel has been filled, since the size hint depends on its contents. The
    // scroll bar's width is added so that the bar does not cover the fields when it appears.
    panelScroll->setMinimumWidth(panel->minimumSizeHint().width()
                                 + panelScroll->verticalScrollBar()->sizeHint().width() + 4);

    // The names are added before currentTextChanged is connected below; otherwise filling the list
    // would already call applyBandFields().
    for (const QString& name : m_engine->datasets().names())
        m_bandDataset->addItem(name);

    // Line edits apply when editing ends, by Enter or loss of focus, so a half-typed name is not
    // applied. Spin boxes, check boxes and the dataset box apply at each change.
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] { applyBandFields(); });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this] { applyBandFields(); });
    connect(m_bandDataset, &QComboBox::currentTextChanged, this, [this] { applyBandFields(); });
    connect(m_masterField, &QLineEdit::editingFinished, this, [this] { applyBandFields(); });
    connect(m_detailField, &QLineEdit::editingFinished, this, [this] { applyBandFields(); });
    connect(m_condition, &QLineEdit::editingFinished, this, [this] { applyBandFields(); });
    connect(m_newPage, &QCheckBox::toggled, this, [this] { applyBandFields(); });
    connect(m_reprint, &QCheckBox::toggled, this, [this] { applyBandFields(); });

    connect(m_objectName, &QLineEdit::editingFinished, this, [this] { applyObjectFields(); });
    // Unlike the line edits, the text box applies at each keystroke, so the page follows the
    // typing.
    connect(m_objectText, &QPlainTextEdit::textChanged, this, [this] { applyObjectFields(); });
    for (QDoubleSpinBox* box : {m_x, m_y, m_width, m_height})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { applyObjectFields(); });
    connect(m_alignment, &QComboBox::currentIndexChanged, this, [this] { applyObjectFields(); });
    for (QCheckBox* box : {m_rightToLeft, m_wordWrap, m_stretch, m_frame})
        connect(box, &QCheckBox::toggled, this, [this] { applyObjectFields(); });
    connect(m_fontButton, &QPushButton::clicked, this, [this] { chooseFont(); });
    connect(pictureButton, &QPushButton::clicked, this, [this] { choosePicture(); });
}

// Replaces all scene items with new ones made from the template. Bands are stacked downwards with
// a caption gap above each, and the items carry the indices they had at this moment, so it must
// run again after bands or objects are added, removed or reordered.
void ReportDesigner::rebuildScene()
{
    // Deletes the items, so pointers to them are invalid from here on.
    m_scene->clear();
    const ReportTemplate& report = m_editor.report();
    const qreal width = report.page.printableWidth();
    // Counted in millimetres and scaled when used. With bands 10 and 20 mm high, the first starts
    // at 5, the second at 5 + 10 + 5 = 20, and y ends at 45.
    qreal y = kCaptionHeight;
    for (int b = 0; b < report.bands.size(); ++b) {
        const ReportBand& band = report.bands[b];
        auto* bandItem = new DesignBandItem(this, b, band, width);
        bandItem->setPos(0, y * kS);
        m_scene->addItem(bandItem);
        const bool editable = m_editor.isEditable(b);
        for (int o = 0; o < band.objects.size(); ++o) {
            auto* item = new DesignObjectItem(this, b, o, band.objects[o], editable);
            // As a child of the band, the object is placed relative to the band's top-left corner,
            // which is how its rectangle is stored.
            item->setParentItem(bandItem);
            // New items start unselected, so the selection is restored from the indices, which
            // outlive the old items.
            item->setSelected(b == m_band && o == m_object);
        }
        y += band.height + kCaptionHeight;
    }
    // Leaves 10 units free on each side and 20 below, and treats a short or empty report as at
    // least 50 mm high.
    m_scene->setSceneRect(QRectF(-10, 0, width * kS + 20, qMax<qreal>(y, 50) * kS + 20));
}

// Copies the page, the selected band and the selected object from the template into the panel, and
// enables the fields that apply to them. The selection may be -1 or out of range; the boxes
// concerned are then disabled.
void ReportDesigner::refreshPanel()
{
    // Setting the widgets emits their change signals. Without this flag the apply methods would
    // run halfway through and write fields of the previous selection into the new one.
    m_refreshing = true;
    const ReportTemplate& report = m_editor.report();
    m_paperWidth->setValue(report.page.paperWidth);
    m_paperHeight->setValue(report.page.paperHeight);
    m_landscape->setChecked(report.page.landscape);
    m_margins[0]->setValue(report.page.leftMargin);
    m_margins[1]->setValue(report.page.topMargin);
    m_margins[2]->setValue(report.page.rightMargin);
    m_margins[3]->setValue(report.page.bottomMargin);
    const bool haveBand = m_band >= 0 && m_band < report.bands.size();
    m_bandBox->setEnabled(haveBand);
    if (haveBand) {
        const ReportBand& band = report.bands[m_band];
        m_bandType->setText(bandTypeName(band.type));
        m_bandName->setText(band.name);
        m_bandHeight->setValue(band.height);
        // The box is editable, so setting its text also works for a dataset that is not in its
        // list.
        m_bandDataset->setCurrentText(band.dataset);
        m_masterField->setText(band.masterField);
        m_detailField->setText(band.detailField);
        m_condition->setText(band.condition);
        m_newPage->setChecked(band.startNewPage);
        m_reprint->setChecked(band.reprintOnNewPage);
        m_reprint->setEnabled(band.type == BandType::GroupHeader);
        // Datasets belong to master and detail bands, key fields to detail bands alone, and the
        // condition and reprint option to group headers.
        const bool listsRows = band.type == BandType::MasterData || band.type == BandType::DetailData;
        m_bandDataset->setEnabled(listsRows);
        m_masterField->setEnabled(band.type == BandType::DetailData);
        m_detailField->setEnabled(band.type == BandType::DetailData);
        m_condition->setEnabled(band.type == BandType::GroupHeader);
    }
    // Testing haveBand first keeps bands[m_band] from being evaluated with an invalid index.
    const bool haveObject = haveBand && m_object >= 0 && m_object < report.bands[m_band].objects.size();
    // An object of a band that cannot be edited still has its values shown, but the box is
    // disabled.
    m_objectBox->setEnabled(haveObject && m_editor.isEditable(m_band));
    if (haveObject) {
        const ReportObject& object = report.bands[m_band].objects[m_object];
        m_objectName->setText(object.name);
        m_objectText->setPlainText(object.text);
        m_objectText->setEnabled(object.kind == ObjectKind::Text);
        m_x->setValue(object.rect.x());
        m_y->setValue(object.rect.y());
        m_width->setValue(object.rect.width());
        m_height->setValue(object.rect.height());
        m_fontButton->setText(QStringLiteral("%1, %2").arg(object.font.family()).arg(object.font.pointSizeF()));
        int alignment = 0;
        for (int i = 0; i < m_alignment->count(); ++i) {
            // The vertical flags match no entry, so centred both ways selects entry 1. If nothing
            // matches, entry 0 (right) is shown.
            if (object.alignment & Qt::Alignment(m_alignment->itemData(i).toInt()))
                alignment = i;
        }
        m_alignment->setCurrentIndex(alignment);
        m_rightToLeft->setChecked(object.rightToLeft);
        m_wordWrap->setChecked(object.wordWrap);
        m_stretch->setChecked(object.stretch);
        m_stretch->setEnabled(object.kind == ObjectKind::Text);
        m_frame->setChecked(object.frame.any());
    } else {
        // Clears what would still name the previous object. The numeric fields keep their last
        // values, but the box is disabled.
        m_objectName->clear();
        m_objectText->clear();
        m_fontButton->setText(QString());
    }
    m_refreshing = false;
}

// Passing -1 clears the selection. The object index is dropped too, as it has meaning only within
// its band. Items are repainted and not rebuilt, which makes this usable from their mouse
// handlers.
void ReportDesigner::selectBand(int band)
{
    m_band = band;
    m_object = -1;
    refreshPanel();
    m_scene->update();
}

void ReportDesigner::selectObject(int band, int object)
{
    m_band = band;
    m_object = object;
    refreshPanel();
    m_scene->update();
}

// Receives the rectangle in millimetres after a drag or resize. Selecting the object again refills
// the panel, so its position and size fields show the new values.
void ReportDesigner::objectGeometryChanged(int band, int object, const QRectF& rect)
{
    if (m_editor.setObjectRect(band, object, rect)) {
        selectObject(band, object);
        // Called from the item's own mouse handler: the scene is rebuilt once that has returned.
        QTimer::singleShot(0, this, [this] { rebuildScene(); });
    }
}

// Builds the whole page setup from the panel whichever field changed. A rebuild is needed because
// the printable width sets the width of the bands.
void ReportDesigner::applyPageFields()
{
    if (m_refreshing)
        return;
    PageSetup page;
    page.paperWidth = m_paperWidth->value();
    page.paperHeight = m_paperHeight->value();
    page.landscape = m_landscape->isChecked();
    page.leftMargin = m_margins[0]->value();
    page.topMargin = m_margins[1]->value();
    page.rightMargin = m_margins[2]->value();
    page.bottomMargin = m_margins[3]->value();
    if (m_editor.setPage(page))
        rebuildScene();
}

// Applies all band fields at once, whichever one changed. It returns early while the panel is
// being filled or when no valid band is selected.
void ReportDesigner::applyBandFields()
{
    if (m_refreshing || m_band < 0 || m_band >= m_editor.report().bands.size())
        return;
    // This reference is used until the end of the method, so the setters called in between must
    // not add or remove bands.
    ReportBand& band = m_editor.report().bands[m_band];
    const QString name = m_bandName->text().trimmed();
    if (!name.isEmpty() && name != band.name) {
        const ReportBand* other = m_editor.report().findBand(name);
        // Bands and objects share one set of names: an empty name, or one already in use by
        // either, is ignored and the band keeps its old one.
        if (!other && !m_editor.report().findObject(name)) {
            band.name = name;
            m_editor.setModified(true);
        }
    }
    m_editor.setBandHeight(m_band, m_bandHeight->value());
    m_editor.setBandDataset(m_band, m_bandDataset->currentText().trimmed());
    m_editor.setBandKeys(m_band, m_masterField->text().trimmed(), m_detailField->text().trimmed());
    m_editor.setBandCondition(m_band, m_condition->text().trimmed());
    // These two options are written directly, not through an editor method, so the modified mark
    // has to be set by hand, and only on a real difference.
    if (band.startNewPage != m_newPage->isChecked() || band.reprintOnNewPage != m_reprint->isChecked()) {
        band.startNewPage = m_newPage->isChecked();
        band.reprintOnNewPage = m_reprint->isChecked();
        m_editor.setModified(true);
    }
    rebuildScene();
}

// Compares each panel field with the selected object and passes on those that differ, so that an
// unchanged object is not marked as modified. Objects in bands that cannot be edited are left
// alone.
void ReportDesigner::applyObjectFields()
{
    if (m_refreshing || m_band < 0 || m_object < 0 || !m_editor.isEditable(m_band)
        || m_object >= m_editor.report().bands[m_band].objects.size())
        return;
    ReportObject& object = m_editor.report().bands[m_band].objects[m_object];
    const QString name = m_objectName->text().trimmed();
    if (name != object.name)
        m_editor.setObjectName(m_band, m_object, name);
    // The text box is compared for text objects only; lines and pictures keep their text
    // untouched.
    if (object.kind == ObjectKind::Text && m_objectText->toPlainText() != object.text)
        m_editor.setObjectText(m_band, m_object, m_objectText->toPlainText());
    const QRectF rect(m_x->value(), m_y->value(), m_width->value(), m_height->value());
    if (rect != object.rect)
        m_editor.setObjectRect(m_band, m_object, rect);
    const Qt::Alignment horizontal(m_alignment->currentData().toInt());
    // The panel offers horizontal alignment only, so the vertical part is carried over: right and
    // vertically centred, changed to left, becomes left and vertically centred.
    const Qt::Alignment alignment = horizontal | (object.alignment & Qt::AlignVertical_Mask);
    if (alignment != object.alignment)
        m_editor.setObjectAlignment(m_band, m_object, alignment);
    if (object.rightToLeft != m_rightToLeft->isChecked() || object.wordWrap != m_wordWrap->isChecked()
        || object.stretch != m_stretch->isChecked()) {
        object.rightToLeft = m_rightToLeft->isChecked();
        object.wordWrap = m_wordWrap->isChecked();
        object.stretch = m_stretch->isChecked();
        m_editor.setModified(true);
    }
    // One framed side is enough to count as framed, so a partial frame is left as it is while the
    // box stays ticked. Only a change of the box touches the frame.
    if (object.frame.any() != m_frame->isChecked()) {
        FrameStyle frame = object.frame;
        frame.setAll(m_frame->isChecked());
        m_editor.setObjectFrame(m_band, m_object, frame);
    }
    rebuildScene();
}

// Writes the template to m_path. The modified mark is cleared after a successful write, so after a
// failure reject() will still ask about saving.
bool ReportDesigner::save()
{
    if (!m_engine->saveToFile(m_path)) {
        Prompter::instance().error(this, m_engine->errorString());
        return false;
    }
    m_saved = true;
    m_editor.setModified(false);
    return true;
}

bool ReportDesigner::saveAs(const QString& path)
{
    const QString previous = m_path;
    // save() writes to m_path, so the new path is set first and taken back if writing fails; later
    // saves then still go to the previous file.
    m_path = path;
    if (save()) {
        setWindowTitle(QStringLiteral("تصميم التقرير - %1").arg(QFileInfo(m_path).fileName()));
        return true;
    }
    m_path = previous;
    return false;
}

void ReportDesigner::saveAsWithDialog()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("حفظ القالب باسم"), m_path,
                                                QStringLiteral("Templates (*.fr3)"));
    if (path.isEmpty())
        return;
    // "invoice" becomes "invoice.fr3", while "INVOICE.FR3" is left as typed.
    if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        path += QStringLiteral(".fr3");
    saveAs(path);
}

void ReportDesigner::preview()
{
    // Renders the template as it stands in memory, with edits that have not been saved yet.
    ReportPreview dialog(ReportRenderer(m_editor.report(), m_engine->datasets()).render(), this);
    dialog.exec();
}

void ReportDesigner::addBand(BandType type)
{
    // The editor decides where the band goes, given the selected one, and returns its index; that
    // index is used from here on.
    const int band = m_editor.addBand(type, m_band);
    ReportBand& added = m_editor.report().bands[band];
    if ((type == BandType::MasterData || type == BandType::DetailData)
        && !m_engine->datasets().names().isEmpty())
        added.dataset = m_engine->datasets().names().first();
    // The selection is set before the rebuild, which reads it to mark the selected object. The
    // other commands keep the same order.
    selectBand(band);
    rebuildScene();
}

void ReportDesigner::deleteBand()
{
    if (m_editor.removeBand(m_band)) {
        // Later bands move up one index after a removal, so the old selection would point at a
        // different band.
        selectBand(-1);
        rebuildScene();
    }
}

void ReportDesigner::moveBandUp()
{
    if (m_editor.moveBand(m_band, -1)) {
        // The selection follows the band to its new index: band 2 moved up is selected as band 1.
        selectBand(m_band - 1);
        rebuildScene();
    }
}

void ReportDesigner::moveBandDown()
{
    if (m_editor.moveBand(m_band, 1)) {
        selectBand(m_band + 1);
        rebuildScene();
    }
}

// Adds an object to the selected band, or to the first band if none is selected. An empty report
// gets a title band first, so that the object has somewhere to go.
void ReportDesigner::addObject(ObjectKind kind)
{
    if (m_band < 0 && !m_editor.report().bands.isEmpty())
        m_band = 0;
    if (m_band < 0)
        m_band = m_editor.addBand(BandType::ReportTitle);
    // Checked after the band has been settled, because the fallback band may itself come from an
    // include file.
    if (!m_editor.isEditable(m_band)) {
        Prompter::instance().information(
            this, QStringLiteral("هذا الشريط مأخوذ من ملف مشترك ولا يعدل هنا: %1")
                      .arg(m_editor.report().bands[m_band].includeFile));
        return;
    }
    const qreal width = m_editor.report().page.printableWidth();
    // Default for text: 40 x 6 mm, ending 5 mm short of the right edge. On a printable width of
    // 190 it runs from 145 to 185. A line spans the full width with no height.
    QRectF rect(width - 45, 0, 40, 6);
    if (kind == ObjectKind::Line)
        rect = QRectF(0, 0, width, 0);
    else if (kind == ObjectKind::Picture)
        rect = QRectF(0, 0, 30, 20);
    const int object = m_editor.addObject(m_band, kind, rect);
    // A new text object gets sample text so that there is something to see and click on the page.
    if (kind == ObjectKind::Text)
        m_editor.setObjectText(m_band, object, QStringLiteral("نص"));
    selectObject(m_band, object);
    rebuildScene();
}

void ReportDesigner::addText()
{
    addObject(ObjectKind::Text);
}

void ReportDesigner::addLine()
{
    addObject(ObjectKind::Line);
}

void ReportDesigner::addPicture()
{
    addObject(ObjectKind::Picture);
}

void ReportDesigner::deleteObject()
{
    if (m_editor.removeObject(m_band, m_object)) {
        // Keeps the band selected but drops the object index, which after the removal may belong
        // to the next object or to none.
        selectBand(m_band);
        rebuildScene();
    }
}

void ReportDesigner::chooseFont()
{
    if (m_band < 0 || m_object < 0 || m_object >= m_editor.report().bands[m_band].objects.size())
        return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_editor.report().bands[m_band].objects[m_object].font,
                                            this, QStringLiteral("الخط"));
    if (ok && m_editor.setObjectFont(m_band, m_object, font)) {
        // The font button's caption shows the family and size, so the panel needs refreshing as
        // well as the page.
        refreshPanel();
        rebuildScene();
    }
}

void ReportDesigner::choosePicture()
{
    if (m_band < 0 || m_object < 0)
        return;
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("صورة"), QString(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    const QImage image = QImageReader(file).read();
    // A null image means the file could not be read or decoded; the object then keeps the picture
    // it had.
    if (image.isNull()) {
        Prompter::instance().error(this, QStringLiteral("تعذر قراءة الصورة \"%1\"")
                                             .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // The panel shows nothing of the image, so rebuilding the page is enough.
    if (m_editor.setObjectImage(m_band, m_object, image))
        rebuildScene();
}

// The close action, Escape and the window's close button all end here, so unsaved changes are
// asked about in one place. Cancel keeps the dialog open, and No closes it without writing the
// file.
void ReportDesigner::reject()
{
    if (m_editor.isModified()) {
        const Prompter::Answer answer = Prompter::instance().question(
            this, QStringLiteral("هل تريد حفظ التغييرات على القالب؟"), windowTitle(), true);
        if (answer == Prompter::Answer::Cancel)
            return;
        // If saving fails, the dialog stays open with the changes still in it, so another path can
        // be tried.
        if (answer == Prompter::Answer::Yes && !save())
            return;
    }
    QDialog::reject();
}
