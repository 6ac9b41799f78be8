#include "numerics/ForecastModel.h"

#include "numerics/ExactLikelihood.h"

#include <algorithm>
#include <cmath>

namespace veltrana {
namespace {

constexpr const char* kRoutine = "forecast";
constexpr float kDefaultScaleDivisor = 1000000.0f;
constexpr int kMaxSteps = kMaxForecastSteps;

std::vector<double> differenced(const std::vector<double>& y, int lag) {
    std::vector<double> out;
    for (size_t t = static_cast<size_t>(lag); t < y.size(); ++t)
        out.push_back(y[t] - y[t - static_cast<size_t>(lag)]);
    return out;
}

float tenths(float stored) {
    return storeFloat(static_cast<long double>(stored) / 10.0L, kRoutine);
}

struct ArimaModel {
    int d = 0, p = 0, q = 0;
    float scaleDivisor = kDefaultScaleDivisor;
    std::vector<float> phi;   // 1 ... p
    float c0 = 0.0f;          // in tenths
    std::vector<float> theta; // 1 ... q
    // From the end of an exact fit: the residuals at n - q + 1 ... n, in tenths.
    std::optional<std::vector<double>> endResiduals;
};

ArimaModel arimaModelOf(const ForecastArimaInput& in) {
    ArimaModel m;
    m.d = std::max(in.d, 0);
    m.p = std::max(in.p, 0);
    m.q = std::max(in.q, 0);
    m.scaleDivisor = in.scaleDivisor;
    m.phi.assign(static_cast<size_t>(m.p) + 1, 0.0f);
    m.theta.assign(static_cast<size_t>(m.q) + 1, 0.0f);
    for (int k = 1; k <= m.p && k <= static_cast<int>(in.phi.size()); ++k)
        m.phi[static_cast<size_t>(k)] = in.phi[static_cast<size_t>(k) - 1];
    for (int v = 1; v <= m.q && v <= static_cast<int>(in.theta.size()); ++v)
        m.theta[static_cast<size_t>(v)] = in.theta[static_cast<size_t>(v) - 1];
    // A seasonal part multiplies into the factors: the model is forecast with the whole
    // polynomials and the seasonal differences, as the ordinary differences are.
    if (in.seasonal && in.seasonal->settings.active() && in.seasonal->fitted) {
        const ExpandedSeasonal e =
            expandSeasonalModel(std::vector<double>(m.phi.begin() + 1, m.phi.end()),
                                std::vector<double>(m.theta.begin() + 1, m.theta.end()), *in.seasonal);
        m.p = static_cast<int>(e.ar.size());
        m.q = static_cast<int>(e.ma.size());
        m.phi.assign(1, 0.0f);
        for (double v : e.ar)
            m.phi.push_back(storeFloat(v, kRoutine));
        m.theta.assign(1, 0.0f);
        for (double v : e.ma)
            m.theta.push_back(storeFloat(v, kRoutine));
    }
    // The fit estimates c0 on the series divided by the scale divisor; the forecast
    // works in tenths.
    m.c0 = storeFloat(static_cast<long double>(in.c0) * m.scaleDivisor / 10.0L, kRoutine);
    return m;
}

// The residuals of the exact state at the end of x (index 1 ... n), in tenths; nothing
// when they cannot be formed, and the forecast keeps the recursion's own.
std::optional<std::vector<double>> exactEndResiduals(const ForecastArimaInput& in, const ArimaModel& m,
                                                     const std::vector<float>& x) {
    std::vector<double> ar, ma;
    int period = 0, D = 0;
    const std::vector<double> phi(in.phi.begin(), in.phi.end()), theta(in.theta.begin(), in.theta.end());
    if (in.seasonal && in.seasonal->settings.active() && in.seasonal->fitted) {
        SeasonalPart stationary = *in.seasonal;
        stationary.settings.D = 0;
        const ExpandedSeasonal e = expandSeasonalModel(phi, theta, stationary);
        ar = e.ar;
        ma = e.ma;
        period = in.seasonal->settings.period;
        D = in.seasonal->settings.D;
    } else {
        for (int k = 1; k <= m.p; ++k)
            ar.push_back(m.phi[static_cast<size_t>(k)]);
        for (int v = 1; v <= m.q; ++v)
            ma.push_back(m.theta[static_cast<size_t>(v)]);
    }
    if (static_cast<int>(ma.size()) != m.q) return std::nullopt;
    std::vector<double> w(x.begin() + 1, x.end());
    for (int i = 0; i < D; ++i)
        w = differenced(w, period);
    for (int i = 0; i < m.d; ++i)
        w = differenced(w, 1);
    double arSum = 1;
    for (double v : ar)
        arSum -= v;
    if (w.empty() || !(std::abs(arSum) > 1e-12)) return std::nullopt;
    const double mean = static_cast<double>(in.c0) * in.scaleDivisor / 10.0 / arSum;
    return veltrana::exactEndResiduals(w, mean, ar, ma);
}

// a_0 ... a_(p+d): -(a_0 + a_1 B + ...) = (1 - phi_1 B - ... - phi_p B^p)(1 - B)^d.
std::vector<float> levelCoefficients(const ArimaModel& m) {
    std::vector<float> a(static_cast<size_t>(m.p + m.d) + 1, 0.0f);
    a[0] = -1.0f;
    for (int k = 1; k <= m.p; ++k)
        a[static_cast<size_t>(k)] = m.phi[static_cast<size_t>(k)];
    int top = m.p;
    for (int pass = 0; pass < m.d; ++pass) {
        const std::vector<float> old = a;
        for (int k = 1; k <= top; ++k) {
            const size_t i = static_cast<size_t>(k);
            a[i] = storeFloat(static_cast<long double>(old[i]) - old[i - 1], kRoutine);
        }
        a[static_cast<size_t>(top) + 1] = -old[static_cast<size_t>(top)];
        ++top;
    }
    return a;
}

// The ARIMA forecast f_1 ... f_c on the undifferenced series x (index 1 ... N); returns
// the model it used.
ForecastModel arimaForecast(const ArimaModel& m, const std::vector<float>& x, int origin, int lastNumbers,
                            std::vector<float>& f) {
    const std::vector<float> a = levelCoefficients(m);
    const int n = static_cast<int>(x.size()) - 1;
    const int order = m.p + m.d;
    const int o = origin;
    auto value = [&](int t) -> long double { return t >= 1 && t <= n ? x[static_cast<size_t>(t)] : 0.0f; };

    // r_j predicts position j + 1; before the rebuilt ones it is the value itself, so
    // those residuals are 0.
    std::vector<float> r(static_cast<size_t>(std::max(o, 0)) + 1, 0.0f);
    for (int j = 1; j <= o; ++j)
        r[static_cast<size_t>(j)] = static_cast<float>(value(j + 1));
    // Residual at position t; 0 where its prediction would lie before position 1, after
    // the start point, or outside the stored series.
    auto residual = [&](int t) -> long double {
        if (t - 1 < 1 || t > o || t > n) return 0.0L;
        if (m.endResiduals && o == n && t > n - m.q)
            return static_cast<long double>((*m.endResiduals)[static_cast<size_t>(t - (n - m.q + 1))]);
        return value(t) - r[static_cast<size_t>(t - 1)];
    };
    for (int j = std::max(o - lastNumbers, 1); j <= o - 1; ++j) {
        float acc = m.c0;
        for (int k = 1; k <= order; ++k)
            acc = storeFloat(acc + static_cast<long double>(a[static_cast<size_t>(k)]) * value(j + 1 - k),
                             kRoutine);
        for (int v = 1; v <= m.q; ++v)
            acc = storeFloat(acc - static_cast<long double>(m.theta[static_cast<size_t>(v)]) *
                                       residual(j + 1 - v),
                             kRoutine);
        r[static_cast<size_t>(j)] = acc;
    }

    const int c = static_cast<int>(f.size()) - 1;
    auto level = [&](int t) -> long double { return t <= o ? value(t) : f[static_cast<size_t>(t - o)]; };
    for (int l = 1; l <= c; ++l) {
        float acc = m.c0;
        for (int k = 1; k <= order; ++k)
            acc = storeFloat(acc + static_cast<long double>(a[static_cast<size_t>(k)]) * level(o + l - k),
                             kRoutine);
        for (int v = 1; v <= m.q; ++v)
            acc = storeFloat(acc - static_cast<long double>(m.theta[static_cast<size_t>(v)]) *
                                       residual(o + l - v),
                             kRoutine);
        f[static_cast<size_t>(l)] = acc;
    }
    ForecastModel used{m.d, m.p, m.q, a, m.theta};
    used.theta[0] = m.c0;
    return used;
}

// One interval record as the forecast adds it back.
struct AppliedTrend {
    int code = 0;
    int from = 0; // S
    int to = 0;   // E
    float rate = 0.0f;
    float amplitude = 0.0f; // tenths
};

// A * e^(w t), or A * (e^(w t) + e^(-w t)) for the double trend; other codes add nothing.
float trendAt(const AppliedTrend& rec, int t) {
    if (rec.code != 1 && rec.code != 2) return 0.0f;
    const double pos = t;
    double v = static_cast<double>(rec.amplitude) * std::exp(static_cast<double>(rec.rate) * pos);
    if (rec.code == 2)
        v += static_cast<double>(rec.amplitude) * std::exp(static_cast<double>(-rec.rate) * pos);
    return storeFloat(v, kRoutine);
}

class TrendAdder {
  public:
    TrendAdder(std::vector<float>& x, std::vector<float>& f, int origin, ForecastResult& out)
        : m_x(x), m_f(f), m_o(origin), m_out(out) {}

