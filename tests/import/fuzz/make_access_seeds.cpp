// Writes the seed corpus of the Access reader's fuzzer: a few small files from the test writer.
#include "tests/support/Jet4Writer.h"

#include <QDateTime>
#include <QDir>

// Builds four small databases with Jet4Writer and saves them in the folder given as the first
// argument. Each block has a writer of its own, so no table or setting carries over from one file
// to the next. The settings for text and memos come before the rows they are to shape, and rows
// are moved or deleted after all of their table's rows are in. The exit code is 2 without a
// folder, 1 at the first file that cannot be written, which leaves the later ones unwritten, and 0
// otherwise.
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
        // Five values for eight columns: Price, Units and Hach are left without one. The date lies
        // before 30 December 1899, the zero of Access dates, so its day number is negative and
        // carries a time of day as well.
        file.addRow(t, {13, QString::fromUtf8("سمير"), QVariant(), false,
                        QDateTime(QDate(1850, 5, 6), QTime(6, 0), Qt::UTC)});
        file.addRow(t, {14, QString(), QString()});
        file.deleteRow(t, 2);
        if (!file.write(out.filePath(QStringLiteral("patients.mdb"))))
            return 1;
    }
    {
        W file;
        // Jet 4 can store Latin text compressed or as plain UTF-16; turning compression off gives
        // the corpus the second form.
        file.setCompressText(false);
        const int t = file.addTable(QStringLiteral("Edit"), {{QStringLiteral("PatNo"), W::Long},
                                                             {QStringLiteral("DentName"), W::Text}});
        for (int i = 0; i < 40; ++i)
            file.addRow(t, {i, QStringLiteral("13-23")});
        if (!file.write(out.filePath(QStringLiteral("edit.mdb"))))
            return 1;
    }
    {
        // The corners of files edited for years: moved rows, both forms of deleted rows, memos
        // on long-value pages and in chains, decimals, a deleted table.
        W file;
        file.setMemoForm(W::MemoForm::LongValuePages);
        const int dropped = file.addTable(QStringLiteral("Accounts"), {{QStringLiteral("No"), W::Long}});
        file.addRow(dropped, {1});
        file.dropTable(dropped);
        // Takes the dropped table's name with other columns, so a reader that picked the wrong one
        // would show it.
        const int t = file.addTable(QStringLiteral("Accounts"),
                                    {{QStringLiteral("No"), W::Long}, {QStringLiteral("Note"), W::Memo},
                                     {QStringLiteral("Discount"), W::Numeric, 255, 18, 2}, {QStringLiteral("AccName"), W::Text}});
        // Row 3 alone has a long memo: 5000 Arabic letters are 10000 bytes in UTF-16, more than
        // one 4096-byte page holds. The decimals are given as text, from -0.25 to -11.25.
        for (int i = 0; i < 12; ++i)
            file.addRow(t, {i, i == 3 ? QString(5000, QChar(0x0628)) : QStringLiteral("note %1").arg(i),
                            QStringLiteral("-%1.25").arg(i), QStringLiteral("name")});
        file.moveRow(t, 2);
        file.deleteRow(t, 5);
        file.deleteRow(t, 7, W::Deletion::MovedPointer);
        if (!file.write(out.filePath(QStringLiteral("corners.mdb"))))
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
