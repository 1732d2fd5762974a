/*
 * Writes a rendered report as RTF, turning the texts and pictures of a page into table rows, with
 * empty cells for the wider gaps between them. A page goes through rowsOf, which picks and orders
 * its items, then tableRow, which joins cell definitions to contents made by borders, textOf and
 * pictureOf. These share one Tables object that numbers fonts and colours on first use, so the
 * body has to be built before the tables that precede it in the output. The result reaches the
 * disk in one commit at the end.
 */
#include "platform/report/ReportExport.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {

// An inch is 1440 twips or 25.4 mm, so a page width of 210 mm becomes 11906 twips.
constexpr qreal kTwipsPerMm = 1440 / 25.4;
constexpr int kGap = 57;  // twips between a cell's frame and its text

int twips(qreal mm)
{
    return qRound(mm * kTwipsPerMm);
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// RTF text: ASCII as is (with its specials escaped), everything else as \uN? escapes.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (QChar ch : text) {
        const ushort code = ch.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}') {
            out += '\\';
            out += char(code);
        } else if (ch == u'\n') {
            out += "\\line ";
        } else if (ch == u'\r') {
            continue;
        } else if (code < 0x80) {
            out += char(code);
        } else {
            out += "\\u" + number(qint16(code)) + '?';
        }
    }
    return out;
}

// The fonts and colours of a document, numbered as its tables list them.
class Tables
{
public:
    // The index returned is final, because families are only appended; the body can use it before
    // the table is written.
    int font(const QString& family)
    {
        if (!m_fonts.contains(family))
            m_fonts.append(family);
        return int(m_fonts.indexOf(family));
    }
    // 1-based: 0 is the reader's automatic colour.
    int color(const QColor& color)
    {
        // rgb() ignores alpha, so colours differing only in transparency share an entry.
        const QRgb rgb = color.rgb();
        if (!m_colors.contains(rgb))
            m_colors.append(rgb);
        return int(m_colors.indexOf(rgb)) + 1;
    }
    QByteArray header() const
    {
        QByteArray out = "{\\fonttbl";
        // With no text in the report the list still needs an entry, as \deff0 refers to font 0.
        const QStringList fonts = m_fonts.isEmpty() ? QStringList{ReportObject::defaultFont().family()} : m_fonts;
        for (int i = 0; i < fonts.size(); ++i)
            out += "{\\f" + number(i) + "\\fnil\\fcharset0 " + escaped(fonts[i]) + ";}";
        // The semicolon right after \colortbl is the empty entry 0, which is why color() counts
        // from 1.
        out += "}\n{\\colortbl;";
        for (QRgb rgb : m_colors)
            out += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) + ';';
        out += "}\n";
        return out;
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

// The texts and pictures of a page whose tops lie within half a millimetre, in reading order.
struct Row
{
    qreal top = 0;
    qreal bottom = 0;
    // Points into the page's own item list, so a row must not outlive the report.
    QList<const RenderedItem*> items;
};

QList<Row> rowsOf(const RenderedPage& page, bool rightToLeft)
{
    QList<const RenderedItem*> items;
    for (const RenderedItem& item : page.items) {
        if ((item.kind == ObjectKind::Text && !item.text.trimmed().isEmpty())
            || (item.kind == ObjectKind::Picture && !item.image.isNull()))
            items.append(&item);
    }
    // Grouping below compares neighbours, so the items must come sorted by top; being stable, the
    // sort keeps page order for equal tops.
    std::stable_sort(items.begin(), items.end(),
                     [](const RenderedItem* a, const RenderedItem* b) { return a->rect.top() < b->rect.top(); });
    QList<Row> rows;
    for (const RenderedItem* item : items) {
        // The distance is taken from the row's first item, not the previous one: tops of 10.0,
        // 10.4 and 10.7 mm give two rows, the third item starting the second.
        if (rows.isEmpty() || item->rect.top() - rows.last().top > 0.5)
            rows.append(Row{item->rect.top(), item->rect.bottom(), {}});
        rows.last().items.append(item);
        rows.last().bottom = std::max(rows.last().bottom, item->rect.bottom());
    }
    for (Row& row : rows) {
        std::stable_sort(row.items.begin(), row.items.end(), [rightToLeft](const RenderedItem* a, const RenderedItem* b) {
            return rightToLeft ? a->rect.right() > b->rect.right() : a->rect.left() < b->rect.left();
        });
    }
    return rows;
}

QByteArray borders(const FrameStyle& frame, Tables& tables)
{
    if (!frame.any())
        return {};
    // The clamp keeps a hairline that rounds to 0 twips visible; the default 0.25 mm gives 14.
    const QByteArray line = "\\brdrs\\brdrw" + number(std::clamp(twips(frame.width), 1, 75)) + "\\brdrcf"
                            + number(tables.color(frame.color));
    QByteArray out;
    if (frame.top)
        out += "\\clbrdrt" + line;
    if (frame.left)
        out += "\\clbrdrl" + line;
    if (frame.bottom)
        out += "\\clbrdrb" + line;
    if (frame.right)
        out += "\\clbrdrr" + line;
    return out;
}

QByteArray pictureOf(const RenderedItem& item)
{
    QSizeF size = item.rect.size();
    // Fits the image inside the rectangle: 400 by 200 pixels in 40 by 40 mm prints at 40 by 20 mm,
    // or 2268 by 1134 twips.
    if (item.keepAspect)
        size = QSizeF(item.image.size()).scaled(size, Qt::KeepAspectRatio);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!item.image.save(&buffer, "PNG"))
        return {};
    QByteArray out = "{\\pict\\pngblip\\picw" + number(item.image.width()) + "\\pich" + number(item.image.height())
                     + "\\picwgoal" + number(twips(size.width())) + "\\pichgoal" + number(twips(size.height())) + '\n';
    const QByteArray hex = png.toHex();
    for (qsizetype at = 0; at < hex.size(); at += 128)
        out += hex.mid(at, 128) + '\n';
    out += '}';
    return out;
}

