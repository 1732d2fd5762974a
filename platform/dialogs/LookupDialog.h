#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class AbstractDataset;
class QLineEdit;
class QTableView;

// What a lookup shows: the window's texts and the field the search box locates on.
struct LookupRequest
{
    QString caption;          // window title
    QString searchField;      // the field located as the user types
    QStringList shownFields;  // the columns shown, in order; empty shows every field
    QString prompt = QStringLiteral("بحث");
    QString okText = QStringLiteral("موافق");
    QString cancelText = QStringLiteral("الغاء");
};

// Lets the user choose one row of a dataset. On OK the chosen row is the dataset's current row
// and choose() returns true; on Cancel it returns false and the caller takes nothing. Screens
// call Lookup::instance(), so tests can install a ScriptedLookup that picks rows without a person.
class Lookup
{
public:
    virtual ~Lookup() = default;
    virtual bool choose(QWidget* parent, AbstractDataset& rows, const LookupRequest& request) = 0;

    // The lookup in use: a DialogLookup unless a test has installed another.
    static Lookup& instance();
    // Installs `lookup` (not owned) as the one in use; nullptr restores the default.
    static void setInstance(Lookup* lookup);
};

// The dialog itself: a list over the dataset, a search box that locates as the user types (a row
// whose search field contains the text, letter case aside, one that starts with it first), OK and
// Cancel. Moving in the list moves the dataset's current row.
class LookupDialog final : public QDialog
{
    Q_OBJECT
public:
    LookupDialog(AbstractDataset& rows, const LookupRequest& request, QWidget* parent = nullptr);

    QLineEdit* searchBox() const { return m_search; }
    QTableView* list() const { return m_list; }

private:
    void locate(const QString& text);
    void showCurrentRow();

    AbstractDataset& m_rows;
    LookupRequest m_request;
    QLineEdit* m_search = nullptr;
    QTableView* m_list = nullptr;
};

// The lookup of the real program: runs a LookupDialog modally.
class DialogLookup final : public Lookup
{
public:
    bool choose(QWidget* parent, AbstractDataset& rows, const LookupRequest& request) override;
};

// A lookup for tests: each call takes the next queued pick (a row of the dataset, or Cancel) and
// records the request and how many rows were offered. With an empty queue it cancels.
// Installs itself on construction, restores the previous lookup on destruction.
class ScriptedLookup final : public Lookup
{
public:
    struct Offered
    {
        LookupRequest request;
        int rowCount = 0;
    };

    ScriptedLookup();
    ~ScriptedLookup() override;
    ScriptedLookup(const ScriptedLookup&) = delete;
    ScriptedLookup& operator=(const ScriptedLookup&) = delete;

    // Picks the visible row `row` (0-based) at the next call.
    void queuePick(int row) { m_picks.append(row); }
    // Cancels the next call.
    void queueCancel() { m_picks.append(-1); }

    const QList<Offered>& offered() const { return m_offered; }
    void clear() { m_offered.clear(); }

    bool choose(QWidget* parent, AbstractDataset& rows, const LookupRequest& request) override;

private:
    QList<int> m_picks;
    QList<Offered> m_offered;
    Lookup* m_previous = nullptr;
};
