#include "organisation/organisation_schema.h"

using namespace db;

QList<TableDef> OrganisationTables()
{
    return {
        // Dated parent links of departments; the row with the latest 起始日期 is the current
        // one. A department may carry several rows, even two on one date, so nothing is unique.
        TableDef{"上级部门new",
                 {Text("职能部门编号", 20).notNull(), Text("上级部门编号", 20), Date("起始日期"), Date("终止日期")},
                 {},
                 {},
                 {Index{{"职能部门编号"}}}},
        // Positions; 工号 names the one holder.
        TableDef{"岗位信息new",
                 {Text("岗位代号", 20).notNull(), Text("岗位名称", 50), Text("职能部门代号", 20),
                  Text("岗位类别代号", 50), Text("工号", 20), Text("主要职责", 500), Date("起始日期"),
                  Text("备注", 200), Date("终止日期"), Int("非本部门制单").notNull().withDefault(0)},
                 {"岗位代号"},
                 {},
                 {Index{{"职能部门代号"}}, Index{{"非本部门制单"}}}},
        TableDef{"岗位类别",
                 {Text("岗位类别编号", 50).notNull(), Text("岗位类别名称", 50), Text("备注", 50),
                  Bit("部门主管审批L").withDefault(0), Bit("部门主管审批X").withDefault(0),
                  Bit("非阅处对象").withDefault(0), Text("岗位属性", 20), Text("CzyDH", 20), Text("Updatedate", 20)},
                 {"岗位类别编号"}},
        TableDef{"岗位属性", {Text("岗位属性", 20).notNull(), Text("岗位属性名称", 50), Int("流水号")}, {"岗位属性"}},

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
                 {Index{{"GroupID"}}}},
        TableDef{"ApplicationModule",
                 {Identity("UniqueID"), Text("ApplicationModuleID", 100), Text("Name", 100), Text("Memo", 100),
                  Text("SuperiorModuleID", 100)}},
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

        // Management offices (the charging settings maintain them; the office grants read them)
        // and the offices granted to employees beyond their own department's.
        TableDef{"设置管理处",
                 {Identity("GYD_ID"), Text("GYD_DH", 20).notNull(), Text("GYD_Name", 100), Text("对应部门代号", 20),
                  Date("终止日期")},
                 {"GYD_DH"}},
        TableDef{"授权小区",
                 {Identity("ID"), Text("工号", 20).notNull(), Text("管理处代号", 20).notNull(), Text("CzyDH", 20),
                  DateTime("Updatedate")},
                 {},
                 {},
                 {Index{{"工号"}}}},
        // Departments for which a position may prepare reimbursements.
        TableDef{"报销部门设置", {Text("岗位编号", 20).notNull(), Text("部门编号", 20).notNull()}},

        // The employee archive's own tables, changed through the archive data class.
        TableDef{"工作经历new",
                 {Text("工号", 20), Text("工作时间", 50), Text("公司名称", 100), Text("职位描述", 200),
                  Text("离职原因", 200), Text("证明人", 50), Text("Updatedate", 30)}},
        TableDef{"教育经历new",
                 {Text("工号", 20), Text("学习时间", 50), Text("毕业学校", 100), Text("专业", 50), Text("学历", 50),
                  Text("Updatedate", 30)}},
        TableDef{"社会关系new",
                 {Text("工号", 20), Text("姓名", 50), Text("关系", 50), Text("职业", 50), Text("联系电话", 50),
                  Text("工作单位", 100), Text("家庭地址", 200), Text("Updatedate", 30)}},
        TableDef{"编辑列表信息", {Identity("ID"), Text("NewAdd_Text", 200), Text("Index_Text", 200)}},
        TableDef{"员工照片", {Identity("ID"), Text("工号", 20), Blob("照片")}},
    };
}
