// The xlsx engine: cell typing, the sheet description, and workbooks written new or edited in
// place, read back from the file.

#include "platform/vb/put_in_place.h"
#include "platform/xlsx/formula_results.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/writers.h"
#include "limited_child.h"
#include "processor_time.h"
#include "workbook_reader.h"
#include "utf16_part.h"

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

using namespace xlsx;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

Q_DECLARE_METATYPE(xlsx::CellValue::Kind)

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts parts into a zip file, replacing parts of the same name.
bool putParts(const QString& path, const QMap<QString, QByteArray>& parts)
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
bool claimEntryField(const QString& path, const QString& part, EntryField field, quint32 claimed)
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

bool claimUnpackedSize(const QString& path, const QString& part, quint32 claimed)
{
    return claimEntryField(path, part, kUnpackedSize, claimed);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Where the zip's end of central directory record starts; the zips here have no comment.
qsizetype endRecordOf(const QByteArray& zip) { return zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06")); }

void putLittleEndian(QByteArray& out, quint64 value, int bytes)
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
QByteArray withEmptyParts(const QByteArray& zip, quint32 parts, CountForm form, int endRecords = 1)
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
void makeThreeSheetWorkbook(const QString& path)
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
void makeLedgerWorkbook(const QString& path, int rows)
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
Sheet exportLayout(const QString& name, const QString& title, bool textRows = false)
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

void checkExportLayout(const WorkbookReader& book, const QString& name, const QString& title)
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
bool mayChange(const QString& part, const QString& sheetPart)
{
    static const QStringList workbookParts = {
        QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
        QStringLiteral("[Content_Types].xml"), QStringLiteral("docProps/app.xml"), QStringLiteral("xl/styles.xml")};
    const QString rels = sheetPart.section(u'/', 0, -2) + QStringLiteral("/_rels/") + sheetPart.section(u'/', -1)
                       + QStringLiteral(".rels");
    return workbookParts.contains(part) || part == sheetPart || part == rels;
}

// The parts [Content_Types].xml gives a type of their own that the package does not hold.
QStringList typedButMissing(const WorkbookReader& book)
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

void checkOthersKept(const WorkbookReader& before, const WorkbookReader& after, const QString& sheetPart)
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

QStringList leftovers(const QString& folder, const QString& keep)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(keep);
    return names;
}

// Latin words in a description a user reads, other than in the names it quotes and the names
// of formats and libraries: a reason that came in a library's or the system's English.
QStringList englishIn(QString description)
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
void ExpectCleanFailure(const QString& path, const QString& sheetName, const QString& mentions)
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

} // namespace

class TestXlsx : public QObject {
    Q_OBJECT

private slots:
    void rangeNom_data();
    void rangeNom();
    void typedValue_data();
    void typedValue();
    void sheetFormatsAndMerges();
    void sheetRefusesWhatExcelRefuses_data();
    void sheetRefusesWhatExcelRefuses();
    void writesTheLayout_data();
    void writesTheLayout();
    void secondWriteReplacesTheFirst();
    void clearedSheetLeavesTheCalculationChain();
    void keepsWhatBelongsToTheSheet();
    void entriesOnClearedCells_data();
    void entriesOnClearedCells();
    void cellsPassedOverInPieces_data();
    void cellsPassedOverInPieces();
    void notesGoWithTheirCells_data();
    void notesGoWithTheirCells();
    void tableColumnsFollowTheCaptions_data();
    void tableColumnsFollowTheCaptions();
    void elementsStayInTheirOrder_data();
    void elementsStayInTheirOrder();
    void formulasReadingTheSheetLoseTheirResults_data();
    void formulasReadingTheSheetLoseTheirResults();
    void resultsDroppedWhateverTheMarkup();
    void otherProgramsShowTheNewResults();
    void workbookAsksToBeCalculated_data();
    void workbookAsksToBeCalculated();
    void editsWorkbooksOfOtherWriters_data();
    void editsWorkbooksOfOtherWriters();
    void failuresLeaveTheFileUntouched_data();
    void failuresLeaveTheFileUntouched();
    void missingOrUnwritableFolder();
    void aWorkbookOnAReadOnlyFileSystemIsSaidSo();
    void whatAnotherUserMayNotDo_data();
    void whatAnotherUserMayNotDo();
    void whatLiesOnTheWay_data();
    void whatLiesOnTheWay();
    void writesWhereTheLinksLead_data();
    void writesWhereTheLinksLead();
    void shortWritesSayWhyAndLeaveNothing_data();
    void shortWritesSayWhyAndLeaveNothing();
    void aRefusedPieceFailsTheSheet_data();
    void aRefusedPieceFailsTheSheet();
    void processEndedWhileWritingTheSheetLeavesNoPart_data();
    void processEndedWhileWritingTheSheetLeavesNoPart();
    void writerReasonsAreTheirOwn();
    void endRecordWhereLibzipLooksLast();
    void hostileWorkbookFailsCleanly_data();
    void hostileWorkbookFailsCleanly();
    void numbersAtTheirLimits_data();
    void numbersAtTheirLimits();
    void partsHeldToTheirBounds_data();
    void partsHeldToTheirBounds();
    void formulaSheetsHeldToTheirBounds_data();
    void formulaSheetsHeldToTheirBounds();
    void formulaScanStopsAtItsBound();
    void unpackingStaysWithinLimits_data();
    void unpackingStaysWithinLimits();
    void manyRelationships();
    void everyTextComesBack_data();
    void everyTextComesBack();
    void sheetNamesComeBackOrAreRefused_data();
    void sheetNamesComeBackOrAreRefused();
    void longNamesAreWritten_data();
    void longNamesAreWritten();
    void replacedOnlyOnceOnTheDisk_data();
    void replacedOnlyOnceOnTheDisk();
    void namesAsTheKernelTakesThem_data();
    void namesAsTheKernelTakesThem();
    // Every legal form of a sheet's XML is read as an XML reader reads it, or refused.
    void everyFormOfFormulasIsRead_data();
    void everyFormOfFormulasIsRead();
    void everyFormOfTheListIsRead_data();
    void everyFormOfTheListIsRead();
    void formsNotAllowedAreRefused_data();
    void formsNotAllowedAreRefused();
    void rowsKeepWhatClearingLeaves_data();
    void rowsKeepWhatClearingLeaves();
    // Notes beside the cleared cells, and what the user protected.
    void notesBesideTheClearedCellsStay_data();
    void notesBesideTheClearedCellsStay();
    void notesThatCannotBeToldApart_data();
    void notesThatCannotBeToldApart();
    void notesOfOtherWriters_data();
    void notesOfOtherWriters();
    void protectionIsNotWrittenThrough_data();
    void protectionIsNotWrittenThrough();
    // Tables on the list: named alone in formulas, following the list, in the way.
    void tableNamedAloneIsRead_data();
    void tableNamedAloneIsRead();
    void tablesFollowTheList_data();
    void tablesFollowTheList();
    void tablesInTheWayAreRefused_data();
    void tablesInTheWayAreRefused();
    // What a small file may cost
    void smallFilesCostLittle_data();
    void smallFilesCostLittle();
    void largeRealWorkbookIsTaken();
    void manyNotesCostSeconds();
    void wideTagsCostLittle_data();
    void wideTagsCostLittle();
    void formsNotAllowedInSmallParts_data();
    void formsNotAllowedInSmallParts();
    void additionsGoIntoEmptyElements();
    void exportedAgainAddsNoFormat_data();
    void exportedAgainAddsNoFormat();
    void smallPartsInUtf16();
    void realWritersWorkbooksAreTaken_data();
    void realWritersWorkbooksAreTaken();
    void bombsAreRefusedQuickly_data();
    void bombsAreRefusedQuickly();

private:
    QTemporaryDir m_scratch;
    QString m_ledger; // made once, on first use
    QHash<QString, QString> m_realWorkbooks; // by writer and kind: made once, on first use
};

void TestXlsx::rangeNom_data()
{
    QTest::addColumn<int>("C");
    QTest::addColumn<int>("J");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << 4 << "A4";
    QTest::newRow("Z") << 25 << 1 << "Z1";
    QTest::newRow("AA") << 26 << 1 << "AA1";
    QTest::newRow("AB10") << 27 << 10 << "AB10";
    QTest::newRow("AZ") << 51 << 12345 << "AZ12345";
    QTest::newRow("BA") << 52 << 3 << "BA3";
    QTest::newRow("CA") << 78 << 1 << "CA1";
    QTest::newRow("DZ") << 129 << 2 << "DZ2";
    QTest::newRow("EA") << 130 << 1 << "EA1";
    QTest::newRow("EZ") << 155 << 7 << "EZ7";
    QTest::newRow("past EZ") << 156 << 1 << "";
    QTest::newRow("far past") << 700 << 1 << "";
    QTest::newRow("negative") << -1 << 1 << "";
}

void TestXlsx::rangeNom()
{
    QFETCH(int, C);
    QFETCH(int, J);
    QFETCH(QString, name);
    QCOMPARE(RangeNom(C, J), name);
}

void TestXlsx::typedValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<CellValue::Kind>("kind");
    QTest::addColumn<double>("number");
    const QString amount = QStringLiteral("0.00_ ");
    const auto text = CellValue::Kind::Text;
    const auto num = CellValue::Kind::Number;
    QTest::newRow("code under @") << "0012"
                                  << "@" << text << 0.0;
    QTest::newRow("code under amount") << "0012" << amount << num << 12.0;
    QTest::newRow("blanks and decimals") << "  12.50 " << amount << num << 12.5;
    QTest::newRow("minus") << "-3" << amount << num << -3.0;
    QTest::newRow("plus") << "+4" << amount << num << 4.0;
    QTest::newRow("point first") << ".5" << amount << num << 0.5;
    QTest::newRow("point last") << "5." << amount << num << 5.0;
    QTest::newRow("thousands") << "1,234,567.25" << amount << num << 1234567.25;
    QTest::newRow("thousands short group") << "12,34" << amount << text << 0.0;
    QTest::newRow("thousands long group") << "1,2345" << amount << text << 0.0;
    QTest::newRow("thousands first group too long") << "1234,567" << amount << text << 0.0;
    QTest::newRow("thousands leading") << ",123" << amount << text << 0.0;
    QTest::newRow("thousands after point") << "1.234,5" << amount << text << 0.0;
    QTest::newRow("exponent") << "1.5e3" << amount << num << 1500.0;
    QTest::newRow("exponent signed") << "2E-2" << amount << num << 0.02;
    QTest::newRow("exponent without digits") << "1e" << amount << text << 0.0;
    QTest::newRow("exponent alone") << "e3" << amount << text << 0.0;
    QTest::newRow("thousands with exponent") << "1,000e2" << amount << text << 0.0;
    QTest::newRow("point alone") << "." << amount << text << 0.0;
    QTest::newRow("two points") << "1.2.3" << amount << text << 0.0;
    QTest::newRow("sign alone") << "-" << amount << text << 0.0;
    QTest::newRow("blank inside") << "1 000" << amount << text << 0.0;
    QTest::newRow("trailing letters") << "12abc" << amount << text << 0.0;
    QTest::newRow("full-width digits") << "１２" << amount << text << 0.0;
    QTest::newRow("percent") << "5%" << amount << text << 0.0;
    QTest::newRow("formula") << "=1+2" << amount << text << 0.0;
    QTest::newRow("too large") << "1e400" << amount << text << 0.0;
    QTest::newRow("too large without exponent") << QString(400, u'9') << amount << text << 0.0;
    QTest::newRow("too small") << "1e-400" << amount << num << 0.0;
    QTest::newRow("negative zero") << "-0" << amount << num << 0.0;
    QTest::newRow("empty") << "" << amount << CellValue::Kind::Empty << 0.0;
    QTest::newRow("general") << "12"
                             << "General" << text << 0.0;
    QTest::newRow("no format") << "12"
                               << "" << text << 0.0;
    QTest::newRow("other number format") << "12"
                                         << "#,##0" << num << 12.0;
    QTest::newRow("text section") << "12"
                                  << "\"No.\"@" << text << 0.0;
    QTest::newRow("quoted zero only") << "12"
                                      << "\"0\"" << text << 0.0;
}

void TestXlsx::typedValue()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(CellValue::Kind, kind);
    QFETCH(double, number);
    const CellValue v = xlsx::typedValue(text, format);
    QCOMPARE(v.kind, kind);
    if (kind == CellValue::Kind::Number) {
        QCOMPARE(v.number, number);
        QVERIFY(!std::signbit(v.number) || v.number != 0);
    }
    if (kind == CellValue::Kind::Text)
        QCOMPARE(v.text, text);
}

void TestXlsx::sheetFormatsAndMerges()
{
    Sheet s(QStringLiteral("s"));
    // A row format reaches the cells already there and the cells created later; setting one
    // field keeps the others.
    s.setStyle(2, 1, {.numberFormat = QStringLiteral("@"), .horizontal = HAlign::Left});
    s.setRowStyle(2, {.horizontal = HAlign::Center, .fontSize = 12});
    s.setText(2, 3, QStringLiteral("later"));
    QCOMPARE(s.style(2, 1), (Style{.numberFormat = QStringLiteral("@"), .horizontal = HAlign::Center, .fontSize = 12}));
    QCOMPARE(s.style(2, 3), (Style{.horizontal = HAlign::Center, .fontSize = 12}));
    QCOMPARE(s.style(2, 9), s.rowStyle(2)); // no entry: the row's format
    QVERIFY(!s.hasCell(2, 9));

    // The format set before the value decides it; the same text under the other format.
    s.setStyle(3, 1, {.numberFormat = QStringLiteral("0.00_ ")});
    s.setText(3, 1, QStringLiteral("0012"));
    s.setStyle(3, 2, {.numberFormat = QStringLiteral("@")});
    s.setText(3, 2, QStringLiteral("0012"));
    QCOMPARE(s.value(3, 1), CellValue::fromNumber(12));
    QCOMPARE(s.value(3, 2), CellValue::fromText(QStringLiteral("0012")));

    // Merging keeps the top-left value and drops the others; an overlapping merge takes in the
    // earlier block.
    s.setText(5, 1, QStringLiteral("group"));
    s.setText(5, 2, QStringLiteral("dropped"));
    s.setText(6, 1, QStringLiteral("below"));
    s.merge({5, 1, 5, 3});
    QCOMPARE(s.value(5, 2), CellValue{});
    QCOMPARE(s.value(6, 1), CellValue::fromText(QStringLiteral("below")));
    s.merge({5, 1, 6, 1});
    QCOMPARE(s.merges(), (std::vector<Range>{{5, 1, 6, 3}}));
    QCOMPARE(s.value(6, 1), CellValue{});
    QCOMPARE(s.value(5, 1), CellValue::fromText(QStringLiteral("group")));
    s.merge({8, 2, 8, 2}); // one cell: nothing to merge
    QCOMPARE(s.merges().size(), size_t(1));
    QVERIFY(s.error().isEmpty());
}

void TestXlsx::sheetRefusesWhatExcelRefuses_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("merge up to column 0") << 0 << "合并";
    QTest::newRow("column past XFD") << 1 << "第 16385 列";
    QTest::newRow("row past the last") << 2 << "第 1048577 行";
    QTest::newRow("width over 255") << 3 << "255";
    QTest::newRow("text too long") << 4 << "32767";
    QTest::newRow("text too long in rows read while writing") << 5 << "32767";
    QTest::newRow("a cell in the rows read while writing") << 6 << "按行写出";
    QTest::newRow("a merge across the rows read while writing") << 7 << "按行写出";
}

void TestXlsx::sheetRefusesWhatExcelRefuses()
{
    QFETCH(int, what);
    QFETCH(QString, mentions);
    Sheet s(QStringLiteral("s"));
    switch (what) {
    case 0: s.merge({1, 1, 1, 0}); break;
    case 1: s.setText(1, kMaxColumns + 1, QStringLiteral("x")); break;
    case 2: s.setText(kMaxRows + 1, 1, QStringLiteral("x")); break;
    case 3: s.setColumnWidth(1, 300); break;
    case 4: s.setText(1, 1, QString(kMaxTextLength + 1, u'x')); break;
    case 5:
        s.setTextRows(2, 3, {Style{}, Style{}},
                      [](int i, int c) { return QString(i == 2 && c == 2 ? kMaxTextLength + 1 : 3, u'x'); });
        break;
    case 6:
    case 7:
        s.setTextRows(2, 3, {Style{}}, [](int, int) { return QStringLiteral("x"); });
        if (what == 6)
            s.setText(3, 1, QStringLiteral("y"));
        else
            s.merge({1, 1, 6, 1});
        break;
    }
    QVERIFY2(s.error().contains(mentions), qPrintable(s.error()));
    s.setText(1, 1, QStringLiteral("later")); // the first refusal is the one reported
    QVERIFY(s.error().contains(mentions));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    const WriteResult result = writeSheet(path, s);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, s.error());
    QVERIFY(!QFile::exists(path));
}

void TestXlsx::writesTheLayout_data()
{
    QTest::addColumn<QString>("into");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<bool>("textRows");
    for (const bool textRows : {false, true}) {
        const char* how = textRows ? ", rows read while writing" : "";
        QTest::addRow("new workbook%s", how) << "new"
                                             << "管理处信息列表" << textRows;
        QTest::addRow("sheet added to a workbook%s", how) << "existing"
                                                          << "管理处信息列表" << textRows;
        QTest::addRow("sheet of a workbook rewritten%s", how) << "existing"
                                                              << "Sheet2" << textRows;
        QTest::addRow("hidden sheet rewritten%s", how) << "existing"
                                                       << "数据" << textRows;
    }
}

void TestXlsx::writesTheLayout()
{
    QFETCH(QString, into);
    QFETCH(QString, sheetName);
    QFETCH(bool, textRows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    WorkbookReader before;
    if (into == u"existing") {
        makeThreeSheetWorkbook(path);
        QVERIFY(before.open(path));
    }
    const QString title = QStringLiteral("管理处信息列表");
    const WriteResult result = writeSheet(path, exportLayout(sheetName, title, textRows));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(leftovers(dir.path(), QStringLiteral("导出.xlsx")), QStringList());

    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, title);
    if (into == u"new") {
        QCOMPARE(after.sheetNames(), QStringList{sheetName});
        return;
    }
    QStringList expected = before.sheetNames();
    if (!expected.contains(sheetName))
        expected.append(sheetName);
    QCOMPARE(after.sheetNames(), expected);
    QVERIFY(after.sheetStates().value(sheetName).isEmpty()); // the written sheet is visible
    QCOMPARE(after.sheetStates().value(QStringLiteral("数据")).isEmpty(), sheetName == u"数据");
    const QString part = after.sheetPart(sheetName);
    checkOthersKept(before, after, part);
    // Nothing of the old sheet is left, its note included.
    QVERIFY(!after.sheet(sheetName)->cells.contains(QStringLiteral("D30")));
    const QString rels = part.section(u'/', 0, -2) + QStringLiteral("/_rels/") + part.section(u'/', -1)
                       + QStringLiteral(".rels");
    QVERIFY(!after.parts().contains(rels));
    // The document's list of parts names the added sheet after the others.
    const QByteArray app = after.parts().value(QStringLiteral("docProps/app.xml"));
    QVERIFY(app.contains("<vt:i4>" + QByteArray::number(expected.size()) + "</vt:i4>"));
    QVERIFY(app.contains("<vt:lpstr>" + expected.last().toUtf8() + "</vt:lpstr></vt:vector>"));
}

void TestXlsx::secondWriteReplacesTheFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("第一次"))).ok);
    WorkbookReader first;
    QVERIFY(first.open(path));

    Sheet smaller(QStringLiteral("列表"));
    smaller.setText(1, 1, QStringLiteral("第二次"));
    smaller.merge({1, 1, 1, 2});
    smaller.setColumnWidth(1, 8);
    const WriteResult result = writeSheet(path, smaller);
    QVERIFY2(result.ok, qPrintable(result.error));

    WorkbookReader second;
    QVERIFY(second.open(path));
    QCOMPARE(second.sheetNames(), QStringList{QStringLiteral("列表")});
    const auto sheet = second.sheet(QStringLiteral("列表"));
    QCOMPARE(sheet->cells.keys(), QStringList{QStringLiteral("A1")});
    QCOMPARE(sheet->cells.value(QStringLiteral("A1")).value, QStringLiteral("第二次"));
    QCOMPARE(sheet->merges, QStringList{QStringLiteral("A1:B1")});
    // The column it sets takes its width; the others keep the first export's, as clearing the
    // cells leaves the widths.
    QCOMPARE(sheet->widths, (QMap<int, double>{{1, 8.7109375}, {2, 0}, {3, 13.28515625}}));
    QVERIFY(sheet->hiddenColumns.value(2) && !sheet->hiddenColumns.value(1));
    QVERIFY(sheet->rowFormats.isEmpty());
    QVERIFY(sheet->tabSelected); // the sheet stays the selected one
    checkOthersKept(first, second, second.sheetPart(QStringLiteral("列表")));

    // Exporting again reuses the formats the last export added instead of adding them again.
    QVERIFY(writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("第三次"))).ok);
    WorkbookReader third;
    QVERIFY(third.open(path));
    QVERIFY(writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("第四次"))).ok);
    WorkbookReader fourth;
    QVERIFY(fourth.open(path));
    QCOMPARE(fourth.parts().value(QStringLiteral("xl/styles.xml")), third.parts().value(QStringLiteral("xl/styles.xml")));
}

namespace {

// A workbook whose calculation chain lists formula cells of its two sheets, "一" and "二" (the
// first through a following entry without its own sheet number).
bool makeCalcChainWorkbook(const QString& path)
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

} // namespace

void TestXlsx::clearedSheetLeavesTheCalculationChain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.xlsx"));
    QVERIFY(makeCalcChainWorkbook(path));

    Sheet first(QStringLiteral("一"));
    first.setText(1, 1, QStringLiteral("no formula"));
    QVERIFY(writeSheet(path, first).ok);
    WorkbookReader afterFirst;
    QVERIFY(afterFirst.open(path));
    const QByteArray chain = afterFirst.parts().value(QStringLiteral("xl/calcChain.xml"));
    QVERIFY2(!chain.contains("i=\"1\"") && chain.contains("<c r=\"A1\" i=\"2\"/>") && !chain.contains("B1"),
             chain.constData());

    Sheet second(QStringLiteral("二"));
    QVERIFY(writeSheet(path, second).ok);
    WorkbookReader afterSecond;
    QVERIFY(afterSecond.open(path));
    QVERIFY(!afterSecond.parts().contains(QStringLiteral("xl/calcChain.xml")));
    QVERIFY(!afterSecond.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    QVERIFY(!afterSecond.parts().value(QStringLiteral("[Content_Types].xml")).contains("calcChain"));
}

namespace {

// A picture of one pixel, in the PNG format.
const unsigned char kPixel[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

const QString kListName = QStringLiteral("管理处信息列表");

// A workbook a user keeps around the list the export writes into: a summary sheet whose formula
// adds up a column of the table on the list, and the list as an earlier export and the user left
// it: a title merged over A1:D1, the table 导出表 over A4:D8 (its last caption 说明, which the
// export writes as 备注), a hyperlink on B5, a note on C6, a picture at G2, widths on B:E and F,
// row 5 made 30 points high and row 9 hidden, landscape pages one page wide, a header, a red
// tab, the caption rows frozen, a zoom of 85 %, a conditional format on C5:C100 (amounts over
// 100) and one on A5:D100 that reads its row's amount, and a list to choose from on B5:B200.
bool makeUsersWorkbook(const QString& path)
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
QString canonicalElement(const QByteArray& part, const QString& localName)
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
QString attributeOf(const QByteArray& part, const QString& element, const QString& attribute)
{
    QXmlStreamReader in(part);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == element)
            return in.attributes().value(attribute).toString();
    }
    return {};
}

// Every value of the attribute on elements of that name, in order.
QStringList attributesOf(const QByteArray& part, const QString& element, const QString& attribute)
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
QByteArray withoutFormulaResults(QByteArray sheet)
{
    static const QRegularExpression result(QStringLiteral("(</f>|<f[^>]*/>)<v>[^<]*</v>"));
    return QString::fromUtf8(sheet).replace(result, QStringLiteral("\\1")).toUtf8();
}

// The worksheet's elements in the order the file format gives them.
const QStringList kWorksheetElements = {QStringLiteral("sheetPr"),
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

bool inWorksheetOrder(const QStringList& elements)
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

} // namespace

void TestXlsx::keepsWhatBelongsToTheSheet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(makeUsersWorkbook(path));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const QString listPart = before.sheetPart(kListName);
    const QString listRels = listPart.section(u'/', 0, -2) + QStringLiteral("/_rels/") + listPart.section(u'/', -1)
                           + QStringLiteral(".rels");
    const QByteArray oldList = before.parts().value(listPart);
    QString tablePart;
    QString drawingPart;
    QStringList notesParts; // the note and its drawing
    for (const auto& r : before.relationshipsOf(listPart)) {
        if (r.type == u"table")
            tablePart = r.target;
        else if (r.type == u"drawing")
            drawingPart = r.target;
        else if (r.type == u"comments" || r.type == u"vmlDrawing")
            notesParts.append(r.target);
    }
    QVERIFY(!tablePart.isEmpty() && !drawingPart.isEmpty() && notesParts.size() == 2);

    const WriteResult result = writeSheet(path, exportLayout(kListName, kListName));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    checkExportLayout(after, kListName, kListName);
    QCOMPARE(after.sheetPart(kListName), listPart);

    // Every other part is as it was, but for what writing the list implies: the workbook's own
    // parts, the table whose column took the new caption, and the note, which went with the
    // cells it was on.
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        const QString& part = it.key();
        if (part == listPart || part == listRels || part == tablePart || mayChange(part, listPart))
            continue;
        if (notesParts.contains(part)) {
            QVERIFY2(!after.parts().contains(part), qPrintable(part + QStringLiteral(" left behind")));
            QVERIFY2(!after.parts().value(QStringLiteral("[Content_Types].xml")).contains(part.toUtf8() + '"'),
                     qPrintable(part));
            continue;
        }
        QVERIFY2(after.parts().contains(part), qPrintable(part + QStringLiteral(" is gone")));
        const bool sheet = it.value().contains("<worksheet");
        QVERIFY2((sheet ? withoutFormulaResults(after.parts().value(part)) == withoutFormulaResults(it.value())
                        : after.parts().value(part) == it.value()),
                 qPrintable(part + QStringLiteral(" changed")));
    }
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());

    // The list keeps its elements, in the format's order; what lay on the cleared cells is gone.
    const QByteArray list = after.parts().value(listPart);
    const QStringList elements = after.topElements(listPart);
    QVERIFY2(inWorksheetOrder(elements), qPrintable(elements.join(u' ')));
    for (const char* kept : {"sheetPr", "sheetViews", "sheetFormatPr", "pageMargins", "pageSetup", "headerFooter",
                             "drawing", "tableParts"}) {
        const QString element = QLatin1String(kept);
        QVERIFY2(elements.contains(element), kept);
        QCOMPARE(canonicalElement(list, element), canonicalElement(oldList, element));
    }
    QCOMPARE(attributeOf(list, QStringLiteral("tabColor"), QStringLiteral("rgb")), QStringLiteral("FFFF0000"));
    QCOMPARE(attributeOf(list, QStringLiteral("pageSetup"), QStringLiteral("orientation")), QStringLiteral("landscape"));
    QCOMPARE(attributeOf(list, QStringLiteral("pane"), QStringLiteral("state")), QStringLiteral("frozen"));
    QCOMPARE(attributeOf(list, QStringLiteral("sheetView"), QStringLiteral("zoomScale")), QStringLiteral("85"));
    QVERIFY(!elements.contains(QStringLiteral("hyperlinks")));
    QVERIFY(!elements.contains(QStringLiteral("legacyDrawing")));
    QStringList links;
    for (const auto& r : after.relationshipsOf(listPart))
        links.append(r.type + u' ' + r.target);
    links.sort();
    QCOMPARE(links, (QStringList{QStringLiteral("drawing ") + drawingPart, QStringLiteral("table ") + tablePart}));
    QCOMPARE(attributeOf(list, QStringLiteral("drawing"), QStringLiteral("id")),
             attributeOf(oldList, QStringLiteral("drawing"), QStringLiteral("id")));

    // The export's cells, and no other: the old cells are cleared.
    const auto sheet = after.sheet(kListName);
    for (const QString& cell : sheet->cells.keys())
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-D][1-6]$")).match(cell).hasMatch(), qPrintable(cell));
    QCOMPARE(sheet->merges, (QStringList{QStringLiteral("A1:D1"), QStringLiteral("A2:D2"), QStringLiteral("A3:D3")}));
    // The table follows the captions: 说明 became 备注, the header cells name the columns.
    QCOMPARE(attributesOf(after.parts().value(tablePart), QStringLiteral("tableColumn"), QStringLiteral("name")),
             (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("备注")}));
    // It ends, with its filter, at the list's last row: two rows shorter.
    QCOMPARE(attributeOf(after.parts().value(tablePart), QStringLiteral("table"), QStringLiteral("ref")),
             QStringLiteral("A4:D6"));
    QCOMPARE(attributeOf(after.parts().value(tablePart), QStringLiteral("autoFilter"), QStringLiteral("ref")),
             QStringLiteral("A4:D6"));
    // The widths the export sets, the others as they were: B:E split around B and C.
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("min")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("6")}));
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("max")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                          QStringLiteral("6")}));
    const QStringList oldWidths = attributesOf(oldList, QStringLiteral("col"), QStringLiteral("width"));
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("width")),
             (QStringList{QStringLiteral("15.7109375"), QStringLiteral("0"), QStringLiteral("13.28515625"),
                          oldWidths.value(0), oldWidths.value(1)}));
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("hidden")),
             (QStringList{QString(), QStringLiteral("1"), QString(), QString(), QString()}));
    // Rows keep their height and their hiding, whether or not the export writes into them.
    QCOMPARE(attributesOf(list, QStringLiteral("row"), QStringLiteral("r")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("9")}));
    QCOMPARE(attributesOf(list, QStringLiteral("row"), QStringLiteral("ht")).value(4), QStringLiteral("30"));
    QCOMPARE(attributesOf(list, QStringLiteral("row"), QStringLiteral("hidden")).value(6), QStringLiteral("1"));
    // The format on the amounts keeps the rows below the cleared cells; the one that reads its
    // row's amount, and would read other rows if its ranges moved, is kept whole.
    QCOMPARE(attributesOf(list, QStringLiteral("conditionalFormatting"), QStringLiteral("sqref")),
             (QStringList{QStringLiteral("A5:D100"), QStringLiteral("C9:C100")}));
    QCOMPARE(attributesOf(list, QStringLiteral("dataValidation"), QStringLiteral("sqref")),
             QStringList{QStringLiteral("B9:B200")});
}

