// The open guard: while a database is open, every C library call that takes a file name is
// refused on the database and on the files SQLite keeps beside it, under any name, and SQLite's
// own calls pass; no rename replaces an SQLite database; a call the guard lets through finds
// errno, modes and folders as it gave them.

#include "another_program.h"
#include "platform/db/connection.h"
#include "platform/db/database_file.h"
#include "platform/db/open_guard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The checked entry points that fortified code calls; no header declares them outside
// fortified builds.
extern "C" {
int __open(const char* path, int flags, ...);
int __open64(const char* path, int flags, ...);
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirFd, const char* path, int flags);
int __openat64_2(int dirFd, const char* path, int flags);
}

using namespace db;

namespace {

QString connectionString(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=") + path; }

// What a name leads to, without opening it: whether it is there, and which file it is.
struct Seen {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    mode_t mode = 0;
    bool operator==(const Seen&) const = default;
};

Seen seen(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return Seen{true, status.st_dev, status.st_ino, status.st_size, status.st_mode};
}

// The working folder, put back however a test ends.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : m_before(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(m_before); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_before;
};

// A descriptor closed however a test ends.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The result of one call, as a C call gives it: 0 or -1 with errno.
struct Outcome {
    int result = 0;
    int error = 0;
};

Outcome outcome(int result)
{
    const int error = errno;
    return Outcome{result < 0 ? -1 : 0, result < 0 ? error : 0};
}

Outcome openOutcome(int fd)
{
    const Outcome out = outcome(fd);
    if (fd >= 0)
        ::close(fd);
    return out;
}

Outcome streamOutcome(FILE* stream)
{
    const int error = errno;
    if (!stream)
        return Outcome{-1, error};
    std::fclose(stream);
    return Outcome{};
}

// Qt and the C++ library say only yes or no.
Outcome yesOrNo(bool done) { return done ? Outcome{} : Outcome{-1, EACCES}; }

// Calls `entry` on `path`. `other` is an ordinary file elsewhere, `fresh` a name elsewhere that
// is not there yet. Opens of a name not there yet create it, as an open that would make SQLite's
// journal does.
Outcome call(const QString& entry, const QString& path, const QString& other, const QString& fresh)
{
    const QByteArray p = QFile::encodeName(path);
    const QByteArray o = QFile::encodeName(other);
    const QByteArray f = QFile::encodeName(fresh);
    const bool there = QFileInfo::exists(path);
    const int flags = there ? O_RDONLY : O_RDWR | O_CREAT;
    const char* modes = there ? "rb" : "wb";
    errno = 0;
    if (entry == QLatin1String("open"))
        return openOutcome(::open(p, flags, 0600));
    if (entry == QLatin1String("open64"))
        return openOutcome(::open64(p, flags, 0600));
    if (entry == QLatin1String("__open"))
        return openOutcome(__open(p, flags, 0600));
    if (entry == QLatin1String("__open64"))
        return openOutcome(__open64(p, flags, 0600));
    if (entry == QLatin1String("openat"))
        return openOutcome(::openat(AT_FDCWD, p, flags, 0600));
    if (entry == QLatin1String("openat64"))
        return openOutcome(::openat64(AT_FDCWD, p, flags, 0600));
    // The checked variants take no mode, so they create nothing.
    if (entry == QLatin1String("__open_2"))
        return openOutcome(__open_2(p, O_RDWR));
    if (entry == QLatin1String("__open64_2"))
        return openOutcome(__open64_2(p, O_RDWR));
    if (entry == QLatin1String("__openat_2"))
        return openOutcome(__openat_2(AT_FDCWD, p, O_RDWR));
    if (entry == QLatin1String("__openat64_2"))
        return openOutcome(__openat64_2(AT_FDCWD, p, O_RDWR));
    if (entry == QLatin1String("creat"))
        return openOutcome(::creat(p, 0600));
    if (entry == QLatin1String("creat64"))
        return openOutcome(::creat64(p, 0600));
    if (entry == QLatin1String("fopen"))
        return streamOutcome(std::fopen(p, modes));
    if (entry == QLatin1String("fopen64"))
        return streamOutcome(::fopen64(p, modes));
    if (entry == QLatin1String("freopen") || entry == QLatin1String("freopen64")) {
        FILE* stream = std::fopen("/dev/null", "rb");
        if (!stream)
            return Outcome{-1, errno};
        FILE* reopened = entry == QLatin1String("freopen") ? std::freopen(p, modes, stream) : ::freopen64(p, modes, stream);
        const Outcome out{reopened ? 0 : -1, reopened ? 0 : errno};
        // A refused reopen leaves the stream open, as it was.
        std::fclose(reopened ? reopened : stream);
        return out;
    }
    if (entry == QLatin1String("ifstream")) {
        std::ifstream stream(p.constData(), std::ios::binary);
        return yesOrNo(stream.is_open());
    }
    if (entry == QLatin1String("truncate"))
        return outcome(::truncate(p, 0));
    if (entry == QLatin1String("truncate64"))
        return outcome(::truncate64(p, 0));
    if (entry == QLatin1String("mkdir"))
        return outcome(::mkdir(p, 0700));
    if (entry == QLatin1String("mkdirat"))
        return outcome(::mkdirat(AT_FDCWD, p, 0700));
    if (entry == QLatin1String("mknod"))
        return outcome(::mknod(p, S_IFIFO | 0600, 0));
    if (entry == QLatin1String("mknodat"))
        return outcome(::mknodat(AT_FDCWD, p, S_IFIFO | 0600, 0));
    if (entry == QLatin1String("mkfifo"))
        return outcome(::mkfifo(p, 0600));
    if (entry == QLatin1String("mkfifoat"))
        return outcome(::mkfifoat(AT_FDCWD, p, 0600));
    if (entry == QLatin1String("rename away"))
        return outcome(std::rename(p, f));
    if (entry == QLatin1String("rename over"))
        return outcome(std::rename(o, p));
    if (entry == QLatin1String("renameat away"))
        return outcome(::renameat(AT_FDCWD, p, AT_FDCWD, f));
    if (entry == QLatin1String("renameat2 over"))
        return outcome(::renameat2(AT_FDCWD, o, AT_FDCWD, p, 0));
    if (entry == QLatin1String("unlink"))
        return outcome(::unlink(p));
    if (entry == QLatin1String("unlinkat"))
        return outcome(::unlinkat(AT_FDCWD, p, 0));
    if (entry == QLatin1String("remove"))
        return outcome(std::remove(p));
    if (entry == QLatin1String("rmdir"))
        return outcome(::rmdir(p));
    if (entry == QLatin1String("link away"))
        return outcome(::link(p, f));
    if (entry == QLatin1String("link over"))
        return outcome(::link(o, p));
    if (entry == QLatin1String("linkat away, following"))
        return outcome(::linkat(AT_FDCWD, p, AT_FDCWD, f, AT_SYMLINK_FOLLOW));
    if (entry == QLatin1String("linkat over"))
        return outcome(::linkat(AT_FDCWD, o, AT_FDCWD, p, 0));
    if (entry == QLatin1String("symlink"))
        return outcome(::symlink(o, p));
    if (entry == QLatin1String("symlinkat"))
        return outcome(::symlinkat(o, AT_FDCWD, p));
    if (entry == QLatin1String("QFile::rename away"))
        return yesOrNo(QFile::rename(path, fresh));
    if (entry == QLatin1String("QFile::rename over")) {
        // Qt replaces nothing with rename(); its own way round is remove, then rename.
        return yesOrNo(QFile::remove(path) && QFile::rename(other, path));
    }
    if (entry == QLatin1String("QFile::remove"))
        return yesOrNo(QFile::remove(path));
    if (entry == QLatin1String("QDir::mkdir"))
        return yesOrNo(QDir().mkdir(path));
    if (entry == QLatin1String("QSaveFile")) {
        QSaveFile file(path);
        return yesOrNo(file.open(QIODevice::WriteOnly) && file.write("[General]\n") == 10 && file.commit());
    }
    qFatal("no such entry point in the test: %s", qPrintable(entry));
}

// SQLite's shell holding a database open, as another program working on it does: it keeps
// its "-wal" and "-shm" while it runs.
class LiveShell {
public:
    bool start(const QString& path)
    {
        m_shell.start(SqliteShell(), {path});
        return m_shell.waitForStarted();
    }
    // Runs `sql` and gives back what it printed, trimmed; empty once ten seconds have passed.
    QString run(const QString& sql)
    {
        m_shell.write((sql + QStringLiteral("\nSELECT 'done.';\n")).toUtf8());
        QByteArray printed;
        while (!printed.endsWith("done.\n") && m_shell.waitForReadyRead(10000))
            printed += m_shell.readAllStandardOutput();
        return QString::fromUtf8(printed.chopped(printed.endsWith("done.\n") ? 6 : 0)).trimmed();
    }
    ~LiveShell()
    {
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(10000))
            m_shell.kill();
    }

private:
    QProcess m_shell;
};

// Another program's SQLite database at `path`, in WAL mode, with one row in 账目.
bool makeAnotherProgramsDatabase(const QString& path)
{
    return InSqliteShell(path, QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE 账目 (金额); INSERT INTO 账目 VALUES (1); "
                                              "SELECT COUNT(*) FROM 账目;"))
        .endsWith(u'1');
}

