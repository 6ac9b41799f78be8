#include "numerics/Determinant.h"

#include "common/NumericFault.h"
#include "common/Parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Every block of subsets by its high part: in increasing order, or, in parallel, the
// blocks whose high parts have the same number of rows side by side (their minors lie in
// their own block or in blocks with one high row fewer).
void forEachBlock(int highBits, bool parallel, const std::function<void(std::uint32_t)>& block) {
    if (!parallel) {
        for (std::uint32_t high = 0; high < (1u << highBits); ++high)
            block(high);
        return;
    }
    const SubsetsBySize& highs = subsetsOf(highBits);
    for (int highSize = 0; highSize <= highBits; ++highSize) {
        const auto group = highs.ofSize(highSize);
        parallelFor(static_cast<int>(group.size()), [&](int j) { block(group[static_cast<size_t>(j)]); });
    }
}

// Below these orders the threads cost more than they save: the subsets of one matrix,
// and the Cramer set, which is order times as much work.
constexpr int kParallelOrder = 17;
constexpr int kParallelCramerOrder = 14;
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

    // Every block, as forEachBlock orders them.
    void all(bool parallel) const {
        const int lowBits = std::min(bits, kBlockBits);
        const SubsetsBySize& lows = subsetsOf(lowBits);
        forEachBlock(bits - lowBits, parallel, [&](std::uint32_t high) { block(high, lows, lowBits); });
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

std::atomic<bool> g_wideLanes{true};

// One run of the Cramer table to expand: `size` rows; term t multiplies minor[t], the
// run of the subset without the t-th row, by element[t] (the sign of the term applied).
struct RunTerms {
    int size;
    const float* minor[kMaxDeterminantOrder];
    float element[kMaxDeterminantOrder];
    float replaced[2]; // the replacing row's element in the same column, and negated
    float* out;
};

// One block of the table: the subsets with high rows `high` (highSize of them, the
// matrix rows highRow[]) and every low part; highMinor[j] is the block without the j-th
// high row.
struct BlockTerms {
    int n;
    int lowBits;
    std::uint32_t high;
    int highSize;
    float* block;
    const std::uint32_t* lowStart;
    const float* highMinor[kMaxDeterminantOrder];
    int highRow[kMaxDeterminantOrder];
    const float* cols;
    const float* row;
};

// A run expanded lane by lane with addTerm, row i's own lane last in each term: the
// expansion by definition, and where its faults are raised.
void laneByLane(const RunTerms& run) {
    const int lanes = run.size + 1;
    float p[kMaxDeterminantOrder + 1] = {};
    for (int t = 0; t < run.size; ++t) {
        const float* m = run.minor[t];
        for (int j = 0; j < lanes; ++j)
            if (j != t + 1) p[j] = addTerm<false>(p[j], j <= t ? m[j] : m[j - 1], run.element[t]);
        p[t + 1] = addTerm<false>(p[t + 1], m[0], run.replaced[t % 2]);
    }
    std::copy(p, p + lanes, run.out);
}

// Lane masks, read as windows: lanes j of a run with j > o at kAboveOwn + kWindow - 1 - o
// (those above row i's own lane o, which take the minor's lane before theirs), the own
// lane j == o at kOwnLane + kWindow - o; and the first `count` lanes of a quad (1 .. 4).
constexpr int kWindow = 32;
constexpr auto kAboveOwn = [] {
    std::array<std::int32_t, 2 * kWindow> w{};
    for (int i = kWindow; i < 2 * kWindow; ++i)
        w[static_cast<size_t>(i)] = -1;
    return w;
}();
constexpr auto kOwnLane = [] {
    std::array<std::int64_t, 2 * kWindow> w{};
    w[kWindow] = -1;
    return w;
}();
alignas(16) constexpr std::int32_t kFirstLanes[4][4] = {
    {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
// A double sum rounds to float as its long double counterpart does when it is 0, or
// when its magnitude is at least 2^-126 and its dropped bits are not a midpoint. A
// nonzero sum of a float and a product of two floats is at least 2^-298 in magnitude, so
// the magnitude's bits less one, read as a double, are normal, and NaN for 0.
constexpr double kSmallestNormal = 0x1.0p-126;
constexpr std::int64_t kMagnitude = 0x7fffffffffffffff;
constexpr std::int64_t kDropped = (std::int64_t{1} << 29) - 1, kMidpoint = std::int64_t{1} << 28;

#if defined(__x86_64__)
// The first `count` (1 .. 4) floats of v: the run after them may be expanded already.
inline void storeFirst(float* p, __m128 v, int count) {
    switch (count) {
    case 1: _mm_store_ss(p, v); break;
    case 2: _mm_storel_pi(reinterpret_cast<__m64*>(p), v); break;
    case 3:
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
        break;
    default: _mm_storeu_ps(p, v); break;
    }
}

// What both instruction sets do alike with a quad of floats; inlined into the AVX2
// code as its AVX2 forms.
struct Quad {
    using Floats = __m128;
    static Floats load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Floats v) { _mm_storeu_ps(p, v); }
    // The first `count` (1 .. 4) lanes of v, the others 0.
    static Floats first(Floats v, int count) {
        return _mm_and_ps(
            v, _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(kFirstLanes[count - 1]))));
    }
    static bool finite(Floats v) {
        const __m128 a = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        return _mm_movemask_ps(_mm_cmple_ps(a, _mm_set1_ps(std::numeric_limits<float>::max()))) == 0xf;
    }
};

