#include "model/Determinant.h"
#include "common/NumericFault.h"
#include "model/PlainDeterminant.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>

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
    // four-lane path (processors without AVX2) is run too.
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
                    << order << " row " << r << (wide ? "" : " four lanes");
            }
        }
    }
    useWideDeterminantLanes(true);
}

TEST(Determinant, ThreadCountDoesNotChangeBits) {
    std::mt19937 rng(99);
    const SquareMatrix m = randomMatrix(17, rng, false);
    std::vector<float> row(17, 0.25f);
    ::setenv("VELTRANA_THREADS", "1", 1);
    const CramerDeterminants serial = cramerDeterminants(m, row);
    ::unsetenv("VELTRANA_THREADS");
    const CramerDeterminants threaded = cramerDeterminants(m, row);
    for (int r = 0; r < 17; ++r)
        EXPECT_EQ(bits(serial.replaced[static_cast<size_t>(r)]),
                  bits(threaded.replaced[static_cast<size_t>(r)]));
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

} // namespace
} // namespace veltrana
