// Rich-text markup: what the suite's other programs wrote reads back as text and formatting,
// what we write reads back unchanged and is a fixed point, and malformed or random input never
// crashes or hangs.

#include "mixed_font_tables.h"
#include "platform/rtf/rtf.h"
#include "platform/vb/code_page.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace rtf;

namespace {

// A document as one line per paragraph: the alignment ("L", "R", "C"), then each run as
// text{font size b i u #colour p}, with only what differs from RTF's defaults.
QString describeFormat(const CharFormat& f)
{
    QStringList parts;
    if (!f.font.isEmpty())
        parts << f.font;
    // 24 half-points is RTF's default size of 12 pt, so it is left out; 21 prints as "21", which
    // stands for 10.5 pt.
    if (f.halfPoints != 24)
        parts << QString::number(f.halfPoints);
    if (f.bold)
        parts << "b";
    if (f.italic)
        parts << "i";
    if (f.underline)
        parts << "u";
    // An invalid QColor stands for the automatic colour and prints nothing; a valid one prints as
    // its #rrggbb name, e.g. QColor(255, 0, 0) gives "#ff0000".
    if (f.color.isValid())
        parts << f.color.name();
    if (f.protect)
        parts << "p";
    return parts.join(' ');
}

// Turning a Document into lines makes a failing QCOMPARE show which paragraph and run differ,
// where comparing documents would only report inequality.
QStringList describe(const Document& document)
{
    QStringList lines;
    for (const Paragraph& paragraph : document.paragraphs) {
        // Anything that is neither Centre nor Right prints as "L:", so a justified paragraph and a
        // left one describe alike.
        QString line = paragraph.alignment == Alignment::Centre ? "C:"
                     : paragraph.alignment == Alignment::Right  ? "R:"
                                                                : "L:";
        // Runs are joined with nothing but their braces, so braces in a run's text look like
        // format braces; the plain-text row's "second {line}{}" relies on reading it that way.
        for (const Run& run : paragraph.runs)
            line += run.text + '{' + describeFormat(run.format) + '}';
        lines << line;
    }
    return lines;
}

// Only font and size are set; every other field keeps CharFormat's default, so fontOf("宋体", 21)
// describes as "宋体 21".
CharFormat fontOf(const QString& name, int halfPoints)
{
    CharFormat format;
    format.font = name;
    format.halfPoints = halfPoints;
    return format;
}

// A prologue as another writer would put it: code page 936, font 0 in fcharset134 with its name in
// code-page bytes, Arial as font 1, and a colour table whose empty first entry makes \cf0
// automatic. The CRLFs between groups must not reach the text.
const QString kHeader = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n");

} // namespace

class TestRtf : public QObject {
    Q_OBJECT

private slots:
    void readsWhatOtherWritersWrite_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("expected");

