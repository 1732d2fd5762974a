#pragma once

#include <QProcess>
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
