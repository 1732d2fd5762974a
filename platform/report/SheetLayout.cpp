/*
 * Flattens rendered report pages into one worksheet of cells and pictures. Each page's texts are
 * grouped into lines and the page votes on its reading direction; the sheet's direction then
 * decides whether a text's right or left edge marks its column. Column edges are collected from
 * all pages before any cell is placed, so a column number means the same position on each page.
 * Lines become rows in page order, and pictures are then set against the tops of those lines. The
 * lines hold pointers into the report's items, so the report must stay alive and unchanged while
 * they are in use.
 */
#include "platform/report/SheetLayout.h"

#include "platform/report/ReportExport.h"
#include "platform/report/ReportExpression.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// +1 for a text with Arabic letters, -1 for one with Latin letters only, 0 for numbers and marks:
// a page of Arabic captions over columns of figures reads right to left.
int directionVote(const QString& text)
{
    bool latin = false;
    for (const QChar ch : text) {
        const QChar::Direction d = ch.direction();
        // DirR covers right-to-left scripts other than Arabic, such as Hebrew. The first such
        // character settles the vote, so "PDF ملف" gives 1 although Latin letters come first.
        if (d == QChar::DirR || d == QChar::DirAL)
            return 1;
        latin = latin || (d == QChar::DirL && ch.isLetter());
    }
    return latin ? -1 : 0;
}

// Column positions shared by all pages: right edges (right to left) or left edges, merged
// within a millimetre.
QList<qreal> columnEdges(const QList<QList<TextRow>>& pages, bool rightToLeft)
{
    // Right edges are negated so that an ascending sort runs across the page from the right: edges
    // at 200 and 150 become -200 and -150, and the one at 200 is column 0.
    QList<qreal> edges;
    for (const QList<TextRow>& rows : pages) {
        for (const TextRow& row : rows) {
            for (const RenderedItem* item : row.items)
                edges.append(rightToLeft ? -item->rect.right() : item->rect.left());
        }
    }
    std::sort(edges.begin(), edges.end());
    QList<qreal> merged;
    for (qreal edge : edges) {
        // Compared with the first edge of the group, not the previous edge, so a chain of near
        // edges cannot drift: of 10, 10.8 and 11.5, the second joins 10 and the third starts a
        // column.
        if (merged.isEmpty() || edge - merged.last() > 1.0)
            merged.append(edge);
    }
    return merged;
}

// Picks the last column that starts no more than 1 mm after the given edge; `edges` must be
// ascending. An edge before all columns, as a picture may have, gives column 0.
int columnOf(const QList<qreal>& edges, qreal edge)
{
    int best = 0;
    for (int c = 0; c < edges.size(); ++c) {
        if (edges[c] <= edge + 1.0)
            best = c;
    }
    return best;
}

// Only texts that are numbers in the general format become numbers; others (a telephone
// number's leading zero, "1e3", "+5") stay as typed.
bool looksNumeric(const QString& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value) && CompiledText::formatValue(*value) == text;
}

SheetPaper paperOf(const QSizeF& page)
{
    // Sizes are compared upright, so a 297 x 210 page is matched as 210 x 297. A page that fits no
    // entry within 2 mm both ways is given as A4.
    const QSizeF portrait = page.width() > page.height() ? page.transposed() : page;
    const struct
    {
        SheetPaper paper;
        QSizeF size;
    } known[] = {{SheetPaper::A4, {210, 297}},
                 {SheetPaper::A5, {148, 210}},
                 {SheetPaper::A3, {297, 420}},
                 {SheetPaper::Letter, {215.9, 279.4}}};
    for (const auto& k : known) {
        if (std::abs(portrait.width() - k.size.width()) < 2 && std::abs(portrait.height() - k.size.height()) < 2)
            return k.paper;
    }
    return SheetPaper::A4;
}

}  // namespace

// Groups the page's non-blank texts into lines from top to bottom, each line in reading order. A
// page without texts gives no lines and counts as right to left, as does a tied vote.
QList<TextRow> textRows(const RenderedPage& page, bool* rightToLeft)
{
    QList<const RenderedItem*> texts;
    int rtl = 0;
    for (const RenderedItem& item : page.items) {
        if (item.kind != ObjectKind::Text || item.text.trimmed().isEmpty())
            continue;
        texts.append(&item);
        rtl += directionVote(item.text);
    }
    *rightToLeft = rtl >= 0;
    std::stable_sort(texts.begin(), texts.end(), [](const RenderedItem* a, const RenderedItem* b) {
        return a->rect.top() < b->rect.top();
    });
    QList<TextRow> rows;
    for (const RenderedItem* item : texts) {
        // Measured from the top of the line's first text: with tops 20, 20.4 and 20.8, the first
        // two share a line and the third opens a new one.
        if (rows.isEmpty() || item->rect.top() - rows.last().top > 0.5)
            rows.append(TextRow{item->rect.top(), {}});
        rows.last().items.append(item);
    }
    // This is the page's own direction, which may differ from the sheet's. SheetLayout::of sorts
    // columns itself, so this order matters there for texts that share one cell: it sets how they
    // are joined.
    const bool reversed = *rightToLeft;
    for (TextRow& row : rows) {
        std::stable_sort(row.items.begin(), row.items.end(),
                         [reversed](const RenderedItem* a, const RenderedItem* b) {
                             return reversed ? a->rect.right() > b->rect.right()
                                             : a->rect.left() < b->rect.left();
                         });
    }
    return rows;
}

