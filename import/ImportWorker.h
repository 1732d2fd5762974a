#pragma once

#include "import/LegacyImport.h"
#include "platform/db/DbConnection.h"

#include <QThread>

#include <atomic>

// Runs one import in a thread of its own, on a connection of its own to the program's database,
// so that the window that started it keeps painting its progress and answering its Cancel while
// no event of the window's thread ever runs inside the import's transaction.
//
// Everything the import tells its feedback reaches `screen` (an object of the window's thread)
// through that thread's events: progress without waiting, and messages, the backup and the
// reconnection waiting for the window's answer. The window runs its events until finished().
class ImportWorker final : public QThread
{
    Q_OBJECT
public:
    // `screen` and `feedback` belong to the window's thread and outlive the worker.
    ImportWorker(const ConnectionSettings& settings, const ImportChoice& choice, QObject* screen,
                 ImportFeedback& feedback);
    ~ImportWorker() override;

    // Asks the run to stop at its next row; it is then rolled back.
    void cancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel; }

    // Rows between two progress reports to the window.
    static constexpr qint64 kRowsPerReport = 250;

protected:
    void run() override;

private:
    class Bridge;

    ConnectionSettings m_settings;
    ImportChoice m_choice;
    QObject* m_screen;
    ImportFeedback& m_feedback;
    std::atomic<bool> m_cancel{false};
};