namespace {

const QByteArray kWorksheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// Cells from A1 to D8, as the old list leaves them to be cleared.
const QByteArray kOldCells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>旧</t></is></c></row>"
                             "<row r=\"8\"><c r=\"D8\"><v>8</v></c></row></sheetData>";

// The three-sheet workbook with Sheet1's part as given, and more parts (a relationships part,
// a table) put beside it; `types` adds their content types.
bool workbookWithSheet(const QString& path, const QByteArray& sheet, QMap<QString, QByteArray> more = {},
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
QStringList entriesOnCells(const QByteArray& part)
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

} // namespace

void TestXlsx::entriesOnClearedCells_data()
{
    // The old cells reach from A1 to D8; each entry lies on them, beside them or both. One that
    // lies on them goes; one that reaches beyond keeps what lies outside, unless a formula of it
    // reads cells relative to its ranges, which it then keeps whole.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QStringList>("left");
    const auto cf = [](const char* sqref, const char* rule) {
        return QByteArray("<conditionalFormatting sqref=\"") + sqref + "\">" + rule + "</conditionalFormatting>";
    };
    const char* over100 =
        "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule>";
    QTest::newRow("format on the cleared cells") << cf("B2:C5", over100) << QStringList();
    QTest::newRow("format beside them") << cf("F1:F9", over100)
                                        << QStringList{QStringLiteral("conditionalFormatting F1:F9")};
    // A merged block widens the used range to its columns: A1:F8 is cleared.
    QTest::newRow("format beside the cells, within a merged block's columns")
        << QByteArray("<mergeCells count=\"1\"><mergeCell ref=\"E1:F2\"/></mergeCells>") + cf("F1:F9", over100)
        << QStringList{QStringLiteral("conditionalFormatting F9")};
    QTest::newRow("format reaching below them")
        << cf("C5:C20", over100) << QStringList{QStringLiteral("conditionalFormatting C9:C20")};
    QTest::newRow("format over a whole column")
        << cf("C1:C1048576", over100) << QStringList{QStringLiteral("conditionalFormatting C9:C1048576")};
    QTest::newRow("format reaching right and below, by an absolute reference")
        << cf("C2:F20",
              "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>$H$1*2</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting E2:F8 C9:F20")};
    QTest::newRow("format of several ranges, one on the cleared cells")
        << cf("B2:B3 F1:F2", over100) << QStringList{QStringLiteral("conditionalFormatting F1:F2")};
    QTest::newRow("format by colour, no formula") << cf(
        "C2:C30",
        "<cfRule type=\"colorScale\" priority=\"1\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule>")
                                                  << QStringList{QStringLiteral("conditionalFormatting C9:C30")};
    QTest::newRow("format by colour from a cell of its own rows")
        << cf("C2:C30",
              "<cfRule type=\"colorScale\" priority=\"1\"><colorScale><cfvo type=\"formula\" val=\"C2\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting C2:C30")};
    QTest::newRow("format reading its row")
        << cf("A2:D20", "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>$C2&gt;100</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting A2:D20")};
    QTest::newRow("format reading whole rows") << cf(
        "A2:D20", "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>COUNTA(2:2)&gt;3</formula></cfRule>")
                                               << QStringList{QStringLiteral("conditionalFormatting A2:D20")};
    QTest::newRow("format on a text, which reads its cell")
        << cf("B2:B20",
              "<cfRule type=\"containsText\" dxfId=\"0\" priority=\"1\" operator=\"containsText\" text=\"甲\"><formula>NOT(ISERROR(SEARCH(\"甲\",B2)))</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting B2:B20")};
    QTest::newRow("format by a defined name")
        << cf("C2:C20",
              "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>限额</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting C2:C20")};
    QTest::newRow("format by texts, numbers and functions on another sheet")
        << cf("C2:C20",
              "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>AND(TRUE,'其他 表'!$A$1&gt;=1.5E+3,\"C2\"&lt;&gt;\"\",SUM(Sheet2!$B:$B)&gt;0,#N/A&lt;&gt;0)</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting C9:C20")};
    QTest::newRow("validations: one on the cleared cells, one reaching below")
        << QByteArray(
               "<dataValidations count=\"2\"><dataValidation type=\"list\" sqref=\"B2:B5\"><formula1>\"甲,乙\"</formula1></dataValidation>"
               "<dataValidation type=\"list\" sqref=\"B2:B20\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>")
        << QStringList{QStringLiteral("dataValidations 1"), QStringLiteral("dataValidation B9:B20")};
    QTest::newRow("validation reading its cell") << QByteArray(
        "<dataValidations count=\"1\"><dataValidation type=\"custom\" sqref=\"B2:B20\"><formula1>LEN(B2)&lt;5</formula1></dataValidation></dataValidations>")
                                                 << QStringList{QStringLiteral("dataValidations 1"),
                                                                QStringLiteral("dataValidation B2:B20")};
    QTest::newRow("validations all on the cleared cells") << QByteArray(
        "<dataValidations count=\"1\"><dataValidation type=\"whole\" operator=\"between\" sqref=\"A1:D8\"><formula1>1</formula1><formula2>9</formula2></dataValidation></dataValidations>")
                                                          << QStringList();
    QTest::newRow("errors ignored on a column")
        << QByteArray("<ignoredErrors><ignoredError sqref=\"A1:A20\" numberStoredAsText=\"1\"/></ignoredErrors>")
        << QStringList{QStringLiteral("ignoredError A9:A20")};
    QTest::newRow("hyperlinks on the cleared cells and beside them") << QByteArray(
        "<hyperlinks><hyperlink ref=\"B2\" location=\"'Sheet2'!A1\"/><hyperlink ref=\"F3\" location=\"'Sheet2'!A1\"/></hyperlinks>")
                                                                     << QStringList{QStringLiteral("hyperlink F3")};
    // The sheet's relationships rId1 and rId2 lead to two addresses on the web.
    QTest::newRow("links to the web on the cleared cells and beside them")
        << QByteArray("<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId1\"/><hyperlink ref=\"F3\" r:id=\"rId2\"/></hyperlinks>")
        << QStringList{QStringLiteral("hyperlink F3")};
    QTest::newRow("links to the web sharing one address, on the cleared cells and beside them")
        << QByteArray("<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId1\"/><hyperlink ref=\"F3\" r:id=\"rId1\"/>"
                      "<hyperlink ref=\"C4\" r:id=\"rId2\"/></hyperlinks>")
        << QStringList{QStringLiteral("hyperlink F3")};
    QTest::newRow("links to the web under another prefix, beside the cleared cells")
        << QByteArray("<hyperlinks xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<hyperlink ref=\"A9\" rel:id=\"rId1\"/><hyperlink ref=\"A1\" rel:id=\"rId2\"/></hyperlinks>")
        << QStringList{QStringLiteral("hyperlink A9")};
}

void TestXlsx::entriesOnClearedCells()
{
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    QVERIFY(workbookWithSheet(
        path, kWorksheetHead + kOldCells + entry + "</worksheet>",
        {{QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/%E7%94%B2\" TargetMode=\"External\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/%E4%B9%99\" TargetMode=\"External\"/></Relationships>"}}));
    WorkbookReader before;
    QVERIFY(before.open(path));
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    const QByteArray part = after.parts().value(sheetPart);
    QCOMPARE(entriesOnCells(part), left);
    QVERIFY(inWorksheetOrder(after.topElements(sheetPart)));
    QCOMPARE(after.sheet(QStringLiteral("Sheet1"))->cells.keys(), QStringList{QStringLiteral("A1")});
    // A relationship goes once nothing left uses it: what the old part used and the new one no
    // longer does. What the new part uses is there.
    const auto ids = [](const QList<xlsx_test::ReadRelationship>& relationships) {
        QStringList list;
        for (const auto& r : relationships)
            list.append(r.id);
        return list;
    };
    QStringList kept = ids(before.relationshipsOf(sheetPart));
    const QStringList usedAfter = xlsx_test::relationshipIdsIn(part);
    for (const QString& id : xlsx_test::relationshipIdsIn(before.parts().value(sheetPart))) {
        if (!usedAfter.contains(id))
            kept.removeAll(id);
    }
    QCOMPARE(ids(after.relationshipsOf(sheetPart)), kept);
    QCOMPARE(after.danglingRelationships(), QStringList());
}

void TestXlsx::cellsPassedOverInPieces_data()
{
    // The old part is read a piece of 64 KB at a time, and its cells passed over as they come:
    // markup longer than a piece, holding what looks like a row or the cells' end, is read as
    // what it is. A row 99 read into the cells would be kept hidden and widen the cleared block.
    QTest::addColumn<QByteArray>("cell"); // in row 2, among the old cells
    const QByteArray fake = "<row r=\"99\" hidden=\"1\"><c r=\"Z99\"/></row></sheetData> ";
    QTest::newRow("a comment") << "<!-- " + fake.repeated(4000) + "-->";
    QTest::newRow("a text in a CDATA section")
        << "<c r=\"A2\" t=\"inlineStr\"><is><t><![CDATA[" + fake.repeated(4000) + "]]></t></is></c>";
    // A value holds no '<' (one that does is not XML, and is refused), but may hold '>'.
    QTest::newRow("an attribute value") << "<c r=\"A2\" x=\""
                                               + QByteArray(fake).replace('"', '\'').replace("<", "&lt;").repeated(4000)
                                               + "\"><v>1</v></c>";
    QTest::newRow("a processing instruction") << "<?note " + fake.repeated(4000) + "?>";
    QTest::newRow("a text") << "<c r=\"A2\" t=\"inlineStr\"><is><t>"
                                   + QByteArray("&lt;row r=\"99\"/&gt;").repeated(20000) + "</t></is></c>";
}

void TestXlsx::cellsPassedOverInPieces()
{
    QFETCH(QByteArray, cell);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(
        path,
        kWorksheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">" + cell
            + "</row><row r=\"8\" hidden=\"1\"><c r=\"D8\"><v>8</v></c></row></sheetData>"
            + "<conditionalFormatting sqref=\"C1:C120\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting></worksheet>"));
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray part = after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml"));
    QCOMPARE(attributesOf(part, QStringLiteral("row"), QStringLiteral("r")),
             (QStringList{QStringLiteral("1"), QStringLiteral("8")}));
    QCOMPARE(entriesOnCells(part), QStringList{QStringLiteral("conditionalFormatting C9:C120")});
}

namespace {

// Row and column (from 1) of a cell named as "F3".
std::pair<int, int> cellNumbers(const QString& cell)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < cell.size() && cell[i].isLetter(); ++i)
        column = column * 26 + (cell[i].unicode() - u'A' + 1);
    return {cell.mid(i).toInt(), column};
}

// A legacy drawing as Excel writes it: the shape type of notes, a shape for each note, anchored by
// the row and column it names (from 0), and after them the form controls `others` ("Button",
// "Checkbox") over the list, whose labels are HTML: a button's breaks its line with an unclosed
// "<br>", so that no XML reader reads the drawing.
QByteArray notesDrawing(const QStringList& notes, const QStringList& others = {})
{
    QByteArray vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"\n xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
                     " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n <o:shapelayout v:ext=\"edit\">\n"
                     "  <o:idmap v:ext=\"edit\" data=\"1\"/>\n </o:shapelayout><v:shapetype id=\"_x0000_t202\" "
                     "coordsize=\"21600,21600\" o:spt=\"202\"\n  path=\"m,l,21600r21600,l21600,xe\">\n"
                     "  <v:stroke joinstyle=\"miter\"/>\n  <v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>\n"
                     " </v:shapetype>";
    int shape = 0;
    const auto start = [&](const char* type, const QByteArray& style, const QByteArray& rest) {
        ++shape;
        vml += "<v:shape id=\"_x0000_s" + QByteArray::number(1024 + shape) + "\" type=\"#" + type
             + "\" style='position:absolute;\n  " + style + ";z-index:" + QByteArray::number(shape) + "' " + rest + ">\n";
    };
    for (const QString& note : notes) {
        const auto [row, column] = cellNumbers(note);
        start("_x0000_t202", "margin-left:107.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;\n  visibility:hidden",
              "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"");
        vml += "  <v:fill color2=\"#ffffe1\"/>\n  <v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>\n"
               "  <v:path o:connecttype=\"none\"/>\n  <v:textbox style='mso-direction-alt:auto'>\n"
               "   <div style='text-align:left'></div>\n  </v:textbox>\n  <x:ClientData ObjectType=\"Note\">\n"
               "   <x:MoveWithCells/>\n   <x:SizeWithCells/>\n   <x:Anchor>\n    2, 15, 0, 10, 4, 15, 4, 4</x:Anchor>\n"
               "   <x:AutoFill>False</x:AutoFill>\n   <x:Row>"
             + QByteArray::number(row - 1) + "</x:Row>\n   <x:Column>" + QByteArray::number(column - 1)
             + "</x:Column>\n  </x:ClientData>\n </v:shape>";
    }
    if (!others.isEmpty())
        vml += "<v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\"\n"
               "  path=\"m,l,21600r21600,l21600,xe\">\n  <v:stroke joinstyle=\"miter\"/>\n"
               "  <v:path shadowok=\"f\" o:extrusionok=\"f\" strokeok=\"f\" fillok=\"f\" o:connecttype=\"rect\"/>\n"
               "  <o:lock v:ext=\"edit\" shapetype=\"t\"/>\n </v:shapetype>";
    for (const QString& other : others) {
        const bool button = other == u"Button";
        start("_x0000_t201", "margin-left:48pt;margin-top:30pt;width:72pt;height:30pt;mso-wrap-style:tight",
              button ? "o:button=\"t\" fillcolor=\"buttonFace [67]\" strokecolor=\"windowText [64]\" o:insetmode=\"auto\""
                     : "filled=\"f\" fillcolor=\"window [65]\" stroked=\"f\" strokecolor=\"windowText [64]\" "
                       "o:insetmode=\"auto\"");
        vml += button ? "  <v:fill color2=\"buttonFace [67]\" o:detectmouseclick=\"t\"/>\n"
                      : "  <v:path shadowok=\"t\" strokeok=\"t\" fillok=\"t\"/>\n";
        vml += "  <o:lock v:ext=\"edit\" rotation=\"t\"/>\n  <v:textbox style='mso-direction-alt:auto' o:singleclick=\"f\">\n";
        vml += button ? "   <div style='text-align:center'><font face=\"Calibri\" size=\"220\" color=\"#000000\">Line1<br>\n"
                        "Line2</font></div>\n"
                      : "   <div style='text-align:left'><font face=\"Segoe UI\" size=\"160\" color=\"#000000\">Check Box "
                        "1</font></div>\n";
        vml += "  </v:textbox>\n  <x:ClientData ObjectType=\"" + other.toLatin1()
             + "\">\n   <x:Anchor>\n    1, 0, 2, 0, 2, 48, 3, 0</x:Anchor>\n";
        vml += button ? "   <x:PrintObject>False</x:PrintObject>\n   <x:AutoFill>False</x:AutoFill>\n"
                        "   <x:FmlaMacro>[0]!Button1_Click</x:FmlaMacro>\n   <x:TextHAlign>Center</x:TextHAlign>\n"
                        "   <x:TextVAlign>Center</x:TextVAlign>\n"
                      : "   <x:AutoFill>False</x:AutoFill>\n   <x:AutoLine>False</x:AutoLine>\n"
                        "   <x:TextVAlign>Center</x:TextVAlign>\n   <x:NoThreeD/>\n";
        vml += "  </x:ClientData>\n </v:shape>";
    }
    return vml + "</xml>";
}

} // namespace

void TestXlsx::notesGoWithTheirCells_data()
{
    // The old list's notes, in the forms Excel keeps them: they go with the cells, their parts
    // and relationships with them; a drawing that also holds form controls stays.
    QTest::addColumn<QString>("vmlShapes"); // the ObjectType of each shape of the legacy drawing
    QTest::addColumn<bool>("threaded");     // the notes have threaded comments too
    QTest::addColumn<QStringList>("kept");  // the parts that stay of the notes' drawing and notes
    QTest::newRow("notes") << "Note Note" << false << QStringList();
    QTest::newRow("notes with threaded comments") << "Note" << true << QStringList();
    QTest::newRow("notes beside a check box")
        << "Note Checkbox" << false << QStringList{QStringLiteral("xl/drawings/vmlDrawing9.vml")};
}

void TestXlsx::notesGoWithTheirCells()
{
    QFETCH(QString, vmlShapes);
    QFETCH(bool, threaded);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QStringList notes;
    QStringList others;
    for (const QString& type : vmlShapes.split(u' '))
        (type == u"Note" ? notes : others).append(type == u"Note" ? QStringLiteral("B2") : type);
    const QByteArray vml = notesDrawing(notes, others);
    const QByteArray relationship = "<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"%3\"/>";
    const auto link = [&](int id, const char* type, const char* target) {
        return QByteArray(relationship).replace("%1", QByteArray::number(id)).replace("%2", type).replace("%3", target);
    };
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + link(1, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
               "../drawings/vmlDrawing9.vml")
        + link(2, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments", "../comments9.xml");
    // Typed one by one as LibreOffice types them, the sheet's relationships part too.
    QByteArray types =
        "<Override PartName=\"/xl/comments9.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>"
        "<Override PartName=\"/xl/drawings/vmlDrawing9.vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
        "<Override PartName=\"/xl/worksheets/_rels/sheet1.xml.rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
    QMap<QString, QByteArray> parts{
        {QStringLiteral("xl/drawings/vmlDrawing9.vml"), vml},
        {QStringLiteral("xl/comments9.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors><author>甲</author></authors><commentList><comment ref=\"B2\" authorId=\"0\"><text><t>旧的批注</t></text></comment></commentList></comments>"}};
    if (threaded) {
        rels += link(3, "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment",
                     "../threadedComments/threadedComment9.xml");
        types += "<Override PartName=\"/xl/threadedComments/threadedComment9.xml\" ContentType=\"application/vnd.ms-excel.threadedcomments+xml\"/>";
        parts.insert(
            QStringLiteral("xl/threadedComments/threadedComment9.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\"><threadedComment ref=\"B2\" id=\"{00000000-0001-0000-0000-000000000000}\"><text>旧的批注</text></threadedComment></ThreadedComments>");
    }
    parts.insert(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels + "</Relationships>");
    QVERIFY(workbookWithSheet(path, kWorksheetHead + kOldCells + "<legacyDrawing r:id=\"rId1\"/></worksheet>", parts,
                              types));
    WorkbookReader before;
    QVERIFY(before.open(path));

    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".rels")))
            continue;
        QCOMPARE(after.parts().contains(it.key()), kept.contains(it.key()));
        QCOMPARE(after.parts().value(QStringLiteral("[Content_Types].xml")).contains(it.key().toUtf8() + '"'),
                 kept.contains(it.key())
                     && before.parts().value(QStringLiteral("[Content_Types].xml")).contains(it.key().toUtf8() + '"'));
    }
    QStringList links;
    for (const auto& r : after.relationshipsOf(sheetPart))
        links.append(r.target);
    QCOMPARE(links, kept);
    QCOMPARE(after.topElements(sheetPart).contains(QStringLiteral("legacyDrawing")), !kept.isEmpty());
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());
    QCOMPARE(after.parts().contains(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")), !kept.isEmpty());
    QCOMPARE(typedButMissing(after), QStringList());
}

void TestXlsx::tableColumnsFollowTheCaptions_data()
{
    // A table over A1:C3 whose columns are named `names`; the export writes `captions` into A1:C1
    // (an empty one: nothing). The columns take the names Excel would give them, and the header
    // cells show them.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("headerRow");
    QTest::addColumn<QStringList>("expected");
    const auto list = [](std::initializer_list<const char*> items) {
        QStringList l;
        for (const char* i : items)
            l.append(QString::fromUtf8(i));
        return l;
    };
    QTest::newRow("the same captions") << list({"编号", "名称", "金额"}) << list({"编号", "名称", "金额"}) << true
                                       << list({"编号", "名称", "金额"});
    QTest::newRow("a caption changed") << list({"编号", "名称", "金额"}) << list({"编号", "名称", "合计"}) << true
                                       << list({"编号", "名称", "合计"});
    QTest::newRow("captions in another order")
        << list({"a", "b", "c"}) << list({"c", "a", "b"}) << true << list({"c", "a", "b"});
    QTest::newRow("a caption another column has")
        << list({"a", "b", "c"}) << list({"a", "a", "c"}) << true << list({"a", "a2", "c"});
    QTest::newRow("a caption in another letter case")
        << list({"a", "b", "c"}) << list({"Amount", "amount", "c"}) << true << list({"Amount", "amount2", "c"});
    QTest::newRow("a header cell left empty")
        << list({"a", "b", "c"}) << list({"a", "", "c"}) << true << list({"a", "列2", "c"});
    QTest::newRow("a caption like a name Excel gives")
        << list({"a", "b", "c"}) << list({"列2", "", "c"}) << true << list({"列22", "列2", "c"});
    QTest::newRow("a number as caption") << list({"a", "b", "c"}) << list({"a", "2024", "c"}) << true
                                         << list({"a", "2024", "c"});
    QTest::newRow("a table without a header row")
        << list({"a", "b", "c"}) << list({"x", "y", "z"}) << false << list({"a", "b", "c"});
    // Set in the column's tag as it came: what XML marks, and the blanks a reader would make
    // spaces, written as references.
    QTest::newRow("captions of markup characters and blanks")
        << list({"a", "b", "c"}) << list({"A&B <c>", "引\"号'", "行\n二\t列"}) << true
        << list({"A&B <c>", "引\"号'", "行\n二\t列"});
}

void TestXlsx::tableColumnsFollowTheCaptions()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(bool, headerRow);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QByteArray table =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"表1\" displayName=\"表1\" ref=\"A1:C3\"";
    table += headerRow ? "" : " headerRowCount=\"0\"";
    table += "><tableColumns count=\"3\">";
    QByteArray cells = "<sheetData><row r=\"1\">";
    for (int c = 0; c < 3; ++c) {
        table += "<tableColumn id=\"" + QByteArray::number(c + 1) + "\" name=\"" + names[c].toUtf8() + "\"/>";
        cells += "<c r=\"" + columnName(c + 1).toLatin1() + "1\" t=\"inlineStr\"><is><t>" + names[c].toUtf8()
               + "</t></is></c>";
    }
    table += "</tableColumns><tableStyleInfo name=\"TableStyleMedium9\" showRowStripes=\"1\"/></table>";
    cells += "</row><row r=\"3\"><c r=\"C3\"><v>1</v></c></row></sheetData>";
    QVERIFY(workbookWithSheet(
        path, kWorksheetHead + cells + "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>",
        {{QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" Target=\"../tables/table1.xml\"/></Relationships>"},
         {QStringLiteral("xl/tables/table1.xml"), table}},
        "<Override PartName=\"/xl/tables/table1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"));

    Sheet sheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 3; ++c) {
        if (!captions[c].isEmpty()) {
            sheet.setStyle(1, c + 1, Style{.numberFormat = QStringLiteral("0")});
            sheet.setText(1, c + 1, captions[c]);
        }
    }
    sheet.setText(3, 1, QStringLiteral("1")); // the list ends where the table did

    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray newTable = after.parts().value(QStringLiteral("xl/tables/table1.xml"));
    QCOMPARE(attributesOf(newTable, QStringLiteral("tableColumn"), QStringLiteral("name")), expected);
    if (expected == names)
        QCOMPARE(newTable, table);
    QCOMPARE(after.relationshipsOf(QStringLiteral("xl/worksheets/sheet1.xml")).value(0).target,
             QStringLiteral("xl/tables/table1.xml"));
    const auto written = after.sheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 3; ++c) {
        const xlsx_test::ReadCell cell = written->cells.value(columnName(c + 1) + u'1');
        if (!headerRow) {
            QCOMPARE(cell.value, captions[c]);
            continue;
        }
        QCOMPARE(cell.value, expected[c]);
        QCOMPARE(cell.type, QStringLiteral("inlineStr")); // a table's header cell holds text
    }
}

void TestXlsx::elementsStayInTheirOrder_data()
{
    // Old parts of several shapes; the export sets widths and merges. What the part lacks and the
    // export needs is put at its place; what it has stays where it stands, another namespace's
    // markup too.
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QStringList>("elements"); // of the new part, in order
    QTest::newRow("cells and page margins only")
        << QByteArray(kWorksheetHead + kOldCells
                      + "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/></worksheet>")
        << QStringList{QStringLiteral("dimension"),  QStringLiteral("sheetViews"), QStringLiteral("sheetFormatPr"),
                       QStringLiteral("cols"),       QStringLiteral("sheetData"),  QStringLiteral("mergeCells"),
                       QStringLiteral("pageMargins")};
    QTest::newRow("no cells at all") << QByteArray(
        kWorksheetHead + "<sheetPr><tabColor rgb=\"FF00FF00\"/></sheetPr><printOptions gridLines=\"1\"/></worksheet>")
                                     << QStringList{QStringLiteral("sheetPr"),    QStringLiteral("dimension"),
                                                    QStringLiteral("sheetViews"), QStringLiteral("sheetFormatPr"),
                                                    QStringLiteral("cols"),       QStringLiteral("sheetData"),
                                                    QStringLiteral("mergeCells"), QStringLiteral("printOptions")};
    QTest::newRow("markup of other namespaces") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" mc:Ignorable=\"x14ac\">"
        "<dimension ref=\"A1:D8\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/>"
        "<cols><col min=\"1\" max=\"1\" width=\"9\"/></cols>"
        + kOldCells
        + "<sheetCalcPr fullCalcOnLoad=\"1\"/><sheetProtection sheet=\"0\" objects=\"1\"/><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
          "<mc:AlternateContent><mc:Choice Requires=\"x14\"><controls/></mc:Choice></mc:AlternateContent><rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"20\" max=\"16383\" man=\"1\"/></rowBreaks>"
          "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings/></ext></extLst></worksheet>")
                                                << QStringList{QStringLiteral("dimension"),
                                                               QStringLiteral("sheetViews"),
                                                               QStringLiteral("sheetFormatPr"),
                                                               QStringLiteral("cols"),
                                                               QStringLiteral("sheetData"),
                                                               QStringLiteral("sheetCalcPr"),
                                                               QStringLiteral("sheetProtection"),
                                                               QStringLiteral("mergeCells"),
                                                               QStringLiteral("AlternateContent"),
                                                               QStringLiteral("rowBreaks"),
                                                               QStringLiteral("extLst")};
    QTest::newRow("prefixed main namespace") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetViews><x:sheetView tabSelected=\"1\" workbookViewId=\"0\"/></x:sheetViews>"
        "<x:sheetData><x:row r=\"8\"><x:c r=\"D8\"><x:v>8</x:v></x:c></x:row></x:sheetData><x:pageSetup orientation=\"landscape\"/></x:worksheet>")
                                             << QStringList{
                                                    QStringLiteral("dimension"),     QStringLiteral("sheetViews"),
                                                    QStringLiteral("sheetFormatPr"), QStringLiteral("cols"),
                                                    QStringLiteral("sheetData"),     QStringLiteral("mergeCells"),
                                                    QStringLiteral("pageSetup")};
    // A program set for Chinese saves the phonetic properties of every sheet: the merges go
    // before them, after the views of the sheet, and the formats and validations beside the
    // cells stay after them.
    QTest::newRow("phonetic properties") << QByteArray(
        kWorksheetHead + kOldCells
        + "<autoFilter ref=\"F1:F9\"/><customSheetViews><customSheetView guid=\"{2F4C8E1A-5B6D-4C3E-9A7B-1D2E3F405162}\"/></customSheetViews>"
          "<phoneticPr fontId=\"1\" type=\"noConversion\"/>"
          "<conditionalFormatting sqref=\"F1:F9\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting>"
          "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"G1:G9\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>"
          "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>")
                                         << QStringList{QStringLiteral("dimension"),
                                                        QStringLiteral("sheetViews"),
                                                        QStringLiteral("sheetFormatPr"),
                                                        QStringLiteral("cols"),
                                                        QStringLiteral("sheetData"),
                                                        QStringLiteral("autoFilter"),
                                                        QStringLiteral("customSheetViews"),
                                                        QStringLiteral("mergeCells"),
                                                        QStringLiteral("phoneticPr"),
                                                        QStringLiteral("conditionalFormatting"),
                                                        QStringLiteral("dataValidations"),
                                                        QStringLiteral("pageMargins")};
}

void TestXlsx::elementsStayInTheirOrder()
{
    QFETCH(QByteArray, old);
    QFETCH(QStringList, elements);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(path, old));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    checkExportLayout(after, QStringLiteral("Sheet1"), QStringLiteral("标题"));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    QCOMPARE(after.topElements(part), elements);
    // Every element the format knows is in the format's namespace, whatever prefix the part
    // gives it.
    QXmlStreamReader in(after.parts().value(part));
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement
            && (in.name() == u"c" || kWorksheetElements.contains(in.name())))
            QCOMPARE(in.namespaceUri(), QLatin1String("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    }
    QVERIFY(!in.hasError());
}

namespace {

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

const FormulaCase kFormulaCases[] = {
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
const QStringList kFormulaSheets = {QStringLiteral("汇总"), QStringLiteral("明细"), QStringLiteral("备用"),
                                    QStringLiteral("管理处信息列表"), QStringLiteral("独立"), QStringLiteral("附表"),
                                    QStringLiteral("动态"), QStringLiteral("O'Brien"), QStringLiteral("报表")};

// The number of the sheet's part (sheet1.xml …), which is also its relationship's and its own:
// the sheets that came to the workbook last have the last numbers.
int formulaSheetNumber(const QString& sheet)
{
    static const QStringList byNumber = {QStringLiteral("汇总"), QStringLiteral("明细"), QStringLiteral("管理处信息列表"),
                                         QStringLiteral("独立"), QStringLiteral("动态"), QStringLiteral("O'Brien"),
                                         QStringLiteral("报表"), QStringLiteral("备用"), QStringLiteral("附表")};
    return int(byNumber.indexOf(sheet)) + 1;
}

int rowOf(const char* cell)
{
    return QString::fromLatin1(cell).remove(QRegularExpression(QStringLiteral("[A-Z]"))).toInt();
}

bool makeFormulaWorkbook(const QString& path)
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

QMap<QString, StoredCell> storedCells(const QByteArray& xml)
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
QString workingProgram(const QStringList& names, const QStringList& arguments)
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

} // namespace

void TestXlsx::formulasReadingTheSheetLoseTheirResults_data()
{
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("the list written again") << QStringLiteral("管理处信息列表");
    QTest::newRow("a sheet added") << QStringLiteral("新表");
}

void TestXlsx::formulasReadingTheSheetLoseTheirResults()
{
    QFETCH(QString, sheetName);
    const bool listWritten = sheetName == u"管理处信息列表";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    WorkbookReader before;
    QVERIFY(before.open(path));

    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, QStringLiteral("标题"));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));

    // Each formula keeps what it is; its result goes, with the type that described it, when it
    // may no longer hold, and stays as it was otherwise.
    QSet<QString> edited;
    for (const FormulaCase& c : kFormulaCases) {
        const QString sheet = QString::fromUtf8(c.sheet);
        const QString cell = QString::fromLatin1(c.cell);
        const QString where = sheet + u'!' + cell;
        const StoredCell old = storedCells(before.parts().value(before.sheetPart(sheet))).value(cell);
        const auto cells = storedCells(after.parts().value(after.sheetPart(sheet)));
        QVERIFY2(cells.contains(cell), qPrintable(where));
        const StoredCell now = cells.value(cell);
        QCOMPARE(now.formula, old.formula);
        QVERIFY(!old.result.isNull());
        if (listWritten ? c.listWritten : c.sheetAdded) {
            QVERIFY2(now.result.isNull() && now.type.isEmpty(), qPrintable(where + u' ' + now.type + u' ' + now.result));
            edited.insert(after.sheetPart(sheet));
        } else {
            QVERIFY2(now.result == old.result && now.type == old.type, qPrintable(where));
        }
    }
    const QByteArray workbook = after.parts().value(QStringLiteral("xl/workbook.xml"));
    QVERIFY2(workbook.contains("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"), workbook.constData());
    // Every other part keeps its bytes: sheets without such formulas too. The table on the list
    // reaches the list's last row.
    const QString written = after.sheetPart(sheetName);
    const QString table = QStringLiteral("xl/tables/table1.xml");
    QCOMPARE(attributeOf(after.parts().value(table), QStringLiteral("table"), QStringLiteral("ref")),
             listWritten ? QStringLiteral("A4:C6") : QStringLiteral("A4:C5"));
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        if (!mayChange(it.key(), written) && !edited.contains(it.key()) && !(listWritten && it.key() == table))
            QVERIFY2(after.parts().value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
    }
    QCOMPARE(edited.size(), listWritten ? 4 : 1);
    QCOMPARE(after.danglingRelationships(), QStringList());

    // Written again, nothing more is dropped: the edited sheets stay as they are now.
    const WriteResult again = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(again.ok, qPrintable(again.error));
    WorkbookReader third;
    QVERIFY(third.open(path));
    for (const QString& part : edited)
        QVERIFY2(third.parts().value(part) == after.parts().value(part), qPrintable(part));
}

