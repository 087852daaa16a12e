#pragma once
// The XML of a worksheet read as its bytes come, a piece at a time, as an XML reader reads it. A
// sheet can unpack to gigabytes: it is never held whole, and where only a few of its elements
// are looked for the rest is passed over at the speed of a byte search. Every part of the
// program that reads a sheet's bytes reads them through this one reader, so that what XML
// allows (prefixes, either quote, references, CDATA sections, comments, UTF-16) is known in one
// place, and what it forbids is refused in one place.
//
// The part is read as UTF-8. One written in UTF-16 (with its byte order mark, as XML requires) is
// read as the same document in UTF-8, its declaration saying so: written out again, it is a
// UTF-8 part, which every program reads as it reads the other. Any other encoding is not
// allowed in a workbook and is refused, as is a document type declaration (which could declare
// entities) and anything that is not well-formed.

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xlsx::detail {

class XmlScanner {
public:
    enum class Token : quint8 {
        More,   // the bytes fed so far end within a token: feed more, or finish()
        End,    // after finish(): the document ended, whole and well-formed
        Failed, // problem() says why
        StartTag,
        EmptyTag,
        EndTag,
        Text,  // character data; a long run comes as several tokens
        CData, // a CDATA section, or a piece of a long one
        Comment,
        Instruction,
        Declaration, // the XML declaration
    };
    enum class Problem : quint8 {
        None,
        Malformed,    // not well-formed XML
        Encoding,     // not UTF-8, nor UTF-16 with its byte order mark, or bytes that are neither
        DocumentType, // a document type declaration
        TooDeep,      // elements nested past kMaxDepth, more attributes or namespaces than the bounds
        // Passing over, bytes that could be a namespace declaration: the elements looked for
        // cannot be told by their bytes. Read the part again without passing over.
        CannotPassOver,
    };
    // Deeper than any worksheet nests its elements, more attributes than any element of it has
    // and more namespaces than it declares. Every tag is held to them: past them what the reader
    // keeps of a tag, and the namespaces each of its prefixes is looked up among, would grow
    // with its length without end.
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxAttributes = 4096;
    static constexpr size_t kMaxBindings = 128;

    // Appends the next piece of the part. The views of the last token end here.
    void feed(QByteArrayView piece);
    // No more pieces come.
    void finish();
    // Reads the next token. Bytes that cannot be read stop the reading where they start,
    // whatever the pieces were. Asked for every token of a sheet: told without a call.
    Token next()
    {
        const Token token = nextToken();
        return token == Token::More && m_invalidAt >= 0 ? fail(m_invalid) : token;
    }
    Problem problem() const { return m_problem; }

    // Where the token read last starts and ends in the part, counted in bytes of UTF-8.
    qint64 tokenStart() const { return m_base + m_tokenStart; }
    qint64 tokenEnd() const { return m_base + m_tokenEnd; }
    // The bytes [from, to) of the part, which must still be held.
    QByteArrayView bytes(qint64 from, qint64 to) const
    {
        return QByteArrayView(m_buffer).sliced(qsizetype(from - m_base), qsizetype(to - from));
    }
    QByteArrayView token() const { return bytes(tokenStart(), tokenEnd()); }
    // The bytes before `upTo` are not needed any more: a later feed() lets them go.
    void release(qint64 upTo) { m_released = std::max(m_released, upTo); }
    // Bytes held: from the first not let go to the last fed.
    qint64 held() const { return m_base + m_buffer.size() - std::min(m_released, m_base + m_pos); }

    // Of a tag: the depth of its element (the root's is 1), its qualified name, the name without
    // prefix, and whether it is in the namespace of the root element, however it is spelled.
    int depth() const { return m_depth; }
    QByteArrayView name() const
    {
        return QByteArrayView(m_buffer).sliced(m_tokenStart + (m_token == Token::EndTag ? 2 : 1), m_nameLength);
    }
    QByteArrayView localName() const { return name().sliced(m_prefixLength); }
    bool own() const { return m_own; }
    // The namespace a prefix (with its colon; empty for the default one) stands for where the
    // reader stands, for a prefix the part declared.
    QByteArrayView namespaceOf(QByteArrayView prefix) const { return uriOf(prefix); }

    // An attribute of a start or empty tag: its qualified name, its value as written between the
    // quotes, and where it lies in the part, from the blank before its name to past its closing
    // quote (the bytes that leave the tag with it).
    struct Attribute {
        QByteArrayView name;
        QByteArrayView raw;
        qint64 from = -1;
        qint64 to = -1;
        explicit operator bool() const { return from >= 0; }
    };
    qsizetype attributeCount() const { return qsizetype(m_attributes.size()); }
    Attribute attribute(qsizetype i) const
    {
        const Span& s = m_attributes[size_t(i)];
        const QByteArrayView b(m_buffer);
        return {b.sliced(s.nameAt, s.nameLength), b.sliced(s.valueAt, s.valueLength), m_base + s.from, m_base + s.to};
    }
    // The attribute of that qualified name; a false one when the tag has none. Most tags of a
    // sheet have no attributes: told without a call.
    Attribute attribute(QByteArrayView name) const { return m_attributes.empty() ? Attribute() : named(name); }
    // The value an attribute stands for, in UTF-8: its references decoded and its blanks made
    // spaces. A view of `raw` when it holds neither, else of `scratch`.
    static QByteArrayView value(QByteArrayView raw, QByteArray& scratch);
    // The value of the attribute of that name, empty without one.
    QByteArrayView valueOf(QByteArrayView name, QByteArray& scratch) const
    {
        return value(attribute(name).raw, scratch);
    }

    // Passes over the content of the element whose start tag was read last, but for the
    // elements in the root's namespace named `localName` (read as ever, with their content) and
    // for comments, CDATA sections and instructions (read whole, as what they hold is no
    // markup), up to its end tag. What is passed over gives no token and is let go: a sheet's
    // cells go by at the speed of a byte search. An element found is counted a child of the one
    // passed over, at whatever depth it stands in it.
    void passOver(QByteArrayView localName);

    // Appends the characters of a Text or CData token to `text`, references decoded and line
    // ends made line feeds.
    void appendText(QString& text) const;

private:
    enum class Encoding : quint8 { Unknown, Utf8, Utf16LE, Utf16BE };
    enum class Run : quint8 { None, CData, Comment };
    enum class Parse : quint8 { Done, Incomplete, Malformed };

    Attribute named(QByteArrayView name) const;
    Token nextToken();
    Token fail(Problem problem);
    void invalidFrom(qsizetype at, Problem problem);
    // Where what can be read ends: the bytes fed and checked, up to the first that cannot be read.
    qsizetype readable() const { return m_invalidAt >= 0 ? m_invalidAt : m_buffer.size() - m_unchecked; }
    Token text();
    Token markup();
    Token run(qsizetype start);
    Token startTag();
    Token endTag(qsizetype end);
    // The end tag [m_pos, end) of the element open last, read: the element closed.
    Token closeElement(qsizetype end);
    Token instruction(qsizetype end);
    Parse readAttributes(const char*& p, const char* limit, bool declaration, bool* declares);
    bool namespaces(int depth, bool declares);
    QByteArrayView uriOf(QByteArrayView prefix, bool* isBound) const;
    QByteArrayView uriOf(QByteArrayView prefix) const;
    size_t slotOf(QByteArrayView prefix) const;
    void bind(QByteArray prefix, QByteArray uri, int depth);
    void popBindings(int depth);
    struct Find {
        QByteArray bytes;
        qsizetype anchor = 0; // the byte searched for
        qint64 at = -1;       // where they were found last, in the part
        qint64 searched = 0;  // they start nowhere before this, but at `at`
    };
    qint64 nextOf(Find& find, qint64 from);
    Token passNext();
    void append(QByteArrayView piece);
    void appendUtf16(QByteArrayView piece);
    qsizetype cut(qsizetype from, qsizetype end, char held) const;

    QByteArray m_buffer;
    qint64 m_base = 0;       // where m_buffer starts in the part
    qint64 m_released = 0;   // in the part
    qsizetype m_pos = 0;     // where the next token starts in m_buffer
    qsizetype m_scanned = 0; // bytes from m_pos looked through without finding the token's end
    char m_quote = 0;        // the quote of the attribute value that scan was in
    bool m_final = false;
    Problem m_problem = Problem::None;

    Encoding m_encoding = Encoding::Unknown;
    QByteArray m_undecoded;            // the first bytes until the encoding is known; half a UTF-16 character
    qsizetype m_start = 0;             // past a UTF-8 byte order mark
    qsizetype m_unchecked = 0;         // the last bytes, a character of UTF-8 cut short
    qsizetype m_invalidAt = -1;        // the first byte that cannot be read, in m_buffer
    Problem m_invalid = Problem::None; // and why

    Token m_token = Token::More;
    qsizetype m_tokenStart = 0;
    qsizetype m_tokenEnd = 0;
    qsizetype m_contentStart = 0; // the characters of a Text, CData or Comment token
    qsizetype m_contentEnd = 0;
    Run m_run = Run::None;

    // The open elements' names, one after the other.
    std::string m_names;
    struct Open {
        qsizetype nameStart;
        qsizetype prefixLength;
        bool own;
    };
    std::vector<Open> m_open;
    int m_depth = 0;
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    qsizetype m_nameLength = 0;
    qsizetype m_prefixLength = 0; // with its colon
    bool m_own = false;

    struct Span {
        qsizetype nameAt, nameLength, valueAt, valueLength, from, to; // in m_buffer
        bool prefixed;
    };
    std::vector<Span> m_attributes;
    bool m_prefixedAttribute = false;

    // Namespace declarations in force, each with the depth of the element that made it.
    struct Binding {
        QByteArray prefix; // empty for the default namespace
        QByteArray uri;
        int depth = 0;
        bool unusual = false; // gives the root's namespace another prefix, or its prefix another namespace
        size_t slot = 0;      // of m_latest
        int earlier = -1;     // the binding before it in its slot
    };
    std::vector<Binding> m_bindings;
    // A prefix is looked up for every element and attribute that has one. The bindings are
    // chained in a few slots by their prefix's hash, each slot from its latest binding back: a
    // prefix is found among the few of its slot, the one in force first, whatever number of
    // others were declared after it. The hash is seeded for the process, so that a part cannot
    // choose prefixes that meet in one slot.
    static constexpr size_t kSlots = 256;
    std::array<int, kSlots> m_latest = [] {
        std::array<int, kSlots> latest{};
        latest.fill(-1);
        return latest;
    }();
    quint64 m_seed = QHashSeed::globalSeed();
    // A tag's prefixed attributes, each as its namespace and local name: held for the next tag.
    std::vector<std::pair<std::string_view, std::string_view>> m_expanded;
    QByteArray m_rootPrefix; // with its colon
    QByteArray m_rootUri;
    int m_unusual = 0; // such bindings in force: an element's prefix alone does not then tell its namespace

    int m_passDepth = 0; // of the element passed over, when one is
    // What ends passing over: the element looked for, the end tag, "<!", "<?" and "xmlns".
    std::array<Find, 5> m_passFinds;
};

// The characters that the UTF-8 bytes `utf8` of a workbook spell, every one of them. Qt's own
// decoding takes a U+FEFF (ZERO WIDTH NO-BREAK SPACE) that opens the bytes for a byte order mark
// and drops it: a name or a text that starts with one (pasted from a text that began with a
// mark) would read as another, and a text the reader gives as several tokens would lose the one
// that opens a token. The mark that may open a part is its encoding's, taken off by the reader
// alone. Every byte of a workbook is decoded through these.
QString utf8Text(QByteArrayView utf8);
// The same, appended to `text`.
void appendUtf8Text(QString& text, QByteArrayView utf8);

// Why the workbook `shown` is refused for its part `part`, which the reader stopped at with
// `problem`. A worksheet's part is named by the sheet's name `sheet`, as the user knows it, and
// a damaged part by its name in the package too, whatever it is.
QString xmlRefusal(XmlScanner::Problem problem, const QString& shown, const QString& part, const QString& sheet = {});

} // namespace xlsx::detail
