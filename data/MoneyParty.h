#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Whose a money row is. `Accounts` keeps the money of every party keyed by `PatID`, and the ids of
// the kinds overlap (patient 34 and laboratory 34 are different parties), so every statement that
// reads or writes a party's money rows names the kind (`MainID`: 0 or empty for a patient, 10
// laboratory, 20 distributor) beside the id: its condition comes from moneyCondition(), never from
// `PatID` alone. The clinic's own rows of the cash book (an owner's deposit, the rent) carry the
// patients' kind 0 but no party (`PatID` 0): they are the clinic's, never a patient's.
//
// The accounts (accounts/rules/PartyAccount.h), the money writers (data/MoneyWriters.h) and the
// import share this rule; it is part of the party account's namespace.
//
//     const PartyAccount::Party lab{PartyAccount::Kind::Laboratory, labId};
//     db.run("Select * From Accounts Where " + PartyAccount::moneyCondition(lab.kind), PartyAccount::moneyParams(lab));
namespace PartyAccount {

// The value is the kind's `MainID`, except for the clinic, which stores 0 (its value is the kind
// code the cash book gives its rows in memory).
enum class Kind : int { Patient = 0, Laboratory = 10, Distributor = 20, Clinic = 50 };

struct Party
{
    Kind kind = Kind::Patient;
    qint64 id = 0;
};

// The value a money row of this kind stores in `MainID`.
int mainIdOf(Kind kind);
// The value a money row of this party stores in `PatID` (0 for the clinic).
qint64 patIdOf(const Party& party);
// The party a stored money row belongs to, from its `MainID` and `PatID`; none for a kind no
// screen writes.
std::optional<Party> partyOfRow(const QVariant& mainId, const QVariant& patId);

// The condition selecting the party's money rows: "PatID=:<idParam> And <kind>" (the clinic's: its
// kind alone). `qualifier` is put before the column names ("Accounts." in a join). Its parameters
// come from moneyParams().
QString moneyCondition(Kind kind, const QString& idParam = QStringLiteral("P1"), const QString& qualifier = {});
QVariantMap moneyParams(const Party& party, const QString& idParam = QStringLiteral("P1"));
// The kind alone (for aggregates over every party of a kind, and for joins): patients "(MainID=0 Or
// MainID Is Null) And Coalesce(PatID, 0)<>0", the clinic the same with "=0", "MainID=:<kindParam>"
// otherwise, with kindParams() for its parameter.
QString kindCondition(Kind kind, const QString& qualifier = {}, const QString& kindParam = QStringLiteral("PK"));
QVariantMap kindParams(Kind kind, const QString& kindParam = QStringLiteral("PK"));

} // namespace PartyAccount
