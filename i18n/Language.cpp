#include "i18n/Language.h"

#include "common/Pattern.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"

namespace veltrana {

bool writeLanguageFile(Language language) {
    return writeWholeFile(files::kLanguage, std::to_string(static_cast<int>(language)) + "\n");
}

Language readLanguageFile(Language current) {
    TokenReader in(files::kLanguage);
    std::optional<int> v = in.readInt();
    if (!v) return current;
    return *v == static_cast<int>(Language::Russian) ? Language::Russian : Language::English;
}

std::string fillText(const Text& text, Language language, const std::vector<std::string>& args) {
    return fillPattern(text.pick(language), args);
}

} // namespace veltrana
