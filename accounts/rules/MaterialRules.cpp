/*
 * Computes material line totals, finds earlier material rows to prefill a new one, and adds, sums
 * up or deletes distributors. For a lookup, findMaterial() runs lookupStatement() in up to two
 * steps and leaves the deciding rows in the caller's MemTable; its result says whether the current
 * row can go straight to fillValues() or the user must choose first. Distributor payments live in
 * Accounts and are read through PartyAccount's condition, apart from the materials, which are tied
 * to the distributor by OrdID.
 */
#include "accounts/rules/MaterialRules.h"

#include "data/Money.h"
#include "accounts/rules/PartyAccount.h"
#include "data/LedgerValues.h"
#include "platform/db/AbstractDataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/WriteTransaction.h"

namespace MaterialRules {

namespace {

// Must stay the same character as in the Escape '!' clause of lookupStatement().
constexpr QChar kEscape = QLatin1Char('!');
constexpr PartyAccount::Kind kDistributor = PartyAccount::Kind::Distributor;

std::optional<double> numberOf(const QVariant& cell)
{
    // No value means the cell is empty or cannot be read as a number; callers decide whether that
    // voids the result or counts as 0.
    if (LedgerValues::isEmptyCell(cell, false))
        return std::nullopt;
    return LedgerValues::toNumber(cell);
}

// "%text%" with the pattern characters of the text escaped, so that a typed "%" or "_" is itself.
QString containsPattern(const QString& text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == kEscape || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += kEscape;
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

} // namespace

QVariant lineTotal(const QVariant& totIn, const QVariant& totOut, const QVariant& unitPrice, const QVariant& discount)
{
    const std::optional<double> in = numberOf(totIn);
    // The issued quantity is used when nothing was received. Received 3 at price 10 with discount
    // 5 gives 25; received 0 and issued 2 at price 10 without discount gives 20.
    const std::optional<double> quantity = in && *in > 0 ? in : numberOf(totOut);
    const std::optional<double> price = numberOf(unitPrice);
    // An invalid QVariant keeps "not known yet" apart from a real total of 0.
    if (!quantity || !price)
        return {};
    return Money::round(*quantity * *price - numberOf(discount).value_or(0.0));
}

bool changesLineTotal(const QString& field)
{
    // These are the four inputs of lineTotal(); a new factor there needs its column named here as
    // well.
    for (const char* name : {"totIn", "totout", "UnitPrice", "Del"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Statement lookupStatement(LookupField field, const QString& typed, std::optional<qint64> distributorId)
{
    // Lower() on both sides: SQLite's Like ignores letter case, MariaDB's binary collation does not.
    Statement s;
    if (field == LookupField::Code) {
        s.sql = QStringLiteral("Select * From Mat Where Lower(MatNo) = :P ");
        s.params.insert(QStringLiteral("P"), typed.toLower());
    } else {
        s.sql = QStringLiteral("Select * From Mat Where Lower(MatName) Like :P Escape '!' ");
        s.params.insert(QStringLiteral("P"), containsPattern(typed.toLower()));
    }
    // Without a distributor the condition and its parameter are both left out, which widens the
    // search to every distributor.
    if (distributorId) {
        s.sql += QStringLiteral(" And OrdID = :P2 ");
        s.params.insert(QStringLiteral("P2"), *distributorId);
    }
    s.sql += QStringLiteral(" Order By id");
    return s;
}

Found findMaterial(DbConnection& db, MemTable& matches, LookupField field, const QString& typed, qint64 distributorId)
{
    // Returns before any query, so `matches` still holds whatever it held before. Trimming serves
    // this test only; the lookup uses the text as typed.
    if (typed.trimmed().isEmpty())
        return Found::Nothing;
    // The chosen distributor comes first, then no owner at all. The second query runs only if the
    // first found nothing, and it replaces the contents of `matches`.
    for (const std::optional<qint64> owner : {std::optional<qint64>(distributorId), std::optional<qint64>()}) {
        const Statement s = lookupStatement(field, typed, owner);
        matches.loadFromQuery(db, s.sql, s.params);
        const int count = matches.recordCount();
        if (count == 0)
            continue;
        if (field == LookupField::Code) {
            // Rows are ordered by id, so the last one is the newest: with ids 4, 9 and 15 the
            // current row becomes index 2, id 15.
            matches.setCurrentRow(count - 1); // the latest movement of that code
            return Found::Fill;
        }
        if (count == 1) {
            matches.setCurrentRow(0);
            return Found::Fill;
        }
        // The first row is only a starting position here; Choose means it must not be used as the
        // answer yet.
        matches.setCurrentRow(0);
        return Found::Choose;
    }
    return Found::Nothing;
}

QVariantMap fillValues(const AbstractDataset& found, int row, qint64 distributorId, const QString& distributorName)
{
    QVariantMap v;
    for (const char* field : {"UnitPrice", "unit", "MatNo", "MatName"})
        v.insert(QString::fromLatin1(field), found.value(row, QString::fromLatin1(field)));
    // One received and none issued makes lineTotal() use the received quantity, so a unit price of
    // 12 without discount totals 12. The total itself is not among these values.
    v.insert(QStringLiteral("Qnty"), 1);
    v.insert(QStringLiteral("totIn"), 1);
    v.insert(QStringLiteral("totout"), 0);
    // The owner is the distributor passed in, not the one on the found row, which may belong to
    // another after the wider search.
    v.insert(QStringLiteral("OrdID"), distributorId);
    v.insert(QStringLiteral("OrderName"), distributorName);
    return v;
}

qint64 addDistributor(DbConnection& db, const QString& name)
{
    const ExecResult r = db.exec(QStringLiteral("INSERT INTO Orders ( OrderName ) values (:OrderName)"),
                                 {{QStringLiteral("OrderName"), name}});
    bool ok = false;
    const qint64 id = r.lastInsertId.toLongLong(&ok);
    // Without a usable key the new distributor could not be linked to its materials, so this
    // counts as a failure.
    if (!ok || id < 1)
        throw DbError(QStringLiteral("لم تعد قاعدة البيانات رقم الموزع الجديد"));
    return id;
}

KeptPayments paymentsOf(DbConnection& db, qint64 distributorId)
{
    const PartyAccount::Party party{kDistributor, distributorId};
    // The same kind goes into the condition and the parameters, so that the names in the SQL and
    // the bound values agree.
    QSqlQuery q = db.run(QStringLiteral("Select Count(*), %1, %2 From Accounts Where ")
                             .arg(Money::sql(QStringLiteral("Sum(Wit)")), Money::sql(QStringLiteral("Sum(Del)")))
                             + PartyAccount::moneyCondition(kDistributor),
                         PartyAccount::moneyParams(party));
    KeptPayments kept;
    if (q.next()) {
        kept.count = q.value(0).toInt();
        // Sum() over no rows is NULL, which is reported as 0 paid.
        kept.paid = q.value(1).isNull() ? 0.0 : q.value(1).toDouble();
        kept.discount = q.value(2).isNull() ? 0.0 : q.value(2).toDouble();
    } else {
        // This query should always yield one row, so getting none is handed to the connection to
        // check instead of being taken as no payments.
        db.checkFetched(q);
    }
    return kept;
}

int deleteDistributor(DbConnection& db, qint64 distributorId)
{
    const QVariantMap p{{QStringLiteral("ID"), distributorId}};
    WriteTransaction transaction(db);
    // Having no materials is fine and gives 0. Only the Orders row below decides whether the
    // distributor existed.
    const int materials = db.exec(QStringLiteral("Delete From Mat Where OrdID=:ID"), p).rowsAffected;
    // Throwing before commit() leaves the materials in place.
    if (db.exec(QStringLiteral("Delete From Orders Where ID=:ID"), p).rowsAffected != 1)
        throw DbError(QStringLiteral("لم يعد هذا الموزع موجوداً في قاعدة البيانات"));
    transaction.commit();
    return materials;
}

} // namespace MaterialRules
