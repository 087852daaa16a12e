#include "app/command_line.h"

#include "app/demo_database.h"
#include "platform/db/connection.h"

#include <QTextStream>

namespace {

QString optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return QString();
    return arguments.at(at + 1);
}

QString sqliteConnectionString(QString path)
{
    path.replace(u'"', QLatin1String("\"\""));
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(path);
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
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString path = optionValue(arguments, QStringLiteral("--database"));
    if (path.isEmpty()) {
        err << "用法：shuheng --database 数据库文件 | shuheng --create-demo 数据库文件\n";
        return 2;
    }
    db::Connection connection;
    const db::Status opened = connection.open(sqliteConnectionString(path));
    if (!opened) {
        err << "无法打开数据库：" << opened.error().description << "\n";
        return 1;
    }
    out << "数据库“" << path << "”可以打开。登录窗口还没有完成。\n";
    return 0;
}
