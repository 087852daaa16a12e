#include "platform/xlsx/xml_scan.h"

#include "platform/xlsx/package.h"

#include <QStringDecoder>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace xlsx::detail {

// A named namespace: the library is compiled in batches of files, whose file-local names meet.
namespace xml_scan {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that may start a name and stand in one: ASCII as XML gives them (the colon apart, as
// it parts a prefix from the name), and every byte of a character past ASCII, which XML allows
// in names but for some, told by the character.
constexpr quint8 kStart = 1;
constexpr quint8 kInside = 2;
constexpr quint8 kPlain = 4; // in a name, and neither its colon nor past ASCII
constexpr quint8 kWide = 8;
// Bytes that stop the reading of an attribute's value: either quote, a '<' (which no value
// holds) and the '&' of a reference.
constexpr quint8 kValueStop = 16;
constexpr quint8 kBlank = 32; // a blank as XML has them: space, tab, line feed, carriage return
// Bytes that end character data or ask more of it than to be copied: the '<' of markup, the '&'
// of a reference, the ']' that "]]>" starts.
constexpr quint8 kTextStop = 64;
constexpr std::array<quint8, 256> kNameBytes = [] {
    std::array<quint8, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool inside = (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool stop = c == '"' || c == '\'' || c == '<' || c == '&';
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        bytes[size_t(c)] = c >= 0x80 ? kStart | kInside | kWide
                         : c == ':'  ? kStart | kInside
                         : start     ? kStart | kInside | kPlain
                         : inside    ? kInside | kPlain
                         : stop      ? kValueStop
                         : blank     ? kBlank
                                     : 0;
        if (c == '<' || c == '&' || c == ']')
            bytes[size_t(c)] |= kTextStop;
    }
    return bytes;
}();

// Blanks between a tag's attributes, told by the table.
inline const char* pastBlanks(const char* p, const char* limit)
{
    while (p < limit && (kNameBytes[quint8(*p)] & kBlank))
        ++p;
    return p;
}

// Whether the n bytes at a and b are equal: a name of a few bytes without a call.
inline bool sameBytes(const char* a, const char* b, qsizetype n)
{
    if (n > 16)
        return std::memcmp(a, b, size_t(n)) == 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Equal bytes, compared where the names are a few bytes long.
inline bool same(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

inline bool declaresNamespace(QByteArrayView name)
{
    return name.size() >= 5 && std::memcmp(name.data(), "xmlns", 5) == 0 && (name.size() == 5 || name[5] == ':');
}

// Whether the byte may start a name, or stand in one: for a byte past ASCII, whether the
// character it belongs to might.
inline bool startsName(char c) { return kNameBytes[quint8(c)] & kStart; }
inline bool inName(char c) { return kNameBytes[quint8(c)] & kInside; }

// The characters past ASCII that XML lets start a name, and those it lets stand in one.
bool isNameStart(char32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharacter(char32_t c)
{
    return isNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// Reads the name at `p`, up to the first byte no name holds or to `limit`, with `p` left
// there and `colon` at its colon, if it has one. False where it cannot be a name of a document
// with namespaces, whatever follows: a character no name holds, or none starts one, first or
// past its colon, or a second colon. The name may be empty, or end at its colon.
bool readAnyName(const char*& p, const char* limit, const char*& colon)
{
    const char* const start = p;
    colon = nullptr;
    for (;;) {
        while (p < limit && (kNameBytes[quint8(*p)] & kPlain))
            ++p;
        if (p == limit)
            break;
        if (*p == ':') {
            if (colon)
                return false;
            colon = p++;
            continue;
        }
        if (!(kNameBytes[quint8(*p)] & kWide))
            break;
        // A character past ASCII: what is readable never ends within one.
        const auto lead = quint8(*p);
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (limit - p < length)
            break;
        char32_t c = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (quint8(p[k]) & 0x3F);
        if (!(p == start || (colon && p == colon + 1) ? isNameStart(c) : isNameCharacter(c)))
            return false;
        p += length;
    }
    // ASCII first, and past the colon: no digit, '-' or '.'; past ASCII it was told above.
    const auto startsWell = [p](const char* at) { return at == p || (kNameBytes[quint8(*at)] & (kStart | kWide)); };
    return startsWell(start) && (!colon || startsWell(colon + 1));
}

// The same, without a call for the names nearly every tag of a sheet has: ASCII, no prefix.
// Read on a copy of `p`: through the reference each byte read might be `p` itself, which would
// then be stored at every byte.
inline bool readName(const char*& p, const char* limit, const char*& colon)
{
    const char* const start = p;
    const char* q = start;
    while (q < limit && (kNameBytes[quint8(*q)] & kPlain))
        ++q;
    if (q < limit && (kNameBytes[quint8(*q)] & kInside)) { // its colon, or a character past ASCII
        const char* end = start;
        const char* at = nullptr;
        const bool read = readAnyName(end, limit, at);
        p = end;
        colon = at;
        return read;
    }
    p = q;
    colon = nullptr;
    return q == start || (kNameBytes[quint8(*start)] & kStart);
}

// Whether two of `items` are equal: pair by pair for the few a tag mostly has, else sorted, so
// that thousands cost no more than their count times its logarithm.
template <typename T>
bool anyTwoAlike(std::vector<T>& items)
{
    if (items.size() <= 16) {
        for (size_t i = 1; i < items.size(); ++i) {
            for (size_t k = 0; k < i; ++k) {
                if (items[i] == items[k])
                    return true;
            }
        }
        return false;
    }
    std::sort(items.begin(), items.end());
    return std::adjacent_find(items.begin(), items.end()) != items.end();
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character the reference at `p` (its '&') stands for, with past its ';' in `next`; 0 when
// it is not one that a document without a document type may hold.
char32_t reference(const char* p, const char* end, const char** next)
{
    const auto* semicolon = static_cast<const char*>(std::memchr(p, ';', size_t(end - p)));
    if (!semicolon)
        return 0;
    *next = semicolon + 1;
    const std::string_view name(p + 1, size_t(semicolon - p - 1));
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "amp")
        return U'&';
    if (name == "quot")
        return U'"';
    if (name == "apos")
        return U'\'';
    if (name.size() < 2 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x';
    size_t i = hex ? 2 : 1;
    if (i == name.size())
        return 0;
    char32_t code = 0;
    for (; i < name.size(); ++i) {
        const char c = name[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    return isXmlCharacter(code) ? code : 0;
}

bool referencesValid(const char* p, const char* end)
{
    for (p = static_cast<const char*>(std::memchr(p, '&', size_t(end - p))); p;
         p = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)))) {
        if (!reference(p, end, &p))
            return false;
    }
    return true;
}

// Character data: its references, and no "]]>" in it.
bool textValid(const char* p, const char* end)
{
    if (!referencesValid(p, end))
        return false;
    for (const char* q = static_cast<const char*>(std::memchr(p, ']', size_t(end - p))); q;
         q = static_cast<const char*>(std::memchr(q + 1, ']', size_t(end - q - 1)))) {
        if (end - q >= 3 && q[1] == ']' && q[2] == '>')
            return false;
    }
    return true;
}

// How many bytes of `bytes` are characters of UTF-8 that XML allows, up to one cut short at
// its end or up to the first that is not: then `problem` says whether it is not UTF-8 (-1) or a
// character XML does not allow (-2: a control character, U+FFFE, U+FFFF).
qsizetype checkedUtf8(QByteArrayView bytes, int* problem)
{
    *problem = 0;
    const auto stop = [&](const uchar* at, int why) {
        *problem = why;
        return qsizetype(reinterpret_cast<const char*>(at) - bytes.data());
    };
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Sixteen, then eight bytes of ASCII at a time, none of them below a blank: a sheet's
        // tens of MB go by in a few million steps.
        constexpr quint64 kHigh = 0x8080808080808080ULL;
        constexpr quint64 kBlanks = 0x2020202020202020ULL;
        if (end - p >= 16) {
            quint64 first;
            quint64 second;
            std::memcpy(&first, p, 8);
            std::memcpy(&second, p + 8, 8);
            if (((first | second) & kHigh) == 0
                && ((((first - kBlanks) & ~first) | ((second - kBlanks) & ~second)) & kHigh) == 0) {
                p += 16;
                continue;
            }
        }
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & kHigh) == 0 && ((word - kBlanks) & ~word & kHigh) == 0) {
                p += 8;
                continue;
            }
        }
        const uchar c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return stop(p, -2);
            ++p;
            continue;
        }
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (c < 0xC2 || c > 0xF4)
            return stop(p, -1);
        if (end - p < length) { // cut short: its bytes so far must be able to start one
            for (const uchar* q = p + 1; q < end; ++q) {
                if ((*q & 0xC0) != 0x80)
                    return stop(p, -1);
            }
            break;
        }
        char32_t code = c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return stop(p, -1);
            code = (code << 6) | (p[k] & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return stop(p, -1);
        if (code == 0xFFFE || code == 0xFFFF)
            return stop(p, -2);
        p += length;
    }
    return reinterpret_cast<const char*>(p) - bytes.data();
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// The characters of character data or of an attribute's value (`attribute`), in UTF-8: the
// references decoded (`references`), line ends made line feeds, and in a value blanks made
// spaces, as XML has a reader give them.
void decode(QByteArrayView raw, bool references, bool attribute, QByteArray& out)
{
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '&' && references) {
            const char* next = end;
            const char32_t character = reference(p, end, &next);
            appendUtf8(out, character ? character : U'\uFFFD');
            p = next;
            continue;
        }
        if (c == '\r') {
            out.append(attribute ? ' ' : '\n');
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
            continue;
        }
        out.append(attribute && (c == '\n' || c == '\t') ? ' ' : c);
        ++p;
    }
}

} // namespace xml_scan

