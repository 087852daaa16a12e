// The program's working copies: whatever stood at the name, a copy of the program's own replaces
// it, even one that holds an SQLite database (which no rename in the process may replace), while
// what a link there points at, and a folder there, stay as they were; a copy that another program
// holds open as a database is left to it; the new copy takes the name only while it is free, on
// file systems without a rename that refuses a taken name too; a write that fails leaves the old
// copy, and one past the file-size limit fails as well, without ending the process. The open
// guard is linked in, as in the program.

#include "another_program.h"
#include "bounded_read.h"
#include "limited_child.h"

#include "platform/vb/put_in_place.h"
#include "platform/vb/working_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kSqliteHeader("SQLite format 3\0", 16);

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The mode a file made new gets under the process's umask.
int newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return int(0666 & ~mask);
}

// What the folder holds, each name with its bytes, or with its target when it is a link (one
// that leads nowhere included).
QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QFileInfo info(dir.filePath(name));
        contents.insert(name, info.isSymLink() ? "link to " + QFile::encodeName(info.symLinkTarget())
                                               : contentsOf(info.filePath()));
    }
    return contents;
}

QString companionMessage(const QString& path, const QString& companion)
{
    return QStringLiteral("文件“%1”旁有“%2”：另一个程序正打开着这个文件（或留下了“%2”）。请关闭该程序后再试。")
        .arg(QDir::toNativeSeparators(path), companion);
}

// The steps of the writer that the tests take the place of, given back whatever the test did.
class WriterSteps {
public:
    WriterSteps() = default;
    ~WriterSteps()
    {
        vb::detail::renameNoReplace = m_rename;
        vb::detail::afterOldCopyRemoved = m_between;
        vb::detail::flushToDisk = m_flush;
    }
    WriterSteps(const WriterSteps&) = delete;
    WriterSteps& operator=(const WriterSteps&) = delete;

private:
    decltype(vb::detail::renameNoReplace) m_rename = vb::detail::renameNoReplace;
    decltype(vb::detail::afterOldCopyRemoved) m_between = vb::detail::afterOldCopyRemoved;
    decltype(vb::detail::flushToDisk) m_flush = vb::detail::flushToDisk;
};

// What the flush was given: the file or folder its descriptor stood for, and what the copy's
// name held at that moment ("none" when nothing).
struct Flushed {
    QString path;
    bool folder = false;
    QByteArray copyThen;
};

struct FlushWatch {
    QString copy;
    QList<Flushed> seen;
    int failing = -1; // the call that fails, as a failing disk does
};
FlushWatch* g_flushWatch = nullptr;

int watchedFlush(int descriptor, bool folder)
{
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    const QString copy = g_flushWatch->copy;
    g_flushWatch->seen.append({path, folder, QFileInfo::exists(copy) ? contentsOf(copy) : QByteArray("none")});
    if (g_flushWatch->seen.size() - 1 == g_flushWatch->failing) {
        errno = EIO;
        return -1;
    }
    return 0;
}

// How a child process that ran `work` with the files it writes limited to `limit` bytes ended,
// and what `work` gave back. The signal a write past the limit sends is left as the process has
// it from its start: the test does not ignore it, the program must not need it to.
struct LimitedChild {
    bool exited = false; // ended by its own exit, not by a signal
    int signal = 0;      // the signal that ended it
    QByteArray said;
};

