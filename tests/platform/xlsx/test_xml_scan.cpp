// The reader of sheets' XML alone: whether it takes a part, and what it reads of it, is the
// same whatever pieces the part comes in; what XML and its namespaces forbid is refused, and a
// tag costs what its length does.

#include "platform/xlsx/xml_scan.h"
#include "processor_time.h"
#include "utf16_part.h"

#include <QTest>

using xlsx::detail::utf8Text;
using xlsx::detail::XmlScanner;
using Token = XmlScanner::Token;
using Problem = XmlScanner::Problem;

Q_DECLARE_METATYPE(XmlScanner::Problem)

namespace {

// What the reader read of a part: its elements with their attributes, the namespace each is in
// (the root's or another), its character data, CDATA sections, comments and instructions, the
// bytes of its tokens, and how it ended. A run that the pieces cut into several tokens is read
// as one.
struct Reading {
    QStringList read;
    QByteArray bytes;
    Problem problem = Problem::None;
    bool ended = false;
    // What was read before a part was refused depends on how far the pieces reached: only the
    // verdict is the same.
    bool operator==(const Reading& o) const
    {
        return problem == o.problem && ended == o.ended && (!ended || (read == o.read && bytes == o.bytes));
    }
};

// The part read as it comes in pieces that end at `cuts` (ascending), then the rest; with
// `passOver`, the content of each element named "pass" passed over but for its "f" elements.
Reading readIn(const QByteArray& part, QList<qsizetype> cuts, bool passOver = false)
{
    Reading r;
    XmlScanner in;
    QByteArray scratch;
    cuts.append(part.size());
    qsizetype from = 0;
    const auto add = [&r](QChar kind, const QString& what) {
        const bool run = kind == u'T' || kind == u'C' || kind == u'!';
        if (run && !r.read.isEmpty() && r.read.last().front() == kind)
            r.read.last() += what;
        else
            r.read.append(kind + what);
    };
    for (const qsizetype cut : std::as_const(cuts)) {
        in.feed(QByteArrayView(part).sliced(from, cut - from));
        from = cut;
        if (cut == part.size())
            in.finish();
        for (;;) {
            const Token token = in.next();
            if (token == Token::More)
                break;
            if (token == Token::End || token == Token::Failed) {
                r.ended = token == Token::End;
                r.problem = in.problem();
                return r;
            }
            r.bytes += in.token();
            QString text;
            switch (token) {
            case Token::StartTag:
            case Token::EmptyTag: {
                QString element = utf8Text(in.name()) + (in.own() ? QString() : QStringLiteral(" (other)")) + u'@'
                                + QString::number(in.depth());
                for (qsizetype i = 0; i < in.attributeCount(); ++i) {
                    const XmlScanner::Attribute a = in.attribute(i);
                    element += u' ' + utf8Text(a.name) + u'=' + utf8Text(XmlScanner::value(a.raw, scratch));
                }
                add(u'<', token == Token::EmptyTag ? element + u'/' : element);
                if (passOver && token == Token::StartTag && in.localName() == "pass")
                    in.passOver("f");
                break;
            }
            case Token::EndTag: add(u'/', utf8Text(in.name())); break;
            case Token::Text:
            case Token::CData:
                in.appendText(text);
                add(token == Token::Text ? u'T' : u'C', text);
                break;
            case Token::Comment: add(u'!', QString::fromUtf8(in.token())); break;
            case Token::Instruction:
            case Token::Declaration: add(u'?', QString::fromUtf8(in.token())); break;
            default: break;
            }
            in.release(in.tokenEnd());
        }
    }
    return r;
}

// The part read in pieces of `piece` bytes, nothing kept of what is read: how it ended, and
// the processor time it took in `ms`.
Token readTimed(const QByteArray& part, qsizetype piece, double* ms, Problem* problem = nullptr)
{
    XmlScanner in;
    Token token = Token::More;
    const double start = ThreadProcessorMs();
    for (qsizetype at = 0; token == Token::More; at += piece) {
        if (at < part.size())
            in.feed(QByteArrayView(part).sliced(at, std::min(piece, part.size() - at)));
        else
            in.finish();
        while ((token = in.next()) != Token::More && token != Token::End && token != Token::Failed)
            in.release(in.tokenEnd());
        if (at >= part.size())
            break;
    }
    *ms = ThreadProcessorMs() - start;
    if (problem)
        *problem = in.problem();
    return token;
}

// What the processor time allows for a sanitizer's build, which instruments the reader.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kInstrumentedSlowdown = 5;
#else
constexpr double kInstrumentedSlowdown = 1;
#endif

QString shown(const Reading& r)
{
    return QStringLiteral("%1 %2 %3").arg(r.ended).arg(int(r.problem)).arg(r.read.join(u'|'));
}

using xlsx_test::inUtf16;

} // namespace

