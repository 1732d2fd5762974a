/*
 * Turns a template and its datasets into finished pages in one pass. findBands sorts the bands
 * into single ones and data sections; printSection then walks the master rows, opens and closes
 * groups, and sends bands through printBand, which breaks pages. Layout is also the context in
 * which texts are evaluated, so row, line number and scope must be set before a band is laid out.
 * Printed rows are noted, and aggregates read those notes. The page total is known only at the
 * end, so a marker stands in the text until fillTotalPages replaces it.
 */
#include "platform/report/ReportRenderer.h"

#include "platform/report/ReportExpression.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <optional>

namespace {

// Measures wrapped text heights at a fixed resolution, independent of any screen.
class TextMeasure
{
public:
    TextMeasure() : m_device(1, 1, QImage::Format_RGB32)
    {
        m_device.setDotsPerMeterX(qRound(kDpi / 0.0254));
        m_device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    }

    qreal heightMm(const RenderedItem& item) const
    {
        const QFontMetricsF metrics(item.font, &m_device);
        const qreal widthPx = (item.rect.width() - 2 * PagePainter::kTextPadding) * kDpi / 25.4;
        int flags = Qt::AlignTop;
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, qMax<qreal>(widthPx, 1), 1e7), flags, item.text);
        // The extra 0.5 mm is slack: 1000 px at 600 dpi gives 42.33 + 0.5 = 42.83 mm.
        return bounds.height() * 25.4 / kDpi + 0.5;
    }

private:
    static constexpr qreal kDpi = 600;
    QImage m_device;
};

// One master band with its neighbours, held as indexes into the template's band list. The order
// GroupHeader, GroupHeader, MasterData, DetailData, GroupFooter, GroupFooter gives headers 0 and
// 1, master 2, detail 3 and footers 4 and 5.
struct Section
{
    int master = -1;
    QList<int> headers;  // outermost first
    QList<int> details;
    QList<int> footers;  // innermost first
};

using RowSets = QHash<QString, QList<int>>;  // lower-cased dataset name -> printed rows

// Holds the state of a single run: pages, report rows and caches build up and are not reset, so
// each render needs a new object. It keeps references to the template and datasets and pointers to
// bands, so the template must not change meanwhile.
class Layout final : public ExpressionContext
{
public:
    Layout(const ReportTemplate& report, const ReportDatasets& datasets)
        : m_report(report), m_datasets(datasets), m_page(report.page)
    {
    }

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

    // A dataset being printed gives its loop row; another one gives its own current row, as for a
    // field in the report title.
    QVariant fieldValue(const QString& dataset, const QString& field) const override
    {
        const QString key = dataset.toLower();
        const auto it = m_iterating.constFind(key);
        const int row = it != m_iterating.constEnd() ? *it : m_datasets.currentRow(dataset);
        return m_datasets.value(dataset, row, field);
    }

    // Works on the rows printed so far in the current scope: the page's for a page footer, the
    // group's for a group footer, the report's elsewhere. Values 10, 20 and null give Sum 30,
    // Count 2 and Avg 15. With no values Sum, Count and Avg are 0, while Min and Max are invalid
    // variants.
    QVariant aggregate(Aggregate kind, const QString& dataset, const QString& field) const override
    {
        const RowSets* rows = &m_reportRows;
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
            if (!value.isValid() || value.isNull())
                continue;
            ++count;
            bool numeric = false;
            const double d = value.toDouble(&numeric);
            if (numeric)
                sum += d;
            if (kind == Aggregate::Min || kind == Aggregate::Max) {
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
        case Aggregate::Avg: return count == 0 ? QVariant(0.0) : QVariant(sum / count);
        case Aggregate::Min: return lowest ? *lowest : QVariant();
        case Aggregate::Max: return highest ? *highest : QVariant();
        }
        return {};
    }

    int pageNumber() const override { return m_result.pages.size() + 1; }
    int lineNumber() const override { return m_line; }

private:
    enum class Scope { Report, Page, Group };

    // The first title, page header, page footer and summary win; later ones of the same type are
    // ignored. Group and detail bands count when they adjoin a master band in the expected order.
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

