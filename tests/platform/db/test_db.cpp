// The database layer on SQLite: connection strings, binding and reading, identities,
// transactions, errors, and SQL Server's text semantics.

#include "another_program.h"
#include "limited_child.h"
#include "scripted_ui.h"

#include "platform/db/connection.h"
#include "platform/db/connection_string.h"
#include "platform/db/database_file.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/sqlite_semantics.h"
#include "platform/forms/form_procedures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace db;

// Before each slot, init opens a new numbered SQLite file in a temporary folder. The busy hook's
// record and action are shared by every slot through static storage.
class TestDb : public QObject {
    Q_OBJECT

private:
    // The temporary folder holds every database file of the run and is deleted with the test
    // object.
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    // The number grows on each openFresh, so each slot gets a new file; currentPath rebuilds the
    // name from it.
    int m_fileNumber = 0;

    // A fresh database with one table of every column kind.
    void openFresh()
    {
        m_conn = std::make_unique<Connection>();
        const QString path = m_dir.filePath(QStringLiteral("t%1.sqlite").arg(++m_fileNumber));
        // The file never exists before this call, so it has to be opened in create mode.
        QVERIFY(m_conn->open(QStringLiteral("Provider=SQLite;Data Source=") + path, FileMode::CreateIfMissing).ok());
        // The third list names the unique key, 工号 here. A duplicate 工号 insert is what the batch
        // and error slots rely on to get a unique violation.
        const TableDef people{QStringLiteral("人员"),
                              {Identity(QStringLiteral("ID")), Text(QStringLiteral("工号"), 20).notNull(),
                               Text(QStringLiteral("姓名"), 50), Bit(QStringLiteral("在职")).withDefault(1),
                               DateTime(QStringLiteral("入职日期")), Decimal(QStringLiteral("工资")),
                               Blob(QStringLiteral("照片"))},
                              {QStringLiteral("工号")}};
        // The table is named Group, a keyword, so the slots write it as [Group] in SQL.
        const TableDef group{QStringLiteral("Group"),
                             {Text(QStringLiteral("GroupID"), 10).notNull(), Text(QStringLiteral("GroupName"))},
                             {QStringLiteral("GroupID")}};
        const Status created = CreateTables(*m_conn, {people, group});
        // The message expression is built even when the check passes, so error() is read only when
        // the status failed.
        QVERIFY2(created.ok(), qPrintable(created ? QString() : created.error().description));
    }

    // Returns the first column of every row as text. On a failed query it reports the failure at
    // this point and returns an empty list, so the caller's comparison fails as well.
    QStringList column(const QString& sql)
    {
        QStringList out;
        const Result<Rows> rows = m_conn->query(sql);
        if (!rows) {
            QTest::qFail(qPrintable(rows.error().description), __FILE__, __LINE__);
            return out;
        }
        for (const Row& r : *rows)
            out.append(r.text(0));
        return out;
    }

    // A file that cannot be opened reads as empty bytes.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Builds the same name as the last openFresh without bumping the counter, so it names the
    // slot's own database.
    QString currentPath() const { return m_dir.filePath(QStringLiteral("t%1.sqlite").arg(m_fileNumber)); }

    // What the busy hook was told, in order: "wait" and "done".
    static QStringList& busyEvents()
    {
        // Function-local statics are shared with the busy hook lambda, which captures nothing and
        // so can be installed once for the whole run.
        static QStringList events;
        return events;
    }
    // Run when a statement starts to wait, to let the other program finish (or not).
    static std::function<void()>& onBusy()
    {
        // Runs inside the wait, so a slot can end the other connection's lock exactly when a
        // statement starts waiting.
        static std::function<void()> action;
        return action;
    }

private slots:
    void initTestCase()
    {
        // Installed once. Each start and end of a wait is logged as "wait" or "done", and at a
        // start the slot's action runs, if it set one.
        SetBusyWaitHook([](bool waiting) {
            busyEvents().append(waiting ? QStringLiteral("wait") : QStringLiteral("done"));
            if (waiting && onBusy())
                onBusy()();
        });
    }
    // Removes the hook so that nothing calls into this test object after the run.
    void cleanupTestCase() { SetBusyWaitHook(nullptr); }

    void init()
    {
        // Clearing the log and action after opening means nothing from an earlier slot, or from
        // opening the file, counts in this one.
        openFresh();
        busyEvents().clear();
        onBusy() = nullptr;
    }
    // Drops the connection, so the next slot works only with the one init opens.
    void cleanup() { m_conn.reset(); }

