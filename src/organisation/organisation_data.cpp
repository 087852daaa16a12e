#include "organisation/organisation_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

namespace {

QString orderClause(DepartmentOrder order)
{
    // The code breaks ties, so equal (or empty) order numbers list alike on every back end.
    switch (order) {
    case DepartmentOrder::LengthThenCode:
        return QStringLiteral(" ORDER BY len(职能部门new.职能部门编号), 职能部门new.职能部门编号");
    case DepartmentOrder::Code: return QStringLiteral(" ORDER BY 职能部门new.职能部门编号");
    case DepartmentOrder::SequenceNumber: return QStringLiteral(" ORDER BY 职能部门new.序号, 职能部门new.职能部门编号");
    case DepartmentOrder::DisplayPosition:
        return QStringLiteral(" ORDER BY 职能部门new.显示协调位置, 职能部门new.职能部门编号");
    }
    return QString();
}

QString departmentQuery(DepartmentLinks links)
{
    if (links == DepartmentLinks::AllOpen) {
        return QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
                              " FROM 职能部门new LEFT JOIN 上级部门new ON 职能部门new.职能部门编号 = 上级部门new.职能部门编号"
                              " WHERE 职能部门new.终止日期 IS NULL AND 上级部门new.终止日期 IS NULL");
    }
    // The link rows of the latest 起始日期 (several when they tie; a link without a date never
    // counts). Asked as "no later link exists" rather than through a grouped subquery: that
    // one leaned on an automatic index, which the planner drops once the file has statistics
    // (ANALYZE), and then took seconds on a large organisation. This shape walks the index
    // on 上级部门new.职能部门编号 with or without statistics.
    return QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
                          " FROM 职能部门new LEFT JOIN 上级部门new ON 上级部门new.职能部门编号 = 职能部门new.职能部门编号"
                          " AND 上级部门new.起始日期 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM 上级部门new AS later"
                          " WHERE later.职能部门编号 = 上级部门new.职能部门编号 AND later.起始日期 > 上级部门new.起始日期)"
                          " WHERE 职能部门new.终止日期 IS NULL");
}

// By place, not by name: every position query selects 岗位代号, 岗位名称, 职能部门代号 [, 姓名],
// and looking each column up by name again on every one of a hundred thousand rows shows.
PositionEntry position(const db::Row& row) { return PositionEntry{row.text(0), row.text(1), row.text(2), QString()}; }

PositionEntry positionWithHolder(const db::Row& row)
{
    return PositionEntry{row.text(0), row.text(1), row.text(2), row.text(3)};
}

const QString kActivePositions = QStringLiteral(
    "SELECT 岗位代号, 岗位名称, 职能部门代号 FROM 岗位信息new WHERE 终止日期 IS NULL ORDER BY 岗位代号");

} // namespace

db::Result<QList<DepartmentEntry>> ReadDepartments(DepartmentOrder order, DepartmentLinks links,
                                                   const std::optional<QString>& onlyDepartment)
{
    QString sql = departmentQuery(links);
    QVariantList params;
    if (onlyDepartment) {
        sql += QStringLiteral(" AND 职能部门new.职能部门编号 = ?");
        params.append(*onlyDepartment);
    }
    sql += orderClause(order);
    // Every order sorts by columns of the department row and ends with its (unique) code, so
    // the rows of one department, one per link that gives it a parent, come one after another.
    // Read row by row: a large organisation's departments are never held twice.
    QList<DepartmentEntry> entries;
    const db::Status read = gConn.readEach(
        sql, params,
        [](void* context, const db::Row& row) {
            auto& list = *static_cast<QList<DepartmentEntry>*>(context);
            QString code = row.text(0);
            QString parent = row.text(2);
            if (!list.isEmpty() && list.constLast().code == code) {
                DepartmentEntry& entry = list.last();
                if (parent > entry.parentCode)
                    entry.parentCode = std::move(parent);
                return;
            }
            list.append(DepartmentEntry{std::move(code), row.text(1), std::move(parent)});
        },
        &entries);
    if (!read)
        return read.error();
    entries.squeeze(); // the dialogs keep the list
    return entries;
}

db::Result<QList<PositionEntry>> ReadDepartmentPositions(const QString& deptCode, PositionRead read)
{
    QString sql;
    switch (read) {
    case PositionRead::WithCategoriesAndHolder:
    case PositionRead::WithCategories: {
        const bool holder = read == PositionRead::WithCategoriesAndHolder;
        sql = QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号");
        if (holder)
            sql += QStringLiteral(", 员工档案.姓名");
        sql += QStringLiteral(" FROM 职能部门new INNER JOIN 岗位信息new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                              " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                              " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号");
        if (holder)
            sql += QStringLiteral(" LEFT JOIN 员工档案 ON 员工档案.工号 = 岗位信息new.工号");
        sql += QStringLiteral(" WHERE 职能部门new.职能部门编号 = ? AND 职能部门new.终止日期 IS NULL"
                              " AND 岗位信息new.终止日期 IS NULL ORDER BY 岗位信息new.岗位代号");
        return holder ? gConn.query(sql, {deptCode}, positionWithHolder) : gConn.query(sql, {deptCode}, position);
    }
    case PositionRead::PositionsOnly: {
        return gConn.query(QStringLiteral("SELECT 岗位代号, 岗位名称, 职能部门代号 FROM 岗位信息new"
                                          " WHERE 职能部门代号 = ? AND 终止日期 IS NULL ORDER BY 岗位代号"),
                           {deptCode}, position);
    }
    }
    return QList<PositionEntry>();
}

db::Result<QList<PositionEntry>> ReadActivePositions() { return gConn.query(kActivePositions, {}, position); }

db::Status EachActivePosition(const std::function<void(PositionEntry&&)>& each)
{
    return gConn.readEach(
        kActivePositions, {},
        [](void* context, const db::Row& row) {
            (*static_cast<const std::function<void(PositionEntry &&)>*>(context))(position(row));
        },
        const_cast<std::function<void(PositionEntry &&)>*>(&each));
}
