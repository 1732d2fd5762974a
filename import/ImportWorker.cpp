#include "import/ImportWorker.h"

#include "import/ImportLog.h"
#include "platform/db/DbError.h"

#include <QMetaObject>

#include <exception>

// The import's feedback in the worker thread: each call goes on to the window's feedback in the
// window's thread.
class ImportWorker::Bridge final : public ImportFeedback
{
public:
    explicit Bridge(ImportWorker& worker)
        : m_worker(worker)
    {
    }

    void message(const QString& text) override
    {
        onScreen([this, text] { m_worker.m_feedback.message(text); });
    }
    void stepStarted(const QString& step, qint64 rows) override
    {
        m_rows = rows;
        m_reported = 0;
        post([&screen = m_worker.m_feedback, step, rows] { screen.stepStarted(step, rows); });
    }
    bool rowsDone(qint64 done) override
    {
        if (done - m_reported >= kRowsPerReport || done == m_rows) {
            m_reported = done;
            post([&screen = m_worker.m_feedback, done] { screen.rowsDone(done); });
        }
        return !m_worker.m_cancel;
    }
    bool beforeFirstEmptying() override
    {
        bool goOn = false;
        onScreen([this, &goOn] { goOn = m_worker.m_feedback.beforeFirstEmptying(); });
        return goOn;
    }
    void reconnect() override
    {
        onScreen([this] { m_worker.m_feedback.reconnect(); });
    }
    void runProgress(int done, int total) override
    {
        post([&screen = m_worker.m_feedback, done, total] { screen.runProgress(done, total); });
    }
    void stepFinished(const QString& step) override
    {
        post([&screen = m_worker.m_feedback, step] { screen.stepFinished(step); });
    }

private:
    // Runs `call` in the window's thread and waits for it; an error it raised is raised here.
    template <typename Call>
    void onScreen(Call call)
    {
        QString error;
        QMetaObject::invokeMethod(
            m_worker.m_screen,
            [&call, &error] {
                try {
                    call();
                } catch (const std::exception& failure) {
                    error = errorMessage(failure);
                }
            },
            Qt::BlockingQueuedConnection);
        if (!error.isEmpty())
            throw DbError(error);
    }
    // Hands `call` to the window's thread without waiting (it may run after this bridge is gone:
    // it holds only the window's feedback).
    template <typename Call>
    void post(Call call)
    {
        QMetaObject::invokeMethod(m_worker.m_screen, std::move(call), Qt::QueuedConnection);
    }

    ImportWorker& m_worker;
    qint64 m_rows = 0;
    qint64 m_reported = 0;
};

ImportWorker::ImportWorker(const ConnectionSettings& settings, const ImportChoice& choice, QObject* screen,
                           ImportFeedback& feedback)
    : m_settings(settings)
    , m_choice(choice)
    , m_screen(screen)
    , m_feedback(feedback)
{
}

ImportWorker::~ImportWorker()
{
    wait();
}

void ImportWorker::run()
{
    static std::atomic<int> serial{0};
    Bridge bridge(*this);
    try {
        // A lost server connection must end the run, not go on outside its transaction.
        DbConnection db(QStringLiteral("legacy-import-%1").arg(++serial));
        db.setSettings(m_settings);
        db.setReconnects(false);
        db.open();
        LegacyImport(db, bridge).run(m_choice);
    } catch (const std::exception& error) {
        try {
            bridge.message(errorMessage(error) + QLatin1Char('\n') + LegacyImport::undoneMessage());
        } catch (const std::exception& showing) {
            qCInfo(lcImport) << "error of the run not shown:" << error.what() << "/" << showing.what();
        }
    }
}
