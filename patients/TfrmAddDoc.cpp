/*
 * Builds a window where document entries are browsed in a tree, edited in boxes and given attached
 * files. The hidden txtID box holds the id of the shown entry: a change of the tree's current item
 * writes it there, and ReadRec then loads the boxes and the file list through m_library. Saving
 * goes the other way: WriteRec collects the boxes, inserts or updates according to m_newEntry,
 * then rebuilds the tree and selects the stored entry. m_building mutes the tree's signal during a
 * rebuild, and m_parents is the separate row set from which a parent is looked up.
 */
#include "patients/TfrmAddDoc.h"

#include "patients/PatientsLog.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/Prompter.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <QDir>
#include <QHash>

namespace {
QString orphanHint()
{
    return QStringLiteral("الرئيسي غير موجود: اختر له رئيسياً وأحفظ التعديل");
}
} // namespace

// Creates the widgets and the connections first and loads the data last, because the first
// selection fills the boxes through the tree's currentItemChanged connection.
TfrmAddDoc::TfrmAddDoc(DbConnection& connection, const QString& programFolder, QWidget* parent)
    : QWidget(parent)
    , m_library(connection, programFolder)
{
    setObjectName(QStringLiteral("frmAddDoc"));
    setWindowTitle(QStringLiteral("دليل المستندات"));
    // Closing the window destroys it, so it has to be created with new, and no pointer to it may
    // be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);

    const auto box = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };

    // The tree side: search, collapse/expand, the tree and its navigator.
    auto* treeSide = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    txtSrch = box("txtSrch");
    searchRow->addWidget(new QLabel(QStringLiteral("بحث"), this));
    searchRow->addWidget(txtSrch, 1);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("−"));
    BitBtn1->setToolTip(QStringLiteral("طي الكل"));
    BitBtn2 = new QToolButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("+"));
    BitBtn2->setToolTip(QStringLiteral("توسيع الكل"));
    searchRow->addWidget(BitBtn1);
    searchRow->addWidget(BitBtn2);
    treeSide->addLayout(searchRow);

    cxDBTreeList1 = new QTreeWidget(this);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setHeaderHidden(true);
    cxDBTreeList1->setColumnCount(1);
    treeSide->addWidget(cxDBTreeList1, 1);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    // Steps of 2 or -2 jump to an end of the tree and steps of 1 or -1 go to a neighbour;
    // navigate() decodes them.
    const struct
    {
        const char* name;
        const char* text;
        const char* hint;
        int step;
    } moves[] = {{"NavFirst", "⏮", "الأول", -2},
                 {"NavPrior", "◀", "السابق", -1},
                 {"NavNext", "▶", "التالي", 1},
                 {"NavLast", "⏭", "الأخير", 2}};
    for (const auto& move : moves) {
        auto* b = new QToolButton(DBNavigator1);
        b->setObjectName(QString::fromLatin1(move.name));
        b->setText(QString::fromUtf8(move.text));
        b->setToolTip(QString::fromUtf8(move.hint));
        // Copied out of the loop's element because the lambda outlives the local table.
        const int step = move.step;
        connect(b, &QToolButton::clicked, this, [this, step] { navigate(step); });
        nav->addWidget(b);
    }
    nav->addStretch();
    treeSide->addWidget(DBNavigator1);

    // The entry side: the boxes and the attachments.
    auto* grid = new QGridLayout;
    txtpr_id = box("txtpr_id");
    txtpr_name = box("txtpr_name");
    txtpr_parent = box("txtpr_parent");
    cmbpr_parent = box("cmbpr_parent");
    txtCoName = box("txtCoName");
    txtAddress = box("txtAddress");
    txtPhone = box("txtPhone");
    txtMobile = box("txtMobile");
    txtEmail = box("txtEmail");
    txtWork = box("txtWork");
    txtCatogary = box("txtCatogary");
    // Codes, telephone numbers and e-mail addresses read left to right ("-1", not "1-").
    for (QLineEdit* latin : {txtpr_id, txtpr_parent, txtPhone, txtMobile, txtEmail}) {
        latin->setLayoutDirection(Qt::LeftToRight);
        latin->setAlignment(Qt::AlignRight);
    }
    int row = 0;
    const auto addRow = [&](const QString& caption, QLineEdit* edit) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };
    addRow(QStringLiteral("الرمز"), txtpr_id);
    addRow(QStringLiteral("الاسم"), txtpr_name);
    addRow(QStringLiteral("رمز الرئيسي"), txtpr_parent);
    addRow(QStringLiteral("الاسم"), cmbpr_parent);
    addRow(QStringLiteral("الشركة"), txtCoName);
    addRow(QStringLiteral("العنوان"), txtAddress);
    addRow(QStringLiteral("الهاتف"), txtPhone);
    addRow(QStringLiteral("الموبايل"), txtMobile);
    addRow(QStringLiteral("الايميل"), txtEmail);
    addRow(QStringLiteral("المهنة"), txtWork);
    addRow(QStringLiteral("المجموعة"), txtCatogary);
    cmbpr_parent->setToolTip(QStringLiteral("Enter للبحث بالاسم، نقرتان للاختيار من القائمة"));
    txtpr_parent->setToolTip(QStringLiteral("نقرتان للاختيار من القائمة"));

    // Two hidden boxes carry state between the methods. txtID is the id of the shown entry, with 0
    // meaning that none is stored yet, and txtpr_idold is its code as last read.
    txtID = box("txtID");
    txtID->setText(QStringLiteral("0"));
    txtID->hide();
    txtpr_idold = box("txtpr_idold");
    txtpr_idold->hide();

    auto* entrySide = new QVBoxLayout;
    entrySide->addLayout(grid);
    entrySide->addWidget(new QLabel(QStringLiteral("المرفقات"), this));
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    entrySide->addWidget(lstFiles, 1);

    auto* sides = new QHBoxLayout;
    sides->addLayout(treeSide, 1);
    sides->addLayout(entrySide, 1);

    auto* buttons = new QHBoxLayout;
    CmdNew = button("CmdNew", QStringLiteral("مستند جديد"));
    CmdSave = button("CmdSave", QStringLiteral("حفظ جديد"));
    cxButton1 = button("cxButton1", QStringLiteral("حفظ تعديل"));
    CmdDelete = button("CmdDelete", QStringLiteral("حذف"));
    cxButton2 = button("cxButton2", QStringLiteral("إضافة ملف المستند"));
    CmdClose = button("CmdClose", QStringLiteral("اغلاق"));
    for (QPushButton* b : {CmdNew, CmdSave, cxButton1, CmdDelete, cxButton2, CmdClose})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(CmdNew, &QPushButton::clicked, this, &TfrmAddDoc::NewRec);
    connect(CmdSave, &QPushButton::clicked, this, &TfrmAddDoc::CmdSaveClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmAddDoc::cxButton1Click);
    connect(CmdDelete, &QPushButton::clicked, this, &TfrmAddDoc::CmdDeleteClick);
    connect(cxButton2, &QPushButton::clicked, this, &TfrmAddDoc::cxButton2Click);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QToolButton::clicked, this, &TfrmAddDoc::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TfrmAddDoc::BitBtn2Click);
    connect(txtSrch, &QLineEdit::textChanged, this, &TfrmAddDoc::txtSrchChange);
    connect(cmbpr_parent, &QLineEdit::returnPressed, this, &TfrmAddDoc::cmbpr_parentEnter);
    connect(lstFiles, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { lstFilesDblClick(item->text()); });
    // A click, an arrow key, navigate() and selectEntry() all load an entry through this handler.
    // It ignores a null item, which arrives when the tree loses its current item, and everything
    // that happens while buildTree() runs.
    connect(cxDBTreeList1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_building || !item)
            return;
        txtID->setText(QString::number(item->data(0, IdRole).toLongLong()));
        ReadRec();
    });
    // A line edit has no double-click signal, so the window watches both parent boxes through
    // eventFilter().
    cmbpr_parent->installEventFilter(this);
    txtpr_parent->installEventFilter(this);

    // Owned by the window as its QObject parent, so the empty destructor leaves nothing behind.
    // The captions are those of the two columns that pickParent() shows.
    m_parents = new Dataset(&connection, QStringLiteral("FDQueryParent"), this);
    m_parents->setSql(DocumentLibrary::allEntriesSql());
    for (const char* field : {"pr_id", "pr_name"})
        m_parents->setCaption(QString::fromLatin1(field), QString::fromUtf8(qstrcmp(field, "pr_id") == 0 ? "الرمز" : "الاسم"));

    // The boxes show the first entry in stored order.
    try {
        m_parents->open();
        // txtID is still 0 here, so buildTree() makes nothing current, and selectEntry() then
        // causes a real change of item that fills the boxes.
        buildTree();
        const QList<DocEntry> stored = m_library.entries();
        if (!stored.isEmpty())
            selectEntry(stored.first().id);
        else
            NewRec();
    } catch (const std::exception& error) {
        // A database that cannot be read still gives an open window, with the boxes set for a new
        // entry.
        qCInfo(lcPatients) << "documents not read:" << error.what();
        NewRec();
    }
}

