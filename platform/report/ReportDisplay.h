#pragma once

#include "platform/report/RenderedReport.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class ReportEngine;

// What a screen does with a report it has prepared: show it, or open the designer on it.
enum class ReportUse { Preview, Design };

// How a screen's print and design buttons hand on a prepared report: to the preview or designer
// window, or to a hook a test has set to take the report instead.
class ReportPresenter
{
public:
    // Gets the report, its use, and the template the screen loads (where the designer saves).
    using Hook = std::function<void(ReportEngine& report, ReportUse use, const QString& templatePath)>;

    void setHook(Hook hook) { m_hook = std::move(hook); }
    // The hook when set, else the preview, or the designer saving to `templatePath`.
    void present(ReportEngine& report, ReportUse use, QWidget* parent, const QString& templatePath) const;

private:
    Hook m_hook;
};

// Where a report goes when a screen previews or designs it: the preview and designer windows,
// or, in tests, a recorder that keeps what would have been shown.
class ReportDisplay
{
public:
    virtual ~ReportDisplay() = default;

    virtual void preview(ReportEngine& report, QWidget* parent) = 0;
    // True when the template was saved.
    virtual bool design(ReportEngine& report, QWidget* parent, const QString& path) = 0;

    // The display in use; the windows unless a test has installed another.
    static ReportDisplay& instance();
    // Installs `display` (not owned); nullptr restores the windows.
    static void setInstance(ReportDisplay* display);
};

// The program's display: the modal preview and designer windows.
class WindowReportDisplay final : public ReportDisplay
{
public:
    void preview(ReportEngine& report, QWidget* parent) override;
    bool design(ReportEngine& report, QWidget* parent, const QString& path) override;
};

// A display for tests: keeps each report's pages, template file and use, shows nothing.
// Installs itself on construction and restores the previous display on destruction.
class RecordedReports final : public ReportDisplay
{
public:
    using Use = ReportUse;
    struct Shown
    {
        Use use = Use::Preview;
        QString templateFile;  // the file the report was loaded from
        QString designPath;    // where the designer would save
        RenderedReport pages;
    };

    RecordedReports();
    ~RecordedReports() override;
    RecordedReports(const RecordedReports&) = delete;
    RecordedReports& operator=(const RecordedReports&) = delete;

    void preview(ReportEngine& report, QWidget* parent) override;
    bool design(ReportEngine& report, QWidget* parent, const QString& path) override;

    const QList<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    ReportDisplay* m_previous = nullptr;
};
