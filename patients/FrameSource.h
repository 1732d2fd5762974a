#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Where the camera window's pictures come from: a live stream of frames. The workstation's camera
// is one (CameraFrameSource); tests feed frames of their own.
class FrameSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False when there is nothing to take pictures from (no camera attached).
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The latest frame, null before the first one.
    virtual QImage currentFrame() const = 0;

    // The source the camera window uses: the default camera unless a test has set a factory.
    using Factory = std::function<std::unique_ptr<FrameSource>()>;
    static std::unique_ptr<FrameSource> create();
    static void setFactory(Factory factory); // an empty function restores the default

signals:
    void frameChanged(const QImage& frame);
    // The source stopped working (camera unplugged, refused); the text says why.
    void failed(const QString& message);
};

// A source that tests drive: push() makes a frame the current one.
class FedFrameSource final : public FrameSource
{
    Q_OBJECT
public:
    using FrameSource::FrameSource;
    bool isAvailable() const override { return true; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    QImage currentFrame() const override { return m_frame; }
    bool isRunning() const { return m_running; }
    void push(const QImage& frame)
    {
        m_frame = frame;
        emit frameChanged(frame);
    }

private:
    QImage m_frame;
    bool m_running = false;
};
