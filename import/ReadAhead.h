#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Reads a step's rows in a thread of its own, ahead of the step that writes them: reading a row
// from the older file and mapping it cost about as much as its insert, and the two then run side
// by side. The reading thread is the only one that touches the source while this runs.
//
// `read` is called for row after row on the reading thread; it fills the row and answers true, or
// answers false after the last row. next() hands the rows over in their order; what `read` threw
// is thrown by next() in its place, after the rows read before it. Destroying the reader stops
// the reading and waits for it (a step that ends early, a cancel). The rows go back to the
// reading thread to be freed: memory is freed where it was taken, without the two threads
// waiting on each other's allocator.
//
//     ReadAhead rows([&](ReadAhead::Row& row) { return readRow(*table, row); });
//     while (const ReadAhead::Row* row = rows.next())
//         write(*row);
class ReadAhead
{
public:
    struct Row
    {
        bool included = true; // false: passed over (not inserted, not counted)
        bool mapped = false;  // false: not written, for `reason`
        QString reason;
        QVariantList values;
        QStringList messages; // what the user is shown for this row, before it is written
    };
    using Read = std::function<bool(Row& row)>;

    explicit ReadAhead(Read read);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next row, valid until the next call; null after the last.
    const Row* next();

    // Rows handed over at once, and how many such batches wait at most.
    static constexpr size_t kRowsPerBatch = 256;
    static constexpr size_t kBatchesAhead = 8;

private:
    void readAll();

    Read m_read;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Row>> m_batches; // read, not yet taken
    bool m_finished = false;                // no batch follows those waiting
    bool m_stop = false;
    std::exception_ptr m_error; // thrown after the waiting batches
    std::vector<std::vector<Row>> m_spent; // taken, to be freed by the reading thread
    std::vector<Row> m_taken;   // the batch being handed over
    size_t m_nextTaken = 0;
    std::thread m_thread; // last: started once the rest is there
};
