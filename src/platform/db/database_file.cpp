#include "platform/db/database_file.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#ifdef Q_OS_WIN
#include <filesystem>
#else
#include "platform/db/open_guard.h"

#include <cstdlib>

#include <fcntl.h>
#endif

namespace db {

namespace {

#ifdef Q_OS_WIN
struct OpenFile {
    quint64 token = 0;
    QString path; // absolute, as given
    // The same file with every link resolved: SQLite resolves links and keeps its "-wal" and
    // "-shm" beside the file a link points at.
    QString real;
};

QMutex g_mutex;
QList<OpenFile> g_open; // one entry per open connection; a file open twice is listed twice
quint64 g_nextToken = 1;

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// What SQLite keeps beside a database file while it is open.
const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

// SQLite's names as a file system that ignores case compares them, on every file system, as the
// open guard compares them elsewhere: only ASCII letters fold.
QChar asciiLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() - u'A' + u'a') : c; }

bool sameIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool sameFile(const QString& path, const QString& other)
{
    // Windows keeps its locks per handle, so the handles this opens cost no lock.
    std::error_code failed;
    return std::filesystem::equivalent(QFileInfo(path).filesystemFilePath(), QFileInfo(other).filesystemFilePath(), failed);
}
#endif

bool isOpenDatabaseFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
#ifdef Q_OS_WIN
    const QString spelled = absolute(path);
    const QMutexLocker lock(&g_mutex);
    for (const OpenFile& open : std::as_const(g_open)) {
        for (const QString& base : {open.path, open.real}) {
            if (base.isEmpty())
                continue;
            for (const char* companion : kCompanions) {
                const QString name = base + QLatin1String(companion);
                if (sameIgnoringAsciiCase(spelled, name) || sameFile(path, name))
                    return true;
            }
        }
    }
    return false;
#else
    // The same test the open guard makes, by device and inode of the file and of its folder.
    return detail::IsGuardedFile(AT_FDCWD, QFile::encodeName(path).constData());
#endif
}

// The SQLite database whose "-wal", "-shm" or "-journal" `path` names, or empty. A file there
// whose header cannot be read is taken for one (`unreadable`), and a name that cannot be
// followed as the kernel follows it may lead to one (`cannotFollow`): a check that cannot tell
// refuses.
struct Beside {
    QString database;
    bool unreadable = false;
    bool cannotFollow = false;
};

Beside foreignDatabaseOf(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
#ifdef Q_OS_WIN
    QString name = path;
    while (name.size() > 1 && (name.endsWith(u'/') || name.endsWith(u'\\')))
        name.chop(1);
    for (const char* companion : kCompanions) {
        const QLatin1String suffix(companion);
        if (suffix.isEmpty() || name.size() <= suffix.size()
            || !sameIgnoringAsciiCase(QStringView(name).right(suffix.size()), QString(suffix)))
            continue;
        const QString database = name.left(name.size() - suffix.size());
        const QFileInfo info(database);
        if (!info.isFile() || info.isSymLink() || info.size() < 16)
            continue;
        QFile file(database);
        if (!file.open(QIODevice::ReadOnly))
            return Beside{database, true};
        const QByteArray header = file.read(16);
        if (header.size() < 16)
            return Beside{database, true};
        if (header == QByteArray("SQLite format 3", 16))
            return Beside{database, false};
    }
    return {};
#else
    const detail::ForeignDatabase found = detail::ForeignDatabaseOf(AT_FDCWD, QFile::encodeName(path).constData());
    return Beside{QFile::decodeName(found.path.c_str()), found.unreadable, found.cannotFollow};
#endif
}

} // namespace

QString DatabaseFileRefusal(const QString& path)
{
    // First: a name whose way the guard cannot follow counts as ours too, but may lead anywhere.
    const Beside beside = foreignDatabaseOf(path);
    if (beside.cannotFollow)
        return QStringLiteral(
                   "无法确定“%1”指向哪个文件（经过的链接太多、链接无法读取或名称太长），因此不能作为别的文件打开或写入。")
            .arg(QDir::toNativeSeparators(path));
    if (isOpenDatabaseFile(path))
        return QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
            .arg(QDir::toNativeSeparators(path));
    if (beside.database.isEmpty())
        return {};
    if (beside.unreadable)
        return QStringLiteral("“%1”是 SQLite 会在文件“%2”旁保存的文件；“%2”无法读取，可能是别的程序正在使用的"
                              "数据库，因此“%1”不能作为别的文件打开或写入。")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(beside.database));
    return QStringLiteral("“%1”是 SQLite 在数据库“%2”旁保存的文件，属于正在使用该数据库的程序，不能作为别的文件打开或写入。")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(beside.database));
}

namespace detail {

quint64 AddOpenDatabaseFile(const QString& path, const QString& sqliteName)
{
    // Called once SQLite has the file open, so the file exists and its links resolve.
#ifdef Q_OS_WIN
    Q_UNUSED(sqliteName);
    const QMutexLocker lock(&g_mutex);
    g_open.append(OpenFile{g_nextToken, absolute(path), QFileInfo(path).canonicalFilePath()});
    return g_nextToken++;
#else
    // The file SQLite opened first, then the name given as it stands (never cleaned as text:
    // "link/.." is the folder above the link's target) and with every link resolved.
    std::vector<std::string> names;
    if (!sqliteName.isEmpty())
        names.push_back(QFile::encodeName(sqliteName).toStdString());
    const QByteArray given = QFile::encodeName(path);
    names.push_back(given.toStdString());
    if (char* real = ::realpath(given.constData(), nullptr)) {
        names.emplace_back(real);
        std::free(real);
    }
    return GuardDatabaseFile(names);
#endif
}

void RemoveOpenDatabaseFile(quint64 token)
{
#ifdef Q_OS_WIN
    const QMutexLocker lock(&g_mutex);
    for (qsizetype i = 0; i < g_open.size(); ++i) {
        if (g_open[i].token == token) {
            g_open.removeAt(i);
            return;
        }
    }
#else
    UnguardDatabaseFile(token);
#endif
}

} // namespace detail

} // namespace db
