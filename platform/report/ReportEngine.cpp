/*
 * Holds one screen's template and datasets and renders them afresh for every output. Loading
 * replaces the template, the text and picture setters then change the loaded copy, and printing
 * and exports hand the result of prepare() to ReportExport. Failed loads, saves and exports leave
 * their message in m_error; loading and printing also show it. The path of a malformed file is
 * remembered so that saving can refuse it.
 */
#include "platform/report/ReportEngine.h"

#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportDisplay.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TemplateXml.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Makes a path absolute, so that a relative and an absolute spelling of one file compare equal.
// The file need not exist, whereas QFileInfo::canonicalFilePath() would give an empty string for a
// missing one.
QString canonical(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

void ReportEngine::registerDataset(const QString& name, QAbstractItemModel* model, int currentRow)
{
    m_datasets.registerDataset(name, model, currentRow);
}

void ReportEngine::setCurrentRow(const QString& name, int row)
{
    m_datasets.setCurrentRow(name, row);
}

bool ReportEngine::loadFromFile(const QString& path, QWidget* parent)
{
    m_template.clear();
    // The name is taken over even when parsing fails. A later saveToFile() without a path then
    // targets the broken file and is refused, rather than writing to the file loaded before.
    m_fileName = path;
    m_error.clear();
    QString error;
    ReportTemplate loaded;
    if (!TemplateXml::loadFile(path, &loaded, &error)) {
        m_brokenFile = canonical(path);
        m_error = QStringLiteral("قالب التقرير \"%1\" غير صالح: %2")
                      .arg(QDir::toNativeSeparators(path), error);
        Prompter::instance().error(parent, m_error);
        return false;
    }
    // Only a good load of the same file lifts its protection. After a broken A and then a good B,
    // saving to A is still refused.
    if (isProtected(path))
        m_brokenFile.clear();
    m_template = loaded;
    return true;
}

bool ReportEngine::isProtected(const QString& path) const
{
    return !m_brokenFile.isEmpty() && canonical(path) == m_brokenFile;
}

bool ReportEngine::saveToFile(const QString& path)
{
    const QString target = path.isEmpty() ? m_fileName : path;
    if (target.isEmpty()) {
        m_error = QStringLiteral("لم يحدد اسم ملف القالب");
        return false;
    }
    if (isProtected(target)) {
        m_error = QStringLiteral("ملف القالب \"%1\" غير صالح ولن يكتب فوقه")
                      .arg(QDir::toNativeSeparators(target));
        return false;
    }
    // The target folder may not exist yet, for instance on the first save to a new place.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString error;
    if (!TemplateXml::saveFile(target, m_template, &error)) {
        m_error = QStringLiteral("تعذر حفظ القالب \"%1\": %2")
                      .arg(QDir::toNativeSeparators(target), error);
        return false;
    }
    // The new name is adopted only after a successful write, so a failed save leaves the engine on
    // its former file.
    m_fileName = target;
    return true;
}

// Drops the template only; the datasets, file name, last error and protected path stay.
void ReportEngine::clear()
{
    m_template.clear();
}

bool ReportEngine::hasObject(const QString& name) const
{
    return m_template.findObject(name) != nullptr;
}

bool ReportEngine::setText(const QString& name, const QString& text)
{
    ReportObject* object = m_template.findObject(name);
    if (!object)
        return false;
    object->text = text;
    object->literalText = true;
    return true;
}

QString ReportEngine::text(const QString& name) const
{
    const ReportObject* object = m_template.findObject(name);
    return object ? object->text : QString();
}

bool ReportEngine::setPicture(const QString& name, const QString& imageFile)
{
    // Checking the name first spares decoding the image for an object the template lacks, and
    // leaves m_error as it was.
    if (!m_template.findObject(name))
        return false;
    QImageReader reader(imageFile);
    // Applies the orientation stored in the image's metadata, so that photos taken sideways come
    // out upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_error = QStringLiteral("تعذر قراءة الصورة \"%1\": %2")
                      .arg(QDir::toNativeSeparators(imageFile), reader.errorString());
        return false;
    }
    return setPicture(name, image);
}

bool ReportEngine::setPicture(const QString& name, const QImage& image)
{
    ReportObject* object = m_template.findObject(name);
    if (!object || image.isNull())
        return false;
    object->image = image;
    return true;
}

RenderedReport ReportEngine::prepare() const
{
    return ReportRenderer(m_template, m_datasets).render();
}

bool ReportEngine::exportPdf(const QString& path)
{
    return ReportExport::toPdf(prepare(), path, &m_error);
}

bool ReportEngine::exportXlsx(const QString& path)
{
    return ReportExport::toXlsx(prepare(), path, &m_error);
}

bool ReportEngine::exportXls(const QString& path)
{
    return ReportExport::toXls(prepare(), path, &m_error);
}

bool ReportEngine::exportRtf(const QString& path)
{
    return ReportExport::toRtf(prepare(), path, &m_error);
}

bool ReportEngine::print(QWidget* parent)
{
    const RenderedReport pages = prepare();
    QPrinter printer(QPrinter::HighResolution);
    // A report without pages has no first page to take the paper from, so the printer keeps its
    // default layout.
    if (!pages.pages.isEmpty())
        printer.setPageLayout(ReportExport::pageLayout(pages.pages.first()));  // the dialog shows it
    QPrintDialog dialog(&printer, parent);
    // The range never drops below 1 to 1, even for a report without pages.
    dialog.setMinMax(1, int(qMax<qsizetype>(1, pages.pages.size())));
    // Cancelling returns false without touching m_error; a failed print sets it and shows it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!ReportExport::print(pages, &printer, &m_error)) {
        Prompter::instance().error(parent, m_error);
        return false;
    }
    return true;
}

void ReportEngine::showPreview(QWidget* parent)
{
    ReportDisplay::instance().preview(*this, parent);
}

bool ReportEngine::design(QWidget* parent, const QString& path)
{
    return ReportDisplay::instance().design(*this, parent, path.isEmpty() ? m_fileName : path);
}
