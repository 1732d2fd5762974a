#pragma once

#include "platform/report/RenderedReport.h"
#include "platform/report/ReportDatasets.h"
#include "platform/report/ReportTemplate.h"

// Lays a template out on pages with the data of the registered datasets.
//
// Bands are taken in the template's order. A data section is a MasterData band together with the
// GroupHeader bands directly before it (outermost first), the DetailData bands directly after it
// and the GroupFooter bands after those (innermost first: the first footer closes the last
// header). The page header tops every page and the page footer ends it; the report title comes
// under the page header of the first page; the summary follows the last section. A band that does not fit above the page footer starts a
// new page. A master band without a dataset prints once; one whose dataset is not registered
// prints nothing. A template without bands gives one blank page.
class ReportRenderer
{
public:
    ReportRenderer(const ReportTemplate& report, const ReportDatasets& datasets);
    RenderedReport render();

private:
    const ReportTemplate& m_report;
    const ReportDatasets& m_datasets;
};
