// The reader: one pass over the markup with an explicit group stack, so that neither deep
// nesting nor unbalanced braces can exhaust the call stack, and every step consumes input.

#include "platform/rtf/rtf.h"
#include "platform/vb/code_page.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <optional>

namespace rtf {

namespace {

// Deeper groups are read as skipped: nothing a template needs is nested this deep.
constexpr int kMaxDepth = 512;
constexpr int kMaxSkipCount = 16;
// The page \'hh bytes decode in until \ansicpg names a page vb::KnownCodePage accepts, and
// whenever the current font's charset maps to no page.
constexpr int kDefaultCodePage = 1252;

// Where the characters of the current group go: the running text, the font table's names, the
// colour table's entries, or nowhere.
enum class Destination { Text, FontTable, ColorTable, Skip };

struct GroupState {
    Destination destination = Destination::Text;
    std::optional<int> font; // none: the document's default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // 0 is the automatic colour: formatNow looks up only indices above 0.
    int colorIndex = 0;
    bool protect = false;
    Alignment alignment = Alignment::Left;
    int uc = 1;
};

// A font-table entry; charset stays -1 when the entry has no \fcharset, and codePageNow then uses
// the document's page.
struct FontEntry {
    QString name;
    int charset = -1;
};

// Maps a \fcharset value to the code page its \'hh bytes are in, e.g. 134 gives 936, the GBK page
// the writer declares; 0 means the charset is not listed and the caller uses the document's page.
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 0: return 1252;
    default: return 0; // the document's code page
    }
}

// Destinations whose content is not text of the document.
const QSet<QString>& SkippedDestinations()
{
    // Built once, on the first call, and shared by every reader after it.
    static const QSet<QString> names{
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "annotation",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "fldinst",
        "filetbl",
        "revtbl",
        "shp",
        "shpinst",
        "nonshppict",
        "falt",
        "panose",
        "bkmkstart",
        "bkmkend",
        "atnid",
        "atnauthor",
        "comment",
        "private",
        "template",
        "pgdsctbl",
        "mmathPr",
        "userprops",
        "docvar",
        "txe",
        "xe",
        "tc",
        "background",
        "fontemb",
        "fontfile",
    };
    return names;
}

// Used once: constructed over the whole markup, then read() is called a single time, since all its
// state lives in members and is never reset.
class Reader {
public:
    // With rawBytes, characters U+0080 to U+00FF stand for bytes of a Latin-1 view of the file and
    // are decoded in the code page; without it they are taken as themselves.
    Reader(const QString& source, bool rawBytes) : m_s(source), m_rawBytes(rawBytes) {}

    // Every branch moves i forward by at least one character, so the loop always ends. Pending
    // bytes are flushed at each brace, so they decode and land under the state of the group they
    // were read in.
    Document read()
    {
        const qsizetype n = m_s.size();
        qsizetype i = 0;
        while (i < n && !m_done) {
            const QChar c = m_s[i];
            if (c == u'{') {
                flushBytes();
                m_skip = 0;
                // Once a group is past the depth limit, every "{" inside it only counts, so its
                // matching "}" takes the count down before the stack is touched again.
                if (m_overflow > 0 || m_stack.size() >= kMaxDepth) {
                    ++m_overflow;
                } else {
                    // The state pushed by the document's own "{" is the one outside it, so a stack
                    // of size 1 means reading is at the document's own level.
                    m_stack.append(m_cur);
                }
                ++i;
            } else if (c == u'}') {
                flushBytes();
                m_skip = 0;
                ++i;
                if (m_overflow > 0) {
                    --m_overflow;
                } else if (m_stack.size() == 1) {
                    // The document's own group closes: what follows it is not part of it.
                    m_done = true;
                } else if (!m_stack.isEmpty()) {
                    // Runs before the state is restored, because closeGroup checks the destination
                    // of the group that is closing.
                    closeGroup();
                    m_cur = m_stack.takeLast();
                }
            } else if (c == u'\\') {
                i = controlAt(i + 1);
            } else if (c == u'\r' || c == u'\n') {
                // Bare line ends in markup are layout only; paragraphs come from \par or a
                // backslash before the line end.
                ++i;
            } else {
                ++i;
                if (m_skip > 0) {
                    --m_skip;
                } else if (m_rawBytes && c.unicode() >= 0x80 && c.unicode() <= 0xFF) {
                    // High bytes are gathered and decoded together, so a two-byte GBK character is
                    // not split.
                    addByte(char(c.unicode()));
                } else {
                    flushBytes();
                    addChar(c);
                }
            }
        }
        flushBytes();
        finishParagraph();
        return Normalised(m_document);
    }

private:
    // True inside groups past the depth limit and inside skipped destinations; controlWord,
    // addByte, addChar and paragraphBreak all do nothing while it holds.
    bool skipping() const { return m_overflow > 0 || m_cur.destination == Destination::Skip; }

