#include "platform/db/sqlite_semantics.h"

#include <QCollator>
#include <QLocale>
#include <QtDebug>

// The same code also builds the loadable extension (SHUHENG_SQLITE_EXTENSION), through which
// SQLite's own tools get the collation and len(): there SQLite's functions are reached through
// the table the loading program hands over.
#ifdef SHUHENG_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <numeric>
#include <vector>

namespace db {

namespace {

// Every character compares by one 32-bit weight: its class in the top four bits, its place
// within the class below. Equal weights mean equal characters for the collation.
enum CharClass : quint32 {
    kSigns = 0, // blanks, punctuation, symbols, controls
    kDigits = 1,
    kLatin = 2,
    kLetters = 3, // other scripts
    kHan = 4,
};

constexpr quint32 weight(CharClass c, quint32 place) { return (quint32(c) << 28) | place; }

// The two blocks of common Chinese characters; anything else Chinese sorts after them.
constexpr char32_t kHanTableFirst = 0x3400;
constexpr char32_t kHanTableLast = 0x9FFF;

bool isHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3134F);
}

// Pinyin ranks of the tabled Chinese characters, built once from the Chinese collator. The
// collator already orders Chinese by pinyin; it is only its placing of Chinese before Latin
// that the character classes above override.
class HanRanks {
public:
    HanRanks()
    {
        const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        std::vector<char32_t> chars;
        for (char32_t c = kHanTableFirst; c <= kHanTableLast; ++c) {
            if (isHan(c))
                chars.push_back(c);
        }
        std::vector<QCollatorSortKey> keys;
        keys.reserve(chars.size());
        for (char32_t c : chars)
            keys.push_back(collator.sortKey(QString(QChar(char16_t(c)))));
        std::vector<int> order(chars.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });

        m_rank.assign(kHanTableLast - kHanTableFirst + 1, 0);
        quint32 rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i == 0 || keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0)
                ++rank;
            m_rank[chars[size_t(order[i])] - kHanTableFirst] = rank;
        }
        m_count = rank;

        // Without a collator that knows pinyin (a Qt built without ICU), fall back to code
        // point order rather than an order that changes from machine to machine.
        if (this->rank(U'阿') > this->rank(U'张')) {
            qWarning("db: the Chinese collator does not order by pinyin; Chinese text sorts by code point");
            for (char32_t c = kHanTableFirst; c <= kHanTableLast; ++c)
                m_rank[c - kHanTableFirst] = c - kHanTableFirst + 1;
            m_count = kHanTableLast - kHanTableFirst + 1;
        }
    }

    quint32 rank(char32_t c) const
    {
        if (c >= kHanTableFirst && c <= kHanTableLast)
            return m_rank[c - kHanTableFirst];
        return m_count + 1 + c; // beyond the table, by code point
    }

private:
    std::vector<quint32> m_rank;
    quint32 m_count = 0;
};

const HanRanks& hanRanks()
{
    static const HanRanks ranks;
    return ranks;
}

char32_t foldWidth(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E) // full-width ASCII
        return c - 0xFEE0;
    if (c == 0x3000) // ideographic blank
        return u' ';
    return c;
}

quint32 weightOf(char32_t raw)
{
    const char32_t c = foldWidth(raw);
    if (c < 0x80) {
        if (c >= u'0' && c <= u'9')
            return weight(kDigits, c - u'0');
        if (c >= u'a' && c <= u'z')
            return weight(kLatin, (c - u'a') << 16);
        if (c >= u'A' && c <= u'Z')
            return weight(kLatin, (c - u'A') << 16);
        return weight(kSigns, c);
    }
    if (isHan(c))
        return weight(kHan, hanRanks().rank(c));
    const char32_t lower = QChar::toLower(c);
    if (QChar::isLetter(c)) {
        if (QChar::script(c) == QChar::Script_Latin) {
            // An accented letter sorts right after its base letter.
            const QString decomposed = QChar::decomposition(c);
            const char32_t base = decomposed.isEmpty() ? lower : QChar::toLower(decomposed.at(0).unicode());
            if (base >= u'a' && base <= u'z')
                return weight(kLatin, ((base - u'a') << 16) | (lower & 0xFFFF));
            return weight(kLatin, (26u << 16) | (lower & 0xFFFF));
        }
        return weight(kLetters, lower & 0x0FFFFFFF);
    }
    if (QChar::isDigit(c))
        return weight(kDigits, quint32(QChar::digitValue(c)));
    return weight(kSigns, c & 0x0FFFFFFF);
}

