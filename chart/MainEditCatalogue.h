#pragma once

#include "data/GridLedger.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DbConnection;
class MemTable;
class QWidget;

// The treatment catalogue's logic, apart from its window: the price lists (the distinct values of
// MainEdit.sub2, the base list being the empty or null one), the groups of the chosen list, and two
// ledgers: the items of the focused group's menu code (MainEdit) and the detail lines of that menu
// code (SubEdit).
//
//     MainEditCatalogue catalogue(&connection);
//     catalogue.setDrNo(G().GDrNo);
//     catalogue.open();                        // price lists, first one taken
//     catalogue.groups().setCurrentRow(2);     // items and details follow the focused group
//     catalogue.items().commit(row);           // the item grid's post
//     catalogue.newPriceList();                // the button, with its two prompts
//
// The loading calls throw DbError; the button operations show their own errors and return false.
class MainEditCatalogue : public QObject
{
    Q_OBJECT
public:
    explicit MainEditCatalogue(DbConnection* connection, QObject* parent = nullptr);
    ~MainEditCatalogue() override;

    void setDrNo(const QString& drNo) { m_drNo = drNo; }
    void setPromptParent(QWidget* parent);

    // Loads the price lists and takes the first one.
    void open();

    // The price lists, the base list ("") first when there is one.
    const QStringList& priceLists() const { return m_priceLists; }
    const QString& priceList() const { return m_priceList; }
    void reloadPriceLists();
    // Shows the groups of `name` and the items and details of its first group.
    void takePriceList(const QString& name);

    // The groups of the list (Main, MnuCode, Sub2), read-only.
    MemTable& groups() { return *m_groups; }
    GridLedger& items() { return *m_items; }
    GridLedger& details() { return *m_details; }
    QString groupName() const;
    QString groupMenuCode() const;
    // Re-reads the focused group's items and detail lines.
    void reloadGroupRows();

    // The buttons, with their prompts and messages.
    bool newPriceList();
    bool deletePriceList();
    bool renameGroup();

    // The statements behind them; throw DbError. Each returns the rows it changed.
    int insertPriceList(double rate, const QString& name);
    int deletePriceListRows(const QString& name);
    int renameGroupRows(const QString& from, const QString& to);

    static const QStringList& templateCodes();

signals:
    void priceListsChanged();
    void priceListTaken(const QString& name);

private:
    LedgerPolicy itemPolicy();
    LedgerPolicy detailPolicy();
    void onGroupMoved();
    void showError(const QString& text) const;

    DbConnection* m_connection = nullptr;
    QWidget* m_promptParent = nullptr;
    MemTable* m_groups = nullptr;
    GridLedger* m_items = nullptr;
    GridLedger* m_details = nullptr;
    QStringList m_priceLists;
    QString m_priceList;
    QString m_drNo;
    bool m_loadingGroups = false;
};
