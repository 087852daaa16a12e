// The shell's shared state and data procedures: settings and the connection string built from
// them, the host's hand-over, opening and reopening the shared connection, files kept in byte
// columns, the privilege-group tests and the project-management flag.

#include "another_program.h"
#include "bounded_read.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "platform/db/connection_string.h"
#include "shell/data_procedures.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shared_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#endif

// Qt Test class whose private slots run in declaration order, with init before each function and
// each data row; the tests drive the shell's code against a TestDatabase and a ScriptedUi that is
// told beforehand which message boxes to expect.
class TestShellData : public QObject {
    Q_OBJECT

private:
    // Holds the folder that initTestCase points XDG_CONFIG_HOME at; it lives as long as the test
    // object, so it outlasts every test function.
    QTemporaryDir m_config;
    // Shared by all test functions, which is why each test puts a size or data tag into the names
    // of the files it makes here.
    QTemporaryDir m_files;

    // Truncate makes every call replace the whole earlier file, so each test or row sees only the
    // text it gives; a failing QVERIFY here returns from this helper only, not from the calling
    // test.
    void writeSettings(const QByteArray& text)
    {
        QFile f(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/澜栖2011.conf");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Returns the path written, or an empty QString when the file cannot be opened; Truncate lets
    // a call shrink a longer file of the same name.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(bytes);
        return path;
    }

    // A missing file and an empty one both give QByteArray(), so tests that care whether a file
    // exists check QFile::exists on their own.
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

#ifdef Q_OS_UNIX
    // The outcome of one read on the reader thread, handed back through the promise so the test
    // thread can check it.
    struct StoreRead {
        QString svr;
        QString problem; // what the login says of the settings
        QString serviceUser;
        qint64 bytesRead; // by the reading of the database settings
    };

    // Bytes this thread has read from any file so far.
    static qint64 bytesReadByThisThread()
    {
        // Linux's per-thread I/O accounting; its first line is "rchar: N", the bytes this thread
        // has passed through read calls, so reads made by other threads do not enter the count.
        QFile io(QStringLiteral("/proc/thread-self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = io.readLine();
        // mid(6) skips the six characters of "rchar:" and trimmed drops the blank and newline, so
        // "rchar: 4096\n" gives 4096; any other first line gives -1.
        return line.startsWith("rchar:") ? line.mid(6).trimmed().toLongLong() : -1;
    }

    // Reads the store as the login does, on a thread of its own, so that a read that waits or
    // never ends fails the test after ten seconds instead of hanging it; a FIFO's waiting open is
    // then let go by opening its other end.
    static std::optional<StoreRead> readStoreAsTheLoginDoes()
    {
        // Held by shared_ptr so that a reader thread that is detached on timeout can still set its
        // value after this function has returned.
        auto result = std::make_shared<std::promise<StoreRead>>();
        std::future<StoreRead> done = result->get_future();
        std::thread reader([result] {
            try {
                const qint64 before = bytesReadByThisThread();
                const DbSettings settings = ReadDbSettings();
                // The count is taken before ServiceUser runs, so bytesRead covers ReadDbSettings
                // alone, while ServiceUser still runs under the same ten-second watch.
                const qint64 read = bytesReadByThisThread() - before;
                result->set_value({settings.svr, DbSettingsProblem(settings), ServiceUser(), read});
            } catch (...) {
                // The exception travels through the future, so done.get() rethrows it on the
                // test's thread instead of ending the process from this one.
                result->set_exception(std::current_exception());
            }
        });
        // join returns at once here because the thread does nothing after set_value.
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            reader.join();
            return done.get();
        }
        // On timeout the reader may be waiting in a blocking open of a FIFO for reading, which
        // returns only once a writer opens the other end; opening and at once closing a writer
        // lets that open return and the read see end of file.
        const QByteArray store = QFile::encodeName(SettingsStoreLocation());
        struct stat status {};
        // lstat looks at the store's own name without following links, so only a FIFO placed there
        // is opened; with O_NONBLOCK a write-side open fails with ENXIO when no reader is waiting,
        // hence the check on writer.
        if (::lstat(store.constData(), &status) == 0 && S_ISFIFO(status.st_mode)) {
            if (const int writer = ::open(store.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                ::close(writer);
        }
        // A thread still running after the second wait is detached, since destroying a joinable
        // std::thread calls std::terminate; nullopt then tells the caller the read hung.
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            reader.join();
        else
            reader.detach();
        return std::nullopt;
    }
#endif

    // Bytes that depend on their position, so a shifted, cut or repeated block shows in a
    // comparison; the i / 256 term keeps blocks of 256 from repeating, e.g. i = 0 gives 0 while i
    // = 256 gives (1792 + 1) & 0xFF = 1.
    static QByteArray pattern(int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 256) & 0xFF);
        return bytes;
    }

private:
    // A picture column of the kind the employee archive keeps photos in.
    static QList<db::TableDef> photoTable()
    {
        // One table: an identity ID, a 20-character 工号 the tests select rows by, and the 照片 byte
        // column the files are stored in.
        return {db::TableDef{"员工照片", {db::Identity("ID"), db::Text("工号", 20), db::Blob("照片")}}};
    }

private slots:
    // On Unix GenericConfigLocation follows XDG_CONFIG_HOME, so the path writeSettings builds
    // lands inside m_config.
    void initTestCase()
    {
        // Keep the settings file of this test away from the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    // Clears the session fields and the project flag before every test and row, so values set by
    // splitsTheHandOver or projectManagementFlag do not carry into the next one.
    void init()
    {
        LoginSession.clear();
        gHasProjectRight = false;
    }

    // Each row is raw settings bytes and the exact string expected. In these rows the SQLOLEDB
    // form lists all four values even when keys are missing, puts values in as they stand (blanks,
    // commas, semicolons and quotes included, Catalog and Source inside single quotes), and
    // matches key and group names whatever their case; with Provider=SQLite only Svr is used.
    void buildsTheConnectionStringFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four keys") << QByteArray("[DBConfig]\nSvr=dbhost\\SQLEXPRESS\nUID=sa\nPWD=p,w;d\nDBname=wuye\n")
                                   << "Provider=SQLOLEDB.1;Password=p,w;d;Persist Security Info=False;User ID=sa;"
                                      "Initial Catalog='wuye';Data Source='dbhost\\SQLEXPRESS'";
        QTest::newRow("missing keys read empty") << QByteArray("[Other]\nSvr=x\n")
                                                 << "Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User "
                                                    "ID=;Initial Catalog='';Data Source=''";
        QTest::newRow("quote inserted unchanged") << QByteArray("[DBConfig]\nSvr=srv\nUID=o'brien\nDBname=物业'库\n")
                                                  << "Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User "
                                                     "ID=o'brien;Initial Catalog='物业'库';Data Source='srv'";
        QTest::newRow("key case ignored") << QByteArray("[DBConfig]\nsvr=s\ndbname=d\n")
                                          << "Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User ID=;"
                                             "Initial Catalog='d';Data Source='s'";
        // A UTF-8 byte order mark and CRLF line ends are accepted; "UID=a=b" splits at the first
        // '=', so the value is "a=b".
        QTest::newRow("values as they stand, group case ignored")
            << QByteArray("\xEF\xBB\xBF[dbconfig]\r\nSvr=s\r\nPWD= p w \r\nUID=a=b\r\n")
            << "Provider=SQLOLEDB.1;Password= p w ;Persist Security Info=False;User ID=a=b;"
               "Initial Catalog='';Data Source='s'";
        // UID is dropped for SQLite, and the path is wrapped in double quotes only when it holds a
        // semicolon, as the next row shows.
        QTest::newRow("sqlite file") << QByteArray("[DBConfig]\nProvider=SQLite\nSvr=/data/wy.sqlite\nUID=ignored\n")
                                     << "Provider=SQLite;Data Source=/data/wy.sqlite";
        QTest::newRow("sqlite path with ;") << QByteArray("[DBConfig]\nProvider=SQLite\nSvr=/data/a;b.sqlite\n")
                                            << "Provider=SQLite;Data Source=\"/data/a;b.sqlite\"";
        // Svr=x before [DBConfig] and Svr=y after [Security] are both ignored, so only keys
        // between the commented [DBConfig] header and the next header count.
        QTest::newRow("group lines followed by a comment")
            << QByteArray("[Other]\nSvr=x\n[DBConfig] ; 数据库 [主库]\nSvr=s\nDBname=d\n[Security]\t# 服务账号\nSvr=y\n")
            << "Provider=SQLOLEDB.1;Password=;Persist Security Info=False;User ID=;"
               "Initial Catalog='d';Data Source='s'";
    }
    void buildsTheConnectionStringFromTheSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, expected);
        writeSettings(settings);
        // ReadDbSettings reads the file written just before, so the string comes from this row's
        // text alone.
        QCOMPARE(BuildConnectionString(ReadDbSettings()), expected);
    }

