// libFuzzer target for the Access reader of the import: any input either opens and reads through
// every table, or ends in a SourceError; never a crash, a leak or undefined behaviour.
#include "import/LegacySource.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libmdb opens files by name: the input goes to a file of this process's own.
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_access_%1.mdb").arg(getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    try {
        const auto source = openAccessFile(path);
        for (const QString& name : source->tableNames()) {
            try {
                auto table = source->openTable(name);
                const QStringList columns = table->columns();
                for (int row = 0; row < 100000 && table->next(); ++row)
                    for (const QString& column : columns)
                        (void)table->value(column);
            } catch (const SourceError&) {
            }
        }
    } catch (const SourceError&) {
    }
    return 0;
}