class TestXmlScan : public QObject {
    Q_OBJECT

private slots:
    void piecesDoNotDecide_data();
    void piecesDoNotDecide();
    void everyTagHeldToTheBounds_data();
    void everyTagHeldToTheBounds();
    void manyAttributesCostTheirCount();
    void longTokensCostTheirLength_data();
    void longTokensCostTheirLength();
    void everyCharacterIsKept_data();
    void everyCharacterIsKept();
    void prefixesAreFoundWhereTheyAreBound_data();
    void prefixesAreFoundWhereTheyAreBound();
    void cellsReadInEveryForm_data();
    void cellsReadInEveryForm();
};

namespace {

// A row of a sheet as LibreOffice writes it: every attribute ` name="value"`, a value of a few
// bytes in each cell.
const QByteArray kCalcRow = "<row r=\"1\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
                            "outlineLevel=\"0\" collapsed=\"false\"><c r=\"A1\" s=\"0\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" s=\"1\" t=\"n\"><v>1.25</v></c></row>";

} // namespace

void TestXmlScan::piecesDoNotDecide_data()
{
    // Each part read whole is taken or refused as XML with namespaces has it; read in pieces of
    // every size, and cut once at every byte, it is read alike. A piece's end falls within a
    // comment's "-]-", a CDATA section's "]]]>", a reference written long, a character of two
    // to four bytes, a line's end of two.
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<Problem>("problem");
    const auto taken = [](const char* name, const QByteArray& part) { QTest::newRow(name) << part << Problem::None; };
    const auto refused = [](const char* name, const QByteArray& part, Problem problem = Problem::Malformed) {
        QTest::newRow(name) << part << problem;
    };
    const QByteArray zeros(100, '0');

    taken("a comment holding -]-", "<a><!-- x-]-y --><b/><!---]-]- --></a>");
    taken("a comment holding -]]", "<a><!-- x-]]y -->z<!---]]--></a>");
    taken("a comment's line ending in - before CR LF", "<a><!-- one-\r\ntwo-\r\n-three -->t-\r\nu</a>");
    taken("comments of a single - between others", "<!---a-b-c-d--><a><!----><!---x--></a><!-- -\r- -->");
    refused("a comment holding --", "<a><!-- one -- two --></a>");
    refused("a comment ending in --->", "<a><!-- one ---></a>");
    refused("a comment holding --- at its start", "<a><!----- one --></a>");
    taken("CDATA sections ending in ]]]> and ]]]]>", "<a><![CDATA[x]]]><![CDATA[]]]]><![CDATA[]\r\n]]]></a>");
    taken("text holding ]] and ]", "<a>x]]y]z]\r\n]]&gt;</a>");
    refused("text holding ]]>", "<a>xyz]]]>t</a>");
    taken("references written long", "<a b=\"&#" + zeros + "65;\">&#" + zeros + "65;&#x" + zeros + "42;&amp;</a>");
    refused("a reference written long, never ended", "<a>&#" + zeros + "65</a>");
    refused("a reference written long, to no character", "<a>&#" + zeros + "0;</a>");
    refused("a reference written long, ended by another", "<a>&#" + zeros + "&amp;</a>");
    taken("names written long", "<" + QByteArray(90, 'e') + " " + QByteArray(90, 'a') + "=\"1\" xmlns:" + QByteArray(70, 'p')
                                    + "=\"urn:p\"><" + QByteArray(70, 'p') + ":x/></" + QByteArray(90, 'e') + ">");
    taken("characters of two to four bytes", "<表 属性=\"值𠀀\">é文字𠀀😀<𠀀名 ä·́‿=\"x\"/></表>");
    taken("a byte order mark, line ends of every kind",
          "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a\r\nb=\"1\r\n2\r3\">x\r\ny\rz\n\r</a>\r\n");
    taken("instructions", "<?pi x?"
                          "?><a><?pi-2 a?b?c ?><?x?></a><?z?>");
    for (const bool little : {true, false}) {
        const QByteArray part = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><表 b=\"𠀀\">x\r\n😀é<![CDATA[𠀀]]]>"
                                "<!-- -]- 𠀀 -->&#x20000;</表>";
        QTest::addRow("UTF-16, %s", little ? "little-endian" : "big-endian") << inUtf16(part, little) << Problem::None;
        QTest::addRow("UTF-16, %s, half a character pair", little ? "little-endian" : "big-endian")
            << inUtf16("<a>x</a>", little).insert(8, little ? "\x00\xD8" : "\xD8\x00", 2) << Problem::Encoding;
    }
    refused("a declaration's version written with a reference", "<?xml version=\"&#49;.0\"?><a/>");
    taken("passed over but for its formulas",
          "<w><pass><c r=\"1\"><f>1-]-</f><!-- -]- f --><v>2</v></c>\r\n<![CDATA[<f>]]]]><?f f?><f>x&#" + zeros
              + "65;\r\n</f><c><f/></c><fx/><f\r\n>é</f\r\n></pass><f>3</f></w>");
    refused("bytes that are not UTF-8", "<a>x\xE4\xB8y</a>", Problem::Encoding);
    refused("a character cut short at the end", "<a>x</a>\xE4\xB8", Problem::Encoding);
    // A control character other than the blanks is no character of XML. A short text is looked
    // through a byte at a time (its "x" keeps a NUL out of the first four bytes, where it would
    // tell UTF-16 without its mark); plain ASCII sixteen bytes at a go, counted from where a piece
    // starts. The part's first 16 bytes are plain, so that the next 16, which hold the character
    // at each of their places, in a text or in a value, are looked through at a go, whole as in
    // pieces of 16: each is refused as the short text is.
    for (int c = 0; c < 0x20; ++c) {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        QTest::addRow("control character 0x%02x in a short text", c)
            << "<a>x" + QByteArray(1, char(c)) + "</a>" << Problem::Malformed;
        for (int at = 0; at < 16; ++at) {
            QByteArray sixteen(16, 'x');
            sixteen[at] = char(c);
            QTest::addRow("control character 0x%02x at %d of sixteen bytes of text", c, at)
                << "<a>" + QByteArray(13, 'x') + sixteen + "</a>" << Problem::Malformed;
            QTest::addRow("control character 0x%02x at %d of sixteen bytes of a value", c, at)
                << "<a b=\"" + QByteArray(10, 'x') + sixteen + "\"/>" << Problem::Malformed;
        }
    }

    // Names hold what XML lets them hold, and start as it lets them start.
    refused("a name holding U+00D7", "<a×b/>");
    refused("an attribute's name holding U+00D7", "<a b×c=\"1\"/>");
    refused("a name holding U+3000", "<a\u3000b/>");
    refused("a name holding U+2000", "<a b\u2000=\"1\"/>");
    refused("a name starting with a combining mark", "<\u0301a/>");
    refused("a name starting with U+00B7", "<a \u00B7b=\"1\"/>");
    refused("a local name starting with a combining mark", "<p:\u0301a xmlns:p=\"urn:p\"/>");
    refused("a local name starting with a digit", "<a p:1=\"1\" xmlns:p=\"urn:p\"/>");
    refused("an instruction's target holding U+00D7", "<?p×?><a/>");
    refused("an instruction's target holding a colon", "<?p:q?><a/>");
    // Namespaces: "xml" is XML's own and no other prefix is bound to it, "xmlns" is none, no
    // prefix is undeclared, two attributes are not one name in one namespace.
    const QByteArray xml = "http://www.w3.org/XML/1998/namespace";
    const QByteArray xmlns = "http://www.w3.org/2000/xmlns/";
    taken("xml bound to its own namespace, attributes of one name in two namespaces",
          "<a xmlns:xml=\"" + xml
              + "\" xml:lang=\"zh\" xmlns:p=\"urn:1\" xmlns:q=\"urn:2\" p:x=\"1\" q:x=\"2\" x=\"3\">"
                "<b p:x=\"1\" xml:x=\"2\" xmlns:q=\"urn:1\"/></a>");
    refused("xml bound to another namespace", "<a xmlns:xml=\"urn:x\"/>");
    refused("a prefix bound to XML's namespace", "<a xmlns:p=\"" + xml + "\"/>");
    refused("the default namespace XML's", "<a><b xmlns=\"" + xml + "\"/></a>");
    refused("a prefix bound to the namespace of declarations", "<a xmlns:p=\"" + xmlns + "\"/>");
    refused("the default namespace that of declarations", "<a xmlns=\"" + xmlns + "\"/>");
    refused("xmlns declared", "<a xmlns:xmlns=\"urn:x\"/>");
    refused("a prefix undeclared", "<a xmlns:p=\"urn:p\"><b xmlns:p=\"\"/></a>");
    refused("an element prefixed xmlns", "<xmlns:a/>");
    refused("two attributes of one name in one namespace",
            "<a xmlns:p=\"urn:1\" xmlns:q=\"urn:1\"><b p:x=\"1\" q:x=\"2\"/></a>");
    refused("an attribute given twice", "<a x=\"1\" y=\"2\" x=\"1\"/>");
    // Given twice anywhere in the tag, whatever follows: the attributes after the second may
    // start unlike any before them.
    refused("a cell's place given twice, its style after", "<row><c r=\"A1\" r=\"A2\" s=\"1\"><v>0</v></c></row>");
    refused("a row's place given twice, its spans after", "<sheetData><row r=\"1\" r=\"1\" spans=\"1:2\"/></sheetData>");
    QByteArray many = "<a";
    for (int k = 0; k < 20; ++k)
        many += " a" + QByteArray::number(k) + "=\"" + QByteArray::number(k) + '"';
    refused("one of 22 attributes given twice, one unlike the others after", many + " a5=\"5\" z=\"1\"/>");
    // A sheet's rows and cells, and what they may not be.
    taken("a row and its cells as LibreOffice writes them", "<sheetData>" + kCalcRow + "</sheetData>");
    refused("a cell's place given twice", "<row><c r=\"A1\" s=\"0\" r=\"A2\"><v>0</v></c></row>");
    refused("a row's attributes alike but for their ends, one given twice",
            "<row customFormat=\"1\" customHeight=\"1\" customFormat=\"1\"/>");
    refused("an end tag of another element than the one open", "<row><c><v>0</c></v></row>");
    refused("an end tag of a shorter name", "<row><c><vv>0</v></vv></c></row>");
}

