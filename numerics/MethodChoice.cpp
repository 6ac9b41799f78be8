/*
 * Picks a forecasting method by hold-out error and computes point forecasts and bands for an ARIMA
 * model given as polynomials. The choice fits each method on shortened copies of the series,
 * compares the forecasts with the values held back, and keeps the lowest mean absolute error. Fits
 * run in parallel and share two tables indexed by method and origin; scoring reads them afterwards
 * in a fixed order. The ARIMA forecast differences the series, runs the recursion on the
 * differences and integrates the result back.
 */
#include "numerics/MethodChoice.h"

#include "common/Parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrana {

const char* forecastMethodName(ForecastMethod method) {
    switch (method) {
    case ForecastMethod::Arima: return "arima";
    case ForecastMethod::Ets: return "ets";
    case ForecastMethod::Theta: return "theta";
    case ForecastMethod::Combination: return "combination";
    }
    return "";
}

MethodChoiceOutcome chooseForecastMethod(std::span<const double> y, int horizon, std::span<const MethodEntry> methods,
                                         int minTraining, ForecastMethod fallback, int origins, bool combination) {
    MethodChoiceOutcome out;
    out.chosen = fallback;
    const int n = static_cast<int>(y.size());
    std::vector<int> ends; // training lengths
    for (int o = 0; o < origins; ++o) {
        // With 20 values, a horizon of 4 and 3 origins the lengths are 16, 15 and 14; a
        // minTraining of 15 drops the last.
        const int len = n - horizon - o;
        if (len >= std::max(minTraining, 1)) ends.push_back(len);
    }
    // Filled before the early return, so a series that is too short still reports each method,
    // with 0 origins.
    for (const MethodEntry& m : methods)
        out.scores.push_back({m.method, 0, 0.0});
    if (ends.empty() || methods.empty()) {
        out.termination = MethodChoiceTermination::TooShort;
        out.message = "the series is too short for a hold-out; the fallback method is taken";
        return out;
    }
    const std::size_t M = methods.size(), O = ends.size();
    std::vector<std::optional<double>> error(M * O); // the sum of absolute errors of one hold-out
    std::vector<std::vector<double>> forecasts(M * O);
    parallelFor(static_cast<int>(M * O), [&](int k) {
        // k runs through all origins of one method before the next, and each task writes only slot
        // k of the two tables, so no lock is needed. With O = 3, k = 5 is method 1 at origin 2.
        const std::size_t mi = static_cast<std::size_t>(k) / O, oi = static_cast<std::size_t>(k) % O;
        const int len = ends[oi];
        const std::optional<PointForecast> f = methods[mi].forecaster(y.first(static_cast<std::size_t>(len)), horizon, {});
        if (!f || f->mean.size() != static_cast<std::size_t>(horizon)) return;
        double sum = 0;
        for (int h = 0; h < horizon; ++h)
            sum += std::fabs(y[static_cast<std::size_t>(len + h)] - f->mean[static_cast<std::size_t>(h)]);
        // A NaN or infinite error leaves the slot empty, which counts as a failed hold-out just
        // like a missing or short forecast.
        if (std::isfinite(sum)) {
            error[static_cast<std::size_t>(k)] = sum;
            forecasts[static_cast<std::size_t>(k)] = f->mean;
        }
    });
    // Only the origins every method forecast compare fairly.
    std::vector<bool> common(O, true);
    for (std::size_t oi = 0; oi < O; ++oi)
        for (std::size_t mi = 0; mi < M; ++mi)
            if (!error[mi * O + oi]) common[oi] = false;
    double best = std::numeric_limits<double>::infinity();
    bool any = false;
    for (std::size_t mi = 0; mi < M; ++mi) {
        MethodScore& s = out.scores[mi];
        double sum = 0;
        for (std::size_t oi = 0; oi < O; ++oi)
            if (error[mi * O + oi]) {
                ++s.origins;
                // origins counts each success of the method, but the sum takes common origins
                // only. If one method forecast origins 0 and 1 and the other only 0, both are
                // averaged over origin 0.
                if (common[oi]) sum += *error[mi * O + oi];
            }
        const int commonCount = static_cast<int>(std::count(common.begin(), common.end(), true));
        s.meanAbsError = commonCount > 0 ? sum / (commonCount * horizon) : std::numeric_limits<double>::infinity();
        // The strict comparison leaves a tie with the earlier entry.
        if (commonCount > 0 && s.meanAbsError < best) {
            best = s.meanAbsError;
            out.chosen = s.method;
            any = true;
        }
    }
    if (combination && M >= 2) {
        MethodScore c{ForecastMethod::Combination, 0, 0.0};
        double sum = 0;
        for (std::size_t oi = 0; oi < O; ++oi) {
            if (!common[oi]) continue;
            ++c.origins;
            for (int h = 0; h < horizon; ++h) {
                // Forecasts are averaged before the error is taken, so opposite misses cancel: 8
                // and 12 against an actual 10 give error 0, although each method alone is off by
                // 2.
                double mean = 0;
                for (std::size_t mi = 0; mi < M; ++mi)
                    mean += forecasts[mi * O + oi][static_cast<std::size_t>(h)] / static_cast<double>(M);
                sum += std::fabs(y[static_cast<std::size_t>(ends[oi] + h)] - mean);
            }
        }
        c.meanAbsError = c.origins > 0 ? sum / (c.origins * horizon) : std::numeric_limits<double>::infinity();
        if (c.origins > 0 && c.meanAbsError < best) {
            best = c.meanAbsError;
            out.chosen = c.method;
        }
        // Appended after the methods, so that index mi still matches scores and methods in the
        // loop below.
        out.scores.push_back(c);
    }
    if (!any) {
        // Some method failed everywhere: choose among those that forecast every origin.
        for (std::size_t mi = 0; mi < M; ++mi) {
            MethodScore& s = out.scores[mi];
            // This also keeps the dereference below valid, since a full count means that no slot
            // of the method is empty. The others keep their infinite error.
            if (s.origins != static_cast<int>(O)) continue;
            double sum = 0;
            for (std::size_t oi = 0; oi < O; ++oi)
                sum += *error[mi * O + oi];
            s.meanAbsError = sum / (static_cast<double>(O) * horizon);
            if (s.meanAbsError < best) {
                best = s.meanAbsError;
                out.chosen = s.method;
                any = true;
            }
        }
    }
    out.termination = any ? MethodChoiceTermination::Chosen : MethodChoiceTermination::NoneForecast;
    out.message = any ? "chosen by the hold-out error" : "no method forecast a hold-out; the fallback method is taken";
    return out;
}

