#include "platform/xlsx/package.h"
#include "platform/vb/system_error.h"
#include "platform/xlsx/xml_read.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <zip.h>
#include <zlib.h>

namespace xlsx::detail {

namespace {

QString zipError(zip_t* archive) { return zipErrorText(zip_get_error(archive)); }

// What libzip's own codes mean. Its texts are English whatever the program's language.
QString zipCodeText(int code)
{
    switch (code) {
    case ZIP_ER_OK: return QStringLiteral("没有错误");
    case ZIP_ER_MULTIDISK: return QStringLiteral("不支持分卷（跨多个磁盘）的 zip 文件");
    case ZIP_ER_RENAME: return QStringLiteral("无法重命名临时文件");
    case ZIP_ER_CLOSE: return QStringLiteral("无法关闭 zip 文件");
    case ZIP_ER_SEEK: return QStringLiteral("无法定位到文件中的位置");
    case ZIP_ER_READ: return QStringLiteral("读取文件时出错");
    case ZIP_ER_WRITE: return QStringLiteral("写入文件时出错");
    case ZIP_ER_CRC: return QStringLiteral("数据与其校验值（CRC）不符");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("所属的 zip 文件已关闭");
    case ZIP_ER_NOENT: return QStringLiteral("没有那个文件");
    case ZIP_ER_EXISTS: return QStringLiteral("文件已存在");
    case ZIP_ER_OPEN: return QStringLiteral("无法打开文件");
    case ZIP_ER_TMPOPEN: return QStringLiteral("无法创建临时文件");
    case ZIP_ER_ZLIB: return QStringLiteral("解压或压缩出错");
    case ZIP_ER_MEMORY: return QStringLiteral("内存不足");
    case ZIP_ER_CHANGED: return QStringLiteral("其中的文件已被改动");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("不支持的压缩方式");
    case ZIP_ER_EOF: return QStringLiteral("文件意外结束");
    case ZIP_ER_INVAL: return QStringLiteral("参数无效");
    case ZIP_ER_NOZIP: return QStringLiteral("不是 zip 文件");
    case ZIP_ER_INTERNAL: return QStringLiteral("zip 程序库内部出错");
    case ZIP_ER_INCONS: return QStringLiteral("zip 文件的结构前后矛盾");
    case ZIP_ER_REMOVE: return QStringLiteral("无法删除文件");
    case ZIP_ER_DELETED: return QStringLiteral("其中的文件已被删除");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("不支持的加密方式");
    case ZIP_ER_RDONLY: return QStringLiteral("zip 文件是只读的");
    case ZIP_ER_NOPASSWD: return QStringLiteral("文件已加密，没有提供密码");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("密码不正确");
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("不支持的操作");
    case ZIP_ER_INUSE: return QStringLiteral("资源仍在使用中");
    case ZIP_ER_TELL: return QStringLiteral("无法取得文件中的位置");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("压缩的数据无效");
    case ZIP_ER_CANCELLED: return QStringLiteral("操作已取消");
#ifdef ZIP_ER_DATA_LENGTH
    case ZIP_ER_DATA_LENGTH: return QStringLiteral("数据的长度不符");
#endif
#ifdef ZIP_ER_NOT_ALLOWED
    case ZIP_ER_NOT_ALLOWED: return QStringLiteral("不允许的操作");
#endif
#ifdef ZIP_ER_TRUNCATED_ZIP
    case ZIP_ER_TRUNCATED_ZIP: return QStringLiteral("zip 文件不完整（可能被截断了）");
#endif
    }
    return QStringLiteral("zip 错误（代码 %1）").arg(code);
}

QString zlibCodeText(int code)
{
    switch (code) {
    case Z_DATA_ERROR: return QStringLiteral("数据已损坏");
    case Z_MEM_ERROR: return QStringLiteral("内存不足");
    case Z_BUF_ERROR: return QStringLiteral("数据不完整");
    case Z_VERSION_ERROR: return QStringLiteral("zlib 版本不符");
    }
    return QStringLiteral("zlib 错误（代码 %1）").arg(code);
}

// --- The zip's end records, read before libzip opens it --------------------------------------

constexpr qsizetype kEndRecordSize = 22; // the end of central directory record, comment aside
constexpr qsizetype kLongestComment = 65535;
constexpr qsizetype kLocatorSize = 20; // of the zip64 end record, just before the end record
constexpr quint64 kZip64EndRecordSize = 56;
constexpr quint64 kDirectoryEntrySize = 46; // an entry of the central directory, name aside

quint64 le16(QByteArrayView bytes, quint64 at) { return qFromLittleEndian<quint16>(bytes.data() + at); }
quint64 le32(QByteArrayView bytes, quint64 at) { return qFromLittleEndian<quint32>(bytes.data() + at); }
quint64 le64(QByteArrayView bytes, quint64 at) { return qFromLittleEndian<quint64>(bytes.data() + at); }

bool signatureAt(QByteArrayView bytes, quint64 at, const char (&signature)[5])
{
    return at <= quint64(bytes.size()) - 4 && std::memcmp(bytes.data() + at, signature, 4) == 0;
}

// The entries of the central directory at `offset`, one after the other as libzip reads them,
// whatever the count says: libzip takes more than the end record's count when more follow
// (old writers stated the count modulo 65,536). Counted up to `cap`.
quint64 directoryEntries(QByteArrayView zip, quint64 offset, quint64 size, quint64 cap)
{
    const quint64 length = quint64(zip.size());
    if (offset >= length)
        return 0;
    const quint64 end = offset + std::min(size, length - offset);
    quint64 count = 0;
    for (quint64 at = offset; count < cap && at + kDirectoryEntrySize <= end && signatureAt(zip, at, "PK\1\2"); ++count)
        at += kDirectoryEntrySize + le16(zip, at + 28) + le16(zip, at + 30) + le16(zip, at + 32);
    return count;
}

// How many parts libzip goes through to open `zip`, counted up to `cap` + 1; nullopt without
// an end record. libzip reads every end record it finds in the zip's last bytes and every
// directory they lead to, before it picks one: each counts, with what it states (which libzip
// makes room for) or what its directory holds, whichever is more. libzip takes a record as far
// as 65,558 bytes from the end, a byte farther than the longest comment allows; the search here
// starts 65,577 bytes from the end (the longest comment, the record and a zip64 locator), which
// at most counts a record libzip would not.
std::optional<quint64> partsToOpen(QByteArrayView zip, quint64 cap)
{
    const qsizetype length = zip.size();
    if (length < kEndRecordSize)
        return std::nullopt;
    const char endSignature[] = "PK\5\6";
    bool found = false;
    quint64 total = 0;
    const qsizetype last = length - kEndRecordSize;
    for (qsizetype at = std::max<qsizetype>(0, length - kLongestComment - kEndRecordSize - kLocatorSize); total <= cap;
         ++at) {
        at = zip.indexOf(QByteArrayView(endSignature, 4), at);
        if (at < 0 || at > last)
            break;
        found = true;
        quint64 stated = std::max(le16(zip, quint64(at) + 8), le16(zip, quint64(at) + 10));
        quint64 size = le32(zip, quint64(at) + 12);
        quint64 offset = le32(zip, quint64(at) + 16);
        if (at >= kLocatorSize && signatureAt(zip, quint64(at - kLocatorSize), "PK\6\7")) {
            // The zip64 end record the locator leads to gives the count and the directory;
            // without one there, libzip gives this record up before reading any directory.
            const quint64 locator = quint64(at - kLocatorSize);
            const quint64 record = le64(zip, locator + 8);
            size = offset = 0;
            if (locator >= kZip64EndRecordSize && record <= locator - kZip64EndRecordSize
                && signatureAt(zip, record, "PK\6\6")) {
                stated = std::max({stated, le64(zip, record + 24), le64(zip, record + 32)});
                size = le64(zip, record + 40);
                offset = le64(zip, record + 48);
            }
        }
        const quint64 room = cap + 1 - total;
        total += std::min(room, std::max(stated, directoryEntries(zip, offset, size, room)));
    }
    if (!found)
        return std::nullopt;
    return total;
}

QString tooManyPartsText(const QString& shown)
{
    return QStringLiteral("工作簿“%1”包含的部件过多（超过 %2 个），不能写入。").arg(shown).arg(kMaxParts);
}

} // namespace

QString zipErrorText(const zip_error_t* error)
{
    QString text = zipCodeText(zip_error_code_zip(error));
    switch (zip_error_system_type(error)) {
    case ZIP_ET_SYS:
        if (const int code = zip_error_code_system(error); code != 0)
            text += QStringLiteral("（%1）").arg(vb::SystemErrorText(code));
        break;
    case ZIP_ET_ZLIB: text += QStringLiteral("（%1）").arg(zlibCodeText(zip_error_code_system(error))); break;
    default: break;
    }
    return text;
}

// A part as what is said of it names it: a worksheet's by its sheet, as the user knows it, then
// by its name in the package; another part by that name alone.
QString partNamed(const QString& part, const QString& sheet)
{
    return sheet.isEmpty() ? QStringLiteral("“%1”").arg(part) : QStringLiteral("工作表“%1”（“%2”）").arg(sheet, part);
}

QString damagedPartText(const QString& shown, const QString& part, const QString& sheet)
{
    return QStringLiteral("工作簿“%1”已损坏：%2的格式不正确。").arg(shown, partNamed(part, sheet));
}

QString tooManyParts(QByteArrayView zip, const QString& shown)
{
    const auto parts = partsToOpen(zip, kMaxParts);
    return parts && *parts > kMaxParts ? tooManyPartsText(shown) : QString();
}

Package::~Package()
{
    if (m_zip)
        zip_discard(m_zip);
}

QString Package::open(const QString& file, const QString& shown)
{
    m_shown = shown;
    // Through a source, so that the system's reason comes with libzip's.
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* source = zip_source_file_create(QFile::encodeName(file).constData(), 0, -1, &error)) {
        // The file's size as it is read; one that cannot be told has the floor.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size < zip_uint64_t(std::numeric_limits<long long>::max() / kPartRatio / 2)) {
            m_fileSize = static_cast<long long>(stat.size);
            m_wholeLimit = kWholeGrace + kPartRatio * m_fileSize;
        }
        m_zip = zip_open_from_source(source, 0, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    if (m_zip) {
        zip_error_fini(&error);
        // The count was checked on the bytes before; this holds whatever libzip made of them.
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        if (count < 0 || static_cast<zip_uint64_t>(count) > kMaxParts) {
            zip_discard(m_zip);
            m_zip = nullptr;
            return tooManyPartsText(shown);
        }
        m_index.reserve(static_cast<qsizetype>(count));
        m_counted.assign(static_cast<size_t>(count), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            // The first of equal names wins, as with libzip's own look-up.
            if (const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
                name && !m_index.contains(key(name)))
                m_index.insert(key(name), i);
        }
        return {};
    }
    const int code = zip_error_code_zip(&error);
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
        return QStringLiteral("文件“%1”不是 xlsx 格式的 Excel 工作簿。").arg(shown);
    return QStringLiteral("无法打开工作簿“%1”：%2。").arg(shown, text);
}

QByteArray Package::key(const QByteArray& name) { return name.toLower(); }

long long Package::indexOf(const QString& part) const { return m_index.value(key(part.toUtf8()), -1); }

bool Package::has(const QString& part) const { return indexOf(part) >= 0; }

void Package::nameSheet(const QString& part, const QString& sheet) { m_sheetOfPart.insert(part.toLower(), sheet); }

long long Package::partLimit(long long index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    long long packed = m_fileSize;
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_COMP_SIZE))
        packed = static_cast<long long>(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(m_fileSize)));
    return std::max(kPartGrace, kPartRatio * packed);
}

