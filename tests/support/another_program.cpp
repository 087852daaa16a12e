#include "another_program.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

bool HardLinkByAnotherProgram(const QString& target, const QString& link)
{
    return run(QStringLiteral("ln"), {QStringLiteral("--"), target, link});
}

bool MoveByAnotherProgram(const QString& from, const QString& to)
{
    return run(QStringLiteral("mv"), {QStringLiteral("-T"), QStringLiteral("--"), from, to});
}

bool RemoveByAnotherProgram(const QString& path) { return run(QStringLiteral("rm"), {QStringLiteral("-f"), QStringLiteral("--"), path}); }

QString SqliteShell() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

QString InSqliteShell(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(SqliteShell(), {path, sql});
    if (!shell.waitForFinished(30000))
        return QStringLiteral("(the shell did not finish)");
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}
