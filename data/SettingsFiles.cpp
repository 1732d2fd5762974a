/*
 * Joins the two settings file names to the program folder, without checking that they exist.
 */
#include "data/SettingsFiles.h"

#include "data/LoginValues.h"

#include <QDir>

QString SettingsFiles::mainIni()
{
    return QDir(programFolder()).filePath(QStringLiteral("Main.ini"));
}

QString SettingsFiles::connectionDefs()
{
    return QDir(programFolder()).filePath(QStringLiteral("FDConnectionDefs.ini"));
}
