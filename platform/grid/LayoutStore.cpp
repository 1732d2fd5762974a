/*
 * Writes grid and screen arrangements to INI files in one folder and puts them back later. A save
 * first deletes the old file, then builds a new one through IniFile, which rewrites the disk file
 * for each value. A grid's columns are parsed and checked as a whole and applied only if all are
 * good, while a screen's parts are applied one by one, with a bad part passed over and reported at
 * the end. Saving and restoring build the same section and key names, so a name must be changed on
 * both sides together.
 */
#include "platform/grid/LayoutStore.h"

#include "platform/grid/DataGrid.h"
#include "platform/ini/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSplitter>
#include <QWidget>

namespace {

const QString GridSection = QStringLiteral("GridView");
const QString ColumnCountKey = QStringLiteral("ColumnCount");
const QString FormatKey = QStringLiteral("Format");
const QString FormatValue = QStringLiteral("Cuspwell grid 1");

// Sections count from zero, so a count of 3 means Column0, Column1 and Column2.
QString columnSection(int index)
{
    return QStringLiteral("Column") + QString::number(index);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// True when the file is there and can be opened for reading.
bool readable(const QString& path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// Only clears the way: the new file appears with the first write that follows. Without this step
// IniFile would merge into the old file, and after going from 8 columns to 5 the sections Column5
// to Column7 would stay behind. A path with no file counts as success.
bool replaceFile(const QString& path, QString* error)
{
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        setError(error, QStringLiteral("تعذرت كتابة ملف التنسيق '%1'.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Stricter than IniFile::readBool: a number such as 2 sets `ok` to false, and so does the empty
// text of a missing key. The result means something only when `ok` is true.
bool parseBool(const QString& text, bool* ok)
{
    const QString value = text.trimmed();
    *ok = true;
    if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    *ok = false;
    return false;
}

QString corrupt(const QString& path)
{
    return QStringLiteral("ملف التنسيق '%1' تالف، وسيُستخدم التنسيق الافتراضي.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

LayoutStore::LayoutStore(const QString& folder)
    : m_folder(folder)
{
}

QString LayoutStore::pathOf(const QString& fileName) const
{
    return QDir(m_folder).filePath(fileName);
}

bool LayoutStore::saveGrid(const DataGrid& grid, const QString& fileName, QString* error) const
{
    const QString path = pathOf(fileName);
    if (!replaceFile(path, error))
        return false;
    IniFile ini(path);
    const QList<GridColumn> columns = grid.columns();
    bool ok = ini.writeString(GridSection, FormatKey, FormatValue)
              && ini.writeInteger(GridSection, ColumnCountKey, int(columns.size()));
    // Stops at the first failed write, because the next one would clear the error text kept in
    // `ini`.
    for (int i = 0; ok && i < columns.size(); ++i) {
        const GridColumn& column = columns.at(i);
        const QString section = columnSection(i);
        ok = ini.writeString(section, QStringLiteral("FieldName"), column.field)
             && ini.writeInteger(section, QStringLiteral("Width"), column.width)
             && ini.writeBool(section, QStringLiteral("Visible"), column.visible);
    }
    if (!ok) {
        setError(error, ini.lastError().isEmpty()
                            ? QStringLiteral("تعذرت كتابة ملف التنسيق '%1'.").arg(QDir::toNativeSeparators(path))
                            : ini.lastError());
        return false;
    }
    return true;
}

bool LayoutStore::restoreGrid(DataGrid& grid, const QString& fileName, QString* error) const
{
    const QString path = pathOf(fileName);
    if (!readable(path))
        return true;
    IniFile ini(path);
    bool countOk = false;
    // Read as text rather than with readInteger, so that a missing or malformed count is told
    // apart from a real 0. A count of 0 is valid and leads to an empty order.
    const int count = ini.readString(GridSection, ColumnCountKey).trimmed().toInt(&countOk);
    if (!countOk || count < 0 || count > 10000) {
        setError(error, corrupt(path));
        return false;
    }
    struct Entry
    {
        QString field;
        int width;
        bool visible;
    };
    // Collects and checks all the columns before the grid is touched, so a bad value in the last
    // one still leaves the grid as it was.
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const QString section = columnSection(i);
        const QString field = ini.readString(section, QStringLiteral("FieldName")).trimmed();
        bool widthOk = false;
        const int width = ini.readString(section, QStringLiteral("Width")).trimmed().toInt(&widthOk);
        bool visibleOk = false;
        const bool visible = parseBool(ini.readString(section, QStringLiteral("Visible")), &visibleOk);
        if (field.isEmpty() || !widthOk || width < 0 || !visibleOk) {
            setError(error, corrupt(path));
            return false;
        }
        entries.append({field, width, visible});
    }
    QStringList order;
    for (const Entry& entry : std::as_const(entries)) {
        order.append(entry.field);
        // Width 0 passes the check above but is not applied, so no width is set for that column.
        if (entry.width > 0)
            grid.setColumnWidthOf(entry.field, entry.width);
        grid.setColumnVisible(entry.field, entry.visible);
    }
    grid.setColumnOrder(order);
    return true;
}

namespace {

// Finds splitters at any depth below the root, but not the root itself. Object names serve as keys
// in the file, so they need to be unique under one root; `root` must not be null.
QList<QSplitter*> namedSplitters(const QWidget* root)
{
    QList<QSplitter*> result;
    const QList<QSplitter*> all = root->findChildren<QSplitter*>();
    for (QSplitter* splitter : all) {
        if (!splitter->objectName().isEmpty())
            result.append(splitter);
    }
    return result;
}

} // namespace

bool LayoutStore::saveScreen(const QWidget* root, const QString& formId, const QString& fileName,
                             const QList<QWidget*>& sizedWidgets, QString* error) const
{
    const QString path = pathOf(fileName);
    if (!replaceFile(path, error))
        return false;
    IniFile ini(path);
    // Written even for a null root, so the section exists and the hasSection check in
    // restoreScreen passes.
    bool ok = ini.writeString(formId, FormatKey, QStringLiteral("Cuspwell layout 1"));
    if (ok && root && root->isWindow())
        ok = ini.writeString(formId, QStringLiteral("Window.Geometry"), QString::fromLatin1(root->saveGeometry().toBase64()));
    if (root) {
        const QList<QSplitter*> splitters = namedSplitters(root);
        for (const QSplitter* splitter : splitters) {
            if (!ok)
                break;
            ok = ini.writeString(formId, splitter->objectName() + QStringLiteral(".Splitter"),
                                 QString::fromLatin1(splitter->saveState().toBase64()));
        }
    }
    for (const QWidget* widget : sizedWidgets) {
        if (!ok)
            break;
        if (!widget || widget->objectName().isEmpty())
            continue;
        ok = ini.writeString(formId, widget->objectName() + QStringLiteral(".Size"),
                             QStringLiteral("%1,%2").arg(widget->width()).arg(widget->height()));
    }
    if (!ok) {
        setError(error, ini.lastError().isEmpty()
                            ? QStringLiteral("تعذرت كتابة ملف التنسيق '%1'.").arg(QDir::toNativeSeparators(path))
                            : ini.lastError());
        return false;
    }
    return true;
}

bool LayoutStore::restoreScreen(QWidget* root, const QString& formId, const QString& fileName,
                                const QList<QWidget*>& sizedWidgets, QString* error) const
{
    const QString path = pathOf(fileName);
    if (!root || !readable(path))
        return true;
    IniFile ini(path);
    if (!ini.hasSection(formId))
        return true;
    bool damaged = false;
    const QString geometryKey = QStringLiteral("Window.Geometry");
    // The window's geometry comes before the splitters and sizes, because resizing the window
    // afterwards would share out the space among its children again. A bad value only sets
    // `damaged`, and the remaining parts are still restored.
    if (root->isWindow() && ini.hasKey(formId, geometryKey)) {
        const QByteArray geometry = QByteArray::fromBase64(ini.readString(formId, geometryKey).toLatin1());
        if (!root->restoreGeometry(geometry))
            damaged = true;
    }
    const QList<QSplitter*> splitters = namedSplitters(root);
    for (QSplitter* splitter : splitters) {
        const QString key = splitter->objectName() + QStringLiteral(".Splitter");
        if (!ini.hasKey(formId, key))
            continue;
        const QByteArray state = QByteArray::fromBase64(ini.readString(formId, key).toLatin1());
        if (!splitter->restoreState(state))
            damaged = true;
    }
    for (QWidget* widget : sizedWidgets) {
        if (!widget || widget->objectName().isEmpty())
            continue;
        const QString key = widget->objectName() + QStringLiteral(".Size");
        if (!ini.hasKey(formId, key))
            continue;
        // "640,480" gives 640 and 480. With "640" alone there are not two parts, so both flags
        // stay false and the widget is not resized.
        const QStringList parts = ini.readString(formId, key).split(QLatin1Char(','));
        bool wOk = false;
        bool hOk = false;
        const int w = parts.size() == 2 ? parts.at(0).trimmed().toInt(&wOk) : 0;
        const int h = parts.size() == 2 ? parts.at(1).trimmed().toInt(&hOk) : 0;
        if (!wOk || !hOk || w < 0 || h < 0) {
            damaged = true;
            continue;
        }
        widget->resize(w, h);
    }
    if (damaged) {
        setError(error, corrupt(path));
        return false;
    }
    return true;
}
