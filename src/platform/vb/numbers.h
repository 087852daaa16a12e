#pragma once
// Reading numbers out of text the way VB's Val and IsNumeric do.

#include <QString>

namespace vb {

// VB's Val: the number at the start of a text, as a double.
//   - Blanks, tabs and line feeds are skipped wherever they stand ("1 2 3" is 123, " - 5" is -5).
//   - One optional sign, digits, one decimal point "." (never the locale's comma), and an
//     exponent "E" or "D" with optional sign ("1.5e3", "2D2"). An exponent without digits is
//     ignored ("1e" is 1).
//   - "&H" and "&O" (either case) read hexadecimal and octal digits ("&H1F" is 31).
//   - Reading stops at the first character that cannot continue the number; a text without a
//     leading number gives 0 ("12abc" is 12, "abc" is 0, "1,000" is 1, "" is 0).
// Not carried: VB folds "&H"/"&O" values that fit 16 or 32 bits to signed integers ("&HFFFF" is
// -1 in VB); here it is 65535. Where VB raises its overflow error (a number beyond the range of
// a double), Val gives plus or minus infinity; callers that store the value check std::isfinite.
double Val(const QString& text);

// VB's IsNumeric for a text: true when the whole text, apart from blanks and tabs around it,
// is one number that Val reads completely and that fits a double: optional sign, digits with
// at most one decimal point (at least one digit in all), an optional exponent with digits, or
// an "&H"/"&O" number. So IsNumeric(t) implies that Val(t) is the value t shows.
// Not carried: VB also accepts currency symbols, thousands separators, parentheses and trailing
// signs ("1,000", "(5)", "5-"), which Val then reads differently; here they are not numbers.
bool IsNumeric(const QString& text);

} // namespace vb