void TestXlsx::resultsDroppedWhateverTheMarkup()
{
    // A sheet as other writers may store it: its namespace under a prefix, a comment and a
    // CDATA section holding what looks like cells, rows and cells without their places, shared
    // and array formulas. Only the results go, byte for byte.
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<!-- <x:c r=\"Z1\" t=\"str\"><x:f>Sheet2!A1</x:f><x:v>1</x:v></x:c> -->"
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"str\"><x:f>Sheet2!D1&amp;\"&lt;x&gt;\"</x:f><x:v>old&amp;</x:v></x:c>"
        "<x:c t=\"e\"><x:f t=\"shared\" ref=\"B1:C1\" si=\"0\">'Sheet2'!D1/0</x:f><x:v>#DIV/0!</x:v></x:c>"
        "<x:c t = 'e'><x:f t=\"shared\" si=\"0\"/><x:v>#DIV/0!</x:v></x:c></x:row>"
        "<x:row><x:c r=\"A2\"><x:f t=\"array\" ref=\"A2:B3\">Sheet2!D1:E2</x:f><x:v>1</x:v></x:c>"
        "<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t><![CDATA[</x:c>]]></x:t></x:is></x:c><x:c r=\"C2\"><x:v>7</x:v></x:c></x:row>"
        "<x:row r=\"3\"><x:c r=\"A3\" vm=\"1\"><x:v>2</x:v></x:c><x:c r=\"B3\" s=\"0\" t=\"b\"><x:v>1</x:v></x:c>"
        "<x:c r=\"C3\"><x:f>1+1</x:f><x:v>2</x:v></x:c></x:row>"
        "<x:row r=\"4\"><x:c r=\"A4\" t=\"b\"><x:v>1</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    QByteArray expected = sheet;
    for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {"<x:c r=\"A1\" t=\"str\"><x:f>Sheet2!D1&amp;\"&lt;x&gt;\"</x:f><x:v>old&amp;</x:v></x:c>",
              "<x:c r=\"A1\"><x:f>Sheet2!D1&amp;\"&lt;x&gt;\"</x:f></x:c>"},
             {"<x:c t=\"e\"><x:f t=\"shared\" ref=\"B1:C1\" si=\"0\">'Sheet2'!D1/0</x:f><x:v>#DIV/0!</x:v></x:c>",
              "<x:c><x:f t=\"shared\" ref=\"B1:C1\" si=\"0\">'Sheet2'!D1/0</x:f></x:c>"},
             {"<x:c t = 'e'><x:f t=\"shared\" si=\"0\"/><x:v>#DIV/0!</x:v></x:c>", "<x:c><x:f t=\"shared\" si=\"0\"/></x:c>"},
             {"<x:f t=\"array\" ref=\"A2:B3\">Sheet2!D1:E2</x:f><x:v>1</x:v>",
              "<x:f t=\"array\" ref=\"A2:B3\">Sheet2!D1:E2</x:f>"},
             {"<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t><![CDATA[</x:c>]]></x:t></x:is></x:c>", "<x:c r=\"B2\"></x:c>"},
             {"<x:c r=\"A3\" vm=\"1\"><x:v>2</x:v></x:c>", "<x:c r=\"A3\"></x:c>"},
             {"<x:c r=\"B3\" s=\"0\" t=\"b\"><x:v>1</x:v></x:c>", "<x:c r=\"B3\" s=\"0\"></x:c>"}})
        expected.replace(from, to);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    QVERIFY(putParts(path, {{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QCOMPARE(after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")), expected);
}

void TestXlsx::otherProgramsShowTheNewResults()
{
    const QString office = workingProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                          {QStringLiteral("--version")});
    const QString python = workingProgram({QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")},
                                          {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (office.isEmpty() && python.isEmpty())
        QSKIP("neither LibreOffice nor Python with openpyxl is installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));

    if (!python.isEmpty()) {
        // The workbook loads, and what is stored as results is none for the formulas on the list.
        QProcess script;
        script.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import sys, openpyxl\n"
                                             "book = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                                             "s = book['汇总']\n"
                                             "print(repr([s['A1'].value, s['B3'].value, s['I1'].value]))\n"),
                              path});
        QVERIFY(script.waitForFinished(60000));
        QCOMPARE(script.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(script.readAllStandardOutput()).trimmed(), QStringLiteral("[None, None, 2]"));
    }
    if (office.isEmpty())
        return;
    // Converted without calculating what has a result: each sheet to a text file of its own.
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                           QStringLiteral("--outdir"), dir.path(), path});
    QVERIFY(convert.waitForFinished(180000));
    QFile summary(dir.filePath(QStringLiteral("book-汇总.csv")));
    QVERIFY2(summary.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(convert.readAllStandardError())));
    const QStringList lines = QString::fromUtf8(summary.readAll()).split(u'\n');
    // B5 is "O'Brien & <Co>", C5 1234.5 and C6 -0.25 now; 明细!A1 is C5.
    QCOMPARE(lines.value(0).section(u',', 0, 2), QStringLiteral("O'Brien & <Co>,2469,1234.25"));
    QCOMPARE(lines.value(0).section(u',', 4, 10),
             QStringLiteral("1235.5,1234.5,#DIV/0!,TRUE,2,O'Brien & <Co>!,管理处信息列表!B5"));
    QCOMPARE(lines.value(1).section(u',', 0, 1), QStringLiteral("12345,1334.5"));
    QCOMPARE(lines.value(2).section(u',', 0, 2), QStringLiteral("-2.5,99.75,5"));
}

void TestXlsx::workbookAsksToBeCalculated_data()
{
    // The workbook part of the three-sheet workbook as other programs write it: the sheets,
    // then `rest`; and the elements after the sheets once Sheet2 is written again.
    QTest::addColumn<QByteArray>("root");   // the start tag, namespaces declared
    QTest::addColumn<QByteArray>("prefix"); // of the main namespace's elements
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QStringList>("expected");
    const QByteArray plain =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">";
    const QByteArray names = "<definedNames><definedName name=\"x\">Sheet1!$A$1</definedName></definedNames>";
    const QByteArray extensions = "<extLst><ext uri=\"{1}\"><x14:workbookPr defaultImageDpi=\"96\"/></ext></extLst>";
    const QStringList namesCalcExtensions = {QStringLiteral("definedNames"), QStringLiteral("calcPr"),
                                             QStringLiteral("extLst")};
    QTest::newRow("calculation properties there")
        << plain << QByteArray() << names + "<calcPr calcId=\"191029\" iterate=\"1\"/>" + extensions
        << namesCalcExtensions;
    QTest::newRow("calculation asked not to be made")
        << plain << QByteArray() << names + "<calcPr fullCalcOnLoad=\"0\"/>" + extensions << namesCalcExtensions;
    QTest::newRow("none, extensions after the names") << plain << QByteArray() << names + extensions << namesCalcExtensions;
    QTest::newRow("none, a later element of another namespace first")
        << plain << QByteArray() << QByteArray("<x14:unknown/><oleSize ref=\"A1:B2\"/>")
        << QStringList{QStringLiteral("{x14}unknown"), QStringLiteral("calcPr"), QStringLiteral("oleSize")};
    QTest::newRow("none, nothing after the sheets")
        << plain << QByteArray() << QByteArray() << QStringList{QStringLiteral("calcPr")};
    QTest::newRow("prefixed main namespace") << QByteArray(
        "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
                                             << QByteArray("x:") << QByteArray("<x:pivotCaches/>")
                                             << QStringList{QStringLiteral("calcPr"), QStringLiteral("pivotCaches")};
}

void TestXlsx::workbookAsksToBeCalculated()
{
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, rest);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + root + "<" + prefix
                        + "sheets>";
    for (const char* sheet :
         {"<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>",
          "<sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\"/>", "<sheet name=\"数据\" sheetId=\"3\" r:id=\"rId3\"/>"})
        workbook += QByteArray(sheet).replace("<sheet", "<" + prefix + "sheet");
    workbook += "</" + prefix + "sheets>" + rest + "</" + prefix + "workbook>";
    QVERIFY(putParts(path, {{QStringLiteral("xl/workbook.xml"), workbook}}));

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray edited = after.parts().value(QStringLiteral("xl/workbook.xml"));
    const QLatin1String main("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    QXmlStreamReader in(edited);
    QStringList order;
    int depth = 0;
    bool afterSheets = false;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        if (token == QXmlStreamReader::EndElement && --depth == 1 && in.name() == u"sheets")
            afterSheets = true;
        if (token != QXmlStreamReader::StartElement || ++depth != 2 || !afterSheets)
            continue;
        order += in.namespaceUri() == main ? in.name().toString() : QStringLiteral("{%1}%2").arg(in.prefix(), in.name());
        if (in.name() == u"calcPr") {
            QCOMPARE(in.attributes().value(QLatin1String("fullCalcOnLoad")), QLatin1String("1"));
            QCOMPARE(in.attributes().size(), rest.contains("iterate") ? 3 : 1); // the others kept
        }
    }
    QVERIFY2(!in.hasError(), edited.constData());
    QCOMPARE(order, expected);

    // Asked already, with nothing else to change, the part keeps its bytes.
    const WriteResult again = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(again.ok, qPrintable(again.error));
    WorkbookReader third;
    QVERIFY(third.open(path));
    QCOMPARE(third.parts().value(QStringLiteral("xl/workbook.xml")), edited);
}

void TestXlsx::editsWorkbooksOfOtherWriters_data()
{
    QTest::addColumn<QByteArray>("workbook");
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<QByteArray>("kept"); // a piece of the workbook part that must stay as it is
    QTest::newRow("markup of newer Excel versions")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x15 xr\" xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\" xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\"><fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"22228\"/><workbookPr defaultThemeVersion=\"166925\"/><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"x15\"><x15ac:absPath url=\"C:\\Users\\a&amp;b\\\" xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac\"/></mc:Choice></mc:AlternateContent><bookViews><workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"28800\" windowHeight=\"12300\" activeTab=\"1\"/></bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"数据\" sheetId=\"3\" state=\"hidden\" r:id=\"rId3\"/></sheets><definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$B$2</definedName></definedNames><calcPr calcId=\"191029\"/></workbook>")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"><fonts count=\"2\" x14ac:knownFonts=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"等线\"/><family val=\"2\"/><charset val=\"134\"/><scheme val=\"minor\"/></font><font><b/><sz val=\"11\"/><name val=\"等线\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment vertical=\"center\"/></xf><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/></styleSheet>")
        << QByteArray(
               "<x15ac:absPath url=\"C:\\Users\\a&amp;b\\\" xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac\"/>");
    QTest::newRow("prefixed main namespace")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:bookViews><x:workbookView/></x:bookViews><x:sheets><x:sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/><x:sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/><x:sheet name=\"数据\" sheetId=\"3\" r:id=\"rId3\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/></x:sheets></x:workbook>")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<x:styleSheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:fonts count=\"2\"><x:font><x:sz val=\"11\"/><x:color theme=\"1\"/><x:name val=\"等线\"/><x:family val=\"2\"/><x:charset val=\"134\"/><x:scheme val=\"minor\"/></x:font><x:font><x:b/><x:sz val=\"11\"/><x:name val=\"等线\"/></x:font></x:fonts><x:fills count=\"2\"><x:fill><x:patternFill patternType=\"none\"/></x:fill><x:fill><x:patternFill patternType=\"gray125\"/></x:fill></x:fills><x:borders count=\"1\"><x:border><x:left/><x:right/><x:top/><x:bottom/><x:diagonal/></x:border></x:borders><x:cellStyleXfs count=\"1\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><x:alignment vertical=\"center\"/></x:xf></x:cellStyleXfs><x:cellXfs count=\"2\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><x:alignment vertical=\"center\"/></x:xf><x:xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></x:cellXfs><x:cellStyles count=\"1\"><x:cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></x:cellStyles><x:dxfs count=\"0\"/></x:styleSheet>")
        << QByteArray("<x:workbookView/>");
}

void TestXlsx::editsWorkbooksOfOtherWriters()
{
    QFETCH(QByteArray, workbook);
    QFETCH(QByteArray, styles);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    QVERIFY(putParts(path, {{QStringLiteral("xl/workbook.xml"), workbook}, {QStringLiteral("xl/styles.xml"), styles}}));
    WorkbookReader before;
    QVERIFY(before.open(path));

    for (const QString& name : {QStringLiteral("汇总"), QStringLiteral("Sheet2")}) {
        const WriteResult result = writeSheet(path, exportLayout(name, QStringLiteral("标题")));
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    QCOMPARE(after.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"),
                                              QStringLiteral("数据"), QStringLiteral("汇总")}));
    checkExportLayout(after, QStringLiteral("汇总"), QStringLiteral("标题"));
    checkExportLayout(after, QStringLiteral("Sheet2"), QStringLiteral("标题"));
    const QByteArray book = after.parts().value(QStringLiteral("xl/workbook.xml"));
    QVERIFY2(book.contains(kept), book.constData());
    QCOMPARE(after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")),
             before.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));

    // The added entries are in the main namespace, whatever prefix the part gives it.
    QXmlStreamReader in(after.parts().value(QStringLiteral("xl/styles.xml")));
    int xfs = 0;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"xf")
            continue;
        QCOMPARE(in.namespaceUri(), QLatin1String("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        ++xfs;
    }
    QVERIFY(!in.hasError() && xfs > 3);
}

void TestXlsx::failuresLeaveTheFileUntouched_data()
{
    QTest::addColumn<QString>("file"); // what is at the path before
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("mentions"); // a part of the description
    QTest::newRow("text file") << "text"
                               << "列表"
                               << "不是 xlsx";
    QTest::newRow("zip of something else") << "zip"
                                           << "列表"
                                           << "不是 xlsx";
    QTest::newRow("read-only workbook") << "read-only"
                                        << "列表"
                                        << "只读";
    // libzip's own reasons, in Chinese.
    QTest::newRow("end record on another disk") << "other disk"
                                                << "列表"
                                                << "分卷";
    QTest::newRow("zip64 end record past any file") << "zip64 record far away"
                                                    << "列表"
                                                    << "文件过大";
    QTest::newRow("styles that fail their check") << "styles check"
                                                  << "列表"
                                                  << "“xl/styles.xml”无法读出：数据与其校验值（CRC）不符";
    // libzip 1.7 finds the lie itself, and another version may make room for them all first.
    QTest::newRow("zip64 count of a billion parts") << "zip64 count lies"
                                                    << "列表"
                                                    << "包含的部件过多";
    QTest::newRow("name in another letter case") << "workbook"
                                                 << "SHEET1"
                                                 << "大小写";
    QTest::newRow("name too long") << "workbook" << QString(32, u'x') << "31";
    QTest::newRow("name with a colon") << "workbook"
                                       << "a:b"
                                       << "“:”";
    QTest::newRow("empty name") << "workbook"
                                << ""
                                << "为空";
}

void TestXlsx::failuresLeaveTheFileUntouched()
{
    QFETCH(QString, file);
    QFETCH(QString, sheetName);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (file == u"text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("name,amount\n");
    } else if (file == u"zip") {
        QVERIFY(putParts(path, {{QStringLiteral("readme.txt"), "hello"}}));
    } else {
        makeThreeSheetWorkbook(path);
        QByteArray bytes = fileBytes(path);
        const qsizetype end = endRecordOf(bytes);
        if (file == u"read-only") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (file == u"other disk") {
            qToLittleEndian<quint16>(1, bytes.data() + end + 4);
            QVERIFY(writeBytes(path, bytes));
        } else if (file == u"zip64 record far away") {
            QByteArray locator("PK\x06\x07");
            putLittleEndian(locator, 0, 4);
            putLittleEndian(locator, quint64(1) << 63, 8);
            putLittleEndian(locator, 1, 4);
            QVERIFY(writeBytes(path, bytes.insert(end, locator)));
        } else if (file == u"styles check") {
            QVERIFY(claimEntryField(path, QStringLiteral("xl/styles.xml"), kCrc, 0x12345678));
        } else if (file == u"zip64 count lies") {
            bytes = withEmptyParts(bytes, 0, CountForm::Zip64);
            const qsizetype record = bytes.lastIndexOf(QByteArrayLiteral("PK\x06\x06"));
            qToLittleEndian<quint64>(1000000000, bytes.data() + record + 24);
            qToLittleEndian<quint64>(1000000000, bytes.data() + record + 32);
            QVERIFY(writeBytes(path, bytes));
        }
    }
    ExpectCleanFailure(path, sheetName, mentions);
}

void TestXlsx::missingOrUnwritableFolder()
{
    QTemporaryDir dir;
    const WriteResult missing = writeSheet(dir.filePath(QStringLiteral("no such folder/book.xlsx")),
                                           exportLayout(QStringLiteral("s"), QStringLiteral("t")));
    QVERIFY(!missing.ok);
    QVERIFY2(missing.error.contains(QStringLiteral("不存在")), qPrintable(missing.error));

    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    QString folder = locked;
#ifdef Q_OS_LINUX
    if (geteuid() == 0) // permissions do not hold the superuser back; /proc takes no new files
        folder = QStringLiteral("/proc");
#endif
    const WriteResult unwritable = writeSheet(folder + QStringLiteral("/book.xlsx"),
                                              exportLayout(QStringLiteral("s"), QStringLiteral("t")));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!unwritable.ok);
    QVERIFY2(unwritable.error.contains(QStringLiteral("无法在文件夹")), qPrintable(unwritable.error));
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A workbook whose own permissions allow the write, on a share mounted read-only: the box says
// where the refusal comes from, not that the file is read-only, which the user would look for
// in its permissions; a new workbook there names the folder and the system's reason.
void TestXlsx::aWorkbookOnAReadOnlyFileSystemIsSaidSo()
{
#ifdef Q_OS_LINUX
    QTemporaryDir top;
    const QString share = top.filePath(QStringLiteral("共享"));
    QVERIFY(QDir().mkpath(share));
    const QString existing = share + QStringLiteral("/汇总.xlsx");
    makeThreeSheetWorkbook(existing);
    const QByteArray before = fileBytes(existing);
    const ChildRun run = RunInChild({-1, {}, 0, share}, [&] {
        QByteArray said;
        for (const QString& path : {existing, share + QStringLiteral("/新.xlsx")}) {
            const WriteResult r = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("t")));
            said += (r.ok ? QStringLiteral("made") : r.error).toUtf8() + '\n';
        }
        return said;
    });
    if (!run.skipped.isEmpty())
        QSKIP(qPrintable(run.skipped));
    QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
    const QStringList said = QString::fromUtf8(run.said).split(u'\n');
    QCOMPARE(said.value(0), QStringLiteral("文件“%1”在只读的文件系统上（如以只读方式挂载的共享文件夹或只读介质），无法写入。")
                                .arg(QDir::toNativeSeparators(existing)));
    QVERIFY2(said.value(1).startsWith(QStringLiteral("无法在文件夹“%1”中写入文件：").arg(share)), qPrintable(said.value(1)));
    QCOMPARE(fileBytes(existing), before);
    QCOMPARE(QDir(share).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("汇总.xlsx")});
#else
    QSKIP("read-only mounts are made on Linux only");
#endif
}

namespace {

#ifdef Q_OS_UNIX
// What `work` answers in a child of this process, for what the child does to itself (its user,
// its limits, its mounts) to end with it; nullopt, with `skip` saying why, when there is no
// child or it answers "skip: " and the reason.
std::optional<QByteArray> answerOfChild(const std::function<QByteArray()>& work, QString* skip)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *skip = QStringLiteral("no pipe to the child");
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const QByteArray said = work();
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t wrote = ::write(report[1], said.constData() + done, size_t(said.size() - done));
            if (wrote <= 0 && errno != EINTR)
                break;
            done += std::max<ssize_t>(wrote, 0);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            said.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(report[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    if (pid < 0 || said.startsWith("skip: ")) {
        *skip = pid < 0 ? QStringLiteral("no child") : QString::fromUtf8(said.mid(6));
        return std::nullopt;
    }
    return said;
}

// What writing a sheet into the workbook at `path` answers ("ok" or the description) when the
// user "nobody" writes it, in a child of this process; nullopt, with `skip` saying why, when
// the child cannot act as that user or cannot reach `shared`.
std::optional<QString> writeSheetAsNobody(const QString& path, const QString& shared, QString* skip)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        *skip = QStringLiteral("there is no user \"nobody\" to make the calls as");
        return std::nullopt;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const auto said = answerOfChild(
        [&]() -> QByteArray {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                return "skip: cannot become the user nobody";
            if (::access(QFile::encodeName(shared).constData(), W_OK | X_OK) != 0)
                return "skip: the temporary folder is out of the user nobody's reach";
            const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
            return result.ok ? QByteArray("ok") : result.error.toUtf8();
        },
        skip);
    return said ? std::optional<QString>(QString::fromUtf8(*said)) : std::nullopt;
}
#endif

} // namespace

void TestXlsx::whatAnotherUserMayNotDo_data()
{
    // What a user may not do to a file or folder of a shared folder is said as it is: a
    // workbook this user may write but not read cannot be read (and must be, to keep its other
    // sheets), and a folder this user may not enter is there, not missing. The folder named is
    // the one that cannot be entered, however deep the workbook lies behind it.
    QTest::addColumn<QString>("workbook"); // within the shared folder
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("locked"); // the folder (within the shared one) of mode `mode`, or the workbook
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("nobodysOwn"); // the locked file belongs to the user "nobody"
    QTest::addColumn<QString>("said");    // %1: the locked file or folder
    const QString unreadable = QStringLiteral("文件“%1”无法读取：权限不够。写入工作表需要先读取原有的工作簿。");
    const QString notEntered = QStringLiteral("无法进入文件夹“%1”：权限不够。");
    QTest::newRow("another user's workbook of mode 0622")
        << "账簿.xlsx" << true << "账簿.xlsx" << 0622 << false << unreadable;
    QTest::newRow("the user's own workbook of mode 0200")
        << "账簿.xlsx" << true << "账簿.xlsx" << 0200 << true << unreadable;
    QTest::newRow("a workbook in a folder of mode 0600")
        << "锁住/账簿.xlsx" << true << "锁住" << 0600 << false << notEntered;
    QTest::newRow("a new workbook two folders into a folder of mode 0666")
        << "锁住/子/孙/账簿.xlsx" << false << "锁住" << 0666 << false << notEntered;
    // Whoever may write the workbook may not replace another user's file in a shared folder
    // (sticky, as /tmp is): the new workbook cannot take its name.
    QTest::newRow("another user's workbook of mode 0666 in the shared folder")
        << "账簿.xlsx" << true << "账簿.xlsx" << 0666 << false << QStringLiteral("无法保存工作簿“%1”：不允许的操作。");
}

void TestXlsx::whatAnotherUserMayNotDo()
{
#ifndef Q_OS_UNIX
    QSKIP("the calls are made as another user through fork and setuid");
#else
    QFETCH(QString, workbook);
    QFETCH(bool, exists);
    QFETCH(QString, locked);
    QFETCH(int, mode);
    QFETCH(bool, nobodysOwn);
    QFETCH(QString, said);
    // The superuser is not bound by modes: the calls are made as another user.
    if (::geteuid() != 0)
        QSKIP("only the superuser can make the calls as another user");
    // A folder that everybody may write in, as a shared one is; what is in it is the
    // superuser's unless said otherwise.
    QTemporaryDir top;
    QVERIFY(top.isValid() && ::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
    const QString shared = top.filePath(QStringLiteral("共享"));
    QVERIFY(QDir().mkpath(shared) && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString path = shared + u'/' + workbook;
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    if (exists)
        makeThreeSheetWorkbook(path);
    const QByteArray original = fileBytes(path);
    const QString lockedPath = shared + u'/' + locked;
    if (nobodysOwn) {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("there is no user \"nobody\" to own the file");
        QVERIFY(::chown(QFile::encodeName(lockedPath).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(lockedPath).constData(), mode_t(mode)) == 0);
    // Open again afterwards, so that the temporary folder goes even where the superuser's power
    // to override modes was taken away.
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(lockedPath).constData(), 0700); });

    QString skip;
    const std::optional<QString> answer = writeSheetAsNobody(path, shared, &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    QCOMPARE(*answer, said.arg(QDir::toNativeSeparators(lockedPath)));
    QVERIFY2(englishIn(*answer).isEmpty(), qPrintable(*answer));
    QCOMPARE(fileBytes(path), original);
    const QStringList expected = exists ? QStringList{QFileInfo(path).fileName()} : QStringList();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected);
#endif
}

void TestXlsx::whatLiesOnTheWay_data()
{
    // The folders on the way to a workbook are followed as the system follows them, links
    // included: a folder this user may not enter is named, however it was reached, and only
    // such a folder is said to be one; a name on the way that is no folder, or a folder that is
    // missing, is said to be so.
    QTest::addColumn<QString>("workbook"); // within the shared folder
    QTest::addColumn<QString>("said");     // %1: the shared folder
    const QString notEntered = QStringLiteral("无法进入文件夹“%1/锁住”：权限不够。");
    QTest::newRow("in a folder of mode 0700") << "锁住/子/账簿.xlsx" << notEntered;
    QTest::newRow("behind a relative link") << "开放/相对/账簿.xlsx" << notEntered;
    QTest::newRow("behind an absolute link") << "开放/绝对/账簿.xlsx" << notEntered;
    QTest::newRow("behind a chain of links through ..") << "开放/一串/账簿.xlsx" << notEntered;
    const QString notAFolder = QStringLiteral("“%1/开放/文件”不是文件夹。");
    QTest::newRow("a plain file on the way") << "开放/文件/账簿.xlsx" << notAFolder;
    QTest::newRow("a link to a plain file on the way") << "开放/到文件/账簿.xlsx" << notAFolder;
    QTest::newRow("a missing folder on the way") << "开放/没有/子/账簿.xlsx"
                                                 << "文件夹“%1/开放/没有/子”不存在。";
    // Any other failure on the way is its own, with the system's reason.
    const QString longName = QString(300, u'x') + QStringLiteral("/账簿.xlsx");
    QTest::newRow("a name on the way longer than the system takes")
        << QStringLiteral("开放/") + longName
        << QStringLiteral("无法写入“%1/开放/") + longName + QStringLiteral("”：文件名过长。");
}

void TestXlsx::whatLiesOnTheWay()
{
#ifndef Q_OS_UNIX
    QSKIP("the calls are made as another user through fork and setuid");
#else
    QFETCH(QString, workbook);
    QFETCH(QString, said);
    if (::geteuid() != 0)
        QSKIP("only the superuser can make the calls as another user");
    // The superuser's folders in a shared one: one of mode 0700, one open to all with the
    // links and a plain file.
    QTemporaryDir top;
    QVERIFY(top.isValid() && ::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
    const QString shared = top.filePath(QStringLiteral("共享"));
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/锁住/子")) && QDir().mkpath(shared + QStringLiteral("/开放")));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString open = shared + QStringLiteral("/开放/");
    QVERIFY(QFile::link(QStringLiteral("../锁住/子"), open + QStringLiteral("相对")));
    QVERIFY(QFile::link(shared + QStringLiteral("/锁住/子"), open + QStringLiteral("绝对")));
    QVERIFY(QFile::link(QStringLiteral("一跳"), open + QStringLiteral("一串")));
    QVERIFY(QFile::link(QStringLiteral("../开放/相对"), open + QStringLiteral("一跳")));
    QVERIFY(writeBytes(open + QStringLiteral("文件"), "not a folder"));
    QVERIFY(QFile::link(QStringLiteral("文件"), open + QStringLiteral("到文件")));
    const QString locked = shared + QStringLiteral("/锁住");
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0700) == 0);
    const QStringList before = QDir(open).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    QString skip;
    const std::optional<QString> answer = writeSheetAsNobody(shared + u'/' + workbook, shared, &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    QCOMPARE(*answer, said.arg(QDir::toNativeSeparators(shared)));
    QCOMPARE(QDir(open).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(locked + QStringLiteral("/子")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#endif
}

void TestXlsx::writesWhereTheLinksLead_data()
{
    // A workbook typed as a link is written where the link leads, through a chain of links,
    // whether or not that file exists yet; the links stay as they were, and nothing is left
    // beside them or beside the workbook. Followed as far as the system follows links: 40.
    QTest::addColumn<QStringList>("links"); // in the folder "链接": name, what it holds, name ...
    QTest::addColumn<bool>("existing");     // a workbook of three sheets at the end already
    QTest::addColumn<bool>("endFolder");    // the folder "成本" exists
    QTest::addColumn<QString>("end");       // the workbook the links lead to, within the folder
    QTest::addColumn<QString>("said");      // the refusal (%1: the folder), or empty
    QTest::newRow("two relative links to a new workbook in another folder")
        << QStringList{"c2.1", "c2.2", "c2.2", "../成本/chain2.xlsx"} << false << true << "成本/chain2.xlsx"
        << "";
    QTest::newRow("two relative links to a new workbook in a missing folder")
        << QStringList{"c2.1", "c2.2", "c2.2", "../成本/chain2.xlsx"} << false << false << ""
        << "文件夹“%1/成本”不存在。";
    QTest::newRow("a link to an existing workbook")
        << QStringList{"c2.1", "../成本/账簿.xlsx"} << true << true << "成本/账簿.xlsx"
        << "";
    QTest::newRow("a loop of links") << QStringList{"c2.1", "c2.2", "c2.2", "c2.1"} << false << true << ""
                                     << "“%1/链接/c2.1”经过的符号链接过多（超过 40 个，或者链接成环），无法写入。";
    for (const int count : {40, 41}) {
        QStringList chain;
        for (int n = 1; n < count; ++n)
            chain << QStringLiteral("c2.%1").arg(n) << QStringLiteral("c2.%1").arg(n + 1);
        chain << QStringLiteral("c2.%1").arg(count) << QStringLiteral("../成本/长.xlsx");
        QTest::addRow("a chain of %d links", count)
            << chain << false << true << (count == 40 ? "成本/长.xlsx" : "")
            << (count == 40 ? "" : "“%1/链接/c2.1”经过的符号链接过多（超过 40 个，或者链接成环），无法写入。");
    }
}

void TestXlsx::writesWhereTheLinksLead()
{
#ifndef Q_OS_UNIX
    QSKIP("the links are the system's symbolic links");
#else
    QFETCH(QStringList, links);
    QFETCH(bool, existing);
    QFETCH(bool, endFolder);
    QFETCH(QString, end);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString linkFolder = dir.filePath(QStringLiteral("链接"));
    const QString endPath = dir.filePath(end);
    QVERIFY(QDir().mkpath(linkFolder));
    if (endFolder)
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("成本"))));
    if (existing)
        makeThreeSheetWorkbook(endPath);
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        QVERIFY(QFile::link(links[i + 1], linkFolder + u'/' + links[i]));
    const QString typed = linkFolder + QStringLiteral("/c2.1");

    const WriteResult result = writeSheet(typed, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    if (said.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.error));
    } else {
        QVERIFY(!result.ok);
        QCOMPARE(result.error, said.arg(QDir::toNativeSeparators(dir.path())));
    }
    // The links as they were, and nothing beside them.
    QStringList names;
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        names << links[i];
        QCOMPARE(QFile::symLinkTarget(linkFolder + u'/' + links[i]),
                 QFileInfo(linkFolder + u'/' + links[i + 1]).absoluteFilePath());
    }
    names.sort();
    QCOMPARE(QDir(linkFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             names);
    if (!endFolder) {
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("成本"))));
        return;
    }
    const QStringList made = QDir(dir.filePath(QStringLiteral("成本")))
                                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (end.isEmpty()) {
        QCOMPARE(made, QStringList());
        return;
    }
    QCOMPARE(made, QStringList{QFileInfo(endPath).fileName()});
    QVERIFY(QFileInfo(endPath).isFile() && !QFileInfo(endPath).isSymLink());
    WorkbookReader book;
    QVERIFY2(book.open(endPath), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), existing ? QStringList({"Sheet1", "Sheet2", "数据", "新表"}) : QStringList{"新表"});
    checkExportLayout(book, QStringLiteral("新表"), QStringLiteral("标题"));