TfrmAddDoc::~TfrmAddDoc() = default;

// A double-click in either parent box opens the parent list. Returning true keeps the click from
// the line edit, which would otherwise select the word under the mouse.
bool TfrmAddDoc::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == cmbpr_parent || watched == txtpr_parent) && event->type() == QEvent::MouseButtonDblClick) {
        pickParent();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the entries again and recreates the items, keeping those whose text contains the search
// text in any case; an empty search keeps all. The entry named by txtID becomes current again when
// it is still shown. The boxes are not reloaded, so text typed in them survives a search.
void TfrmAddDoc::buildTree()
{
    // Clearing the tree and setting the current item both emit currentItemChanged; without this
    // flag each rebuild would overwrite the boxes through ReadRec().
    m_building = true;
    const qint64 shown = txtID->text().toLongLong();
    cxDBTreeList1->clear();
    const QList<DocEntry> stored = m_library.entries();
    // The placements run parallel to stored: the same index means the same entry, and parentRow is
    // an index into that list, negative for an entry at the top.
    const QList<DocPlacement> placements = DocumentLibrary::arrange(stored);
    const QString filter = txtSrch->text();
    QList<bool> passes(stored.size());
    for (int i = 0; i < stored.size(); ++i)
        passes[i] = filter.isEmpty() || DocumentLibrary::nodeText(stored.at(i)).contains(filter, Qt::CaseInsensitive);

    // Items are made parents first: an entry hangs under its nearest shown ancestor.
    QList<QTreeWidgetItem*> items(stored.size(), nullptr);
    // Makes the item of row i, making its shown ancestors first by recursion. A row already made
    // as somebody's ancestor is returned from items, so no entry appears twice.
    std::function<QTreeWidgetItem*(int)> itemFor = [&](int i) -> QTreeWidgetItem* {
        if (items.at(i))
            return items.at(i);
        int up = placements.at(i).parentRow;
        // Skips ancestors that the search hides. With A over B over C and a search that matches
        // only A and C, C hangs under A; if only C matches, it stands at the top. The walk ends at
        // a negative row, so the placements must not form a loop.
        while (up >= 0 && !passes.at(up))
            up = placements.at(up).parentRow;
        auto* item = up >= 0 ? new QTreeWidgetItem(itemFor(up)) : new QTreeWidgetItem(cxDBTreeList1);
        item->setText(0, DocumentLibrary::nodeText(stored.at(i)));
        item->setData(0, IdRole, stored.at(i).id);
        item->setData(0, OrphanRole, placements.at(i).orphan);
        // An entry marked as an orphan stands out in dark red italics, and its tooltip tells the
        // user to choose a parent and save the change.
        if (placements.at(i).orphan) {
            QFont font = item->font(0);
            font.setItalic(true);
            item->setFont(0, font);
            item->setForeground(0, QColor(Qt::darkRed));
            item->setToolTip(0, orphanHint());
        }
        items[i] = item;
        return item;
    };
    for (int i = 0; i < stored.size(); ++i) {
        if (passes.at(i))
            itemFor(i);
    }
    cxDBTreeList1->expandAll();
    if (QTreeWidgetItem* item = itemOf(shown))
        cxDBTreeList1->setCurrentItem(item);
    m_building = false;
}

// Searches all items, including those under collapsed parents. The result is null when the id is
// unknown or the search text hides the entry, so callers must check it. A rebuild deletes the
// items, so the pointer must not be kept.
QTreeWidgetItem* TfrmAddDoc::itemOf(qint64 id) const
{
    for (QTreeWidgetItemIterator it(cxDBTreeList1); *it; ++it) {
        if ((*it)->data(0, IdRole).toLongLong() == id)
            return *it;
    }
    return nullptr;
}

// Makes the entry current and loads its boxes. Returns false, with the boxes untouched, when the
// tree does not show it.
bool TfrmAddDoc::selectEntry(qint64 id)
{
    QTreeWidgetItem* item = itemOf(id);
    if (!item)
        return false;
    // Setting the item that is already current emits no signal, so the boxes are loaded directly.
    // This is the usual case after a save, where buildTree() has just selected the entry in
    // silence.
    if (cxDBTreeList1->currentItem() == item) {
        txtID->setText(QString::number(id));
        ReadRec();
    } else {
        cxDBTreeList1->setCurrentItem(item);
    }
    return true;
}

// Loads the entry whose id is in txtID, so the caller sets txtID first. When the entry no longer
// exists, the boxes and m_newEntry stay as they are.
void TfrmAddDoc::ReadRec()
{
    try {
        const std::optional<DocEntry> e = m_library.entry(txtID->text().toLongLong());
        if (!e)
            return;
        m_newEntry = false;
        txtpr_id->setText(QString::number(e->code));
        txtpr_idold->setText(QString::number(e->code));
        txtpr_parent->setText(QString::number(e->parentCode));
        // An entry with parent code -1, or with its own code as parent, shows its own name as the
        // parent's. Otherwise the name is looked up by code: for parent code 12, the first entry
        // with code 12 gives it, and the box stays empty when there is none.
        QString parentName = e->name;
        if (e->parentCode != -1 && e->parentCode != e->code) {
            parentName.clear();
            for (const DocEntry& other : m_library.entries()) {
                if (other.code == e->parentCode) {
                    parentName = other.name;
                    break;
                }
            }
        }
        cmbpr_parent->setText(parentName);
        txtpr_name->setText(e->name);
        txtCoName->setText(e->coName);
        txtAddress->setText(e->address);
        txtPhone->setText(e->phone);
        txtMobile->setText(e->mobile);
        txtEmail->setText(e->email);
        txtWork->setText(e->work);
        txtCatogary->setText(e->catogary);
        // Comes after the code boxes are filled and m_newEntry is false, since listFiles() depends
        // on both.
        listFiles();
    } catch (const std::exception& error) {
        // Reading errors leave the boxes as they were.
        qCInfo(lcPatients) << "document not read:" << error.what();
    }
}

// Reads the two codes that identify an entry's folder from the boxes, not from the database. On
// false the outputs must not be used, as parentCode may already be set when the second box fails.
// The reason goes to the log only, and callers simply stop.
bool TfrmAddDoc::folderCodes(qint64& parentCode, qint64& code) const
{
    try {
        parentCode = DocumentLibrary::parseNumber(txtpr_parent->text(), 0);
        code = DocumentLibrary::parseNumber(txtpr_id->text(), std::nullopt);
        return true;
    } catch (const DocConversionError& error) {
        qCInfo(lcPatients) << "folder codes not read:" << error.what();
        return false;
    }
}

// The list is emptied first, so a new entry or an unreadable code shows no files instead of those
// of the previous entry.
void TfrmAddDoc::listFiles()
{
    lstFiles->clear();
    qint64 parentCode = 0;
    qint64 code = 0;
    if (m_newEntry || !folderCodes(parentCode, code))
        return;
    lstFiles->addItems(m_library.fileNames(parentCode, code));
}

// Prepares the boxes for an entry that is not stored: id 0 and parent code -1, which ReadRec()
// treats as having no parent. Nothing is written to the database until a save.
void TfrmAddDoc::NewRec()
{
    m_newEntry = true;
    txtID->setText(QStringLiteral("0"));
    txtpr_parent->setText(QStringLiteral("-1"));
    for (QLineEdit* edit : {txtpr_name, txtpr_idold, txtCoName, txtAddress, txtPhone, txtEmail, txtMobile, txtWork})
        edit->clear();
    cmbpr_parent->clear();
    lstFiles->clear();
    try {
        const QVariant largest = m_library.largestTopLevelCode();
        // Shown for information: a new entry is saved without reading this box. It stays empty
        // when the library reports no code.
        txtpr_id->setText(largest.isNull() ? QString() : QString::number(largest.toLongLong()));
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "largest code not read:" << error.what();
        txtpr_id->setText(QStringLiteral("10"));
    }
}

// Stores the boxes as a new entry even when they show an existing one, which makes it a way to
// copy an entry. After a successful save, ReadRec() turns m_newEntry off again.
void TfrmAddDoc::CmdSaveClick()
{
    m_newEntry = true;
    WriteRec();
}

void TfrmAddDoc::cxButton1Click()
{
    m_newEntry = false;
    WriteRec();
}

// Works in three stages: the numbers are parsed before anything is written, then the entry is
// stored, then the tree is refreshed. A failure in the first two is told to the user and ends the
// save with the boxes as typed.
void TfrmAddDoc::WriteRec()
{
    DocEntry e;
    try {
        e.id = DocumentLibrary::parseNumber(txtID->text(), 0);
        e.parentCode = DocumentLibrary::parseNumber(txtpr_parent->text(), 0);
        DocumentLibrary::parseNumber(txtpr_idold->text(), 0); // the library re-reads the stored code
        // Called only for the exception it may throw; the result is dropped. For a new entry
        // e.code is left unset here, and the row that insert() returns tells which entry to show.
        if (m_newEntry)
            DocumentLibrary::firstChildCode(e.parentCode); // a parent too long for a child stops here
        else
            e.code = DocumentLibrary::parseNumber(txtpr_id->text(), std::nullopt);
    } catch (const DocConversionError& error) {
        Prompter::instance().error(this, error.text());
        return;
    }
    e.name = txtpr_name->text();
    e.address = txtAddress->text();
    e.phone = txtPhone->text();
    e.mobile = txtMobile->text();
    e.coName = txtCoName->text();
    e.email = txtEmail->text();
    e.work = txtWork->text();
    e.catogary = txtCatogary->text();

    // The boxes of a new entry carry id 0, which no update could match, so the user is pointed to
    // the button that saves a new one.
    if (!m_newEntry && e.id <= 0) {
        Prompter::instance().warning(this, QStringLiteral("هذا المستند غير محفوظ بعد، لم يحفظ شيء: استعمل \"حفظ جديد\""));
        return;
    }
    qint64 shownId = e.id;
    try {
        if (m_newEntry) {
            const DocEntry stored = m_library.insert(e);
            // An inserted entry gets its id from the library, while an updated one keeps the id
            // read from txtID.
            shownId = stored.id;
            Prompter::instance().information(this, QStringLiteral("   تم اضافة المستند   ") + e.name);
        } else {
            m_library.update(e);
            Prompter::instance().information(this, QStringLiteral(" تم حفظ التعديلات  ") + e.name);
        }
    } catch (const DocConversionError& error) {
        Prompter::instance().error(this, error.text());
        return;
    } catch (const DocCodeTakenError& error) {
        Prompter::instance().error(this, error.text()); // the boxes keep what was typed
        return;
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error) + QStringLiteral("   error = ") + QString::number(e.code));
        return;
    }
    // The entry is stored by now, so a failed refresh is only logged and is not reported as a
    // failed save.
    try {
        // A search by name leaves its own query in m_parents, so the query for all entries is put
        // back and opened again to include the saved row.
        m_parents->setSql(DocumentLibrary::allEntriesSql());
        m_parents->open();
        // Must be set before buildTree(), which reads it to choose the current item. When the
        // search text hides the saved entry, selectEntry() fails and ReadRec() loads it from this
        // id all the same.
        txtID->setText(QString::number(shownId));
        buildTree();
        if (!selectEntry(shownId))
            ReadRec();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "tree not refreshed:" << error.what();
    }
}

