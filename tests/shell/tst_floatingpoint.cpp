/*
 * Checks that once maskFloatingPointExceptions has run, a division by zero, an invalid operation
 * and an overflow give infinity or NaN instead of trapping.
 */
#include "shell/FloatingPoint.h"

#include <QTest>

#include <cfenv>
#include <cmath>
#include <fenv.h>

class TestFloatingPoint : public QObject
{
    Q_OBJECT

private slots:
    void divisionByZeroGivesInfinity()
    {
#if defined(__GLIBC__)
        // Even when something had switched a trap on, masking leaves no trap enabled.
        feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#endif
        maskFloatingPointExceptions();
#if defined(__GLIBC__)
        QCOMPARE(fegetexcept(), 0);
#endif
        // Volatile keeps the arithmetic at run time, where a trap could fire. 1e308 times 10 is
        // beyond the largest double, so it overflows.
        volatile double zero = 0.0;
        volatile double one = 1.0;
        const double infinite = one / zero;
        const double invalid = zero / zero;
        const double huge = 1e308 * (one + 9.0);
        QVERIFY(std::isinf(infinite));
        QVERIFY(std::isnan(invalid));
        QVERIFY(std::isinf(huge));
    }
};

QTEST_MAIN(TestFloatingPoint)
#include "tst_floatingpoint.moc"
