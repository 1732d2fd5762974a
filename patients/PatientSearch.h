#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Dataset;

// One column the patient search can look in: its caption in the field combos and the search grid.
struct PatientSearchField
{
    QString caption;
    QString column; // a column of Patients; the only source of column names in the statement
    bool shown = false; // shown in the search grid by default
};

// The patient search: up to four (field, text) rows, each keeping the patients whose column
// contains the text, ANDed. Typed text reaches the database only as a parameter; "%" and "_" in it
// are the LIKE wildcards (any run of characters, any one character), every other character
// (quotes, "!", a backslash) matches itself. Latin letters match without their case.
class PatientSearch
{
public:
    // Field combo items 0..25, in item order (the grid shows them in the opposite order).
    static const QList<PatientSearchField>& fields();
    static QStringList comboItems();
    // The item whose caption is `caption` exactly, or -1.
    static int itemOf(const QString& caption);

    struct Condition
    {
        QString fieldText;  // the field combo's text; empty switches the row off
        QString searchText; // the text box
    };
    struct Statement
    {
        QString sql;
        QVariantMap params;
    };

    // The statement for these rows, or nothing when a field combo holds a text that is none of
    // its items (the search then does nothing).
    // `server`: the statement is for a MariaDB server (whose planner is told the join order).
    static std::optional<Statement> build(const QList<Condition>& conditions, bool server = false);
    // "%" + text + "%" for "... Like :P Escape '!'": the wildcards typed stay wildcards, a typed
    // "!" is escaped.
    static QString containsPattern(const QString& text);

    // Re-opens `patients` on the statement; its first row becomes current. False when nothing
    // was done (see build). Throws DbError (the dataset is then left as the error found it).
    static bool run(Dataset& patients, const QList<Condition>& conditions);
};
