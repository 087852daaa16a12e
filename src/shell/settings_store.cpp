#include "shell/settings_store.h"

#include "platform/db/database_file.h"
#include "platform/vb/whole_file.h"

#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {

#ifndef Q_OS_WIN
// The group a "[group]" line opens, also when a comment follows it ("[DBConfig] ; 数据库");
// nothing for any other line. A ']' inside the name is kept as long as a later one ends it.
std::optional<QString> groupName(const QString& bare)
{
    if (!bare.startsWith(u'['))
        return std::nullopt;
    for (qsizetype close = bare.indexOf(u']'); close > 0; close = bare.indexOf(u']', close + 1)) {
        const QString rest = bare.mid(close + 1).trimmed();
        if (rest.isEmpty() || rest.startsWith(u';') || rest.startsWith(u'#'))
            return bare.mid(1, close - 1).trimmed();
    }
    return std::nullopt;
}

// The file is read as it is written by hand: "[group]" lines and "key=value" lines, the value
// taken literally: everything after the first '=' up to the line end, blanks included (a
// password may begin or end with one). Qt's own INI format would read "dbhost\SQLEXPRESS" as an
// escape, a password with ';' as a comment and one with ',' as a list. Lines starting with ';'
// or '#' are comments, and so is a ';' or '#' after a group line's ']' and what follows it. Keys
// are "group/key".
QMap<QString, QString> readPlainIni(const QByteArray& bytes)
{
    QMap<QString, QString> map;
    QString group;
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString bare = line.trimmed();
        if (bare.isEmpty() || bare.startsWith(u';') || bare.startsWith(u'#'))
            continue;
        if (const std::optional<QString> name = groupName(bare)) {
            group = *name;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        map.insert(group + u'/' + key, line.mid(equals + 1));
    }
    return map;
}

// A store written by hand holds a few short groups, a few hundred bytes. Anything past a
// mebibyte is not such a file, and is not read into memory at every login to find out.
constexpr qint64 kStoreLimit = 1024 * 1024;

struct StoreFile {
    QByteArray bytes;
    QString problem; // why a file that is there was not read; empty when it was read or is missing
};

// The store's bytes, read without ever waiting: the name may lead to a FIFO or a device.
StoreFile readStoreFile(const QString& file)
{
    vb::WholeFile read = vb::ReadWholeFile(file, kStoreLimit);
    switch (read.failure) {
    case vb::WholeFile::Failure::None: return StoreFile{std::move(read.bytes), {}};
    case vb::WholeFile::Failure::Missing: return StoreFile{};
    case vb::WholeFile::Failure::NotRegular:
        return StoreFile{{}, QStringLiteral("数据库设置文件“%1”不是普通文件，没有读取。").arg(file)};
    case vb::WholeFile::Failure::TooLarge:
        return StoreFile{{}, QStringLiteral("数据库设置文件“%1”太大（超过 1 MB），没有读取。").arg(file)};
    case vb::WholeFile::Failure::Unreadable: break;
    }
    return StoreFile{{}, QStringLiteral("数据库设置文件“%1”无法读取：%2。").arg(file, read.problem)};
}
#endif

// One group of the store. Groups and keys are matched without regard to case, as in the
// registry the suite's programs use.
class StoreGroup {
public:
    explicit StoreGroup(const QString& group) : m_group(group)
    {
#ifdef Q_OS_WIN
        m_store = std::make_unique<QSettings>(SettingsStoreLocation(), QSettings::NativeFormat);
        for (const QString& present : m_store->childGroups()) {
            if (present.compare(group, Qt::CaseInsensitive) == 0) {
                m_store->beginGroup(present);
                return;
            }
        }
        m_store->beginGroup(group);
#else
        // Read here rather than by QSettings, and only when it is not the open database (a
        // link to it, say): reading it would drop the database's locks, and QSettings may
        // write a file back in its place.
        const QString file = SettingsStoreLocation();
        if (!db::DatabaseFileRefusal(file).isEmpty())
            return;
        const StoreFile read = readStoreFile(file);
        m_values = readPlainIni(read.bytes);
        m_problem = read.problem;
#endif
    }