using namespace xml_scan;

// --- Pieces and their encoding ---------------------------------------------------------------

void XmlScanner::feed(QByteArrayView piece)
{
    if (m_problem != Problem::None)
        return;
    if (m_invalidAt >= 0)
        piece = {}; // nothing after bytes that cannot be read is read
    // What is let go goes here, while no view of it is out.
    const qsizetype drop = qsizetype(std::min<qint64>(m_released - m_base, m_pos));
    if (drop > 0) {
        m_buffer.remove(0, drop);
        m_base += drop;
        m_pos -= drop;
        m_invalidAt -= m_invalidAt >= 0 ? drop : 0;
        m_tokenStart = m_tokenEnd = m_contentStart = m_contentEnd = 0;
        m_attributes.clear();
    }
    if (m_encoding != Encoding::Unknown) {
        append(piece);
        return;
    }
    m_undecoded.append(piece);
    if (m_undecoded.size() >= 4)
        append({});
}

void XmlScanner::finish()
{
    m_final = true;
    if (m_problem == Problem::None && m_invalidAt < 0 && (m_encoding == Encoding::Unknown || !m_undecoded.isEmpty()))
        append({});
    if (m_problem == Problem::None && (!m_undecoded.isEmpty() || m_unchecked > 0))
        invalidFrom(m_buffer.size() - m_unchecked, Problem::Encoding); // half a character
}

void XmlScanner::invalidFrom(qsizetype at, Problem problem)
{
    if (m_invalidAt < 0) {
        m_invalidAt = at;
        m_invalid = problem;
    }
}

