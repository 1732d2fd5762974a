#include "tools/setup/SchemaDialect.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QHash<QString, QString>& wordsFor(SqlEngine engine)
{
    static const QHash<QString, QString> sqlite = {
        {QStringLiteral("KEY"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
        {QStringLiteral("DATETIME"), QStringLiteral("TEXT")},
        {QStringLiteral("FLAG"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("BOOL"), QStringLiteral("INTEGER")},
        // SQLite's default collation (BINARY) compares exactly; the other text columns are
        // given NOCASE (see caseBlindTextColumns).
        {QStringLiteral("EXACT"), QString()},
        {QStringLiteral("MEMO"), QStringLiteral("TEXT")},
        {QStringLiteral("TABLE"), QString()},
        {QStringLiteral("VIEW"), QString()},
    };
    // Text columns: Latin letters without case, every other character (Arabic included, with its
    // vowel marks) exactly, trailing blanks counted, as SQLite's NOCASE does; utf8mb4_general_ci
    // and the PAD SPACE collations would ignore trailing blanks in '=', utf8mb4_unicode_ci also
    // Arabic vowel marks. {EXACT} columns compare byte for byte.
    static const QHash<QString, QString> mysql = {
        {QStringLiteral("KEY"), QStringLiteral("INT NOT NULL AUTO_INCREMENT PRIMARY KEY")},
        {QStringLiteral("DATETIME"), QStringLiteral("DATETIME")},
        {QStringLiteral("FLAG"), QStringLiteral("TINYINT(1) NOT NULL DEFAULT 0")},
        {QStringLiteral("BOOL"), QStringLiteral("TINYINT(1)")},
        {QStringLiteral("EXACT"), QStringLiteral("CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin")},
        // A memo of the older edition holds far more than TEXT's 64 KB.
        {QStringLiteral("MEMO"), QStringLiteral("LONGTEXT")},
        {QStringLiteral("TABLE"),
         QStringLiteral("ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_nopad_ci")},
        {QStringLiteral("VIEW"), QStringLiteral("SQL SECURITY INVOKER")},
    };
    return engine == SqlEngine::SQLite ? sqlite : mysql;
}

// SQLite has no table-wide collation: every VARCHAR, TEXT and {MEMO} column of a table definition
// that is not {EXACT} gets NOCASE, so that '=', GROUP BY and ORDER BY ignore the case of Latin letters as
// its LIKE already does, and as the MariaDB tables' collation does.
QString caseBlindTextColumns(const QString& source)
{
    static const QRegularExpression column(QStringLiteral(
        "^(\\s+[A-Za-z_][A-Za-z0-9_]*\\s+(?:VARCHAR\\(\\d+\\)|TEXT|\\{MEMO\\}))(?![A-Za-z0-9_(])(?!\\s*\\{EXACT\\})"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QString result = source;
    result.replace(column, QStringLiteral("\\1 COLLATE NOCASE"));
    return result;
}

} // namespace

QString SchemaDialect::translate(const QString& original, SqlEngine engine, QString* error)
{
    static const QRegularExpression word(QStringLiteral("\\{([A-Z]+)\\}"));
    const QHash<QString, QString>& words = wordsFor(engine);
    const QString source = engine == SqlEngine::SQLite ? caseBlindTextColumns(original) : original;
    QString result;
    result.reserve(source.size());
    qsizetype done = 0;
    for (auto it = word.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto found = words.constFind(match.captured(1));
        if (found == words.constEnd()) {
            if (error)
                *error = QStringLiteral("unknown schema word %1").arg(match.captured(0));
            return {};
        }
        result += QStringView(source).mid(done, match.capturedStart() - done);
        result += *found;
        done = match.capturedEnd();
    }
    result += QStringView(source).mid(done);
    return result;
}

bool SchemaDialect::engineOfDriver(const QString& qtDriverName, SqlEngine* engine)
{
    if (qtDriverName == QLatin1String("QSQLITE")) {
        *engine = SqlEngine::SQLite;
        return true;
    }
    if (qtDriverName == QLatin1String("QMYSQL") || qtDriverName == QLatin1String("QMARIADB")) {
        *engine = SqlEngine::MySql;
        return true;
    }
    return false;
}
