// The scale benchmark's steps of the organisation subsystem.

#include "steps/step_kit.h"

#include "organisation/office_grants_dialog.h"
#include "organisation/preparers_dialog.h"
#include "organisation/role_dialog.h"
#include "organisation/special_permissions_dialog.h"

using namespace bench;

// Each step is appended in the order it runs: open a dialog, then act on it. Each step's cleanup
// unloads the dialog it used.
void DefineOrganisationSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;
    // `departmentKey` is captured by value below, so each closure keeps its own copy of the key
    // string.
    const QString& departmentKey = bench.departmentKey;

    // frmRole: the rights tree, the groups and the department tree; then a group's rights and
    // positions; then the positions of a department on its first click.
    const QList<FloorQuery> roleLoad{
        {QStringLiteral("SELECT DISTINCT * FROM ApplicationModule WHERE SuperiorModuleID IS NULL ORDER BY ApplicationModuleID"),
         {}},
        {QStringLiteral("SELECT DISTINCT UniqueID, SuperiorModuleID, Name, ApplicationModuleID, Memo FROM ApplicationModule"
                        " WHERE NOT SuperiorModuleID IS NULL ORDER BY Name"),
         {}},
        {QStringLiteral("SELECT * FROM [Group]"), {}},
        {kDepartmentsLatest + kByLengthThenCode, {}}};
    // Opening happens in the action itself, with the hourglass pointer. The count adds the rights
    // tree's nodes, the groups listed and the department tree's nodes, and the floor is
    // `roleLoad`.
    bench.steps.append(BenchStep{QStringLiteral("frmRole: open"), [] {}, [] { ShowForm<frmRole>(Pointer::Hourglass); },
                                 [] {
                                     const frmRole* role = LoadedForm<frmRole>();
                                     return qint64(role->TreeView1->Count()) + role->List1->ListCount()
                                          + role->TreeView2->Count();
                                 },
                                 [] { unload<frmRole>(); }, roleLoad});

    // Here the preparing lambda shows the form, so only selecting the group lies in the action.
    bench.steps.append(BenchStep{
        QStringLiteral("frmRole: select a group"),
        [] { ShowForm<frmRole>(); },
        [s] {
            frmRole* role = LoadedForm<frmRole>();
            // The group is found by the code before the first blank of a list item. If no item has
            // that code, `indexOfItem` gives -1 and that index is passed on as it is.
            role->List1->SetListIndex(indexOfItem(*role->List1, s.groupCode));
        },
        [] {
            const frmRole* role = LoadedForm<frmRole>();
            // The count adds the positions listed in `List3` to the checked nodes of the rights
            // tree.
            return qint64(role->List3->ListCount()) + checkedNodes(*role->TreeView1);
        },
        [] { unload<frmRole>(); },
        {{QStringLiteral("SELECT * FROM [Group] WHERE GroupID = ?"), {s.groupCode}},
         {QStringLiteral("SELECT * FROM GroupPrivilege WHERE GroupID = ? AND NOT Memo IS NULL"), {s.groupCode}},
         {QStringLiteral("SELECT 岗位权限设置.ID, 岗位权限设置.组代号, 岗位权限设置.岗位代号, 岗位权限设置.授权, 岗位信息new.岗位名称,"
                         " 职能部门new.职能部门编号, 职能部门new.职能部门名称, 员工档案.姓名"
                         " FROM 岗位权限设置 INNER JOIN 岗位信息new ON 岗位权限设置.岗位代号 = 岗位信息new.岗位代号"
                         " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                         " WHERE 组代号 = ? AND 岗位权限设置.授权 = 1"),
          {s.groupCode}}}});

    // The floor uses `departmentPositions` with holder names, matching the columns this dialog
    // reads for a department's positions.
    bench.steps.append(
        BenchStep{QStringLiteral("frmRole: first expand of a department"),
                  [] { ShowForm<frmRole>(); },
                  [departmentKey] {
                      frmRole* role = LoadedForm<frmRole>();
                      // The handler is called directly on the node with the shared department key,
                      // without selecting it first.
                      role->TreeView2_NodeClick(role->TreeView2->Node(departmentKey));
                  },
                  [departmentKey] { return positionNodes(LoadedForm<frmRole>()->TreeView2->Node(departmentKey)); },
                  [] { unload<frmRole>(); },
                  {departmentPositions(s.departmentCode, true)}});

    // frm专项权限设置: the types and the department tree; then the grants of a type.
    bench.steps.append(
        BenchStep{QStringLiteral("frm专项权限设置: open"),
                  [] {},
                  [] { LoadForm<frm专项权限设置>()->Show(); },
                  [] {
                      const frm专项权限设置* form = LoadedForm<frm专项权限设置>();
                      return qint64(form->Combo1->ListCount()) + form->TreeView1->Count();
                  },
                  [] { unload<frm专项权限设置>(); },
                  {{QStringLiteral("SELECT DISTINCT 类型 FROM 专项审核权限表 WHERE NOT 类型 IS NULL ORDER BY 类型"), {}},
                   {kDepartmentsLatest + kByLengthThenCode, {}}}});

    // The type is matched by the item's whole text, through the `ComboBox` overload of
    // `indexOfItem`, and not by a leading code.
    bench.steps.append(BenchStep{
        QStringLiteral("frm专项权限设置: choose a type"),
        [] { LoadForm<frm专项权限设置>()->Show(); },
        [s] {
            frm专项权限设置* form = LoadedForm<frm专项权限设置>();
            form->Combo1->SetListIndex(indexOfItem(*form->Combo1, s.specialType));
        },
        [] { return qint64(LoadedForm<frm专项权限设置>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<frm专项权限设置>(); },
        {{QStringLiteral("SELECT 专项审核权限表.类型, 专项审核权限表.部门代号, 专项审核权限表.岗位代号, 专项审核权限表.ID,"
                         " 岗位信息new.岗位名称, 职能部门new.职能部门名称, 员工档案.姓名"
                         " FROM 专项审核权限表 INNER JOIN 职能部门new ON 专项审核权限表.部门代号 = 职能部门new.职能部门编号"
                         " INNER JOIN 岗位信息new ON 专项审核权限表.岗位代号 = 岗位信息new.岗位代号"
                         " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                         " WHERE 专项审核权限表.类型 = ? ORDER BY 专项审核权限表.岗位代号"),
          {s.specialType}}}});

    // frm授权处理项目设置: the department tree of open links; then a department's employees
    // and the offices that can be granted.
    bench.steps.append(BenchStep{QStringLiteral("frm授权处理项目设置: open"),
                                 [] {},
                                 [] { ShowForm<frm授权处理项目设置>(Pointer::Hourglass); },
                                 [] { return qint64(LoadedForm<frm授权处理项目设置>()->TreeView1->Count()); },
                                 [] { unload<frm授权处理项目设置>(); },
                                 {{kDepartmentsOpenLinks + kByLengthThenCode, {}}}});

    // The floor has two statements. The first lists the department's employees who have not left
    // and hold a post. The second lists the offices other than those tied to this department.
    bench.steps.append(BenchStep{
        QStringLiteral("frm授权处理项目设置: click a department"),
        [] { ShowForm<frm授权处理项目设置>(); },
        [departmentKey] {
            frm授权处理项目设置* form = LoadedForm<frm授权处理项目设置>();
            TreeNode* node = form->TreeView1->Node(departmentKey);
            // The node is made current before its click handler runs, so the form sees the same
            // selection a user's click would give.
            form->TreeView1->SetSelectedItem(node);
            form->TreeView1_NodeClick(node);
        },
        [] {
            const frm授权处理项目设置* form = LoadedForm<frm授权处理项目设置>();
            // The count adds the employee rows, without the header, to the offices listed in
            // `List1`.
            return qint64(form->MSFlexGrid1->Rows() - 1) + form->List1->ListCount();
        },
        [] { unload<frm授权处理项目设置>(); },
        {{QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.职能部门代号, 岗位信息new.岗位代号, 岗位信息new.岗位名称,"
                         " 职能部门new.职能部门名称 FROM 员工档案"
                         " INNER JOIN 岗位信息new ON 员工档案.工号 = 岗位信息new.工号"
                         " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " WHERE 岗位信息new.职能部门代号 = ? AND 离职日期 IS NULL AND 员工档案.岗位编号 IS NOT NULL"
                         " ORDER BY len(员工档案.工号), 员工档案.工号"),
          {s.departmentCode}},
         {QStringLiteral("SELECT gyd_id, gyd_dh, gyd_name FROM 设置管理处 WHERE 终止日期 IS NULL AND gyd_dh NOT IN"
                         " (SELECT GYD_DH FROM 职能部门new INNER JOIN 设置管理处 ON 职能部门编号 = 对应部门代号"
                         " WHERE 职能部门编号 = ?) ORDER BY len(gyd_dh), gyd_dh"),
          {s.departmentCode}}}});

    // Frm非本部门制单人设置: the department tree by 序号 and the preparers; then the positions of
    // a department on its first click, and the departments of a preparer.
    bench.steps.append(BenchStep{
        QStringLiteral("Frm非本部门制单人设置: open"),
        [] {},
        [] { LoadForm<Frm非本部门制单人设置>()->Show(); },
        [] {
            // The department tree of this form is ordered by 序号 (`kBySequence`) rather than by
            // code length. The count adds its nodes to the preparers in `Combo1`.
            const Frm非本部门制单人设置* form = LoadedForm<Frm非本部门制单人设置>();
            return qint64(form->TreeView1->Count()) + form->Combo1->ListCount();
        },
        [] { unload<Frm非本部门制单人设置>(); },
        {{kDepartmentsLatest + kBySequence, {}},
         {QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 职能部门new.职能部门名称"
                         " FROM 岗位信息new INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " WHERE 岗位信息new.非本部门制单 = 1 ORDER BY 岗位代号"),
          {}}}});

    // Unlike the `frmRole` step, the floor asks for positions without holder names.
    bench.steps.append(BenchStep{
        QStringLiteral("Frm非本部门制单人设置: first expand of a department"),
        [] { LoadForm<Frm非本部门制单人设置>()->Show(); },
        [departmentKey] {
            Frm非本部门制单人设置* form = LoadedForm<Frm非本部门制单人设置>();
            form->TreeView1_NodeClick(form->TreeView1->Node(departmentKey));
        },
        [departmentKey] { return positionNodes(LoadedForm<Frm非本部门制单人设置>()->TreeView1->Node(departmentKey)); },
        [] { unload<Frm非本部门制单人设置>(); },
        {departmentPositions(s.departmentCode, false)}});

    bench.steps.append(BenchStep{
        QStringLiteral("Frm非本部门制单人设置: choose a preparer"),
        [] { LoadForm<Frm非本部门制单人设置>()->Show(); },
        [s] {
            ComboBox* preparers = LoadedForm<Frm非本部门制单人设置>()->Combo1;
            for (int i = 0; i < preparers->ListCount(); ++i) {
                // Preparers are matched by item data, not by displayed text. With no break the
                // last match wins, and if none matches the index stays where it was.
                if (preparers->ItemData(i) == s.preparerCode)
                    preparers->SetListIndex(i);
            }
        },
        [] { return qint64(LoadedForm<Frm非本部门制单人设置>()->List1->ListCount()); },
        [] { unload<Frm非本部门制单人设置>(); },
        {{QStringLiteral("SELECT * FROM 报销部门设置 INNER JOIN 职能部门new ON 部门编号 = 职能部门编号 WHERE 岗位编号 = ?"),
          {s.preparerCode}}}});
}