void XmlScanner::append(QByteArrayView piece)
{
    if (m_encoding == Encoding::Unknown) {
        // Told by the first bytes, as XML has it told: a byte order mark, or the '<' of UTF-8.
        const QByteArray first = std::exchange(m_undecoded, {});
        QByteArrayView rest = first;
        if (rest.startsWith("\xEF\xBB\xBF")) {
            m_encoding = Encoding::Utf8;
            m_start = m_pos = 3; // the mark is kept, as the first bytes of the part
        }
        if (rest.startsWith("\xFF\xFE") && !rest.startsWith(QByteArrayView("\xFF\xFE\0\0", 4))) {
            m_encoding = Encoding::Utf16LE;
            rest = rest.sliced(2);
        } else if (rest.startsWith("\xFE\xFF")) {
            m_encoding = Encoding::Utf16BE;
            rest = rest.sliced(2);
        } else if (rest.first(std::min<qsizetype>(4, rest.size())).contains('\0')) {
            m_problem = Problem::Encoding; // UTF-16 without its mark, or UTF-32
            return;
        } else if (m_encoding == Encoding::Unknown) {
            m_encoding = Encoding::Utf8;
        }
        append(rest);
        return;
    }
    if (m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE) {
        appendUtf16(piece);
        return;
    }
    // Checked as it comes, a character cut by the piece's end with the next piece.
    const qsizetype from = m_buffer.size() - m_unchecked;
    m_buffer.append(piece);
    int problem = 0;
    const qsizetype checked = checkedUtf8(QByteArrayView(m_buffer).sliced(from), &problem);
    if (problem != 0)
        invalidFrom(from + checked, problem == -1 ? Problem::Encoding : Problem::Malformed);
    else
        m_unchecked = m_buffer.size() - from - checked;
}

void XmlScanner::appendUtf16(QByteArrayView piece)
{
    QByteArray units = std::exchange(m_undecoded, {});
    units.append(piece);
    const bool little = m_encoding == Encoding::Utf16LE;
    const auto* p = reinterpret_cast<const uchar*>(units.constData());
    const qsizetype n = units.size();
    // Three bytes of UTF-8 at most for each unit of two.
    const qsizetype before = m_buffer.size();
    m_buffer.resize(before + n / 2 * 3);
    char* out = m_buffer.data() + before;
    const auto put = [&out](char32_t c) {
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    };
    qsizetype i = 0;
    for (; i + 1 < n; i += 2) {
        const auto u = char16_t(little ? p[i] | (p[i + 1] << 8) : (p[i] << 8) | p[i + 1]);
        if (u < 0x80) {
            if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') {
                invalidFrom(out - m_buffer.constData(), Problem::Malformed);
                break;
            }
            *out++ = char(u);
        } else if (u == 0xFFFE || u == 0xFFFF) {
            invalidFrom(out - m_buffer.constData(), Problem::Malformed);
            break;
        } else if (!QChar::isSurrogate(u)) {
            put(u);
        } else if (QChar::isLowSurrogate(u)) {
            invalidFrom(out - m_buffer.constData(), Problem::Encoding);
            break;
        } else if (i + 3 >= n) {
            break; // its pair comes with the next piece
        } else {
            const auto low = char16_t(little ? p[i + 2] | (p[i + 3] << 8) : (p[i + 2] << 8) | p[i + 3]);
            if (!QChar::isLowSurrogate(low)) {
                invalidFrom(out - m_buffer.constData(), Problem::Encoding);
                break;
            }
            put(QChar::surrogateToUcs4(u, low));
            i += 2;
        }
    }
    m_buffer.truncate(out - m_buffer.constData());
    m_undecoded = units.sliced(i);
}

// --- Tokens ------------------------------------------------------------------------------------

XmlScanner::Token XmlScanner::fail(Problem problem)
{
    m_problem = problem;
    return m_token = Token::Failed;
}

XmlScanner::Attribute XmlScanner::named(QByteArrayView name) const
{
    for (const Span& s : m_attributes) {
        if (QByteArrayView(m_buffer).sliced(s.nameAt, s.nameLength) == name)
            return attribute(&s - m_attributes.data());
    }
    return {};
}

QByteArrayView XmlScanner::value(QByteArrayView raw, QByteArray& scratch)
{
    // A reference, or a blank a reader makes a space: '&', and the blanks but the space.
    const auto plain = std::none_of(raw.begin(), raw.end(), [](char c) {
        return (kNameBytes[quint8(c)] & (kValueStop | kBlank)) && c != ' ' && c != '"' && c != '\'' && c != '<';
    });
    if (plain)
        return raw;
    scratch.clear();
    decode(raw, true, true, scratch);
    return scratch;
}

void XmlScanner::appendText(QString& text) const
{
    const QByteArrayView content = QByteArrayView(m_buffer).sliced(m_contentStart, m_contentEnd - m_contentStart);
    const bool references = m_token == Token::Text;
    if (!content.contains('\r') && !(references && content.contains('&'))) {
        appendUtf8Text(text, content);
        return;
    }
    QByteArray decoded;
    decode(content, references, false, decoded);
    appendUtf8Text(text, decoded);
}

XmlScanner::Token XmlScanner::nextToken()
{
    if (m_problem != Problem::None)
        return Token::Failed;
    m_own = false;
    m_depth = int(m_open.size());
    if (m_encoding == Encoding::Unknown)
        return Token::More; // until finish(), which tells it
    if (m_run != Run::None)
        return run(m_pos);
    if (m_passDepth > 0 && m_depth == m_passDepth)
        return passNext();
    const qsizetype size = readable();
    if (m_pos >= size) {
        if (!m_final || m_invalidAt >= 0)
            return Token::More;
        return m_rootClosed ? (m_token = Token::End) : fail(Problem::Malformed);
    }
    const char* b = m_buffer.constData();
    if (m_scanned == 0 && !m_open.empty() && size - m_pos >= 2) {
        // What a sheet's cells are made of is told here, without the calls that tell the rest: a
        // start tag, the end of the element open last with its '>' straight after its name, and
        // a value of a few bytes that hold no reference and no ']'.
        const char second = b[m_pos + 1];
        if (b[m_pos] != '<') {
            const char* p = b + m_pos;
            const char* const e = b + std::min(size, m_pos + 32);
            while (p < e && !(kNameBytes[quint8(*p)] & kTextStop))
                ++p;
            if (p < e && *p == '<') {
                m_tokenStart = m_contentStart = m_pos;
                m_tokenEnd = m_contentEnd = m_pos = p - b;
                return m_token = Token::Text;
            }
        } else if (second == '/') {
            const qsizetype nameStart = m_open.back().nameStart;
            const qsizetype close = m_pos + 2 + qsizetype(m_names.size()) - nameStart;
            if (close < size && b[close] == '>') {
                const char* name = m_names.data() + nameStart;
                qsizetype k = m_pos + 2;
                while (k < close && b[k] == *name) {
                    ++k;
                    ++name;
                }
                if (k == close)
                    return closeElement(close + 1);
            }
        } else if (second != '!' && second != '?') {
            return startTag();
        }
    }
    return b[m_pos] == '<' ? markup() : text();
}

