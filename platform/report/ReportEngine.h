#pragma once

#include "platform/report/RenderedReport.h"
#include "platform/report/ReportDatasets.h"
#include "platform/report/ReportTemplate.h"

#include <QImage>
#include <QString>

class QAbstractItemModel;
class QWidget;

// The report of one screen: its template, the datasets it sees, and what the user does with it.
//
//   ReportEngine report;
//   report.registerDataset("frxDBDatasetEdit", model);       // rows as the model lists them
//   report.loadFromFile(repFolder.filePath("1002.fr3"));       // missing file: empty report
//   report.setPicture("Picture2", logoPath);                  // false (ignored) when it fails
//   report.setText("MemoTotEdit", total);
//   report.showPreview(this);                                 // or design(this), exportPdf(path)
//
// Loading replaces the whole template, so names set before it are lost. A malformed file is
// reported through the prompter with its file name; the engine then holds an empty report and
// never writes over that file. The file format is TemplateXml's, the expressions in texts are
// CompiledText's, the layout rules ReportRenderer's.
class ReportEngine
{
public:
    ReportEngine() = default;

    // Datasets, by the names the templates use (case-insensitive); the models are not owned.
    void registerDataset(const QString& name, QAbstractItemModel* model, int currentRow = 0);
    void setCurrentRow(const QString& name, int row);
    const ReportDatasets& datasets() const { return m_datasets; }

    // Replaces the template by the file's. A missing file gives an empty report and true;
    // a malformed one an empty report, false, and the error shown (with `parent`).
    bool loadFromFile(const QString& path, QWidget* parent = nullptr);
    // Writes the template to `path` (the loaded file when empty). Refuses the file that failed
    // to load, so a malformed template is never overwritten.
    bool saveToFile(const QString& path = {});
    void clear();
    QString fileName() const { return m_fileName; }
    bool isProtected(const QString& path) const;

    ReportTemplate& reportTemplate() { return m_template; }
    const ReportTemplate& reportTemplate() const { return m_template; }

    // Named objects. Each returns false when the template has no such object.
    bool hasObject(const QString& name) const;
    // The text is printed as it stands (brackets in it are not evaluated).
    bool setText(const QString& name, const QString& text);
    QString text(const QString& name) const;
    // False, leaving the object unchanged, when the file cannot be read as an image.
    bool setPicture(const QString& name, const QString& imageFile);
    bool setPicture(const QString& name, const QImage& image);

    // Lays the report out on pages.
    RenderedReport prepare() const;
    bool exportPdf(const QString& path);
    bool exportXlsx(const QString& path);
    bool exportXls(const QString& path);
    bool exportRtf(const QString& path);
    // The last error of load, save or export.
    QString errorString() const { return m_error; }

    // The system's print dialog, then the printer. False when cancelled or failed.
    bool print(QWidget* parent);
    // The preview window, modal (through ReportDisplay, which tests replace).
    void showPreview(QWidget* parent);
    // The designer window, modal, on this report; it saves to `path` (the loaded file when empty).
    // Returns true when the template was saved. Through ReportDisplay too.
    bool design(QWidget* parent, const QString& path = {});

private:
    ReportTemplate m_template;
    ReportDatasets m_datasets;
    QString m_fileName;
    QString m_brokenFile;  // the malformed file last loaded, never to be overwritten
    QString m_error;
};
