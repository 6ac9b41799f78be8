#pragma once
// A count with its noun in the grammar of each language: "1 value", "5 values";
// "1 значение", "3 значения", "5 значений".
#include "i18n/Language.h"

#include <string>

namespace veltrana {

struct CountWords {
    const char* one;    // English: 1
    const char* other;  // English: 0, 2, 3, ...
    const char* ruOne;  // Russian: 1, 21, 101, ... (not 11)
    const char* ruFew;  // Russian: 2-4, 22-24, ... (not 12-14)
    const char* ruMany; // Russian: 0, 5-20, 25-30, 11-14, ...
};

// Which of the three Russian forms a count takes: 0 one, 1 few, 2 many.
int russianForm(long long n);

// "N noun" with the noun's form for N.
std::string countText(long long n, const CountWords& words, Language language);

// The noun alone, in the form N takes.
std::string countNoun(long long n, const CountWords& words, Language language);

} // namespace veltrana
