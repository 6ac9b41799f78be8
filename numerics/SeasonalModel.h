#pragma once
// The seasonal part of an ARIMA model: a period s, D seasonal differences and the
// multiplicative seasonal orders P and Q,
//     phi(B) Phi(B^s) (1 - B)^d (1 - B^s)^D x_t = c0 + theta(B) Theta(B^s) a_t,
// Phi(B^s) = 1 - Phi_1 B^s - ..., Theta(B^s) = 1 - Theta_1 B^s - ... (the recursion's sign).
// workfiles/SeasonalPart.h reads and writes it.
#include <vector>

namespace veltrana {

constexpr int kMaxSeasonalDifferencing = 2;
constexpr int kMaxSeasonalPartOrder = 3; // P, Q
constexpr int kMaxSeasonalPeriod = 999;

struct SeasonalSettings {
    int period = 0; // s; 0 or 1: none
    int D = 0;
    int P = 0;
    int Q = 0;
    bool active() const { return period >= 2; }
    bool operator==(const SeasonalSettings&) const = default;
};

struct SeasonalPart {
    SeasonalSettings settings;
    bool fitted = false;       // the coefficients follow the settings in the file
    std::vector<double> Phi;   // Phi_1..Phi_P
    std::vector<double> Theta; // Theta_1..Theta_Q
};

// Whether the settings are within their fixed limits (period 0..999, D 0..2, P, Q 0..3).
bool seasonalSettingsValid(const SeasonalSettings& s);

// 1 - sum c_j B^(j * spacing) times 1 - sum e_k B^k, as coefficients of 1 - sum r_i B^i
// (r[0] = r_1).
std::vector<double> multiplyLagPolynomials(const std::vector<double>& c, int spacing,
                                           const std::vector<double>& e);

// The AR side of the whole model on the undifferenced-by-d series: the coefficients of
// 1 - sum r_i B^i = phi(B) Phi(B^s) (1 - B^s)^D (the ordinary differences are left to
// the caller), and the MA side theta(B) Theta(B^s).
struct ExpandedSeasonal {
    std::vector<double> ar; // r_1..r_(p + sP + sD)
    std::vector<double> ma; // t_1..t_(q + sQ)
};
ExpandedSeasonal expandSeasonalModel(const std::vector<double>& phi, const std::vector<double>& theta,
                                     const SeasonalPart& part);

} // namespace veltrana
