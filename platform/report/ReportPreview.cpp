/*
 * Shows a finished report in a dialog as a column of page images, and prints or exports those same
 * pages. The dialog owns the report, and the page view only points to it, working out page
 * positions from page sizes in millimetres and the zoom. Page numbers are 1-based in the dialog
 * and 0-based in the view. Page moves set the scroll bar, whose signal works out the current page
 * again and refreshes the label. Printing and export hand over the report itself, so the zoom has
 * no effect on them.
 */
#include "platform/report/ReportPreview.h"

#include "platform/dialogs/Prompter.h"
#include "platform/dialogs/ScreenFit.h"
#include "platform/report/ReportExport.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// At zoom 1.0 one inch of paper takes this many pixels, whatever the real density of the screen.
constexpr qreal kScreenDpi = 96;
}

PagesView::PagesView(const RenderedReport* report, QWidget* parent)
    : QWidget(parent), m_report(report)
{
    // Qt no longer clears the background first, so paintEvent has to fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll area does not resize its widget, so the view sets its own size here and again
    // after each change of zoom.
    resize(sizeHint());
}

QSize PagesView::pixelSize(const RenderedPage& page) const
{
    // Page sizes are in millimetres, 25.4 to the inch. A page of 210 x 297 at zoom 1.0 gives 793.7
    // x 1122.5, rounded to 794 x 1123 pixels.
    const qreal scale = kScreenDpi * m_zoom / 25.4;
    return QSize(qRound(page.size.width() * scale), qRound(page.size.height() * scale));
}

// The zoom is kept between 0.1 and 8.0, so zooming in again at 8.0 changes nothing and the drawn
// pages are kept.
void PagesView::setZoom(qreal zoom)
{
    zoom = qBound<qreal>(0.1, zoom, 8.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    // The cached images have the old zoom's size and resolution, so none of them can be used
    // again.
    m_images.clear();
    resize(sizeHint());
    update();
}

// One gap stands above the first page and one below each page, with a gap on either side of the
// widest. A single page of 794 x 1123 pixels needs 818 x 1147.
QSize PagesView::sizeHint() const
{
    int width = 0;
    int height = kGap;
    for (const RenderedPage& page : m_report->pages) {
        const QSize size = pixelSize(page);
        width = qMax(width, size.width());
        height += size.height() + kGap;
    }
    return QSize(width + 2 * kGap, height);
}

// Must add up heights and gaps just as paintEvent does, or page moves would miss the drawn pages.
// With pages 1123 pixels high, page 0 starts at 12 and page 1 at 1147.
int PagesView::pageTop(int page) const
{
    int y = kGap;
    for (int i = 0; i < page && i < m_report->pages.size(); ++i)
        y += pixelSize(m_report->pages[i]).height() + kGap;
    return y;
}

// The gap below a page counts as part of that page, and so does the gap above the first one. A y
// beyond the end gives the last page, and an empty report gives 0.
int PagesView::pageAt(int y) const
{
    int top = kGap;
    for (int i = 0; i < m_report->pages.size(); ++i) {
        top += pixelSize(m_report->pages[i]).height() + kGap;
        if (y < top)
            return i;
    }
    return qMax(0, int(m_report->pages.size()) - 1);
}

// Draws a page on first use and keeps the image until the zoom changes. The reference points into
// the hash, so use it before asking for another page, whose insertion may move the entries.
const QImage& PagesView::pageImage(int page)
{
    auto it = m_images.find(page);
    if (it == m_images.end()) {
        const RenderedPage& rendered = m_report->pages[page];
        QImage image(pixelSize(rendered), QImage::Format_ARGB32_Premultiplied);
        // Fonts sized in points follow the resolution of the image, so it has to grow with the
        // zoom as the pixel size does. At zoom 1.0 it is 96 / 0.0254, about 3780 dots per metre.
        const int dotsPerMeter = qRound(kScreenDpi * m_zoom / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter::paint(painter, rendered);
        painter.end();
        it = m_images.insert(page, image);
    }
    return *it;
}

void PagesView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Mid));
    int y = kGap;
    for (int i = 0; i < m_report->pages.size(); ++i) {
        const QSize size = pixelSize(m_report->pages[i]);
        // Each page is centred on its own, so narrower pages stand in the middle of the widest
        // one's column.
        const QRect target(QPoint((width() - size.width()) / 2, y), size);
        // Pages outside the exposed area are passed over, which also puts off drawing their images
        // until they are scrolled into view.
        if (target.intersects(event->rect())) {
            painter.fillRect(target.translated(3, 3), Qt::darkGray);
            painter.drawImage(target.topLeft(), pageImage(i));
        }
        y += size.height() + kGap;
    }
}

