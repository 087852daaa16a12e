#pragma once
// What the workbook export's test programs share: workbooks made by hand or by libxlsxwriter,
// zips patched field by field, and the checks of what an export left behind.

#include "limited_child.h"
#include "platform/vb/put_in_place.h"
#include "platform/xlsx/formula_results.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/writers.h"
#include "processor_time.h"
#include "utf16_part.h"
#include "workbook_reader.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>
#include <functional>
#include <optional>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

Q_DECLARE_METATYPE(xlsx::CellValue::Kind)

namespace export_test {

using namespace xlsx;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts parts into a zip file, replacing parts of the same name.
inline bool putParts(const QString& path, const QMap<QString, QByteArray>& parts)
{
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, nullptr);
    if (!z)
        return false;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        zip_source_t* src = zip_source_buffer(z, it.value().constData(), static_cast<zip_uint64_t>(it.value().size()), 0);
        if (zip_file_add(z, it.key().toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0)
            return zip_discard(z), false;
    }
    return zip_close(z) == 0; // the buffers are read here, while `parts` still holds them
}

// Where a 32-bit field of an entry is in its local header and in its central directory entry.
struct EntryField {
    int local;
    int central;
};
constexpr EntryField kCrc{14, 16};
constexpr EntryField kUnpackedSize{22, 24};

