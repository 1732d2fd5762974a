#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

// The in-memory form of a report template. Every length is in millimetres; an object's rectangle
// is relative to the top-left corner of its band, a band's objects to the printable area's left.

enum class BandType {
    ReportTitle,  // once, on the first page (under its page header)
    PageHeader,   // at the top of every page
    GroupHeader,  // before the rows of a group; belongs to the master band that follows it
    MasterData,   // once per row of its dataset (once when it has none)
    DetailData,   // under each master row: the rows of its dataset whose key matches the master's
    GroupFooter,  // after the rows of a group
    Summary,      // once, after all data
    PageFooter,   // at the bottom of every page
};

enum class ObjectKind { Text, Line, Picture };

// Which sides of an object are framed, and how.
struct FrameStyle
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    qreal width = 0.25;  // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const FrameStyle&) const = default;
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;  // mm, relative to the band

    // Text objects: fixed text mixed with [expressions].
    QString text;
    QFont font;
    QColor textColor = Qt::black;
    QColor fillColor;  // invalid: transparent
    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter;
    bool rightToLeft = true;
    bool wordWrap = true;
    // The object grows downwards (and its band with it) so that all its text shows; objects under
    // it move down, and the band's cells that reach its bottom grow with it.
    bool stretch = true;
    FrameStyle frame;
    // Set when code put the text in: it is printed as it stands, without evaluating brackets.
    // Not part of the file.
    bool literalText = false;

    // Lines run from the rectangle's top-left to its bottom-right corner.
    qreal lineWidth = 0.25;  // mm
    QColor lineColor = Qt::black;

    // Pictures.
    QImage image;
    bool keepAspect = true;
    bool center = true;

    static QFont defaultFont();
};

struct ReportBand
{
    BandType type = BandType::MasterData;
    QString name;
    qreal height = 10;  // mm
    QString dataset;      // MasterData / DetailData
    QString masterField;  // DetailData: field of the master row...
    QString detailField;  // ...that must equal this field of the detail row
    QString condition;    // GroupHeader: [expression] or bare dataset."Field"; a change starts a group
    bool startNewPage = false;
    // GroupHeader: printed again at the top of each page its group continues on (column
    // captions, the document's number and party).
    bool reprintOnNewPage = false;
    // The band's objects come from this file (relative to the template's folder) and are saved
    // back as the reference only.
    QString includeFile;
    QList<ReportObject> objects;
};

struct PageSetup
{
    qreal paperWidth = 210;   // mm, portrait
    qreal paperHeight = 297;  // mm, portrait
    bool landscape = false;
    qreal leftMargin = 10;
    qreal topMargin = 10;
    qreal rightMargin = 10;
    qreal bottomMargin = 10;

    // Landscape lays the paper's long side across, whichever order its sides are given in.
    qreal width() const { return landscape ? qMax(paperWidth, paperHeight) : paperWidth; }
    qreal height() const { return landscape ? qMin(paperWidth, paperHeight) : paperHeight; }
    qreal printableWidth() const { return width() - leftMargin - rightMargin; }
    qreal printableHeight() const { return height() - topMargin - bottomMargin; }
};

struct ReportTemplate
{
    PageSetup page;
    QList<ReportBand> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    void clear() { *this = ReportTemplate(); }

    // The object of that name (case-insensitive) in any band, or nullptr.
    ReportObject* findObject(const QString& name);
    const ReportObject* findObject(const QString& name) const;
    ReportBand* findBand(const QString& name);
    // A name of the form <prefix><n> that no band or object uses yet.
    QString uniqueName(const QString& prefix) const;
};

QString bandTypeName(BandType type);
// Parses a band type name; returns false for an unknown one.
bool bandTypeFromName(const QString& name, BandType* type);
QList<BandType> allBandTypes();
