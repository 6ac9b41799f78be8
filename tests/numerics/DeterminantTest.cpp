#include "numerics/Determinant.h"
#include "common/NumericFault.h"
#include "numerics/PlainDeterminant.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace veltrana {
namespace {

SquareMatrix randomMatrix(int order, std::mt19937& rng, bool withZeros) {
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_int_distribution<int> zero(0, 3);
    SquareMatrix m(order);
    for (int r = 0; r < order; ++r)
        for (int c = 0; c < order; ++c)
            m.at(r, c) = withZeros && zero(rng) == 0 ? 0.0f : value(rng);
    return m;
}

std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Rounding after each term makes the result depend on the order of the terms, so only
// the same expansion gives the same bits: compare with the plain recursion.
TEST(Determinant, SameBitsAsThePlainRecursion) {
    std::mt19937 rng(20261219);
    for (int order = 1; order <= 8; ++order) {
        for (int trial = 0; trial < 40; ++trial) {
            const SquareMatrix m = randomMatrix(order, rng, trial % 2 == 1);
            EXPECT_EQ(bits(determinant(m)), bits(test::plainDeterminant(m))) << "order " << order;
        }
    }
}

TEST(Determinant, ReplacedRowsSameBitsAsThePlainRecursion) {
    // Order 15 runs the threaded path as well; the last matrix holds many zeros, and the
    // SSE2 path (processors without AVX2) is run too.
    for (bool wide : {true, false}) {
        useWideDeterminantLanes(wide);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (int order : {1, 2, 3, 5, 8, 13, 15, 9}) {
            const SquareMatrix m = randomMatrix(order, rng, order == 9);
            std::vector<float> row(static_cast<size_t>(order));
            for (float& x : row)
                x = order == 9 && rng() % 3 == 0 ? 0.0f : value(rng);
            const CramerDeterminants d = cramerDeterminants(m, row);
            EXPECT_EQ(bits(d.full), bits(determinant(m)));
            for (int r = 0; r < order; ++r) {
                SquareMatrix replaced = m;
                for (int c = 0; c < order; ++c)
                    replaced.at(r, c) = row[static_cast<size_t>(c)];
                const float expected = order <= 9 ? test::plainDeterminant(replaced) : determinant(replaced);
                EXPECT_EQ(bits(d.replaced[static_cast<size_t>(r)]), bits(expected))
                    << order << " row " << r << (wide ? "" : " SSE2");
            }
        }
    }
    useWideDeterminantLanes(true);
}

void expectSameBits(const CramerDeterminants& a, const CramerDeterminants& b, const std::string& what) {
    EXPECT_EQ(bits(a.full), bits(b.full)) << what;
    ASSERT_EQ(a.replaced.size(), b.replaced.size()) << what;
    for (size_t r = 0; r < a.replaced.size(); ++r)
        EXPECT_EQ(bits(a.replaced[r]), bits(b.replaced[r])) << what << " row " << r;
}

TEST(Determinant, ThreadCountDoesNotChangeBits) {
    std::mt19937 rng(99);
    const SquareMatrix m = randomMatrix(17, rng, false);
    std::vector<float> row(17, 0.25f);
    test::ThreadCount threads;
    threads.set("1");
    const CramerDeterminants serial = cramerDeterminants(m, row);
    for (const char* count : {"2", "3", "16"}) {
        threads.set(count);
        expectSameBits(serial, cramerDeterminants(m, row), std::string("threads ") + count);
    }
}

// A workspace kept between calls holds what the last call left (here first NaN, then the
// tables of another matrix, of another order): none of it may reach a result.
TEST(Determinant, KeptWorkspaceDoesNotChangeBits) {
    std::mt19937 rng(5);
    DeterminantWorkspace kept;
    float* scratch = kept.table.reserve(size_t{1} << 22);
    std::fill(scratch, scratch + (size_t{1} << 22), std::numeric_limits<float>::quiet_NaN());
    for (int order : {16, 15, 16, 9, 16}) {
        const SquareMatrix m = randomMatrix(order, rng, order == 15);
        std::vector<float> row(static_cast<size_t>(order));
        for (float& x : row)
            x = static_cast<float>(rng() % 7) - 3.0f;
        expectSameBits(cramerDeterminants(m, row), cramerDeterminants(m, row, &kept),
                       "order " + std::to_string(order));
    }
}

// 2 x 2: (1 + 2^-23) * 1 - (-2^-24 (1 - 2^-18)) (1 + 2^-18) = 1 + 2^-23 + 2^-24 - 2^-60,
// just below the midpoint between 1 + 2^-23 and 1 + 2^-22. Long double holds it and
// rounds down; a sum in double would land on the midpoint and round to even, up.
TEST(Determinant, SumJustBelowAFloatMidpointRoundsDown) {
    SquareMatrix m(2);
    m.at(0, 0) = 1.0f + 0x1.0p-23f;
    m.at(1, 1) = 1.0f;
    m.at(0, 1) = -0x1.0p-24f * (1.0f - 0x1.0p-18f);
    m.at(1, 0) = 1.0f + 0x1.0p-18f;
    EXPECT_EQ(determinant(m), 1.0f + 0x1.0p-23f);
    EXPECT_EQ(test::plainDeterminant(m), 1.0f + 0x1.0p-23f);
    // The same sum in the Cramer set, as Delta and with either row replaced by its own
    // values, in both lane widths.
    for (bool wide : {true, false}) {
        useWideDeterminantLanes(wide);
        for (int r = 0; r < 2; ++r) {
            const std::vector<float> row = {m.at(r, 0), m.at(r, 1)};
            const CramerDeterminants d = cramerDeterminants(m, row);
            EXPECT_EQ(d.full, 1.0f + 0x1.0p-23f);
            EXPECT_EQ(d.replaced[static_cast<size_t>(r)], 1.0f + 0x1.0p-23f) << r;
        }
    }
    useWideDeterminantLanes(true);
}

// The same rounding cases inside a longer expansion: the 3 x 3 matrix holds the 2 x 2
// one in its first two rows and columns and [0 0 1] below, so its determinant is the 2 x 2
// one reached at the second of three terms (the third adds 0). Replacing any row by its
// own values leaves the determinant, so every lane of the Cramer set meets the case.
// Hand values:
//   just below a midpoint: 1 + 2^-23 + 2^-24 - 2^-60 rounds down to 1 + 2^-23, where the
//     double sum would sit on the midpoint and round to even, up;
//   subnormal: 2^-64 * 2^-63 + (641 * 2^-91) * (6700417 * 2^-91) = 2^-127 + 2^-150 +
//     2^-182 (641 * 6700417 = 2^32 + 1) rounds up to 2^-127 + 2^-149, where the double
//     sum would be 2^-127 + 2^-150, half-way on the subnormal grid, and round down.
TEST(Determinant, RoundingCasesWithinARunGoThroughLongDouble) {
    struct Case {
        const char* name;
        float a00, a01, a10, a11, expected;
    };
    const Case cases[] = {
        {"just below a midpoint", 1.0f, -0x1.0p-24f * (1.0f - 0x1.0p-18f), 1.0f + 0x1.0p-18f,
         1.0f + 0x1.0p-23f, 1.0f + 0x1.0p-23f},
        {"subnormal", 0x1.0p-64f, -6700417.0f * 0x1.0p-91f, 641.0f * 0x1.0p-91f, 0x1.0p-63f,
         0x1.0p-127f + 0x1.0p-149f},
    };
    for (const Case& c : cases) {
        SquareMatrix m(3);
        m.at(0, 0) = c.a00, m.at(0, 1) = c.a01;
        m.at(1, 0) = c.a10, m.at(1, 1) = c.a11;
        m.at(2, 2) = 1.0f;
        EXPECT_EQ(bits(test::plainDeterminant(m)), bits(c.expected)) << c.name;
        EXPECT_EQ(bits(determinant(m)), bits(c.expected)) << c.name;
        for (bool wide : {true, false}) {
            useWideDeterminantLanes(wide);
            for (int r = 0; r < 3; ++r) {
                const std::vector<float> row = {m.at(r, 0), m.at(r, 1), m.at(r, 2)};
                const CramerDeterminants d = cramerDeterminants(m, row);
                EXPECT_EQ(bits(d.full), bits(c.expected)) << c.name << (wide ? "" : " SSE2");
                for (int k = 0; k < 3; ++k) {
                    SquareMatrix replaced = m;
                    for (int col = 0; col < 3; ++col)
                        replaced.at(k, col) = row[static_cast<size_t>(col)];
                    const float expected = k == r ? c.expected : test::plainDeterminant(replaced);
                    EXPECT_EQ(bits(d.replaced[static_cast<size_t>(k)]), bits(expected))
                        << c.name << ", row " << r << "'s values in row " << k
                        << (wide ? "" : ", SSE2");
                }
            }
        }
        useWideDeterminantLanes(true);
    }
}

TEST(Determinant, ClosedForms) {
    SquareMatrix two(2);
    two.at(0, 0) = 3, two.at(0, 1) = 5, two.at(1, 0) = 2, two.at(1, 1) = 7;
    EXPECT_EQ(determinant(two), 11.0f);

    // Triangular 21 x 21 with powers of two on the diagonal: the product, exactly.
    SquareMatrix tri(21);
    for (int r = 0; r < 21; ++r) {
        tri.at(r, r) = r % 2 == 0 ? 2.0f : 0.5f;
        for (int c = 0; c < r; ++c)
            tri.at(r, c) = 1.0f + static_cast<float>(r * c % 5);
    }
    EXPECT_EQ(determinant(tri), 2.0f); // 2^11 * 0.5^10

    // Two equal rows.
    SquareMatrix same(4);
    for (int c = 0; c < 4; ++c)
        same.at(0, c) = same.at(2, c) = static_cast<float>(c + 1);
    same.at(1, 0) = 1, same.at(1, 3) = 4, same.at(3, 1) = 9, same.at(3, 2) = -1;
    EXPECT_EQ(determinant(same), 0.0f);
}

TEST(Determinant, OverflowIsANumericFault) {
    SquareMatrix big(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            big.at(r, c) = r == c ? 1e30f : 0.0f;
    try {
        determinant(big);
        FAIL() << "no fault";
    } catch (const NumericFault& e) {
        EXPECT_EQ(e.kind(), FaultKind::Overflow);
        EXPECT_EQ(e.routine(), "determinant");
    }
}

// In the Cramer set too, on either lane width and on the threaded path: 1e30 on the
// diagonal overflows at its second product (1e60); a NaN in the replacing row, with
// small elements elsewhere, can only give Invalid.
TEST(Determinant, CramerSetFaults) {
    struct Case {
        int order;
        bool nanInRow;
        FaultKind kind;
    };
    for (const Case& c : {Case{3, false, FaultKind::Overflow}, Case{15, false, FaultKind::Overflow},
                          Case{3, true, FaultKind::Invalid}, Case{15, true, FaultKind::Invalid}}) {
        SquareMatrix m(c.order);
        for (int r = 0; r < c.order; ++r)
            m.at(r, r) = c.nanInRow ? 1.0f : 1e30f;
        std::vector<float> row(static_cast<size_t>(c.order), 0.5f);
        if (c.nanInRow) row[1] = std::numeric_limits<float>::quiet_NaN();
        for (bool wide : {true, false}) {
            useWideDeterminantLanes(wide);
            try {
                cramerDeterminants(m, row);
                ADD_FAILURE() << "no fault, order " << c.order;
            } catch (const NumericFault& e) {
                EXPECT_EQ(e.kind(), c.kind) << "order " << c.order << (wide ? "" : ", SSE2");
                EXPECT_EQ(e.routine(), "determinant");
            }
        }
        useWideDeterminantLanes(true);
    }
}

} // namespace
} // namespace veltrana
