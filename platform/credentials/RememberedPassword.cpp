/*
 * Stores, reads and deletes a password in the desktop keyring and makes the asynchronous keychain
 * jobs look like plain blocking calls. Each call clears the last error, creates a job, hands it to
 * a JobHolder and waits in runJob() for its end or the timeout. The holder's flag must be set from
 * runJob()'s result, because it decides who deletes the job. A job that timed out must not be
 * asked for its error or data.
 */
#include "platform/credentials/RememberedPassword.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// Runs a keychain job to its end or to the timeout. Returns false on timeout; the job then is
// left to finish and delete itself.
bool runJob(QKeychain::Job* job, int timeoutMs)
{
    // The job must outlive its finished signal, since the callers read error() and textData()
    // afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    // The lambda writes to locals of this function. With the loop as context object the connection
    // ends when the loop is destroyed, so a job finishing after the timeout cannot touch them.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    job->start();
    // A job may finish inside start(). Its quit() then came before exec() and has no effect, so
    // entering the loop would wait out the whole timeout.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

// Owns a job; one that did not finish in time is handed over to delete itself when it does.
struct JobHolder
{
    QKeychain::Job* job;
    bool finished = false;
    ~JobHolder()
    {
        if (finished) {
            delete job;
        } else {
            QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        }
    }
};

} // namespace

RememberedPassword::RememberedPassword(const QString& service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

bool RememberedPassword::store(const QString& userName, const QString& password)
{
    m_lastError.clear();
    if (!QCoreApplication::instance()) {
        m_lastError = QStringLiteral("No application object: the keyring cannot be reached.");
        return false;
    }
    auto* job = new QKeychain::WritePasswordJob(m_service);
    JobHolder holder{job};
    job->setKey(userName);
    job->setTextData(password);
    holder.finished = runJob(job, m_timeoutMs);
    if (!holder.finished) {
        m_lastError = QStringLiteral("The keyring did not answer.");
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        m_lastError = job->errorString();
        return false;
    }
    return true;
}

QString RememberedPassword::read(const QString& userName)
{
    m_lastError.clear();
    if (!QCoreApplication::instance()) {
        m_lastError = QStringLiteral("No application object: the keyring cannot be reached.");
        return {};
    }
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    JobHolder holder{job};
    job->setKey(userName);
    holder.finished = runJob(job, m_timeoutMs);
    if (!holder.finished) {
        m_lastError = QStringLiteral("The keyring did not answer.");
        return {};
    }
    if (job->error() != QKeychain::NoError) {
        m_lastError = job->errorString();
        return {};
    }
    return job->textData();
}

bool RememberedPassword::forget(const QString& userName)
{
    m_lastError.clear();
    if (!QCoreApplication::instance()) {
        m_lastError = QStringLiteral("No application object: the keyring cannot be reached.");
        return false;
    }
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    JobHolder holder{job};
    job->setKey(userName);
    holder.finished = runJob(job, m_timeoutMs);
    if (!holder.finished) {
        m_lastError = QStringLiteral("The keyring did not answer.");
        return false;
    }
    // A missing entry counts as success here: the caller wanted nothing remembered, and nothing
    // is.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        m_lastError = job->errorString();
        return false;
    }
    return true;
}
