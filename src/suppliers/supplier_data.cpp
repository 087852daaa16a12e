/*
 * Turns each supplier-register operation into one bound statement or a short transaction on the
 * shared connection gConn, and maps the result rows into the plain structs the dialogs use. Reads
 * go through gConn.query with a row mapper, single-row changes through execOne, and inserts
 * through insert, which yields the new ID. The writes that add rows under a supplier code (unit
 * details, services, departments) open a db::Transaction and call holdSupplier before writing,
 * then commit. The unit-details column list is built from UnitDetailTextColumns plus three fixed
 * columns, and the reads, UnitParams and the UPDATE all rely on that one order.
 */
#include "suppliers/supplier_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

SupplierCategory CategoryOf(const db::Row& row)
{
    // Reads by position, following kCategoryColumns: 0 ID, 1 code, 2 name, 3 物资, 4 服务. A change to
    // that SELECT must keep this order.
    return SupplierCategory{row.toInt64(0), row.text(1), row.text(2), row.toInt(3), row.toInt(4)};
}

// Has no ORDER BY, so each reader appends its own and both can share CategoryOf.
const QString kCategoryColumns = QStringLiteral("SELECT ID, 供方类别编号, 类别名称, 物资, 服务 FROM 供方类别");

// Binds in the order 名称, 类别, 开始日期, 结束日期, 备注. InsertSupplier puts the code in front of these and
// UpdateSupplier puts the ID after them.
QVariantList SupplierParams(const SupplierValues& v) { return {v.name, v.category, v.start, v.end, v.remarks}; }

QVariantList UnitParams(const UnitDetails& d)
{
    // Texts come first, then capital, registered date and company type, the same order as
    // UnitColumns. With the 13 text columns that is 16 values, one for each column.
    QVariantList params = d.texts;
    params << d.capital << d.registered << d.companyType;
    return params;
}

QStringList UnitColumns()
{
    // Gives positions 0 to 12 for the texts, 13 for 注册资金, 14 for 注册日期 and 15 for 企业类型.
    // ReadUnitDetails indexes its row by these positions.
    return UnitDetailTextColumns()
         + QStringList{QStringLiteral("注册资金"), QStringLiteral("注册日期"), QStringLiteral("企业类型")};
}

// Holds the supplier until the commit (db::Connection::hold).
Status holdSupplier(const QString& supplierCode)
{
    // Runs first inside each transaction below. When it fails, the caller returns before any
    // insert or delete is issued, and it does not commit.
    return gConn.hold(QStringLiteral("供方信息"), QStringLiteral("供应商名称"), QStringLiteral("供应商编号"), supplierCode);
}

} // namespace

Result<QList<SupplierCategory>> ReadSupplierCategories()
{
    return gConn.query(kCategoryColumns + QStringLiteral(" ORDER BY ID"), {}, CategoryOf);
}

Result<QList<SupplierCategory>> ReadSupplierCategoriesByCode()
{
    // Rows that share a code are ordered by ID, so their order stays stable.
    return gConn.query(kCategoryColumns + QStringLiteral(" ORDER BY 供方类别编号, ID"), {}, CategoryOf);
}

Result<qint64> InsertSupplierCategory(const SupplierCategory& c)
{
    return gConn.insert(QStringLiteral("供方类别"), {"供方类别编号", "类别名称", "物资", "服务"},
                        {c.code, c.name, c.goods, c.services});
}

Status UpdateSupplierCategory(const SupplierCategory& c)
{
    return gConn.execOne(QStringLiteral("UPDATE 供方类别 SET 供方类别编号 = ?, 类别名称 = ?, 物资 = ?, 服务 = ? WHERE ID = ?"),
                         {c.code, c.name, c.goods, c.services, c.id});
}

