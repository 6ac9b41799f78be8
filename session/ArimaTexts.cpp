/*
 * Turns the result of an ARIMA fit, and the health of the fitted model, into one line of English
 * or Russian. A refusal is mapped to its text and filled from one argument list shared by all the
 * reasons, a cancelled fit stays silent, and a completed one collects its remarks, joined by "; ".
 * The health warning is built the same way from the two root moduli. Placeholders go by position,
 * so the wording in both languages and the order of the arguments have to change together. The
 * functions only read constant tables and their parameters, so they can be called in any order.
 */
#include "session/ArimaTexts.h"

#include <cstdio>
#include <iterator>

namespace veltrana::arimaTexts {

namespace {

std::string num(int v) {
    return std::to_string(v);
}

// For a precise fit %1 is the number of passes actually made, taken from the outcome, not the pass
// limit.
constexpr Text kPreciseAtPassLimit{
    "the precise fit did not meet its tolerance in %1 passes; the parameters reached are saved",
    "точная подгонка не достигла заданной точности за %1 проходов; записаны достигнутые параметры"};
constexpr Text kPreciseNoDescent{
    "the precise fit found no lower sum of squares after %1 passes; the parameters reached are saved",
    "точная подгонка не нашла меньшей суммы квадратов после %1 проходов; записаны достигнутые параметры"};
// %1 comes in as finished text from modulusText, so the precision of the modulus is decided there
// and not in this wording.
constexpr Text kArNotStationary{"the AR part is not stationary (root modulus %1): forecasts will diverge",
                                "часть АР не стационарна (модуль корня %1): прогноз будет расходиться"};
constexpr Text kMaNotInvertible{"the MA part is not invertible (root modulus %1): forecasts will diverge",
                                "часть СС не обратима (модуль корня %1): прогноз будет расходиться"};

// Three significant digits, as a root modulus is worth reading; more when three would
// show a modulus just off the unit circle as 1 (up to six).
std::string modulusText(double m) {
    char buf[32];
    // A modulus of 1.234 gives "1.23" at once. For 1.0004, three and four digits both give "1" and
    // five give "1.0004", which ends the loop. A modulus of 1.0000001 still reads "1" after six
    // digits and is returned that way.
    for (int digits = 3; digits <= 6; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, m);
        // The comparison works because %g drops trailing zeros: a value rounded to 1.00 is printed
        // as exactly "1". With a format that keeps the zeros the loop would stop at three digits.
        if (std::string(buf) != "1") break;
    }
    return buf;
}

// Reasons of a refused fit: %1 d, %2 p, %3 q, %4 the first residual position, %5 the
// analysis count, %6 the values needed, %7 the values found, %8 p + q, %9 the order limit.
const Text kNoArimaFile{"\"arma.tmp\" is missing: close the ARIMA window to write its settings",
                        "нет файла \"arma.tmp\": закройте окно АРСС, чтобы записать его параметры"};
// Here the file exists but its first record is cut short, while the text above is for a file that
// is not there at all.
const Text kNoArimaRecord{"\"arma.tmp\" holds no complete record: close the ARIMA window to write one",
                          "в \"arma.tmp\" нет полной записи: закройте окно АРСС, чтобы записать её"};
// The limit is %9 because numbers belong to the shared argument list, not to the order of
// appearance in this sentence.
const Text kOrderOutOfRange{
    "orders out of range (d = %1, p = %2, q = %3): d must be 0 or more, p and q 0 to %9",
    "порядки вне пределов (d = %1, p = %2, q = %3): d не меньше 0, p и q от 0 до %9"};
const Text kZeroScaleDivisor{"the scale divisor in \"arma.tmp\" is 0",
                             "делитель масштаба в \"arma.tmp\" равен 0"};
// An AR part of order p looks back p values, so with p = 2 the first residual that has all its
// predecessors is at position 3.
const Text kFirstResidualTooLow{"the first residual position (%4) must be greater than p = %2",
                                "первая позиция остатков (%4) должна быть больше p = %2"};
const Text kNoDataFile{"the working series \"data0.tmp\" is missing", "нет рабочего ряда \"data0.tmp\""};
const Text kTooFewValues{"\"data0.tmp\" holds %7 of %5 values", "в \"data0.tmp\" %7 чисел из %5"};
const Text kNoResidualPosition{
    "too few values: with d = %1 and the first residual at position %4 at least %6 members of the sequence "
    "must be analysed, %5 are set",
    "мало значений: при d = %1 и первом остатке в позиции %4 нужно анализировать не менее %6 членов ряда, "
    "задано %5"};
// Each differencing shortens the series by one value, which is why the message names d next to p +
// q.
const Text kLagTooLong{
    "too few values for p + q = %8: with d = %1 at least %6 members of the sequence are needed, %5 are set",
    "мало значений для p + q = %8: при d = %1 нужно не менее %6 членов ряда, задано %5"};
// A model with four fitted parameters needs 12 residuals by this rule. %6 restates that as a
// number of members to analyse, since that is the number the user can set.
const Text kTooFewResiduals{
    "too few residuals: the fit needs three for each parameter, so with d = %1 and the first residual at "
    "position %4 at least %6 members of the sequence must be analysed, %5 are set",
    "мало остатков: на каждый параметр нужно три, поэтому при d = %1 и первом остатке в позиции %4 нужно "
    "анализировать не менее %6 членов ряда, задано %5"};
// The file step gives this reason at two points: when "par.tmp" cannot be emptied at the start,
// before any orders are read, and when the finished parameters cannot be saved. The text therefore
// quotes no orders.
const Text kCannotWriteParameters{"could not write \"par.tmp\"", "не удалось записать \"par.tmp\""};
// By the time this is reported the parameters had been written; the file step then tries to empty
// "par.tmp" again, so this is a refusal and not a remark on a completed fit.
const Text kCannotWriteFitNote{"could not write \"fitinfo.tmp\"", "не удалось записать \"fitinfo.tmp\""};

// Remarks of a completed fit: %1 the limit or the passes made.
const Text kNewtonFellBack{"Newton-Raphson did not converge in %1 iterations; the moving-average start comes "
                           "from the linear iteration",
                           "метод Ньютона не сошёлся за %1 итераций, начальные оценки скользящего среднего "
                           "найдены линейной итерацией"};
const Text kDampingOverflow{
    "the refinement did not converge (the damping grew out of range after %1 passes); "
    "the parameters reached are saved",
    "уточнение не сошлось (демпфирование вышло за пределы после %1 проходов); "
    "записаны достигнутые параметры"};
const Text kNotConverged{"the refinement did not converge in %1 passes; the parameters reached are saved",
                         "уточнение не сошлось за %1 проходов; записаны достигнутые параметры"};

// The pointers refer to constants of this file and stay valid for the whole run. The switch has no
// default label, so a compiler that warns about unhandled enumerators can point to a reason added
// without a text.
const Text* refusalText(ArimaRefusal refusal) {
    switch (refusal) {
    case ArimaRefusal::None: return nullptr;
    case ArimaRefusal::NoArimaFile: return &kNoArimaFile;
    case ArimaRefusal::NoArimaRecord: return &kNoArimaRecord;
    case ArimaRefusal::OrderOutOfRange: return &kOrderOutOfRange;
    case ArimaRefusal::ZeroScaleDivisor: return &kZeroScaleDivisor;
    case ArimaRefusal::FirstResidualTooLow: return &kFirstResidualTooLow;
    case ArimaRefusal::NoDataFile: return &kNoDataFile;
    case ArimaRefusal::TooFewValues: return &kTooFewValues;
    case ArimaRefusal::NoResidualPosition: return &kNoResidualPosition;
    case ArimaRefusal::LagTooLong: return &kLagTooLong;
    case ArimaRefusal::TooFewResiduals: return &kTooFewResiduals;
    case ArimaRefusal::CannotWriteParameters: return &kCannotWriteParameters;
    case ArimaRefusal::CannotWriteFitNote: return &kCannotWriteFitNote;
    }
    // Reached only by a value outside the listed enumerators; the caller treats it like None and
    // says nothing.
    return nullptr;
}

// Every reason gets all nine arguments, and each text picks the ones it names. With p = 2 and q =
// 3, for instance, %8 is 5 whether or not the text shows it. A new argument belongs at the end,
// because inserting one would renumber the placeholders of every text above.
std::string refusal(const ArimaFitOutcome& o, Language language) {
    const Text* text = refusalText(o.refusal);
    if (!text) return {};
    return fillText(*text, language,
                    {num(o.d), num(o.p), num(o.q), num(o.firstResidual), num(o.analysisCount),
                     num(o.neededValues), num(o.valuesFound), num(o.p + o.q), num(kMaxArimaOrder)});
}

} // namespace

