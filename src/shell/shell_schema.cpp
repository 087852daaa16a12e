#include "shell/shell_schema.h"

using namespace db;

QList<TableDef> ShellTables()
{
    return {
        // Employees; 工号 is the employee number the login asks for.
        TableDef{"员工档案",
                 {Identity("ID"), Text("工号", 20).notNull(), Text("姓名", 50), Text("帐号密码", 50),
                  Date("离职日期"), Text("岗位编号", 20)},
                 {"工号"}},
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
    };
}
