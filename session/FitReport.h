#pragma once
// What was fitted, recomputed from the working files ("arma.tmp", "par.tmp",
// "data0.tmp", and "fitinfo.tmp" when it belongs to them), so a reopened analysis
// reports the same as the run that made it.
//
// Units: every series value, residual, mu, c0, SS and sigma^2 is in the unit of
// "data0.tmp" (the fit itself works on it divided by the scale divisor; "par.tmp"
// holds c0 in that scaled unit). theta has the sign of the fit's recursion,
//     a_t = (w_t - mu) - sum phi_j (w_(t-j) - mu) + sum theta_j a_(t-j),
// so the Box-Jenkins MA coefficients (R's "ma") are -theta.
//
// The residuals are those of the differenced series w from the record's first residual
// position K to n = N - d, in double precision from the parameters as "par.tmp" holds
// them (six digits), with the constant c0 as the forecast uses it:
//     a_t = w_t - c0 - sum phi_j w_(t-j) + sum theta_j a_(t-j),  a_t = 0 for t < K.
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"
#include "workfiles/SeasonalPart.h"
#include "numerics/ModelHealth.h"
#include "workfiles/AnalysisFiles.h"
#include "numerics/SeasonalModel.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

struct FittedModel {
    int p = 0, d = 0, q = 0;
    std::vector<double> phi;   // phi[i - 1] = phi_i
    std::vector<double> theta; // theta[j - 1] = theta_j (recursion sign)
    double c0 = 0;             // data units: "par.tmp"'s c0 times the scale divisor
    double mu = 0;             // c0 / (1 - sum phi); NaN when sum phi = 1
    double scaleDivisor = 1e6; // s of the record
    int analysisCount = 0;     // N
    int firstResidual = 66;    // K
};

// The conditional-likelihood criteria of a fit with m residuals, sum of squares ss and
// P = p + q + 1 parameters: AIC = m ln(ss/m) + 2(P+1), AICc = AIC + 2(P+1)(P+2)/(m-P-2),
// BIC = m ln(ss/m) + (P+1) ln m; sigma^2 = ss / (m - P). NaN where a divisor is not
// positive (m <= P, m <= P + 2, ss = 0 for the logarithms).
struct FitCriteria {
    double sigma2 = 0, aic = 0, aicc = 0, bic = 0;
};
FitCriteria fitCriteria(double ss, int m, int parameterCount);

enum class FitReportStatus {
    Done,
    NoModel,           // "arma.tmp" or "par.tmp" missing, no record, or par.tmp short
    NoData,            // "data0.tmp" missing or holding fewer than N values
    NoResidualPosition // n < K, or K <= p
};

struct FitReport {
    FitReportStatus status = FitReportStatus::NoModel;
    FittedModel model;
    std::vector<double> differenced; // w_1..w_n (w[0] = w_1), data units
    std::vector<double> residuals;   // a_K..a_n
    int residualCount = 0;           // m
    double ss = 0;
    FitCriteria criteria;
    ModelHealth health;
    std::optional<FitInfo> info; // passes, stop, method: only when the note matches "par.tmp"
    // The coefficients fitted on each side: p + P and q + Q for a seasonal model, whose
    // model.p and model.q are the degrees of the expanded polynomials.
    int arFitted = 0, maFitted = 0;
    // A seasonal model's own factors, as fitted: the record's p and q with phi and theta
    // of "par.tmp", and the seasonal part of "seasonal.tmp".
    std::optional<SeasonalPart> seasonal;
    std::vector<double> factorPhi, factorTheta;
    // Whether the model has a constant: from the fit note when it says, else the rule of
    // the fit (a mean always without a seasonal part, with one while d + D < 2).
    bool withConstant = true;
    // Each refined coefficient with its standard error from the Jacobian of the residuals
    // (sigma^2 (J'J)^-1): key as the report names it ("mu", "phi1", "theta1"; seasonal
    // "ar1", "ma1", "sar1", "sma1"), value in that key's sign.
    struct Coefficient {
        std::string key;
        double value = 0;
        double standardError = 0;
    };
    std::vector<Coefficient> coefficients;
    // The transform of the series the model fitted (numerics/BoxCox.h); its sigma^2, SS,
    // residuals and criteria are those of the transformed values.
    std::optional<SeriesTransform> transform;
};

// In memory: the record, the first N values of the working series and the numbers of
// "par.tmp" (phi_1..phi_p, c0, theta_1..theta_q). NoModel when parameters is short.
FitReport computeFitReport(const ArimaSettings& settings, std::span<const float> values,
                           std::span<const double> parameters);

// From the working files in the current folder.
FitReport computeFitReport();
// The same on working files already read.
FitReport fitReportOf(const LoadedAnalysis& analysis);
std::optional<FittedModel> fittedModelOf(const LoadedAnalysis& analysis);
// The health of the model in the files: the report's when it could be made, else that of
// the factors in "par.tmp".
std::optional<ModelHealth> modelHealthOf(const LoadedAnalysis& analysis, const FitReport& report);

// The report of a model in memory: the record, the series it was fitted on (at least N
// values), the parameters as "par.tmp" holds them and the seasonal part, if any; no fit
// note. A fitted, active seasonal part is reported as the ARMA model of the seasonally
// differenced series with the whole polynomials.
// constant as the fit was told it (ConstantChoice::Auto: the fit's own rule).
FitReport fitReportOf(const ArimaSettings& record, std::span<const float> values,
                      std::span<const double> parameters, const std::optional<SeasonalPart>& seasonal,
                      ConstantChoice constant = ConstantChoice::Auto);

// The fitted model alone, from "arma.tmp" and "par.tmp" (none when either is missing,
// without a record, or par.tmp short).
std::optional<FittedModel> readFittedModel();

// The health of the fitted model in the working files; none without a fitted model.
std::optional<ModelHealth> fittedModelHealth();

} // namespace veltrana