    // Why the store is there but was not read; empty when it was read or is not there.
    QString problem() const { return m_problem; }

    QString text(const QString& key, const QString& fallback = QString()) const
    {
#ifdef Q_OS_WIN
        for (const QString& present : m_store->childKeys()) {
            if (present.compare(key, Qt::CaseInsensitive) == 0)
                return m_store->value(present).toString();
        }
#else
        const QString wanted = m_group + u'/' + key;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (it.key().compare(wanted, Qt::CaseInsensitive) == 0)
                return it.value();
        }
#endif
        return fallback;
    }

private:
    QString m_group;
#ifdef Q_OS_WIN
    std::unique_ptr<QSettings> m_store;
#else
    QMap<QString, QString> m_values;
#endif
    QString m_problem;
};

// A value that would end early or lose its quotes in the key=value form is quoted.
QString connectionValue(const QString& value)
{
    if (!value.contains(u';') && !value.startsWith(u'\'') && !value.startsWith(u'"') && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString SettingsStoreLocation()
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\澜栖2011");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/澜栖2011.conf");
#endif
}

namespace {
std::optional<DbSettings>& dbSettingsOverride()
{
    static std::optional<DbSettings> settings;
    return settings;
}
} // namespace

void OverrideDbSettings(const DbSettings& settings) { dbSettingsOverride() = settings; }

void ClearDbSettingsOverride() { dbSettingsOverride().reset(); }

DbSettings ReadDbSettings()
{
    if (dbSettingsOverride())
        return *dbSettingsOverride();
    const StoreGroup store(QStringLiteral("DBConfig"));
    DbSettings settings;
    settings.svr = store.text(QStringLiteral("Svr"));
    settings.uid = store.text(QStringLiteral("UID"));
    settings.pwd = store.text(QStringLiteral("PWD"));
    settings.dbName = store.text(QStringLiteral("DBname"));
    settings.provider = store.text(QStringLiteral("Provider"));
    settings.storeProblem = store.problem();
    return settings;
}

QString DbSettingsProblem(const DbSettings& settings)
{
    if (!settings.svr.trimmed().isEmpty())
        return QString();
    if (!settings.storeProblem.isEmpty())
        return settings.storeProblem;
    const QString what = settings.provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("数据库文件的路径")
                           : QStringLiteral("数据库服务器，例如 dbhost\\SQLEXPRESS");
#ifdef Q_OS_WIN
    return QStringLiteral("数据库设置中没有 Svr。设置读自注册表项“%1\\DBConfig”，请在其中设置 Svr（%2）。")
        .arg(SettingsStoreLocation(), what);
#else
    const QString file = SettingsStoreLocation();
    const QString missing = QFileInfo::exists(file) ? QString() : QStringLiteral("（该文件还不存在）");
    return QStringLiteral("数据库设置中没有 Svr。设置读自文件“%1”%2，请在其中的 [DBConfig] 组里设置 Svr（%3）。")
        .arg(file, missing, what);
#endif
}

QString BuildConnectionString(const DbSettings& settings)
{
    if (settings.provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Provider=SQLite;Data Source=") + connectionValue(settings.svr);
    const QString provider = settings.provider.isEmpty() ? QStringLiteral("SQLOLEDB.1") : settings.provider;
    return QStringLiteral("Provider=") + provider + QStringLiteral(";Password=") + settings.pwd
         + QStringLiteral(";Persist Security Info=False;User ID=") + settings.uid + QStringLiteral(";Initial Catalog='")
         + settings.dbName + QStringLiteral("';Data Source='") + settings.svr + QStringLiteral("'");
}

QString ServiceUser()
{
    return StoreGroup(QStringLiteral("Security")).text(QStringLiteral("ServiceUser"), QStringLiteral("kw"));
}

QString ServicePassword()
{
    return StoreGroup(QStringLiteral("Security")).text(QStringLiteral("ServicePassword"), QStringLiteral("plumcaravesh8351"));
}

QString ContactAddress() { return StoreGroup(QStringLiteral("Contact")).text(QStringLiteral("Address")); }
