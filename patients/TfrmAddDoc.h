#pragma once

#include "patients/DocumentLibrary.h"

#include <QWidget>

class Dataset;
class DbConnection;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The clinic's document library ("دليل المستندات"): a tree of coded entries with contact details
// and attached files. Opened from the main window without a rights check, a new window each time.
// Its new-or-edit state is its own, so the record dialogs' shared flag is never touched.
class TfrmAddDoc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFormId = 20016;
    // Tree items carry the entry's ID, and whether its parent is missing.
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int OrphanRole = Qt::UserRole + 1;

    TfrmAddDoc(DbConnection& connection, const QString& programFolder, QWidget* parent = nullptr);
    ~TfrmAddDoc() override;

    QTreeWidget* cxDBTreeList1 = nullptr;
    QLineEdit* txtSrch = nullptr;
    QToolButton* BitBtn1 = nullptr; // collapse all
    QToolButton* BitBtn2 = nullptr; // expand all
    QWidget* DBNavigator1 = nullptr;
    QLineEdit* txtpr_id = nullptr;
    QLineEdit* txtpr_name = nullptr;
    QLineEdit* txtpr_parent = nullptr;
    QLineEdit* cmbpr_parent = nullptr;
    QLineEdit* txtCoName = nullptr;
    QLineEdit* txtAddress = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtMobile = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtWork = nullptr;
    QLineEdit* txtCatogary = nullptr;
    QListWidget* lstFiles = nullptr;
    QLineEdit* txtID = nullptr;
    QLineEdit* txtpr_idold = nullptr;
    QPushButton* CmdNew = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* CmdDelete = nullptr;
    QPushButton* cxButton2 = nullptr;
    QPushButton* CmdClose = nullptr;

    // Handlers, as the buttons and boxes call them.
    void ReadRec();
    void NewRec();
    void CmdSaveClick();   // "حفظ جديد": always a new entry
    void cxButton1Click(); // "حفظ تعديل": the shown entry
    void CmdDeleteClick();
    void cxButton2Click(); // asks for files, then attachFiles()
    void attachFiles(const QStringList& paths);
    void lstFilesDblClick(const QString& fileName);
    void txtSrchChange(const QString& text);
    void cmbpr_parentEnter(); // Enter in the parent name box
    void pickParent();        // double-click on the parent name or code box
    void BitBtn1Click();
    void BitBtn2Click();
    void navigate(int step); // the navigator: -2 first, -1 previous, 1 next, 2 last

    bool isNewEntry() const { return m_newEntry; }
    Dataset* parentList() const { return m_parents; }
    DocumentLibrary& library() { return m_library; }
    // Shows the entry with this id (as selecting its node does); false when it is not in the tree.
    bool selectEntry(qint64 id);
    QTreeWidgetItem* itemOf(qint64 id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteRec();
    void buildTree();
    void listFiles();
    void takeParent();
    // The shown entry's folder codes, from the boxes; false when they are not whole numbers.
    bool folderCodes(qint64& parentCode, qint64& code) const;

    DocumentLibrary m_library;
    Dataset* m_parents = nullptr; // the parent list: every entry, or the matches of a search
    bool m_newEntry = true;
    bool m_building = false;
};
