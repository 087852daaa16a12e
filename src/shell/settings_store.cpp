#include "shell/settings_store.h"

#include <QIODevice>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

namespace {

#ifndef Q_OS_WIN
// The file is read as it is written by hand: "[group]" lines and "key=value" lines, the value
// taken literally up to the end of the line (blanks around it dropped). Qt's own INI format
// would read "dbhost\SQLEXPRESS" as an escape, a password with ';' as a comment and one with
// ',' as a list. Lines starting with ';' or '#' are comments.
bool readPlainIni(QIODevice& device, QSettings::SettingsMap& map)
{
    QString group;
    const QStringList lines = QString::fromUtf8(device.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        map.insert(group.isEmpty() ? key : group + u'/' + key, value);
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

// Keys are matched without regard to case, as in the registry the suite's programs use.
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

std::unique_ptr<QSettings> OpenSettingsStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\澜栖2011"), QSettings::NativeFormat);
#else
    static const QSettings::Format plainIni = QSettings::registerFormat(QStringLiteral("conf"), readPlainIni,
                                                                        writePlainIni);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QStringLiteral("/澜栖2011.conf"), plainIni);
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
    store->beginGroup(QStringLiteral("DBConfig"));
    DbSettings settings;
    settings.svr = readText(*store, QStringLiteral("Svr"));
    settings.uid = readText(*store, QStringLiteral("UID"));
    settings.pwd = readText(*store, QStringLiteral("PWD"));
    settings.dbName = readText(*store, QStringLiteral("DBname"));
    settings.provider = readText(*store, QStringLiteral("Provider"));
    return settings;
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
    store->beginGroup(QStringLiteral("Security"));
    return readText(*store, QStringLiteral("ServiceUser"), QStringLiteral("kw"));
}

QString ServicePassword()
{
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->beginGroup(QStringLiteral("Security"));
    return readText(*store, QStringLiteral("ServicePassword"), QStringLiteral("plumcaravesh8351"));
}

QString ContactAddress()
{
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->beginGroup(QStringLiteral("Contact"));
    return readText(*store, QStringLiteral("Address"));
}
