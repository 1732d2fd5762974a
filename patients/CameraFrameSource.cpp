/*
 * Delivers camera pictures as QImage through a replaceable source. Frames go from the camera
 * through the capture session to the video sink, whose signal runs onFrame; that stores the image
 * and emits it. FrameSource::create uses the factory set earlier, or else builds the camera
 * source.
 */
#include "patients/CameraFrameSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
FrameSource::Factory& factory()
{
    // A function-local static is built on first use, so setFactory works however early it is
    // called.
    static FrameSource::Factory current;
    return current;
}
} // namespace

std::unique_ptr<FrameSource> FrameSource::create()
{
    if (factory())
        return factory()();
    return std::make_unique<CameraFrameSource>();
}

void FrameSource::setFactory(Factory replacement)
{
    factory() = std::move(replacement);
}

CameraFrameSource::CameraFrameSource(QObject* parent)
    : FrameSource(parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return;
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraFrameSource::onFrame);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error != QCamera::NoError)
            emit failed(text);
    });
}

CameraFrameSource::~CameraFrameSource()
{
    stop();
}

void CameraFrameSource::start()
{
    if (m_camera)
        m_camera->start();
}

void CameraFrameSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

void CameraFrameSource::onFrame(const QVideoFrame& frame)
{
    const QImage image = frame.toImage();
    // A frame that cannot be converted is dropped, so currentFrame keeps the last good image.
    if (image.isNull())
        return;
    m_frame = image;
    emit frameChanged(m_frame);
}
