/*
 * Builds a small right-to-left dialog in code: an enlarged title, four centred text lines and a
 * close button. The version line is read once, during construction, so the application version has
 * to be set before the dialog is created.
 */
#include "shell/TfrmAbout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("حول البرنامج"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing also frees the object, so it must be created with new, and a plain pointer to it is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Cuspwell"), this);
    title->setObjectName(QStringLiteral("lblProduct"));
    QFont big = title->font();
    // Scales the inherited size instead of fixing one: a 10 pt default font gives an 18 pt title.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // Lines appear in the order of the calls below. Their text can be selected with the mouse, so
    // the version can be copied.
    const auto addLine = [this, layout](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    };
    addLine(QStringLiteral("lblDescription"), QStringLiteral("برنامج إدارة عيادة الأسنان"));
    addLine(QStringLiteral("lblVersion"), QStringLiteral("الإصدار ") + productVersion());
    addLine(QStringLiteral("lblCredits"),
            QStringLiteral("ملفات المرضى، مخطط الأسنان، المعالجات، الحسابات والتقارير"));
    addLine(QStringLiteral("lblContact"), QStringLiteral("للدعم الفني يرجى التواصل مع مزود البرنامج"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("إغلاق"), this);
    close->setObjectName(QStringLiteral("CmdClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &TfrmAbout::CmdCloseClick);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);
}

QString TfrmAbout::productVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version is shown as 0.1, so the label always has a number after its
    // prefix.
    return version.isEmpty() ? QStringLiteral("0.1") : version;
}

void TfrmAbout::CmdCloseClick()
{
    close();
}
