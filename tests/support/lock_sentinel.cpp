#include "lock_sentinel.h"

#include "platform/db/connection.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// The identity of a file as /proc/locks writes it ("major:minor:inode"); empty when there is
// no such file.
QByteArray LockKey(const QString& path)
{
#ifdef Q_OS_LINUX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The device in hex, as /proc/locks writes it.
    return QByteArray::number(major(status.st_dev), 16).rightJustified(2, '0') + ':'
         + QByteArray::number(minor(status.st_dev), 16).rightJustified(2, '0') + ':'
         + QByteArray::number(quint64(status.st_ino));
#else
    Q_UNUSED(path);
    return {};
#endif
}

// What a connection in WAL mode lost since its open, or empty when it lost nothing: `path` is
// the database file as SQLite names it, `fileKey` and `shmKey` the identities the file and its
// "-shm" had at the open (empty for a "-shm" not there then). Reads /proc/locks and the files'
// status, and opens neither file.
QString WhatTheConnectionLost(const QString& path, const QByteArray& fileKey, const QByteArray& shmKey)
{
#ifdef Q_OS_LINUX
    if (fileKey.isEmpty())
        return {}; // not identified at the open: nothing to tell by
    const QByteArray file = LockKey(path);
    if (file.isEmpty())
        return QStringLiteral("the file is gone from its name (moved or removed)");
    if (file != fileKey)
        return QStringLiteral("another file has taken its name (it was moved or replaced)");
    const QByteArray shm = LockKey(path + QStringLiteral("-shm"));
    if (shm.isEmpty())
        return shmKey.isEmpty() ? QString() : QStringLiteral("its \"-shm\" is gone");
    if (!shmKey.isEmpty() && shm != shmKey)
        return QStringLiteral("another file has taken the name of its \"-shm\"");
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {}; // nothing to tell by
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    bool fileLocked = false;
    bool shmLocked = false;
    // "1: POSIX  ADVISORY  READ 12548 fe:00:10953043 1073741826 1073742335"; a lock waited
    // for has "->" after the number.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[1] != "POSIX" || fields[4] != self)
            continue;
        fileLocked = fileLocked || fields[5] == file;
        shmLocked = shmLocked || fields[5] == shm;
    }
    if (fileLocked && shmLocked)
        return {};
    if (!fileLocked && !shmLocked)
        return QStringLiteral("it holds no lock on the file nor on its \"-shm\"");
    return fileLocked ? QStringLiteral("it holds no lock on its \"-shm\"") : QStringLiteral("it holds no lock on the file");
#else
    Q_UNUSED(path);
    Q_UNUSED(fileKey);
    Q_UNUSED(shmKey);
    return {};
#endif
}

// What each open connection had at its open.
struct Opened {
    QByteArray fileKey;
    QByteArray shmKey;
};

QHash<const db::Connection*, Opened>& opened()
{
    static QHash<const db::Connection*, Opened> connections;
    return connections;
}

QString fetchText(db::Connection& connection, const char* pragma)
{
    return connection.scalar(QString::fromLatin1(pragma)).valueOr(QVariant()).toString().toLower();
}

void noteAtOpen(db::Connection& connection, const QString& path)
{
    opened().insert(&connection, Opened{LockKey(path), LockKey(path + QStringLiteral("-shm"))});
}

void checkAtClose(db::Connection& connection, const QString& path)
{
    const Opened was = opened().take(&connection);
    // Only WAL in the normal locking mode keeps both files and both locks between statements;
    // a test may have switched to another mode on purpose.
    if (fetchText(connection, "PRAGMA journal_mode") != QLatin1String("wal")
        || fetchText(connection, "PRAGMA locking_mode") != QLatin1String("normal"))
        return;
    const QString lost = WhatTheConnectionLost(path, was.fileKey, was.shmKey);
    if (lost.isEmpty())
        return;
    const QString message =
        QStringLiteral("Something in the process reached the database file %1 while it was open: %2").arg(path, lost);
    if (QTest::currentTestFunction()) {
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return;
    }
    qCritical("%s", qPrintable(message));
    std::abort();
}

const bool g_installed = (db::SetSqliteFileHooks({&noteAtOpen, &checkAtClose}), true);

} // namespace

// Named by the linker for every test program, so that this file is always linked in.
extern "C" {
extern const bool shuheng_lock_sentinel;
const bool shuheng_lock_sentinel = g_installed;
}
