// The scale benchmark's steps of the charging subsystem.

#include "steps/step_kit.h"

#include "charging/charge_items_dialog.h"
#include "charging/collection_methods_dialog.h"
#include "charging/offices_dialog.h"

using namespace bench;

// Appends six steps for the offices, collection methods, charge items and deposit items dialogs; a
// step that acts on an open form opens it in its preparing lambda first.
void DefineChargingSteps(BenchSteps& bench)
{

    // frm管理处设置, frm收费方式设置: the office list with each department's name and the
    // department picker; one office with its lock; the collection methods under the subject tree.
    const QString officeList = QStringLiteral(
        "SELECT o.GYD_ID, o.GYD_DH, o.GYD_Name, o.办公地址, d.职能部门名称, o.GYD_fzrName, o.GYD_tel, o.GYD_wxtel,"
        " o.传真, o.联系电话1, o.联系电话2 FROM 设置管理处 o LEFT JOIN 职能部门new d ON d.职能部门编号 = o.对应部门代号"
        " WHERE o.终止日期 IS NULL ORDER BY o.GYD_DH");
    // The preparing lambda is empty, so opening with the hourglass pointer is the action.
    bench.steps.append(
        BenchStep{QStringLiteral("frm管理处设置: open"),
                  [] {},
                  [] { ShowForm<frm管理处设置>(Pointer::Hourglass); },
                  [] {
                      const frm管理处设置* form = LoadedForm<frm管理处设置>();
                      // The header row is left out of the grid's count, then the tree's nodes are
                      // added: 30 rows and 12 nodes give 41.
                      return qint64(form->Grid6->Rows() - 1) + form->TreeView1->Count();
                  },
                  [] { unload<frm管理处设置>(); },
                  {{officeList, {}}, {kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.职能部门编号"), {}}}});

    bench.steps.append(BenchStep{
        QStringLiteral("frm管理处设置: click an office"),
        [] {
            // ShowForm returns the form it showed, so the preparation both opens the dialog and
            // picks the row that the click then reads.
            FlexGrid* grid = ShowForm<frm管理处设置>()->Grid6;
            // Integer division picks the middle row: 101 rows select row 50, and a grid holding
            // only its header row selects row 0.
            grid->SetRow(grid->Rows() / 2);
        },
        [] { LoadedForm<frm管理处设置>()->Grid6_Click(); },
        [] { return qint64(LoadedForm<frm管理处设置>()->ShownOffice() != 0 ? 1 : 0); },
        [] { unload<frm管理处设置>(); },
        {{QStringLiteral("SELECT * FROM 设置管理处 o LEFT JOIN 职能部门new d ON d.职能部门编号 = o.对应部门代号"
                         " WHERE o.GYD_DH = ?"),
          {QStringLiteral("100250")}},
         {QStringLiteral("SELECT ID, 锁定 FROM 房产信息编辑设定 WHERE 管理处 = ?"), {QStringLiteral("100250")}}}});

    // Same shape as the offices' opening: an empty preparation, the hourglass, then grid data rows
    // plus tree nodes as the count.
    bench.steps.append(BenchStep{
        QStringLiteral("frm收费方式设置: open"),
        [] {},
        [] { ShowForm<frm收费方式设置>(Pointer::Hourglass); },
        [] {
            const frm收费方式设置* form = LoadedForm<frm收费方式设置>();
            return qint64(form->MSFlexGrid2->Rows() - 1) + form->TreeView1->Count();
        },
        [] { unload<frm收费方式设置>(); },
        {{QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号"), {}},
         {QStringLiteral("SELECT ID, 收款方式, 手续费, 费率, 对应科目, 备注 FROM 收款方式列表 ORDER BY ID"), {}}}});

    // frm收费项目设置, frm押金项目设置, frm收款年月性质对应科目设置: the items with the subject
    // tree (the deposit items with their code proposal), a re-sort by name, and a category's
    // items with their year-month subjects.
    const QString chargeItemColumns = QStringLiteral(
        "SELECT DH, XM, 显示名称, 收费类别, 对应科目, 票据类型, 税率, 应税科目, bz FROM SetupSFXM");
    // Shared by the charge and deposit item forms, so both LoadedForm results must convert to
    // const ChargeItemsForm*; it counts Grid1's data rows plus the tree's nodes.
    const auto itemsShown = [](const ChargeItemsForm* form) {
        return qint64(form->Grid1->Rows() - 1) + form->TreeView1->Count();
    };
    // The list is ordered by code length before code, so code 9 sorts ahead of 10, where plain
    // text order would put 10 first.
    bench.steps.append(
        BenchStep{QStringLiteral("frm收费项目设置: open"),
                  [] {},
                  [] { ShowForm<frm收费项目设置>(Pointer::Hourglass); },
                  [itemsShown] { return itemsShown(LoadedForm<frm收费项目设置>()); },
                  [] { unload<frm收费项目设置>(); },
                  {{chargeItemColumns + QStringLiteral(" ORDER BY len(DH), DH, ID"), {}}, {kAllSubjects, {}}}});
    // Option3_Click(1) is the action; the only query is the same list ordered by name length, then
    // name, then ID, and the count reads Grid1 alone.
    bench.steps.append(BenchStep{QStringLiteral("frm收费项目设置: re-sort by name"),
                                 [] { ShowForm<frm收费项目设置>(); },
                                 [] { LoadedForm<frm收费项目设置>()->Option3_Click(1); },
                                 [] { return qint64(LoadedForm<frm收费项目设置>()->Grid1->Rows() - 1); },
                                 [] { unload<frm收费项目设置>(); },
                                 {{chargeItemColumns + QStringLiteral(" ORDER BY len(XM), XM, ID"), {}}}});
    // Only items with 押金 = 1 are listed, while the second query reads the code of every item in
    // SetupSFXM, deposit or not.
    bench.steps.append(BenchStep{QStringLiteral("frm押金项目设置: open"),
                                 [] {},
                                 [] { ShowForm<frm押金项目设置>(Pointer::Hourglass); },
                                 [itemsShown] { return itemsShown(LoadedForm<frm押金项目设置>()); },
                                 [] { unload<frm押金项目设置>(); },
                                 {{chargeItemColumns + QStringLiteral(" WHERE 押金 = 1 ORDER BY len(DH), DH, ID"), {}},
                                  {QStringLiteral("SELECT DH FROM SetupSFXM"), {}},
                                  {kAllSubjects, {}}}});
}