void TestXmlScan::piecesDoNotDecide()
{
    QFETCH(QByteArray, part);
    QFETCH(Problem, problem);
    const Reading whole = readIn(part, {});
    QCOMPARE(whole.problem, problem);
    QCOMPARE(whole.ended, problem == Problem::None);
    const Reading wholePassed = readIn(part, {}, true);
    if (part.contains("<pass>")) // what was passed over gave no token
        QVERIFY2(wholePassed.read.size() < whole.read.size(), qPrintable(shown(wholePassed)));
    for (qsizetype size = 1; size < part.size(); ++size) {
        QList<qsizetype> cuts;
        for (qsizetype at = size; at < part.size(); at += size)
            cuts.append(at);
        const Reading pieces = readIn(part, cuts);
        QVERIFY2(pieces == whole, qPrintable(QStringLiteral("pieces of %1: %2").arg(size).arg(shown(pieces))));
        const Reading passed = readIn(part, cuts, true);
        QVERIFY2(passed == wholePassed, qPrintable(QStringLiteral("pieces of %1: %2").arg(size).arg(shown(passed))));
        const Reading cutOnce = readIn(part, {size});
        QVERIFY2(cutOnce == whole, qPrintable(QStringLiteral("cut at %1: %2").arg(size).arg(shown(cutOnce))));
    }
}

