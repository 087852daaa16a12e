/*
 * Serves the benchmark's contract-handler steps: it looks up a handler's ID, drives the handlers
 * dialog and its three pick-list dialogs as their openers do, counts what they show, and returns
 * the matching SQL. A pick list is named throughout by a kind, 0, 1 or 2; open and loaded map each
 * kind to its dialog class, and ContractPickListFloor maps it to its statements. Counting and
 * unloading accept a dialog that is not loaded, returning zero or doing nothing.
 */
#include "contract_handler_steps.h"

#include "contracts/handlers_dialog.h"
#include "contracts/pick_lists_dialog.h"
#include "platform/db/connection.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/shared_connection.h"

#include <QLabel>

namespace {

// The department tree of the handlers' dialogs, with the latest parent links.
const QString kDepartments = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
    " FROM 职能部门new LEFT JOIN 上级部门new ON 上级部门new.职能部门编号 = 职能部门new.职能部门编号"
    " AND 上级部门new.起始日期 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM 上级部门new AS later"
    " WHERE later.职能部门编号 = 上级部门new.职能部门编号 AND later.起始日期 > 上级部门new.起始日期)"
    " WHERE 职能部门new.终止日期 IS NULL");

// The caption and the owner tag are set on Label1 before Show, so the dialog is shown for that
// owner, a path number or a handler ID.
template <class T>
void open(const QString& owner)
{
    T* form = LoadForm<T>();
    form->Label1->setText(QStringLiteral("部门 岗位的合同事务处理部门范围"));
    form->SetLabel1Tag(owner);
    form->Show();
}

// Any kind other than 0 or 1 maps to the contract-type dialog, matching the dispatch in
// OpenContractPickList.
ContractPickListDialog* loaded(int kind)
{
    if (kind == 0)
        return LoadedForm<frm合同会签路径覆盖范围设置>();
    if (kind == 1)
        return LoadedForm<frm合同事务处理人覆盖部门设置>();
    return LoadedForm<frm合同事务处理人对应合同类型设置>();
}

} // namespace

QString ContractHandlerId(const QString& dept, const QString& position)
{
    // MIN(ID) picks the first handler when several share the department and position; a failed
    // query and no match both give an empty string.
    const db::Result<QVariant> id = gConn.scalar(
        QStringLiteral("SELECT MIN(ID) FROM 合同事务处理人 WHERE 部门 = ? AND 岗位 = ?"), {dept, position});
    return id && !id->isNull() ? QString::number(id->toLongLong()) : QString();
}

qint64 HandlerDialogShown()
{
    const frm合同事务处理人设置* form = LoadedForm<frm合同事务处理人设置>();
    // Returns zero when the dialog is not loaded.
    return form ? form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() : 0;
}

void ClickHandlerDepartment(const QString& dept)
{
    frm合同事务处理人设置* form = LoadedForm<frm合同事务处理人设置>();
    // Nodes are keyed by '$' plus the department code; a department without a node is ignored.
    if (TreeNode* node = form->TreeView1->Node(QStringLiteral("$") + dept))
        form->TreeView1_NodeClick(node);
}

qint64 HandlerPositionsShown(const QString& dept)
{
    const frm合同事务处理人设置* form = LoadedForm<frm合同事务处理人设置>();
    const TreeNode* node = form ? form->TreeView1->Node(QStringLiteral("$") + dept) : nullptr;
    // The department node's children are counted.
    return node ? node->Children() : 0;
}

void OpenContractPickList(int kind, const QString& owner)
{
    if (kind == 0)
        open<frm合同会签路径覆盖范围设置>(owner);
    else if (kind == 1)
        open<frm合同事务处理人覆盖部门设置>(owner);
    else
        open<frm合同事务处理人对应合同类型设置>(owner);
}

qint64 ContractPickListShown(int kind)
{
    const ContractPickListDialog* form = loaded(kind);
    return form ? form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() : 0;
}

void UnloadContractPickList(int kind)
{
    if (ContractPickListDialog* form = loaded(kind))
        form->Unload();
}

