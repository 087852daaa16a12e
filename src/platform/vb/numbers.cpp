#include "platform/vb/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vb {

namespace {

struct Scanned {
    bool found = false; // at least one digit was read
    bool finite = true;
    double value = 0;
    qsizetype end = 0; // index after the last character that belongs to the number
};

int DigitValue(QChar c, int radix)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9')
        d = u - u'0';
    else if (u >= u'a' && u <= u'f')
        d = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        d = u - u'A' + 10;
    return d < radix ? d : -1;
}

Scanned ScanRadix(const QString& s, qsizetype i, int radix)
{
    Scanned r;
    double value = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i], radix);
        if (d < 0)
            break;
        value = value * radix + d;
        r.found = true;
    }
    r.value = value;
    r.finite = std::isfinite(value);
    r.end = i;
    return r;
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads a number from the start of s: radix prefix, or sign, digits, point, exponent.
Scanned Scan(const QString& s)
{
    if (s.size() >= 2 && s[0] == u'&') {
        const QChar p = s[1].toUpper();
        if (p == u'H')
            return ScanRadix(s, 2, 16);
        if (p == u'O')
            return ScanRadix(s, 2, 8);
        return {};
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    std::string integerDigits;
    std::string fractionDigits;
    while (i < s.size() && IsDigit(s[i]))
        integerDigits += char(s[i++].unicode());
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            fractionDigits += char(s[i++].unicode());
    }
    if (integerDigits.empty() && fractionDigits.empty())
        return {};

    long long exponent = 0;
    if (i < s.size() && QStringView(u"eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
            negativeExponent = s[j] == u'-';
            ++j;
        }
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) {
                if (exponent < 100000) // far beyond any double; keeps the sum from overflowing
                    exponent = exponent * 10 + (s[j].unicode() - u'0');
                ++j;
            }
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
    }

    Scanned r;
    r.found = true;
    r.end = i;

    const std::string text = (integerDigits.empty() ? std::string("0") : integerDigits) + "."
                           + (fractionDigits.empty() ? std::string("0") : fractionDigits) + "e" + std::to_string(exponent);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Overflow or underflow: tell them apart by the magnitude of the leading digit.
        const auto firstNonZero = integerDigits.find_first_not_of('0');
        long long magnitude;
        if (firstNonZero != std::string::npos) {
            magnitude = (long long)(integerDigits.size() - firstNonZero) - 1 + exponent;
        } else {
            const auto firstFraction = fractionDigits.find_first_not_of('0');
            magnitude = firstFraction == std::string::npos ? std::numeric_limits<long long>::min() / 2
                                                           : exponent - (long long)firstFraction - 1;
        }
        if (magnitude > 0) {
            value = std::numeric_limits<double>::infinity();
            r.finite = false;
        } else {
            value = 0;
        }
    }
    r.value = negative ? -value : value;
    return r;
}

} // namespace

double Val(const QString& text)
{
    QString packed;
    packed.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n')
            packed += c;
    return Scan(packed).value;
}

bool IsNumeric(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const QString core = text.mid(begin, end - begin);
    const Scanned r = Scan(core);
    return r.found && r.finite && r.end == core.size();
}

} // namespace vb