// Where character data, a CDATA section or a comment that the bytes fed so far cut short can be
// taken up to, `held` being ']' (which "]]>" starts) or '-' (which "--" does): up to two of
// them at its end wait for the next piece, as the end may be "]]>", "-->" or "--" with it, and
// a carriage return waits for the line feed it may stand with. A character of UTF-8 is read whole.
qsizetype XmlScanner::cut(qsizetype from, qsizetype end, char held) const
{
    const char* b = m_buffer.constData();
    for (int k = 0; k < 2 && end > from && b[end - 1] == held; ++k)
        --end;
    if (end > from && b[end - 1] == '\r')
        --end;
    for (qsizetype k = 1; k <= 3 && end - k >= from; ++k) {
        const auto c = quint8(b[end - k]);
        if ((c & 0xC0) == 0x80)
            continue;
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > k)
            end -= k;
        break;
    }
    return end;
}

XmlScanner::Token XmlScanner::text()
{
    const char* b = m_buffer.constData();
    const qsizetype size = readable();
    // What was looked through before, when nothing could be taken, holds no '<'.
    const qsizetype looked = m_pos + m_scanned;
    const auto* lt = static_cast<const char*>(std::memchr(b + looked, '<', size_t(size - looked)));
    qsizetype end = lt ? lt - b : size;
    if (!lt && (!m_final || m_invalidAt >= 0)) {
        // A reference is decoded whole, however long: one the bytes fed cut short waits from its
        // '&'. Such a wait is looked through once: a reference written with a thousand zeros,
        // fed a byte at a time, costs its length, not its square.
        const bool waiting = m_scanned > 0 && b[m_pos] == '&';
        qsizetype k = size - 1;
        for (const qsizetype stop = waiting ? looked : m_pos; k >= stop && b[k] != ';' && b[k] != '&';)
            --k;
        if (waiting && k < looked)
            end = m_pos;
        else if (k >= m_pos && b[k] == '&')
            end = k;
        else
            end = cut(m_pos, size, ']');
        if (end == m_pos) {
            m_scanned = size - m_pos;
            return Token::More;
        }
    }
    m_scanned = 0;
    if (m_open.empty()) { // before the root or after it: blanks only
        if (!std::all_of(b + m_pos, b + end, isBlank))
            return fail(Problem::Malformed);
    } else if (!textValid(b + m_pos, b + end)) {
        return fail(Problem::Malformed);
    }
    m_tokenStart = m_contentStart = m_pos;
    m_tokenEnd = m_contentEnd = end;
    m_pos = end;
    return m_token = Token::Text;
}

// A CDATA section or a comment, from `start` (its opening, or where the piece before ended)
// to its end or as far as the bytes fed so far go.
XmlScanner::Token XmlScanner::run(qsizetype start)
{
    const bool cdata = m_run == Run::CData;
    const QByteArrayView close = cdata ? QByteArrayView("]]>") : QByteArrayView("-->");
    const qsizetype size = readable();
    const qsizetype found = QByteArrayView(m_buffer).first(size).indexOf(close,
                                                                         m_pos + std::max<qsizetype>(0, m_scanned - 2));
    qsizetype contentEnd = found;
    qsizetype end = found + 3;
    if (found < 0) {
        if (m_final && m_invalidAt < 0)
            return fail(Problem::Malformed);
        contentEnd = end = cut(m_pos, size, cdata ? ']' : '-');
        m_scanned = size - contentEnd;
        // "--" only as the comment's end: two '-' the bytes fed end with may yet be it.
        if (!cdata && QByteArrayView(m_buffer).sliced(m_pos, size - m_pos).chopped(size > m_pos ? 1 : 0).contains("--"))
            return fail(Problem::Malformed);
        if (end == start)
            return Token::More;
    } else {
        m_run = Run::None;
        m_scanned = 0;
        // Nor "--->". What was taken before never ends with a '-' that the rest starts another.
        const QByteArrayView body = QByteArrayView(m_buffer).sliced(m_pos, contentEnd - m_pos);
        if (!cdata && (body.contains("--") || body.endsWith('-')))
            return fail(Problem::Malformed);
    }
    m_tokenStart = start;
    m_contentStart = m_pos;
    m_contentEnd = contentEnd;
    m_tokenEnd = m_pos = end;
    return m_token = cdata ? Token::CData : Token::Comment;
}

XmlScanner::Token XmlScanner::markup()
{
    const char* b = m_buffer.constData();
    const qsizetype size = readable();
    const qsizetype available = size - m_pos;
    const auto more = [this] { return m_final && m_invalidAt < 0 ? fail(Problem::Malformed) : Token::More; };
    if (available < 2)
        return more();
    const char second = b[m_pos + 1];
    if (second == '!') {
        const QByteArrayView rest(b + m_pos, available);
        const auto open = [&](Run run, qsizetype length) {
            m_run = run;
            m_scanned = 0;
            const qsizetype start = m_pos;
            m_pos += length;
            return this->run(start);
        };
        for (const QByteArrayView opening :
             {QByteArrayView("<!--"), QByteArrayView("<![CDATA["), QByteArrayView("<!DOCTYPE")}) {
            if (rest.size() < opening.size() && opening.startsWith(rest))
                return more();
        }
        if (rest.startsWith("<!--"))
            return open(Run::Comment, 4);
        if (rest.startsWith("<![CDATA[") && !m_open.empty())
            return open(Run::CData, 9);
        return fail(rest.startsWith("<!DOCTYPE") ? Problem::DocumentType : Problem::Malformed);
    }
    if (second == '?') {
        const qsizetype found = QByteArrayView(m_buffer).first(size).indexOf(
            "?>", m_pos + 2 + std::max<qsizetype>(0, m_scanned - 1));
        if (found < 0) {
            m_scanned = available - 2;
            return more();
        }
        m_scanned = 0;
        return instruction(found + 2);
    }
    if (second == '/') { // an end tag holds no quotes
        const auto* gt = static_cast<const char*>(
            std::memchr(b + m_pos + 2 + m_scanned, '>', size_t(available - 2 - m_scanned)));
        if (!gt) {
            m_scanned = available - 2;
            return more();
        }
        m_scanned = 0;
        return endTag(gt + 1 - b);
    }
    if (m_scanned == 0)
        return startTag();
    // A start tag cut short by the bytes fed: its end is looked for from where the last look
    // stopped, rather than the tag read again from its start with every piece it spans. It ends
    // at the first '>' outside its attributes' quotes; no '<' stands in it.
    char quote = m_quote;
    const char* q = b + m_pos + 1 + m_scanned;
    const char* e = b + size;
    for (; q < e; ++q) {
        const char c = *q;
        if (c == '<')
            return fail(Problem::Malformed);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '>') {
            break;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    }
    if (q == e) {
        if (m_invalidAt >= 0) { // nothing more comes: read as far as it goes, as when whole
            m_scanned = 0;
            return startTag();
        }
        m_scanned = q - (b + m_pos + 1);
        m_quote = quote;
        return more();
    }
    m_scanned = 0;
    m_quote = 0;
    return startTag();
}