    // Feeds built strings through db::MapConnectionString to show the quoting survives the
    // mapping: under FreeTDS "db1,1444" becomes SERVER=db1;PORT=1444, the quote in 物业'库 comes
    // through, and the SQLite path keeps its semicolon as the database name.
    void builtStringsOpenWhatTheSettingsName()
    {
        writeSettings("[DBConfig]\nSvr=db1,1444\nUID=sa\nPWD=pw\nDBname=物业'库\n");
        const db::Result<db::OpenPlan> server = db::MapConnectionString(BuildConnectionString(ReadDbSettings()),
                                                                        db::OdbcFlavour::FreeTds);
        QVERIFY(server.ok());
        QCOMPARE(server->databaseName, QStringLiteral("DRIVER={FreeTDS};SERVER=db1;PORT=1444;DATABASE=物业'库;UID=sa;"
                                                      "PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8"));

        writeSettings("[DBConfig]\nProvider=SQLite\nSvr=/data/a;b.sqlite\n");
        const db::Result<db::OpenPlan> file = db::MapConnectionString(BuildConnectionString(ReadDbSettings()));
        QVERIFY(file.ok());
        QCOMPARE(file->databaseName, QStringLiteral("/data/a;b.sqlite"));
    }

    // A missing Svr says where the settings were read from and which key to set.
    void missingServerSaysWhereToSetIt()
    {
        writeSettings("[DBConfig]\nUID=sa\n");
        const QString problem = DbSettingsProblem(ReadDbSettings());
        QVERIFY2(problem.contains(SettingsStoreLocation()) && problem.contains(u"[DBConfig]") && problem.contains(u"Svr"),
                 qPrintable(problem));
        // Svr alone, with no UID or DBname, is enough for the problem to be empty.
        writeSettings("[DBConfig]\nSvr=db1\n");
        QVERIFY(DbSettingsProblem(ReadDbSettings()).isEmpty());
    }