// Has the zip's local header and central directory entry of `part` state `claimed` as its
// `field`.
inline bool claimEntryField(const QString& path, const QString& part, EntryField field, quint32 claimed)
{
    QByteArray bytes = fileBytes(path);
    const QByteArray name = part.toUtf8();
    int changed = 0;
    const auto claim = [&](const QByteArray& signature, int nameLengthAt, int nameAt, int fieldAt) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            const auto length = qFromLittleEndian<quint16>(bytes.constData() + at + nameLengthAt);
            if (bytes.mid(at + nameAt, length) != name)
                continue;
            if (qFromLittleEndian<quint32>(bytes.constData() + at + fieldAt) == 0xFFFFFFFF)
                return; // the value is in a zip64 field instead
            qToLittleEndian<quint32>(claimed, bytes.data() + at + fieldAt);
            ++changed;
        }
    };
    claim(QByteArrayLiteral("PK\x03\x04"), 26, 30, field.local);
    claim(QByteArrayLiteral("PK\x01\x02"), 28, 46, field.central);
    QFile file(path);
    return changed == 2 && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool claimUnpackedSize(const QString& path, const QString& part, quint32 claimed)
{
    return claimEntryField(path, part, kUnpackedSize, claimed);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Where the zip's end of central directory record starts; the zips here have no comment.
inline qsizetype endRecordOf(const QByteArray& zip) { return zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06")); }

inline void putLittleEndian(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out.append(char(value & 0xFF));
}

enum class CountForm {
    AsItIs,
    Zip64,
    Modulo, // what is left after multiples of 65,536, as old writers stated more than 65,535
};

// The zip `zip` (an empty one when empty) with `parts` empty parts stored after its own,
// written here byte by byte: libzip takes a minute to make a million. The end record states the
// count in `form`, and is written `endRecords` times, one after the other.
inline QByteArray withEmptyParts(const QByteArray& zip, quint32 parts, CountForm form, int endRecords = 1)
{
    quint64 count = 0;
    qsizetype directoryAt = 0;
    qsizetype directorySize = 0;
    if (!zip.isEmpty()) {
        const qsizetype end = endRecordOf(zip);
        count = qFromLittleEndian<quint16>(zip.constData() + end + 10);
        directorySize = qFromLittleEndian<quint32>(zip.constData() + end + 12);
        directoryAt = qFromLittleEndian<quint32>(zip.constData() + end + 16);
    }
    const auto put = [](QByteArray& to, std::initializer_list<std::pair<quint64, int>> fields) {
        for (const auto& [value, bytes] : fields)
            putLittleEndian(to, value, bytes);
    };
    // One header and one directory entry, stored, without CRC or sizes as the part is empty,
    // dated 1980-01-01, named "p/" and seven digits; each part changes the digits and where its
    // header is.
    QByteArray header("PK\x03\x04");
    put(header, {{10, 2}, {0, 2}, {0, 2}, {0, 2}, {0x21, 2}, {0, 4}, {0, 4}, {0, 4}, {9, 2}, {0, 2}});
    header += "p/0000000";
    QByteArray entry("PK\x01\x02");
    put(entry, {{20, 2},
                {10, 2},
                {0, 2},
                {0, 2},
                {0, 2},
                {0x21, 2},
                {0, 4},
                {0, 4},
                {0, 4},
                {9, 2},
                {0, 2},
                {0, 2},
                {0, 2},
                {0, 2},
                {0, 4},
                {0, 4}});
    entry += "p/0000000";
    const qsizetype headersAt = directoryAt;
    const qsizetype newDirectoryAt = headersAt + qsizetype(parts) * header.size();
    const qsizetype entriesAt = newDirectoryAt + directorySize;
    QByteArray out(entriesAt + qsizetype(parts) * entry.size(), Qt::Uninitialized);
    memcpy(out.data(), zip.constData(), size_t(directoryAt));
    memcpy(out.data() + newDirectoryAt, zip.constData() + directoryAt, size_t(directorySize));
    char* h = out.data() + headersAt;
    char* e = out.data() + entriesAt;
    for (quint32 i = 0; i < parts; ++i, h += header.size(), e += entry.size()) {
        memcpy(h, header.constData(), size_t(header.size()));
        memcpy(e, entry.constData(), size_t(entry.size()));
        for (quint32 rest = i, digit = 1; digit <= 7; rest /= 10, ++digit)
            h[header.size() - digit] = e[entry.size() - digit] = char('0' + rest % 10);
        qToLittleEndian<quint32>(quint32(h - out.data()), e + 42);
    }
    const quint64 directoryLength = quint64(out.size() - newDirectoryAt);
    count += parts;
    if (form == CountForm::Zip64) {
        const quint64 record = quint64(out.size());
        out += "PK\x06\x06";
        put(out,
            {{44, 8}, {45, 2}, {45, 2}, {0, 4}, {0, 4}, {count, 8}, {count, 8}, {directoryLength, 8}, {quint64(newDirectoryAt), 8}});
        out += "PK\x06\x07";
        put(out, {{0, 4}, {record, 8}, {1, 4}});
    }
    const quint64 stated = form == CountForm::Zip64 ? 0xFFFF : form == CountForm::Modulo ? count % 65536 : count;
    for (int k = 0; k < endRecords; ++k) {
        out += "PK\x05\x06";
        put(out, {{0, 2}, {0, 2}, {stated, 2}, {stated, 2}, {directoryLength, 4}, {quint64(newDirectoryAt), 4}, {0, 2}});
    }
    return out;
}

// A workbook of three sheets as another program would leave it: shared strings, formats, a
// comment on the second sheet (its own relationships), the third sheet hidden.
inline void makeThreeSheetWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_worksheet* first = workbook_add_worksheet(wb, "Sheet1");
    worksheet_write_string(first, 0, 0, "name", bold);
    worksheet_write_number(first, 1, 0, 42, nullptr);
    lxw_worksheet* second = workbook_add_worksheet(wb, "Sheet2");
    for (int r = 0; r < 30; ++r)
        worksheet_write_string(second, static_cast<lxw_row_t>(r), 3, "old", nullptr);
    worksheet_write_comment(second, 0, 3, "a note");
    lxw_worksheet* third = workbook_add_worksheet(wb, "数据");
    worksheet_write_string(third, 0, 0, "hidden", nullptr);
    worksheet_hide(third);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
}

// A workbook as a ledger export leaves it: a sheet of many rows of text (shared strings) and
// numbers, and a second sheet.
inline void makeLedgerWorkbook(const QString& path, int rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* amount = workbook_add_format(wb);
    format_set_num_format(amount, "#,##0.00");
    lxw_worksheet* ledger = workbook_add_worksheet(wb, "明细");
    for (int r = 0; r < rows; ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        worksheet_write_string(ledger, row, 0, QStringLiteral("客户%1").arg(r, 7, 10, QChar(u'0')).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(ledger, row, 1,
                               QStringLiteral("房号 %1-%2").arg(r % 37).arg(r % 1013).toUtf8().constData(), nullptr);
        worksheet_write_number(ledger, row, 2, r * 1.25, amount);
        worksheet_write_string(ledger, row, 3, QByteArray::number(quint32(r) * 2654435761u, 16).constData(), nullptr);
    }
    worksheet_write_string(workbook_add_worksheet(wb, "Sheet2"), 0, 0, "x", nullptr);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
}

// The layout an exported grid gets: three title rows, a caption row and data from row 4, text
// columns under "@", amount columns under "0.00_ ", borders and fonts on the block.
// With `textRows`, the rows below the captions come through Sheet::setTextRows, as the grid
// export gives them; the workbook must be the same.
inline Sheet exportLayout(const QString& name, const QString& title, bool textRows = false)
{
    Sheet s(name);
    const QStringList formats = {QStringLiteral("@"), QStringLiteral("@"), QStringLiteral("0.00_ "),
                                 QStringLiteral("0.00_ ")};
    const QList<QStringList> grid = {
        {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("备注")},
        {QStringLiteral("0012"), QStringLiteral("O'Brien & <Co>"), QStringLiteral("1,234.5"), QStringLiteral("abc")},
        {QStringLiteral("0013"), QStringLiteral(" 前后空格 "), QStringLiteral("-0.25"), QStringLiteral("7")},
    };
    s.setText(1, 1, title);
    s.setText(3, 1, QStringLiteral("打印日期：2024年03月05日"));
    s.setColumnWidth(1, 15);
    s.setColumnWidth(2, 0);
    s.setColumnWidth(3, 12.5);
    const int written = textRows ? 1 : int(grid.size());
    for (int i = 0; i < written; ++i) {
        for (int k = 0; k < 4; ++k) {
            s.setStyle(i + 4, k + 1, Style{.numberFormat = formats[k]});
            s.setText(i + 4, k + 1, grid[i][k]);
        }
    }
    if (textRows) {
        std::vector<Style> styles;
        for (const QString& format : formats)
            styles.push_back({.numberFormat = format, .fontSize = 10.5, .border = true});
        s.setTextRows(5, int(grid.size()) - 1, styles, [grid](int i, int c) { return grid[i + 1][c - 1]; });
    }
    for (int row = 1; row <= 3; ++row)
        s.merge({row, 1, row, 4});
    s.setRowStyle(1, {.horizontal = HAlign::Center});
    s.setRowStyle(2, {.horizontal = HAlign::Center});
    s.setRowStyle(3, {.horizontal = HAlign::Right});
    s.setRowStyle(4, {.horizontal = HAlign::Center});
    for (int row = 1; row <= 4; ++row)
        s.setRowStyle(row, {.vertical = VAlign::Center});
    s.setStyle({4, 1, 3 + written, 4}, {.border = true});
    s.setRowStyle(1, {.fontSize = 18});
    s.setRowStyle(2, {.fontSize = 12});
    s.setRowStyle(3, {.fontSize = 10});
    s.setStyle({4, 1, 3 + written, 4}, {.fontSize = 10.5});
    return s;
}

inline void checkExportLayout(const WorkbookReader& book, const QString& name, const QString& title)
{
    const auto sheet = book.sheet(name);
    QVERIFY(sheet);
    const auto text = [&](const QString& cell) {
        const auto c = sheet->cells.value(cell);
        return c.type == u"inlineStr" || c.type == u"s" ? c.value : QStringLiteral("<not text: %1>").arg(c.value);
    };
    const auto number = [&](const QString& cell) {
        const auto c = sheet->cells.value(cell);
        return c.type.isEmpty() && !c.value.isEmpty() ? c.value.toDouble() : qQNaN();
    };
    QCOMPARE(text(QStringLiteral("A1")), title);
    QCOMPARE(text(QStringLiteral("A3")), QStringLiteral("打印日期：2024年03月05日"));
    QCOMPARE(text(QStringLiteral("C4")), QStringLiteral("金额")); // a caption under the number format stays text
    QCOMPARE(text(QStringLiteral("A5")), QStringLiteral("0012")); // leading zeros kept under "@"
    QCOMPARE(text(QStringLiteral("B5")), QStringLiteral("O'Brien & <Co>"));
    QCOMPARE(text(QStringLiteral("B6")), QStringLiteral(" 前后空格 "));
    QCOMPARE(number(QStringLiteral("C5")), 1234.5);
    QCOMPARE(number(QStringLiteral("C6")), -0.25);
    QCOMPARE(text(QStringLiteral("D5")), QStringLiteral("abc"));
    QCOMPARE(number(QStringLiteral("D6")), 7.0);

    QCOMPARE(sheet->merges, (QStringList{QStringLiteral("A1:D1"), QStringLiteral("A2:D2"), QStringLiteral("A3:D3")}));
    QCOMPARE(sheet->widths.value(1), 15.7109375);
    QCOMPARE(sheet->widths.value(2), 0.0);
    QVERIFY(sheet->hiddenColumns.value(2));
    QCOMPARE(sheet->widths.value(3), 13.28515625); // 12.5 characters: 93 pixels

    // Whole-row formats of the title rows and the caption row.
    const auto rowFormat = [&](int row) { return book.format(sheet->rowFormats.value(row, -1)); };
    QVERIFY(sheet->rowFormats.contains(1) && sheet->rowFormats.contains(4));
    QCOMPARE(rowFormat(1).fontSize, 18.0);
    QCOMPARE(rowFormat(1).horizontal, QStringLiteral("center"));
    QCOMPARE(rowFormat(1).vertical, QStringLiteral("center"));
    QCOMPARE(rowFormat(2).fontSize, 12.0);
    QCOMPARE(rowFormat(3).horizontal, QStringLiteral("right"));
    QCOMPARE(rowFormat(3).fontSize, 10.0);
    QCOMPARE(rowFormat(4).horizontal, QStringLiteral("center"));

    const auto cellFormat = [&](const QString& cell) { return book.format(sheet->cells.value(cell).xf); };
    QCOMPARE(cellFormat(QStringLiteral("A1")).fontSize, 18.0);
    QCOMPARE(cellFormat(QStringLiteral("A3")).horizontal, QStringLiteral("right"));
    const auto caption = cellFormat(QStringLiteral("A4"));
    QCOMPARE(caption.numberFormat, QStringLiteral("@"));
    QCOMPARE(caption.horizontal, QStringLiteral("center"));
    QCOMPARE(caption.vertical, QStringLiteral("center"));
    QCOMPARE(caption.fontSize, 10.5);
    QVERIFY(caption.border);
    const auto amount = cellFormat(QStringLiteral("C6"));
    QCOMPARE(amount.numberFormat, QStringLiteral("0.00_ "));
    QCOMPARE(amount.fontSize, 10.5);
    QVERIFY(amount.border);
    QVERIFY(amount.horizontal.isEmpty()); // data rows keep their alignment
    QVERIFY(!cellFormat(QStringLiteral("A1")).border);
}

// Parts that writing a sheet into `sheetPart` may change; every other part keeps its bytes.
inline bool mayChange(const QString& part, const QString& sheetPart)
{
    static const QStringList workbookParts = {
        QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
        QStringLiteral("[Content_Types].xml"), QStringLiteral("docProps/app.xml"), QStringLiteral("xl/styles.xml")};
    const QString rels = sheetPart.section(u'/', 0, -2) + QStringLiteral("/_rels/") + sheetPart.section(u'/', -1)
                       + QStringLiteral(".rels");
    return workbookParts.contains(part) || part == sheetPart || part == rels;
}

// The parts [Content_Types].xml gives a type of their own that the package does not hold.
inline QStringList typedButMissing(const WorkbookReader& book)
{
    QStringList missing;
    QXmlStreamReader in(book.parts().value(QStringLiteral("[Content_Types].xml")));
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"Override")
            continue;
        const QString part = in.attributes().value(QLatin1String("PartName")).toString().mid(1);
        if (!book.parts().contains(part))
            missing.append(part);
    }
    return missing;
}

inline void checkOthersKept(const WorkbookReader& before, const WorkbookReader& after, const QString& sheetPart)
{
    // The notes on the written sheet went with its cells, their parts with them.
    QStringList notes;
    for (const auto& r : before.relationshipsOf(sheetPart)) {
        if (r.type == u"comments" || r.type == u"vmlDrawing")
            notes.append(r.target);
    }
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        if (mayChange(it.key(), sheetPart))
            continue;
        if (notes.contains(it.key())) {
            QVERIFY2(!after.parts().contains(it.key()), qPrintable(it.key() + QStringLiteral(" left behind")));
            continue;
        }
        QVERIFY2(after.parts().contains(it.key()), qPrintable(it.key()));
        QVERIFY2(after.parts().value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
    }
    // The formats already there keep their numbers: the old lists are the start of the new.
    for (const char* list : {"numFmts", "fonts", "borders", "cellXfs"}) {
        const QRegularExpression section(QStringLiteral("<%1[^>]*>(.*)</%1>").arg(QLatin1String(list)));
        const QString old =
            section.match(QString::fromUtf8(before.parts().value(QStringLiteral("xl/styles.xml")))).captured(1);
        const QString now =
            section.match(QString::fromUtf8(after.parts().value(QStringLiteral("xl/styles.xml")))).captured(1);
        QVERIFY2(now.startsWith(old), list);
    }
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    QCOMPARE(after.unlinkedParts(), before.unlinkedParts());
    QCOMPARE(after.danglingRelationships(), QStringList());
    QCOMPARE(typedButMissing(after), typedButMissing(before));
}

