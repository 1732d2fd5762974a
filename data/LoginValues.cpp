/*
 * Holds the process-wide login values and the program folder in function-local statics, which are
 * created on first use and can therefore be reached from other start-up code.
 */
#include "data/LoginValues.h"

#include <QCoreApplication>
#include <QDir>

namespace {
LoginValues& storage()
{
    static LoginValues values;
    return values;
}

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

LoginValues& G()
{
    return storage();
}

void resetLoginValues()
{
    // Assigns into the existing object, so references obtained earlier from G() stay valid and see
    // the reset values.
    storage() = LoginValues{};
}

QString programFolder()
{
    const QString& overridden = programFolderOverride();
    if (!overridden.isEmpty())
        return overridden;
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder)
{
    programFolderOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString withTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString result = folder;
    // "data//" becomes "data/"; the length test keeps the root "/" from being emptied.
    while (result.endsWith(QLatin1Char('/')) && result.size() > 1)
        result.chop(1);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}
