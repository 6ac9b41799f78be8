#pragma once
// The language file "enru": the interface language kept between sessions.
#include "i18n/Language.h"

namespace veltrana {

// Writes "enru": the value and a line break, replacing the whole file. False when it
// could not be written.
[[nodiscard]] bool writeLanguageFile(Language language);

// Reads "enru"; a missing or unreadable file keeps `current`; any value other than 1
// is English.
Language readLanguageFile(Language current);

} // namespace veltrana
