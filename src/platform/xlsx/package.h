#pragma once
// The zip package of an existing workbook, opened for editing where it stands, and what the
// package conventions of Office files need: relationships, content types, part names.

#include "platform/xlsx/xml_scan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

struct zip;
struct zip_error;
struct zip_source;

namespace xlsx::detail {

// The most parts a workbook may have. Real workbooks have some hundreds, a few thousand with
// many pictures or sheets; this is the most a zip can state without its 64-bit extension, which
// writers use only past it. libzip takes a fraction of a second and some tens of MB to open
// that many, but seconds and hundreds of MB for each million, all of it before it can be asked.
constexpr unsigned long long kMaxParts = 65535;

// What a part may unpack to: kPartRatio times what it takes in the zip, or kPartGrace where that
// is more; and all parts together, kPartRatio times the file's size and kWholeGrace. Each part is
// counted once, up to the furthest any read of it went, however often the edit reads it.
//
// Deflate packs a run of one byte some 1,000 times over, and a few MB of such a part would cost
// minutes; what real writers store packs far less. Measured on workbooks of 3 to 10 MB whose
// other sheet looks the list up row by row: sheets of formulas as XlsxWriter writes them
// (libxlsxwriter and the Python one) pack 12 to 19 times, as openpyxl writes them 9 to 19,
// LibreOffice's (every row's attributes, aca="false" on every formula) 14 to 28; the lists 7
// to 17. The most seen was 52 times, a sheet of Chinese text that openpyxl's write-only mode
// writes one reference "&#NNNNN;" a character. kPartRatio leaves twice that. The grace takes in
// the small parts of any ratio (a sheet of a few empty rows, styles of many equal formats) and
// bounds each; the whole's grace bounds what they add up to, as a zip may hold thousands of
// small parts of one repeated byte.
//
// What this bounds the cost to: a part is refused once past its grace at more than its ratio,
// before it costs a second. The slowest a part is worked through is a sheet of small formulas
// that read the list, one the same as the next: looked through for formulas at 8 ns a byte,
// then its results dropped and written at 12 ns. A file of 3 MB may unpack to 364 MB: all of it
// such a sheet, packed just under kPartRatio, costs some 7 seconds; real sheets of that file
// some 1.
constexpr long long kPartRatio = 100;
constexpr long long kPartGrace = 16LL << 20;
constexpr long long kWholeGrace = 64LL << 20;

// The refusal of the zip whose bytes are `zip` (`shown` names it) when opening it would have
// libzip go through more than kMaxParts parts, else an empty text. It reads the zip's end
// records as libzip looks for them, without libzip: every record it may take, what each
// states and what each one's directory holds. A zip whose end record cannot be found is left
// to libzip, which says it is not a zip.
QString tooManyParts(QByteArrayView zip, const QString& shown);

// libzip's reason for a failure, in Chinese, with the system's reason where it gave one.
QString zipErrorText(const zip_error* error);

// The workbook `shown` refused for its part `part`, which is not what its kind must be. A
// worksheet's part is named by its sheet `sheet` too, as the user knows it.
QString damagedPartText(const QString& shown, const QString& part, const QString& sheet = {});

// Part names are written without the leading "/" ("xl/workbook.xml") and compared without
// regard to letter case, as the package conventions require.
class Package {
public:
    Package() = default;
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Opens the zip file; an empty text on success, else what is wrong with it (`shown` names
    // the file in this and later messages).
    QString open(const QString& file, const QString& shown);
    bool has(const QString& part) const;
    // Names the part of a worksheet by the sheet's name, as the user knows it, in what is said
    // of it.
    void nameSheet(const QString& part, const QString& sheet);
    // The whole part, or nullopt (with `error` set) when it is missing, unreadable or unpacks to
    // more than `limit` bytes, or past the package's bounds (kPartRatio); `tooLarge` tells the
    // last two apart. A few hundred kilobytes of zip
    // can unpack to gigabytes, and the sizes the zip states may lie: the bytes are counted as
    // they are unpacked, and unpacking stops just past the limit.
    std::optional<QByteArray> read(const QString& part, long long limit, QString* error, bool* tooLarge = nullptr) const;
    // Reads the part piece by piece, as it is unpacked; `consume` returns false to stop early.
    // False when the part could not be read, or a bound of the package was passed: readFailure
    // then says why.
    template <typename F>
    bool readChunks(const QString& part, F consume) const;
    // Counts `bytes` against the bound of the whole package as if they were unpacked: what a
    // reader works through at many times the cost of a byte unpacked is counted that many
    // times. False once the bound is passed; readFailure then says so.
    bool charge(long long bytes) const;
    // Why the last read of `part` failed: it is missing, or what unpacking it met. A worksheet's
    // part is named by its sheet too (nameSheet).
    QString readFailure(const QString& part) const;
    // Replaces the part's content, or adds the part when it is missing.
    QString write(const QString& part, QByteArray content);
    // The same with the content read from `content`, from where the stream stands to its end;
    // the package takes the stream and closes it, whatever the answer.
    QString write(const QString& part, std::FILE* content);
    QString remove(const QString& part);
    // The parts removed and not written again, in lower case: their content types go with them.
    const QStringList& removed() const { return m_removed; }
    // Writes the edited package back to its file. An empty text on success; a package whose
    // bounds on unpacking were passed by any read is never written.
    QString commit();

private:
    long long indexOf(const QString& part) const;
    static QByteArray key(const QByteArray& name);
    bool readChunksImpl(const QString& part, bool (*consume)(void*, const char*, long long), void* context) const;

    zip* m_zip = nullptr;
    QString m_shown;
    mutable QString m_readError; // why the last part read through readChunks failed
    long long m_fileSize = 0;
    long long m_wholeLimit = kWholeGrace;
    mutable long long m_unpacked = 0;         // by every read so far, each part once
    mutable std::vector<long long> m_counted; // of each entry: the furthest a read of it went
    mutable QString m_overPart;               // the part that passed its own bound, if one did
    bool over() const { return m_unpacked > m_wholeLimit || !m_overPart.isEmpty(); }
    long long partLimit(long long index) const;
    QString unpackedTooMuchText() const;
    QHash<QString, QString> m_sheetOfPart; // part name folded to lower case -> sheet
    // Entry index by name folded to lower case (ASCII, as the package conventions compare):
    // libzip looks a name up without regard to case by visiting every entry, which a package
    // of many entries turns into minutes.
    QHash<QByteArray, long long> m_index;
    QString add(const QString& part, const QString& name, zip_source* source);

    std::deque<QByteArray> m_buffers; // content handed to libzip stays alive until commit
    QStringList m_removed;
};

template <typename F>
bool Package::readChunks(const QString& part, F consume) const
{
    return readChunksImpl(
        part, [](void* context, const char* data, long long size) { return (*static_cast<F*>(context))(data, size); },
        &consume);
}

struct Relationship {
    QString id;
    QString type;
    QString target; // as written
    bool external = false;
};

// "_rels/.rels" for the package, "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relationshipsPartOf(const QString& part);
// The part a relationship of `source` names ("worksheets/sheet1.xml" from "xl/workbook.xml"
// is "xl/worksheets/sheet1.xml").
QString resolveTarget(const QString& source, const QString& target);
// Reads a relationships part; nullopt when it is not well-formed, with why in `problem`.
std::optional<std::vector<Relationship>> parseRelationships(const QByteArray& xml,
                                                            XmlScanner::Problem* problem = nullptr);
// Whether a relationship type is the one named by its last segment ("worksheet", "styles").
bool isRelationshipType(const QString& type, QStringView last);

struct ContentTypes {
    QHash<QString, QString> defaults;  // extension (lower case) -> type
    QHash<QString, QString> overrides; // part name (lower case, no leading "/") -> type
    QString typeOf(const QString& part) const;
};
// Reads the content types; nullopt when they are not well-formed, with why in `problem`.
std::optional<ContentTypes> parseContentTypes(const QByteArray& xml, XmlScanner::Problem* problem = nullptr);

} // namespace xlsx::detail
