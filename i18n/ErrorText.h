#pragma once
// The reason a file operation failed, in the language.
#include "i18n/Language.h"

#include <string>

namespace veltrana {

// The system's reason for an error number (and the program's own numbers of
// common/TextFiles.h), in the language; English as the C library gives it where no
// translation is kept.
std::string errorReason(int error, Language language);

} // namespace veltrana
