/*
 * Turns a report template and its datasets into finished pages, with all positions in millimetres
 * from the page's corner. A layout object walks the title, the data sections and the summary in
 * order, lays out each band at the current height and starts new pages as needed. It is also the
 * context its own expressions ask for values, so the row, scope and line number must be set before
 * a band is laid out. Rows are recorded once their band is printed, and aggregates run over those
 * records. The page count goes into the texts at the very end, when it is known.
 */
#include "platform/report/ReportRenderer.h"

#include "platform/report/ReportExpression.h"

#include "platform/db/SqlDates.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Lays texts out at a fixed resolution, independent of any screen, as PagePainter draws them.
class TextMeasure
{
public:
    struct Line
    {
        int start = 0;      // in the text
        qreal bottom = 0;   // mm from the text's top
    };

    // The image is never drawn on. It only lends its resolution, 600 dpi or about 23622 dots per
    // metre, to the font metrics and the text layout.
    TextMeasure() : m_device(1, 1, QImage::Format_RGB32)
    {
        m_device.setDotsPerMeterX(qRound(kDpi / 0.0254));
        m_device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    }

    // The lines of the item's text in its width. The width is taken a little narrower than the
    // object's, so that a device whose glyphs come out a little wider never needs another line.
    QList<Line> lines(const RenderedItem& item) const
    {
        const QFont font = PagePainter::textFont(item);
        // Room of 50 mm inside the padding is 1181 pixels at 600 dpi, and the reserve takes it
        // down to about 1155. The lower limit of 1 keeps the width positive for an object narrower
        // than its padding.
        const qreal widthPx = qMax<qreal>(
            (item.rect.width() - 2 * PagePainter::kTextPadding) * kDpi / 25.4 * 0.98 - 2, 1);
        QString text = item.text;
        // QTextLayout breaks lines at the separator character and not at a newline. The
        // replacement is one for one, so the line starts found here are also valid positions in
        // item.text, where commitPart splits it.
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, font, &m_device);
        layout.setTextOption(PagePainter::textOption(item));
        const qreal leading = qMax<qreal>(0, QFontMetricsF(font, &m_device).leading());
        QList<Line> result;
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            // Leading is added between lines only, so the first line's bottom is simply its
            // height.
            if (!result.isEmpty())
                y += leading;
            y += line.height();
            result.append({line.textStart(), y * 25.4 / kDpi});
        }
        layout.endLayout();
        return result;
    }

    // The height the item's text needs, or 0 when it is one line, which shows in any height as
    // designed.
    qreal heightMm(const RenderedItem& item) const
    {
        const QList<Line> laid = lines(item);
        return laid.size() < 2 ? 0 : laid.last().bottom + kSlackMm;
    }

    // Space left above and below a text's lines.
    static constexpr qreal kSlackMm = 0.5;

private:
    static constexpr qreal kDpi = 600;
    QImage m_device;
};

// A field's or an aggregate's value as a spreadsheet cell.
CellValue cellValueOf(const QVariant& value)
{
    // A cell returned without being filled in means there is no typed value, and the item then has
    // only its text.
    CellValue cell;
    if (!value.isValid() || value.isNull())
        return cell;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Infinity and NaN are not passed on as numbers.
        if (std::isfinite(number)) {
            cell.kind = CellValue::Kind::Number;
            cell.number = number;
        }
        return cell;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QString: {
        // A text is a day only where it prints as one (the stored form of a date column).
        if (value.typeId() == QMetaType::QString
            && CompiledText::formatValue(value) == value.toString())
            return cell;
        QDate day;
        QTime time;
        if (SqlDates::partsOf(value, day, time) && day.isValid()) {
            cell.kind = CellValue::Kind::Date;
            cell.day = day;
            // Midnight is left out, as formatValue does in print, so a plain date does not gain a
            // time of 00:00.
            if (time.isValid() && time != QTime(0, 0))
                cell.time = time;
        }
        return cell;
    }
    default: return cell;
    }
}

