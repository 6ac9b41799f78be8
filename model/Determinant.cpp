#include "model/Determinant.h"

#include "common/NumericFault.h"
#include "common/Parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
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

// The Cramer set in one table: for every row subset S a run of |S| + 1 floats, first
// base(S), then for each row r of S in increasing order the determinant of the same rows
// and columns with row r replaced. A run of S takes every one of its terms from the run
// of one minor S \ {i}, a few contiguous floats, so the whole set is expanded lane by
// lane over runs that lie side by side in memory, blocks of subsets sharing their high
// rows together as in SubsetSpace.
class CramerTable {
  public:
    CramerTable(int n, std::vector<float>& storage) : m_n(n), m_lowBits(std::min(n, kBlockBits)) {
        const int highBits = n - m_lowBits;
        const std::uint32_t lowCount = 1u << m_lowBits;
        m_lowStart.resize(lowCount);
        for (std::uint32_t l = 0, sum = 0; l < lowCount; ++l) {
            m_lowStart[l] = sum; // sum of |L'| over L' < l
            sum += static_cast<std::uint32_t>(std::popcount(l));
        }
        const size_t lowSizes = static_cast<size_t>(m_lowBits) << (m_lowBits - 1); // sum of |L| over a block
        m_blockStart.resize((size_t{1} << highBits) + 1);
        m_blockStride.resize(m_blockStart.size());
        size_t at = 0;
        for (std::uint32_t h = 0; h <= (1u << highBits); ++h) {
            m_blockStart[h] = at;
            m_blockStride[h] = static_cast<std::uint32_t>(std::popcount(h)) + 1;
            at += static_cast<size_t>(lowCount) * m_blockStride[h] + lowSizes;
        }
        // One float before the table and a group after it, so loads of a whole group
        // around a run stay inside.
        storage.resize(m_blockStart.back() + 1 + kWideGroup);
        m_table = storage.data() + 1;
    }

    // Where the run of subset `mask` starts.
    size_t entry(std::uint32_t mask) const {
        const std::uint32_t h = mask >> m_lowBits, l = mask & ((1u << m_lowBits) - 1);
        return m_blockStart[h] + static_cast<size_t>(l) * m_blockStride[h] + m_lowStart[l];
    }

    // Every run of the block of high rows `high`, in increasing order of the low rows:
    // the minors of a subset lie before it in its own block or in a block with one high
    // row fewer.
    void block(std::uint32_t high, const std::vector<float>& cols, std::span<const float> row) const {
        for (std::uint32_t low = 0; low < (1u << m_lowBits); ++low) {
            const std::uint32_t mask = (high << m_lowBits) | low;
            if (mask == 0) continue;
#if defined(__x86_64__)
            if (m_wide) {
                expandWide(mask, cols, row);
                continue;
            }
#endif
            expand(mask, cols, row);
        }
    }

    void all(const std::vector<float>& cols, std::span<const float> row, bool parallel) const {
        forEachBlock(m_n - m_lowBits, parallel, [&](std::uint32_t high) { block(high, cols, row); });
    }

    const float* run(std::uint32_t mask) const {
        return m_table + entry(mask);
    }

  private:
    // Lanes of one run are taken in groups of kGroup (kWideGroup with AVX2), the last
    // one padded.
    static constexpr int kGroup = 4;
    static constexpr int kWideGroup = 8;
    static constexpr int kMaxLanes = (kMaxDeterminantOrder + 1 + kWideGroup - 1) / kWideGroup * kWideGroup;

    // Where a run goes and what its terms multiply: column n - |S| of the matrix and of
    // the replacing row.
    struct Run {
        float* out;
        const float* elements;
        float replaced;
        int lanes;
    };
    // Fills r for the run of `mask`, or sets a single row's run directly and says so.
    bool startRun(std::uint32_t mask, const std::vector<float>& cols, std::span<const float> row,
                  Run& r) const {
        const int size = std::popcount(mask);
        const int column = m_n - size;
        r.out = m_table + entry(mask);
        r.elements = &cols[static_cast<size_t>(column) * m_n];
        r.replaced = row[static_cast<size_t>(column)];
        r.lanes = size + 1;
        if (size > 1) return true;
        r.out[0] = r.elements[std::countr_zero(mask)];
        r.out[1] = r.replaced;
        return false;
    }

