#include "shell/shared_connection.h"

#include "platform/ui/seams.h"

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

} // namespace

db::Connection& gConn = sharedConnection();
QString gConnString;

bool OpenConnection()
{
    const db::Status opened = gConn.open(gConnString);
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
    return gConn.open(gConnString);
}
