#pragma once
// The fit of one series of a batch, in memory: the plan of `run` (trend steps, the ARIMA
// step) through runPlanInMemory, or a closing method through runClosingMethod, and the
// forecast from the series' own end. The numbers, rows and messages are those of
// `veltrana-cli run DATA ... --forecast end,STEPS --export` on that series alone.
// Shared by `veltrana-cli batch` and the window that forecasts a table of series.
#include "i18n/Language.h"
#include "numerics/ArimaSettings.h"
#include "numerics/BoxCox.h"
#include "session/Batch.h"
#include "session/MethodForecast.h"
#include "workfiles/TableReader.h"
#include "workfiles/TrendBlocks.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace veltrana::batch {

// A season whose period is that of each series' dates (none when they give none).
constexpr int kPeriodOfDates = -1;

struct BatchModel {
    std::string file; // the table, as a refusal names it ("-": the standard input)
    // One block per trend step: the intervals as the trend dialog takes them.
    std::vector<std::vector<TrendDialogInput>> trends;
    struct Arima {
        bool automatic = false;
        int variant = 0; // 1..3: a preset
        int d = 0, p = 0, q = 0;
        std::optional<int> count; // the leading values fitted
    };
    std::optional<Arima> arima;
    int maxOrder = 0; // the automatic search's limit of p and q (0: its default)
    SearchKind search = SearchKind::Pruned;
    struct Season {
        int period = 0; // kPeriodOfDates: each series' own
        bool ordersGiven = false;
        int D = 0, P = 0, Q = 0;
    };
    std::optional<Season> season;
    bool precise = false;
    bool allValues = false;
    bool excludeZero = false;
    ConstantChoice constant = ConstantChoice::Auto;
    SeriesTransform transform; // before the closing model (never with trend steps)
    bool biasAdjust = false;   // the transformed forecast's mean instead of its median
    // Instead of the plan: smoothing, Theta, the choice or the combination (period and
    // horizon are set per series); `closingWord` names it in a failure.
    std::optional<MethodRequest> closing;
    std::string closingWord;
    int steps = 0; // forecast steps after the end; 0: no forecast
    int last = 1;  // "Use Last Numbers"
    bool intervals = false;
    std::vector<double> levels = {}; // the bounds' levels in order; none: 80 and 95
};

// The table import's long table `path` ("-": the standard input), or its wide one when
// asked or when a file has no id or value column. Every series is kept whole: the fit
// refuses one longer than a data file holds, and names its line.
MultiRead readBatchTable(const std::string& path, bool wide);

// `tableHasDates`: the forecast rows carry dates (else positions). `cancel`, when set,
// ends the fit early; the outcome is then of no use.
SeriesOutcome fitSeries(const TableSeries& series, const BatchModel& model, bool tableHasDates,
                        Language language, const std::atomic<bool>* cancel = nullptr);

// The mark of a batch of this model in this language (the series and shard are added by
// the caller).
CallMark modelMark(const BatchModel& model, Language language);

// What a closing method fitted: "ETS(MAdM)", "Theta", "auto:ETS(AAN)", "ARIMA(1,1,1)+Theta".
std::string closingModelName(const MethodRun& run);

} // namespace veltrana::batch