namespace {

#ifdef ZIP_ER_DATA_LENGTH
constexpr int kLengthDiffers = ZIP_ER_DATA_LENGTH;
#else
constexpr int kLengthDiffers = ZIP_ER_INCONS;
#endif

// A deflated entry unpacked here rather than by libzip, so that what it has unpacked to is
// known against what it took of the zip as it goes: a part of one repeated byte is refused
// once past the grace, not once it has unpacked to its ratio of the whole entry.
class Inflater {
public:
    Inflater() { m_ok = inflateInit2(&m_z, -MAX_WBITS) == Z_OK; }
    ~Inflater() { inflateEnd(&m_z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return m_ok; }
    z_stream& z() { return m_z; }

private:
    z_stream m_z{};
    bool m_ok = false;
};

} // namespace

bool Package::readChunksImpl(const QString& part, bool (*consume)(void*, const char*, long long), void* context) const
{
    m_readError.clear();
    const long long index = indexOf(part);
    if (index < 0)
        return false;
    if (over())
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool stated = zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &stat) == 0;
    const long long limit = partLimit(index);
    if (static_cast<size_t>(index) >= m_counted.size()) // a part added since the package was opened
        m_counted.resize(static_cast<size_t>(index) + 1, 0);
    long long& counted = m_counted[static_cast<size_t>(index)];
    const auto refuse = [&] {
        m_overPart = part;
        return false;
    };
    const bool deflated = stated && (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_DEFLATE
                       && (stat.valid & ZIP_STAT_CRC) && (stat.valid & ZIP_STAT_COMP_SIZE);
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), deflated ? ZIP_FL_COMPRESSED : 0);
    if (!file) {
        m_readError = zipError(m_zip);
        return false;
    }
    Inflater inflater;
    QByteArray packed(deflated ? 1 << 16 : 0, Qt::Uninitialized);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    long long taken = 0;    // of the packed entry, by the inflater
    long long unpacked = 0; // of the part, by this read
    uLong crc = crc32(0, nullptr, 0);
    bool ok = true;
    bool ended = !deflated;
    for (;;) {
        zip_int64_t n = 0;
        if (!deflated) {
            n = zip_fread(file, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
            if (n < 0) {
                // The reason is the part's, not the archive's.
                m_readError = zipErrorText(zip_file_get_error(file));
                ok = false;
                break;
            }
            taken = static_cast<long long>(stat.comp_size); // known only as a whole
        } else {
            z_stream& z = inflater.z();
            if (!inflater.ok()) {
                m_readError = zipCodeText(ZIP_ER_MEMORY);
                ok = false;
                break;
            }
            if (z.avail_in == 0 && !ended) {
                const zip_int64_t got = zip_fread(file, packed.data(), static_cast<zip_uint64_t>(packed.size()));
                if (got < 0) {
                    m_readError = zipErrorText(zip_file_get_error(file));
                    ok = false;
                    break;
                }
                z.next_in = reinterpret_cast<Bytef*>(packed.data());
                z.avail_in = static_cast<uInt>(got);
            }
            if (ended) {
                n = 0;
            } else {
                z.next_out = reinterpret_cast<Bytef*>(chunk.data());
                z.avail_out = static_cast<uInt>(chunk.size());
                const uInt before = z.avail_in;
                const int status = inflate(&z, Z_NO_FLUSH);
                taken += before - z.avail_in;
                n = chunk.size() - z.avail_out;
                if (status == Z_STREAM_END) {
                    ended = true;
                } else if (status != Z_OK && !(status == Z_BUF_ERROR && n > 0)) {
                    m_readError = QStringLiteral("%1（%2）")
                                      .arg(zipCodeText(ZIP_ER_ZLIB),
                                           zlibCodeText(status == Z_BUF_ERROR ? Z_DATA_ERROR : status));
                    ok = false;
                    break;
                }
                if (n == 0 && !ended && z.avail_in == 0 && taken >= static_cast<long long>(stat.comp_size)) {
                    m_readError = zipCodeText(ZIP_ER_EOF); // the packed data ends before the part
                    ok = false;
                    break;
                }
                crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(n));
            }
            // As libzip checks what it unpacks: its length and its checksum as the zip states them.
            if ((stat.valid & ZIP_STAT_SIZE) && unpacked + n > static_cast<long long>(stat.size)) {
                m_readError = zipCodeText(kLengthDiffers);
                ok = false;
                break;
            }
            if (ended && n == 0) {
                if (crc != stat.crc) {
                    m_readError = zipCodeText(ZIP_ER_CRC);
                    ok = false;
                } else if ((stat.valid & ZIP_STAT_SIZE) && unpacked != static_cast<long long>(stat.size)) {
                    m_readError = zipCodeText(kLengthDiffers);
                    ok = false;
                }
                break;
            }
        }
        if (n == 0) {
            // Packed bytes that unpack to nothing (empty stored blocks, which a writer that
            // flushes often leaves) are no end: a deflated part ends where its stream does, and
            // is checked there.
            if (deflated)
                continue;
            break;
        }
        unpacked += n;
        if (unpacked > counted) {
            m_unpacked += unpacked - counted;
            counted = unpacked;
        }
        // Past the grace, what has been unpacked is held to its ratio of what it took.
        if (unpacked > kPartGrace && unpacked > kPartRatio * taken) {
            ok = refuse();
            break;
        }
        if (unpacked > limit) {
            ok = refuse();
            break;
        }
        if (m_unpacked > m_wholeLimit) {
            ok = false;
            break;
        }
        if (!consume(context, chunk.constData(), n))
            break;
    }
    zip_fclose(file);
    return ok;
}

