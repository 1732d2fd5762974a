/*
 * Checks that a report handed to the presenter goes to exactly one receiver with its use and save
 * path intact. Each data row writes a small template, loads it and calls present() once, with or
 * without a hook. The recorder must exist before that call, since its list is what shows whether
 * the report was displayed.
 */
#include "platform/report/ReportDisplay.h"
#include "platform/report/ReportEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The screens' print and design buttons all hand their report on through ReportPresenter: a
// test's hook takes it when set, else the preview or the designer (saving where the screen says).
class TestPresenter : public QObject
{
    Q_OBJECT

private slots:
    void handsReportOn_data()
    {
        QTest::addColumn<ReportUse>("use");
        QTest::addColumn<bool>("hooked");
        QTest::newRow("preview") << ReportUse::Preview << false;
        QTest::newRow("design") << ReportUse::Design << false;
        QTest::newRow("preview, hooked") << ReportUse::Preview << true;
        QTest::newRow("design, hooked") << ReportUse::Design << true;
    }

    void handsReportOn()
    {
        QFETCH(ReportUse, use);
        QFETCH(bool, hooked);
        QTemporaryDir dir;
        const QString loaded = dir.filePath(QStringLiteral("6002.fr3"));
        QFile file(loaded);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(<CuspwellReport>
  <Band type="ReportTitle" name="ReportTitle1" height="12">
    <Text name="Memo0" x="100" y="0" width="90" height="8">عنوان</Text>
  </Band>
</CuspwellReport>)");
        // Closing flushes the template to disk before the engine opens the same path.
        file.close();
        const QString savedTo = dir.filePath(QStringLiteral("own.fr3"));

        RecordedReports display;
        ReportEngine report;
        QVERIFY(report.loadFromFile(loaded));
        QList<std::pair<ReportUse, QString>> hookCalls;
        ReportPresenter presenter;
        if (hooked)
            presenter.setHook([&](ReportEngine& given, ReportUse givenUse, const QString& path) {
                // On a mismatch QCOMPARE returns from this lambda only, so nothing is appended and
                // the size check below fails as well.
                QCOMPARE(&given, &report);
                hookCalls.append({givenUse, path});
            });
        presenter.present(report, use, nullptr, savedTo);

        if (hooked) {
            QCOMPARE(hookCalls.size(), 1);
            QCOMPARE(hookCalls.at(0).first, use);
            QCOMPARE(hookCalls.at(0).second, savedTo);
            // With a hook set, the report must not be displayed too.
            QVERIFY(display.shown().isEmpty());
            return;
        }
        QVERIFY(hookCalls.isEmpty());
        QCOMPARE(display.shown().size(), 1);
        const RecordedReports::Shown& shown = display.shown().at(0);
        QCOMPARE(shown.use, use);
        QCOMPARE(shown.templateFile, loaded);
        // Only a design run carries the save path; a preview must report an empty one although
        // savedTo was passed.
        QCOMPARE(shown.designPath, use == ReportUse::Design ? savedTo : QString());
        QCOMPARE(shown.pages.pages.size(), 1);
    }
};

QTEST_MAIN(TestPresenter)
#include "tst_presenter.moc"