    // Reads the control word or symbol after a backslash at `i`; returns where reading goes on.
    qsizetype controlAt(qsizetype i)
    {
        const qsizetype n = m_s.size();
        if (i >= n)
            return n;
        const QChar c = m_s[i];
        if (isAsciiLetter(c)) {
            qsizetype end = i;
            // The name keeps at most 32 letters; the letters past that are consumed but not kept,
            // so such a word matches no known name.
            while (end < n && isAsciiLetter(m_s[end]) && end - i < 32)
                ++end;
            const QString word = m_s.mid(i, end - i);
            while (end < n && isAsciiLetter(m_s[end])) // an absurdly long word: the rest is dropped
                ++end;
            std::optional<int> param;
            qsizetype p = end;
            bool negative = false;
            // A "-" is a sign only when an ASCII digit follows it; in "\b-x" the word has no
            // parameter and "-x" is read as text.
            if (p < n && m_s[p] == u'-' && p + 1 < n && m_s[p + 1].isDigit() && m_s[p + 1].unicode() < 0x80) {
                negative = true;
                ++p;
            }
            if (p < n && m_s[p].unicode() >= u'0' && m_s[p].unicode() <= u'9') {
                qint64 value = 0;
                int digits = 0;
                while (p < n && m_s[p].unicode() >= u'0' && m_s[p].unicode() <= u'9') {
                    // Only the first 10 digits count, so the value cannot overflow qint64 before
                    // it is clamped: \fs99999999999 keeps 9999999999 and clamps it to 2147483647.
                    if (digits < 10)
                        value = value * 10 + (m_s[p].unicode() - u'0');
                    ++digits;
                    ++p;
                }
                value = negative ? -value : value;
                param = int(qBound<qint64>(-2147483647LL, value, 2147483647LL));
                end = p;
            }
            // One space after a word is its delimiter and is consumed; a second space is text.
            if (end < n && m_s[end] == u' ')
                ++end; // the delimiter belongs to the word
            // \bin N skips the next N characters after the delimiter, clamped at the end of input;
            // a missing or negative N skips nothing. It is checked before the fallback count, so
            // it always skips.
            if (word == QLatin1String("bin")) {
                // Binary data: skipped whole, whatever bytes it holds.
                flushBytes();
                const qint64 length = qMax(0, param.value_or(0));
                return qMin<qint64>(n, end + length);
            }
            if (m_skip > 0) {
                --m_skip; // a control word stands for one character of the fallback
                return end;
            }
            controlWord(word, param);
            return end;
        }
        if (c == u'\'') {
            // Reading always moves past two characters after the quote, even when they are not hex
            // or the input ends; \'hh bytes go through the code page in both reading modes.
            const qsizetype end = qMin(n, i + 3);
            bool ok = false;
            const int value = m_s.mid(i + 1, 2).toInt(&ok, 16);
            if (m_skip > 0) {
                --m_skip;
            } else if (ok && m_s.mid(i + 1, 2).size() == 2) {
                addByte(char(value));
            }
            return end;
        }
        // Control symbols.
        const qsizetype end = i + 1;
        // Escaped braces and backslashes are text, not group boundaries.
        if (c == u'\\' || c == u'{' || c == u'}') {
            if (m_skip > 0) {
                --m_skip;
            } else {
                flushBytes();
                addChar(c);
            }
            return end;
        }
        if (m_skip > 0) {
            --m_skip;
            return end;
        }
        flushBytes();
        // "\*" makes the rest of its group a skipped destination, so {\*\name …} groups of any
        // unknown name are ignored.
        if (c == u'*')
            m_cur.destination = Destination::Skip;
        else if (c == u'~')
            addChar(QChar(0x00A0));
        else if (c == u'_')
            addChar(QChar(0x2011));
        else if (c == u'\r' || c == u'\n')
            paragraphBreak();
        return end;
    }