// Designated initialisers must follow the order of the fields in DialogCaptions. The extern
// declaration in the header is what gives this constant external linkage; a const object at
// namespace scope would otherwise be private to this file.
const DialogCaptions kDialogCaptions{
    .window = {"ARIMA", "АРСС"},
    .installLabel = {"Install:", "Установить:"},
    .analyseLabel = {"Analyse", "Анализировать"},
    .membersLabel = {"members of sequence.", "членов ряда."},
    .differencingLabel = {"Order of discrete derivative:", "Порядок производной:"},
    .autoRegressionLabel = {"Auto Regression:", "Авторегрессия:"},
    .movingAverageLabel = {"Moving Average:", "Скользящее среднее:"},
    .variant1Panel = {"Variant 1", "Вариант 1"},
    .variant2Panel = {"Variant 2", "Вариант 2"},
    .variant3Panel = {"Variant 3", "Вариант 3"},
    .preciseFitCheck = {"Precise fit", "Точная подгонка"},
    .allValuesCheck = {"Use every value", "Использовать все значения"},
    .constantCheck = {"Constant (mean or drift)", "Константа (среднее или снос)"},
    .constantTip = {"Partly ticked: a hand-set model keeps its mean, and Auto chooses by AICc",
                    "Частично: модель, заданная вручную, сохраняет среднее, а Авто выбирает по AICc"},
};

