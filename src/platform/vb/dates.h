#pragma once
// Recognising a date typed as text, as VB's IsDate and CDate do for the forms users type.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace vb {

// The date (and time) a text stands for, or nothing when it is not one. Blanks around the text
// are ignored. Accepted:
//   - year-month-day with "-" or "/" between the parts: four-digit year, one- or two-digit
//     month and day ("2009-01-01", "2009/1/1");
//   - the short date format of the locale of date entry (below); a two-digit year there is read
//     in VB's window, 00..29 as 2000..2029 and 30..99 as 1930..1999;
//   - either of them followed by blanks and a time H:mm or H:mm:ss (hours 0..23).
// Impossible dates are refused ("2023-02-30", "2023-13-01"), as is a year before 100.
// A text without a time gives midnight.
// Not carried: VB also reads a time alone, month names, two-digit years in the ISO-like form
// and AM/PM; a date typed in such a form is refused, so a box that asks for a date keeps asking.
std::optional<QDateTime> ParseDate(const QString& text);

// VB's IsDate for a text: ParseDate recognises it.
bool IsDate(const QString& text);

// The locale whose short date format ParseDate accepts. Until one is set, the default locale
// (QLocale()). The program sets the machine's locale here when it gives Qt's own widgets a
// Chinese default locale, so that the dates users type are read as before.
void SetDateEntryLocale(const QLocale& locale);

} // namespace vb
