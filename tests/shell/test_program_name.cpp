// The program's one name. The menu rights are looked up under the real file's name without its
// extension, and the working folder must be named the same, whatever name the program was
// started by: a link to it, or a copy packaged as "….bin", finds the rights of the name it
// carries and keeps its working files under that name too. The process runs itself under such
// names and prints both.

#include "shell/program_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr char kPrintNames[] = "SHUHENG_PRINT_PROGRAM_NAMES";

} // namespace

class TestProgramName : public QObject {
    Q_OBJECT

private slots:
    // How the program is started: through a link of another name, a copy with another
    // extension; the name both the rights and the working folder must follow.
    void oneNameForRightsAndWorkingFolder_data()
    {
        QTest::addColumn<QString>("startedAs");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("name");
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QTest::newRow("a link") << QStringLiteral("program-link") << true << self;
        QTest::newRow("a copy with an extension") << QStringLiteral("program.bin") << false << QStringLiteral("program");
        QTest::newRow("a copy of another name") << QStringLiteral("program-1") << false << QStringLiteral("program-1");
    }
    void oneNameForRightsAndWorkingFolder()
    {
        QFETCH(QString, startedAs);
        QFETCH(bool, link);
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
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QStringList printed = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        QVERIFY2(printed.size() >= 2, qPrintable(printed.join(u'|')));
        QCOMPARE(printed.at(0), name);
        QCOMPARE(printed.at(1), QDir(data).filePath(name));
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kPrintNames)) {
        // As the program starts: the name first, then anything that names a folder after it.
        AdoptExecutableName();
        const QString folder = UserDataFolder();
        std::printf("%s\n%s\n", qPrintable(ExecutableName()), qPrintable(folder));
        return 0;
    }
    TestProgramName test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_program_name.moc"
