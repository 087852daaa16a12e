#include "platform/xlsx/package.h"
#include "platform/xlsx/xml_edit.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <zip.h>

namespace xlsx::detail {

namespace {

QString zipError(zip_t* archive) { return QString::fromLocal8Bit(zip_strerror(archive)); }

} // namespace

Package::~Package()
{
    if (m_zip)
        zip_discard(m_zip);
}

QString Package::open(const QString& file, const QString& shown)
{
    m_shown = shown;
    int code = 0;
    m_zip = zip_open(QFile::encodeName(file).constData(), 0, &code);
    if (m_zip) {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        m_index.reserve(static_cast<qsizetype>(count));
        for (zip_int64_t i = 0; i < count; ++i) {
            // The first of equal names wins, as with libzip's own look-up.
            if (const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
                name && !m_index.contains(key(name)))
                m_index.insert(key(name), i);
        }
        return {};
    }
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
        return QStringLiteral("文件“%1”不是 xlsx 格式的 Excel 工作簿。").arg(shown);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return QStringLiteral("无法打开工作簿“%1”：%2。").arg(shown, text);
}

QByteArray Package::key(const QByteArray& name) { return name.toLower(); }

long long Package::indexOf(const QString& part) const { return m_index.value(key(part.toUtf8()), -1); }

bool Package::has(const QString& part) const { return indexOf(part) >= 0; }

bool Package::readChunksImpl(const QString& part, bool (*consume)(void*, const char*, long long), void* context) const
{
    const long long index = indexOf(part);
    if (index < 0)
        return false;
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return false;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0 || !consume(context, chunk.constData(), n))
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
    if (tooLarge)
        *tooLarge = over;
    if (over) {
        if (error)
            *error =
                QStringLiteral("工作簿“%1”中的“%2”解压后过大（超过 %3 MB），不能写入。").arg(m_shown, part).arg(limit >> 20);
        return std::nullopt;
    }
    if (!ok) {
        if (error)
            *error = has(part) ? QStringLiteral("工作簿“%1”中的“%2”无法读出：%3。").arg(m_shown, part, zipError(m_zip))
                               : QStringLiteral("工作簿“%1”中缺少“%2”。").arg(m_shown, part);
        return std::nullopt;
    }
    return content;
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

QString Package::write(const QString& part, std::unique_ptr<QTemporaryFile> content)
{
    const QByteArray file = QFile::encodeName(content->fileName());
    m_files.push_back(std::move(content));
    zip_source_t* source = zip_source_file(m_zip, file.constData(), 0, -1);
    if (!source)
        return QStringLiteral("无法写入“%1”：%2。").arg(part, zipError(m_zip));
    // A replaced entry is compressed at the level of the entry it replaces, for libzip's files
    // its slow level 9 whatever is asked; a large part goes in as a new entry of the same name.
    QString name = part;
    if (const long long old = indexOf(part); old >= 0) {
        name = QString::fromUtf8(zip_get_name(m_zip, static_cast<zip_uint64_t>(old), ZIP_FL_ENC_RAW));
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
    return {};
}

QString Package::commit()
{
    if (zip_close(m_zip) != 0) {
        const QString text = zipError(m_zip);
        return QStringLiteral("保存工作簿时出错：%1。").arg(text);
    }
    m_zip = nullptr;
    m_buffers.clear();
    m_files.clear();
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
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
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

std::optional<std::vector<Relationship>> parseRelationships(const QByteArray& xml)
{
    std::vector<Relationship> relationships;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        relationships.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                                 a.value(QLatin1String("Target")).toString(),
                                 a.value(QLatin1String("TargetMode")) == QLatin1String("External")});
    }
    if (reader.hasError())
        return std::nullopt;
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

std::optional<ContentTypes> parseContentTypes(const QByteArray& xml)
{
    ContentTypes types;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = localName(reader.qualifiedName()).toString();
        const QXmlStreamAttributes a = reader.attributes();
        if (name == QLatin1String("Default")) {
            types.defaults.insert(a.value(QLatin1String("Extension")).toString().toLower(),
                                  a.value(QLatin1String("ContentType")).toString());
        } else if (name == QLatin1String("Override")) {
            QString part = a.value(QLatin1String("PartName")).toString();
            if (part.startsWith(u'/'))
                part.remove(0, 1);
            types.overrides.insert(part.toLower(), a.value(QLatin1String("ContentType")).toString());
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return types;
}

} // namespace xlsx::detail
