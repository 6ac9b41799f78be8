#pragma once
// The whole result of an order search as bits, so two searches compare exactly: d, D,
// the status and, per candidate in table order, its orders, verdict, criteria, root
// moduli and coefficients.
#include "numerics/OrderSearch.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace veltrana::test {

inline std::vector<std::uint64_t> searchTableBits(const OrderSearchResult& r) {
    std::vector<std::uint64_t> out{static_cast<std::uint64_t>(r.d), static_cast<std::uint64_t>(r.D),
                                   static_cast<std::uint64_t>(r.status)};
    for (const CandidateResult& c : r.ranked) {
        out.push_back(
            static_cast<std::uint64_t>(((c.order.p * 100 + c.order.q) * 100 + c.order.P) * 100 + c.order.Q));
        out.push_back(static_cast<std::uint64_t>(c.verdict));
        const RootMaxima roots = rootMaxOf(c);
        for (double v : {c.ss, c.aicc, roots.ar, roots.ma, c.fit.mean})
            out.push_back(std::bit_cast<std::uint64_t>(v));
        for (const std::vector<double>* v : {&c.fit.phi, &c.fit.theta})
            for (double x : *v)
                out.push_back(std::bit_cast<std::uint64_t>(x));
    }
    return out;
}

} // namespace veltrana::test