void TestXmlScan::everyTagHeldToTheBounds_data()
{
    // A tag holds 4,096 attributes at most, whether it is the root or not, prefixed or not;
    // what else it holds is refused only once the tag has been read to its end, in pieces as
    // whole.
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<Problem>("problem");
    const auto attributes = [](int count, const char* prefix) {
        QByteArray out;
        for (int k = 0; k < count; ++k)
            out += ' ' + QByteArray(prefix) + 'a' + QByteArray::number(k) + "=\"\"";
        return out;
    };
    const int most = int(XmlScanner::kMaxAttributes);
    QTest::newRow("as many as the bound, unprefixed") << "<a><b" + attributes(most, "") + "/></a>" << Problem::None;
    QTest::newRow("one more, unprefixed") << "<a><b" + attributes(most + 1, "") + "/></a>" << Problem::TooDeep;
    QTest::newRow("one more, on the root") << "<a" + attributes(most + 1, "") + "/>" << Problem::TooDeep;
    QTest::newRow("as many as the bound, prefixed")
        << "<a xmlns:p=\"urn:p\"><b" + attributes(most, "p:") + "/></a>" << Problem::None;
    QTest::newRow("one more, prefixed") << "<a xmlns:p=\"urn:p\"><b" + attributes(most + 1, "p:") + "/></a>"
                                        << Problem::TooDeep;
    QTest::newRow("one more, and a '<' after them")
        << "<a><b" + attributes(most + 1, "") + " <c/></a>" << Problem::Malformed;
    QTest::newRow("as many as the bound, one of them twice")
        << "<a><b" + attributes(most - 1, "") + " a7=\"\"/></a>" << Problem::Malformed;
}

