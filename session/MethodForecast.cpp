/*
 * Fits the methods that can close a plan, ARIMA, exponential smoothing (ETS) and Theta, and makes
 * one forecast of them. Every fit gives a MethodMember that carries its own success flag and
 * message, so a run can go on when one method fails. runClosingMethod fits a single named method,
 * lets hold-outs choose, or takes all three, and then gathers the forecasts of the members that
 * succeeded. For the choice, the ARIMA orders have to be searched before the hold-outs run, since
 * these and the final fits reuse them. The last two functions turn a fitted member into named
 * values and a title.
 */
#include "session/MethodForecast.h"

#include "common/Parallel.h"
#include "numerics/AutoArima.h"

#include <algorithm>
#include <cmath>

namespace veltrana {
namespace {

// Fits the given model, or lets fitEtsAuto pick one when there is none. Method and message are set
// before the success test, so a failed member still tells which method failed and why. The early
// return relies on `ok` being false in a new MethodMember.
MethodMember fitEtsMember(std::span<const double> y, const std::optional<EtsModel>& model, int period, int h,
                          std::span<const double> levels) {
    MethodMember m;
    m.method = ForecastMethod::Ets;
    EtsOptions options;
    options.period = period;
    const EtsOutcome out = model ? fitEts(y, *model, options) : fitEtsAuto(y, options);
    m.message = out.message;
    if (!out.ok()) return m;
    m.ok = true;
    m.ets = out.fit;
    m.etsCandidates = out.candidates;
    m.forecast = forecastEts(out.fit, h, levels);
    return m;
}

// Follows the same pattern as fitEtsMember: a failed fit returns with its message but without a
// forecast.
MethodMember fitThetaMember(std::span<const double> y, int period, int h, std::span<const double> levels) {
    MethodMember m;
    m.method = ForecastMethod::Theta;
    const ThetaOutcome out = fitTheta(y, period);
    m.message = out.message;
    if (!out.ok()) return m;
    m.ok = true;
    m.theta = out.fit;
    m.forecast = forecastTheta(out.fit, h, levels);
    return m;
}

// The orders, constant and differences a search chose, to refit without searching again.
struct ArimaOrders {
    // Kept with the orders so that a refit works with the same period and likelihood settings as
    // the search that chose them.
    OrderSearchOptions options;
    int d = 0, D = 0;
    CandidateOrder order;
};

// exactWithoutSeason: a series without a season is ranked by the exact likelihood, as the
// runner's own search ranks it (the combination, which fits its members once).
OrderSearchOptions arimaOptions(std::span<const double> y, int period, bool exactWithoutSeason) {
    // A season needs two full cycles beyond the differencing; shorter series go without.
    const int usable = static_cast<int>(y.size()) >= 3 * period ? period : 0;
    // With period 12, 36 values keep the season and 35 are searched without one. A period of 0 or
    // 1 ends as 0 as well, because a season needs at least 2 positions.
    OrderSearchOptions options = autoSearchOptions(0, usable >= 2 ? usable : 0, false);
    // Else ranked by the conditional sum of squares, as the hold-outs were studied: the exact
    // likelihood costs seven times the time here and forecast no better beside the others.
    // (The study: the combination's yearly series 13.27 / 1.235 mean sMAPE / median MASE on
    // the conditional sum, 13.22 / 1.172 on the exact likelihood; the choice's got worse,
    // 11.87 / 1.021 to 12.14 / 1.033, and so did the seasonal combination's monthly ones.)
    options.exactLikelihood = exactWithoutSeason && !options.seasonal();
    options.parsimonyMargin = kDefaultParsimonyMargin;
    return options;
}

// Makes a member from a fitted candidate, whether it won a search or was refitted. The forecast is
// computed from the polynomials in m.arima, so those fields have to be filled before the call to
// forecastArimaPolynomials.
MethodMember arimaMemberOf(std::span<const double> y, const CandidateResult& w, int d, int D, int period, int h,
                           std::span<const double> levels) {
    MethodMember m;
    m.method = ForecastMethod::Arima;
    m.p = w.order.p;
    m.q = w.order.q;
    m.P = w.order.P;
    m.Q = w.order.Q;
    m.arima.d = d;
    m.arima.D = D;
    m.arima.period = period;
    m.arima.phi = w.fit.phi;
    m.arima.theta = w.fit.theta;
    // An order without a mean is given 0, whatever the fit holds in that field.
    m.arima.mean = w.order.withMean ? w.fit.mean : 0.0;
    m.arima.sigma2 = w.sigma2;
    m.forecast = forecastArimaPolynomials(y, m.arima, h, levels);
    // Both tests are needed: all_of is true for an empty range, so without the size test a missing
    // forecast would pass as finite.
    m.ok = m.forecast.mean.size() == static_cast<std::size_t>(h) &&
           std::all_of(m.forecast.mean.begin(), m.forecast.mean.end(), [](double v) { return std::isfinite(v); });
    m.message = m.ok ? "done" : "the ARIMA forecast is not finite";
    return m;
}

// Searches the orders on y and uses the winner's own fit, with no second fit. `chosen` is written
// only when the search finds a winner, so an optional left empty tells the caller that there are
// no orders to reuse. It is set even if the winner's forecast then proves not finite.
MethodMember fitArimaMember(std::span<const double> y, int period, int h, std::span<const double> levels,
                            std::optional<ArimaOrders>* chosen = nullptr, bool exactWithoutSeason = false) {
    const OrderSearchOptions options = arimaOptions(y, period, exactWithoutSeason);
    const OrderSearchResult r = chooseArimaOrders(y, options);
    if (!r.found()) {
        MethodMember m;
        m.method = ForecastMethod::Arima;
        m.message = "no ARIMA candidate";
        return m;
    }
    if (chosen) *chosen = ArimaOrders{options, r.d, r.D, r.winner().order};
    // The period is taken from the search result and not from the argument, since arimaOptions may
    // have dropped the season of a short series.
    return arimaMemberOf(y, r.winner(), r.d, r.D, r.period, h, levels);
}

// The chosen orders fitted on y; not ok when that fit is unhealthy.
MethodMember refitArimaMember(std::span<const double> y, const ArimaOrders& orders, int h,
                              std::span<const double> levels) {
    const CandidateResult r = refitArimaOrder(y, orders.options, orders.d, orders.D, orders.order);
    // A refit that is not accepted becomes a failed member. During the hold-outs ARIMA then gives
    // no forecast for that origin; in the final fit it leads to a new search.
    if (r.verdict != CandidateVerdict::Accepted) {
        MethodMember m;
        m.method = ForecastMethod::Arima;
        m.message = "the chosen ARIMA orders do not fit";
        return m;
    }
    return arimaMemberOf(y, r, orders.d, orders.D, orders.options.period, h, levels);
}

// The common way to fit one method by its own search. ETS gets no model here, even if the request
// names one; only the case for ETS in runClosingMethod passes request.etsModel on.
MethodMember fitMember(ForecastMethod method, std::span<const double> y, const MethodRequest& request, int h,
                       std::span<const double> levels) {
    switch (method) {
    case ForecastMethod::Ets: return fitEtsMember(y, std::nullopt, request.period, h, levels);
    case ForecastMethod::Theta: return fitThetaMember(y, request.period, h, levels);
    case ForecastMethod::Arima: return fitArimaMember(y, request.period, h, levels);
    // A combination is not a single fit, so it yields an empty member, which counts as failed.
    case ForecastMethod::Combination: break;
    }
    return {};
}

// This order is also the order of the members in a combination. If all of them fail, the message
// reported is that of the first, ARIMA.
constexpr ForecastMethod kAllMethods[] = {ForecastMethod::Arima, ForecastMethod::Ets, ForecastMethod::Theta};

} // namespace

// The fewest training values a hold-out may have: 10 without a season, else two cycles and 2 more,
// if that is larger. Period 4 gives 10, period 12 gives 26.
int holdOutMinimum(int period) {
    return std::max(10, period >= 2 ? 2 * period + 2 : 0);
}

// Each case fills run.members; the common end then makes the forecast from those that are ok.
// Failed members stay in the list with their messages.
MethodRun runClosingMethod(std::span<const double> y, const MethodRequest& request) {
    MethodRun run;
    const int h = request.horizon;
    switch (request.method) {
    case ClosingMethod::Ets:
        run.members.push_back(fitEtsMember(y, request.etsModel, request.period, h, request.levels));
        break;
    case ClosingMethod::Theta: run.members.push_back(fitThetaMember(y, request.period, h, request.levels)); break;
    case ClosingMethod::Choice: {
        // The ARIMA orders are searched once, on the shortest hold-out's training values
        // (so no hold-out sees its own future), and refitted everywhere else.
        const int n = static_cast<int>(y.size()), minTraining = holdOutMinimum(request.period);
        // The origins step back one value at a time from n - h. With n = 60, h = 6 and, say, 5
        // origins, the shortest training part is 60 - 6 - 4 = 50 values; a result under
        // minTraining is raised to it.
        const int shortest = std::max(n - h - (kHoldOutOrigins - 1), minTraining);
        std::optional<ArimaOrders> orders;
        // If even the latest origin, n - h, has fewer than minTraining values, there is no
        // hold-out to search on and `orders` stays empty. The member returned is dropped, as only
        // the orders are wanted, and so no levels are passed.
        if (shortest <= n - h)
            fitArimaMember(y.first(static_cast<std::size_t>(shortest)), request.period, h, {}, &orders);
        std::vector<MethodEntry> entries;
        // The lambdas hold references to `request` and `orders`, so the entries may be used only
        // within this case. The method is captured by value because the loop variable changes.
        for (ForecastMethod method : kAllMethods)
            entries.push_back({method, [method, &request, &orders](std::span<const double> v, int steps,
                                                                   std::span<const double> levels)
                                           -> std::optional<PointForecast> {
                                   // ARIMA without orders gives up here; a search inside the
                                   // hold-outs would be repeated for every origin.
                                   if (method == ForecastMethod::Arima && !orders) return std::nullopt;
                                   MethodMember m = method == ForecastMethod::Arima
                                                        ? refitArimaMember(v, *orders, steps, levels)
                                                        : fitMember(method, v, request, steps, levels);
                                   if (!m.ok) return std::nullopt;
                                   return std::move(m.forecast);
                               }});
        run.choice = chooseForecastMethod(y, h, entries, minTraining, ForecastMethod::Theta, kHoldOutOrigins, true);
        std::vector<ForecastMethod> wanted;
        if (run.choice->chosen == ForecastMethod::Combination)
            wanted.assign(std::begin(kAllMethods), std::end(kAllMethods));
        else
            wanted.push_back(run.choice->chosen);
        // The slots exist before the parallel loop starts, so each index writes only its own
        // member and the vector does not move its elements meanwhile.
        run.members.resize(wanted.size());
        parallelFor(static_cast<int>(wanted.size()), [&](int i) {
            const ForecastMethod method = wanted[static_cast<std::size_t>(i)];
            MethodMember& m = run.members[static_cast<std::size_t>(i)];
            // A slot starts as not ok, so the test below treats a refit that failed and one that
            // was not tried alike: ARIMA is then searched on the whole series.
            if (method == ForecastMethod::Arima && orders) m = refitArimaMember(y, *orders, h, request.levels);
            // Without usable orders, the whole series gets its own search.
            if (method != ForecastMethod::Arima || !m.ok) m = fitMember(method, y, request, h, request.levels);
        });
        // A single chosen method that fails on the whole series is backed by Theta, added after
        // the failed member so that both can be seen. If Theta itself was chosen, the same fit
        // would only fail again; a combination goes on with its other members.
        if (run.choice->chosen != ForecastMethod::Combination && !run.members.back().ok &&
            run.choice->chosen != ForecastMethod::Theta)
            run.members.push_back(fitMember(ForecastMethod::Theta, y, request, h, request.levels));
        break;
    }
    case ClosingMethod::Combination:
        // No hold-outs are run here: each method is fitted once on the whole series. The orders
        // are not needed afterwards, hence the nullptr.
        for (ForecastMethod method : kAllMethods)
            run.members.push_back(method == ForecastMethod::Arima
                                      ? fitArimaMember(y, request.period, h, request.levels, nullptr, true)
                                      : fitMember(method, y, request, h, request.levels));
        break;
    }
    std::vector<PointForecast> forecasts;
    // A failed member drops out of the average and does not fail the run: when ETS fails, ARIMA
    // and Theta are averaged as two.
    for (const MethodMember& m : run.members)
        if (m.ok) forecasts.push_back(m.forecast);
    if (forecasts.empty()) {
        run.message = run.members.empty() ? "no method" : run.members.front().message;
        return run;
    }
    if (request.method == ClosingMethod::Choice && run.choice->chosen != ForecastMethod::Combination)
        forecasts.erase(forecasts.begin() + 1, forecasts.end());
    // A single forecast is passed on as it is, and averaging is left to two or more.
    run.forecast = forecasts.size() == 1 ? forecasts.front() : averageForecasts(forecasts);
    run.ok = true;
    run.message = "done";
    return run;
}

// Lists a member's fitted values as pairs of name and value. Values the model does not have are
// left out, so the position of an entry varies with the model and callers have to go by the name.
// The variances are stored, so sigma is their square root.
std::vector<std::pair<std::string, double>> memberParameters(const MethodMember& m) {
    std::vector<std::pair<std::string, double>> out;
    // Seasonal values are numbered from 1: s[0] is listed as "s1".
    auto seasons = [&](const std::vector<double>& s) {
        for (std::size_t j = 0; j < s.size(); ++j)
            out.emplace_back("s" + std::to_string(j + 1), s[j]);
    };
    switch (m.method) {
    case ForecastMethod::Ets: {
        const EtsParameters& p = m.ets.parameters;
        out.emplace_back("alpha", p.alpha);
        if (m.ets.model.hasTrend()) out.emplace_back("beta", p.beta);
        if (m.ets.model.seasonal()) out.emplace_back("gamma", p.gamma);
        if (m.ets.model.trend == EtsTrendType::Damped) out.emplace_back("phi", p.phi);
        out.emplace_back("l0", p.level);
        if (m.ets.model.hasTrend()) out.emplace_back("b0", p.slope);
        seasons(p.season);
        out.emplace_back("sigma", std::sqrt(m.ets.sigma2));
        out.emplace_back("loglik", m.ets.logLikelihood);
        out.emplace_back("aicc", m.ets.aicc);
        break;
    }
    case ForecastMethod::Theta:
        out.emplace_back("alpha", m.theta.smoothing.parameters.alpha);
        out.emplace_back("l0", m.theta.smoothing.parameters.level);
        out.emplace_back("a0", m.theta.intercept);
        out.emplace_back("b0", m.theta.slope);
        out.emplace_back("drift", m.theta.drift);
        if (m.theta.seasonal) seasons(m.theta.seasonIndex);
        out.emplace_back("sigma", std::sqrt(m.theta.smoothing.sigma2));
        break;
    case ForecastMethod::Arima:
        // Zero coefficients are skipped, but the numbers still follow the lag: phi of {0.5, 0,
        // 0.2} gives "phi1" and "phi3". The moving-average part below is treated alike.
        for (std::size_t j = 0; j < m.arima.phi.size(); ++j)
            if (m.arima.phi[j] != 0) out.emplace_back("phi" + std::to_string(j + 1), m.arima.phi[j]);
        for (std::size_t j = 0; j < m.arima.theta.size(); ++j)
            if (m.arima.theta[j] != 0) out.emplace_back("theta" + std::to_string(j + 1), m.arima.theta[j]);
        // Listed even when it is 0, which is also what an order without a mean holds.
        out.emplace_back("mean", m.arima.mean);
        out.emplace_back("sigma", std::sqrt(m.arima.sigma2));
        break;
    case ForecastMethod::Combination: break;
    }
    return out;
}

std::string memberName(const MethodMember& m) {
    switch (m.method) {
    case ForecastMethod::Ets: return "ETS(" + etsModelName(m.ets.model) + ")";
    case ForecastMethod::Theta: return m.theta.seasonal ? "Theta (seasonally adjusted)" : "Theta";
    case ForecastMethod::Arima: {
        std::string s = "ARIMA(" + std::to_string(m.p) + "," + std::to_string(m.arima.d) + "," + std::to_string(m.q) + ")";
        // The seasonal part depends on the period and not on the orders: p, d, q of 1, 1, 0 with
        // P, D, Q of 0, 1, 1 and period 12 give "ARIMA(1,1,0)(0,1,1)12", and seasonal orders that
        // are all 0 are still written out.
        if (m.arima.period >= 2)
            s += "(" + std::to_string(m.P) + "," + std::to_string(m.arima.D) + "," + std::to_string(m.Q) + ")" +
                 std::to_string(m.arima.period);
        return s;
    }
    case ForecastMethod::Combination: break;
    }
    return "";
}

} // namespace veltrana