    // Adds the trend of rec at the forecast steps and series positions that `inRange`
    // picks; the series positions raise scale.
    template <typename Pick> void add(const AppliedTrend& rec, Pick inRange) {
        for (size_t l = 1; l < m_f.size(); ++l) {
            const int t = m_o + static_cast<int>(l);
            if (!inRange(t)) continue;
            m_f[l] = storeFloat(static_cast<long double>(m_f[l]) + trendAt(rec, t), kRoutine);
            if (m_f[l] < 0) m_out.anyNegative = true;
        }
        for (size_t t = 1; t < m_x.size(); ++t) {
            if (!inRange(static_cast<int>(t))) continue;
            m_x[t] =
                storeFloat(static_cast<long double>(m_x[t]) + trendAt(rec, static_cast<int>(t)), kRoutine);
            m_out.scale = std::max(m_out.scale, std::fabs(m_x[t]));
            if (m_x[t] < 0) m_out.anyNegative = true;
        }
    }

    void applyRecord(const AppliedTrend& rec) {
        m_out.scale = m_x.size() > 1 ? std::fabs(m_x[1]) : 0.0f;
        add(rec, [&](int t) { return t >= rec.from && t <= rec.to; });
        m_applied = true;
    }
    void extend(const AppliedTrend& rec) {
        add(rec, [&](int t) { return t > rec.to; });
    }
    bool applied() const { return m_applied; }

