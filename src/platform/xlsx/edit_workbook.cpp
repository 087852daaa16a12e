#include "platform/vb/system_error.h"
#include "platform/vb/write_to_end.h"
#include "platform/xlsx/formula_results.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet_links.h"
#include "platform/xlsx/sheet_rewrite.h"
#include "platform/xlsx/sheet_xml.h"
#include "platform/xlsx/writers.h"
#include "platform/xlsx/xml_edit.h"
#include "platform/xlsx/xml_read.h"

#include <QDir>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace xlsx::detail {

namespace {

const QString kTransitionalRelationships = QStringLiteral(
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kTransitionalMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kWorksheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString kStylesType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");

// How far each part that is read whole may unpack; past it the workbook is refused. A few
// hundred kilobytes of zip can unpack a part to gigabytes, and a part is held, decoded and
// rewritten at some 10 MB a second and a dozen times its size in memory, so a part at its
// bound still costs a few seconds and a few hundred MB. Each bound is many times what real
// workbooks hold: a large one of some 20 MB keeps its bulk in the sheets and the shared
// strings, which are copied through unread.
constexpr long long kMB = 1 << 20;
// Names the few main parts of the package: a kilobyte or two.
constexpr long long kPackageRelationshipsLimit = 1 * kMB;
// One entry of about 150 bytes a part: over 50,000 parts.
constexpr long long kContentTypesLimit = 8 * kMB;
// The sheets and the defined names, about 100 bytes each: over 150,000 of them.
constexpr long long kWorkbookPartLimit = 16 * kMB;
// One relationship of about 150 bytes a sheet or other part of the workbook: over 100,000.
constexpr long long kWorkbookRelationshipsLimit = 16 * kMB;
// Excel keeps at most 64,000 cell formats: even a workbook whose formats and named styles
// have multiplied up to that stays around 10 MB, and an ordinary one has some kilobytes.
constexpr long long kStylesLimit = 16 * kMB;
// Some 12 to 16 bytes a formula cell: two million formulas or more. It is read only when a
// sheet is rewritten, not when one is added.
constexpr long long kCalcChainLimit = 32 * kMB;
// A title for each sheet and each defined name, some 40 bytes each.
constexpr long long kAppPropertiesLimit = 8 * kMB;

struct SheetEntry {
    QString name;
    QString relationshipId;
    qint64 sheetId = 0; // unsigned 32-bit in the file
    bool hidden = false;
};

struct WorkbookInfo {
    QString mainNamespace;
    QString relationshipsNamespace;
    std::vector<SheetEntry> sheets;
    bool windowHidden = false;
    bool calculatedOnLoad = false; // calcPr asks for every formula to be calculated on opening
    // The sheets cannot be added, shown, hidden, moved or renamed; nullopt when the protection
    // says neither.
    std::optional<bool> structureLocked = false;
};

std::optional<WorkbookInfo> parseWorkbook(const QByteArray& xml, XmlScanner::Problem* problem)
{
    WorkbookInfo info;
    XmlReader in(xml);
    bool viewSeen = false;
    while (in.next()) {
        if (!in.isStart())
            continue;
        if (info.mainNamespace.isEmpty())
            info.mainNamespace = in.namespaceUri();
        const QByteArrayView name = in.localName();
        if (name == "workbookView" && !viewSeen) {
            viewSeen = true;
            const QString visibility = in.attribute("visibility");
            info.windowHidden = visibility == u"hidden" || visibility == u"veryHidden";
        } else if (name == "sheet") {
            SheetEntry sheet;
            sheet.name = in.attribute("name");
            sheet.sheetId = in.attribute("sheetId").toUInt();
            for (qsizetype i = 0; i < in.attributeCount(); ++i) {
                const QByteArrayView attribute = in.attributeName(i);
                if (!attribute.endsWith(":id") || XmlReader::isDeclaration(attribute))
                    continue;
                if (const QString uri = in.attributeNamespace(i); !uri.isEmpty()) {
                    sheet.relationshipId = in.attributeValue(i);
                    info.relationshipsNamespace = uri;
                }
            }
            const QString state = in.attribute("state");
            sheet.hidden = !state.isEmpty() && state != u"visible";
            info.sheets.push_back(sheet);
        } else if (name == "workbookProtection" && in.hasAttribute("lockStructure")) {
            info.structureLocked = booleanValue(in.attribute("lockStructure"));
        } else if (name == "calcPr") {
            const QString full = in.attribute("fullCalcOnLoad");
            info.calculatedOnLoad = full == u"1" || full == u"true";
        }
    }
    if (in.failed()) {
        *problem = in.problem();
        return std::nullopt;
    }
    if (info.relationshipsNamespace.isEmpty())
        info.relationshipsNamespace = kTransitionalRelationships;
    if (info.mainNamespace.isEmpty())
        info.mainNamespace = kTransitionalMain;
    return info;
}

// What changes in the relationships and content types, gathered and written once at the end.
struct PackageChanges {
    std::vector<Relationship> addedRelationships;
    QSet<QString> droppedRelationships;                  // ids
    std::vector<std::pair<QString, QString>> addedTypes; // part, content type
    QSet<QString> droppedTypes;                          // parts, lower case
};

std::optional<QByteArray> rewriteRelationships(const QByteArray& xml, const PackageChanges& changes)
{
    PartEdit edit;
    QString prefix;
    edit.start = [&](XmlReader& in, XmlOutput&, int depth) {
        if (depth == 1)
            prefix = utf8Text(in.prefix());
        if (depth == 2 && in.localName() == "Relationship" && changes.droppedRelationships.contains(in.attribute("Id")))
            return TagEdit::Dropped;
        return TagEdit::Copied;
    };
    edit.beforeEnd = [&](XmlReader&, XmlOutput& out, int depth) {
        if (depth != 1)
            return;
        for (const Relationship& r : changes.addedRelationships) {
            out.writeEmptyElement(prefix + QStringLiteral("Relationship"));
            out.writeAttribute(QStringLiteral("Id"), r.id);
            out.writeAttribute(QStringLiteral("Type"), r.type);
            out.writeAttribute(QStringLiteral("Target"), r.target);
        }
    };
    return editXml(xml, edit);
}

std::optional<QByteArray> rewriteContentTypes(const QByteArray& xml, const PackageChanges& changes)
{
    PartEdit edit;
    QString prefix;
    edit.start = [&](XmlReader& in, XmlOutput&, int depth) {
        if (depth == 1)
            prefix = utf8Text(in.prefix());
        if (depth == 2 && in.localName() == "Override") {
            QString part = in.attribute("PartName").toLower();
            if (part.startsWith(u'/'))
                part.remove(0, 1);
            if (changes.droppedTypes.contains(part))
                return TagEdit::Dropped;
        }
        return TagEdit::Copied;
    };
    edit.beforeEnd = [&](XmlReader&, XmlOutput& out, int depth) {
        if (depth != 1)
            return;
        for (const auto& [part, type] : changes.addedTypes) {
            out.writeEmptyElement(prefix + QStringLiteral("Override"));
            out.writeAttribute(QStringLiteral("PartName"), u'/' + part);
            out.writeAttribute(QStringLiteral("ContentType"), type);
        }
    };
    return editXml(xml, edit);
}

// The elements of a workbook part that come after calcPr, in the order the format gives them.
bool followsCalculation(QStringView name)
{
    static const QStringList after = {
        QStringLiteral("oleSize"),        QStringLiteral("customWorkbookViews"), QStringLiteral("pivotCaches"),
        QStringLiteral("smartTagPr"),     QStringLiteral("smartTagTypes"),       QStringLiteral("webPublishing"),
        QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),   QStringLiteral("extLst")};
    return after.contains(name);
}

// The workbook part with the sheet added after the last one, the written sheet and the first
// window made visible, and every formula to be calculated when the workbook is opened: the
// written cells may be read by formulas anywhere.
std::optional<QByteArray> rewriteWorkbook(const QByteArray& xml, const QString& target,
                                          const std::optional<Relationship>& added, qint64 addedSheetId,
                                          const QString& relationshipsNamespace)
{
    PartEdit edit;
    QString relationshipsPrefix;
    QString mainPrefix;
    bool viewSeen = false;
    bool calculationSet = false;
    const auto writeCalculation = [&](XmlOutput& out) {
        out.writeEmptyElement(mainPrefix + QStringLiteral("calcPr"));
        out.writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        calculationSet = true;
    };
    edit.start = [&](XmlReader& in, XmlOutput& out, int depth) {
        const QString name = in.name();
        if (depth == 1) {
            mainPrefix = utf8Text(in.prefix());
            for (qsizetype i = 0; i < in.attributeCount(); ++i) {
                const QByteArrayView attribute = in.attributeName(i);
                if (attribute.startsWith("xmlns:") && in.attributeValue(i) == relationshipsNamespace)
                    relationshipsPrefix = utf8Text(attribute.sliced(6));
            }
        } else if (depth == 2 && !calculationSet && in.prefix() == mainPrefix.toUtf8()) {
            if (name == u"calcPr") {
                out.append(tagWith(in.token(), "fullCalcOnLoad", QStringLiteral("1")));
                calculationSet = true;
                return TagEdit::Written;
            }
            if (followsCalculation(name))
                writeCalculation(out); // and the element is copied after it
        } else if (name == u"workbookView" && !viewSeen) {
            viewSeen = true;
            out.append(tagWith(in.token(), {}, {}, {"visibility"}));
            return TagEdit::Written;
        } else if (name == u"sheet" && in.attribute("name") == target) {
            out.append(tagWith(in.token(), {}, {}, {"state"}));
            return TagEdit::Written;
        }
        return TagEdit::Copied;
    };
    edit.beforeEnd = [&](XmlReader& in, XmlOutput& out, int depth) {
        if (depth == 1 && !calculationSet)
            writeCalculation(out);
        if (!added || in.localName() != "sheets")
            return;
        const QString prefix = utf8Text(in.prefix());
        out.writeEmptyElement(prefix + QStringLiteral("sheet"));
        out.writeAttribute(QStringLiteral("name"), target);
        out.writeAttribute(QStringLiteral("sheetId"), QString::number(addedSheetId));
        if (relationshipsPrefix.isEmpty()) {
            out.writeAttribute(QStringLiteral("xmlns:r"), relationshipsNamespace);
            out.writeAttribute(QStringLiteral("r:id"), added->id);
        } else {
            out.writeAttribute(relationshipsPrefix + QStringLiteral(":id"), added->id);
        }
    };
    return editXml(xml, edit);
}

// The calculation chain lists cells with formulas; entries for the cleared sheet would point at
// cells that no longer hold formulas, which Excel reports as damage. Returns nullopt when the
// chain has no entries for the sheet, an empty array when nothing would be left.
std::optional<QByteArray> calcChainWithout(const QByteArray& xml, qint64 sheetId, XmlScanner::Problem* malformed)
{
    *malformed = XmlScanner::Problem::None;
    qint64 current = 0;
    int dropped = 0;
    int kept = 0;
    PartEdit edit;
    edit.start = [&](XmlReader& in, XmlOutput& out, int depth) {
        if (depth != 2 || in.localName() != "c")
            return TagEdit::Copied;
        const QString i = in.attribute("i");
        if (!i.isEmpty())
            current = i.toUInt();
        if (current == sheetId) {
            ++dropped;
            return TagEdit::Dropped;
        }
        ++kept;
        if (i.isEmpty()) { // it followed the entry before it, which may be gone now
            out.append(tagWith(in.token(), "i", QString::number(current)));
            return TagEdit::Written;
        }
        return TagEdit::Copied;
    };
    auto result = editXml(xml, edit, malformed);
    if (!result)
        return std::nullopt;
    if (dropped == 0)
        return std::nullopt;
    if (kept == 0)
        return QByteArray();
    return result;
}

// Counts of the document's parts in docProps/app.xml: the sheet is added to the worksheets'
// count and to the titles after the last worksheet. Nothing changes when the part does not
// have the expected shape.
std::optional<QByteArray> appPropertiesWith(const QByteArray& xml, const QString& sheetName)
{
    // First pass: the heading pairs and the number of titles.
    std::vector<std::pair<QString, qint64>> pairs;
    qint64 titles = -1;
    {
        XmlReader in(xml);
        QString section;
        QString pendingName;
        bool named = false;
        while (in.next()) {
            if (in.isEnd() && (in.localName() == "HeadingPairs" || in.localName() == "TitlesOfParts"))
                section.clear();
            if (!in.isStart())
                continue;
            const QString name = in.name();
            if (name == u"HeadingPairs" || name == u"TitlesOfParts") {
                section = name;
            } else if (section == u"HeadingPairs" && name == u"lpstr") {
                pendingName = in.readElementText(false);
                named = true;
            } else if (section == u"HeadingPairs" && name == u"i4" && named) {
                pairs.emplace_back(pendingName, in.readElementText(false).toUInt());
                named = false;
            } else if (section == u"TitlesOfParts" && name == u"vector") {
                titles = in.attribute("size").toUInt();
            }
        }
        if (in.failed())
            return std::nullopt;
    }
    qint64 insertAt = 0;
    int worksheets = -1;
    qint64 total = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        total += pairs[k].second;
        if (worksheets < 0 && (pairs[k].first == u"Worksheets" || pairs[k].first == u"工作表")) {
            worksheets = static_cast<int>(k);
            insertAt = total;
        }
    }
    if (worksheets < 0 || total != titles)
        return std::nullopt;