QByteArray textOf(const RenderedItem& item, Tables& tables)
{
    const QByteArray font = number(tables.font(item.font.family()));
    // RTF counts font sizes in half points, so 10.5 pt is written as 21.
    const QByteArray size = number(qRound(item.font.pointSizeF() * 2));
    QByteArray out;
    if (item.alignment & Qt::AlignHCenter)
        out += "\\qc";
    else if (item.alignment & Qt::AlignLeft)
        out += "\\ql";
    else if (item.alignment & Qt::AlignJustify)
        out += "\\qj";
    else
        out += "\\qr";
    out += item.rightToLeft ? "\\rtlpar" : "\\ltrpar";
    // As word processors write a run: the associated properties (\af, \afs, \ab) that
    // right-to-left letters take after \rtlch, then the ones of the other letters after \ltrch.
    QByteArray associated = "\\rtlch\\fcs1\\af" + font + "\\afs" + size;
    QByteArray plain = "\\ltrch\\fcs0\\f" + font + "\\fs" + size;
    if (item.font.bold()) {
        associated += "\\ab";
        plain += "\\b";
    }
    if (item.font.italic()) {
        associated += "\\ai";
        plain += "\\i";
    }
    if (item.font.underline())
        plain += "\\ul";
    if (item.textColor.isValid() && item.textColor != QColor(Qt::black))
        plain += "\\cf" + number(tables.color(item.textColor));
    // The space ends the last control word. Without it, a text starting with a digit would run
    // into a number such as the one after \fs.
    out += '{' + associated + plain + ' ';
    out += escaped(item.text) + '}';
    return out;
}

