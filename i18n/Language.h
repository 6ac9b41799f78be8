#pragma once
// The two interface languages, the language file "enru" and English/Russian text pairs.
// Core outcomes are mapped to Text pairs here, and the pair is picked when shown.
#include <string>
#include <vector>

namespace veltrana {

constexpr int kEnglish = 0;
constexpr int kRussian = 1;

struct Text {
    const char* en;
    const char* ru;
    const char* pick(int language) const { return language == kRussian ? ru : en; }
};

// One row of a window's caption table: the control's name and its caption.
struct CaptionRow {
    const char* control;
    Text text;
};

// The text in a language with %1 ... %9 replaced by the arguments in order.
std::string fillText(const Text& text, int language, const std::vector<std::string>& args);

// Writes "enru": the value and a line break, replacing the whole file.
void writeLanguageFile(int language);

// Reads "enru"; a missing or unreadable file keeps `current`; any value other than 1
// is English.
int readLanguageFile(int current);

} // namespace veltrana