    // With no [Security] keys fixed defaults come back; the second write replaces the first file
    // wholly, and the password's semicolon, comma and backslash come back unchanged.
    void serviceAccountComesFromTheStoreWithDefaults()
    {
        writeSettings("[DBConfig]\nSvr=x\n");
        QCOMPARE(ServiceUser(), QStringLiteral("kw"));
        QCOMPARE(ServicePassword(), QStringLiteral("plumcaravesh8351"));
        writeSettings("[Security]\nServiceUser=admin\nServicePassword=s;e,c\\ret\n");
        QCOMPARE(ServiceUser(), QStringLiteral("admin"));
        QCOMPARE(ServicePassword(), QStringLiteral("s;e,c\\ret"));
    }

    // A store that is no regular file, or is larger than the reader's limit of one mebibyte,
    // reads as empty at once, and the login says why instead of asking for Svr. Before, a link
    // to /dev/zero or /dev/urandom was read until memory ran out, and a FIFO held the login in
    // its open until a writer came.
    void storesThatAreNotReadReadAsEmpty_data()
    {
        QTest::addColumn<QString>("device"); // the store is a link to it; empty: see `size`
        QTest::addColumn<qint64>("size");    // else the store is a FIFO (0) or a file of that size
        QTest::addColumn<QString>("reason"); // what the login says after the file's name; empty: read
        // The reader's limit of one mebibyte: a file of exactly 1048576 bytes is read, one of
        // 1048577 is refused with the size message.
        constexpr qint64 limit = 1024 * 1024;
        const QString notRegular = QStringLiteral("不是普通文件，没有读取。");
        QTest::newRow("link to /dev/zero") << "/dev/zero" << qint64(0) << notRegular;
        QTest::newRow("link to /dev/urandom") << "/dev/urandom" << qint64(0) << notRegular;
        QTest::newRow("FIFO") << "" << qint64(0) << notRegular;
        QTest::newRow("one byte over the limit") << "" << limit + 1 << QStringLiteral("太大（超过 1 MB），没有读取。");
        QTest::newRow("at the limit") << "" << limit << QString();
    }
    void storesThatAreNotReadReadAsEmpty()
    {
#ifndef Q_OS_UNIX
        QSKIP("FIFOs and devices are a POSIX matter");
#else
        QFETCH(QString, device);
        QFETCH(qint64, size);
        QFETCH(QString, reason);
        // The store is removed before the row sets up its own kind, so a file left by
        // writeSettings cannot stand in the way of the link or FIFO, and the guard removes it
        // again even when a QVERIFY returns early.
        const QString store = SettingsStoreLocation();
        struct Removed {
            QString path;
            ~Removed() { QFile::remove(path); } // writeSettings would write into a device or wait on a FIFO
        } made{store};
        QFile::remove(store);
        if (!device.isEmpty()) {
            // create_symlink throws filesystem_error if the link cannot be made.
            std::filesystem::create_symlink(device.toStdString(), QFileInfo(store).filesystemFilePath());
        } else if (size == 0) {
            // Nothing ever opens this FIFO for writing, so a blocking open for reading would wait
            // for ever.
            QVERIFY(::mkfifo(QFile::encodeName(store).constData(), 0600) == 0);
        } else {
            // The filler follows a final ';', so the keys before it still parse; append pads the
            // text to exactly `size` bytes.
            QByteArray text("[DBConfig]\nSvr=s\n[Security]\nServiceUser=admin\n;");
            text.append(size - text.size(), 'x');
            writeSettings(text);
        }

        const std::optional<StoreRead> read = readStoreAsTheLoginDoes();
        QVERIFY2(read, "the store was still being read after ten seconds");
        // Not past the limit and the byte that tells a larger file, give or take the counter's own file.
        QVERIFY2(read->bytesRead <= 1024 * 1024 + 1 + 4096, qPrintable(QString::number(read->bytesRead)));
        // An empty reason means the file was read in full, so both groups' keys come through;
        // otherwise nothing was read, Svr is empty and the service user falls back to its default.
        if (reason.isEmpty()) {
            QCOMPARE(read->svr, QStringLiteral("s"));
            QCOMPARE(read->problem, QString());
            QCOMPARE(read->serviceUser, QStringLiteral("admin"));
        } else {
            QCOMPARE(read->svr, QString());
            QCOMPARE(read->problem, QStringLiteral("数据库设置文件“%1”").arg(store) + reason);
            QCOMPARE(read->serviceUser, QStringLiteral("kw"));
        }
#endif
    }