  private:
    std::vector<float>& m_x;
    std::vector<float>& m_f;
    int m_o;
    ForecastResult& m_out;
    bool m_applied = false;
};

// Adds back the trends of every trend step of the plan; returns whether any record was
// applied.
bool addTrends(const ForecastTrendInput& in, std::vector<float>& x, std::vector<float>& f, int origin,
               ForecastResult& out) {
    out.anyNegative = false;
    TrendAdder adder(x, f, origin, out);
    size_t nextBlock = 0;
    size_t nextPair = 0;
    for (int code : in.planCodes) {
        if (code != kMethodTrend) continue;
        if (nextBlock >= in.blocks.size()) break;
        const TrendBlock& block = in.blocks[nextBlock++];
        std::optional<AppliedTrend> last;
        for (const TrendRecord& record : block.records) {
            AppliedTrend rec;
            rec.code = record.modelCode;
            rec.from = record.separationFrom;
            rec.to = record.separationTo;
            // A pair stored only in part counts as missing, and so does every later one.
            if (nextPair + 1 < in.pairs.size()) {
                rec.rate = in.pairs[nextPair];
                rec.amplitude = tenths(in.pairs[nextPair + 1]);
            }
            nextPair += 2;
            adder.applyRecord(rec);
            last = rec;
        }
        if (last) adder.extend(*last);
    }
    return adder.applied();
}

} // namespace

ForecastOutcome forecastFromInputs(const ForecastInputs& inputs, const ForecastRequest& request) {
    ForecastOutcome outcome;
    if (!request.fromEnd && (!request.origin || *request.origin < 0)) {
        outcome.status = ForecastStatus::NoStartPoint;
        return outcome;
    }
    const int n = std::max(inputs.seriesLength, 0);
    const int o = request.fromEnd ? n : *request.origin;
    // A value typed outside the spin boxes' range is taken at the nearer limit.
    const int c = std::clamp(request.steps, 1, kMaxSteps);
    // From the end every one-step prediction is rebuilt, so every residual takes part;
    // a start point inside the series keeps the user's "Use Last Numbers".
    const int lastNumbers = request.fromEnd ? std::max(o, 1) : std::clamp(request.lastNumbers, 1, kMaxSteps);
    ForecastResult& out = outcome.result;
    out.origin = o;
    out.steps = c;
    try {
        std::vector<float> x(static_cast<size_t>(n) + 1, 0.0f);
        for (int t = 1; t <= n && t <= static_cast<int>(inputs.values.size()); ++t)
            x[static_cast<size_t>(t)] = tenths(inputs.values[static_cast<size_t>(t) - 1]);
        std::vector<float> f(static_cast<size_t>(c) + 1, 0.0f);
        if (inputs.closing) {
            for (int l = 1; l <= c && l <= static_cast<int>(inputs.closing->size()); ++l)
                f[static_cast<size_t>(l)] = tenths(storeFloat((*inputs.closing)[static_cast<size_t>(l) - 1], kRoutine));
        } else if (inputs.arima) {
            ArimaModel m = arimaModelOf(*inputs.arima);
            if (inputs.arima->exact && o == n && n > m.q) m.endResiduals = exactEndResiduals(*inputs.arima, m, x);
            outcome.model = arimaForecast(m, x, o, lastNumbers, f);
        }

        bool trendsApplied = false;
        if (inputs.trends) trendsApplied = addTrends(*inputs.trends, x, f, o, out);
        if (!trendsApplied) {
            out.anyNegative = false;
            out.scale = n >= 1 ? std::fabs(x[1]) : 0.0f;
            for (size_t l = 1; l < f.size(); ++l)
                if (f[l] < 0) out.anyNegative = true;
            for (size_t t = 1; t < x.size(); ++t) {
                if (x[t] < 0) out.anyNegative = true;
                out.scale = std::max(out.scale, std::fabs(x[t]));
            }
        }
        out.series.assign(x.begin() + 1, x.end());
        out.forecast.assign(f.begin() + 1, f.end());
        outcome.listValues.reserve(out.forecast.size());
        for (float v : out.forecast)
            outcome.listValues.push_back(
                static_cast<double>(storeFloat(static_cast<long double>(v) * 10.0L, kRoutine)));
    } catch (const NumericFault& fault) {
        outcome.status = ForecastStatus::Fault;
        outcome.fault = fault;
        outcome.result = ForecastResult{};
        outcome.listValues.clear();
        outcome.model.reset();
    }
    return outcome;
}

} // namespace veltrana
