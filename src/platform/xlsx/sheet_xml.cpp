/*
 * Builds two kinds of XML for the workbook: an edited styles part and a sheet's cell data.
 * StylesEdit::load reads the old styles once and records canonical keys of its fonts, borders and
 * cell formats. xfFor, which must come after load, maps each export style to a cell-format index:
 * it reuses an equal entry or queues a new one. result then streams the old part through editXml,
 * adding the queued entries, any required list that is missing and the new counts. On the sheet
 * side, readSheetHead keeps a few settings from an old part's head, and appendSheetData and
 * writeWorksheetXml write rows through a PieceWriter, which writes a piece at a time and keeps the
 * first write failure.
 */
#include "platform/xlsx/sheet_xml.h"

#include "platform/vb/write_to_end.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/xml_edit.h"
#include "platform/xlsx/xml_read.h"

#include <QFileDevice>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace xlsx::detail {

namespace {

// The lists of a styles part in the order the file format requires.
constexpr std::array<QStringView, 11> kSections = {u"numFmts",      u"fonts",   u"fills",      u"borders",
                                                   u"cellStyleXfs", u"cellXfs", u"cellStyles", u"dxfs",
                                                   u"tableStyles",  u"colors",  u"extLst"};

// Gives the list's place in kSections, for example 5 for "cellXfs", or -1 for a name the table
// lacks; result() uses the place to know which missing lists must come before a given one.
int sectionOrder(QStringView name)
{
    for (size_t i = 0; i < kSections.size(); ++i) {
        if (kSections[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Lists every cell format needs; when a workbook lacks one it is created with its first entry.
bool isRequired(QStringView section)
{
    // numFmts is not listed: result() adds that list only once xfFor has made a new number format.
    return section == u"fonts" || section == u"fills" || section == u"borders" || section == u"cellStyleXfs"
        || section == u"cellXfs";
}

// Gives the attribute value the styles part uses; CenterAcrossSelection is written as
// centerContinuous, and a value outside the enum falls back to general.
const char* horizontalName(HAlign a)
{
    switch (a) {
    case HAlign::General: return "general";
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
    case HAlign::Fill: return "fill";
    case HAlign::Justify: return "justify";
    case HAlign::CenterAcrossSelection: return "centerContinuous";
    case HAlign::Distributed: return "distributed";
    }
    return "general";
}

// The same for vertical alignment, falling back to bottom.
const char* verticalName(VAlign a)
{
    switch (a) {
    case VAlign::Top: return "top";
    case VAlign::Center: return "center";
    case VAlign::Bottom: return "bottom";
    case VAlign::Justify: return "justify";
    case VAlign::Distributed: return "distributed";
    }
    return "bottom";
}

// Gives up to 15 significant digits, so 11 becomes "11" and 10.5 becomes "10.5"; writeFont uses it
// both for the XML and for the key, so the two texts agree.
QString points(double size) { return QString::number(size, 'g', 15); }

// The fallback stands both for an absent attribute and for one that does not read as an int; for
// example, an xf without fontId gives 0 in load.
int intAttribute(const XmlReader& in, QByteArrayView name, int fallback)
{
    bool ok = false;
    const int value = in.attribute(name).toInt(&ok);
    return ok ? value : fallback;
}

// std::to_chars with no format writes the shortest text that reads back to the same double, for
// example "0.1", or "1e+20" where that is shorter than the digits; 32 bytes hold any such text.
void appendNumber(QByteArray& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// These are the characters that appendTextCell checks at either end of a text before it marks the
// text as xml:space="preserve".
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// A canonical text of an element and what it holds: names without prefixes, attributes sorted,
// so that equal entries compare equal however they were written. An element's key is "<", its
// name and its attributes; its end adds "/".
void appendKey(QString& key, QStringView name, QStringList& attributes)
{
    key += u'<';
    key += localName(name);
    // Sorting makes the order in which attributes were written irrelevant. The list is cleared
    // because EntryKey reuses it for its next element.
    attributes.sort();
    key += attributes.join(u' ');
    attributes.clear();
}

void appendKey(QString& key, const XmlReader& in)
{
    QStringList attributes;
    for (qsizetype i = 0; i < in.attributeCount(); ++i) {
        const QByteArrayView name = in.attributeName(i);
        // Namespace declarations are left out and attribute prefixes dropped, so an entry read
        // from a part with prefixes can match the key EntryKey builds.
        if (!name.startsWith("xmlns"))
            attributes.append(localName(utf8Text(name)).toString() + u'=' + in.attributeValue(i));
    }
    appendKey(key, utf8Text(in.qualifiedName()), attributes);
}

// The key of an entry as the styles' writer would write it, taken down as it is written.
class EntryKey {
public:
    // Takes the calls that writeFont, writeThinBorder and writeXf make on a QXmlStreamWriter and
    // builds a key from them instead of XML. An element's key is finished only when the next
    // element starts, when an end is written or when the key is taken, because its attributes
    // arrive after the start call.
    void writeStartElement(const QString& name) { open(name, false); }
    void writeEmptyElement(const QString& name) { open(name, true); }
    void writeAttribute(const QString& name, const QString& value)
    {
        if (!name.startsWith(u"xmlns"))
            m_attributes.append(localName(name).toString() + u'=' + value);
    }
    void writeEndElement()
    {
        settle();
        m_key += u'/';
    }
    QString take()
    {
        settle();
        return m_key;
    }

private:
    void open(const QString& name, bool empty)
    {
        settle();
        m_name = name;
        m_open = true;
        m_empty = empty;
    }
    // Finishes the pending element once; std::exchange clears m_open, so a second call adds
    // nothing. Example: start "font", an empty "sz" with val=11, then an end gives "<font", then
    // "<szval=11/", then "/", so the key is "<font<szval=11//".
    void settle()
    {
        if (!std::exchange(m_open, false))
            return;
        appendKey(m_key, m_name, m_attributes);
        if (m_empty)
            m_key += u'/';
    }

    QString m_key;
    QString m_name;
    QStringList m_attributes;
    bool m_open = false;
    bool m_empty = false;
};

// Runs one writer template against an EntryKey; the key it returns is compared with the keys load
// built from the part's own entries.
template <typename Write>
QString entryKey(Write write)
{
    EntryKey key;
    write(key);
    return key.take();
}

} // namespace

// --- Styles ---------------------------------------------------------------------------------

QByteArray StylesEdit::emptyPart(const QString& mainNamespace)
{
    // Holds only the root, in the given namespace, with no lists; on load, the defaults for absent
    // lists then apply, and result() writes every required list at the root's end.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"")
         + mainNamespace.toUtf8() + QByteArrayLiteral("\"/>");
}

QString StylesEdit::load(const QByteArray& xml)
{
    // result() rewrites this text, so it is kept whole.
    m_source = xml;
    m_problem = XmlScanner::Problem::None;
    XmlReader in(xml);
    // Holds the child elements of each font, so the base font can later be copied into new fonts.
    std::vector<std::vector<Child>> fonts;
    int numberFormatCount = 0;
    int depth = 0;
    QString section;
    QString key; // of the entry being read
    // Only fonts, borders and cell formats are matched against new entries, so only those lists
    // build keys.
    const auto keyed = [&section] { return section == u"fonts" || section == u"borders" || section == u"cellXfs"; };
    while (in.next()) {
        if (in.isEnd()) {
            if (depth >= 3 && keyed())
                key += u'/';
            // At depth 3 an end tag closes an entry, and its key is stored with the entry's index;
            // when two entries are equal the first one wins. A font's index is fonts.size() - 1
            // because the font was pushed at its start tag: the second font gets 1.
            if (depth == 3 && section == u"fonts" && !m_fontKeys.contains(key))
                m_fontKeys.insert(key, static_cast<int>(fonts.size()) - 1);
            else if (depth == 3 && section == u"borders" && !m_borderKeys.contains(key))
                m_borderKeys.insert(key, m_borderCount - 1);
            else if (depth == 3 && section == u"cellXfs" && !m_xfKeys.contains(key))
                m_xfKeys.insert(key, m_xfCount - 1);
            --depth;
            continue;
        }
        if (!in.isStart())
            continue;
        ++depth;
        const QString name = in.name();
        // Each entry starts its key afresh; deeper elements keep adding to it.
        if (depth == 3)
            key.clear();
        if (depth >= 3 && keyed())
            appendKey(key, in);
        if (depth == 1) {
            if (name != u"styleSheet")
                return QStringLiteral("工作簿的样式部分格式不正确。");
            // The root's prefix is kept and put before every element name written later, so the
            // additions use the part's own prefix.
            m_prefix = utf8Text(in.prefix());
        } else if (depth == 2) {
            section = name;
            // Lists the sections in the order met; result() uses it to tell which lists are
            // absent.
            m_present.push_back(section);
        } else if (depth == 3) {
            if (section == u"numFmts" && name == u"numFmt") {
                // Numbers of the file's own formats are unsigned; one beyond the range of int
                // cannot be followed by a new one and is not the one ours would take.
                const int id = intAttribute(in, "numFmtId", -1);
                if (id == INT_MAX)
                    return QStringLiteral("工作簿的样式部分格式不正确：数字格式编号过大。");
                const QString code = in.attribute("formatCode");
                // The first id for a format code wins. m_lastNumberFormat follows the highest id,
                // so with ids 164 and 170 in the part, the next new format gets 171.
                if (!m_numberFormats.contains(code))
                    m_numberFormats.insert(code, id);
                m_lastNumberFormat = std::max(m_lastNumberFormat, id);
                ++numberFormatCount;
            } else if (section == u"fonts" && name == u"font") {
                fonts.emplace_back();
            } else if (section == u"borders" && name == u"border") {
                ++m_borderCount;
            } else if (section == u"cellXfs" && name == u"xf") {
                // The first cell format gives the base font and border. Entries for styles without
                // a size or border use them, and writeXf sets applyFont or applyBorder only where
                // an entry differs from them.
                if (m_xfCount == 0) {
                    m_baseFontId = intAttribute(in, "fontId", 0);
                    m_baseBorderId = intAttribute(in, "borderId", 0);
                }
                ++m_xfCount;
            }
        } else if (depth == 4 && section == u"fonts" && !fonts.empty()) {
            QXmlStreamAttributes attributes;
            for (qsizetype i = 0; i < in.attributeCount(); ++i)
                attributes.append(utf8Text(in.attributeName(i)), in.attributeValue(i));
            fonts.back().push_back({utf8Text(in.qualifiedName()), attributes});
        }
    }
    if (in.failed()) {
        m_problem = in.problem();
        return QStringLiteral("工作簿的样式部分不是格式正确的 XML。");
    }
    m_numberFormatCount = numberFormatCount;
    m_fontCount = static_cast<int>(fonts.size());

    const auto present = [this](QStringView s) {
        return std::find(m_present.begin(), m_present.end(), s) != m_present.end();
    };
    // With no font, border or cell format read, the count is taken as the single default entry
    // that writeMissingSection creates, and that entry is the base at index 0.
    if (!present(u"fonts") || fonts.empty()) {
        m_fontCount = 1;
        m_baseFontId = 0;
    }
    if (!present(u"borders") || m_borderCount == 0) {
        m_borderCount = 1;
        m_baseBorderId = 0;
    }
    if (!present(u"cellXfs") || m_xfCount == 0)
        m_xfCount = 1;

    // A fontId beyond the list falls back to the first font. A part with no font at all gets an
    // 11-point Calibri of family 2, written with the root's prefix.
    if (m_baseFontId >= 0 && m_baseFontId < static_cast<int>(fonts.size())) {
        m_baseFont = fonts[static_cast<size_t>(m_baseFontId)];
    } else if (!fonts.empty()) {
        m_baseFontId = 0;
        m_baseFont = fonts.front();
    } else {
        QXmlStreamAttributes size, name, family;
        size.append(QStringLiteral("val"), QStringLiteral("11"));
        name.append(QStringLiteral("val"), QStringLiteral("Calibri"));
        family.append(QStringLiteral("val"), QStringLiteral("2"));
        m_baseFont = {{m_prefix + QStringLiteral("sz"), size},
                      {m_prefix + QStringLiteral("name"), name},
                      {m_prefix + QStringLiteral("family"), family}};
    }
    return {};
}

int StylesEdit::xfFor(const Style& style)
{
    int numberFormat = 0;
    const QString code = style.numberFormat.value_or(QString());
    // "@" takes the built-in text format 49, while empty and "General" (in any case) stay at 0.
    // Any other code reuses the id the part or an earlier call gave it, or takes the next id above
    // the highest one.
    if (code == u"@") {
        numberFormat = 49;
    } else if (!code.isEmpty() && code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0) {
        const auto it = m_numberFormats.constFind(code);
        if (it != m_numberFormats.cend()) {
            numberFormat = *it;
        } else {
            numberFormat = ++m_lastNumberFormat;
            m_numberFormats.insert(code, numberFormat);
            m_newNumberFormats.emplace_back(numberFormat, code);
        }
    }

    // Only a size makes a font of its own. Its key, the base font with that size, is looked up
    // among the old fonts and the ones made earlier. A new font is numbered after both: with 3 old
    // fonts and 1 new one, it gets index 4.
    int font = m_baseFontId;
    if (style.fontSize) {
        const double size = *style.fontSize;
        const QString key = entryKey([&](EntryKey& out) { writeFont(out, size); });
        const auto it = m_fontKeys.constFind(key);
        if (it != m_fontKeys.cend()) {
            font = *it;
        } else {
            font = m_fontCount + static_cast<int>(m_newFonts.size());
            m_newFonts.push_back(size);
            m_fontKeys.insert(key, font);
        }
    }

    int border = m_baseBorderId;
    if (style.border.value_or(false)) {
        // The thin border is looked up once and kept in m_thinBorder. If the part has none, it
        // takes the index after the old borders, and m_newBorder tells writeAdditions and
        // countAfter to add it.
        if (m_thinBorder < 0) {
            const QString key = entryKey([&](EntryKey& out) { writeThinBorder(out); });
            m_thinBorder = m_borderKeys.value(key, -1);
            if (m_thinBorder < 0) {
                m_thinBorder = m_borderCount;
                m_newBorder = true;
            }
        }
        border = m_thinBorder;
    }

    // The entry is defined by the number format, font, border and alignment. An equal entry, old
    // or made earlier, is reused; otherwise the new one takes the next index after the old and new
    // entries.
    const NewXf xf{numberFormat, font, border, style.horizontal, style.vertical};
    const QString key = entryKey([&](EntryKey& out) { writeXf(out, xf); });
    const auto it = m_xfKeys.constFind(key);
    if (it != m_xfKeys.cend())
        return *it;
    const int index = m_xfCount + static_cast<int>(m_newXfs.size());
    m_newXfs.push_back(xf);
    m_xfKeys.insert(key, index);
    return index;
}

template <typename Out>
void StylesEdit::writeFont(Out& out, double size) const
{
    // Written through any object with QXmlStreamWriter's calls, so the same code makes both the
    // XML and the key. The base font's children are copied in order, the sz child gets the new
    // size, and an sz is appended when the base font has none.
    out.writeStartElement(m_prefix + QStringLiteral("font"));
    bool sized = false;
    for (const Child& child : m_baseFont) {
        out.writeEmptyElement(child.name);
        if (localName(child.name) == u"sz") {
            out.writeAttribute(QStringLiteral("val"), points(size));
            sized = true;
            continue;
        }
        for (const QXmlStreamAttribute& a : child.attributes)
            out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }
    if (!sized) {
        out.writeEmptyElement(m_prefix + QStringLiteral("sz"));
        out.writeAttribute(QStringLiteral("val"), points(size));
    }
    out.writeEndElement();
}

template <typename Out>
void StylesEdit::writeThinBorder(Out& out) const
{
    // Each of the four edges is thin with indexed color 64, followed by an empty diagonal. A
    // border in the part matches only if it reads exactly this way once prefixes are dropped and
    // attributes sorted.
    out.writeStartElement(m_prefix + QStringLiteral("border"));
    for (const char* edge : {"left", "right", "top", "bottom"}) {
        out.writeStartElement(m_prefix + QLatin1String(edge));
        out.writeAttribute(QStringLiteral("style"), QStringLiteral("thin"));
        out.writeEmptyElement(m_prefix + QStringLiteral("color"));
        out.writeAttribute(QStringLiteral("indexed"), QStringLiteral("64"));
        out.writeEndElement();
    }
    out.writeEmptyElement(m_prefix + QStringLiteral("diagonal"));
    out.writeEndElement();
}

template <typename Out>
void StylesEdit::writeXf(Out& out, const NewXf& xf) const
{
    // fillId and xfId are always 0. The apply flags appear only where a part differs from the
    // defaults or the base, and the alignment child only when either direction is set.
    out.writeStartElement(m_prefix + QStringLiteral("xf"));
    out.writeAttribute(QStringLiteral("numFmtId"), QString::number(xf.numberFormat));
    out.writeAttribute(QStringLiteral("fontId"), QString::number(xf.font));
    out.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
    out.writeAttribute(QStringLiteral("borderId"), QString::number(xf.border));
    out.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    if (xf.numberFormat != 0)
        out.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    if (xf.font != m_baseFontId)
        out.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
    if (xf.border != m_baseBorderId)
        out.writeAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
    if (xf.horizontal || xf.vertical) {
        out.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
        out.writeEmptyElement(m_prefix + QStringLiteral("alignment"));
        if (xf.horizontal)
            out.writeAttribute(QStringLiteral("horizontal"), QLatin1String(horizontalName(*xf.horizontal)));
        if (xf.vertical)
            out.writeAttribute(QStringLiteral("vertical"), QLatin1String(verticalName(*xf.vertical)));
    }
    out.writeEndElement();
}

// Appends the queued entries at the end of their list, after the entries already there, which is
// where the indexes from xfFor expect them.
void StylesEdit::writeAdditions(QXmlStreamWriter& out, const QString& section) const
{
    if (section == u"numFmts") {
        for (const auto& [id, code] : m_newNumberFormats) {
            out.writeEmptyElement(m_prefix + QStringLiteral("numFmt"));
            out.writeAttribute(QStringLiteral("numFmtId"), QString::number(id));
            out.writeAttribute(QStringLiteral("formatCode"), code);
        }
    } else if (section == u"fonts") {
        for (const double size : m_newFonts)
            writeFont(out, size);
    } else if (section == u"borders") {
        if (m_newBorder)
            writeThinBorder(out);
    } else if (section == u"cellXfs") {
        for (const NewXf& xf : m_newXfs)
            writeXf(out, xf);
    }
}

// Gives the count after the additions, for example 2 fonts and 1 new font give 3; -1 marks a list
// whose count is left as written.
int StylesEdit::countAfter(const QString& section) const
{
    if (section == u"numFmts")
        return m_numberFormatCount + static_cast<int>(m_newNumberFormats.size());
    if (section == u"fonts")
        return m_fontCount + static_cast<int>(m_newFonts.size());
    if (section == u"borders")
        return m_borderCount + (m_newBorder ? 1 : 0);
    if (section == u"cellXfs")
        return m_xfCount + static_cast<int>(m_newXfs.size());
    return -1;
}

void StylesEdit::writeMissingSection(QXmlStreamWriter& out, QStringView section) const
{
    const QString p = m_prefix;
    const QString name = section.toString();
    // fills and cellStyleXfs get fixed defaults, the two fills none and gray125 and one zero cell
    // style; xfFor never adds to them.
    if (section == u"fills") {
        out.writeStartElement(p + name);
        out.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (const char* pattern : {"none", "gray125"}) {
            out.writeStartElement(p + QStringLiteral("fill"));
            out.writeEmptyElement(p + QStringLiteral("patternFill"));
            out.writeAttribute(QStringLiteral("patternType"), QLatin1String(pattern));
            out.writeEndElement();
        }
        out.writeEndElement();
        return;
    }
    if (section == u"cellStyleXfs") {
        out.writeStartElement(p + name);
        out.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        out.writeEmptyElement(p + QStringLiteral("xf"));
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
            out.writeAttribute(QLatin1String(a), QStringLiteral("0"));
        out.writeEndElement();
        return;
    }
    out.writeStartElement(p + name);
    out.writeAttribute(QStringLiteral("count"), QString::number(countAfter(name)));
    // The first entry, which the numbers counted above include.
    if (section == u"fonts") {
        out.writeStartElement(p + QStringLiteral("font"));
        for (const Child& child : m_baseFont) {
            out.writeEmptyElement(child.name);
            for (const QXmlStreamAttribute& a : child.attributes)
                out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        }
        out.writeEndElement();
    } else if (section == u"borders") {
        out.writeStartElement(p + QStringLiteral("border"));
        for (const char* edge : {"left", "right", "top", "bottom", "diagonal"})
            out.writeEmptyElement(p + QLatin1String(edge));
        out.writeEndElement();
    } else if (section == u"cellXfs") {
        out.writeEmptyElement(p + QStringLiteral("xf"));
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            out.writeAttribute(QLatin1String(a), QStringLiteral("0"));
    }
    // New entries follow the default first entry, which is why the counts start at 1. numFmts gets
    // no first entry, so its count is the new formats only.
    writeAdditions(out, name);
    out.writeEndElement();
}

std::optional<QByteArray> StylesEdit::result() const
{
    // Marks the lists the part has. writeMissing then adds, in file order, each required list the
    // part lacks, and numFmts once new formats exist, before the first present list that comes
    // after it in that order.
    std::vector<bool> written(kSections.size(), false);
    for (const QString& s : m_present) {
        if (const int order = sectionOrder(s); order >= 0)
            written[static_cast<size_t>(order)] = true;
    }
    const auto writeMissing = [&](QXmlStreamWriter& out, int before) {
        for (int i = 0; i < before && i < static_cast<int>(kSections.size()); ++i) {
            const QStringView section = kSections[static_cast<size_t>(i)];
            const bool needed = isRequired(section) || (section == u"numFmts" && !m_newNumberFormats.empty());
            if (written[static_cast<size_t>(i)] || !needed)
                continue;
            writeMissingSection(out, section);
            written[static_cast<size_t>(i)] = true;
        }
    };

    PartEdit edit;
    // For a part holding only fonts and cellXfs, the cellXfs start tag first gets fills, borders
    // and cellStyleXfs written before it, since they all come earlier than it in kSections.
    edit.start = [&](XmlReader& in, XmlOutput& out, int depth) {
        if (depth != 2)
            return TagEdit::Copied;
        const QString section = in.name();
        const int order = sectionOrder(section);
        if (order >= 0)
            writeMissing(out.writer(), order);
        const int count = countAfter(section);
        if (count < 0)
            return TagEdit::Copied;
        // The list's start tag is written here with the new count, and TagEdit::Written reports
        // that it was.
        out.append(tagWith(in.token(), "count", QString::number(count)));
        return TagEdit::Written;
    };
    edit.beforeEnd = [&](XmlReader& in, XmlOutput& out, int depth) {
        if (depth == 2)
            writeAdditions(out.writer(), in.name());
        else if (depth == 1)
            writeMissing(out.writer(), INT_MAX);
    };
    return editXml(m_source, edit);
}

// --- Worksheet ------------------------------------------------------------------------------

// What comes before a sheet's cells is its views, its default row format and its columns,
// at most 16,384 column entries: a megabyte or so. A sheet whose cells have not begun by this
// point is read no further (the rest of what it keeps is left at the defaults), so the reader
// never holds more than this much of it.
constexpr long long kSheetHeadLimit = 16LL << 20;

// Reads chunks until sheetData starts, the scanner ends or fails, or the limit is passed;
// returning false from the callback stops the reading. Only the first sheetView's tabSelected and
// a fixed set of sheetFormatPr attributes are kept.
SheetHead readSheetHead(const Package& package, const QString& part)
{
    SheetHead head;
    XmlScanner in;
    bool viewSeen = false;
    long long seen = 0;
    QByteArray scratch;
    package.readChunks(part, [&](const char* data, long long size) {
        // What is kept comes before the cells; a part that never gets there is not read to its
        // end, however far it unpacks.
        seen += size;
        if (seen > kSheetHeadLimit)
            return false;
        in.feed(QByteArrayView(data, static_cast<qsizetype>(size)));
        for (;;) {
            const XmlScanner::Token token = in.next();
            if (token == XmlScanner::Token::More)
                return true;
            if (token == XmlScanner::Token::End || token == XmlScanner::Token::Failed)
                return false;
            // The scanner may drop the bytes up to the end of this token, so across chunks it
            // holds little more than an unfinished token.
            in.release(in.tokenEnd());
            if (token != XmlScanner::Token::StartTag && token != XmlScanner::Token::EmptyTag)
                continue;
            const QByteArrayView name = in.localName();
            if (name == "sheetView" && !viewSeen) {
                viewSeen = true;
                const QByteArrayView selected = in.valueOf("tabSelected", scratch);
                // "1" and "true" are the two true spellings of an XML boolean; anything else,
                // absence included, counts as not selected.
                head.tabSelected = selected == "1" || selected == "true";
            } else if (name == "sheetFormatPr") {
                for (qsizetype i = 0; i < in.attributeCount(); ++i) {
                    static const QStringList kept = {
                        QStringLiteral("baseColWidth"),     QStringLiteral("defaultColWidth"),
                        QStringLiteral("defaultRowHeight"), QStringLiteral("customHeight"),
                        QStringLiteral("zeroHeight"),       QStringLiteral("thickTop"),
                        QStringLiteral("thickBottom")};
                    const XmlScanner::Attribute a = in.attribute(i);
                    const QString attribute = utf8Text(a.name);
                    if (kept.contains(attribute))
                        head.formatAttributes.emplace_back(attribute, utf8Text(XmlScanner::value(a.raw, scratch)));
                }
            } else if (name == "sheetData") {
                return false;
            }
        }
    });
    return head;
}

// Turns a width in characters into the file's width. The width in digits plus padding is rounded
// to pixels, then turned back into digits and truncated to 1/256. For 10: 70 + 5 = 75 px, 75/7*256
// = 2742.86, floor 2742, /256 = 10.7109375. Below 1, for 0.5: round(6) = 6 px, giving 219/256 =
// 0.85546875. Zero or less gives 0.
double fileColumnWidth(double width)
{
    if (width <= 0)
        return 0;
    constexpr double kDigit = 7;   // pixels of a digit in the normal font
    constexpr double kPadding = 5; // pixels of margin around a cell's text
    const double pixels = width < 1 ? std::round(width * (kDigit + kPadding)) : std::round(width * kDigit) + kPadding;
    return std::floor(pixels / kDigit * 256) / 256;
}

QByteArray numberText(double value)
{
    QByteArray text;
    appendNumber(text, value);
    return text;
}

// Reserves the memory once, so appending up to this size does not reallocate.
PieceWriter::PieceWriter(QFileDevice& file) : m_file(file) { m_out.reserve(kPiece + 4096); }

void PieceWriter::flush()
{
    // After the first failure, later pieces are dropped but still emptied, so memory stays bounded
    // and finish() reports that first failure.
    if (m_failure.isEmpty())
        m_failure = vb::WriteToEnd(m_file, m_out);
    m_out.resize(0); // keeps the piece's memory for the next: clear() would give it back every time
}

QString PieceWriter::finish()
{
    flush();
    return m_failure;
}

// The range grows to take in the header texts; for example 10 rows and 3 columns plus a text in
// column 5 run from A1 to row 10, column 5. A sheet with no rows or no columns gives "A1".
QString dimensionOf(const Sheet& sheet, const std::vector<CellText>& texts)
{
    int rows = sheet.rowCount();
    int columns = sheet.lastColumn();
    for (const CellText& t : texts) {
        rows = std::max(rows, t.row);
        columns = std::max(columns, t.column);
    }
    return rows > 0 && columns > 0 ? rangeName({1, 1, rows, columns}) : QStringLiteral("A1");
}

namespace {

void appendRowProperties(QByteArray& out, const RowProperties& p)
{
    // A height is written only together with customHeight; a height that is not custom is left
    // out.
    if (p.customHeight) {
        out += " ht=\"";
        appendNumber(out, p.height);
        out += "\" customHeight=\"1\"";
    }
    if (p.hidden)
        out += " hidden=\"1\"";
    if (p.outlineLevel > 0)
        out += " outlineLevel=\"" + QByteArray::number(p.outlineLevel) + '"';
    if (p.collapsed)
        out += " collapsed=\"1\"";
}

void appendTextCell(QByteArray& out, const QString& text)
{
    // A leading or trailing space, tab or newline needs xml:space="preserve" to survive; " a"
    // keeps it, while "a" and "" do not. The text passes escapeCellText and is then XML-escaped.
    const bool preserve = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    out += preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
    appendEscaped(out, escapeCellText(text).toUtf8());
    out += "</t></is></c>";
}

} // namespace

void appendSheetData(PieceWriter& writer, const Sheet& sheet, const std::vector<int>& xfOfStyle,
                     const std::vector<RowProperties>& kept, const std::vector<CellText>& texts, const QString& xmlns)
{
    const int rows = sheet.rowCount();
    int columns = sheet.lastColumn();
    for (const CellText& t : texts)
        columns = std::max(columns, t.column);
    // Column letters are computed once per column and reused for every row; index 0 is unused.
    std::vector<QByteArray> names(static_cast<size_t>(columns) + 1);
    for (int c = 1; c <= columns; ++c)
        names[static_cast<size_t>(c)] = columnName(c).toLatin1();

    QByteArray& out = writer.bytes();
    // When a namespace is given, sheetData declares it as its default itself.
    if (xmlns.isEmpty()) {
        out += "<sheetData>";
    } else {
        out += "<sheetData xmlns=\"";
        appendEscaped(out, xmlns.toUtf8());
        out += "\">";
    }
    size_t nextKept = 0;
    size_t nextText = 0;
    for (int r = 1;; ++r) {
        if (r > rows) { // past the sheet's rows: only kept rows and header texts are left
            const int keptRow = nextKept < kept.size() ? kept[nextKept].row : INT_MAX;
            const int textRow = nextText < texts.size() ? texts[nextText].row : INT_MAX;
            // Example: with 5 rows, a kept row 8 and a text in row 7, the loop goes from 5 to 7,
            // and from there to 8.
            r = std::min(keptRow, textRow);
            if (r == INT_MAX)
                break;
        }
        while (nextKept < kept.size() && kept[nextKept].row < r)
            ++nextKept; // out of order: taken where its number first came
        // Row properties apply only to the row of that number.
        const RowProperties* properties = nextKept < kept.size() && kept[nextKept].row == r ? &kept[nextKept++] : nullptr;
        const size_t firstText = nextText;
        // Texts are ascending, so the texts of this row form the run firstText to endText.
        while (nextText < texts.size() && texts[nextText].row == r)
            ++nextText;
        const size_t endText = nextText;

        const int rowXf = xfOfStyle[sheet.rowStyleId(r)];
        const int count = sheet.columnCount(r);
        // A row is written only if it has a row format, kept properties, a header text or at least
        // one cell; otherwise it is skipped.
        bool any = rowXf != 0 || properties || firstText < endText;
        for (int c = 1; c <= count && !any; ++c)
            any = sheet.hasCell(r, c);
        if (!any)
            continue;
        const QByteArray number = QByteArray::number(r);
        out += "<row r=\"" + number + '"';
        if (rowXf != 0)
            out += " s=\"" + QByteArray::number(rowXf) + "\" customFormat=\"1\"";
        if (properties)
            appendRowProperties(out, *properties);
        out += '>';
        // Texts are ascending, so the last one in the run has the largest column, which may lie
        // past the sheet's cells.
        const int last = firstText < endText ? std::max(count, texts[endText - 1].column) : count;
        size_t text = firstText;
        for (int c = 1; c <= last; ++c) {
            // A header text replaces the cell's value, but the cell keeps the format from styleId.
            const bool replaced = text < endText && texts[text].column == c;
            if (!replaced && !sheet.hasCell(r, c))
                continue;
            out += "<c r=\"";
            out += names[static_cast<size_t>(c)];
            out += number;
            out += '"';
            if (const int xf = xfOfStyle[sheet.styleId(r, c)]; xf != 0)
                out += " s=\"" + QByteArray::number(xf) + '"';
            if (replaced) {
                appendTextCell(out, texts[text++].text);
                continue;
            }
            switch (sheet.kind(r, c)) {
            case CellValue::Kind::Empty: out += "/>"; break;
            case CellValue::Kind::Number:
                out += "><v>";
                appendNumber(out, sheet.number(r, c));
                out += "</v></c>";
                break;
            case CellValue::Kind::Text: appendTextCell(out, sheet.text(r, c)); break;
            }
        }
        out += "</row>";
        // Each finished row is handed to the writer as a piece, and writing stops at the first
        // failure, leaving the part unfinished.
        writer.piece();
        if (writer.failed())
            return;
    }
    out += "</sheetData>";
}

// Writes a new sheet from scratch: the dimension, one view keeping tabSelected, sheetFormatPr with
// the kept attributes, the set column widths, the data, the merges and fixed page margins.
QString writeWorksheetXml(QFileDevice& file, const Sheet& sheet, const std::vector<int>& xfOfStyle,
                          const SheetHead& head, const QString& mainNamespace)
{
    PieceWriter writer(file);
    QByteArray& out = writer.bytes();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"";
    out += mainNamespace.toUtf8();
    out += "\"><dimension ref=\"";
    out += dimensionOf(sheet, {}).toLatin1();
    out += "\"/><sheetViews><sheetView ";
    if (head.tabSelected)
        out += "tabSelected=\"1\" ";
    out += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr";
    bool rowHeight = false;
    for (const auto& [name, value] : head.formatAttributes) {
        out += ' ' + name.toUtf8() + "=\"";
        appendEscaped(out, value.toUtf8());
        out += '"';
        rowHeight = rowHeight || name == u"defaultRowHeight";
    }
    // When the old head gave no default row height, 15 is written.
    if (!rowHeight)
        out += " defaultRowHeight=\"15\"";
    out += "/>";

    const auto widths = sheet.columnWidths();
    if (!widths.empty()) {
        out += "<cols>";
        for (const auto& [column, width] : widths) {
            out += "<col min=\"" + QByteArray::number(column) + "\" max=\"" + QByteArray::number(column) + "\" width=\"";
            appendNumber(out, fileColumnWidth(width));
            // Only a width of 0 maps to 0, and such a column is written as hidden.
            out += width == 0 ? "\" hidden=\"1\" customWidth=\"1\"/>" : "\" customWidth=\"1\"/>";
        }
        out += "</cols>";
    }

    // There are no kept rows or header texts here, and no namespace for sheetData, since the root
    // declares it.
    appendSheetData(writer, sheet, xfOfStyle, {}, {});
    if (!sheet.merges().empty()) {
        out += "<mergeCells count=\"" + QByteArray::number(static_cast<qsizetype>(sheet.merges().size())) + "\">";
        for (const Range& m : sheet.merges())
            out += "<mergeCell ref=\"" + rangeName(m).toLatin1() + "\"/>";
        out += "</mergeCells>";
    }
    out += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
           "</worksheet>";
    // Returns empty on success, or the first write failure.
    return writer.finish();
}

} // namespace xlsx::detail