    // A hand-over is ten fields joined by "{}", then "【】", then the connection string; further
    // fields and pieces are ignored and values keep their blanks, while nine fields, a missing or
    // empty second piece, or separators with blanks inside give no hand-over at all.
    void splitsTheHandOver_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("connection");
        const QString conn = "Provider=SQLOLEDB.1;Password=p;User ID=u;Initial Catalog='d';Data Source='s'";
        const QStringList aj{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        QTest::newRow("ten values") << aj.join("{}") + "【】" + conn << aj << conn;
        QTest::newRow("extra fields and pieces ignored") << aj.join("{}") + "{}k【】" + conn + "【】more" << aj << conn;
        QTest::newRow("values as they stand")
            << " a {}{}全权主管{}d{}e{}f{}g{}h{}i{}j 【】" + conn
            << QStringList{" a ", "", "全权主管", "d", "e", "f", "g", "h", "i", "j "} << conn;
        QTest::newRow("nine fields") << QStringList(aj.mid(0, 9)).join("{}") + "【】" + conn << QStringList() << "";
        QTest::newRow("no piece 1") << aj.join("{}") << QStringList() << "";
        QTest::newRow("empty piece 1") << aj.join("{}") + "【】" << QStringList() << "";
        QTest::newRow("empty") << "" << QStringList() << "";
        QTest::newRow("separators compared exactly") << aj.join("{ }") + "【 】" + conn << QStringList() << "";
    }
    void splitsTheHandOver()
    {
        QFETCH(QString, commandLine);
        QFETCH(QStringList, fields);
        QFETCH(QString, connection);
        const std::optional<HandOver> handOver = ParseHandOver(commandLine);
        QCOMPARE(handOver.has_value(), !fields.isEmpty());
        if (!handOver)
            return;
        QCOMPARE(handOver->sessionFields, fields);
        QCOMPARE(handOver->connectionString, connection);
        // setFields puts field 0 in gUserCode and field 9 in gPositionCategoryName, and fields()
        // gives back the list unchanged.
        LoginSession.setFields(handOver->sessionFields);
        QCOMPARE(LoginSession.gUserCode, fields[0]);
        QCOMPARE(LoginSession.gPositionCategoryName, fields[9]);
        QCOMPARE(LoginSession.fields(), fields);
    }

