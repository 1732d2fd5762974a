/*
 * Reads the embedded SQL files and cuts them into single statements for SchemaInstaller. Only the
 * schema passes through SchemaDialect, since the reference data has the same text on both engines.
 * A failure gives up the whole list, so callers do not receive half a script.
 */
#include "tools/setup/DatabaseScripts.h"

#include "tools/setup/SqlScript.h"

#include <QDir>
#include <QFile>

namespace {

const QString resourceRoot = QStringLiteral(":/cuspwell/db");

bool readText(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the embedded file %1").arg(path);
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

QStringList DatabaseScripts::schemaStatements(SqlEngine engine, QString* error)
{
    QString source;
    if (!readText(resourceRoot + QStringLiteral("/schema.sql"), &source, error))
        return {};
    QStringList result;
    for (const QString& statement : SqlScript::statements(source)) {
        const QString translated = SchemaDialect::translate(statement, engine, error);
        if (translated.isEmpty())
            return {};
        result << translated;
    }
    return result;
}

QStringList DatabaseScripts::referenceFiles()
{
    // Sorted as text, not by number: "10_a.sql" would run before "2_a.sql".
    QStringList names = QDir(resourceRoot + QStringLiteral("/reference"))
                            .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    return names;
}

// Without reference files the list is empty and `error` stays untouched, so a caller has to look
// at the error text, not at emptiness, to detect a failure.
QStringList DatabaseScripts::referenceStatements(QString* error)
{
    QStringList result;
    for (const QString& name : referenceFiles()) {
        QString text;
        if (!readText(resourceRoot + QStringLiteral("/reference/") + name, &text, error))
            return {};
        result << SqlScript::statements(text);
    }
    return result;
}
