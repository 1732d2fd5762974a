/*
 * Builds the SQL behind the cash-book lists and lookups, works out a balance from rows already
 * read, and writes account and cash-book rows. The reading functions run nothing themselves: they
 * hand back SQL text, or a Statement pairing the text with its bound parameters, for the caller to
 * execute. save() goes through AccountsWriter, which checks the column names and rounds the money
 * columns, while addAccount() and remove() send their own SQL straight to the connection. No state
 * is kept between calls.
 */
#include "accounts/rules/CashBook.h"

#include "data/Money.h"
#include "data/MoneyWriters.h"
#include "data/LedgerValues.h"
#include "platform/db/AbstractDataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"

namespace CashBook {

namespace {

// "%text%" with the pattern characters of the text escaped ('!'), so that a typed "%" is itself.
QString containsPattern(const QString& text)
{
    // The escape character is itself escaped, so the text "5%!" becomes "%5!%!!%". The result only
    // works in a Like that declares Escape '!', as both lookups below do.
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

} // namespace

Statement dayRows(const QDate& from, const QDate& to)
{
    // Date() drops the time of day, so a row stored at 23:30 on the last day still falls inside
    // the range.
    return {QStringLiteral(" Select * From Accounts  Where  Date(Date)>=:P0 And Date(Date)<=:P1 Order By Date"),
            {{QStringLiteral("P0"), SqlDates::dayParam(from)}, {QStringLiteral("P1"), SqlDates::dayParam(to)}}};
}

QString detailSql()
{
    return QStringLiteral("Select * From Accounts order By date");
}

QString balancesSql()
{
    // Balance subtracts the discount here, which balance() below does not: Dep 500, Wit 120 and
    // Del 30 give 350 in this list and 380 from balance().
    return QStringLiteral("SELECT Accounts.AccName As Account_Name, %1 As Deposit, %2 As Withdraw, %3 As Del, %4 AS Balance"
                          " From Accounts Group By Accounts.AccName ")
        .arg(Money::sql(QStringLiteral("Sum(Accounts.Dep)")), Money::sql(QStringLiteral("Sum(Accounts.Wit)")),
             Money::sql(QStringLiteral("Sum(Accounts.Del)")),
             Money::sql(QStringLiteral("Sum(Accounts.Dep)-Sum(Accounts.Wit)-Sum(Accounts.Del)")));
}

QString accountsSql()
{
    return QStringLiteral("Select *  From Acc Order By AccName");
}

double balance(const AbstractDataset& rows)
{
    double received = 0;
    double paid = 0;
    // A missing column, an empty cell and an unreadable one all count as 0, so one such cell does
    // not stop the sum.
    const auto number = [&](int row, const QString& field) {
        if (!rows.hasField(field))
            return 0.0;
        const QVariant v = rows.value(row, field);
        return LedgerValues::isEmptyCell(v, false) ? 0.0 : LedgerValues::toNumber(v).value_or(0.0);
    };
    for (int row = 0; row < rows.recordCount(); ++row) {
        received += number(row, QStringLiteral("Dep"));
        paid += number(row, QStringLiteral("Wit"));
    }
    // Rounded once, on the final difference, so that per-row rounding cannot add up.
    return Money::round(received - paid);
}

QString balanceText(const AbstractDataset& rows)
{
    return QStringLiteral(" الرصيد :  ") + Money::text(balance(rows));
}

Statement accountLookup(const QString& text)
{
    // Lower() on both sides: SQLite's Like ignores letter case, MariaDB's binary collation may not.
    return {QStringLiteral("Select * From Acc Where Lower(AccName) Like :P Escape '!' Order By AccName"),
            {{QStringLiteral("P"), containsPattern(text.toLower())}}};
}

Statement noteLookup(const QString& text)
{
    return {QStringLiteral("Select Note From Accounts Where Lower(Note) Like :P Escape '!' "),
            {{QStringLiteral("P"), containsPattern(text.toLower())}}};
}

void addAccount(DbConnection& db, const QString& name, const QDateTime& when)
{
    db.exec(QStringLiteral(" INSERT Into Acc ( Date,AccName) Values ( :Date,:AccName )"),
            {{QStringLiteral("Date"), SqlDates::toDb(when)}, {QStringLiteral("AccName"), name}});
}

qint64 save(DbConnection& db, qint64 id, const QVariantMap& values, const QVariant& mainId, const QVariant& patId)
{
    // A new row ignores mainId and patId: it is written for the clinic, whatever the caller passes
    // there.
    if (id < 1)
        return AccountsWriter::insert(db, {PartyAccount::Kind::Clinic, 0}, values);
    // The stored kind decides the party before anything is written. AccountsWriter::update then
    // repeats that party in its Where, so the key alone is not enough to change a row.
    const std::optional<PartyAccount::Party> party = PartyAccount::partyOfRow(mainId, patId);
    if (!party)
        throw DbError(QStringLiteral("هذا السطر من نوع لا يعدل من الصندوق؛ لم يحفظ شيء."));
    AccountsWriter::update(db, *party, id, values);
    return id;
}

void remove(DbConnection& db, qint64 id)
{
    db.exec(QStringLiteral("Delete From Accounts Where ID=:ID"), {{QStringLiteral("ID"), id}});
}

} // namespace CashBook
