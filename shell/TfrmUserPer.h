#pragma once

#include "shell/UserAdministration.h"

#include <QWidget>

#include <functional>

class DataGrid;
class Dataset;
class DbConnection;
class QPushButton;
class RightsDataset;
class UsersDataset;

// The users-and-rights screen (FormID 1006): the users grid, the rights grid of the current user,
// and the new-user, delete-user and close buttons. Every edit is written to the database at once.
class TfrmUserPer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1006;

    // `mainIniPath` holds the initial-password setting; `rightsChanged` re-reads the logged-in
    // user's rights (the data module's rights dataset) after a delete and on close.
    TfrmUserPer(DbConnection& connection, QString mainIniPath, std::function<void()> rightsChanged,
                QWidget* parent = nullptr);
    ~TfrmUserPer() override;

    UsersDataset* FDQueryUsers = nullptr; // the users, without their stored passwords
    RightsDataset* FDQueryUser = nullptr; // "Select * From TblUser Where UserID=:ID", following the users grid
    Dataset* FDQueryPer = nullptr;        // "Select * From tblPer "

    DataGrid* cxGrid1DBTableView1 = nullptr; // users
    DataGrid* cxGrid2DBTableView1 = nullptr; // rights
    QPushButton* cxButton1 = nullptr; // new user
    QPushButton* cxButton2 = nullptr; // delete user
    QPushButton* Button1 = nullptr;   // close

    void FormShow();
    void cxButton1Click();
    void cxButton2Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // A cell being typed in (a name, a password) goes to its row before the screen goes, also when
    // another screen takes its tab.
    void closeEvent(QCloseEvent* event) override;

private:
    void commitOpenCells();
    void buildUsersGrid();
    void buildRightsGrid();
    void followUsersGrid();
    void appendRightsRow();
    void rereadRights();

    DbConnection& m_connection;
    UserAdministration m_admin;
    InitialPasswordSetting m_initialPassword;
    std::function<void()> m_rightsChanged;
    bool m_shown = false;
};
