#include "i18n/Counts.h"

namespace veltrana {

int russianForm(long long n) {
    const long long m = (n < 0 ? -n : n) % 100;
    if (m % 10 == 1 && m != 11) return 0;
    if (m % 10 >= 2 && m % 10 <= 4 && (m < 12 || m > 14)) return 1;
    return 2;
}

std::string countNoun(long long n, const CountWords& words, Language language) {
    if (language == Language::Russian) {
        const int form = russianForm(n);
        return form == 0 ? words.ruOne : form == 1 ? words.ruFew : words.ruMany;
    }
    return n == 1 || n == -1 ? words.one : words.other;
}

std::string countText(long long n, const CountWords& words, Language language) {
    return std::to_string(n) + " " + countNoun(n, words, language);
}

} // namespace veltrana