    // The first half shows OpenConnection opening the database quietly and the shared connection
    // seeing a row written through db; the second shows a failed open naming the file in an
    // information box and leaving gConn closed rather than on the old database.
    void openConnectionReplacesTheSharedConnection()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.insert("Group", {"GroupID", "GroupName"}, {"01", "甲"}));
        ScriptedUi ui;
        QVERIFY(OpenConnection());
        QVERIFY(ui.boxes().isEmpty());
        QCOMPARE(db.rows("SELECT GroupName FROM [Group]"), QStringList{"甲"});

        // filePath does not clean the path, so the expected message holds the ".." exactly as
        // written.
        const QString missing = QDir(db.path()).filePath("../missing.sqlite");
        gConnString = "Provider=SQLite;Data Source=" + missing;
        ui.expect(QStringLiteral("错误信息：数据库文件“%1”不存在。").arg(missing), ui::vbOK, QStringLiteral("信息文本"),
                  ui::vbOKOnly | ui::vbInformation);
        QVERIFY(!OpenConnection());
        QVERIFY(!gConn.isOpen());
    }

    // A temporary table is seen only on the connection that made it, so finding it after
    // ReopenConnection shows the open connection was kept, not replaced.
    void reopenLeavesAHealthyConnectionAlone()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        // A temporary table lives only as long as its connection.
        QVERIFY(db.exec("CREATE TEMP TABLE marker (x INTEGER)"));
        QVERIFY(ReopenConnection().ok());
        QVERIFY(gConn.query("SELECT * FROM marker").ok());
    }

    // Reopening a closed connection uses gConnString again; when that names a missing file the
    // Status fails and its description names the file.
    void reopenOpensAClosedConnectionAgain()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.insert("Group", {"GroupID", "GroupName"}, {"01", "甲"}));
        gConn.close();
        QVERIFY(ReopenConnection().ok());
        QCOMPARE(db.rows("SELECT GroupID FROM [Group]"), QStringList{"01"});

        gConn.close();
        gConnString = "Provider=SQLite;Data Source=" + db.path() + ".missing";
        const db::Status again = ReopenConnection();
        QVERIFY(!again.ok());
        QVERIFY(again.error().description.contains(".missing"));
    }

    // 7 bytes are stored into the field but refused on the way out; the other sizes lie on both
    // sides of 2048 and beyond twice that.
    void bytesRoundTripThroughByteColumns_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("written");
        QTest::newRow("7 bytes: too short to be a file") << 7 << false;
        QTest::newRow("8 bytes") << 8 << true;
        QTest::newRow("2048 bytes") << 2048 << true;
        QTest::newRow("2049 bytes") << 2049 << true;
        QTest::newRow("4100 bytes") << 4100 << true;
    }
    void bytesRoundTripThroughByteColumns()
    {
        QFETCH(int, size);
        QFETCH(bool, written);
        TestDatabase db(photoTable());
        QVERIFY(db.ok());
        ScriptedUi ui;
        const QByteArray bytes = pattern(size);
        const QString source = writeFile(QStringLiteral("in-%1.bin").arg(size), bytes);
        QVariant field;
        // SaveFileToField succeeds for every row, the 7-byte one included; only SaveFieldToFile
        // refuses files under 8 bytes.
        QVERIFY(SaveFileToField(field, source));
        QVERIFY(db.insert("员工照片", {"工号", "照片"}, {"1001", field}));

        const db::Result<db::Rows> rows = gConn.query("SELECT 照片 FROM 员工照片 WHERE 工号 = ?", {"1001"});
        QVERIFY(rows.ok());
        QCOMPARE(rows->first().bytes(0), bytes);

        // Over an existing, longer file of the same name.
        const QString target = writeFile(QStringLiteral("out-%1.bin").arg(size), QByteArray(9000, 'z'));
        // When written, the 9000-byte target ends as exactly `size` bytes with no old tail; when
        // refused, it is left untouched.
        QCOMPARE(SaveFieldToFile(rows->first().value(0), target), written);
        QCOMPARE(readFile(target), written ? bytes : QByteArray(9000, 'z'));

        const QString fresh = m_files.filePath(QStringLiteral("fresh-%1.bin").arg(size));
        // A refused write creates no file at a fresh path, and no row shows any message box.
        QCOMPARE(SaveFieldToFile(rows->first().value(0), fresh), written);
        QCOMPARE(QFile::exists(fresh), written);
        QVERIFY(ui.boxes().isEmpty());
    }

    // A new file gets the mode the umask gives, as any file the user makes; a replaced file keeps
    // its own, so others who share the folder can still read templates and seal pictures.
    void writtenFilesKeepTheModesOfTheFolder_data()
    {
        // A new file's mode is 0666 minus the umask, e.g. 0666 & ~027 = 0640; a replaced file
        // keeps its mode even under umask 077 and even when it was read-only 0444.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("before"); // the mode of the file replaced; -1: a new file
        QTest::addColumn<int>("after");
        QTest::newRow("new, umask 022") << 022 << -1 << 0644;
        QTest::newRow("new, umask 027") << 027 << -1 << 0640;
        QTest::newRow("replacing 0664") << 077 << 0664 << 0664;
        QTest::newRow("replacing 0444") << 022 << 0444 << 0444;
    }
    void writtenFilesKeepTheModesOfTheFolder()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a POSIX matter");
