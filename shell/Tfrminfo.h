#pragma once

#include "shell/ClinicInformation.h"

#include <QHash>
#include <QWidget>

#include <functional>

class DataGrid;
class Dataset;
class DbConnection;
class GridNavigator;
class QCheckBox;
class QGridLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The clinic information screen (FormID 1005): the clinic's header data with its logo, the
// "open the chart instead of the patient file" preference, and the clinics grid.
class Tfrminfo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1005;

    // What the screen needs from the program around it.
    struct Environment
    {
        QString mainIniPath; // Main.ini, for [Login] ShowDent
        QString dataFolder;  // the folder of the database: Archive and Rep lie under it
        std::function<void(int)> setShowDent;  // GShowDent of the running program
        std::function<void()> headerSaved;     // the shared clinic header was changed
        // Print and design of the clinic template; the report engine's preview and designer on the
        // header row when not given.
        std::function<void(QWidget* parent, const QString& templatePath)> printTemplate;
        std::function<void(QWidget* parent, const QString& templatePath)> designTemplate;
        // Chooses a logo image; empty when cancelled. The picture-open dialog when not given.
        std::function<QString(QWidget* parent)> chooseLogo;
    };

    Tfrminfo(DbConnection& connection, Environment environment, QWidget* parent = nullptr);
    ~Tfrminfo() override;

    static QString templateName() { return QStringLiteral("00.fr3"); }
    QString templatePath() const;

    Dataset* FDQueryClinics = nullptr; // "Select * From Clinic", rows written as they are posted

    // The boxes, by TableSchool column.
    QLineEdit* box(const QString& column) const { return m_boxes.value(column); }
    QLabel* cxImage1 = nullptr;         // the logo
    QPushButton* cxButton1 = nullptr;   // choose a logo
    QCheckBox* cxCheckBox1 = nullptr;   // open the chart instead of the patient file
    DataGrid* cxGrid1DBTableView1 = nullptr; // clinics
    GridNavigator* cxNavigator1 = nullptr;   // append, delete, post, cancel
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;

    void FormCreate();
    void FormShow();
    void CmdSaveClick();
    void cxButton1Click();
    void cxGrid1DBTableView1FocusedItemChanged();
    void CmdDesignClick();
    void CmdPrintClick();
    void CmdCloseClick();

    // The header as the boxes hold it.
    ClinicHeader headerFromBoxes() const;
    // The boxes or the preference differ from what was last shown or saved.
    bool hasUnsavedEdits() const;

protected:
    void showEvent(QShowEvent* event) override;
    // A clinic name being typed goes to its row; typed header data is saved, dropped or kept open,
    // as the user answers.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBoxes(QGridLayout* grid);
    void buildClinics(QVBoxLayout* column);
    void showLogo(const QString& path, bool reportFailure);
    // Save: false when the header could not be written (the reason shown).
    bool saveHeader();
    void markShown();
    void runReport(bool design);

    DbConnection& m_connection;
    Environment m_env;
    ClinicInformation m_info;
    QHash<QString, QLineEdit*> m_boxes;
    ClinicHeader m_shownHeader; // as last shown or saved
    bool m_shownShowDent = false;
    bool m_shown = false;
};
