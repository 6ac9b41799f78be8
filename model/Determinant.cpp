#include "model/Determinant.h"

#include "common/NumericFault.h"
#include "common/Parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace veltrana {
namespace {

// One term of the expansion, minor * sign * element + partial in long double rounded to
// float. The product of two floats is exact in double, so the sum is formed in double
// and rounded to float directly, which gives the same float unless the double sum lies
// exactly on a midpoint between two floats (there the long double sum may lie off it)
// or outside the normal float range below 2^127; those rare cases take the long double
// route. Adding the negated product is subtracting it, to the bit.
template <bool Negative> inline float addTerm(float partial, float minor, float element) {
    const double product = static_cast<double>(minor) * element;
    const double sum = Negative ? partial - product : partial + product;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(sum);
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1; // mantissa bits a float drops
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    const std::uint64_t exponent = (bits >> 52) & 0x7ff; // 897 .. 1149: 2^-126 <= |sum| < 2^127
    if (exponent - 897u <= 252u && (bits & kBelowFloat) != kMidpoint) return static_cast<float>(sum);
    if (sum == 0) return static_cast<float>(sum);
    const long double exact = static_cast<long double>(minor) * element;
    const long double v = Negative ? partial - exact : exact + partial;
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

// Every subset of `bits` rows as a mask, grouped by size, each group in increasing order.
// Built once per number of bits and shared.
class SubsetsBySize {
  public:
    explicit SubsetsBySize(int bits) : m_start(static_cast<size_t>(bits) + 2, 0) {
        const std::uint32_t count = 1u << bits;
        for (std::uint32_t mask = 0; mask < count; ++mask)
            ++m_start[static_cast<size_t>(std::popcount(mask)) + 1];
        for (size_t s = 1; s < m_start.size(); ++s)
            m_start[s] += m_start[s - 1];
        m_masks.resize(count);
        std::vector<size_t> fill(m_start.begin(), m_start.end() - 1);
        for (std::uint32_t mask = 0; mask < count; ++mask)
            m_masks[fill[static_cast<size_t>(std::popcount(mask))]++] = mask;
    }
    std::span<const std::uint32_t> ofSize(int size) const {
        return {m_masks.data() + m_start[static_cast<size_t>(size)],
                m_start[static_cast<size_t>(size) + 1] - m_start[static_cast<size_t>(size)]};
    }

  private:
    std::vector<size_t> m_start;
    std::vector<std::uint32_t> m_masks;
};

const SubsetsBySize& subsetsOf(int bits) {
    static std::mutex guard;
    static std::array<std::unique_ptr<SubsetsBySize>, kMaxDeterminantOrder + 1> cache;
    std::lock_guard<std::mutex> lock(guard);
    auto& slot = cache[static_cast<size_t>(bits)];
    if (!slot) slot = std::make_unique<SubsetsBySize>(bits);
    return *slot;
}

// Below these orders the threads cost more than they save: the subsets of one matrix,
// and the replaced rows, which are order times as much work.
constexpr int kParallelOrder = 17;
constexpr int kParallelReplacedOrder = 14;
// Subsets are taken in blocks that share all but their lowest kBlockBits rows; within a
// block by size. A subset's minors then lie in its own block (one size smaller, done
// before) or in an earlier block, and stay close in memory.
constexpr int kBlockBits = 8;
// Subsets of one size expanded side by side: their sums do not wait for each other.
constexpr size_t kLanes = 8;

// One space of subsets to expand: keys of `bits` bits; key k stands for the rows
// rowsOf(k) (sizeOffset more rows than bits in k), its minor without row i is
// minorOf(k, rows, i), and columnFor(size) gives the column a subset of that size is
// expanded along. Results go to out[k].
template <class Rows, class Minor, class Column> struct SubsetSpace {
    int bits;
    int sizeOffset;
    Rows rowsOf;
    Minor minorOf;
    Column columnFor;
    float* out;

    // The subsets of one block: high part `high`, every low part.
    void block(std::uint32_t high, const SubsetsBySize& lows, int lowBits) const {
        const std::uint32_t keyBase = high << lowBits;
        const int highSize = std::popcount(high) + sizeOffset;
        for (int lowSize = 0; lowSize <= lowBits; ++lowSize) {
            const int size = highSize + lowSize;
            if (size < 2) continue; // single rows are set beforehand
            const float* column = columnFor(size);
            const auto low = lows.ofSize(lowSize);
            size_t g = 0;
            for (; g + kLanes <= low.size(); g += kLanes) {
                std::uint32_t key[kLanes], rows[kLanes], rest[kLanes];
                float partial[kLanes];
                for (size_t k = 0; k < kLanes; ++k) {
                    key[k] = keyBase | low[g + k];
                    rows[k] = rest[k] = rowsOf(key[k]);
                    partial[k] = 0.0f;
                }
                // Terms alternate in sign, the first positive.
                auto step = [&]<bool Negative>() {
#pragma GCC unroll 8
                    for (size_t k = 0; k < kLanes; ++k) {
                        const int i = std::countr_zero(rest[k]);
                        rest[k] &= rest[k] - 1;
                        partial[k] = addTerm<Negative>(partial[k], minorOf(key[k], rows[k], i), column[i]);
                    }
                };
                for (int t = 0; t < size; t += 2) {
                    step.template operator()<false>();
                    if (t + 1 < size) step.template operator()<true>();
                }
                for (size_t k = 0; k < kLanes; ++k)
                    out[key[k]] = partial[k];
            }
            for (; g < low.size(); ++g) {
                const std::uint32_t key = keyBase | low[g];
                const std::uint32_t rows = rowsOf(key);
                float partial = 0.0f;
                bool negative = false;
                for (std::uint32_t rest = rows; rest != 0; rest &= rest - 1) {
                    const int i = std::countr_zero(rest);
                    const float minor = minorOf(key, rows, i);
                    partial = negative ? addTerm<true>(partial, minor, column[i])
                                       : addTerm<false>(partial, minor, column[i]);
                    negative = !negative;
                }
                out[key] = partial;
            }
        }
    }

    // Every block in increasing order, or, in parallel, the blocks whose high parts have
    // the same number of rows side by side (their minors lie in their own block or in
    // blocks with one high row fewer).
    void all(bool parallel) const {
        const int lowBits = std::min(bits, kBlockBits);
        const int highBits = bits - lowBits;
        const SubsetsBySize& lows = subsetsOf(lowBits);
        if (!parallel) {
            for (std::uint32_t high = 0; high < (1u << highBits); ++high)
                block(high, lows, lowBits);
            return;
        }
        const SubsetsBySize& highs = subsetsOf(highBits);
        for (int highSize = 0; highSize <= highBits; ++highSize) {
            const auto group = highs.ofSize(highSize);
            parallelFor(static_cast<int>(group.size()),
                        [&](int j) { block(group[static_cast<size_t>(j)], lows, lowBits); });
        }
    }
};

template <class Rows, class Minor, class Column>
SubsetSpace<Rows, Minor, Column> subsetSpace(int bits, int sizeOffset, Rows rows, Minor minor, Column column,
                                             float* out) {
    return {bits, sizeOffset, rows, minor, column, out};
}

// base[mask]: the determinant of the rows in mask with the last popcount(mask) columns.
void expandBase(const std::vector<float>& cols, int n, DeterminantWorkspace& ws) {
    const size_t full = size_t{1} << n;
    ws.base.resize(full);
    float* base = ws.base.data();
    for (int r = 0; r < n; ++r)
        base[size_t{1} << r] = cols[static_cast<size_t>(n - 1) * n + r];
    subsetSpace(
        n, 0, [](std::uint32_t k) { return k; },
        [base](std::uint32_t, std::uint32_t rows, int i) { return base[rows ^ (1u << i)]; },
        [&cols, n](int size) { return &cols[static_cast<size_t>(n - size) * n]; }, base)
        .all(n >= kParallelOrder);
}

// replaced[r]: the subsets holding row r, with row r replaced by `row`, indexed by the
// mask with bit r squeezed out; subsets without r are those of base. All rows go
// through the blocks together, one group of blocks after the other.
void expandReplaced(const std::vector<float>& cols, int n, std::span<const float> row,
                    DeterminantWorkspace& ws) {
    const size_t half = size_t{1} << (n - 1);
    ws.replaced.resize(static_cast<size_t>(n) * half);
    const float* base = ws.base.data();
    std::vector<std::vector<float>> colsWithRow(static_cast<size_t>(n), cols);
    auto space = [&](int r) {
        float* mine = ws.replaced.data() + static_cast<size_t>(r) * half;
        mine[0] = row[static_cast<size_t>(n - 1)];
        std::vector<float>& own = colsWithRow[static_cast<size_t>(r)];
        for (int c = 0; c < n; ++c)
            own[static_cast<size_t>(c) * n + r] = row[static_cast<size_t>(c)];
        const std::uint32_t low = (1u << r) - 1;
        const float* columns = own.data();
        return subsetSpace(
            n - 1, 1, [low, r](std::uint32_t k) { return (k & low) | (1u << r) | ((k >> r) << (r + 1)); },
            [base, mine, r](std::uint32_t k, std::uint32_t rows, int i) {
                if (i == r) return base[rows ^ (1u << i)];
                return mine[k ^ (1u << (i < r ? i : i - 1))];
            },
            [columns, n](int size) { return &columns[static_cast<size_t>(n - size) * n]; }, mine);
    };
    std::vector<decltype(space(0))> spaces;
    for (int r = 0; r < n; ++r)
        spaces.push_back(space(r));
    if (n < kParallelReplacedOrder) {
        for (const auto& sp : spaces)
            sp.all(false);
        return;
    }
    const int lowBits = std::min(n - 1, kBlockBits);
    const int highBits = n - 1 - lowBits;
    const SubsetsBySize& lows = subsetsOf(lowBits);
    const SubsetsBySize& highs = subsetsOf(highBits);
    for (int highSize = 0; highSize <= highBits; ++highSize) {
        const auto group = highs.ofSize(highSize);
        const int perRow = static_cast<int>(group.size());
        parallelFor(n * perRow, [&](int t) {
            spaces[static_cast<size_t>(t / perRow)].block(group[static_cast<size_t>(t % perRow)], lows,
                                                          lowBits);
        });
    }
}

} // namespace

float determinant(const SquareMatrix& m) {
    checkOrder(m.order());
    const int n = m.order();
    DeterminantWorkspace ws;
    expandBase(columnMajor(m), n, ws);
    return ws.base[(size_t{1} << n) - 1];
}

CramerDeterminants cramerDeterminants(const SquareMatrix& m, std::span<const float> row,
                                      DeterminantWorkspace* workspace) {
    checkOrder(m.order());
    const int n = m.order();
    if (static_cast<int>(row.size()) != n) throw std::invalid_argument("determinant: row size");
    DeterminantWorkspace local;
    DeterminantWorkspace& ws = workspace ? *workspace : local;
    const std::vector<float> cols = columnMajor(m);
    expandBase(cols, n, ws);
    expandReplaced(cols, n, row, ws);
    CramerDeterminants out;
    const size_t half = size_t{1} << (n - 1);
    out.full = ws.base[(size_t{1} << n) - 1];
    out.replaced.resize(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        out.replaced[static_cast<size_t>(r)] = ws.replaced[static_cast<size_t>(r) * half + half - 1];
    return out;
}

} // namespace veltrana