#endif
}

namespace {

// A sheet of `rows` rows of four texts that do not pack: its part takes about as much room
// packed as written out.
Sheet unpackableSheet(int rows)
{
    Sheet s(QStringLiteral("新表"));
    QRandomGenerator random(20240305);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 4; ++c)
            s.setText(r, c, u'x' + QString::number(random.generate64(), 36));
    }
    return s;
}

#ifdef Q_OS_UNIX
QString entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u'|');
}
#endif

} // namespace

void TestXlsx::shortWritesSayWhyAndLeaveNothing_data()
{
    // Adding a sheet writes three files: the copy of the workbook beside it, the new sheet's
    // part in the temporary folder, and the package libzip makes of the copy. The system may
    // cut any of them short, past the file-size limit or on a full disk: it is told with the
    // system's reason, the workbook stays as it was, and nothing is left beside it or in the
    // temporary folder.
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("said"); // %1: the workbook, %2: the system's reason, %3: the temporary folder
    for (const bool fullDisk : {false, true}) {
        const char* how = fullDisk ? "on a full disk" : "past the file-size limit";
        QTest::addRow("the copy, %s", how) << "copy" << fullDisk << "无法复制工作簿“%1”：%2。";
        QTest::addRow("the new sheet's part, %s", how)
            << "sheet" << fullDisk
            << (fullDisk ? "无法写入工作簿“%1”：临时文件夹“%3”所在的磁盘空间不足。"
                         : "无法写入工作簿“%1”：读写临时文件夹“%3”中的文件时出错（%2）。");
        QTest::addRow("the package, %s", how) << "package" << fullDisk << "保存工作簿时出错：写入文件时出错（%2）。";
    }
}

void TestXlsx::shortWritesSayWhyAndLeaveNothing()
{
#ifndef Q_OS_UNIX
    QSKIP("the limits are set in a child process, with setrlimit or a file system mounted for it");
#else
    QFETCH(QString, stage);
    QFETCH(bool, fullDisk);
    QFETCH(QString, said);
    if (fullDisk && ::geteuid() != 0)
        QSKIP("only the superuser may mount the small file system");
    // The copy fails on a large workbook; the sheet's part on a large sheet added to a small
    // workbook; the package on a large workbook to which a sheet of some 100 KB is added.
    QTemporaryDir sources;
    const QString source = sources.filePath(QStringLiteral("账簿.xlsx"));
    if (stage == u"sheet")
        makeThreeSheetWorkbook(source);
    else
        makeLedgerWorkbook(source, 20000);
    const Sheet sheet = stage == u"copy"  ? exportLayout(QStringLiteral("新表"), QStringLiteral("标题"))
                      : stage == u"sheet" ? unpackableSheet(20000)
                                          : unpackableSheet(1500);
    const qint64 size = QFileInfo(source).size();
    // Room for each file past the limit, or for all files but the workbook on the full disk:
    // less than the copy; more than the copy, less than the sheet's part; more than the copy
    // and the sheet's part, less than those and the package (whose part for the sheet packs to
    // some 50 KB).
    const qint64 room = stage == u"copy"  ? size / 2
                      : stage == u"sheet" ? size + (128 << 10)
                                          : (fullDisk ? 2 * size : size) + (16 << 10);

    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("账簿"));
    const QString temporary = top.filePath(QStringLiteral("临时"));
    const QString path = folder + QStringLiteral("/账簿.xlsx");
    QString skip;
    const auto answer = answerOfChild(
        [&]() -> QByteArray {
            if (fullDisk) {
                // In a mount namespace of the child's own, so that nothing stays mounted
                // whatever becomes of it.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", QFile::encodeName(top.path()).constData(), "tmpfs", 0, "size=32m") != 0)
                    return "skip: no file system of its own for the child (" + QByteArray(strerror(errno)) + ')';
            }
            if (!QDir().mkpath(folder) || !QDir().mkpath(temporary) || !QFile::copy(source, path))
                return "cannot lay out the files";
            qputenv("TMPDIR", QFile::encodeName(temporary));
            if (fullDisk) {
                // The disk filled up to the room left.
                struct statvfs disk {};
                const int filler = ::open(QFile::encodeName(top.filePath(QStringLiteral("满"))).constData(),
                                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                if (::statvfs(QFile::encodeName(top.path()).constData(), &disk) != 0 || filler < 0
                    || ::posix_fallocate(filler, 0, off_t(disk.f_bavail * disk.f_frsize) - room) != 0)
                    return "cannot fill the disk";
                ::close(filler);
            } else {
                rlimit lowered{};
                if (::getrlimit(RLIMIT_FSIZE, &lowered) != 0)
                    return "cannot read the file-size limit";
                lowered.rlim_cur = rlim_t(room);
                if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
                    return "cannot lower the file-size limit";
            }
            const WriteResult result = writeSheet(path, sheet);
            const bool same = fileBytes(path) == fileBytes(source);
            return (result.ok ? QStringLiteral("ok") : result.error).toUtf8() + '\n' + (same ? "same" : "changed")
                 + '\n' + entriesOf(folder).toUtf8() + '\n' + entriesOf(temporary).toUtf8();
        },
        &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    const QStringList lines = QString::fromUtf8(*answer).split(u'\n');
    QCOMPARE(lines.size(), 4);
    const QString reason = fullDisk ? QStringLiteral("磁盘空间不足") : QStringLiteral("文件过大，超出了允许的大小");
    QCOMPARE(lines[0], QString(said)
                           .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path))
                           .replace(QStringLiteral("%2"), reason)
                           .replace(QStringLiteral("%3"), QDir::toNativeSeparators(temporary)));
    QCOMPARE(lines[1], QStringLiteral("same"));
    QCOMPARE(lines[2], QStringLiteral("账簿.xlsx"));
    QCOMPARE(lines[3], QString());
#endif
}

namespace {

#ifdef Q_OS_UNIX
// The file-size limit to go back to once a write has passed the lowered one: that write is
// refused, and every write after it has room, as on a disk where room is made at once.
rlimit gLimitAfterRefusal{};
void liftFileSizeLimit(int) { ::setrlimit(RLIMIT_FSIZE, &gLimitAfterRefusal); }
#endif

} // namespace

void TestXlsx::aRefusedPieceFailsTheSheet_data()
{
    // The sheet's part goes to its file a piece of a megabyte at a time; the file refuses the
    // second piece of five and takes the ones after it. The export fails with the refused
    // piece's reason, however the rest went, and the workbook stays as it was.
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("a sheet added") << "新表";
    QTest::newRow("a sheet rewritten") << "Sheet2";
}

void TestXlsx::aRefusedPieceFailsTheSheet()
{
#ifndef Q_OS_UNIX
    QSKIP("the file-size limit is set with setrlimit");
#else
    QFETCH(QString, sheetName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    const QByteArray original = fileBytes(path);
    // Some 4.5 MB of rows; the workbook and its copy are a few kilobytes.
    Sheet sheet(sheetName);
    const std::vector<Style> text(4, Style{.numberFormat = QStringLiteral("@")});
    sheet.setTextRows(1, 8000, text,
                      [](int i, int c) { return QStringLiteral("%1-%2-").arg(i).arg(c).leftJustified(120, u'x'); });
    constexpr rlim_t limit = 3 << 19; // within the second piece

    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    gLimitAfterRefusal = before;
    struct sigaction lift {};
    struct sigaction previous {};
    lift.sa_handler = liftFileSizeLimit;
    sigemptyset(&lift.sa_mask);
    QVERIFY(::sigaction(SIGXFSZ, &lift, &previous) == 0);
    rlimit lowered = before;
    lowered.rlim_cur = limit;
    const bool set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    const WriteResult result = set ? writeSheet(path, sheet) : WriteResult{};
    rlimit now{};
    ::getrlimit(RLIMIT_FSIZE, &now);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    QVERIFY(set);
    QVERIFY2(now.rlim_cur == before.rlim_cur, "no write met the limit");

    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("临时文件")) && result.error.contains(QStringLiteral("文件过大")),
             qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(leftovers(dir.path(), QStringLiteral("book.xlsx")), QStringList());
#endif
}

void TestXlsx::processEndedWhileWritingTheSheetLeavesNoPart_data()
{
    // A process that ends while it adds a sheet, here by the signal a write past the file-size
    // limit sends when nothing catches it, cannot remove the new sheet's part from the
    // temporary folder: no name may lead to it there, while the part is written or while libzip
    // packs it.
    QTest::addColumn<QString>("stage");
    QTest::newRow("while the part is written") << "sheet";
    QTest::newRow("while the package is written") << "package";
}

void TestXlsx::processEndedWhileWritingTheSheetLeavesNoPart()
{
#ifndef Q_OS_UNIX
    QSKIP("the child's file-size limit is set with setrlimit");
#else
    QFETCH(QString, stage);
    QTemporaryDir top;
    const QString path = top.filePath(QStringLiteral("账簿.xlsx"));
    const QString temporary = top.filePath(QStringLiteral("临时"));
    QVERIFY(QDir().mkpath(temporary));
    // The sizes of the "sheet" and "package" rows of shortWritesSayWhyAndLeaveNothing.
    if (stage == u"sheet")
        makeThreeSheetWorkbook(path);
    else
        makeLedgerWorkbook(path, 20000);
    const Sheet sheet = unpackableSheet(stage == u"sheet" ? 20000 : 1500);
    const qint64 limit = QFileInfo(path).size() + (stage == u"sheet" ? 128 << 10 : 16 << 10);
    QString skip;
    const auto answer = answerOfChild(
        [&]() -> QByteArray {
            qputenv("TMPDIR", QFile::encodeName(temporary));
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit lowered{};
            if (::getrlimit(RLIMIT_FSIZE, &lowered) != 0)
                return "skip: cannot read the file-size limit";
            lowered.rlim_cur = rlim_t(limit);
            if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
                return "skip: cannot lower the file-size limit";
            const WriteResult result = writeSheet(path, sheet);
            return "the child lived on: " + (result.ok ? QStringLiteral("ok") : result.error).toUtf8();
        },
        &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    QVERIFY2(answer->isEmpty(), answer->constData());
    QCOMPARE(entriesOf(temporary), QString());
#endif
}

void TestXlsx::writerReasonsAreTheirOwn()
{
    // Each of libxlsxwriter's codes has its own reason in Chinese, so that a failure to create
    // the file is not told as another; a code of a later version of the library, which this
    // build cannot know, still says which it was.
    QHash<QString, int> codeOf;
    for (int code = LXW_NO_ERROR; code <= LXW_ERROR_IMAGE_DIMENSIONS; ++code) {
        const QString text = detail::writerErrorText(code);
        QVERIFY2(!codeOf.contains(text),
                 qPrintable(QStringLiteral("%1 and %2 both say %3").arg(codeOf.value(text)).arg(code).arg(text)));
        QVERIFY2(englishIn(text).isEmpty() && !text.contains(QStringLiteral("代码")), qPrintable(text));
        codeOf.insert(text, code);
    }
    QCOMPARE(detail::writerErrorText(LXW_ERROR_CREATING_XLSX_FILE),
             QStringLiteral("无法创建工作簿文件（可能没有写入的权限）"));
    for (const int later : {LXW_ERROR_IMAGE_DIMENSIONS + 1, 1000})
        QCOMPARE(detail::writerErrorText(later), QStringLiteral("写入工作簿时出错（代码 %1）").arg(later));
}

namespace {

// How many parts libzip finds in `zip`, or minus its error code when it cannot open it.
long long libzipParts(const QByteArray& zip)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    long long parts = 0;
    if (archive) {
        parts = zip_get_num_entries(archive, 0);
        zip_discard(archive);
    } else {
        parts = -zip_error_code_zip(&error);
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return parts;
}

} // namespace

void TestXlsx::endRecordWhereLibzipLooksLast()
{
    // libzip takes an end record as far back as 65,558 bytes from the end of the zip, a byte
    // farther than the longest comment leaves it. There, one that leads to a part more than a
    // workbook may have is refused before libzip is given the zip. The parts are empty, 6 MB in
    // all; libzip reads on past their count, stated modulo 65,536.
    constexpr quint32 parts = 65536;
    QByteArray zip = withEmptyParts({}, parts, CountForm::Modulo);
    const qsizetype end = endRecordOf(zip);
    qToLittleEndian<quint16>(65535, zip.data() + end + 20); // the longest comment, and a byte after it
    zip.append(QByteArray(65536, 'c'));
    QCOMPARE(zip.size() - end, 65558);
    QCOMPARE(libzipParts(zip), parts);
    QCOMPARE(detail::tooManyParts(zip, QStringLiteral("账簿.xlsx")),
             QStringLiteral("工作簿“账簿.xlsx”包含的部件过多（超过 65535 个），不能写入。"));
    // A byte farther back, libzip no longer finds it.
    zip.append('c');
    QCOMPARE(libzipParts(zip), -ZIP_ER_NOZIP);
}

namespace {

// The three-sheet workbook with a piece of one part replaced.
bool editedWorkbook(const QString& path, const QString& part, const QByteArray& from, const QByteArray& to)
{
    makeThreeSheetWorkbook(path);
    WorkbookReader book;
    if (!book.open(path))
        return false;
    QByteArray content = book.parts().value(part);
    if (!content.contains(from))
        return false;
    content.replace(from, to);
    return putParts(path, {{part, content}});
}

} // namespace

void TestXlsx::hostileWorkbookFailsCleanly_data()
{
    // A piece of one part replaced; writing the sheet must fail with a description and leave
    // the file as it was, never write over or remove another part.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("mentions");
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QByteArray sheet1 = "Target=\"worksheets/sheet1.xml\"";
    // Resolved to the empty name: the old links removed were the package's own "_rels/.rels".
    QTest::newRow("sheet target above the package") << rels << sheet1 << QByteArray("Target=\"../..\"") << "Sheet1"
                                                    << "已损坏";
    QTest::newRow("sheet target is the content types")
        << rels << sheet1 << QByteArray("Target=\"../[Content_Types].xml\"") << "Sheet1"
        << "已损坏";
    // The workbook part's own relationships were removed as the sheet's.
    QTest::newRow("sheet target is the workbook") << rels << sheet1 << QByteArray("Target=\"/xl/workbook.xml\"") << "Sheet1"
                                                  << "已损坏";
    QTest::newRow("sheet target is a relationships part")
        << rels << QByteArray("Target=\"worksheets/sheet2.xml\"")
        << QByteArray("Target=\"worksheets/_rels/sheet2.xml.rels\"") << "Sheet2"
        << "已损坏";
    QTest::newRow("sheet target is a NUL away from another part")
        << rels << sheet1 << QByteArray("Target=\"worksheets/sheet2.xml%00\"") << "Sheet1"
        << "已损坏";
    QTest::newRow("sheet target is missing") << rels << sheet1 << QByteArray("Target=\"worksheets/sheet9.xml\"") << "Sheet1"
                                             << "已损坏";
    // Its formulas, if it has any, could not be told apart, and would keep their results.
    QTest::newRow("another sheet linked as a worksheet but typed otherwise")
        << QStringLiteral("[Content_Types].xml")
        << QByteArray("PartName=\"/xl/worksheets/sheet2.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"")
        << QByteArray("PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/xml\"") << "Sheet1"
        << "“xl/worksheets/sheet2.xml”";
    // The rewritten sheet's own parts, read before anything is written.
    const QString sheet2 = QStringLiteral("xl/worksheets/sheet2.xml");
    QTest::newRow("rewritten sheet's part not XML")
        << sheet2 << QByteArray("</worksheet>") << QByteArray("</worksheeet>") << "Sheet2"
        << "“xl/worksheets/sheet2.xml”的格式不正确";
    QTest::newRow("rewritten sheet's cells never end") << sheet2 << QByteArray("</sheetData>") << QByteArray() << "Sheet2"
                                                       << "“xl/worksheets/sheet2.xml”的格式不正确";
    QTest::newRow("rewritten sheet's part not a worksheet")
        << sheet2 << QByteArray("worksheet") << QByteArray("chartsheet") << "Sheet2"
        << "“xl/worksheets/sheet2.xml”的格式不正确";
    QTest::newRow("rewritten sheet's relationships not XML")
        << QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels") << QByteArray("</Relationships>")
        << QByteArray("</Relationship>") << "Sheet2"
        << "“xl/worksheets/_rels/sheet2.xml.rels”的格式不正确";
    // One more format after the last number an int holds overflowed.
    QTest::newRow("number format at the limit")
        << QStringLiteral("xl/styles.xml") << QByteArray("<fonts")
        << QByteArray("<numFmts count=\"1\"><numFmt numFmtId=\"2147483647\" formatCode=\"0.0\"/></numFmts><fonts") << "新表"
        << "xl/styles.xml";
    // Another sheet's formulas are read as the sheet is added, and its cells as their results
    // are dropped.
    const QString first = QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("a formula never closed")
        << first << QByteArray("</sheetData>")
        << QByteArray("<row r=\"40\"><c r=\"A40\"><f>SUM(A1:A2)</c></row></sheetData>") << "新表"
        << "“xl/worksheets/sheet1.xml”的格式不正确";
    QTest::newRow("a cell never closed beside a formula reading the sheet")
        << first << QByteArray("</sheetData>")
        << QByteArray("<row r=\"40\"><c r=\"A40\"><f>Sheet2!A1</f><v>1</v></row></sheetData>") << "Sheet2"
        << "“xl/worksheets/sheet1.xml”的格式不正确";
}

void TestXlsx::hostileWorkbookFailsCleanly()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, sheetName);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(editedWorkbook(path, part, from, to));
    ExpectCleanFailure(path, sheetName, mentions);
}

void TestXlsx::numbersAtTheirLimits_data()
{
    // Numbers an int cannot carry one further: the next number is written, as the file format
    // counts them unsigned.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QByteArray>("expected");
    const QString book = QStringLiteral("xl/workbook.xml");
    QTest::newRow("sheet number at the int limit")
        << book << QByteArray("sheetId=\"3\"") << QByteArray("sheetId=\"2147483647\"") << book
        << QByteArray("<sheet name=\"新表\" sheetId=\"2147483648\"");
    // No number after the last the file can carry: the first free one.
    QTest::newRow("sheet number at the file's limit")
        << book << QByteArray("sheetId=\"2\"") << QByteArray("sheetId=\"4294967295\"") << book
        << QByteArray("<sheet name=\"新表\" sheetId=\"2\"");
    const QString app = QStringLiteral("docProps/app.xml");
    QTest::newRow("part counts at the int limit")
        << app
        << QByteArray("<vt:i4>3</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"3\"")
        << QByteArray("<vt:i4>2147483647</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"2147483647\"")
        << app << QByteArray("<vt:i4>2147483648</vt:i4>");
}

void TestXlsx::numbersAtTheirLimits()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, changed);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(editedWorkbook(path, part, from, to));

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray content = after.parts().value(changed);
    QVERIFY2(content.contains(expected), content.constData());
}

namespace {

// The child that adds a sheet under limits (unpackingStaysWithinLimits) is this program, run
// with the workbook's path in this variable.
constexpr char kChildWorkbookVariable[] = "SHUHENG_XLSX_CHILD_WORKBOOK";
// and the sheet it writes, "新表" without it.
constexpr char kChildSheetVariable[] = "SHUHENG_XLSX_CHILD_SHEET";
// What adding a sheet may take in the child: the whole address space, libraries included (some
// 60 MB), and the time. Enough for a real workbook of some MB; taking in one of the padded
// parts below as far as it unpacks takes gigabytes, or half a gigabyte for the start of a
// sheet, and up to a minute.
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
quint64 scrambled(quint64 x)
{
    x *= 0x9E3779B97F4A7C15ULL;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ULL;
    return x ^ (x >> 29);
}

// Fills `out` with the padding's bytes from `at` on.
void padding(char* out, qint64 at, qint64 n, Padding kind)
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

zip_int64_t readPaddedPart(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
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
bool padPart(const QString& path, const QString& part, qint64 blanks, const QByteArray& after = {},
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
bool addIncompressiblePart(const QString& path, qint64 bytes)
{
    QByteArray noise(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), bytes / 4);
    return putParts(path, {{QStringLiteral("xl/media/noise.bin"), noise}});
}

// Each entry's CRC and unpacked size as the zip states them, by name: whether a part kept its
// content, told without unpacking it.
QMap<QString, QPair<quint32, quint64>> entryDigests(const QString& path)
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
int addSheetWithinLimits(const QString& path, const QString& sheetName)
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

} // namespace

void TestXlsx::partsHeldToTheirBounds_data()
{
    // Each part read whole is held to the bound of its kind: past it the workbook is refused,
    // by the part's name, untouched; below it the part is taken, however far past the bound of
    // another kind. A few hundred kilobytes unpack to the blanks put after the part's root tag.
    QTest::addColumn<QString>("part");
    QTest::addColumn<qint64>("blanks");
    QTest::addColumn<QByteArray>("paddedAfter"); // where the blanks go; after the root's tag when empty
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("refusal"); // a piece of the description; empty: the sheet is written
    const QString chain = QStringLiteral("xl/calcChain.xml");
    QTest::newRow("styles past their bound") << "xl/styles.xml" << qint64(17 << 20) << QByteArray() << "一"
                                             << "“xl/styles.xml”解压后过大";
    QTest::newRow("calculation chain past its bound, its sheet rewritten")
        << chain << qint64(33 << 20) << QByteArray() << "一"
        << "“xl/calcChain.xml”解压后过大";
    // The chain is read only when a sheet it may list is cleared.
    QTest::newRow("calculation chain past its bound, a sheet added") << chain << qint64(33 << 20) << QByteArray() << "新表"
                                                                     << "";
    QTest::newRow("content types past the bound of the package's relationships")
        << "[Content_Types].xml" << qint64(2 << 20) << QByteArray() << "新表"
        << "";
    // A rewritten sheet holds what it has besides its cells, to a bound; its cells are passed
    // over, however far they reach.
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("a rewritten sheet's markup past its bound") << sheet << qint64(33 << 20) << QByteArray() << "一"
                                                               << "的工作表“一”中单元格以外的内容过多";
    QTest::newRow("a rewritten sheet's cells past that bound")
        << sheet << qint64(33 << 20) << QByteArray("<sheetData>") << "一"
        << "";
}

void TestXlsx::partsHeldToTheirBounds()
{
    QFETCH(QString, part);
    QFETCH(qint64, blanks);
    QFETCH(QByteArray, paddedAfter);
    QFETCH(QString, sheetName);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeCalcChainWorkbook(path));
    QVERIFY(padPart(path, part, blanks, paddedAfter));
    QVERIFY(QFileInfo(path).size() < 2 << 20);
    if (!refusal.isEmpty()) {
        ExpectCleanFailure(path, sheetName, refusal);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, QStringLiteral("标题"));
}

void TestXlsx::formulaSheetsHeldToTheirBounds_data()
{
    // A cell is held whole only on a sheet whose results are dropped, a formula wherever it
    // stands; past the bound the workbook is refused, by the part's name, untouched.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");   // "LONG" becomes 17 MB
    QTest::addColumn<QString>("refusal"); // empty: the sheet is written
    const QByteArray text = "</sheetData>";
    const QByteArray longText = "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>LONG</t></is></c></row></sheetData>";
    QTest::newRow("a formula past the bound") << "xl/worksheets/sheet4.xml" << QByteArray("<f>SUM(B1:B3)</f>")
                                              << QByteArray("<f>LONG</f>") << "“xl/worksheets/sheet4.xml”有一处内容过长";
    QTest::newRow("a text past the bound beside formulas that may read the list")
        << "xl/worksheets/sheet1.xml" << text << longText << "“xl/worksheets/sheet1.xml”有一处内容过长";
    QTest::newRow("a text past the bound beside formulas that do not")
        << "xl/worksheets/sheet4.xml" << text << longText << "";
}

void TestXlsx::formulaSheetsHeldToTheirBounds()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    WorkbookReader book;
    QVERIFY(book.open(path));
    QByteArray content = book.parts().value(part);
    QVERIFY(content.contains(from));
    // A sum of 17 MB, its digits varied as a real one's are: one repeated would be refused for
    // packing as no writer's part packs.
    QByteArray sum = QByteArray("1+").repeated((17 << 20) / 2) + "1";
    for (qsizetype i = 0; i < sum.size(); i += 32)
        sum[i] = char('0' + scrambled(quint64(i)) % 10);
    content.replace(from, to.replace("LONG", sum));
    QVERIFY(putParts(path, {{part, content}}));
    // A MB more of file, so that what it may unpack to takes in the sheet read twice.
    QVERIFY(addIncompressiblePart(path, 1 << 20));
    if (!refusal.isEmpty()) {
        ExpectCleanFailure(path, QStringLiteral("管理处信息列表"), refusal);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
}

void TestXlsx::formulaScanStopsAtItsBound()
{
    // Two sheets of 20 MB each, without formulas, in a workbook whose list is written again:
    // the bound is on the sheets together.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    QVERIFY(padPart(path, QStringLiteral("xl/worksheets/sheet4.xml"), 20 << 20));
    QVERIFY(padPart(path, QStringLiteral("xl/worksheets/sheet6.xml"), 20 << 20));
    // and enough file for them to unpack to that, whatever the bound on the scan.
    QVERIFY(addIncompressiblePart(path, 2 << 20));
    WorkbookReader book;
    QVERIFY(book.open(path));
    std::vector<detail::WorkbookSheet> sheets;
    for (const QString& name : kFormulaSheets)
        sheets.push_back({name, book.sheetPart(name)});
    for (const long long limit : {32LL << 20, 64LL << 20}) {
        detail::Package package;
        QCOMPARE(package.open(path, QStringLiteral("账簿")), QString());
        const QString said = detail::dropDependentResults(package, QStringLiteral("账簿"),
                                                          book.parts().value(QStringLiteral("xl/workbook.xml")), sheets,
                                                          QStringLiteral("管理处信息列表"), limit);
        QCOMPARE(said, limit < 40 << 20 ? QStringLiteral("工作簿“账簿”的工作表解压后过大（合计超过 32 MB），不能写入。")
                                        : QString());
    }
}

void TestXlsx::unpackingStaysWithinLimits_data()
{
    // A real workbook of some MB, and the same with one part padded to unpack to 250 MB out of
    // a few hundred kilobytes, added to in a child of this program within limits of memory and
    // time.
    QTest::addColumn<QString>("padded");         // the part padded with 250 MB of blanks; none if empty
    QTest::addColumn<bool>("sizeLies");          // the zip says the padded part unpacks to its old size
    QTest::addColumn<QString>("parts");          // empty parts stored beside or instead of the workbook's
    QTest::addColumn<QString>("refusal");        // a piece of the description; empty: the sheet is added
    QTest::addColumn<QString>("sheetName");      // the sheet written: added, or the ledger's rewritten
    QTest::addColumn<QByteArray>("paddedAfter"); // where the blanks go; after the root's tag when empty
    QTest::addColumn<bool>("repeated");          // the blanks are one byte repeated (Padding)
    QTest::newRow("real workbook") << "" << false << ""
                                   << ""
                                   << "新表" << QByteArray() << false;
    QTest::newRow("styles of 250 MB") << "xl/styles.xml" << false << ""
                                      << "“xl/styles.xml”解压后过大"
                                      << "新表" << QByteArray() << false;
    // Whatever libzip makes of the lie, the part is not taken whole.
    QTest::newRow("styles of 250 MB said to be small") << "xl/styles.xml" << true << ""
                                                       << "“xl/styles.xml”"
                                                       << "新表" << QByteArray() << false;
    // Only the start of a sheet is read, for the added sheet's defaults: the sheet is added.
    QTest::newRow("first sheet's cells after 250 MB") << "xl/worksheets/sheet1.xml" << false << ""
                                                      << ""
                                                      << "新表" << QByteArray() << false;
    // The workbook with a million empty parts after its own, 94 MB more: libzip alone takes
    // seconds and 300 MB to open it, and writing it back takes more.
    const QString tooMany = QStringLiteral("包含的部件过多");
    QTest::newRow("a million empty parts, counted in zip64 form")
        << "" << false << "a million, zip64" << tooMany << "新表" << QByteArray() << false;
    // libzip reads on past the count while the directory goes on.
    QTest::newRow("a million empty parts, counted modulo 65,536")
        << "" << false << "a million, modulo" << tooMany << "新表" << QByteArray() << false;
    // libzip reads the directory of every end record it finds, before it picks one.
    QTest::newRow("2,900 end records leading to 30,000 parts")
        << "" << false << "end records" << tooMany << "新表" << QByteArray() << false;
    QTest::newRow("real workbook of as many parts as allowed") << "" << false << "up to the bound"
                                                               << ""
                                                               << "新表" << QByteArray() << false;
    // A rewritten sheet's cells are passed over, not held; what comes before them is held to a
    // bound.
    const QString ledger = QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("a rewritten sheet's cells and 250 MB among them") << ledger << false << ""
                                                                     << ""
                                                                     << "明细" << QByteArray("<sheetData>") << false;
    // The same of one repeated byte, which no writer makes: refused by the sheet's name.
    QTest::newRow("a rewritten sheet's cells and 250 MB of one byte among them")
        << ledger << false << ""
        << "中的工作表“明细”（“xl/worksheets/sheet1.xml”）解压后超过压缩时的 100 倍，工作簿似乎已损坏"
        << "明细" << QByteArray("<sheetData>") << true;
    QTest::newRow("a rewritten sheet with 250 MB before its cells") << ledger << false << ""
                                                                    << "中单元格以外的内容过多"
                                                                    << "明细" << QByteArray() << false;
}

