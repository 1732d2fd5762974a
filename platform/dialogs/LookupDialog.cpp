/*
 * Lets the user pick a row by moving the dataset's own current row, so the choice needs no
 * separate result. The list and the search box both end in setCurrentRow(), and showCurrentRow()
 * brings the list into step with the dataset. Callers reach the dialog through Lookup::instance(),
 * which gives a replacement held in a file-wide pointer precedence over the dialog.
 */
#include "platform/dialogs/LookupDialog.h"

#include "platform/db/AbstractDataset.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Not owned; while it is null, defaultLookup() answers.
Lookup* g_lookup = nullptr;

DialogLookup& defaultLookup()
{
    static DialogLookup lookup;
    return lookup;
}
} // namespace

Lookup& Lookup::instance()
{
    return g_lookup ? *g_lookup : defaultLookup();
}

void Lookup::setInstance(Lookup* lookup)
{
    g_lookup = lookup;
}

// Holds `rows` by reference, so the dataset must outlive the dialog; the request is copied.
LookupDialog::LookupDialog(AbstractDataset& rows, const LookupRequest& request, QWidget* parent)
    : QDialog(parent), m_rows(rows), m_request(request)
{
    setObjectName(QStringLiteral("LookupDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(request.caption);

    auto* prompt = new QLabel(request.prompt, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(prompt);
    searchRow->addWidget(m_search, 1);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("lstRows"));
    m_list->setModel(&rows);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    if (!request.shownFields.isEmpty()) {
        for (int c = 0; c < rows.fieldCount(); ++c) {
            const QString field = rows.fieldNames().at(c);
            m_list->setColumnHidden(c, !request.shownFields.contains(field, Qt::CaseInsensitive));
        }
    }

    auto* buttons = new QDialogButtonBox(this);
    // The role, not the caption, decides whether a button accepts or rejects, so a request may
    // word both freely.
    QPushButton* ok = buttons->addButton(request.okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    buttons->addButton(request.cancelText, QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(520, 380);

    // textEdited comes from the user's typing and not from setText(), so filling the box in code
    // locates nothing.
    connect(m_search, &QLineEdit::textEdited, this, &LookupDialog::locate);
    // Must follow setModel(), which gives the view a new selection model. The row test stops an
    // echo: once locate() has set row 5, the list moving to row 5 does not set it again.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_rows.currentRow())
                    m_rows.setCurrentRow(current.row());
            });
    connect(m_list, &QTableView::doubleClicked, this, &QDialog::accept);
    // Comes after the columns are hidden, because it asks whether the search column is visible.
    showCurrentRow();
    m_search->setFocus();
}

void LookupDialog::locate(const QString& text)
{
    if (text.isEmpty() || m_request.searchField.isEmpty() || !m_rows.hasField(m_request.searchField))
        return;
    // The list was chosen by any part of the name, so the box finds any part too; a name that
    // starts with the text comes first.
    int found = -1;
    // One pass serves both rules: the first row containing the text is remembered, and the first
    // one starting with it replaces it and ends the loop. For "al", "Salem" in row 0 gives found =
    // 0, then "Ali" in row 1 gives found = 1.
    for (int row = 0; row < m_rows.recordCount(); ++row) {
        const QString name = m_rows.value(row, m_request.searchField).toString();
        if (name.startsWith(text, Qt::CaseInsensitive)) {
            found = row;
            break;
        }
        if (found < 0 && name.contains(text, Qt::CaseInsensitive))
            found = row;
    }
    if (found < 0)
        return;
    m_rows.setCurrentRow(found);
    showCurrentRow();
}

void LookupDialog::showCurrentRow()
{
    const int row = m_rows.currentRow();
    if (row < 0)
        return;
    // An unknown or hidden search field cannot take the list's cursor, so column 0 stands in.
    int column = m_rows.fieldIndex(m_request.searchField);
    if (column < 0 || m_list->isColumnHidden(column))
        column = 0;
    const QModelIndex index = m_rows.index(row, column);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

// OK with no current row counts as no choice. Cancel does not move the dataset back, so a caller
// must go by the result and not by the current row.
bool DialogLookup::choose(QWidget* parent, AbstractDataset& rows, const LookupRequest& request)
{
    LookupDialog dialog(rows, request, parent);
    return dialog.exec() == QDialog::Accepted && rows.currentRow() >= 0;
}

// The previous lookup is read before this one replaces it. Nested instances must go in reverse
// order of creation, or the wrong one is put back.
ScriptedLookup::ScriptedLookup()
    : m_previous(g_lookup)
{
    Lookup::setInstance(this);
}

ScriptedLookup::~ScriptedLookup()
{
    Lookup::setInstance(m_previous);
}

bool ScriptedLookup::choose(QWidget*, AbstractDataset& rows, const LookupRequest& request)
{
    m_offered.append({request, rows.recordCount()});
    // A queued cancel and an empty queue both give -1. A pick past the end, such as 3 with 3 rows,
    // is used up but also refused, leaving the current row alone.
    const int pick = m_picks.isEmpty() ? -1 : m_picks.takeFirst();
    if (pick < 0 || pick >= rows.recordCount())
        return false;
    rows.setCurrentRow(pick);
    return true;
}