std::optional<QByteArray> Package::read(const QString& part, long long limit, QString* error, bool* tooLarge) const
{
    QByteArray content;
    bool over = false;
    const bool ok = readChunks(part, [&](const char* data, long long size) {
        if (content.size() + size > limit) {
            over = true;
            return false;
        }
        // Grown by doubling, up to the limit: left to itself the array here is reallocated, and
        // copied, for every piece appended. The size the zip states is not used, as it may lie.
        if (content.capacity() < content.size() + size)
            content.reserve(std::min(limit, std::max(2 * content.capacity(), content.size() + size)));
        content.append(data, static_cast<qsizetype>(size));
        return true;
    });
    if (this->over()) {
        if (error)
            *error = unpackedTooMuchText();
        over = true;
    } else if (over && error) {
        *error = QStringLiteral("工作簿“%1”中的“%2”解压后过大（超过 %3 MB），不能写入。").arg(m_shown, part).arg(limit >> 20);
    }
    if (tooLarge)
        *tooLarge = over;
    if (over)
        return std::nullopt;
    if (!ok) {
        if (error)
            *error = readFailure(part);
        return std::nullopt;
    }
    return content;
}

bool Package::charge(long long bytes) const
{
    m_unpacked += std::max(0LL, std::min(bytes, m_wholeLimit + 1));
    return !over();
}

