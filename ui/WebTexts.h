#pragma once
// Messages of the help and browser windows in both languages.
#include "i18n/Language.h"

namespace veltrana::webTexts {

inline constexpr Text kListNotSaved{"The address list could not be saved to \"addresses.tmp\"",
                                    "Не удалось сохранить список адресов в \"addresses.tmp\""};

} // namespace veltrana::webTexts