// Reads the attributes from `p` to the end of the tag (its '>' or "/>", or the declaration's
// "?>"), each after a blank, with `p` left at that end; the tag may go on past `limit`.
XmlScanner::Parse XmlScanner::readAttributes(const char*& at, const char* limit, bool declaration, bool* declares)
{
    // Read on a copy of `at`, kept where the compiler keeps it: through the reference each byte
    // read might be the pointer itself, which would then be stored at every byte.
    const char* p = at;
    const auto done = [&](Parse parse) {
        at = p;
        return parse;
    };
    const char* b = m_buffer.constData();
    m_attributes.clear();
    m_prefixedAttribute = false;
    *declares = false;
    // The first bytes of the names read, to tell whether two may be alike.
    quint64 starts = 0;
    bool alike = false;
    for (;;) {
        const char* const blank = p;
        const char* name = nullptr;
        const char* nameEnd = nullptr;
        const char* value = nullptr; // and p past its closing quote
        bool prefixed = false;
        // Nearly every attribute of a sheet is written ` name="value"`: one space, a name of
        // ASCII without a prefix, no blank about the '=', no reference in the value. Such a one
        // is taken in one go, a cell's three and a row's seven; any other form, and the tag's
        // end, are read after, from its blank again.
        if (limit - p > 3 && *p == ' ' && (kNameBytes[quint8(p[1])] & (kStart | kPlain)) == (kStart | kPlain)) {
            const char* q = p + 2;
            while (q < limit && (kNameBytes[quint8(*q)] & kPlain))
                ++q;
            if (limit - q > 2 && *q == '=' && (q[1] == '"' || q[1] == '\'')) {
                const char quote = q[1];
                const char* v = q + 2;
                while (v < limit && !(kNameBytes[quint8(*v)] & kValueStop))
                    ++v;
                if (v < limit && *v == quote) {
                    name = p + 1;
                    nameEnd = q;
                    value = q + 2;
                    p = v + 1;
                }
            }
        }
        if (!name) {
            p = pastBlanks(p, limit);
            if (p == limit)
                return done(Parse::Incomplete);
            const char c = *p;
            if (c == '>' && !declaration)
                break;
            if (c == (declaration ? '?' : '/')) {
                if (p + 1 == limit)
                    return done(Parse::Incomplete);
                if (p[1] != '>')
                    return done(Parse::Malformed);
                break;
            }
            name = p;
            const char* colon = nullptr;
            if (p == blank || !readName(p, limit, colon) || p == name)
                return done(Parse::Malformed);
            nameEnd = p;
            prefixed = colon != nullptr;
            if (prefixed && (colon == name || (colon == nameEnd - 1 && p < limit)))
                return done(Parse::Malformed);
            p = pastBlanks(p, limit);
            if (p == limit)
                return done(Parse::Incomplete);
            if (*p != '=')
                return done(Parse::Malformed);
            p = pastBlanks(p + 1, limit);
            if (p == limit)
                return done(Parse::Incomplete);
            if (*p != '"' && *p != '\'')
                return done(Parse::Malformed);
            const char quote = *p++;
            value = p;
            bool references = false;
            for (;; ++p) {
                while (p < limit && !(kNameBytes[quint8(*p)] & kValueStop))
                    ++p;
                if (p == limit) {
                    m_quote = quote;
                    return done(Parse::Incomplete);
                }
                if (*p == quote)
                    break;
                if (*p == '<')
                    return done(Parse::Malformed);
                references = references || *p == '&';
            }
            if (references && !referencesValid(value, p))
                return done(Parse::Malformed);
            ++p;
        }
        // Past the bound the tag is refused once it is read to its end, as it would be whole.
        if (m_attributes.size() <= kMaxAttributes)
            m_attributes.push_back({name - b, nameEnd - name, value - b, p - 1 - value, blank - b, p - b, prefixed});
        const quint64 bit = quint64(1) << (quint8(*name) & 63);
        alike = alike || (starts & bit);
        starts |= bit;
        m_prefixedAttribute = m_prefixedAttribute || prefixed;
        if (*name == 'x' && declaresNamespace(QByteArrayView(name, nameEnd - name)))
            *declares = true;
    }
    if (m_attributes.size() > kMaxAttributes || m_attributes.size() < 2)
        return done(Parse::Done);
    // An attribute is given once: the few a tag mostly has compared where they stand, pair by
    // pair, told apart by their lengths most often; a row of LibreOffice's has seven. Where no
    // two of them start alike, as a cell's r, s and t, none is looked at again.
    if (!alike)
        return done(Parse::Done);
    if (m_attributes.size() <= 16) {
        for (size_t i = 1; i < m_attributes.size(); ++i) {
            const Span& s = m_attributes[i];
            for (size_t k = 0; k < i; ++k) {
                const Span& t = m_attributes[k];
                if (s.nameLength == t.nameLength && b[s.nameAt] == b[t.nameAt]
                    && sameBytes(b + s.nameAt, b + t.nameAt, s.nameLength))
                    return done(Parse::Malformed);
            }
        }
        return done(Parse::Done);
    }
    std::vector<std::string_view> names;
    names.reserve(m_attributes.size());
    for (const Span& s : m_attributes)
        names.emplace_back(b + s.nameAt, size_t(s.nameLength));
    return done(anyTwoAlike(names) ? Parse::Malformed : Parse::Done);
}

