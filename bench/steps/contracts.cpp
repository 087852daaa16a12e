// The scale benchmark's steps of the contracts subsystem.

#include "steps/step_kit.h"

#include "contracts/contract_type_departments_dialog.h"
#include "contracts/countersign_paths_dialog.h"
#include "contracts/handlers_dialog.h"
#include "contracts/path_steps_dialog.h"

#include "contracts/pick_lists_dialog.h"
#include "platform/db/connection.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/shared_connection.h"
#include <QLabel>

namespace {

using namespace bench;

// What the scale benchmark's steps of the contract handlers need: the handler of a department
// and position, clicking a department in the picker's tree, opening a pick list as its opener
// does, what each shows, and the bare SQL of it.

namespace {

// The department tree of the handlers' dialogs, with the latest parent links.
const QString kDepartments = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
    " FROM 职能部门new LEFT JOIN 上级部门new ON 上级部门new.职能部门编号 = 职能部门new.职能部门编号"
    " AND 上级部门new.起始日期 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM 上级部门new AS later"
    " WHERE later.职能部门编号 = 上级部门new.职能部门编号 AND later.起始日期 > 上级部门new.起始日期)"
    " WHERE 职能部门new.终止日期 IS NULL");

// Opens a pick list as its opener does: it loads the form without showing it, sets the fixed
// caption, puts the owner into the tag, and only then shows the form.
template <class T>
void open(const QString& owner)
{
    T* form = LoadForm<T>();
    // The caption is the same fixed text for every kind; the owner reaches the form only through
    // the tag set next.
    form->Label1->setText(QStringLiteral("部门 岗位的合同事务处理部门范围"));
    form->SetLabel1Tag(owner);
    form->Show();
}

// Maps kind to the form that OpenContractPickList opens for it: 0 and 1 as written, and any other
// value to the contract-types form. Callers test the result for null and then return 0 or skip the
// unload.
ContractPickListDialog* loaded(int kind)
{
    if (kind == 0)
        return LoadedForm<frm合同会签路径覆盖范围设置>();
    if (kind == 1)
        return LoadedForm<frm合同事务处理人覆盖部门设置>();
    return LoadedForm<frm合同事务处理人对应合同类型设置>();
}

} // namespace

// The ID of the first handler of that department and position, as text; empty when none.
QString ContractHandlerId(const QString& dept, const QString& position)
{
    // MIN(ID) picks the lowest handler ID of that department and position; gConn.scalar wraps the
    // value in a db::Result that tests false when the query fails.
    const db::Result<QVariant> id = gConn.scalar(
        QStringLiteral("SELECT MIN(ID) FROM 合同事务处理人 WHERE 部门 = ? AND 岗位 = ?"), {dept, position});
    // A failed query and a query with no matching row, where MIN gives NULL, both yield empty
    // text; an ID of 42 yields "42".
    return id && !id->isNull() ? QString::number(id->toLongLong()) : QString();
}

// Rows of the handler grid and nodes of the department tree.
qint64 HandlerDialogShown()
{
    const frm合同事务处理人设置* form = LoadedForm<frm合同事务处理人设置>();
    // Yields 0 when the dialog is not loaded; otherwise the grid's data rows plus the tree's
    // nodes, so 21 rows and 9 nodes give 29.
    return form ? form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() : 0;
}

// The handlers dialog is open: its picker's tree shown, the department clicked.
void ClickHandlerDepartment(const QString& dept)
{
    frm合同事务处理人设置* form = LoadedForm<frm合同事务处理人设置>();
    // Department nodes are keyed by "$" followed by the code, e.g. "$0103" for 0103; when no node
    // has that key, the click is skipped.
    if (TreeNode* node = form->TreeView1->Node(QStringLiteral("$") + dept))
        form->TreeView1_NodeClick(node);
}

qint64 HandlerPositionsShown(const QString& dept)
{
    const frm合同事务处理人设置* form = LoadedForm<frm合同事务处理人设置>();
    // Uses the same "$" key; the count is the node's child count, and 0 when the dialog or the
    // node is missing.
    const TreeNode* node = form ? form->TreeView1->Node(QStringLiteral("$") + dept) : nullptr;
    return node ? node->Children() : 0;
}