// Does nothing while txtID is 0, as there is no stored entry to delete, and deletes only after a
// Yes.
void TfrmAddDoc::CmdDeleteClick()
{
    if (txtID->text() == QLatin1String("0"))
        return;
    if (Prompter::instance().confirmDestructive(this, QStringLiteral("  سيتم حذف هذا الحساب   "),
                                                QStringLiteral("حذف حساب ")) != Prompter::Answer::Yes)
        return;
    try {
        m_library.remove(DocumentLibrary::parseNumber(txtID->text(), 0));
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
    try {
        m_parents->open();
        buildTree();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "tree not refreshed:" << error.what();
    }
    // Comes last, because buildTree() still reads the old id from txtID and NewRec() then resets
    // it to 0.
    NewRec();
}

void TfrmAddDoc::cxButton2Click()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("إضافة ملف المستند"));
    if (!paths.isEmpty())
        attachFiles(paths);
}

// Files need a stored entry, because the folder is found from its codes. Both tests are needed:
// m_newEntry is also true after a refused "save new" while txtID still holds an existing id.
void TfrmAddDoc::attachFiles(const QStringList& paths)
{
    qint64 parentCode = 0;
    qint64 code = 0;
    if (m_newEntry || txtID->text().toLongLong() <= 0) {
        Prompter::instance().warning(this, QStringLiteral("احفظ المستند أولاً ثم أضف ملفاته"));
        return;
    }
    if (!folderCodes(parentCode, code))
        return;
    for (const QString& path : paths) {
        // The library calls back with a file name when it needs a decision, and only a Yes lets it
        // replace that file.
        m_library.attach(parentCode, code, path, [this](const QString& name) {
            return Prompter::instance().confirmDestructive(
                       this, QStringLiteral("يوجد ملف باسم \"%1\" في مجلد المستند. هل تريد استبداله؟").arg(name),
                       QStringLiteral("إضافة ملف المستند")) == Prompter::Answer::Yes;
        });
    }
    listFiles();
}

