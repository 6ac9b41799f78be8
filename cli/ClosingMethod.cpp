/*
 * Turns the closing option held in RunArgs into a request and a word for messages, looking at
 * --ets before --theta and at --theta before --method.
 */
#include "cli/ClosingMethod.h"

#include <algorithm>

namespace veltrana::cli {

bool hasClosingMethod(const RunArgs& run) {
    return run.ets || run.theta || run.method;
}

MethodRequest closingMethodRequest(const RunArgs& run, int horizon) {
    MethodRequest request;
    if (run.ets) {
        request.method = ClosingMethod::Ets;
        if (*run.ets != "auto") request.etsModel = parseEtsModel(*run.ets);
    } else if (run.theta) {
        request.method = ClosingMethod::Theta;
    } else {
        // This branch also takes a call with no closing option; hasClosingMethod tells that case
        // apart.
        request.method = run.method && *run.method == "auto" ? ClosingMethod::Choice : ClosingMethod::Combination;
    }
    request.period = run.season ? std::max(run.season->period, 1) : 1;
    request.horizon = horizon;
    return request;
}

std::string closingMethodWord(const RunArgs& run) {
    return run.ets ? "ETS" : run.theta ? "Theta" : run.method ? *run.method : "";
}

} // namespace veltrana::cli
