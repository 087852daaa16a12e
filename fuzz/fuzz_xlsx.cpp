// Edits a damaged or hostile workbook with xlsx::writeSheet and checks that it fails cleanly or
// leaves a package whose structural parts are still there, whose entry names stay inside it, and
// whose XML parts it wrote are well-formed, whatever the parts it read; and that no formula of
// the seed's first sheet that names the written sheet keeps its result, whatever form its XML
// takes, as an XML reader reads it.
//
// Input: byte 0 chooses the sheet written and the mode. Mode "raw": the rest is the zip file's
// bytes. Mode "parts": a seed workbook made with libxlsxwriter has parts replaced, added or
// removed by records "\n@@ <part name>\n<content>" (a name starting with '-' removes the part).
// Mode "reader" (byte 0 & 0x80): the rest is a sheet's part, read by the reader of sheets'
// XML alone, whole and in pieces of 1 + (byte 0 & 0x3F) bytes: what it reads must not depend on
// the pieces, must be every byte of the part, must be what Qt's reader reads in a part of ASCII,
// and passing over the cells must find the formulas that reading them finds.

#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xml_scan.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

QTemporaryDir* g_dir = nullptr;
QMap<QString, QByteArray> g_seed;

// What the harness unpacks of a package, before and after the edit: far more than the seeds
// hold, and bounded, so that a package that unpacks without end costs the harness no more than
// it may cost the edit.
constexpr qsizetype kReadLimit = 64 << 20;

// The parts that read whole, or nothing when the package unpacks past the bound. A part that
// does not read (a damaged entry) is left out. Either is the harness's own "cannot tell", never
// a fault: nothing is compared or checked that was not read. Of entries whose names differ only
// in letter case the first is the part, as the edit takes it; the others are not read.
std::optional<QMap<QString, QByteArray>> readParts(const QString& path)
{
    QMap<QString, QByteArray> parts;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return parts;
    qsizetype total = 0;
    QSet<QByteArray> seen;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && total <= kReadLimit; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        const QByteArray key = QByteArray(st.name).toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f)
            continue;
        QByteArray content;
        char buffer[1 << 16];
        zip_int64_t got = -1;
        while (total <= kReadLimit && (got = zip_fread(f, buffer, sizeof buffer)) > 0) {
            content.append(buffer, static_cast<qsizetype>(got));
            total += got;
        }
        const bool read = total <= kReadLimit && got == 0;
        if (zip_fclose(f) == 0 && read)
            parts.insert(QString::fromUtf8(st.name), content);
    }
    zip_discard(z);
    if (total > kReadLimit)
        return std::nullopt;
    return parts;
}

// The part of that name, told as the edit tells it: its letters in either case.
QByteArray partNamed(const QMap<QString, QByteArray>& parts, const char* name)
{
    const QByteArray key = QByteArray(name).toLower();
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key().toUtf8().toLower() == key)
            return it.value();
    }
    return {};
}

bool hasPart(const QMap<QString, QByteArray>& parts, const char* name)
{
    const QByteArray key = QByteArray(name).toLower();
    return std::any_of(parts.keyBegin(), parts.keyEnd(), [&](const QString& k) { return k.toUtf8().toLower() == key; });
}

QStringList entryNames(const QString& path)
{
    QStringList names;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return names;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        names.append(QString::fromUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)));
    zip_discard(z);
    return names;
}