    // The limit for bands in the flow. With a page 297 mm high, a bottom margin of 10 and a footer
    // of 15, it is 272.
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
        m_y = m_page.topMargin;
        m_pageRows.clear();
        // placeBand does not break pages; printBand here could start a page from within startPage.
        if (m_pageHeader)
            placeBand(*m_pageHeader, Scope::Report);
        // The page header does not count as content. A band too tall for the page then prints on
        // the fresh page instead of asking for yet another.
        m_contentOnPage = false;
    }

    // The footer sits at a fixed height above the bottom margin, however little was printed. The
    // page is appended after it, since pageNumber and commit derive the current page from the list
    // size.
    void finishPage()
    {
        if (m_pageFooter) {
            m_y = m_page.height() - m_page.bottomMargin - m_pageFooter->height;
            placeBand(*m_pageFooter, Scope::Page);
        }
        m_result.pages.append(m_current);
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Evaluates the band's objects at the current position; returns the band's height.
    qreal layoutBand(const ReportBand& band, Scope scope, QList<RenderedItem>* items)
    {
        const Scope savedScope = m_scope;
        m_scope = scope;
        qreal height = band.height;
        items->clear();
        items->reserve(band.objects.size());
        for (const ReportObject& object : band.objects) {
            RenderedItem item;
            item.kind = object.kind;
            item.name = object.name;
            item.rect = object.rect.translated(m_page.leftMargin, m_y);
            switch (object.kind) {
            case ObjectKind::Text:
                item.text = object.literalText ? object.text : compiled(object).evaluate(*this);
                item.font = object.font;
                item.textColor = object.textColor;
                item.fillColor = object.fillColor;
                item.alignment = object.alignment;
                item.rightToLeft = object.rightToLeft;
                item.wordWrap = object.wordWrap;
                item.frame = object.frame;
                // Stretching makes the object and, if needed, the band taller, but does not move
                // the other objects. An object at y = 2 that needs 14 mm raises a 10 mm band to
                // 16.
                if (object.stretch && !item.text.isEmpty()) {
                    const qreal needed = m_measure.heightMm(item);
                    if (needed > item.rect.height()) {
                        item.rect.setHeight(needed);
                        height = qMax(height, object.rect.y() + needed);
                    }
                }
                break;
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
        return height;
    }

    void placeBand(const ReportBand& band, Scope scope)
    {
        QList<RenderedItem> items;
        const qreal height = layoutBand(band, scope, &items);
        commit(items, height);
    }

    void commit(const QList<RenderedItem>& items, qreal height)
    {
        for (const RenderedItem& item : items) {
            // Noted before the append, so the current list sizes are the indexes of this page and
            // item.
            if (item.kind == ObjectKind::Text && item.text.contains(CompiledText::totalPagesMarker()))
                m_needTotal.append({int(m_result.pages.size()), int(m_current.items.size())});
            m_current.items.append(item);
        }
        m_y += height;
    }

    // Prints a band in the flow, starting a new page first when it does not fit.
    void printBand(const ReportBand& band, Scope scope)
    {
        // Without content the page is already fresh, and another break would leave it blank.
        if (band.startNewPage && m_contentOnPage)
            newPage();
        QList<RenderedItem> items;
        qreal height = layoutBand(band, scope, &items);
        // The small tolerance keeps rounding errors from pushing out a band that fits exactly.
        if (m_y + height > pageBottom() + 1e-6 && m_contentOnPage) {
            newPage();
            // Positions and the page number have changed, so the band is evaluated again.
            height = layoutBand(band, scope, &items);
        }
        commit(items, height);
        m_contentOnPage = true;
    }

    // Adds the row to the report, the page and each group level, so an outer group also holds the
    // rows of the groups inside it.
    void notePrinted(const QString& dataset, int row)
    {
        const QString key = dataset.toLower();
        m_reportRows[key].append(row);
        m_pageRows[key].append(row);
        for (RowSets& group : m_groupRows)
            group[key].append(row);
    }

    QList<int> rowsOf(const ReportBand& band) const
    {
        QList<int> rows;
        if (band.dataset.isEmpty()) {
            rows.append(-1);  // no dataset: printed once
            return rows;
        }
        const int count = m_datasets.rowCount(band.dataset);
        rows.reserve(count);
        for (int r = 0; r < count; ++r)
            rows.append(r);
        return rows;
    }

    // Matches master and detail keys as text, so the number 5 finds the text "5". The index is
    // built on the band's first use and kept, which saves a scan of the dataset for each master
    // row. A null key matches nothing, and a band lacking either field name prints all its rows
    // under each master row.
    QList<int> detailRows(int bandIndex, const QVariant& masterKey)
    {
        const ReportBand& band = m_report.bands[bandIndex];
        if (band.masterField.isEmpty() || band.detailField.isEmpty())
            return rowsOf(band);
        auto it = m_detailIndex.find(bandIndex);
        if (it == m_detailIndex.end()) {
            QHash<QString, QList<int>> index;
            const int count = m_datasets.rowCount(band.dataset);
            for (int r = 0; r < count; ++r) {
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

    // Row -1 stands for a band without a dataset: it is printed but neither set as the loop row
    // nor noted.
    void printRow(const ReportBand& band, int row, int line, Scope scope = Scope::Report)
    {
        const QString key = band.dataset.toLower();
        if (row >= 0)
            m_iterating.insert(key, row);
        m_line = line;
        printBand(band, scope);
        // Noting comes after printing because printBand may start a page and clear m_pageRows; the
        // row would otherwise count for the page before. An aggregate in the band itself thus sees
        // the rows before this one.
        if (row >= 0)
            notePrinted(band.dataset, row);
    }

    // An empty dataset prints nothing, group headers and footers included. Otherwise each row
    // first closes the groups that ended, then opens the new ones, then prints itself and its
    // details.
    void printSection(const Section& section)
    {
        const ReportBand& master = m_report.bands[section.master];
        const QList<int> rows = rowsOf(master);
        if (rows.isEmpty())
            return;
        const int levels = section.headers.size();
        QList<QString> groupValues(levels);
        m_groupRows = QList<RowSets>(levels);
        const QString masterKey = master.dataset.toLower();
        int line = 0;
        for (int row : rows) {
            if (row >= 0)
                m_iterating.insert(masterKey, row);
            // The outermost group whose value changed; every group inside it changes too.
            int changed = levels;
            QList<QString> values(levels);
            for (int g = 0; g < levels; ++g) {
                values[g] = compiled(conditionText(m_report.bands[section.headers[g]])).evaluate(*this);
                // On the first row line is 0, so all groups open. Later, going from A/x to B/x
                // gives changed = 0, and the inner group restarts although its value is the same.
                if (changed == levels && (line == 0 || values[g] != groupValues[g]))
                    changed = g;
            }
            if (line > 0 && changed < levels) {
                // The closing footers belong to the previous row, so fields in them must read that
                // row; line counts the rows done, which makes it rows[line - 1].
                if (row >= 0)
                    m_iterating.insert(masterKey, rows[line - 1]);
                closeGroups(section, changed);
                if (row >= 0)
                    m_iterating.insert(masterKey, row);
            }
            for (int g = changed; g < levels; ++g) {
                m_groupRows[g].clear();
                printBand(m_report.bands[section.headers[g]], Scope::Report);
            }
            groupValues = values;

            ++line;
            printRow(master, row, line);
            for (int detailIndex : section.details) {
                const ReportBand& detail = m_report.bands[detailIndex];
                const QVariant key = detail.masterField.isEmpty()
                                         ? QVariant()
                                         : m_datasets.value(master.dataset, row, detail.masterField);
                const QList<int> children = detailRows(detailIndex, key);
                int childLine = 0;
                for (int child : children)
                    printRow(detail, child, ++childLine);
                m_iterating.remove(detail.dataset.toLower());
                m_line = line;
            }
        }
        // The last row is still the loop row here, which the final footers need.
        closeGroups(section, 0);
        m_iterating.remove(masterKey);
        m_groupRows.clear();
        m_line = 0;
    }

    // A group condition may be written bare (dataset."Field") or in brackets like a text.
    static QString conditionText(const ReportBand& band)
    {
        const QString condition = band.condition.trimmed();
        return condition.contains(u'[') ? condition : u'[' + condition + u']';
    }

    // Prints the footers of the groups from the innermost down to `level`.
    void closeGroups(const Section& section, int level)
    {
        const int levels = section.headers.size();
        // With three headers and two footers, the innermost group takes footer 0, the middle one
        // footer 1, and the outermost prints none. m_groupLevel tells aggregate whose rows to use.
        for (int g = levels - 1; g >= level; --g) {
            const int footer = levels - 1 - g;  // the first footer closes the innermost group
            if (footer < section.footers.size()) {
                m_groupLevel = g;
                printBand(m_report.bands[section.footers[footer]], Scope::Group);
                m_groupLevel = -1;
            }
        }
    }

    // Runs after layout, so stretched heights were measured with the marker in the text and stay
    // as they are.
    void fillTotalPages()
    {
        const QString total = QString::number(m_result.pages.size());
        for (const auto& [page, item] : m_needTotal) {
            QString& text = m_result.pages[page].items[item].text;
            text.replace(CompiledText::totalPagesMarker(), total);
        }
    }

    const CompiledText& compiled(const ReportObject& object)
    {
        return compiled(object.text);
    }

    // A text is compiled once and shared by objects with the same text. Adding another text can
    // make the reference stale, so use it at once.
    const CompiledText& compiled(const QString& text)
    {
        auto it = m_compiled.find(text);
        if (it == m_compiled.end())
            it = m_compiled.insert(text, CompiledText(text));
        return *it;
    }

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
    qreal m_y = 0;
    bool m_contentOnPage = false;
    // Page and item indexes of the texts that hold the total pages marker.
    QList<std::pair<int, int>> m_needTotal;

    QHash<QString, int> m_iterating;  // lower-cased dataset -> row being printed
    int m_line = 0;
    Scope m_scope = Scope::Report;
    int m_groupLevel = -1;
    RowSets m_reportRows;
    RowSets m_pageRows;
    QList<RowSets> m_groupRows;
    QHash<int, QHash<QString, QList<int>>> m_detailIndex;
    QHash<QString, CompiledText> m_compiled;
};

}  // namespace

ReportRenderer::ReportRenderer(const ReportTemplate& report, const ReportDatasets& datasets)
    : m_report(report), m_datasets(datasets)
{
}

RenderedReport ReportRenderer::render()
{
    Layout layout(m_report, m_datasets);
    return layout.run();
}