// Texts keep their line breaks in one form, whatever system typed them.
QString withPlainBreaks(QString text)
{
    // The pair has to go first, otherwise "\r\n" would turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// One master band with the bands around it, all held as indices into the template's band list. The
// first footer belongs to the last header: headers {0, 1} with footers {4, 5} pair 1 with 4 and 0
// with 5.
struct Section
{
    int master = -1;
    QList<int> headers;  // outermost first
    QList<int> details;
    QList<int> footers;  // innermost first
};

using RowSets = QHash<QString, QList<int>>;  // lower-cased dataset name -> printed rows

// Holds the state of one run, which builds up from page to page, so an object is good for a single
// call of run().
class Layout final : public ExpressionContext
{
public:
    Layout(const ReportTemplate& report, const ReportDatasets& datasets)
        : m_report(report), m_datasets(datasets), m_page(report.page)
    {
    }

    // The bands must be found before the first page starts, because startPage places the page
    // header. A page is started and finished even when there is nothing to print, so the result
    // has at least one page.
    RenderedReport run()
    {
        m_datasets.refreshFields();
        findBands();
        startPage();
        if (m_title)
            printBand(*m_title, Scope::Report);
        for (const Section& section : m_sections)
            printSection(section);
        if (m_summary)
            printBand(*m_summary, Scope::Report);
        finishPage();
        fillTotalPages();
        return m_result;
    }

    // A dataset being walked through gives the row in print; any other gives its own current row.
    // Keys are lower-cased, so names match in any case.
    QVariant fieldValue(const QString& dataset, const QString& field) const override
    {
        const QString key = dataset.toLower();
        const auto it = m_iterating.constFind(key);
        const int row = it != m_iterating.constEnd() ? *it : m_datasets.currentRow(dataset);
        return m_datasets.value(dataset, row, field);
    }

    QVariant aggregate(Aggregate kind, const QString& dataset, const QString& field) const override
    {
        const RowSets* rows = &m_reportRows;
        // The scope of the band being laid out picks the set of rows. A group scope without a
        // valid level falls back to all rows printed so far.
        if (m_scope == Scope::Page)
            rows = &m_pageRows;
        else if (m_scope == Scope::Group && m_groupLevel >= 0 && m_groupLevel < m_groupRows.size())
            rows = &m_groupRows[m_groupLevel];
        const QList<int> printed = rows->value(dataset.toLower());

        int count = 0;
        double sum = 0;
        std::optional<QVariant> lowest;
        std::optional<QVariant> highest;
        for (int row : printed) {
            const QVariant value = m_datasets.value(dataset, row, field);
            // Empty values count for nothing: 10, null and 20 give a count of 2, a sum of 30 and
            // an average of 15.
            if (!value.isValid() || value.isNull())
                continue;
            ++count;
            bool numeric = false;
            const double d = value.toDouble(&numeric);
            if (numeric)
                sum += d;
            if (kind == Aggregate::Min || kind == Aggregate::Max) {
                // Values that cannot be compared are neither less nor more, so the one found first
                // stays.
                const bool less = lowest && QVariant::compare(value, *lowest) < 0;
                const bool more = highest && QVariant::compare(value, *highest) > 0;
                if (!lowest || less)
                    lowest = value;
                if (!highest || more)
                    highest = value;
            }
        }
        switch (kind) {
        case Aggregate::Sum: return sum;
        case Aggregate::Count: return count;
        // With no values the average is 0, while the minimum and maximum are invalid and so differ
        // from a real 0.
        case Aggregate::Avg: return count == 0 ? QVariant(0.0) : QVariant(sum / count);
        case Aggregate::Min: return lowest ? *lowest : QVariant();
        case Aggregate::Max: return highest ? *highest : QVariant();
        }
        return {};
    }

    // The page being built joins the result only when finished, so its number is one more than the
    // pages already there. The page footer is laid out before that and gets the right number too.
    int pageNumber() const override { return m_result.pages.size() + 1; }
    int lineNumber() const override { return m_line; }

private:
    enum class Scope { Report, Page, Group };

    // The first title, page header, page footer and summary count, and later ones are ignored.
    // Each master band forms a section with its direct neighbours: group headers just above it,
    // details just below, then group footers. Such bands standing anywhere else join no section
    // and are not printed.
    void findBands()
    {
        const QList<ReportBand>& bands = m_report.bands;
        for (int i = 0; i < bands.size(); ++i) {
            const ReportBand& band = bands[i];
            switch (band.type) {
            case BandType::ReportTitle:
                if (!m_title)
                    m_title = &band;
                break;
            case BandType::PageHeader:
                if (!m_pageHeader)
                    m_pageHeader = &band;
                break;
            case BandType::PageFooter:
                if (!m_pageFooter)
                    m_pageFooter = &band;
                break;
            case BandType::Summary:
                if (!m_summary)
                    m_summary = &band;
                break;
            case BandType::MasterData: {
                Section section;
                section.master = i;
                // Walking upwards meets the innermost header first, so each is put in front to get
                // the outermost first.
                for (int h = i - 1; h >= 0 && bands[h].type == BandType::GroupHeader; --h)
                    section.headers.prepend(h);
                int next = i + 1;
                for (; next < bands.size() && bands[next].type == BandType::DetailData; ++next)
                    section.details.append(next);
                for (; next < bands.size() && bands[next].type == BandType::GroupFooter; ++next)
                    section.footers.append(next);
                m_sections.append(section);
                break;
            }
            default: break;
            }
        }
    }

    // The lowest point for bands in the flow, with the footer's strip kept free. A height of 297,
    // a margin of 10 and a footer of 15 give 272.
    qreal pageBottom() const
    {
        qreal bottom = m_page.height() - m_page.bottomMargin;
        if (m_pageFooter)
            bottom -= m_pageFooter->height;
        return bottom;
    }

    void startPage()
    {
        m_current = RenderedPage();
        m_current.size = QSizeF(m_page.width(), m_page.height());
        m_current.margins = QMarginsF(m_page.leftMargin, m_page.topMargin, m_page.rightMargin, m_page.bottomMargin);
        m_y = m_page.topMargin;
        // The finished page's footer has used these rows by now, and the new page counts from
        // nothing.
        m_pageRows.clear();
        if (m_pageHeader)
            placeBand(*m_pageHeader, Scope::Report);
        // The page header does not count as content. If it did, a band too tall for any page would
        // keep asking for a new one.
        m_contentOnPage = false;
    }

    void finishPage()
    {
        if (m_pageFooter) {
            // The footer goes into its reserved strip however far down the bands above it reached.
            m_y = m_page.height() - m_page.bottomMargin - m_pageFooter->height;
            placeBand(*m_pageFooter, Scope::Page);
        }
        m_result.pages.append(m_current);
    }

    void newPage()
    {
        finishPage();
        startPage();
        // The open groups' headers that say so come again under the page header.
        for (const ReportBand* header : m_openHeaders) {
            // Placed without a check for room, since printBand could start another page from in
            // here. These headers do not count as content either.
            if (header && header->reprintOnNewPage)
                placeBand(*header, Scope::Report);
        }
    }

    // Evaluates the band's objects at the current position; returns the band's height.
    qreal layoutBand(const ReportBand& band, Scope scope, QList<RenderedItem>* items)
    {
        // The scope holds for this band only and is put back, so group conditions evaluated later
        // do not inherit it.
        const Scope savedScope = m_scope;
        m_scope = scope;
        items->clear();
        items->reserve(band.objects.size());
        QList<qreal> growth(band.objects.size(), 0);
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject& object = band.objects[i];
            RenderedItem item;
            item.kind = object.kind;
            item.name = object.name;
            // Object positions are relative to the band and the left margin, while items are
            // placed relative to the page.
            item.rect = object.rect.translated(m_page.leftMargin, m_y);
            switch (object.kind) {
            case ObjectKind::Text: {
                item.text = withPlainBreaks(object.literalText ? object.text : compiled(object).evaluate(*this));
                QVariant value;
                // Only a text that is a single field or aggregate has a typed value; with other
                // words around it, it stays a plain text.
                if (!object.literalText && compiled(object).singleValue(*this, &value))
                    item.value = cellValueOf(value);
                item.font = object.font;
                item.textColor = object.textColor;
                item.fillColor = object.fillColor;
                item.alignment = object.alignment;
                item.rightToLeft = object.rightToLeft;
                item.wordWrap = object.wordWrap;
                item.frame = object.frame;
                // Measuring reads the item's font, alignment and wrapping, so it comes after they
                // are set. A one-line text measures 0 and keeps its designed height.
                if (object.stretch && !item.text.isEmpty()) {
                    const qreal needed = m_measure.heightMm(item);
                    if (needed > item.rect.height() + 1e-6) {
                        growth[i] = needed - item.rect.height();
                        item.rect.setHeight(needed);
                    }
                }
                break;
            }
            case ObjectKind::Line:
                item.lineWidth = object.lineWidth;
                item.lineColor = object.lineColor;
                break;
            case ObjectKind::Picture:
                item.image = object.image;
                item.keepAspect = object.keepAspect;
                item.center = object.center;
                item.frame = object.frame;
                break;
            }
            items->append(item);
        }
        m_scope = savedScope;
        return grow(band, m_y, growth, items);
    }

    // After texts grew by `growth`: objects under a grown one move down with it, the cells of its
    // row (same bottom) and the cells that reach the band's bottom keep reaching it, and the
    // band's height follows. Returns that height.
    static qreal grow(const ReportBand& band, qreal top, const QList<qreal>& growth,
                      QList<RenderedItem>* items)
    {
        if (std::all_of(growth.cbegin(), growth.cend(), [](qreal g) { return g <= 0; }))
            return band.height;
        // Designed edges closer than 0.05 mm count as touching or level, so rounding in a template
        // does not break up rows.
        constexpr qreal eps = 0.05;
        const QList<ReportObject>& objects = band.objects;
        const int n = int(objects.size());
        // A line drawn upwards has a negative height, and its lower end is then its top value.
        auto bottomOf = [&](int i) { return std::max(objects[i].rect.top(), objects[i].rect.bottom()); };
        auto across = [&](int i, int j) {
            const QRectF a = objects[i].rect.normalized();
            const QRectF b = objects[j].rect.normalized();
            return a.left() < b.right() - eps && b.left() < a.right() - eps;
        };
        // Top to bottom, so that a move passes on to what lies under the moved object.
        QList<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return objects[a].rect.top() < objects[b].rect.top(); });
        QList<qreal> shift(n, 0);
        for (int k = 0; k < n; ++k) {
            const int j = order[k];
            for (int m = 0; m < k; ++m) {
                const int i = order[m];
                // Compares designed positions, not moved ones. If A grows by 4 and B below it
                // grows by 2, B moves by 4 and C below B by 6. An object beside A, with no width
                // in common, stays where it is.
                if (objects[j].rect.top() >= bottomOf(i) - eps && across(i, j))
                    shift[j] = std::max(shift[j], shift[i] + growth[i]);
            }
        }
        qreal oldBottom = 0;
        qreal newBottom = 0;
        for (int i = 0; i < n; ++i) {
            RenderedItem& item = (*items)[i];
            item.rect.translate(0, shift[i]);
            oldBottom = std::max(oldBottom, bottomOf(i));
            newBottom = std::max(newBottom, bottomOf(i) + shift[i] + growth[i]);
        }
        // The band grows only by as much as its lowest edge moved. If that goes from 10 to 14, a
        // band of 12 becomes 16 and keeps its space of 2 below. A text that grows beside a taller
        // object may leave the height as it was.
        const qreal height = band.height + std::max<qreal>(0, newBottom - oldBottom);
        for (int j = 0; j < n; ++j) {
            RenderedItem& item = (*items)[j];
            // Level and slanting lines keep their shape. Vertical ones are stretched like cells,
            // so the rules between columns still reach the bottom of the row.
            const bool flatLine = item.kind == ObjectKind::Line && objects[j].rect.width() != 0;
            if (flatLine || objects[j].rect.height() < 0)
                continue;
            qreal reach = item.rect.bottom();
            for (int i = 0; i < n; ++i) {
                // Only cells that moved by the same distance are still in one row with the grown
                // text.
                if (growth[i] > 0 && std::abs(bottomOf(i) - bottomOf(j)) < eps && shift[i] == shift[j])
                    reach = std::max(reach, (*items)[i].rect.bottom());
            }
            if (bottomOf(j) >= band.height - eps)
                reach = std::max(reach, top + height);
            item.rect.setBottom(reach);
        }
        return height;
    }

    // Prints a band where it is, without looking for room. Page headers and footers and repeated
    // group headers need this, because they are printed while a page is being started or finished.
    void placeBand(const ReportBand& band, Scope scope)
    {
        QList<RenderedItem> items;
        const qreal height = layoutBand(band, scope, &items);
        commit(items, height);
    }

    void commit(const QList<RenderedItem>& items, qreal height)
    {
        for (const RenderedItem& item : items) {
            // The current page will get the index pages.size(), and the item the index
            // items.size(), so both must be read before the item is appended.
            if (item.kind == ObjectKind::Text && item.text.contains(CompiledText::totalPagesMarker()))
                m_needTotal.append({int(m_result.pages.size()), int(m_current.items.size())});
            m_current.items.append(item);
        }
        m_y += height;
    }

    // Prints a band in the flow, starting a new page first when it does not fit. A band taller
    // than a whole page goes on over the next pages, its texts broken between lines.
    void printBand(const ReportBand& band, Scope scope)
    {
        // Without content there is nothing to break away from, so a first band with this setting
        // leaves no blank page behind it.
        if (band.startNewPage && m_contentOnPage)
            newPage();
        QList<RenderedItem> items;
        qreal height = layoutBand(band, scope, &items);
        if (m_y + height > pageBottom() + 1e-6 && m_contentOnPage) {
            newPage();
            // Laid out afresh, because the positions, the page number and the page's aggregates
            // differ on the new page.
            height = layoutBand(band, scope, &items);
        }
        // Goes on only while more than 1 mm is free. When headers fill the page, the loop ends and
        // the band is printed past the bottom, instead of adding pages without end.
        while (m_y + height > pageBottom() + 1e-6 && pageBottom() - m_y > 1)
            height = commitPart(&items, height);
        commit(items, height);
        m_contentOnPage = true;
    }

    // Puts on this page what of a band fits above its bottom, starts the next page and leaves
    // in `items` the rest, moved to the top of that page; returns the rest's height.
    qreal commitPart(QList<RenderedItem>* items, qreal height)
    {
        const qreal top = m_y;
        const qreal cut = pageBottom();
        QList<RenderedItem> here;
        QList<RenderedItem> rest;
        for (const RenderedItem& item : *items) {
            const QRectF r = item.rect.normalized();
            // Pictures and level lines are never cut. One that crosses the cut stays whole on the
            // page where it begins.
            if (r.bottom() <= cut + 1e-6 || item.kind == ObjectKind::Picture
                || (item.kind == ObjectKind::Line && item.rect.height() == 0)) {
                (r.top() < cut ? here : rest).append(item);
                continue;
            }
            if (r.top() >= cut - 1e-6) {
                rest.append(item);
                continue;
            }
            // Across the cut: the lines that fit stay, the others go on; frames go on with them.
            RenderedItem first = item;
            RenderedItem second = item;
            first.rect.setBottom(cut);
            second.rect.setTop(cut);
            if (item.kind == ObjectKind::Text && !item.text.isEmpty()) {
                const QList<TextMeasure::Line> lines = m_measure.lines(item);
                int keep = 0;
                // With 9 mm above the cut and lines ending at 4, 8 and 12, two stay, since 8 + 0.5
                // still fits, and the text is split where the third line starts.
                while (keep < lines.size() && lines[keep].bottom + TextMeasure::kSlackMm <= cut - r.top())
                    ++keep;
                // At least one line stays, so the text gets shorter with each page even when a
                // line is taller than the room.
                keep = std::max(keep, 1);
                const int split = keep < lines.size() ? lines[keep].start : int(item.text.size());
                // Trimming drops the break or blank at the split, which would otherwise show as an
                // empty line at the top of the next page.
                first.text = item.text.left(split).trimmed();
                second.text = item.text.mid(split).trimmed();
                // The lines were chosen by their distance from the top, so a centred or bottom
                // alignment would move them across the cut.
                first.alignment = (item.alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
                second.alignment = first.alignment;
                // Neither half of a text stands for the whole value, so neither becomes a typed
                // cell.
                first.value = CellValue();
                second.value = CellValue();
                if (!second.text.isEmpty()) {
                    // The rest is measured again, because it may need more height than what is
                    // left of the designed box.
                    const QList<TextMeasure::Line> restLines = m_measure.lines(second);
                    if (!restLines.isEmpty())
                        second.rect.setHeight(std::max(second.rect.height(), restLines.last().bottom + TextMeasure::kSlackMm));
                }
            }
            first.frame.bottom = false;
            second.frame.top = false;
            here.append(first);
            rest.append(second);
        }
        // The upper part must be on the page before newPage closes it.
        commit(here, cut - top);
        m_contentOnPage = true;
        newPage();
        qreal restHeight = 0;
        for (RenderedItem& item : rest) {
            // What stood at the cut now starts under the new page's headers. With the cut at 272
            // and the new position at 30, an item at 280 moves to 38.
            item.rect.translate(0, m_y - cut);
            restHeight = std::max(restHeight, item.rect.normalized().bottom() - m_y);
        }
        *items = rest;
        // Empty space at the bottom of the band is kept too. A band of 60 that started at 250 with
        // the cut at 272 still has at least 38 to go.
        return std::max(restHeight, top + height - cut);
    }

    void notePrinted(const QString& dataset, int row)
    {
        const QString key = dataset.toLower();
        m_reportRows[key].append(row);
        m_pageRows[key].append(row);
        // Every open group gets the row, detail rows included, so an outer group's footer also
        // covers the rows of the groups inside it.
        for (RowSets& group : m_groupRows)
            group[key].append(row);
    }

    QList<int> rowsOf(const ReportBand& band) const
    {
        QList<int> rows;
        if (band.dataset.isEmpty()) {
            // The row -1 marks a band without data: it is printed, but not recorded as a row or
            // offered to fieldValue.
            rows.append(-1);  // no dataset: printed once
            return rows;
        }
        const int count = m_datasets.rowCount(band.dataset);
        rows.reserve(count);
        for (int r = 0; r < count; ++r)
            rows.append(r);
        return rows;
    }

    // The rows of a detail band that belong to one master row. Without both link fields every row
    // is returned, again for each master row.
    QList<int> detailRows(int bandIndex, const QVariant& masterKey)
    {
        const ReportBand& band = m_report.bands[bandIndex];
        if (band.masterField.isEmpty() || band.detailField.isEmpty())
            return rowsOf(band);
        // The index is built once for each band, so a long detail dataset is not searched again
        // for every master row. It takes the rows to stay the same during the run.
        auto it = m_detailIndex.find(bandIndex);
        if (it == m_detailIndex.end()) {
            QHash<QString, QList<int>> index;
            const int count = m_datasets.rowCount(band.dataset);
            for (int r = 0; r < count; ++r) {
                // Keys are compared as text, so a number 5 finds a stored "5". Empty keys match
                // nothing, on either side.
                const QVariant key = m_datasets.value(band.dataset, r, band.detailField);
                if (key.isValid() && !key.isNull())
                    index[key.toString()].append(r);
            }
            it = m_detailIndex.insert(bandIndex, index);
        }
        if (!masterKey.isValid() || masterKey.isNull())
            return {};
        return it->value(masterKey.toString());
    }

    void printRow(const ReportBand& band, int row, int line, Scope scope = Scope::Report)
    {
        const QString key = band.dataset.toLower();
        if (row >= 0)
            m_iterating.insert(key, row);
        m_line = line;
        // The row is recorded only after printing. If the band moves to a new page, startPage
        // clears the page's rows, and the row then counts for the page where its band ends. It
        // also means that a sum inside the band does not yet include the band's own row.
        printBand(band, scope);
        if (row >= 0)
            notePrinted(band.dataset, row);
    }

    void printSection(const Section& section)
    {
        const ReportBand& master = m_report.bands[section.master];
        const QList<int> rows = rowsOf(master);
        // Without rows the whole section is left out, its group headers and footers included.
        if (rows.isEmpty())
            return;
        const int levels = section.headers.size();
        QList<QString> groupValues(levels);
        m_groupRows = QList<RowSets>(levels);
        const QString masterKey = master.dataset.toLower();
        int line = 0;
        for (int row : rows) {
            // Set before the conditions are evaluated, as they read the fields of this row.
            if (row >= 0)
                m_iterating.insert(masterKey, row);
            // The outermost group whose value changed; every group inside it changes too.
            int changed = levels;
            QList<QString> values(levels);
            for (int g = 0; g < levels; ++g) {
                values[g] = compiled(conditionText(m_report.bands[section.headers[g]])).evaluate(*this);
                // For the first row all groups open. Later, going from (A, 1) to (B, 1) gives 0,
                // so the inner group starts again although its own value is the same.
                if (changed == levels && (line == 0 || values[g] != groupValues[g]))
                    changed = g;
            }
            if (line > 0 && changed < levels) {
                // The footers belong to the group that ends, so its last row is put back while
                // they print. At this point `line` counts the rows already printed, which makes
                // rows[line - 1] the previous one.
                if (row >= 0)
                    m_iterating.insert(masterKey, rows[line - 1]);
                closeGroups(section, changed);
                if (row >= 0)
                    m_iterating.insert(masterKey, row);
            }
            for (int g = changed; g < levels; ++g) {
                m_groupRows[g].clear();
                // The header joins the open ones only after it is printed. If it starts a new page
                // itself, it would otherwise be repeated there and then printed a second time.
                m_openHeaders.resize(g);
                printBand(m_report.bands[section.headers[g]], Scope::Report);
                m_openHeaders.append(&m_report.bands[section.headers[g]]);
            }
            groupValues = values;

            // The number runs on through all groups of the section and does not start again with
            // each one.
            ++line;
            printRow(master, row, line);
            for (int detailIndex : section.details) {
                const ReportBand& detail = m_report.bands[detailIndex];
                const QVariant key = detail.masterField.isEmpty()
                                         ? QVariant()
                                         : m_datasets.value(master.dataset, row, detail.masterField);
                const QList<int> children = detailRows(detailIndex, key);
                // Detail rows are numbered from 1 under each master row.
                int childLine = 0;
                for (int child : children)
                    printRow(detail, child, ++childLine);
                // Afterwards fields of the detail dataset come from its own current row again, and
                // the line number is the master's, as the group footers expect.
                m_iterating.remove(detail.dataset.toLower());
                m_line = line;
            }
        }
        // Runs while the last row is still set and the group rows are still there, since the last
        // footers use both.
        closeGroups(section, 0);
        m_openHeaders.clear();
        m_iterating.remove(masterKey);
        m_groupRows.clear();
        m_line = 0;
    }

    // A group condition may be written bare (dataset."Field") or in brackets like a text.
    static QString conditionText(const ReportBand& band)
    {
        const QString condition = band.condition.trimmed();
        // Orders."City" becomes [Orders."City"]. Without brackets it would be fixed text, the same
        // for each row, and the groups would never change.
        return condition.contains(u'[') ? condition : u'[' + condition + u']';
    }

    // Prints the footers of the groups from the innermost down to `level`.
    void closeGroups(const Section& section, int level)
    {
        const int levels = section.headers.size();
        for (int g = levels - 1; g >= level; --g) {
            // With two levels, g = 1 takes footer 0 and g = 0 takes footer 1. A group without a
            // footer band is closed all the same.
            const int footer = levels - 1 - g;  // the first footer closes the innermost group
            // A footer that starts a page has its own header over it; the inner ones are closed.
            m_openHeaders.resize(std::min<qsizetype>(m_openHeaders.size(), g + 1));
            if (footer < section.footers.size()) {
                // Tells aggregate() which group's rows to use while this footer is laid out.
                m_groupLevel = g;
                printBand(m_report.bands[section.footers[footer]], Scope::Group);
                m_groupLevel = -1;
            }
            // The group is closed now, so a page started by the next outer footer no longer
            // repeats its header.
            m_openHeaders.resize(std::min<qsizetype>(m_openHeaders.size(), g));
        }
    }

    void fillTotalPages()
    {
        const QString total = QString::number(m_result.pages.size());
        // The stored indices still hold, because pages and items are only ever appended.
        for (const auto& [page, item] : m_needTotal) {
            QString& text = m_result.pages[page].items[item].text;
            text.replace(CompiledText::totalPagesMarker(), total);
        }
    }

    const CompiledText& compiled(const ReportObject& object)
    {
        return compiled(object.text);
    }

    // Each different text is parsed once, and objects with the same text share the result. The
    // reference points into the hash, so use it before the next call, which may insert and move
    // the entries.
    const CompiledText& compiled(const QString& text)
    {
        auto it = m_compiled.find(text);
        if (it == m_compiled.end())
            it = m_compiled.insert(text, CompiledText(text));
        return *it;
    }

    // The template and the datasets are only referred to and must outlive the layout; the band
    // pointers below point into the template.
    const ReportTemplate& m_report;
    const ReportDatasets& m_datasets;
    const PageSetup m_page;
    TextMeasure m_measure;

    const ReportBand* m_title = nullptr;
    const ReportBand* m_pageHeader = nullptr;
    const ReportBand* m_pageFooter = nullptr;
    const ReportBand* m_summary = nullptr;
    QList<Section> m_sections;

    RenderedReport m_result;
    RenderedPage m_current;
    // Where the next band goes, in millimetres from the top edge of the page.
    qreal m_y = 0;
    bool m_contentOnPage = false;
    QList<std::pair<int, int>> m_needTotal;
    QList<const ReportBand*> m_openHeaders;  // the headers of the groups open now, outermost first

    QHash<QString, int> m_iterating;  // lower-cased dataset -> row being printed
    int m_line = 0;
    Scope m_scope = Scope::Report;
    int m_groupLevel = -1;
    // Grows over all sections and is never cleared, so the summary's aggregates cover the whole
    // report.
    RowSets m_reportRows;
    RowSets m_pageRows;
    QList<RowSets> m_groupRows;
    // Band index -> detail key as text -> the rows with that key.
    QHash<int, QHash<QString, QList<int>>> m_detailIndex;
    QHash<QString, CompiledText> m_compiled;
};

}  // namespace

ReportRenderer::ReportRenderer(const ReportTemplate& report, const ReportDatasets& datasets)
    : m_report(report), m_datasets(datasets)
{
}

// Each call uses a new layout, so page numbers and totals start afresh.
RenderedReport ReportRenderer::render()
{
    Layout layout(m_report, m_datasets);
    return layout.run();
}