XmlScanner::Token XmlScanner::startTag()
{
    const char* b = m_buffer.constData();
    const char* const limit = b + readable();
    const char* p = b + m_pos + 1;
    const auto incomplete = [&] {
        if (m_final && m_invalidAt < 0)
            return fail(Problem::Malformed);
        m_scanned = p - (b + m_pos + 1);
        return Token::More;
    };
    const char* name = p;
    const char* colon = nullptr;
    if (!readName(p, limit, colon) || p == name)
        return fail(Problem::Malformed);
    if (p == limit)
        return incomplete();
    if (colon && (colon == name || colon == p - 1))
        return fail(Problem::Malformed);
    m_nameLength = p - name;
    m_prefixLength = colon ? colon + 1 - name : 0;
    bool declares = false;
    m_quote = 0;
    if (*p == '>') { // a tag without attributes, as a cell's value has it: told without a call
        m_attributes.clear();
        m_prefixedAttribute = false;
    } else {
        switch (readAttributes(p, limit, false, &declares)) {
        case Parse::Incomplete: return incomplete();
        case Parse::Malformed: return fail(Problem::Malformed);
        case Parse::Done: break;
        }
    }
    m_quote = 0;
    const bool empty = *p == '/';
    const qsizetype end = p + (empty ? 2 : 1) - b;
    const int depth = int(m_open.size()) + 1;
    if (m_rootClosed || (depth == 1 && m_rootSeen))
        return fail(Problem::Malformed); // a second root
    if (depth > kMaxDepth)
        return fail(Problem::TooDeep);
    m_depth = depth;
    m_token = empty ? Token::EmptyTag : Token::StartTag;
    m_tokenStart = m_pos;
    // Most tags declare nothing and give their element the root's prefix: it is the root's
    // namespace, told without looking further.
    const bool plain = !declares && depth > 1 && m_unusual == 0 && !m_prefixedAttribute
                    && same(QByteArrayView(name, m_prefixLength), m_rootPrefix);
    if (m_attributes.size() > kMaxAttributes)
        return fail(Problem::TooDeep);
    if (plain)
        m_own = true;
    else if (!namespaces(depth, declares))
        return fail(m_bindings.size() > kMaxBindings ? Problem::TooDeep : Problem::Malformed);
    if (depth == 1)
        m_rootSeen = true;
    if (empty) {
        popBindings(depth);
        m_rootClosed = m_rootClosed || depth == 1;
    } else {
        m_open.push_back({qsizetype(m_names.size()), m_prefixLength, m_own});
        m_names.append(name, size_t(m_nameLength));
    }
    m_tokenEnd = m_pos = end;
    return m_token;
}

XmlScanner::Token XmlScanner::endTag(qsizetype end)
{
    // The open element's name, then blanks.
    if (m_open.empty())
        return fail(Problem::Malformed);
    const Open open = m_open.back();
    const char* b = m_buffer.constData();
    const char* p = b + m_pos + 2;
    const char* e = b + end - 1;
    const qsizetype length = qsizetype(m_names.size()) - open.nameStart;
    if (e - p < length || !sameBytes(p, m_names.data() + open.nameStart, length))
        return fail(Problem::Malformed);
    for (p += length; p < e && isBlank(*p);)
        ++p;
    if (p != e)
        return fail(Problem::Malformed);
    return closeElement(end);
}

XmlScanner::Token XmlScanner::closeElement(qsizetype end)
{
    const Open open = m_open.back();
    m_nameLength = qsizetype(m_names.size()) - open.nameStart;
    m_prefixLength = open.prefixLength;
    m_own = open.own;
    m_depth = int(m_open.size());
    m_token = Token::EndTag;
    m_tokenStart = m_pos;
    if (!m_bindings.empty() && m_bindings.back().depth == m_depth) // most elements declare nothing
        popBindings(m_depth);
    if (m_depth == m_passDepth)
        m_passDepth = 0;
    m_names.resize(size_t(open.nameStart));
    m_open.pop_back();
    m_rootClosed = m_open.empty();
    m_tokenEnd = m_pos = end;
    return m_token;
}

XmlScanner::Token XmlScanner::instruction(qsizetype end)
{
    const char* b = m_buffer.constData();
    const char* p = b + m_pos + 2;
    const char* e = b + end - 2; // its "?>"
    const char* target = p;
    const char* colon = nullptr;
    if (!readName(p, e, colon) || p == target || colon || (p < e && !isBlank(*p)))
        return fail(Problem::Malformed);
    const QByteArrayView name(target, p - target);
    m_tokenStart = m_pos;
    m_tokenEnd = end;
    if (name.size() != 3 || qstrnicmp(name.data(), "xml", 3) != 0) {
        m_pos = end;
        return m_token = Token::Instruction;
    }
    // The declaration, only at the start; the name is not another instruction's.
    bool declares = false;
    if (name != "xml" || m_base + m_pos != m_start || readAttributes(p, b + end, true, &declares) != Parse::Done)
        return fail(Problem::Malformed);
    // Its version, then perhaps its encoding, then perhaps whether it stands alone, each written
    // out: no reference stands in a declaration.
    const Attribute version = attribute("version");
    const Attribute encoding = attribute("encoding");
    const Attribute standalone = attribute("standalone");
    const auto at = [](const Attribute& a) { return a ? qsizetype(a.from) : -1; };
    const qsizetype count = 1 + (encoding ? 1 : 0) + (standalone ? 1 : 0);
    if (!version || attributeCount() != count || at(version) != attribute(0).from
        || (encoding && standalone && at(standalone) < at(encoding)) || version.raw != "1.0"
        || (standalone && standalone.raw != "yes" && standalone.raw != "no"))
        return fail(Problem::Malformed);
    if (encoding) {
        const QByteArray said = encoding.raw.toByteArray().toUpper();
        const bool utf16 = m_encoding != Encoding::Utf8;
        const bool agrees = utf16
                              ? said == "UTF-16" || said == (m_encoding == Encoding::Utf16LE ? "UTF-16LE" : "UTF-16BE")
                              : said == "UTF-8" || said == "UTF8";
        if (!agrees)
            return fail(Problem::Encoding);
        if (utf16) { // what is read is UTF-8 now, and says so
            const qsizetype at = qsizetype(encoding.to - m_base) - 1 - encoding.raw.size();
            m_buffer.replace(at, encoding.raw.size(), "UTF-8");
            m_tokenEnd += 5 - encoding.raw.size();
            m_invalidAt += m_invalidAt >= 0 ? 5 - encoding.raw.size() : 0;
            m_attributes.clear();
        }
    }
    m_pos = m_tokenEnd;
    return m_token = Token::Declaration;
}

