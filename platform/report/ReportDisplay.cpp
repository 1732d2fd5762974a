/*
 * Sends a prepared report either to the modal windows or to a recorder, chosen through one
 * process-wide pointer that falls back to the windows while it is null. A presenter's hook takes
 * the report first; without one, the call passes through ReportEngine and comes back here by way
 * of ReportDisplay::instance().
 */
#include "platform/report/ReportDisplay.h"

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"

namespace {

ReportDisplay*& current()
{
    static ReportDisplay* display = nullptr;
    return display;
}

}  // namespace

void ReportPresenter::present(ReportEngine& report, ReportUse use, QWidget* parent, const QString& templatePath) const
{
    if (m_hook)
        m_hook(report, use, templatePath);
    else if (use == ReportUse::Preview)
        report.showPreview(parent);
    else
        report.design(parent, templatePath);
}

ReportDisplay& ReportDisplay::instance()
{
    static WindowReportDisplay windows;
    return current() ? *current() : windows;
}

void ReportDisplay::setInstance(ReportDisplay* display)
{
    current() = display;
}

void WindowReportDisplay::preview(ReportEngine& report, QWidget* parent)
{
    ReportPreview preview(report.prepare(), parent);
    preview.exec();
}

bool WindowReportDisplay::design(ReportEngine& report, QWidget* parent, const QString& path)
{
    ReportDesigner designer(&report, path, parent);
    designer.exec();
    return designer.savedOnce();
}

// The old display is read before the body replaces it, so nested recorders must be destroyed in
// reverse order of construction.
RecordedReports::RecordedReports() : m_previous(current())
{
    setInstance(this);
}

RecordedReports::~RecordedReports()
{
    setInstance(m_previous);
}

void RecordedReports::preview(ReportEngine& report, QWidget*)
{
    m_shown.append({Use::Preview, report.fileName(), QString(), report.prepare()});
}

bool RecordedReports::design(ReportEngine& report, QWidget*, const QString& path)
{
    // Rendering here keeps the pages as they stood at this call.
    m_shown.append({Use::Design, report.fileName(), path, report.prepare()});
    return false;
}
