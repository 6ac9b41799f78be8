#pragma once
// For the windows (Qt side only): the text of a pair in a language, as a QString, and
// the decimal separator the lists show numbers with.
#include "i18n/Language.h"

#include <QLocale>
#include <QString>

namespace veltrana {

inline QString uiText(const Text& text, Language language) {
    return QString::fromUtf8(text.pick(language));
}

// The system's decimal separator as one character for the number lists; '.' where it is
// none or not Latin-1.
inline char systemDecimalSeparator() {
    const QString sep = QLocale::system().decimalPoint();
    return sep.isEmpty() ? '.' : sep.at(0).toLatin1() ? sep.at(0).toLatin1() : '.';
}

} // namespace veltrana
