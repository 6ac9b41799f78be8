#include "workfiles/LanguageFile.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/WorkingFiles.h"

#include <optional>
#include <string>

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

} // namespace veltrana
