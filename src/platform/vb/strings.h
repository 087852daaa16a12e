#pragma once
// Text functions of the VB runtime that the dialogs rely on, with the behaviour users can see.

#include <QString>

namespace vb {

// VB's Trim, LTrim and RTrim: remove the blank U+0020 only. Tabs, line breaks, the full-width
// blank U+3000 and other white space stay, as they do in VB.
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

// Full-width to half-width: the full-width forms U+FF01..U+FF5E (letters, digits, punctuation)
// become their ASCII counterparts U+0021..U+007E and the full-width blank U+3000 becomes U+0020;
// every other character stays. This is the part of VB's StrConv(…, vbNarrow) that the dialogs
// use; its katakana folding is not carried.
QString ToHalfWidth(const QString& text);

// VB's LenB on a string: two bytes for every UTF-16 unit, ASCII included ("ab" is 4).
int LenB(const QString& text);

// Length in a double-byte code page (the suite's GBK database texts): one byte for an ASCII
// character, two for any other UTF-16 unit ("a中" is 3).
int AnsiLenB(const QString& text);

// Pads on the right with blanks up to a byte width counted with LenB: when LenB(text) is below
// width, (width - LenB(text)) blanks are appended; otherwise the text is returned unchanged.
// Note the count: a text of n characters below the width gets (width - 2n) blanks, so it ends
// up (width - n) characters long. The column lists of the organisation dialogs are built this
// way, and what they show depends on it.
QString PadLenB(const QString& text, int width);

// The same with AnsiLenB: pads until the text fills `width` bytes of a double-byte code page,
// which lines columns up in a fixed-pitch font where a Chinese character is two cells wide.
QString PadAnsiLenB(const QString& text, int width);

} // namespace vb