    // Stored date texts read as the format parser reads them, on the hand-written path too;
    // look-alikes that are no date stay invalid.
    void storedDateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // A leap day of a leap year is valid. The same day in the year before is not, and neither
        // is hour 24 or a two-digit year.
        const QDate day(2024, 2, 29);
        QTest::newRow("date") << "2024-02-29" << QDateTime(day, QTime(0, 0));
        QTest::newRow("blanks around") << "  2024-02-29 " << QDateTime(day, QTime(0, 0));
        QTest::newRow("minutes") << "2024-02-29 08:05" << QDateTime(day, QTime(8, 5));
        QTest::newRow("seconds") << "2024-02-29 23:59:58" << QDateTime(day, QTime(23, 59, 58));
        QTest::newRow("T") << "2024-02-29T23:59:58" << QDateTime(day, QTime(23, 59, 58));
        QTest::newRow("milliseconds") << "2024-02-29 23:59:58.123" << QDateTime(day, QTime(23, 59, 58, 123));
        QTest::newRow("no such day") << "2023-02-29" << QDateTime();
        QTest::newRow("no such hour") << "2024-02-29 24:00:00" << QDateTime();
        QTest::newRow("slashes") << "2024/02/29" << QDateTime();
        QTest::newRow("letters") << "2024-0a-29" << QDateTime();
        QTest::newRow("short year") << "24-02-29" << QDateTime();
        QTest::newRow("cut seconds") << "2024-02-29 23:59:5" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void storedDateTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // Both the value and its validity are compared, so an invalid result cannot pass just by
        // comparing equal to another invalid one.
        QCOMPARE(ToDateTime(text), expected);
        QCOMPARE(ToDateTime(text).isValid(), expected.isValid());
        // A Row built by hand with one column named d. Its date readers must agree with
        // ToDateTime; for the invalid rows they give a null date and an invalid date-time.
        const Row row(QSharedPointer<const QStringList>::create(QStringList{"d"}), {text});
        QCOMPARE(row.date(0), expected.date());
        QCOMPARE(row.dateTime(0), expected);
    }

    // Another program holds the write lock. A transaction that reads before it writes waits for
    // the lock at its start (not failing at its first write) and goes on once the other ends.
    void writerWaitsForAnotherWriterOnce()
    {
        // A committed row that every connection can see.
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', 'a')")).ok());
        Connection other;
        QVERIFY(other.open(QStringLiteral("Provider=SQLite;Data Source=") + currentPath()).ok());
        // BEGIN IMMEDIATE takes the write lock at once, so the other connection holds it with an
        // uncommitted second row.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")).ok());
        QVERIFY(other.exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('2', 'b')")).ok());
        // Readers do not wait for the writer.
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 人员")), QStringList{"1"});
        // The read above did not wait, so the hook logged nothing.
        QVERIFY(busyEvents().isEmpty());

        // The commit runs inside the hook when this connection starts to wait. That releases the
        // lock during the wait.
        onBusy() = [&other] { QVERIFY(other.exec(QStringLiteral("COMMIT")).ok()); };
        {
            Transaction transaction(*m_conn);
            QVERIFY(transaction.ok());
            // The count of 2 shows the transaction began only after the other connection committed
            // its row.
            QCOMPARE(m_conn->count(QStringLiteral("SELECT COUNT(*) FROM 人员")).valueOr(-1), 2);
            QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('3', 'c')")).ok());
            QVERIFY(transaction.commit().ok());
        }
        // Exactly one wait, started and ended once, for the whole transaction.
        QCOMPARE(busyEvents(), (QStringList{"wait", "done"}));
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 人员 ORDER BY 工号")), (QStringList{"1", "2", "3"}));
    }

    // When the other program does not let go, the statement gives up after the busy timeout,
    // having waited once, with a message a user understands.
    void writerGivesUpWithAMessage()
    {
        Connection other;
        QVERIFY(other.open(QStringLiteral("Provider=SQLite;Data Source=") + currentPath()).ok());
        // This lock is held until the rollback at the end, so every write below has to time out.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")).ok());
        // A timeout of 150 ms keeps the slot short; the elapsed time is checked against the same
        // number.
        m_conn->setBusyTimeout(150);
        QElapsedTimer clock;
        clock.start();
        const Result<qint64> written = m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', 'a')"));
        QVERIFY(!written.ok());
        // At least the timeout; how much longer depends on the machine's load. That it waited
        // once, not twice, the busy hook tells.
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(written.error().description.contains(QStringLiteral("另一个程序正在使用数据库")),
                 qPrintable(written.error().description));
        // Masking with 0xFF keeps the primary result code, so an extended code of the same family
        // still matches.
        QCOMPARE(written.error().number & 0xFF, 5);
        QCOMPARE(busyEvents(), (QStringList{"wait", "done"}));

        busyEvents().clear();
        // Starting a transaction also runs into the lock. It fails with the same message after one
        // wait of its own.
        Transaction transaction(*m_conn);
        QVERIFY(!transaction.ok());
        QVERIFY(transaction.status().error().description.contains(QStringLiteral("另一个程序正在使用数据库")));
        QCOMPARE(busyEvents(), (QStringList{"wait", "done"}));
        // Once the other connection lets go, the same insert succeeds.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")).ok());
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', 'a')")).ok());
    }

    void sqliteFilesRunInWalMode() { QCOMPARE(column(QStringLiteral("PRAGMA journal_mode")), QStringList{"wal"}); }

    // A file that is not a database of this program says so instead of failing at the first
    // query with "no such table".
    void refusesFilesThatAreNoDatabaseOfThisProgram_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        // An empty file gets its own wording. Bytes that are no SQLite header get the general one.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("是空的，不是本程序的数据库");
        QTest::newRow("random bytes") << QByteArray(8192, '\x5a') << QStringLiteral("不是本程序的数据库");
    }
    void refusesFilesThatAreNoDatabaseOfThisProgram()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        // The data tag is part of the file name, so each row writes its own file.
        const QString path = m_dir.filePath(QStringLiteral("foreign%1.sqlite").arg(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Connection c;
        // No mode is given, so the file must exist; here it does, but its content is refused.
        const Status opened = c.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
        QVERIFY(!opened.ok());
        // The message names both the kind of refusal and the file's path.
        QVERIFY2(opened.error().description.contains(says) && opened.error().description.contains(path),
                 qPrintable(opened.error().description));
        QVERIFY(!c.isOpen());
    }

    // A valid SQLite file of another program: refused before anything in it changes, so it
    // stays byte for byte (its journal mode too) with no "-wal" or "-shm" beside it.
    void refusesAnotherProgramsSqliteFileUnchanged()
    {
        const QString path = m_dir.filePath(QStringLiteral("other program.sqlite"));
        sqlite3* other = nullptr;
        // The raw SQLite API builds a genuine SQLite file with a table of its own, in the default
        // journal mode, untouched by this program's layer.
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "CREATE TABLE 账目 (金额); INSERT INTO 账目 VALUES (1);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        const QByteArray before = contents(path);

        Connection c;
        // The last argument lists tables the file must hold. Neither is in the other program's
        // file, so the open is refused.
        const Status opened = c.open(QStringLiteral("Provider=SQLite;Data Source=") + path, FileMode::MustExist,
                                     {QStringLiteral("人员"), QStringLiteral("Group")});
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().description.contains(QStringLiteral("不是本程序的数据库"))
                     && opened.error().description.contains(path),
                 qPrintable(opened.error().description));
        QVERIFY(!c.isOpen());
        // The file is byte for byte as before, and no WAL companion files appeared.
        QCOMPARE(contents(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")) && !QFile::exists(path + QStringLiteral("-shm")));

        // A file of ours holds them (names in any letter case).
        m_conn->close();
        QVERIFY(c.open(QStringLiteral("Provider=SQLite;Data Source=") + currentPath(), FileMode::MustExist,
                       {QStringLiteral("人员"), QStringLiteral("group")})
                    .ok());
    }

    // No other feature may open the file of an open connection, under any name: on Linux that
    // would drop the connection's locks on it.
    void refusesTheOpenDatabaseFileUnderAnyName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the file") << "file" << true;
        QTest::newRow("another spelling") << "spelling" << true;
        QTest::newRow("a symbolic link") << "symlink" << true;
        QTest::newRow("a hard link") << "hardlink" << true;
        QTest::newRow("its -wal") << "-wal" << true;
        QTest::newRow("its -shm") << "-shm" << true;
        // The -journal is refused even though no such file exists at the time.
        QTest::newRow("its -journal, not there yet") << "-journal" << true;
        QTest::newRow("renamed while open") << "renamed" << true;
        QTest::newRow("opened through a link: the -wal beside its target") << "link-wal" << true;
        QTest::newRow("opened through a link: the -shm beside its target") << "link-shm" << true;
        QTest::newRow("its folder renamed: the -wal under the new name") << "folder-wal" << true;
        QTest::newRow("its folder renamed: the -shm under the new name") << "folder-shm" << true;
        QTest::newRow("its -journal, not there yet, through a link to its folder") << "folderlink-journal" << true;
        // The only row not refused is an unrelated file in the same folder.
        QTest::newRow("a file beside it") << "beside" << false;
    }
    void refusesTheOpenDatabaseFileUnderAnyName()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        const QString database = currentPath();
        const QFileInfo info(database);
        // The absolute path of the database is the target for the symbolic links made below.
        const std::filesystem::path target = info.filesystemAbsoluteFilePath();
        // A distinct name in the same folder, tagged with the kind and the file number, for links,
        // moves and the unrelated file.
        const QString other = m_dir.filePath(QStringLiteral("%1 %2.jpg").arg(kind).arg(m_fileNumber));
        // By default the path is the database name plus the kind, which covers the -wal, -shm and
        // -journal rows.
        QString path = database + kind;
        // A file or folder moved while open goes back before the close, where the lock
        // sentinel would otherwise find the file gone.
        std::function<bool()> movedBack;
        if (kind == QLatin1String("file")) {
            path = database;
        } else if (kind == QLatin1String("spelling")) {
            // An absolute path that steps into the parent folder and back, so it names the same
            // file with different text.
            path = info.absolutePath() + QStringLiteral("/./../") + info.dir().dirName() + u'/' + info.fileName();
        } else if (kind == QLatin1String("symlink")) {
            std::filesystem::create_symlink(target, QFileInfo(other).filesystemFilePath());
            path = other;
        } else if (kind == QLatin1String("hardlink")) {
            // The hard link shares the file's inode under another name, so only the file's
            // identity can show it is the database.
            QVERIFY(HardLinkByAnotherProgram(database, other));
            path = other;
        } else if (kind == QLatin1String("beside")) {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picture") == 7);
            path = other;
        } else if (kind == QLatin1String("renamed")) {
            // The move runs in another process, and movedBack restores the name before the
            // connection closes.
            QVERIFY(MoveByAnotherProgram(database, other));
            movedBack = [=] { return MoveByAnotherProgram(other, database); };
            path = other;
        } else if (kind.startsWith(QLatin1String("link-"))) {
            // SQLite follows the link: its companions are beside the target, under names that
            // the link's name does not give.
            m_conn->close();
            std::filesystem::create_symlink(target, QFileInfo(other).filesystemFilePath());
            // Reopened through the link, and the insert makes sure the -wal exists. The companions
            // appear under the target's name, which the checks below confirm.
            QVERIFY(m_conn->open(QStringLiteral("Provider=SQLite;Data Source=") + other).ok());
            QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO [Group] (GroupID) VALUES ('G')")).ok());
            path = database + kind.mid(4);
            QVERIFY(QFile::exists(path));
            QVERIFY(!QFile::exists(other + kind.mid(4)));
        } else if (kind.startsWith(QLatin1String("folder"))) {
            // A database in a folder of its own, which is renamed or reached through a link.
            m_conn->close();
            // A folder of its own, so the folder can be renamed or linked without touching the
            // slot's other files.
            const QString folder = m_dir.filePath(QStringLiteral("folder %1").arg(m_fileNumber));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(m_conn->open(QStringLiteral("Provider=SQLite;Data Source=") + folder + QStringLiteral("/db.sqlite"),
                                 FileMode::CreateIfMissing)
                        .ok());
            // A write creates the WAL companions, so -wal and -shm exist while -journal does not.
            QVERIFY(m_conn->exec(QStringLiteral("CREATE TABLE t (a)")).ok());
            // The suffix is everything from the hyphen, for example "-wal" from "folder-wal".
            const QString suffix = kind.mid(kind.indexOf(u'-'));
            const QString reached = folder + (kind.startsWith(QLatin1String("folderlink")) ? QStringLiteral(" link")
                                                                                              : QStringLiteral(" renamed"));
            if (kind.startsWith(QLatin1String("folderlink"))) {
                std::filesystem::create_directory_symlink(QFileInfo(folder).filesystemAbsoluteFilePath(),
                                                          QFileInfo(reached).filesystemFilePath());
            } else {
                std::filesystem::rename(QFileInfo(folder).filesystemAbsoluteFilePath(),
                                        QFileInfo(reached).filesystemFilePath());
                movedBack = [=] { return MoveByAnotherProgram(reached, folder); };
            }
            // The companion is reached only through the renamed folder or the folder link, never
            // by the name the connection opened.
            path = reached + QStringLiteral("/db.sqlite") + suffix;
            QCOMPARE(QFile::exists(path), suffix != QLatin1String("-journal"));
        }
        // An empty string means the path may be opened; otherwise it is the refusal message.
        const QString refusal = DatabaseFileRefusal(path);
        QCOMPARE(!refusal.isEmpty(), refused);
        if (refused)
            QVERIFY2(refusal.contains(QStringLiteral("正在使用的数据库")), qPrintable(refusal));
        // The guard under the refusal: nothing else in the process opens or makes such a file.
        const bool existed = QFile::exists(path);
        errno = 0;
        const int opened = ::open(QFile::encodeName(path).constData(), existed ? O_RDONLY : O_RDWR | O_CREAT, 0600);
        // errno is saved at once, before close or anything else can change it.
        const int openError = errno;
        if (opened >= 0)
            ::close(opened);
        QCOMPARE(opened >= 0, !refused);
        if (refused) {
            // A refused open fails with EACCES, and a refused create leaves no file behind.
            QCOMPARE(openError, EACCES);
            QCOMPARE(QFile::exists(path), existed);
        }
        if (movedBack)
            QVERIFY(movedBack());
        m_conn->close();
        // Once closed, the file is anybody's; the files beside a database still there are left
        // to whichever program opens it next.
        const QString suffix = kind.mid(qMax(0, kind.indexOf(u'-')));
        // A companion counts as beside a database when cutting its suffix leaves a path to an
        // existing file. For "-wal", cutting "-wal" gives the database itself, so it is still
        // refused after the close, with different wording.
        const bool beside = suffix.startsWith(u'-') && QFileInfo(path.chopped(suffix.size())).isFile();
        const QString after = DatabaseFileRefusal(path);
        QCOMPARE(after.isEmpty(), !beside);
        if (beside)
            QVERIFY2(after.contains(QStringLiteral("属于正在使用该数据库的程序")), qPrintable(after));
    }

    // The guard lets SQLite's own opens through: a second connection to an open database, which
    // opens the file and its companions again, reads and writes; and once the last connection
    // has closed the file, anything may open it.
    void theOpenGuardLetsSqliteThrough()
    {
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO [Group] (GroupID) VALUES ('A')")).ok());
        // While the connection is open, QFile cannot open the database at all.
        QFile file(currentPath());
        QVERIFY(!file.open(QIODevice::ReadOnly));
        {
            // A second connection opens the same file and its companions again and writes. The
            // guard lets SQLite's own opens through.
            Connection second;
            QVERIFY(second.open(QStringLiteral("Provider=SQLite;Data Source=") + currentPath()).ok());
            QVERIFY(second.exec(QStringLiteral("INSERT INTO [Group] (GroupID) VALUES ('B')")).ok());
        }
        QCOMPARE(column(QStringLiteral("SELECT GroupID FROM [Group] ORDER BY GroupID")),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        m_conn->close();
        // After the last close the file opens normally and starts with the SQLite header.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(16).startsWith("SQLite format 3"));
    }

    // The collation and len() as an extension of SQLite's own shell: it can insert into an
    // indexed text column of our file, and the index stays sound for the program.
    void sqliteShellLoadsTheTextExtension()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        QVERIFY2(!shell.isEmpty(), "the sqlite3 shell is not installed (tools/install-deps installs it)");
        // A full-width code and a Latin one go into the indexed key column before the shell
        // touches the file.
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('ａ1', '甲'), ('B2', '乙')")).ok());
        m_conn->close();

        QProcess process;
        // The shell runs with -bail, so a failing command ends it with a nonzero exit. The
        // extension must be loaded before the insert, because the key column's collation comes
        // from it.
        process.start(
            shell, {QStringLiteral("-bail"), currentPath(), QStringLiteral(".load %1").arg(SHUHENG_TEXT_EXTENSION),
                    QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('c3', '丙');"),
                    QStringLiteral("SELECT 工号 FROM 人员 WHERE 工号 = 'A1';"), QStringLiteral("SELECT len('ab  ');")});
        QVERIFY(process.waitForFinished(30000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(process.exitCode() == 0, qPrintable(QString::fromUtf8(process.readAllStandardError())));
        // 'A1' finds the full-width code, so case and width are ignored. len('ab  ') gives 2,
        // because trailing blanks do not count.
        QCOMPARE(output.split(u'\n', Qt::SkipEmptyParts), (QStringList{"ａ1", "2"}));

        QVERIFY(m_conn->open(QStringLiteral("Provider=SQLite;Data Source=") + currentPath()).ok());
        // After the shell's insert the index still checks sound, sorts as the program expects and
        // matches 'C3' against 'c3'.
        QCOMPARE(column(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 人员 ORDER BY 工号")), (QStringList{"ａ1", "B2", "c3"}));
        QCOMPARE(column(QStringLiteral("SELECT 姓名 FROM 人员 WHERE 工号 = 'C3'")), QStringList{"丙"});
    }

    void parsesAdoConnectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Provider=SQLOLEDB.1;User ID=sa"
                               << "User ID"
                               << "sa";
        // Keys match regardless of letter case, and blanks around keys and values are trimmed.
        QTest::newRow("key case and blanks") << " provider = SQLOLEDB ; user id = sa "
                                             << "User ID"
                                             << "sa";
        QTest::newRow("single quotes") << "Initial Catalog='物业';Data Source='srv'"
                                       << "Initial Catalog"
                                       << "物业";
        QTest::newRow("semicolon inside quotes") << "Password='a;b';User ID=x"
                                                 << "Password"
                                                 << "a;b";
        // A doubled quote inside a quoted value stands for one quote.
        QTest::newRow("doubled quote") << "Data Source='O''Brien';X=1"
                                       << "Data Source"
                                       << "O'Brien";
        // A lone quote inside a quoted value stays part of the value, because only a quote
        // followed by ';' or the end closes it.
        QTest::newRow("lone quote inside quotes") << "Initial Catalog='a'b';Data Source='s'"
                                                  << "Initial Catalog"
                                                  << "a'b";
        QTest::newRow("double quotes") << "Data Source=\"x;y\""
                                       << "Data Source"
                                       << "x;y";
        // An unquoted value runs to the next ';', blanks and quotes included.
        QTest::newRow("unquoted runs to ;") << "Password=p w'd;User ID=u"
                                            << "Password"
                                            << "p w'd";
        QTest::newRow("empty value") << "Password=;User ID=u"
                                     << "Password"
                                     << "";
        QTest::newRow("empty quoted") << "Initial Catalog='';Data Source=''"
                                      << "Data Source"
                                      << "";
        // When a key repeats, the later value is kept.
        QTest::newRow("last occurrence wins") << "UID=a;UID=b"
                                              << "UID"
                                              << "b";
        QTest::newRow("no final ;") << "A=1;B=2"
                                    << "B"
                                    << "2";
    }
    void parsesAdoConnectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const Result<ConnectionString> cs = ConnectionString::parse(text);
        QVERIFY(cs.ok());
        // The value is asked for with a list holding one key name.
        QCOMPARE(cs->value({key.toUtf8().constData()}), value);
    }

    void mapsProvidersToDrivers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database");
        // The flavour travels as an int through the data table and is cast back in the test.
        const int tds = int(OdbcFlavour::FreeTds);
        const int win = int(OdbcFlavour::WindowsSqlServer);
        const QString suite = "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=False;User ID=sa;Initial Catalog='wy';Data "
                              "Source='db1'";
        // FreeTDS targets get the protocol version and character set added. The Windows row uses
        // the SQL Server driver without them.
        QTest::newRow("suite form, FreeTDS")
            << suite << tds << "QODBC"
            << "DRIVER={FreeTDS};SERVER=db1;DATABASE=wy;UID=sa;PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8";
        QTest::newRow("suite form, Windows") << suite << win << "QODBC"
                                             << "DRIVER={SQL Server};SERVER=db1;DATABASE=wy;UID=sa;PWD=pw";
        // The tcp: prefix is dropped, the instance stays with the server name and the port after
        // the comma becomes PORT.
        QTest::newRow("port and instance")
            << "Provider=SQLOLEDB;Data Source='tcp:db1\\WY,1444';User ID=sa;Password=x" << tds << "QODBC"
            << "DRIVER={FreeTDS};SERVER=db1\\WY;PORT=1444;UID=sa;PWD=x;TDS_Version=7.4;ClientCharset=UTF-8";
        // Values containing ';', '=' or '}' are put in braces, and each '}' inside is doubled.
        QTest::newRow("braced values")
            << "Provider=SQLOLEDB.1;Password='p;w}d';User ID=sa;Initial Catalog='a=b';Data Source='s'" << tds << "QODBC"
            << "DRIVER={FreeTDS};SERVER=s;DATABASE={a=b};UID=sa;PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8";
        // For SQLite, the file path, blanks or a quoted ';' included, becomes the Qt database name
        // for the QSQLITE driver.
        QTest::newRow("sqlite") << "Provider=SQLite;Data Source=/tmp/x y.db" << tds << "QSQLITE"
                                << "/tmp/x y.db";
        QTest::newRow("sqlite quoted") << "Provider=sqlite;Data Source='/tmp/x y;z.db'" << tds << "QSQLITE"
                                       << "/tmp/x y;z.db";
    }
    void mapsProvidersToDrivers()
    {
        QFETCH(QString, text);
        QFETCH(int, flavour);
        QFETCH(QString, driver);
        QFETCH(QString, database);
        const Result<OpenPlan> plan = MapConnectionString(text, OdbcFlavour(flavour));
        QVERIFY2(plan.ok(), qPrintable(plan ? QString() : plan.error().description));
        QCOMPARE(plan->qtDriver, driver);
        QCOMPARE(plan->databaseName, database);
        // The target text holds no "pw", the password these rows carry.
        QVERIFY(!plan->target.contains(QLatin1String("pw")));
    }

    void refusesUnusableConnectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty") << ""
                               << "为空";
        QTest::newRow("no provider") << "Data Source=x"
                                     << "Provider";
        QTest::newRow("unknown provider") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"
                                          << "Microsoft.Jet.OLEDB.4.0";
        // An empty quoted server name counts as no server.
        QTest::newRow("no server") << "Provider=SQLOLEDB.1;Password=secret9;User ID=sa;Data Source=''"
                                   << "Data Source";
        QTest::newRow("no file") << "Provider=SQLite"
                                 << "Data Source";
        // The piece with no '=' is reported as something missing, and its text is not echoed.
        QTest::newRow("piece without =") << "Provider=SQLOLEDB;Password=ab;secret9;User ID=sa"
                                         << "缺少";
    }
    void refusesUnusableConnectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, says);
        Connection c;
        const Status opened = c.open(text);
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().description.contains(says), qPrintable(opened.error().description));
        // Neither the password nor the stray piece "secret9" appears in any message.
        QVERIFY(!opened.error().description.contains(QLatin1String("secret9")));
        QVERIFY(!c.isOpen());
    }

    void refusesMissingSqliteFileInsteadOfCreatingIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing.sqlite"));
        Connection c;
        // Without a mode the file must exist. A missing file is reported by path and not created.
        const Status opened = c.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
        QVERIFY(!opened.ok());
        QVERIFY(opened.error().description.contains(path));
        QVERIFY(!QFile::exists(path));
    }

    // A new file in a folder that is not there: SQLite cannot open it, and says so in Chinese,
    // of the file.
    void aFileSqliteCannotOpenIsSaidInChinese()
    {
        const QString path = m_dir.filePath(QStringLiteral("没有的文件夹/new.sqlite"));
        Connection c;
        // Even create mode cannot make a file in a folder that does not exist. The message is the
        // exact Chinese wording with the path, and the number is SQLite's cannot-open code.
        const Status opened = c.open(QStringLiteral("Provider=SQLite;Data Source=") + path, FileMode::CreateIfMissing);
        QVERIFY(!opened.ok());
        QCOMPARE(opened.error().description, QStringLiteral("无法连接数据库文件“%1”：无法打开数据库文件。").arg(path));
        QCOMPARE(opened.error().number, SQLITE_CANTOPEN);
    }

    void unreachableServerSaysWhatFailedWithoutPassword()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("Qt's ODBC driver is not installed");
        Connection c;
        // Nothing listens on port 1 of this machine: the connection is refused at once.
        const Status opened = c.open(QStringLiteral(
            "Provider=SQLOLEDB.1;Password=Sekrit-77;User ID=sa;Initial Catalog='wy';Data Source='127.0.0.1,1'"));
        QVERIFY(!opened.ok());
        const QString text = opened.error().description;
        // The message names the server and the catalog, leaves out the password and carries a
        // nonzero number.
        QVERIFY2(text.contains(QLatin1String("127.0.0.1")) && text.contains(QLatin1String("wy")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Sekrit-77")));
        QVERIFY(opened.error().number != 0);

        // openOdbc takes a ready ODBC string. A driver name that is not installed gives its own
        // Chinese message, still without the password.
        const Status noDriver = c.openOdbc(QStringLiteral("DRIVER={No Such Driver};SERVER=x;PWD=Sekrit-77"),
                                           Backend::SqlServer);
        QVERIFY(!noDriver.ok());
        QVERIFY2(noDriver.error().description.contains(QStringLiteral("找不到所需的 ODBC 驱动程序")),
                 qPrintable(noDriver.error().description));
        QVERIFY(!noDriver.error().description.contains(QLatin1String("Sekrit-77")));
    }

    void quoteLadenValuesRoundTripThroughEveryWriteHelper()
    {
        // The value mixes single and double quotes, semicolons and a comment marker. It must come
        // back unchanged through every write helper.
        const QString nasty = QStringLiteral("O'Brien x' or '1'='1 \"; DROP TABLE 人员; --");
        QVERIFY(m_conn
                    ->insert(QStringLiteral("人员"), {QStringLiteral("工号"), QStringLiteral("姓名")},
                             {QStringLiteral("1"), nasty})
                    .ok());
        QVERIFY(
            m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES (?, ?)"), {QStringLiteral("2"), nasty}).ok());
        QVERIFY(m_conn
                    ->batch({{QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES (?, ?)"), {"3", nasty}},
                             {QStringLiteral("UPDATE 人员 SET 姓名 = ? WHERE 工号 = ?"), {nasty + "!", "3"}}})
                    .ok());
        // All three helpers stored the value verbatim; the batch's update appended "!" to the
        // third row.
        QCOMPARE(column(QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY ID")), QStringList({nasty, nasty, nasty + "!"}));
        const Result<Rows> found = m_conn->query(QStringLiteral("SELECT 工号 FROM 人员 WHERE 姓名 = ?"), {nasty});
        QVERIFY(found.ok());
        // Bound equality finds exactly the two rows holding the value unchanged.
        QCOMPARE(found->size(), 2);
    }

    void insertReturnsTheNewIdentity()
    {
        // insert accepts either a table name with columns, or a full INSERT statement. Both return
        // the identity of the new row.
        const Result<qint64> first = m_conn->insert(QStringLiteral("人员"), {QStringLiteral("工号")},
                                                    {QStringLiteral("7")});
        const Result<qint64> second = m_conn->insert(QStringLiteral("INSERT INTO 人员 (工号) VALUES (?)"),
                                                     {QStringLiteral("8")});
        QVERIFY(first.ok() && second.ok());
        QVERIFY(*first > 0);
        // The second identity follows the first by one.
        QCOMPARE(*second, *first + 1);
        const Result<QVariant> code = m_conn->scalar(QStringLiteral("SELECT 工号 FROM 人员 WHERE ID = ?"), {*second});
        QVERIFY(code.ok());
        QCOMPARE(code->toString(), QStringLiteral("8"));
        // Identity numbers are not reused after a delete (AUTOINCREMENT).
        QVERIFY(m_conn->exec(QStringLiteral("DELETE FROM 人员")).ok());
        const Result<qint64> third = m_conn->insert(QStringLiteral("人员"), {QStringLiteral("工号")}, {"9"});
        QVERIFY(third.ok());
        QCOMPARE(*third, *second + 1);
    }

    void failedStatementInBatchLeavesNothingWritten()
    {
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', '甲')")).ok());
        // The batch runs as one unit. The third statement repeats key 2, so the update and the
        // first insert are undone with it.
        const Status done = m_conn->batch({
            {QStringLiteral("UPDATE 人员 SET 姓名 = ? WHERE 工号 = '1'"), {QStringLiteral("乙")}},
            {QStringLiteral("INSERT INTO 人员 (工号) VALUES (?)"), {QStringLiteral("2")}},
            {QStringLiteral("INSERT INTO 人员 (工号) VALUES (?)"), {QStringLiteral("2")}}, // duplicate key
        });
        QVERIFY(!done.ok());
        QVERIFY(done.error().isUniqueViolation());
        QCOMPARE(column(QStringLiteral("SELECT 姓名 FROM 人员")), QStringList({QStringLiteral("甲")}));
        // After the failure the batch leaves no transaction open.
        QVERIFY(!m_conn->inTransaction());
    }

    // A keyed write that changes no row is an error of its own, and one meant for one row that
    // would change several writes nothing, alone or inside the caller's transaction.
    void keyedWritesReportRowsThatAreGone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("expectedError"); // 0: success
        for (const bool tx : {false, true}) {
            const char* where = tx ? " in a transaction" : "";
            // In the fixture below, 丁 names no row, 甲 one and 乙 two; each case runs alone and
            // inside a transaction.
            QTest::addRow("no row%s", where) << "丁" << tx << Error::kRowNotFound;
            QTest::addRow("one row%s", where) << "甲" << tx << 0;
            QTest::addRow("two rows%s", where) << "乙" << tx << Error::kTooManyRows;
        }
    }

    void keyedWritesReportRowsThatAreGone()
    {
        QFETCH(QString, name);
        QFETCH(bool, inTransaction);
        QFETCH(int, expectedError);
        QVERIFY(
            m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', '甲'), ('2', '乙'), ('3', '乙')")).ok());
        const QString update = QStringLiteral("UPDATE 人员 SET 姓名 = '改' WHERE 姓名 = ?");
        Status one;
        {
            // An optional guard lets the same body run with or without the caller's transaction.
            std::optional<Transaction> tx;
            if (inTransaction)
                tx.emplace(*m_conn);
            one = m_conn->execOne(update, {name});
            if (tx)
                QCOMPARE(tx->commit().ok(), expectedError == 0);
        }
        QCOMPARE(one.ok() ? 0 : one.error().number, expectedError);
        QVERIFY(!m_conn->inTransaction());
        const QStringList changed = column(QStringLiteral("SELECT 工号 FROM 人员 WHERE 姓名 = '改'"));
        // Only a one-row match leaves a changed row. With two matching rows nothing changed, so
        // the update was undone and not just reported.
        QCOMPARE(changed, expectedError == 0 ? QStringList{QStringLiteral("1")} : QStringList{});
        if (expectedError == Error::kRowNotFound) {
            QVERIFY(one.error().isRowNotFound());
            QCOMPARE(one.error().description, QStringLiteral("该记录已被其他用户删除。"));
        }
        // At least one: several rows are fine, none is the same error.
        const Status some = m_conn->execSome(QStringLiteral("DELETE FROM 人员 WHERE 姓名 = ?"),
                                             {expectedError == 0 ? QStringLiteral("改") : name});
        QCOMPARE(some.ok(), expectedError != Error::kRowNotFound);
        if (!some.ok())
            QVERIFY(some.error().isRowNotFound());
    }

    // A hold of exactly one row refuses a key that names none or several, and the whole
    // transaction goes; a hold of some rows takes any number but none.
    void holdsCountTheRowsTheirKeyNames_data()
    {
        QTest::addColumn<bool>("exactlyOne");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expectedError"); // 0: held
        // A hold of exactly one row refuses none or two. A hold of some rows refuses only none.
        QTest::newRow("one, no row") << true << "丁" << Error::kRowNotFound;
        QTest::newRow("one, one row") << true << "甲" << 0;
        QTest::newRow("one, two rows") << true << "乙" << Error::kTooManyRows;
        QTest::newRow("some, no row") << false << "丁" << Error::kRowNotFound;
        QTest::newRow("some, one row") << false << "甲" << 0;
        QTest::newRow("some, two rows") << false << "乙" << 0;
    }

    void holdsCountTheRowsTheirKeyNames()
    {
        QFETCH(bool, exactlyOne);
        QFETCH(QString, name);
        QFETCH(int, expectedError);
        QVERIFY(
            m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', '甲'), ('2', '乙'), ('3', '乙')")).ok());
        Status held;
        bool committed = false;
        {
            Transaction tx(*m_conn);
            QVERIFY(tx.ok());
            // What the caller wrote before the hold goes or stays with it.
            QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号) VALUES ('9')")).ok());
            held = m_conn->hold(QStringLiteral("人员"), QStringLiteral("姓名"), QStringLiteral("姓名"), name,
                                exactlyOne ? Connection::HoldRows::One : Connection::HoldRows::Some);
            // A commit is also tried after a too-many-rows failure, to show it is refused. After a
            // row-not-found failure the guard rolls back on leaving scope.
            if (held.ok() || expectedError == Error::kTooManyRows)
                committed = tx.commit().ok();
        }
        QCOMPARE(held.ok() ? 0 : held.error().number, expectedError);
        QCOMPARE(committed, expectedError == 0);
        QVERIFY(!m_conn->inTransaction());
        // Row 9 survives only when the hold succeeded and the commit went through.
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 人员 ORDER BY 工号")),
                 expectedError == 0 ? QStringList({"1", "2", "3", "9"}) : QStringList({"1", "2", "3"}));
    }

    // A hold outside the caller's transaction would commit alone and keep nothing: it is refused
    // before it reaches the database, and the same hold inside a transaction writes and keeps.
    void holdNeedsTheCallersTransaction_data()
    {
        QTest::addColumn<bool>("exactlyOne");
        QTest::newRow("one row") << true;
        QTest::newRow("some rows") << false;
    }

    void holdNeedsTheCallersTransaction()
    {
        QFETCH(bool, exactlyOne);
        const Connection::HoldRows rows = exactlyOne ? Connection::HoldRows::One : Connection::HoldRows::Some;
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号, 姓名) VALUES ('1', '甲')")).ok());
        // Every update that reaches the table leaves a line, the hold's own update of a column
        // to itself included.
        QVERIFY(m_conn->exec(QStringLiteral("CREATE TABLE 改动 (工号 TEXT)")).ok());
        QVERIFY(m_conn
                    ->exec(QStringLiteral("CREATE TRIGGER 记改动 AFTER UPDATE ON 人员 "
                                          "BEGIN INSERT INTO 改动 (工号) VALUES (new.工号); END"))
                    .ok());
        const auto hold = [&](const QString& name) {
            return m_conn->hold(QStringLiteral("人员"), QStringLiteral("姓名"), QStringLiteral("姓名"), name, rows);
        };

        // A row there or gone: refused alike, since nothing was asked of the database.
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("丁")}) {
            // statementCount counts what was sent to the database, and it must not change: the
            // hold is refused before anything is sent.
            const qint64 sentBefore = m_conn->statementCount();
            const Status alone = hold(name);
            QVERIFY(!alone.ok());
            // Refused with its own error even for 丁, which would otherwise be row-not-found.
            QCOMPARE(alone.error().number, Error::kHoldOutsideTransaction);
            QVERIFY(!alone.error().isRowNotFound());
            QVERIFY(alone.error().description.contains(QStringLiteral("事务")));
            QCOMPARE(m_conn->statementCount(), sentBefore);
            QVERIFY(!m_conn->inTransaction());
        }
        // No update reached the table outside a transaction.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM 改动")), QStringList{"0"});

        {
            Transaction tx(*m_conn);
            QVERIFY(tx.ok());
            // Inside a transaction the hold runs its update of 姓名 to itself, and the trigger logs
            // the row's 工号.
            const Status held = hold(QStringLiteral("甲"));
            QVERIFY2(held.ok(), qPrintable(held ? QString() : held.error().description));
            QVERIFY(tx.commit().ok());
        }
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 改动")), QStringList{"1"});
    }

    void transactionGuardRollsBackUnlessCommitted()
    {
        {
            // A guard that goes out of scope without a commit rolls its writes back.
            Transaction t(*m_conn);
            QVERIFY(t.ok());
            QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号) VALUES ('1')")).ok());
        }
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM 人员")), QStringList({"0"}));
        {
            Transaction outer(*m_conn);
            QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号) VALUES ('1')")).ok());
            {
                // The inner guard joins the outer transaction. Because it ends without a commit,
                // the outer commit fails and the first insert is lost too.
                Transaction inner(*m_conn); // a step that gives up spoils the whole change
                QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO 人员 (工号) VALUES ('2')")).ok());
            }
            QVERIFY(!outer.commit().ok());
        }
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM 人员")), QStringList({"0"}));
        {
            Transaction outer(*m_conn);
            // A batch inside the caller's transaction joins it. The outer commit keeps its insert.
            QVERIFY(m_conn->batch({{QStringLiteral("INSERT INTO 人员 (工号) VALUES ('3')"), {}}}).ok());
            QVERIFY(outer.commit().ok());
        }
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 人员")), QStringList({"3"}));
    }

    void valuesBindAndReadBackByKind()
    {
        // The blob includes a zero byte and both quote marks, followed by 5000 more bytes.
        const QByteArray photo = QByteArray("\x00\x01\xff'\"", 5) + QByteArray(5000, 'x');
        const QDateTime hired(QDate(2011, 3, 4), QTime(5, 6, 7, 890));
        QVERIFY(m_conn
                    ->insert(QStringLiteral("人员"), {"工号", "姓名", "在职", "入职日期", "工资", "照片"},
                             {QStringLiteral("1"), QString(), false, hired, 1234.5, photo})
                    .ok());
        // Row two binds an explicit NULL name and a bare date, and leaves 在职 and 照片 unset.
        QVERIFY(m_conn
                    ->insert(QStringLiteral("人员"), {"工号", "姓名", "入职日期"},
                             {QStringLiteral("2"), Null(), QDate(2020, 1, 31)})
                    .ok());
        const Result<Rows> rows = m_conn->query(QStringLiteral("SELECT * FROM 人员 ORDER BY ID"));
        QVERIFY(rows.ok());
        QCOMPARE(rows->size(), 2);
        const Row& a = rows->at(0);
        const Row& b = rows->at(1);
        QVERIFY(!a.isNull("姓名")); // a null QString is still text
        QCOMPARE(a.text("姓名"), QString());
        QVERIFY(b.isNull("姓名"));
        QCOMPARE(b.text("姓名"), QString());
        QCOMPARE(a.toBool("在职"), false);
        QCOMPARE(b.toBool("在职"), true); // column default
        // Milliseconds are not stored: the text and the date-time keep whole seconds. A bare date
        // reads back as midnight.
        QCOMPARE(a.text("入职日期"), QStringLiteral("2011-03-04 05:06:07"));
        QCOMPARE(a.dateTime("入职日期"), QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7)));
        QCOMPARE(b.text("入职日期"), QStringLiteral("2020-01-31 00:00:00"));
        QCOMPARE(b.date("入职日期"), QDate(2020, 1, 31));
        QCOMPARE(a.toDouble("工资"), 1234.5);
        QCOMPARE(a.bytes("照片"), photo);
        // A NULL blob reads as empty bytes.
        QVERIFY(b.bytes("照片").isEmpty());
        // The expected warning must be declared before the call that prints it.
        QTest::ignoreMessage(QtWarningMsg, "db::Row: the query has no column GONGHAO_MISSING");
        QCOMPARE(a.text("GONGHAO_MISSING"), QString()); // unknown column reads empty, with a warning
        QCOMPARE(a.toInt("id"), a.toInt("ID"));         // names ignore case
    }

    // SQLite's rows are read past Qt's driver; they must come back as the driver gives them:
    // the same column names, value kinds, NULLs, numbers, texts and blobs.
    void sqliteRowsReadAsTheQtDriverGivesThem()
    {
        const QByteArray photo = QByteArray("\x00\x01\xff'\"", 5) + QByteArray(300, 'x');
        QVERIFY(m_conn
                    ->insert(QStringLiteral("人员"), {"工号", "姓名", "在职", "入职日期", "工资", "照片"},
                             {QStringLiteral("O'Brien"), QStringLiteral("张三  "), true,
                              QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7)), 1234.5, photo})
                    .ok());
        QVERIFY(m_conn
                    ->insert(QStringLiteral("人员"), {"工号", "姓名", "入职日期", "照片"},
                             {QStringLiteral("2"), QString(), QDate(2020, 1, 31), QByteArray("")})
                    .ok());
        QVERIFY(m_conn->insert(QStringLiteral("人员"), {"工号", "姓名", "工资"}, {QStringLiteral("3"), Null(), 7}).ok());
        // Text that is not valid UTF-16 (a lone surrogate) still reads back as the driver reads it.
        QVERIFY(m_conn
                    ->insert(QStringLiteral("人员"), {"工号", "姓名"},
                             {QStringLiteral("4"), QStringLiteral("李") + QChar(0xD800)})
                    .ok());

        // Three shapes: every column of the table; expressions with aliases, a large integer,
        // NULL, a fraction, an empty blob and typeof; and a query that returns no rows.
        for (const char* sql :
             {"SELECT * FROM 人员 ORDER BY ID",
              "SELECT 工号 AS \"code\", 工资 * 1.5, 9000000000 + ID AS big, NULL AS absent, 1.0 / 3, X'' AS bytes,"
              " '' AS empty, typeof(照片) FROM 人员 ORDER BY ID",
              "SELECT 姓名 FROM 人员 WHERE ID < 0"}) {
            const QString text = QString::fromUtf8(sql);
            const Result<Rows> rows = m_conn->query(text);
            QVERIFY2(rows.ok(), qPrintable(text + (rows ? QString() : rows.error().description)));
            // The reference query runs through Qt's SQLite driver on the same database,
            // forward-only, and is stepped in parallel with the rows.
            QSqlQuery reference(m_conn->database());
            reference.setForwardOnly(true);
            QVERIFY(reference.exec(text));
            int n = 0;
            while (reference.next()) {
                QVERIFY2(n < rows->size(), sql);
                const Row& row = rows->at(n++);
                QCOMPARE(row.columnCount(), reference.record().count());
                for (int i = 0; i < row.columnCount(); ++i) {
                    const QVariant want = reference.value(i);
                    const QVariant got = row.value(i);
                    const QByteArray where = QByteArray(sql) + " row " + QByteArray::number(n) + " column "
                                           + QByteArray::number(i);
                    QCOMPARE(row.columnName(i), reference.record().fieldName(i));
                    // Type, null state and value must all match. For strings, null and empty must
                    // also match.
                    QVERIFY2(got.metaType() == want.metaType(), where.constData());
                    QVERIFY2(got.isNull() == want.isNull(), where.constData());
                    QVERIFY2(got == want, where.constData());
                    if (want.typeId() == QMetaType::QString)
                        QVERIFY2(got.toString().isNull() == want.toString().isNull(), where.constData());
                    // text() of a real row must equal text() of a hand-built row holding the
                    // reference value.
                    QCOMPARE(row.text(i), Row(nullptr, {want}).text(0));
                }
            }
            // No extra rows beyond what the reference returned.
            QCOMPARE(rows->size(), n);

            // Records are made from each row as it is read: the same values as the rows.
            const auto texts = [](const Row& row) {
                QStringList values;
                for (int i = 0; i < row.columnCount(); ++i)
                    values.append(row.text(i));
                return values;
            };
            // This overload turns each row into a record as it is read. The records must match
            // what the same function makes from the stored rows.
            const Result<QList<QStringList>> records = m_conn->query(text, {}, texts);
            QVERIFY(records.ok());
            QCOMPARE(records->size(), rows->size());
            for (qsizetype r = 0; r < rows->size(); ++r)
                QCOMPARE(records->at(r), texts(rows->at(r)));
        }
    }

    // A value bound to a query is stored as the same value a command binds (commands still go
    // through Qt's driver): each kind compared through what SQLite made of it.
    void sqliteQueryParametersBindAsCommandsDo_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("x' or '1'='1"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null QString") << QVariant(QString());
        QTest::newRow("NULL") << Null();
        QTest::newRow("NULL of bytes") << NullBytes();
        QTest::newRow("int") << QVariant(-42);
        QTest::newRow("int64") << QVariant(qint64(9000000000));
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(2012, 7, 1));
        QTest::newRow("invalid date") << QVariant(QDate());
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2012, 7, 1), QTime(13, 14, 15, 160)));
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01", 2));
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("unsigned") << QVariant(uint(7));
        QTest::newRow("other kind") << QVariant(QChar(u'甲'));
    }
    void sqliteQueryParametersBindAsCommandsDo()
    {
        QFETCH(QVariant, value);
        // The column has no declared type, so it keeps whatever storage class the bound value
        // gets.
        QVERIFY(m_conn->exec(QStringLiteral("CREATE TABLE echo (v)")).ok());
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO echo (v) VALUES (?)"), {value}).ok());
        QSqlQuery stored(m_conn->database());
        // typeof and quote show the storage class and exact content that the command's binding
        // produced.
        QVERIFY(stored.exec(QStringLiteral("SELECT typeof(v) || ':' || quote(v) FROM echo")) && stored.next());
        // ?1 appears twice but binds one value, so the query describes the same binding the
        // command made.
        const Result<Rows> bound = m_conn->query(QStringLiteral("SELECT typeof(?1) || ':' || quote(?1)"), {value});
        QVERIFY2(bound.ok(), qPrintable(bound ? QString() : bound.error().description));
        QCOMPARE(bound->at(0).text(0), stored.value(0).toString());
        // IS also matches NULL, so every value, NULL included, must find its stored row.
        const Result<Rows> found = m_conn->query(QStringLiteral("SELECT count(*) FROM echo WHERE v IS ?"), {value});
        QVERIFY(found.ok());
        QCOMPARE(found->at(0).toInt(0), 1);
    }

    // A query that fails reports what a command with the same SQL reports.
    void sqliteQueryErrorsAsCommandsReportThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("syntax") << "SELEC 1" << QVariantList{};
        QTest::newRow("no such table") << "SELECT * FROM 没有这个表" << QVariantList{};
        QTest::newRow("two statements") << "SELECT 1; SELECT 2" << QVariantList{};
        QTest::newRow("too few values") << "SELECT ? + ?" << QVariantList{1};
        QTest::newRow("too many values") << "SELECT ?" << QVariantList{1, 2};
        QTest::newRow("duplicate key") << "INSERT INTO [Group] (GroupID, GroupName) VALUES ('01', '乙')" << QVariantList{};
        // abs of the smallest 64-bit integer overflows while the statement runs, not while it is
        // prepared, so this checks errors raised during stepping.
        QTest::newRow("error while stepping") << "SELECT abs(-9223372036854775807 - 1)" << QVariantList{};
    }
    void sqliteQueryErrorsAsCommandsReportThem()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        // Seeds key '01' so the duplicate-key row hits the unique key.
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO [Group] (GroupID, GroupName) VALUES ('01', '甲')")).ok());
        const Result<Rows> asQuery = m_conn->query(sql, params);
        const Result<qint64> asCommand = m_conn->exec(sql, params);
        QVERIFY(!asQuery.ok());
        QVERIFY(!asCommand.ok());
        // Number, text and the unique-violation flag are the same whether the SQL runs as a query
        // or as a command.
        QCOMPARE(asQuery.error().number, asCommand.error().number);
        QCOMPARE(asQuery.error().description, asCommand.error().description);
        QCOMPARE(asQuery.error().isUniqueViolation(), asCommand.error().isUniqueViolation());
    }

    void uniqueViolationIsRecognised()
    {
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO [Group] (GroupID, GroupName) VALUES (?, ?)"), {"01", "甲"}).ok());
        const Result<qint64> again = m_conn->exec(
            QStringLiteral("INSERT INTO [Group] (GroupID, GroupName) VALUES (?, ?)"), {"01", "乙"});
        QVERIFY(!again.ok());
        QVERIFY(again.error().isUniqueViolation());
        QVERIFY(!again.error().description.isEmpty());
        // A failure that is no duplicate is not flagged as one, and its message names the missing
        // table.
        const Result<qint64> bad = m_conn->exec(QStringLiteral("INSERT INTO 没有这个表 VALUES (1)"));
        QVERIFY(!bad.ok());
        QVERIFY(!bad.error().isUniqueViolation());
        QVERIFY(bad.error().description.contains(QStringLiteral("没有这个表")));
    }

    // SQLite's words about its files, in Chinese: by the primary code, whatever the extended
    // code adds, with the system's reason where one is known. Other codes are not SQLite's
    // files' and keep SQLite's words.
    void sqliteFileFailuresAreSaidInChinese_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("said"); // empty: no text of this kind
        QTest::newRow("full") << SQLITE_FULL << 0 << QStringLiteral("数据库或磁盘已满。");
        QTest::newRow("I/O") << SQLITE_IOERR << 0 << QStringLiteral("读写数据库文件时出错。");
        // Extended codes are worded by their primary code. The system's reason, from errno, is
        // added after a colon when it is nonzero.
        QTest::newRow("a write past the file-size limit")
            << SQLITE_IOERR_WRITE << EFBIG << QStringLiteral("读写数据库文件时出错：文件过大，超出了允许的大小。");
        QTest::newRow("the shared memory on a full disk")
            << SQLITE_IOERR_SHMSIZE << ENOSPC << QStringLiteral("读写数据库文件时出错：磁盘空间不足。");
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << 0 << QStringLiteral("无法打开数据库文件。");
        QTest::newRow("cannot open, no permission")
            << SQLITE_CANTOPEN << EACCES << QStringLiteral("无法打开数据库文件：权限不够。");
        QTest::newRow("read-only") << SQLITE_READONLY << 0 << QStringLiteral("数据库是只读的，不能写入。");
        QTest::newRow("read-only, moved") << SQLITE_READONLY_DBMOVED << 0 << QStringLiteral("数据库是只读的，不能写入。");
        QTest::newRow("not a database") << SQLITE_NOTADB << 0 << QStringLiteral("文件不是数据库。");
        QTest::newRow("damaged") << SQLITE_CORRUPT << 0 << QStringLiteral("数据库文件已损坏。");
        QTest::newRow("damaged index") << SQLITE_CORRUPT_INDEX << 0 << QStringLiteral("数据库文件已损坏。");
        // Busy, constraint and general errors get no file wording, so the caller keeps SQLite's
        // own text.
        QTest::newRow("busy") << SQLITE_BUSY << 0 << QString();
        QTest::newRow("a duplicate key") << SQLITE_CONSTRAINT_UNIQUE << 0 << QString();
        QTest::newRow("syntax") << SQLITE_ERROR << 0 << QString();
    }
    void sqliteFileFailuresAreSaidInChinese()
    {
        QFETCH(int, code);
        QFETCH(int, systemError);
        QFETCH(QString, said);
        QCOMPARE(Error::sqliteFileFailureText(code, systemError), said);
    }

    // A write SQLite cannot finish for want of room, past the file-size limit or on a full disk,
    // alone or as a transaction's commit: SQLite's words come in Chinese, the system's reason
    // with them where SQLite gives one, and the number stays as it came, so that the box of a
    // number and a procedure's name shows what it always showed. Nothing of the write stays.
    void aWriteThatFindsNoRoomIsSaidInChinese_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("inTransaction");
        // The lambda builds the expected output: the number, the system error, the description,
        // the box text pairing the number with the procedure name, and then the row count.
        QTest::addColumn<QString>("said"); // number, system error, description, the box; a line each
        const QString tooLarge = QStringLiteral("读写数据库文件时出错：文件过大，超出了允许的大小。");
        const QString full = QStringLiteral("数据库或磁盘已满。");
        const int noNumber = Error::kDriverFailure; // Qt's driver gives none for a failed commit
        const auto lines = [](int number, int systemError, const QString& description) {
            return QStringLiteral("%1\n%2\n%3\n%1 SSCommand2_Click\n").arg(number).arg(systemError).arg(description);
        };
        QTest::newRow("past the file-size limit")
            << "a file-size limit" << false << lines(SQLITE_IOERR_WRITE, EFBIG, tooLarge);
        QTest::newRow("past the file-size limit, a commit")
            << "a file-size limit" << true << lines(noNumber, EFBIG, tooLarge);
        QTest::newRow("a full disk") << "a tmpfs" << false << lines(SQLITE_FULL, 0, full);
        QTest::newRow("a full disk, a commit") << "a tmpfs" << true << lines(noNumber, 0, full);
    }
    void aWriteThatFindsNoRoomIsSaidInChinese()
    {
        QFETCH(QString, limit);
        QFETCH(bool, inTransaction);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ChildLimits limits;
        if (limit == u"a tmpfs") {
            limits.tmpfs = folder.path();
            // Either a tmpfs of 256 KiB on the folder, or a file-size limit of 256 KiB. The 1 MiB
            // blob is four times either.
            limits.tmpfsBytes = 256 * 1024;
        } else {
            limits.fileSize = 256 * 1024;
        }
        // The lambda runs in a child process under the limits, and the child's returned bytes come
        // back in run.said.
        const ChildRun run = RunInChild(limits, [&] {
            Connection c;
            // A Status or Result tests true on success, so either failing ends the child with a
            // note.
            if (!c.open(QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath(QStringLiteral("满.sqlite")),
                        FileMode::CreateIfMissing)
                || !c.exec(QStringLiteral("CREATE TABLE 附件 (内容 BLOB)")))
                return QByteArray("the database could not be made");
            const QString insert = QStringLiteral("INSERT INTO 附件 VALUES (?)");
            const QVariantList bytes{QByteArray(1024 * 1024, 'a')};
            Status written;
            if (inTransaction) {
                Transaction transaction(c);
                // Inside a transaction the insert can succeed and the commit fail. That commit
                // failure gives the driver-failure number in the transaction rows.
                written = c.exec(insert, bytes).status();
                if (written)
                    written = transaction.commit();
            } else {
                written = c.exec(insert, bytes).status();
            }
            if (written)
                return QByteArray("written");
            const Error& error = written.error();
            ScriptedUi ui;
            // ShowErrorNumber's box must show the number followed by the procedure name.
            ui.expect(QString::number(error.number) + QStringLiteral(" SSCommand2_Click"));
            ShowErrorNumber(error, QStringLiteral("SSCommand2_Click"));
            // The count after the failure shows that no part of the write stayed.
            const Result<qint64> rows = c.count(QStringLiteral("SELECT COUNT(*) FROM 附件"));
            return QStringLiteral("%1\n%2\n%3\n%4\n%5")
                .arg(error.number)
                .arg(error.systemError)
                .arg(error.description, ui.messages().join(u'\n'),
                     rows ? QStringLiteral("%1 rows").arg(*rows) : rows.error().description)
                .toUtf8();
        });
        // The child reports a skip when the limits cannot be set up on this machine.
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
        // The expected lines end with a newline, and the child's row count follows them.
        QCOMPARE(QString::fromUtf8(run.said), said + QStringLiteral("0 rows"));
    }

    // A database on a file system that takes no writes (a share mounted read-only, read-only
    // media) is said to be there, by name, however SQLite fails on it: in WAL mode it cannot
    // make the "-wal" beside the file and reports only that it cannot open, with the system's
    // reason of its last try, a "-wal" that is not there. The number stays as it came, for the
    // box of a number and a procedure's name. What is no database stays said as such.
    void aDatabaseOnAReadOnlyFileSystemIsSaidSo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("number");
        // %1 is filled with the path given in the connection string: the link's path in the linked
        // row.
        QTest::addColumn<QString>("said"); // %1: the name the connection string gives
        const QString readOnly = QStringLiteral(
            "数据库文件“%1”不能写入：它在只读的文件系统上（如以只读方式挂载的共享文件夹或只读介质）。");
        QTest::newRow("in WAL mode") << "WAL" << SQLITE_CANTOPEN << readOnly;
        QTest::newRow("in WAL mode, through a link from a folder that takes writes")
            << "WAL, linked" << SQLITE_CANTOPEN << readOnly;
        // With a rollback journal, SQLite fails differently, but the same read-only wording is
        // given, under the connection-failed number.
        QTest::newRow("with a rollback journal") << "rollback journal" << Error::kConnectionFailed << readOnly;
        QTest::newRow("a new file") << "new" << SQLITE_CANTOPEN << readOnly;
        QTest::newRow("no database") << "no database" << Error::kConnectionFailed
                                     << QStringLiteral(
                                            "数据库文件“%1”不是本程序的数据库：它不是 SQLite 数据库文件，或者已经损坏。");
    }
    void aDatabaseOnAReadOnlyFileSystemIsSaidSo()
    {
        QFETCH(QString, file);
        QFETCH(int, number);
        QFETCH(QString, said);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString share = top.filePath(QStringLiteral("共享"));
        QVERIFY(QDir().mkpath(share));
        const QString database = share + QStringLiteral("/账务.sqlite");
        QString path = database;
        // Each case puts a different file in the share. The new-file row leaves it empty, and the
        // journal row switches the file out of WAL mode.
        if (file == u"no database") {
            QFile bytes(database);
            QVERIFY(bytes.open(QIODevice::WriteOnly));
            bytes.write(QByteArray(8192, '\x5a'));
        } else if (file != u"new") {
            Connection made;
            // The connection is closed at the end of this block, before the child runs, so no -wal
            // stays behind.
            QVERIFY(made.open(QStringLiteral("Provider=SQLite;Data Source=") + database, FileMode::CreateIfMissing));
            QVERIFY(made.exec(QStringLiteral("CREATE TABLE t (a)")));
            if (file == u"rollback journal")
                QVERIFY(made.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        }
        if (file.endsWith(u"linked")) {
            // The link sits in a writable folder and points into the share, so only the target's
            // folder refuses writes.
            path = top.filePath(QStringLiteral("链.sqlite"));
            QVERIFY(QFile::link(database, path));
        }
        // No -wal exists, so in WAL mode SQLite has to create one, and cannot.
        QVERIFY(!QFile::exists(database + QStringLiteral("-wal")));
        ChildLimits limits;
        // In the child, the share is read-only.
        limits.readOnly = share;
        const ChildRun run = RunInChild(limits, [&] {
            Connection c;
            // A new file is opened in create mode with no tables required. Every other case must
            // exist and hold table t.
            const Status opened = c.open(QStringLiteral("Provider=SQLite;Data Source=") + path,
                                         file == u"new" ? FileMode::CreateIfMissing : FileMode::MustExist,
                                         file == u"new" ? QStringList() : QStringList{QStringLiteral("t")});
            if (opened)
                return QByteArray("opened");
            return (QString::number(opened.error().number) + u'\n' + opened.error().description).toUtf8();
        });
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
        // The child's output is the number and the message, one per line.
        QCOMPARE(QString::fromUtf8(run.said), QString::number(number) + u'\n' + said.arg(path));
    }

    // What Qt's ODBC driver reports for SQL Server errors: before Qt 6.5 only the native code
    // of the last diagnostic record (3621, "the statement has been terminated"), later all of
    // them joined with ';'. The server speaks English or, to a Chinese login, Chinese.
    void sqlServerErrorsKeepTheirNumber_data()
    {
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("unique");
        const QString terminated = QStringLiteral(" [FreeTDS][SQL Server]The statement has been terminated.");
        const QString english = QStringLiteral("[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_t'. Cannot "
                                               "insert duplicate key in object 'dbo.t'. The duplicate key value is (01).");
        // With only 3621 in the native codes, the number is taken from the message text: 2627 for
        // a constraint, 2601 for a unique index, in English or Chinese.
        QTest::newRow("last code only, English constraint") << "3621" << english + terminated << 2627 << true;
        QTest::newRow("last code only, Chinese unique index")
            << "3621"
            << QStringLiteral("[FreeTDS][SQL Server]不能在具有唯一索引“IX_t”的对象“dbo.t”中插入重复键的行。重复键值为 (01)。"
                              " [FreeTDS][SQL Server]语句已终止。")
            << 2601 << true;
        QTest::newRow("last code only, Chinese constraint")
            << "3621"
            << QStringLiteral("[FreeTDS][SQL Server]违反了 UNIQUE KEY 约束“UQ_t”。不能在对象“dbo.t”中插入重复键。"
                              "重复键值为 (01)。 [FreeTDS][SQL Server]语句已终止。")
            << 2627 << true;
        // With all codes joined, the first one is used.
        QTest::newRow("all codes") << "2627;3621" << english + terminated << 2627 << true;
        // A foreign-key conflict keeps its own number and is not a duplicate.
        QTest::newRow("foreign key is no duplicate")
            << "547;3621"
            << QStringLiteral("[FreeTDS][SQL Server]The INSERT statement conflicted with the FOREIGN KEY constraint "
                              "'FK_t'.")
                   + terminated
            << 547 << false;
    }

    void sqlServerErrorsKeepTheirNumber()
    {
        QFETCH(QString, native);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(bool, unique);
        // fromSql reads the native code field and the driver text of the QSqlError.
        const Error error = Error::fromSql(
            QSqlError(QStringLiteral("QODBC: Unable to execute statement"), text, QSqlError::StatementError, native));
        QCOMPARE(error.number, number);
        QCOMPARE(error.isUniqueViolation(), unique);
        // The description is the driver's text in full, prefixes and the terminated line included.
        QCOMPARE(error.description, text);
    }

    void closedConnectionReportsInsteadOfFailingSilently()
    {
        m_conn->close();
        // After close the connection is not alive, and a query fails with the not-connected error
        // instead of returning no rows.
        QVERIFY(!m_conn->isAlive());
        const Result<Rows> rows = m_conn->query(QStringLiteral("SELECT 1"));
        QVERIFY(!rows.ok());
        QCOMPARE(rows.error().number, Error::kNotConnected);
    }

    void textComparesLikeSqlServer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("case") << "abc"
                              << "ABC" << 0;
        QTest::newRow("trailing blanks") << "abc  "
                                         << "abc" << 0;
        // A leading blank still counts: only trailing ones, the ideographic blank included, are
        // ignored.
        QTest::newRow("leading blank counts") << " abc"
                                              << "abc" << -1;
        QTest::newRow("full-width letters") << "ＡＢＣ１２"
                                            << "abc12" << 0;
        QTest::newRow("ideographic trailing blank") << "张三　"
                                                    << "张三" << 0;
        QTest::newRow("digits before letters") << "9"
                                               << "a" << -1;
        QTest::newRow("letters before Chinese") << "z"
                                                << "阿" << -1;
        QTest::newRow("pinyin a < b") << "阿"
                                      << "白" << -1;
        QTest::newRow("pinyin li < zhang") << "李四"
                                           << "张三" << -1;
        QTest::newRow("pinyin wang < zhao") << "王五"
                                            << "赵六" << -1;
        QTest::newRow("prefix first") << "张"
                                      << "张三" << -1;
        // Codes compare as text, so "10" sorts before "9".
        QTest::newRow("code order not numeric") << "10"
                                                << "9" << -1;
        QTest::newRow("accent after base") << "e"
                                           << "é" << -1;
        QTest::newRow("accent before next letter") << "é"
                                                   << "f" << -1;
        // A character outside the basic plane sorts after 张.
        QTest::newRow("beyond the basic plane") << "𠀀"
                                                << "张" << 1;
        // Texts that share a long start, as codes in an index do.
        QTest::newRow("shared start, then case") << "0102a"
                                                 << "0102B" << -1;
        QTest::newRow("shared start, then width") << "0102Ａ"
                                                  << "0102a " << 0;
        QTest::newRow("shared start runs into trailing blanks") << "0102 "
                                                                << "0102 3" << -1;
        // Texts that share a start and then differ only in trailing blanks are equal.
        QTest::newRow("shared start, both blank after") << "0102  "
                                                        << "0102 " << 0;
        QTest::newRow("shared start, then Chinese") << "01张"
                                                    << "01李" << 1;
        QTest::newRow("shared start, then ideographic blank") << "01　"
                                                              << "01" << 0;
        // A trailing blank is ignored, leaving "01", which sorts before "01" followed by a tab.
        QTest::newRow("trailing blank against a control character") << "01 "
                                                                    << "01\t" << -1;
    }
    void textComparesLikeSqlServer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // Reduces any comparison result to -1, 0 or 1.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sign(CompareText(a, b)), expected);
        // Swapping the arguments must flip the sign.
        QCOMPARE(sign(CompareText(b, a)), -expected);
        // The database compares its own (UTF-8) text through the same rules.
        const Result<QVariant> inSql = m_conn->scalar(
            QStringLiteral("SELECT (? COLLATE %1 > ?) - (? COLLATE %1 < ?)").arg(QLatin1String(kTextCollation)),
            {a, b, a, b});
        QVERIFY(inSql.ok());
        QCOMPARE(inSql->toInt(), expected);
    }

    void textColumnsSortAndMatchThroughTheCollation()
    {
        const QStringList names{"赵六", "b", "阿姨", "张三", "A", "李四", "1", "白", "王五", "Ｃ"};
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(m_conn->insert(QStringLiteral("人员"), {"工号", "姓名"}, {QString::number(i), names[i]}).ok());
        // Digits first, then Latin letters regardless of case and width (so Ｃ follows b), then
        // Chinese in pinyin order.
        QCOMPARE(column(QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY 姓名")),
                 QStringList({"1", "A", "b", "Ｃ", "阿姨", "白", "李四", "王五", "张三", "赵六"}));
        // Equality through the column's collation: case, width and trailing blanks ignored.
        const Result<Rows> found = m_conn->query(QStringLiteral("SELECT 工号 FROM 人员 WHERE 姓名 = ?"), {"c  "});
        QVERIFY(found.ok());
        QCOMPARE(found->size(), 1);
        // A unique key treats such spellings as one value, as SQL Server does.
        QVERIFY(m_conn->exec(QStringLiteral("INSERT INTO [Group] (GroupID) VALUES ('AB')")).ok());
        // 'ａｂ ' counts as a duplicate of 'AB' under the unique key on GroupID.
        const Result<qint64> twin = m_conn->exec(QStringLiteral("INSERT INTO [Group] (GroupID) VALUES ('ａｂ ')"));
        QVERIFY(!twin.ok());
        QVERIFY(twin.error().isUniqueViolation());
    }

    void lenIgnoresTrailingBlanksAndOrdersCodes()
    {
        const Result<Rows> lens = m_conn->query(QStringLiteral("SELECT len(?), len(?), len(?), len(NULL), len(?)"),
                                                {"ab  ", "  ab", "", "张三 "});
        QVERIFY(lens.ok());
        const Row& r = lens->first();
        // len ignores trailing blanks but not leading ones, gives NULL for NULL and counts
        // characters, so "张三 " is 2.
        QCOMPARE(r.toInt(0), 2);
        QCOMPARE(r.toInt(1), 4);
        QCOMPARE(r.toInt(2), 0);
        QVERIFY(r.isNull(3));
        QCOMPARE(r.toInt(4), 2);
        for (const char* code : {"10", "9", "0102", "01", "2", "011"})
            QVERIFY(m_conn->insert(QStringLiteral("人员"), {"工号"}, {QString::fromLatin1(code)}).ok());
        // Sorting by length and then by text puts numeric-looking codes in numeric order: 2, 9
        // (length 1), then 01, 10, then 011, then 0102.
        QCOMPARE(column(QStringLiteral("SELECT 工号 FROM 人员 ORDER BY len(工号), 工号")),
                 QStringList({"2", "9", "01", "10", "011", "0102"}));
    }

    void dialectLimitsRows()
    {
        for (const char* code : {"3", "1", "2"})
            QVERIFY(m_conn->insert(QStringLiteral("人员"), {"工号"}, {QString::fromLatin1(code)}).ok());
        // selectFirst takes the rest of a SELECT after the keyword. On SQLite it keeps the first
        // two rows of the ordered result.
        QCOMPARE(column(m_conn->dialect().selectFirst(2, QStringLiteral("工号 FROM 人员 ORDER BY 工号"))),
                 QStringList({"1", "2"}));
        // For SQL Server, TOP goes after SELECT, or after DISTINCT when there is one, and a
        // lowercase distinct is written uppercase.
        QCOMPARE(Dialect(Backend::SqlServer).selectFirst(1, QStringLiteral("a FROM t")),
                 QStringLiteral("SELECT TOP 1 a FROM t"));
        QCOMPARE(Dialect(Backend::SqlServer).selectFirst(3, QStringLiteral("distinct a FROM t ORDER BY a")),
                 QStringLiteral("SELECT DISTINCT TOP 3 a FROM t ORDER BY a"));
        // On SQLite, a DISTINCT select limited to one row also works.
        QCOMPARE(column(m_conn->dialect().selectFirst(1, QStringLiteral("DISTINCT 工号 FROM 人员 ORDER BY 工号"))),
                 QStringList({"1"}));
    }

    void generatedDdlQuotesNamesAndCollatesText()
    {
        // One table with one index gives two statements.
        const QStringList ddl = SqliteDdl(
            TableDef{QStringLiteral("Group"),
                     {Identity(QStringLiteral("UniqueID")), Text(QStringLiteral("GroupID"), 10)},
                     {QStringLiteral("GroupID")},
                     {},
                     {Index{{QStringLiteral("GroupID")}, false}}});
        QCOMPARE(ddl.size(), 2);
        QVERIFY(ddl[0].startsWith(QLatin1String("CREATE TABLE \"Group\"")));
        // An identity becomes an AUTOINCREMENT integer primary key. Text columns get the ZH_CI_WI
        // collation, the key list a UNIQUE clause, and every name is double-quoted, since Group is
        // a keyword.
        QVERIFY(ddl[0].contains(QLatin1String("\"UniqueID\" INTEGER PRIMARY KEY AUTOINCREMENT")));
        QVERIFY(ddl[0].contains(QLatin1String("\"GroupID\" TEXT COLLATE ZH_CI_WI")));
        QVERIFY(ddl[0].contains(QLatin1String("UNIQUE (\"GroupID\")")));
    }
};

// Runs with a core application only, without creating the widget application object.
QTEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"
