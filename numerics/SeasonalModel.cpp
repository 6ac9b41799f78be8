/*
 * Checks the seasonal orders and multiplies the seasonal and ordinary lag polynomials out into one
 * plain coefficient list for each side of the model. The AR side is built in steps, its result
 * going back into the same product once for each seasonal difference.
 */
#include "numerics/SeasonalModel.h"

#include "numerics/PreciseFit.h"

namespace veltrana {

bool seasonalSettingsValid(const SeasonalSettings& s) {
    return s.period >= 0 && s.period <= kMaxSeasonalPeriod && s.D >= 0 && s.D <= kMaxSeasonalDifferencing &&
           s.P >= 0 && s.P <= kMaxSeasonalPartOrder && s.Q >= 0 && s.Q <= kMaxSeasonalPartOrder;
}

// With c = {0.5}, spacing 4 and e = {0.3} the product is 1 - 0.3B - 0.5B^4 + 0.15B^5, returned as
// {0.3, 0, 0, 0.5, -0.15}. An empty c gives e back.
std::vector<double> multiplyLagPolynomials(const std::vector<double>& c, int spacing,
                                           const std::vector<double>& e) {
    // Full polynomials with the leading 1, then back to the "1 - sum" form.
    std::vector<double> a(c.size() * static_cast<size_t>(spacing) + 1, 0.0), b(e.size() + 1, 0.0);
    a[0] = b[0] = 1.0;
    for (size_t j = 0; j < c.size(); ++j)
        a[(j + 1) * static_cast<size_t>(spacing)] = -c[j];
    for (size_t k = 0; k < e.size(); ++k)
        b[k + 1] = -e[k];
    const std::vector<double> r = multiplyPolynomials(a, b);
    std::vector<double> out(r.size() - 1);
    for (size_t i = 1; i < r.size(); ++i)
        out[i - 1] = 0.0 - r[i]; // no negative zeros where a lag has no term
    return out;
}

ExpandedSeasonal expandSeasonalModel(const std::vector<double>& phi, const std::vector<double>& theta,
                                     const SeasonalPart& part) {
    ExpandedSeasonal out;
    const int s = part.settings.period;
    out.ar = multiplyLagPolynomials(part.Phi, s, phi);
    // A seasonal difference is the factor 1 - B^s, so each pass lengthens ar by s.
    for (int i = 0; i < part.settings.D; ++i)
        out.ar = multiplyLagPolynomials({1.0}, s, out.ar);
    out.ma = multiplyLagPolynomials(part.Theta, s, theta);
    return out;
}

} // namespace veltrana
