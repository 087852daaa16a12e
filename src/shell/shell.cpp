#include "shell/shell.h"

#include "shell/about_dialog.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> ShellTables()
{
    return {
        // Employees; 工号 is the employee number the login asks for.
        TableDef{"员工档案",
                 {Identity("ID"), Text("工号", 20).notNull(), Text("姓名", 50), Text("帐号密码", 50), Date("离职日期"),
                  Text("岗位编号", 20)},
                 {"工号"},
                 {},
                 {Index{{"姓名"}}}},
        // Posts of employees: one row per employee and position held.
        TableDef{"岗位员工new",
                 {Text("员工代号", 20).notNull(), Text("岗位代号", 20).notNull(),
                  Bit("主要岗位").notNull().withDefault(0), Date("入岗日期"), Date("离岗日期")},
                 {},
                 {},
                 {Index{{"员工代号"}}, Index{{"岗位代号"}}}},
        // Departments.
        TableDef{"职能部门new",
                 {Identity("职能部门ID"), Text("职能部门编号", 20).notNull(), Text("职能部门名称", 100),
                  Text("职能部门类别代号", 20), Date("终止日期"), Int("序号"), Int("显示协调位置")},
                 {"职能部门编号"}},
        // Department categories.
        TableDef{"职能部门类别",
                 {Identity("ID"), Text("部门类别代号", 20).notNull(), Text("部门类别名称", 50), Date("终止日期")},
                 {"部门类别代号"}},
        // Positions; 工号 names the one holder.
        TableDef{"岗位信息new",
                 {Text("岗位代号", 20).notNull(), Text("岗位名称", 50), Text("职能部门代号", 20),
                  Text("岗位类别代号", 50), Text("工号", 20), Text("主要职责", 500), Date("起始日期"),
                  Text("备注", 200), Date("终止日期"), Int("非本部门制单").notNull().withDefault(0)},
                 {"岗位代号"},
                 {},
                 {Index{{"职能部门代号"}}, Index{{"岗位类别代号"}}, Index{{"非本部门制单"}}}},
        TableDef{"岗位类别",
                 {Text("岗位类别编号", 50).notNull(), Text("岗位类别名称", 50), Text("备注", 50),
                  Bit("部门主管审批L").withDefault(0), Bit("部门主管审批X").withDefault(0),
                  Bit("非阅处对象").withDefault(0), Text("岗位属性", 20), Text("CzyDH", 20), Text("Updatedate", 20)},
                 {"岗位类别编号"},
                 {},
                 {Index{{"岗位属性"}}}},

        // Privilege groups, their rights on menu items and the positions they are given to.
        TableDef{"Group",
                 {Identity("UniqueID"), Text("GroupID", 10).notNull(), Text("GroupName", 50).notNull(),
                  Text("Memo", 200), Int("FileLevel"), Text("CzyDH", 20), Text("Updatedate", 20)},
                 {"GroupID"},
                 {{"GroupName"}}},
        // Several rows for one right may exist (the writer updates the first it finds).
        TableDef{"GroupPrivilege",
                 {Text("GroupID", 10).notNull(), Text("FormName", 100).notNull(), Text("Memo", 100), Bit("Popedom"),
                  Text("czydh", 20), Text("updatedate", 20)},
                 {},
                 {},
                 {Index{{"GroupID"}}, Index{{"FormName"}}}},
        TableDef{"岗位权限设置",
                 {Identity("ID"), Text("组代号", 10).notNull(), Text("岗位代号", 20).notNull(), Int("授权")},
                 {},
                 {},
                 {Index{{"组代号"}}, Index{{"岗位代号"}}}},
        // Special permissions by type; the same grant may be stored more than once.
        TableDef{"专项审核权限表",
                 {Identity("ID"), Text("类型", 50), Text("部门代号", 20), Text("岗位代号", 20)},
                 {},
                 {},
                 {Index{{"部门代号", "岗位代号"}}, Index{{"类型"}}}},
    };
}

void RegisterShellDialogs() { RegisterDialog<frmAbout>(QStringLiteral("frmAbout")); }
