/*
 * Turns a FitReport into rows of key, label and value, worded in English or Russian. reportLines
 * builds the rows: each label is looked up in kLabels, and floating-point values become text
 * through number. After that, reportText joins keys and values into plain text, while shownValue
 * shortens a single value for display. Keys are the same in both languages, but some values, such
 * as the stop reason, follow the language. The tables are constant, so no call depends on an
 * earlier one.
 */
#include "session/FitReportTexts.h"

#include "i18n/Language.h"
#include "session/ArimaTexts.h"
#include "session/ResidualCheckTexts.h"
#include "numerics/ResidualChecks.h"
#include "workfiles/DataImport.h"

#include <charconv>
#include <cmath>

namespace veltrana::fitReportTexts {
namespace {

constexpr Text kTitle{"Fit report", "Отчёт о подгонке"};
constexpr Text kWindowTitle{"Veltrana - FIT REPORT", "Велтрана - ОТЧЁТ О ПОДГОНКЕ"};
// The ma rows carry the opposite sign to the fitted theta, so a reader comparing the two needs
// this note: a theta_1 of 0.4 appears as ma1 = -0.4.
constexpr Text kSignNote{"theta as in the fitted recursion a(t) = ... + theta_j a(t-j); "
                         "the Box-Jenkins MA coefficients are ma_j = -theta_j",
                         "theta как в рекурсии подгонки a(t) = ... + theta_j a(t-j); "
                         "коэффициенты СС по Боксу-Дженкинсу ma_j = -theta_j"};
constexpr Text kNoModel{"no fitted model in the working files (\"arma.tmp\", \"par.tmp\")",
                        "в рабочих файлах нет подогнанной модели (\"arma.tmp\", \"par.tmp\")"};
constexpr Text kNoData{"\"data0.tmp\" holds fewer values than the model was fitted to",
                       "в \"data0.tmp\" меньше значений, чем при подгонке модели"};
constexpr Text kNoResidual{"the record leaves no residual position", "запись не оставляет ни одного остатка"};
constexpr Text kUnknown{"unknown", "неизвестно"};
constexpr Text kNone{"none", "нет"};
constexpr Text kPrecise{"precise", "точная"};
// The float fit, by the help pages' name for it (the fit note keeps its own word).
constexpr Text kFloatFitMethod{"standard", "обычная"};

struct Label {
    const char* key;
    Text text;
};
// Searched by exact, case-sensitive key, so p and P are separate entries. One entry can serve many
// rows: phi1 and phi2 share "phi" and add their own index. A key with no entry here is shown as
// its own label.
constexpr Label kLabels[] = {
    {"status", {"Status", "Состояние"}},
    {"p", {"AR order p", "Порядок АР p"}},
    {"d", {"Differencing d", "Порядок разности d"}},
    {"q", {"MA order q", "Порядок СС q"}},
    {"phi", {"phi", "phi"}},
    {"theta", {"theta", "theta"}},
    {"ma", {"MA (Box-Jenkins)", "СС (Бокс-Дженкинс)"}},
    {"ar", {"AR", "АР"}},
    {"sar", {"Seasonal AR", "Сезонная АР"}},
    {"sma", {"Seasonal MA (Box-Jenkins)", "Сезонное СС (Бокс-Дженкинс)"}},
    {"P", {"Seasonal AR order P", "Порядок сезонной АР P"}},
    {"D", {"Seasonal differencing D", "Сезонных разностей D"}},
    {"Q", {"Seasonal MA order Q", "Порядок сезонного СС Q"}},
    {"period", {"Period", "Период"}},
    {"constant", {"Constant refined", "Константа оценивалась"}},
    {"se", {"Standard error,", "Стандартная ошибка,"}},
    {"t", {"t-value,", "t-значение,"}},
    {"mu", {"Mean mu", "Среднее mu"}},
    {"c0", {"Constant c0", "Постоянная c0"}},
    {"transform", {"Transform of the series", "Преобразование ряда"}},
    {"lambda", {"Box-Cox lambda", "Лямбда Бокса-Кокса"}},
    {"sigma2", {"sigma^2 = SS/(m - P)", "sigma^2 = SS/(m - P)"}},
    {"ss", {"Sum of squares SS", "Сумма квадратов SS"}},
    {"residuals", {"Residuals m", "Остатков m"}},
    {"first_residual", {"First residual", "Первый остаток"}},
    {"aic", {"AIC", "AIC"}},
    {"aicc", {"AICc", "AICc"}},
    {"bic", {"BIC", "BIC"}},
    {"method", {"Fit", "Подгонка"}},
    {"passes", {"Passes", "Проходов"}},
    {"stop", {"Stopped", "Остановка"}},
    {"ar_root_max", {"Largest AR root modulus", "Наибольший модуль корня АР"}},
    {"ma_root_max", {"Largest MA root modulus", "Наибольший модуль корня СС"}},
    {"ljung_box_lag", {"Ljung-Box lags k", "Лагов Льюнга-Бокса k"}},
    {"ljung_box_q", {"Ljung-Box Q", "Льюнг-Бокс Q"}},
    {"ljung_box_df", {"Ljung-Box degrees of freedom k - p - q", "Степеней свободы Льюнга-Бокса k - p - q"}},
    {"ljung_box_p", {"Ljung-Box p-value", "p-значение Льюнга-Бокса"}},
    {"acf_bound", {"Residual ACF bound 1.96/sqrt(m)", "Граница АКФ остатков 1.96/sqrt(m)"}},
    {"acf", {"Residual ACF, lag", "АКФ остатков, лаг"}},
    {"white_noise", {"Residuals", "Остатки"}},
    {"warning", {"Warning", "Предупреждение"}},
};

// Why the refinement stopped, by the code "fitinfo.tmp" keeps; English shows the code.
constexpr Text kStopNames[] = {
    {"converged", "сошлась"},
    {"pass-limit", "предел числа проходов"},
    {"damping-overflow", "переполнение демпфирования"},
    {"sum-converged", "сошлась по сумме квадратов"},
    {"step-converged", "сошлась по шагу"},
    {"no-descent", "нет спуска"},
    {"zero-sum", "нулевая сумма квадратов"},
    {"cancelled", "прервана"},
};

// The English strings in kStopNames must match the stored codes exactly; a code with no entry is
// shown unchanged in both languages.
std::string stopText(const std::string& code, Language language) {
    const Text* t = findByEnglish(kStopNames, code);
    return t ? t->pick(language) : code;
}

std::string labelOf(const std::string& key, Language language) {
    for (const Label& l : kLabels)
        if (key == l.key) return l.text.pick(language);
    return key;
}

} // namespace

// to_chars ignores the locale, so the decimal mark is a point: 0.1 gives "0.1" and 5.0 gives "5".
// The shortest form fits well within 64 characters, which is why the error code is not examined.
// NaN is handled first because its spelling could otherwise carry a sign or a suffix.
std::string number(double value) {
    if (std::isnan(value)) return "nan";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string statusText(FitReportStatus status, Language language) {
    switch (status) {
    case FitReportStatus::Done: return {};
    case FitReportStatus::NoModel: return kNoModel.pick(language);
    case FitReportStatus::NoData: return kNoData.pick(language);
    case FitReportStatus::NoResidualPosition: return kNoResidual.pick(language);
    }
    return {};
}

std::string title(Language language) {
    return kTitle.pick(language);
}

std::string windowTitle(Language language) {
    return kWindowTitle.pick(language);
}

std::string signNote(Language language) {
    return kSignNote.pick(language);
}

std::vector<ReportLine> reportLines(const FitReport& r, Language language, const std::optional<DateAxis>& dates) {
    std::vector<ReportLine> out;
    // The row key and the label key are separate so that numbered rows can share a label: key
    // "phi2", label key "phi" and suffix "_2" give the label "phi_2".
    auto add = [&](const std::string& key, const std::string& labelKey, const std::string& suffix,
                   std::string value) {
        out.push_back({key, labelOf(labelKey, language) + suffix, std::move(value)});
    };
    auto plain = [&](const std::string& key, std::string value) { add(key, key, "", std::move(value)); };
    if (r.status != FitReportStatus::Done) {
        plain("status", statusText(r.status, language));
        return out;
    }
    const FittedModel& m = r.model;
    if (r.seasonal) {
        // The model as fitted: its own orders and factors, not the expanded polynomials.
        const SeasonalPart& s = *r.seasonal;
        // The non-seasonal orders are counted from the factors themselves, so an AR factor of two
        // coefficients gives p = 2 even when its product with the seasonal factor reaches further
        // back.
        plain("p", std::to_string(r.factorPhi.size()));
        plain("d", std::to_string(m.d));
        plain("q", std::to_string(r.factorTheta.size()));
        plain("P", std::to_string(s.settings.P));
        plain("D", std::to_string(s.settings.D));
        plain("Q", std::to_string(s.settings.Q));
        plain("period", std::to_string(s.settings.period));
        // Rows are numbered from 1 while the vector counts from 0. A sign of -1 turns a theta of
        // the fitted recursion into its Box-Jenkins coefficient; AR coefficients keep theirs.
        auto coefficients = [&](const std::string& key, const std::vector<double>& v, double sign) {
            for (size_t i = 0; i < v.size(); ++i)
                add(key + std::to_string(i + 1), key, " " + std::to_string(i + 1), number(sign * v[i]));
        };
        coefficients("ar", r.factorPhi, 1);
        coefficients("ma", r.factorTheta, -1);
        coefficients("sar", s.Phi, 1);
        coefficients("sma", s.Theta, -1);
    } else {
        plain("p", std::to_string(m.p));
        plain("d", std::to_string(m.d));
        plain("q", std::to_string(m.q));
        for (size_t i = 0; i < m.phi.size(); ++i)
            add("phi" + std::to_string(i + 1), "phi", "_" + std::to_string(i + 1), number(m.phi[i]));
        for (size_t j = 0; j < m.theta.size(); ++j)
            add("theta" + std::to_string(j + 1), "theta", "_" + std::to_string(j + 1), number(m.theta[j]));
        // Each theta is listed a second time with its sign reversed, so this branch shows both
        // conventions; the seasonal branch gives only the Box-Jenkins one.
        for (size_t j = 0; j < m.theta.size(); ++j)
            add("ma" + std::to_string(j + 1), "ma", " " + std::to_string(j + 1), number(-m.theta[j]));
    }
    plain("mu", number(m.mu));
    plain("c0", number(m.c0));
    plain("constant", r.withConstant ? "1" : "0");
    // What a forecaster reads beside each coefficient: its standard error and t-value.
    for (const FitReport::Coefficient& c : r.coefficients) {
        // A coefficient of 0.5 with a standard error of 0.25 has a t-value of 2. A NaN error makes
        // both rows read "nan".
        add("se_" + c.key, "se", " " + c.key, number(c.standardError));
        add("t_" + c.key, "t", " " + c.key, number(c.value / c.standardError));
    }
    if (r.transform) {
        plain("transform", r.transform->kind == TransformKind::Log      ? "log"
                           : r.transform->kind == TransformKind::BoxCox ? "boxcox"
                                                                        : "auto");
        // The logarithm is the Box-Cox case of lambda 0, so for Log the row shows 0 and the stored
        // lambda is not consulted.
        plain("lambda", number(r.transform->kind == TransformKind::Log ? 0.0 : r.transform->lambda));
    }
    plain("sigma2", number(r.criteria.sigma2));
    plain("ss", number(r.ss));
    plain("residuals", std::to_string(r.residualCount));
    // K counts in the differenced series: its value lies d (+ D s) further on.
    const int lost = m.d + (r.seasonal ? r.seasonal->settings.D * r.seasonal->settings.period : 0);
    // Each ordinary difference drops one value and each seasonal one a whole period. With d = 1, D
    // = 1 and period 12, lost is 13, so a firstResidual of 3 asks valueLabel for index 3 - 1 + 13
    // = 15. Without dates the row keeps the position in the differenced series, 3.
    plain("first_residual", dates ? valueLabel(dates, m.firstResidual - 1 + lost) : std::to_string(m.firstResidual));
    plain("aic", number(r.criteria.aic));
    plain("aicc", number(r.criteria.aicc));
    plain("bic", number(r.criteria.bic));
    const std::string unknown = kUnknown.pick(language);
    // The fit note may be absent; method, passes and stop then read "unknown", so the set of rows
    // stays the same.
    plain("method", r.info ? (r.info->precise ? kPrecise : kFloatFitMethod).pick(language) : unknown);
    plain("passes", r.info ? std::to_string(r.info->passes) : unknown);
    plain("stop", r.info ? stopText(r.info->stop, language) : unknown);
    plain("ar_root_max", number(r.health.arRootMax));
    plain("ma_root_max", number(r.health.maRootMax));
    const ResidualChecks checks = residualChecks(r.residuals, r.arFitted, r.maFitted);
    for (const auto& [key, value] : residualCheckKeys(checks)) {
        // A key that starts with acf, other than acf_bound, ends in its lag: acf12 takes the label
        // of acf and the suffix " 12". A check without a value keeps its row and reads "nan".
        const bool lag = key.rfind("acf", 0) == 0 && key != "acf_bound";
        add(key, lag ? "acf" : key, lag ? " " + key.substr(3) : "", value ? number(*value) : "nan");
    }
    plain("white_noise", whiteNoiseSentence(checks, language));
    const std::string warning = arimaTexts::healthWarning(r.health, language);
    plain("warning", warning.empty() ? kNone.pick(language) : warning);
    return out;
}

// Designated initialisers must follow the member order of WindowCaptions. In filter, descriptions
// and patterns alternate between bars, so a translation may change only the descriptions.
const WindowCaptions kWindowCaptions{
    .copy = {"Copy", "Копировать"},
    .saveAs = {"Save as...", "Сохранить как..."},
    .saveTitle = {"Save the fit report", "Сохранить отчёт о подгонке"},
    .filter = {"Text files, *.txt|*.txt|All files|*.*", "Текстовые файлы, *.txt|*.txt|Все файлы|*.*"},
    .copied = {"The report was copied", "Отчёт скопирован"},
    .saved = {"Saved to %1", "Сохранено в %1"},
    .notSaved = {"Could not write %1", "Не удалось записать %1"},
};

std::string reportText(const std::vector<ReportLine>& lines) {
    std::string text;
    for (const ReportLine& line : lines)
        text += line.key + ": " + line.value + "\n";
    return text;
}

std::string shownValue(const std::string& value) {
    double v = 0;
    const char* end = value.data() + value.size();
    // from_chars stops at the first character it cannot use, so r.ptr must reach the end for the
    // text to count as a number. The search for a point or exponent then separates counts from
    // reals: "1234567" is returned as it stands, while "0.123456789" becomes "0.123457". "inf" and
    // "nan" have neither mark and pass unchanged.
    const auto r = std::from_chars(value.data(), end, v);
    // Counts and orders stay whole; a text that is not wholly a number stays as it is.
    if (r.ec != std::errc() || r.ptr != end || value.find_first_of(".eE") == std::string::npos) return value;
    char buf[32];
    // General format drops trailing zeros and turns to an exponent for large or tiny values:
    // 1234567.5 gives "1.23457e+06".
    const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, w.ptr);
}

} // namespace veltrana::fitReportTexts
