#include "i18n/Language.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"

namespace veltrana {

void writeLanguageFile(Language language) {
    writeWholeFile(files::kLanguage, std::to_string(static_cast<int>(language)) + "\n");
}

Language readLanguageFile(Language current) {
    TokenReader in(files::kLanguage);
    std::optional<int> v = in.readInt();
    if (!v) return current;
    return *v == static_cast<int>(Language::Russian) ? Language::Russian : Language::English;
}

std::string fillText(const Text& text, Language language, const std::vector<std::string>& args) {
    const std::string pattern = text.pick(language);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace veltrana
