#pragma once

#include "platform/report/RenderedReport.h"

#include <QDialog>
#include <QHash>
#include <QImage>

class QLabel;
class QScrollArea;

// Shows prepared pages one under another, with zoom, page moves, printing and export.
class PagesView : public QWidget
{
    Q_OBJECT
public:
    explicit PagesView(const RenderedReport* report, QWidget* parent = nullptr);

    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    // The top of a page in widget pixels.
    int pageTop(int page) const;
    // The page shown at the widget's y, 0-based.
    int pageAt(int y) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pixelSize(const RenderedPage& page) const;
    const QImage& pageImage(int page);

    const RenderedReport* m_report;
    qreal m_zoom = 1.0;
    QHash<int, QImage> m_images;  // pages drawn at the current zoom
    static constexpr int kGap = 12;
};

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class Format { Pdf, Xlsx, Xls, Rtf };

    explicit ReportPreview(RenderedReport report, QWidget* parent = nullptr);

    const RenderedReport& report() const { return m_report; }
    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const;  // 1-based
    void goToPage(int page);
    void setZoom(qreal zoom);
    qreal zoom() const;

    // Writes the pages to `path`; an error is shown through the prompter. Returns success.
    bool exportTo(Format format, const QString& path);
    // The user's export: exportTo, then a message that says where the file went.
    bool exportAndConfirm(Format format, const QString& path);

public slots:
    void printPages();
    void exportWithDialog(Format format);

private:
    void updatePageLabel();
    void fitWidth();

    RenderedReport m_report;
    PagesView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    int m_current = 1;
};
