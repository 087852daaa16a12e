#include "app/command_line.h"

#include "app/demo_database.h"
#include "app/dialog_registry.h"
#include "shell/login_dialog.h"
#include "shell/settings_store.h"

#include <QApplication>
#include <QTextStream>

namespace {

QString optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return QString();
    return arguments.at(at + 1);
}

} // namespace

bool IsConsoleCommand(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--create-demo") == 0)
            return true;
    }
    return false;
}

int RunConsoleCommand(const QStringList& arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString path = optionValue(arguments, QStringLiteral("--create-demo"));
    if (path.isEmpty()) {
        err << "用法：shuheng --create-demo 数据库文件\n";
        return 2;
    }
    const db::Result<QList<DemoLogin>> logins = CreateDemoDatabase(path);
    if (!logins) {
        err << "没有创建演示数据库：" << logins.error().description << "\n";
        return 1;
    }
    out << "已创建演示数据库：" << path << "\n";
    out << "演示登录（工号 / 密码）：\n";
    for (const DemoLogin& login : *logins)
        out << "  " << login.employeeNumber << " / " << login.password << "  " << login.name << "  " << login.about << "\n";
    return 0;
}

int RunProgram(const QStringList& arguments)
{
    QStringList rest = arguments.mid(1);
    const qsizetype at = rest.indexOf(QStringLiteral("--database"));
    if (at >= 0) {
        if (at + 1 >= rest.size() || rest.at(at + 1).isEmpty()) {
            QTextStream(stderr) << "用法：shuheng [--database 数据库文件] | shuheng --create-demo 数据库文件\n";
            return 2;
        }
        // The login then connects to this file instead of the database the settings name.
        DbSettings settings;
        settings.provider = QStringLiteral("SQLite");
        settings.svr = rest.at(at + 1);
        OverrideDbSettings(settings);
        rest.remove(at, 2);
    }
    RegisterDialogOpeners();
    // Whatever else the command line holds is the host program's hand-over.
    StartProgram(rest.join(u' '));
    return QApplication::exec();
}