inline QStringList leftovers(const QString& folder, const QString& keep)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(keep);
    return names;
}

// Latin words in a description a user reads, other than in the names it quotes and the names
// of formats and libraries: a reason that came in a library's or the system's English.
inline QStringList englishIn(QString description)
{
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QStringList names = {QStringLiteral("xlsx"), QStringLiteral("Excel"), QStringLiteral("zip"),
                                      QStringLiteral("CRC"),  QStringLiteral("zlib"),  QStringLiteral("MB")};
    description.remove(quoted);
    QStringList found;
    for (auto words = word.globalMatch(description); words.hasNext();) {
        const QString w = words.next().captured();
        if (!names.contains(w))
            found.append(w);
    }
    return found;
}

// Writing the sheet into the workbook at `path` must fail with a description in Chinese that
// mentions `mentions`, leave the file byte for byte as it was, and leave nothing else in its
// folder.
inline void ExpectCleanFailure(const QString& path, const QString& sheetName, const QString& mentions)
{
    const QByteArray original = fileBytes(path);
    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
    QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    const QFileInfo file(path);
    QCOMPARE(leftovers(file.absolutePath(), file.fileName()), QStringList());
}

// A workbook whose calculation chain lists formula cells of its two sheets, "一" and "二" (the
// first through a following entry without its own sheet number).
inline bool makeCalcChainWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    worksheet_write_formula(workbook_add_worksheet(wb, "一"), 0, 0, "=1+1", nullptr);
    worksheet_write_formula(workbook_add_worksheet(wb, "二"), 0, 0, "=2+2", nullptr);
    if (workbook_close(wb) != LXW_NO_ERROR)
        return false;
    WorkbookReader book;
    if (!book.open(path))
        return false;
    QByteArray rels = book.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels"));
    rels.replace(
        "</Relationships>",
        "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    QByteArray types = book.parts().value(QStringLiteral("[Content_Types].xml"));
    types.replace(
        "</Types>",
        "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
    return putParts(
        path,
        {{QStringLiteral("xl/calcChain.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"A1\" i=\"1\"/><c r=\"B1\"/><c r=\"A1\" i=\"2\"/></calcChain>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
         {QStringLiteral("[Content_Types].xml"), types}});
}

// A picture of one pixel, in the PNG format.
const unsigned char kPixel[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

inline const QString kListName = QStringLiteral("管理处信息列表");

// A workbook a user keeps around the list the export writes into: a summary sheet whose formula
// adds up a column of the table on the list, and the list as an earlier export and the user left
// it: a title merged over A1:D1, the table 导出表 over A4:D8 (its last caption 说明, which the
// export writes as 备注), a hyperlink on B5, a note on C6, a picture at G2, widths on B:E and F,
// row 5 made 30 points high and row 9 hidden, landscape pages one page wide, a header, a red
// tab, the caption rows frozen, a zoom of 85 %, a conditional format on C5:C100 (amounts over
// 100) and one on A5:D100 that reads its row's amount, and a list to choose from on B5:B200.
inline bool makeUsersWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* summary = workbook_add_worksheet(wb, "汇总");
    lxw_worksheet* list = workbook_add_worksheet(wb, kListName.toUtf8().constData());
    worksheet_write_string(summary, 0, 0, "金额合计", nullptr);
    worksheet_write_formula_num(summary, 0, 1, "=SUM(导出表[金额])", nullptr, 150);

    worksheet_merge_range(list, 0, 0, 0, 3, "旧的标题", nullptr);
    lxw_table_column captions[4] = {};
    const char* headers[] = {"编号", "名称", "金额", "说明"};
    for (int c = 0; c < 4; ++c)
        captions[c].header = const_cast<char*>(headers[c]);
    lxw_table_column* columns[] = {&captions[0], &captions[1], &captions[2], &captions[3], nullptr};
    lxw_table_options table{};
    table.name = const_cast<char*>("导出表");
    table.columns = columns;
    worksheet_add_table(list, 3, 0, 7, 3, &table);
    const char* rows[][3] = {{"001", "甲", "旧1"}, {"002", "乙", "旧2"}, {"003", "丙", ""}, {"004", "丁", "旧4"}};
    const double amounts[] = {30, 40, 50, 30};
    for (lxw_row_t r = 0; r < 4; ++r) {
        worksheet_write_string(list, r + 4, 0, rows[r][0], nullptr);
        worksheet_write_string(list, r + 4, 1, rows[r][1], nullptr);
        worksheet_write_number(list, r + 4, 2, amounts[r], nullptr);
        worksheet_write_string(list, r + 4, 3, rows[r][2], nullptr);
    }
    worksheet_write_url(list, 4, 1, "https://example.com/甲", nullptr);
    worksheet_write_comment(list, 5, 2, "旧的批注");
    worksheet_insert_image_buffer(list, 1, 6, kPixel, sizeof kPixel);
    worksheet_set_column(list, 1, 4, 22, nullptr);
    worksheet_set_column(list, 5, 5, 30, nullptr);
    worksheet_set_row(list, 4, 30, nullptr);
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    worksheet_set_row_opt(list, 8, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    worksheet_set_landscape(list);
    worksheet_fit_to_pages(list, 1, 0);
    worksheet_set_header(list, "&C管理处信息列表");
    worksheet_set_tab_color(list, LXW_COLOR_RED);
    worksheet_freeze_panes(list, 4, 0);
    worksheet_set_zoom(list, 85);
    lxw_format* red = workbook_add_format(wb);
    format_set_font_color(red, LXW_COLOR_RED);
    lxw_conditional_format over{};
    over.type = LXW_CONDITIONAL_TYPE_CELL;
    over.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
    over.value = 100;
    over.format = red;
    worksheet_conditional_format_range(list, 4, 2, 99, 2, &over);
    lxw_conditional_format byRow{};
    byRow.type = LXW_CONDITIONAL_TYPE_FORMULA;
    byRow.value_string = const_cast<char*>("=$C5>100");
    byRow.format = red;
    worksheet_conditional_format_range(list, 4, 0, 99, 3, &byRow);
    const char* choices[] = {"甲", "乙", nullptr};
    lxw_data_validation choice{};
    choice.validate = LXW_VALIDATION_TYPE_LIST;
    choice.value_list = const_cast<char**>(choices);
    worksheet_data_validation_range(list, 4, 1, 199, 1, &choice);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The element of a part, canonical: names without prefixes, attributes sorted, text as read; so
// that an element kept as it was compares equal however it was written out.
inline QString canonicalElement(const QByteArray& part, const QString& localName)
{
    QXmlStreamReader in(part);
    QString text;
    int inside = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && (inside > 0 || in.name() == localName)) {
            ++inside;
            QStringList attributes;
            for (const QXmlStreamAttribute& a : in.attributes())
                attributes.append(a.name().toString() + u'=' + a.value().toString());
            attributes.sort();
            text += u'<' + in.name().toString() + u' ' + attributes.join(u' ') + u'>';
        } else if (in.isEndElement() && inside > 0) {
            text += QStringLiteral("</>");
            if (--inside == 0)
                break;
        } else if (in.isCharacters() && inside > 0) {
            text += in.text();
        }
    }
    return text;
}

// The attribute of the first element of that name in the part.
inline QString attributeOf(const QByteArray& part, const QString& element, const QString& attribute)
{
    QXmlStreamReader in(part);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == element)
            return in.attributes().value(attribute).toString();
    }
    return {};
}

// Every value of the attribute on elements of that name, in order.
inline QStringList attributesOf(const QByteArray& part, const QString& element, const QString& attribute)
{
    QStringList values;
    QXmlStreamReader in(part);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == element)
            values.append(in.attributes().value(attribute).toString());
    }
    return values;
}

// A sheet's part with the results its formulas store left out: they are the workbook's
// calculation's, which the export may ask for again.
inline QByteArray withoutFormulaResults(QByteArray sheet)
{
    static const QRegularExpression result(QStringLiteral("(</f>|<f[^>]*/>)<v>[^<]*</v>"));
    return QString::fromUtf8(sheet).replace(result, QStringLiteral("\\1")).toUtf8();
}