void TfrmAddDoc::lstFilesDblClick(const QString& fileName)
{
    qint64 parentCode = 0;
    qint64 code = 0;
    // Opens only a name that plainFileName() leaves unchanged, so a name with a folder part cannot
    // lead out of the entry's folder.
    if (!folderCodes(parentCode, code) || DocumentLibrary::plainFileName(fileName) != fileName)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(m_library.folderOf(parentCode, code)).filePath(fileName)));
}

// Runs at each change of the search text, and buildTree() reads the entries again each time. An
// error is only logged, so typing is not interrupted by messages.
void TfrmAddDoc::txtSrchChange(const QString&)
{
    try {
        buildTree();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "tree not filtered:" << error.what();
    }
}

// Enter in the parent's name box searches the entries by that name: one match is taken at once,
// and several are offered in the list.
void TfrmAddDoc::cmbpr_parentEnter()
{
    try {
        m_parents->setSql(DocumentLibrary::entriesNamedLikeSql());
        // Typing "lab" gives the pattern "%lab%", which finds the text anywhere in a name, and an
        // empty box gives "%%". As a parameter, the text needs no quoting.
        m_parents->setParam(QStringLiteral("P"), QStringLiteral("%") + cmbpr_parent->text() + QStringLiteral("%"));
        m_parents->open();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
        return;
    }
    if (m_parents->recordCount() == 0) {
        cmbpr_parent->clear();
        Prompter::instance().error(this, QStringLiteral("'' is not a valid integer value"));
        return;
    }
    if (m_parents->recordCount() == 1) {
        // takeParent() reads the current row, so the single match has to be made current first.
        m_parents->first();
        takeParent();
        return;
    }
    pickParent();
}

