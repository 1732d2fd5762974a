/*
 * Translates between a Party and the MainID and PatID of its rows, and builds the SQL conditions
 * that select those rows. Conditions and parameters come from separate functions that work in
 * pairs, moneyCondition() with moneyParams() and kindCondition() with kindParams(). Both halves of
 * a pair need the same kind and parameter name, or the placeholders do not match the values.
 */
#include "data/MoneyParty.h"

namespace PartyAccount {

int mainIdOf(Kind kind)
{
    return kind == Kind::Clinic ? 0 : static_cast<int>(kind);
}

qint64 patIdOf(const Party& party)
{
    return party.kind == Kind::Clinic ? 0 : party.id;
}

std::optional<Party> partyOfRow(const QVariant& mainId, const QVariant& patId)
{
    const qint64 id = patId.isNull() ? 0 : patId.toLongLong();
    const int kind = mainId.isNull() ? 0 : mainId.toInt();
    switch (kind) {
    case 0:
        // Kind 0 is shared, so the id decides: MainID 0 with PatID 34 is patient 34, and two nulls
        // are the clinic.
        return id == 0 ? Party{Kind::Clinic, 0} : Party{Kind::Patient, id};
    case 10:
        return Party{Kind::Laboratory, id};
    case 20:
        return Party{Kind::Distributor, id};
    default:
        return std::nullopt;
    }
}

QString kindCondition(Kind kind, const QString& qualifier, const QString& kindParam)
{
    // Rows written before the kind was stored carry no MainID; the cash book's own rows carry the
    // patients' kind and no party.
    if (kind == Kind::Patient)
        return QStringLiteral("(%1MainID=0 Or %1MainID Is Null) And Coalesce(%1PatID, 0)<>0").arg(qualifier);
    if (kind == Kind::Clinic)
        return QStringLiteral("(%1MainID=0 Or %1MainID Is Null) And Coalesce(%1PatID, 0)=0").arg(qualifier);
    return QStringLiteral("%1MainID=:%2").arg(qualifier, kindParam);
}

QVariantMap kindParams(Kind kind, const QString& kindParam)
{
    if (kind == Kind::Patient || kind == Kind::Clinic)
        return {};
    return {{kindParam, mainIdOf(kind)}};
}

QString moneyCondition(Kind kind, const QString& idParam, const QString& qualifier)
{
    // The suffix keeps the two placeholders apart, :P1 for the id and :P1Kind for the kind.
    // moneyParams() derives the same name.
    const QString kindTest = kindCondition(kind, qualifier, idParam + QStringLiteral("Kind"));
    if (kind == Kind::Clinic) // one party: the clinic
        return QStringLiteral(" %1 ").arg(kindTest);
    return QStringLiteral(" %1PatID=:%2 And %3 ").arg(qualifier, idParam, kindTest);
}

QVariantMap moneyParams(const Party& party, const QString& idParam)
{
    QVariantMap params = kindParams(party.kind, idParam + QStringLiteral("Kind"));
    params.insert(idParam, party.id);
    return params;
}

} // namespace PartyAccount