void TestXlsx::unpackingStaysWithinLimits()
{
#ifndef Q_OS_UNIX
    QSKIP("the child's limits are set with setrlimit and alarm");
#endif
    QFETCH(QString, padded);
    QFETCH(bool, sizeLies);
    QFETCH(QString, parts);
    QFETCH(QString, refusal);
    QFETCH(QString, sheetName);
    QFETCH(QByteArray, paddedAfter);
    QFETCH(bool, repeated);
    if (m_ledger.isEmpty()) {
        m_ledger = m_scratch.filePath(QStringLiteral("ledger.xlsx"));
        makeLedgerWorkbook(m_ledger, 60000);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(QFile::copy(m_ledger, path));
    if (parts == u"a million, zip64") {
        QVERIFY(writeBytes(path, withEmptyParts(fileBytes(path), 1000000, CountForm::Zip64)));
    } else if (parts == u"a million, modulo") {
        QVERIFY(writeBytes(path, withEmptyParts(fileBytes(path), 1000000, CountForm::Modulo)));
    } else if (parts == u"end records") {
        QVERIFY(writeBytes(path, withEmptyParts({}, 30000, CountForm::AsItIs, 2900)));
    } else if (parts == u"up to the bound") {
        constexpr quint32 allowed = 65535; // the most parts a workbook may have
        const auto own = quint32(entryDigests(path).size());
        QVERIFY(writeBytes(path, withEmptyParts(fileBytes(path), allowed - own, CountForm::AsItIs)));
    }
    if (!padded.isEmpty()) {
        const auto before = entryDigests(path);
        QVERIFY(padPart(path, padded, 250 << 20, paddedAfter, repeated ? Padding::Repeated : Padding::Varied));
        QVERIFY(QFileInfo(path).size() < QFileInfo(m_ledger).size() + (16 << 20));
        if (sizeLies)
            QVERIFY(claimUnpackedSize(path, padded, static_cast<quint32>(before.value(padded).second)));
        // A file whose padded part is to be taken is made large enough for it to unpack to that.
        if (refusal.isEmpty())
            QVERIFY(addIncompressiblePart(path, 9 << 20));
    }
    const QByteArray original = fileBytes(path);
    // Not asked of libzip for a workbook that is refused: it would take as long as the child.
    const auto digests = refusal.isEmpty() ? entryDigests(path) : QMap<QString, QPair<quint32, quint64>>();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildWorkbookVariable), path);
    environment.insert(QString::fromLatin1(kChildSheetVariable), sheetName);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(3 * kChildSeconds * 1000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("the child %1 (%2): %3")
                            .arg(child.exitStatus() == QProcess::NormalExit ? QStringLiteral("failed")
                                                                            : QStringLiteral("died past its limits"))
                            .arg(child.exitCode())
                            .arg(QString::fromUtf8(child.readAllStandardError()))));

    if (!refusal.isEmpty()) {
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)) && said.contains(refusal), qPrintable(said));
        QVERIFY2(englishIn(said).isEmpty(), qPrintable(said));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
        return;
    }
    QCOMPARE(said, QStringLiteral("ok"));
    // An added sheet went in as a new part, a rewritten one in place of its own; the sheets and
    // strings already there came through as they were, a padded sheet too.
    const auto after = entryDigests(path);
    const bool added = sheetName == u"新表";
    const QString written = added ? QStringLiteral("xl/worksheets/sheet3.xml")
                                  : QStringLiteral("xl/worksheets/sheet1.xml");
    QVERIFY(digests.contains(written) != added && after.contains(written));
    for (auto it = digests.cbegin(); it != digests.cend(); ++it) {
        if (!mayChange(it.key(), written))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

void TestXlsx::manyRelationships()
{
    // Every low relationship number taken: finding a free one for the new sheet searched the
    // whole list for each number tried. Four times the relationships must cost about four
    // times as much, not sixteen; a ratio keeps the check independent of the machine's speed.
    // What else the machine runs must not decide it either: the time counted is this thread's
    // on the processor (not the time it waited for the processor or the disk), the best of
    // three runs.
    const auto timedAdds = [](int relationships) -> double {
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.xlsx"));
        makeThreeSheetWorkbook(original);
        WorkbookReader book;
        if (!book.open(original))
            return -1;
        QByteArray rels = book.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels"));
        QByteArray extra;
        for (int id = 7; id <= relationships; ++id)
            extra += "<Relationship Id=\"rId" + QByteArray::number(id)
                   + "\" Type=\"http://example.com/unknown\" Target=\"nothing.bin\"/>";
        rels.replace("</Relationships>", extra + "</Relationships>");
        if (!putParts(original, {{QStringLiteral("xl/_rels/workbook.xml.rels"), rels}}))
            return -1;
        const QByteArray newId = "Id=\"rId" + QByteArray::number(relationships + 1) + "\"";
        double best = -1;
        for (int run = 0; run < 3; ++run) {
            const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(run));
            if (!QFile::copy(original, path))
                return -1;
            const double start = ThreadProcessorMs();
            const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
            const double taken = ThreadProcessorMs() - start;
            WorkbookReader after;
            if (!result.ok || !after.open(path)
                || !after.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels")).contains(newId))
                return -1;
            best = best < 0 ? taken : std::min(best, taken);
        }
        return best;
    };
    const double small = timedAdds(25000);
    const double large = timedAdds(100000);
    QVERIFY(small >= 0 && large >= 0);
    qInfo("a sheet added beside 25,000 relationships in %.0f ms, beside 100,000 in %.0f ms", small, large);
    QVERIFY2(large < 8 * small + 500, qPrintable(QStringLiteral("25,000: %1 ms, 100,000: %2 ms").arg(small).arg(large)));
}

namespace {

// Texts another program may have stored, which a cell must give back as they were.
QStringList awkwardTexts()
{
    return {
        QStringView(u"A\0B\0", 4).toString(), // cut at the first NUL by a C string
        QStringLiteral("前\uFFFE后"),
        QString(QChar(0xFFFF)),
        QStringLiteral("控制\u0001\u001F字符"),
        QStringLiteral("回车\r\n换行\t制表"),
        QStringLiteral("_x0041_ 写出来的样子"),
        QStringLiteral("_x005F_"),
        QStringLiteral("\U0001F600 表情"),
        QStringLiteral(" 前后空格 "),
        QStringLiteral("=1+1"),
        QStringLiteral("<&>\"'"),
    };
}

} // namespace

void TestXlsx::everyTextComesBack_data()
{
    QTest::addColumn<QString>("into");
    QTest::newRow("a new workbook") << "new";
    QTest::newRow("a sheet added") << "added";
    QTest::newRow("a sheet rewritten") << "rewritten";
}

// Whatever a text holds, the title rows, the captions and the rows read while writing give it
// back, and every part stays XML that a reader as strict as the format takes.
void TestXlsx::everyTextComesBack()
{
    QFETCH(QString, into);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("文字.xlsx"));
    if (into != u"new")
        makeThreeSheetWorkbook(path);
    const QString name = into == u"rewritten" ? QStringLiteral("Sheet2") : QStringLiteral("文字");
    const QStringList texts = awkwardTexts();
    const int count = int(texts.size());
    Sheet sheet(name);
    sheet.setText(1, 1, QStringLiteral("标题\uFFFF") + QChar(u'\0') + QStringLiteral("尾"));
    sheet.setText(2, 1, texts[0]);
    std::vector<Style> styles;
    for (int c = 1; c <= count; ++c) {
        sheet.setStyle(4, c, {.numberFormat = QStringLiteral("@")});
        sheet.setText(4, c, texts[c - 1]);
        styles.push_back({.numberFormat = c % 2 ? QStringLiteral("@") : QStringLiteral("0.00_ ")});
    }
    const auto rowText = [&](int i, int c) { return texts[(i + c) % count]; };
    sheet.setTextRows(5, count, styles, rowText);
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));

    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    const auto read = book.sheet(name);
    QVERIFY(read);
    const auto textOf = [&](int row, int column) {
        const auto c = read->cells.value(cellName(row, column));
        return c.type == u"inlineStr" || c.type == u"s" ? xlsx_test::unescapedCellText(c.value)
                                                        : QStringLiteral("<not text: %1>").arg(c.value);
    };
    QCOMPARE(textOf(1, 1), QStringLiteral("标题\uFFFF") + QChar(u'\0') + QStringLiteral("尾"));
    QCOMPARE(textOf(2, 1), texts[0]);
    for (int c = 1; c <= count; ++c) {
        QCOMPARE(textOf(4, c), texts[c - 1]);
        for (int i = 0; i < count; ++i)
            QCOMPARE(textOf(5 + i, c), rowText(i, c));
    }
}

void TestXlsx::sheetNamesComeBackOrAreRefused_data()
{
    // The name is an attribute of the workbook part: what XML cannot carry there is refused
    // before the file is touched; anything else is kept as typed, so that the next export finds
    // the sheet.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused"); // the position and the character, or empty
    QTest::newRow("a tab") << QStringLiteral("表\t一") << "第 2 个字符（U+0009）";
    QTest::newRow("a line feed") << QStringLiteral("表\n") << "第 2 个字符（U+000A）";
    QTest::newRow("a carriage return") << QStringLiteral("\r表") << "第 1 个字符（U+000D）";
    QTest::newRow("U+0001") << QStringLiteral("表\u0001") << "第 2 个字符（U+0001）";
    QTest::newRow("NUL") << QStringView(u"表\0尾", 3).toString() << "第 2 个字符（U+0000）";
    QTest::newRow("U+001F") << QStringLiteral("表\u001F尾") << "第 2 个字符（U+001F）";
    QTest::newRow("U+FFFE") << QStringLiteral("表\uFFFE") << "第 2 个字符（U+FFFE）";
    QTest::newRow("U+FFFF") << QStringLiteral("\uFFFF") << "第 1 个字符（U+FFFF）";
    QTest::newRow("half a character, first half")
        << QStringLiteral("表") + QChar(0xD83D) + QStringLiteral("尾") << "第 2 个字符（U+D83D）";
    QTest::newRow("half a character, second half at the end")
        << QStringLiteral("表") + QChar(0xDE00) << "第 2 个字符（U+DE00）";
    QTest::newRow("a character beyond U+FFFF") << QStringLiteral("\U0001F600表情") << "";
    QTest::newRow("DEL and a C1 control") << QStringLiteral("表\u007F\u0085") << "";
    QTest::newRow("XML's own characters") << QStringLiteral("&<>\"表") << "";
}

void TestXlsx::sheetNamesComeBackOrAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, refused);
    for (const bool existing : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("名称.xlsx"));
        if (existing)
            makeThreeSheetWorkbook(path);
        const QByteArray before = fileBytes(path);
        const WriteResult first = writeSheet(path, exportLayout(name, QStringLiteral("标题")));
        if (!refused.isEmpty()) {
            QVERIFY(!first.ok);
            QCOMPARE(first.error,
                     QStringLiteral("工作表名称的%1是控制字符或不成对的代理项，工作簿中无法保存。请删去它。").arg(refused));
            QCOMPARE(fileBytes(path), before);
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     existing ? QStringList{QStringLiteral("名称.xlsx")} : QStringList());
            continue;
        }
        QVERIFY2(first.ok, qPrintable(first.error));
        // The second export finds the sheet it wrote: one sheet of that name.
        const WriteResult second = writeSheet(path, exportLayout(name, QStringLiteral("第二次")));
        QVERIFY2(second.ok, qPrintable(second.error));
        WorkbookReader book;
        QVERIFY2(book.open(path), qPrintable(book.error()));
        QString which;
        QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
        QStringList names = existing ? QStringList{"Sheet1", "Sheet2", "数据"} : QStringList();
        QCOMPARE(book.sheetNames(), names << name);
        checkExportLayout(book, name, QStringLiteral("第二次"));
    }
}

namespace {

#ifdef Q_OS_LINUX
// The name, as the kernel has it, of the first file flushed to the disk: the temporary workbook
// beside the one written.
QByteArray g_firstFlushed;

int recordFirstFlushed(int descriptor, bool)
{
    if (g_firstFlushed.isEmpty()) {
        char target[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        g_firstFlushed = length > 0 ? QByteArray(target, length) : QByteArray("?");
    }
    return 0;
}
#endif

} // namespace

void TestXlsx::longNamesAreWritten_data()
{
    // Any name the file system takes is written, new, added to or with a sheet written again:
    // the files made beside it (the temporary workbook, and libzip's beside that) fit the folder
    // however long it is.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("sheet"); // the one written: "Sheet2" is in the workbook, "新表" is not
    const auto chinese = [](int count) { return QString(count, QChar(u'账')); }; // 3 bytes each
#ifdef Q_OS_UNIX
    const long longest = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
#else
    const long longest = 255;
#endif
    const auto latin = [](long bytes) { return QString(bytes - 5, u'a') + QStringLiteral(".xlsx"); };
    struct Way {
        bool existing;
        QString sheet;
        const char* how;
    };
    for (const auto& [existing, sheet, how] : {Way{false, QStringLiteral("新表"), "a new workbook"},
                                              Way{true, QStringLiteral("新表"), "a sheet added"},
                                              Way{true, QStringLiteral("Sheet2"), "a sheet written again"}}) {
        QTest::addRow("242 bytes, %s", how) << chinese(79) + QStringLiteral(".xlsx") << existing << sheet;
        QTest::addRow("254 bytes, %s", how) << chinese(83) + QStringLiteral(".xlsx") << existing << sheet;
        QTest::addRow("255 bytes, %s", how) << chinese(83) + QStringLiteral("a.xlsx") << existing << sheet;
        // Cut where a character of four bytes would be split.
        QTest::addRow("255 bytes ending in characters beyond U+FFFF, %s", how)
            << QStringLiteral("a.xlsx") + QString(65, u'x') + QStringLiteral("\U0001F600").repeated(46) << existing
            << sheet;
        // The temporary name takes the workbook's whole up to 21 bytes short of the longest name,
        // and cuts it from there on.
        QTest::addRow("%ld Latin letters, %s", longest - 21, how) << latin(longest - 21) << existing << sheet;
        QTest::addRow("%ld Latin letters, %s", longest - 20, how) << latin(longest - 20) << existing << sheet;
        QTest::addRow("%ld Latin letters, %s", longest, how) << latin(longest) << existing << sheet;
    }
    // One byte more than the file system takes: refused with the system's reason.
    QTest::addRow("256 bytes") << chinese(83) + QStringLiteral("ab.xlsx") << false << QStringLiteral("新表");
}

void TestXlsx::longNamesAreWritten()
{
#ifndef Q_OS_UNIX
    QSKIP("the longest name is asked of the folder with pathconf");
#else
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(QString, sheet);
    QTemporaryDir dir;
    const long longest = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    if (longest != 255)
        QSKIP("the names are measured for a folder that takes names of up to 255 bytes");
    const QString path = dir.filePath(name);
    const qsizetype bytes = QFile::encodeName(name).size();
    if (existing)
        makeThreeSheetWorkbook(path);
#ifdef Q_OS_LINUX
    g_firstFlushed.clear();
    const auto restore = qScopeGuard([previous = vb::detail::flushToDisk] { vb::detail::flushToDisk = previous; });
    vb::detail::flushToDisk = recordFirstFlushed;
#endif
    const WriteResult result = writeSheet(path, exportLayout(sheet, QStringLiteral("标题")));
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (bytes > 255) {
        QCOMPARE(result.error, QStringLiteral("无法写入“%1”：文件名过长。").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(left, QStringList());
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(left, QStringList{name});
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QStringList sheets = existing ? QStringList({"Sheet1", "Sheet2", "数据"}) : QStringList();
    if (!sheets.contains(sheet))
        sheets.append(sheet);
    QCOMPARE(book.sheetNames(), sheets);
    checkExportLayout(book, sheet, QStringLiteral("标题"));
#ifdef Q_OS_LINUX
    // The temporary name was "." and the workbook's name, then ".XXXXXXXX.tmp": the name whole
    // or cut before a whole character, as much of it as leaves libzip room for ".XXXXXX" after.
    const QByteArray temporary = g_firstFlushed.mid(g_firstFlushed.lastIndexOf('/') + 1);
    QVERIFY2(QString::fromUtf8(temporary).toUtf8() == temporary, temporary.toHex().constData()); // strict UTF-8
    const auto form = QRegularExpression(QStringLiteral("^\\.(.*)\\.[0-9a-f]{8}\\.tmp$")).match(QString::fromUtf8(temporary));
    QVERIFY2(form.hasMatch(), temporary.constData());
    const QString stem = form.captured(1);
    QVERIFY2(name.startsWith(stem), temporary.constData());
    constexpr qsizetype kLibzipSuffix = 7;
    QVERIFY(temporary.size() + kLibzipSuffix <= longest);
    if (stem.size() < name.size()) {
        const qsizetype next = name.at(stem.size()).isHighSurrogate() ? 2 : 1;
        QVERIFY2(temporary.size() + QFile::encodeName(name.mid(stem.size(), next)).size() + kLibzipSuffix > longest,
                 temporary.constData());
    }
#endif
#endif
}

namespace {

// What the flush seam was given: the file or folder its descriptor stood for, and what the
// workbook's name held at that moment.
struct Flushed {
    QString path;
    bool folder = false;
    QByteArray workbookThen;
};

struct FlushWatch {
    QString workbook;
    std::vector<Flushed> seen;
    int failing = -1; // the call that fails, as a failing disk does
};
FlushWatch* g_flushWatch = nullptr;

int watchedFlush(int descriptor, bool folder)
{
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    g_flushWatch->seen.push_back({path, folder, fileBytes(g_flushWatch->workbook)});
    if (int(g_flushWatch->seen.size()) - 1 == g_flushWatch->failing) {
        errno = EIO;
        return -1;
    }
    return 0;
}

} // namespace

void TestXlsx::replacedOnlyOnceOnTheDisk_data()
{
    // The workbook takes its name only once its bytes are on the disk, and its folder is flushed
    // before it is reported written. A failed flush of its bytes is a failed write, the old
    // workbook kept; once it has taken the name, the old one is gone and the export is made, even
    // where the folder cannot be flushed.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("failing"); // the flush that fails: 0 the file's, 1 the folder's; -1 none
    for (const bool existing : {false, true}) {
        const char* how = existing ? "a sheet added" : "a new workbook";
        QTest::addRow("%s", how) << existing << -1;
        QTest::addRow("%s, the file's flush fails", how) << existing << 0;
        QTest::addRow("%s, the folder's flush fails", how) << existing << 1;
    }
}

void TestXlsx::replacedOnlyOnceOnTheDisk()
{
#ifndef Q_OS_LINUX
    QSKIP("what a descriptor stands for is read in /proc");
#else
    QFETCH(bool, existing);
    QFETCH(int, failing);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + QStringLiteral("/落盘.xlsx");
    if (existing)
        makeThreeSheetWorkbook(path);
    const QByteArray before = fileBytes(path);
    FlushWatch watch{path, {}, failing};
    g_flushWatch = &watch;
    const auto restore = qScopeGuard([previous = vb::detail::flushToDisk] {
        vb::detail::flushToDisk = previous;
        g_flushWatch = nullptr;
    });
    vb::detail::flushToDisk = watchedFlush;

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    QCOMPARE(watch.seen.size(), size_t(failing == 0 ? 1 : 2));
    // The file's bytes first, under its temporary name beside the workbook, the old workbook
    // still in place.
    QCOMPARE(watch.seen[0].folder, false);
    QCOMPARE(QFileInfo(watch.seen[0].path).absolutePath(), folder);
    QVERIFY(watch.seen[0].path != path);
    QVERIFY(watch.seen[0].workbookThen == before);
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (failing == 0) {
        QCOMPARE(result.error, QStringLiteral("无法保存工作簿“%1”：输入/输出错误。").arg(QDir::toNativeSeparators(path)));
        QVERIFY(fileBytes(path) == before);
        QCOMPARE(left, existing ? QStringList{QStringLiteral("落盘.xlsx")} : QStringList());
        return;
    }
    // Then the folder, with the new workbook under its name.
    QCOMPARE(watch.seen[1].folder, true);
    QCOMPARE(watch.seen[1].path, folder);
    QVERIFY(watch.seen[1].workbookThen == fileBytes(path));
    QVERIFY(fileBytes(path) != before);
    QCOMPARE(left, QStringList{QStringLiteral("落盘.xlsx")});
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    checkExportLayout(book, QStringLiteral("新表"), QStringLiteral("标题"));
#endif
}

void TestXlsx::namesAsTheKernelTakesThem_data()
{
    // In the folder: 甲/链 and 甲/绝对, links (relative and absolute) to the folder 乙/丙/丁; the
    // workbook 账簿.xlsx and the link 到账簿 to it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lands"); // where the workbook is written, or empty
    QTest::addColumn<QString>("said");  // the refusal (%1: the folder), or empty
    // ".." after a link is the folder above where the link leads, not the folder the link is in.
    QTest::newRow("a relative link to a folder, then ..") << "甲/链/../新.xlsx"
                                                          << "乙/丙/新.xlsx"
                                                          << "";
    QTest::newRow("an absolute link to a folder, then ..") << "甲/绝对/../新.xlsx"
                                                           << "乙/丙/新.xlsx"
                                                           << "";
    QTest::newRow("a link to a folder, .. twice") << "甲/链/../../新.xlsx"
                                                  << "乙/新.xlsx"
                                                  << "";
    // A name ending in "/" or "/." names a folder, never a file.
    QTest::newRow("an existing workbook, then /") << "账簿.xlsx/"
                                                  << ""
                                                  << "“%1/账簿.xlsx”不是文件夹。";
    QTest::newRow("an existing workbook, then /.") << "账簿.xlsx/."
                                                   << ""
                                                   << "“%1/账簿.xlsx”不是文件夹。";
    QTest::newRow("a link to the workbook, then /") << "到账簿/"
                                                    << ""
                                                    << "“%1/账簿.xlsx”不是文件夹。";
    QTest::newRow("a new name, then /") << "新.xlsx/"
                                        << ""
                                        << "文件夹“%1/新.xlsx”不存在。";
}

void TestXlsx::namesAsTheKernelTakesThem()
{
#ifndef Q_OS_UNIX
    QSKIP("the links are the system's symbolic links");
#else
    QFETCH(QString, typed);
    QFETCH(QString, lands);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString top = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir().mkpath(top + QStringLiteral("/甲")) && QDir().mkpath(top + QStringLiteral("/乙/丙/丁")));
    QVERIFY(QFile::link(QStringLiteral("../乙/丙/丁"), top + QStringLiteral("/甲/链")));
    QVERIFY(QFile::link(top + QStringLiteral("/乙/丙/丁"), top + QStringLiteral("/甲/绝对")));
    makeThreeSheetWorkbook(top + QStringLiteral("/账簿.xlsx"));
    QVERIFY(QFile::link(QStringLiteral("账簿.xlsx"), top + QStringLiteral("/到账簿")));
    const QByteArray workbook = fileBytes(top + QStringLiteral("/账簿.xlsx"));
    const auto everything = [&] {
        QStringList names;
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(top.size() + 1);
        names.sort();
        return names;
    };
    QStringList expected = everything();

    const WriteResult result = writeSheet(top + u'/' + typed, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    if (said.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.error));
        expected << lands;
        expected.sort();
        WorkbookReader book;
        QVERIFY2(book.open(top + u'/' + lands), qPrintable(book.error()));
        checkExportLayout(book, QStringLiteral("新表"), QStringLiteral("标题"));
    } else {
        QCOMPARE(result.error, said.arg(QDir::toNativeSeparators(top)));
    }
    QCOMPARE(everything(), expected);
    QVERIFY(fileBytes(top + QStringLiteral("/账簿.xlsx")) == workbook);
#endif
}

// --- Every legal form of a sheet's XML is read as an XML reader reads it, or refused -----------

namespace {

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

using xlsx_test::inUtf16;

QByteArray encoded(const QByteArray& utf8, const QString& encoding)
{
    return encoding == u"UTF-8" ? utf8 : inUtf16(utf8, encoding == u"UTF-16LE");
}

// The part read 64 KB at a time: the document with the "@" in it made blanks so that what
// follows it, `length` bytes, ends where the first piece does.
QByteArray endingAtFirstPiece(const QByteArray& document, qsizetype length)
{
    const qsizetype at = document.indexOf('@');
    return QByteArray(document).replace(at, 1, QByteArray(65536 - length - at, ' '));
}

// A worksheet of `cells`, its elements in the main namespace without a prefix.
QByteArray worksheetOf(const QByteArray& cells)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMain
         + "\"><sheetData>" + cells + "</sheetData></worksheet>";
}

} // namespace

void TestXlsx::everyFormOfFormulasIsRead_data()
{
    // Sheet1 holds formulas, some reading Sheet2, in every form XML gives them; Sheet2 is
    // written again. What each formula reads is what an XML reader reads in it: the results of
    // those that read Sheet2 go, and every other byte stays. A part in UTF-16 comes back as the
    // same document in UTF-8.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("sheet"); // in UTF-8
    QTest::addColumn<QByteArray>("after");
    const auto row = [](const char* name, const QByteArray& cells, const QByteArray& after,
                        const QString& encoding = QStringLiteral("UTF-8")) {
        QTest::newRow(name) << encoding << worksheetOf(cells) << worksheetOf(after);
    };
    row("a formula in a CDATA section",
        "<row r=\"1\"><c r=\"A1\"><f><![CDATA[SUM(Sheet2!D1:D3)]]></f><v>5</v></c>"
        "<c r=\"B1\"><f><![CDATA[ROUND(7.25,0)]]></f><v>7</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f><![CDATA[SUM(Sheet2!D1:D3)]]></f></c>"
        "<c r=\"B1\"><f><![CDATA[ROUND(7.25,0)]]></f><v>7</v></c></row>");
    row("a formula in part in a CDATA section",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<![CDATA[Sheet2]]>!D1)</f><v>1</v></c>"
        "<c r=\"B1\" t=\"str\"><f>\"甲\"&amp;<![CDATA[\"<旧>\"]]></f><v>甲&lt;旧&gt;</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<![CDATA[Sheet2]]>!D1)</f></c>"
        "<c r=\"B1\" t=\"str\"><f>\"甲\"&amp;<![CDATA[\"<旧>\"]]></f><v>甲&lt;旧&gt;</v></c></row>");
    row("a comment and an instruction in a formula",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<!-- 旧 -->Sheet2<?note x?>!D1)</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<!-- 旧 -->Sheet2<?note x?>!D1)</f></c></row>");
    row("references for the characters of a sheet's name",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(&#83;heet&#x32;!D1)</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(&#83;heet&#x32;!D1)</f></c></row>");
    const QByteArray plain =
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1*2</f><v>2</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>甲&amp;乙</t></is></c><c r=\"D1\"><f>1+1</f><v>2</v></c></row>";
    const QByteArray plainAfter = QByteArray(plain).replace("<f>Sheet2!D1*2</f><v>2</v>", "<f>Sheet2!D1*2</f>");
    row("the sheet in UTF-16, little-endian", plain, plainAfter, QStringLiteral("UTF-16LE"));
    row("the sheet in UTF-16, big-endian", plain, plainAfter, QStringLiteral("UTF-16BE"));
    // Characters past the first 65,536 (names of people, emoji) come in UTF-16 as pairs.
    const QByteArray wide = "<row r=\"1\"><c r=\"A1\"><f>LEN(Sheet2!D1&amp;\"𠀀😀\")</f><v>5</v></c>"
                            "<c r=\"B1\" t=\"inlineStr\"><is><t>张𠀀😀</t></is></c><c r=\"C1\"><f>\"𤭢\"</f><v>𤭢</v></c></row>";
    const QByteArray wideAfter = QByteArray(wide).replace("<v>5</v>", "");
    row("characters past the first 65,536 in UTF-16, little-endian", wide, wideAfter, QStringLiteral("UTF-16LE"));
    row("characters past the first 65,536 in UTF-16, big-endian", wide, wideAfter, QStringLiteral("UTF-16BE"));
    // Rows may come in any order: an area's other cells lose their results wherever they stand.
    row("an array formula whose other cells come in rows before it",
        "<row r=\"9\"><c r=\"A9\"><v>0</v></c></row><row r=\"4\"><c r=\"B4\"><v>3</v></c><c r=\"C4\"><v>9</v></c></row><row r=\"5\"><c r=\"B5\"><v>4</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"B2:B5\">Sheet2!D1:D4</f><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>2</v></c></row>",
        "<row r=\"9\"><c r=\"A9\"><v>0</v></c></row><row r=\"4\"><c r=\"B4\"></c><c r=\"C4\"><v>9</v></c></row><row r=\"5\"><c r=\"B5\"></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"B2:B5\">Sheet2!D1:D4</f></c></row>"
        "<row r=\"3\"><c r=\"B3\"></c></row>");
    row("an array formula whose other cells come before it in its row",
        "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"B1\"><v>2</v></c>"
        "<c r=\"A1\"><f t=\"array\" ref=\"A1:C1\">Sheet2!D1:F1</f><v>1</v></c><c r=\"D1\"><v>4</v></c></row>",
        "<row r=\"1\"><c r=\"C1\"></c><c r=\"B1\"></c>"
        "<c r=\"A1\"><f t=\"array\" ref=\"A1:C1\">Sheet2!D1:F1</f></c><c r=\"D1\"><v>4</v></c></row>");
    row("a cell of two formulas, the last one reading the sheet",
        "<row r=\"1\"><c r=\"A1\"><f>2*A</f><f>Sheet2!D1</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>2*A</f><f>Sheet2!D1</f></c></row>");
    // Formulas of one text over and over are judged once: a text is the same only as a whole.
    row("a formula of the first run of the formula before it",
        "<row r=\"1\"><c r=\"A1\"><f>1<![CDATA[+Sheet2!D1]]></f><v>2</v></c><c r=\"B1\"><f>1</f><v>1</v></c>"
        "<c r=\"C1\"><f>1+Sheet2!D1</f><v>2</v></c><c r=\"D1\"><f>1+Sheet2!D1</f><f>1</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>1<![CDATA[+Sheet2!D1]]></f></c><c r=\"B1\"><f>1</f><v>1</v></c>"
        "<c r=\"C1\"><f>1+Sheet2!D1</f></c><c r=\"D1\"><f>1+Sheet2!D1</f><f>1</f><v>1</v></c></row>");
    row("an array formula of the text of the formula before it",
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1:D2</f><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">Sheet2!D1:D2</f><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>2</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1:D2</f></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">Sheet2!D1:D2</f></c></row>"
        "<row r=\"3\"><c r=\"A3\"></c></row>");
    row("attributes in single quotes, cells without their places",
        "<row><c t='str'><f>Sheet2!D1</f><v>x</v></c><c><v>5</v></c></row><row><c r='B2'><f>A1</f><v>x</v></c></row>",
        "<row><c><f>Sheet2!D1</f></c><c><v>5</v></c></row><row><c r='B2'><f>A1</f></c></row>");
    row("the worksheet's namespace under another prefix on a cell",
        "<row r=\"1\"><y:c r=\"A1\" xmlns:y=\"" + kMain + "\"><y:f>Sheet2!D1</y:f><y:v>1</y:v></y:c></row>",
        "<row r=\"1\"><y:c r=\"A1\" xmlns:y=\"" + kMain + "\"><y:f>Sheet2!D1</y:f></y:c></row>");
    // An element of another namespace is no cell, whatever its name.
    const QByteArray foreign = "<row r=\"1\"><c r=\"A1\" xmlns=\"urn:other\"><f>Sheet2!D1</f><v>1</v></c></row>";
    row("a cell's name in another namespace", foreign, foreign);
    // A cell offered in alternatives of markup compatibility, its namespace declared where it is
    // used, as Excel declares it: whichever alternative a program takes, its result goes.
    const QByteArray compatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
    const auto alternatives = [&](const QByteArray& choice, const QByteArray& fallback) {
        return "<row r=\"1\"><c r=\"A1\"><v>0</v></c><mc:AlternateContent xmlns:mc=\"" + compatibility
             + "\"><mc:Choice Requires=\"x14\">" + choice + "</mc:Choice><mc:Fallback>" + fallback
             + "</mc:Fallback></mc:AlternateContent><c r=\"C1\"><f>1+1</f><v>2</v></c></row>";
    };
    const QByteArray reads = "<c r=\"B1\" t=\"str\"><f>Sheet2!D1&amp;\"\"</f><v>旧</v></c>";
    const QByteArray dropped = "<c r=\"B1\"><f>Sheet2!D1&amp;\"\"</f></c>";
    const QByteArray keeps = "<c r=\"B1\" t=\"str\"><f>\"新\"</f><v>新</v></c>";
    row("a cell in a choice", alternatives(reads, keeps), alternatives(dropped, keeps));
    row("a cell in a fallback", alternatives(keeps, reads), alternatives(keeps, dropped));
    row("a cell in a choice and its fallback", alternatives(reads, reads), alternatives(dropped, dropped));
    const auto document = [](const char* name, const QByteArray& sheet, const QByteArray& after) {
        QTest::newRow(name) << QStringLiteral("UTF-8") << sheet << after;
    };
    // A comment's "-]-", or a line of it ending in '-', cut by the end of the first piece read.
    for (const QByteArray& cut : {QByteArray("-]-"), QByteArray("-]]"), QByteArray("-\r")}) {
        const QByteArray cells = "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c><!-- @" + cut
                               + "\n --><c r=\"B1\"><v>2</v></c></row>";
        const QByteArray sheet = endingAtFirstPiece(worksheetOf(cells), cut.size());
        QTest::addRow("a comment's %s where the first 64 KB end", cut == "-\r" ? "line ending in -" : cut.constData())
            << QStringLiteral("UTF-8") << sheet << QByteArray(sheet).replace("<v>1</v>", "");
    }
    document("the worksheet's elements under a prefix",
             "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + kMain
                 + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:f>Sheet2!D1</x:f><x:v>1</x:v></x:c></x:row>"
                   "</x:sheetData></x:worksheet>",
             "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + kMain
                 + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:f>Sheet2!D1</x:f></x:c></x:row>"
                   "</x:sheetData></x:worksheet>");
    const auto declaredOnTheRoot = [&](const QByteArray& cell) {
        const QByteArray alternative = "<row r=\"1\">" + cell + "</row>";
        return "<?xml version=\"1.0\"?><worksheet xmlns=\"" + kMain + "\" xmlns:mc=\"" + compatibility
             + "\"><sheetData><mc:AlternateContent><mc:Choice Requires=\"x14\">" + alternative
             + "</mc:Choice><mc:Fallback>" + alternative
             + "</mc:Fallback></mc:AlternateContent><row r=\"2\"><c r=\"A2\"><f>1+1</f><v>2</v></c></row>"
               "</sheetData></worksheet>";
    };
    document("rows in alternatives, their namespace declared on the root",
             declaredOnTheRoot("<c r=\"A1\"><f>SUM(Sheet2!D1:D3)</f><v>6</v></c>"),
             declaredOnTheRoot("<c r=\"A1\"><f>SUM(Sheet2!D1:D3)</f></c>"));
    document("the strict namespace",
             "<worksheet xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><sheetData><row r=\"1\">"
             "<c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c></row></sheetData></worksheet>",
             "<worksheet xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><sheetData><row r=\"1\">"
             "<c r=\"A1\"><f>Sheet2!D1</f></c></row></sheetData></worksheet>");
}

void TestXlsx::everyFormOfFormulasIsRead()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    QVERIFY(workbookWithSheet(path, encoded(sheet, encoding)));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    checkExportLayout(book, QStringLiteral("Sheet2"), QStringLiteral("标题"));
    // Kept byte for byte where nothing went.
    QCOMPARE(book.parts().value(part), after == sheet ? encoded(sheet, encoding) : after);
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        if (it.key() != part && !mayChange(it.key(), QStringLiteral("xl/worksheets/sheet2.xml"))
            && !it.key().contains(QLatin1String("comment")) && !it.key().contains(QLatin1String("vmlDrawing")))
            QVERIFY2(book.parts().value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

void TestXlsx::everyFormOfTheListIsRead_data()
{
    // Sheet1 is the list written again, its old cells A1:D8 stored in the forms XML gives
    // them: what lies on them goes, what lies beside them stays, trimmed. The list in UTF-16 is
    // written as the same list in UTF-8 is.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("sheet"); // in UTF-8
    const QByteArray entries =
        "<conditionalFormatting sqref=\"B2:C5\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting>"
        "<conditionalFormatting sqref=\"F1:F9\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting>"
        "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"B2:B20\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>"
        "<hyperlinks><hyperlink ref=\"B2\" location=\"'Sheet2'!A1\"/><hyperlink ref=\"F3\" location=\"'Sheet2'!A1\"/></hyperlinks>";
    const auto list = [&](const QByteArray& cells) { return kWorksheetHead + cells + entries + "</worksheet>"; };
    QTest::newRow("UTF-8") << "UTF-8" << list(kOldCells);
    QTest::newRow("UTF-16, little-endian") << "UTF-16LE" << list(kOldCells);
    QTest::newRow("UTF-16, big-endian") << "UTF-16BE" << list(kOldCells);
    // Characters past the first 65,536, in UTF-16 as pairs: on the cleared cells and on a link kept.
    const QByteArray wide = QByteArray(list(kOldCells))
                                .replace("<t>旧</t>", "<t>旧𠀀😀</t>")
                                .replace("<hyperlink ref=\"F3\"", "<hyperlink display=\"𠀀😀𤭢\" ref=\"F3\"");
    QTest::newRow("characters past the first 65,536 in UTF-16, little-endian") << "UTF-16LE" << wide;
    QTest::newRow("characters past the first 65,536 in UTF-16, big-endian") << "UTF-16BE" << wide;
    QTest::newRow("rows out of order") << "UTF-8"
                                       << list("<sheetData><row r=\"8\"><c r=\"D8\"><v>8</v></c></row><row r=\"1\">"
                                               "<c r=\"A1\" t=\"inlineStr\"><is><t>旧</t></is></c></row></sheetData>");
    QTest::newRow("cells without their places, single quotes")
        << "UTF-8"
        << list("<sheetData><row r='1'><c t='inlineStr'><is><t>旧</t></is></c><c/><c/><c/></row>"
                "<row r='8'><c r='A8'/></row></sheetData>");
    QTest::newRow("a CDATA section, a comment and references among the cells")
        << "UTF-8"
        << list("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[</sheetData>]]></t></is></c>"
                "<!-- <row r=\"99\"/> --></row><row r=\"&#56;\"><c r=\"D&#56;\"><v>8</v></c></row></sheetData>");
    for (const QByteArray& cut : {QByteArray("-]-"), QByteArray("-]]"), QByteArray("-\r")}) {
        QTest::addRow("a comment's %s where the first 64 KB end", cut == "-\r" ? "line ending in -" : cut.constData())
            << "UTF-8" << endingAtFirstPiece(list(kOldCells + "<!-- @" + cut + "\n -->"), cut.size());
    }
    QTest::newRow("a cell under another prefix for the worksheet's namespace")
        << "UTF-8"
        << list("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"8\"><y:c r=\"D8\" xmlns:y=\"" + kMain
                + "\"><y:v>8</y:v></y:c></row></sheetData>");
    const QByteArray prefixed = QString::fromUtf8(list(kOldCells))
                                    .replace(QStringLiteral("<worksheet xmlns="), QStringLiteral("<worksheet xmlns:x="))
                                    .replace(QRegularExpression(QStringLiteral("<(/?)(?!\\?)(\\w+)")),
                                             QStringLiteral("<\\1x:\\2"))
                                    .toUtf8();
    QTest::newRow("the worksheet's elements under a prefix") << "UTF-8" << prefixed;
}

void TestXlsx::everyFormOfTheListIsRead()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, sheet);
    const auto written = [&](const QByteArray& part, QByteArray* after) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QVERIFY(workbookWithSheet(path, part));
        Sheet list(QStringLiteral("Sheet1"));
        list.setText(1, 1, QStringLiteral("新"));
        const WriteResult result = writeSheet(path, list);
        QVERIFY2(result.ok, qPrintable(result.error));
        WorkbookReader book;
        QVERIFY2(book.open(path), qPrintable(book.error()));
        QString which;
        QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
        QCOMPARE(book.sheet(QStringLiteral("Sheet1"))->cells.keys(), QStringList{QStringLiteral("A1")});
        *after = book.parts().value(QStringLiteral("xl/worksheets/sheet1.xml"));
    };
    QByteArray after;
    written(encoded(sheet, encoding), &after);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(entriesOnCells(after),
             (QStringList{QStringLiteral("conditionalFormatting F1:F9"), QStringLiteral("dataValidations 1"),
                          QStringLiteral("dataValidation B9:B20"), QStringLiteral("hyperlink F3")}));
    if (encoding != u"UTF-8") {
        QByteArray afterUtf8;
        written(sheet, &afterUtf8);
        QCOMPARE(after, afterUtf8);
    }
}

