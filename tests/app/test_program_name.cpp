// The program's one name. The menu rights are looked up under the real file's name without its
// extension, and the working folder must be named the same, whatever name the program was
// started by: a link to it, or a copy packaged as "….bin", finds the rights of the name it
// carries and keeps its working files under that name too. The process runs itself under such
// names, starts as the program starts (with windows, or for a console command) and prints both.

#include "app/command_line.h"
#include "shell/program_info.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr char kPrintNames[] = "SHUHENG_PRINT_PROGRAM_NAMES";

} // namespace

class TestProgramName : public QObject {
    Q_OBJECT

private slots:
    // How the program is started: through a link of another name, a copy with another
    // extension; with windows or for a console command. The name both the rights and the
    // working folder must follow.
    void oneNameForRightsAndWorkingFolder_data()
    {
        QTest::addColumn<QString>("startedAs");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        const QStringList windows{QStringLiteral("--database"), QStringLiteral("d.sqlite")};
        const QStringList console{QStringLiteral("--create-demo"), QStringLiteral("d.sqlite")};
        for (const auto& [branch, arguments] : {std::pair{"with windows", windows}, std::pair{"console", console}}) {
            QTest::addRow("a link, %s", branch) << QStringLiteral("program-link") << true << arguments << self;
            QTest::addRow("a copy with an extension, %s", branch)
                << QStringLiteral("program.bin") << false << arguments << QStringLiteral("program");
            QTest::addRow("a copy of another name, %s", branch)
                << QStringLiteral("program-1") << false << arguments << QStringLiteral("program-1");
        }
    }
    void oneNameForRightsAndWorkingFolder()
    {
        QFETCH(QString, startedAs);
        QFETCH(bool, link);
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(startedAs);
        const QString self = QCoreApplication::applicationFilePath();
        QVERIFY(link ? QFile::link(self, program) : QFile::copy(self, program));
        const QString data = dir.filePath(QStringLiteral("data"));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPrintNames), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QStringList printed = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        QVERIFY2(printed.size() >= 3, qPrintable(printed.join(u'|')));
        QCOMPARE(printed.at(0), name);
        QCOMPARE(printed.at(1), QDir(data).filePath(name));
        QCOMPARE(printed.at(2), arguments.contains(QStringLiteral("--create-demo")) ? "console" : "windows");
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kPrintNames)) {
        // As the program starts, then the first thing that names a folder after it.
        const std::unique_ptr<QCoreApplication> started = StartApplication(argc, argv);
        const QString folder = UserDataFolder();
        std::printf("%s\n%s\n%s\n", qPrintable(ExecutableName()), qPrintable(folder),
                    qobject_cast<QApplication*>(started.get()) ? "windows" : "console");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestProgramName test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_program_name.moc"
