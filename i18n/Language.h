#pragma once
// The two interface languages and English/Russian text pairs.
// Core outcomes are mapped to Text pairs here, and the pair is picked when shown.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// The interface language; its value is what the language file holds
// (workfiles/LanguageFile.h).
enum class Language : int { English = 0, Russian = 1 };

struct Text {
    const char* en;
    const char* ru;
    const char* pick(Language language) const { return language == Language::Russian ? ru : en; }
};

// The pair of `texts` whose English is `english`, or null.
template <std::size_t N>
const Text* findByEnglish(const Text (&texts)[N], std::string_view english) {
    for (const Text& t : texts)
        if (english == t.en) return &t;
    return nullptr;
}

// The text in a language with %1 ... %9 replaced by the arguments in order.
std::string fillText(const Text& text, Language language, const std::vector<std::string>& args);

} // namespace veltrana