void TestXlsx::formsNotAllowedAreRefused_data()
{
    // What no XML reader reads, or a workbook may not hold, is refused, whether on the list
    // written again (Sheet1) or on a sheet of formulas (Sheet1, with Sheet2 written).
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("mentions");
    const QString damaged = QStringLiteral("“xl/worksheets/sheet1.xml”的格式不正确");
    const QByteArray doctype =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY s \"Sheet2\">]><worksheet xmlns=\"" + kMain
        + "\"><sheetData><row r=\"1\"><c r=\"A1\"><f>&s;!D1</f><v>1</v></c></row></sheetData></worksheet>";
    // Named by the sheet, as the user knows it, whichever sheet it is.
    const QString sheet1 = QStringLiteral("中的工作表“Sheet1”");
    QTest::newRow("a document type declaring an entity, on formulas") << doctype << "Sheet2"
                                                                      << sheet1 + "含有文档类型声明";
    QTest::newRow("a document type declaring an entity, on the list") << doctype << "Sheet1"
                                                                      << sheet1 + "含有文档类型声明";
    const QByteArray gbk = QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><worksheet xmlns=\"") + kMain
                         + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xBE\xC9</t></is></c></row>"
                           "</sheetData></worksheet>";
    QTest::newRow("an encoding a workbook may not use, on formulas") << gbk << "Sheet2"
                                                                     << sheet1 + "所用的字符编码";
    QTest::newRow("an encoding a workbook may not use, on the list") << gbk << "Sheet1"
                                                                     << sheet1 + "所用的字符编码";
    const QByteArray noMark =
        inUtf16(worksheetOf("<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c></row>"), true).mid(2);
    QTest::newRow("UTF-16 without its byte order mark") << noMark << "Sheet2"
                                                        << sheet1 + "所用的字符编码";
    const QByteArray deep = QByteArray("<is>").repeated(300) + QByteArray("</is>").repeated(300);
    QTest::newRow("elements nested past the reader's depth, on the list")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\">" + deep + "</c></row>") << "Sheet1"
        << sheet1 + "的元素嵌套过深";
    QTest::newRow("elements nested past the reader's depth, on formulas")
        << worksheetOf("<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c><c r=\"B1\" t=\"inlineStr\">" + deep
                       + "</c></row>")
        << "Sheet2" << sheet1 + "的元素嵌套过深";
    QTest::newRow("an entity no declaration gives")
        << worksheetOf("<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1&amp;&nbsp;</f><v>1</v></c></row>") << "Sheet2" << damaged;
    QTest::newRow("'<' in an attribute's value, among the list's cells")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" x=\"<row r='99'/>\"><v>1</v></c></row>") << "Sheet1" << damaged;
    QTest::newRow("bytes that are not UTF-8, among the list's cells")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xBE\xC9</t></is></c></row>") << "Sheet1"
        << sheet1 + "所用的字符编码";
    QTest::newRow("the list's merges under another prefix for the worksheet's namespace")
        << QByteArray(worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))
               .replace("</sheetData>", "</sheetData><y:mergeCells xmlns:y=\"" + kMain
                                            + "\" count=\"1\"><y:mergeCell ref=\"A1:B1\"/></y:mergeCells>")
        << "Sheet1"
        << "命名空间";
    // A prefix no declaration binds: what the edit keeps would not be XML with namespaces.
    QTest::newRow("a prefix never declared, on an attribute the list keeps")
        << QByteArray(worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))
               .replace("</sheetData>", "</sheetData><pageSetup q:orientation=\"landscape\"/>")
        << "Sheet1" << damaged;
    QTest::newRow("a prefix never declared, on an element the list keeps")
        << QByteArray(worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))
               .replace("</sheetData>", "</sheetData><extLst><ext uri=\"{0}\"><dx:vd/></ext></extLst>")
        << "Sheet1" << damaged;
    // What the namespaces forbid, and names XML does not allow, on what the list keeps as it came.
    const QByteArray kept = worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const std::pair<const char*, QByteArray> forbidden[] = {
        {"xml bound to another namespace", "<pageSetup xmlns:xml=\"urn:other\" xml:orientation=\"landscape\"/>"},
        {"a prefix bound to XML's namespace",
         "<pageSetup xmlns:p=\"http://www.w3.org/XML/1998/namespace\" p:orientation=\"landscape\"/>"},
        {"xmlns declared as a prefix", "<pageSetup xmlns:xmlns=\"urn:other\"/>"},
        {"two attributes of one name in one namespace",
         "<pageSetup xmlns:p=\"urn:other\" xmlns:q=\"urn:other\" p:orientation=\"landscape\" q:orientation=\"portrait\"/>"},
        {"a name holding U+00D7", "<pageSetup orientation×=\"landscape\"/>"},
        {"a name holding U+3000", "<pageSetup orientation\u3000=\"landscape\"/>"},
        {"a name starting with a combining mark", "<pageSetup \u0301orientation=\"landscape\"/>"},
    };
    for (const auto& [what, markup] : forbidden) {
        QTest::addRow("%s, on what the list keeps", what)
            << QByteArray(kept).replace("</sheetData>", "</sheetData>" + markup) << "Sheet1" << damaged;
    }
    QTest::newRow("a prefix never declared, on a cell of formulas")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" dx:vd=\"0\"><f>Sheet2!D1</f><v>1</v></c></row>") << "Sheet2"
        << damaged;
}

void TestXlsx::formsNotAllowedAreRefused()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, written);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(path, sheet));
    ExpectCleanFailure(path, written, mentions);
}

void TestXlsx::rowsKeepWhatClearingLeaves_data()
{
    // Clearing the cells leaves a row its height set by hand, its hiding, its outline level and
    // whether its group is collapsed, as the user made them: on a row the export writes into, on
    // one of the cleared cells it does not, and on one below them. The old cells reach from A1
    // to D8; the export writes A1:A2. A height the program found by itself is found again.
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("attributes"); // of the old row
    QTest::addColumn<QString>("kept");          // what the new one has besides its number
    const std::pair<int, const char*> places[] = {
        {2, "a row written"}, {6, "a row cleared"}, {12, "a row below the cells"}};
    for (const auto& [row, where] : places) {
        QTest::addRow("a height set by hand, %s", where)
            << row << QByteArray("ht=\"30.75\" customHeight=\"1\"") << "customHeight=1 ht=30.75";
        QTest::addRow("hidden, %s", where) << row << QByteArray("hidden=\"1\"") << "hidden=1";
        QTest::addRow("grouped, %s", where) << row << QByteArray("outlineLevel=\"2\"") << "outlineLevel=2";
        QTest::addRow("after a collapsed group, %s", where) << row << QByteArray("collapsed=\"true\"") << "collapsed=1";
        QTest::addRow("all of them, %s", where)
            << row << QByteArray("spans=\"1:4\" ht=\"0\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"7\" collapsed=\"1\"")
            << "collapsed=1 customHeight=1 hidden=1 ht=0 outlineLevel=7";
        QTest::addRow("a height not set by hand, %s", where) << row << QByteArray("ht=\"30\"") << "";
    }
}

void TestXlsx::rowsKeepWhatClearingLeaves()
{
    QFETCH(int, row);
    QFETCH(QByteArray, attributes);
    QFETCH(QString, kept);
    const QByteArray number = QByteArray::number(row);
    const QByteArray old = "<row r=\"" + number + "\" " + attributes + ">"
                         + (row < 8 ? "<c r=\"B" + number + "\"><v>1</v></c>" : QByteArray()) + "</row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(path, kWorksheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                        + (row < 8 ? old : QByteArray()) + "<row r=\"8\"><c r=\"D8\"><v>8</v></c></row>"
                                        + (row > 8 ? old : QByteArray()) + "</sheetData></worksheet>"));
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    sheet.setText(2, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QStringList rows;
    QString found;
    QXmlStreamReader in(after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"row")
            continue;
        rows.append(in.attributes().value(QLatin1String("r")).toString());
        if (rows.last() != QString::number(row))
            continue;
        QStringList pairs;
        for (const QXmlStreamAttribute& a : in.attributes()) {
            if (a.name() != u"r")
                pairs.append(a.name().toString() + u'=' + a.value().toString());
        }
        pairs.sort();
        found = pairs.join(u' ');
    }
    QVERIFY(!in.hasError());
    QCOMPARE(found, kept);
    QStringList expected{QStringLiteral("1"), QStringLiteral("2")};
    if (row > 2 && !kept.isEmpty())
        expected.append(QString::number(row));
    QCOMPARE(rows, expected);
}

// --- Notes beside the cleared cells, and what the user protected --------------------------------

namespace {

const QString kNotesPart = QStringLiteral("xl/comments9.xml");
const QString kNotesDrawingPart = QStringLiteral("xl/drawings/vmlDrawing9.vml");
const QString kThreadsPart = QStringLiteral("xl/threadedComments/threadedComment9.xml");
const QString kPersonsPart = QStringLiteral("xl/persons/person.xml");
const QString kHeaderDrawingPart = QStringLiteral("xl/drawings/vmlDrawing8.vml");

// The three-sheet workbook whose Sheet1 holds the old cells `cells` (A1:D8), `more` after them
// (merges, validations), and notes on `notes` with the legacy drawing `vml`; with `threaded`, each
// note has its thread, the first note a reply too, and the workbook the persons who wrote them.
bool workbookWithNotes(const QString& path, const QStringList& notes, const QByteArray& vml, bool threaded,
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
std::vector<std::pair<QRegularExpressionMatch, QString>> drawingShapes(const QString& vml)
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
            object += u' '
                    + cellName(row.match(text).captured(1).toInt() + 1, column.match(text).captured(1).toInt() + 1);
        shapes.emplace_back(m, object);
    }
    return shapes;
}

QStringList drawingObjects(const QByteArray& vml)
{
    QStringList objects;
    for (const auto& [shape, object] : drawingShapes(QString::fromLatin1(vml)))
        objects.append(object);
    return objects;
}

// The legacy drawing without the shapes of the notes on other cells than `kept`, every other
// byte as it was.
QByteArray withNotesOn(const QByteArray& vml, const QStringList& kept)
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

} // namespace

void TestXlsx::notesBesideTheClearedCellsStay_data()
{
    // The old cells reach from A1 to D8. The notes on them go with them, their shapes and threads
    // too; the others stay with theirs, and the validation on the same cells agrees with them.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("others"); // other objects of the drawing
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<QByteArray>("merges");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QByteArray>("oldCells");
    const auto cells = [](const char* list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); };
    const auto row = [&](const char* name, const char* notes, const QStringList& others, bool threaded,
                         const QByteArray& merges, const char* kept, const QByteArray& oldCells = kOldCells) {
        QTest::newRow(name) << cells(notes) << others << threaded << merges << cells(kept) << oldCells;
    };
    const QStringList checkBox{QStringLiteral("Checkbox")};
    const QStringList button{QStringLiteral("Button")};
    row("a note right of the list", "B2 F3", {}, false, {}, "F3");
    row("a note below the list", "A9 B2", {}, false, {}, "A9");
    row("a note diagonally beyond the list", "D8 E9", {}, false, {}, "E9");
    row("notes beside the list only", "F1 A20 XFD1048576", {}, false, {}, "F1 A20 XFD1048576");
    row("notes on the list only", "A1 D8", {}, false, {}, "");
    row("a merged block widens the cleared cells", "F2 G2", {}, false,
        "<mergeCells count=\"1\"><mergeCell ref=\"E1:F2\"/></mergeCells>", "G2");
    row("threads beside the list", "B2 F3 C9", {}, true, {}, "F3 C9");
    row("threads on the list only", "B2 C3", {}, true, {}, "");
    row("a note beside the list and a check box", "B2 F3", checkBox, false, {}, "F3");
    row("a note on the list and a check box", "B2", checkBox, false, {}, "");
    // Excel writes a line break of a form control's label as HTML does, unclosed.
    row("a note beside the list and a button of two lines", "B2 F3", button, false, {}, "F3");
    row("a note on the list and a button of two lines", "B2", button, false, {}, "");
    row("notes on a list sheet without cells", "B2 F3", {}, false, {}, "B2 F3", "<sheetData/>");
    row("notes and a merge on a list sheet without cells", "B2 F3", {}, false,
        "<mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>", "B2 F3", "<sheetData/>");
}

void TestXlsx::notesBesideTheClearedCellsStay()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, others);
    QFETCH(bool, threaded);
    QFETCH(QByteArray, merges);
    QFETCH(QStringList, kept);
    QFETCH(QByteArray, oldCells);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray validation = "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\""
                                + notes.join(u' ').toLatin1()
                                + "\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>";
    QVERIFY(workbookWithNotes(path, notes, notesDrawing(notes, others), threaded, merges + validation, {}, oldCells));
    WorkbookReader before;
    QVERIFY(before.open(path));

    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray types = after.parts().value(QStringLiteral("[Content_Types].xml"));

    // The notes' part and its threads keep the notes that stay, as they were, or go with the last.
    QCOMPARE(after.parts().contains(kNotesPart), !kept.isEmpty());
    QCOMPARE(types.contains(kNotesPart.toUtf8() + '"'), !kept.isEmpty());
    QCOMPARE(attributesOf(after.parts().value(kNotesPart), QStringLiteral("comment"), QStringLiteral("ref")), kept);
    if (!kept.isEmpty())
        QCOMPARE(canonicalElement(after.parts().value(kNotesPart), QStringLiteral("authors")),
                 canonicalElement(before.parts().value(kNotesPart), QStringLiteral("authors")));
    if (kept == notes)
        QCOMPARE(after.parts().value(kNotesPart), before.parts().value(kNotesPart));
    if (threaded) {
        QStringList threads; // the first note has a reply
        for (const QString& note : kept)
            threads << (note == notes.first() ? QStringList{note, note} : QStringList{note});
        QCOMPARE(after.parts().contains(kThreadsPart), !kept.isEmpty());
        QCOMPARE(attributesOf(after.parts().value(kThreadsPart), QStringLiteral("threadedComment"), QStringLiteral("ref")),
                 threads);
        QCOMPARE(after.parts().value(kPersonsPart), before.parts().value(kPersonsPart));
    }
    // The drawing keeps the shapes of the notes that stay, and the other objects.
    QStringList objects;
    for (const QString& note : kept)
        objects.append(QStringLiteral("Note ") + note);
    objects += others;
    QCOMPARE(after.parts().contains(kNotesDrawingPart), !objects.isEmpty());
    QCOMPARE(drawingObjects(after.parts().value(kNotesDrawingPart)), objects);
    if (!objects.isEmpty()) // every other byte as it was
        QCOMPARE(after.parts().value(kNotesDrawingPart), withNotesOn(before.parts().value(kNotesDrawingPart), kept));
    QCOMPARE(after.topElements(sheetPart).contains(QStringLiteral("legacyDrawing")), !objects.isEmpty());
    QStringList links;
    for (const auto& r : after.relationshipsOf(sheetPart))
        links.append(r.type);
    links.sort();
    QStringList expectedLinks;
    if (!kept.isEmpty())
        expectedLinks << QStringLiteral("comments")
                      << (threaded ? QStringList{QStringLiteral("threadedComment")} : QStringList());
    if (!objects.isEmpty())
        expectedLinks << QStringLiteral("vmlDrawing");
    expectedLinks.sort();
    QCOMPARE(links, expectedLinks);
    // The validation on the notes' cells keeps the cells whose notes stay.
    QStringList entries;
    if (!kept.isEmpty())
        entries << QStringLiteral("dataValidations 1") << QStringLiteral("dataValidation ") + kept.join(u' ');
    QCOMPARE(entriesOnCells(after.parts().value(sheetPart)), entries);
}

void TestXlsx::notesThatCannotBeToldApart_data()
{
    // Where some notes go and others stay, their shapes are cut out of the drawing by the cells
    // they name, every other byte kept as it came, whatever the markup around them; a drawing whose
    // notes' shapes cannot be told refuses the workbook, which is left as it was. A drawing that
    // goes whole, or keeps all its notes, is not read. B2 lies on the old cells, F3 beside them.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QByteArray>("vml");
    QTest::addColumn<QByteArray>("headerDrawing"); // the pictures of the header, in a drawing of their own
    QTest::addColumn<QString>("refused");          // in the reason; empty: written
    const QStringList both{QStringLiteral("B2"), QStringLiteral("F3")};
    const QByteArray drawing = notesDrawing(both);
    const QString unreadable = QStringLiteral("的批注图形“xl/drawings/vmlDrawing9.vml”无法读出");
    // A note's text kept in the drawing as older writers keep it: a line break that is not XML.
    const QByteArray notXml = QByteArray(drawing).replace("<div style='text-align:left'></div>",
                                                          "<div style='text-align:left'>甲<br>乙<b>粗</div>");
    QTest::newRow("a drawing that is not XML") << both << notXml << QByteArray() << QString();
    QTest::newRow("a drawing that is not XML, going whole")
        << QStringList{QStringLiteral("B2")} << notXml << QByteArray() << QString();
    QTest::newRow("a drawing that is not XML, kept whole")
        << QStringList{QStringLiteral("F3")} << notXml << QByteArray() << QString();
    QByteArray marked = QByteArray(drawing)
                            .replace("<xml ", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml ")
                            .replace("</xml>", "<!-- <v:shape><x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row> --></xml>")
                            .replace("<x:Row>1</x:Row>", "<x:Row><![CDATA[1]]></x:Row>");
    marked.insert(marked.lastIndexOf("o:insetmode"), "alt='</v:shape>' ");
    QTest::newRow("markup in a comment, a declaration, a quoted value and a number in CDATA")
        << both << marked << QByteArray() << QString();
    // The drawing is read a piece of 64 KB at a time: markup longer than a piece is read as what it is.
    QTest::newRow("a comment longer than a piece, holding a note's data")
        << both
        << QByteArray(drawing).replace(
               "</o:shapelayout>",
               "</o:shapelayout><!-- " + QByteArray("<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row> ").repeated(4000)
                   + "-->")
        << QByteArray() << QString();
    QTest::newRow("shapes longer than a piece")
        << both
        << QByteArray(drawing).replace("o:insetmode=\"auto\">",
                                       "o:insetmode=\"auto\" alt='" + QByteArray("<br> > ").repeated(20000) + "'>")
        << QByteArray() << QString();
    QTest::newRow("a note's shape naming no row") << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "")
                                                  << QByteArray() << unreadable;
    QTest::newRow("a note's shape naming a row twice")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "<x:Row>1</x:Row><x:Row>1</x:Row>") << QByteArray()
        << unreadable;
    QTest::newRow("a note's shape naming no number")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "<x:Row>B</x:Row>") << QByteArray() << unreadable;
    QTest::newRow("a note's shape naming a row past the last")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "<x:Row>1048576</x:Row>") << QByteArray()
        << unreadable;
    QTest::newRow("a note's shape in a group")
        << both << QByteArray(drawing).replace("<v:shape ", "<v:group><v:shape ").replace("</v:shape>", "</v:shape></v:group>")
        << QByteArray() << unreadable;
    QTest::newRow("a note's shape within another shape")
        << both << QByteArray(drawing).replace("<v:shape ", "<v:shape><v:shape ").replace("</v:shape>", "</v:shape></v:shape>")
        << QByteArray() << unreadable;
    QTest::newRow("a shape holding the data of two notes")
        << both << QByteArray(drawing).replace("</x:ClientData>\n </v:shape><v:shape", "</x:ClientData>\n <v:shape")
        << QByteArray() << unreadable;
    QTest::newRow("a note's shape not closed")
        << both << QByteArray(drawing).replace("</v:shape></xml>", "</xml>") << QByteArray() << unreadable;
    QTest::newRow("a drawing in UTF-16")
        << both << QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(drawing).utf16()), drawing.size() * 2)
        << QByteArray() << unreadable;
    QTest::newRow("a note on no cell") << QStringList{QStringLiteral("B2"), QStringLiteral("F")} << drawing
                                       << QByteArray() << QStringLiteral("“xl/comments9.xml”的格式不正确");
    QTest::newRow("pictures of the header in a drawing that is not XML")
        << both << drawing
        << QByteArray("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape id=\"LH\"><v:imagedata o:title=\"标志\"><br></v:shape></xml>")
        << QString();
}

void TestXlsx::notesThatCannotBeToldApart()
{
    QFETCH(QStringList, notes);
    QFETCH(QByteArray, vml);
    QFETCH(QByteArray, headerDrawing);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithNotes(path, notes, vml, false, {}, headerDrawing));
    if (!refused.isEmpty()) {
        ExpectCleanFailure(path, QStringLiteral("Sheet1"), refused);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const bool beside = notes.contains(QStringLiteral("F3"));
    QCOMPARE(after.parts().contains(kNotesDrawingPart), beside);
    if (beside)
        QCOMPARE(after.parts().value(kNotesDrawingPart),
                 notes.contains(QStringLiteral("B2")) ? withNotesOn(vml, {QStringLiteral("F3")}) : vml);
    QCOMPARE(after.parts().value(kHeaderDrawingPart), headerDrawing);
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());
}

void TestXlsx::notesOfOtherWriters_data()
{
    // The notes as XlsxWriter writes them (its form button's label two lines), and as LibreOffice
    // saves them again, the drawing's shapes under its own names and every part typed one by one.
    // B2 lies on the old cells, F3 beside them: B2's note and its shape go, every other byte of
    // the drawing stays; with the last note the drawing goes, and the sheet's relationships with
    // their type.
    QTest::addColumn<bool>("resaved"); // by LibreOffice
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("button");
    const QStringList both{QStringLiteral("B2"), QStringLiteral("F3")};
    QTest::newRow("XlsxWriter's notes beside a button") << false << both << true;
    QTest::newRow("XlsxWriter's only note on the list, a button beside it")
        << false << QStringList{QStringLiteral("B2")} << true;
    QTest::newRow("saved again by LibreOffice") << true << both << true;
    QTest::newRow("saved again by LibreOffice, its only note on the list")
        << true << QStringList{QStringLiteral("B2")} << false;
}

void TestXlsx::notesOfOtherWriters()
{
    QFETCH(bool, resaved);
    QFETCH(QStringList, notes);
    QFETCH(bool, button);
    const QString python = workingProgram({QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")},
                                          {QStringLiteral("-c"), QStringLiteral("import xlsxwriter")});
    if (python.isEmpty())
        QSKIP("Python with XlsxWriter is not installed");
    const QString office = resaved ? workingProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                                    {QStringLiteral("--version")})
                                   : QString();
    if (resaved && office.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QProcess script;
    script.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import sys, xlsxwriter\n"
                                         "book = xlsxwriter.Workbook(sys.argv[1])\n"
                                         "sheet = book.add_worksheet('Sheet1')\n"
                                         "for row in range(8):\n"
                                         "    sheet.write_row(row, 0, ['旧'] * 4)\n"
                                         "for cell in sys.argv[2].split():\n"
                                         "    sheet.write_comment(cell, '批注' + cell)\n"
                                         "if sys.argv[3] == '1':\n"
                                         "    sheet.insert_button('H2', {'caption': '第一行\\n第二行', 'macro': 'say'})\n"
                                         "book.add_worksheet('Sheet2').write('A1', 'x')\n"
                                         "book.close()\n"),
                          path, notes.join(u' '), button ? QStringLiteral("1") : QStringLiteral("0")});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
    if (resaved) {
        QProcess convert;
        convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                               QStringLiteral("--outdir"), dir.filePath(QStringLiteral("resaved")), path});
        QVERIFY(convert.waitForFinished(180000));
        path = dir.filePath(QStringLiteral("resaved/book.xlsx"));
        QVERIFY2(QFileInfo::exists(path), convert.readAllStandardError().constData());
    }
    WorkbookReader before;
    QVERIFY(before.open(path));
    const QString sheetPart = before.sheetPart(QStringLiteral("Sheet1"));
    QString notesPart;
    QString drawingPart;
    for (const auto& r : before.relationshipsOf(sheetPart)) {
        if (r.type == u"comments")
            notesPart = r.target;
        else if (r.type == u"vmlDrawing")
            drawingPart = r.target;
    }
    QVERIFY(!notesPart.isEmpty() && !drawingPart.isEmpty());
    const QByteArray drawing = before.parts().value(drawingPart);
    QCOMPARE(drawingObjects(drawing).filter(QStringLiteral("Note ")).size(), notes.size());

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QStringList kept = notes;
    kept.removeAll(QStringLiteral("B2"));
    QCOMPARE(attributesOf(after.parts().value(notesPart), QStringLiteral("comment"), QStringLiteral("ref")), kept);
    QCOMPARE(after.parts().contains(notesPart), !kept.isEmpty());
    QCOMPARE(after.parts().contains(drawingPart), !kept.isEmpty() || button);
    if (after.parts().contains(drawingPart))
        QCOMPARE(after.parts().value(drawingPart), withNotesOn(drawing, kept));
    QCOMPARE(after.topElements(sheetPart).contains(QStringLiteral("legacyDrawing")), !kept.isEmpty() || button);
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    QCOMPARE(after.unlinkedParts(), before.unlinkedParts());
    QCOMPARE(after.danglingRelationships(), QStringList());
    QCOMPARE(typedButMissing(after), QStringList());
}

