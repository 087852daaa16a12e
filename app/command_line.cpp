#include "app/command_line.h"

#include "app/demo_database.h"
#include "app/large_organisation.h"
#include "app/subsystems.h"
#include "platform/ui/seams.h"
#include "shell/banner.h"
#include "shell/login_dialog.h"
#include "shell/program_info.h"
#include "shell/settings_store.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <QApplication>
#include <QTextStream>

namespace {

const QStringList kOptions{QStringLiteral("--create-demo"), QStringLiteral("--scale"), QStringLiteral("--database")};

// The argument after the option; empty when there is none or when it is another of the
// program's options (`--create-demo --scale 2` names no file).
QString optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size() || kOptions.contains(arguments.at(at + 1)))
        return QString();
    return arguments.at(at + 1);
}

} // namespace

QString CommandLineAfterProgramName(const QString& commandLine)
{
    qsizetype i = 0;
    if (commandLine.startsWith(u'"')) {
        const qsizetype close = commandLine.indexOf(u'"', 1);
        i = close < 0 ? commandLine.size() : close + 1;
    }
    while (i < commandLine.size() && commandLine.at(i) != u' ' && commandLine.at(i) != u'\t')
        ++i;
    while (i < commandLine.size() && (commandLine.at(i) == u' ' || commandLine.at(i) == u'\t'))
        ++i;
    return commandLine.mid(i);
}

bool IsConsoleCommand(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--create-demo") == 0)
            return true;
    }
    return false;
}

namespace {

void printLogins(QTextStream& out, const QList<DemoLogin>& logins)
{
    out << "演示登录（工号 / 密码）：\n";
    for (const DemoLogin& login : logins)
        out << "  " << login.employeeNumber << " / " << login.password << "  " << login.name << "  " << login.about << "\n";
}

int createLargeDemo(const QString& path, const QString& scaleText, QTextStream& out, QTextStream& err)
{
    bool numeric = false;
    const double scale = scaleText.toDouble(&numeric);
    if (!numeric || !(scale >= 0.01 && scale <= kMaxOrganisationScale)) {
        err << "规模须是 0.01 到 " << kMaxOrganisationScale << " 之间的数：" << scaleText << "\n";
        return 2;
    }
    const db::Result<LargeDemo> demo = CreateLargeDemoDatabase(path, scale);
    if (!demo) {
        err << "没有创建演示数据库：" << demo.error().description << "\n";
        return 1;
    }
    const LargeOrganisationCounts& n = demo->counts;
    out << "已创建演示数据库：" << path << "（规模 " << scale << "）\n";
    out << "  部门 " << n.departments << "，上级部门记录 " << n.parentLinks << "，岗位 " << n.positions << "，员工 "
        << n.employees << "，任职 " << n.posts << "\n";
    out << "  权限组 " << n.groups << "，菜单权限 " << n.rights << "，岗位权限 " << n.groupPositions << "，模块菜单 "
        << n.modules << "\n";
    out << "  专项权限 " << n.specialGrants << "，管理处 " << n.offices << "，员工授权管理处 " << n.officeGrants
        << "，非本部门制单岗位 " << n.preparers << "（部门 " << n.preparerDepartments << "）\n";
    out << "  预算体系 " << n.budgetSystems << "，提供数据 " << n.dataItems << "\n";
    printLogins(out, demo->logins);
    const LargeOrganisationSample& sample = demo->sample;
    out << "  " << sample.employeeNumber << " / " << sample.password << "  三个岗位的员工（基准测试用）\n";
    return 0;
}

} // namespace

int RunConsoleCommand(const QStringList& arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString path = optionValue(arguments, QStringLiteral("--create-demo"));
    if (path.isEmpty()) {
        err << "用法：shuheng --create-demo 数据库文件 [--scale 规模]\n";
        return 2;
    }
    if (arguments.contains(QStringLiteral("--scale")))
        return createLargeDemo(path, optionValue(arguments, QStringLiteral("--scale")), out, err);

    const db::Result<QList<DemoLogin>> logins = CreateDemoDatabase(path);
    if (!logins) {
        err << "没有创建演示数据库：" << logins.error().description << "\n";
        return 1;
    }
    out << "已创建演示数据库：" << path << "\n";
    printLogins(out, *logins);
    return 0;
}

ProgramCommand ParseProgramCommand(const QStringList& arguments)
{
    ProgramCommand command;
    QStringList rest = arguments.mid(1);
    const qsizetype at = rest.indexOf(QStringLiteral("--database"));
    if (at >= 0) {
        if (at + 1 >= rest.size() || rest.at(at + 1).isEmpty()) {
            command.usageError = true;
            return command;
        }
        command.database = rest.at(at + 1);
        rest.remove(at, 2);
    }
    // Whatever else the command line holds is the host program's hand-over; a Unix shell has
    // split it already, and its pieces are joined again.
    command.handOver = rest.join(u' ');
    return command;
}

int RunProgram(const QStringList& arguments)
{
    ProgramCommand command = ParseProgramCommand(arguments);
    if (command.usageError) {
        QTextStream(stderr) << "用法：shuheng [--database 数据库文件] | shuheng --create-demo 数据库文件\n";
        return 2;
    }
    if (!command.database.isEmpty()) {
        // The login then connects to this file instead of the database the settings name.
        DbSettings settings;
        settings.provider = QStringLiteral("SQLite");
        settings.svr = command.database;
        OverrideDbSettings(settings);
    }
    RegisterDialogOpeners();
#ifdef Q_OS_WIN
    // On Windows the hand-over is the command line as the host wrote it, so that runs of blanks
    // and quotes inside the fields arrive as they stand.
    if (command.database.isEmpty())
        command.handOver = CommandLineAfterProgramName(QString::fromWCharArray(GetCommandLineW()));
#endif
    StartProgram(command.handOver);
    return QApplication::exec();
}

std::unique_ptr<QCoreApplication> StartApplication(int& argc, char* argv[])
{
    const bool console = IsConsoleCommand(argc, argv);
    std::unique_ptr<QCoreApplication> application = console ? std::make_unique<QCoreApplication>(argc, argv)
                                                             : std::make_unique<QApplication>(argc, argv);
    AdoptExecutableName();
    if (!console) {
        QApplication::setWindowIcon(ProgramIcon());
        ui::LoadChineseToolkitTexts();
        ui::ShowHourglassWhileDatabaseWaits();
    }
    return application;
}

int RunApplication(QCoreApplication& application)
{
    if (qobject_cast<QApplication*>(&application))
        return RunProgram(application.arguments());
    return RunConsoleCommand(application.arguments());
}