Result<QList<SupplierRow>> ReadSuppliers(SupplierFilter filter, const QString& today)
{
    // The first category of a code names it, so a repeated category code does not list its
    // suppliers twice.
    const QString sql =
        QStringLiteral("SELECT s.ID, s.供应商编号, s.供应商名称, s.类别, c.类别名称, s.开始日期, s.结束日期, s.备注 "
                       "FROM 供方信息 s LEFT JOIN 供方类别 c ON c.ID = "
                       "(SELECT MIN(k.ID) FROM 供方类别 k WHERE k.供方类别编号 = s.类别) ")
        + (filter == SupplierFilter::Active ? QStringLiteral("WHERE s.结束日期 IS NULL OR s.结束日期 > ? ORDER BY s.ID")
                                            : QStringLiteral("WHERE s.结束日期 <= ? ORDER BY s.ID"));
    // today is bound once, for the single ? in whichever WHERE was chosen. Active keeps a NULL end
    // date or an end date after today, and Ended keeps the rest. The comparison is between texts,
    // which keeps calendar order for "YYYY-MM-DD".
    return gConn.query(sql, {today}, [](const db::Row& row) {
        // Positions follow the SELECT: ID, code, name, 类别, 类别名称, start, end, remarks. A category
        // code that matches no category leaves 类别名称 NULL through the LEFT JOIN.
        return SupplierRow{row.toInt64(0), row.text(1), row.text(2), row.text(3),
                           row.text(4),    row.text(5), row.text(6), row.text(7)};
    });
}

Result<bool> SupplierCodeExists(const QString& code)
{
    // The WHERE has no date test, so ended suppliers also count.
    const Result<qint64> n = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 供方信息 WHERE 供应商编号 = ?"), {code});
    if (!n)
        return n.error();
    // Any count above zero means the code is taken, including a count of two or more.
    return *n > 0;
}

Result<qint64> InsertSupplier(const QString& code, const SupplierValues& values)
{
    // The code is prepended so that the six values line up with the six columns.
    return gConn.insert(QStringLiteral("供方信息"), {"供应商编号", "供应商名称", "类别", "开始日期", "结束日期", "备注"},
                        QVariantList{code} + SupplierParams(values));
}

Status UpdateSupplier(qint64 id, const SupplierValues& values)
{
    // The five SupplierParams values fill the SET list and the ID is appended for the WHERE. The
    // code column is not in the SET list.
    return gConn.execOne(QStringLiteral("UPDATE 供方信息 SET 供应商名称 = ?, 类别 = ?, 开始日期 = ?, 结束日期 = ?, 备注 = ? "
                                        "WHERE ID = ?"),
                         SupplierParams(values) << id);
}

Status EndSupplier(qint64 id, const QString& today)
{
    // Only the end date is written. The other columns keep their values.
    return gConn.execOne(QStringLiteral("UPDATE 供方信息 SET 结束日期 = ? WHERE ID = ?"), {today, id});
}

const QStringList& UnitDetailTextColumns()
{
    static const QStringList columns{"中文名称",   "英文名称", "公司所在地", "详细地址", "业务范围", "总经理", "联系人",
                                     "联系人电话", "公司电话", "传真",       "开户行",   "帐号",     "备注"};
    return columns;
}

Result<std::optional<UnitDetails>> ReadUnitDetails(const QString& supplierCode)
{
    // The SELECT lists UnitColumns in order, so the row is read by the same positions below.
    const Result<db::Rows> rows = gConn.query(
        QStringLiteral("SELECT ") + UnitColumns().join(QStringLiteral(", "))
            + QStringLiteral(" FROM 供方单位基本信息 WHERE 供应商编号 = ? ORDER BY ID"),
        {supplierCode});
    if (!rows)
        return rows.error();
    // A supplier with no row is a success that carries an empty optional, which is distinct from a
    // failed query.
    if (rows->isEmpty())
        return std::optional<UnitDetails>();
    // Only the lowest-ID row is used, the same row that UpdateUnitDetails writes.
    const db::Row& row = rows->first();
    // n is 13, so capital is column 13, registered is 14 and company type is 15.
    const int n = int(UnitDetailTextColumns().size());
    UnitDetails details;
    for (int i = 0; i < n; ++i)
        details.texts << row.value(i);
    // value keeps NULL as NULL, while the registered date is read as text.
    details.capital = row.value(n);
    details.registered = row.text(n + 1);
    details.companyType = row.value(n + 2);
    return std::optional<UnitDetails>(details);
}