bool writeParts(const QString& path, const QMap<QString, QByteArray>& parts)
{
    QFile::remove(path);
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!z)
        return false;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        zip_source_t* src = zip_source_buffer(z, it.value().constData(), static_cast<zip_uint64_t>(it.value().size()), 0);
        if (zip_file_add(z, it.key().toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

void makeSeed(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    format_set_num_format(bold, "0.00_ ");
    lxw_worksheet* first = workbook_add_worksheet(wb, "Sheet1");
    worksheet_write_string(first, 0, 0, "name", bold);
    worksheet_write_formula(first, 1, 0, "=1+1", nullptr);
    // Formulas that read another sheet, whose results go when that sheet is written.
    worksheet_write_formula(first, 2, 0, "=Sheet2!D1&\"x\"", nullptr);
    worksheet_write_array_formula(first, 3, 0, 4, 0, "{=Sheet2!D1:D2}", nullptr);
    lxw_worksheet* second = workbook_add_worksheet(wb, "Sheet2");
    worksheet_write_string(second, 0, 3, "old", nullptr);
    worksheet_write_comment(second, 0, 3, "a note");
    lxw_worksheet* third = workbook_add_worksheet(wb, "数据");
    worksheet_hide(third);
    workbook_close(wb);
    g_seed = readParts(path).value_or(QMap<QString, QByteArray>());
    // A calculation chain as Excel keeps one.
    g_seed.insert(
        QStringLiteral("xl/calcChain.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"A2\" i=\"1\"/><c r=\"B1\"/><c r=\"A1\" i=\"2\"/></calcChain>");
    QByteArray& rels = g_seed[QStringLiteral("xl/_rels/workbook.xml.rels")];
    rels.replace(
        "</Relationships>",
        "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    QByteArray& types = g_seed[QStringLiteral("[Content_Types].xml")];
    types.replace(
        "</Types>",
        "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
}

void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    int n = 0;
    const auto save = [&](const QByteArray& bytes) {
        QFile f(QStringLiteral("%1/seed-%2").arg(folder).arg(n++, 3, 10, QChar(u'0')));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    for (char mode : {'\x01', '\x02', '\x03', '\x05'}) {
        for (auto it = g_seed.cbegin(); it != g_seed.cend(); ++it)
            save(QByteArray(1, mode) + "\n@@ " + it.key().toUtf8() + '\n' + it.value());
    }
    const QString zipPath = g_dir->filePath(QStringLiteral("seed-raw.xlsx"));
    writeParts(zipPath, g_seed);
    QFile f(zipPath);
    if (f.open(QIODevice::ReadOnly))
        save(QByteArray(1, '\x00') + f.readAll());
}

xlsx::Sheet sheetFor(unsigned char mode)
{
    static const char* names[] = {"Sheet1", "Sheet2", "数据", "新表", "SHEET1", "Sheet2"};
    xlsx::Sheet s(QString::fromUtf8(names[(mode >> 2) % 6]));
    s.setText(1, 1, QStringLiteral("标题"));
    s.setStyle(2, 1, xlsx::Style{.numberFormat = QStringLiteral("0.00_ ")});
    s.setText(2, 1, QStringLiteral("1.5"));
    s.setStyle({2, 1, 3, 2}, {.border = true});
    s.setRowStyle(1, {.horizontal = xlsx::HAlign::Center, .fontSize = 18});
    s.setColumnWidth(1, 12);
    s.merge({1, 1, 1, 2});
    return s;
}

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "invariant broken: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

// --- The reader of sheets' XML alone ------------------------------------------------------------

using xlsx::detail::XmlScanner;

// What the reader read of a part: its tokens' kinds and bytes, its elements with their
// attributes, the text of its character data and CDATA sections, and how it ended.
struct Reading {
    QByteArray bytes;
    QStringList elements; // "name a=v …", or "/name"
    QString text;
    QStringList formulas; // with passOver: the formulas found, each with its text
    int problem = 0;
    bool ended = false;
};

Reading readPart(const QByteArray& part, qsizetype piece, bool passOver)
{
    Reading r;
    XmlScanner in;
    int formulaDepth = 0;
    QString formula;
    QByteArray scratch;
    for (qsizetype at = 0;; at += piece) {
        if (at < part.size())
            in.feed(QByteArrayView(part).sliced(at, std::min(piece, part.size() - at)));
        else
            in.finish();
        for (;;) {
            const XmlScanner::Token token = in.next();
            if (token == XmlScanner::Token::More)
                break;
            if (token == XmlScanner::Token::End || token == XmlScanner::Token::Failed) {
                r.ended = token == XmlScanner::Token::End;
                r.problem = int(in.problem());
                return r;
            }
            r.bytes += in.token();
            if (token == XmlScanner::Token::StartTag || token == XmlScanner::Token::EmptyTag) {
                QString element = QString::fromUtf8(in.name());
                for (qsizetype i = 0; i < in.attributeCount(); ++i) {
                    const XmlScanner::Attribute a = in.attribute(i);
                    // Namespace declarations are not attributes to Qt's reader; xmlns4r is one.
                    if (a.name != "xmlns" && !a.name.startsWith("xmlns:"))
                        element += u' ' + QString::fromUtf8(a.name) + u'='
                                 + QString::fromUtf8(XmlScanner::value(a.raw, scratch));
                }
                r.elements.append(element);
                if (token == XmlScanner::Token::EmptyTag)
                    r.elements.append(u'/' + QString::fromUtf8(in.name()));
                if (in.own() && in.localName() == "sheetData" && in.depth() == 2 && token == XmlScanner::Token::StartTag
                    && passOver)
                    in.passOver("f");
                if (formulaDepth == 0 && in.own() && in.localName() == "f"
                    && !r.elements.filter(QStringLiteral("sheetData")).isEmpty()) {
                    formula.clear();
                    if (token == XmlScanner::Token::StartTag)
                        formulaDepth = in.depth();
                    else
                        r.formulas.append(formula);
                }
            } else if (token == XmlScanner::Token::EndTag) {
                r.elements.append(u'/' + QString::fromUtf8(in.name()));
                if (in.depth() == formulaDepth) {
                    formulaDepth = 0;
                    r.formulas.append(formula);
                }
            } else if ((token == XmlScanner::Token::Text || token == XmlScanner::Token::CData) && in.depth() > 0) {
                in.appendText(r.text);
                if (formulaDepth > 0)
                    in.appendText(formula);
            }
            in.release(in.tokenEnd());
        }
        if (at >= part.size())
            break;
    }
    return r;
}

void checkReader(const QByteArray& part, qsizetype piece)
{
    const Reading whole = readPart(part, std::max<qsizetype>(part.size(), 1), false);
    const Reading pieces = readPart(part, piece, false);
    if (whole.problem != pieces.problem || whole.ended != pieces.ended)
        fail("the reader's verdict depends on the pieces", QString::number(piece));
    if (!whole.ended)
        return;
    if (pieces.elements != whole.elements || pieces.text != whole.text || pieces.bytes != whole.bytes)
        fail("what the reader read depends on the pieces", QString::number(piece));
    const bool utf16 = part.startsWith("\xFF\xFE") || part.startsWith("\xFE\xFF");
    if (!utf16 && whole.bytes != part.mid(part.startsWith("\xEF\xBB\xBF") ? 3 : 0))
        fail("the reader's tokens are not the part", QString());
    // Passing over the cells finds what reading them finds.
    const Reading passed = readPart(part, piece, true);
    if (passed.ended) {
        const Reading read = readPart(part, piece, false);
        if (passed.formulas != read.formulas)
            fail("passing over the cells finds other formulas",
                 passed.formulas.join(u'|') + QStringLiteral(" / ") + read.formulas.join(u'|'));
    }
    // In ASCII, where names are told alike, what Qt's reader reads.
    if (!std::all_of(part.begin(), part.end(), [](char c) { return uchar(c) < 0x80; }))
        return;
    QXmlStreamReader qt(part);
    QStringList elements;
    QString text;
    int depth = 0;
    while (!qt.atEnd()) {
        qt.readNext();
        depth += qt.isStartElement() ? 1 : qt.isEndElement() ? -1 : 0;
        if (qt.isStartElement()) {
            QString element = qt.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : qt.attributes())
                element += u' ' + a.qualifiedName().toString() + u'=' + a.value().toString();
            elements.append(element);
        } else if (qt.isEndElement()) {
            elements.append(u'/' + qt.qualifiedName().toString());
        } else if (qt.isCharacters() && depth > 0) {
            text += qt.text();
        }
    }
    if (qt.hasError())
        fail("the reader read what Qt's refuses", qt.errorString());
    if (elements != whole.elements)
        fail("the reader read other elements than Qt's",
             elements.join(u'|') + QStringLiteral(" / ") + whole.elements.join(u'|'));
    if (text != whole.text)
        fail("the reader read other text than Qt's", text + QStringLiteral(" / ") + whole.text);
}

// Whether a formula's text names `sheet` as a formula names a sheet (not in a text, another
// workbook's reference, an error value or quotes, which are left out).
bool namesSheet(const QString& formula, const QString& sheet)
{
    if (formula.contains(u'"') || formula.contains(u'[') || formula.contains(u'#') || formula.contains(u'\''))
        return false;
    const QString needle = sheet + u'!';
    for (qsizetype at = formula.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = formula.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
        const QChar before = at > 0 ? formula[at - 1] : QChar(u' ');
        if (!before.isLetterOrNumber() && before != u'_' && before != u'.' && before != u'\\' && before != u'?'
            && before != u'$' && before != u'!' && before.unicode() < 0x80)
            return true;
    }
    return false;
}

// A cell's row and column from its name ("B12"); nullopt for anything else.
std::optional<std::pair<int, int>> placeOf(QStringView name)
{
    static const QRegularExpression cell(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    const auto m = cell.match(name.toString());
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (const QChar c : m.capturedView(1))
        column = column * 26 + (c.unicode() - u'A' + 1);
    return std::pair{m.capturedView(2).toInt(), column};
}

// No formula of the sheet `xml` that names `written` keeps a result, nor does any other cell of
// such an array formula's area: read by Qt's reader, the cells of the root's sheetData, in the
// root's namespace, wherever they stand in it (in a row, or in alternatives of markup
// compatibility within one), each with its formula and value among its children.
void checkNoStaleResult(const QByteArray& xml, const QString& written)
{
    QXmlStreamReader in(xml);
    QString ns;
    QStringList path; // local names from the root
    QString formula;
    QString cell;
    QString ref;
    bool hasFormula = false;
    bool hasValue = false;
    bool dataTable = false;
    qsizetype cellDepth = 0; // of the cell being read, 0 between cells
    struct Area {
        std::pair<int, int> first, last;
    };
    std::vector<Area> areas;
    std::vector<std::pair<std::pair<int, int>, QString>> valued; // cells holding a result
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            if (path.isEmpty())
                ns = in.namespaceUri().toString();
            path.append(in.namespaceUri() == ns ? in.name().toString() : QStringLiteral("?"));
            const bool child = cellDepth > 0 && path.size() == cellDepth + 1;
            if (cellDepth == 0 && path.size() > 2 && path[1] == u"sheetData" && path.last() == u"c") {
                cellDepth = path.size();
                hasFormula = hasValue = dataTable = false;
                formula.clear();
                cell = in.attributes().value(QLatin1String("r")).toString();
            } else if (child && path.last() == u"f") {
                hasFormula = true;
                dataTable = in.attributes().value(QLatin1String("t")) == u"dataTable";
                ref = in.attributes().value(QLatin1String("t")) == u"array"
                        ? in.attributes().value(QLatin1String("ref")).toString()
                        : QString();
                formula = in.readElementText(QXmlStreamReader::IncludeChildElements);
                path.removeLast();
            } else if (child && (path.last() == u"v" || path.last() == u"is")) {
                hasValue = true;
            }
        } else if (in.isEndElement()) {
            if (path.size() == cellDepth) {
                cellDepth = 0;
                const bool names = hasFormula && !dataTable && namesSheet(formula, written);
                if (names && hasValue)
                    fail("a formula naming the written sheet kept its result", formula);
                const QStringList corners = ref.split(u':');
                const auto first = placeOf(corners.value(0));
                const auto last = placeOf(corners.value(corners.size() - 1));
                if (names && first && last)
                    areas.push_back({*first, *last});
                if (const auto place = placeOf(cell); place && hasValue && !hasFormula)
                    valued.emplace_back(*place, cell);
            }
            path.removeLast();
        }
    }
    for (const auto& [place, name] : valued) {
        for (const Area& a : areas) {
            if (place.first >= a.first.first && place.first <= a.last.first && place.second >= a.first.second
                && place.second <= a.last.second)
                fail("a cell of an array formula naming the written sheet kept its result", name);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char name[] = "fuzz_xlsx";
    static char* qtArgv[] = {name, nullptr};
    new QCoreApplication(qtArgc, qtArgv);
    (void)argc;
    (void)argv;
    g_dir = new QTemporaryDir();
    makeSeed(g_dir->filePath(QStringLiteral("seed.xlsx")));
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        writeSeeds(QString::fromLocal8Bit(folder));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned char mode = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (mode & 0x80) {
        checkReader(rest, 1 + (mode & 0x3F));
        return 0;
    }
    const QString path = g_dir->filePath(QStringLiteral("book.xlsx"));
    QFile::remove(path);
    if ((mode & 3) == 0) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(rest);
    } else {
        QMap<QString, QByteArray> parts = g_seed;
        for (const QByteArray& record : rest.split('@')) {
            // records are "\n@@ name\ncontent": split on '@' leaves "" between the two '@'
            if (!record.startsWith(' '))
                continue;
            const qsizetype newline = record.indexOf('\n');
            const QString name = QString::fromUtf8(record.mid(1, newline < 0 ? -1 : newline - 1));
            if (name.startsWith(u'-'))
                parts.remove(name.mid(1));
            else if (!name.isEmpty())
                parts.insert(name, newline < 0 ? QByteArray() : record.mid(newline + 1));
        }
        if (!writeParts(path, parts))
            return 0;
    }

    const QStringList before = entryNames(path);
    const std::optional<QMap<QString, QByteArray>> partsBefore = readParts(path);
    const xlsx::WriteResult result = xlsx::writeSheet(path, sheetFor(mode));
    if (!result.ok) {
        if (result.error.isEmpty())
            fail("failure without a description", QString());
        return 0;
    }
    const QStringList names = entryNames(path);
    for (const QString& name : names) {
        if (before.contains(name))
            continue;
        if (name.isEmpty() || name.startsWith(u'/') || name.contains(QLatin1String("..")) || name.contains(u'\\')
            || name.contains(QChar(0)))
            fail("entry name outside the package", name);
    }
    // A part is taken as written where its bytes differ from the part of that name before; a
    // package the harness could not unpack, before or after, tells nothing of its parts.
    const std::optional<QMap<QString, QByteArray>> partsAfter = readParts(path);
    const QMap<QString, QByteArray> compared = partsBefore && partsAfter ? *partsAfter : QMap<QString, QByteArray>();
    for (auto it = compared.cbegin(); it != compared.cend(); ++it) {
        if (partsBefore->value(it.key()) == it.value()
            || !(it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".rels"))))
            continue;
        QXmlStreamReader xml(it.value());
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            fail("written part not well-formed", it.key() + QStringLiteral(": ") + xml.errorString());
    }
    // Where the seed's first sheet is still the worksheet Sheet1 and another is written, and the
    // harness read that sheet whole after the edit.
    const QString written = sheetFor(mode).name();
    const char* firstSheet = "xl/worksheets/sheet1.xml";
    if ((mode & 3) != 0 && written.compare(QLatin1String("Sheet1"), Qt::CaseInsensitive) != 0 && partsBefore
        && partsAfter && hasPart(*partsAfter, firstSheet)) {
        bool seedLinks = true;
        for (const char* part : {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml"})
            seedLinks = seedLinks && partNamed(*partsBefore, part) == g_seed.value(QLatin1String(part));
        if (seedLinks)
            checkNoStaleResult(partNamed(*partsAfter, firstSheet), written);
    }
    for (const char* kept : {"[Content_Types].xml", "_rels/.rels"}) {
        if (before.contains(QLatin1String(kept)) && !names.contains(QLatin1String(kept), Qt::CaseInsensitive))
            fail("structural part removed", QLatin1String(kept));
    }
    return 0;
}