// The weights of the ASCII characters, which make up most codes, without weightOf's call.
struct AsciiWeights {
    quint32 of[0x80] = {};
    constexpr AsciiWeights()
    {
        for (char32_t c = 0; c < 0x80; ++c) {
            if (c >= u'0' && c <= u'9')
                of[c] = weight(kDigits, c - u'0');
            else if (c >= u'a' && c <= u'z')
                of[c] = weight(kLatin, (c - u'a') << 16);
            else if (c >= u'A' && c <= u'Z')
                of[c] = weight(kLatin, (c - u'A') << 16);
            else
                of[c] = weight(kSigns, c);
        }
    }
};
constexpr AsciiWeights kAscii;

inline quint32 weightOfAny(char32_t c) { return c < 0x80 ? kAscii.of[c] : weightOf(c); }

// Reads code points from UTF-16 text.
class CodePoints {
public:
    CodePoints(const char16_t* begin, const char16_t* end) : m_p(begin), m_end(end)
    {
        // Trailing blanks (half- or full-width) do not count.
        while (m_end > m_p && (m_end[-1] == u' ' || m_end[-1] == 0x3000))
            --m_end;
    }
    bool atEnd() const { return m_p >= m_end; }
    char32_t next()
    {
        const char16_t c = *m_p++;
        if (QChar::isHighSurrogate(c) && m_p < m_end && QChar::isLowSurrogate(*m_p))
            return QChar::surrogateToUcs4(c, *m_p++);
        return c;
    }

private:
    const char16_t* m_p;
    const char16_t* m_end;
};

// Compares two texts code point by code point through their weights; the readers have already
// dropped the trailing blanks.
template <typename Points>
int comparePoints(Points x, Points y)
{
    while (!x.atEnd() && !y.atEnd()) {
        const char32_t cx = x.next();
        const char32_t cy = y.next();
        if (cx == cy)
            continue;
        const quint32 wx = weightOfAny(cx);
        const quint32 wy = weightOfAny(cy);
        if (wx != wy)
            return wx < wy ? -1 : 1;
    }
    if (x.atEnd() && y.atEnd())
        return 0;
    return x.atEnd() ? -1 : 1;
}

// The length of the common start of two texts made of ASCII characters alone. Codes compared
// in an index or a sort mostly share a long start; an ASCII character is a whole character
// in either encoding, so comparing can begin after it. (Trailing blanks inside that start
// still count as trailing: what is left of that text is then blanks only.)
template <typename Unit>
qsizetype commonAsciiStart(const Unit* a, qsizetype aLength, const Unit* b, qsizetype bLength)
{
    const qsizetype n = std::min(aLength, bLength);
    qsizetype i = 0;
    while (i < n && a[i] == b[i] && a[i] < 0x80)
        ++i;
    return i;
}

// Where two texts first differ in ASCII characters other than blanks (neither can be part of a
// trailing run of blanks then), characters of different weights decide at once; 0 when the
// rest of the texts must be read.
template <typename Unit>
int asciiDecision(const Unit* a, qsizetype aLength, const Unit* b, qsizetype bLength, qsizetype at)
{
    if (at >= aLength || at >= bLength)
        return 0;
    const auto x = a[at];
    const auto y = b[at];
    if (x >= 0x80 || y >= 0x80 || x == u' ' || y == u' ')
        return 0;
    const quint32 wx = kAscii.of[x];
    const quint32 wy = kAscii.of[y];
    return wx == wy ? 0 : wx < wy ? -1 : 1;
}

