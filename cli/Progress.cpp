/*
 * Shows a label and the elapsed seconds from a second thread while the caller works, with one
 * mutex guarding the label and the stop flag.
 */
#include "cli/Progress.h"

#include "cli/CliTexts.h"
#include "common/NumberFormat.h"

#include <ostream>

namespace veltrana::cli {

ProgressLine::ProgressLine(std::ostream& err, bool terminal, Language language)
    : m_err(err), m_language(language), m_start(std::chrono::steady_clock::now()) {
    if (terminal) m_thread = std::thread([this] { loop(); });
}

ProgressLine::~ProgressLine() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    // After the join nothing else draws, so m_shown needs no lock.
    if (m_thread.joinable()) m_thread.join();
    if (m_shown) m_err << "\r\033[K" << std::flush;
}

void ProgressLine::set(const std::string& label) {
    std::lock_guard lock(m_mutex);
    m_label = label;
}

void ProgressLine::loop() {
    using namespace std::chrono_literals;
    std::unique_lock lock(m_mutex);
    // A run that ends within this second prints nothing; the predicate also catches a stop set
    // before the wait began.
    if (m_wake.wait_for(lock, 1s, [this] { return m_done; })) return;
    while (!m_done) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start);
        m_err << "\r\033[K"
              << fillText(cliTexts::kProgress, m_language, {m_label, formatInt(seconds.count())})
              << std::flush;
        m_shown = true;
        // Waiting releases the mutex, which lets set() change the label between redraws.
        m_wake.wait_for(lock, 500ms, [this] { return m_done; });
    }
}

} // namespace veltrana::cli