void TestXmlScan::everyTagHeldToTheBounds()
{
    QFETCH(QByteArray, part);
    QFETCH(Problem, problem);
    for (const qsizetype size : {qsizetype(1), qsizetype(7), qsizetype(4096), qsizetype(65536), part.size()}) {
        QList<qsizetype> cuts;
        for (qsizetype at = size; at < part.size(); at += size)
            cuts.append(at);
        const Reading r = readIn(part, cuts);
        QVERIFY2(r.problem == problem && r.ended == (problem == Problem::None),
                 qPrintable(QStringLiteral("pieces of %1: %2").arg(size).arg(int(r.problem))));
    }
}

void TestXmlScan::manyAttributesCostTheirCount()
{
    // Tags of thousands of attributes, 2 MB of them: each attribute is looked for among the
    // others, by its name and by its namespace, without comparing it with each of them.
    const auto tags = [](const char* prefix, int attributes) {
        QByteArray tag = "<b";
        for (int k = 0; k < attributes; ++k)
            tag += ' ' + QByteArray(prefix) + QByteArray::number(k * 7919 % 100003) + "=\"1\"";
        tag += "/>";
        QByteArray part = "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:q\">";
        while (part.size() < 2 << 20)
            part += tag;
        return part + "</a>";
    };
    for (const auto& [prefix, attributes, problem] :
         {std::tuple{"a", 4000, Problem::None}, std::tuple{"p:a", 4000, Problem::None},
          std::tuple{"a", 40000, Problem::TooDeep}, std::tuple{"q:a", 40000, Problem::TooDeep}}) {
        const QByteArray part = tags(prefix, attributes);
        double taken = 0;
        Problem found = Problem::None;
        readTimed(part, 65536, &taken, &found);
        qInfo("%d attributes a tag, %s: %.0f ms", attributes, prefix, taken);
        QCOMPARE(found, problem);
        // Quiet: 1 to 46 ms, prefixed attributes the most.
        QVERIFY2(taken < 300 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    }
}

void TestXmlScan::longTokensCostTheirLength_data()
{
    // A token of 1 MB fed 16 bytes at a time is looked through once, not again from its start
    // with each piece.
    QTest::addColumn<QByteArray>("part");
    const QByteArray long_(1 << 20, '0');
    QTest::newRow("a reference") << "<a>&#" + long_ + "65;</a>";
    QTest::newRow("a name") << "<a" + long_ + " b=\"1\"/>";
    QTest::newRow("an attribute's value") << "<a b=\"" + long_ + "\"/>";
    QTest::newRow("an end tag") << "<a></a" + QByteArray(1 << 20, ' ') + ">";
    QTest::newRow("a comment") << "<a><!--" + long_ + "--></a>";
    QTest::newRow("a CDATA section") << "<a><![CDATA[" + long_ + "]]></a>";
    QTest::newRow("an instruction") << "<a><?pi " + long_ + "?></a>";
    QTest::newRow("text") << "<a>" + long_ + "</a>";
}

void TestXmlScan::longTokensCostTheirLength()
{
    QFETCH(QByteArray, part);
    double taken = 0;
    const Token token = readTimed(part, 16, &taken);
    qInfo("%.0f ms", taken);
    QCOMPARE(token, Token::End);
    // Quiet: 2 to 11 ms, a reference the most.
    QVERIFY2(taken < 300 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
}

void TestXmlScan::everyCharacterIsKept_data()
{
    // U+FEFF (ZERO WIDTH NO-BREAK SPACE) is a character of a name, a text or a value like any
    // other, wherever it stands: opening a text, a CDATA section, a value or a name, after a
    // reference or a line end. Only the mark that opens the part is its encoding's, and goes.
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QStringList>("read");
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString feff(QChar(0xFEFF));
    QTest::newRow("a text of U+FEFF alone") << "<a>" + mark + "</a>" << QStringList{"<a@1", u'T' + feff, "/a"};
    QTest::newRow("within a text") << "<a>x" + mark + "y</a>" << QStringList{"<a@1", "Tx" + feff + "y", "/a"};
    QTest::newRow("opening a text, and within it") << "<a>" + mark + "x" + mark + mark + "y</a>"
                                                   << QStringList{"<a@1", "T" + feff + "x" + feff + feff + "y", "/a"};
    QTest::newRow("opening a text of references and line ends")
        << "<a>" + mark + "&amp;" + mark + "\r\n" + mark + "z</a>"
        << QStringList{"<a@1", "T" + feff + "&" + feff + "\n" + feff + "z", "/a"};
    QTest::newRow("opening a CDATA section, and the text after it")
        << "<a><![CDATA[" + mark + "]]>" + mark + "</a>" << QStringList{"<a@1", u'C' + feff, u'T' + feff, "/a"};
    QTest::newRow("opening attributes' values")
        << "<a b=\"" + mark + "列表\" c=\"x&amp;" + mark + "\" d='" + mark + "&#xFEFF;'/>"
        << QStringList{"<a@1 b=" + feff + "列表 c=x&" + feff + " d=" + feff + feff + "/"};
    QTest::newRow("opening names") << "<" + mark + "a " + mark + "b=\"1\">x</" + mark + "a>"
                                   << QStringList{"<" + feff + "a@1 " + feff + "b=1", "Tx", "/" + feff + "a"};
    QTest::newRow("after the part's own mark") << mark + "<a>" + mark + "</a>" << QStringList{"<a@1", u'T' + feff, "/a"};
    for (const bool little : {true, false}) {
        QTest::addRow("in UTF-16, %s", little ? "little-endian" : "big-endian")
            << inUtf16("<a b=\"" + mark + "\">" + mark + "x" + mark + "</a>", little)
            << QStringList{"<a@1 b=" + feff, "T" + feff + "x" + feff, "/a"};
    }
}

void TestXmlScan::everyCharacterIsKept()
{
    QFETCH(QByteArray, part);
    QFETCH(QStringList, read);
    // What reading the bytes fed cut there read, where it is not `read`.
    const auto misread = [&read](const QByteArray& bytes, const QList<qsizetype>& cuts) {
        Reading r = readIn(bytes, cuts);
        r.read.removeIf([](const QString& token) { return token.startsWith(u'!'); }); // the comment put before
        return r.ended && r.read == read ? QString() : shown(r);
    };
    QString wrong = misread(part, {});
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("whole: ") + wrong));
    for (qsizetype size = 1; size < part.size(); ++size) {
        QList<qsizetype> cuts;
        for (qsizetype at = size; at < part.size(); at += size)
            cuts.append(at);
        wrong = misread(part, cuts);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("fed %1 bytes at a time: %2").arg(size).arg(wrong)));
        wrong = misread(part, {size});
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("cut at %1: %2").arg(size).arg(wrong)));
    }
    // Cut where the package's reads of 64 KB end: just before each U+FEFF, and within it, with a
    // comment put before that fills the 64 KB up to there.
    if (part.startsWith("\xFF\xFE") || part.startsWith("\xFE\xFF"))
        return;
    constexpr qsizetype kChunk = 65536;
    const qsizetype start = part.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype at = part.indexOf("\xEF\xBB\xBF", start); at >= 0; at = part.indexOf("\xEF\xBB\xBF", at + 1)) {
        for (qsizetype within = 0; within < 3; ++within) {
            QByteArray padded = part;
            padded.insert(start, "<!--" + QByteArray(kChunk - at - within - 7, 'x') + "-->");
            wrong = misread(padded, {kChunk});
            QVERIFY2(
                wrong.isEmpty(),
                qPrintable(
                    QStringLiteral("cut at 64 KB, %1 bytes into the U+FEFF at %2: %3").arg(within).arg(at).arg(wrong)));
        }
    }
}

