#pragma once

#include "platform/report/RenderedReport.h"

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

// A report's pages as one worksheet, as the spreadsheet exports (XLSX, XLS) write it: each line
// of texts a row, columns at the texts' edges shared by all pages, a blank row between pages.
struct SheetCell
{
    int row = 0;
    int column = 0;
    QString text;
    // A number or a day where the cell holds one value; Text otherwise.
    CellValue value;
    bool bold = false;
    bool framed = false;
    bool rightToLeft = true;
};

struct SheetPicture
{
    int row = 0;
    int column = 0;
    QImage image;
    QSizeF sizeMm;
};

// Paper sizes the spreadsheet formats know by number.
enum class SheetPaper { A4 = 9, A5 = 11, A3 = 8, Letter = 1 };

struct SheetLayout
{
    bool rightToLeft = true;
    bool landscape = false;
    SheetPaper paper = SheetPaper::A4;
    QMarginsF marginsMm{10, 10, 10, 10};
    int rowCount = 0;
    QList<qreal> columnWidthsMm;
    QList<SheetCell> cells;  // row by row, in column order
    QList<SheetPicture> pictures;

    static SheetLayout of(const RenderedReport& report);
};

// Days since 1899-12-30, the spreadsheets' date serial, with the time as the fraction.
double sheetDateSerial(const CellValue& value);
