#include "platform/vb/format.h"

#include "platform/vb/dates.h"
#include "platform/vb/numbers.h"

#include <algorithm>
#include <cmath>

namespace vb {

namespace {

// "#" and "0" with at most one "." among them. Read by hand: the grids format every amount
// of a long list through here.
bool IsNumberPattern(const QString& pattern)
{
    if (pattern.isEmpty() || pattern == QLatin1String("."))
        return false;
    bool point = false;
    for (const QChar c : pattern) {
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        } else if (c != u'#' && c != u'0') {
            return false;
        }
    }
    return true;
}

// The digits of |value| rounded to `decimals` places, half away from zero on the value's
// 15-significant-digit decimal form. Returns the integer digits (no leading zeros, possibly
// empty) and exactly `decimals` fraction digits.
void RoundDecimal(double value, int decimals, QString& integerDigits, QString& fractionDigits)
{
    integerDigits.clear();
    fractionDigits.clear();
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        fractionDigits = QString(decimals, u'0');
        return;
    }
    // d.dddddddddddddde±x: 15 significant digits.
    const QString scientific = QString::number(magnitude, 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    int pointAt = scientific.mid(e + 1).toInt() + 1; // digits before the decimal point

    const int keep = pointAt + decimals; // significant digits kept after rounding
    if (keep < 0) {
        fractionDigits = QString(decimals, u'0');
        return;
    }
    if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            qsizetype i = digits.size() - 1;
            while (i >= 0 && digits[i] == u'9') {
                digits[i] = u'0';
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(char16_t(digits[i].unicode() + 1));
            } else {
                digits.prepend(u'1');
                ++pointAt;
            }
        }
    }
    // Place the point: pad with zeros on either side as needed.
    if (pointAt <= 0) {
        digits = QString(-pointAt, u'0') + digits;
        pointAt = 0;
    }
    if (digits.size() < pointAt + decimals)
        digits += QString(pointAt + decimals - digits.size(), u'0');
    integerDigits = digits.left(pointAt);
    fractionDigits = digits.mid(pointAt, decimals);
    qsizetype firstNonZero = 0;
    while (firstNonZero < integerDigits.size() && integerDigits[firstNonZero] == u'0')
        ++firstNonZero;
    integerDigits = integerDigits.mid(firstNonZero);
}

QString FormatNumber(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);

    const int minimumIntegerDigits = int(integerPattern.count(u'0'));
    const int decimals = int(fractionPattern.size());
    // Places up to the last "0" after the point are always filled.
    const int requiredDecimals = int(fractionPattern.lastIndexOf(u'0') + 1);

    QString integerDigits;
    QString fractionDigits;
    RoundDecimal(value, decimals, integerDigits, fractionDigits);

    const bool isZero = integerDigits.isEmpty()
                     && std::all_of(fractionDigits.cbegin(), fractionDigits.cend(), [](QChar c) { return c == u'0'; });
    if (integerDigits.size() < minimumIntegerDigits)
        integerDigits.prepend(QString(minimumIntegerDigits - integerDigits.size(), u'0'));
    while (fractionDigits.size() > requiredDecimals && fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);

    QString result;
    if (value < 0 && !isZero)
        result += u'-';
    result += integerDigits;
    if (point >= 0)
        result += u'.' + fractionDigits;
    return result;
}

enum class Unit { None, Year, Month, Day, Hour, Minute, Second, Literal };

struct Token {
    Unit unit = Unit::Literal;
    QChar letter;   // the pattern letter, lower case
    int length = 0; // how many times the letter was repeated
    QString literal;
};

QList<Token> Tokenize(const QString& pattern)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern[i].toLower();
        Unit unit = Unit::Literal;
        switch (letter.unicode()) {
        case u'y': unit = Unit::Year; break;
        case u'm': unit = Unit::Month; break; // month or minute: decided below
        case u'd': unit = Unit::Day; break;
        case u'h': unit = Unit::Hour; break;
        case u'n': unit = Unit::Minute; break;
        case u's': unit = Unit::Second; break;
        default: break;
        }
        if (unit == Unit::Literal) {
            if (tokens.isEmpty() || tokens.last().unit != Unit::Literal)
                tokens.append(Token{});
            tokens.last().literal += pattern[i];
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < pattern.size() && pattern[j].toLower() == letter)
            ++j;
        tokens.append(Token{unit, letter, int(j - i), QString()});
        i = j;
    }
    // "m" next to an hour or a second means minutes.
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].unit != Unit::Month)
            continue;
        Unit before = Unit::None;
        for (qsizetype b = k - 1; b >= 0; --b)
            if (tokens[b].unit != Unit::Literal) {
                before = tokens[b].unit;
                break;
            }
        Unit after = Unit::None;
        for (qsizetype a = k + 1; a < tokens.size(); ++a)
            if (tokens[a].unit != Unit::Literal) {
                after = tokens[a].unit;
                break;
            }
        if (before == Unit::Hour || after == Unit::Second)
            tokens[k].unit = Unit::Minute;
    }
    return tokens;
}

QString Number(int value, int length) { return QString::number(value).rightJustified(length >= 2 ? 2 : 1, u'0'); }

QString FormatDateTime(const QDateTime& value, const QString& pattern)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString result;
    for (const Token& t : Tokenize(pattern)) {
        switch (t.unit) {
        case Unit::Literal: result += t.literal; break;
        case Unit::Year:
            if (t.length >= 3)
                result += QString::number(date.year()).rightJustified(4, u'0');
            else if (t.length == 2)
                result += QString::number(date.year() % 100).rightJustified(2, u'0');
            else
                result += QString::number(date.dayOfYear());
            break;
        case Unit::Month: result += Number(date.month(), t.length); break;
        case Unit::Day: result += Number(date.day(), t.length); break;
        case Unit::Hour: result += Number(time.hour(), t.length); break;
        case Unit::Minute: result += Number(time.minute(), t.length); break;
        case Unit::Second: result += Number(time.second(), t.length); break;
        case Unit::None: break;
        }
    }
    return result;
}

} // namespace

QString Format(double value, const QString& pattern)
{
    if (IsNumberPattern(pattern))
        return FormatNumber(value, pattern);
    // A date pattern applied to a number would read it as a day count; nothing does that.
    return QString::number(value, 'g', 15);
}

QString Format(const QDateTime& value, const QString& pattern) { return FormatDateTime(value, pattern); }

QString Format(const QDate& value, const QString& pattern)
{
    return FormatDateTime(QDateTime(value, QTime(0, 0)), pattern);
}

QString Format(const QString& text, const QString& pattern)
{
    if (IsNumberPattern(pattern)) {
        if (IsNumeric(text))
            return FormatNumber(Val(text), pattern);
        return text;
    }
    if (auto date = ParseDate(text))
        return FormatDateTime(*date, pattern);
    return text;
}

} // namespace vb
