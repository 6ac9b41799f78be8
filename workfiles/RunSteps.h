#pragma once
// "analysis.tmp", the plan's method codes in the order the run took them, one integer
// per line: the forecast adds the trend steps back in this order.
#include "common/TokenReader.h"
#include "workfiles/MemberCheck.h"

#include <vector>

namespace veltrana {

[[nodiscard]] bool appendRunStep(int methodCode);
void deleteRunSteps();
// Every code of the file, to the first token that is not one.
std::vector<int> readRunSteps();

// The saved member: one step code per line, trend steps and at most one ARIMA step,
// last; at most `maxSteps`. The codes found go to `codes`.
MemberCheck checkRunStepsText(const std::string& text, int maxSteps, std::vector<int>* codes);

} // namespace veltrana
