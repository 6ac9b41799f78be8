#include "i18n/Language.h"

#include "common/Pattern.h"

namespace veltrana {

std::string fillText(const Text& text, Language language, const std::vector<std::string>& args) {
    return fillPattern(text.pick(language), args);
}

} // namespace veltrana