QString Package::unpackedTooMuchText() const
{
    if (!m_overPart.isEmpty()) {
        return QStringLiteral("工作簿“%1”中的%2解压后超过压缩时的 %3 倍，工作簿似乎已损坏，不能写入。")
            .arg(m_shown, partNamed(m_overPart, m_sheetOfPart.value(m_overPart.toLower())))
            .arg(kPartRatio);
    }
    return QStringLiteral("工作簿“%1”解压后过大（合计超过 %2 MB，远大于文件本身），工作簿似乎已损坏，不能写入。")
        .arg(m_shown)
        .arg(m_wholeLimit >> 20);
}

QString Package::readFailure(const QString& part) const
{
    if (over())
        return unpackedTooMuchText();
    return has(part) ? QStringLiteral("工作簿“%1”中的%2无法读出：%3。")
                           .arg(m_shown, partNamed(part, m_sheetOfPart.value(part.toLower())), m_readError)
                     : QStringLiteral("工作簿“%1”中缺少“%2”。").arg(m_shown, part);
}

QString Package::write(const QString& part, QByteArray content)
{
    m_buffers.push_back(std::move(content));
    const QByteArray& kept = m_buffers.back();
    zip_source_t* source = zip_source_buffer(m_zip, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0);
    if (!source)
        return QStringLiteral("无法写入“%1”：%2。").arg(part, zipError(m_zip));
    // Replaced where it stands: tools that recognise an Office file by its first entry still do.
    if (const long long index = indexOf(part); index >= 0) {
        if (zip_file_replace(m_zip, static_cast<zip_uint64_t>(index), source, 0) != 0) {
            zip_source_free(source);
            return QStringLiteral("无法写入“%1”：%2。").arg(part, zipError(m_zip));
        }
        return {};
    }
    return add(part, part, source);
}

