#include "model/ArimaTexts.h"

#include <cstdio>
#include <iterator>

namespace veltrana::arimaTexts {

namespace {
const CaptionRow kDialogCaptions[] = {
    {"arimaWindow", {"ARIMA", "АРСС"}},
    {"installLabel", {"Install:", "Установить:"}},
    {"analyseLabel", {"Analyse", "Анализировать"}},
    {"membersLabel", {"members of sequence.", "членов ряда."}},
    {"differencingLabel", {"Order of discrete derivative:", "Порядок производной:"}},
    {"autoRegressionLabel", {"Auto Regression:", "Авторегрессия:"}},
    {"movingAverageLabel", {"Moving Average:", "Скользящее среднее:"}},
    {"variant1Panel", {"Variant 1", "Вариант 1"}},
    {"variant2Panel", {"Variant 2", "Вариант 2"}},
    {"variant3Panel", {"Variant 3", "Вариант 3"}},
};

std::string num(int v) {
    return std::to_string(v);
}

constexpr Text kPreciseAtPassLimit{
    "the precise fit did not meet its tolerance in %1 passes; the parameters reached are saved",
    "точная подгонка не достигла заданной точности за %1 проходов; записаны достигнутые параметры"};
constexpr Text kPreciseNoDescent{
    "the precise fit found no lower sum of squares after %1 passes; the parameters reached are saved",
    "точная подгонка не нашла меньшей суммы квадратов после %1 проходов; записаны достигнутые параметры"};
constexpr Text kArNotStationary{"the AR part is not stationary (root modulus %1): forecasts will diverge",
                                "часть АР не стационарна (модуль корня %1): прогноз будет расходиться"};
constexpr Text kMaNotInvertible{"the MA part is not invertible (root modulus %1): forecasts will diverge",
                                "часть СС не обратима (модуль корня %1): прогноз будет расходиться"};

// Three significant digits, as a root modulus is worth reading.
std::string modulusText(double m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", m);
    return buf;
}

std::string refusal(const ArimaFitOutcome& o, bool ru) {
    const std::string d = num(o.d), p = num(o.p), q = num(o.q), K = num(o.firstResidual);
    const std::string N = num(o.analysisCount), need = num(o.neededValues);
    switch (o.refusal) {
    case ArimaRefusal::None: return {};
    case ArimaRefusal::NoArimaFile:
        return ru ? "нет файла \"arma.tmp\": закройте окно АРСС, чтобы записать его параметры"
                  : "\"arma.tmp\" is missing: close the ARIMA window to write its settings";
    case ArimaRefusal::NoArimaRecord:
        return ru ? "в \"arma.tmp\" нет полной записи: закройте окно АРСС, чтобы записать её"
                  : "\"arma.tmp\" holds no complete record: close the ARIMA window to write one";
    case ArimaRefusal::OrderOutOfRange:
        return ru ? "порядки вне пределов (d = " + d + ", p = " + p + ", q = " + q +
                        "): d не меньше 0, p и q от 0 до " + num(kMaxArimaOrder)
                  : "orders out of range (d = " + d + ", p = " + p + ", q = " + q +
                        "): d must be 0 or more, p and q 0 to " + num(kMaxArimaOrder);
    case ArimaRefusal::ZeroScaleDivisor:
        return ru ? "делитель масштаба в \"arma.tmp\" равен 0" : "the scale divisor in \"arma.tmp\" is 0";
    case ArimaRefusal::FirstResidualTooLow:
        return ru ? "первая позиция остатков (" + K + ") должна быть больше p = " + p
                  : "the first residual position (" + K + ") must be greater than p = " + p;
    case ArimaRefusal::NoDataFile:
        return ru ? "нет рабочего ряда \"data0.tmp\"" : "the working series \"data0.tmp\" is missing";
    case ArimaRefusal::TooFewValues:
        return ru ? "в \"data0.tmp\" " + num(o.valuesFound) + " чисел из " + N
                  : "\"data0.tmp\" holds " + num(o.valuesFound) + " of " + N + " values";
    case ArimaRefusal::NoResidualPosition:
        return ru ? "мало значений: при d = " + d + " и первом остатке в позиции " + K +
                        " нужно анализировать не менее " + need + " членов ряда, задано " + N
                  : "too few values: with d = " + d + " and the first residual at position " + K +
                        " at least " + need + " members of the sequence must be analysed, " + N + " are set";
    case ArimaRefusal::LagTooLong:
        return ru ? "мало значений для p + q = " + num(o.p + o.q) + ": при d = " + d + " нужно не менее " +
                        need + " членов ряда, задано " + N
                  : "too few values for p + q = " + num(o.p + o.q) + ": with d = " + d + " at least " + need +
                        " members of the sequence are needed, " + N + " are set";
    case ArimaRefusal::CannotWriteParameters:
        return ru ? "не удалось записать \"par.tmp\"" : "could not write \"par.tmp\"";
    case ArimaRefusal::CannotWriteFitNote:
        return ru ? "не удалось записать \"fitinfo.tmp\"" : "could not write \"fitinfo.tmp\"";
    }
    return {};
}

} // namespace

const CaptionRow* dialogCaptions(int* count) {
    *count = static_cast<int>(std::size(kDialogCaptions));
    return kDialogCaptions;
}

std::string fitMessage(const ArimaFitOutcome& o, Language language) {
    const bool ru = language == Language::Russian;
    if (o.status == ArimaFitStatus::Refused) return refusal(o, ru);
    if (o.status == ArimaFitStatus::Cancelled) return {};
    std::string s;
    if (o.newtonFellBack)
        s = ru ? "метод Ньютона не сошёлся за " + num(kMaxNewtonIterations) +
                     " итераций, начальные оценки скользящего среднего найдены линейной итерацией"
               : "Newton-Raphson did not converge in " + num(kMaxNewtonIterations) +
                     " iterations; the moving-average start comes from the linear iteration";
    if (o.status == ArimaFitStatus::NotConverged && o.precise) {
        const Text& text = o.preciseStop == PreciseStop::PassLimit ? kPreciseAtPassLimit : kPreciseNoDescent;
        if (!s.empty()) s += "; ";
        s += fillText(text, language, {num(o.passes)});
    } else if (o.status == ArimaFitStatus::NotConverged) {
        if (!s.empty()) s += "; ";
        if (o.stop == ArimaStop::DampingOverflow)
            s += ru ? "уточнение не сошлось (демпфирование вышло за пределы после " + num(o.passes) +
                          " проходов); записаны достигнутые параметры"
                    : "the refinement did not converge (the damping grew out of range after " +
                          num(o.passes) + " passes); the parameters reached are saved";
        else
            s += ru ? "уточнение не сошлось за " + num(kMaxRefinementPasses) +
                          " проходов; записаны достигнутые параметры"
                    : "the refinement did not converge in " + num(kMaxRefinementPasses) +
                          " passes; the parameters reached are saved";
    }
    return s;
}

std::string healthWarning(const ModelHealth& health, Language language) {
    std::string s;
    if (!health.stationary()) s = fillText(kArNotStationary, language, {modulusText(health.arRootMax)});
    if (!health.invertible()) {
        if (!s.empty()) s += "; ";
        s += fillText(kMaNotInvertible, language, {modulusText(health.maRootMax)});
    }
    return s;
}

} // namespace veltrana::arimaTexts
