#pragma once
// Sets VELTRANA_THREADS for the life of the object and puts the old value back after.
#include <cstdlib>
#include <optional>
#include <string>

namespace veltrana::test {

class ThreadCount {
  public:
    ThreadCount() {
        if (const char* old = std::getenv("VELTRANA_THREADS")) m_saved = old;
    }
    ~ThreadCount() {
        if (m_saved)
            ::setenv("VELTRANA_THREADS", m_saved->c_str(), 1);
        else
            ::unsetenv("VELTRANA_THREADS");
    }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

    void set(const char* threads) { ::setenv("VELTRANA_THREADS", threads, 1); }

  private:
    std::optional<std::string> m_saved;
};

} // namespace veltrana::test
