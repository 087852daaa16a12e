// The lock sentinel that every test program carries: silent when nothing in the process reached
// an open database, loud when anything did (an open and a close of the file or of its "-shm"
// past the open guard, a move, a removal, another file put in its place). Each case runs in a
// child process of this program, where the sentinel fails the running test; this program reads
// the child's verdict. The child reaches the file with raw system calls, which nothing in a
// program goes past the guard to make.

#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace db;

namespace {

constexpr char kCaseVariable[] = "SHUHENG_SENTINEL_CASE";
constexpr char kFolderVariable[] = "SHUHENG_SENTINEL_FOLDER";

QByteArray name(const QString& path) { return QFile::encodeName(path); }

bool openAndClosePastTheGuard(const QString& path)
{
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, name(path).constData(), O_RDONLY | O_CLOEXEC));
    return fd >= 0 && ::close(fd) == 0;
}

bool renamePastTheGuard(const QString& from, const QString& to)
{
    return ::syscall(SYS_renameat, AT_FDCWD, name(from).constData(), AT_FDCWD, name(to).constData()) == 0;
}

bool removePastTheGuard(const QString& path)
{
    return ::syscall(SYS_unlinkat, AT_FDCWD, name(path).constData(), 0) == 0;
}

} // namespace

// Run in the child: opens a database, does what the case says to it, and closes it, where the
// sentinel looks.
class SentinelCase : public QObject {
    Q_OBJECT

private slots:
    void theCase()
    {
        const QString which = qEnvironmentVariable(kCaseVariable);
        const QString database = qEnvironmentVariable(kFolderVariable) + QStringLiteral("/t.sqlite");
        Connection c;
        QVERIFY(c.open(QStringLiteral("Provider=SQLite;Data Source=") + database, FileMode::CreateIfMissing).ok());
        if (which == QLatin1String("new, only SELECT 1")) {
            QVERIFY(c.exec(QStringLiteral("SELECT 1")).ok());
        } else {
            QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (a)")).ok() && c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        }
        const QString shm = database + QStringLiteral("-shm");
        const QString elsewhere = database + QStringLiteral(".moved");
        if (which == QLatin1String("file opened and closed"))
            QVERIFY(openAndClosePastTheGuard(database));
        else if (which == QLatin1String("-shm opened and closed"))
            QVERIFY(openAndClosePastTheGuard(shm));
        else if (which == QLatin1String("moved"))
            QVERIFY(renamePastTheGuard(database, elsewhere));
        else if (which == QLatin1String("removed"))
            QVERIFY(removePastTheGuard(database));
        else if (which == QLatin1String("replaced")) {
            QFile other(elsewhere);
            QVERIFY(other.open(QIODevice::WriteOnly) && other.write("other") == 5);
            other.close();
            QVERIFY(renamePastTheGuard(elsewhere, database));
        } else if (which == QLatin1String("-shm removed"))
            QVERIFY(removePastTheGuard(shm));
        c.close();
    }
};

class TestLockSentinel : public QObject {
    Q_OBJECT

private slots:
    void sentinelIsExactBothWays_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("says"); // empty: the child passes
        QTest::newRow("nothing reached it") << "written" << "";
        QTest::newRow("nothing reached a new file that ran only SELECT 1") << "new, only SELECT 1" << "";
        QTest::newRow("its file opened and closed") << "file opened and closed" << "it holds no lock on the file";
        QTest::newRow("its -shm opened and closed") << "-shm opened and closed" << "it holds no lock on its \"-shm\"";
        QTest::newRow("moved away") << "moved" << "the file is gone from its name";
        QTest::newRow("removed") << "removed" << "the file is gone from its name";
        QTest::newRow("another file put in its place") << "replaced" << "another file has taken its name";
        QTest::newRow("its -shm removed") << "-shm removed" << "its \"-shm\" is gone";
    }
    void sentinelIsExactBothWays()
    {
        QFETCH(QString, which);
        QFETCH(QString, says);
        QTemporaryDir folder;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kCaseVariable), which);
        environment.insert(QString::fromLatin1(kFolderVariable), folder.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        if (says.isEmpty()) {
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
            QVERIFY2(!output.contains(QLatin1String("reached the database")), qPrintable(output));
        } else {
            QVERIFY2(child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0, qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("Something in the process reached the database file")) && output.contains(says),
                     qPrintable(output));
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kCaseVariable)) {
        SentinelCase child;
        return QTest::qExec(&child, argc, argv);
    }
    TestLockSentinel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_lock_sentinel.moc"
