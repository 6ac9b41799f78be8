#pragma once
// Texts of the automatic order choice: the candidates table, the verdicts and the
// messages of the search, in both languages.
#include "i18n/Language.h"
#include "session/AutoModel.h"
#include "session/SeasonalFit.h"
#include "session/AutoSearchSeries.h"

#include <string>
#include <vector>

namespace veltrana::autoArimaTexts {

inline constexpr Text kAutoButton{"Auto", "Авто"};
inline constexpr Text kWideSearch{"Orders up to 10", "Порядки до 10"};
inline constexpr Text kSeasonArgument{
    "--season takes the period alone with --arima auto, and S,D,P,Q with given orders",
    "--season принимает только период с --arima auto и S,D,P,Q с заданными порядками"};
inline constexpr Text kPeriodLabel{"Period:", "Период:"};
inline constexpr Text kCancel{"Cancel", "Отмена"};
inline constexpr Text kProgressTitle{"Choosing the orders", "Выбор порядков"};
inline constexpr Text kProgressLabel{"Fitted %1 of %2 candidate models", "Подогнано %1 из %2 моделей"};
inline constexpr Text kColumnOrders{"Orders", "Порядки"};
inline constexpr Text kColumnAicc{"AICc", "AICc"};
inline constexpr Text kColumnBic{"BIC", "BIC"};
inline constexpr Text kColumnSigma{"σ", "σ"};
inline constexpr Text kColumnHealth{"Health", "Состояние"};
// After the summary of a search that found a model, and as the AICc and BIC columns' tip.
inline constexpr Text kCommonSpanNote{
    "AICc and BIC are on the span every candidate shares, so the fit report's own may differ.",
    "AICc и BIC - на общем для всех моделей отрезке, поэтому в отчёте о подгонке они могут отличаться."};

Text verdictText(CandidateVerdict verdict);

// "(p,d,q)", with "(P,D,Q)s" after it for a seasonal candidate, and " with mean" or
// " with drift" when it refines its constant.
std::string ordersText(const CandidateOrder& order, int d, int period, int D,
                       Language language = Language::English);

// One line on what the search did and chose (or why it chose nothing).
std::string searchSummary(const OrderSearchResult& result, Language language);

// What the automatic choice did beyond the ranking, one note each: a period left out for
// a short series, the candidates passed over because their kept fit was unhealthy, and
// the fallback model.
std::vector<std::string> choiceNotes(const AutoChoice& choice, Language language);

// What a seasonal fit has to say: a refusal naming its limit; empty when there is nothing
// to say (a model whose part is not stationary or not invertible is told by the run, from
// the working files, as for every fit).
std::string seasonalFitMessage(const SeasonalFitOutcome& outcome, Language language);

// "After N trend steps (without exclusions): " before the summary; empty without.
std::string trendNote(const AutoSeries& series, Language language);

// Why the search cannot start on the current data; empty when it can.
std::string autoSeriesMessage(const AutoSeries& series, int count, Language language);

} // namespace veltrana::autoArimaTexts