// What a file holds, or "(unreadable)".
QByteArray fileContents(const QString& path)
{
    QFile read(path);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("(unreadable)");
}

// Another program's database, in a folder of its own, that SQLite's shell holds open: its "-wal"
// holds a row of the shell's, in a transaction still open, which is in no other file yet.
// `walBefore` is the "-wal" as it was then; `finish()` says whether the shell still commits and
// counts its rows, as it would had nothing of ours reached its files.
struct AnotherProgramsWal {
    QString database;
    QString wal;
    QByteArray walBefore;
    LiveShell shell;

    bool start(const QString& folder)
    {
        database = folder + QStringLiteral("/账务.db");
        wal = database + QStringLiteral("-wal");
        if (!QDir().mkpath(folder) || !makeAnotherProgramsDatabase(database) || !shell.start(database)
            || shell.run(QStringLiteral("INSERT INTO 账目 VALUES (2); BEGIN; SELECT COUNT(*) FROM 账目;")) != u"2")
            return false;
        walBefore = fileContents(wal);
        return walBefore.size() >= 32;
    }
    bool finish()
    {
        return shell.run(QStringLiteral("COMMIT; INSERT INTO 账目 VALUES (3); SELECT COUNT(*) FROM 账目;")) == u"3";
    }
};

// A child process of the test, which reports through one pipe and runs until it has done its
// work or, if it waits for it, until the test releases it; reaped however the test ends. The
// child keeps the test's descriptors; its exit closes them without touching this process's
// locks.
class Child {
public:
    Child() = default;
    ~Child()
    {
        closeFd(m_release);
        closeFd(m_report);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Forks; the child runs `work(report, release)` and exits. `report` is the pipe's writing
    // end; `release` reads the end of the file once the test is done with the child.
    template <class Work>
    bool start(Work work)
    {
        int report[2];
        int release[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            ::close(release[1]);
            work(report[1], release[0]);
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(release[0]);
        m_report = report[0];
        m_release = release[1];
        return m_pid > 0;
    }
    // What the child reports up to `end` (or until it closes the pipe), without the end.
    QByteArray read(char end = '\0')
    {
        QByteArray all;
        char c = 0;
        ssize_t got = 0;
        while ((got = ::read(m_report, &c, 1)) == 1 || (got < 0 && errno == EINTR)) {
            if (got == 1 && c == end)
                break;
            if (got == 1)
                all.append(c);
        }
        return all;
    }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    pid_t m_pid = -1;
    int m_report = -1;
    int m_release = -1;
};

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += wrote;
    }
}

// One way to write `path` that the rules on databases must stop: a file made there, a QSaveFile
// committed there, or the message that refuses the name in the program's boxes.
// What the call gave, and the message.
struct Attempt {
    Outcome out;
    QString refusal;
};

Attempt attemptAt(const QString& entry, const QString& path)
{
    errno = 0;
    if (entry == QLatin1String("create"))
        return Attempt{openOutcome(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600)), {}};
    if (entry.startsWith(QLatin1String("QSaveFile"))) {
        QSaveFile save(path);
        return Attempt{yesOrNo(save.open(QIODevice::WriteOnly) && save.write("PK") == 2 && save.commit()), {}};
    }
    const QString refusal = DatabaseFileRefusal(path);
    return Attempt{yesOrNo(refusal.isEmpty()), refusal};
}

QByteArray encode(const Attempt& attempt)
{
    return QByteArray::number(attempt.out.result) + ' ' + QByteArray::number(attempt.out.error) + ' '
         + attempt.refusal.toUtf8();
}

Attempt decode(const QByteArray& bytes)
{
    const QList<QByteArray> fields = bytes.split(' ');
    if (fields.size() < 3)
        return Attempt{Outcome{-2, 0}, QString::fromUtf8(bytes)};
    return Attempt{Outcome{fields[0].toInt(), fields[1].toInt()},
                   QString::fromUtf8(bytes.mid(fields[0].size() + fields[1].size() + 2))};
}

// The ids of the user "nobody", for a child that makes its calls as another user; empty, with
// the reason, where that cannot be.
struct Nobody {
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray unavailable;
};

Nobody nobodysIds()
{
    if (::geteuid() != 0)
        return Nobody{0, 0, "only the superuser can make the calls as another user"};
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return Nobody{0, 0, "there is no user \"nobody\" to make the calls as"};
    return Nobody{nobody->pw_uid, nobody->pw_gid, {}};
}

// In the child: becomes that user, or reports why not ("skip: ...") and says false.
bool becomeNobody(const Nobody& nobody, int report)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody.gid) != 0 || ::setuid(nobody.uid) != 0) {
        writeAll(report, "skip: cannot become the user nobody: " + QByteArray(strerror(errno)));
        return false;
    }
    return true;
}

// Another process takes a write lease on `path`, which any open of the file breaks (the holder's
// own too): an open that never waits fails meanwhile. The holder ignores the signal the break
// sends, and keeps the lease until the test ends or the kernel's time for breaking it (45
// seconds by default) is up. "leased", or why the kernel gives none.
QByteArray leaseHeldBy(Child& holder, const QString& path)
{
    const bool started = holder.start([&](int report, int release) {
        ::signal(SIGIO, SIG_IGN);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        const int leased = fd >= 0 ? ::fcntl(fd, F_SETLEASE, F_WRLCK) : -1;
        writeAll(report, (leased == 0 ? QByteArray("leased") : QByteArray(strerror(errno))) + '\n');
        char c = 0;
        while (::read(release, &c, 1) != 0 && errno == EINTR) {
        }
    });
    return started ? holder.read('\n') : QByteArray("no child process");
}

// What an open that never waits gets on `path`: 0, or the error.
int openWithoutWaiting(const QString& path)
{
    errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 ? 0 : error;
}

} // namespace

class TestOpenGuard : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Connection m_conn;
    QString m_database; // in a folder of its own
    int m_number = 0;

    QString folder() const { return QFileInfo(m_database).absolutePath(); }