QString Package::write(const QString& part, std::FILE* content)
{
    // libzip closes the stream with the source, at commit or when the package is discarded.
    zip_source_t* source = zip_source_filep(m_zip, content, 0, -1);
    if (!source) {
        std::fclose(content);
        return QStringLiteral("无法写入“%1”：%2。").arg(part, zipError(m_zip));
    }
    // A replaced entry is compressed at the level of the entry it replaces, for libzip's files
    // its slow level 9 whatever is asked; a large part goes in as a new entry of the same name.
    QString name = part;
    if (const long long old = indexOf(part); old >= 0) {
        name = utf8Text(zip_get_name(m_zip, static_cast<zip_uint64_t>(old), ZIP_FL_ENC_RAW));
        if (zip_delete(m_zip, static_cast<zip_uint64_t>(old)) != 0) {
            zip_source_free(source);
            return QStringLiteral("无法写入“%1”：%2。").arg(part, zipError(m_zip));
        }
        m_index.remove(key(part.toUtf8()));
    }
    return add(part, name, source);
}

QString Package::add(const QString& part, const QString& name, zip_source_t* source)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.contains('\0')) { // libzip would take the name up to the NUL
        zip_source_free(source);
        return QStringLiteral("无法写入“%1”：名称不正确。").arg(part);
    }
    const zip_int64_t index = zip_file_add(m_zip, utf8.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return QStringLiteral("无法写入“%1”：%2。").arg(part, zipError(m_zip));
    }
    m_index.insert(key(part.toUtf8()), index);
    m_removed.removeAll(part.toLower());
    // zlib's usual level: several times faster than libzip's default for a few percent of size.
    zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    return {};
}

