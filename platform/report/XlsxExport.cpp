/*
 * Turns a rendered report into an XLSX workbook through libxlsxwriter. SheetLayout decides which
 * cell, column width and picture goes where, and the code here carries that layout over to a
 * single worksheet: page setup first, then cells, widths and pictures. Formats lets cells of the
 * same look share one format, and datetimeOf converts day values. The library writes the file in
 * workbook_close, so a failed write shows up there, and the target is replaced after that call has
 * succeeded.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/SheetLayout.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

namespace {

constexpr qreal kPixelsPerMm = 96 / 25.4;

// One format per look a cell can have, made once.
class Formats
{
public:
    explicit Formats(lxw_workbook* workbook) : m_workbook(workbook) {}

    // The look is packed into a small key: the kind of value times 4, plus 2 for bold, plus 1 for
    // framed. A bold, unframed date with a time gives 2 * 4 + 2 = 10.
    lxw_format* of(const SheetCell& cell)
    {
        const int kind = cell.value.kind != CellValue::Kind::Date ? 0 : cell.value.time.isValid() ? 2 : 1;
        const int key = kind * 4 + (cell.bold ? 2 : 0) + (cell.framed ? 1 : 0);
        auto it = m_formats.constFind(key);
        if (it != m_formats.constEnd())
            return *it;
        lxw_format* format = nullptr;
        // Key 0 is a plain cell that is not a date. It keeps a null format, which the library
        // takes as the default look, and the null is cached like the others.
        if (key != 0) {
            format = workbook_add_format(m_workbook);
            if (cell.bold)
                format_set_bold(format);
            if (cell.framed)
                format_set_border(format, LXW_BORDER_THIN);
            if (kind == 1)
                format_set_num_format(format, "yyyy/mm/dd");
            else if (kind == 2)
                format_set_num_format(format, "yyyy/mm/dd hh:mm");
        }
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook* m_workbook;
    QHash<int, lxw_format*> m_formats;
};

// The struct starts zeroed, so a day without a valid time becomes midnight, which the date-only
// format of kind 1 does not show.
lxw_datetime datetimeOf(const CellValue& value)
{
    lxw_datetime dt{};
    dt.year = value.day.year();
    dt.month = value.day.month();
    dt.day = value.day.day();
    if (value.time.isValid()) {
        dt.hour = value.time.hour();
        dt.min = value.time.minute();
        dt.sec = value.time.second();
    }
    return dt;
}

}  // namespace

bool ReportExport::toXlsx(const RenderedReport& report, const QString& path, QString* error)
{
    const SheetLayout layout = SheetLayout::of(report);

    // Written beside the target and moved over it once complete.
    const QString partial = path + QStringLiteral(".part");
    lxw_workbook* workbook = workbook_new(QFile::encodeName(partial).constData());
    if (!workbook) {
        *error = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (layout.rightToLeft)
        worksheet_right_to_left(sheet);
    if (layout.landscape)
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    worksheet_set_paper(sheet, uint8_t(layout.paper));
    const QMarginsF& m = layout.marginsMm;
    // The library takes margins in inches: 10 mm becomes about 0.39.
    worksheet_set_margins(sheet, m.left() / 25.4, m.right() / 25.4, m.top() / 25.4, m.bottom() / 25.4);

    Formats formats(workbook);
    for (const SheetCell& cell : layout.cells) {
        lxw_format* format = formats.of(cell);
        const lxw_row_t row = lxw_row_t(cell.row);
        const lxw_col_t column = lxw_col_t(cell.column);
        switch (cell.value.kind) {
        case CellValue::Kind::Number:
            worksheet_write_number(sheet, row, column, cell.value.number, format);
            break;
        case CellValue::Kind::Date: {
            lxw_datetime dt = datetimeOf(cell.value);
            worksheet_write_datetime(sheet, row, column, &dt, format);
            break;
        }
        case CellValue::Kind::Text:
            // The cell's text goes out as laid out, while numbers and dates above go out as values
            // so that the spreadsheet can calculate and sort with them.
            worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), format);
            break;
        }
    }
    // Widths are in characters, taken as 2 mm each and at least 6: a 50 mm column gets 25, a 10 mm
    // one gets 6 instead of 5.
    for (int c = 0; c < layout.columnWidthsMm.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(6.0, layout.columnWidthsMm[c] / 2.0), nullptr);

    // Pictures as PNG at the size they have on the page (96 pixels to the inch).
    QList<QByteArray> images;  // alive until the workbook is written
    images.reserve(layout.pictures.size());
    for (const SheetPicture& picture : layout.pictures) {
        // 30 mm gives 113 pixels. At least one pixel each way keeps a very thin picture from
        // scaling to an empty image.
        const QSize pixels(qMax(1, qRound(picture.sizeMm.width() * kPixelsPerMm)),
                           qMax(1, qRound(picture.sizeMm.height() * kPixelsPerMm)));
        QImage image = picture.image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The PNG carries its resolution, 3780 dots per metre for 96 to the inch, so the scale of
        // 1 below shows it at the intended size.
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A picture that cannot be encoded, such as a null image, is left out and the export goes
        // on.
        if (!image.save(&buffer, "PNG"))
            continue;
        images.append(png);
        lxw_image_options options{};
        options.x_scale = 1;
        options.y_scale = 1;
        options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        options.description = const_cast<char*>("");
        worksheet_insert_image_buffer_opt(sheet, lxw_row_t(picture.row), lxw_col_t(picture.column),
                                          reinterpret_cast<const unsigned char*>(images.last().constData()),
                                          size_t(images.last().size()), &options);
    }

    // Closing frees the workbook even when it fails, so the sheet and the formats must not be used
    // from here on.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        QFile::remove(partial);
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
