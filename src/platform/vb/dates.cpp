#include "platform/vb/dates.h"

#include "platform/vb/strings.h"

#include <QLocale>
#include <QRegularExpression>

namespace vb {

namespace {

std::optional<QDate> ParseIsoLikeDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QLocale>& DateEntryLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}

std::optional<QDate> ParseLocaleDate(const QString& text)
{
    const QLocale locale = DateEntryLocale().value_or(QLocale());
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const bool twoDigitYear = format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));

    QDate date = locale.toDate(text, format);
    if (date.isValid() && twoDigitYear && date.year() < 1930)
        date = date.addYears(100); // Qt reads "yy" as 19yy; VB's window puts 00..29 in 20yy
    if (!date.isValid() && twoDigitYear) {
        // The same order of parts with the year typed in full.
        QString fullYear = format;
        fullYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        date = locale.toDate(text, fullYear);
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> ParseDatePart(const QString& text)
{
    if (auto date = ParseIsoLikeDate(text))
        return date;
    return ParseLocaleDate(text);
}

std::optional<QTime> ParseTimePart(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.capturedLength(3) > 0 ? m.captured(3).toInt() : 0);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<QDateTime> ParseDate(const QString& text)
{
    const QString trimmed = Trim(text);
    if (trimmed.isEmpty())
        return std::nullopt;

    std::optional<QDateTime> result;
    if (auto date = ParseDatePart(trimmed)) {
        result = QDateTime(*date, QTime(0, 0));
    } else {
        // A time after the last run of blanks; what stands before it is the date.
        const qsizetype blank = trimmed.lastIndexOf(u' ');
        if (blank > 0) {
            const auto time = ParseTimePart(trimmed.mid(blank + 1));
            const auto datePart = time ? ParseDatePart(RTrim(trimmed.left(blank))) : std::nullopt;
            if (time && datePart)
                result = QDateTime(*datePart, *time);
        }
    }
    if (result && result->date().year() < 100)
        return std::nullopt;
    return result;
}

bool IsDate(const QString& text) { return ParseDate(text).has_value(); }

void SetDateEntryLocale(const QLocale& locale) { DateEntryLocale() = locale; }

} // namespace vb
