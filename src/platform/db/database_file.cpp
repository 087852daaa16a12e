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

#include <fcntl.h>
#endif

namespace db {

namespace {

struct OpenFile {
    QString path; // absolute, as given
#ifdef Q_OS_WIN
    // The same file with every link resolved: SQLite resolves links and keeps its "-wal" and
    // "-shm" beside the file a link points at.
    QString real;
#else
    std::uint64_t guard = 0;
#endif
};

QMutex g_mutex;
QList<OpenFile> g_open; // one entry per open connection; a file open twice is listed twice

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

#ifdef Q_OS_WIN
// What SQLite keeps beside a database file while it is open.
const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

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
                if (spelled == name || sameFile(path, name))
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
    OpenFile file{absolute(path), {}};
#ifdef Q_OS_WIN
    file.real = QFileInfo(path).canonicalFilePath();
#else
    file.guard = GuardDatabaseFile(QFile::encodeName(file.path).toStdString(),
                                   QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString());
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
#ifndef Q_OS_WIN
            UnguardDatabaseFile(g_open[i].guard);
#endif
            g_open.removeAt(i);
            return;
        }
    }
}

} // namespace detail

} // namespace db
