#pragma once

#include "tests/support/TestProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// A trigger that makes the database refuse every update setting `column` of `table` above
// `limit`, as a lock or a rule of the clinic's server would, on either engine; dropped again when
// the guard goes (a fixture's server database is handed to the next test).
//
//     RefusingTrigger refuse(folder, "Accounts", "Dep", 1000);   // an update to Dep 5000 fails
class RefusingTrigger
{
public:
    RefusingTrigger(const TestProgramFolder& folder, const QString& table, const QString& column, double limit)
        : m_folder(folder)
        , m_name(QStringLiteral("refuse_") + table)
    {
        const QString sql = folder.isMySql()
            ? QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 FOR EACH ROW BEGIN IF NEW.%3 > %4 THEN "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the server'; END IF; END")
            : QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 WHEN NEW.%3 > %4 BEGIN "
                             "SELECT RAISE(ABORT, 'refused by the server'); END");
        QSqlQuery q(folder.database());
        if (!q.exec(sql.arg(m_name, table, column).arg(limit)))
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    ~RefusingTrigger()
    {
        QSqlQuery q(m_folder.database());
        q.exec(QStringLiteral("DROP TRIGGER %1").arg(m_name));
    }
    RefusingTrigger(const RefusingTrigger&) = delete;
    RefusingTrigger& operator=(const RefusingTrigger&) = delete;

private:
    const TestProgramFolder& m_folder;
    QString m_name;
};
