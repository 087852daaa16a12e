// The command line: the console commands as the program runs them (its exit code, what it
// prints, the file it makes, or why it made none), and what the window program takes from its
// arguments.

#include "app/command_line.h"
#include "limited_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kUsage = QStringLiteral("用法：shuheng --create-demo 数据库文件 [--scale 规模]");

// Exit codes of the program's process when it could not become the user it is run as.
constexpr int kCannotSwitchUser = 97;
constexpr int kFolderOutOfReach = 98;

constexpr qint64 kPage = 4096;

// `--create-demo FILE` run from this process (a child of the test, where the test mounted a
// tmpfs of its own): what `folder` holds after it, a name a line, then "--\n<exit code>\n" and
// what it printed on either stream.
QByteArray createDemoHere(const QString& file, const QString& folder)
{
    const QByteArray program = SHUHENG_EXECUTABLE;
    const QByteArray option = "--create-demo";
    const QByteArray name = QFile::encodeName(file);
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(option.constData()),
                          const_cast<char*>(name.constData()), nullptr};
    int output[2];
    if (::pipe(output) != 0)
        return "no pipe\n";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(output[1]);
    QByteArray printed;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            printed.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(output[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const int exitCode = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return FolderListing(folder) + "--\n" + QByteArray::number(exitCode) + '\n' + printed;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Arguments with "FILE" for a new file in a temporary folder and "EXISTING" for a file that
    // is there already; the exit code, a piece of what it prints (either stream), and whether
    // the file is made.
    void consoleCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("made");
        QTest::newRow("no file") << QStringList{"--create-demo"} << 2 << kUsage << false;
        QTest::newRow("an option for the file") << QStringList{"--create-demo", "--scale", "0.01"} << 2 << kUsage << false;
        QTest::newRow("demo") << QStringList{"--create-demo", "FILE"} << 0 << "演示登录（工号 / 密码）：" << true;
        QTest::newRow("existing file") << QStringList{"--create-demo", "EXISTING"} << 1 << "已经存在，不会覆盖它" << false;
        // The name SQLite keeps another database's journal under is refused for what it is.
        QTest::newRow("another database's journal")
            << QStringList{"--create-demo", "JOURNAL"} << 1 << "是 SQLite 在数据库“" << false;
        QTest::newRow("scale") << QStringList{"--create-demo", "FILE", "--scale", "0.01"} << 0 << "（规模 0.01）" << true;
        QTest::newRow("scale not a number")
            << QStringList{"--create-demo", "FILE", "--scale", "x"} << 2 << "规模须是 0.01 到 100 之间的数：x" << false;
        QTest::newRow("scale missing") << QStringList{"--create-demo", "FILE", "--scale"} << 2 << "规模须是" << false;
        QTest::newRow("scale too large") << QStringList{"--create-demo", "FILE", "--scale", "101"} << 2 << "规模须是"
                                         << false;
    }
    void consoleCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(bool, made);
        QString file = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()));
        const QString existing = m_dir.filePath(QStringLiteral("existing.sqlite"));
        QFile keep(existing);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        const QString foreign = m_dir.filePath(QStringLiteral("foreign.sqlite"));
        QFile database(foreign);
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write(QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0'));
        database.close();
        for (QString& argument : arguments) {
            if (argument == u"FILE")
                argument = file;
            else if (argument == u"JOURNAL")
                argument = file = foreign + QStringLiteral("-journal");
            else if (argument == u"EXISTING")
                argument = existing;
        }

        QProcess program;
        program.setWorkingDirectory(m_dir.path());
        program.start(QStringLiteral(SHUHENG_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        QVERIFY2(output.contains(printed), qPrintable(output));
        QCOMPARE(program.exitCode(), exitCode);
        QCOMPARE(QFile::exists(file), made);
        // Nothing else is made in the folder, such as a file named after an option.
        QCOMPARE(QFile::exists(m_dir.filePath(QStringLiteral("--scale"))), false);
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("keep"));
    }

    // --create-demo where the file cannot be written: a folder the user may not write in (0500)
    // or may not search (0600), and a file-size limit (ulimit -f) that the demo's rows pass, or
    // that the large organisation's file passes only as its rows move from the "-wal" into it at
    // the end. The program, started as a shell under such a limit starts it (the signal a write
    // past the limit sends at its default), lives to say so: of the file asked for, never of the
    // temporary one beside it, the reason in Chinese and no word in English; nothing is left in
    // the folder. Modes do not bind the superuser, so then the program runs as "nobody".
    void createDemoWhereTheFileCannotBeWritten_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("scale"); // empty: the demo of a small organisation
        QTest::addColumn<QString>("said");  // %1: the file asked for
        const QString noFile = QStringLiteral("没有创建演示数据库：无法建立数据库文件“%1”：权限不够。");
        const QString pastTheLimit = QStringLiteral(
            "没有创建演示数据库：无法写入数据库文件“%1”：文件过大，超出了允许的大小。");
        QTest::newRow("a folder of mode 0500") << "0500" << QString() << noFile;
        QTest::newRow("a folder of mode 0600") << "0600" << QString() << noFile;
        QTest::newRow("a file-size limit of 64 KB") << "64 KB" << QString() << pastTheLimit;
        QTest::newRow("a limit one byte below the finished large organisation") << "below the finished file"
                                                                                << "0.05" << pastTheLimit;
    }
    void createDemoWhereTheFileCannotBeWritten()
    {
        QFETCH(QString, condition);
        QFETCH(QString, scale);
        QFETCH(QString, said);
        // The folder in one that any user may pass through, as a shared one is.
        QTemporaryDir top;
        QVERIFY(top.isValid() && ::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
        const QString folder = top.filePath(QStringLiteral("演示"));
        QVERIFY(QDir().mkdir(folder));
        const QByteArray folderName = QFile::encodeName(folder);
        // Whatever the test gave it, the folder is the test's to clear again.
        const auto clearable = qScopeGuard([&] { ::chmod(folderName.constData(), 0700); });
        const QString file = folder + QStringLiteral("/新的.sqlite");
        QStringList arguments{QStringLiteral("--create-demo"), file};
        if (!scale.isEmpty())
            arguments << QStringLiteral("--scale") << scale;

        rlim_t limit = RLIM_INFINITY;
        bool switchUser = false;
        uid_t uid = 0;
        gid_t gid = 0;
        if (condition == u"64 KB") {
            limit = 64 * 1024;
        } else if (condition == u"below the finished file") {
            const QString finished = top.filePath(QStringLiteral("finished.sqlite"));
            QProcess first;
            first.start(QStringLiteral(SHUHENG_EXECUTABLE),
                        {QStringLiteral("--create-demo"), finished, QStringLiteral("--scale"), scale});
            QVERIFY(first.waitForFinished(120000));
            QCOMPARE(first.exitCode(), 0);
            limit = rlim_t(QFileInfo(finished).size() - 1);
        } else {
            if (::geteuid() == 0) {
                const passwd* nobody = ::getpwnam("nobody");
                if (!nobody)
                    QSKIP("there is no user \"nobody\" for the modes to bind");
                uid = nobody->pw_uid;
                gid = nobody->pw_gid;
                switchUser = true;
                QVERIFY(::chown(folderName.constData(), uid, gid) == 0);
            }
            QVERIFY(::chmod(folderName.constData(), mode_t(condition.toUInt(nullptr, 8))) == 0);
        }
        const QByteArray topName = QFile::encodeName(top.path());

        QProcess program;
        program.setChildProcessModifier([=] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit lowered {};
            if (limit != RLIM_INFINITY && ::getrlimit(RLIMIT_FSIZE, &lowered) == 0) {
                lowered.rlim_cur = limit;
                ::setrlimit(RLIMIT_FSIZE, &lowered);
            }
            if (switchUser) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(kCannotSwitchUser);
                if (::access(topName.constData(), X_OK) != 0)
                    ::_exit(kFolderOutOfReach);
            }
        });
        program.start(QStringLiteral(SHUHENG_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(120000));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, "the program was ended by a signal");
        if (program.exitCode() == kCannotSwitchUser)
            QSKIP("cannot run the program as the user nobody");
        if (program.exitCode() == kFolderOutOfReach)
            QSKIP("the temporary folder is out of the user nobody's reach");
        const QString output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        QCOMPARE(output, said.arg(file) + u'\n');
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(::chmod(folderName.constData(), 0700) == 0);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());
    }

    // --create-demo onto a disk that fills on the way: a tmpfs half the size of the finished
    // file, and one that holds the "-wal" with all the rows but has no room left to move them
    // into the file (a page less than the least the demo is made in). Either is told of the
    // file asked for, with the system's reason in Chinese, and nothing is left: no file that
    // looks made while its rows are stranded in a hidden "-wal" beside it.
    void createDemoOnADiskThatFills_data()
    {
        QTest::addColumn<QString>("room");
        QTest::newRow("half the finished file") << "half";
        QTest::newRow("the rows written, but no room to move them into the file") << "no room to move";
    }
    void createDemoOnADiskThatFills()
    {
        QFETCH(QString, room);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString folder = top.filePath(QStringLiteral("演示"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/新的.sqlite");
        // A first run, where there is room, gives the size of the finished file.
        const QString finished = top.filePath(QStringLiteral("finished.sqlite"));
        QProcess first;
        first.start(QStringLiteral(SHUHENG_EXECUTABLE), {QStringLiteral("--create-demo"), finished});
        QVERIFY(first.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        const qint64 pages = (QFileInfo(finished).size() + kPage - 1) / kPage;

        QString skipped;
        const auto onATmpfsOf = [&](qint64 bytes) {
            const ChildRun run = RunInChild({-1, folder, bytes}, [&] { return createDemoHere(file, folder); });
            if (!run.skipped.isEmpty())
                skipped = run.skipped;
            return run.ran ? run.said : QByteArray("the child ended by signal ") + QByteArray::number(run.signal);
        };
        const QByteArray madeWhole = QStringLiteral("新的.sqlite\n--\n0\n已创建演示数据库：%1\n").arg(file).toUtf8();
        qint64 size = pages / 2 * kPage;
        if (room == u"no room to move") {
            // The least room, in pages, in which the demo is made whole: as the rows move from
            // the "-wal" into the file both are there at once, so a tmpfs the size of the file
            // is too small, and twice as many pages as the least is enough.
            qint64 tooSmall = pages;
            qint64 enough = 2 * pages;
            while (!onATmpfsOf(enough * kPage).startsWith(madeWhole)) {
                if (!skipped.isEmpty())
                    QSKIP(qPrintable(skipped));
                QVERIFY2(enough < 64 * pages, "the demo is not made on a tmpfs of 64 times its file's size");
                tooSmall = enough;
                enough *= 2;
            }
            while (enough - tooSmall > 1) {
                const qint64 middle = (tooSmall + enough) / 2;
                if (onATmpfsOf(middle * kPage).startsWith(madeWhole))
                    enough = middle;
                else
                    tooSmall = middle;
            }
            size = (enough - 1) * kPage;
        }

        const QByteArray said = onATmpfsOf(size);
        if (!skipped.isEmpty())
            QSKIP(qPrintable(skipped));
        QCOMPARE(QString::fromUtf8(said),
                 QStringLiteral("--\n1\n没有创建演示数据库：无法写入数据库文件“%1”：磁盘空间不足。\n").arg(file));
    }

    void isConsoleCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("console");
        QTest::newRow("nothing") << QStringList{"shuheng"} << false;
        QTest::newRow("create") << QStringList{"shuheng", "--create-demo"} << true;
        QTest::newRow("create later") << QStringList{"shuheng", "a", "--create-demo", "f"} << true;
        QTest::newRow("database") << QStringList{"shuheng", "--database", "f"} << false;
        QTest::newRow("hand-over") << QStringList{"shuheng", "1002{}李静"} << false;
    }
    void isConsoleCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, console);
        QList<QByteArray> bytes;
        QList<char*> argv;
        for (const QString& argument : arguments)
            bytes.append(argument.toUtf8());
        for (QByteArray& b : bytes)
            argv.append(b.data());
        QCOMPARE(IsConsoleCommand(int(argv.size()), argv.data()), console);
    }

    // The program's name first; the database file, the hand-over, or the usage.
    void programArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("usage");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("handOver");
        QTest::newRow("nothing") << QStringList{"shuheng"} << false << QString() << QString();
        QTest::newRow("hand-over") << QStringList{"shuheng", "1002{}李静", "x"} << false << QString() << "1002{}李静 x";
        QTest::newRow("database") << QStringList{"shuheng", "--database", "/d/a b.sqlite"} << false << "/d/a b.sqlite"
                                  << QString();
        QTest::newRow("database and hand-over")
            << QStringList{"shuheng", "--database", "f.sqlite", "a", "b"} << false << "f.sqlite"
            << "a b";
        QTest::newRow("hand-over around the database")
            << QStringList{"shuheng", "a", "--database", "f.sqlite", "b"} << false << "f.sqlite"
            << "a b";
        QTest::newRow("database without a file") << QStringList{"shuheng", "--database"} << true << QString() << QString();
        QTest::newRow("database with an empty file")
            << QStringList{"shuheng", "--database", "", "a"} << true << QString() << QString();
    }
    void programArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, usage);
        QFETCH(QString, database);
        QFETCH(QString, handOver);
        const ProgramCommand command = ParseProgramCommand(arguments);
        QCOMPARE(command.usageError, usage);
        QCOMPARE(command.database, database);
        QCOMPARE(command.handOver, handOver);
    }

    // The window program refuses --database without a file before it shows anything.
    void databaseWithoutAFileIsRefused()
    {
        QCOMPARE(RunProgram({QStringLiteral("shuheng"), QStringLiteral("--database")}), 2);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