// --- Passing over ---------------------------------------------------------------------------

void XmlScanner::passOver(QByteArrayView localName)
{
    if (m_problem != Problem::None || m_token != Token::StartTag)
        return;
    if (m_unusual != 0) { // an element's prefix does not tell its namespace here
        m_problem = Problem::CannotPassOver;
        return;
    }
    m_passDepth = m_depth;
    const QByteArrayView passed = name();
    // Each is found by a byte sheets seldom hold: the last of the element's name, a capital of
    // the end tag's (sheetData's D), the '!', the '?', the 'm'.
    const QByteArray end = "</" + passed.toByteArray();
    qsizetype capital = end.size() - 1;
    for (qsizetype i = 2; i < end.size(); ++i) {
        if (end[i] >= 'A' && end[i] <= 'Z') {
            capital = i;
            break;
        }
    }
    const QByteArray element = '<' + m_rootPrefix + localName.toByteArray();
    m_passFinds = {Find{element, element.size() - 1}, Find{end, capital}, Find{"<!", 1}, Find{"<?", 1}, Find{"xmlns", 1}};
    for (Find& find : m_passFinds)
        find.searched = m_base + m_pos;
}

// Where the bytes of `find` next start in what is held, from `from` on, in the part; -1 when
// they do not, or when what follows them, which tells a name from a longer one, is not yet fed.
// Found by their byte that sheets hold least often: a search for one byte goes many bytes at a
// time.
qint64 XmlScanner::nextOf(Find& find, qint64 from)
{
    if (find.at >= from)
        return find.at;
    const QByteArrayView bytes = find.bytes;
    const bool named = bytes.front() == '<' && inName(bytes.back()); // an element's or end tag's name
    const char* b = m_buffer.constData();
    const qsizetype size = readable();
    for (qsizetype at = qsizetype(std::max(from, find.searched) - m_base);;) {
        const qsizetype anchorAt = at + find.anchor;
        const auto* hit = anchorAt < size ? static_cast<const char*>(
                              std::memchr(b + anchorAt, bytes[find.anchor], size_t(size - anchorAt)))
                                          : nullptr;
        if (!hit) {
            find.at = -1;
            find.searched = m_base + std::max(at, size - bytes.size() + 1);
            return -1;
        }
        const qsizetype start = hit - b - find.anchor;
        if (start + bytes.size() > size) {
            find.at = -1;
            find.searched = m_base + start;
            return -1;
        }
        // Told by the first byte most often, without a call: the anchor stands in formulas
        // ("Sheet1!A1") and end tags ("</f>") as well.
        if (b[start] != bytes.front() || !sameBytes(b + start, bytes.data(), bytes.size())) {
            at = start + 1;
            continue;
        }
        const qsizetype after = start + bytes.size();
        if (named && after == size) { // "<x:f", or "<x:fo…"
            find.at = -1;
            find.searched = m_base + start;
            return -1;
        }
        if (named && inName(b[after])) {
            at = start + 1;
            continue;
        }
        find.at = find.searched = m_base + start;
        return find.at;
    }
}

XmlScanner::Token XmlScanner::passNext()
{
    const qint64 from = m_base + m_pos;
    qint64 first = -1;
    size_t which = 0;
    for (size_t i = 0; i < m_passFinds.size(); ++i) {
        const qint64 at = nextOf(m_passFinds[i], from);
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            which = i;
        }
    }
    if (first < 0) {
        // Passed over up to where what is looked for could still start.
        qint64 keep = m_base + readable();
        for (const Find& find : m_passFinds)
            keep = std::min(keep, find.searched);
        m_pos = qsizetype(keep - m_base);
        m_released = std::max(m_released, keep);
        return m_final && m_invalidAt < 0 ? fail(Problem::Malformed) : Token::More;
    }
    m_pos = qsizetype(first - m_base);
    m_released = std::max(m_released, first);
    if (which == 4)
        return fail(Problem::CannotPassOver);
    // The element looked for, the passed one's end, or a comment, CDATA section or instruction,
    // read whole: what they hold is no markup.
    return markup();
}

// --- Namespaces ----------------------------------------------------------------------------

size_t XmlScanner::slotOf(QByteArrayView prefix) const
{
    // A few multiplications, mixed at the end so that every byte reaches the bits of the slot:
    // Qt's hash costs a prefix of three bytes more than the rest of its look-up.
    quint64 hash = m_seed;
    for (const char c : prefix)
        hash = (hash ^ quint8(c)) * 0x100000001B3ULL;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return size_t(hash % kSlots);
}

QByteArrayView XmlScanner::uriOf(QByteArrayView prefix, bool* isBound) const
{
    if (!m_bindings.empty()) {
        for (int at = m_latest[slotOf(prefix)]; at >= 0; at = m_bindings[size_t(at)].earlier) {
            const Binding& binding = m_bindings[size_t(at)];
            if (same(binding.prefix, prefix)) {
                *isBound = true;
                return binding.uri;
            }
        }
    }
    *isBound = prefix.isEmpty() || prefix == "xml:"; // no namespace, or XML's own
    return prefix.isEmpty() ? QByteArrayView() : QByteArrayView("http://www.w3.org/XML/1998/namespace");
}