// The worksheet's elements in the order the file format gives them.
inline const QStringList kWorksheetElements = {QStringLiteral("sheetPr"),
                                               QStringLiteral("dimension"),
                                               QStringLiteral("sheetViews"),
                                               QStringLiteral("sheetFormatPr"),
                                               QStringLiteral("cols"),
                                               QStringLiteral("sheetData"),
                                               QStringLiteral("sheetCalcPr"),
                                               QStringLiteral("sheetProtection"),
                                               QStringLiteral("protectedRanges"),
                                               QStringLiteral("scenarios"),
                                               QStringLiteral("autoFilter"),
                                               QStringLiteral("sortState"),
                                               QStringLiteral("dataConsolidate"),
                                               QStringLiteral("customSheetViews"),
                                               QStringLiteral("mergeCells"),
                                               QStringLiteral("phoneticPr"),
                                               QStringLiteral("conditionalFormatting"),
                                               QStringLiteral("dataValidations"),
                                               QStringLiteral("hyperlinks"),
                                               QStringLiteral("printOptions"),
                                               QStringLiteral("pageMargins"),
                                               QStringLiteral("pageSetup"),
                                               QStringLiteral("headerFooter"),
                                               QStringLiteral("rowBreaks"),
                                               QStringLiteral("colBreaks"),
                                               QStringLiteral("customProperties"),
                                               QStringLiteral("cellWatches"),
                                               QStringLiteral("ignoredErrors"),
                                               QStringLiteral("smartTags"),
                                               QStringLiteral("drawing"),
                                               QStringLiteral("legacyDrawing"),
                                               QStringLiteral("legacyDrawingHF"),
                                               QStringLiteral("drawingHF"),
                                               QStringLiteral("picture"),
                                               QStringLiteral("oleObjects"),
                                               QStringLiteral("controls"),
                                               QStringLiteral("webPublishItems"),
                                               QStringLiteral("tableParts"),
                                               QStringLiteral("extLst")};

inline bool inWorksheetOrder(const QStringList& elements)
{
    int last = -1;
    for (const QString& e : elements) {
        const int at = int(kWorksheetElements.indexOf(e));
        if (at < 0)
            continue; // another namespace's: kept where it stands
        if (at <= last && !(at == last && e == u"conditionalFormatting"))
            return false;
        last = at;
    }
    return true;
}

inline const QByteArray kWorksheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// Cells from A1 to D8, as the old list leaves them to be cleared.
inline const QByteArray kOldCells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>旧</t></is></c></row>"
                                    "<row r=\"8\"><c r=\"D8\"><v>8</v></c></row></sheetData>";

// The three-sheet workbook with Sheet1's part as given, and more parts (a relationships part,
// a table) put beside it; `types` adds their content types.
inline bool workbookWithSheet(const QString& path, const QByteArray& sheet, QMap<QString, QByteArray> more = {},
                              const QByteArray& types = {})
{
    makeThreeSheetWorkbook(path);
    WorkbookReader book;
    if (!book.open(path))
        return false;
    more.insert(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    if (!types.isEmpty())
        more.insert(
            QStringLiteral("[Content_Types].xml"),
            QByteArray(book.parts().value(QStringLiteral("[Content_Types].xml"))).replace("</Types>", types + "</Types>"));
    return putParts(path, more);
}

// What lies on cells in a sheet's part: each conditional format, validation, ignored error and
// hyperlink with the cells it is on, and the count a list of validations states.
inline QStringList entriesOnCells(const QByteArray& part)
{
    QStringList entries;
    QXmlStreamReader in(part);
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = in.attributes();
        const QString name = in.name().toString();
        if (name == u"conditionalFormatting" || name == u"dataValidation" || name == u"ignoredError")
            entries.append(name + u' ' + a.value(QLatin1String("sqref")).toString());
        else if (name == u"hyperlink")
            entries.append(name + u' ' + a.value(QLatin1String("ref")).toString());
        else if (name == u"dataValidations")
            entries.append(name + u' ' + a.value(QLatin1String("count")).toString());
    }
    return entries;
}

// A workbook a user keeps: a list that the export writes again ("管理处信息列表", with a table
// on it), and sheets whose formulas read it in every way a formula can, or do not read it. Each
// cell as another program stored it, with the result it gave then, and whether that result may
// no longer hold once the list is written again, or once a sheet "新表" is added.
struct FormulaCase {
    const char* sheet;
    const char* cell;
    const char* xml;
    bool listWritten; // its result is dropped when the list is written again
    bool sheetAdded;  // ... when "新表" is added
};

inline const FormulaCase kFormulaCases[] = {
    {"汇总", "A1", R"(<c r="A1" t="str"><f>管理处信息列表!B5</f><v>旧值B5</v></c>)", true, false},
    {"汇总", "B1", R"(<c r="B1"><f>'管理处信息列表'!C5*2</f><v>20</v></c>)", true, false},
    {"汇总", "C1", R"(<c r="C1"><f>SUM(列表金额)</f><v>150</v></c>)", true, false},
    {"汇总", "D1", R"(<c r="D1"><f>SUM(导出表[金额])</f><v>150</v></c>)", true, false},
    {"汇总", "E1", R"(<c r="E1"><f>明细!A1+1</f><v>11</v></c>)", true, false},
    {"汇总", "F1", R"(<c r="F1"><f>SUM(明细:独立!C5)</f><v>99</v></c>)", true, false},
    {"汇总", "G1", R"(<c r="G1" t="e"><f>1/0+管理处信息列表!C5</f><v>#DIV/0!</v></c>)", true, false},
    {"汇总", "H1", R"(<c r="H1" s="1" t="b"><f>管理处信息列表!C5&gt;3</f><v>0</v></c>)", true, false},
    {"汇总", "I1", R"(<c r="I1"><f>1+1</f><v>2</v></c>)", false, false},
    {"汇总", "J1", R"(<c r="J1" t="str"><f>A1&amp;"!"</f><v>旧值B5!</v></c>)", true, false},
    {"汇总", "K1", R"(<c r="K1" t="str"><f>"管理处信息列表!B5"</f><v>管理处信息列表!B5</v></c>)", false, false},
    {"汇总", "L1", R"(<c r="L1"><f>[1]管理处信息列表!B5</f><v>7</v></c>)", false, false},
    {"汇总", "M1", R"(<c r="M1"><f>'[1]管理处信息列表'!B5+0</f><v>8</v></c>)", false, false},
    {"汇总", "A2", R"(<c r="A2"><f t="shared" ref="A2:A4" si="0">管理处信息列表!C5*10</f><v>1</v></c>)", true, false},
    {"汇总", "B2", R"(<c r="B2"><f t="array" ref="B2:B3">管理处信息列表!C5:C6+100</f><v>101</v></c>)", true, false},
    {"汇总", "A3", R"(<c r="A3"><f t="shared" si="0"/><v>2</v></c>)", true, false},
    {"汇总", "B3", R"(<c r="B3"><v>102</v></c>)", true, false},
    {"汇总", "C3", R"(<c r="C3"><v>5</v></c>)", false, false},
    {"汇总", "A4", R"(<c r="A4"><f t="shared" si="0"/><v>3</v></c>)", true, false},
    {"明细", "A1", R"(<c r="A1"><f>管理处信息列表!C5+0</f><v>10</v></c>)", true, false},
    {"明细", "B2", R"(<c r="B2"><f t="dataTable" ref="B2:B3" dt2D="0" dtr="0" r1="A1"/><v>9</v></c>)", true, false},
    {"明细", "B3", R"(<c r="B3"><v>8</v></c>)", true, false},
    {"独立", "A1", R"(<c r="A1"><f>SUM(B1:B3)</f><v>6</v></c>)", false, false},
    {"独立", "A2", R"(<c r="A2"><f>税率*2</f><v>0.34</v></c>)", false, false},
    {"独立", "A3", R"(<c r="A3"><f>'O''Brien'!A1</f><v>1</v></c>)", false, false},
    {"动态", "A1", R"(<c r="A1" t="str"><f>INDIRECT("新表!A1")</f><v>旧</v></c>)", true, true},
    {"动态", "B1", R"(<c r="B1"><f>1+1</f><v>2</v></c>)", false, false},
    {"报表", "A1", R"(<c r="A1"><f>明细!A1*2</f><v>20</v></c>)", true, false}, // through a sheet that reads it
    // Ranges of sheets: the list at the end of one (its names bare or quoted together), at its
    // start, inside it, and right before one.
    {"汇总", "A7", R"(<c r="A7"><f>SUM(备用:管理处信息列表!C5)</f><v>10</v></c>)", true, false},
    {"汇总", "B7", R"(<c r="B7"><f>SUM(管理处信息列表:独立!C5)</f><v>10</v></c>)", true, false},
    {"汇总", "C7", R"(<c r="C7"><f>SUM(备用:独立!C5)</f><v>10</v></c>)", true, false},
    {"汇总", "F7", R"(<c r="F7"><f>SUM('备用:管理处信息列表'!C5)</f><v>10</v></c>)", true, false},
    {"独立", "A7", R"(<c r="A7"><f>SUM(独立:附表!C5)</f><v>0</v></c>)", false, false},
    // A name of the sheet's own before the workbook's: 汇总's 税率 is on the list, the workbook's
    // (which 独立!A2 reads) is not; the workbook's 费率 is on the list, 独立's own is not.
    {"汇总", "D7", R"(<c r="D7"><f>税率*3</f><v>30</v></c>)", true, false},
    {"汇总", "E7", R"(<c r="E7"><f>费率+1</f><v>11</v></c>)", true, false},
    {"独立", "B7", R"(<c r="B7"><f>费率*2</f><v>0</v></c>)", false, false},
};

