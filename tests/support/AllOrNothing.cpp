#include "tests/support/AllOrNothing.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <exception>
#include <utility>

namespace {
// A change that never ends is no change: stop counting here.
constexpr int kMostStatements = 10000;

// Removes the hook however the run ends.
struct HookGuard
{
    DbConnection& db;
    ~HookGuard() { db.setStatementHook({}); }
};
} // namespace

AllOrNothing::AllOrNothing(DbConnection& writer, DbConnection& observer, std::function<QString(DbConnection&)> state,
                           std::function<void()> change)
    : m_writer(writer)
    , m_observer(observer)
    , m_state(std::move(state))
    , m_change(std::move(change))
{
}

bool AllOrNothing::run()
{
    m_failure.clear();
    m_failures = 0;
    m_before = m_state(m_observer);
    for (int failAt = 1; failAt <= kMostStatements; ++failAt) {
        int seen = 0;
        bool failed = false;
        bool doneBefore = false; // the statement failAt found the change done already
        QString leftByKill;
        QString statement;
        {
            HookGuard guard{m_writer};
            m_writer.setStatementHook([&](const QString& sql) {
                if (++seen != failAt)
                    return;
                statement = sql.simplified();
                leftByKill = m_state(m_observer);
                if (leftByKill != m_before) {
                    doneBefore = true;
                    return;
                }
                failed = true;
                throw DbError(QStringLiteral("injected failure at statement %1").arg(failAt));
            });
            try {
                m_change();
            } catch (const std::exception&) {
                // the change let the failure out; what it left is checked below
            }
        }
        const QString now = m_state(m_observer);
        if (!failed) {
            if (doneBefore && leftByKill != now) {
                m_failure = QStringLiteral("a kill before statement %1 (%2) leaves the change half done:\n%3\n"
                                           "before:\n%4\nwhen done:\n%5")
                                .arg(failAt)
                                .arg(statement, leftByKill, m_before, now);
                return false;
            }
            return true; // the run without failure: its result is the caller's to check
        }
        ++m_failures;
        if (now != m_before) {
            m_failure = QStringLiteral("statement %1 (%2) failed, and the change is half done:\n%3\nbefore:\n%4")
                            .arg(failAt)
                            .arg(statement, now, m_before);
            return false;
        }
    }
    m_failure = QStringLiteral("the change ran more than %1 statements").arg(kMostStatements);
    return false;
}
