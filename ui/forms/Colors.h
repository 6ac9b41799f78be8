/*
 * Gives the form code opaque colour constants as red, green and blue from 0 to 255; being inline,
 * a constant is the same single object in every source file that includes the header.
 */
#pragma once
// The classic named colours the windows were laid out with.
#include <QColor>

namespace forms {
inline const QColor clTeal{0, 128, 128};
inline const QColor clAqua{0, 255, 255};
inline const QColor clGreen{0, 128, 0};
inline const QColor clLime{0, 255, 0};
inline const QColor clOlive{128, 128, 0};
inline const QColor clNavy{0, 0, 128};
inline const QColor clRed{255, 0, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clBlack{0, 0, 0};
inline const QColor clBtnFace{240, 240, 240};
inline const QColor clMaroon{128, 0, 0};
inline const QColor clPurple{128, 0, 128};
inline const QColor clSilver{192, 192, 192};
} // namespace forms
