// The scale benchmark's steps of the suppliers subsystem.

#include "steps/step_kit.h"

#include "suppliers/supplier_register_dialog.h"

#include <QDate>

#include "platform/forms/form.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"

namespace {

using namespace bench;

// What the scale benchmark's steps of the supplier register need: choosing a supplier as a
// click on its list row does, what the register shows, and the bare SQL of it.

// Makes the supplier's list row current and runs the click on it (the register is open).
void ChooseSupplier(const QString& code)
{
    frm供应商设置* form = LoadedForm<frm供应商设置>();
    FlexGrid& grid = *form->MSFlexGrid1;
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, 1) == code) {
            grid.SetRow(row);
            break;
        }
    }
    form->MSFlexGrid1_Click();
}

// Lines of the supplier list, categories, department nodes, services and ticked departments.
qint64 SupplierRegisterShown()
{
    const frm供应商设置* form = LoadedForm<frm供应商设置>();
    qint64 ticked = 0;
    for (int i = 1; i <= form->TreeView1->Count(); ++i)
        ticked += form->TreeView1->NodeAt(i)->Checked() ? 1 : 0;
    return form->MSFlexGrid1->Rows() - 1 + form->Combo1->ListCount() + form->TreeView1->Count()
         + form->MSFlexGrid2->Rows() - 1 + ticked;
}

// The active suppliers and the categories, as the register reads them.
QList<FloorQuery> SupplierListFloor(const QString& today)
{
    return {{QStringLiteral("SELECT s.ID, s.供应商编号, s.供应商名称, s.类别, c.类别名称, s.开始日期, s.结束日期, s.备注 "
                            "FROM 供方信息 s LEFT JOIN 供方类别 c ON c.ID = "
                            "(SELECT MIN(k.ID) FROM 供方类别 k WHERE k.供方类别编号 = s.类别) "
                            "WHERE s.结束日期 IS NULL OR s.结束日期 > ? ORDER BY s.ID"),
             {today}},
            {QStringLiteral("SELECT ID, 供方类别编号, 类别名称, 物资, 服务 FROM 供方类别 ORDER BY ID"), {}}};
}

// One supplier's unit details, services and departments.
QList<FloorQuery> SupplierTabsFloor(const QString& code)
{
    return {{QStringLiteral("SELECT * FROM 供方单位基本信息 WHERE 供应商编号 = ? ORDER BY ID"), {code}},
            {QStringLiteral("SELECT v.ID, v.供应商编号, s.供应商名称, v.服务内容, v.开始日期, v.结束日期, v.备注 "
                            "FROM 供方服务内容信息 v INNER JOIN 供方信息 s ON v.供应商编号 = s.供应商编号 "
                            "WHERE v.供应商编号 = ? ORDER BY v.ID"),
             {code}},
            {QStringLiteral("SELECT 职能部门编号 FROM 供方对应部门 WHERE 供应商编号 = ? ORDER BY ID"), {code}}};
}

} // namespace

void DefineSupplierSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;

    // frm供应商设置: the active suppliers, the categories and the department tree, with the first
    // supplier loaded; then a supplier chosen, which loads its unit details, services and
    // departments (ticked from one query, whatever the tree's size).
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    bench.steps.append(
        BenchStep{QStringLiteral("frm供应商设置: open"), [] {}, [] { ShowForm<frm供应商设置>(Pointer::Hourglass); },
                  [] { return SupplierRegisterShown(); }, [] { unload<frm供应商设置>(); },
                  SupplierListFloor(today)
                      + QList<FloorQuery>{{kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.职能部门编号"), {}}}
                      + SupplierTabsFloor(QStringLiteral("GY001"))}); // the demo's first supplier is listed first
    bench.steps.append(BenchStep{QStringLiteral("frm供应商设置: choose a supplier"), [] { ShowForm<frm供应商设置>(); },
                                 [s] { ChooseSupplier(s.supplierCode); }, [] { return SupplierRegisterShown(); },
                                 [] { unload<frm供应商设置>(); }, SupplierTabsFloor(s.supplierCode)});
}