namespace sse2 {
struct Lanes : Quad {
    struct Sums {
        __m128d low, high;
    };

    static Floats select(Floats mask, Floats yes, Floats no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    }
    static Floats shifted(Floats here, Floats before, const std::int32_t* above) {
        return select(_mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above))), before,
                      here);
    }
    static Sums zero() { return {_mm_setzero_pd(), _mm_setzero_pd()}; }
    static Sums widen(Floats v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
    static Floats narrow(Sums s) { return _mm_movelh_ps(_mm_cvtpd_ps(s.low), _mm_cvtpd_ps(s.high)); }
    static Sums times(Floats minor, float e) {
        const Sums m = widen(minor);
        const __m128d ev = _mm_set1_pd(e);
        return {_mm_mul_pd(m.low, ev), _mm_mul_pd(m.high, ev)};
    }
    static Sums own(Sums product, double ownProduct, const std::int64_t* lane) {
        const __m128d o = _mm_set1_pd(ownProduct);
        const __m128d maskLow = _mm_castsi128_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lane)));
        const __m128d maskHigh =
            _mm_castsi128_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lane + 2)));
        return {_mm_or_pd(_mm_and_pd(maskLow, o), _mm_andnot_pd(maskLow, product.low)),
                _mm_or_pd(_mm_and_pd(maskHigh, o), _mm_andnot_pd(maskHigh, product.high))};
    }
    static Sums add(Sums a, Sums b) { return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)}; }
    static Sums largest() { return {_mm_set1_pd(1.0), _mm_set1_pd(1.0)}; }
    static Sums smaller(Sums least, Sums s) {
        auto one = [](__m128d acc, __m128d v) {
            const __m128i bits = _mm_castpd_si128(v);
            const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi64x(kMagnitude));
            // The midpoint test on the low words, spread over the whole lane.
            const __m128i mid = _mm_shuffle_epi32(
                _mm_cmpeq_epi32(_mm_and_si128(bits, _mm_set1_epi64x(kDropped)), _mm_set1_epi64x(kMidpoint)),
                _MM_SHUFFLE(2, 2, 0, 0));
            const __m128i less = _mm_andnot_si128(mid, _mm_sub_epi64(magnitude, _mm_set1_epi64x(1)));
            return _mm_min_pd(_mm_castsi128_pd(less), acc);
        };
        return {one(least.low, s.low), one(least.high, s.high)};
    }
    static bool normal(Sums a, Sums b) {
        const __m128d least = _mm_min_pd(_mm_min_pd(a.low, a.high), _mm_min_pd(b.low, b.high));
        return _mm_movemask_pd(_mm_cmpge_pd(least, _mm_set1_pd(kSmallestNormal))) == 0x3;
    }
};
#include "numerics/CramerRuns.inc"
} // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
struct Lanes : Quad {
    using Sums = __m256d;

