/*
 * Records the order in which a plan's methods ran, one code per line, and checks such a text when
 * it comes from a saved analysis. Reading the working file is lenient and stops at the first token
 * that is no integer, while the check names the line at fault.
 */
#include "workfiles/RunSteps.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "numerics/PlanLimits.h"
#include "workfiles/WorkingFiles.h"

namespace veltrana {

bool appendRunStep(int methodCode) {
    return appendToFile(files::kAnalysis, formatInt(methodCode) + "\n");
}

void deleteRunSteps() {
    deleteFile(files::kAnalysis);
}

std::vector<int> readRunSteps() {
    std::vector<int> codes;
    TokenReader steps(files::kAnalysis);
    while (std::optional<int> code = steps.readInt())
        codes.push_back(*code);
    return codes;
}

MemberCheck checkRunStepsText(const std::string& text, int maxSteps, std::vector<int>* codes) {
    MemberCheck check;
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty()) {
        check.fault = MemberFault::Empty;
        return check;
    }
    if (lines.size() > static_cast<std::size_t>(maxSteps)) {
        check.fault = MemberFault::TooManySteps;
        check.expected = maxSteps;
        check.found = static_cast<long long>(lines.size());
        return check;
    }
    // Codes are appended as lines pass, so after a BadStep `codes` holds the steps before it.
    // Trend, ARIMA, trend fails at position 2: the ARIMA step is not on the last line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> tokens = splitTokens(lines[i]);
        const bool last = i + 1 == lines.size();
        // Two codes on one line are refused even if both are valid, because a line is one step.
        const bool one = tokens.size() == 1 && integerToken(tokens.front()) == TokenKind::Number;
        const int code = one ? tokenInt(tokens.front()) : 0;
        // Trend steps, then at most one ARIMA step, which closes the plan.
        if (!(code == kMethodTrend || (code == kMethodArima && last))) {
            check.fault = MemberFault::BadStep;
            check.position = static_cast<int>(i) + 1;
            check.token = lines[i];
            return check;
        }
        codes->push_back(code);
    }
    return check;
}

} // namespace veltrana
