#pragma once
// The progress line of a long run: shown on a terminal only, and only once the run has
// taken about a second, then refreshed with the step being fitted until it is cleared.
#include "i18n/Language.h"

#include <chrono>
#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace veltrana::cli {

class ProgressLine {
  public:
    ProgressLine(std::ostream& err, bool terminal, Language language);
    ~ProgressLine(); // clears the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // What the run is doing now.
    void set(const std::string& label);

  private:
    void loop();

    std::ostream& m_err;
    veltrana::Language m_language;
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_label;
    bool m_done = false;
    bool m_shown = false;
    std::thread m_thread;
};

} // namespace veltrana::cli
