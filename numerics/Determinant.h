#pragma once
// Determinants of small float matrices, as the Newton-Raphson start of the ARIMA fit
// needs them.
//
// The value is defined by the expansion along the first column, applied recursively,
// with every partial determinant rounded to float after each term:
//     det(M) = sum over rows i, in order, of  det(minor_i) * (+1/-1) * M[i][0] + partial
// evaluated in long double and rounded to float at each step. The minor at depth c
// keeps the rows not yet struck out, in their order, and the columns c..L-1, so it
// depends only on which rows remain: the routines here compute each row subset once
// (O(L * 2^L) instead of O(L!)) and give the same bits as the plain recursion.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace veltrana {

// The largest order the routines take (the memo holds 2^order floats).
constexpr int kMaxDeterminantOrder = 24;

// A square float matrix, row-major.
class SquareMatrix {
  public:
    SquareMatrix() = default;
    explicit SquareMatrix(int order) : m_order(order), m_values(static_cast<size_t>(order) * order, 0.0f) {}

    int order() const { return m_order; }
    float& at(int row, int column) { return m_values[static_cast<size_t>(row) * m_order + column]; }
    float at(int row, int column) const { return m_values[static_cast<size_t>(row) * m_order + column]; }

  private:
    int m_order = 0;
    std::vector<float> m_values;
};

// The determinant of m (order 1 .. kMaxDeterminantOrder; std::invalid_argument
// otherwise). A partial determinant that overflows float throws NumericFault
// (Overflow, routine "determinant").
float determinant(const SquareMatrix& m);

// The determinant of m and, for every row r, the determinant of m with row r replaced
// by `row` (row.size() == order): what Cramer's rule needs for m^T x = row. The
// replaced determinants share every minor that does not contain row r with the first
// one; the work is spread over threads (VELTRANA_THREADS, default the hardware count)
// and each is the same bits as determinant() of the replaced matrix.
struct CramerDeterminants {
    float full = 0;
    std::vector<float> replaced; // index r: row r replaced
};
// Floats kept between calls and not cleared when they grow; on Linux large ones are
// offered to the kernel as huge pages, and each page is first touched by the thread that
// writes it.
class ScratchFloats {
  public:
    // At least `count` floats, contents unspecified.
    float* reserve(size_t count);
    size_t bytes() const { return m_count * sizeof(float); }

  private:
    struct Free {
        void operator()(float* p) const;
    };
    std::unique_ptr<float, Free> m_data;
    size_t m_count = 0;
};

// Scratch memory of the routines, kept by a caller that asks again and again: base
// holds 2^order floats for determinant(); table what cramerDeterminants() expands (from
// order 14 on only the part that is still to be read: 42 MB at order 21).
struct DeterminantWorkspace {
    std::vector<float> base;
    ScratchFloats table;
};
CramerDeterminants cramerDeterminants(const SquareMatrix& m, std::span<const float> row,
                                      DeterminantWorkspace* workspace = nullptr);

// cramerDeterminants() sums four lanes at a time with AVX2 registers where the processor
// has them and with SSE2 ones otherwise, to the same bits; false forces the SSE2 path
// (for its tests).
void useWideDeterminantLanes(bool wide);

} // namespace veltrana
