/*
 * Runs a producer thread that fills batches of rows and a consumer that takes them through next().
 * One mutex guards the queue, the flags and the spent batches, and one condition variable wakes
 * both sides; the batch being handed out belongs to the consumer alone and needs no lock.
 */
#include "import/ReadAhead.h"

#include <utility>

ReadAhead::ReadAhead(Read read)
    : m_read(std::move(read))
    , m_thread([this] { readAll(); })
{
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::readAll()
{
    std::vector<Row> batch;
    bool more = true;
    std::exception_ptr error;
    std::vector<std::vector<Row>> spent;
    while (more) {
        {
            const std::lock_guard lock(m_mutex);
            spent.swap(m_spent);
        }
        // Freed outside the lock, so the consumer is not held up meanwhile.
        spent.clear(); // here, where their memory was taken
        batch.reserve(kRowsPerBatch);
        try {
            while (batch.size() < kRowsPerBatch) {
                Row row;
                if (!m_read(row)) {
                    more = false;
                    break;
                }
                batch.push_back(std::move(row));
            }
        } catch (...) {
            // The rows already in this batch are still queued below, ahead of the error.
            error = std::current_exception();
            more = false;
        }
        std::unique_lock lock(m_mutex);
        // With 8 batches of 256 waiting, reading pauses at 2048 queued rows until next() takes a
        // batch or the destructor sets `m_stop`.
        m_changed.wait(lock, [this] { return m_stop || m_batches.size() < kBatchesAhead; });
        if (m_stop)
            return;
        if (!batch.empty())
            m_batches.push_back(std::move(batch));
        batch = {};
        if (!more) {
            m_error = error;
            m_finished = true;
        }
        lock.unlock();
        m_changed.notify_all();
    }
}

const ReadAhead::Row* ReadAhead::next()
{
    if (m_nextTaken == m_taken.size()) {
        std::unique_lock lock(m_mutex);
        if (!m_taken.empty())
            m_spent.push_back(std::move(m_taken));
        m_taken = {};
        m_nextTaken = 0;
        m_changed.wait(lock, [this] { return !m_batches.empty() || m_finished; });
        if (m_batches.empty()) {
            // The exchange clears the error, so it is thrown once; a further call returns null.
            if (m_error)
                std::rethrow_exception(std::exchange(m_error, nullptr));
            return nullptr;
        }
        m_taken = std::move(m_batches.front());
        m_batches.pop_front();
        lock.unlock();
        m_changed.notify_all();
    }
    return &m_taken[m_nextTaken++];
}
