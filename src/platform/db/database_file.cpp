#include "platform/db/database_file.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <filesystem>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace db {

namespace {

// What SQLite keeps beside a database file while it is open.
const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

struct OpenFile {
    QString path; // absolute, as given
    // The same file with every link resolved: SQLite resolves links and keeps its "-wal" and
    // "-shm" beside the file a link points at.
    QString real;
    // The database file as it was when opened: a rename or a new link leaves it the same file.
#ifndef Q_OS_WIN
    dev_t device = 0;
    ino_t inode = 0;
#endif
};

QMutex g_mutex;
QList<OpenFile> g_open; // one entry per open connection; a file open twice is listed twice

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

#ifndef Q_OS_WIN
// stat() follows links and reads nothing of the file.
std::optional<std::pair<dev_t, ino_t>> identity(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}
#endif

bool sameFile(const QString& path, const QString& other)
{
#ifndef Q_OS_WIN
    const auto a = identity(path);
    const auto b = identity(other);
    return a && b && *a == *b;
#else
    // Windows keeps its locks per handle, so the handles this opens cost no lock.
    std::error_code failed;
    return std::filesystem::equivalent(QFileInfo(path).filesystemFilePath(), QFileInfo(other).filesystemFilePath(), failed);
#endif
}

bool isOpenDatabaseFile(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString spelled = absolute(path);
#ifndef Q_OS_WIN
    const auto file = identity(path);
#endif
    const QMutexLocker lock(&g_mutex);
    for (const OpenFile& open : std::as_const(g_open)) {
#ifndef Q_OS_WIN
        if (file && file->first == open.device && file->second == open.inode)
            return true;
#endif
        for (const QString& base : {open.path, open.real}) {
            if (base.isEmpty())
                continue;
            for (const char* companion : kCompanions) {
                const QString name = base + QLatin1String(companion);
                // The name alone counts too: a file of that name that does not exist yet is
                // still one SQLite may create.
                if (spelled == name || sameFile(path, name))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

QString DatabaseFileRefusal(const QString& path)
{
    if (!isOpenDatabaseFile(path))
        return {};
    return QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。").arg(QDir::toNativeSeparators(path));
}

namespace detail {

void AddOpenDatabaseFile(const QString& path)
{
    // Called once SQLite has the file open, so the file exists and its links resolve.
    OpenFile file{absolute(path), QFileInfo(path).canonicalFilePath()};
#ifndef Q_OS_WIN
    if (const auto id = identity(path)) {
        file.device = id->first;
        file.inode = id->second;
    }
#endif
    const QMutexLocker lock(&g_mutex);
    g_open.append(file);
}

void RemoveOpenDatabaseFile(const QString& path)
{
    const QString spelled = absolute(path);
    const QMutexLocker lock(&g_mutex);
    for (qsizetype i = 0; i < g_open.size(); ++i) {
        if (g_open[i].path == spelled) {
            g_open.removeAt(i);
            return;
        }
    }
}

} // namespace detail

} // namespace db
