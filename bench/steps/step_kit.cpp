/*
 * Helpers shared by the subsystems' steps. `dispose` flushes the pending deletions that unloading
 * a dialog posts. The two `indexOfItem` overloads find an item by leading code or by whole text,
 * and the node counters turn what a tree shows into a step's count. The department statements are
 * built from a base query plus an ORDER BY suffix, and `departmentPositions` adds the holder's
 * column and join together when asked.
 */
#include "steps/step_kit.h"

#include <QCoreApplication>
#include <QEvent>

namespace bench {

// Deletes the dialogs that were unloaded.
void dispose()
{
    // Delivers posted deferred-delete events so objects scheduled with `deleteLater` are destroyed
    // now, then processes whatever other events are still queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int indexOfItem(const ListBox& list, const QString& code)
{
    for (int i = 0; i < list.ListCount(); ++i) {
        // The text up to the first blank is the code: "G01 Finance" gives "G01". An item with no
        // blank is compared whole, and the first match wins.
        if (list.List(i).section(u' ', 0, 0) == code)
            return i;
    }
    return -1;
}

int indexOfItem(const ComboBox& box, const QString& text)
{
    for (int i = 0; i < box.ListCount(); ++i) {
        // The whole text must match exactly. The first match wins and -1 means none.
        if (box.List(i) == text)
            return i;
    }
    return -1;
}

// The position nodes under a department node (its child departments are not counted).
qint64 positionNodes(const TreeNode* department)
{
    qint64 positions = 0;
    // Walks the sibling chain from the first child. Keys starting with 'G' are positions: children
    // "G12", "$03", "G13" give 2.
    for (const TreeNode* child = department->Child(); child; child = child->Next())
        positions += child->Key().startsWith(u'G') ? 1 : 0;
    return positions;
}

qint64 checkedNodes(const KeyedTree& tree)
{
    qint64 checked = 0;
    // Nodes are addressed from 1 to `Count()` inclusive.
    for (int i = 1; i <= tree.Count(); ++i) {
        if (tree.NodeAt(i)->Checked())
            ++checked;
    }
    return checked;
}

// The statements as the dialogs' reference forms give them, values bound.

const QString kDepartmentsLatest = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
    " FROM 职能部门new LEFT JOIN 上级部门new ON 上级部门new.职能部门编号 = 职能部门new.职能部门编号"
    " AND 上级部门new.起始日期 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM 上级部门new AS later"
    " WHERE later.职能部门编号 = 上级部门new.职能部门编号 AND later.起始日期 > 上级部门new.起始日期)"
    " WHERE 职能部门new.终止日期 IS NULL");

// The filter on the link's 终止日期 sits in WHERE after a LEFT JOIN. A department with no link at all
// still passes, with a NULL parent.
const QString kDepartmentsOpenLinks = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
    " FROM 职能部门new LEFT JOIN 上级部门new ON 职能部门new.职能部门编号 = 上级部门new.职能部门编号"
    " WHERE 职能部门new.终止日期 IS NULL AND 上级部门new.终止日期 IS NULL");

// Length first puts shorter codes first, so "1", "12", "2" come out as "1", "2", "12".
const QString kByLengthThenCode = QStringLiteral(" ORDER BY len(职能部门new.职能部门编号), 职能部门new.职能部门编号");
const QString kBySequence = QStringLiteral(" ORDER BY 职能部门new.序号");

FloorQuery departmentPositions(const QString& deptCode, bool holder)
{
    // The holder column and its join are both added only when `holder` is set, so the column never
    // appears without its join.
    QString sql = QStringLiteral(
        "SELECT 职能部门类别.部门类别名称, 职能部门new.职能部门名称 AS 部门名称, 岗位类别.岗位类别名称, 岗位信息new.岗位名称,"
        " 岗位信息new.主要职责 AS 岗位职责, 岗位信息new.起始日期 AS 设置日期, 岗位信息new.备注,");
    if (holder)
        sql += QStringLiteral(" 员工档案.姓名,");
    sql += QStringLiteral(" 职能部门类别.部门类别代号, 职能部门new.职能部门编号, 岗位类别.岗位类别编号, 岗位信息new.岗位代号"
                          " FROM 职能部门new INNER JOIN 岗位信息new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                          " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                          " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号");
    if (holder)
        sql += QStringLiteral(" LEFT JOIN 员工档案 ON 员工档案.工号 = 岗位信息new.工号");
    sql += QStringLiteral(" WHERE 职能部门new.职能部门编号 = ? AND 职能部门new.终止日期 IS NULL"
                          " AND 岗位信息new.终止日期 IS NULL ORDER BY 岗位信息new.岗位代号");
    // The department code is the only bound value.
    return {sql, {deptCode}};
}

// Its text is the same statement the invoicing items step lists first in its floor.
const QString kAllSubjects = QStringLiteral(
    "SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号, ID");

} // namespace bench
