#pragma once

#include "patients/FrameSource.h"

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

// The workstation's default camera through Qt Multimedia. Without a camera it is not available
// and never starts.
class CameraFrameSource final : public FrameSource
{
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject* parent = nullptr);
    ~CameraFrameSource() override;

    bool isAvailable() const override { return m_camera != nullptr; }
    void start() override;
    void stop() override;
    QImage currentFrame() const override { return m_frame; }

private:
    void onFrame(const QVideoFrame& frame);

    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    QImage m_frame;
};
