#include "model/Determinant.h"

#include "common/NumericFault.h"
#include "common/Parallel.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace veltrana {
namespace {

// One term of the expansion, x * sign * element + partial in long double rounded to
// float. The product of two floats is exact in double, so the sum is formed in double
// and rounded to float directly, which gives the same float unless the double sum lies
// exactly on a midpoint between two floats (there the long double sum may lie off it)
// or outside the normal float range; those rare cases take the long double route.
inline float addTerm(float partial, float minor, int sign, float element) {
    const double sum = static_cast<double>(minor) * sign * element + partial;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(sum);
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1; // mantissa bits a float drops
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    const double magnitude = std::fabs(sum);
    if ((bits & kBelowFloat) != kMidpoint && magnitude >= std::numeric_limits<float>::min() &&
        magnitude <= std::numeric_limits<float>::max())
        return static_cast<float>(sum);
    if (sum == 0) return static_cast<float>(sum);
    const long double v = static_cast<long double>(minor) * sign * element + partial;
    const float f = static_cast<float>(v);
    if (!std::isfinite(f))
        throw NumericFault(std::isnan(f) ? FaultKind::Invalid : FaultKind::Overflow, "determinant");
    return f;
}

void checkOrder(int order) {
    if (order < 1 || order > kMaxDeterminantOrder)
        throw std::invalid_argument("determinant: order out of range");
}

// Columns of m as contiguous arrays: column c of the minors is read row after row.
std::vector<float> columnMajor(const SquareMatrix& m) {
    const int n = m.order();
    std::vector<float> cols(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            cols[static_cast<size_t>(c) * n + r] = m.at(r, c);
    return cols;
}

// Below this order the threads cost more than they save.
constexpr int kParallelOrder = 14;

inline float subsetDeterminant(const std::vector<float>& memo, const float* column, std::uint32_t mask) {
    float partial = 0.0f;
    int sign = 1;
    for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        partial = addTerm(partial, memo[mask ^ (1u << i)], sign, column[i]);
        sign = -sign;
    }
    return partial;
}

// memo[mask] = determinant of the rows in mask with the last popcount(mask) columns.
// A subset needs only subsets one row smaller: serially one increasing sweep does, in
// parallel the subsets of one size are shared out, size after size.
std::vector<float> subsetDeterminants(const std::vector<float>& cols, int n) {
    const std::uint32_t count = 1u << n;
    std::vector<float> memo(count, 0.0f);
    for (int r = 0; r < n; ++r)
        memo[1u << r] = cols[static_cast<size_t>(n - 1) * n + r];
    if (n < kParallelOrder) {
        for (std::uint32_t mask = 1; mask < count; ++mask) {
            const int size = std::popcount(mask);
            if (size > 1)
                memo[mask] = subsetDeterminant(memo, &cols[static_cast<size_t>(n - size) * n], mask);
        }
        return memo;
    }
    const int chunks = 64;
    const std::uint32_t chunk = count / chunks;
    for (int size = 2; size <= n; ++size) {
        const float* column = &cols[static_cast<size_t>(n - size) * n];
        parallelFor(chunks, [&](int c) {
            const std::uint32_t end = (static_cast<std::uint32_t>(c) + 1) * chunk;
            for (std::uint32_t mask = static_cast<std::uint32_t>(c) * chunk; mask < end; ++mask)
                if (std::popcount(mask) == size) memo[mask] = subsetDeterminant(memo, column, mask);
        });
    }
    return memo;
}

// The determinant with row r replaced by `row`. Only subsets holding r differ from
// `base`; they are indexed with bit r squeezed out.
float replacedDeterminant(const std::vector<float>& cols, int n, const std::vector<float>& base, int r,
                          std::span<const float> row) {
    const std::uint32_t low = (1u << r) - 1;
    const std::uint32_t rBit = 1u << r;
    const std::uint32_t count = 1u << (n - 1);
    auto squeeze = [&](std::uint32_t mask) { return (mask & low) | ((mask >> (r + 1)) << r); };
    std::vector<float> memo(count, 0.0f);
    for (std::uint32_t idx = 0; idx < count; ++idx) {
        const std::uint32_t mask = (idx & low) | rBit | ((idx >> r) << (r + 1));
        const int size = std::popcount(mask);
        const int c = n - size;
        const float* column = &cols[static_cast<size_t>(c) * n];
        if (size == 1) {
            memo[idx] = row[static_cast<size_t>(c)];
            continue;
        }
        float partial = 0.0f;
        int sign = 1;
        for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            const std::uint32_t child = mask ^ (1u << i);
            const float minor = i == r ? base[child] : memo[squeeze(child)];
            const float element = i == r ? row[static_cast<size_t>(c)] : column[i];
            partial = addTerm(partial, minor, sign, element);
            sign = -sign;
        }
        memo[idx] = partial;
    }
    return memo[count - 1];
}

} // namespace

float determinant(const SquareMatrix& m) {
    checkOrder(m.order());
    const int n = m.order();
    return subsetDeterminants(columnMajor(m), n)[(1u << n) - 1];
}

CramerDeterminants cramerDeterminants(const SquareMatrix& m, std::span<const float> row) {
    checkOrder(m.order());
    const int n = m.order();
    if (static_cast<int>(row.size()) != n) throw std::invalid_argument("determinant: row size");
    const std::vector<float> cols = columnMajor(m);
    const std::vector<float> base = subsetDeterminants(cols, n);
    CramerDeterminants out;
    out.full = base[(1u << n) - 1];
    out.replaced.assign(static_cast<size_t>(n), 0.0f);
    const int minParallel = n >= kParallelOrder ? 2 : n + 1;
    parallelFor(
        n, [&](int r) { out.replaced[static_cast<size_t>(r)] = replacedDeterminant(cols, n, base, r, row); },
        minParallel);
    return out;
}

} // namespace veltrana