PointForecast forecastArimaPolynomials(std::span<const double> y, const ArimaPolynomials& model, int horizon,
                                       std::span<const double> levels) {
    // Delta(B) = (1 - B)^d (1 - B^s)^D as delta[0..], delta[0] = 1.
    std::vector<double> delta{1.0};
    // Multiplies delta by (1 - B^lag). Starting from 1, d = 1 and then D = 1 at period 4 give 1,
    // -1, 0, 0, -1, 1.
    auto multiply = [&](int lag) {
        std::vector<double> next(delta.size() + static_cast<std::size_t>(lag), 0.0);
        for (std::size_t i = 0; i < delta.size(); ++i) {
            next[i] += delta[i];
            next[i + static_cast<std::size_t>(lag)] -= delta[i];
        }
        delta = std::move(next);
    };
    for (int i = 0; i < model.d; ++i)
        multiply(1);
    if (model.period >= 2)
        for (int i = 0; i < model.D; ++i)
            multiply(model.period);
    const std::size_t deg = delta.size() - 1, n = y.size();
    const auto H = static_cast<std::size_t>(std::max(horizon, 0));
    PointForecast out;
    // Differencing uses up deg values, so at least one more is needed; otherwise the mean stays
    // empty, a size that the hold-out check treats as a failure for a positive horizon.
    if (n <= deg) return out;
    std::vector<double> w(n - deg);
    for (std::size_t t = deg; t < n; ++t) {
        double v = 0;
        for (std::size_t i = 0; i <= deg; ++i)
            v += delta[i] * y[t - i];
        w[t - deg] = v;
    }
    const std::size_t p = model.phi.size(), q = model.theta.size(), nw = w.size();
    const double mu = model.mean;
    // The H extra entries stay 0 as the expected future innovations, so the moving-average terms
    // fade out after q steps.
    std::vector<double> a(nw + H, 0.0);
    for (std::size_t t = p; t < nw; ++t) {
        double v = w[t] - mu;
        for (std::size_t j = 1; j <= p; ++j)
            v -= model.phi[j - 1] * (w[t - j] - mu);
        for (std::size_t j = 1; j <= q && j <= t; ++j)
            v += model.theta[j - 1] * a[t - j];
        a[t] = v;
    }
    // Sized once and filled: GCC 12 at -O3 takes a resize of a copy for an overflow.
    std::vector<double> wf(nw + H, 0.0), yf(n + H, 0.0);
    std::copy(w.begin(), w.end(), wf.begin());
    std::copy(y.begin(), y.end(), yf.begin());
    out.mean.resize(H);
    for (std::size_t k = 0; k < H; ++k) {
        const std::size_t t = nw + k;
        double v = mu;
        // Later steps read earlier forecasts from wf. The j <= t guard drops lags before the first
        // difference, as if those values equalled the mean.
        for (std::size_t j = 1; j <= p && j <= t; ++j)
            v += model.phi[j - 1] * (wf[t - j] - mu);
        for (std::size_t j = 1; j <= q && j <= t; ++j)
            v -= model.theta[j - 1] * a[t - j];
        wf[t] = v;
        double yv = v;
        // Solves the differencing equation for the newest value. With d = 1, a last value of 50
        // and forecast differences of 2 and 2 give 52 and 54.
        for (std::size_t i = 1; i <= deg; ++i)
            yv -= delta[i] * yf[n + k - i];
        yf[n + k] = yv;
        out.mean[k] = yv;
    }
    // Hold-out fits ask for no levels and stop here; the H test also protects psi[0] below.
    if (levels.empty() || H == 0) return out;
    // 1 - sum Phi_i B^i = (1 - sum phi_j B^j) Delta(B).
    std::vector<double> ar(p + 1, 0.0);
    ar[0] = 1;
    for (std::size_t j = 1; j <= p; ++j)
        ar[j] = -model.phi[j - 1];
    std::vector<double> full(ar.size() + deg, 0.0);
    for (std::size_t i = 0; i < ar.size(); ++i)
        for (std::size_t j = 0; j <= deg; ++j)
            full[i + j] += ar[i] * delta[j];
    std::vector<double> psi(H, 0.0);
    psi[0] = 1;
    for (std::size_t j = 1; j < H; ++j) {
        double v = j <= q ? -model.theta[j - 1] : 0.0;
        // full holds the coefficients with their signs on the left side, hence the subtraction.
        // For d = 1 without other terms full is 1, -1, each psi is 1 and the variance at step 3 is
        // 3 * sigma2.
        for (std::size_t i = 1; i < full.size() && i <= j; ++i)
            v -= full[i] * psi[j - i];
        psi[j] = v;
    }
    std::vector<double> var(H);
    double acc = 0;
    for (std::size_t h = 0; h < H; ++h) {
        acc += psi[h] * psi[h];
        var[h] = model.sigma2 * acc;
    }
    for (double lv : levels) {
        ForecastBand band{lv, std::vector<double>(H), std::vector<double>(H)};
        const double z = normalBoundFactor(lv);
        for (std::size_t h = 0; h < H; ++h) {
            band.lower[h] = out.mean[h] - z * std::sqrt(var[h]);
            band.upper[h] = out.mean[h] + z * std::sqrt(var[h]);
        }
        out.bands.push_back(std::move(band));
    }
    return out;
}

} // namespace veltrana
