#pragma once
// The forecast of a series by exponential smoothing, Theta, the automatic ARIMA, the
// choice among the three by hold-out, or their combination: values in memory, no file.
#include "numerics/Ets.h"
#include "numerics/MethodChoice.h"
#include "numerics/Theta.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

struct MethodRequest {
    ClosingMethod method = ClosingMethod::Ets;
    std::optional<EtsModel> etsModel; // Ets: this model; none: the automatic choice
    int period = 1;                   // the season's length (1: none)
    int horizon = 1;
    std::vector<double> levels{80, 95};
};

// One method fitted on the whole series.
struct MethodMember {
    ForecastMethod method = ForecastMethod::Ets;
    bool ok = false;
    std::string message; // why it failed, when it did
    EtsFit ets;          // Ets
    std::vector<EtsFit> etsCandidates; // Ets, automatic: every model fitted, lowest AICc first
    ThetaFit theta;      // Theta
    ArimaPolynomials arima; // Arima
    int p = 0, q = 0, P = 0, Q = 0; // Arima: the chosen orders
    PointForecast forecast;
};

struct MethodRun {
    bool ok = false;
    std::string message;
    std::optional<MethodChoiceOutcome> choice; // Choice
    std::vector<MethodMember> members;         // the methods fitted on the whole series
    PointForecast forecast;                    // what the request asked for
};

// The least values a hold-out trains on.
int holdOutMinimum(int period);

MethodRun runClosingMethod(std::span<const double> y, const MethodRequest& request);

// One member's parameters as "name=value" words: alpha, beta, gamma, phi, l0, b0, s1..sm
// for smoothing; alpha, l0, a0, b0, drift (and the season indices) for Theta; the orders
// for ARIMA.
std::vector<std::pair<std::string, double>> memberParameters(const MethodMember& member);
std::string memberName(const MethodMember& member); // "ETS(MAdM)", "Theta", "ARIMA(1,1,1)(0,1,1)12"

} // namespace veltrana