private slots:
    // First, before any connection of ours: SQLite's own calls pass the guard from the program's
    // start, so a connection that a library opens straight through SQLite's C API, before the
    // program's first, writes its "-wal" beside its database like any connection.
    void initTestCase()
    {
        QVERIFY2(!SqliteShell().isEmpty(), "the sqlite3 shell is not installed");
        const QString early = m_dir.filePath(QStringLiteral("early.sqlite"));
        QVERIFY(makeAnotherProgramsDatabase(early));
        sqlite3* handle = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(early).constData(), &handle), SQLITE_OK);
        const int written = sqlite3_exec(handle, "INSERT INTO 账目 VALUES (2)", nullptr, nullptr, nullptr);
        const QByteArray message = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        QVERIFY2(written == SQLITE_OK, message.constData());
        QCOMPARE(InSqliteShell(early, QStringLiteral("SELECT COUNT(*) FROM 账目")), QStringLiteral("2"));
    }

    // Each test has its database open in a folder of its own, with a row written through its
    // "-wal".
    void init()
    {
        const QString place = m_dir.filePath(QStringLiteral("db %1").arg(++m_number));
        QVERIFY(QDir().mkpath(place));
        m_database = place + QStringLiteral("/t.sqlite");
        QVERIFY(m_conn.open(connectionString(m_database), FileMode::CreateIfMissing).ok());
        QVERIFY(m_conn.exec(QStringLiteral("CREATE TABLE t (a)")).ok());
        QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
    }
    void cleanup() { m_conn.close(); }

    // Every entry point of the C library that takes a file name, each called directly, on the
    // database and on the names of the files SQLite keeps beside it, and through a link to it:
    // refused with EACCES, nothing changed. The connection keeps its locks (another program that
    // opens and closes the database leaves the "-wal", and sees the row written next), and
    // SQLite still removes its own "-wal" at the close.
    void everyEntryPointRefusesTheDatabaseAndItsCompanions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("target");
        // Calls that follow a link at the end of the name reach the database through one.
        const QStringList follow{"open",   "open64", "__open",  "__open64",  "openat",     "openat64",
                                 "__open_2", "__open64_2", "__openat_2", "__openat64_2", "creat",  "creat64",
                                 "fopen",  "fopen64", "freopen", "freopen64", "ifstream",  "truncate",
                                 "truncate64"};
        for (const QString& entry : follow) {
            for (const char* target : {"the database", "a link to it", "its -shm"})
                QTest::addRow("%s, %s", qPrintable(entry), target) << entry << QString::fromLatin1(target);
        }
        for (const char* entry : {"open", "creat", "fopen", "freopen"})
            QTest::addRow("%s, its -journal not there yet", entry) << entry << "its -journal";
        // Calls that act on the name itself.
        const QStringList making{"mkdir", "mkdirat", "mknod", "mknodat", "mkfifo", "mkfifoat",
                                 "link over", "linkat over", "symlink", "symlinkat", "QDir::mkdir"};
        for (const QString& entry : making)
            QTest::addRow("%s, its -journal", qPrintable(entry)) << entry << "its -journal";
        const QStringList changing{"rename away", "renameat away", "rename over", "renameat2 over",
                                   "unlink",      "unlinkat",      "remove",      "rmdir",
                                   "link away",   "QFile::rename away", "QFile::rename over", "QFile::remove",
                                   "QSaveFile"};
        for (const QString& entry : changing) {
            for (const char* target : {"the database", "its -wal"})
                QTest::addRow("%s, %s", qPrintable(entry), target) << entry << QString::fromLatin1(target);
        }
        QTest::newRow("linkat away following a link, a link to it") << "linkat away, following"
                                                                     << "a link to it";
        // Another name of the "-wal" is the "-wal" all the same.
        for (const char* entry : {"open", "fopen", "unlink", "rename away"})
            QTest::addRow("%s, a hard link to its -wal", entry) << QString::fromLatin1(entry) << "a hard link to its -wal";
    }
    void everyEntryPointRefusesTheDatabaseAndItsCompanions()
    {
        QFETCH(QString, entry);
        QFETCH(QString, target);
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere %1").arg(m_number));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString other = elsewhere + QStringLiteral("/other.txt");
        const QString fresh = elsewhere + QStringLiteral("/fresh");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("other") == 5);
        file.close();
        const QString link = elsewhere + QStringLiteral("/link.jpg");
        QVERIFY(QFile::link(m_database, link));
        const QString hardLink = elsewhere + QStringLiteral("/hard");
        if (target == QLatin1String("a hard link to its -wal"))
            QVERIFY(HardLinkByAnotherProgram(m_database + QStringLiteral("-wal"), hardLink));
        const QString path = target == QLatin1String("the database") ? m_database
                           : target == QLatin1String("a link to it") ? link
                           : target == QLatin1String("a hard link to its -wal")
                               ? hardLink
                               : m_database + target.mid(target.indexOf(u'-'));

        const QStringList names{m_database, m_database + QStringLiteral("-wal"), m_database + QStringLiteral("-shm"),
                                m_database + QStringLiteral("-journal"), other, fresh, link, hardLink};
        QList<Seen> before;
        for (const QString& name : names)
            before.append(seen(name));

        const Outcome out = call(entry, path, other, fresh);
        QCOMPARE(out.result, -1);
        QCOMPARE(out.error, EACCES);
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(seen(names[i]) == before[i], qPrintable(names[i] + QStringLiteral(" changed")));

        QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
        QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
        QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
        m_conn.close();
        QVERIFY(!QFile::exists(m_database + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(m_database + QStringLiteral("-shm")));
    }

    // A database named through a link followed by "..": the kernel takes "x/link/.." to the
    // folder above the link's target, where SQLite opened the file, not to "x" as the name read
    // as text says. The file really open, and its companions, are guarded; a file at the name
    // the text gives is someone else's.
    void aDatabaseNamedThroughALinkAndDotDotIsTheFileTheKernelOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the file open") << "real/t.sqlite" << true;
        QTest::newRow("its -wal") << "real/t.sqlite-wal" << true;
        QTest::newRow("its -journal, not there yet") << "real/t.sqlite-journal" << true;
        QTest::newRow("the name it was opened by") << "named/link/../t.sqlite" << true;
        QTest::newRow("another file at the name read as text") << "named/t.sqlite" << false;
        QTest::newRow("a -journal beside that one") << "named/t.sqlite-journal" << false;
    }
    void aDatabaseNamedThroughALinkAndDotDotIsTheFileTheKernelOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        m_conn.close();
        // named/link -> real/inner, so named/link/.. is real.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("real/inner")) && QDir(root.path()).mkpath(QStringLiteral("named")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("real/inner")), root.filePath(QStringLiteral("named/link"))));
        QFile decoy(root.filePath(QStringLiteral("named/t.sqlite")));
        QVERIFY(decoy.open(QIODevice::WriteOnly) && decoy.write("not the database") == 16);
        decoy.close();

        Connection c;
        QVERIFY(c.open(connectionString(root.filePath(QStringLiteral("named/link/../t.sqlite"))), FileMode::CreateIfMissing)
                    .ok());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (a)")).ok() && c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        const QString real = root.filePath(QStringLiteral("real/t.sqlite"));
        QVERIFY(QFile::exists(real + QStringLiteral("-wal")));

        const QString path = root.filePath(name);
        QCOMPARE(DatabaseFileRefusal(path).isEmpty(), !refused);
        const bool existed = QFile::exists(path);
        const int fd = ::open(QFile::encodeName(path).constData(), existed ? O_RDONLY : O_RDWR | O_CREAT, 0600);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(fd < 0, refused);
        if (refused) {
            QCOMPARE(error, EACCES);
            QCOMPARE(QFile::exists(path), existed);
        } else if (!existed) {
            QFile::remove(path);
        }
        QCOMPARE(InSqliteShell(real, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
        QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        QCOMPARE(InSqliteShell(real, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
        c.close();
        QVERIFY(!QFile::exists(real + QStringLiteral("-wal")));
    }

    // No rename replaces a file that is an SQLite database, whoever has it open: another copy
    // of the program's guard does not know ours. An ordinary file, and a link to a database
    // (which the rename replaces, not the database), are replaced as before.
    void noRenameReplacesAnSqliteDatabase_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("ourOpen"); // a database of ours is open meanwhile
        QTest::addColumn<bool>("replaced");
        QTest::newRow("another program's database") << "database" << true << false;
        QTest::newRow("another program's database, none of ours open") << "database" << false << false;
        QTest::newRow("an ordinary file") << "ordinary" << true << true;
        QTest::newRow("a link to another program's database") << "link" << true << true;
    }
    void noRenameReplacesAnSqliteDatabase()
    {
        QFETCH(QString, target);
        QFETCH(bool, ourOpen);
        QFETCH(bool, replaced);
        if (!ourOpen)
            m_conn.close();
        const QString foreign = m_dir.filePath(QStringLiteral("foreign %1.sqlite").arg(m_number));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "CREATE TABLE 账目 (金额); INSERT INTO 账目 VALUES (1);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        QString path = foreign;
        if (target == QLatin1String("ordinary")) {
            path = m_dir.filePath(QStringLiteral("ordinary %1.txt").arg(m_number));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
        } else if (target == QLatin1String("link")) {
            path = m_dir.filePath(QStringLiteral("link %1.sqlite").arg(m_number));
            QVERIFY(QFile::link(foreign, path));
        }
        QFile foreignFile(foreign);
        QVERIFY(foreignFile.open(QIODevice::ReadOnly));
        const QByteArray foreignBefore = foreignFile.readAll();
        foreignFile.close();

        // Qt's way to replace a file, as its settings files are written: a QSaveFile. It follows
        // a link, so that one goes through rename() itself.
        const QString written = m_dir.filePath(QStringLiteral("written %1").arg(m_number));
        QFile text(written);
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("[General]\n") == 10);
        text.close();
        if (target == QLatin1String("link")) {
            QCOMPARE(std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()), 0);
            QVERIFY(!QFileInfo(path).isSymLink());
        } else {
            QSaveFile save(path);
            QVERIFY(save.open(QIODevice::WriteOnly));
            save.write("[General]\n");
            QCOMPARE(save.commit(), replaced);
            errno = 0;
            const int renamed = std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData());
            QCOMPARE(renamed == 0, replaced);
            if (!replaced)
                QCOMPARE(errno, EACCES);
        }
        if (target == QLatin1String("ordinary")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("[General]\n"));
        }
        QVERIFY(foreignFile.open(QIODevice::ReadOnly));
        QCOMPARE(foreignFile.readAll(), foreignBefore);
        QCOMPARE(InSqliteShell(foreign, QStringLiteral("SELECT COUNT(*) FROM 账目")), QStringLiteral("1"));
    }

    // An open through a link whose target is not there yet creates the target: a link to the
    // name of the database's journal, by absolute or relative name, is refused and makes nothing.
    void anOpenThroughADanglingLinkToTheJournalMakesNothing_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute target") << false;
        QTest::newRow("relative target") << true;
    }
    void anOpenThroughADanglingLinkToTheJournalMakesNothing()
    {
        QFETCH(bool, relative);
        const QString journal = m_database + QStringLiteral("-journal");
        const QString link = m_dir.filePath(QStringLiteral("dangling %1").arg(m_number));
        const QString target = relative ? QDir(m_dir.path()).relativeFilePath(journal) : journal;
        QVERIFY(QFile::link(target, link));
        QVERIFY(!QFileInfo::exists(link));
        errno = 0;
        const Outcome out = openOutcome(::open(QFile::encodeName(link).constData(), O_RDWR | O_CREAT, 0600));
        QCOMPARE(out.result, -1);
        QCOMPARE(out.error, EACCES);
        QVERIFY(!QFile::exists(journal));
    }

    // openat() resolves a relative name in the folder its descriptor names, not in the working
    // folder: the guard does too, both ways.
    void openatNamesAreTakenInTheFolderOfTheDescriptor_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("inDatabaseFolder"); // the descriptor's folder holds the database
        QTest::addColumn<bool>("refused");
        for (const char* entry : {"openat", "unlinkat"}) {
            QTest::addRow("%s, descriptor of the database's folder, working folder elsewhere", entry)
                << QString::fromLatin1(entry) << true << true;
            QTest::addRow("%s, descriptor of another folder, working folder the database's", entry)
                << QString::fromLatin1(entry) << false << false;
        }
    }
    void openatNamesAreTakenInTheFolderOfTheDescriptor()
    {
        QFETCH(QString, entry);
        QFETCH(bool, inDatabaseFolder);
        QFETCH(bool, refused);
        // Another folder with an ordinary file under the database's name.
        const QString another = m_dir.filePath(QStringLiteral("another %1").arg(m_number));
        QVERIFY(QDir().mkpath(another));
        QFile namesake(another + QStringLiteral("/t.sqlite"));
        QVERIFY(namesake.open(QIODevice::WriteOnly) && namesake.write("namesake") == 8);
        namesake.close();

        const WorkingFolder working(inDatabaseFolder ? another : folder());
        const Fd dir(::open(QFile::encodeName(inDatabaseFolder ? folder() : another).constData(), O_PATH | O_DIRECTORY));
        QVERIFY(dir.fd >= 0);
        for (const char* name : {"t.sqlite-wal", "t.sqlite"}) {
            if (!inDatabaseFolder && qstrcmp(name, "t.sqlite-wal") == 0)
                continue; // not there in the other folder
            errno = 0;
            const Outcome out = entry == QLatin1String("openat") ? openOutcome(::openat(dir.fd, name, O_RDONLY))
                                                                 : outcome(::unlinkat(dir.fd, name, 0));
            QCOMPARE(out.result == -1, refused);
            if (refused)
                QCOMPARE(out.error, EACCES);
        }
        QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
        QCOMPARE(QFile::exists(namesake.fileName()), inDatabaseFolder || entry == QLatin1String("openat"));
    }

    // A symbolic link to the database is only a link: removing or moving it leaves the database
    // as it was, and takes nothing from the connection.
    void aLinkToTheDatabaseIsOnlyALink_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char* entry : {"unlink", "unlinkat", "remove", "QFile::remove", "rename away"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }
    void aLinkToTheDatabaseIsOnlyALink()
    {
        QFETCH(QString, entry);
        const QString link = m_dir.filePath(QStringLiteral("link %1.sqlite").arg(m_number));
        const QString fresh = m_dir.filePath(QStringLiteral("moved %1").arg(m_number));
        QVERIFY(QFile::link(m_database, link));
        const QStringList names{m_database, m_database + QStringLiteral("-wal"), m_database + QStringLiteral("-shm")};
        QList<Seen> before;
        for (const QString& name : names)
            before.append(seen(name));

        const QByteArray l = QFile::encodeName(link);
        errno = 0;
        const Outcome out = entry == QLatin1String("unlink")        ? outcome(::unlink(l))
                          : entry == QLatin1String("unlinkat")      ? outcome(::unlinkat(AT_FDCWD, l, 0))
                          : entry == QLatin1String("remove")        ? outcome(std::remove(l))
                          : entry == QLatin1String("QFile::remove") ? yesOrNo(QFile::remove(link))
                                                                    : outcome(std::rename(l, QFile::encodeName(fresh)));
        QCOMPARE(out.result, 0);
        QVERIFY(!seen(link).exists);
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(seen(names[i]) == before[i], qPrintable(names[i] + QStringLiteral(" changed")));
        QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
    }

    // O_TMPFILE, which Qt uses for every QTemporaryFile and QSaveFile, needs the mode as O_CREAT
    // does: a file made without it would have no permissions at all (root, running the tests,
    // would not notice, so the mode bits are compared).
    void modesReachTheFilesMade_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("unnamed"); // O_TMPFILE rather than O_CREAT
        for (const char* entry : {"open", "open64", "__open", "__open64", "openat", "openat64"}) {
            QTest::addRow("%s, O_TMPFILE", entry) << QString::fromLatin1(entry) << true;
            QTest::addRow("%s, O_CREAT", entry) << QString::fromLatin1(entry) << false;
        }
    }
    void modesReachTheFilesMade()
    {
        QFETCH(QString, entry);
        QFETCH(bool, unnamed);
        const QString made = m_dir.filePath(QStringLiteral("made %1").arg(m_number));
        const QByteArray name = QFile::encodeName(unnamed ? m_dir.path() : made);
        const int flags = unnamed ? O_TMPFILE | O_RDWR : O_CREAT | O_RDWR;
        const mode_t mask = ::umask(022);
        int fd = -1;
        if (entry == QLatin1String("open"))
            fd = ::open(name, flags, 0640);
        else if (entry == QLatin1String("open64"))
            fd = ::open64(name, flags, 0640);
        else if (entry == QLatin1String("__open"))
            fd = __open(name, flags, 0640);
        else if (entry == QLatin1String("__open64"))
            fd = __open64(name, flags, 0640);
        else if (entry == QLatin1String("openat"))
            fd = ::openat(AT_FDCWD, name, flags, 0640);
        else
            fd = ::openat64(AT_FDCWD, name, flags, 0640);
        ::umask(mask);
        const Fd file(fd);
        QVERIFY2(fd >= 0, strerror(errno));
        struct stat status {};
        QCOMPARE(::fstat(fd, &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
    }

    // A call the guard lets through leaves errno as the caller had it unless the call fails,
    // however many names the guard's checks found missing on the way.
    void errnoIsLeftAsTheCallFoundIt_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char* entry : {"open", "openat", "fopen", "mkdir", "rename away", "unlink", "truncate"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }
    void errnoIsLeftAsTheCallFoundIt()
    {
        QFETCH(QString, entry);
        const QString path = m_dir.filePath(QStringLiteral("plain %1").arg(m_number));
        if (entry != QLatin1String("mkdir")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("plain") == 5);
        }
        const QByteArray p = QFile::encodeName(path);
        const QByteArray away = QFile::encodeName(path + QStringLiteral(" moved"));
        errno = EINTR;
        int result = -1;
        if (entry == QLatin1String("open") || entry == QLatin1String("openat")) {
            const int fd = entry == QLatin1String("open") ? ::open(p, O_RDONLY) : ::openat(AT_FDCWD, p, O_RDONLY);
            result = fd < 0 ? -1 : 0;
            const int after = errno;
            if (fd >= 0)
                ::close(fd);
            errno = after;
        } else if (entry == QLatin1String("fopen")) {
            FILE* stream = std::fopen(p, "rb");
            result = stream ? 0 : -1;
            const int after = errno;
            if (stream)
                std::fclose(stream);
            errno = after;
        } else if (entry == QLatin1String("mkdir")) {
            result = ::mkdir(p, 0700);
        } else if (entry == QLatin1String("rename away")) {
            result = std::rename(p, away);
        } else if (entry == QLatin1String("unlink")) {
            result = ::unlink(p);
        } else {
            result = ::truncate(p, 0);
        }
        const int after = errno;
        QCOMPARE(result, 0);
        QCOMPARE(after, EINTR);
    }

    // A rename told to replace nothing is the kernel's to refuse where the name is there
    // (EEXIST, which Qt reads as "the file exists"); a swap would move another program's
    // database away from its name whichever side it is on, and one under another process's
    // lease, whose header cannot be read, counts as a database.
    void renamesThatReplaceNothingOrSwap_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("databaseIsTheTarget");
        QTest::addColumn<bool>("leased");
        QTest::addColumn<int>("error");
        QTest::newRow("replacing nothing, over the database") << unsigned(RENAME_NOREPLACE) << true << false << EEXIST;
        QTest::newRow("swapping with the database") << unsigned(RENAME_EXCHANGE) << true << false << EACCES;
        QTest::newRow("swapping the database with another file") << unsigned(RENAME_EXCHANGE) << false << false << EACCES;
        QTest::newRow("swapping with a leased database") << unsigned(RENAME_EXCHANGE) << true << true << EACCES;
        QTest::newRow("swapping a leased database with another file")
            << unsigned(RENAME_EXCHANGE) << false << true << EACCES;
    }
    void renamesThatReplaceNothingOrSwap()
    {
        QFETCH(unsigned, flags);
        QFETCH(bool, databaseIsTheTarget);
        QFETCH(bool, leased);
        QFETCH(int, error);
        const QString foreign = m_dir.filePath(QStringLiteral("foreign %1.sqlite").arg(m_number));
        QVERIFY(makeAnotherProgramsDatabase(foreign));
        Child leaseHolder;
        if (leased) {
            const QByteArray answer = leaseHeldBy(leaseHolder, foreign);
            if (answer != "leased")
                QSKIP(qPrintable(QStringLiteral("the kernel gives no lease here: ") + QString::fromLocal8Bit(answer)));
            QCOMPARE(openWithoutWaiting(foreign), EWOULDBLOCK);
        }
        const QString other = m_dir.filePath(QStringLiteral("other %1.txt").arg(m_number));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("other") == 5);
        file.close();
        const Seen databaseBefore = seen(foreign);
        const Seen otherBefore = seen(other);
        const QByteArray d = QFile::encodeName(foreign);
        const QByteArray o = QFile::encodeName(other);
        errno = 0;
        const Outcome out = databaseIsTheTarget ? outcome(::renameat2(AT_FDCWD, o, AT_FDCWD, d, flags))
                                                : outcome(::renameat2(AT_FDCWD, d, AT_FDCWD, o, flags));
        QCOMPARE(out.result, -1);
        QCOMPARE(out.error, error);
        QVERIFY(seen(foreign) == databaseBefore && seen(other) == otherBefore);
    }

    // The files SQLite keeps beside another program's database, while that program (SQLite's
    // shell here) has it open in a read transaction: nothing in this process makes, replaces,
    // writes, truncates, removes or links them, by their names or through links (a settings file
    // linked to them, say, by a relative name or through another link), and that program's next
    // row is there for a third one. Reading them takes no lock of anybody's, and a link to them
    // is only a link. A rename told to replace nothing onto one of them is the kernel's to refuse.
    void theFilesBesideAnotherProgramsDatabaseAreLeftToIt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("companion");
        QTest::addColumn<int>("error"); // 0: the call is done
        for (const char* companion : {"-wal", "-shm", "-journal"}) {
            for (const char* entry : {"rename over", "QSaveFile through a link", "create"})
                QTest::addRow("%s, %s", entry, companion)
                    << QString::fromLatin1(entry) << QString::fromLatin1(companion) << EACCES;
        }
        const struct {
            const char* row;
            const char* entry;
            const char* companion;
            int error;
        } rows[] = {
            {"unlink, -wal", "unlink", "-wal", EACCES},
            {"truncate, -shm", "truncate", "-shm", EACCES},
            {"write through fopen, -wal", "fopen append", "-wal", EACCES},
            {"fopen to read and write, -wal", "fopen r+", "-wal", EACCES},
            {"open to read, truncating, -wal", "open read-only truncating", "-wal", EACCES},
            {"write through a link, -wal", "write through a link", "-wal", EACCES},
            {"write through a relative link, -wal", "write through a relative link", "-wal", EACCES},
            {"write through a link to a link, -wal", "write through a link to a link", "-wal", EACCES},
            {"create through a link, -journal", "write through a link", "-journal", EACCES},
            {"link over, -journal", "link over", "-journal", EACCES},
            {"linkat over, -journal", "linkat over", "-journal", EACCES},
            {"mkdir, -journal", "mkdir", "-journal", EACCES},
            {"rename away, -wal", "rename away", "-wal", EACCES},
            {"swap with the database, -wal", "swap with the database", "-wal", EACCES},
            {"rename replacing nothing, -wal", "rename replacing nothing", "-wal", EEXIST},
            {"read, -wal", "read", "-wal", 0},
            {"remove a link to it, -wal", "unlink the link", "-wal", 0},
        };
        for (const auto& row : rows)
            QTest::newRow(row.row) << QString::fromLatin1(row.entry) << QString::fromLatin1(row.companion) << row.error;
    }
    void theFilesBesideAnotherProgramsDatabaseAreLeftToIt()
    {
        QFETCH(QString, entry);
        QFETCH(QString, companion);
        QFETCH(int, error);
        const QString elsewhere = m_dir.filePath(QStringLiteral("another program %1").arg(m_number));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString foreign = elsewhere + QStringLiteral("/账务.db");
        QVERIFY(makeAnotherProgramsDatabase(foreign));
        LiveShell shell;
        QVERIFY(shell.start(foreign));
        QCOMPARE(shell.run(QStringLiteral("BEGIN; SELECT COUNT(*) FROM 账目;")), QStringLiteral("1"));
        const QString path = foreign + companion;
        QCOMPARE(QFileInfo::exists(path), companion != QLatin1String("-journal"));
        const QString other = m_dir.filePath(QStringLiteral("other %1.txt").arg(m_number));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("other") == 5);
        file.close();
        const QString fresh = m_dir.filePath(QStringLiteral("fresh %1").arg(m_number));
        const QString link = m_dir.filePath(QStringLiteral("QtProject %1.conf").arg(m_number));
        QVERIFY(QFile::link(path, link));
        // A relative link is read in its own folder, whatever the working folder is: here the
        // working folder holds no such path.
        const QString relativeLink = m_dir.filePath(QStringLiteral("relative %1.conf").arg(m_number));
        QVERIFY(QFile::link(QDir(m_dir.path()).relativeFilePath(path), relativeLink));
        const WorkingFolder working(folder());
        const QString linkToLink = m_dir.filePath(QStringLiteral("second %1.conf").arg(m_number));
        QVERIFY(QFile::link(link, linkToLink));

        const QStringList names{foreign,
                                foreign + QStringLiteral("-wal"),
                                foreign + QStringLiteral("-shm"),
                                foreign + QStringLiteral("-journal"),
                                other,
                                fresh,
                                link,
                                relativeLink,
                                linkToLink};
        QList<Seen> before;
        for (const QString& name : names)
            before.append(seen(name));
        const QByteArray p = QFile::encodeName(path);
        const QByteArray o = QFile::encodeName(other);
        errno = 0;
        Outcome out;
        if (entry == QLatin1String("rename over")) {
            out = outcome(std::rename(o, p));
        } else if (entry == QLatin1String("QSaveFile through a link")) {
            QSaveFile save(link);
            out = yesOrNo(save.open(QIODevice::WriteOnly) && save.write("[General]\n") == 10 && save.commit());
        } else if (entry == QLatin1String("create")) {
            out = openOutcome(::open(p, O_WRONLY | O_CREAT | O_TRUNC, 0600));
        } else if (entry == QLatin1String("unlink")) {
            out = outcome(::unlink(p));
        } else if (entry == QLatin1String("truncate")) {
            out = outcome(::truncate(p, 0));
        } else if (entry == QLatin1String("fopen append")) {
            out = streamOutcome(std::fopen(p, "ab"));
        } else if (entry == QLatin1String("fopen r+")) {
            FILE* stream = std::fopen(p, "r+b");
            if (stream)
                std::fputs("x", stream);
            out = streamOutcome(stream);
        } else if (entry == QLatin1String("open read-only truncating")) {
            out = openOutcome(::open(p, O_RDONLY | O_TRUNC));
        } else if (entry.startsWith(QLatin1String("write through a"))) {
            const QString through = entry.endsWith(QLatin1String("relative link"))  ? relativeLink
                                  : entry.endsWith(QLatin1String("link to a link")) ? linkToLink
                                                                                    : link;
            out = openOutcome(::open(QFile::encodeName(through), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        } else if (entry == QLatin1String("link over")) {
            out = outcome(::link(o, p));
        } else if (entry == QLatin1String("linkat over")) {
            out = outcome(::linkat(AT_FDCWD, o, AT_FDCWD, p, 0));
        } else if (entry == QLatin1String("mkdir")) {
            out = outcome(::mkdir(p, 0700));
        } else if (entry == QLatin1String("rename away")) {
            out = outcome(std::rename(p, QFile::encodeName(fresh)));
        } else if (entry == QLatin1String("swap with the database")) {
            out = outcome(::renameat2(AT_FDCWD, QFile::encodeName(foreign), AT_FDCWD, p, RENAME_EXCHANGE));
        } else if (entry == QLatin1String("rename replacing nothing")) {
            out = outcome(::renameat2(AT_FDCWD, o, AT_FDCWD, p, RENAME_NOREPLACE));
        } else if (entry == QLatin1String("unlink the link")) {
            out = outcome(::unlink(QFile::encodeName(link)));
        } else {
            out = openOutcome(::open(p, O_RDONLY));
        }
        QCOMPARE(out.result, error ? -1 : 0);
        QCOMPARE(out.error, error);
        if (error == EACCES)
            QVERIFY(!db::DatabaseFileRefusal(path).isEmpty());
        const bool linkGone = entry == QLatin1String("unlink the link");
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (linkGone && names[i] == link)
                QVERIFY(!seen(link).exists);
            else
                QVERIFY2(seen(names[i]) == before[i], qPrintable(names[i] + QStringLiteral(" changed")));
        }

        QCOMPARE(shell.run(QStringLiteral("COMMIT; INSERT INTO 账目 VALUES (2); SELECT COUNT(*) FROM 账目;")),
                 QStringLiteral("2"));
        QCOMPARE(InSqliteShell(foreign, QStringLiteral("SELECT COUNT(*) FROM 账目")), QStringLiteral("2"));
    }

    // Whether a file X is a database, for the rule on the names beside it, is told by its first
    // 16 bytes, and a look that cannot read them refuses: another user's database in a shared
    // folder (mode 0600, the calls made by the user "nobody") and one that another process holds
    // a lease on are taken for databases, and nothing is made at their "-journal"; the box's
    // message says why. The look never opens a database of ours under another name (a hard
    // link): closing that descriptor would drop our locks, and another program closing the
    // database would then remove our "-wal". A text file that starts with the header's words but
    // not with its final zero byte is no database. No rename replaces a file that cannot be told
    // from a database either.
    void theLookAtTheFileBesideFailsClosed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("said"); // what the refusal says; empty: the write is done
        for (const char* entry : {"create", "QSaveFile", "refusal", "QSaveFile over it"}) {
            QTest::addRow("another user's database, %s", entry) << "another user's" << entry << "无法读取";
            QTest::addRow("a database under another process's lease, %s", entry) << "leased" << entry << "无法读取";
            QTest::addRow("a hard link to our database, %s", entry) << "ours" << entry << "属于正在使用该数据库的程序";
            QTest::addRow("a text starting with the header's words, %s", entry) << "text" << entry << "";
        }
    }
    void theLookAtTheFileBesideFailsClosed()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(QString, said);
        const bool refused = !said.isEmpty();
        // A folder that everybody may write in, as a shared one is.
        QTemporaryDir top;
        QVERIFY(top.isValid() && ::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
        const QString shared = top.filePath(QStringLiteral("共享"));
        QVERIFY(QDir().mkpath(shared) && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString database = shared + QStringLiteral("/S.sqlite");
        const QString journal = database + QStringLiteral("-journal");
        // Our database under another name is ours to keep while it is open: another program
        // removes that name before the folder goes.
        const auto unlinked = qScopeGuard([&] {
            if (file == QLatin1String("ours"))
                RemoveByAnotherProgram(database);
        });
        if (file == QLatin1String("ours")) {
            QVERIFY(HardLinkByAnotherProgram(m_database, database));
        } else if (file == QLatin1String("text")) {
            QFile text(database);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("SQLite format 3 is how it starts\n") == 33);
        } else {
            QVERIFY(makeAnotherProgramsDatabase(database));
            QVERIFY(::chmod(QFile::encodeName(database).constData(), 0600) == 0);
        }
        const QStringList before = QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const Seen databaseBefore = seen(database);
        const QString target = entry == QLatin1String("QSaveFile over it") ? database : journal;

        Child leaseHolder;
        Attempt attempt;
        if (file == QLatin1String("another user's")) {
            const Nobody nobody = nobodysIds();
            if (!nobody.unavailable.isEmpty())
                QSKIP(nobody.unavailable.constData());
            Child child;
            QVERIFY(child.start([&](int report, int) {
                if (!becomeNobody(nobody, report))
                    return;
                // The shared folder is this user's to write in, the database is not its to read.
                if (::access(QFile::encodeName(shared).constData(), W_OK | X_OK) != 0) {
                    writeAll(report, "skip: the temporary folder is out of the user nobody's reach");
                    return;
                }
                const int fd = ::open(QFile::encodeName(database).constData(), O_RDONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    writeAll(report, "readable");
                    return;
                }
                writeAll(report, encode(attemptAt(entry, target)));
            }));
            const QByteArray report = child.read();
            if (report.startsWith("skip: "))
                QSKIP(report.constData() + 6);
            QVERIFY2(report != "readable", "the user nobody reads the superuser's file of mode 0600");
            attempt = decode(report);
        } else {
            if (file == QLatin1String("leased")) {
                // The look's open, which never waits, fails while another process holds a lease.
                const QByteArray answer = leaseHeldBy(leaseHolder, database);
                if (answer != "leased")
                    QSKIP(qPrintable(QStringLiteral("the kernel gives no lease here: ") + QString::fromLocal8Bit(answer)));
                QCOMPARE(openWithoutWaiting(database), EWOULDBLOCK);
            }
            attempt = attemptAt(entry, target);
        }

        QCOMPARE(attempt.out.result, refused ? -1 : 0);
        if (refused) {
            QCOMPARE(attempt.out.error, EACCES);
            QVERIFY(!seen(journal).exists);
            QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
            QVERIFY(seen(database) == databaseBefore);
        } else if (target == database) {
            QFile replaced(database);
            QVERIFY(replaced.open(QIODevice::ReadOnly));
            QCOMPARE(replaced.readAll(), QByteArray("PK"));
        } else {
            QCOMPARE(seen(journal).exists, entry != QLatin1String("refusal"));
        }
        if (entry == QLatin1String("refusal")) {
            QVERIFY2(attempt.refusal.contains(said), qPrintable(attempt.refusal));
            if (refused)
                QVERIFY2(attempt.refusal.contains(QDir::toNativeSeparators(database)), qPrintable(attempt.refusal));
        }
        if (file == QLatin1String("ours")) {
            // Our locks held: another program's close leaves our "-wal", and sees our next row.
            QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
            QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
            QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
            QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
        }
    }

    // A stream reopened without a name reopens the file it has open, which the C library does
    // past the guard: the reopen is checked as an open of that file. Another program's "-wal" is
    // not reopened to write, whether the stream reached it by its name or by a name removed
    // since, even with another file now at the name the kernel gives the descriptor ("H
    // (deleted)"); our database is not reopened at all; other files, a pipe included, are as
    // before. A refused reopen leaves the stream open, reading where it was.
    void aStreamReopenedWithoutANameIsAnOpenOfItsFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("modes");
        QTest::addColumn<bool>("refused");
        for (const char* modes : {"wb", "ab", "r+b"})
            QTest::addRow("another program's -wal, %s", modes) << "-wal" << modes << true;
        QTest::newRow("another program's -wal, freopen64, wb") << "-wal, freopen64"
                                                               << "wb" << true;
        QTest::newRow("another program's -wal through a name removed since, wb") << "-wal, removed name"
                                                                                 << "wb" << true;
        QTest::newRow("another program's -wal through a name removed since, a file at its kernel's name, wb")
            << "-wal, removed name, a file at the kernel's name"
            << "wb" << true;
        // The same file opened anew through the descriptor's link under /proc, whose text names
        // the removed name, while the kernel opens the file itself.
        QTest::newRow("another program's -wal through a name removed since, opened by /proc/self/fd, wb")
            << "-wal, removed name, by /proc/self/fd"
            << "wb" << true;
        QTest::newRow("an ordinary file through a name removed since, opened by /proc/self/fd, wb")
            << "ordinary, removed name, by /proc/self/fd"
            << "wb" << false;
        QTest::newRow("a pipe, opened by /proc/self/fd, wb") << "pipe, by /proc/self/fd"
                                                             << "wb" << false;
        QTest::newRow("another program's -wal, rb") << "-wal"
                                                    << "rb" << false;
        QTest::newRow("our database, rb") << "ours"
                                          << "rb" << true;
        QTest::newRow("our database, wb") << "ours"
                                          << "wb" << true;
        QTest::newRow("an ordinary file, wb") << "ordinary"
                                              << "wb" << false;
        QTest::newRow("a pipe, wb") << "pipe"
                                    << "wb" << false;
    }
    void aStreamReopenedWithoutANameIsAnOpenOfItsFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, modes);
        QFETCH(bool, refused);
        AnotherProgramsWal another;
        QVERIFY(another.start(m_dir.filePath(QStringLiteral("another program %1").arg(m_number))));
        const QString& foreign = another.database;
        const QString& wal = another.wal;
        const QByteArray& walBefore = another.walBefore;

        // The stream, closed at the end; ours only once our connection has closed the database,
        // as closing it would drop the connection's locks.
        FILE* stream = nullptr;
        int pipeRead = -1;
        const auto closed = qScopeGuard([&] {
            if (file == QLatin1String("ours"))
                m_conn.close();
            if (stream)
                std::fclose(stream);
            if (pipeRead >= 0)
                ::close(pipeRead);
        });
        const QString ordinary = m_dir.filePath(QStringLiteral("ordinary %1").arg(m_number));
        QByteArray first; // what the stream reads first
        if (file.startsWith(QLatin1String("-wal"))) {
            QString name = wal;
            if (file.contains(QLatin1String("removed name"))) {
                name = m_dir.filePath(QStringLiteral("hard %1").arg(m_number));
                QVERIFY(HardLinkByAnotherProgram(wal, name));
            }
            stream = std::fopen(QFile::encodeName(name).constData(), "rb");
            if (name != wal)
                QVERIFY(RemoveByAnotherProgram(name));
            if (file.endsWith(QLatin1String("the kernel's name"))) {
                QFile plain(name + QStringLiteral(" (deleted)"));
                QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("plain") == 5);
            }
            first = walBefore.left(4);
        } else if (file == QLatin1String("ours")) {
            m_conn.close();
            stream = std::fopen(QFile::encodeName(m_database).constData(), "rb");
            QVERIFY(m_conn.open(connectionString(m_database)).ok());
            first = "SQLi";
        } else if (file.startsWith(QLatin1String("ordinary"))) {
            QFile text(ordinary);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("ordinary") == 8);
            text.close();
            stream = std::fopen(QFile::encodeName(ordinary).constData(), "rb");
            if (file.contains(QLatin1String("removed name")))
                QVERIFY(RemoveByAnotherProgram(ordinary));
        } else {
            int fds[2];
            QVERIFY(::pipe2(fds, O_CLOEXEC) == 0);
            pipeRead = fds[0];
            stream = ::fdopen(fds[1], "wb");
        }
        QVERIFY(stream);

        if (file.endsWith(QLatin1String("by /proc/self/fd"))) {
            const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(::fileno(stream));
            errno = 0;
            const int fd = ::open(self.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            const int error = errno;
            if (fd >= 0) {
                QVERIFY(::write(fd, "x", 1) == 1);
                ::close(fd);
            }
            QCOMPARE(fd < 0, refused);
            if (refused)
                QCOMPARE(error, EACCES);
            QCOMPARE(fileContents(wal), walBefore);
            QVERIFY(another.finish());
            return;
        }

        errno = 0;
        const QByteArray m = modes.toLatin1();
        FILE* reopened = file.endsWith(QLatin1String("freopen64")) ? ::freopen64(nullptr, m.constData(), stream)
                                                                   : std::freopen(nullptr, m.constData(), stream);
        const int error = errno;
        if (!reopened && !refused)
            stream = nullptr; // the C library closed it
        QCOMPARE(reopened == nullptr, refused);
        if (refused) {
            QCOMPARE(error, EACCES);
            char read[4] = {};
            QCOMPARE(std::fread(read, 1, 4, stream), std::size_t(4));
            QCOMPARE(QByteArray(read, 4), first);
        } else if (file == QLatin1String("ordinary")) {
            QCOMPARE(QFileInfo(ordinary).size(), qint64(0));
        }

        QCOMPARE(fileContents(wal), walBefore);
        QVERIFY(another.finish());
        QCOMPARE(InSqliteShell(foreign, QStringLiteral("SELECT COUNT(*) FROM 账目")), QStringLiteral("3"));
        if (file == QLatin1String("ours")) {
            QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
            QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
        }
    }

    // The kernel takes "db-journal/" and "db-journal//" for "db-journal": a folder made or moved
    // there would stop every program that opens the database. Ours and another program's alike.
    void aNameEndingInASlashIsTheNameBeforeIt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("ending");
        for (const char* entry : {"mkdir", "mkdirat", "rename a folder", "renameat2 a folder", "refusal"}) {
            for (const bool ours : {true, false}) {
                for (const char* ending : {"/", "//", "/."}) {
                    if (qstrcmp(ending, "/.") == 0 && qstrcmp(entry, "refusal") != 0)
                        continue; // the kernel makes no folder there, whatever the guard says
                    QTest::addRow("%s, %s database, %s", entry, ours ? "our" : "another program's", ending)
                        << QString::fromLatin1(entry) << ours << QString::fromLatin1(ending);
                }
            }
        }
    }
    void aNameEndingInASlashIsTheNameBeforeIt()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ours);
        QFETCH(QString, ending);
        QString database = m_database;
        if (!ours) {
            database = m_dir.filePath(QStringLiteral("foreign %1.sqlite").arg(m_number));
            QVERIFY(makeAnotherProgramsDatabase(database));
        }
        const QString journal = database + QStringLiteral("-journal");
        const QString path = journal + ending;
        const QString folder = m_dir.filePath(QStringLiteral("folder %1").arg(m_number));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray p = QFile::encodeName(path);
        const QByteArray f = QFile::encodeName(folder);
        errno = 0;
        Outcome out;
        if (entry == QLatin1String("mkdir"))
            out = outcome(::mkdir(p, 0700));
        else if (entry == QLatin1String("mkdirat"))
            out = outcome(::mkdirat(AT_FDCWD, p, 0700));
        else if (entry == QLatin1String("rename a folder"))
            out = outcome(std::rename(f, p));
        else if (entry == QLatin1String("renameat2 a folder"))
            out = outcome(::renameat2(AT_FDCWD, f, AT_FDCWD, p, RENAME_NOREPLACE));
        else
            out = yesOrNo(db::DatabaseFileRefusal(path).isEmpty());
        QCOMPARE(out.result, -1);
        QCOMPARE(out.error, EACCES);
        QVERIFY(!seen(journal).exists);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(InSqliteShell(database, QStringLiteral("SELECT COUNT(*) FROM ")
                                             + (ours ? QStringLiteral("t") : QStringLiteral("账目"))),
                 QStringLiteral("1"));
    }

    // SQLite's names in another case: on a file system that ignores case (a CIFS share, FAT,
    // exFAT) "X-JOURNAL" is the journal SQLite calls "X-journal", so those names are compared
    // ignoring ASCII case on every file system, our database's name in front of them too. Only
    // ASCII letters fold: "ſ" is no "s". For our database `name` is the whole name in its
    // folder; for another program's, what follows that database's name.
    void sqliteNamesInAnotherCaseAreTheSameNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        for (const char* entry : {"create", "mkdir", "refusal"}) {
            for (const char* name : {"T.SQLITE-Wal", "t.sqlite-JOURNAL", "t.SQLite-shm", "T.sqlite"})
                QTest::addRow("%s, our %s", entry, name) << entry << true << name << true;
            for (const char* suffix : {"-JOURNAL", "-Shm", "-WAL"})
                QTest::addRow("%s, another program's X%s", entry, suffix) << entry << false << suffix << true;
            QTest::addRow("%s, our t.ſqlite-wal", entry) << entry << true << "t.ſqlite-wal" << false;
            QTest::addRow("%s, another program's X-ſhm", entry) << entry << false << "-ſhm" << false;
        }
    }
    void sqliteNamesInAnotherCaseAreTheSameNames()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ours);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QString place = folder();
        QString path = place + u'/' + name;
        if (!ours) {
            place = m_dir.filePath(QStringLiteral("another program %1").arg(m_number));
            QVERIFY(QDir().mkpath(place));
            const QString foreign = place + QStringLiteral("/账务.db");
            QVERIFY(makeAnotherProgramsDatabase(foreign));
            path = foreign + name;
        }
        const QStringList before = QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const QByteArray p = QFile::encodeName(path);
        errno = 0;
        const Outcome out = entry == QLatin1String("create") ? openOutcome(::open(p, O_WRONLY | O_CREAT | O_EXCL, 0600))
                          : entry == QLatin1String("mkdir")  ? outcome(::mkdir(p, 0700))
                                                             : yesOrNo(DatabaseFileRefusal(path).isEmpty());
        QCOMPARE(out.result, refused ? -1 : 0);
        if (refused) {
            QCOMPARE(out.error, EACCES);
            QCOMPARE(QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
            if (entry == QLatin1String("refusal"))
                QVERIFY(DatabaseFileRefusal(path).contains(ours ? QStringLiteral("正在使用的数据库文件")
                                                                : QStringLiteral("属于正在使用该数据库的程序")));
        } else if (entry != QLatin1String("refusal")) {
            QVERIFY(seen(path).exists);
            QVERIFY(entry == QLatin1String("mkdir") ? QDir().rmdir(path) : QFile::remove(path));
        }
        if (ours) {
            QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
            QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
        }
    }

    // The look at a file X beside which a companion is written holds one file from first to
    // last: another program that puts a hard link to our database at the name X while the look
    // is under way (the seam runs once the look holds the file) gets neither our database opened
    // and closed, which would drop our locks, nor a different answer: the file the look took is
    // judged, another program's database or a text.
    void theLookJudgesTheFileItHoldsWhateverTakesItsName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refused");
        for (const char* entry : {"create", "refusal"}) {
            QTest::addRow("another program's database, %s", entry) << "database" << entry << true;
            QTest::addRow("a text, %s", entry) << "text" << entry << false;
        }
        QTest::newRow("another program's database, rename over it") << "database"
                                                                    << "rename over it" << true;
    }
    void theLookJudgesTheFileItHoldsWhateverTakesItsName()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(bool, refused);
        const QString shared = m_dir.filePath(QStringLiteral("shared %1").arg(m_number));
        QVERIFY(QDir().mkpath(shared));
        const QString database = shared + QStringLiteral("/S.sqlite");
        const QString journal = database + QStringLiteral("-journal");
        const QString ours = shared + QStringLiteral("/ours");
        if (file == QLatin1String("database")) {
            QVERIFY(makeAnotherProgramsDatabase(database));
        } else {
            QFile text(database);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("a text, not a database\n") == 23);
        }
        QVERIFY(HardLinkByAnotherProgram(m_database, ours));
        // Our database under another name is ours to keep while it is open: another program
        // removes that name before the folder goes.
        const auto unlinked = qScopeGuard([&] {
            detail::afterLookHoldsFile = nullptr;
            RemoveByAnotherProgram(ours);
            RemoveByAnotherProgram(database);
        });
        static QByteArray swapAt;
        static QByteArray swapFrom;
        swapAt = QFile::encodeName(database);
        swapFrom = QFile::encodeName(ours);
        // Another program's rename at that very moment, past the guard as every other
        // program's calls are.
        detail::afterLookHoldsFile = [](int dirFd, const char* path) {
            if (dirFd != AT_FDCWD || swapAt != path)
                return;
            detail::afterLookHoldsFile = nullptr;
            ::syscall(SYS_renameat, AT_FDCWD, swapFrom.constData(), AT_FDCWD, swapAt.constData());
        };
        const Seen linkToOurs = seen(ours);

        errno = 0;
        Outcome out;
        QString refusal;
        if (entry == QLatin1String("create")) {
            out = openOutcome(::open(QFile::encodeName(journal).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600));
        } else if (entry == QLatin1String("refusal")) {
            refusal = DatabaseFileRefusal(journal);
            out = yesOrNo(refusal.isEmpty());
        } else {
            const QString other = shared + QStringLiteral("/other.txt");
            QFile text(other);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("other") == 5);
            text.close();
            out = outcome(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()));
        }
        QVERIFY2(!detail::afterLookHoldsFile, "the look was not made at the name");
        // The name now leads to our database, by the same link.
        const Seen now = seen(database);
        QVERIFY(now.exists && now.dev == linkToOurs.dev && now.ino == linkToOurs.ino);
        QCOMPARE(out.result, refused ? -1 : 0);
        if (refused) {
            QCOMPARE(out.error, EACCES);
            QVERIFY(!seen(journal).exists);
        } else if (entry == QLatin1String("create")) {
            QVERIFY(RemoveByAnotherProgram(journal));
        }
        // Our locks held: another program's close leaves our "-wal", and sees our next row.
        QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
        QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
        QVERIFY(m_conn.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        QCOMPARE(InSqliteShell(m_database, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
    }

    // A read of the header that fails after the open succeeded (an on-access scanner, a failing
    // disk or network file system) or comes up short cannot tell a database from anything else:
    // the file counts as one, and nothing is made beside it. A header the file system gives a
    // byte at a time is read whole.
    void aHeaderThatCannotBeReadWholeCountsAsADatabase_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a text, the read fails") << "text"
                                                << "fails" << true;
        QTest::newRow("a text, the read comes up short") << "text"
                                                         << "short" << true;
        QTest::newRow("a text, read a byte at a time") << "text"
                                                       << "bytes" << false;
        QTest::newRow("another program's database, read a byte at a time") << "database"
                                                                           << "bytes" << true;
    }
    void aHeaderThatCannotBeReadWholeCountsAsADatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, read);
        QFETCH(bool, refused);
        const QString shared = m_dir.filePath(QStringLiteral("shared %1").arg(m_number));
        QVERIFY(QDir().mkpath(shared));
        const QString database = shared + QStringLiteral("/S.sqlite");
        const QString journal = database + QStringLiteral("-journal");
        if (file == QLatin1String("database")) {
            QVERIFY(makeAnotherProgramsDatabase(database));
        } else {
            QFile text(database);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("a text, not a database\n") == 23);
        }
        const auto restored = qScopeGuard([] { detail::readForLook = ::pread; });
        if (read == QLatin1String("fails")) {
            detail::readForLook = [](int, void*, std::size_t, off_t) -> ssize_t {
                errno = EIO;
                return -1;
            };
        } else if (read == QLatin1String("short")) {
            detail::readForLook = [](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t {
                return offset >= 8 ? 0 : ::pread(fd, buffer, std::min(size, std::size_t(8 - offset)), offset);
            };
        } else {
            detail::readForLook = [](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t {
                return ::pread(fd, buffer, std::min(size, std::size_t(1)), offset);
            };
        }
        const QByteArray d = QFile::encodeName(database);
        QCOMPARE(detail::IsSqliteDatabaseFile(AT_FDCWD, d.constData()), refused);
        const QString refusal = DatabaseFileRefusal(journal);
        QCOMPARE(refusal.isEmpty(), !refused);
        if (refused)
            QVERIFY2(refusal.contains(file == QLatin1String("text") ? QStringLiteral("无法读取")
                                                                    : QStringLiteral("属于正在使用该数据库的程序")),
                     qPrintable(refusal));
        errno = 0;
        const Outcome out = openOutcome(::open(QFile::encodeName(journal).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600));
        QCOMPARE(out.result, refused ? -1 : 0);
        QCOMPARE(out.error, refused ? EACCES : 0);
        QCOMPARE(seen(journal).exists, !refused);
    }

    // Links are followed as far as the kernel follows them, 40 in a row, so that a chain of them
    // reaches neither another program's "-wal" (left byte for byte) nor our "-journal" not
    // there yet (nothing made); past 40, and through a relative link whose name, built as text,
    // would be longer than any name the kernel takes, the guard cannot tell where the name
    // leads, and refuses (or the kernel says ELOOP first). A short chain to a new file, and one
    // of 40, make it as before.
    void linksAreFollowedAsFarAsTheKernelFollowsThem_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("links"); // 0: one relative link past the longest name
        QTest::addColumn<bool>("refused");
        for (const char* end : {"another program's -wal", "our -journal"}) {
            for (const int links : {9, 40, 41, 45})
                QTest::addRow("%d links to %s", links, end) << QString::fromLatin1(end) << links << true;
            QTest::addRow("a relative link past the longest name, to %s", end) << QString::fromLatin1(end) << 0 << true;
        }
        QTest::newRow("3 links to a new file") << "a new file" << 3 << false;
        QTest::newRow("40 links to a new file") << "a new file" << 40 << false;
        QTest::newRow("a relative link past the longest name, to a new file") << "a new file" << 0 << true;
    }
    void linksAreFollowedAsFarAsTheKernelFollowsThem()
    {
        QFETCH(QString, end);
        QFETCH(int, links);
        QFETCH(bool, refused);
        AnotherProgramsWal another;
        QVERIFY(another.start(m_dir.filePath(QStringLiteral("another program %1").arg(m_number))));
        const QString& wal = another.wal;
        const QByteArray& walBefore = another.walBefore;
        const QString journal = m_database + QStringLiteral("-journal");
        const QString fresh = m_dir.filePath(QStringLiteral("fresh %1").arg(m_number));
        const QString target = end == QLatin1String("another program's -wal") ? wal
                             : end == QLatin1String("our -journal")           ? journal
                                                                              : fresh;
        QString path;
        if (links > 0) {
            // "1" -> "2" -> ... -> "n" -> the target.
            const QString chain = m_dir.filePath(QStringLiteral("chain %1").arg(m_number));
            QVERIFY(QDir().mkpath(chain));
            for (int i = 1; i <= links; ++i) {
                const QString next = i < links ? QString::number(i + 1) : target;
                QVERIFY(::symlink(QFile::encodeName(next).constData(),
                                  QFile::encodeName(chain + u'/' + QString::number(i)).constData())
                        == 0);
            }
            path = chain + QStringLiteral("/1");
        } else {
            // Folders of long names one in another, made through the descriptors of their
            // parents, down to one whose name with "/L" is the longest name the kernel takes;
            // there a link "L" to the target, relative, up through them all.
            QByteArray folderName = QFile::encodeName(m_dir.filePath(QStringLiteral("deep %1").arg(m_number)));
            QVERIFY(::mkdir(folderName.constData(), 0700) == 0);
            int fd = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QByteArray up = "../";
            while (folderName.size() < PATH_MAX - 3) {
                const qsizetype room = PATH_MAX - 3 - folderName.size() - 1;
                const QByteArray name(room > 480 ? 240 : room > 240 ? room / 2 : room, 'd');
                const bool made = ::mkdirat(fd, name.constData(), 0700) == 0;
                const int inner = made ? ::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
                ::close(fd);
                fd = inner;
                QVERIFY(fd >= 0);
                folderName += '/' + name;
                up += "../";
            }
            const QByteArray relative = up + QFile::encodeName(QDir(m_dir.path()).relativeFilePath(target));
            const bool linked = ::symlinkat(relative.constData(), fd, "L") == 0;
            ::close(fd);
            QVERIFY(linked);
            QVERIFY(folderName.size() + 1 + relative.size() >= PATH_MAX);
            path = QFile::decodeName(folderName + "/L");
        }
        const QByteArray p = QFile::encodeName(path);
        QVERIFY(p.size() < PATH_MAX);

        errno = 0;
        const Outcome out = openOutcome(::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        QCOMPARE(out.result, refused ? -1 : 0);
        if (refused)
            QVERIFY2(out.error == EACCES || (links > 40 && out.error == ELOOP), strerror(out.error));
        QCOMPARE(fileContents(wal), walBefore);
        QVERIFY(!seen(journal).exists);
        QCOMPARE(seen(fresh).exists, !refused && end == QLatin1String("a new file"));
        const QString refusal = DatabaseFileRefusal(path);
        QCOMPARE(refusal.isEmpty(), !refused);
        if (links > 40 || links == 0)
            QVERIFY2(refusal.contains(QStringLiteral("无法确定")), qPrintable(refusal));
        QVERIFY(another.finish());
    }

    // A link whose text this process cannot read (another user's process's folder, for the user
    // "nobody") may lead anywhere: the box refuses it, saying so. The superuser, who can read it,
    // is offered the name as any other.
    void aLinkThatCannotBeReadIsRefused()
    {
        const QString link = QStringLiteral("/proc/%1/cwd").arg(::getpid());
        QVERIFY(DatabaseFileRefusal(link).isEmpty());
        const Nobody nobody = nobodysIds();
        if (!nobody.unavailable.isEmpty())
            QSKIP(nobody.unavailable.constData());
        Child child;
        QVERIFY(child.start([&](int report, int) {
            if (!becomeNobody(nobody, report))
                return;
            char text[PATH_MAX];
            struct stat status {};
            const QByteArray l = QFile::encodeName(link);
            if (::lstat(l.constData(), &status) != 0 || ::readlink(l.constData(), text, sizeof text) >= 0) {
                writeAll(report, "skip: the user nobody reads the link, or does not see it");
                return;
            }
            writeAll(report, DatabaseFileRefusal(link).toUtf8());
        }));
        const QByteArray report = child.read();
        if (report.startsWith("skip: "))
            QSKIP(report.constData() + 6);
        QVERIFY2(QString::fromUtf8(report).contains(QStringLiteral("无法确定")), report.constData());
    }
};

QTEST_GUILESS_MAIN(TestOpenGuard)
#include "test_open_guard.moc"
