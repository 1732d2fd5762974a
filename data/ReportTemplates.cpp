/*
 * Builds the path of a template in "Rep", preferring GRepPath, then GDataDir, then the program
 * folder.
 */
#include "data/ReportTemplates.h"

#include "data/LoginValues.h"

#include <QDir>

QString reportTemplatePath(const QString& fileName)
{
    QString folder = G().GRepPath;
    if (folder.isEmpty())
        folder = G().GDataDir.isEmpty() ? programFolder() : G().GDataDir;
    return QDir(QDir(folder).filePath(QStringLiteral("Rep"))).filePath(fileName);
}
