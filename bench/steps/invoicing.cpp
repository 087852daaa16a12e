// The scale benchmark's steps of the invoicing subsystem.

#include "steps/step_kit.h"

#include "invoicing/invoicing_items_dialog.h"
#include "invoicing/tax_keys_dialog.h"

#include <QSignalBlocker>

using namespace bench;

void DefineInvoicingSteps(BenchSteps& bench)
{
    // The lambdas below capture `s` by value, so each closure holds its own copy of the sample
    // rather than a reference into `bench`.
    const LargeOrganisationSample& s = bench.sample;

    // frm开票项目设置 and frm开票部门对应税控钥匙设置: the invoicing items' dialog with the whole
    // subject tree, the offices and the active charge items; an office's stored items (and its
    // folder file); the tax-control keys' tree of departments by their open links, and a
    // department's office and key.
    bench.steps.append(BenchStep{
        QStringLiteral("frm开票项目设置: open"),
        [] {},
        [] { ShowForm<frm开票项目设置>(Pointer::Hourglass); },
        [] {
            // The count is the grid's data rows plus the tree's nodes plus the combo's items.
            // `Rows() - 1` leaves out the header row, so a grid of 11 rows adds 10.
            const frm开票项目设置* form = LoadedForm<frm开票项目设置>();
            return qint64(form->MSFlexGrid1->Rows() - 1) + form->TreeView1->Count() + form->Combo1->ListCount();
        },
        [] { unload<frm开票项目设置>(); },
        {{QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号, ID"), {}},
         {QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 ORDER BY GYD_ID"), {}},
         {QStringLiteral("SELECT SetupSFXM.DH, SetupSFXM.XM, SetupSFXM.显示名称, 财务科目.科目代号, 财务科目.科目名称"
                         " FROM SetupSFXM LEFT JOIN 财务科目 ON SetupSFXM.应税科目 = 财务科目.科目代号"
                         " WHERE SetupSFXM.终止日期 IS NULL ORDER BY SetupSFXM.ID"),
          {}}}});

    // The office is chosen in the preparing lambda and its click is run in the action. The list of
    // statements after the cleanup lambda holds the office's stored items, bound to the sample
    // office.
    bench.steps.append(BenchStep{
        QStringLiteral("frm开票项目设置: choose an office"),
        [s] {
            frm开票项目设置* form = ShowForm<frm开票项目设置>();
            // There is no break, so if several items carry the sample office's code the last one
            // stays selected. If none does, the index is left as the form set it.
            for (int i = 0; i < form->Combo1->ListCount(); ++i) {
                if (CodeOfItem(form->Combo1->List(i)) == s.invoicingOffice) {
                    // The blocker silences the combo's signals only while the index is set.
                    // Whatever reacts to the change then runs only through the explicit
                    // `Combo1_Click` of the action.
                    QSignalBlocker quiet(form->Combo1);
                    form->Combo1->SetListIndex(i);
                }
            }
        },
        [] { LoadedForm<frm开票项目设置>()->Combo1_Click(); },
        [] {
            const FlexGrid* grid = LoadedForm<frm开票项目设置>()->MSFlexGrid1;
            // Only rows with an id count as stored, and row 0, the header, is skipped. For
            // example, a grid of a header, three rows with ids and one blank row gives 3.
            qint64 stored = 0;
            for (int row = 1; row < grid->Rows(); ++row)
                stored += grid->TextMatrix(row, frm开票项目设置::colId).isEmpty() ? 0 : 1;
            return stored;
        },
        [] { unload<frm开票项目设置>(); },
        {{QStringLiteral("SELECT 税控盘收费项目设置.ID, 税控盘收费项目设置.DH, 税控盘收费项目设置.SKDH, 税控盘收费项目设置.SKXM,"
                         " 税控盘收费项目设置.税率, 税控盘收费项目设置.应税科目, 财务科目.科目代号, 财务科目.科目名称"
                         " FROM 税控盘收费项目设置 LEFT JOIN 财务科目 ON 税控盘收费项目设置.应税科目 = 财务科目.科目代号"
                         " WHERE 税控盘收费项目设置.管理处 = ? ORDER BY 税控盘收费项目设置.ID"),
          {s.invoicingOffice}}}});

    // The second statement binds the sample department, the sample position and the literal type
    // 项目管理, in that order.
    bench.steps.append(BenchStep{
        QStringLiteral("frm开票部门对应税控钥匙设置: open"),
        [] {},
        [] { ShowForm<frm开票部门对应税控钥匙设置>(Pointer::Hourglass); },
        [] { return qint64(LoadedForm<frm开票部门对应税控钥匙设置>()->TreeView1->Count()); },
        [] { unload<frm开票部门对应税控钥匙设置>(); },
        {{kDepartmentsOpenLinks + kByLengthThenCode, {}},
         {QStringLiteral("SELECT COUNT(*) FROM 专项审核权限表 WHERE 部门代号 = ? AND 岗位代号 = ? AND 类型 = ?"),
          {s.departmentCode, s.positionCode, QStringLiteral("项目管理")}}}});

    bench.steps.append(BenchStep{
        QStringLiteral("frm开票部门对应税控钥匙设置: click a department"),
        [s] {
            frm开票部门对应税控钥匙设置* form = ShowForm<frm开票部门对应税控钥匙设置>();
            // Tree nodes of departments are keyed by "$" followed by the department code, so
            // department 0301 is looked up as "$0301".
            form->TreeView1->SetSelectedItem(form->TreeView1->Node(QStringLiteral("$") + s.invoicingDepartment));
        },
        [] {
            frm开票部门对应税控钥匙设置* form = LoadedForm<frm开票部门对应税控钥匙设置>();
            // The handler gets whatever node is selected, which is the node the preparing lambda
            // made current.
            form->TreeView1_NodeClick(form->TreeView1->SelectedItem());
        },
        [] {
            const frm开票部门对应税控钥匙设置* form = LoadedForm<frm开票部门对应税控钥匙设置>();
            // The result is 0, 1 or 2: one for a non-empty `Text3` and one for a non-empty
            // `Text1[2]`. An empty department shows as 0.
            return qint64(!form->Text3->text().isEmpty()) + qint64(!form->Text1[2]->text().isEmpty());
        },
        [] { unload<frm开票部门对应税控钥匙设置>(); },
        {{QStringLiteral("SELECT GYD_ID, GYD_DH, GYD_Name FROM 设置管理处 WHERE 对应部门代号 = ? ORDER BY GYD_ID"),
          {s.invoicingDepartment}},
         {QStringLiteral("SELECT ID, 税控钥匙标识, 税控钥匙密码, 开票机器硬盘ID, 开票机器地点, 营业地址及电话, 开户银行及账号,"
                         " 税控钥匙SN FROM 开票部门对应税控钥匙设置 WHERE 部门代号 = ? AND 删除日期 IS NULL ORDER BY ID"),
          {s.invoicingDepartment}}}});
}
