#pragma once
// Messages of the smoothing window in both languages.
#include "i18n/Language.h"
#include "session/Totaliser.h"

#include <string>

namespace veltrana::smoothingTexts {

inline constexpr Text kChooseFile{"Choose a file!", "Файл не выбран"};
inline constexpr Text kSaved{"Saved to %1", "Сохранено в %1"};
inline constexpr Text kNotPositive{"The number of values and the step must be at least 1",
                                   "Число наблюдений и шаг должны быть не меньше 1"};

// The status line after a source was read: the count alone when the whole file was read,
// otherwise the count and why reading stopped. Not for NoFile.
std::string readStatus(ChooseStatus status, int count, Language language);

// The status line when the output file could not be written.
std::string writeFailed(const std::string& path, const OutputResult& result, Language language);

} // namespace veltrana::smoothingTexts
