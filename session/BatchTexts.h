#pragma once
// The batch command's sentences in both languages.
#include "i18n/Language.h"
#include "session/Batch.h"

#include <string>

namespace veltrana::batchTexts {

std::string mergeFault(const batch::MergeResult& result, Language language);
std::string outputFault(batch::OutputFault fault, const std::string& file, Language language);

inline constexpr Text kProgress{"%1 of %2 series, %3 series/s, about %4 s left",
                                "%1 из %2 рядов, %3 рядов/с, осталось около %4 с"};
inline constexpr Text kResumed{"%1 series were complete and are kept", "%1 рядов уже готовы и сохранены"};
inline constexpr Text kDone{"%1 series, %2 failed", "рядов: %1, не удалось: %2"};
inline constexpr Text kSeriesFailed{"%1: %2", "%1: %2"};
inline constexpr Text kMethodSeriesOnly{
    "In a batch --ets, --theta and --method forecast each series as it is: --trend and --exclude-zero go with --arima",
    "В пакете --ets, --theta и --method прогнозируют каждый ряд как есть: --trend и --exclude-zero - только с --arima"};

} // namespace veltrana::batchTexts
