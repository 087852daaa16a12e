#include "lock_sentinel.h"

#include "platform/db/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// The file's identity as /proc/locks writes it: "major:minor:inode", the device in hex.
QByteArray lockKey(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QByteArray::number(major(status.st_dev), 16).rightJustified(2, '0') + ':'
         + QByteArray::number(minor(status.st_dev), 16).rightJustified(2, '0') + ':'
         + QByteArray::number(quint64(status.st_ino));
}
#endif

QString fetchText(db::Connection& connection, const char* pragma)
{
    return connection.scalar(QString::fromLatin1(pragma)).valueOr(QVariant()).toString().toLower();
}

void checkLocksAtClose(db::Connection& connection, const QString& path)
{
    const QString missing = MissingDatabaseLocks(path);
    if (missing.isEmpty())
        return;
    // Only WAL in the normal locking mode keeps both locks between statements; a test may
    // have switched to another mode on purpose.
    if (fetchText(connection, "PRAGMA journal_mode") != QLatin1String("wal")
        || fetchText(connection, "PRAGMA locking_mode") != QLatin1String("normal"))
        return;
    const QString message = QStringLiteral("Something in the process opened the database file %1 while it was open: %2")
                                .arg(path, missing);
    if (QTest::currentTestFunction()) {
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return;
    }
    qCritical("%s", qPrintable(message));
    std::abort();
}

const bool g_installed = (db::SetSqliteClosingHook(&checkLocksAtClose), true);

} // namespace

// Named by the linker for every test program, so that this file is always linked in.
extern "C" {
extern const bool shuheng_lock_sentinel;
const bool shuheng_lock_sentinel = g_installed;
}

QString MissingDatabaseLocks(const QString& path)
{
#ifdef Q_OS_LINUX
    // SQLite keeps its "-shm" beside the file a link points at.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QByteArray database = lockKey(real);
    const QByteArray shm = lockKey(real + QStringLiteral("-shm"));
    if (database.isEmpty())
        return {}; // moved away by the test itself: nothing to tell by
    if (shm.isEmpty())
        return QStringLiteral("its \"-shm\" is gone");
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {}; // nothing to tell by
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    bool databaseLocked = false;
    bool shmLocked = false;
    // "1: POSIX  ADVISORY  READ 12548 fe:00:10953043 1073741826 1073742335"; a lock waited
    // for has "->" after the number.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[1] != "POSIX" || fields[4] != self)
            continue;
        databaseLocked = databaseLocked || fields[5] == database;
        shmLocked = shmLocked || fields[5] == shm;
    }
    if (databaseLocked && shmLocked)
        return {};
    if (!databaseLocked && !shmLocked)
        return QStringLiteral("it holds no lock on the file nor on its \"-shm\"");
    return databaseLocked ? QStringLiteral("it holds no lock on its \"-shm\"")
                          : QStringLiteral("it holds no lock on the file");
#else
    Q_UNUSED(path);
    return {};
#endif
}
