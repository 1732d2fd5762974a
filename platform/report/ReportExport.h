#pragma once

#include "platform/report/RenderedReport.h"

#include <QString>

class QPrinter;

// Writes prepared pages to files and printers. Each returns false and sets *error on failure;
// a file is written whole or not at all.
class ReportExport
{
public:
    static bool toPdf(const RenderedReport& report, const QString& path, QString* error);
    // One worksheet; each text becomes a cell, rows and columns following the texts' positions
    // page after page. Texts that read as numbers are stored as numbers.
    static bool toXlsx(const RenderedReport& report, const QString& path, QString* error);
    // Each page's texts as table rows, page breaks between pages.
    static bool toRtf(const RenderedReport& report, const QString& path, QString* error);
    // Prints on an already set up printer (pages from the printer's range when it has one).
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