// The sheets in the workbook's order, the list fourth.
inline const QStringList kFormulaSheets = {
    QStringLiteral("汇总"),           QStringLiteral("明细"),    QStringLiteral("备用"),
    QStringLiteral("管理处信息列表"), QStringLiteral("独立"),    QStringLiteral("附表"),
    QStringLiteral("动态"),           QStringLiteral("O'Brien"), QStringLiteral("报表")};

// The number of the sheet's part (sheet1.xml …), which is also its relationship's and its own:
// the sheets that came to the workbook last have the last numbers.
inline int formulaSheetNumber(const QString& sheet)
{
    static const QStringList byNumber = {
        QStringLiteral("汇总"), QStringLiteral("明细"), QStringLiteral("管理处信息列表"),
        QStringLiteral("独立"), QStringLiteral("动态"), QStringLiteral("O'Brien"),
        QStringLiteral("报表"), QStringLiteral("备用"), QStringLiteral("附表")};
    return int(byNumber.indexOf(sheet)) + 1;
}

inline int rowOf(const char* cell)
{
    return QString::fromLatin1(cell).remove(QRegularExpression(QStringLiteral("[A-Z]"))).toInt();
}

inline bool makeFormulaWorkbook(const QString& path)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray officeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const auto worksheet = [&](const QByteArray& rows, const QByteArray& after = {}) {
        return head + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + officeRelationships + "\"><sheetData>" + rows
             + "</sheetData>" + after + "</worksheet>";
    };
    QMap<QString, QByteArray> parts;
    QByteArray sheets;
    QByteArray relationships;
    QByteArray types;
    for (const QString& name : kFormulaSheets) {
        const int n = formulaSheetNumber(name);
        const QByteArray number = QByteArray::number(n);
        sheets += "<sheet name=\"" + name.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + number + "\" r:id=\"rId" + number
                + "\"/>";
        relationships += "<Relationship Id=\"rId" + number + "\" Type=\"" + officeRelationships
                       + "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + number
               + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        QByteArray rows;
        int row = 0;
        for (const FormulaCase& c : kFormulaCases) {
            if (name != QString::fromUtf8(c.sheet))
                continue;
            if (rowOf(c.cell) != row) {
                if (row != 0)
                    rows += "</row>";
                row = rowOf(c.cell);
                rows += "<row r=\"" + QByteArray::number(row) + "\">";
            }
            rows += c.xml;
        }
        if (row != 0)
            rows += "</row>";
        if (name == u"管理处信息列表") {
            rows = "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>编号</t></is></c><c r=\"B4\" t=\"inlineStr\"><is><t>名称</t></is></c><c r=\"C4\" t=\"inlineStr\"><is><t>金额</t></is></c></row>"
                   "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>01</t></is></c><c r=\"B5\" t=\"inlineStr\"><is><t>旧值B5</t></is></c><c r=\"C5\"><v>10</v></c></row>";
            parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n),
                         worksheet(rows, "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"));
            parts.insert(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(n),
                         head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
                             + officeRelationships + "/table\" Target=\"../tables/table1.xml\"/></Relationships>");
        } else if (name == u"O'Brien") {
            parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n),
                         worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
        } else {
            parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), worksheet(rows));
        }
    }
    parts.insert(
        QStringLiteral("xl/tables/table1.xml"),
        head + "<table xmlns=\"" + main
            + "\" id=\"1\" name=\"导出表\" displayName=\"导出表\" ref=\"A4:C5\"><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"编号\"/><tableColumn id=\"2\" name=\"名称\"/><tableColumn id=\"3\" name=\"金额\"/></tableColumns></table>");
    parts.insert(
        QStringLiteral("xl/workbook.xml"),
        head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + officeRelationships + "\"><sheets>" + sheets
            + "</sheets><definedNames><definedName name=\"列表金额\">管理处信息列表!$C$5:$C$6</definedName>"
              "<definedName name=\"税率\">独立!$C$1</definedName><definedName name=\"税率\" localSheetId=\"0\">管理处信息列表!$C$5</definedName>"
              "<definedName name=\"费率\">管理处信息列表!$C$5</definedName><definedName name=\"费率\" localSheetId=\"4\">独立!$C$2</definedName>"
              "</definedNames><calcPr calcId=\"191029\"/></workbook>");
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     + relationships + "</Relationships>");
    parts.insert(QStringLiteral("_rels/.rels"),
                 head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
                     + officeRelationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    parts.insert(
        QStringLiteral("[Content_Types].xml"),
        head
            + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/tables/table1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"
            + types + "</Types>");
    return putParts(path, parts);
}

// A cell of a sheet part as it is stored.
struct StoredCell {
    QString type;    // its t attribute
    QString formula; // the f element's attributes and text, "" without one
    QString result;  // the text of its v or is; null without either
};

inline QMap<QString, StoredCell> storedCells(const QByteArray& xml)
{
    QMap<QString, StoredCell> cells;
    QXmlStreamReader in(xml);
    QString cell;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (in.name() == u"c") {
            cell = in.attributes().value(QLatin1String("r")).toString();
            cells[cell].type = in.attributes().value(QLatin1String("t")).toString();
        } else if (in.name() == u"f") {
            QStringList attributes;
            for (const QXmlStreamAttribute& a : in.attributes())
                attributes += a.name().toString() + u'=' + a.value().toString();
            cells[cell].formula = attributes.join(u' ') + u'|' + in.readElementText();
        } else if (in.name() == u"v" || in.name() == u"is") {
            cells[cell].result = in.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return in.hasError() ? QMap<QString, StoredCell>() : cells;
}

// The first program of `names` on the path that runs with `arguments` and exits 0, or empty.
inline QString workingProgram(const QStringList& names, const QStringList& arguments)
{
    for (const QString& name : names) {
        const QString program = name.startsWith(u'/') ? name : QStandardPaths::findExecutable(name);
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            continue;
        QProcess probe;
        probe.start(program, arguments);
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return program;
    }
    return {};
}

// The child that adds a sheet under limits (unpackingStaysWithinLimits) is this program, run
// with the workbook's path in this variable.
constexpr char kChildWorkbookVariable[] = "SHUHENG_XLSX_CHILD_WORKBOOK";
// and the sheet it writes, "新表" without it.
constexpr char kChildSheetVariable[] = "SHUHENG_XLSX_CHILD_SHEET";
// What adding a sheet may take in the child: the whole address space, libraries included (some
// 60 MB), and the time. Enough for a real workbook of some MB; taking in one of the padded
// parts below as far as it unpacks takes gigabytes, or half a gigabyte for the start of a
// sheet, and up to a minute. The time is on the clock: at 20 s, some 14 times the slowest case
// takes on a quiet machine (1.4 s, the workbook of as many parts as allowed).
constexpr long long kChildAddressSpace = 384LL << 20;
constexpr int kChildSeconds = 20;

// A part read by libzip piece by piece as it packs it: `blanks` spaces between `head` and
// `tail`, never held whole.
// Blanks as a part is padded with: one byte repeated, which deflate packs a thousand times over,
// as no writer's part packs; or spaces with a line feed somewhere in every 64, which pack 20
// (deflate's level 1) to 47 times (level 9), as much as the most compressible sheets real
// writers make.
enum class Padding { Repeated, Varied };

struct PaddedPart {
    QByteArray head;
    qint64 blanks = 0;
    QByteArray tail;
    Padding padding = Padding::Varied;
    qint64 at = 0;
    zip_error_t error;
};

// A number of no pattern deflate finds, for each `x`.
inline quint64 scrambled(quint64 x)
{
    x *= 0x9E3779B97F4A7C15ULL;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ULL;
    return x ^ (x >> 29);
}

// Fills `out` with the padding's bytes from `at` on.
inline void padding(char* out, qint64 at, qint64 n, Padding kind)
{
    memset(out, ' ', static_cast<size_t>(n));
    if (kind == Padding::Repeated)
        return;
    for (qint64 block = at / 64; block * 64 < at + n; ++block) {
        const qint64 feed = block * 64 + qint64(scrambled(quint64(block)) % 64);
        if (feed >= at && feed < at + n)
            out[feed - at] = '\n';
    }
}

inline zip_int64_t readPaddedPart(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* part = static_cast<PaddedPart*>(state);
    const qint64 size = part->head.size() + part->blanks + part->tail.size();
    switch (command) {
    case ZIP_SOURCE_OPEN: part->at = 0; return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        const qint64 wanted = std::min(static_cast<qint64>(length), size - part->at);
        for (qint64 done = 0; done < wanted;) {
            const qint64 at = part->at + done;
            const qint64 blanksEnd = part->head.size() + part->blanks;
            qint64 n = 0;
            if (at < part->head.size()) {
                n = std::min(wanted - done, part->head.size() - at);
                memcpy(out + done, part->head.constData() + at, static_cast<size_t>(n));
            } else if (at < blanksEnd) {
                n = std::min(wanted - done, blanksEnd - at);
                padding(out + done, at - part->head.size(), n, part->padding);
            } else {
                n = std::min(wanted - done, part->tail.size() - (at - blanksEnd));
                memcpy(out + done, part->tail.constData() + (at - blanksEnd), static_cast<size_t>(n));
            }
            done += n;
        }
        part->at += wanted;
        return wanted;
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&part->error);
        delete part;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

// Puts `blanks` spaces after the start tag of the root element of `part` of the workbook, or
// after `after` when given.
inline bool padPart(const QString& path, const QString& part, qint64 blanks, const QByteArray& after = {},
                    Padding kind = Padding::Varied)
{
    WorkbookReader book;
    if (!book.open(path) || !book.parts().contains(part))
        return false;
    const QByteArray content = book.parts().value(part);
    const qsizetype root = content.indexOf('<', content.indexOf("?>") + 2);
    qsizetype cut = content.indexOf('>', root) + 1;
    if (!after.isEmpty()) {
        if (!content.contains(after))
            return false;
        cut = content.indexOf(after) + after.size();
    }
    auto* state = new PaddedPart{content.left(cut), blanks, content.mid(cut), kind, 0, {}};
    zip_error_init(&state->error);
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, nullptr);
    zip_source_t* source = z ? zip_source_function(z, readPaddedPart, state) : nullptr;
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
        if (z)
            zip_discard(z);
        return false;
    }
    const zip_int64_t index = zip_file_add(z, part.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        zip_discard(z);
        return false;
    }
    // Packed quickly: hundreds of MB of it at libzip's own level take many seconds.
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    return zip_close(z) == 0;
}