void TestXlsx::protectionIsNotWrittenThrough_data()
{
    // Excel fails the export on a sheet protected against changes, and on adding or showing a
    // sheet while the workbook's structure is locked; a protection switched off stops nothing.
    // Sheet1 is shown, 数据 hidden, 新表 not there yet.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("sheetProtection");    // in the target's part
    QTest::addColumn<QByteArray>("workbookProtection"); // in the workbook's part
    QTest::addColumn<QString>("refused");               // in the reason; empty: written
    const QString sheetLocked = QStringLiteral(
        "中的工作表“Sheet1”受保护，不能清除和写入；请在 Excel 中撤消工作表保护后再输出。");
    const QString hiddenLocked = QStringLiteral(
        "的结构受保护，不能显示隐藏的工作表“数据”；请在 Excel 中撤消工作簿保护后再输出。");
    const QString addLocked = QStringLiteral("的结构受保护，不能添加工作表“新表”；请在 Excel 中撤消工作簿保护后再输出。");
    const QString list = QStringLiteral("Sheet1");
    const QString hidden = QStringLiteral("数据");
    const QString added = QStringLiteral("新表");
    const QByteArray none;
    QTest::newRow("sheet protected") << list << QByteArray("<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"/>")
                                     << none << sheetLocked;
    QTest::newRow("sheet protected, true")
        << list << QByteArray("<sheetProtection sheet=\"true\"/>") << none << sheetLocked;
    QTest::newRow("sheet protected, with blanks")
        << list << QByteArray("<sheetProtection sheet=\" true\n\"/>") << none << sheetLocked;
    QTest::newRow("sheet protected, with a password")
        << list
        << QByteArray("<sheetProtection algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" saltValue=\"c2FsdA==\" spinCount=\"100000\" sheet=\"1\" formatCells=\"0\"/>")
        << none << sheetLocked;
    QTest::newRow("sheet protection off")
        << list << QByteArray("<sheetProtection sheet=\"0\" objects=\"1\"/>") << none << QString();
    QTest::newRow("sheet protection off, false")
        << list << QByteArray("<sheetProtection sheet=\"false\"/>") << none << QString();
    QTest::newRow("sheet protection without the sheet")
        << list << QByteArray("<sheetProtection password=\"CC3D\" objects=\"1\" scenarios=\"1\"/>") << none << QString();
    QTest::newRow("sheet protection neither on nor off") << list << QByteArray("<sheetProtection sheet=\"yes\"/>") << none
                                                         << QStringLiteral("“xl/worksheets/sheet1.xml”的格式不正确");
    QTest::newRow("structure locked, list shown")
        << list << none << QByteArray("<workbookProtection lockStructure=\"1\"/>") << QString();
    QTest::newRow("structure locked, list hidden")
        << hidden << none << QByteArray("<workbookProtection lockStructure=\"1\"/>") << hiddenLocked;
    QTest::newRow("structure locked, list hidden, true")
        << hidden << none << QByteArray("<workbookProtection lockStructure=\"true\"/>") << hiddenLocked;
    QTest::newRow("structure locked, list not there")
        << added << none << QByteArray("<workbookProtection workbookPassword=\"CC3D\" lockStructure=\"1\"/>")
        << addLocked;
    QTest::newRow("structure locked, list not there, true")
        << added << none << QByteArray("<workbookProtection lockStructure=\"true\" lockWindows=\"1\"/>") << addLocked;
    QTest::newRow("structure locked, hidden list protected")
        << hidden << QByteArray("<sheetProtection sheet=\"1\"/>")
        << QByteArray("<workbookProtection lockStructure=\"1\"/>") << hiddenLocked;
    QTest::newRow("structure unlocked, hidden list protected")
        << hidden << QByteArray("<sheetProtection sheet=\"1\"/>")
        << QByteArray("<workbookProtection lockStructure=\"0\"/>") << QStringLiteral("中的工作表“数据”受保护");
    QTest::newRow("structure unlocked, list hidden")
        << hidden << none << QByteArray("<workbookProtection lockStructure=\"0\"/>") << QString();
    QTest::newRow("structure unlocked, list not there, false")
        << added << none << QByteArray("<workbookProtection lockStructure=\"false\"/>") << QString();
    QTest::newRow("windows locked only, list not there")
        << added << none << QByteArray("<workbookProtection lockWindows=\"1\"/>") << QString();
    QTest::newRow("structure neither locked nor unlocked, list not there")
        << added << none << QByteArray("<workbookProtection lockStructure=\"2\"/>")
        << QStringLiteral("“xl/workbook.xml”的格式不正确");
}

void TestXlsx::protectionIsNotWrittenThrough()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, sheetProtection);
    QFETCH(QByteArray, workbookProtection);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    QMap<QString, QByteArray> parts;
    {
        WorkbookReader book;
        QVERIFY(book.open(path));
        const QString workbookPart = QStringLiteral("xl/workbook.xml");
        parts.insert(
            workbookPart,
            QByteArray(book.parts().value(workbookPart)).replace("<bookViews>", workbookProtection + "<bookViews>"));
        if (const QString sheetPart = book.sheetPart(target); !sheetPart.isEmpty())
            parts.insert(
                sheetPart,
                QByteArray(book.parts().value(sheetPart)).replace("</sheetData>", "</sheetData>" + sheetProtection));
    }
    QVERIFY(putParts(path, parts));
    if (!refused.isEmpty()) {
        ExpectCleanFailure(path, target, refused);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(target, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    checkExportLayout(after, target, QStringLiteral("标题"));
    QCOMPARE(after.sheetStates().value(target), QString()); // shown
    // The protections stay as they were.
    const QByteArray workbook = after.parts().value(QStringLiteral("xl/workbook.xml"));
    QCOMPARE(canonicalElement(workbook, QStringLiteral("workbookProtection")),
             canonicalElement(parts.value(QStringLiteral("xl/workbook.xml")), QStringLiteral("workbookProtection")));
    if (!sheetProtection.isEmpty()) {
        const QString sheetPart = after.sheetPart(target);
        QCOMPARE(canonicalElement(after.parts().value(sheetPart), QStringLiteral("sheetProtection")),
                 canonicalElement(parts.value(sheetPart), QStringLiteral("sheetProtection")));
    }
}

// --- Tables on the list ----------------------------------------------------------------------

namespace {

// A table's part: `children` are its autoFilter, sortState and tableColumns, as a case gives them.
QByteArray tablePart(int id, const char* name, const char* ref, const QByteArray& attributes,
                     const QByteArray& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\""
           "http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\""
         + QByteArray::number(id) + "\" name=\"" + name + "\" displayName=\"" + name + "\" ref=\"" + ref + "\""
         + attributes + ">" + children + "</table>";
}

// Columns of a table, named as the export captions them (编号, 名称, 金额), then a, b ...
QByteArray tableColumns(int count, const QByteArray& onEach = {})
{
    static const char* captions[] = {"编号", "名称", "金额", "备注"};
    QByteArray columns = "<tableColumns count=\"" + QByteArray::number(count) + "\">";
    for (int c = 0; c < count; ++c)
        columns += "<tableColumn id=\"" + QByteArray::number(c + 1) + "\" name=\"" + captions[c] + "\"" + onEach + "/>";
    return columns + "</tableColumns>";
}

// The three-sheet workbook whose Sheet1 holds the old list (A1 to D8), then `tail` (a filter of
// its own), and the tables of `tables` (table1.xml, table2.xml ...).
bool workbookWithTables(const QString& path, const QList<QByteArray>& tables, const QByteArray& tail = {})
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
                         "Target=\"../tables/table" + n + ".xml\"/>";
        types += "<Override PartName=\"/xl/tables/table" + n
               + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>";
        more.insert(QStringLiteral("xl/tables/table%1.xml").arg(k + 1), tables[k]);
    }
    more.insert(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), relationships + "</Relationships>");
    return workbookWithSheet(path, kWorksheetHead + kOldCells + tail + parts + "</tableParts></worksheet>", more, types);
}

// A list as the export writes it into Sheet1: titles merged over A to C in rows 1 to 3, captions
// in row 4, and amounts 1, 2, 3 ... down to `lastRow`.
Sheet listTo(int lastRow)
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
QString refsOf(const QByteArray& part)
{
    QStringList refs;
    QXmlStreamReader in(part);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.attributes().hasAttribute(QStringLiteral("ref")))
            refs.append(in.name().toString() + u'=' + in.attributes().value(QStringLiteral("ref")).toString());
    }
    return refs.join(u' ');
}

} // namespace

void TestXlsx::tableNamedAloneIsRead_data()
{
    // The list (with the table 导出表 on it, or one of a Latin name) written again; a formula on
    // 独立 stands alone, and 独立 may hold a table of its own, readable (of that name) or not.
    // Whether its result goes. A table's name is told in any case, as a sheet's is.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QByteArray>("definedName");
    QTest::addColumn<QByteArray>("listTable");
    QTest::addColumn<QString>("ownTable"); // "", its name, "missing"
    QTest::addColumn<bool>("dropped");
    const QByteArray list = "导出表";
    QTest::newRow("the table's data") << QStringLiteral("SUM(导出表)") << QByteArray() << list << QString() << true;
    QTest::newRow("counted, then more") << QStringLiteral("COUNT(导出表)*2") << QByteArray() << list << QString()
                                        << true;
    QTest::newRow("a defined name that is the table")
        << QStringLiteral("SUM(表名)") << QByteArray("<definedName name=\"表名\">导出表</definedName>") << list
        << QString() << true;
    QTest::newRow("a name of nothing") << QStringLiteral("SUM(其他)") << QByteArray() << list << QString() << false;
    QTest::newRow("the sheet's own table") << QStringLiteral("SUM(本表)") << QByteArray() << list
                                           << QStringLiteral("本表") << false;
    QTest::newRow("a table that cannot be read may be it")
        << QStringLiteral("SUM(本表)") << QByteArray() << list << QStringLiteral("missing") << true;
    QTest::newRow("a constant is no table") << QStringLiteral("IF(TRUE,1,2)+_xlfn.LET(_xlpm.x,1,_xlpm.x)")
                                            << QByteArray() << list << QStringLiteral("missing") << false;
    const QByteArray sales = "Sales";
    QTest::newRow("a Latin name as it is") << QStringLiteral("SUM(Sales)") << QByteArray() << sales << QString()
                                           << true;
    QTest::newRow("a Latin name in capitals") << QStringLiteral("SUM(SALES)") << QByteArray() << sales << QString()
                                              << true;
    QTest::newRow("a Latin name in small letters, then more")
        << QStringLiteral("COUNT(sales)*2") << QByteArray() << sales << QString() << true;
    QTest::newRow("a column of a Latin-named table")
        << QStringLiteral("SUM(Sales[金额])") << QByteArray() << sales << QString() << true;
    QTest::newRow("its data in another case") << QStringLiteral("SUM(sALES[[#Data],[金额]])") << QByteArray()
                                              << sales << QString() << true;
    QTest::newRow("the sheet's own Latin-named table in another case")
        << QStringLiteral("SUM(LOCAL)+SUM(local[金额])") << QByteArray() << sales << QStringLiteral("Local") << false;
    QTest::newRow("a defined name in another case that is the table")
        << QStringLiteral("SUM(total)") << QByteArray("<definedName name=\"Total\">SALES</definedName>") << sales
        << QString() << true;
}

void TestXlsx::tableNamedAloneIsRead()
{
    QFETCH(QString, formula);
    QFETCH(QByteArray, definedName);
    QFETCH(QByteArray, listTable);
    QFETCH(QString, ownTable);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const QString own = before.sheetPart(QStringLiteral("独立"));
    QMap<QString, QByteArray> parts;
    const QString listTablePart = QStringLiteral("xl/tables/table1.xml");
    parts.insert(listTablePart, QByteArray(before.parts().value(listTablePart)).replace("\"导出表\"", '"' + listTable + '"'));
    QByteArray tail;
    if (!ownTable.isEmpty()) {
        tail = "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
        parts.insert(QStringLiteral("xl/worksheets/_rels/sheet4.xml.rels"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\""
                     "http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
                     "Target=\"../tables/table2.xml\"/></Relationships>");
    }
    if (!ownTable.isEmpty() && ownTable != u"missing") {
        parts.insert(QStringLiteral("xl/tables/table2.xml"),
                     tablePart(2, ownTable.toUtf8().constData(), "E1:E3", {}, tableColumns(1)));
        parts.insert(QStringLiteral("[Content_Types].xml"),
                     QByteArray(before.parts().value(QStringLiteral("[Content_Types].xml")))
                         .replace("</Types>", "<Override PartName=\"/xl/tables/table2.xml\" ContentType=\"application/"
                                              "vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/></Types>"));
    }
    parts.insert(own, kWorksheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><f>" + formula.toUtf8()
                          + "</f><v>7</v></c></row></sheetData>" + tail + "</worksheet>");
    if (!definedName.isEmpty())
        parts.insert(QStringLiteral("xl/workbook.xml"),
                     QByteArray(before.parts().value(QStringLiteral("xl/workbook.xml")))
                         .replace("</definedNames>", definedName + "</definedNames>"));
    QVERIFY(putParts(path, parts));

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const StoredCell cell = storedCells(after.parts().value(own)).value(QStringLiteral("A1"));
    QCOMPARE(cell.formula, u'|' + formula);
    QCOMPARE(cell.result.isNull(), dropped);
}

void TestXlsx::tablesFollowTheList_data()
{
    // Tables on Sheet1, into which the list is written down to `lastRow`: each table's refs
    // (table, filter, sort) after; "" for a table left byte for byte.
    QTest::addColumn<QList<QByteArray>>("tables");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QStringList>("refs");
    const QByteArray filter = "<autoFilter ref=\"A4:C8\"/>";
    QTest::newRow("longer") << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {}, filter + tableColumns(3))} << 33
                            << QStringList{QStringLiteral("table=A4:C33 autoFilter=A4:C33")};
    QTest::newRow("shorter") << QList<QByteArray>{tablePart(1, "导出表", "A4:C40", {},
                                                            "<autoFilter ref=\"A4:C40\"/>" + tableColumns(3))}
                             << 6 << QStringList{QStringLiteral("table=A4:C6 autoFilter=A4:C6")};
    QTest::newRow("only the captions written")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {}, filter + tableColumns(3))} << 4
        << QStringList{QStringLiteral("table=A4:C5 autoFilter=A4:C5")};
    QTest::newRow("its sort with it")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {},
                                       "<autoFilter ref=\"A4:C8\"><sortState ref=\"A5:C8\"><sortCondition "
                                       "ref=\"C5:C8\" descending=\"1\"/></sortState></autoFilter>"
                                           + tableColumns(3))}
        << 33
        << QStringList{QStringLiteral("table=A4:C33 autoFilter=A4:C33 sortState=A5:C33 sortCondition=C5:C33")};
    QTest::newRow("its sort without a filter, the list one row into it")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {},
                                       "<sortState ref=\"A5:C8\"><sortCondition ref=\"C5:C8\"/></sortState>"
                                           + tableColumns(3))}
        << 5 << QStringList{QStringLiteral("table=A4:C5 sortState=A5:C5 sortCondition=C5")};
    QTest::newRow("its sort over part of its data")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {},
                                       "<autoFilter ref=\"A4:C8\"><sortState ref=\"B6:C7\"><sortCondition "
                                       "ref=\"B6:B7\"/></sortState></autoFilter>"
                                           + tableColumns(3))}
        << 33 << QStringList{QStringLiteral("table=A4:C33 autoFilter=A4:C33 sortState=B5:C33 sortCondition=B5:B33")};
    QTest::newRow("a totals row below it")
        << QList<QByteArray>{tablePart(
               1, "导出表", "A4:C9", " totalsRowCount=\"1\"",
               filter
                   + "<tableColumns count=\"3\"><tableColumn id=\"1\" name=\"编号\" totalsRowLabel=\"合计\"/>"
                     "<tableColumn id=\"2\" name=\"名称\" totalsRowFunction=\"custom\"><totalsRowFormula>"
                     "COUNTA([名称])</totalsRowFormula></tableColumn><tableColumn id=\"3\" name=\"金额\" "
                     "totalsRowFunction=\"sum\"/></tableColumns>")}
        << 33 << QStringList{QStringLiteral("table=A4:C34 autoFilter=A4:C33")};
    QTest::newRow("two side by side")
        << QList<QByteArray>{tablePart(1, "左表", "A4:B8", {}, "<autoFilter ref=\"A4:B8\"/>" + tableColumns(2)),
                             tablePart(2, "右表", "C4:C8", {},
                                       "<autoFilter ref=\"C4:C8\"/><tableColumns count=\"1\"><tableColumn id=\"1\" "
                                       "name=\"金额\"/></tableColumns>")}
        << 20 << QStringList{QStringLiteral("table=A4:B20 autoFilter=A4:B20"), QStringLiteral("table=C4:C20 autoFilter=C4:C20")};
    QTest::newRow("its header row not written") // its header cells cleared, named as Excel names them
        << QList<QByteArray>{tablePart(1, "旁表", "F4:G8", {},
                                       "<autoFilter ref=\"F4:G8\"/><tableColumns count=\"2\"><tableColumn id=\"1\" "
                                       "name=\"列1\"/><tableColumn id=\"2\" name=\"列2\"/></tableColumns>")}
        << 33 << QStringList{QString()};
    QTest::newRow("no header row") << QList<QByteArray>{tablePart(1, "无头表", "A5:C8", " headerRowCount=\"0\"",
                                                                  tableColumns(3))}
                                   << 33 << QStringList{QString()};
    QTest::newRow("where it was already") << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {}, filter + tableColumns(3))}
                                          << 8 << QStringList{QString()};
}

void TestXlsx::tablesFollowTheList()
{
    QFETCH(QList<QByteArray>, tables);
    QFETCH(int, lastRow);
    QFETCH(QStringList, refs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithTables(path, tables));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const WriteResult result = writeSheet(path, listTo(lastRow));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    QCOMPARE(after.unlinkedParts(), before.unlinkedParts());
    QCOMPARE(after.danglingRelationships(), QStringList());
    for (qsizetype k = 0; k < tables.size(); ++k) {
        const QByteArray table = after.parts().value(QStringLiteral("xl/tables/table%1.xml").arg(k + 1));
        if (refs[k].isEmpty()) {
            QCOMPARE(table, tables[k]);
            continue;
        }
        QCOMPARE(refsOf(table), refs[k]);
        // The rest of the part as it was: its name, its columns (but for the totals row's
        // functions and labels, whose cells the export cleared), their order.
        QCOMPARE(attributeOf(table, QStringLiteral("table"), QStringLiteral("displayName")),
                 attributeOf(tables[k], QStringLiteral("table"), QStringLiteral("displayName")));
        QCOMPARE(attributesOf(table, QStringLiteral("tableColumn"), QStringLiteral("name")),
                 attributesOf(tables[k], QStringLiteral("tableColumn"), QStringLiteral("name")));
        QCOMPARE(attributeOf(table, QStringLiteral("table"), QStringLiteral("totalsRowCount")),
                 attributeOf(tables[k], QStringLiteral("table"), QStringLiteral("totalsRowCount")));
        for (const char* totals : {"totalsRowFunction", "totalsRowLabel", "totalsRowFormula"})
            QVERIFY2(!table.contains(totals), totals);
    }
}

void TestXlsx::tablesInTheWayAreRefused_data()
{
    // The export's list (titles merged over A to D in rows 1 to 3, rows 4 to 6) written into a
    // Sheet1 with these tables (and that filter of its own); refused, naming `mentions`.
    QTest::addColumn<QList<QByteArray>>("tables");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("merged"); // a block the export merges too, if any
    QTest::addColumn<int>("lastRow");         // a cell the export writes there, 0 for none
    QTest::addColumn<QString>("mentions");
    QTest::newRow("a table over the title rows")
        << QList<QByteArray>{tablePart(1, "标题表", "A1:D10", {}, tableColumns(4))} << QByteArray() << QString() << 0
        << QStringLiteral("要合并的单元格 A1:D1 与表“标题表”（A1:D10）重叠");
    QTest::newRow("a table under the first title row")
        << QList<QByteArray>{tablePart(1, "副标题表", "C2:D3", {}, tableColumns(2))} << QByteArray() << QString() << 0
        << QStringLiteral("要合并的单元格 A2:D2 与表“副标题表”（C2:D3）重叠");
    QTest::newRow("a table without a header on the date row")
        << QList<QByteArray>{tablePart(1, "无头表", "D3:D3", " headerRowCount=\"0\"", tableColumns(1))} << QByteArray()
        << QString() << 0 << QStringLiteral("要合并的单元格 A3:D3 与表“无头表”（D3）重叠");
    QTest::newRow("a caption merged inside a table")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D8", {}, tableColumns(4))} << QByteArray() << QStringLiteral("A4:B4") << 0
        << QStringLiteral("要合并的单元格 A4:B4 与表“导出表”（A4:D8）重叠");
    // A merge that reaches one column into a table, on either side.
    QTest::newRow("a caption merged over a table's left edge")
        << QList<QByteArray>{tablePart(1, "边表", "B5:D9", {}, tableColumns(3))} << QByteArray()
        << QStringLiteral("A4:B5") << 0 << QStringLiteral("要合并的单元格 A4:B5 与表“边表”（B5:D9）重叠");
    QTest::newRow("a caption merged over a table's right edge")
        << QList<QByteArray>{tablePart(1, "边表", "B5:D9", {}, tableColumns(3))} << QByteArray()
        << QStringLiteral("D4:E5") << 0 << QStringLiteral("要合并的单元格 D4:E5 与表“边表”（B5:D9）重叠");
    QTest::newRow("grown into another table")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D5", {}, tableColumns(4)),
                             tablePart(2, "备用表", "D6:E9", " headerRowCount=\"0\"", tableColumns(2))}
        << QByteArray() << QString() << 0 << QStringLiteral("表“导出表”随列表伸缩到 A4:D6 后会与表“备用表”（D6:E9）重叠");
    QTest::newRow("grown into another table that grows too")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D5", {}, tableColumns(4)),
                             tablePart(2, "备用表", "A6:B9", {}, tableColumns(2))}
        << QByteArray() << QString() << 0 << QStringLiteral("表“导出表”随列表伸缩到 A4:D6 后会与表“备用表”（A6:B9）重叠");
    QTest::newRow("grown into the sheet's filter")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D5", {}, tableColumns(4))}
        << QByteArray("<autoFilter ref=\"C6:C9\"/>") << QString() << 0
        << QStringLiteral("表“导出表”随列表伸缩后会与工作表的筛选区域 C6:C9 重叠");
    QTest::newRow("a totals row past the last row")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D6", " totalsRowCount=\"1\"", tableColumns(4))} << QByteArray()
        << QString() << kMaxRows << QStringLiteral("表“导出表”随列表伸长后会超出工作表的最后一行");
    QTest::newRow("more totals rows than a sheet has")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D6", " totalsRowCount=\"2147483647\"", tableColumns(4))}
        << QByteArray() << QString() << 0 << QStringLiteral("表“导出表”随列表伸长后会超出工作表的最后一行");
}

void TestXlsx::tablesInTheWayAreRefused()
{
    QFETCH(QList<QByteArray>, tables);
    QFETCH(QByteArray, tail);
    QFETCH(QString, merged);
    QFETCH(int, lastRow);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithTables(path, tables, tail));
    // The other table of the case is beside the list, and the sheet's filter is its own: the
    // file was one Excel opens.
    Sheet sheet = exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题"));
    if (!merged.isEmpty()) {
        const auto [firstRow, firstColumn] = cellNumbers(merged.section(u':', 0, 0));
        const auto [lastRow, lastColumn] = cellNumbers(merged.section(u':', 1, 1));
        sheet.merge({firstRow, firstColumn, lastRow, lastColumn});
    }
    if (lastRow > 0)
        sheet.setText(lastRow, 1, QStringLiteral("末行"));
    const QByteArray original = fileBytes(path);
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("book.xlsx”的工作表“Sheet1”中，")), qPrintable(result.error));
    QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(leftovers(dir.path(), QStringLiteral("book.xlsx")), QStringList());
}

// --- What a small file may cost ---------------------------------------------------------------

namespace {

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
DeflatedPart deflatePart(const CraftedPart& part)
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

void putFields(QByteArray& to, std::initializer_list<std::pair<quint64, int>> fields)
{
    for (const auto& [value, bytes] : fields)
        putLittleEndian(to, value, bytes);
}

// A zip of the parts, written byte by byte; each part unpacks to less than 4 GB.
QByteArray craftedZip(const std::vector<CraftedPart>& parts)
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

const QByteArray kSheetStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetEnd = "</sheetData></worksheet>";

// A workbook of the list "列表", ten rows of numbers unless `list` is given, and the sheet
// "其他" of `other`, with the defined names `names`.
QByteArray craftedWorkbook(CraftedPart list, CraftedPart other, const QByteArray& names)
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
QByteArray unpackedPart(const QString& path, const QString& part, qint64 most)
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

} // namespace

void TestXlsx::smallFilesCostLittle_data()
{
    // Files of a few MB at most, each costing the export minutes before, as a user waits for
    // it: written, or refused untouched, within seconds of processor time. The list "列表" is
    // written again; "其他" reads it.
    QTest::addColumn<bool>("listCrafted"); // the crafted part is the list's; else the other sheet's
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QString>("refusal"); // a piece of the description; empty: the sheet is written
    QTest::addColumn<int>("resultsLeft"); // on the other sheet, once it is written
    QTest::addColumn<double>("mostMs");   // of processor time

    // Once a sheet's formulas had read 4,096 names, what they read was sorted for every formula.
    QByteArray names = "<definedNames>";
    QByteArray readingNames = "<row r=\"1\">";
    for (int k = 0; k < 5000; ++k) {
        names += "<definedName name=\"名" + QByteArray::number(k) + "\">列表!$A$1</definedName>";
        readingNames += "<c><f>名" + QByteArray::number(k) + "+1</f><v>1</v></c>";
    }
    names += "</definedNames>";
    QTest::newRow("5,000 names read first, then 200,000 formulas")
        << false << kSheetStart + readingNames + "</row>" << QByteArray("<row><c><f>B1+1</f><v>1</v></c></row>")
        << qint64(200000) << kSheetEnd << names << "" << 0 << 3000.0;
    // Each cell was asked of every array formula's area that had not ended.
    const QByteArray array = "<c><f t=\"array\" ref=\"A1:A1048576\">列表!A1</f><v>1</v></c>";
    QTest::newRow("200,000 array formulas in one row, down to the last row")
        << false << kSheetStart + "<row r=\"1\">" << array << qint64(200000) << "</row>" + kSheetEnd << QByteArray()
        << "" << 0 << 3000.0;
    // A row listed before the row before it is asked of every area, each cell where it lies.
    QTest::newRow("rows out of order beside an array formula")
        << false
        << kSheetStart
               + "<row r=\"5\"><c r=\"A5\"><f t=\"array\" ref=\"A5:A9\">列表!A1</f><v>1</v></c></row>"
                 "<row r=\"7\"><c r=\"A7\"><v>1</v></c></row><row r=\"6\"><c r=\"A6\"><v>1</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"
               + kSheetEnd
        << QByteArray() << qint64(0) << QByteArray() << QByteArray() << "" << 1 << 3000.0;
    // The areas are known before any cell is asked about: a row listed before theirs is asked
    // as the rows are read down.
    QTest::newRow("a row listed before 100,000 array formulas' row")
        << false << kSheetStart + "<row r=\"5\">" + array.repeated(100000) + "</row><row r=\"1\">" << QByteArray("<c/>")
        << qint64(100000) << "</row>" + kSheetEnd << QByteArray() << "" << 0 << 3000.0;
    // The same areas asked one by one of each cell of a row listed after a cell below it.
    QTest::newRow("a row listed after 100,000 array formulas' row")
        << false << kSheetStart + "<row r=\"5\">" + array.repeated(100000) + "<c><v>1</v></c></row><row r=\"1\">"
        << QByteArray("<c/>") << qint64(100000) << "</row>" + kSheetEnd << QByteArray() << "的行未按先后排列" << 0
        << 3000.0;
    // As many formulas as a part may unpack to below its grace, however it packs, each reading
    // the list and losing its result: read for formulas, then again as the results go.
    QTest::newRow("16 MB of formulas reading the list")
        << false << kSheetStart + "<row r=\"1\">" << QByteArray("<c><f>列表!A1</f><v>1</v></c>")
        << qint64((16 << 20) - 4096) / 31 << "</row>" + kSheetEnd << QByteArray() << "" << 0 << 1000.0;
    // Cells were passed over however far they reached.
    QTest::newRow("the list of 2.5 GB of empty cells")
        << true << kSheetStart + "<row r=\"1\">" << QByteArray("<c/>") << qint64(640000000) << "</row>" + kSheetEnd
        << QByteArray() << "解压后超过压缩时的 100 倍" << 0 << 3000.0;
    // A cell is held to its bound only on the second reading of a sheet whose results are
    // dropped; the first looked for formulas through all of it.
    QTest::newRow("a text of 2 GB of one letter beside a formula reading the list")
        << false << kSheetStart + "<row r=\"1\"><c r=\"A1\"><f>列表!A1</f><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
        << QByteArray("f") << qint64(2000000000) << "</t></is></c></row>" + kSheetEnd << QByteArray()
        << "解压后超过压缩时的 100 倍" << 0 << 3000.0;
    // Each attribute of a tag was looked for among the others, pair by pair.
    QByteArray manyAttributes = "<row><c";
    for (int k = 0; k < 4000; ++k)
        manyAttributes += " a" + QByteArray::number(k * 7919 % 100003) + "=\"1\"";
    manyAttributes += "/></row>";
    QTest::newRow("the list with tags of 4,000 attributes, 2 MB of them")
        << true << kSheetStart << manyAttributes << qint64((2 << 20) / manyAttributes.size()) << kSheetEnd
        << QByteArray() << "" << 1 << 400.0;
    // What the list holds besides its cells is read and written through XML classes, slowly.
    QTest::newRow("the list with 30 MB of small links beside its cells")
        << true << kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><hyperlinks>"
        << QByteArray("<hyperlink ref=\"Z9\" location=\"A1\"/>") << qint64(30000000 / 36)
        << QByteArray("</hyperlinks></worksheet>") << QByteArray() << "解压后超过压缩时的 100 倍" << 0 << 3000.0;
    // As much of them as the list may hold, each to another cell, packing as such links do (some
    // 16 times): what is held besides the cells once counted eight times over, and a file of
    // 2 MB was refused as damaged.
    QByteArray links = kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><hyperlinks>";
    for (int k = 2; links.size() < 31 << 20; ++k)
        links += "<hyperlink ref=\"Z" + QByteArray::number(k) + "\" location=\"A1\"/>";
    QTest::newRow("the list with 31 MB of links to other cells beside its cells")
        << true << links << QByteArray() << qint64(0) << QByteArray("</hyperlinks></worksheet>") << QByteArray() << ""
        << 1 << 3000.0;
}

