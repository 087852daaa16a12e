#include "shell/settings_store.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

namespace {

#ifndef Q_OS_WIN
// The file is read as it is written by hand: "[group]" lines and "key=value" lines, the value
// taken literally: everything after the first '=' up to the line end, blanks included (a
// password may begin or end with one). Qt's own INI format would read "dbhost\SQLEXPRESS" as an
// escape, a password with ';' as a comment and one with ',' as a list. Lines starting with ';'
// or '#' are comments.
bool readPlainIni(QIODevice& device, QSettings::SettingsMap& map)
{
    QString group;
    QStringList lines = QString::fromUtf8(device.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString bare = line.trimmed();
        if (bare.isEmpty() || bare.startsWith(u';') || bare.startsWith(u'#'))
            continue;
        if (bare.startsWith(u'[') && bare.endsWith(u']')) {
            group = bare.mid(1, bare.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        map.insert(group.isEmpty() ? key : group + u'/' + key, line.mid(equals + 1));
    }
    return true;
}

bool writePlainIni(QIODevice& device, const QSettings::SettingsMap& map)
{
    QString text;
    QString group;
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(u'/');
        const QString keyGroup = slash < 0 ? QString() : it.key().left(slash);
        if (first || keyGroup != group) {
            if (!first)
                text += u'\n';
            if (!keyGroup.isEmpty())
                text += u'[' + keyGroup + QStringLiteral("]\n");
            group = keyGroup;
            first = false;
        }
        text += it.key().mid(slash + 1) + u'=' + it.value().toString() + u'\n';
    }
    return device.write(text.toUtf8()) >= 0;
}
#endif

// Groups and keys are matched without regard to case, as in the registry the suite's programs
// use.
void beginGroup(QSettings& store, const QString& group)
{
    for (const QString& present : store.childGroups()) {
        if (present.compare(group, Qt::CaseInsensitive) == 0) {
            store.beginGroup(present);
            return;
        }
    }
    store.beginGroup(group);
}

QString readText(QSettings& store, const QString& key, const QString& fallback = QString())
{
    for (const QString& present : store.childKeys()) {
        if (present.compare(key, Qt::CaseInsensitive) == 0)
            return store.value(present).toString();
    }
    return fallback;
}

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

std::unique_ptr<QSettings> OpenSettingsStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(SettingsStoreLocation(), QSettings::NativeFormat);
#else
    static const QSettings::Format plainIni = QSettings::registerFormat(QStringLiteral("conf"), readPlainIni,
                                                                        writePlainIni);
    return std::make_unique<QSettings>(SettingsStoreLocation(), plainIni);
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
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    beginGroup(*store, QStringLiteral("DBConfig"));
    DbSettings settings;
    settings.svr = readText(*store, QStringLiteral("Svr"));
    settings.uid = readText(*store, QStringLiteral("UID"));
    settings.pwd = readText(*store, QStringLiteral("PWD"));
    settings.dbName = readText(*store, QStringLiteral("DBname"));
    settings.provider = readText(*store, QStringLiteral("Provider"));
    return settings;
}

QString DbSettingsProblem(const DbSettings& settings)
{
    if (!settings.svr.trimmed().isEmpty())
        return QString();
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
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    beginGroup(*store, QStringLiteral("Security"));
    return readText(*store, QStringLiteral("ServiceUser"), QStringLiteral("kw"));
}

QString ServicePassword()
{
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    beginGroup(*store, QStringLiteral("Security"));
    return readText(*store, QStringLiteral("ServicePassword"), QStringLiteral("plumcaravesh8351"));
}

QString ContactAddress()
{
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    beginGroup(*store, QStringLiteral("Contact"));
    return readText(*store, QStringLiteral("Address"));
}
