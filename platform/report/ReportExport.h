#pragma once

#include "platform/report/RenderedReport.h"

#include <QPageLayout>
#include <QString>

class QPrinter;

// Writes prepared pages to files and printers. Each returns false and sets *error on failure;
// a file is written whole or not at all.
class ReportExport
{
public:
    static bool toPdf(const RenderedReport& report, const QString& path, QString* error);
    // One worksheet (SheetLayout): each text becomes a cell, rows and columns following the
    // texts' positions page after page; numbers and days are stored as such, bold and framed
    // cells keep their look, pictures stand where they stood; the page's orientation, paper and
    // margins go with it.
    static bool toXlsx(const RenderedReport& report, const QString& path, QString* error);
    // The same worksheet in the older binary format (BIFF8 in a compound file), without pictures.
    static bool toXls(const RenderedReport& report, const QString& path, QString* error);
    // Each page's texts and pictures as table rows with their frames, fills and fonts, page
    // breaks between pages, on paper turned as the pages are.
    static bool toRtf(const RenderedReport& report, const QString& path, QString* error);
    // The paper a page goes out on: pages wider than tall as a portrait paper size turned to
    // landscape, so that printers recognise their paper (A4 rather than a custom 297 x 210).
    static QPageLayout pageLayout(const RenderedPage& page);
    // Prints on an already set up printer (pages from the printer's range when it has one),
    // turning its paper as the pages lie.
    static bool print(const RenderedReport& report, QPrinter* printer, QString* error);
};

// Groups a page's texts into lines for the table-like exports.
struct TextRow
{
    qreal top = 0;  // mm
    QList<const RenderedItem*> items;  // in reading order
};

// Texts whose tops lie within half a millimetre share a line; a line's texts go right to left
// when most of them are right-to-left.
QList<TextRow> textRows(const RenderedPage& page, bool* rightToLeft);
