#pragma once
// The trend rate search written straight from its description: one trial rate after the
// other, every pass evaluating its own exponentials, every store checked where it is
// made. A trial that throws Overflow is passed over; any other fault ends the search at
// its rate; when every trial was passed over the search fails with the first one's
// overflow. The reference whose bits and faults the search must keep however it shares
// out or overlaps its trials (tests and benchmarks).
#include "common/NumericFault.h"
#include "numerics/TrendFit.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace veltrana::test {

struct PlainTrendFault {
    FaultKind kind;
    std::string routine;
    float rate;         // the trial rate that raised it
    bool everyRejected; // no trial rate of the grid was usable
};

struct PlainTrendSearch {
    TrendBest best;
    std::optional<PlainTrendFault> fault;
};

inline PlainTrendSearch plainTrendSearch(const TrendRecord& r, const std::vector<float>& s,
                                         const std::vector<std::int32_t>& m, TrendBest start) {
    const int a = r.analysisFrom, b = r.analysisTo, L = r.analysisLength;
    const bool twin = r.modelCode == kTrendDouble;
    PlainTrendSearch out{start, {}};
    std::optional<PlainTrendFault> firstRejected;
    bool usable = false;
    for (int j = 0; j <= trendGridLastIndex(r.modelCode); ++j) {
        const float w = trendGridRate(r.modelCode, j);
        const double wd = w;
        float amp = 0, ssr = 0;
        try {
            float sxy = 0;
            for (int i = a; i <= b; ++i) {
                if (m[i] == 1) continue;
                if (twin) {
                    const double ep = storeDouble(expl(wd * i), "S_xy");
                    sxy = storeFloat(static_cast<long double>(sxy) + (ep + expl(-wd * i)) * s[i], "S_xy");
                } else {
                    sxy = storeFloat(static_cast<long double>(sxy) + expl(i * wd) * s[i], "S_xy");
                }
            }
            float sff;
            if (twin) {
                double p = storeDouble(-expl(2.0 * wd * (b + 1.0)), "S_ff");
                p = storeDouble(p + expl(-2.0 * wd * b), "S_ff");
                p = storeDouble(p + expl(2.0 * wd * a), "S_ff");
                p = storeDouble(p - expl(-2.0 * wd * (a - 1.0)), "S_ff");
                sff = storeFloat(divide(p, 1.0L - expl(2.0 * wd), "S_ff") + 2.0L * L, "S_ff");
                for (int i = a; i <= b; ++i) {
                    if (m[i] != 1) continue;
                    const double t = storeDouble(static_cast<long double>(sff) - expl(2.0 * wd * i), "S_ff");
                    sff = storeFloat(t - expl(-2.0 * wd * i) - 2.0L, "S_ff");
                }
            } else {
                const double e2a = storeDouble(expl(2.0 * wd * a), "S_ff");
                const double pr = storeDouble((1.0L - expl(2.0 * wd * L)) * e2a, "S_ff");
                sff = storeFloat(divide(pr, 1.0L - expl(2.0 * wd), "S_ff"), "S_ff");
                for (int i = a; i <= b; ++i)
                    if (m[i] == 1)
                        sff = storeFloat(static_cast<long double>(sff) - expl(2.0 * wd * i), "S_ff");
            }
            amp = storeFloat(divide(sxy, sff, "amplitude"), "amplitude");
            for (int i = a; i <= b; ++i) {
                if (m[i] == 1) continue;
                float res;
                if (twin) {
                    const double t =
                        storeDouble(static_cast<long double>(s[i]) - expl(wd * i) * amp, "residual");
                    res = storeFloat(t - expl(-wd * i) * amp, "residual");
                } else {
                    res = storeFloat(static_cast<long double>(s[i]) - expl(i * wd) * amp, "residual");
                }
                ssr = storeFloat(static_cast<long double>(ssr) + static_cast<long double>(res) * res,
                                 "sum of squares");
            }
        } catch (const NumericFault& e) {
            if (e.kind() != FaultKind::Overflow) {
                out.fault = PlainTrendFault{e.kind(), e.routine(), w, false};
                return out;
            }
            if (!firstRejected) firstRejected = PlainTrendFault{e.kind(), e.routine(), w, true};
            continue;
        }
        usable = true;
        if (ssr < out.best.sum) out.best = {w, amp, ssr};
    }
    if (!usable) out.fault = firstRejected;
    return out;
}

} // namespace veltrana::test