std::string fitMessage(const ArimaFitOutcome& o, Language language) {
    if (o.status == ArimaFitStatus::Refused) return refusal(o, language);
    if (o.status == ArimaFitStatus::Cancelled) return {};
    std::string s;
    // This remark is about the starting values only, so it can stand alone after a fit that
    // converged or come before a remark on the refinement.
    if (o.newtonFellBack) s = fillText(kNewtonFellBack, language, {num(kMaxNewtonIterations)});
    // The precise fit keeps its reason in preciseStop and the ordinary refinement in stop, so the
    // flag decides which field is read. Any precise reason other than the pass limit gets the
    // no-descent text.
    if (o.status == ArimaFitStatus::NotConverged && o.precise) {
        const Text& text = o.preciseStop == PreciseStop::PassLimit ? kPreciseAtPassLimit : kPreciseNoDescent;
        if (!s.empty()) s += "; ";
        s += fillText(text, language, {num(o.passes)});
    } else if (o.status == ArimaFitStatus::NotConverged) {
        if (!s.empty()) s += "; ";
        // Damping can overflow after any number of passes, so that text quotes the passes made;
        // the other one quotes the limit itself.
        if (o.stop == ArimaStop::DampingOverflow)
            s += fillText(kDampingOverflow, language, {num(o.passes)});
        else
            s += fillText(kNotConverged, language, {num(kMaxRefinementPasses)});
    }
    return s;
}

// The two parts are tested separately, each with its own largest modulus, so a model that fails
// both gets two sentences joined by "; ".
std::string healthWarning(const ModelHealth& health, Language language) {
    std::string s;
    if (!health.stationary()) s = fillText(kArNotStationary, language, {modulusText(health.arRootMax)});
    if (!health.invertible()) {
        if (!s.empty()) s += "; ";
        s += fillText(kMaNotInvertible, language, {modulusText(health.maRootMax)});
    }
    return s;
}

namespace {
// The English member is the lookup key as well as the English wording. If a phrase changes where
// the fault is raised, it has to change here too, or its Russian text is no longer found.
const Text kFaultTexts[] = {
    {"ARIMA preparation", "подготовке данных АРСС"},
    {"ARIMA Yule-Walker equations", "уравнениях Юла — Уокера АРСС"},
    {"ARIMA filtered autocovariances", "отфильтрованных автоковариациях АРСС"},
    {"ARIMA linear moving-average start", "линейном начальном приближении скользящего среднего АРСС"},
    {"ARIMA Newton-Raphson start", "начальном приближении Ньютона — Рафсона АРСС"},
    {"ARIMA refinement", "уточнении АРСС"},
    {"determinant", "определителе"},
    {"scale divisor 0", "делитель масштаба равен 0"},
    {"empty differenced series", "разностный ряд пуст"},
    {"autocovariance lag %1 not below n", "лаг автоковариации %1 не меньше n"},
    {"gamma_0 = 0: the differenced series is constant", "gamma_0 = 0: разностный ряд постоянен"},
    {"zero pivot %1", "нулевой ведущий элемент %1"},
    {"diverges: no moving-average model matches c'",
     "расходится: ни одна модель скользящего среднего не соответствует c'"},
    {"c'_0 < 0 has no square root", "c'_0 < 0: квадратного корня нет"},
    {"zero determinant", "нулевой определитель"},
    {"zero G_ii: %1 changes no residual", "нулевой G_ii: %1 не меняет ни одного остатка"},
    {"damping factor 0", "коэффициент демпфирования равен 0"},
};
} // namespace

const Text* faultText(std::string_view english) {
    return findByEnglish(kFaultTexts, english);
}

} // namespace veltrana::arimaTexts
