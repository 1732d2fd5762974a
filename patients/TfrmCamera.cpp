/*
 * Shows live frames from a camera source and files the current one as a photograph of one patient.
 * The constructor fixes the patient and starts the source if it is available; frames then reach
 * showFrame through the source's signal. CmdCaptureClick does not use the displayed picture but
 * asks the source for its current frame and passes it to PhotoFolder. The source is stopped when
 * the window closes and again when it is destroyed.
 */
#include "patients/TfrmCamera.h"

#include "data/ExternalViewer.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "patients/FrameSource.h"
#include "patients/PatientsLog.h"
#include "patients/PhotoFolder.h"
#include "platform/db/Dataset.h"
#include "platform/dialogs/Prompter.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

// An empty source is replaced by the one FrameSource::create() returns; the window owns whichever
// it ends up with.
TfrmCamera::TfrmCamera(QWidget* parent, TfrmGlobals* globals, std::unique_ptr<FrameSource> source)
    : QWidget(parent)
    , m_source(source ? std::move(source) : FrameSource::create())
{
    setObjectName(QStringLiteral("frmCamera"));
    setWindowTitle(QStringLiteral("Capture"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);

    // The photographs go to the patient who was current when the window opened, even when
    // another patient becomes current meanwhile.
    TfrmGlobals* module = globals;
    QString patientName;
    try {
        if (module) {
            m_patId = module->currentPatientId();
            if (m_patId > 0 && module->FDQueryPatients)
                patientName = module->FDQueryPatients->asString(QStringLiteral("FirstName")) + QLatin1Char(' ')
                    + module->FDQueryPatients->asString(QStringLiteral("LastName"));
        }
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "current patient not read:" << error.what();
        // The id may have been read before the name failed. Resetting it keeps Capture disabled
        // instead of filing pictures for a patient the window cannot name.
        m_patId = 0;
    }

    viewFinder = new QLabel(this);
    viewFinder->setObjectName(QStringLiteral("viewFinder"));
    viewFinder->setMinimumSize(480, 360);
    viewFinder->setAlignment(Qt::AlignCenter);
    viewFinder->setStyleSheet(QStringLiteral("background: black; color: white;"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    CmdCapture = new QPushButton(QStringLiteral("Capture"), this);
    CmdCapture->setObjectName(QStringLiteral("CmdCapture"));
    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setFixedSize(160, 120);
    cxImage1->setFrameShape(QFrame::StyledPanel);
    cxImage1->setAlignment(Qt::AlignCenter);
    // QLabel has no double-click signal, so eventFilter watches for it.
    cxImage1->installEventFilter(this);
    auto* patient = new QLabel(m_patId > 0 ? QStringLiteral("المريض: ") + patientName : QString(), this);
    patient->setObjectName(QStringLiteral("lblPatient"));

    auto* side = new QVBoxLayout;
    side->addWidget(patient);
    side->addWidget(CmdCapture);
    side->addWidget(cxImage1);
    side->addWidget(lblMessage);
    side->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addWidget(viewFinder, 1);
    main->addLayout(side);
    connect(CmdCapture, &QPushButton::clicked, this, &TfrmCamera::CmdCaptureClick);

    // Returns before the signals are connected and the source started, so the window stays open
    // with just the message.
    if (!m_source || !m_source->isAvailable()) {
        CmdCapture->setEnabled(false);
        viewFinder->setText(noCameraMessage());
        showMessage(noCameraMessage());
        return;
    }
    // Without a patient only Capture is disabled; the live view still starts.
    if (m_patId < 1) {
        CmdCapture->setEnabled(false);
        showMessage(QStringLiteral("لا يوجد مريض محدد لحفظ الصور"));
    }
    // Both signals are connected before start(), so a frame or a failure that arrives during the
    // start is not missed.
    connect(m_source.get(), &FrameSource::frameChanged, this, &TfrmCamera::showFrame);
    connect(m_source.get(), &FrameSource::failed, this, [this](const QString& text) {
        // Nothing enables the button again; a new window is needed after a failure.
        CmdCapture->setEnabled(false);
        showMessage(QStringLiteral("تعذر تشغيل الكاميرا: ") + text);
    });
    m_source->start();
}

TfrmCamera::~TfrmCamera()
{
    if (m_source)
        m_source->stop();
}

QString TfrmCamera::noCameraMessage()
{
    return QStringLiteral("لا توجد كاميرا متصلة بهذا الجهاز");
}

void TfrmCamera::showMessage(const QString& text)
{
    lblMessage->setText(text);
}

void TfrmCamera::showFrame(const QImage& frame)
{
    // A null frame leaves the previous picture on screen.
    if (frame.isNull())
        return;
    // The scaling is fast because it runs for each frame. A 1280x720 frame in a 480x360 view is
    // drawn at 480x270.
    viewFinder->setPixmap(QPixmap::fromImage(frame).scaled(viewFinder->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void TfrmCamera::CmdCaptureClick()
{
    // Checked again at each click, because the camera can go away after the window opened.
    if (!m_source || !m_source->isAvailable()) {
        showMessage(noCameraMessage());
        return;
    }
    // Taken once, so the preview and the stored photograph are the same image even if newer frames
    // arrive meanwhile.
    const QImage frame = m_source->currentFrame();
    if (frame.isNull()) {
        showMessage(QStringLiteral("لم تصل صورة من الكاميرا بعد"));
        return;
    }
    cxImage1->setPixmap(QPixmap::fromImage(frame).scaled(cxImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const PhotoFolder folder(G().GLibPath, m_patId);
    const PhotoFolder::Outcome outcome = folder.addFrame(frame);
    if (!outcome.ok()) {
        showMessage(outcome.error);
        Prompter::instance().warning(this, outcome.error);
        return;
    }
    // value(0) gives an empty name instead of failing should the list of added files be empty.
    m_lastPhotograph = outcome.added.value(0);
    showMessage(QStringLiteral("تم حفظ الصورة: ") + m_lastPhotograph);
}

void TfrmCamera::cxImage1DblClick()
{
    const PhotoFolder folder(G().GLibPath, m_patId);
    QString error;
    // The viewer is not called when the folder cannot be ensured; whichever call fails supplies
    // the text of the warning.
    if (!folder.ensureFolder(&error) || !ExternalViewer::open(QDir::toNativeSeparators(folder.path()), &error))
        Prompter::instance().warning(this, error);
}

bool TfrmCamera::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxImage1 && event->type() == QEvent::MouseButtonDblClick) {
        cxImage1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCamera::closeEvent(QCloseEvent* event)
{
    // Stops the camera at once, since the deletion follows later. An ordinary close therefore
    // calls stop() twice, and a frame source must accept that.
    if (m_source)
        m_source->stop();
    QWidget::closeEvent(event);
}