double sheetDateSerial(const CellValue& value)
{
    // 2024-01-01 gives 45292; with a time of 18:00 it becomes 45292.75. Without a valid time the
    // serial stays whole.
    double serial = double(QDate(1899, 12, 30).daysTo(value.day));
    if (value.time.isValid())
        serial += value.time.msecsSinceStartOfDay() / 86400000.0;
    return serial;
}

SheetLayout SheetLayout::of(const RenderedReport& report)
{
    SheetLayout sheet;
    QList<QList<TextRow>> pages;
    int rtlVotes = 0;
    for (const RenderedPage& page : report.pages) {
        bool rtl = true;
        pages.append(textRows(page, &rtl));
        // Each page has one vote, however many texts it holds, and a tie leaves the sheet right to
        // left.
        rtlVotes += rtl ? 1 : -1;
    }
    sheet.rightToLeft = rtlVotes >= 0;
    if (!report.pages.isEmpty()) {
        // A sheet has one paper setup, so the first page's settings stand for all pages.
        const RenderedPage& first = report.pages.first();
        sheet.landscape = first.isLandscape();
        sheet.paper = paperOf(first.size);
        sheet.marginsMm = first.margins;
    }
    const bool rtl = sheet.rightToLeft;
    // Needs the final direction, so it can run only after every page has voted.
    const QList<qreal> edges = columnEdges(pages, rtl);
    sheet.columnWidthsMm = QList<qreal>(edges.size(), 0);
    // Must give the same sign and side as columnEdges(), or texts would be looked up against edges
    // of another kind.
    auto edgeOf = [rtl](const QRectF& r) { return rtl ? -r.right() : r.left(); };

    int row = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QList<TextRow>& rows = pages[p];
        const int firstRow = row;
        for (const TextRow& line : rows) {
            QHash<int, QList<const RenderedItem*>> byColumn;
            QList<int> columns;
            for (const RenderedItem* item : line.items) {
                const int column = columnOf(edges, edgeOf(item->rect));
                // The hash has no order, so its keys are also kept in a list, sorted below to give
                // cells in column order.
                if (!byColumn.contains(column))
                    columns.append(column);
                byColumn[column].append(item);
                sheet.columnWidthsMm[column] = std::max(sheet.columnWidthsMm[column], item->rect.width());
            }
            std::sort(columns.begin(), columns.end());
            for (int column : columns) {
                const QList<const RenderedItem*>& items = byColumn[column];
                SheetCell cell;
                cell.row = row;
                cell.column = column;
                QStringList texts;
                for (const RenderedItem* item : items) {
                    texts.append(item->text);
                    cell.bold = cell.bold || item->font.bold();
                    cell.framed = cell.framed || item->frame.any();
                }
                cell.text = texts.join(u' ');
                cell.rightToLeft = items.first()->rightToLeft;
                // Texts joined in one cell have no single value, so the cell keeps its default
                // value and shows the joined text.
                if (items.size() == 1)
                    cell.value = items.first()->value;
                double number = 0;
                if (cell.value.kind == CellValue::Kind::Text && looksNumeric(cell.text, &number)) {
                    cell.value.kind = CellValue::Kind::Number;
                    cell.value.number = number;
                }
                sheet.cells.append(cell);
            }
            ++row;
        }
        // Pictures stand at the row of the first line that does not start above them.
        for (const RenderedItem& item : report.pages[p].items) {
            if (item.kind != ObjectKind::Picture || item.image.isNull())
                continue;
            // With lines at 10, 20 and 30, a picture at 20.3 stops at index 1, since 20 is not
            // above 19.8. One below all lines gets the row after the last.
            int at = 0;
            while (at < rows.size() && rows[at].top < item.rect.top() - 0.5)
                ++at;
            SheetPicture picture;
            picture.row = firstRow + at;
            picture.column = edges.isEmpty() ? 0 : columnOf(edges, edgeOf(item.rect));
            picture.image = item.image;
            // With keepAspect, a 400 x 200 pixel image in a 50 x 50 mm rectangle becomes 50 x 25
            // mm.
            picture.sizeMm = item.keepAspect ? QSizeF(item.image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio)
                                             : item.rect.size();
            sheet.pictures.append(picture);
            // A picture below the last line needs a row of its own: after three lines from row 0,
            // one at row 3 moves the next free row to 4.
            row = std::max(row, picture.row + 1);
        }
        ++row;  // a blank row between pages
    }
    // The blank row after the last page is counted too.
    sheet.rowCount = row;
    return sheet;
}