QByteArrayView XmlScanner::uriOf(QByteArrayView prefix) const
{
    bool isBound = false;
    return uriOf(prefix, &isBound);
}

bool XmlScanner::namespaces(int depth, bool declares)
{
    static constexpr QByteArrayView kXml = "http://www.w3.org/XML/1998/namespace";
    static constexpr QByteArrayView kXmlns = "http://www.w3.org/2000/xmlns/";
    const char* b = m_buffer.constData();
    const size_t before = m_bindings.size();
    if (declares) {
        QByteArray scratch;
        for (const Span& s : m_attributes) {
            const QByteArrayView name(b + s.nameAt, s.nameLength);
            if (!declaresNamespace(name))
                continue;
            const QByteArray prefix = name.size() > 5 ? name.sliced(6).toByteArray() + ':' : QByteArray();
            const QByteArray uri = value(QByteArrayView(b + s.valueAt, s.valueLength), scratch).toByteArray();
            // No prefix is undeclared, "xmlns" is none, "xml" is XML's own namespace and no other
            // name is, and the namespace of the declarations is no element's.
            if ((!prefix.isEmpty() && uri.isEmpty()) || prefix == "xmlns:" || (prefix == "xml:") != (uri == kXml)
                || uri == kXmlns)
                return false;
            bind(prefix, uri, depth);
        }
        if (m_bindings.size() > kMaxBindings)
            return false;
    }
    const QByteArrayView prefix = name().first(m_prefixLength);
    bool isBound = true;
    if (depth == 1) {
        m_rootPrefix = prefix.toByteArray();
        m_rootUri = uriOf(prefix, &isBound).toByteArray();
        m_own = true;
        for (Binding& binding : m_bindings) {
            binding.unusual = binding.prefix != m_rootPrefix && binding.uri == m_rootUri;
            m_unusual += binding.unusual ? 1 : 0;
        }
    } else {
        for (size_t i = before; i < m_bindings.size(); ++i) {
            Binding& binding = m_bindings[i];
            binding.unusual = (binding.prefix == m_rootPrefix) != (binding.uri == m_rootUri);
            m_unusual += binding.unusual ? 1 : 0;
        }
        if (m_unusual == 0 && same(prefix, m_rootPrefix))
            m_own = true;
        else
            m_own = same(uriOf(prefix, &isBound), m_rootUri);
    }
    if (!isBound)
        return false;
    if (!m_prefixedAttribute)
        return true;
    // Prefixed attributes too, each prefix bound, and no two of one name in one namespace.
    std::vector<std::pair<std::string_view, std::string_view>>& expanded = m_expanded;
    expanded.clear();
    QByteArrayView lastPrefix;
    std::string_view lastUri;
    for (const Span& s : m_attributes) {
        if (!s.prefixed)
            continue;
        const QByteArrayView name(b + s.nameAt, s.nameLength);
        if (name.startsWith("xmlns:"))
            continue;
        const qsizetype colon = name.indexOf(':');
        const QByteArrayView prefix = name.first(colon + 1);
        if (lastPrefix.isEmpty() || !same(prefix, lastPrefix)) {
            const QByteArrayView uri = uriOf(prefix, &isBound);
            if (!isBound)
                return false;
            lastPrefix = prefix;
            lastUri = std::string_view(uri.data(), size_t(uri.size()));
        }
        expanded.emplace_back(lastUri, std::string_view(name.data() + colon + 1, size_t(name.size() - colon - 1)));
    }
    return !anyTwoAlike(expanded);
}

void XmlScanner::bind(QByteArray prefix, QByteArray uri, int depth)
{
    const size_t slot = slotOf(prefix);
    m_bindings.push_back({std::move(prefix), std::move(uri), depth, false, slot, m_latest[slot]});
    m_latest[slot] = int(m_bindings.size() - 1);
}

void XmlScanner::popBindings(int depth)
{
    // The last binding is the latest of its slot.
    while (!m_bindings.empty() && m_bindings.back().depth == depth) {
        m_unusual -= m_bindings.back().unusual ? 1 : 0;
        m_latest[m_bindings.back().slot] = m_bindings.back().earlier;
        m_bindings.pop_back();
    }
}

void appendUtf8Text(QString& text, QByteArrayView utf8)
{
    // Decoded into the text's own room: a formula's text is appended for each formula.
    const qsizetype at = text.size();
    text.resize(at + utf8.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end = decoder.appendToBuffer(text.data() + at, utf8);
    text.resize(end - text.constData());
}

QString utf8Text(QByteArrayView utf8)
{
    // Null and empty apart, as Qt's own decoding keeps them: an attribute written empty is one.
    if (utf8.isEmpty())
        return utf8.isNull() ? QString() : QStringLiteral("");
    QString text;
    appendUtf8Text(text, utf8);
    return text;
}

QString xmlRefusal(XmlScanner::Problem problem, const QString& shown, const QString& part, const QString& sheet)
{
    const QString named = sheet.isEmpty() ? QStringLiteral("“%1”").arg(part) : QStringLiteral("工作表“%1”").arg(sheet);
    switch (problem) {
    case XmlScanner::Problem::Encoding:
        return QStringLiteral("工作簿“%1”中的%2所用的字符编码不是工作簿所允许的，不能写入。").arg(shown, named);
    case XmlScanner::Problem::DocumentType:
        return QStringLiteral("工作簿“%1”中的%2含有文档类型声明（工作簿中不允许），不能写入。").arg(shown, named);
    case XmlScanner::Problem::TooDeep:
        return QStringLiteral("工作簿“%1”中的%2的元素嵌套过深（超过 %3 层），或一个元素的属性、声明的命名空间过多，不能写入。")
            .arg(shown, named)
            .arg(XmlScanner::kMaxDepth);
    case XmlScanner::Problem::None:
    case XmlScanner::Problem::Malformed:
    case XmlScanner::Problem::CannotPassOver: break;
    }
    return damagedPartText(shown, part, sheet);
}

} // namespace xlsx::detail
