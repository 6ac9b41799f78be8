#pragma once
// The automatic ARIMA model as the step keeps it, for the ARIMA window and the runner.
#include "numerics/ArimaFit.h"
#include "numerics/AutoArima.h"
#include "session/SeasonalFit.h"

#include <atomic>
#include <optional>
#include <span>
#include <vector>

namespace veltrana {

// The automatic model as the ARIMA step will keep it: the search, then each healthy
// candidate in rank order fitted exactly as the step fits it (the precise fit from every
// value, on the values as the step reads them, with the candidate's constant); the first
// whose kept fit is stationary and invertible is the winner; when none is and a pruned
// search left candidates unrefined, the search runs again over every candidate. When
// none is still, or the series is too short for the search, the mean, naive or drift model.
struct AutoChoice {
    OrderSearchResult search; // ranked.front() is the kept model when found()
    std::vector<CandidateResult> passedOver; // ranked before the winner, unhealthy as kept
    // The kept fit: phi, theta (the recursion's sign), the seasonal factors and c0 in the
    // step's scaled unit.
    std::vector<double> phi, theta, Phi, Theta;
    double c0 = 0;
    bool seasonDropped = false; // the period was too long for the series and left out
    // The kept fit whole, with what it was fitted from, so the step fitting the same
    // record, values and options takes it instead of fitting again (keptFitFor).
    struct KeptFit {
        ArimaSettings settings;
        SeasonalSettings seasonal;
        ArimaFitOptions options;
        std::vector<float> values;
        std::optional<ArimaFitOutcome> arima;       // without a seasonal part
        std::optional<SeasonalModelFit> seasonalFit; // with one
    };
    std::optional<KeptFit> kept;
    bool found() const { return search.found(); }
    // The step's settings for the winner.
    ConstantChoice constant() const {
        return search.winner().order.withMean ? ConstantChoice::Yes : ConstantChoice::No;
    }
};
AutoChoice chooseAutoModel(std::span<const double> series, OrderSearchOptions options,
                           const std::atomic<bool>* cancel = nullptr, const SearchProgress& progress = {});

// The choice's kept fit when the step's fit would be the same computation: the same
// record, seasonal settings and fit options, and the same leading values bit for bit.
const AutoChoice::KeptFit* keptFitFor(const AutoChoice& choice, const ArimaSettings& record,
                                      const SeasonalSettings& seasonal, const ArimaFitOptions& options,
                                      std::span<const float> values);

} // namespace veltrana