QList<FloorQuery> HandlerListFloor()
{
    // kDepartments keeps, for each active department, only the dated parent link that no later
    // 起始日期 of the same department overrides; a department with no dated link still appears, with a
    // null parent.
    return {{kDepartments + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}},
            {QStringLiteral("SELECT 岗位属性, 岗位属性名称 FROM 岗位属性 ORDER BY 岗位属性"), {}},
            {QStringLiteral("SELECT H.ID, H.部门, H.岗位, H.起草, H.查看, H.终止日期, 职能部门new.职能部门名称,"
                            " 岗位信息new.岗位名称, 员工档案.姓名, 员工档案.工号 FROM 合同事务处理人 H"
                            " INNER JOIN 职能部门new ON H.部门 = 职能部门new.职能部门编号"
                            " INNER JOIN 岗位信息new ON H.岗位 = 岗位信息new.岗位代号"
                            " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                            " WHERE H.终止日期 IS NULL ORDER BY H.部门, H.ID"),
             {}}};
}

QList<FloorQuery> HandlerPositionsFloor(const QString& dept)
{
    // The two position attributes are fixed parameters; the INNER JOIN on 员工档案 drops positions
    // that have no employee.
    return {{QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.岗位代号, 岗位信息new.岗位名称 FROM 岗位属性"
                            " INNER JOIN 岗位类别 ON 岗位属性.岗位属性 = 岗位类别.岗位属性"
                            " INNER JOIN 岗位信息new ON 岗位类别.岗位类别编号 = 岗位信息new.岗位类别代号"
                            " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                            " WHERE 岗位属性.岗位属性 IN (?, ?) AND 岗位信息new.职能部门代号 = ?"
                            " ORDER BY 岗位信息new.岗位代号"),
             {QStringLiteral("0001"), QStringLiteral("0002"), dept}}};
}

QList<FloorQuery> ContractPickListFloor(int kind, const QString& owner)
{
    const QString byLength = QStringLiteral(" ORDER BY len(职能部门new.职能部门编号), 职能部门new.职能部门编号");
    // Kind 2 lists every contract type and the handler's current grants; the owner is bound as a
    // number.
    if (kind == 2)
        return {
            {QStringLiteral("SELECT 合同类型编号, 合同类型, 合同类别 FROM 合同类型 ORDER BY 合同类别, 合同类型编号"), {}},
            {QStringLiteral("SELECT a.ID, a.合同类型, 合同类型.合同类型, 合同类型.合同类别 FROM 合同事务处理人合同类型授权 a"
                            " INNER JOIN 合同类型 ON a.合同类型 = 合同类型.合同类型编号"
                            " WHERE a.处理人ID = ? AND a.终止日期 IS NULL ORDER BY 合同类型.合同类别, a.合同类型, a.ID"),
             {owner.toLongLong()}}};
    const QString list = kind == 0
                           ? QStringLiteral("SELECT a.ID, a.部门编号, 职能部门new.职能部门名称 FROM 合同会签路径覆盖范围 a"
                                            " INNER JOIN 职能部门new ON a.部门编号 = 职能部门new.职能部门编号"
                                            " WHERE a.合同会签路径编号 = ? AND a.终止日期 IS NULL ORDER BY a.ID")
                           : QStringLiteral("SELECT a.ID, a.部门, 职能部门new.职能部门名称 FROM 合同事务处理人覆盖部门 a"
                                            " INNER JOIN 职能部门new ON a.部门 = 职能部门new.职能部门编号"
                                            " WHERE a.处理人ID = ? AND a.终止日期 IS NULL ORDER BY a.ID");
    // Kinds 0 and 1 share the department tree ordered by code length; kind 0 binds the path number
    // as text and kind 1 binds the handler ID as a number, so owner "42" binds 42.
    return {{kDepartments + byLength, {}}, {list, {kind == 0 ? QVariant(owner) : QVariant(owner.toLongLong())}}};
}
