// The command line: the console commands as the program runs them (its exit code, what it
// prints, the file it makes), and what the window program takes from its arguments.

#include "app/command_line.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUsage = QStringLiteral("用法：shuheng --create-demo 数据库文件 [--scale 规模]");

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
