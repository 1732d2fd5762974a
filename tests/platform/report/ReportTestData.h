#pragma once

#include <QProcess>
#include <QRectF>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>

// Builds item models shaped like the program's datasets: field names in the header's UserRole.
inline QStandardItemModel* makeDataset(const QStringList& fields, const QList<QVariantList>& rows,
                                       QObject* parent)
{
    auto* model = new QStandardItemModel(int(rows.size()), int(fields.size()), parent);
    for (int c = 0; c < fields.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
        model->setHeaderData(c, Qt::Horizontal, QStringLiteral("caption %1").arg(c), Qt::DisplayRole);
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < fields.size() && c < rows[r].size(); ++c)
            model->setData(model->index(r, c), rows[r][c], Qt::EditRole);
    }
    return model;
}

// The text of a PDF as pdftotext reads it (reading order, one string per page).
// With `layout`, lines keep their places on the page (texts side by side stay on one line).
inline QStringList pdfPages(const QString& pdf, bool layout = false)
{
    QProcess process;
    QStringList arguments = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")};
    if (layout)
        arguments.prepend(QStringLiteral("-layout"));
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(30000);
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext wraps runs of either direction in bidi controls of its own; they are no content.
    text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    QStringList pages = text.split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A word of a PDF as pdftotext places it: its page (0-based), text and box in millimetres from the
// page's top-left corner.
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF mm;
};

inline QList<PdfWord> pdfWords(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    QXmlStreamReader xml(process.readAllStandardOutput());
    QList<PdfWord> words;
    int page = -1;
    constexpr double mmPerPt = 25.4 / 72;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord word;
            word.page = page;
            const double x0 = a.value(QStringLiteral("xMin")).toDouble();
            const double y0 = a.value(QStringLiteral("yMin")).toDouble();
            const double x1 = a.value(QStringLiteral("xMax")).toDouble();
            const double y1 = a.value(QStringLiteral("yMax")).toDouble();
            word.mm = QRectF(QPointF(x0, y0) * mmPerPt, QPointF(x1, y1) * mmPerPt);
            word.text = xml.readElementText();
            word.text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
            words.append(word);
        }
    }
    return words;
}

// The words of `pdf` whose middle lies inside `mm` on `page`.
inline QStringList pdfWordsInside(const QList<PdfWord>& words, int page, const QRectF& mm)
{
    QStringList inside;
    for (const PdfWord& word : words) {
        if (word.page == page && mm.contains(word.mm.center()))
            inside.append(word.text);
    }
    return inside;
}