    PartEdit edit;
    QString section;
    int variant = -1; // index of the heading pair's half being copied
    qint64 title = 0;
    edit.start = [&](XmlReader& in, XmlOutput& out, int) {
        const QString name = in.name();
        if (name == u"HeadingPairs" || name == u"TitlesOfParts") {
            section = name;
            return TagEdit::Copied;
        }
        if (section == u"HeadingPairs" && name == u"variant") {
            ++variant;
        } else if (section == u"HeadingPairs" && name == u"i4" && variant == 2 * worksheets + 1) {
            out.writeTextElement(utf8Text(in.qualifiedName()),
                                 QString::number(pairs[static_cast<size_t>(worksheets)].second + 1));
            return TagEdit::Dropped;
        } else if (section == u"TitlesOfParts" && name == u"vector") {
            out.append(tagWith(in.token(), "size", QString::number(titles + 1)));
            return TagEdit::Written;
        } else if (section == u"TitlesOfParts" && name == u"lpstr") {
            if (title++ == insertAt)
                out.writeTextElement(utf8Text(in.qualifiedName()), sheetName);
        }
        return TagEdit::Copied;
    };
    edit.beforeEnd = [&](XmlReader& in, XmlOutput& out, int) {
        const QString name = in.name();
        if (section == u"TitlesOfParts" && name == u"vector" && insertAt == titles)
            out.writeTextElement(utf8Text(in.prefix()) + QStringLiteral("lpstr"), sheetName);
        if (name == u"HeadingPairs" || name == u"TitlesOfParts")
            section.clear();
    };
    return editXml(xml, edit);
}