// Adds a part of `bytes` random bytes, which no zip makes smaller, as a picture adds its own:
// the workbook is that much larger, and what it may unpack to grows with it.
inline bool addIncompressiblePart(const QString& path, qint64 bytes)
{
    QByteArray noise(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), bytes / 4);
    return putParts(path, {{QStringLiteral("xl/media/noise.bin"), noise}});
}

// Each entry's CRC and unpacked size as the zip states them, by name: whether a part kept its
// content, told without unpacking it.
inline QMap<QString, QPair<quint32, quint64>> entryDigests(const QString& path)
{
    QMap<QString, QPair<quint32, quint64>> digests;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return digests;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0)
            digests.insert(QString::fromUtf8(st.name), {st.crc, st.size});
    }
    zip_discard(z);
    return digests;
}

#ifdef Q_OS_UNIX
// Run in the child: adds the sheet within the limits and prints the description of the
// failure, or "ok". Past the memory the allocation fails and the child dies of it; past the
// time the alarm ends it.
inline int addSheetWithinLimits(const QString& path, const QString& sheetName)
{
#if !defined(__SANITIZE_ADDRESS__) // which has reserved terabytes of address space by now
    const rlimit memory{rlim_t(kChildAddressSpace), rlim_t(kChildAddressSpace)};
    if (setrlimit(RLIMIT_AS, &memory) != 0)
        return 2;
#endif
    alarm(unsigned(kChildSeconds));
    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    const QByteArray said = result.ok ? QByteArray("ok") : result.error.toUtf8();
    return fwrite(said.constData(), 1, static_cast<size_t>(said.size()), stdout) == size_t(said.size()) ? 0 : 3;
}
#endif

inline const QString kNotesPart = QStringLiteral("xl/comments9.xml");
inline const QString kNotesDrawingPart = QStringLiteral("xl/drawings/vmlDrawing9.vml");
inline const QString kThreadsPart = QStringLiteral("xl/threadedComments/threadedComment9.xml");
inline const QString kPersonsPart = QStringLiteral("xl/persons/person.xml");
inline const QString kHeaderDrawingPart = QStringLiteral("xl/drawings/vmlDrawing8.vml");