        // The closing \par before "}" starts a last paragraph with no runs, hence the second "L:"
        // line.
        QTest::newRow("GBK characters in a fcharset134 font")
            << kHeader + "\\pard\\lang2052\\f0\\fs21 \\'d6\\'d0\\'ce\\'c4\\'c4\\'a3\\'b0\\'e5\\par\r\n}"
            << QStringList{"L:中文模板{宋体 21}", "L:"};
        // Font 0 has no \fcharset, so its bytes follow \ansicpg936; font 1 is \fcharset0, so its
        // \'e9 reads as Windows-1252 and gives é.
        QTest::newRow("GBK from the document's code page, a Western font's bytes in 1252")
            << "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil Fixed;}{\\f1\\fnil\\fcharset0 Arial;}}"
               "\\f0 \\'d6\\'d0\\f1 caf\\'e9}"
            << QStringList{"L:中{Fixed}café{Arial}"};
        QTest::newRow("\\u with fallbacks of one and two bytes, negative values")
            << kHeader + "\\f0\\u20013?\\uc2\\u25991\\'ce\\'c4 \\uc1\\u-3913?x}"
            << QStringList{QString("L:中文 ") + QChar(0xF0B7) + "x{宋体}"};
        QTest::newRow("fallback skipping stops at a group's end")
            << kHeader + "\\f0{\\uc3\\u20013?}ab}" << QStringList{"L:中ab{宋体}"};
        QTest::newRow("nested groups keep their own formatting")
            << kHeader + "\\f1 {\\b bold {\\i both} again}plain}"
            << QStringList{"L:bold {Arial b}both{Arial b i} again{Arial b}plain{Arial}"};
        // \cf0 and \cf9, beyond the two-colour table, both read as automatic, so "auto" and "none"
        // merge into one run.
        QTest::newRow("colours, automatic colour and an index out of the table")
            << kHeader + "\\f1\\cf1 red\\cf2 blue\\cf0 auto\\cf9 none}"
            << QStringList{"L:red{Arial #ff0000}blue{Arial #0000ff}autonone{Arial}"};
        QTest::newRow("alignment per paragraph, \\pard resets it")
            << kHeader + "\\f1\\pard\\qc Title\\par\\pard\\qr Right\\par\\pard\\qj Justified\\par Left}"
            << QStringList{"C:Title{Arial}", "R:Right{Arial}", "L:Justified{Arial}", "L:Left{Arial}"};
        QTest::newRow("protected text") << kHeader + "\\f1\\protect locked\\protect0  free}"
                                        << QStringList{"L:locked{Arial p} free{Arial}"};
        // \plain returns the font to \deff0 and the size to 24 but leaves the paragraph's \qc in
        // place.
        QTest::newRow("underline on and off, \\plain resets characters only")
            << kHeader + "\\f1\\qc\\fs30\\ul\\b u\\ulnone n\\plain x}"
            << QStringList{"C:u{Arial 30 b u}n{Arial 30 b}x{宋体}"};
        QTest::newRow("unknown words and destinations are skipped")
            << kHeader
                   + "{\\stylesheet{\\s0 Normal;}}{\\info{\\title secret}}{\\*\\rsidtbl \\rsid1}"
                     "\\lang2052\\nosupersub\\f1 a{\\*\\unknown hidden {nested}}b{\\pict\\wmetafile8 0a0b}c}"
            << QStringList{"L:abc{Arial}"};
        // Only the space after "z" is text; the space after \f1 ends the control word and is
        // dropped.
        QTest::newRow("escapes, tab, line break, quotes, a space after a word")
            << kHeader + "\\f1 \\{x\\}\\\\\\tab y\\line z \\ldblquote q\\rdblquote\\~!}"
            << QStringList{QString("L:{x}\\\ty") + QChar(0x2028) + "z “q”" + QChar(0xA0) + "!{Arial}"};
        QTest::newRow("a field shows its result, not its instruction")
            << kHeader + "\\f1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} after}"
            << QStringList{"L:link after{Arial}"};
        QTest::newRow("font table entries without their own groups")
            << "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}"
               "\\f1\\'ba\\'da}"
            << QStringList{"L:黑{黑体}"};
        // Input that does not open with {\rtf is plain text: CRLF splits paragraphs, braces are
        // literal and no format is set.
        QTest::newRow("plain text is paragraphs")
            << "first line\r\nsecond {line}" << QStringList{"L:first line{}", "L:second {line}{}"};
    }

    void readsWhatOtherWritersWrite()
    {
        QFETCH(QString, markup);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(Read(markup)), expected);
    }

    void readsRawCodePageBytesFromAFile()
    {
        // Some writers put the code page's bytes in the file as they are.
        QByteArray bytes = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 ";
        // The raw code-page bytes of 文件 go in unescaped, followed by an escaped pair, and both
        // must decode alike.
        bytes += *vb::EncodeGbk(u"文件") + "\\'a3\\'a1}";
        QCOMPARE(describe(Read(bytes)), QStringList{"L:文件！{SimSun}"});
        // Held as text, characters above 0x7F stand for themselves.
        QCOMPARE(Read(QStringLiteral("{\\rtf1 é中}")).plainText(), QStringLiteral("é中"));
    }

    void writesGbkFallbacksForCodePageReaders()
    {
        Document document;
        document.paragraphs = {Paragraph{Alignment::Centre, {Run{QString::fromUtf8("中€😀A"), fontOf("宋体", 21)}}, {}}};
        const QString markup = Write(document);
        QVERIFY(markup.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134"
                                  "\\uc2\\u23435\\'cb\\'ce\\u20307\\'cc\\'e5;}}"));
        QVERIFY2(markup.contains("\\u20013\\'d6\\'d0\\uc1\\u8364\\'80\\u-10179?\\u-8704?A"), qPrintable(markup));
        for (const QChar c : markup)
            QVERIFY2(c.unicode() < 0x80, "the markup is ASCII");
        // A reader that knows only code pages skips \u and finds GBK.
        QString codePageOnly = markup;
        codePageOnly.remove(QRegularExpression("\\\\uc?-?\\d+ ?"));
        QCOMPARE(Read(codePageOnly).plainText(), QString::fromUtf8("中€??A"));
    }

    void roundTripKeepsEveryAttribute()
    {
        // Fields follow describeFormat's order: font, half-points, bold, italic, underline,
        // colour, protect.
        const CharFormat title{"黑体", 36, true, false, false, QColor(192, 0, 0), false};
        const CharFormat body{"Noto Sans CJK SC", 21, false, true, true, QColor(0, 0, 255), false};
        const CharFormat locked{"Noto Sans CJK SC", 21, false, false, false, QColor(), true};
        const CharFormat empty{QString(), 24, false, false, false, QColor(), false};
        Document document;
        // The third Paragraph member is a format of its own; the right-aligned paragraph has no
        // runs and must still keep it.
        document.paragraphs = {
            Paragraph{Alignment::Centre, {Run{"通知 {标题}", title}}, title},
            Paragraph{Alignment::Left,
                      {Run{" 正文\\\t" + QString(QChar(0x2028)) + "第二行", body}, Run{"盖章处", locked}},
                      locked},
            Paragraph{Alignment::Right, {}, body},
            Paragraph{Alignment::Left, {Run{"no font", empty}, Run{"99", body}}, empty},
        };
        QCOMPARE(Read(Write(document)), document);
        // Equality alone would pass or fail silently; the describe comparison prints which
        // attribute changed.
        QCOMPARE(describe(Read(Write(document))), describe(document));
    }

    // Every font name reads back as it was, also after a second pass: each entry of the font
    // table is a group of its own, whose fallback count ends with it.
    void fontTablesMixingScriptsReadBack_data() { AddMixedFontTables(); }
    void fontTablesMixingScriptsReadBack()
    {
        QFETCH(QStringList, fonts);
        Document document;
        document.paragraphs.clear();
        for (const QString& font : fonts)
            document.paragraphs.append(
                Paragraph{Alignment::Left, {Run{QStringLiteral("字 x"), fontOf(font, 21)}}, fontOf(font, 21)});
        const QString markup = Write(document);
        QCOMPARE(describe(Read(markup)), describe(document));
        // The written markup is ASCII, so converting it to Latin-1 loses nothing, and the byte
        // overload must give the same document.
        QCOMPARE(Read(markup.toLatin1()), document);
        // One Read and Write must give the markup back character for character, so repeated saves
        // do not drift.
        QCOMPARE(Write(Read(markup)), markup);
    }

    void writeAfterReadIsAFixedPoint_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("GBK template") << kHeader
                                             + "\\pard\\qc\\f0\\fs32\\b \\'b1\\'ea\\'cc\\'e2\\par\\pard\\b0\\fs21 "
                                               "\\protect \\'b1\\'a3\\'bb\\'a4\\protect0\\cf1 x\\par}";
        QTest::newRow("no font table") << "{\\rtf1 plain {\\b bold}\\par\\par}";
        // \f3 names no font in the table, and \fs7 is an unusually small size; both must settle
        // after the first write.
        QTest::newRow("font index missing") << "{\\rtf1{\\fonttbl{\\f0 A;}}\\f3 x\\f0 y\\fs7\\par}";
        QTest::newRow("plain text") << "a\r\n\r\nb";
        QTest::newRow("empty") << "";
    }

    void writeAfterReadIsAFixedPoint()
    {
        QFETCH(QString, markup);
        const QString once = Write(Read(markup));
        // The first write may normalise the input, but from then on markup must not change, and
        // normalising must not alter what the markup reads as.
        QCOMPARE(Write(Read(once)), once);
        QCOMPARE(Read(once), Read(markup));
    }

    void malformedInputNeverFails_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("text");
        QTest::newRow("only an opening") << "{\\rtf1"
                                         << "";
        QTest::newRow("unclosed groups") << "{\\rtf1 a{\\b b{{{{"
                                         << "ab";
        QTest::newRow("too many closings") << "{\\rtf1 a}}}}b"
                                           << "a";
        QTest::newRow("backslash at the end") << "{\\rtf1 a\\"
                                              << "a";
        QTest::newRow("cut hex") << "{\\rtf1 a\\'"
                                 << "a";
        QTest::newRow("bad hex") << "{\\rtf1 a\\'zzb}"
                                 << "ab";
        // A lone lead byte at the group's end has no trail byte and is dropped, not decoded.
        QTest::newRow("half a GBK character is dropped") << "{\\rtf1\\ansicpg936 a\\'d6}"
                                                         << "a";
        QTest::newRow("huge numbers") << "{\\rtf1\\fs99999999999999999999\\cf-7\\u99999999999 x\\uc-3\\u65 y}"
                                      << "Ay";
        // The skip count is bounded: sixteen letters, a to p, are skipped and q onward stays.
        QTest::newRow("huge skip count") << "{\\rtf1\\uc2147483647\\u20013 abcdefghijklmnopqrstuvwxyz}"
                                         << QString::fromUtf8("中qrstuvwxyz");
        // A \bin length past the end swallows the rest, while a negative one takes nothing and "b"
        // stays.
        QTest::newRow("binary length beyond the end") << "{\\rtf1 a\\bin999999999 }}}"
                                                      << "a";
        QTest::newRow("negative binary length") << "{\\rtf1 a\\bin-5 b}"
                                                << "ab";
        QTest::newRow("endless control word") << "{\\rtf1 \\" + QString(5000, 'x') + " a}"
                                              << "a";
        QTest::newRow("cut font table") << "{\\rtf1{\\fonttbl{\\f0 Arial"
                                        << "";
        QTest::newRow("nul and control characters") << QString("{\\rtf1 a") + QChar(0) + QChar(7) + "b}"
                                                    << "ab";
        QTest::newRow("lone surrogate") << "{\\rtf1 \\u-10179?x}" << QString(QChar(0xD83D)) + "x";
        // "x" at depth 200,000 is dropped while "y" at the outer level stays, and reading must
        // finish without crashing.
        QTest::newRow("deep nesting") << "{\\rtf1 " + QString(200000, '{') + "x" + QString(200000, '}') + "y}"
                                      << "y";
        QTest::newRow("not RTF after all") << "}{\\rtf1"
                                           << "}{\\rtf1";
    }

    void malformedInputNeverFails()
    {
        QFETCH(QString, markup);
        QFETCH(QString, text);
        const Document document = Read(markup);
        QCOMPARE(document.plainText(), text);
        const QString once = Write(document);
        QCOMPARE(Write(Read(once)), once);
        // The byte overload must split the same input into as many paragraphs as the text overload
        // does.
        QCOMPARE(Read(markup.toLatin1()).paragraphs.size(), document.paragraphs.size());
    }

    void randomInputNeverFails()
    {
        // Pieces of markup glued at random; a fixed seed makes a failure repeatable.
        const QStringList pieces{
            "{",         "}",          "\\",          "\\b",    "\\b0",     "\\i",   "\\ul",     "\\ulnone", "\\par",
            "\\pard",    "\\qc",       "\\qr",        "\\f0",   "\\f1",     "\\fs",  "\\fs21",   "\\cf1",    "\\cf",
            "\\protect", "\\'",        "\\'d6",       "\\'d0",  "\\u",      "\\u-3", "\\u20013", "\\uc2",    "\\uc",
            "{\\*",      "{\\fonttbl", "{\\colortbl", ";",      "\\red255", "\\bin", "\\bin3",   "\\plain",  "a",
            "中",        " ",          "\r\n",        "\\line", "\\tab",    "?",     "{\\rtf1"};
        // A fixed seed replays the same 3,000 documents on every run.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString markup = "{\\rtf1";
            // bounded(1, 60) excludes 60, so each document gets 1 to 59 pieces after "{\rtf1".
            const int length = random.bounded(1, 60);
            for (int i = 0; i < length; ++i)
                markup += pieces[random.bounded(int(pieces.size()))];
            const Document document = Read(markup);
            const QString once = Write(document);
            QVERIFY2(Write(Read(once)) == once, qPrintable(markup));
            QVERIFY2(Read(once) == document, qPrintable(markup));
            // The result is discarded; this only requires that reading the UTF-8 bytes of the same
            // input returns.
            Read(markup.toUtf8());
        }
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRtf)
#include "test_rtf.moc"
