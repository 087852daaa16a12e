#include "app/demo_database.h"

#include "app/demo/demo_rows.h"
#include "app/subsystems.h"
#include "platform/db/connection.h"
#include "platform/db/database_file.h"
#include "platform/vb/put_in_place.h"
#include "platform/vb/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

QString quotedSqlitePath(const QString& path)
{
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(QString(path).replace(u'"', "\"\""));
}

// A database file with what SQLite may keep beside it.
void removeDatabaseFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}
} // namespace

db::Status CreateDatabaseFile(const QString& path, const std::function<db::Status(const QString& file)>& write)
{
    if (QFileInfo::exists(path))
        return db::Error{db::Error::kConnectionFailed, QStringLiteral("“%1”已经存在，不会覆盖它。").arg(path)};
    // A name the program may not make (the file SQLite keeps beside a database) is refused
    // before anything is written, with the reason every other box gives.
    if (const QString refusal = db::DatabaseFileRefusal(path); !refusal.isEmpty())
        return db::Error{db::Error::kConnectionFailed, refusal};
    const QFileInfo target(path);
    const QString partial = target.dir().filePath(QStringLiteral(".%1.creating").arg(target.fileName()));
    removeDatabaseFiles(partial);
    // Made here, empty, before SQLite opens it: a folder the user may not write in (or search)
    // then gives the system's reason, where SQLite's open would say no more than "unable to open
    // database file", in English, and of a name the user never typed.
    {
        QFile made(partial);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return db::Error{db::Error::kConnectionFailed,
                             QStringLiteral("无法建立数据库文件“%1”：%2。").arg(path, vb::FileErrorText(made))};
        }
    }
    db::Status status = write(partial);
    // A write the file system refused (a full disk, the file-size limit) is told by its reason,
    // of the file the user asked for. SQLite gives no number for a full disk, only its words:
    // a new file without a page limit finds no room only there.
    if (!status && (status.error().systemError != 0 || status.error().isDiskFull())) {
        const int error = status.error().systemError != 0 ? status.error().systemError : ENOSPC;
        status = db::Error{status.error().number,
                           QStringLiteral("无法写入数据库文件“%1”：%2。").arg(path, vb::SystemErrorText(error))};
    }
    // SQLite has closed the file: on the disk before it takes its name, which is on the disk
    // before the database is said to be made.
    if (status) {
        const vb::PutInPlaceResult placed = vb::PutInPlace(partial, path, [&]() {
            QFile made(partial);
            return made.rename(path) ? QString() : vb::FileErrorText(made);
        });
        using Step = vb::PutInPlaceResult::Step;
        if (placed.failed == Step::Rename)
            status = db::Error{db::Error::kConnectionFailed,
                               QStringLiteral("无法把新建的数据库“%1”改名为“%2”：%3。").arg(partial, path, placed.reason)};
        else if (!placed)
            status = db::Error{db::Error::kConnectionFailed,
                               QStringLiteral("无法写入数据库文件“%1”：%2。").arg(path, placed.reason)};
    }
    if (!status)
        removeDatabaseFiles(partial);
    return status;
}

db::Status WriteDemoDatabase(const QString& file)
{
    db::Connection c;
    db::Status status = c.open(quotedSqlitePath(file), db::FileMode::CreateIfMissing);
    if (status)
        status = db::CreateTables(c, AllTables());
    if (status) {
        db::Transaction transaction(c);
        DemoWriter writer(c);
        for (const Subsystem& subsystem : Subsystems())
            subsystem.writeDemoRows(writer);
        status = writer.status().ok() ? transaction.commit() : writer.status();
    }
    // Every row in the file itself before it takes its name (db::Connection::checkpoint).
    if (status)
        status = c.checkpoint();
    return status;
}

QList<DemoLogin> DemoLogins()
{
    return {
        {"1002", "admin", "李静", "系统管理员：全部菜单"},
        {"1003", "123", "张伟", "两个岗位可选：财务经理（会计科目与票据）、服务中心主任（兼职）"},
        {"1005", "123", "陈明", "一个岗位：客服专员，没有菜单权限"},
        {"1007", "123", "孙丽", "已离职：没有岗位"},
    };
}

db::Result<QList<DemoLogin>> CreateDemoDatabase(const QString& path)
{
    if (const db::Status created = CreateDatabaseFile(path, WriteDemoDatabase); !created)
        return created.error();
    return DemoLogins();
}
