#pragma once
// Colours as the designs give them: numbers in blue-green-red order (255 is red, &HFF00& green,
// &HFF0000 blue), and the one system colour the dialogs name.

#include <QColor>

namespace vb {

inline constexpr quint32 kVbRed = 0x0000FF;
inline constexpr quint32 kVbGreen = 0x00FF00;
inline constexpr quint32 kVbBlue = 0xFF0000;
// The system colour &H80000000 (the scroll-bar grey) that locked boxes are drawn in.
inline constexpr quint32 kVbScrollBars = 0x80000000;

// The colour of a VB colour number. A system colour (&H80000000 and up) gives the grey of
// Windows' default scroll bars; the dialogs name no other.
inline QColor VbColor(quint32 bgr)
{
    if (bgr & 0x80000000u)
        return QColor(200, 200, 200);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace vb