    static Floats shifted(Floats here, Floats before, const std::int32_t* above) {
        return _mm_blendv_ps(here, before,
                             _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above))));
    }
    static Sums zero() { return _mm256_setzero_pd(); }
    static Sums widen(Floats v) { return _mm256_cvtps_pd(v); }
    static Floats narrow(Sums s) { return _mm256_cvtpd_ps(s); }
    static Sums times(Floats minor, float e) {
        return _mm256_mul_pd(_mm256_cvtps_pd(minor), _mm256_set1_pd(e));
    }
    static Sums own(Sums product, double ownProduct, const std::int64_t* lane) {
        return _mm256_blendv_pd(
            product, _mm256_set1_pd(ownProduct),
            _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane))));
    }
    static Sums add(Sums a, Sums b) { return _mm256_add_pd(a, b); }
    static Sums largest() { return _mm256_set1_pd(1.0); }
    static Sums smaller(Sums least, Sums s) {
        const __m256i bits = _mm256_castpd_si256(s);
        const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi64x(kMagnitude));
        const __m256i mid = _mm256_cmpeq_epi64(_mm256_and_si256(bits, _mm256_set1_epi64x(kDropped)),
                                               _mm256_set1_epi64x(kMidpoint));
        const __m256i less = _mm256_andnot_si256(mid, _mm256_sub_epi64(magnitude, _mm256_set1_epi64x(1)));
        return _mm256_min_pd(_mm256_castsi256_pd(less), least);
    }
    static bool normal(Sums a, Sums b) {
        return _mm256_movemask_pd(
                   _mm256_cmp_pd(_mm256_min_pd(a, b), _mm256_set1_pd(kSmallestNormal), _CMP_GE_OQ)) == 0xf;
    }
};
#include "numerics/CramerRuns.inc"
} // namespace avx2
#pragma GCC pop_options
#else
namespace portable {
struct Lanes {
    using Floats = std::array<float, 4>;
    using Sums = std::array<double, 4>;

    static Floats load(const float* p) { return {p[0], p[1], p[2], p[3]}; }
    static void store(float* p, Floats v) { std::copy(v.begin(), v.end(), p); }
    static Floats shifted(Floats here, Floats before, const std::int32_t* above) {
        for (int j = 0; j < 4; ++j)
            if (above[j]) here[j] = before[j];
        return here;
    }
    static Floats first(Floats v, int count) {
        for (int j = count; j < 4; ++j)
            v[j] = 0.0f;
        return v;
    }
    static Sums zero() { return {}; }
    static Sums widen(Floats v) { return {v[0], v[1], v[2], v[3]}; }
    static Floats narrow(Sums s) {
        return {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]),
                static_cast<float>(s[3])};
    }
    static Sums times(Floats minor, float e) {
        Sums p = widen(minor);
        for (double& x : p)
            x *= e;
        return p;
    }
    static Sums own(Sums product, double ownProduct, const std::int64_t* lane) {
        for (int j = 0; j < 4; ++j)
            if (lane[j]) product[j] = ownProduct;
        return product;
    }
    static Sums add(Sums a, Sums b) {
        for (int j = 0; j < 4; ++j)
            a[j] += b[j];
        return a;
    }
    static Sums largest() { return {1.0, 1.0, 1.0, 1.0}; }
    static Sums smaller(Sums least, Sums s) {
        for (int j = 0; j < 4; ++j) {
            const std::int64_t bits = std::bit_cast<std::int64_t>(s[j]);
            const double less =
                (bits & kDropped) == kMidpoint ? 0.0 : std::bit_cast<double>((bits & kMagnitude) - 1);
            if (less < least[j]) least[j] = less;
        }
        return least;
    }
    static bool normal(Sums a, Sums b) {
        for (int j = 0; j < 4; ++j)
            if (!(std::min(a[j], b[j]) >= kSmallestNormal)) return false;
        return true;
    }
    static bool finite(Floats v) {
        return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
    }
};
inline void storeFirst(float* p, Lanes::Floats v, int count) {
    std::copy(v.begin(), v.begin() + count, p);
}
#include "numerics/CramerRuns.inc"
} // namespace portable
#endif

// The Cramer set in one table: for every row subset S a run of |S| + 1 floats, first
// base(S), then for each row r of S in increasing order the determinant of the same rows
// and columns with row r replaced. A run takes every term from the run of one minor
// S \ {i}, a few contiguous floats. Subsets come in blocks that share their high rows
// (all but the lowest kBlockBits); the blocks are taken in groups by their number of
// high rows, since a block reads only its own group and the one before. From
// kParallelCramerOrder on the groups go to the threads one after the other, and two
// groups are kept at a time: each group takes the place of the one two before it.
class CramerTable {
  public:
    CramerTable(int n, ScratchFloats& storage, bool parallel)
        : m_n(n), m_lowBits(std::min(n, kBlockBits)), m_parallel(parallel) {
        const int highBits = n - m_lowBits;
        const std::uint32_t lowCount = 1u << m_lowBits;
        m_lowStart.resize(lowCount);
        for (std::uint32_t l = 0, sum = 0; l < lowCount; ++l) {
            m_lowStart[l] = sum; // sum of |L'| over L' < l
            sum += static_cast<std::uint32_t>(std::popcount(l));
        }
        const size_t lowSizes = static_cast<size_t>(m_lowBits) << (m_lowBits - 1); // sum of |L| over a block
        const SubsetsBySize& highs = subsetsOf(highBits);
        m_rank.resize(size_t{1} << highBits);
        m_groupStart.resize(static_cast<size_t>(highBits) + 1);
        m_blockFloats.resize(m_groupStart.size());
        size_t evenEnd = 0, oddEnd = 0, end = 0;
        for (int c = 0; c <= highBits; ++c) {
            const auto group = highs.ofSize(c);
            for (size_t j = 0; j < group.size(); ++j)
                m_rank[group[j]] = static_cast<std::uint32_t>(j);
            m_blockFloats[c] = kBlockHead + static_cast<size_t>(lowCount) * (c + 1) + lowSizes + kBlockTail;
            const size_t floats = group.size() * m_blockFloats[c];
            m_groupStart[c] = parallel ? 0 : end;
            end += floats;
            size_t& largest = c % 2 == 0 ? evenEnd : oddEnd;
            largest = std::max(largest, floats);
        }
        if (parallel)
            for (int c = 1; c <= highBits; c += 2)
                m_groupStart[c] = evenEnd;
        m_table = storage.reserve(parallel ? evenEnd + oddEnd : end);
    }

