#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDate>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QTextOption>
#include <QTime>

class QPainter;

// What a text stands for when it prints one value alone (a field or an aggregate): spreadsheets
// store it as that number or that day rather than as its text.
struct CellValue
{
    enum class Kind { Text, Number, Date };
    Kind kind = Kind::Text;
    double number = 0;
    QDate day;   // Date
    QTime time;  // Date: the time of day, invalid for a day alone
};

// One object placed on a page, its text evaluated. Lengths in millimetres from the page's
// top-left corner.
struct RenderedItem
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;
    QString text;
    QFont font;
    QColor textColor;
    QColor fillColor;
    Qt::Alignment alignment;
    bool rightToLeft = true;
    bool wordWrap = true;
    FrameStyle frame;
    qreal lineWidth = 0.25;
    QColor lineColor;
    QImage image;
    bool keepAspect = true;
    bool center = true;
    CellValue value;
};

struct RenderedPage
{
    QSizeF size;  // mm, as the page lies (wider than tall when landscape)
    QMarginsF margins{10, 10, 10, 10};  // mm: left, top, right, bottom
    QList<RenderedItem> items;

    bool isLandscape() const { return size.width() > size.height(); }
};

struct RenderedReport
{
    QList<RenderedPage> pages;

    bool isEmpty() const { return pages.isEmpty(); }
    // Every text of every page, in placement order (handy for tests and exports).
    QStringList texts() const;
};

// Draws pages on any paint device. The painter's device decides the resolution: fonts keep their
// point sizes and millimetres turn into device pixels through its logical DPI.
class PagePainter
{
public:
    // Draws `page` with its top-left corner at `origin` (device pixels).
    static void paint(QPainter& painter, const RenderedPage& page, QPointF origin = {});
    // Inner space between a text object's frame and its text, mm.
    static constexpr qreal kTextPadding = 0.7;
    // How a text item's lines are laid out, on paper and when its height is measured: wrapped
    // at word boundaries, and inside a word longer than the line.
    static QTextOption textOption(const RenderedItem& item);
    // The font a text item is drawn and measured with: without hinting, so that its lines break
    // alike at every resolution (screen, printer, PDF).
    static QFont textFont(const RenderedItem& item);
};