void TestXmlScan::prefixesAreFoundWhereTheyAreBound_data()
{
    // An element's or attribute's prefix stands for the binding in force where it is: the latest
    // of that prefix, however many others were declared after it; once the element that bound
    // it again ends, the one before it, or none.
    QTest::addColumn<QByteArray>("part");
    // The elements within the root as read, in the root's namespace or another; none: refused.
    QTest::addColumn<QStringList>("elements");
    QByteArray many;
    for (int k = 0; k < 120; ++k)
        many += " xmlns:p" + QByteArray::number(k).rightJustified(3, '0') + "=\"urn:" + QByteArray::number(k) + '"';
    // The first of them is bound to the root's namespace too: an element's prefix alone does
    // not tell its namespace, which is looked up for each.
    QTest::newRow("the first of 120 prefixes, bound again in a child")
        << "<a xmlns=\"urn:0\"" + many + "><p000:b/><c xmlns:p000=\"urn:x\"><p000:d/></c><p000:e/><p119:f/></a>"
        << QStringList{"<p000:b@2/", "<c@2 xmlns:p000=urn:x", "<p000:d (other)@3/", "<p000:e@2/", "<p119:f (other)@2/"};
    QTest::newRow("a prefix bound again twice, nested")
        << QByteArray("<a xmlns=\"urn:r\" xmlns:p=\"urn:r\"><b xmlns:p=\"urn:1\"><c xmlns:p=\"urn:r\"><p:d/></c>"
                      "<p:e/></b><p:f/></a>")
        << QStringList{"<b@2 xmlns:p=urn:1", "<c@3 xmlns:p=urn:r", "<p:d@4/", "<p:e (other)@3/", "<p:f@2/"};
    // Two attributes of one name are in one namespace only while the child binds q to p's.
    QTest::newRow("attributes' prefixes after the child that bound one again")
        << QByteArray("<a xmlns:p=\"urn:1\" xmlns:q=\"urn:2\"><b xmlns:q=\"urn:1\"><c q:x=\"1\"/></b>"
                      "<d p:x=\"1\" q:x=\"2\"/></a>")
        << QStringList{"<b@2 xmlns:q=urn:1", "<c@3 q:x=1/", "<d@2 p:x=1 q:x=2/"};
    QTest::newRow("a prefix used after the child that declared it")
        << QByteArray("<a xmlns=\"urn:r\"><b xmlns:q=\"urn:q\"><q:c/></b><q:d/></a>") << QStringList();
    QTest::newRow("an attribute's prefix used after the child that declared it")
        << QByteArray("<a><b xmlns:q=\"urn:q\" q:x=\"1\"/><c q:x=\"1\"/></a>") << QStringList();
}

