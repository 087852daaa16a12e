/*
 * Reads and writes offices in 设置管理处, and their edit-lock rows in 房产信息编辑设定, through the shared
 * connection gConn with bound values. The list reads and the single-row list read share one SELECT
 * with a department join, while ReadOffice reads the full record. Inserts and updates write the
 * same fixed column list from valuesOf, stamping the current user and time. Only AddOfficeLock
 * runs in a transaction, holding the office before it inserts.
 */
#include "charging/offices_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDate>
#include <QDateTime>

using db::Result;
using db::Status;

namespace {

// The list's columns, the department's name joined by the code without blanks around it.
const QString kListSelect = QStringLiteral(
    "SELECT 设置管理处.GYD_ID, 设置管理处.GYD_DH, 设置管理处.GYD_Name, 设置管理处.办公地址, 职能部门new.职能部门名称, "
    "设置管理处.GYD_fzrName, 设置管理处.GYD_tel, 设置管理处.GYD_wxtel, 设置管理处.传真, 设置管理处.联系电话1, "
    "设置管理处.联系电话2 FROM 设置管理处 LEFT JOIN 职能部门new "
    "ON 职能部门new.职能部门编号 = LTRIM(RTRIM(设置管理处.对应部门代号)) ");

// Indices follow kListSelect: 0 is GYD_ID, 1 to 10 the texts in SELECT order.
OfficeListRow listRowOf(const db::Row& row)
{
    return OfficeListRow{row.toInt64(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                         row.text(6),    row.text(7), row.text(8), row.text(9), row.text(10)};
}

// The columns every save writes, in the order of valuesOf.
const QStringList kSavedColumns{"GYD_DH",         "GYD_Name",     "GYD_Name_eng", "GYD_fzrName", "GYD_tel",
                                "GYD_wxtel",      "对应部门代号", "传真",         "联系电话1",   "联系电话2",
                                "管理处基本情况", "开始日期",     "终止日期",     "办公地址",    "办公地址_eng",
                                "结帐差额基数",   "单位名称",     "开户银行",     "银行账号",    "czydh",
                                "Updatedate",     "商用物业"};

// Must match kSavedColumns item for item, 22 each; a save always sets 开始日期 to today and 终止日期 to
// NULL, so an updated office shows up in ReadOfficeList again.
QVariantList valuesOf(const OfficeValues& v)
{
    return {v.code,
            v.name,
            v.nameEng,
            v.manager,
            v.phone,
            v.repairPhone,
            v.deptCode,
            v.fax,
            v.contact1,
            v.contact2,
            v.description,
            QDate::currentDate(),
            db::Null(),
            v.address,
            v.addressEng,
            v.balanceBase,
            v.accountHolder,
            v.bank,
            v.accountNumber,
            LoginSession.gUserCode,
            QDateTime::currentDateTime(),
            v.projectType};
}

// Holds the office until the commit (db::Connection::hold).
Status holdOffice(const QString& officeCode)
{
    return gConn.hold(QStringLiteral("设置管理处"), QStringLiteral("GYD_Name"), QStringLiteral("GYD_DH"), officeCode);
}

} // namespace

Result<QList<OfficeListRow>> ReadOfficeList()
{
    // kListSelect ends with a blank so the WHERE clause can follow directly; offices with an 终止日期
    // are left out.
    return gConn.query(kListSelect + QStringLiteral("WHERE 设置管理处.终止日期 IS NULL ORDER BY 设置管理处.GYD_DH"), {},
                       listRowOf);
}

Result<std::optional<OfficeListRow>> ReadOfficeListRow(qint64 id)
{
    // No end-date filter here, so an ended office is still found by its ID.
    const Result<QList<OfficeListRow>> rows = gConn.query(kListSelect + QStringLiteral("WHERE 设置管理处.GYD_ID = ?"),
                                                          {id}, listRowOf);
    if (!rows)
        return rows.error();
    return rows->isEmpty() ? std::nullopt : std::optional<OfficeListRow>(rows->first());
}

Result<std::optional<OfficeRecord>> ReadOffice(qint64 id)
{
    const Result<QList<OfficeRecord>> rows = gConn.query(
        QStringLiteral("SELECT 设置管理处.GYD_ID, GYD_DH, GYD_Name, GYD_Name_eng, GYD_fzrName, GYD_tel, GYD_wxtel, "
                       "对应部门代号, 职能部门new.职能部门名称, 传真, 联系电话1, 联系电话2, 管理处基本情况, 办公地址, "
                       "办公地址_eng, 结帐差额基数, 单位名称, 开户银行, 银行账号, 商用物业, 接口调用 FROM 设置管理处 "
                       "LEFT JOIN 职能部门new ON 职能部门new.职能部门编号 = LTRIM(RTRIM(设置管理处.对应部门代号)) "
                       "WHERE 设置管理处.GYD_ID = ?"),
        {id}, [](const db::Row& row) {
            OfficeRecord r;
            r.id = row.toInt64(0);
            r.code = row.text(1);
            r.name = row.text(2);
            r.nameEng = row.text(3);
            r.manager = row.text(4);
            r.phone = row.text(5);
            r.repairPhone = row.text(6);
            r.deptCode = row.text(7);
            r.deptName = row.text(8);
            r.fax = row.text(9);
            r.contact1 = row.text(10);
            r.contact2 = row.text(11);
            r.description = row.text(12);
            r.address = row.text(13);
            r.addressEng = row.text(14);
            r.balanceBase = row.text(15);
            r.accountHolder = row.text(16);
            r.bank = row.text(17);
            r.accountNumber = row.text(18);
            // A NULL 商用物业 leaves projectType at OfficeRecord's default.
            if (!row.isNull(19))
                r.projectType = row.toInt(19);
            r.interfaceCalls = row.toBool(20);
            return r;
        });
    if (!rows)
        return rows.error();
    return rows->isEmpty() ? std::nullopt : std::optional<OfficeRecord>(rows->first());
}

Result<bool> OfficeCodeTaken(const QString& code)
{
    // Counts every office with the code, ended ones included.
    const Result<qint64> n = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 设置管理处 WHERE GYD_DH = ?"), {code});
    if (!n)
        return n.error();
    return *n > 0;
}

Result<qint64> AddOffice(const OfficeValues& values)
{
    return gConn.insert(QStringLiteral("设置管理处"), kSavedColumns, valuesOf(values));
}

Status UpdateOffice(qint64 id, const OfficeValues& values)
{
    QStringList assignments;
    for (const QString& column : kSavedColumns)
        assignments << column + QStringLiteral(" = ?");
    QVariantList params = valuesOf(values);
    // The ID follows the 22 column values, as the parameter of WHERE GYD_ID = ?.
    params << id;
    return gConn.execOne(QStringLiteral("UPDATE 设置管理处 SET ") + assignments.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE GYD_ID = ?"),
                      params);
}

Status DeleteOffice(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 设置管理处 WHERE GYD_ID = ?"), {id});
}

Result<std::optional<OfficeLock>> ReadOfficeLock(const QString& officeCode)
{
    const Result<QList<OfficeLock>> rows = gConn.query(
        QStringLiteral("SELECT ID, 锁定 FROM 房产信息编辑设定 WHERE 管理处 = ? ORDER BY ID"), {officeCode},
        [](const db::Row& row) {
            return OfficeLock{row.toInt64(0), row.toBool(1)};
        });
    if (!rows)
        return rows.error();
    // When an office has several lock rows, the one with the lowest ID is returned.
    return rows->isEmpty() ? std::nullopt : std::optional<OfficeLock>(rows->first());
}

Result<qint64> AddOfficeLock(const QString& officeCode, bool locked)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The office is held until the commit, before the lock row is inserted; any failure returns
    // before the commit is reached.
    if (const Status held = holdOffice(officeCode); !held)
        return held.error();
    const QDateTime now = QDateTime::currentDateTime();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("房产信息编辑设定"), {"管理处", "锁定", "日期", "设置人", "CzyDH", "UpdateDate"},
        {officeCode, locked ? 1 : 0, now, LoginSession.gUserName, LoginSession.gUserCode, now});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status SetOfficeLock(qint64 rowId, bool locked)
{
    // Changes only the flag, the user code and UpdateDate; 日期 and 设置人 keep the values written by
    // AddOfficeLock.
    return gConn.execOne(QStringLiteral("UPDATE 房产信息编辑设定 SET 锁定 = ?, CzyDH = ?, UpdateDate = ? WHERE ID = ?"),
                         {locked ? 1 : 0, LoginSession.gUserCode, QDateTime::currentDateTime(), rowId});
}

Status SetOfficeInterfaceCalls(qint64 id, bool allowed)
{
    // Writes 1 or 0 into 接口调用, which ReadOffice reads back as interfaceCalls.
    return gConn.execOne(QStringLiteral("UPDATE 设置管理处 SET 接口调用 = ? WHERE GYD_ID = ?"), {allowed ? 1 : 0, id});
}
