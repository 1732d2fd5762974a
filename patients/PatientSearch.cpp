#include "patients/PatientSearch.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"

namespace {
QList<PatientSearchField> makeFields()
{
    const auto f = [](const char* caption, const char* column, bool shown) {
        return PatientSearchField{QString::fromUtf8(caption), QString::fromLatin1(column), shown};
    };
    return {
        f("الرقم", "PatNo", true),
        f("الاسم", "FirstName", true),
        f("اسم الاب", "FatherName", true),
        f("الكنية", "LastName", true),
        f("اسم_الام", "MatherName", false),
        f("اسم_الجد", "GrandFather", false),
        f("نوع_المريض", "PatKind", false),
        f("د_المعالج", "TrDr", false),
        f("الفئة", "Sub2", false),
        f("ح_العائلة", "MainID", false),
        f("رقم_الملف", "EditNo", false),
        f("معالجته_منتهية", "EndEdit", false),
        f("الطبيب_المحول", "FirstDR", false),
        f("العنوان", "Address", true),
        f("آخرزيارة", "LastVisit", false),
        f("الزيارة_الاولى", "FirstVisit", false),
        f("ايميل", "Email", false),
        f("موبايل", "Fax", true),
        f("هاتف", "Phone", true),
        f("المدينة", "City", false),
        f("الجنسية", "Country", false),
        f("العمل", "Work", true),
        f("الجنس", "Sex", true),
        f("ملاحظات", "Notes", true),
        f("تاريخ_الميلاد", "BirthDay", false),
        f("معرف", "PatID", false),
    };
}

// Named in every Like, so that a backslash is an ordinary character on MariaDB too (its default
// escape) and a typed "!" stays a literal.
const QChar escapeChar = QLatin1Char('!');
} // namespace

const QList<PatientSearchField>& PatientSearch::fields()
{
    static const QList<PatientSearchField> table = makeFields();
    return table;
}

QStringList PatientSearch::comboItems()
{
    QStringList items;
    for (const PatientSearchField& field : fields())
        items << field.caption;
    return items;
}

int PatientSearch::itemOf(const QString& caption)
{
    const QList<PatientSearchField>& table = fields();
    for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).caption == caption)
            return i;
    }
    return -1;
}

QString PatientSearch::containsPattern(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == escapeChar)
            pattern += escapeChar;
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

std::optional<PatientSearch::Statement> PatientSearch::build(const QList<Condition>& conditions, bool server)
{
    Statement statement;
    QString where = QStringLiteral("PatID<>0");
    bool narrows = false; // some condition has a text to look for
    int n = 0;
    for (const Condition& condition : conditions) {
        if (condition.fieldText.isEmpty())
            continue;
        const int item = itemOf(condition.fieldText);
        if (item < 0)
            return std::nullopt;
        const QString& column = fields().at(item).column;
        if (condition.searchText.isEmpty()) {
            // Containing "" is having a value: said so, the engines compare nothing per row.
            where += QStringLiteral(" And ") + column + QStringLiteral(" Is Not Null");
            continue;
        }
        const QString param = QStringLiteral("S%1").arg(++n);
        where += QStringLiteral(" And ") + column + QStringLiteral(" Like :") + param + QStringLiteral(" Escape '!'");
        statement.params.insert(param, containsPattern(condition.searchText));
        narrows = true;
    }
    if (!narrows) {
        statement.sql = QStringLiteral("Select * From Patients Where ") + where;
        return statement;
    }
    // On a server the keys are found first and only the patients found are read whole: MariaDB then
    // compares the searched columns without unpacking every column of every row, which costs more
    // than the comparison itself on a large table. STRAIGHT_JOIN keeps that order (left to its
    // planner, it may read every patient whole first). SQLite reads only the columns it compares
    // anyway.
    if (!server) {
        statement.sql = QStringLiteral("Select * From Patients Where ") + where;
        return statement;
    }
    statement.sql = QStringLiteral("Select STRAIGHT_JOIN p.* From (Select PatID From Patients Where ") + where
        + QStringLiteral(") k Join Patients p On p.PatID=k.PatID");
    return statement;
}

bool PatientSearch::run(Dataset& patients, const QList<Condition>& conditions)
{
    const bool server = patients.connection() && !patients.connection()->isSQLite();
    const std::optional<Statement> statement = build(conditions, server);
    if (!statement)
        return false;
    patients.close();
    patients.setSql(statement->sql);
    patients.clearParams();
    for (auto it = statement->params.constBegin(); it != statement->params.constEnd(); ++it)
        patients.setParam(it.key(), it.value());
    patients.open();
    return true;
}