void TestXlsx::smallFilesCostLittle()
{
    QFETCH(bool, listCrafted);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(qint64, count);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, names);
    QFETCH(QString, refusal);
    QFETCH(int, resultsLeft);
    QFETCH(double, mostMs);
    const CraftedPart crafted{{}, head, unit, count, tail};
    const CraftedPart plain{{}, kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + kSheetEnd, {}, 0, {}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(writeBytes(path, listCrafted ? craftedWorkbook(crafted, plain, names) : craftedWorkbook({}, crafted, names)));
    QVERIFY(QFileInfo(path).size() < 3 << 20);
    const QByteArray original = fileBytes(path);

    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f ms of processor time", taken);
    QVERIFY2(taken < mostMs * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    if (!refusal.isEmpty()) {
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    // Every formula on the other sheet reads the list: none keeps a result, nor does a cell of
    // an array formula's area.
    const QByteArray other = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 64 << 20);
    QCOMPARE(other.count("<f"), head.count("<f") + count * unit.count("<f"));
    QCOMPARE(other.count("<v>"), resultsLeft);
}

namespace {

// A workbook of the list "列表" and `others` sheets "其他1", "其他2", … each of which holds
// `other`.
QByteArray manySheetsWorkbook(int others, const CraftedPart& other)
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
    for (int k = 0; k <= others; ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + worksheet + "\"/>";
        sheets += "<sheet name=\"" + (k == 0 ? QByteArray("列表") : "其他" + QByteArray::number(k)) + "\" sheetId=\""
                + n + "\" r:id=\"rId" + n + "\"/>";
        links += "<Relationship Id=\"rId" + n + "\" Type=\"" + relationships + "/worksheet\" Target=\"worksheets/sheet"
               + n + ".xml\"/>";
        CraftedPart part =
            k == 0 ? CraftedPart{{}, kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + kSheetEnd, {}, 0, {}}
                   : other;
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

} // namespace

void TestXlsx::bombsAreRefusedQuickly_data()
{
    // Parts that pack as no writer's do, a thousand times over: refused as damaged, naming the
    // sheet, the file untouched, within seconds of processor time at most. Each below
    // the grace a part has, they are bounded all together.
    QTest::addColumn<int>("others");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("refusal");
    const QByteArray formula = "<row r=\"1\"><c r=\"A1\"><f>列表!A1</f><v>1</v></c></row><row r=\"2\">";
    QTest::newRow("a sheet of 2 GB of empty cells beside a formula reading the list")
        << 1 << QByteArray("<c/>") << qint64(500000000)
        << "中的工作表“其他1”（“xl/worksheets/sheet2.xml”）解压后超过压缩时的 100 倍，工作簿似乎已损坏，不能写入。";
    QTest::newRow("a sheet of 1 GB of formulas reading the list")
        << 1 << QByteArray("<c><f>列表!A1</f><v>1</v></c>") << qint64(40000000)
        << "中的工作表“其他1”（“xl/worksheets/sheet2.xml”）解压后超过压缩时的 100 倍";
    // Each some 15 MB, below the grace, of some 15 to 30 KB of file.
    QTest::newRow("40 sheets of 15 MB of formulas each")
        << 40 << QByteArray("<c><f>列表!A1</f><v>1</v></c>") << qint64(15 << 20) / 31 << "解压后过大（合计超过";
    QTest::newRow("150 sheets of 15 MB of empty cells each")
        << 150 << QByteArray("<c/>") << qint64(15 << 20) / 4 << "解压后过大（合计超过";
}

void TestXlsx::bombsAreRefusedQuickly()
{
    QFETCH(int, others);
    QFETCH(QByteArray, unit);
    QFETCH(qint64, count);
    QFETCH(QString, refusal);
    const QByteArray head = kSheetStart + "<row r=\"1\"><c r=\"A1\"><f>列表!A1</f><v>1</v></c></row><row r=\"2\">";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(writeBytes(path, manySheetsWorkbook(others, {{}, head, unit, count, "</row>" + kSheetEnd})));
    QVERIFY(QFileInfo(path).size() < 3 << 20);
    const QByteArray original = fileBytes(path);
    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f ms of processor time", taken);
    QVERIFY2(taken < 3000 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
}

void TestXlsx::largeRealWorkbookIsTaken()
{
    // A list of 60,000 rows of 20 columns as the export writes it, some 5 MB of file, and
    // 75,000 formulas reading it on another sheet: what a user keeps is never refused for what
    // it unpacks to, though every sheet is read and the formulas' sheet twice.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_worksheet* list = workbook_add_worksheet(wb, "列表");
    char text[32];
    for (lxw_row_t r = 0; r < 60000; ++r) {
        for (lxw_col_t c = 0; c < 20; ++c) {
            if (c % 2) {
                worksheet_write_number(list, r, c, (r * 37 + c) % 100000 + 0.25 * (c % 4), money);
            } else {
                std::snprintf(text, sizeof text, "管理处%u-%u", unsigned(r % 5000), unsigned(c));
                worksheet_write_string(list, r, c, text, nullptr);
            }
        }
    }
    lxw_worksheet* sums = workbook_add_worksheet(wb, "汇总");
    for (lxw_row_t r = 0; r < 75000; ++r)
        worksheet_write_formula_num(sums, r, 0, ("=列表!B" + QByteArray::number(r + 1) + "*2").constData(), money,
                                    (r * 37 + 1) % 100000 * 2.0);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    qInfo("%.1f MB", QFileInfo(path).size() / 1048576.0);
    QVERIFY(QFileInfo(path).size() > 4 << 20);

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray sumsAfter = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 64 << 20);
    QCOMPARE(sumsAfter.count("<f>"), 75000);
    QCOMPARE(sumsAfter.count("<v>"), 0);
}

void TestXlsx::manyNotesCostSeconds()
{
    // 30,000 notes on the list and 30,000 beside it, as libxlsxwriter writes them: 2 MB of file,
    // 37 MB of legacy drawing. The notes on the list go, their shapes with them, within seconds of
    // processor time; the others stay.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* list = workbook_add_worksheet(wb, "列表");
    constexpr int kRows = 30000;
    for (lxw_row_t r = 0; r < kRows; ++r) {
        worksheet_write_string(list, r, 0, "旧", nullptr);
        worksheet_write_comment(list, r, 0, "批注");
        worksheet_write_comment(list, r, 5, "旁注");
    }
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    QVERIFY(unpackedPart(path, QStringLiteral("xl/drawings/vmlDrawing1.vml"), 64 << 20).size() > 32 << 20);

    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f ms of processor time", taken);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY2(taken < 5000 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    const QByteArray notes = unpackedPart(path, QStringLiteral("xl/comments1.xml"), 64 << 20);
    const QByteArray drawing = unpackedPart(path, QStringLiteral("xl/drawings/vmlDrawing1.vml"), 64 << 20);
    QCOMPARE(notes.count("<comment "), kRows);
    QCOMPARE(notes.count("<comment ref=\"F"), kRows);
    QCOMPARE(drawing.count("ObjectType=\"Note\""), kRows);
    QCOMPARE(drawing.count("<x:Column>5</x:Column>"), kRows);
}

namespace {

// A workbook of the list "列表" (a table far beside its cells, a note on a cell and one beside
// them) and the sheet "其他", whose formula reads the list and keeps its result; styles, a
// defined name, a calculation chain, the document's properties and the package's parts, each
// small.
QMap<QString, QByteArray> wideTagsWorkbook()
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray package = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray types = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return {
        {QStringLiteral("[Content_Types].xml"),
         head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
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
         head + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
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

} // namespace

namespace {

// Writes a list "列表" of codes, names, amounts and rates, and a sheet "查找" whose formulas read it
// row by row, as people build around an export: argv writer (xlsxwriter | openpyxl), kind
// (index | vlookup | rate | indirect | chinese: write-only openpyxl, its Chinese text written
// one reference "&#NNNNN;" a character), path, rows.
const char kRealWriterScript[] = R"py(
import sys
writer, kind, path, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
last = rows + 1
def formulas(r):
    n = r + 1
    if kind == "index":
        return ["=INDEX(列表!$%s$2:$%s$%d,MATCH($A%d,列表!$A$2:$A$%d,0))" % (c, c, last, n, last) for c in "BCDBCD"]
    if kind == "rate":
        return ["=列表!C%d*列表!D%d" % (n, n), "=列表!C%d*0.06" % n, "=B%d+C%d" % (n, n), "=列表!C%d*列表!D%d*2" % (n, n),
                "=列表!C%d*0.03" % n, "=E%d+F%d" % (n, n)]
    if kind == "indirect":
        return ['=INDIRECT("列表!C"&ROW())', '=INDIRECT("列表!B"&ROW())']
    return ["=VLOOKUP(A%d,列表!$A:$D,3,FALSE)" % n, "=VLOOKUP(A%d,列表!$A:$D,2,FALSE)" % n]
def listRow(r):
    name = "北京市朝阳区建国路物业管理处" if kind == "chinese" else "管理处%d" % (r % 10)
    return ["A%06d" % r, name, (r % 4) * 10 + 0.5, 0.05]
if writer == "xlsxwriter":
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    listed = book.add_worksheet("列表")
    lookup = book.add_worksheet("查找")
    listed.write_row(0, 0, ["编号", "名称", "金额", "比率"])
    for r in range(1, rows + 1):
        listed.write_row(r, 0, listRow(r))
        lookup.write_string(r, 0, "A%06d" % r)
        for k, f in enumerate(formulas(r)):
            lookup.write_formula(r, k + 1, f, None, 1)
    book.close()
else:
    import openpyxl
    only = kind == "chinese"
    book = openpyxl.Workbook(write_only=only)
    listed = book.create_sheet("列表") if only else book.active
    listed.title = "列表"
    lookup = book.create_sheet("查找")
    listed.append(["编号", "名称", "金额", "比率"])
    lookup.append(["编号", "甲", "乙", "丙", "备注"])
    for r in range(1, rows + 1):
        listed.append(listRow(r))
        lookup.append(["A%06d" % r] + formulas(r) + (["业主已缴清本年度物业管理费", "朝阳区建国路物业管理处", "请于每月十五日前缴纳", "联系电话见物业服务中心公告"] if only else []))
    book.save(path)
)py";

// The number of cells of the sheet `xml` with a formula, and of those with a result too.
QPair<int, int> formulasAndResults(const QByteArray& xml)
{
    int formulas = 0;
    int results = 0;
    for (qsizetype at = xml.indexOf("<c "); at >= 0;) {
        const qsizetype next = xml.indexOf("<c ", at + 3);
        const QByteArrayView cell = QByteArrayView(xml).sliced(at, (next < 0 ? xml.size() : next) - at);
        if (cell.contains("<f")) {
            ++formulas;
            results += cell.contains("<v") ? 1 : 0;
        }
        at = next;
    }
    return {formulas, results};
}

} // namespace

void TestXlsx::wideTagsCostLittle_data()
{
    // Tags of thousands of attributes in each part the export reads besides the cells. A reader
    // that compares each attribute's name with every other's costs the square of a tag's length:
    // some 40 ms a tag, seconds for a file of some hundreds of KB. Each path the export reads such
    // a part by has its case; the tags go in before `anchor`, `tag` repeated `tags` times with
    // `@` standing for its attributes and `#` for its number. A part that is written keeps them
    // byte for byte, as it keeps all it does not change. The list "列表" is written again, or the
    // sheet "新表" added.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("anchor");
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("tags");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<bool>("written");    // the part: the export edits it
    QTest::addColumn<QString>("refusal"); // a piece of the description; empty: the sheet is written

    const QString list = QStringLiteral("列表");
    const QString added = QStringLiteral("新表");
    const QByteArray ignored = "<ignoredError sqref=\"Z#\"@/>";
    // Surveyed beside the cells, then copied as the list is written.
    QTest::newRow("the list's markup beside its cells")
        << list << QStringLiteral("xl/worksheets/sheet1.xml") << QByteArray("<tableParts")
        << QByteArray("<ignoredErrors>") << ignored << 50 << 4000 << QByteArray("</ignoredErrors>") << true << QString();
    // Its results dropped, the sheet is read back as it is written.
    QTest::newRow("a sheet whose results go")
        << list << QStringLiteral("xl/worksheets/sheet2.xml") << QByteArray("</worksheet>")
        << QByteArray("<ignoredErrors>") << ignored << 100 << 4000 << QByteArray("</ignoredErrors>") << true << QString();
    // Read for the formats there, each cell format keyed by its attributes, then written.
    QTest::newRow("styles") << list << QStringLiteral("xl/styles.xml") << QByteArray("</cellXfs>") << QByteArray()
                            << QByteArray("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"@/>")
                            << 100 << 4000 << QByteArray() << true << QString();
    // Read for the sheets, written to be calculated on opening, and read for the names.
    const QByteArray name = "<definedName name=\"宽#\"@>列表!$A$1</definedName>";
    QTest::newRow("workbook.xml") << list << QStringLiteral("xl/workbook.xml") << QByteArray("</definedNames>")
                                  << QByteArray() << name << 100 << 4000 << QByteArray() << true << QString();
    // Read, and written with the added sheet's relationship and content type.
    QTest::newRow("the workbook's relationships")
        << added << QStringLiteral("xl/_rels/workbook.xml.rels") << QByteArray("</Relationships>") << QByteArray()
        << QByteArray("<Relationship Id=\"rIdWide#\" Type=\"http://example.com/unknown\" Target=\"nothing#.bin\"@/>")
        << 100 << 4000 << QByteArray() << true << QString();
    QTest::newRow("content types") << added << QStringLiteral("[Content_Types].xml") << QByteArray("</Types>")
                                   << QByteArray()
                                   << QByteArray("<Default Extension=\"wide#\" ContentType=\"application/octet-stream\"@/>")
                                   << 100 << 4000 << QByteArray() << true << QString();
    // Read for where it stands, then written as it follows the list, its columns named after the
    // header cells the export leaves empty.
    QTest::newRow("the list's table") << list << QStringLiteral("xl/tables/table1.xml") << QByteArray("</table>")
                                      << QByteArray("<extLst>") << QByteArray("<ext uri=\"{#}\"@/>") << 100 << 4000
                                      << QByteArray("</extLst>") << true << QString();
    // Read for the cells of the notes, then written without the one on the cleared cells.
    QTest::newRow("the list's notes") << list << QStringLiteral("xl/comments1.xml") << QByteArray("</commentList>")
                                      << QByteArray()
                                      << QByteArray("<comment ref=\"Z#\" authorId=\"0\"@><text><t>留</t></text></comment>")
                                      << 100 << 4000 << QByteArray() << true << QString();
    // Read through for the list's entries.
    QTest::newRow("the calculation chain") << list << QStringLiteral("xl/calcChain.xml") << QByteArray("</calcChain>")
                                           << QByteArray() << QByteArray("<c r=\"B#\" i=\"2\"@/>") << 100 << 4000
                                           << QByteArray() << false << QString();
    // Read up to the cells for what an added sheet takes from it.
    QTest::newRow("the first sheet's head, a sheet added")
        << added << QStringLiteral("xl/worksheets/sheet1.xml") << QByteArray("<sheetData>") << QByteArray("<cols>")
        << QByteArray("<col min=\"#\" max=\"#\"@/>") << 100 << 4000 << QByteArray("</cols>") << false << QString();
    // Read for the counts, then written with the added sheet's title.
    QTest::newRow("the document's properties, a sheet added")
        << added << QStringLiteral("docProps/app.xml") << QByteArray("</Properties>") << QByteArray()
        << QByteArray("<Manager@>经理#</Manager>") << 100 << 4000 << QByteArray() << true << QString();
    // Past the bound on a tag's attributes: refused at once.
    QTest::newRow("one tag of 100,000 attributes in workbook.xml")
        << list << QStringLiteral("xl/workbook.xml") << QByteArray("</definedNames>") << QByteArray()
        << QByteArray("<definedName name=\"宽#\" xml:space=\"preserve\"@>列表!$A$1</definedName>") << 1 << 100000
        << QByteArray() << false << QStringLiteral("属性、声明的命名空间过多");
}

void TestXlsx::wideTagsCostLittle()
{
    QFETCH(QString, sheet);
    QFETCH(QString, part);
    QFETCH(QByteArray, anchor);
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, tag);
    QFETCH(int, tags);
    QFETCH(int, attributes);
    QFETCH(QByteArray, close);
    QFETCH(bool, written);
    QFETCH(QString, refusal);
    QByteArray wide;
    for (int k = 0; k < attributes; ++k)
        wide += " a" + QByteArray::number(k) + "=\"" + QByteArray::number(k % 10) + '"';
    QByteArray inserted = open;
    for (int t = 1; t <= tags; ++t)
        inserted += QByteArray(tag).replace('#', QByteArray::number(t)).replace("@", wide);
    inserted += close;
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    QVERIFY(parts.value(part).contains(anchor));
    parts[part].replace(anchor, inserted + anchor);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    const QByteArray original = fileBytes(path);

    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(sheet, QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f KB of file, %.0f ms of processor time", original.size() / 1024.0, taken);
    QVERIFY2(taken < 1000 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    if (!refusal.isEmpty()) {
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray after = unpackedPart(path, part, 64 << 20);
    QVERIFY(after.contains(inserted));
    QCOMPARE(after != parts.value(part), written);
    // The other sheet's formula reads the list: its result went when the list was written.
    const QByteArray other = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 64 << 20);
    QVERIFY(other.contains("<f>列表!A1+首格</f>"));
    QCOMPARE(other.contains("<v>"), sheet != u"列表");
}

void TestXlsx::formsNotAllowedInSmallParts_data()
{
    // What the reader of sheets refuses is refused in every other part the export reads, with
    // the same reason, and the file is left as it was; what is not XML at all is refused as
    // before.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("mentions");
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray doctype = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY s \"列表\">]>";
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const QString list = QStringLiteral("列表");
    const QString types = QStringLiteral("[Content_Types].xml");
    QTest::newRow("a document type in the content types")
        << types << declaration << doctype << list << QStringLiteral("“[Content_Types].xml”含有文档类型声明");
    QTest::newRow("a document type in the package's relationships")
        << QStringLiteral("_rels/.rels") << declaration << doctype << list << QStringLiteral("文档类型声明");
    QTest::newRow("an encoding not allowed, in workbook.xml")
        << QStringLiteral("xl/workbook.xml") << declaration << latin1 << list
        << QStringLiteral("“xl/workbook.xml”所用的字符编码");
    QTest::newRow("a document type in the workbook's relationships")
        << QStringLiteral("xl/_rels/workbook.xml.rels") << declaration << doctype << list << QStringLiteral("文档类型声明");
    QTest::newRow("a document type in the styles")
        << QStringLiteral("xl/styles.xml") << declaration << doctype << list << QStringLiteral("“xl/styles.xml”含有文档类型声明");
    QTest::newRow("elements nested past the bound, in the styles")
        << QStringLiteral("xl/styles.xml") << QByteArray("</styleSheet>")
        << QByteArray("<extLst>").repeated(300) + QByteArray("</extLst>").repeated(300) + "</styleSheet>" << list
        << QStringLiteral("嵌套过深");
    QTest::newRow("a document type in the list's relationships")
        << QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels") << declaration << doctype << list
        << QStringLiteral("文档类型声明");
    QTest::newRow("an encoding not allowed, in the list's table")
        << QStringLiteral("xl/tables/table1.xml") << declaration << latin1 << list << QStringLiteral("字符编码");
    QTest::newRow("a document type in the list's notes")
        << QStringLiteral("xl/comments1.xml") << declaration << doctype << list << QStringLiteral("文档类型声明");
    QTest::newRow("a document type in the calculation chain")
        << QStringLiteral("xl/calcChain.xml") << declaration << doctype << list << QStringLiteral("文档类型声明");
    QTest::newRow("the content types not XML")
        << types << QByteArray("</Types>") << QByteArray("</Type>") << list << QStringLiteral("不是 xlsx 格式");
    QTest::newRow("workbook.xml not XML") << QStringLiteral("xl/workbook.xml") << QByteArray("</workbook>")
                                          << QByteArray("</workbook") << list << QStringLiteral("“xl/workbook.xml”的格式不正确");
    QTest::newRow("the list's table not XML") << QStringLiteral("xl/tables/table1.xml") << QByteArray("</table>")
                                              << QByteArray("</tabel>") << list << QStringLiteral("格式不正确");
}

void TestXlsx::formsNotAllowedInSmallParts()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replace);
    QFETCH(QString, sheet);
    QFETCH(QString, mentions);
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    QVERIFY(parts.value(part).contains(find));
    parts[part].replace(find, replace);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    ExpectCleanFailure(path, sheet, mentions);
}

void TestXlsx::additionsGoIntoEmptyElements()
{
    // A list the edit adds to that was written as an empty element becomes one of a start and an
    // end tag around what is added, the rest of it as it was: the number formats of the styles,
    // the titles of the document's properties, the list's worksheet.
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    parts[QStringLiteral("xl/styles.xml")].replace("<fonts", "<numFmts count=\"0\" />\n<fonts");
    QByteArray& app = parts[QStringLiteral("docProps/app.xml")];
    app.replace("<vt:i4>2</vt:i4>", "<vt:i4>0</vt:i4>");
    app.replace("<vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>列表</vt:lpstr><vt:lpstr>其他</vt:lpstr></vt:vector>",
                "<vt:vector size=\"0\" baseType=\"lpstr\"/>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray styles = unpackedPart(path, QStringLiteral("xl/styles.xml"), 1 << 20);
    QVERIFY2(styles.contains("<numFmts count=\"1\" ><numFmt numFmtId=\"164\" formatCode=\"0.00_ \"/></numFmts>\n<fonts"),
             styles.constData());
    const QByteArray appAfter = unpackedPart(path, QStringLiteral("docProps/app.xml"), 1 << 20);
    QVERIFY2(appAfter.contains("<vt:i4>1</vt:i4>"), appAfter.constData());
    QVERIFY2(appAfter.contains("<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>新表</vt:lpstr></vt:vector>"),
             appAfter.constData());
    // The list's part of an empty root takes the sheet's elements in it.
    QVERIFY(putParts(path, {{QStringLiteral("xl/worksheets/sheet1.xml"),
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}}));
    const WriteResult list = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(list.ok, qPrintable(list.error));
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QVERIFY(book.sheetNames().contains(QStringLiteral("新表")));
    const auto sheet = book.sheet(QStringLiteral("列表"));
    QVERIFY(sheet);
    QCOMPARE(sheet->cells.value(QStringLiteral("A1")).value, QStringLiteral("标题"));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
}

void TestXlsx::exportedAgainAddsNoFormat_data()
{
    // The formats an export adds are found again by the next export, as the file holds them,
    // however the part spells them: with or without a prefix, the normal font with attributes of
    // its own.
    QTest::addColumn<QByteArray>("styles");
    const QByteArray plain = wideTagsWorkbook().value(QStringLiteral("xl/styles.xml"));
    QTest::newRow("as XlsxWriter and Excel write them")
        << QByteArray(plain).replace("<sz val=\"11\"/>", "<sz val=\"11\"/><color theme=\"1\"/><scheme val=\"minor\"/>");
    QByteArray prefixed = plain;
    prefixed.replace("</", "\x01").replace("<", "<x:").replace("\x01", "</x:").replace("<x:?xml", "<?xml");
    prefixed.replace("<x:styleSheet xmlns=", "<x:styleSheet xmlns:x=");
    QTest::newRow("every element prefixed") << prefixed;
}

void TestXlsx::exportedAgainAddsNoFormat()
{
    QFETCH(QByteArray, styles);
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    parts[QStringLiteral("xl/styles.xml")] = styles;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    const Sheet sheet = exportLayout(QStringLiteral("列表"), QStringLiteral("标题"), true);
    const WriteResult first = writeSheet(path, sheet);
    QVERIFY2(first.ok, qPrintable(first.error));
    const QByteArray once = unpackedPart(path, QStringLiteral("xl/styles.xml"), 1 << 20);
    QVERIFY(once.size() > styles.size()); // fonts, a border, number and cell formats added
    const WriteResult second = writeSheet(path, sheet);
    QVERIFY2(second.ok, qPrintable(second.error));
    QCOMPARE(unpackedPart(path, QStringLiteral("xl/styles.xml"), 1 << 20), once);
}

void TestXlsx::smallPartsInUtf16()
{
    // The parts an edit rewrites, in UTF-16 of either byte order, come out as the same documents
    // in UTF-8, their declarations saying so; a part in UTF-8 keeps its byte order mark.
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    for (const char* part : {"xl/workbook.xml", "xl/styles.xml"})
        parts[QString::fromLatin1(part)] = inUtf16(parts.value(QString::fromLatin1(part)), true);
    parts[QStringLiteral("xl/_rels/workbook.xml.rels")] =
        inUtf16(parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")), false);
    parts[QStringLiteral("[Content_Types].xml")].prepend("\xEF\xBB\xBF");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    for (const QString& sheet : {QStringLiteral("新表"), QStringLiteral("列表")}) {
        const WriteResult result = writeSheet(path, exportLayout(sheet, QStringLiteral("标题")));
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), (QStringList{QStringLiteral("列表"), QStringLiteral("其他"), QStringLiteral("新表")}));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    for (const char* part : {"xl/workbook.xml", "xl/styles.xml", "xl/_rels/workbook.xml.rels"})
        QVERIFY2(book.parts().value(QString::fromLatin1(part)).startsWith(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"),
                 part);
    QVERIFY(book.parts().value(QStringLiteral("[Content_Types].xml")).startsWith("\xEF\xBB\xBF<?xml"));
    QCOMPARE(book.sheet(QStringLiteral("新表"))->cells.value(QStringLiteral("A1")).value, QStringLiteral("标题"));
}

void TestXlsx::realWritersWorkbooksAreTaken_data()
{
    // Workbooks of 3 to 10 MB as real writers store them, whose sheet "查找" looks the list up
    // row by row: the list is written again (or a sheet added), and no formula keeps a result.
    // Their sheets of formulas pack as such sheets do, some 12 to 25 times: read twice, past
    // the 32 times the file's size all parts were once bounded to together.
    QTest::addColumn<QString>("writer"); // libxlsxwriter | xlsxwriter | openpyxl | libreoffice (XlsxWriter's, saved again)
    QTest::addColumn<QString>("kind"); // as kRealWriterScript takes it
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("libxlsxwriter, INDEX and MATCH") << "libxlsxwriter"
                                                    << "index"
                                                    << "列表";
    QTest::newRow("XlsxWriter, VLOOKUP") << "xlsxwriter"
                                         << "vlookup"
                                         << "列表";
    QTest::newRow("XlsxWriter, INDIRECT, a sheet added") << "xlsxwriter"
                                                         << "indirect"
                                                         << "新表";
    QTest::newRow("openpyxl, INDEX and MATCH") << "openpyxl"
                                               << "index"
                                               << "列表";
    QTest::newRow("openpyxl, rate times a column") << "openpyxl"
                                                   << "rate"
                                                   << "列表";
    QTest::newRow("openpyxl write-only, Chinese text as references") << "openpyxl"
                                                                     << "chinese"
                                                                     << "列表";
    QTest::newRow("LibreOffice, INDEX and MATCH") << "libreoffice"
                                                  << "index"
                                                  << "列表";
    QTest::newRow("LibreOffice, rate times a column") << "libreoffice"
                                                      << "rate"
                                                      << "列表";
}

void TestXlsx::realWritersWorkbooksAreTaken()
{
    QFETCH(QString, writer);
    QFETCH(QString, kind);
    QFETCH(QString, sheetName);
    constexpr int kRows = 150000;
    const QString key = writer + u'-' + kind;
    if (!m_realWorkbooks.contains(key)) {
        const QString made = m_scratch.filePath(key + QStringLiteral(".xlsx"));
        if (writer == u"libxlsxwriter") {
            lxw_workbook_options options{};
            options.constant_memory = LXW_TRUE;
            lxw_workbook* wb = workbook_new_opt(QFile::encodeName(made).constData(), &options);
            lxw_worksheet* list = workbook_add_worksheet(wb, "列表");
            lxw_worksheet* lookup = workbook_add_worksheet(wb, "查找");
            char text[64];
            const QByteArray last = QByteArray::number(kRows + 1);
            for (lxw_row_t r = 1; r <= lxw_row_t(kRows); ++r) {
                std::snprintf(text, sizeof text, "A%06u", unsigned(r));
                worksheet_write_string(list, r, 0, text, nullptr);
                worksheet_write_string(lookup, r, 0, text, nullptr);
                std::snprintf(text, sizeof text, "管理处%u", unsigned(r % 500));
                worksheet_write_string(list, r, 1, text, nullptr);
                worksheet_write_number(list, r, 2, (r % 200) * 10 + 0.5, nullptr);
                const QByteArray row = QByteArray::number(r + 1);
                for (lxw_col_t c = 1; c <= 2; ++c)
                    worksheet_write_formula_num(lookup, r, c,
                                                "=INDEX(列表!$" + QByteArray(1, char('D' - c)) + "$2:$"
                                                    + QByteArray(1, char('D' - c)) + "$" + last + ",MATCH(A" + row
                                                    + ",列表!$A$2:$A$" + last + ",0))",
                                                nullptr, 1);
            }
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
            m_realWorkbooks.insert(key, made);
        } else if (!m_realWorkbooks.contains(QStringLiteral("python"))) {
            // Every workbook of Python's writers made at once, each by a process of its own, and
            // the ones LibreOffice saves again by one run of it.
            m_realWorkbooks.insert(QStringLiteral("python"), QString());
            const QString python = workingProgram({QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")},
                                                  {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlsxwriter")});
            if (python.isEmpty())
                QSKIP("Python with openpyxl and XlsxWriter is not installed");
            const QStringList made = {QStringLiteral("xlsxwriter-vlookup"), QStringLiteral("xlsxwriter-indirect"),
                                      QStringLiteral("openpyxl-index"),     QStringLiteral("openpyxl-rate"),
                                      QStringLiteral("openpyxl-chinese"),   QStringLiteral("xlsxwriter-index"),
                                      QStringLiteral("xlsxwriter-rate")};
            std::vector<std::unique_ptr<QProcess>> scripts;
            for (const QString& which : made) {
                scripts.push_back(std::make_unique<QProcess>());
                scripts.back()->start(python,
                                      {QStringLiteral("-c"), QString::fromUtf8(kRealWriterScript),
                                       which.section(u'-', 0, 0), which.section(u'-', 1),
                                       m_scratch.filePath(which + QStringLiteral(".xlsx")), QString::number(kRows)});
            }
            for (size_t k = 0; k < scripts.size(); ++k) {
                QVERIFY(scripts[k]->waitForFinished(600000));
                QVERIFY2(scripts[k]->exitCode() == 0, scripts[k]->readAllStandardError().constData());
                m_realWorkbooks.insert(made[qsizetype(k)],
                                       m_scratch.filePath(made[qsizetype(k)] + QStringLiteral(".xlsx")));
            }
            const QString office = workingProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                                  {QStringLiteral("--version")});
            if (!office.isEmpty()) {
                // Saved again as LibreOffice saves what it opened: every row's attributes, and
                // aca="false" on every formula.
                const QString folder = m_scratch.filePath(QStringLiteral("libreoffice"));
                QVERIFY(QDir().mkpath(folder));
                QProcess convert;
                convert.start(
                    office,
                    {QStringLiteral("-env:UserInstallation=file://") + m_scratch.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                     QStringLiteral("--outdir"), folder, m_realWorkbooks.value(QStringLiteral("xlsxwriter-index")),
                     m_realWorkbooks.value(QStringLiteral("xlsxwriter-rate"))});
                QVERIFY(convert.waitForFinished(900000));
                for (const QString& which : {QStringLiteral("index"), QStringLiteral("rate")}) {
                    const QString saved = QDir(folder).filePath(QStringLiteral("xlsxwriter-") + which
                                                                + QStringLiteral(".xlsx"));
                    QVERIFY2(QFileInfo::exists(saved), convert.readAllStandardError().constData());
                    m_realWorkbooks.insert(QStringLiteral("libreoffice-") + which, saved);
                }
            }
        }
    }
    if (!m_realWorkbooks.contains(key))
        QSKIP(writer == u"libreoffice" ? "LibreOffice is not installed"
                                       : "Python with openpyxl and XlsxWriter is not installed");
    const QString original = m_realWorkbooks.value(key);
    qInfo("%.1f MB", QFileInfo(original).size() / 1048576.0);
    QVERIFY(QFileInfo(original).size() > 3 << 20 && QFileInfo(original).size() < 10 << 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(QFile::copy(original, path));
    WorkbookReader before;
    QVERIFY2(before.open(path), qPrintable(before.error()));
    const QString lookupPart = before.sheetPart(QStringLiteral("查找"));
    const int formulas = formulasAndResults(before.parts().value(lookupPart)).first;
    QVERIFY(formulas >= 2 * kRows);

    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, QStringLiteral("标题"));
    QCOMPARE(formulasAndResults(after.parts().value(lookupPart)), qMakePair(formulas, 0));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsSet(kChildWorkbookVariable))
        return addSheetWithinLimits(qEnvironmentVariable(kChildWorkbookVariable),
                                    qEnvironmentVariable(kChildSheetVariable, QStringLiteral("新表")));
#endif
    TestXlsx test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx.moc"
