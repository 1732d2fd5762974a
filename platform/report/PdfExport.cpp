/*
 * Sends the pages of a rendered report to a PDF file or a printer, with PagePainter drawing them
 * in both cases. The PDF is first built in memory, so that its text maps can be rewritten before
 * anything reaches the disk. Both exports dereference `error` on failure, so it must not be null.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/PdfTextMap.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

QPageLayout ReportExport::pageLayout(const RenderedPage& page)
{
    // The size is given upright and the turn as an orientation: 297 x 210 mm becomes 210 x 297,
    // landscape. A square page counts as portrait.
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool ReportExport::toPdf(const RenderedReport& report, const QString& path, QString* error)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Cuspwell"));
        writer.setResolution(300);

        RenderedPage blank;
        blank.size = QSizeF(210, 297);
        // A report without pages still gives a PDF of one empty page.
        const QList<RenderedPage> pages = report.pages.isEmpty() ? QList<RenderedPage>{blank}
                                                                 : report.pages;
        writer.setPageLayout(pageLayout(pages.first()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = QStringLiteral("cannot start the PDF document");
            return false;
        }
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // Set before newPage(), because a layout applies from the next page on.
                writer.setPageLayout(pageLayout(pages[i]));
                writer.newPage();
            }
            PagePainter::paint(painter, pages[i]);
        }
        // Ends the document, so `pdf` is complete before it is used below.
        painter.end();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(PdfTextMap::normalizeArabic(pdf));
    // Replaces the target only now; an earlier failed write makes this fail and leaves the old
    // file in place.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool ReportExport::print(const RenderedReport& report, QPrinter* printer, QString* error)
{
    if (report.pages.isEmpty())
        return true;
    // Puts the origin at the paper's corner instead of the printable area's, which is where the
    // items' millimetres count from.
    printer->setFullPage(true);
    printer->setPageLayout(pageLayout(report.pages.first()));
    int from = 1;
    int to = int(report.pages.size());
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMax(1, printer->fromPage());
        // Page numbers start at 1. For five pages and a range of 2 to 9 this prints 2 to 5;
        // without an end page it goes on to the last.
        to = qMin(to, printer->toPage() > 0 ? printer->toPage() : to);
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("cannot start printing");
        return false;
    }
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer->newPage();
        PagePainter::paint(painter, report.pages[p - 1]);
    }
    painter.end();
    return true;
}
