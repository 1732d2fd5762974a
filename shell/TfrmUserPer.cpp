/*
 * Shows the users and the rights of the current user in two linked grids, and adds and deletes
 * users. The users dataset leads: a change of its current row runs followUsersGrid, which opens
 * the rights query again with that user's ID. Typed passwords and rights changes reach m_admin
 * through callbacks given to the two datasets. The database work of the handlers runs inside
 * guarded, which turns an exception into a message. After a delete, and on the close button,
 * m_rightsChanged tells the owner to read the rights again.
 */
#include <QCloseEvent>
#include "shell/TfrmUserPer.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "shell/UserPermissionDatasets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

namespace {

// Runs the action and shows an exception as a message over `parent`, because an exception must not
// escape from a handler into Qt's event loop. Steps finished before the throw are not undone here,
// and the rest of the action is skipped.
template <typename Action>
void guarded(QWidget* parent, Action&& action)
{
    try {
        action();
    } catch (const DbError& error) {
        Prompter::instance().error(parent, error.message());
    } catch (const std::exception& error) {
        Prompter::instance().error(parent, QString::fromUtf8(error.what()));
    }
}

// The password cell's editor hides what is typed.
class PasswordCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line edit has an echo mode, so another kind of editor is returned as the base
        // class made it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

} // namespace