    // The minor's run holds its base, then its rows: lane 0 and the rows before i keep
    // their lane there, row i (lane t + 1) takes the minor's base and the replaced
    // element, the rows after i the lane before theirs. A term subtracted is the negated
    // product added, which is the same to the bit.
    void expand(std::uint32_t mask, const std::vector<float>& cols, std::span<const float> row) const {
        Run r;
        if (!startRun(mask, cols, row, r)) return;
        alignas(32) float partial[kMaxLanes] = {};
        int t = 0;
        for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1, ++t) {
            const int i = std::countr_zero(rest);
            const bool plus = t % 2 == 0;
            addTerms(partial, run(mask ^ (1u << i)), plus ? r.elements[i] : -r.elements[i],
                     plus ? r.replaced : -r.replaced, t, r.lanes);
        }
        std::copy(partial, partial + r.lanes, r.out);
    }

    // Lane k's minor in term t, from the minor's run m (row i's own lane gets 0 here).
    static float minorOf(const float* m, int k, int t, int lanes) {
        return k <= t ? m[k] : k == t + 1 ? 0.0f : k < lanes ? m[k - 1] : 0.0f;
    }

    // Term t of every lane: partial[k] := addTerm(partial[k], minor lane k, element lane
    // k). The double sums of a group are formed together and rounded to float together
    // when addTerm would round each of them directly; otherwise the lanes of the group
    // take addTerm itself. Row i's own lane goes through the groups with a zero minor,
    // is put back as it was (a zero could change its sign) and takes its term alone.
    static void addTerms(float* partial, const float* m, float e, float replaced, int t, int lanes) {
        const float own = partial[t + 1];
        auto minorAt = [&](int k) { return minorOf(m, k, t, lanes); };
#if defined(__SSE2__)
        // A group is rounded directly when every rounded float lies strictly between the
        // smallest normal float and infinity (so each double sum was in the normal range)
        // and no double sum lies on a midpoint between two floats; zeros and the rest go
        // to addTerm.
        const __m128 absolute = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 smallest = _mm_set1_ps(std::numeric_limits<float>::min());
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128i below = _mm_set1_epi32((1 << 29) - 1), midpoint = _mm_set1_epi32(1 << 28);
        const __m128i t1 = _mm_set1_epi32(t + 1), lanesv = _mm_set1_epi32(lanes);
        const __m128d ev = _mm_set1_pd(e);
        __m128i k = _mm_setr_epi32(0, 1, 2, 3);
        for (int g = 0; g < lanes; g += kGroup, k = _mm_add_epi32(k, _mm_set1_epi32(kGroup))) {
            __m128 minor;
            int ignored = 0; // lanes whose result is not kept: row i's and those past the end
            if (g + kGroup - 1 <= t) {
                minor = _mm_loadu_ps(m + g);
            } else if (g >= t + 2 && g + kGroup <= lanes) {
                minor = _mm_loadu_ps(m + g - 1);
            } else {
                // The group holds row i's lane or the end: m[g - 1] is the float before
                // the run (the table keeps one before its first run).
                const __m128 own = _mm_castsi128_ps(_mm_cmpgt_epi32(t1, k));
                const __m128 after =
                    _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(k, t1), _mm_cmpgt_epi32(lanesv, k)));
                minor = _mm_or_ps(_mm_and_ps(own, _mm_loadu_ps(m + g)),
                                  _mm_and_ps(after, _mm_loadu_ps(m + g - 1)));
                ignored = ~_mm_movemask_ps(_mm_or_ps(own, after)) & 0xf;
            }
            const __m128 p = _mm_load_ps(partial + g);
            const __m128d productLow = _mm_mul_pd(_mm_cvtps_pd(minor), ev);
            const __m128d productHigh = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(minor, minor)), ev);
            const __m128d pLow = _mm_cvtps_pd(p), pHigh = _mm_cvtps_pd(_mm_movehl_ps(p, p));
            const __m128d sumLow = _mm_add_pd(pLow, productLow);
            const __m128d sumHigh = _mm_add_pd(pHigh, productHigh);
            const __m128 rounded = _mm_movelh_ps(_mm_cvtpd_ps(sumLow), _mm_cvtpd_ps(sumHigh));
            const __m128 a = _mm_and_ps(rounded, absolute);
            const int normal =
                _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(a, smallest), _mm_cmple_ps(a, largest)));
            // The low 32 bits of each double hold the 29 bits a float drops.
            const __m128i lowWords = _mm_castps_si128(
                _mm_shuffle_ps(_mm_castpd_ps(sumLow), _mm_castpd_ps(sumHigh), _MM_SHUFFLE(2, 0, 2, 0)));
            const int mid =
                _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(lowWords, below), midpoint)));
            int direct = (normal | ignored) & ~mid;
            if (direct != 0xf) {
                const __m128d zero = _mm_setzero_pd();
                direct |= (_mm_movemask_pd(_mm_cmpeq_pd(sumLow, zero)) |
                           _mm_movemask_pd(_mm_cmpeq_pd(sumHigh, zero)) << 2) &
                          ~mid;
            }
            if (direct == 0xf) {
                _mm_store_ps(partial + g, rounded);
                continue;
            }
            for (int u = 0; u < kGroup && g + u < lanes; ++u)
                partial[g + u] = addTerm<false>(partial[g + u], minorAt(g + u), e);
        }
#else
        for (int k = 0; k < lanes; ++k)
            partial[k] = addTerm<false>(partial[k], minorAt(k), e);
#endif
        partial[t + 1] = addTerm<false>(own, m[0], replaced);
    }