// Emits a \cellx right edge and a matching content for each cell; the two must stay equal in
// number and order. For left-to-right items at 0-50 and 60-100 mm from the margin, the edges are
// 2835, 3402 (an empty cell for the gap) and 5669.
QByteArray tableRow(const Row& row, const RenderedPage& page, bool rightToLeft, Tables& tables)
{
    // Cells follow the items' edges, measured from the margin on the reading side.
    const qreal width = page.size.width() - page.margins.left() - page.margins.right();
    QByteArray definition = "\\trowd\\trgaph" + number(kGap) + "\\trleft0";
    definition += rightToLeft ? "\\rtlrow" : "\\ltrrow";
    definition += "\\trrh" + number(twips(row.bottom - row.top));
    QList<QByteArray> contents;
    int boundary = 0;
    for (const RenderedItem* item : row.items) {
        const qreal start = rightToLeft ? page.size.width() - page.margins.right() - item->rect.right()
                                        : item->rect.left() - page.margins.left();
        const qreal end = std::min(width, start + item->rect.width());
        // Gaps of up to kGap twips are absorbed by the next cell instead of getting an empty one.
        if (twips(start) > boundary + kGap) {
            boundary = twips(start);
            definition += "\\cellx" + number(boundary);
            contents.append("\\pard\\intbl\\cell");
        }
        QByteArray cell = borders(item->frame, tables);
        if (item->kind == ObjectKind::Text && item->fillColor.isValid())
            cell += "\\clcbpat" + number(tables.color(item->fillColor));
        if (item->alignment & Qt::AlignTop)
            cell += "\\clvertalt";
        else if (item->alignment & Qt::AlignBottom)
            cell += "\\clvertalb";
        else
            cell += "\\clvertalc";
        // Edges must keep increasing, so an item that overlaps the previous one still gets a cell
        // at least kGap wide.
        boundary = std::max(boundary + kGap, twips(end));
        definition += cell + "\\cellx" + number(boundary);
        const QByteArray body = item->kind == ObjectKind::Picture ? "\\qc " + pictureOf(*item) : textOf(*item, tables);
        contents.append("\\pard\\intbl" + body + "\\cell");
    }
    QByteArray out = definition + '\n';
    for (const QByteArray& cell : contents)
        out += cell + '\n';
    out += "\\row\n";
    return out;
}

}  // namespace

bool ReportExport::toRtf(const RenderedReport& report, const QString& path, QString* error)
{
    Tables tables;
    tables.color(Qt::black);
    QByteArray body;
    for (int p = 0; p < report.pages.size(); ++p) {
        const RenderedPage& page = report.pages[p];
        if (p > 0)
            body += "\\page\n";
        // Reading direction is settled per page and decides both the item order and the side cells
        // are measured from; right-to-left holds unless textRows changes it.
        bool rightToLeft = true;
        textRows(page, &rightToLeft);
        for (const Row& row : rowsOf(page, rightToLeft))
            body += tableRow(row, page, rightToLeft, tables);
    }

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n" + tables.header();
    // Paper size and margins come from the first page alone; a report without pages still yields a
    // complete, empty document.
    if (!report.pages.isEmpty()) {
        const RenderedPage& first = report.pages.first();
        const QByteArray w = number(twips(first.size.width()));
        const QByteArray h = number(twips(first.size.height()));
        const QMarginsF& m = first.margins;
        const QByteArray margins = "\\margl" + number(twips(m.left())) + "\\margr" + number(twips(m.right()))
                                   + "\\margt" + number(twips(m.top())) + "\\margb" + number(twips(m.bottom()));
        rtf += "\\paperw" + w + "\\paperh" + h + margins + (first.isLandscape() ? "\\landscape" : "") + '\n';
        rtf += "\\sectd" + QByteArray(first.isLandscape() ? "\\lndscpsxn" : "") + "\\pgwsxn" + w + "\\pghsxn" + h
               + "\\marglsxn" + number(twips(m.left())) + "\\margrsxn" + number(twips(m.right()))
               + "\\margtsxn" + number(twips(m.top())) + "\\margbsxn" + number(twips(m.bottom())) + '\n';
    }
    rtf += body + "}\n";

    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(rtf);
    // commit() also fails if the earlier write did, which is why write's result needs no check of
    // its own.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
