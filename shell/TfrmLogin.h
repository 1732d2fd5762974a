#pragma once

#include <QDialog>

class Dataset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The login window: user name, password, clinic and remember-me. Its creation reads both settings
// files; its first showing opens the clinic list (the first use of the connection). It is accepted
// only by a successful login; any other way of closing it ends the program.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassWord = nullptr;
    QComboBox* CmbClinic = nullptr;
    QCheckBox* ChkSavePassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;
    QLineEdit* txtSite = nullptr;

    // Handlers
    void frmLogIN_ONCREATE();
    void FormShow();
    void Button1Click(); // OK: the login attempt
    void Button2Click(); // Close: ends the program

    // The ID of the chosen clinic (-1 when none is chosen).
    int selectedClinicId() const;
    bool clinicListLoaded() const { return m_clinicsLoaded; }

signals:
    void clinicListOpened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillClinics();
    Dataset* m_clinics = nullptr;
    int m_preselectedClinic = -1;
    bool m_clinicsLoaded = false;
    bool m_showPending = false;
};