#if defined(__x86_64__)
    // expand() with AVX2, eight lanes a group: the same operations on wider registers.
    [[gnu::target("avx2")]] void expandWide(std::uint32_t mask, const std::vector<float>& cols,
                                            std::span<const float> row) const {
        Run r;
        if (!startRun(mask, cols, row, r)) return;
        const int lanes = r.lanes;
        alignas(32) float partial[kMaxLanes] = {};
        const __m256 absolute = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
        const __m256 smallest = _mm256_set1_ps(std::numeric_limits<float>::min());
        const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
        const __m256i below = _mm256_set1_epi64x((std::int64_t{1} << 29) - 1);
        const __m256i midpoint = _mm256_set1_epi64x(std::int64_t{1} << 28);
        const __m256i lanesv = _mm256_set1_epi32(lanes);
        const __m256i step = _mm256_set1_epi32(kWideGroup);
        const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        int t = 0;
        for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1, ++t) {
            const int i = std::countr_zero(rest);
            const float* m = run(mask ^ (1u << i));
            const float e = t % 2 == 0 ? r.elements[i] : -r.elements[i];
            const float own = partial[t + 1];
            const __m256i t1 = _mm256_set1_epi32(t + 1);
            const __m256d ev = _mm256_set1_pd(e);
            __m256i k = first;
            for (int g = 0; g < lanes; g += kWideGroup, k = _mm256_add_epi32(k, step)) {
                __m256 minor;
                int ignored = 0; // lanes whose result is not kept: row i's and those past the end
                if (g + kWideGroup - 1 <= t) {
                    minor = _mm256_loadu_ps(m + g);
                } else if (g >= t + 2 && g + kWideGroup <= lanes) {
                    minor = _mm256_loadu_ps(m + g - 1);
                } else {
                    const __m256 mine = _mm256_castsi256_ps(_mm256_cmpgt_epi32(t1, k));
                    const __m256 after = _mm256_castsi256_ps(
                        _mm256_and_si256(_mm256_cmpgt_epi32(k, t1), _mm256_cmpgt_epi32(lanesv, k)));
                    minor = _mm256_or_ps(_mm256_and_ps(mine, _mm256_loadu_ps(m + g)),
                                         _mm256_and_ps(after, _mm256_loadu_ps(m + g - 1)));
                    ignored = ~_mm256_movemask_ps(_mm256_or_ps(mine, after)) & 0xff;
                }
                const __m256 p = _mm256_load_ps(partial + g);
                const __m256d sumLow =
                    _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(p)),
                                  _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(minor)), ev));
                const __m256d sumHigh =
                    _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(p, 1)),
                                  _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(minor, 1)), ev));
                const __m256 rounded = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(sumLow)),
                                                            _mm256_cvtpd_ps(sumHigh), 1);
                const __m256 a = _mm256_and_ps(rounded, absolute);
                const int normal = _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(a, smallest, _CMP_GT_OQ),
                                                                    _mm256_cmp_ps(a, largest, _CMP_LE_OQ)));
                const int midLow = _mm256_movemask_pd(_mm256_castsi256_pd(
                    _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(sumLow), below), midpoint)));
                const int midHigh = _mm256_movemask_pd(_mm256_castsi256_pd(
                    _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(sumHigh), below), midpoint)));
                const int mid = midLow | midHigh << 4;
                int direct = (normal | ignored) & ~mid;
                if (direct != 0xff) {
                    const __m256d zero = _mm256_setzero_pd();
                    direct |= (_mm256_movemask_pd(_mm256_cmp_pd(sumLow, zero, _CMP_EQ_OQ)) |
                               _mm256_movemask_pd(_mm256_cmp_pd(sumHigh, zero, _CMP_EQ_OQ)) << 4) &
                              ~mid;
                }
                if (direct == 0xff) {
                    _mm256_store_ps(partial + g, rounded);
                    continue;
                }
                for (int u = 0; u < kWideGroup && g + u < lanes; ++u)
                    partial[g + u] = addTerm<false>(partial[g + u], minorOf(m, g + u, t, lanes), e);
            }
            partial[t + 1] = addTerm<false>(own, m[0], t % 2 == 0 ? r.replaced : -r.replaced);
        }
        std::copy(partial, partial + lanes, r.out);
    }
#endif

    int m_n;
    int m_lowBits;
#if defined(__x86_64__)
    bool m_wide = g_wideLanes.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx2");
#endif
    std::vector<std::uint32_t> m_lowStart;
    std::vector<size_t> m_blockStart;
    std::vector<std::uint32_t> m_blockStride; // |high rows| + 1
    float* m_table = nullptr;
};

} // namespace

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
    const CramerTable table(n, ws.table);
    table.all(cols, row, n >= kParallelCramerOrder);
    const float* whole = table.run((1u << n) - 1);
    CramerDeterminants out;
    out.full = whole[0];
    out.replaced.assign(whole + 1, whole + 1 + n);
    return out;
}

} // namespace veltrana
