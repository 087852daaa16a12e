#include "shell/shared_connection.h"

#include "platform/ui/seams.h"
#include "shell/shell.h"

#include <QCoreApplication>

namespace {

// Created on first use and never destroyed by static destruction, which may come after Qt's
// SQL drivers are gone; the application's own end closes it instead.
db::Connection& sharedConnection()
{
    static db::Connection* const connection = [] {
        auto* c = new db::Connection;
        qAddPostRoutine([] { gConn.close(); });
        return c;
    }();
    return *connection;
}

// An SQLite file is this program's database when it holds the tables the login and the
// permission gate read; another program's file is refused before anything in it changes.
QStringList tablesOfThisProgram()
{
    QStringList names;
    for (const db::TableDef& table : ShellTables())
        names.append(table.name);
    return names;
}

} // namespace

db::Connection& gConn = sharedConnection();
QString gConnString;

bool OpenConnection()
{
    const db::Status opened = gConn.open(gConnString, db::FileMode::MustExist, tablesOfThisProgram());
    if (!opened) {
        ui::MsgBox(QStringLiteral("错误信息：") + opened.error().description, ui::vbOKOnly | ui::vbInformation,
                   QStringLiteral("信息文本"));
        return false;
    }
    return true;
}

db::Status ReopenConnection()
{
    if (gConn.isAlive())
        return {};
    return gConn.open(gConnString, db::FileMode::MustExist, tablesOfThisProgram());
}