// The three-sheet workbook whose Sheet1 holds the old cells `cells` (A1:D8), `more` after them
// (merges, validations), and notes on `notes` with the legacy drawing `vml`; with `threaded`, each
// note has its thread, the first note a reply too, and the workbook the persons who wrote them.
inline bool workbookWithNotes(const QString& path, const QStringList& notes, const QByteArray& vml, bool threaded,
                              const QByteArray& more = {}, const QByteArray& headerDrawing = {},
                              const QByteArray& cells = kOldCells)
{
    const QByteArray relationship = "<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"%3\"/>";
    const auto link = [&](int id, const char* type, const char* target) {
        return QByteArray(relationship).replace("%1", QByteArray::number(id)).replace("%2", type).replace("%3", target);
    };
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + link(1, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
               "../drawings/vmlDrawing9.vml")
        + link(2, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments", "../comments9.xml");
    QByteArray types =
        "<Override PartName=\"/xl/comments9.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>";
    QByteArray comments =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors><author>甲</author></authors><commentList>";
    QByteArray threads =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\">";
    const QByteArray person = "{11111111-0000-0000-0000-000000000001}";
    for (int i = 0; i < notes.size(); ++i) {
        const QByteArray ref = notes[i].toLatin1();
        const QByteArray id = "{00000000-0001-0000-0000-00000000000" + QByteArray::number(i) + '}';
        comments += "<comment ref=\"" + ref + "\" authorId=\"0\"><text><t>批注" + ref + "</t></text></comment>";
        threads += "<threadedComment ref=\"" + ref + "\" dT=\"2024-03-05T10:00:00.00\" personId=\"" + person
                 + "\" id=\"" + id + "\"><text>批注" + ref + "</text></threadedComment>";
        if (i == 0)
            threads += "<threadedComment ref=\"" + ref + "\" dT=\"2024-03-05T11:00:00.00\" personId=\"" + person
                     + "\" id=\"{00000000-0002-0000-0000-000000000000}\" parentId=\"" + id
                     + "\"><text>回复</text></threadedComment>";
    }
    QMap<QString, QByteArray> parts{{kNotesDrawingPart, vml}, {kNotesPart, comments + "</commentList></comments>"}};
    if (threaded) {
        rels += link(3, "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment",
                     "../threadedComments/threadedComment9.xml");
        types += "<Override PartName=\"/xl/threadedComments/threadedComment9.xml\" ContentType=\"application/vnd.ms-excel.threadedcomments+xml\"/>"
                 "<Override PartName=\"/xl/persons/person.xml\" ContentType=\"application/vnd.ms-excel.person+xml\"/>";
        parts.insert(kThreadsPart, threads + "</ThreadedComments>");
        parts.insert(kPersonsPart,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<personList xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\"><person displayName=\"甲\" id=\""
                         + person + "\" userId=\"甲\" providerId=\"None\"/></personList>");
    }
    QByteArray drawings = "<legacyDrawing r:id=\"rId1\"/>";
    if (!headerDrawing.isEmpty()) {
        rels += link(4, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
                     "../drawings/vmlDrawing8.vml");
        parts.insert(kHeaderDrawingPart, headerDrawing);
        drawings += "<legacyDrawingHF r:id=\"rId4\"/>";
    }
    parts.insert(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels + "</Relationships>");
    if (!workbookWithSheet(path, kWorksheetHead + cells + more + drawings + "</worksheet>", parts, types))
        return false;
    if (!threaded)
        return true;
    WorkbookReader book;
    if (!book.open(path))
        return false;
    const QString workbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
    return putParts(
        path, {{workbookRels, QByteArray(book.parts().value(workbookRels))
                                  .replace("</Relationships>",
                                           link(99, "http://schemas.microsoft.com/office/2017/10/relationships/person",
                                                "persons/person.xml")
                                               + "</Relationships>")}});
}

// The shapes of a legacy drawing, in order, each with what it shows: "Note F3" for a note's shape
// on F3, else the type of its object. Read by their bounds, as the drawings here hold no shape
// within another.
inline std::vector<std::pair<QRegularExpressionMatch, QString>> drawingShapes(const QString& vml)
{
    static const QRegularExpression shape(QStringLiteral("<v:shape\\s.*?</v:shape>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression type(QStringLiteral("ObjectType=\"(\\w+)\""));
    static const QRegularExpression row(QStringLiteral("<x:Row>\\s*(\\d+)\\s*</x:Row>"));
    static const QRegularExpression column(QStringLiteral("<x:Column>\\s*(\\d+)\\s*</x:Column>"));
    std::vector<std::pair<QRegularExpressionMatch, QString>> shapes;
    for (auto it = shape.globalMatch(vml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString text = m.captured();
        QString object = type.match(text).captured(1);
        if (object == u"Note")
            object += u' ' + cellName(row.match(text).captured(1).toInt() + 1, column.match(text).captured(1).toInt() + 1);
        shapes.emplace_back(m, object);
    }
    return shapes;
}

inline QStringList drawingObjects(const QByteArray& vml)
{
    QStringList objects;
    for (const auto& [shape, object] : drawingShapes(QString::fromLatin1(vml)))
        objects.append(object);
    return objects;
}

// The legacy drawing without the shapes of the notes on other cells than `kept`, every other
// byte as it was.
inline QByteArray withNotesOn(const QByteArray& vml, const QStringList& kept)
{
    const QString text = QString::fromLatin1(vml);
    QString left;
    qsizetype at = 0;
    for (const auto& [shape, object] : drawingShapes(text)) {
        if (!object.startsWith(QLatin1String("Note ")) || kept.contains(object.mid(5)))
            continue;
        left += text.mid(at, shape.capturedStart() - at);
        at = shape.capturedEnd();
    }
    return (left + text.mid(at)).toLatin1();
}

// A table's part: `children` are its autoFilter, sortState and tableColumns, as a case gives them.
inline QByteArray tablePart(int id, const char* name, const char* ref, const QByteArray& attributes,
                            const QByteArray& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\""
           "http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\""
         + QByteArray::number(id) + "\" name=\"" + name + "\" displayName=\"" + name + "\" ref=\"" + ref + "\""
         + attributes + ">" + children + "</table>";
}

// Columns of a table, named as the export captions them (编号, 名称, 金额), then a, b ...
inline QByteArray tableColumns(int count, const QByteArray& onEach = {})
{
    static const char* captions[] = {"编号", "名称", "金额", "备注"};
    QByteArray columns = "<tableColumns count=\"" + QByteArray::number(count) + "\">";
    for (int c = 0; c < count; ++c)
        columns += "<tableColumn id=\"" + QByteArray::number(c + 1) + "\" name=\"" + captions[c] + "\"" + onEach + "/>";
    return columns + "</tableColumns>";
}

// The three-sheet workbook whose Sheet1 holds the old list (A1 to D8), then `tail` (a filter of
// its own), and the tables of `tables` (table1.xml, table2.xml ...).
inline bool workbookWithTables(const QString& path, const QList<QByteArray>& tables, const QByteArray& tail = {})
{
    QByteArray parts = "<tableParts count=\"" + QByteArray::number(tables.size()) + "\">";
    QByteArray relationships = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\""
                               "http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray types;
    QMap<QString, QByteArray> more;
    for (qsizetype k = 0; k < tables.size(); ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        parts += "<tablePart r:id=\"rId" + n + "\"/>";
        relationships += "<Relationship Id=\"rId" + n
                       + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
                         "Target=\"../tables/table"
                       + n + ".xml\"/>";
        types += "<Override PartName=\"/xl/tables/table" + n
               + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>";
        more.insert(QStringLiteral("xl/tables/table%1.xml").arg(k + 1), tables[k]);
    }
    more.insert(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), relationships + "</Relationships>");
    return workbookWithSheet(path, kWorksheetHead + kOldCells + tail + parts + "</tableParts></worksheet>", more, types);
}

// A list as the export writes it into Sheet1: titles merged over A to C in rows 1 to 3, captions
// in row 4, and amounts 1, 2, 3 ... down to `lastRow`.
inline Sheet listTo(int lastRow)
{
    Sheet s(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("标题"));
    const QStringList captions = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额")};
    for (int c = 1; c <= 3; ++c)
        s.setText(4, c, captions[c - 1]);
    for (int r = 5; r <= lastRow; ++r) {
        s.setText(r, 1, QStringLiteral("%1").arg(r - 4, 3, 10, QChar(u'0')));
        s.setValue(r, 3, CellValue::fromNumber(r - 4));
    }
    for (int row = 1; row <= 3; ++row)
        s.merge({row, 1, row, 3});
    return s;
}

// Every ref of a table's part, in order: the table's, its filter's, its sort's.
inline QString refsOf(const QByteArray& part)
{
    QStringList refs;
    QXmlStreamReader in(part);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.attributes().hasAttribute(QStringLiteral("ref")))
            refs.append(in.name().toString() + u'=' + in.attributes().value(QStringLiteral("ref")).toString());
    }
    return refs.join(u' ');
}

// A part of a crafted zip: `head`, then `unit` `count` times, then `tail`.
struct CraftedPart {
    QString name;
    QByteArray head;
    QByteArray unit;
    qint64 count = 0;
    QByteArray tail;
};

struct DeflatedPart {
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;
};

// The part deflated as a zip holds it, gigabytes of it in no time: a megabyte of its units is
// deflated once after the first, and that repeated. The repeated piece ends on a whole byte
// (a sync flush), and reaches back only into the megabyte before it, which is the same.
inline DeflatedPart deflatePart(const CraftedPart& part)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const auto run = [&](const QByteArray& in, int flush) {
        QByteArray out;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        char buffer[1 << 16];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        return out;
    };
    DeflatedPart d;
    d.size = part.head.size() + part.count * part.unit.size() + part.tail.size();
    d.data = run(part.head, Z_NO_FLUSH);
    d.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(part.head.constData()), uInt(part.head.size())));
    qint64 left = part.count;
    const qint64 perChunk = part.unit.isEmpty() ? 1 : std::max<qint64>(1, (1 << 20) / part.unit.size());
    if (left >= 2 * perChunk) {
        const QByteArray chunk = part.unit.repeated(perChunk);
        const auto chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()));
        d.data += run(chunk, Z_SYNC_FLUSH);
        d.crc = quint32(crc32_combine(d.crc, chunkCrc, chunk.size()));
        left -= perChunk;
        const QByteArray again = run(chunk, Z_SYNC_FLUSH);
        for (; left >= perChunk; left -= perChunk) {
            d.data += again;
            d.crc = quint32(crc32_combine(d.crc, chunkCrc, chunk.size()));
        }
    }
    const QByteArray rest = part.unit.repeated(left) + part.tail;
    d.data += run(rest, Z_FINISH);
    d.crc = quint32(crc32(d.crc, reinterpret_cast<const Bytef*>(rest.constData()), uInt(rest.size())));
    deflateEnd(&z);
    return d;
}

inline void putFields(QByteArray& to, std::initializer_list<std::pair<quint64, int>> fields)
{
    for (const auto& [value, bytes] : fields)
        putLittleEndian(to, value, bytes);
}

// A zip of the parts, written byte by byte; each part unpacks to less than 4 GB.
inline QByteArray craftedZip(const std::vector<CraftedPart>& parts)
{
    QByteArray zip;
    QByteArray directory;
    for (const CraftedPart& part : parts) {
        const DeflatedPart d = deflatePart(part);
        const QByteArray name = part.name.toUtf8();
        const quint64 at = quint64(zip.size());
        // Version 2.0, names in UTF-8, deflated, dated 1980-01-01, its CRC and sizes.
        const auto common = [&](QByteArray& to) {
            putFields(to, {{20, 2}, {0x800, 2}, {8, 2}, {0, 2}, {0x21, 2}, {d.crc, 4}});
            putFields(to, {{quint64(d.data.size()), 4}, {quint64(d.size), 4}, {quint64(name.size()), 2}, {0, 2}});
        };
        zip += "PK\x03\x04";
        common(zip);
        zip += name + d.data;
        directory += "PK\x01\x02";
        putFields(directory, {{20, 2}});
        common(directory);
        putFields(directory, {{0, 2}, {0, 2}, {0, 2}, {0, 4}, {at, 4}});
        directory += name;
    }
    const quint64 directoryAt = quint64(zip.size());
    zip += directory + "PK\x05\x06";
    putFields(zip, {{0, 2}, {0, 2}, {parts.size(), 2}, {parts.size(), 2}});
    putFields(zip, {{quint64(directory.size()), 4}, {directoryAt, 4}, {0, 2}});
    return zip;
}

