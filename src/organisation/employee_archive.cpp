/*
 * Stores parts of an employee archive through the shared connection gConn. The work, education and
 * social-relation rows are updated in place for the employee in gArchiveEmployeeCode. Their Delete
 * forms blank the fields through the same update and do not remove rows. Edit-list rows are
 * inserted, updated and deleted by ID, and photos are replaced inside one transaction. Failures
 * show a message box and return false, except the silent edit-list insert and delete; the readers
 * return nullopt on failure.
 */
#include "organisation/employee_archive.h"

#include "platform/db/connection.h"
#include "platform/ui/seams.h"
#include "platform/vb/whole_file.h"
#include "shell/shared_connection.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>

// Read at each call, so it must hold the employee's code before InsertGZJL, InsertJYJL, InsertSHGX
// or their Delete forms run.
QString gArchiveEmployeeCode;

namespace {

// The stamp of the history rows: the time in the regional short format, as text.
QString stampNow() { return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat); }

// Always returns false, so a caller can return its result directly after the message.
bool reported(const db::Error& error)
{
    ui::MsgBox(error.description, ui::vbInformation);
    return false;
}

// The affected-row count is not checked: an update that matches no row still returns true.
bool run(const QString& sql, const QVariantList& params)
{
    const db::Result<qint64> done = gConn.exec(sql, params);
    return done ? true : reported(done.error());
}

// Same as run but shows no message; only success or failure comes back.
bool runSilently(const QString& sql, const QVariantList& params) { return gConn.exec(sql, params).ok(); }

} // namespace

bool cmdlYGDA::InsertGZJL(const QString& 工作时间, const QString& 公司名称, const QString& 职位描述,
                          const QString& 离职原因, const QString& 证明人)
{
    // The parameters follow the SET list, where 职位描述 comes before 公司名称, not the order of the
    // signature.
    return run(QStringLiteral("UPDATE 工作经历new SET 工作时间 = ?, 职位描述 = ?, 公司名称 = ?, 离职原因 = ?, 证明人 = ?, "
                              "Updatedate = ? WHERE 工号 = ?"),
               {工作时间, 职位描述, 公司名称, 离职原因, 证明人, stampNow(), gArchiveEmployeeCode});
}

// Clears the five fields and sets a new Updatedate stamp; the row itself stays.
bool cmdlYGDA::DeleteGZJL() { return InsertGZJL(QString(), QString(), QString(), QString(), QString()); }

bool cmdlYGDA::InsertJYJL(const QString& 学习时间, const QString& 毕业学校, const QString& 专业, const QString& 学历)
{
    return run(QStringLiteral("UPDATE 教育经历new SET 学习时间 = ?, 毕业学校 = ?, 专业 = ?, 学历 = ?, Updatedate = ? "
                              "WHERE 工号 = ?"),
               {学习时间, 毕业学校, 专业, 学历, stampNow(), gArchiveEmployeeCode});
}

bool cmdlYGDA::DeleteJYJL() { return InsertJYJL(QString(), QString(), QString(), QString()); }

bool cmdlYGDA::InsertSHGX(const QString& 姓名, const QString& 关系, const QString& 职业, const QString& 联系电话,
                          const QString& 工作单位, const QString& 家庭地址)
{
    // 联系电话 is placed after 家庭地址 in the values so that it matches the SET list.
    return run(QStringLiteral("UPDATE 社会关系new SET 姓名 = ?, 关系 = ?, 职业 = ?, 工作单位 = ?, 家庭地址 = ?, "
                              "联系电话 = ?, Updatedate = ? WHERE 工号 = ?"),
               {姓名, 关系, 职业, 工作单位, 家庭地址, 联系电话, stampNow(), gArchiveEmployeeCode});
}

bool cmdlYGDA::DeleteSHGX() { return InsertSHGX(QString(), QString(), QString(), QString(), QString(), QString()); }

bool cmdlYGDA::InsertBJLBXX(const QString& NewAdd_Text, const QString& Index_Text)
{
    return gConn
        .insert(QStringLiteral("编辑列表信息"), {QStringLiteral("NewAdd_Text"), QStringLiteral("Index_Text")},
                {NewAdd_Text, Index_Text})
        .ok();
}

bool cmdlYGDA::UpdateBJLBXX(qint64 ID, const QString& NewAdd_Text, const QString& Index_Text)
{
    return run(QStringLiteral("UPDATE 编辑列表信息 SET NewAdd_Text = ?, Index_Text = ? WHERE ID = ?"),
               {NewAdd_Text, Index_Text, ID});
}

bool cmdlYGDA::DeleteBJLBXX(qint64 ID)
{
    return runSilently(QStringLiteral("DELETE FROM 编辑列表信息 WHERE ID = ?"), {ID});
}

std::optional<db::Rows> cmdlYGDA::GetGYDAInfo(qint64 ID)
{
    // An ID of zero or less reads every archive. Rows are sorted by code length and then by code,
    // so "9" comes before "10".
    const db::Result<db::Rows> rows =
        ID > 0 ? gConn.query(QStringLiteral("SELECT * FROM 员工档案 WHERE ID = ? ORDER BY len(工号), 工号"), {ID})
               : gConn.query(QStringLiteral("SELECT * FROM 员工档案 ORDER BY len(工号), 工号"));
    if (!rows)
        return std::nullopt;
    return *rows;
}

bool cmdlYGDA::InsertYGZP(const QString& 工号, QIODevice& photo)
{
    // A photo has some hundred KB, a scan a few MB. The stream may be a device that never ends.
    constexpr qint64 photoLimit = 64 * 1024 * 1024;
    // A stream that fails or passes the limit is reported with its problem text before anything in
    // the table is touched.
    const vb::WholeFile read = vb::ReadWholeStream(photo, photoLimit);
    if (!read)
        return reported(db::Error{db::Error::kDriverFailure, QStringLiteral("照片%1，没有保存。").arg(read.problem)});
    const QByteArray& bytes = read.bytes;
    db::Transaction transaction(gConn);
    if (!transaction)
        return reported(transaction.status().error());
    // Delete-then-insert keeps a single photo row for the code from this path; commit is reached
    // only after both succeed.
    const db::Result<qint64> removed = gConn.exec(QStringLiteral("DELETE FROM 员工照片 WHERE 工号 = ?"), {工号});
    if (!removed)
        return reported(removed.error());
    const db::Result<qint64> added = gConn.insert(QStringLiteral("员工照片"),
                                                  {QStringLiteral("工号"), QStringLiteral("照片")}, {工号, bytes});
    if (!added)
        return reported(added.error());
    const db::Status committed = transaction.commit();
    return committed ? true : reported(committed.error());
}

bool cmdlYGDA::DeleteYGZP(const QString& 工号)
{
    return run(QStringLiteral("DELETE FROM 员工照片 WHERE 工号 = ?"), {工号});
}

std::optional<db::Rows> cmdlYGDA::GetGYZPInfo(const QString& 工号)
{
    // An empty 工号 reads every photo, in ID order.
    const db::Result<db::Rows> rows =
        工号.isEmpty() ? gConn.query(QStringLiteral("SELECT * FROM 员工照片 ORDER BY ID"))
                       : gConn.query(QStringLiteral("SELECT * FROM 员工照片 WHERE 工号 = ? ORDER BY ID"), {工号});
    if (!rows)
        return std::nullopt;
    return *rows;
}
