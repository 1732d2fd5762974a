// Writes the seed corpus of the Access reader's fuzzer: a few small files from the test writer.
#include "tests/support/Jet4Writer.h"

#include <QDateTime>
#include <QDir>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    using W = Jet4Writer;
    {
        W file;
        const int t = file.addTable(QStringLiteral("Patients"),
                                    {{QStringLiteral("PatNo"), W::Long}, {QStringLiteral("FirstName"), W::Text},
                                     {QStringLiteral("Notes"), W::Memo}, {QStringLiteral("Checked"), W::Bool},
                                     {QStringLiteral("BirthDay"), W::DateTime}, {QStringLiteral("Price"), W::Money},
                                     {QStringLiteral("Units"), W::Double}, {QStringLiteral("Hach"), W::Int}});
        file.addRow(t, {12, QStringLiteral("Ali"), QStringLiteral("note"), true,
                        QDateTime(QDate(1980, 5, 6), QTime(10, 30), Qt::UTC), 12.5, 3.25, 7});
        file.addRow(t, {13, QString::fromUtf8("سمير"), QVariant(), false,
                        QDateTime(QDate(1850, 5, 6), QTime(6, 0), Qt::UTC)});
        file.addRow(t, {14, QString(), QString()});
        file.deleteRow(t, 2);
        if (!file.write(out.filePath(QStringLiteral("patients.mdb"))))
            return 1;
    }
    {
        W file;
        file.setCompressText(false);
        const int t = file.addTable(QStringLiteral("Edit"), {{QStringLiteral("PatNo"), W::Long},
                                                             {QStringLiteral("DentName"), W::Text}});
        for (int i = 0; i < 40; ++i)
            file.addRow(t, {i, QStringLiteral("13-23")});
        if (!file.write(out.filePath(QStringLiteral("edit.mdb"))))
            return 1;
    }
    {
        W file;
        file.addTable(QStringLiteral("Empty"), {{QStringLiteral("Flag"), W::Bool}, {QStringLiteral("B"), W::Byte}});
        if (!file.write(out.filePath(QStringLiteral("empty.mdb"))))
            return 1;
    }
    return 0;
}