// 0: a path's coverage (owner a path number), 1: a handler's departments, 2: its contract types.
void OpenContractPickList(int kind, const QString& owner)
{
    // Kind 0 opens the path coverage list, 1 the handler's departments, and any other value the
    // handler's contract types.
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
    // Same sum as the handler dialog's: grid data rows plus tree nodes, or 0 when the pick list of
    // that kind is not loaded.
    return form ? form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() : 0;
}

void UnloadContractPickList(int kind)
{
    // Unloads only a loaded form, so a second call, or a call for a form that was never opened,
    // does nothing.
    if (ContractPickListDialog* form = loaded(kind))
        form->Unload();
}

QList<FloorQuery> HandlerListFloor()
{
    // The three queries that go with opening the handler dialog: the department tree in 显示协调位置
    // order, the position attributes, and the active handlers with their department, position and
    // holder names.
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
    // Parameters bind in order: the two attribute codes fill IN (?, ?) and dept fills the
    // department test.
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
    // Orders department codes by length, then by code, so 99 comes before 100.
    const QString byLength = QStringLiteral(" ORDER BY len(职能部门new.职能部门编号), 职能部门new.职能部门编号");
    // Kind 2 lists every contract type and the handler's active types; the owner is bound as an
    // integer, so an empty or non-numeric owner converts to 0.
    if (kind == 2)
        return {
            {QStringLiteral("SELECT 合同类型编号, 合同类型, 合同类别 FROM 合同类型 ORDER BY 合同类别, 合同类型编号"), {}},
            {QStringLiteral("SELECT a.ID, a.合同类型, 合同类型.合同类型, 合同类型.合同类别 FROM 合同事务处理人合同类型授权 a"
                            " INNER JOIN 合同类型 ON a.合同类型 = 合同类型.合同类型编号"
                            " WHERE a.处理人ID = ? AND a.终止日期 IS NULL ORDER BY 合同类型.合同类别, a.合同类型, a.ID"),
             {owner.toLongLong()}}};
    // Kinds 0 and 1 differ only in the table and its key: a path's coverage keyed by path number,
    // or a handler's departments keyed by handler ID.
    const QString list = kind == 0
                           ? QStringLiteral("SELECT a.ID, a.部门编号, 职能部门new.职能部门名称 FROM 合同会签路径覆盖范围 a"
                                            " INNER JOIN 职能部门new ON a.部门编号 = 职能部门new.职能部门编号"
                                            " WHERE a.合同会签路径编号 = ? AND a.终止日期 IS NULL ORDER BY a.ID")
                           : QStringLiteral("SELECT a.ID, a.部门, 职能部门new.职能部门名称 FROM 合同事务处理人覆盖部门 a"
                                            " INNER JOIN 职能部门new ON a.部门 = 职能部门new.职能部门编号"
                                            " WHERE a.处理人ID = ? AND a.终止日期 IS NULL ORDER BY a.ID");
    // The department tree comes first, then the list; kind 0 binds the path number as text, and
    // kind 1 binds the handler ID as an integer.
    return {{kDepartments + byLength, {}}, {list, {kind == 0 ? QVariant(owner) : QVariant(owner.toLongLong())}}};
}

} // namespace

