#pragma once

#include <QString>

#include <functional>

class DbConnection;

// Proves that a change stands or falls as one. The change is run again and again, its n-th
// statement made to fail on the n-th run (n = 1, 2, ... "COMMIT" included). At the moment each
// statement would run, what a process killed there would leave behind (the data another
// connection sees committed, and the files on disk) is taken: while it is the state from before
// the change, the statement is made to fail, and the failed change must leave that state too.
// Once a statement finds the change already done (the reads after it), that run goes on without
// failure and what a kill there left must be the state the change ends with: anything else is a
// change half done. That last run is left for the caller to check.
//
//     AllOrNothing check{*chartConnection, *otherConnection,
//                        [&](DbConnection& db) { return rowsOf(db, patId); },
//                        [&] { chart.PopUpClick(&item); }};
//     QVERIFY2(check.run(), qPrintable(check.failure()));
class AllOrNothing
{
public:
    // `state` describes, as text, everything the change touches, read on the connection given.
    // `change` may throw or catch its errors itself (a screen shows them).
    AllOrNothing(DbConnection& writer, DbConnection& observer, std::function<QString(DbConnection&)> state,
                 std::function<void()> change);

    // False with failure() when some failing statement left a part of the change behind.
    bool run();
    QString failure() const { return m_failure; }
    // The runs with a failing statement (the statements of the change before it was done).
    int failures() const { return m_failures; }
    // The state before the change, as `state` described it.
    QString before() const { return m_before; }

private:
    DbConnection& m_writer;
    DbConnection& m_observer;
    std::function<QString(DbConnection&)> m_state;
    std::function<void()> m_change;
    QString m_before;
    QString m_failure;
    int m_failures = 0;
};
