#pragma once
// Where the help and browser windows lead: the page files delivered beside the program
// and the quick-link targets. Targets are bare host names, as a user would type them into
// the address box; the browser control opens them as web addresses.
#include <array>

namespace veltrana::web {

inline constexpr const char* kHelpPageEnglish = "help-e.htm";
inline constexpr const char* kHelpPageRussian = "help.htm";
inline constexpr const char* kStartPage = "myblank.htm";

// The program's own home page, behind the "VELTRANA" quick link.
inline constexpr const char* kHomePage = "www.veltrana.org";

struct QuickLink {
    const char* caption; // the same in both languages
    const char* target;
};

inline constexpr std::array<QuickLink, 7> kQuickLinks{{
    {"YANDEX", "www.yandex.ru"},
    {"RAMBLER", "www.rambler.ru"},
    {"APORT", "www.aport.ru"},
    {"MAIL.RU", "www.mail.ru"},
    {"LIST.RU", "www.list.ru"},
    {"UTRO", "www.utro.ru"},
    {"VELTRANA", kHomePage},
}};

// The address box's text until the first quick link or typing: the "RAMBLER" target.
inline constexpr const char* kDefaultAddress = kQuickLinks[1].target;

} // namespace veltrana::web