Status InsertUnitDetails(const QString& supplierCode, const UnitDetails& details)
{
    db::Transaction transaction(gConn);
    // If the transaction did not open, its status is returned and nothing else runs.
    if (!transaction)
        return transaction.status();
    if (const Status held = holdSupplier(supplierCode); !held)
        return held;
    // The code column and its value both go first, so both lists have 17 entries.
    if (const Result<qint64> inserted = gConn.insert(QStringLiteral("供方单位基本信息"),
                                                     QStringList{QStringLiteral("供应商编号")} + UnitColumns(),
                                                     QVariantList{supplierCode} + UnitParams(details));
        !inserted)
        return inserted.error();
    // The result is the commit's status, so a failed commit is reported even though the insert
    // succeeded.
    return transaction.commit();
}

Status UpdateUnitDetails(const QString& supplierCode, const UnitDetails& details)
{
    QStringList sets;
    // Builds "column = ?" for each of the 16 columns. UnitParams then fills them in the same
    // order, and the code is appended for the subquery.
    for (const QString& column : UnitColumns())
        sets << column + QStringLiteral(" = ?");
    // Only the supplier's lowest-ID row changes, which matches what ReadUnitDetails shows.
    return gConn.execOne(QStringLiteral("UPDATE 供方单位基本信息 SET ") + sets.join(QStringLiteral(", "))
                             + QStringLiteral(" WHERE ID = (SELECT MIN(ID) FROM 供方单位基本信息 WHERE 供应商编号 = ?)"),
                         UnitParams(details) << supplierCode);
}

Result<QList<SupplierService>> ReadSupplierServices(const QString& supplierCode)
{
    // The INNER JOIN supplies the supplier name. It also drops any service whose code has no
    // supplier row.
    return gConn.query(QStringLiteral("SELECT v.ID, v.供应商编号, s.供应商名称, v.服务内容, v.开始日期, v.结束日期, v.备注 "
                                      "FROM 供方服务内容信息 v INNER JOIN 供方信息 s ON v.供应商编号 = s.供应商编号 "
                                      "WHERE v.供应商编号 = ? ORDER BY v.ID"),
                       {supplierCode}, [](const db::Row& row) {
                           return SupplierService{row.toInt64(0), row.text(1), row.text(2), row.text(3),
                                                  row.text(4),    row.text(5), row.text(6)};
                       });
}

Result<qint64> InsertSupplierService(const QString& supplierCode, const ServiceValues& v)
{
    db::Transaction transaction(gConn);
    // Each Status failure here is returned as the Result's error.
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdSupplier(supplierCode); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(QStringLiteral("供方服务内容信息"),
                                           {"供应商编号", "服务内容", "开始日期", "结束日期", "备注"},
                                           {supplierCode, v.content, v.start, v.end, v.remarks});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    // The ID is returned only after the commit succeeds.
    return id;
}

Status UpdateSupplierService(qint64 id, const ServiceValues& v)
{
    return gConn.execOne(QStringLiteral("UPDATE 供方服务内容信息 SET 服务内容 = ?, 开始日期 = ?, 结束日期 = ?, 备注 = ? WHERE ID = ?"),
                         {v.content, v.start, v.end, v.remarks, id});
}

Status EndSupplierService(qint64 id, const QString& today)
{
    return gConn.execOne(QStringLiteral("UPDATE 供方服务内容信息 SET 结束日期 = ? WHERE ID = ?"), {today, id});
}

Result<QStringList> ReadSupplierDepartments(const QString& supplierCode)
{
    // Maps each row to its department code, in ID order.
    return gConn.query(QStringLiteral("SELECT 职能部门编号 FROM 供方对应部门 WHERE 供应商编号 = ? ORDER BY ID"),
                       {supplierCode}, [](const db::Row& row) { return row.text(0); });
}

Status ReplaceSupplierDepartments(const QString& supplierCode, const QStringList& departmentCodes)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    if (const Status held = holdSupplier(supplierCode); !held)
        return held;
    // The delete is queued first, so the inserts leave exactly the given codes. An empty list
    // removes every department of the supplier. A code given twice is inserted twice.
    QList<db::Statement> statements{{QStringLiteral("DELETE FROM 供方对应部门 WHERE 供应商编号 = ?"), {supplierCode}}};
    for (const QString& department : departmentCodes)
        statements.append({QStringLiteral("INSERT INTO 供方对应部门 (供应商编号, 职能部门编号) VALUES (?, ?)"),
                           {supplierCode, department}});
    // A failed batch returns before commit is called.
    if (const Status written = gConn.batch(statements); !written)
        return written;
    return transaction.commit();
}
