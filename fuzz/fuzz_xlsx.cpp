// Edits a damaged or hostile workbook with xlsx::writeSheet and checks that it fails cleanly or
// leaves a package whose structural parts are still there, whose entry names stay inside it, and
// whose XML parts it wrote are well-formed, whatever the parts it read.
//
// Input: byte 0 chooses the sheet written and the mode. Mode "raw": the rest is the zip file's
// bytes. Mode "parts": a seed workbook made with libxlsxwriter has parts replaced, added or
// removed by records "\n@@ <part name>\n<content>" (a name starting with '-' removes the part).

#include "platform/xlsx/workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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
// a fault: nothing is compared or checked that was not read.
std::optional<QMap<QString, QByteArray>> readParts(const QString& path)
{
    QMap<QString, QByteArray> parts;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return parts;
    qsizetype total = 0;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && total <= kReadLimit; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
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
    const QMap<QString, QByteArray> written = partsBefore && partsAfter ? *partsAfter : QMap<QString, QByteArray>();
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (partsBefore->value(it.key()) == it.value()
            || !(it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".rels"))))
            continue;
        QXmlStreamReader xml(it.value());
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            fail("written part not well-formed", it.key() + QStringLiteral(": ") + xml.errorString());
    }
    for (const char* kept : {"[Content_Types].xml", "_rels/.rels"}) {
        if (before.contains(QLatin1String(kept)) && !names.contains(QLatin1String(kept), Qt::CaseInsensitive))
            fail("structural part removed", QLatin1String(kept));
    }
    return 0;
}