    void all(const std::vector<float>& cols, std::span<const float> row) const {
#if defined(__x86_64__)
        void (*expand)(const BlockTerms&) = m_wide ? avx2::expandBlock : sse2::expandBlock;
#else
        void (*expand)(const BlockTerms&) = portable::expandBlock;
#endif
        forEachBlock(m_n - m_lowBits, m_parallel,
                     [&](std::uint32_t high) { expand(terms(high, cols, row)); });
    }

    // The run of the whole matrix.
    const float* whole() const {
        const std::uint32_t high = (1u << (m_n - m_lowBits)) - 1, low = (1u << m_lowBits) - 1;
        return blockOf(high) + static_cast<size_t>(low) * (std::popcount(high) + 1) + m_lowStart[low];
    }

  private:
    // Around its runs a block keeps a quad on either side for the loads of whole quads
    // that reach past a run (the lanes they fill are not used).
    static constexpr size_t kBlockHead = 4, kBlockTail = 4;

    float* blockOf(std::uint32_t high) const {
        const int c = std::popcount(high);
        return m_table + m_groupStart[c] + m_rank[high] * m_blockFloats[c] + kBlockHead;
    }

    BlockTerms terms(std::uint32_t high, const std::vector<float>& cols, std::span<const float> row) const {
        BlockTerms b;
        b.n = m_n;
        b.lowBits = m_lowBits;
        b.high = high;
        b.highSize = std::popcount(high);
        b.block = blockOf(high);
        b.lowStart = m_lowStart.data();
        int j = 0;
        for (std::uint32_t rest = high; rest != 0; rest &= rest - 1, ++j) {
            const int bit = std::countr_zero(rest);
            b.highMinor[j] = blockOf(high ^ (1u << bit));
            b.highRow[j] = m_lowBits + bit;
        }
        b.cols = cols.data();
        b.row = row.data();
        return b;
    }

    int m_n;
    int m_lowBits;
    bool m_parallel;
#if defined(__x86_64__)
    bool m_wide = g_wideLanes.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx2");
#endif
    std::vector<std::uint32_t> m_lowStart;
    std::vector<std::uint32_t> m_rank; // of a high part among those of its size
    std::vector<size_t> m_groupStart;  // where the blocks of each high size begin
    std::vector<size_t> m_blockFloats; // by high size
    float* m_table = nullptr;
};

} // namespace

void ScratchFloats::Free::operator()(float* p) const {
    std::free(p);
}

float* ScratchFloats::reserve(size_t count) {
    if (count <= m_count) return m_data.get();
    // A large table in whole huge pages, so that the kernel can back it with them; a
    // small one in cache lines (a huge page would be cleared whole at its first touch).
    constexpr size_t kHugePage = size_t{2} << 20, kLine = 64;
    const bool huge = count * sizeof(float) >= 4 * kHugePage;
    const size_t unit = huge ? kHugePage : kLine;
    const size_t bytes = (count * sizeof(float) + unit - 1) / unit * unit;
    m_data.reset();
    m_count = 0;
    auto* p = static_cast<float*>(std::aligned_alloc(unit, bytes));
    if (!p) throw std::bad_alloc();
#if defined(__linux__)
    if (huge) ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    m_data.reset(p);
    m_count = bytes / sizeof(float);
    return p;
}

void useWideDeterminantLanes(bool wide) {
    g_wideLanes.store(wide);
}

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
    const CramerTable table(n, ws.table, n >= kParallelCramerOrder);
    table.all(cols, row);
    const float* whole = table.whole();
    CramerDeterminants out;
    out.full = whole[0];
    out.replaced.assign(whole + 1, whole + 1 + n);
    return out;
}

} // namespace veltrana