// Appends nine steps: four for the paths, path-steps and type-departments dialogs, two for the
// handler dialog, and one for each of the three pick lists.
void DefineContractSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;

    // frm合同审批会签路径, frm合同会签路径详细设置 and frm合同类型使用部门: a contract type's paths
    // with the document list; a path's steps under the department tree, with the positions of the
    // step it shows; a department's positions chosen for a step; the type's usage departments.
    using Paths = frm合同审批会签路径;
    using PathSteps = frm合同会签路径详细设置;
    using TypeDepartments = frm合同类型使用部门;
    // Shared by both path-steps steps; each copies it and sets it on the form before Show.
    const PathStepsContext stepsContext{s.countersignPath + QStringLiteral(" 审批路径1"), s.countersignPath,
                                        s.contractType, false};
    // %1 stands for the department code expression: the opening step fills it with a subquery, and
    // the department step fills it with ?, giving 职能部门代号 = ? bound to s.departmentCode. Only
    // active positions whose holder is found in 员工档案 are listed.
    const QString stepPositions = QStringLiteral(
        "SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 岗位信息new.终止日期, 员工档案.姓名"
        " FROM 岗位信息new LEFT OUTER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
        " WHERE 岗位信息new.职能部门代号 = %1 AND 岗位信息new.终止日期 IS NULL AND 员工档案.工号 IS NOT NULL"
        " ORDER BY 岗位信息new.岗位代号");
    // The preparing lambda is empty, so opening with caption and tag set is the action; this count
    // leaves two grid rows out rather than one and adds List1's items.
    bench.steps.append(BenchStep{
        QStringLiteral("frm合同审批会签路径: open"),
        [] {},
        [s] {
            // Shown modeless: the bench answers a modal form by closing it.
            Paths* form = LoadForm<Paths>();
            // Caption and tag both carry the contract type, and the tag is set before Show.
            form->Label1->setText(s.contractType);
            form->SetLabel1Tag(s.contractType);
            form->Show();
        },
        [] { return qint64(LoadedForm<Paths>()->MSFlexGrid1->Rows() - 2 + LoadedForm<Paths>()->List1->ListCount()); },
        [] { unload<Paths>(); },
        {{QStringLiteral("SELECT ID, 路径编号, 路径名称, 合同类型编号, 路径说明, 单级流转, 开始日期, 终止日期, 修改日期, 修改人,"
                         " 主管, 印章名称, 对应行政文件编号, 对应行政文件名称 FROM 合同会签路径设置"
                         " WHERE 合同类型编号 = ? AND 终止日期 IS NULL ORDER BY 路径编号"),
          {s.contractType}},
         {QStringLiteral("SELECT XZ文件名称.文件编号, XZ文件名称.文件名称 FROM XZ文件名称 INNER JOIN XZ文件类型"
                         " ON XZ文件类型.类型编号 = XZ文件名称.文件类型 WHERE 撤消日期 IS NULL ORDER BY XZ文件名称.文件编号"),
          {}}}});
    // The third query takes the department of the path's last step, by highest 环节序号 and then
    // highest ID: of steps 1, 2 and 3, it takes step 3's department.
    bench.steps.append(BenchStep{
        QStringLiteral("frm合同会签路径详细设置: open"),
        [] {},
        [stepsContext] {
            PathSteps* form = LoadForm<PathSteps>();
            // The context is set between load and Show, so the form is shown with the path and
            // contract type it carries.
            form->SetContext(stepsContext);
            form->Show();
        },
        [] {
            const PathSteps* form = LoadedForm<PathSteps>();
            // Tree nodes, step grid data rows and Combo5's items: 50 nodes, 7 data rows and 4
            // items give 61.
            return qint64(form->TreeView1->Count() + form->MSFlexGrid2->Rows() - 1 + form->Combo5->ListCount());
        },
        [] { unload<PathSteps>(); },
        {{kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}},
         {QStringLiteral("SELECT 合同类型流转路径设置.*, 职能部门new.职能部门名称, 岗位信息new.岗位名称, 员工档案.姓名"
                         " FROM 合同类型流转路径设置"
                         " INNER JOIN 职能部门new ON 合同类型流转路径设置.部门编号 = 职能部门new.职能部门编号"
                         " INNER JOIN 岗位信息new ON 合同类型流转路径设置.岗位编号 = 岗位信息new.岗位代号"
                         " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                         " WHERE 合同类型流转路径设置.路径编号 = ?"
                         " ORDER BY 合同类型流转路径设置.环节序号, 合同类型流转路径设置.ID"),
          {s.countersignPath}},
         {stepPositions.arg(QStringLiteral("(SELECT 部门编号 FROM 合同类型流转路径设置 WHERE 路径编号 = ?"
                                           " ORDER BY 环节序号 DESC, ID DESC LIMIT 1)")),
          {s.countersignPath}}}});
    // The preparation opens the form; the action writes the code, a space and 部门 into Text13 (e.g.
    // "0103 部门" for code 0103), and the count reads Combo5.
    bench.steps.append(
        BenchStep{QStringLiteral("frm合同会签路径详细设置: choose a department"),
                  [stepsContext] {
                      PathSteps* form = LoadForm<PathSteps>();
                      form->SetContext(stepsContext);
                      form->Show();
                  },
                  [s] { LoadedForm<PathSteps>()->Text13->SetText(s.departmentCode + QStringLiteral(" 部门")); },
                  [] { return qint64(LoadedForm<PathSteps>()->Combo5->ListCount()); },
                  [] { unload<PathSteps>(); },
                  {{stepPositions.arg(QStringLiteral("?")), {s.departmentCode}}}});
    // Opens with the same caption and tag as the paths dialog and counts tree nodes plus grid data
    // rows; the usage list binds the contract type.
    bench.steps.append(
        BenchStep{QStringLiteral("frm合同类型使用部门: open"),
                  [] {},
                  [s] {
                      TypeDepartments* form = LoadForm<TypeDepartments>();
                      form->Label1->setText(s.contractType);
                      form->SetLabel1Tag(s.contractType);
                      form->Show();
                  },
                  [] {
                      const TypeDepartments* form = LoadedForm<TypeDepartments>();
                      return qint64(form->TreeView1->Count() + form->MSFlexGrid1->Rows() - 1);
                  },
                  [] { unload<TypeDepartments>(); },
                  {{kDepartmentsLatest + kByLengthThenCode, {}},
                   {QStringLiteral("SELECT 合同使用部门设置.ID, 合同使用部门设置.合同类型编号, 合同使用部门设置.部门,"
                                   " 职能部门New.职能部门名称 FROM 合同使用部门设置"
                                   " INNER JOIN 职能部门New ON 合同使用部门设置.部门 = 职能部门New.职能部门编号"
                                   " WHERE 合同类型编号 = ?"),
                    {s.contractType}}}});

    // frm合同事务处理人设置 and its pick lists (frm合同事务处理人覆盖部门设置,
    // frm合同事务处理人对应合同类型设置, frm合同会签路径覆盖范围设置): the handlers with the department
    // tree and the attributes; a department clicked, its positions read under the ticked
    // attributes; each pick list opened with its tree and the owner's items.
    bench.steps.append(BenchStep{QStringLiteral("frm合同事务处理人设置: open"), [] {},
                                 [] { ShowForm<frm合同事务处理人设置>(); }, [] { return HandlerDialogShown(); },
                                 [] { unload<frm合同事务处理人设置>(); }, HandlerListFloor()});
    // The preparation opens the handler dialog; the click and its count use s.handlerDepartment,
    // and the query list is built here with that code already bound.
    bench.steps.append(BenchStep{
        QStringLiteral("frm合同事务处理人设置: click a department"), [] { ShowForm<frm合同事务处理人设置>(); },
        [s] { ClickHandlerDepartment(s.handlerDepartment); }, [s] { return HandlerPositionsShown(s.handlerDepartment); },
        [] { unload<frm合同事务处理人设置>(); }, HandlerPositionsFloor(s.handlerDepartment)});
    // Looked up once while the steps are defined, not when they run; when no handler exists it is
    // empty, and kinds 1 and 2 then bind 0.
    const QString handlerId = ContractHandlerId(s.handlerDepartment, s.handlerPosition);
    // The names are in kind order, which must match the 0, 1, 2 mapping of OpenContractPickList
    // and loaded.
    const QStringList pickLists{QStringLiteral("frm合同会签路径覆盖范围设置"),
                                QStringLiteral("frm合同事务处理人覆盖部门设置"),
                                QStringLiteral("frm合同事务处理人对应合同类型设置")};
    for (int kind = 0; kind < 3; ++kind) {
        // Kind 0 belongs to the countersign path, and kinds 1 and 2 belong to the handler.
        const QString owner = kind == 0 ? s.countersignPath : handlerId;
        // kind and owner are copied into each lambda, so every step keeps its own loop values; the
        // queries are built here with the owner bound.
        bench.steps.append(BenchStep{pickLists.at(kind) + QStringLiteral(": open"), [] {},
                                     [kind, owner] { OpenContractPickList(kind, owner); },
                                     [kind] { return ContractPickListShown(kind); },
                                     [kind] { UnloadContractPickList(kind); }, ContractPickListFloor(kind, owner)});
    }
}
