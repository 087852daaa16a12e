#pragma once
// VB's Format for the patterns the dialogs use.
//
// Number patterns are made of "0" (a digit that is always shown), "#" (a digit shown only when
// it counts) and at most one ".": "0.00", "#0.00", "#.00", "00", "0000", "00000000".
//   - The value is rounded to as many decimals as the pattern has places after the point, half
//     away from zero, on its decimal form of 15 significant digits (as VB shows doubles), so
//     2.675 gives "2.68" and -0.125 gives "-0.13".
//   - The integer part has at least as many digits as "0"s before the point, more when the
//     value needs them: 7 with "0000" is "0007", 12345 is "12345". With "#.00", 0.5 is ".50".
//   - Places after the point: the "0"s are always filled, a trailing "#" drops a trailing zero.
//   - The point is always ".", whatever the locale, because these texts are stored.
//   - A value that rounds to zero is shown without a minus sign.
//   Not carried: thousands separators, "%", scientific and literal parts, ";" sections.
//
// Date patterns (anything else) are read as tokens; letters are case-insensitive:
//   yyyy year (four digits), yy year (two digits), y day of the year; mm/m month (two digits,
//   or as few as needed), unless it follows an hour token or precedes a seconds token, when it
//   means minutes (VB's rule, so "YYYY/MM/DD HH:mm:SS" has month and minutes, and
//   "yyyy年mm月dd日" has a month); dd/d day; hh/h hour 0..23; nn/n minute; ss/s second.
//   Every other character is copied as it stands ("/", ":", "-", "年" …), so the separators do
//   not follow the locale.
//   Not carried: month and day names (mmm, dddd), AM/PM, quoted literals.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vb {

QString Format(double value, const QString& pattern);
QString Format(const QDateTime& value, const QString& pattern);
QString Format(const QDate& value, const QString& pattern);

// A text is formatted by what it holds, as VB formats a string: with a number pattern, a text
// that IsNumeric accepts is formatted as that number ("00000001" with "00000000" stays
// "00000001", "7" with "00" is "07"); with a date pattern, a text that IsDate accepts is
// formatted as that date. Any other text, the empty text included, comes back unchanged.
QString Format(const QString& text, const QString& pattern);

} // namespace vb
