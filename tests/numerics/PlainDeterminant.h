#pragma once
// The plain recursive expansion along the first column, each partial determinant
// rounded to float: the reference the memoised determinant must match bit for bit.
// It copies each minor into the next level of a work area, as a direct recursion does.
// Factorial cost; only for small orders (tests and benchmarks).
#include "common/NumericFault.h"
#include "numerics/Determinant.h"

#include <vector>

namespace veltrana::test {

class PlainDeterminant {
  public:
    float operator()(const SquareMatrix& m) {
        m_order = m.order();
        m_levels.assign(static_cast<size_t>(m_order),
                        std::vector<float>(static_cast<size_t>(m_order * m_order)));
        for (int r = 0; r < m_order; ++r)
            for (int c = 0; c < m_order; ++c)
                cell(0, r, c) = m.at(r, c);
        return expand(0);
    }

  private:
    float& cell(int level, int r, int c) {
        return m_levels[static_cast<size_t>(level)][static_cast<size_t>(r * m_order + c)];
    }

    float expand(int depth) {
        const int size = m_order - depth;
        if (size == 1) return cell(depth, 0, 0);
        float partial = 0.0f;
        int sign = 1;
        for (int i = 0; i < size; ++i) {
            int out = 0;
            for (int r = 0; r < size; ++r) {
                if (r == i) continue;
                for (int c = 1; c < size; ++c)
                    cell(depth + 1, out, c - 1) = cell(depth, r, c);
                ++out;
            }
            const float x = expand(depth + 1);
            partial =
                storeFloat(static_cast<long double>(x) * sign * cell(depth, i, 0) + partial, "determinant");
            sign = -sign;
        }
        return partial;
    }

    int m_order = 0;
    std::vector<std::vector<float>> m_levels;
};

inline float plainDeterminant(const SquareMatrix& m) {
    return PlainDeterminant{}(m);
}

} // namespace veltrana::test
