#include "i18n/Language.h"

#include "app/AnalysisState.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"

namespace veltrana {

void writeLanguageFile(int language) {
    writeWholeFile(files::kLanguage, std::to_string(language) + "\n");
}

int readLanguageFile(int current) {
    TokenReader in(files::kLanguage);
    std::optional<int> v = in.readInt();
    if (!v) return current;
    return *v == kRussian ? kRussian : kEnglish;
}

} // namespace veltrana