ReportPreview::ReportPreview(RenderedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("معاينة التقرير"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    layout->addWidget(toolbar);

    // The view keeps this pointer and reads the pages through it, so m_report must stay in place
    // while the view is in use. The scroll area takes ownership of the view.
    m_view = new PagesView(&m_report);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    // Inside a right-to-left dialog the horizontal bar would count from the right. setZoom needs
    // it to count from the left, so that its maximum shows the right side.
    m_scroll->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(m_scroll, 1);

    // The action is returned so that the caller can add to it, as printing does with its shortcut.
    auto add = [&](const QString& name, const QString& caption, auto slot) {
        QAction* action = toolbar->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("actionPrint"), QStringLiteral("طباعة"), [this] { printPages(); })
        ->setShortcut(QKeySequence::Print);
    add(QStringLiteral("actionExportPdf"), QStringLiteral("PDF"),
        [this] { exportWithDialog(Format::Pdf); });
    add(QStringLiteral("actionExportXlsx"), QStringLiteral("XLSX"),
        [this] { exportWithDialog(Format::Xlsx); });
    add(QStringLiteral("actionExportXls"), QStringLiteral("XLS"),
        [this] { exportWithDialog(Format::Xls); });
    add(QStringLiteral("actionExportRtf"), QStringLiteral("RTF"),
        [this] { exportWithDialog(Format::Rtf); });
    toolbar->addSeparator();
    add(QStringLiteral("actionZoomIn"), QStringLiteral("تكبير"), [this] { setZoom(zoom() * 1.25); });
    add(QStringLiteral("actionZoomOut"), QStringLiteral("تصغير"), [this] { setZoom(zoom() / 1.25); });
    add(QStringLiteral("actionZoom100"), QStringLiteral("100%"), [this] { setZoom(1.0); });
    add(QStringLiteral("actionFitWidth"), QStringLiteral("عرض الصفحة"), [this] { fitWidth(); });
    toolbar->addSeparator();
    // The page actions need no range checks of their own, because goToPage limits the number:
    // "previous" on page 1 asks for 0 and stays on 1.
    add(QStringLiteral("actionFirstPage"), QStringLiteral("الأولى"), [this] { goToPage(1); });
    add(QStringLiteral("actionPreviousPage"), QStringLiteral("السابقة"),
        [this] { goToPage(currentPage() - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setLayoutDirection(Qt::LeftToRight);
    toolbar->addWidget(m_pageLabel);
    add(QStringLiteral("actionNextPage"), QStringLiteral("التالية"),
        [this] { goToPage(currentPage() + 1); });
    add(QStringLiteral("actionLastPage"), QStringLiteral("الأخيرة"), [this] { goToPage(pageCount()); });
    toolbar->addSeparator();
    add(QStringLiteral("actionClose"), QStringLiteral("إغلاق"), [this] { reject(); });

    // Scrolling by hand: the page under the upper third of the view is the current one.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_current = m_view->pageAt(value + m_scroll->viewport()->height() / 3) + 1;
        updatePageLabel();
    });
    updatePageLabel();
    ScreenFit::resizeWithin(this, QSize(900, 700));
}

int ReportPreview::currentPage() const
{
    return m_report.pages.isEmpty() ? 0 : m_current;
}

// Takes a 1-based number and limits it to the pages there are; does nothing for an empty report.
void ReportPreview::goToPage(int page)
{
    if (m_report.pages.isEmpty())
        return;
    page = qBound(1, page, pageCount());
    // Stops 6 pixels above the page so that part of the gap stays visible. A changed value also
    // runs the scroll handler, which sets m_current, so the page asked for is stored after this.
    m_scroll->verticalScrollBar()->setValue(m_view->pageTop(page - 1) - 6);
    m_current = page;  // also when the last pages cannot scroll up to the top
    updatePageLabel();
}

void ReportPreview::setZoom(qreal zoom)
{
    // Read before the view resizes, since the scroll bar may move then and its handler would
    // overwrite the current page.
    const int page = currentPage();
    m_view->setZoom(zoom);
    goToPage(page);
    // The pages read from the right: a page wider than the view shows its right side first.
    m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->maximum());
}

qreal ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::fitWidth()
{
    if (m_report.pages.isEmpty())
        return;
    // The first page's width at zoom 1.0 decides the zoom for all pages.
    const qreal pageWidthPx = m_report.pages.first().size.width() * kScreenDpi / 25.4;
    // The 40 pixels cover the view's two side gaps of 12 and leave 16 to spare. A viewport 1040
    // wide and a page of 210 mm give 1000 / 793.7, a zoom of about 1.26.
    const int available = m_scroll->viewport()->width() - 40;
    if (available > 0)
        setZoom(available / pageWidthPx);
}

void ReportPreview::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(currentPage()).arg(pageCount()));
}