LimitedChild runWithFileSizeLimit(rlim_t limit, const std::function<QByteArray()>& work)
{
    LimitedChild child;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return child;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        rlimit lowered {};
        if (::getrlimit(RLIMIT_FSIZE, &lowered) != 0)
            ::_exit(2);
        lowered.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
            ::_exit(2);
        // A pipe is no file: the limit does not bind what goes through it.
        const QByteArray said = work();
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t wrote = ::write(pipe[1], said.constData() + done, size_t(said.size() - done));
            if (wrote <= 0 && errno != EINTR)
                ::_exit(3);
            done += wrote > 0 ? wrote : 0;
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        child.said.append(buffer, got);
    }
    ::close(pipe[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.exited = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child.signal = pid > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return child;
}

// Folder modes do not hold the superuser back: as root, the folder is written to as "nobody"
// would write to it, while this lives.
class AsNobody {
public:
    AsNobody()
    {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        m_switched = nobody && nobody->pw_uid != 0 && ::seteuid(nobody->pw_uid) == 0;
    }
    ~AsNobody()
    {
        if (m_switched && ::seteuid(0) != 0)
            qFatal("cannot become the superuser again");
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool held() const { return ::geteuid() != 0; }

private:
    bool m_switched = false;
};

} // namespace

class TestWorkingCopy : public QObject {
    Q_OBJECT

private slots:
    void replacesWhateverStoodAtTheName_data()
    {
        QTest::addColumn<QString>("before");  // what stands at the name
        QTest::addColumn<QString>("message"); // %1: the name; empty: the copy is written
        QTest::newRow("nothing") << "nothing" << QString();
        QTest::newRow("a copy of these very bytes") << "same" << QString();
        QTest::newRow("an older copy of another database") << "database" << QString();
        QTest::newRow("a link to a database elsewhere") << "link" << QString();
        QTest::newRow("a link to a database of these very bytes") << "link to same" << QString();
        QTest::newRow("a FIFO") << "fifo" << QString();
        QTest::newRow("a folder") << "folder" << QStringLiteral("无法写入文件“%1”：文件名指向一个目录");
        QTest::newRow("an older copy in a read-only folder")
            << "read-only" << QStringLiteral("无法写入文件“%1”：权限不够");
    }
    void replacesWhateverStoodAtTheName()
    {
        QFETCH(QString, before);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Another program's database, outside the working folder.
        const QString database = dir.filePath(QStringLiteral("账目.sqlite"));
        const QByteArray bytes = kSqliteHeader + QByteArray(3000, '\x5a');
        const QByteArray older = kSqliteHeader + QByteArray(9000, '\x01');
        QVERIFY(writeTo(database, before == "link to same" ? bytes : older));
        // A mode no new file gets, which a copy replacing a link to it must not take either.
        QVERIFY(::chmod(QFile::encodeName(database).constData(), 0604) == 0);
        const QString folder = dir.filePath(QStringLiteral("Temp"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("D-1.db"));

        if (before == "same" || before == "database" || before == "read-only") {
            QVERIFY(writeTo(path, before == "same" ? bytes : older));
            // A mode of its own, which the new copy keeps.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        } else if (before.startsWith("link")) {
            QVERIFY(QFile::link(database, path));
        } else if (before == "fifo") {
            QVERIFY(PutFifoOrDeviceLink(path, QString()));
        } else if (before == "folder") {
            QVERIFY(QDir().mkdir(path) && writeTo(QDir(path).filePath("inside"), "kept"));
        }
        const struct stat earlier = statusOf(path);

        QString failed;
        if (before == "read-only") {
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            const AsNobody nobody;
            QVERIFY(nobody.held());
            failed = vb::WriteWorkingCopy(path, bytes);
        } else {
            failed = vb::WriteWorkingCopy(path, bytes);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

        QCOMPARE(failed, message.isEmpty() ? QString() : message.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(contentsOf(database), before == "link to same" ? bytes : older);
        // Nothing is left under a temporary name.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("D-1.db")});
        const struct stat after = statusOf(path);
        if (before == "folder") {
            QVERIFY(S_ISDIR(after.st_mode));
            QCOMPARE(contentsOf(QDir(path).filePath("inside")), QByteArray("kept"));
            return;
        }
        QVERIFY(S_ISREG(after.st_mode));
        QCOMPARE(contentsOf(path), before == "read-only" ? older : bytes);
        const bool untouched = before == "same" || before == "read-only";
        QCOMPARE(after.st_ino == earlier.st_ino, untouched);
        if (before == "database" || untouched)
            QCOMPARE(int(after.st_mode & 07777), 0640);
        else
            QCOMPARE(int(after.st_mode & 07777), newFileMode());
    }

    // A copy handed to a program that opened it as a database: while SQLite's files stand beside
    // it, neither it nor they are touched, even for a copy of these very bytes, and the message
    // names the copy and the file beside it. Once the program is closed the copy is replaced.
    void aCopyAnotherProgramHoldsIsLeftToIt_data()
    {
        QTest::addColumn<QString>("held");      // how: "shell", "journal", "link", "journal alone"
        QTest::addColumn<QString>("companion"); // the name the message gives
        QTest::newRow("SQLite's shell has it open in WAL mode and wrote to it") << "shell" << "D-1.db-wal";
        QTest::newRow("a journal left beside a plain copy") << "journal" << "D-1.db-journal";
        QTest::newRow("a link that leads nowhere as its -shm") << "link" << "D-1.db-shm";
        QTest::newRow("a journal left where no copy is now") << "journal alone" << "D-1.db-journal";
    }
    void aCopyAnotherProgramHoldsIsLeftToIt()
    {
        QFETCH(QString, held);
        QFETCH(QString, companion);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Temp"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("D-1.db"));
        // The second attachment of the same document and type, viewed next.
        const QByteArray second = kSqliteHeader + QByteArray(2000, '\x02');

        QProcess shell;
        if (held == "shell") {
            QVERIFY2(!SqliteShell().isEmpty(), "the sqlite3 shell is not installed");
            const QString first = dir.filePath(QStringLiteral("first.db"));
            QCOMPARE(InSqliteShell(first, QStringLiteral("CREATE TABLE 附件 (内容); INSERT INTO 附件 VALUES ('第一份');")),
                     QString());
            QCOMPARE(vb::WriteWorkingCopy(path, contentsOf(first)), QString());
            shell.start(SqliteShell(), {path});
            QVERIFY(shell.waitForStarted());
            shell.write("PRAGMA journal_mode = WAL;\nINSERT INTO 附件 VALUES ('查看时改的');\n.print ready\n");
            QByteArray printed;
            QTRY_VERIFY_WITH_TIMEOUT((printed += shell.readAllStandardOutput()).contains("ready"), 20000);
            QVERIFY(QFileInfo(path + "-wal").size() > 0);
        } else {
            if (held != "journal alone")
                QVERIFY(writeTo(path, "上一份附件的副本"));
            if (held == "link")
                QVERIFY(QFile::link(QStringLiteral("没有这个文件"), path + "-shm"));
            else
                QVERIFY(writeTo(path + "-journal", "another program's journal"));
        }
        const QMap<QString, QByteArray> earlier = folderContents(folder);
        const struct stat copyBefore = statusOf(path);

        const QString message = companionMessage(path, companion);
        QCOMPARE(vb::WriteWorkingCopy(path, second), message);
        if (held != "journal alone")
            QCOMPARE(vb::WriteWorkingCopy(path, contentsOf(path)), message);
        QCOMPARE(folderContents(folder), earlier);
        QCOMPARE(statusOf(path).st_ino, copyBefore.st_ino);

        if (held == "shell") {
            // Closed, the shell takes its files away, and the copy is the program's again.
            shell.write(".quit\n");
            shell.closeWriteChannel();
            QVERIFY(shell.waitForFinished(20000));
            QVERIFY(!QFileInfo::exists(path + "-wal"));
            QCOMPARE(vb::WriteWorkingCopy(path, second), QString());
            QCOMPARE(contentsOf(path), second);
        }
    }

    // The new copy takes the name only while it is free: a file another program puts there
    // after the old copy is removed stays, and the copy is not written. On a file system whose
    // rename cannot refuse a taken name, a link does it instead, and the temporary name goes.
    void theNewCopyTakesTheNameOnlyWhileItIsFree_data()
    {
        QTest::addColumn<bool>("fallback");     // the file system has no rename that refuses
        QTest::addColumn<bool>("anotherFile");  // another program puts a file at the name
        QTest::newRow("renamed") << false << false;
        QTest::newRow("renamed, another program's file meanwhile") << false << true;
        QTest::newRow("linked") << true << false;
        QTest::newRow("linked, another program's file meanwhile") << true << true;
    }
    void theNewCopyTakesTheNameOnlyWhileItIsFree()
    {
        QFETCH(bool, fallback);
        QFETCH(bool, anotherFile);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("D-1.txt"));
        QVERIFY(writeTo(path, "older copy"));
        const QByteArray bytes("the new copy");
        const QByteArray theirs("another program's file");

        const WriterSteps restored;
        if (fallback) {
            vb::detail::renameNoReplace = [](const char*, const char*) {
                errno = EINVAL;
                return -1;
            };
        }
        if (anotherFile)
            vb::detail::afterOldCopyRemoved = [](const QString& name) { writeTo(name, "another program's file"); };
        const QString failed = vb::WriteWorkingCopy(path, bytes);

        QCOMPARE(failed, anotherFile ? QStringLiteral("无法写入文件“%1”：文件已存在").arg(QDir::toNativeSeparators(path))
                                     : QString());
        QCOMPARE(contentsOf(path), anotherFile ? theirs : bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("D-1.txt")});
    }

    // Under a file-size limit (ulimit -f) a write past it is a failed write, as on a full disk:
    // the process lives on with the reason in Chinese, and the folder holds what it held before,
    // with no partial copy beside it.
    void aWritePastTheFileSizeLimitFailsAndTheProcessLives_data()
    {
        QTest::addColumn<QByteArray>("older"); // what stands at the name before; empty: nothing
        QTest::addColumn<int>("size");         // of the new copy
        QTest::newRow("a new copy") << QByteArray() << 64 * 1024;
        QTest::newRow("an older copy") << QByteArray("an older attachment") << 64 * 1024;
        // Smaller than Qt's write buffer: the bytes reach the system only as the file is flushed.
        QTest::newRow("a new copy of 10 KB") << QByteArray() << 10000;
    }
    void aWritePastTheFileSizeLimitFailsAndTheProcessLives()
    {
        QFETCH(QByteArray, older);
        QFETCH(int, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("D-1.doc"));
        if (!older.isEmpty())
            QVERIFY(writeTo(path, older));
        const QMap<QString, QByteArray> before = folderContents(dir.path());

        const LimitedChild child = runWithFileSizeLimit(
            4096, [&] { return vb::WriteWorkingCopy(path, QByteArray(size, 'n')).toUtf8(); });
        QVERIFY2(child.exited, qPrintable(QStringLiteral("the child ended by signal %1").arg(child.signal)));
        QCOMPARE(QString::fromUtf8(child.said),
                 QStringLiteral("无法写入文件“%1”：文件过大，超出了允许的大小").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(folderContents(dir.path()), before);
    }

    // What makes this process's writes fail stays in this process: a program it starts (a viewer,
    // SQLite's shell) meets the file-size limit as any program does, ended by the signal. A shell
    // started here lets a child of its own write past a limit and says how that child ended:
    // 128 + SIGXFSZ when the signal ended it, 1 when the child saw EFBIG because the signal came
    // to it ignored.
    void aProgramStartedHereMeetsTheLimitAsAnyProgramDoes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("ulimit -f 1 && head -c 65536 /dev/zero > written; echo $?")});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLatin1(shell.readAllStandardOutput()).trimmed(), QString::number(128 + SIGXFSZ));
    }

    void theCopyIsOnTheDiskBeforeItTakesTheName_data()
    {
        // Its bytes are flushed before the old copy goes and the name is taken, and the folder
        // after; a copy that holds these bytes already is not written, nor waited on. A failed
        // flush of its bytes is a failed write, the old copy kept; once the copy has the name it
        // is made, even where the folder cannot be flushed.
        QTest::addColumn<QByteArray>("older"); // what stood at the name, "none" for nothing
        QTest::addColumn<int>("failing");      // the flush that fails: 0 the file's, 1 the folder's; -1 none
        QTest::addColumn<int>("flushes");
        for (const QByteArray& older : {QByteArray("none"), QByteArray("an older copy")}) {
            const char* what = older == "none" ? "a new copy" : "a copy replaced";
            QTest::addRow("%s", what) << older << -1 << 2;
            QTest::addRow("%s, the file's flush fails", what) << older << 0 << 1;
            QTest::addRow("%s, the folder's flush fails", what) << older << 1 << 2;
        }
        QTest::newRow("the same bytes") << QByteArray("the copy") << -1 << 0;
    }

    void theCopyIsOnTheDiskBeforeItTakesTheName()
    {
        QFETCH(QByteArray, older);
        QFETCH(int, failing);
        QFETCH(int, flushes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).canonicalPath();
        const QString path = folder + QStringLiteral("/附件.pdf");
        if (older != "none")
            QVERIFY(writeTo(path, older));
        const WriterSteps steps;
        FlushWatch watch{path, {}, failing};
        g_flushWatch = &watch;
        vb::detail::flushToDisk = watchedFlush;
        const QString failed = vb::WriteWorkingCopy(path, "the copy");
        g_flushWatch = nullptr;

        QCOMPARE(watch.seen.size(), flushes);
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (flushes == 0) {
            QCOMPARE(failed, QString());
            QCOMPARE(left, QStringList{QStringLiteral("附件.pdf")});
            return;
        }
        // The new copy's bytes under its own name beside, the old copy still in place.
        QCOMPARE(watch.seen[0].folder, false);
        QCOMPARE(QFileInfo(watch.seen[0].path).absolutePath(), folder);
        QVERIFY(watch.seen[0].path != path);
        QCOMPARE(watch.seen[0].copyThen, older);
        const QString ioError = QStringLiteral("无法写入文件“%1”：输入/输出错误").arg(QDir::toNativeSeparators(path));
        if (failing == 0) {
            QCOMPARE(failed, ioError);
            QCOMPARE(left, older == "none" ? QStringList() : QStringList{QStringLiteral("附件.pdf")});
            if (older != "none")
                QCOMPARE(contentsOf(path), older);
            return;
        }
        // Then the folder, with the new copy under its name.
        QCOMPARE(watch.seen[1].folder, true);
        QCOMPARE(watch.seen[1].path, folder);
        QCOMPARE(watch.seen[1].copyThen, QByteArray("the copy"));
        // Once it has the name the copy is made, whether or not the folder could be flushed.
        QCOMPARE(failed, QString());
        QCOMPARE(left, QStringList{QStringLiteral("附件.pdf")});
        QCOMPARE(contentsOf(path), QByteArray("the copy"));
    }

    // A write that stops short (the disk full) leaves the old copy as it was and nothing else.
    void aFailedWriteLeavesTheOldCopy()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("D-1.db"));
        const QByteArray older = kSqliteHeader + QByteArray(1000, '\x01');
        QVERIFY(writeTo(path, older));
        const struct stat earlier = statusOf(path);

        QString failed;
        bool limited = false;
        {
            const FileSizeLimit limit(4096);
            limited = limit.held();
            if (limited)
                failed = vb::WriteWorkingCopy(path, QByteArray(64 * 1024, 'n'));
        }
        QVERIFY(limited);
        QCOMPARE(failed,
                 QStringLiteral("无法写入文件“%1”：文件过大，超出了允许的大小").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(contentsOf(path), older);
        QCOMPARE(statusOf(path).st_ino, earlier.st_ino);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("D-1.db")});
    }
};

QTEST_MAIN(TestWorkingCopy)
#include "test_working_copy.moc"
