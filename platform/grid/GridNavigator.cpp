/*
 * Builds a row of tool buttons and turns each press, or the grid's Delete and Insert keys, into an
 * action on the grid's dataset. Both ways in meet in trigger(), which runs the screen's handler if
 * there is one and the built-in action otherwise, then works out again which buttons are enabled.
 * Two separate masks steer the buttons: one for what is shown, one for what is forbidden.
 */
#include "platform/grid/GridNavigator.h"

#include "platform/db/DbConnection.h" // Dataset.h keeps a QPointer to it
#include "platform/db/Dataset.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <exception>

namespace {

// One table row per button. The constructor walks the table, so its order is the order in the
// layout; the texts are read as UTF-8.
struct ButtonText
{
    GridNavigator::Button button;
    const char* objectName;
    const char* glyph;
    const char* hint;
};

// The application reads right to left: "first" points right.
const ButtonText kButtons[] = {
    {GridNavigator::First, "NavFirst", "\u23ED", "الأول"},
    {GridNavigator::Prior, "NavPrior", "\u25B6", "السابق"},
    {GridNavigator::Next, "NavNext", "\u25C0", "التالي"},
    {GridNavigator::Last, "NavLast", "\u23EE", "الأخير"},
    {GridNavigator::Insert, "NavInsert", "+", "إضافة"},
    {GridNavigator::Delete, "NavDelete", "\u2212", "حذف"},
    {GridNavigator::Edit, "NavEdit", "\u270E", "تعديل"},
    {GridNavigator::Post, "NavPost", "\u2714", "حفظ"},
    {GridNavigator::Cancel, "NavCancel", "\u2716", "إلغاء"},
    {GridNavigator::Refresh, "NavRefresh", "\u21BB", "تحديث"},
    {GridNavigator::Filter, "NavFilter", "\u25BD", "تصفية"},
};

} // namespace

GridNavigator::GridNavigator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GridNavigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonText& text : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(text.objectName));
        button->setText(QString::fromUtf8(text.glyph));
        button->setToolTip(QString::fromUtf8(text.hint));
        button->setAutoRaise(true);
        // Copied so that the lambda, which outlives this loop, holds its own value.
        const Button which = text.button;
        connect(button, &QToolButton::clicked, this, [this, which] { trigger(which); });
        layout->addWidget(button);
        m_buttons.insert(which, button);
    }
    layout->addStretch();
    // Applies the starting mask, so just the four move buttons show until the screen calls
    // setButtons().
    setButtons(m_shown);
}

void GridNavigator::setGrid(DataGrid* grid)
{
    if (m_grid) {
        disconnect(m_grid, nullptr, this, nullptr);
        m_grid->setRowKeyHandler(DataGrid::RowKey::Delete, {});
        m_grid->setRowKeyHandler(DataGrid::RowKey::Insert, {});
    }
    m_grid = grid;
    if (grid) {
        connect(grid, &DataGrid::currentRowChanged, this, &GridNavigator::updateButtons);
        // The grid's keys are this navigator's buttons, and nothing else's.
        const QPointer<GridNavigator> self(this);
        // The grid holds this function and may outlive the navigator, hence the guarded pointer. A
        // hidden button's key does nothing.
        grid->setRowKeyHandler(DataGrid::RowKey::Delete, [self] {
            if (self && self->m_shown.testFlag(Delete))
                self->trigger(Delete);
        });
        grid->setRowKeyHandler(DataGrid::RowKey::Insert, [self] {
            if (self && self->m_shown.testFlag(Insert))
                self->trigger(Insert);
        });
        // Only the model the grid has at this moment is connected, so the grid needs its model
        // before this call.
        if (grid->model()) {
            connect(grid->model(), &QAbstractItemModel::modelReset, this, &GridNavigator::updateButtons);
            connect(grid->model(), &QAbstractItemModel::rowsInserted, this, &GridNavigator::updateButtons);
            connect(grid->model(), &QAbstractItemModel::rowsRemoved, this, &GridNavigator::updateButtons);
        }
    }
    updateButtons();
}

void GridNavigator::setButtons(Buttons buttons)
{
    m_shown = buttons;
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        it.value()->setVisible(buttons.testFlag(Button(it.key())));
    updateButtons();
}

QToolButton* GridNavigator::button(Button which) const
{
    return m_buttons.value(which, nullptr);
}

