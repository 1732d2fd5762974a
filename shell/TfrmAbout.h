#pragma once

#include <QDialog>

// The about box: the product's name, version, credits and contact lines, and a close button.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    static QString productVersion();

private slots:
    void CmdCloseClick();
};
