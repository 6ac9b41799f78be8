#pragma once
// For the windows (Qt side only): the text of a pair in a language, as a QString.
#include "i18n/Language.h"

#include <QString>

namespace veltrana {

inline QString uiText(const Text& text, Language language) {
    return QString::fromUtf8(text.pick(language));
}

} // namespace veltrana