// Offers the rows m_parents holds at that moment: all entries after opening the window or saving,
// or the matches after a search by name. Cancelling leaves the boxes unchanged.
void TfrmAddDoc::pickParent()
{
    LookupRequest request;
    request.caption = QStringLiteral("بحث عن حساب");
    request.searchField = QStringLiteral("pr_name");
    request.shownFields = {QStringLiteral("pr_id"), QStringLiteral("pr_name")};
    if (Lookup::instance().choose(this, *m_parents, request))
        takeParent();
}

// Copies the current row of m_parents into the two parent boxes. Only the code box counts when
// saving, since WriteRec() never reads the name, and nothing is stored before that.
void TfrmAddDoc::takeParent()
{
    if (m_parents->currentRow() < 0)
        return;
    cmbpr_parent->setText(m_parents->asString(QStringLiteral("pr_name")));
    txtpr_parent->setText(QString::number(m_parents->asInt(QStringLiteral("pr_id"))));
}

void TfrmAddDoc::BitBtn1Click()
{
    cxDBTreeList1->collapseAll();
}

void TfrmAddDoc::BitBtn2Click()
{
    cxDBTreeList1->expandAll();
}

// Moves through the items in the order the tree lists them from top to bottom, children after
// their parent, counting those under collapsed parents too. Making the new item current loads its
// boxes.
void TfrmAddDoc::navigate(int step)
{
    QList<QTreeWidgetItem*> order;
    for (QTreeWidgetItemIterator it(cxDBTreeList1); *it; ++it)
        order.append(*it);
    if (order.isEmpty())
        return;
    const int at = order.indexOf(cxDBTreeList1->currentItem());
    int to = at;
    switch (step) {
    case -2: to = 0; break;
    // The ends hold: with 5 items and the last at 4, next stays at 4. With no current item, at is
    // -1 and both directions land on 0, since max(0, -2) and min(4, 0) are 0.
    case -1: to = std::max(0, at - 1); break;
    case 1: to = std::min(int(order.size()) - 1, at + 1); break;
    default: to = int(order.size()) - 1; break;
    }
    QTreeWidgetItem* item = order.at(to);
    // The target may lie under collapsed parents, so these are opened up to the top to bring it
    // into view.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    cxDBTreeList1->setCurrentItem(item);
}