int compareUtf16(const char16_t* a, qsizetype aLength, const char16_t* b, qsizetype bLength)
{
    const qsizetype start = commonAsciiStart(a, aLength, b, bLength);
    if (const int decided = asciiDecision(a, aLength, b, bLength, start))
        return decided;
    return comparePoints(CodePoints(a + start, a + aLength), CodePoints(b + start, b + bLength));
}

// Reads code points from UTF-8 text (SQLite's own encoding of the file), without copying it.
class Utf8Points {
public:
    Utf8Points(const unsigned char* begin, const unsigned char* end) : m_p(begin), m_end(end)
    {
        for (;;) {
            if (m_end > m_p && m_end[-1] == ' ')
                --m_end;
            else if (m_end - m_p >= 3 && m_end[-3] == 0xE3 && m_end[-2] == 0x80 && m_end[-1] == 0x80)
                m_end -= 3; // U+3000
            else
                break;
        }
    }
    bool atEnd() const { return m_p >= m_end; }
    char32_t next()
    {
        const unsigned char c = *m_p++;
        if (c < 0x80)
            return c;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t code = c & (0x3F >> more);
        while (more-- > 0 && m_p < m_end)
            code = (code << 6) | (*m_p++ & 0x3F);
        return code;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
};

int collateUtf8(void*, int aBytes, const void* a, int bBytes, const void* b)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    const qsizetype start = commonAsciiStart(pa, aBytes, pb, bBytes);
    if (const int decided = asciiDecision(pa, aBytes, pb, bBytes, start))
        return decided;
    return comparePoints(Utf8Points(pa + start, pa + aBytes), Utf8Points(pb + start, pb + bBytes));
}

void sqlLenUtf8(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = sqlite3_value_text(argv[0]);
    qsizetype bytes = sqlite3_value_bytes(argv[0]);
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    qint64 units = 0;
    for (qsizetype i = 0; i < bytes; ++i) {
        const unsigned char c = text[i];
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    sqlite3_result_int64(context, units);
}

int collate(void*, int aBytes, const void* a, int bBytes, const void* b)
{
    return compareUtf16(static_cast<const char16_t*>(a), aBytes / 2, static_cast<const char16_t*>(b), bBytes / 2);
}

void sqlLen(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    qsizetype length = sqlite3_value_bytes16(argv[0]) / 2;
    while (length > 0 && text[length - 1] == u' ')
        --length;
    sqlite3_result_int64(context, length);
}

} // namespace

int CompareText(QStringView a, QStringView b) { return compareUtf16(a.utf16(), a.size(), b.utf16(), b.size()); }

bool RegisterSqlServerSemantics(sqlite3* handle)
{
    if (!handle)
        return false;
    sqlite3_extended_result_codes(handle, 1);
    const int collation = sqlite3_create_collation_v2(handle, kTextCollation, SQLITE_UTF16, nullptr, collate, nullptr);
    const int len = sqlite3_create_function_v2(handle, "len", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, sqlLen,
                                               nullptr, nullptr, nullptr);
    const int collation8 = sqlite3_create_collation_v2(handle, kTextCollation, SQLITE_UTF8, nullptr, collateUtf8, nullptr);
    const int len8 = sqlite3_create_function_v2(handle, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                sqlLenUtf8, nullptr, nullptr, nullptr);
    return collation == SQLITE_OK && len == SQLITE_OK && collation8 == SQLITE_OK && len8 == SQLITE_OK;
}

} // namespace db

#ifdef SHUHENG_SQLITE_EXTENSION
// The entry point SQLite's shell looks for (".load PATH" finds it by the file's name; the
// generic name serves ".load PATH sqlite3_extension_init").
extern "C" Q_DECL_EXPORT int sqlite3_shuhengtext_init(sqlite3* handle, char** error, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (db::RegisterSqlServerSemantics(handle))
        return SQLITE_OK;
    if (error)
        *error = sqlite3_mprintf("could not register the %s collation and len()", db::kTextCollation);
    return SQLITE_ERROR;
}

extern "C" Q_DECL_EXPORT int sqlite3_extension_init(sqlite3* handle, char** error, const sqlite3_api_routines* api)
{
    return sqlite3_shuhengtext_init(handle, error, api);
}
#endif