// Whether `part` names one of the (non-empty) others, as the package compares part names.
bool isOneOf(const QString& part, std::initializer_list<QString> others)
{
    return std::any_of(others.begin(), others.end(), [&](const QString& other) {
        return !other.isEmpty() && part.compare(other, Qt::CaseInsensitive) == 0;
    });
}

QString folderOf(const QString& part)
{
    const auto slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString lastSegmentReplaced(const QString& type, const QString& last)
{
    const auto slash = type.lastIndexOf(u'/');
    return slash < 0 ? type : type.left(slash + 1) + last;
}

} // namespace

// Opens `file` on a new file of the temporary folder for the sheet's part, which no name leads
// to from the moment it is made: a named file would stay behind a process that a signal, a
// resource limit or a crash ends before the file is removed, and a large sheet takes a while
// to write. The file goes with its last descriptor. Empty, or the reason.
QString openSheetPartFile(QFile& file)
{
#ifdef Q_OS_UNIX
    QTemporaryFile named(temporaryFolder() + QStringLiteral("/shuheng-sheet-XXXXXX.xml"));
    if (!named.open())
        return vb::FileErrorText(named);
    const int descriptor = ::fcntl(named.handle(), F_DUPFD_CLOEXEC, 0);
    const int error = errno;
    if (!named.remove()) {
        if (descriptor >= 0)
            ::close(descriptor);
        return vb::FileErrorText(named);
    }
    if (descriptor < 0)
        return vb::SystemErrorText(error);
    if (!file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return vb::FileErrorText(file);
    }
    return {};
#else
    // A file that is removed when its last handle closes.
    std::FILE* stream = std::tmpfile();
    if (!stream)
        return vb::SystemErrorText(errno);
    if (!file.open(stream, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        std::fclose(stream);
        return vb::FileErrorText(file);
    }
    return {};
#endif
}

// A stream of its own that reads what was written to `file` from the start, for the package,
// which reads it when it is written; nullptr, with `error` set, when there is none.
std::FILE* readerOf(QFile& file, QString* error)
{
#ifdef Q_OS_UNIX
    const int descriptor = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = descriptor < 0 ? nullptr : ::fdopen(descriptor, "rb");
    const auto closeDescriptor = [](int d) { ::close(d); };
#else
    const int descriptor = ::_dup(file.handle());
    std::FILE* stream = descriptor < 0 ? nullptr : ::_fdopen(descriptor, "rb");
    const auto closeDescriptor = [](int d) { ::_close(d); };
#endif
    if (!stream) {
        *error = vb::SystemErrorText(errno);
        if (descriptor >= 0)
            closeDescriptor(descriptor);
        return nullptr;
    }
    // The descriptors share the position, which the writes left at the end; libzip reads on
    // from where the stream stands.
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
        *error = vb::SystemErrorText(errno);
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

QString editWorkbook(const QString& file, const QString& shown, const Sheet& sheet)
{
    const QString notWorkbook = QStringLiteral("文件“%1”不是 xlsx 格式的 Excel 工作簿。").arg(shown);
    const auto damaged = [&](const QString& part) { return damagedPartText(shown, part); };

    Package package;
    if (QString e = package.open(file, shown); !e.isEmpty())
        return e;
    QString error;

    // The package's main part must be a workbook in XML form.
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    bool tooLarge = false;
    const auto typesXml = package.read(typesPart, kContentTypesLimit, &error, &tooLarge);
    if (!typesXml)
        return tooLarge ? error : notWorkbook;
    const auto rootXml = package.read(QStringLiteral("_rels/.rels"), kPackageRelationshipsLimit, &error, &tooLarge);
    if (!rootXml)
        return tooLarge ? error : notWorkbook;
    XmlScanner::Problem problem = XmlScanner::Problem::None;
    const auto types = parseContentTypes(*typesXml, &problem);
    if (!types)
        return problem == XmlScanner::Problem::Malformed ? notWorkbook : xmlRefusal(problem, shown, typesPart);
    const auto rootRelationships = parseRelationships(*rootXml, &problem);
    if (!rootRelationships)
        return problem == XmlScanner::Problem::Malformed ? notWorkbook
                                                         : xmlRefusal(problem, shown, QStringLiteral("_rels/.rels"));
    QString workbookPart;
    QString appPart;
    for (const Relationship& r : *rootRelationships) {
        if (r.external)
            continue;
        if (isRelationshipType(r.type, u"officeDocument") && workbookPart.isEmpty())
            workbookPart = resolveTarget(QString(), r.target);
        else if (isRelationshipType(r.type, u"extended-properties"))
            appPart = resolveTarget(QString(), r.target);
    }
    const QString workbookType = types->typeOf(workbookPart);
    if (workbookPart.isEmpty() || !workbookType.endsWith(QLatin1String(".main+xml"))
        || !(workbookType.contains(QLatin1String("spreadsheetml")) || workbookType.contains(QLatin1String("ms-excel"))))
        return notWorkbook;

    const auto workbookXml = package.read(workbookPart, kWorkbookPartLimit, &error);
    if (!workbookXml)
        return error;
    const auto workbook = parseWorkbook(*workbookXml, &problem);
    if (!workbook)
        return xmlRefusal(problem, shown, workbookPart);
    const QString relationshipsPart = relationshipsPartOf(workbookPart);
    const auto relationshipsXml = package.read(relationshipsPart, kWorkbookRelationshipsLimit, &error);
    if (!relationshipsXml)
        return error;
    const auto relationships = parseRelationships(*relationshipsXml, &problem);
    if (!relationships)
        return xmlRefusal(problem, shown, relationshipsPart);
    const auto relationshipById = [&](const QString& id) -> const Relationship* {
        const auto it = std::find_if(relationships->begin(), relationships->end(),
                                     [&](const Relationship& r) { return r.id == id; });
        return it == relationships->end() ? nullptr : &*it;
    };
    const auto relationshipOfType = [&](QStringView last) -> const Relationship* {
        const auto it = std::find_if(relationships->begin(), relationships->end(), [&](const Relationship& r) {
            return !r.external && isRelationshipType(r.type, last);
        });
        return it == relationships->end() ? nullptr : &*it;
    };

    for (const SheetEntry& s : workbook->sheets) {
        if (const Relationship* r = relationshipById(s.relationshipId); r && !r->external)
            package.nameSheet(resolveTarget(workbookPart, r->target), s.name);
    }

    // The sheet of that exact name, or none; a name that differs only in letter case, or a
    // chart sheet of that name, is taken and Excel refuses to add another.
    const QString& name = sheet.name();
    const SheetEntry* target = nullptr;
    for (const SheetEntry& s : workbook->sheets) {
        if (s.name == name) {
            target = &s;
            break;
        }
    }
    QString targetPart;
    if (target) {
        const Relationship* r = relationshipById(target->relationshipId);
        if (!r)
            return damaged(workbookPart);
        if (!isRelationshipType(r->type, u"worksheet"))
            return QStringLiteral("工作簿“%1”中名为“%2”的不是工作表（是图表等其他种类的表），不能写入，"
                                  "Excel 也不允许再添加同名的工作表。")
                .arg(shown, name);
        targetPart = resolveTarget(workbookPart, r->target);
        // Only a worksheet part of the package is rewritten: a target that leads elsewhere
        // ("../[Content_Types].xml", "/xl/workbook.xml", a part that is not there) would have
        // the sheet written over another part, or its links removed.
        if (!package.has(targetPart) || !types->typeOf(targetPart).endsWith(QLatin1String("worksheet+xml"))
            || targetPart.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive)
            || isOneOf(targetPart, {typesPart, QStringLiteral("_rels/.rels"), workbookPart, relationshipsPart, appPart}))
            return damaged(relationshipsPart);
    } else {
        for (const SheetEntry& s : workbook->sheets) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("工作簿“%1”中已有工作表“%2”，与“%3”只是字母大小写不同；"
                                      "Excel 不允许同名的工作表，无法添加。")
                    .arg(shown, s.name, name);
        }
    }

    // Adding the sheet, or showing it when it is hidden, changes the workbook's structure, which
    // Excel refuses while it is locked: its export fails there, nothing saved.
    if (!target || target->hidden) {
        if (!workbook->structureLocked)
            return damaged(workbookPart);
        if (*workbook->structureLocked)
            return target ? QStringLiteral("工作簿“%1”的结构受保护，不能显示隐藏的工作表“%2”；"
                                           "请在 Excel 中撤消工作簿保护后再输出。")
                                .arg(shown, name)
                          : QStringLiteral("工作簿“%1”的结构受保护，不能添加工作表“%2”；"
                                           "请在 Excel 中撤消工作簿保护后再输出。")
                                .arg(shown, name);
    }

    const Relationship* anyWorksheet = relationshipOfType(u"worksheet");
    const QString worksheetRelationshipType = anyWorksheet ? anyWorksheet->type
                                                           : kTransitionalRelationships + QStringLiteral("/worksheet");
    PackageChanges changes;
    // Looked up in a set: a part of many relationships would make a search of the list for
    // every number tried quadratic.
    QSet<QString> usedIds;
    for (const Relationship& r : *relationships)
        usedIds.insert(r.id);
    int nextRelationship = 1;
    const auto newRelationshipId = [&]() {
        for (;; ++nextRelationship) {
            const QString id = QStringLiteral("rId%1").arg(nextRelationship);
            if (!usedIds.contains(id)) {
                usedIds.insert(id);
                return id;
            }
        }
    };
    const QString folder = folderOf(workbookPart);

    // Cell formats: appended to the workbook's styles (created when it has none).
    StylesEdit styles;
    QString stylesPart;
    if (const Relationship* r = relationshipOfType(u"styles")) {
        stylesPart = resolveTarget(workbookPart, r->target);
        if (isOneOf(stylesPart,
                    {typesPart, QStringLiteral("_rels/.rels"), workbookPart, relationshipsPart, appPart, targetPart}))
            return damaged(relationshipsPart);
        const auto stylesXml = package.read(stylesPart, kStylesLimit, &error);
        if (!stylesXml)
            return error;
        if (QString e = styles.load(*stylesXml); !e.isEmpty())
            return xmlRefusal(styles.problem(), shown, stylesPart);
    } else {
        stylesPart = folder + QStringLiteral("styles.xml");
        for (int n = 2; package.has(stylesPart); ++n)
            stylesPart = folder + QStringLiteral("styles%1.xml").arg(n);
        styles.load(StylesEdit::emptyPart(workbook->mainNamespace));
        changes.addedRelationships.push_back({newRelationshipId(),
                                              lastSegmentReplaced(worksheetRelationshipType, QStringLiteral("styles")),
                                              stylesPart.mid(folder.size()), false});
        changes.addedTypes.emplace_back(stylesPart, kStylesType);
    }
    std::vector<bool> used(sheet.styles().size(), false);
    for (int r = 1; r <= sheet.rowCount(); ++r) {
        used[sheet.rowStyleId(r)] = true;
        const int count = sheet.columnCount(r);
        for (int c = 1; c <= count; ++c) {
            if (sheet.hasCell(r, c))
                used[sheet.styleId(r, c)] = true;
        }
    }
    std::vector<int> xfOfStyle(sheet.styles().size(), 0);
    for (size_t id = 1; id < used.size(); ++id) {
        if (used[id])
            xfOfStyle[id] = styles.xfFor(sheet.styles()[id]);
    }
    const auto stylesXml = styles.result();
    if (!stylesXml)
        return damaged(stylesPart);

    // The worksheet: rewritten where it was, or a new part after the last sheet.
    std::optional<Relationship> added;
    qint64 addedSheetId = 0;
    SheetHead head;
    SheetLinks links;
    if (target) {
        if (QString e = readSheetLinks(package, *types, targetPart, sheet, shown, &links); !e.isEmpty())
            return e;
        if (const Relationship* r = relationshipOfType(u"calcChain")) {
            const QString chainPart = resolveTarget(workbookPart, r->target);
            if (isOneOf(chainPart, {typesPart, QStringLiteral("_rels/.rels"), workbookPart, relationshipsPart, appPart,
                                    targetPart, stylesPart}))
                return damaged(relationshipsPart);
            // A chain that is missing or unreadable is left as it is; one that unpacks past its
            // limit refuses the workbook, as any part read whole does.
            const auto chainXml = package.read(chainPart, kCalcChainLimit, &error, &tooLarge);
            if (tooLarge)
                return error;
            if (chainXml) {
                XmlScanner::Problem malformed = XmlScanner::Problem::None;
                const auto chain = calcChainWithout(*chainXml, target->sheetId, &malformed);
                if (malformed != XmlScanner::Problem::None)
                    return xmlRefusal(malformed, shown, chainPart);
                if (chain && chain->isEmpty()) {
                    if (QString e = package.remove(chainPart); !e.isEmpty())
                        return e;
                    changes.droppedRelationships.insert(r->id);
                } else if (chain) {
                    if (QString e = package.write(chainPart, *chain); !e.isEmpty())
                        return e;
                }
            }
        }
    } else {
        for (const SheetEntry& s : workbook->sheets) {
            const Relationship* r = relationshipById(s.relationshipId);
            if (r && isRelationshipType(r->type, u"worksheet")) {
                head = readSheetHead(package, resolveTarget(workbookPart, r->target));
                head.tabSelected = false;
                break;
            }
        }
        for (int n = 1;; ++n) {
            targetPart = folder + QStringLiteral("worksheets/sheet%1.xml").arg(n);
            if (!package.has(targetPart))
                break;
        }
        for (const SheetEntry& s : workbook->sheets)
            addedSheetId = std::max(addedSheetId, s.sheetId);
        ++addedSheetId;
        if (addedSheetId > std::numeric_limits<quint32>::max()) { // the last number is taken: the first free one
            QSet<qint64> taken;
            for (const SheetEntry& s : workbook->sheets)
                taken.insert(s.sheetId);
            for (addedSheetId = 1; taken.contains(addedSheetId); ++addedSheetId) {
            }
        }
        added = Relationship{newRelationshipId(), worksheetRelationshipType, targetPart.mid(folder.size()), false};
        changes.addedRelationships.push_back(*added);
        changes.addedTypes.emplace_back(targetPart, kWorksheetType);
    }
    QFile sheetXml;
    if (QString e = openSheetPartFile(sheetXml); !e.isEmpty())
        return QStringLiteral("无法写入工作簿“%1”：无法在临时文件夹“%2”中创建文件（%3）。")
            .arg(shown, QDir::toNativeSeparators(temporaryFolder()), e);
    SheetRewrite rewrite;
    const QString written = target ? rewriteWorksheetXml(sheetXml, package, targetPart, shown, sheet, xfOfStyle,
                                                         links.rewrite, &rewrite)
                                   : writeWorksheetXml(sheetXml, sheet, xfOfStyle, head, workbook->mainNamespace);
    if (!rewrite.refusal.isEmpty())
        return rewrite.refusal;
    if (!written.isEmpty())
        return temporaryFileFailure(shown, written);
    std::FILE* sheetStream = readerOf(sheetXml, &error);
    if (!sheetStream)
        return temporaryFileFailure(shown, error);
    if (QString e = package.write(targetPart, sheetStream); !e.isEmpty())
        return e;
    if (target) {
        if (QString e = updateSheetLinks(package, *types, links, rewrite.unusedLinks, rewrite.cleared); !e.isEmpty())
            return e;
    }
    if (QString e = package.write(stylesPart, *stylesXml); !e.isEmpty())
        return e;

    // A rewriter answers nothing when the part it was given is not the XML it expects.
    const auto replace = [&](const QString& part, const std::optional<QByteArray>& edited) {
        return edited ? package.write(part, *edited) : damaged(part);
    };
    if (added || (target && target->hidden) || workbook->windowHidden || !workbook->calculatedOnLoad) {
        const auto edited = rewriteWorkbook(*workbookXml, name, added, addedSheetId, workbook->relationshipsNamespace);
        if (QString e = replace(workbookPart, edited); !e.isEmpty())
            return e;
    }
    if (!changes.addedRelationships.empty() || !changes.droppedRelationships.isEmpty()) {
        if (QString e = replace(relationshipsPart, rewriteRelationships(*relationshipsXml, changes)); !e.isEmpty())
            return e;
    }
    if (added && !appPart.isEmpty() && package.has(appPart)) {
        const auto appXml = package.read(appPart, kAppPropertiesLimit, &error, &tooLarge);
        if (tooLarge)
            return error;
        if (appXml) {
            if (const auto edited = appPropertiesWith(*appXml, name)) {
                if (QString e = package.write(appPart, *edited); !e.isEmpty())
                    return e;
            }
        }
    }

    // What the other sheets' formulas gave before the sheet was written is not shown as theirs.
    std::vector<WorkbookSheet> sheets;
    for (const SheetEntry& s : workbook->sheets) {
        const Relationship* r = relationshipById(s.relationshipId);
        QString part = r && !r->external && isRelationshipType(r->type, u"worksheet")
                         ? resolveTarget(workbookPart, r->target)
                         : QString();
        const bool notAWorksheet =
            !types->typeOf(part).endsWith(QLatin1String("worksheet+xml"))
            || part.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive)
            || isOneOf(part, {typesPart, QStringLiteral("_rels/.rels"), workbookPart, relationshipsPart, appPart, stylesPart});
        // Another sheet that is a worksheet by its link but not by its type: its formulas could
        // not be told, and left unread they would keep results the written sheet made wrong.
        if (notAWorksheet && s.name != name && !part.isEmpty() && package.has(part))
            return damagedPartText(shown, part, s.name);
        if (notAWorksheet)
            part.clear();
        sheets.push_back({s.name, part});
        if (target && s.name == name) // its tables were read before they and the sheet were edited
            sheets.back().tables = SheetTables{links.tableNames, links.tablesComplete};
    }
    if (QString e = dropDependentResults(package, shown, *workbookXml, sheets, name); !e.isEmpty())
        return e;

    // A part the edit removed, whichever step removed it, takes its content type with it: a
    // type left naming a part that is not there is one Excel repairs the file for.
    for (const QString& part : package.removed())
        changes.droppedTypes.insert(part);
    if (!changes.addedTypes.empty() || !changes.droppedTypes.isEmpty()) {
        if (QString e = replace(typesPart, rewriteContentTypes(*typesXml, changes)); !e.isEmpty())
            return e;
    }
    return package.commit();
}

} // namespace xlsx::detail
