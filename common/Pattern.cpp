/*
 * Copies the pattern in one left-to-right pass, so inserted argument text is never scanned again.
 */
#include "common/Pattern.h"

namespace veltrana {

std::string fillPattern(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign before 0, a letter or the end stays literal.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace veltrana
