/*
 * Turns the rendered pages into an RTF document. It first collects the font families in use,
 * because the font table comes ahead of the text and cells refer to fonts by their index in it.
 * Each page's text rows, as grouped by textRows(), then become one-row tables whose cell edges
 * follow the texts' positions. The document is built in memory and written to disk at the end.
 */
#include "platform/report/ReportExport.h"

#include <QSaveFile>
#include <QStringList>

namespace {

// A twip is 1/1440 inch and an inch is 25.4 mm, so 210 mm becomes 11906 twips.
constexpr qreal kTwipsPerMm = 1440 / 25.4;

int twips(qreal mm)
{
    return qRound(mm * kTwipsPerMm);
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
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return out;
}

}  // namespace

bool ReportExport::toRtf(const RenderedReport& report, const QString& path, QString* error)
{
    QStringList fonts;
    for (const RenderedPage& page : report.pages) {
        for (const RenderedItem& item : page.items) {
            if (item.kind == ObjectKind::Text && !fonts.contains(item.font.family()))
                fonts.append(item.font.family());
        }
    }
    // \deff0 names font 0 as the default, so the table needs an entry even when the report holds
    // no text.
    if (fonts.isEmpty())
        fonts.append(ReportObject::defaultFont().family());

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escaped(fonts[i]) + ";}";
    rtf += "}\n";
    if (!report.pages.isEmpty()) {
        const QSizeF size = report.pages.first().size;
        rtf += "\\paperw" + QByteArray::number(twips(size.width())) + "\\paperh"
               + QByteArray::number(twips(size.height())) + "\\margl567\\margr567\\margt567\\margb567\n";
    }

    for (int p = 0; p < report.pages.size(); ++p) {
        const RenderedPage& page = report.pages[p];
        if (p > 0)
            rtf += "\\page\n";
        bool rightToLeft = true;
        const QList<TextRow> rows = textRows(page, &rightToLeft);
        const qreal width = page.size.width();
        for (const TextRow& row : rows) {
            // Cells follow the texts' edges, measured from the reading side of the page.
            rtf += "\\trowd\\trgaph57";
            rtf += rightToLeft ? "\\rtlrow" : "\\ltrrow";
            // Right edge, in twips, of the last cell defined in this row.
            int boundary = 0;
            QList<QByteArray> cells;
            for (const RenderedItem* item : row.items) {
                const qreal start = rightToLeft ? width - item->rect.right() : item->rect.left();
                const qreal end = start + item->rect.width();
                // A gap wider than 57 twips (about 1 mm) becomes an empty cell. On a right-to-left
                // page 210 mm wide, a text from 150 to 200 mm starts at 10 mm: an empty cell ends
                // at 567, the text's at 3402.
                if (twips(start) > boundary + 57) {
                    boundary = twips(start);
                    rtf += "\\cellx" + QByteArray::number(boundary);
                    cells.append(QByteArray());
                }
                // Cell edges must increase, so a text that overlaps the previous one still gets 57
                // twips.
                boundary = qMax(boundary + 57, twips(end));
                rtf += "\\cellx" + QByteArray::number(boundary);
                QByteArray cell;
                cell += "\\f" + QByteArray::number(qMax(0, int(fonts.indexOf(item->font.family()))));
                // \fs counts half-points: 10.5 pt becomes 21.
                cell += "\\fs" + QByteArray::number(qRound(item->font.pointSizeF() * 2));
                if (item->font.bold())
                    cell += "\\b";
                if (item->alignment & Qt::AlignHCenter)
                    cell += "\\qc";
                else if (item->alignment & Qt::AlignLeft)
                    cell += "\\ql";
                else
                    cell += "\\qr";
                cell += item->rightToLeft ? "\\rtlpar " : "\\ltrpar ";
                cell += "{" + QByteArray(item->rightToLeft ? "\\rtlch " : "\\ltrch ") + escaped(item->text)
                        + "}";
                cells.append(cell);
            }
            rtf += "\n";
            // The contents follow once all the \cellx edges of the row are out, one \cell for each
            // edge. \pard does not reset character formatting, hence the \b0.
            for (const QByteArray& cell : cells)
                rtf += "\\pard\\intbl" + cell + "\\cell\\b0\n";
            rtf += "\\row\n";
        }
    }
    rtf += "}\n";

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(rtf);
    // A failed write also makes commit() fail, and the previous file then stays as it was.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
