#pragma once

#include "patients/FrameSource.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class TfrmGlobals;

// The camera window: a live view of the workstation's camera; Capture files the current frame as
// the next photograph of the patient who was current when the window opened. Each opening is a
// new window. Without a camera the window says so and Capture stays disabled.
//     auto* camera = new TfrmCamera(parent, dataModule);           // the default camera
//     auto* camera = new TfrmCamera(parent, globals, std::move(testSource));
class TfrmCamera : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCamera(QWidget* parent = nullptr, TfrmGlobals* globals = nullptr,
                        std::unique_ptr<FrameSource> source = {});
    ~TfrmCamera() override;

    QLabel* viewFinder = nullptr;
    QLabel* lblMessage = nullptr;
    QPushButton* CmdCapture = nullptr;
    QLabel* cxImage1 = nullptr;

    void CmdCaptureClick();
    void cxImage1DblClick();

    qint64 patientId() const { return m_patId; }
    // The file name of the last photograph taken, empty before the first.
    QString lastPhotograph() const { return m_lastPhotograph; }

    static QString noCameraMessage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showFrame(const QImage& frame);
    void showMessage(const QString& text);

    std::unique_ptr<FrameSource> m_source;
    qint64 m_patId = 0;
    QString m_lastPhotograph;
};
