/*
 * Turns the text items of a rendered report into one worksheet of an .xlsx file. Each page is cut
 * into rows by height on the page and votes on the reading direction; the votes then fix one
 * direction and one set of column edges for the whole sheet, so texts at the same position on
 * different pages share a column. Items of other kinds are left out. The workbook is written to a
 * side file, which replaces the target only after it has closed without error.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/ReportExpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>

namespace {
// +1 for a text with Arabic letters, -1 for one with Latin letters only, 0 for numbers and marks:
// a page of Arabic captions over columns of figures reads right to left.
int directionVote(const QString& text)
{
    bool latin = false;
    for (const QChar ch : text) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return 1;
        latin = latin || (d == QChar::DirL && ch.isLetter());
    }
    return latin ? -1 : 0;
}
} // namespace

// The rows hold pointers into `page.items`, so the page must outlive them and stay unchanged. A
// tie of votes, and so a page with no text at all, counts as right to left.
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
        // A row keeps the top of its first item and does not drift as others join: tops of 10.0,
        // 10.4 and 10.6 give two rows, as 10.6 is more than 0.5 below 10.0.
        if (rows.isEmpty() || item->rect.top() - rows.last().top > 0.5)
            rows.append(TextRow{item->rect.top(), {}});
        rows.last().items.append(item);
    }
    const bool reversed = *rightToLeft;
    for (TextRow& row : rows) {
        // Reading order matters beyond looks: toXlsx joins texts that share a cell in this order.
        std::stable_sort(row.items.begin(), row.items.end(),
                         [reversed](const RenderedItem* a, const RenderedItem* b) {
                             return reversed ? a->rect.right() > b->rect.right()
                                             : a->rect.left() < b->rect.left();
                         });
    }
    return rows;
}

namespace {

// Column positions shared by all pages: right edges (right to left) or left edges, merged
// within a millimetre.
QList<qreal> columnEdges(const QList<QList<TextRow>>& pages, bool rightToLeft)
{
    // Right edges are negated so that one ascending sort serves both directions: 200 and 150
    // become -200 and -150, which makes the rightmost edge column 0.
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
        // Measured from the last edge kept, not the last one seen: 10, 10.8 and 11.6 leave 10 and
        // 11.6.
        if (merged.isEmpty() || edge - merged.last() > 1.0)
            merged.append(edge);
    }
    return merged;
}

// Needs `edges` in ascending order and `edge` negated in the same way as in columnEdges; the last
// edge that fits wins.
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
    return ok && CompiledText::formatValue(*value) == text;
}

}  // namespace

// `error` is written without a null check on each failure path, so callers must pass one.
bool ReportExport::toXlsx(const RenderedReport& report, const QString& path, QString* error)
{
    QList<QList<TextRow>> pages;
    int rtlVotes = 0;
    for (const RenderedPage& page : report.pages) {
        bool rtl = true;
        pages.append(textRows(page, &rtl));
        rtlVotes += rtl ? 1 : -1;
    }
    const bool rightToLeft = rtlVotes >= 0;
    const QList<qreal> edges = columnEdges(pages, rightToLeft);

    // Written beside the target and moved over it once complete.
    const QString partial = path + QStringLiteral(".part");
    lxw_workbook* workbook = workbook_new(QFile::encodeName(partial).constData());
    if (!workbook) {
        *error = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (rightToLeft)
        worksheet_right_to_left(sheet);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    QList<qreal> widths(edges.size(), 0);
    lxw_row_t rowNumber = 0;
    for (const QList<TextRow>& rows : pages) {
        for (const TextRow& row : rows) {
            QHash<int, QString> cells;
            QHash<int, bool> boldCells;
            for (const RenderedItem* item : row.items) {
                const int column =
                    columnOf(edges, rightToLeft ? -item->rect.right() : item->rect.left());
                QString& cell = cells[column];
                // Texts of one row that fall in one column are joined, so "Total" and "25" become
                // the text "Total 25"; one bold part makes the whole cell bold.
                cell = cell.isEmpty() ? item->text : cell + u' ' + item->text;
                boldCells[column] = boldCells.value(column) || item->font.bold();
                widths[column] = qMax(widths[column], item->rect.width());
            }
            // The hash yields columns in no set order, which works because a workbook from
            // workbook_new keeps its cells in memory until it is closed.
            for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
                lxw_format* format = boldCells.value(it.key()) ? bold : nullptr;
                double number = 0;
                const lxw_col_t column = lxw_col_t(it.key());
                if (looksNumeric(it.value(), &number))
                    worksheet_write_number(sheet, rowNumber, column, number, format);
                else
                    worksheet_write_string(sheet, rowNumber, column, it.value().toUtf8().constData(),
                                           format);
            }
            ++rowNumber;
        }
        ++rowNumber;  // a blank row between pages
    }
    // Half the widest text's width serves as the column width, with a floor of 6: a width of 40
    // gives 20, one of 8 gives 6.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(6.0, widths[c] / 2.0), nullptr);

    // workbook_close also frees the workbook, even when it fails, so `sheet` and `bold` must not
    // be used after this.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        QFile::remove(partial);
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
