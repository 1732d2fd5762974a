/*
 * Runs the login dialog from its first fill to an accepted login. Construction fills the boxes
 * from the stored settings, and a showing queues FormShow, which applies the skin and reads the
 * clinics from the database. The remembered clinic waits in m_preselectedClinic until fillClinics
 * can look it up in the list. Button1Click writes the user and clinic into the shared values of
 * G() and calls accept() only after the user check and the clinic choice have both passed. A
 * database error in these handlers ends in a message and leaves the dialog open.
 */
#include "shell/TfrmLogin.h"

#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "shell/PasswordKeeper.h"
#include "shell/ShellLog.h"
#include "shell/Skins.h"
#include "shell/StartupSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Masks the password with "*".
class StarPasswordStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint's result is a character code, so '*' goes back as the number 42; other hints
        // keep the answer of the underlying style.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QString noClinicMessage()
{
    return QStringLiteral("يرجى اختيار اسم العيادة");
}
} // namespace

// CustomizeWindowHint drops the default title bar buttons, and with WindowTitleHint alone the bar
// shows its text without a close button.
TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("LogIN"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassWord = new QLineEdit(this);
    txtPassWord->setObjectName(QStringLiteral("txtPassWord"));
    txtPassWord->setEchoMode(QLineEdit::Password);
    auto* starStyle = new StarPasswordStyle;
    // A widget does not own the style given to setStyle, so the field is made its parent and frees
    // it.
    starStyle->setParent(txtPassWord);
    txtPassWord->setStyle(starStyle);
    CmbClinic = new QComboBox(this);
    CmbClinic->setObjectName(QStringLiteral("CmbClinic"));
    ChkSavePassword = new QCheckBox(QStringLiteral("تذكرني"), this);
    ChkSavePassword->setObjectName(QStringLiteral("ChkSavePassword"));
    btnOK = new QPushButton(QStringLiteral("موافق"), this);
    btnOK->setObjectName(QStringLiteral("Button1"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnClose = new QPushButton(QStringLiteral("إغلاق"), this);
    btnClose->setObjectName(QStringLiteral("Button2"));
    // Without this the button would become the default one when focused, and Enter would close the
    // dialog instead of logging in.
    btnClose->setAutoDefault(false);
    txtSite = new QLineEdit(this);
    txtSite->setObjectName(QStringLiteral("txtSite"));
    txtSite->setEnabled(false);
    txtSite->setVisible(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("اسم المستخدم"), txtUserName);
    form->addRow(QStringLiteral("كلمة المرور"), txtPassWord);
    form->addRow(QStringLiteral("اسم العيادة"), CmbClinic);
    form->addRow(QString(), ChkSavePassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(txtSite);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::Button1Click);
    connect(btnClose, &QPushButton::clicked, this, &TfrmLogin::Button2Click);

    // Comes last because it writes into the widgets created above.
    frmLogIN_ONCREATE();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::frmLogIN_ONCREATE()
{
    StartupSettings settings(passwordKeeper());
    const LoginBoxValues box = settings.read();
    txtSite->setText(G().GSiteURL);
    txtUserName->setText(box.userName);
    txtPassWord->setText(box.password);
    ChkSavePassword->setChecked(box.remember);
    // -1 means no remembered clinic, and fillClinics then skips the lookup.
    m_preselectedClinic = box.hasClinic ? box.clinicId : -1;
    if (!box.error.isEmpty())
        Prompter::instance().error(this, box.error);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    // Centres on the area left free by the taskbar. With 1920 x 1040 free from (0, 0) the centre
    // is (959, 519), so a 360 x 240 window moves to (779, 399).
    if (QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
    // A second showing before the timer has fired must not queue the database work twice.
    if (m_showPending)
        return;
    // The database work starts once the window is on the screen; every showing reads the clinics
    // again (after another database was chosen, they are that database's).
    m_clinicsLoaded = false;
    m_showPending = true;
    // A zero timer runs on a later pass of the event loop, and with `this` as context it is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_showPending = false;
        FormShow();
    });
}

void TfrmLogin::FormShow()
{
    // The skin has its own try block, so a failure there is only logged and the clinics are still
    // read.
    try {
        Skins::apply(G().GSkinName);
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "skin not applied:" << error.what();
    }
    try {
        TfrmGlobals* globals = frmGlobals();
        if (!globals)
            throw DbError(QStringLiteral("وحدة البيانات غير موجودة"));
        globals->ensureConnected();
        // Created at the first showing and reused by later ones; the dialog owns it.
        if (!m_clinics)
            m_clinics = new Dataset(globals->FDMyCN, QStringLiteral("FDQueryClinicList"), this);
        m_clinics->setSql(QStringLiteral("Select * from Clinic"));
        m_clinics->open();
        fillClinics();
        m_clinicsLoaded = true;
    } catch (const DbError& error) {
        Prompter::instance().error(this, error.message());
    } catch (const std::exception& error) {
        Prompter::instance().error(this, QString::fromUtf8(error.what()));
    }
    // The remembered password is selected, so typing replaces it.
    txtPassWord->selectAll();
    txtPassWord->setFocus();
    // Emitted after a failed read too, so a listener has to ask clinicListLoaded() for the
    // outcome.
    emit clinicListOpened();
}

void TfrmLogin::fillClinics()
{
    CmbClinic->clear();
    for (int row = 0; row < m_clinics->recordCount(); ++row)
        CmbClinic->addItem(m_clinics->value(row, QStringLiteral("ClinicName")).toString(),
                           m_clinics->value(row, QStringLiteral("ID")));
    // The clinic of the last login; else, when there is only one, that one.
    int chosen = m_preselectedClinic >= 0 ? CmbClinic->findData(m_preselectedClinic) : -1;
    // If clinic 5 is remembered but the list holds 2 and 7, findData gives -1 and nothing is
    // chosen; if it holds only 2, index 0 is taken.
    if (chosen < 0 && CmbClinic->count() == 1)
        chosen = 0;
    // Needed for -1 as well: a combo box selects its first item by itself when it is filled, and
    // this clears that choice.
    CmbClinic->setCurrentIndex(chosen);
}

int TfrmLogin::selectedClinicId() const
{
    if (CmbClinic->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int id = CmbClinic->currentData().toInt(&ok);
    return ok ? id : -1;
}

void TfrmLogin::Button1Click()
{
    LoginValues& g = G();
    try {
        g.GUserName = txtUserName->text();
        g.GPassWord = txtPassWord->text();
        // Cleared before the check, so a failed attempt does not leave an earlier user's ID in
        // place.
        g.GUserID = 0;
        TfrmGlobals* globals = frmGlobals();
        if (!globals)
            throw DbError(QStringLiteral("وحدة البيانات غير موجودة"));
        globals->ensureConnected();
        const int userId = globals->checkLogin(g.GUserName, g.GPassWord);

        const int clinicId = selectedClinicId();
        // The clinic is tested before the result of the user check, so with both wrong the user
        // sees the clinic message.
        if (clinicId < 0) {
            Prompter::instance().error(this, noClinicMessage());
            return;
        }
        globals->selectClinic(clinicId);
        g.GClinicName = CmbClinic->currentText();
        g.GClinicID = clinicId;

        if (userId <= 0) {
            g.GLoginCode = QStringLiteral("101");
            Prompter::instance().warning(
                this, QStringLiteral("البيانات ناقصة اسم المستخدم غير موجوداو كلمةالمرورغيرصحيحة   "));
            return;
        }
        g.GUserID = userId;
        g.GLoginCode = QStringLiteral("104");

        // Reached only after a successful check, so a mistyped name or password does not replace
        // the remembered one.
        StartupSettings settings(passwordKeeper());
        settings.saveLogin(g.GUserName, g.GPassWord, ChkSavePassword->isChecked(), clinicId,
                           CmbClinic->currentText());
        accept();
    } catch (const DbError& error) {
        Prompter::instance().error(this, error.message());
    } catch (const std::exception& error) {
        Prompter::instance().error(this, QString::fromUtf8(error.what()));
    }
}

void TfrmLogin::Button2Click()
{
    reject();
}
