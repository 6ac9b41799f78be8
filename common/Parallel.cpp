#include "common/Parallel.h"

#include "common/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrana {
namespace {

// Set on every thread while it runs bodies of a loop: a loop inside a body runs serially.
thread_local bool t_inLoop = false;

// Workers that live for the process, so a loop costs a wake-up, not thread starts.
class WorkerPool {
  public:
    static WorkerPool& instance() {
        static WorkerPool pool(std::max(1, static_cast<int>(std::thread::hardware_concurrency())) - 1);
        return pool;
    }

    int size() const { return static_cast<int>(m_workers.size()); }

    // Runs the loop on the calling thread and `helpers` workers.
    void run(int count, const std::function<void(int)>& body, int helpers) {
        std::lock_guard<std::mutex> one(m_loop);
        std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_body = &body;
            m_count = count;
            m_errors = &errors;
            m_next = 0;
            m_helpers = helpers;
            m_pending = helpers;
            ++m_generation;
        }
        // Only the workers this loop uses are woken: waking every worker of a large
        // machine for a loop of a few hundred microseconds costs more than the loop.
        for (int i = 0; i < helpers; ++i)
            m_wake[static_cast<size_t>(i)].notify_one();
        work();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [this] { return m_pending == 0; });
            m_body = nullptr;
        }
        for (auto& e : errors)
            if (e) std::rethrow_exception(e);
    }

    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        for (auto& wake : m_wake)
            wake.notify_one();
        for (auto& t : m_workers)
            t.join();
    }

  private:
    explicit WorkerPool(int workers) : m_wake(static_cast<size_t>(workers)) {
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this, i] { loop(i); });
    }

    void work() {
        t_inLoop = true;
        for (int i = m_next++; i < m_count; i = m_next++) {
            try {
                (*m_body)(i);
            } catch (...) {
                (*m_errors)[static_cast<size_t>(i)] = std::current_exception();
            }
        }
        t_inLoop = false;
    }

    void loop(int index) {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake[static_cast<size_t>(index)].wait(
                    lock, [&] { return m_stop || (m_generation != seen && index < m_helpers); });
                if (m_stop) return;
                seen = m_generation;
            }
            work();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_pending;
            }
            m_done.notify_one();
        }
    }

    std::mutex m_loop; // one loop at a time
    std::mutex m_mutex;
    std::vector<std::condition_variable> m_wake; // one per worker
    std::condition_variable m_done;
    const std::function<void(int)>* m_body = nullptr;
    std::vector<std::exception_ptr>* m_errors = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_helpers = 0;
    int m_pending = 0;
    std::uint64_t m_generation = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace

void parallelFor(int count, const std::function<void(int)>& body, int minParallel, int maxThreads) {
    if (count <= 0) return;
    const int threads = std::min(count, maxThreads > 0 ? maxThreads : workerThreadCount());
    if (threads <= 1 || count < minParallel || t_inLoop) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    WorkerPool& pool = WorkerPool::instance();
    const int helpers = std::min(threads - 1, pool.size());
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    pool.run(count, body, helpers);
}

} // namespace veltrana