void GridNavigator::setButtonAllowed(Button which, bool allowed)
{
    // Kept apart from the shown mask: a forbidden button stays visible but disabled, and a later
    // setButtons() does not allow it again.
    m_forbidden.setFlag(which, !allowed);
    updateButtons();
}

void GridNavigator::setHandler(Button which, std::function<void()> handler)
{
    // An empty function is removed rather than stored, because trigger() would find it and calling
    // it would throw.
    if (handler)
        m_handlers.insert(which, std::move(handler));
    else
        m_handlers.remove(which);
}

void GridNavigator::setDeleteQuestion(const QString& text, const QString& title)
{
    m_deleteQuestion = text;
    m_deleteTitle = title;
}

// Enables buttons from the row position. With 3 rows and row 0, First and Prior are off while Next
// and Last are on (0 < 2); on row 2 it is the reverse. Without a dataset the row is -1 and
// everything is off. Buttons outside the cases need only a dataset and permission.
void GridNavigator::updateButtons()
{
    AbstractDataset* dataset = m_grid ? m_grid->dataset() : nullptr;
    const int rows = dataset ? dataset->recordCount() : 0;
    const int row = dataset ? dataset->currentRow() : -1;
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        const Button which = Button(it.key());
        bool enabled = dataset != nullptr && !m_forbidden.testFlag(which);
        switch (which) {
        case First:
        case Prior:
            enabled = enabled && row > 0;
            break;
        case Next:
        case Last:
            enabled = enabled && row >= 0 && row < rows - 1;
            break;
        case Delete:
        case Edit:
            enabled = enabled && row >= 0;
            break;
        default:
            break;
        }
        it.value()->setEnabled(enabled);
    }
}

void GridNavigator::trigger(Button which)
{
    // Tested here as well as in updateButtons(), since the keys and direct calls do not pass
    // through the disabled button.
    if (m_forbidden.testFlag(which))
        return;
    // Dataset errors arrive as exceptions and are stopped here, because they must not travel
    // through Qt's event loop. The lines after the catch run in either case, so triggered() also
    // follows a failed action or a declined delete and is no proof of success.
    try {
        if (const auto handler = m_handlers.constFind(which); handler != m_handlers.constEnd())
            (*handler)();
        else
            runBuiltIn(which);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, QString::fromUtf8(e.what()));
    }
    updateButtons();
    emit triggered(which);
}

void GridNavigator::runBuiltIn(Button which)
{
    if (!m_grid || !m_grid->dataset())
        return;
    AbstractDataset* dataset = m_grid->dataset();
    // At most the matching cast is used below, live first. A dataset that is neither kind can
    // still be moved through, but not inserted into or deleted from.
    auto* live = qobject_cast<Dataset*>(dataset);
    auto* memory = qobject_cast<MemTable*>(dataset);
    switch (which) {
    case First:
        // The open editor is committed before the dataset moves, so that its text goes to the row
        // it was typed in.
        m_grid->commitEditor();
        dataset->first();
        break;
    case Prior:
        m_grid->commitEditor();
        dataset->prior();
        break;
    case Next:
        m_grid->commitEditor();
        dataset->next();
        break;
    case Last:
        m_grid->commitEditor();
        dataset->last();
        break;
    case Insert:
        m_grid->commitEditor();
        if (live)
            live->append();
        else if (memory)
            memory->appendRow();
        m_grid->setFocus();
        break;
    case Delete: {
        // The row is checked before asking, so an empty dataset raises no question. The editor is
        // cancelled only after a Yes, which leaves typing untouched when the user declines, and
        // before the row goes, so nothing is written to a row about to be deleted.
        if (dataset->currentRow() < 0)
            return;
        if (!m_deleteQuestion.isEmpty()
            && Prompter::instance().confirmDestructive(this, m_deleteQuestion, m_deleteTitle) != Prompter::Answer::Yes)
            return;
        m_grid->cancelEditor();
        if (live)
            live->deleteCurrent();
        else if (memory)
            memory->removeRow(memory->currentRow());
        break;
    }
    case Edit:
        m_grid->setFocus();
        m_grid->edit(m_grid->currentIndex());
        break;
    case Post:
        // Committing comes first so that post() includes the cell still being edited. For a
        // MemTable the commit is the whole action.
        m_grid->commitEditor();
        if (live)
            live->post();
        break;
    case Cancel:
        m_grid->cancelEditor();
        if (live)
            live->cancel();
        break;
    case Refresh:
        m_grid->commitEditor();
        if (live)
            live->refresh();
        break;
    // Filter ends here: it has no built-in action.
    default:
        break;
    }
}