bool ReportPreview::exportTo(Format format, const QString& path)
{
    QString error;
    bool ok = false;
    switch (format) {
    case Format::Pdf: ok = ReportExport::toPdf(m_report, path, &error); break;
    case Format::Xlsx: ok = ReportExport::toXlsx(m_report, path, &error); break;
    case Format::Xls: ok = ReportExport::toXls(m_report, path, &error); break;
    case Format::Rtf: ok = ReportExport::toRtf(m_report, path, &error); break;
    }
    // Both arguments go in with one call, so a "%2" that happens to be in the path is not taken
    // for the place of the error text.
    if (!ok)
        Prompter::instance().error(this, QStringLiteral("تعذر التصدير إلى \"%1\": %2")
                                             .arg(QDir::toNativeSeparators(path), error));
    return ok;
}

// A failure gets no second message here, because exportTo has already shown the error.
bool ReportPreview::exportAndConfirm(Format format, const QString& path)
{
    if (!exportTo(format, path))
        return false;
    Prompter::instance().information(this, QStringLiteral("تم التصدير إلى \"%1\"").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ReportPreview::exportWithDialog(Format format)
{
    QString filter;
    QString suffix;
    switch (format) {
    case Format::Pdf: filter = QStringLiteral("PDF (*.pdf)"); suffix = QStringLiteral(".pdf"); break;
    case Format::Xlsx: filter = QStringLiteral("Excel (*.xlsx)"); suffix = QStringLiteral(".xlsx"); break;
    case Format::Xls: filter = QStringLiteral("Excel 97-2003 (*.xls)"); suffix = QStringLiteral(".xls"); break;
    case Format::Rtf: filter = QStringLiteral("RTF (*.rtf)"); suffix = QStringLiteral(".rtf"); break;
    }
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("تصدير"), QString(), filter);
    if (path.isEmpty())
        return;
    // A name typed without the ending gets it: "sales" becomes "sales.pdf", while "sales.PDF"
    // stays as typed.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    exportAndConfirm(format, path);
}

void ReportPreview::printPages()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_report.pages.isEmpty())
        printer.setPageLayout(ReportExport::pageLayout(m_report.pages.first()));  // the dialog shows it
    QPrintDialog dialog(&printer, this);
    // The upper limit is at least 1, so an empty report still gives the dialog a valid range.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!ReportExport::print(m_report, &printer, &error))
        Prompter::instance().error(this, error);
}