    static bool isAsciiLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }

    void controlWord(const QString& word, std::optional<int> param)
    {
        flushBytes();
        if (skipping())
            return;
        // A missing parameter counts as 1, so "\b" turns bold on and "\b0" turns it off.
        const int value = param.value_or(1);
        const bool on = value != 0;

        // The rest of the group, nested groups included, is ignored until its "}".
        if (SkippedDestinations().contains(word)) {
            m_cur.destination = Destination::Skip;
            return;
        }
        if (word == QLatin1String("fonttbl")) {
            m_cur.destination = Destination::FontTable;
            return;
        }
        if (word == QLatin1String("colortbl")) {
            m_cur.destination = Destination::ColorTable;
            return;
        }
        // Document properties hold wherever they stand.
        if (word == QLatin1String("ansicpg")) {
            // A page vb::KnownCodePage rejects leaves the earlier page in force.
            if (param && vb::KnownCodePage(*param))
                m_codePage = *param;
            return;
        }
        if (word == QLatin1String("deff")) {
            if (param)
                m_defaultFont = *param;
            return;
        }
        if (word == QLatin1String("uc")) {
            // A missing parameter gives 1; the count is clamped to 0 through kMaxSkipCount.
            m_cur.uc = qBound(0, param.value_or(1), kMaxSkipCount);
            return;
        }

        if (m_cur.destination == Destination::FontTable) {
            if (word == QLatin1String("f") && param) {
                commitFont();
                m_fontIndex = *param;
                m_fontCharset = -1;
            } else if (word == QLatin1String("fcharset") && param) {
                m_fontCharset = *param;
            } else if (word == QLatin1String("u") && param) {
                unicodeChar(*param);
            }
            return;
        }
        // An entry with none of \red, \green or \blue becomes the automatic colour, which is what
        // the leading ";" of a colour table gives at index 0.
        if (m_cur.destination == Destination::ColorTable) {
            if (word == QLatin1String("red"))
                m_red = qBound(0, value, 255);
            else if (word == QLatin1String("green"))
                m_green = qBound(0, value, 255);
            else if (word == QLatin1String("blue"))
                m_blue = qBound(0, value, 255);
            else
                return;
            m_colorGiven = true;
            return;
        }

        // Rows, pages and sections end a paragraph too; cells become tabs.
        if (word == QLatin1String("par") || word == QLatin1String("row") || word == QLatin1String("page")
            || word == QLatin1String("sect")) {
            paragraphBreak();
        } else if (word == QLatin1String("pard")) {
            // \pard resets only the alignment: the character formatting carries over into the next
            // paragraph.
            m_cur.alignment = Alignment::Left;
        } else if (word == QLatin1String("plain")) {
            const Alignment alignment = m_cur.alignment;
            const Destination destination = m_cur.destination;
            const int uc = m_cur.uc;
            m_cur = GroupState{};
            m_cur.alignment = alignment;
            m_cur.destination = destination;
            m_cur.uc = uc;
        } else if (word == QLatin1String("ql") || word == QLatin1String("qj") || word == QLatin1String("qd")) {
            m_cur.alignment = Alignment::Left;
        } else if (word == QLatin1String("qr")) {
            m_cur.alignment = Alignment::Right;
        } else if (word == QLatin1String("qc")) {
            m_cur.alignment = Alignment::Centre;
        } else if (word == QLatin1String("f")) {
            // The index is kept even when the table lacks it; formatNow then gives an empty font
            // name.
            if (param)
                m_cur.font = *param;
        } else if (word == QLatin1String("fs")) {
            // A size outside 1 to 32767 is ignored and the earlier size stays.
            if (param && *param > 0 && *param <= 32767)
                m_cur.halfPoints = *param;
        } else if (word == QLatin1String("b")) {
            m_cur.bold = on;
        } else if (word == QLatin1String("i")) {
            m_cur.italic = on;
        } else if (word == QLatin1String("ul") || word == QLatin1String("uld") || word == QLatin1String("uldb")
                   || word == QLatin1String("ulw") || word == QLatin1String("uldash") || word == QLatin1String("ulth")
                   || word == QLatin1String("ulwave")) {
            m_cur.underline = on;
        } else if (word == QLatin1String("ulnone")) {
            m_cur.underline = false;
        } else if (word == QLatin1String("cf")) {
            // A negative index counts as 0, the automatic colour.
            m_cur.colorIndex = qMax(0, param.value_or(0));
        } else if (word == QLatin1String("protect")) {
            m_cur.protect = on;
        } else if (word == QLatin1String("u")) {
            if (param)
                unicodeChar(*param);
        } else if (word == QLatin1String("line")) {
            addChar(QChar(0x2028));
        } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
            addChar(u'\t');
        } else if (word == QLatin1String("emdash")) {
            addChar(QChar(0x2014));
        } else if (word == QLatin1String("endash")) {
            addChar(QChar(0x2013));
        } else if (word == QLatin1String("lquote")) {
            addChar(QChar(0x2018));
        } else if (word == QLatin1String("rquote")) {
            addChar(QChar(0x2019));
        } else if (word == QLatin1String("ldblquote")) {
            addChar(QChar(0x201C));
        } else if (word == QLatin1String("rdblquote")) {
            addChar(QChar(0x201D));
        } else if (word == QLatin1String("bullet")) {
            addChar(QChar(0x2022));
        }
    }

    void unicodeChar(int value)
    {
        // \u counts in signed 16 bits: -20000 is U+B1E0.
        const int unit = value < 0 ? value + 65536 : value;
        if (unit >= 0 && unit <= 0xFFFF)
            addChar(QChar(char16_t(unit)));
        m_skip = m_cur.uc;
    }

    // Inside the font table it is the charset of the entry being read, so a name written in \'hh
    // decodes in its own charset; elsewhere it is the current font's, or the \deff font's when no
    // \f was given.
    int codePageNow() const
    {
        int charset = -1;
        if (m_cur.destination == Destination::FontTable)
            charset = m_fontCharset;
        else if (const auto found = m_fonts.constFind(m_cur.font.value_or(m_defaultFont)); found != m_fonts.cend())
            charset = found->charset;
        const int page = charset >= 0 ? CodePageOfCharset(charset) : 0;
        return page != 0 ? page : m_codePage;
    }

    void addByte(char byte)
    {
        if (skipping())
            return;
        // Bytes read under different code pages are decoded separately, each in its own page.
        if (!m_bytes.isEmpty() && m_bytesCodePage != codePageNow())
            flushBytes();
        m_bytesCodePage = codePageNow();
        m_bytes.append(byte);
    }

    // The decoded text goes through addChar under the current state, so this must run before any
    // control word or brace changes that state.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString text = vb::DecodeCodePage(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        for (const QChar c : text)
            addChar(c);
    }

    void addChar(QChar c)
    {
        if (skipping())
            return;
        switch (m_cur.destination) {
        case Destination::Text: addText(c); break;
        case Destination::FontTable:
            if (c == u';')
                commitFont();
            else
                m_fontName.append(c);
            break;
        case Destination::ColorTable:
            // Each ";" closes one entry; entries take indices 0, 1, 2 … in the order they appear,
            // as \cf counts them.
            if (c == u';') {
                m_colors.append(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorGiven = false;
            }
            break;
        case Destination::Skip: break;
        }
    }

    // A colour index past the table's end, like 0, gives the invalid (automatic) colour.
    CharFormat formatNow() const
    {
        CharFormat format;
        if (const auto found = m_fonts.constFind(m_cur.font.value_or(m_defaultFont)); found != m_fonts.cend())
            format.font = found->name;
        format.halfPoints = m_cur.halfPoints;
        format.bold = m_cur.bold;
        format.italic = m_cur.italic;
        format.underline = m_cur.underline;
        if (m_cur.colorIndex > 0 && m_cur.colorIndex < m_colors.size())
            format.color = m_colors[m_cur.colorIndex];
        format.protect = m_cur.protect;
        return format;
    }

    void addText(QChar c)
    {
        const CharFormat format = formatNow();
        QList<Run>& runs = m_paragraph.runs;
        // A new run starts only where the format changes; Normalised later drops empty runs and
        // merges equal neighbours.
        if (runs.isEmpty() || !(runs.last().format == format))
            runs.append(Run{QString(), format});
        runs.last().text.append(c);
    }

    void paragraphBreak()
    {
        // A \par inside the font table, the colour table or a skipped group does not break the
        // text.
        if (skipping() || m_cur.destination != Destination::Text)
            return;
        finishParagraph();
    }

    void finishParagraph()
    {
        // The alignment and mark are those in effect at the break, so a \qc anywhere before the
        // \par centres the whole paragraph.
        m_paragraph.alignment = m_cur.alignment;
        m_paragraph.mark = formatNow();
        // The first paragraph replaces the empty one a Document starts with, so markup without
        // \par gives exactly one paragraph; read() calls this at the end, so text after the last
        // \par is kept.
        if (m_firstParagraph) {
            m_document.paragraphs = {m_paragraph};
            m_firstParagraph = false;
        } else {
            m_document.paragraphs.append(m_paragraph);
        }
        m_paragraph = Paragraph{};
    }

    void closeGroup()
    {
        // A font entry written as its own group ends with the group, ";" or not.
        if (m_cur.destination == Destination::FontTable)
            commitFont();
    }

    void commitFont()
    {
        flushBytes();
        // The first definition of an index wins; an entry with no \f index is dropped.
        if (m_fontIndex >= 0 && !m_fonts.contains(m_fontIndex))
            m_fonts.insert(m_fontIndex, FontEntry{m_fontName.trimmed(), m_fontCharset});
        m_fontIndex = -1;
        m_fontName.clear();
    }

    // The whole markup; in byte mode one character per byte of the file.
    const QString m_s;
    const bool m_rawBytes;
    bool m_done = false;
    QList<GroupState> m_stack;
    GroupState m_cur;
    // How many groups past the depth limit are open.
    int m_overflow = 0;
    int m_skip = 0;
    int m_codePage = kDefaultCodePage;
    int m_defaultFont = 0;

    // Bytes not yet decoded, and the page they were read under.
    QByteArray m_bytes;
    int m_bytesCodePage = kDefaultCodePage;

    QHash<int, FontEntry> m_fonts;
    // The font entry being read: -1 while none is open.
    int m_fontIndex = -1;
    int m_fontCharset = -1;
    QString m_fontName;

    QList<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;

    Document m_document;
    Paragraph m_paragraph;
    bool m_firstParagraph = true;
};

} // namespace

bool IsRtf(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The prefix is matched case-sensitively; blanks are whatever QChar::isSpace accepts.
    return text.mid(i).startsWith(QLatin1String("{\\rtf"));
}

Document Read(const QString& markup)
{
    if (!IsRtf(markup))
        return FromPlainText(markup);
    return Reader(markup, false).read();
}

Document Read(const QByteArray& markup)
{
    // Latin-1 turns each byte into one character, so the reader sees the bytes unchanged.
    const QString latin = QString::fromLatin1(markup);
    if (!IsRtf(latin)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(markup);
        // Plain text that is not valid UTF-8 is decoded as GBK (page 936).
        return FromPlainText(utf8.hasError() ? vb::DecodeCodePage(markup, 936) : text);
    }
    return Reader(latin, true).read();
}

} // namespace rtf
