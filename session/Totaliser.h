#pragma once
// The smoothing tool's core: reads a text file of numbers and saves the sums of windows
// of k consecutive numbers whose starts are s numbers apart. Independent of the analysis:
// it touches no working file.
#include "common/SeriesReader.h"
#include "numerics/SmoothingLimits.h"
#include "workfiles/UserOutput.h"

#include <string>
#include <vector>

namespace veltrana {

// The source holds at most this many numbers; the rest of a longer file is ignored.

// Sums of the complete windows of k values starting at positions 1, 1 + s, 1 + 2s, ...
// (while start <= n - k + 1): floor((n - k) / s) + 1 sums, none when k > n. Each running
// sum is a float re-rounded after every term. k and s below 1 give no sums. Throws
// NumericFault (Overflow) when a running sum leaves the float range.
std::vector<float> totalise(const std::vector<float>& values, int k, int s);

// Writes one sum per line in the six-digit file notation, each with a line break,
// creating or emptying the file. Returns false when the file could not be written.
// By the rule of every user output (state/UserOutput.h).
OutputResult writeTotals(const std::string& path, const std::vector<float>& sums, std::ostream& standardOutput);

enum class ChooseStatus {
    NoFile,       // no such file (or the dialog was cancelled): nothing read
    Read,         // every number of the file was read
    StoppedEarly, // reading stopped at a token that is not a number
    Truncated     // the file holds more than kMaxTotaliserValues numbers; the first ones were kept
};

enum class SaveCheck {
    Ready,      // the sums can be computed
    NoFile,     // no source read since the window was last activated
    TooLarge,   // k or s exceeds the number of values
    NotPositive // k or s below 1 (typed into the window): there would be no sums
};

// The smoothing window's state: the values read and whether a source is chosen.
class Totaliser {
  public:
    // After creation, every activation and close: "Save as" asks for a file again. The
    // values read stay, but cannot be used until the next choice.
    void forgetChoice() { m_fileChosen = false; }

    // Reads the source file (at most kMaxTotaliserValues numbers). A missing file reads
    // nothing and leaves no source chosen.
    ChooseStatus choose(const std::string& path);

    SaveCheck check(int k, int s) const;
    std::vector<float> sums(int k, int s) const { return totalise(m_values, k, s); }

    bool fileChosen() const { return m_fileChosen; }
    int count() const { return static_cast<int>(m_values.size()); }
    const std::string& sourceName() const { return m_sourceName; }

  private:
    std::vector<float> m_values;
    std::string m_sourceName;
    bool m_fileChosen = false;
};

} // namespace veltrana
