#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

// Calls `take` with every C++ source and header of the program (outside tests/, build folders
// and hidden folders), by its path from the project root and its text; answers how many there
// were, or -1 when one could not be read.
inline int forEachProgramSource(const std::function<void(const QString& relative, const QString& text)>& take)
{
    const QDir root(QStringLiteral(CUSPWELL_SOURCE_DIR));
    const QString binary = QFileInfo(QStringLiteral(CUSPWELL_BINARY_DIR)).canonicalFilePath();
    int files = 0;
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (top == QLatin1String("tests") || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.'))
            || (!binary.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(binary + QLatin1Char('/'))))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        ++files;
        take(relative, QString::fromUtf8(file.readAll()));
    }
    return files;
}
