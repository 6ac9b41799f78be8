#pragma once
// A floating-point fault in the interface language: its kind, the routine and the detail
// phrases, each looked up in the texts of the routine's subsystem.
#include "common/NumericFault.h"
#include "i18n/Language.h"

#include <string>

namespace veltrana {

std::string faultMessage(const NumericFault& fault, Language language);

// What an error box shows for a fault: NumericFault's own English text, or the fault in
// Russian.
std::string faultBoxText(const NumericFault& fault, Language language);

// The error box of a window that could not write a working file.
std::string workingFileNotWritten(const std::string& file, Language language);

} // namespace veltrana