QString Package::remove(const QString& part)
{
    const long long index = indexOf(part);
    if (index < 0)
        return {};
    if (zip_delete(m_zip, static_cast<zip_uint64_t>(index)) != 0)
        return QStringLiteral("无法删除“%1”：%2。").arg(part, zipError(m_zip));
    m_index.remove(key(part.toUtf8()));
    m_removed.append(part.toLower());
    return {};
}

QString Package::commit()
{
    // A read that stopped at the bound may have been taken for a part that is missing or
    // damaged, and the edit gone on: the workbook is refused all the same.
    if (over())
        return unpackedTooMuchText();
    if (zip_close(m_zip) != 0) {
        const QString text = zipError(m_zip);
        return QStringLiteral("保存工作簿时出错：%1。").arg(text);
    }
    m_zip = nullptr;
    m_buffers.clear();
    return {};
}

// --- Package conventions --------------------------------------------------------------------

QString relationshipsPartOf(const QString& part)
{
    const auto slash = part.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    return folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolveTarget(const QString& source, const QString& target)
{
    const QString decoded = utf8Text(QByteArray::fromPercentEncoding(target.toUtf8()));
    QStringList parts;
    if (!decoded.startsWith(u'/')) {
        parts = source.split(u'/');
        parts.removeLast(); // the source's own file name
    }
    for (const QString& piece : decoded.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join(u'/');
}

std::optional<std::vector<Relationship>> parseRelationships(const QByteArray& xml, XmlScanner::Problem* problem)
{
    std::vector<Relationship> relationships;
    XmlReader reader(xml);
    while (reader.next()) {
        if (!reader.isStart() || reader.localName() != "Relationship")
            continue;
        relationships.push_back({reader.attribute("Id"), reader.attribute("Type"), reader.attribute("Target"),
                                 reader.attribute("TargetMode") == QLatin1String("External")});
    }
    if (reader.failed()) {
        if (problem)
            *problem = reader.problem();
        return std::nullopt;
    }
    return relationships;
}

bool isRelationshipType(const QString& type, QStringView last)
{
    return type.endsWith(last) && type.size() > last.size() && type.at(type.size() - last.size() - 1) == u'/';
}

QString ContentTypes::typeOf(const QString& part) const
{
    const auto it = overrides.constFind(part.toLower());
    if (it != overrides.cend())
        return *it;
    const auto dot = part.lastIndexOf(u'.');
    return dot < 0 ? QString() : defaults.value(part.mid(dot + 1).toLower());
}

std::optional<ContentTypes> parseContentTypes(const QByteArray& xml, XmlScanner::Problem* problem)
{
    ContentTypes types;
    XmlReader reader(xml);
    while (reader.next()) {
        if (!reader.isStart())
            continue;
        const QByteArrayView name = reader.localName();
        if (name == "Default") {
            types.defaults.insert(reader.attribute("Extension").toLower(), reader.attribute("ContentType"));
        } else if (name == "Override") {
            QString part = reader.attribute("PartName");
            if (part.startsWith(u'/'))
                part.remove(0, 1);
            types.overrides.insert(part.toLower(), reader.attribute("ContentType"));
        }
    }
    if (reader.failed()) {
        if (problem)
            *problem = reader.problem();
        return std::nullopt;
    }
    return types;
}

} // namespace xlsx::detail
