#include "organisation/organisation.h"

#include "organisation/office_grants_dialog.h"
#include "organisation/preparers_dialog.h"
#include "organisation/role_dialog.h"
#include "organisation/special_permissions_dialog.h"
#include "shell/dialog_openers.h"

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
        TableDef{"岗位属性", {Text("岗位属性", 20).notNull(), Text("岗位属性名称", 50), Int("流水号")}, {"岗位属性"}},

        // The modules and menu items that rights can name.
        TableDef{"ApplicationModule",
                 {Identity("UniqueID"), Text("ApplicationModuleID", 100), Text("Name", 100), Text("Memo", 100),
                  Text("SuperiorModuleID", 100)}},

        // The offices granted to employees beyond their own department's. The offices themselves
        // (设置管理处) are the charging subsystem's; the office grants only read them.
        TableDef{"授权小区",
                 {Identity("ID"), Text("工号", 20).notNull(), Text("管理处代号", 20).notNull(), Text("CzyDH", 20),
                  DateTime("Updatedate")},
                 {},
                 {},
                 {Index{{"工号"}}}},
        // Departments for which a position may prepare reimbursements.
        TableDef{"报销部门设置",
                 {Text("岗位编号", 20).notNull(), Text("部门编号", 20).notNull()},
                 {},
                 {},
                 {Index{{"岗位编号", "部门编号"}}}},

        // The employee archive's own tables, changed through the archive data class.
        TableDef{"工作经历new",
                 {Text("工号", 20), Text("工作时间", 50), Text("公司名称", 100), Text("职位描述", 200),
                  Text("离职原因", 200), Text("证明人", 50), Text("Updatedate", 30)},
                 {},
                 {},
                 {Index{{"工号"}}}},
        TableDef{"教育经历new",
                 {Text("工号", 20), Text("学习时间", 50), Text("毕业学校", 100), Text("专业", 50), Text("学历", 50),
                  Text("Updatedate", 30)},
                 {},
                 {},
                 {Index{{"工号"}}}},
        TableDef{"社会关系new",
                 {Text("工号", 20), Text("姓名", 50), Text("关系", 50), Text("职业", 50), Text("联系电话", 50),
                  Text("工作单位", 100), Text("家庭地址", 200), Text("Updatedate", 30)},
                 {},
                 {},
                 {Index{{"工号"}}}},
        TableDef{"编辑列表信息", {Identity("ID"), Text("NewAdd_Text", 200), Text("Index_Text", 200)}},
        TableDef{"员工照片", {Identity("ID"), Text("工号", 20), Blob("照片")}, {}, {}, {Index{{"工号"}}}},
    };
}

void RegisterOrganisationDialogs()
{
    RegisterDialog<frmRole>(QStringLiteral("frmRole"));
    RegisterDialog<frm专项权限设置>(QStringLiteral("frm专项权限设置"));
    RegisterDialog<frm授权处理项目设置>(QStringLiteral("frm授权处理项目设置"));
    RegisterDialog<Frm非本部门制单人设置>(QStringLiteral("Frm非本部门制单人设置"));
}
