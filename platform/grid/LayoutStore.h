#pragma once

#include <QList>
#include <QString>

class DataGrid;
class QWidget;

// Saves and restores screen arrangements in the program folder:
//  - a grid's columns (order, width, visibility, by field name) in "<FormID>.lt1", or under a bare
//    name such as "5300" for the screens that store it so;
//  - a screen's layout state in "<FormID>.lt2", in a section named by the FormID: the state of
//    every named splitter under the root, the window's geometry when the root is a window, and the
//    size of each named widget the screen lists.
// Every call returns true on success; on failure `error` (when given) receives the text to show.
// Restoring from a file that is missing or cannot be read is not a failure: nothing changes.
class LayoutStore
{
public:
    explicit LayoutStore(const QString& folder);

    const QString& folder() const { return m_folder; }
    QString pathOf(const QString& fileName) const;

    static QString gridFileName(int formId) { return QString::number(formId) + QStringLiteral(".lt1"); }
    static QString screenFileName(int formId) { return QString::number(formId) + QStringLiteral(".lt2"); }

    // Replaces the file with the grid's arrangement.
    bool saveGrid(const DataGrid& grid, const QString& fileName, QString* error = nullptr) const;
    // Applies the file to the grid by column name: the columns it names are shown or hidden, sized
    // and put in its order (first); the columns it does not name are kept as they are. A corrupt
    // file changes nothing and is reported.
    bool restoreGrid(DataGrid& grid, const QString& fileName, QString* error = nullptr) const;

    bool saveScreen(const QWidget* root, const QString& formId, const QString& fileName,
                    const QList<QWidget*>& sizedWidgets = {}, QString* error = nullptr) const;
    bool restoreScreen(QWidget* root, const QString& formId, const QString& fileName,
                       const QList<QWidget*>& sizedWidgets = {}, QString* error = nullptr) const;

private:
    QString m_folder;
};