inline const QByteArray kSheetStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
inline const QByteArray kSheetEnd = "</sheetData></worksheet>";

// A workbook of the list "列表", ten rows of numbers unless `list` is given, and the sheet
// "其他" of `other`, with the defined names `names`.
inline QByteArray craftedWorkbook(CraftedPart list, CraftedPart other, const QByteArray& names)
{
    const QByteArray relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray worksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    if (list.head.isEmpty()) {
        list.head = kSheetStart;
        for (int r = 1; r <= 10; ++r)
            list.head += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>"
                       + QByteArray::number(r) + "</v></c></row>";
        list.tail = kSheetEnd;
    }
    list.name = QStringLiteral("xl/worksheets/sheet1.xml");
    other.name = QStringLiteral("xl/worksheets/sheet2.xml");
    const auto whole = [](const QString& name, const QByteArray& content) {
        return CraftedPart{name, content, {}, 0, {}};
    };
    return craftedZip({
        whole(QStringLiteral("[Content_Types].xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
              "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\""
                  + worksheet
                  + "\"/>"
                    "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\""
                  + worksheet + "\"/></Types>"),
        whole(QStringLiteral("_rels/.rels"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\""
                                                 + packageRelationships + "\"><Relationship Id=\"rId1\" Type=\"" + relationships
                                                 + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"),
        whole(QStringLiteral("xl/workbook.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
                  + relationships
                  + "\"><sheets><sheet name=\"列表\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"其他\" sheetId=\"2\" "
                    "r:id=\"rId2\"/></sheets>"
                  + names + "</workbook>"),
        whole(QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + packageRelationships
                  + "\"><Relationship Id=\"rId1\" Type=\"" + relationships
                  + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + relationships
                  + "/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>"),
        list,
        other,
    });
}

// A sanitizer build instruments our code, not zlib's or libzip's: it runs some times slower,
// up to 12 times where the formulas of many sheets are read (0.9 s here, 10.5 s there). The
// bounds hold in the build without it; with it they only catch what would never end.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kInstrumentedSlowdown = 12;
#else
constexpr double kInstrumentedSlowdown = 1;
#endif

// What the unpacked part `part` of the zip at `path` holds, up to `most` bytes.
inline QByteArray unpackedPart(const QString& path, const QString& part, qint64 most)
{
    QByteArray content;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    zip_file_t* f = z ? zip_fopen(z, part.toUtf8().constData(), 0) : nullptr;
    char buffer[1 << 16];
    for (zip_int64_t n = 0; f && content.size() < most && (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
        content.append(buffer, qsizetype(n));
    if (f)
        zip_fclose(f);
    if (z)
        zip_discard(z);
    return content;
}

// A workbook of the list "列表" (a table far beside its cells, a note on a cell and one beside
// them) and the sheet "其他", whose formula reads the list and keeps its result; styles, a
// defined name, a calculation chain, the document's properties and the package's parts, each
// small.
inline QMap<QString, QByteArray> wideTagsWorkbook()
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray package = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray types = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return {
        {QStringLiteral("[Content_Types].xml"),
         head
             + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\""
             + types + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + types
             + "worksheet+xml\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + types
             + "worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"" + types
             + "styles+xml\"/><Override PartName=\"/xl/tables/table1.xml\" ContentType=\"" + types
             + "table+xml\"/><Override PartName=\"/xl/calcChain.xml\" ContentType=\"" + types
             + "calcChain+xml\"/><Override PartName=\"/xl/comments1.xml\" ContentType=\"" + types
             + "comments+xml\"/><Override PartName=\"/docProps/app.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         head + "<Relationships xmlns=\"" + package + "\"><Relationship Id=\"rId1\" Type=\"" + office
             + "/officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" Type=\"" + office
             + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>"},
        {QStringLiteral("docProps/app.xml"),
         head
             + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
               "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><HeadingPairs>"
               "<vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
               "<vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts>"
               "<vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>列表</vt:lpstr><vt:lpstr>其他</vt:lpstr></vt:vector>"
               "</TitlesOfParts></Properties>"},
        {QStringLiteral("xl/calcChain.xml"), head + "<calcChain xmlns=\"" + main + "\"><c r=\"A1\" i=\"2\"/></calcChain>"},
        {QStringLiteral("xl/comments1.xml"),
         head + "<comments xmlns=\"" + main
             + "\"><authors><author>甲</author></authors><commentList><comment ref=\"A1\" authorId=\"0\"><text><t>去</t>"
               "</text></comment><comment ref=\"Z50\" authorId=\"0\"><text><t>留</t></text></comment></commentList>"
               "</comments>"},
        {QStringLiteral("xl/workbook.xml"),
         head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + office
             + "\"><sheets><sheet name=\"列表\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"其他\" sheetId=\"2\" "
               "r:id=\"rId2\"/></sheets><definedNames><definedName name=\"首格\">列表!$A$1</definedName></definedNames>"
               "<calcPr calcId=\"191029\"/></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         head + "<Relationships xmlns=\"" + package + "\"><Relationship Id=\"rId1\" Type=\"" + office
             + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + office
             + "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + office
             + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId4\" Type=\"" + office
             + "/calcChain\" Target=\"calcChain.xml\"/></Relationships>"},
        {QStringLiteral("xl/styles.xml"),
         head + "<styleSheet xmlns=\"" + main
             + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"2\">"
               "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
               "</styleSheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         head + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + office
             + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row></sheetData>"
               "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>"},
        {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
         head + "<Relationships xmlns=\"" + package + "\"><Relationship Id=\"rId1\" Type=\"" + office
             + "/table\" Target=\"../tables/table1.xml\"/><Relationship Id=\"rId2\" Type=\"" + office
             + "/comments\" Target=\"../comments1.xml\"/></Relationships>"},
        {QStringLiteral("xl/tables/table1.xml"),
         head + "<table xmlns=\"" + main
             + "\" id=\"1\" name=\"远表\" displayName=\"远表\" ref=\"AA100:AB110\"><autoFilter ref=\"AA100:AB110\"/>"
               "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"甲\"/><tableColumn id=\"2\" name=\"乙\"/>"
               "</tableColumns><tableStyleInfo name=\"TableStyleMedium2\" showRowStripes=\"1\"/></table>"},
        {QStringLiteral("xl/worksheets/sheet2.xml"),
         head + "<worksheet xmlns=\"" + main
             + "\"><sheetData><row r=\"1\"><c r=\"A1\"><f>列表!A1+首格</f><v>1</v></c></row></sheetData></worksheet>"},
    };
}

// A workbook of the list "列表" (one cell) and the sheets "其他1", "其他2", … holding `others`
// in turn.
inline QByteArray manySheetsWorkbook(const std::vector<CraftedPart>& others)
{
    const QByteArray relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray worksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                       "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray sheets;
    QByteArray links;
    std::vector<CraftedPart> parts;
    for (int k = 0; k <= int(others.size()); ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + worksheet + "\"/>";
        sheets += "<sheet name=\"" + (k == 0 ? QByteArray("列表") : "其他" + QByteArray::number(k)) + "\" sheetId=\""
                + n + "\" r:id=\"rId" + n + "\"/>";
        links += "<Relationship Id=\"rId" + n + "\" Type=\"" + relationships + "/worksheet\" Target=\"worksheets/sheet"
               + n + ".xml\"/>";
        CraftedPart part =
            k == 0 ? CraftedPart{{}, kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + kSheetEnd, {}, 0, {}}
                   : others[size_t(k - 1)];
        part.name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1);
        parts.push_back(part);
    }
    const auto whole = [](const QString& name, const QByteArray& content) {
        return CraftedPart{name, content, {}, 0, {}};
    };
    parts.push_back(whole(QStringLiteral("[Content_Types].xml"), types + "</Types>"));
    parts.push_back(whole(QStringLiteral("_rels/.rels"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + packageRelationships
                              + "\"><Relationship Id=\"rId1\" Type=\"" + relationships
                              + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    parts.push_back(whole(QStringLiteral("xl/workbook.xml"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
                              + relationships + "\"><sheets>" + sheets + "</sheets></workbook>"));
    parts.push_back(whole(QStringLiteral("xl/_rels/workbook.xml.rels"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + packageRelationships
                              + "\">" + links + "</Relationships>"));
    return craftedZip(parts);
}

// A workbook of the list "列表" and `others` sheets "其他1", "其他2", … each of which holds
// `other`.
inline QByteArray manySheetsWorkbook(int others, const CraftedPart& other)
{
    return manySheetsWorkbook(std::vector<CraftedPart>(size_t(others), other));
}

} // namespace export_test
