/*
 * Describes the contract tables as TableDef entries, each with its columns and indexes, and
 * registers the contract dialogs and the subject browser's hand-back with the shell's registries.
 * The tables refer to one another through text code columns, such as 合同类型编号 or 合同类型 for a type and
 * 路径编号 for a path. The handler tables are the exception and link through 处理人ID. The indexes sit on
 * exactly those reference columns, the ones the dialogs filter by.
 */
#include "contracts/contracts.h"

#include "accounting/subject_browser.h"
#include "contracts/contract_types_dialog.h"
#include "contracts/handlers_dialog.h"
#include "contracts/subject_templates_dialog.h"
#include "platform/widgets/events.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> ContractTables()
{
    return {
        // 公用: 1 common, 0 not; NULL reads as common.
        TableDef{"合同类型",
                 {Identity("ID"), Text("合同类型编号", 50), Text("合同类型", 100), Text("合同类别", 20),
                  Text("对应科目", 50), Text("字", 10), Int("公用")},
                 {},
                 {{"合同类型编号"}}},
        // The suite's contract records: this program only asks whether a type is in use.
        TableDef{"合同信息",
                 {Identity("ID"), Text("合同编号", 50), Text("合同名称", 200), Text("合同类型", 50)},
                 {},
                 {},
                 {Index{{"合同类型"}}}},
        TableDef{"合同使用部门设置",
                 {Identity("ID"), Text("合同类型编号", 50), Text("部门", 20)},
                 {},
                 {},
                 {Index{{"合同类型编号"}}}},
        // The countersign paths; the seal assignment of the documents writes 印章名称.
        TableDef{"合同会签路径设置",
                 {Identity("ID"), Text("路径编号", 50), Text("路径名称", 100), Text("合同类型编号", 50),
                  Text("路径说明", 500), Bit("单级流转").withDefault(0), Date("开始日期"), Date("终止日期"),
                  Date("修改日期"), Text("修改人", 20), Bit("主管").withDefault(0), Text("印章名称", 100),
                  Text("对应行政文件编号", 50), Text("对应行政文件名称", 200), Int("LSH").withDefault(0)},
                 {},
                 {{"路径编号"}},
                 {Index{{"合同类型编号"}}}},
        // The steps of a path: 环节序号 1 … n in a step-by-step path, 0 in a single-level one.
        TableDef{"合同类型流转路径设置",
                 {Identity("ID"), Text("合同类型编号", 50), Text("路径编号", 50), Text("部门编号", 20),
                  Text("岗位编号", 20), Int("决策权").withDefault(0), Int("环节序号")},
                 {},
                 {},
                 {Index{{"路径编号"}}}},
        TableDef{"合同会签路径覆盖范围",
                 {Identity("ID"), Text("合同会签路径编号", 50), Text("部门编号", 20), Date("开始日期"), Date("终止日期")},
                 {},
                 {},
                 {Index{{"合同会签路径编号"}}}},
        TableDef{"合同事务处理人",
                 {Identity("ID"), Text("部门", 20), Text("岗位", 20), Bit("起草").withDefault(0),
                  Bit("查看").withDefault(0), Date("开始日期"), Date("终止日期")}},
        TableDef{"合同事务处理人覆盖部门",
                 {Identity("ID"), Int("处理人ID"), Text("部门", 20), Date("开始日期"), Date("终止日期")},
                 {},
                 {},
                 {Index{{"处理人ID"}}}},
        TableDef{"合同事务处理人合同类型授权",
                 {Identity("ID"), Int("处理人ID"), Text("合同类型", 50), Date("开始日期"), Date("终止日期")},
                 {},
                 {},
                 {Index{{"处理人ID"}}}},
        TableDef{"合同类型对应标的模板",
                 {Identity("ID"), Text("合同类型编号", 50), Text("标的名称", 200), Text("计量单位", 20),
                  Decimal("标的数量", 18, 4), Decimal("标的单价", 18, 4), Decimal("标的金额", 18, 2),
                  Text("标的备注", 500), DateTime("Updatedate"), Text("CzyDH", 50)},
                 {},
                 {},
                 {Index{{"合同类型编号"}}}},
    };
}

void RegisterContractDialogs()
{
    // Each dialog is registered under its form name, the name it is opened by.
    RegisterDialog<frm合同类型设置>(QStringLiteral("frm合同类型设置"));
    RegisterDialog<frm合同事务处理人设置>(QStringLiteral("frm合同事务处理人设置"));
    RegisterDialog<frm合同类型对应标的模板设置>(QStringLiteral("frm合同类型对应标的模板设置"));
    // The browser's choice for 合同类型设置 writes "code name" into Text3 of the loaded types form. When
    // that form is not loaded, the choice is dropped.
    RegisterSubjectTarget(QStringLiteral("合同类型设置"), [](const QString& code, const QString& name) {
        if (auto* opener = LoadedForm<frm合同类型设置>())
            opener->Text3->SetText(code + u' ' + name);
    });
}
