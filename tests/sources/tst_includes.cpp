// Every quoted include of the program's sources names its header from the project root
// ("data/Money.h"). A library finds such a header only in the include folders of itself and of the
// libraries it links; a bare name or a path with "." or ".." is looked for first beside the
// including file, where a library sharing the folder (data and data_widgets, say) or the floor above
// would be found past the layering. The tests themselves are not checked.
#include "tests/support/ProgramSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The quoted includes of `text` (by line, "line: path") not written from `root`; what AUTOMOC
// generates ("x.moc", "moc_x.cpp") is written without a folder and passes.
QStringList includesNotFromTheRoot(const QString& text, const QDir& root)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]*)\""));
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = include.match(lines.at(i));
        if (!match.hasMatch())
            continue;
        const QString path = match.captured(1);
        const QString name = QFileInfo(path).fileName();
        if (path == name && (name.endsWith(QLatin1String(".moc")) || name.startsWith(QLatin1String("moc_"))))
            continue;
        const QStringList parts = path.split(QLatin1Char('/'));
        const bool dotted = parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral(".."));
        if (parts.size() < 2 || dotted || !QFileInfo::exists(root.filePath(path)))
            found << QStringLiteral("%1: %2").arg(i + 1).arg(path);
    }
    return found;
}
} // namespace

class TestIncludes : public QObject
{
    Q_OBJECT
private slots:
    void includesNotFromTheRootAreFound_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("from the root") << "#include \"data/Money.h\"" << QStringList();
        QTest::newRow("spaced out") << "  #  include   \"data/Money.h\"" << QStringList();
        QTest::newRow("a bare name") << "#include \"RecordDialog.h\"" << QStringList{"1: RecordDialog.h"};
        QTest::newRow("up a folder") << "#include \"../TfrmDent.h\"" << QStringList{"1: ../TfrmDent.h"};
        QTest::newRow("up inside the path") << "#include \"data/../chart/TfrmDent.h\""
                                            << QStringList{"1: data/../chart/TfrmDent.h"};
        QTest::newRow("this folder") << "#include \"./data/Money.h\"" << QStringList{"1: ./data/Money.h"};
        QTest::newRow("from the folder below the root") << "#include \"rules/ChartRules.h\""
                                                        << QStringList{"1: rules/ChartRules.h"};
        QTest::newRow("a second line") << "#include \"data/Money.h\"\n#include \"Money.h\"" << QStringList{"2: Money.h"};
        QTest::newRow("Qt's and the system's headers") << "#include <QWidget>\n#include <cmath>" << QStringList();
        QTest::newRow("what AUTOMOC makes") << "#include \"tst_x.moc\"\n#include \"moc_Money.cpp\"" << QStringList();
    }
    void includesNotFromTheRootAreFound()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data")) && QDir(root.path()).mkpath(QStringLiteral("chart/rules")));
        for (const char* name : {"data/Money.h", "data/RecordDialog.h", "chart/TfrmDent.h", "chart/rules/ChartRules.h"}) {
            QFile file(root.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(includesNotFromTheRoot(source, QDir(root.path())), found);
    }

    void everyIncludeOfTheProgramIsFromTheRoot()
    {
        const QDir root(QStringLiteral(CUSPWELL_SOURCE_DIR));
        QStringList found;
        const int files = forEachProgramSource([&found, &root](const QString& relative, const QString& text) {
            for (const QString& include : includesNotFromTheRoot(text, root))
                found << relative + QLatin1Char(':') + include;
        });
        QVERIFY2(files > 100, "the program's sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("includes not written from the project root:\n")
                                             + found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestIncludes)
#include "tst_includes.moc"