void TestXmlScan::prefixesAreFoundWhereTheyAreBound()
{
    QFETCH(QByteArray, part);
    QFETCH(QStringList, elements);
    const Reading r = readIn(part, {});
    QCOMPARE(r.problem, elements.isEmpty() ? Problem::Malformed : Problem::None);
    if (elements.isEmpty())
        return;
    QStringList read;
    for (const QString& entry : r.read) {
        if (entry.startsWith(u'<'))
            read.append(entry);
    }
    QCOMPARE(read.mid(1), elements); // the root aside
}

void TestXmlScan::cellsReadInEveryForm_data()
{
    // The row as LibreOffice writes it, and the same row in the other forms XML gives it: each
    // reads as the same elements, attributes, values and text.
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("as LibreOffice writes it") << kCalcRow;
    QTest::newRow("blanks about the '='") << QByteArray(kCalcRow).replace("=\"", " =\t\"");
    QTest::newRow("single quotes") << QByteArray(kCalcRow).replace('"', '\'');
    QTest::newRow("tabs and line ends between the attributes") << QByteArray(kCalcRow).replace(" ", "\r\n\t");
    QTest::newRow("references in the values and the text")
        << QByteArray(kCalcRow).replace("\"A1\"", "\"&#65;1\"").replace("1.25<", "1&#46;25<").replace(">0<", ">&#x30;<");
    QTest::newRow("blanks in the end tags") << QByteArray(kCalcRow).replace("</v>", "</v\n>").replace("</c>", "</c >");
}

void TestXmlScan::cellsReadInEveryForm()
{
    QFETCH(QByteArray, row);
    const QStringList expected = {
        QStringLiteral("<sheetData@1"),
        QStringLiteral("<row@2 r=1 customFormat=false ht=12.8 hidden=false customHeight=false outlineLevel=0 "
                       "collapsed=false"),
        QStringLiteral("<c@3 r=A1 s=0 t=s"),
        QStringLiteral("<v@4"),
        QStringLiteral("T0"),
        QStringLiteral("/v"),
        QStringLiteral("/c"),
        QStringLiteral("<c@3 r=B1 s=1 t=n"),
        QStringLiteral("<v@4"),
        QStringLiteral("T1.25"),
        QStringLiteral("/v"),
        QStringLiteral("/c"),
        QStringLiteral("/row"),
        QStringLiteral("/sheetData"),
    };
    const Reading reading = readIn("<sheetData>" + row + "</sheetData>", {});
    QVERIFY2(reading.ended, qPrintable(shown(reading)));
    QCOMPARE(reading.read, expected);
}

QTEST_GUILESS_MAIN(TestXmlScan)
#include "test_xml_scan.moc"