// The connection is kept by reference and has to outlive the screen.
TfrmUserPer::TfrmUserPer(DbConnection& connection, QString mainIniPath, std::function<void()> rightsChanged,
                         QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_admin(connection)
    , m_initialPassword(std::move(mainIniPath))
    , m_rightsChanged(std::move(rightsChanged))
{
    setObjectName(QStringLiteral("frmUserPer"));
    setWindowTitle(QStringLiteral("Users Permissions"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing also deletes the widget, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    // The callback receives the user's ID and the typed text and passes both to
    // m_admin.setPassword, so the password is stored by that class and not by this screen.
    FDQueryUsers = new UsersDataset(
        &m_connection, [this](qint64 userId, const QString& typed) { m_admin.setPassword(userId, typed); }, this);
    // The callback answers, for one rights row, whether the change would lock out; the dataset
    // gets the rule from m_admin instead of holding it itself.
    FDQueryUser = new RightsDataset(
        &m_connection, [this](qint64 rowId) { return m_admin.rightsChangeLocksOut(rowId); }, this);

    FDQueryPer = new Dataset(&m_connection, QStringLiteral("FDQueryPer"), this);
    FDQueryPer->setSql(QStringLiteral("Select * From tblPer "));

    auto* layout = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;
    layout->addLayout(grids, 1);

    auto* usersBox = new QGroupBox(QStringLiteral("المستخدمين"), this);
    usersBox->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* usersLayout = new QVBoxLayout(usersBox);
    cxGrid1DBTableView1 = new DataGrid(usersBox);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    usersLayout->addWidget(cxGrid1DBTableView1);
    grids->addWidget(usersBox, 1);

    auto* rightsBox = new QGroupBox(QStringLiteral("السماحيات"), this);
    rightsBox->setObjectName(QStringLiteral("cxGroupBox2"));
    auto* rightsLayout = new QVBoxLayout(rightsBox);
    cxGrid2DBTableView1 = new DataGrid(rightsBox);
    cxGrid2DBTableView1->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    rightsLayout->addWidget(cxGrid2DBTableView1);
    grids->addWidget(rightsBox, 2);

    auto* buttons = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("مستخدم جديد"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("حذف مستخدم"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    Button1 = new QPushButton(QStringLiteral("إغلاق"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    layout->addLayout(buttons);

    connect(cxButton1, &QPushButton::clicked, this, &TfrmUserPer::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TfrmUserPer::cxButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmUserPer::Button1Click);

    buildUsersGrid();
    buildRightsGrid();
    // Connected after both grids are built. The slot runs a query, so it needs its own guard.
    connect(FDQueryUsers, &AbstractDataset::currentRowChanged, this,
            [this] { guarded(this, [this] { followUsersGrid(); }); });
}

TfrmUserPer::~TfrmUserPer() = default;

void TfrmUserPer::buildUsersGrid()
{
    cxGrid1DBTableView1->setDataset(FDQueryUsers);
    GridColumn name;
    name.field = QStringLiteral("UserName");
    name.caption = QStringLiteral("اسم المستخدم");
    name.width = 150;
    GridColumn password;
    password.field = UsersDataset::passwordField();
    password.caption = QStringLiteral("كلمة المرور");
    password.width = 120;
    cxGrid1DBTableView1->setColumns({name, password});
}

void TfrmUserPer::buildRightsGrid()
{
    cxGrid2DBTableView1->setDataset(FDQueryUser);
    // Builds one tick-box column; the five rights differ only in field and caption.
    const auto right = [](const char* field, const QString& caption) {
        GridColumn column;
        column.field = QString::fromLatin1(field);
        column.caption = caption;
        column.checkBox = true;
        column.width = 60;
        return column;
    };
    GridColumn formName;
    formName.field = QStringLiteral("FormName");
    formName.caption = QStringLiteral("اسم النافذة");
    formName.width = 200;
    GridColumn formId;
    formId.field = QStringLiteral("FormID");
    formId.caption = QStringLiteral("معرف");
    formId.readOnly = true;
    formId.width = 70;
    cxGrid2DBTableView1->setColumns({right("CanDelete", QStringLiteral("حذف")), right("CanPrint", QStringLiteral("طباعة")),
                                     right("CanEdit", QStringLiteral("تعديل")), right("CanAdd", QStringLiteral("اضافة")),
                                     right("CanView", QStringLiteral("عرض")), formName, formId});
    // Walking past the last rights row appends a row for the current user.
    connect(cxGrid2DBTableView1, &DataGrid::walkedPastEnd, this, &TfrmUserPer::appendRightsRow);
}

void TfrmUserPer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also arrive when a window is restored or its tab is chosen again, and the first
    // load must not be repeated then.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmUserPer::FormShow()
{
    guarded(this, [this] {
        FDQueryPer->open();
        if (!FDQueryUsers->isOpen())
            FDQueryUsers->open();
        // Looked up after the dataset has been opened. A negative index means there is no such
        // field, and the column keeps its normal editor.
        const int passwordColumn = FDQueryUsers->fieldIndex(UsersDataset::passwordField());
        if (passwordColumn >= 0)
            cxGrid1DBTableView1->setItemDelegateForColumn(passwordColumn, new PasswordCellDelegate(cxGrid1DBTableView1));
        // Called directly, so the rights grid is filled even if opening the users announced no row
        // change.
        followUsersGrid();
    });
}

void TfrmUserPer::followUsersGrid()
{
    // The rights grid shows the users grid's current user.
    if (FDQueryUsers->isEmpty()) {
        // Without a user the rights are closed, so rows of an earlier user do not stay on the
        // screen, and appendRightsRow then adds nothing.
        FDQueryUser->close();
        return;
    }
    // The parameter has to be set before the query runs: for the user with ID 7 the rights are
    // read with :ID = 7.
    FDQueryUser->setParam(QStringLiteral("ID"), FDQueryUsers->value(QStringLiteral("ID")));
    FDQueryUser->open();
}

void TfrmUserPer::cxButton1Click()
{
    guarded(this, [this] {
        // The hash for the first password is obtained before anything is written, so an empty
        // result leaves the table as it was.
        const QString hash = m_initialPassword.hashForNewUser(this);
        if (hash.isEmpty())
            return;
        const qint64 id = m_admin.addUser(hash);
        // The new row is known to the grid only after the re-read; then it is made current by its
        // ID, or the last row is taken if the ID is not found.
        FDQueryUsers->refresh();
        if (!FDQueryUsers->locate(QStringLiteral("ID"), id))
            FDQueryUsers->last();
        followUsersGrid();
    });
}

void TfrmUserPer::cxButton2Click()
{
    guarded(this, [this] {
        // With one user left, or no current row, the button does nothing.
        if (FDQueryUsers->recordCount() <= 1 || FDQueryUsers->currentRow() < 0)
            return;
        // The ID is taken before the question, so the answer applies to this user even if the
        // current row changes meanwhile.
        const qint64 id = FDQueryUsers->asInt(QStringLiteral("ID"));
        // Checked before the question, so the user is not asked to confirm a delete that will be
        // refused.
        const UserAdministration::DeleteCheck check = m_admin.checkDelete(id);
        if (check == UserAdministration::DeleteCheck::OnlyUser)
            return;
        if (check == UserAdministration::DeleteCheck::LastAdministrator) {
            Prompter::instance().warning(this, UserAdministration::lastAdministratorMessage(),
                                         QStringLiteral("Delete User"));
            return;
        }
        if (Prompter::instance().confirmDestructive(this, QStringLiteral("Are You Sure To Delete This User"),
                                          QStringLiteral("Delete User"))
            != Prompter::Answer::Yes)
            return;
        // The delete returns a check result of its own, and a refusal for the last administrator
        // is shown here as well.
        const UserAdministration::DeleteCheck done = m_admin.deleteUser(id);
        if (done == UserAdministration::DeleteCheck::LastAdministrator)
            Prompter::instance().warning(this, UserAdministration::lastAdministratorMessage(),
                                         QStringLiteral("Delete User"));
        // Read again after a refusal too, so both grids show what the database holds.
        FDQueryUsers->refresh();
        followUsersGrid();
        rereadRights();
    });
}

// Writes the cell being typed in, in either grid, to its row. Both ways of closing use it, and a
// grid with no open editor is passed over.
void TfrmUserPer::commitOpenCells()
{
    for (DataGrid* grid : {cxGrid1DBTableView1, cxGrid2DBTableView1})
        if (grid->isEditing())
            grid->commitEditor();
}

void TfrmUserPer::closeEvent(QCloseEvent* event)
{
    commitOpenCells();
    QWidget::closeEvent(event);
}

void TfrmUserPer::Button1Click()
{
    commitOpenCells(); // before the lists are re-read
    guarded(this, [this] {
        FDQueryUsers->refresh();
        rereadRights();
    });
    // Stands outside the guard, so the screen closes even when the re-read failed and its message
    // was shown.
    close();
}

void TfrmUserPer::rereadRights()
{
    // Calling an empty std::function throws, so a screen made without the callback skips this
    // step.
    if (m_rightsChanged)
        m_rightsChanged();
}

void TfrmUserPer::appendRightsRow()
{
    // A new row needs a current user to belong to and an open rights list to go into.
    if (FDQueryUsers->currentRow() < 0 || !FDQueryUser->isOpen())
        return;
    guarded(this, [this] {
        const QVariant userId = FDQueryUsers->value(QStringLiteral("ID"));
        FDQueryUser->append();
        // The grid has no UserID column, so the link is set here. For user 7 the row gets UserID
        // 7, which is what the rights query selects by.
        FDQueryUser->setValue(QStringLiteral("UserID"), userId);
    });
}