#else
        QFETCH(int, mask);
        QFETCH(int, before);
        QFETCH(int, after);
        // The data tag gives each row its own file in the shared m_files folder.
        const QString target = m_files.filePath(QStringLiteral("mode-%1.bin").arg(QTest::currentDataTag()));
        if (before >= 0) {
            writeFile(QFileInfo(target).fileName(), QByteArray(20, 'a'));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(before)) == 0);
        }
        // The umask is process-wide, so it is put back right after the call and before any QVERIFY
        // could return and leave it changed for later tests.
        const mode_t previous = ::umask(mode_t(mask));
        const bool written = SaveFieldToFile(QByteArray(40, 'b'), target);
        ::umask(previous);
        QVERIFY(written);
        QCOMPARE(readFile(target), QByteArray(40, 'b'));
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &status) == 0);
        // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
        // bits.
        QCOMPARE(int(status.st_mode & 07777), after);
#endif
    }

    void nullFieldWritesNoFile()
    {
        TestDatabase db(photoTable());
        QVERIFY(db.ok());
        // A NULL byte column, not an empty one: SaveFieldToFile refuses it and makes no file.
        QVERIFY(db.insert("员工照片", {"工号", "照片"}, {"1001", db::NullBytes()}));
        const db::Result<db::Rows> rows = gConn.query("SELECT 照片 FROM 员工照片");
        QVERIFY(rows.ok());
        const QString target = m_files.filePath("null.bin");
        QVERIFY(!SaveFieldToFile(rows->first().value(0), target));
        QVERIFY(!QFile::exists(target));
    }

    void unreadableOrEmptyFileIsNotStored_data()
    {
        // "missing" expects only the system's error text, without the path; the other messages
        // take the path in place of %1.
        QTest::addColumn<QString>("kind");    // "missing", "empty", "FIFO", or the device the file is a link to
        QTest::addColumn<QString>("message"); // %1: the file's path
        const QString notRegular = QStringLiteral("文件“%1”不是普通文件，没有读取。");
        QTest::newRow("missing") << "missing" << QStringLiteral("没有那个文件或目录");
        QTest::newRow("empty") << "empty" << QStringLiteral("文件“%1”是空文件，没有内容可以保存。");
        QTest::newRow("FIFO") << "FIFO" << notRegular;
        QTest::newRow("link to /dev/zero") << "/dev/zero" << notRegular;
    }
    void unreadableOrEmptyFileIsNotStored()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString path = m_files.filePath(QStringLiteral("unstored.bin"));
        QFile::remove(path);
        if (kind == "empty")
            path = writeFile(QFileInfo(path).fileName(), QByteArray());
        else if (kind != "missing")
            QVERIFY(PutFifoOrDeviceLink(path, kind == "FIFO" ? QString() : kind));
        ScriptedUi ui;
        // The field starts with earlier content to show a refused file leaves it as it was rather
        // than cleared.
        QVariant field = QByteArray("earlier content");
        ui.expect(message.contains("%1") ? message.arg(path) : message, ui::vbOK, QStringLiteral("写图像数据出错!"),
                  ui::vbOKOnly | ui::vbInformation);
        bool stored = true;
        // The lambda writes `stored` by reference, so it stays true if the call never finishes; 16
        // MiB is the byte bound passed along with the path.
        QVERIFY2(ReadsWithinBounds([&] { stored = SaveFileToField(field, path); }, 16 * 1024 * 1024, path),
                 "the file was still being read after ten seconds");
        QVERIFY(!stored);
        QCOMPARE(field.toByteArray(), QByteArray("earlier content"));
    }

    void failedWriteLeavesNoFileBehind()
    {
        ScriptedUi ui;
        const QString target = m_files.filePath("no-such-folder/out.bin");
        // The folder does not exist, so the write fails with the system's error text in a critical
        // box.
        ui.expect(QStringLiteral("无法写入文件“%1”：没有那个文件或目录").arg(target), ui::vbOK,
                  QStringLiteral("下载文件出错!"), ui::vbOKOnly | ui::vbCritical);
        QVERIFY(!SaveFieldToFile(QByteArray(100, 'x'), target));
        QVERIFY(!QFile::exists(target));
        // The check looks in m_files itself, since the missing folder can hold nothing; no
        // leftover named like *.tmp* or hidden .*out* may remain.
        QCOMPARE(QDir(m_files.path()).entryList({"*.tmp*", ".*out*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Groups 01 系统管理 and 02 O'Brien组. A name counts as taken when another group holds it, matched
    // without case or trailing blanks: "o'brien组  " matches 02; code "02 " is found as 02, and
    // 系统管理 belongs to 01, so both are taken.
    void groupExistenceTests_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<bool>("codeTaken");
        QTest::newRow("own current name") << "01"
                                          << "系统管理" << false << true;
        QTest::newRow("another group's name") << "03"
                                              << "O'Brien组" << true << false;
        QTest::newRow("name differing in case and blanks") << "01"
                                                           << "o'brien组  " << true << true;
        QTest::newRow("free name") << "01"
                                   << "x' or '1'='1" << false << true;
        QTest::newRow("code with trailing blank") << "02 "
                                                  << "系统管理" << true << true;
    }
    void groupExistenceTests()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, nameTaken);
        QFETCH(bool, codeTaken);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.insert("Group", {"GroupID", "GroupName"}, {"01", "系统管理"}));
        QVERIFY(db.insert("Group", {"GroupID", "GroupName"}, {"02", "O'Brien组"}));
        const db::Result<bool> nameExists = GroupNameExists(code, name);
        const db::Result<bool> codeExists = GroupIDExists(code);
        QVERIFY(nameExists.ok() && codeExists.ok());
        QCOMPARE(*nameExists, nameTaken);
        QCOMPARE(*codeExists, codeTaken);
    }

    // Only the 项目管理 row with department 30 and position 30001 grants the flag; both codes must
    // match the same row, and a quote in the session is matched as plain text.
    void projectManagementFlag_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("expected");
        QTest::newRow("department and position hold it") << "30"
                                                         << "30001" << true;
        QTest::newRow("department holds it under another position only") << "30"
                                                                         << "30002" << false;
        QTest::newRow("position holds another type") << "20"
                                                     << "20001" << false;
        QTest::newRow("quote in the session") << "30' or '1'='1"
                                              << "30001" << false;
    }
    void projectManagementFlag()
    {
        QFETCH(QString, dept);
        QFETCH(QString, position);
        QFETCH(bool, expected);
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.insert("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"项目管理", "30", "30001"}));
        QVERIFY(db.insert("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"财务审核", "20", "20001"}));
        // Set to the opposite of the expected value, so the test proves the call wrote the flag
        // rather than left it from init.
        gHasProjectRight = !expected;
        LoginSession.gDeptCode = dept;
        LoginSession.gPositionCode = position;
        QVERIFY(SetProjectManagementFlag().ok());
        QCOMPARE(gHasProjectRight, expected);
    }

    // With the connection closed the call fails and the flag keeps its true value; GroupIDExists
    // likewise reports the failure instead of answering false.
    void projectManagementFlagKeepsItsValueOnFailure()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        gConn.close();
        gHasProjectRight = true;
        QVERIFY(!SetProjectManagementFlag().ok());
        QVERIFY(gHasProjectRight);
        QVERIFY(!GroupIDExists("01").ok());
    }

    // The settings store and Qt's settings file of its file box, made a link to the open
    // database: the store reads as empty, no file box is shown (and says why), and the database
    // is left as it was, links and all. Qt reads QtProject.conf from the system's configuration
    // folders ($XDG_CONFIG_DIRS) as well as from the user's.
    void settingsFilesThatAreTheDatabaseAreLeftAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("symbolic");
        QTest::addColumn<bool>("system"); // in the second of the system's folders, not the user's
        QTest::newRow("settings store, symbolic link") << "澜栖2011.conf" << true << false;
        QTest::newRow("settings store, hard link") << "澜栖2011.conf" << false << false;
        QTest::newRow("QtProject.conf, symbolic link") << "QtProject.conf" << true << false;
        QTest::newRow("QtProject.conf, hard link") << "QtProject.conf" << false << false;
        QTest::newRow("QtProject.conf of the system, symbolic link") << "QtProject.conf" << true << true;
    }
    void settingsFilesThatAreTheDatabaseAreLeftAlone()
    {
        QFETCH(QString, file);
        QFETCH(bool, symbolic);
        QFETCH(bool, system);
        QTemporaryDir firstSystem;
        QTemporaryDir secondSystem;
        struct SystemFolders {
            QByteArray before = qgetenv("XDG_CONFIG_DIRS");
            bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
            ~SystemFolders() { wasSet ? qputenv("XDG_CONFIG_DIRS", before) : qunsetenv("XDG_CONFIG_DIRS"); }
        } restored;
        // Two system folders, the link in the second, so the check covers every folder in
        // XDG_CONFIG_DIRS, not only the first.
        if (system)
            qputenv("XDG_CONFIG_DIRS", QFile::encodeName(firstSystem.path() + u':' + secondSystem.path()));
        const QString folder = system ? secondSystem.path()
                                      : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString link = folder + u'/' + file;
        // Removed once the database has closed: until then the guard keeps every name of it.
        struct Link {
            QString path;
            ~Link() { QFile::remove(path); }
        } made{link};
        QFile::remove(link);
        TestDatabase db;
        QVERIFY(db.ok() && db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        // An absolute target keeps the symbolic link valid from whichever folder it sits in.
        const std::filesystem::path database = QFileInfo(db.path()).filesystemAbsoluteFilePath();
        if (symbolic)
            std::filesystem::create_symlink(database, QFileInfo(link).filesystemFilePath());
        else
            QVERIFY(HardLinkByAnotherProgram(db.path(), link));

        ScriptedUi ui;
        // For QtProject.conf, ChooseFile shows one exclamation box naming the link in native
        // separators and returns an empty path; for the settings store, the read gives an empty
        // Svr and the default service user with no box at all.
        if (file == QLatin1String("QtProject.conf")) {
            ui.expect(QStringLiteral("无法打开选择文件的对话框：“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                          .arg(QDir::toNativeSeparators(link)),
                      ui::vbOK, ui::AppTitle(), ui::vbOKOnly | ui::vbExclamation);
            ui::FileChoice choice;
            choice.title = QStringLiteral("选择文件");
            QCOMPARE(ui::ChooseFile(choice), QString());
            QCOMPARE(ui.boxes().size(), 1); // the message, no file box
        } else {
            QCOMPARE(ReadDbSettings().svr, QString());
            QCOMPARE(ServiceUser(), QStringLiteral("kw"));
        }
        // Every box the script expected was shown.
        QCOMPARE(ui.pending(), 0);

        // The link is still of the same kind and still the database file, and the database still
        // takes a write: two rows prove its contents intact.
        QCOMPARE(QFileInfo(link).isSymLink(), symbolic);
        QVERIFY(std::filesystem::equivalent(database, QFileInfo(link).filesystemFilePath()));
        QVERIFY(db.exec("INSERT INTO 标记 VALUES (2)"));
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 标记"), QStringList{"2"});
    }
};

// QTEST_MAIN builds the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestShellData)
#include "test_shell_data.moc"
