// The demo database's rows of the shell subsystem.
// The rights tree of the program's menu, the two privilege groups and the positions they are
// given, a special permission and an employee's office grant: what the permission gate reads.

#include "app/demo/demo_rows.h"
#include "shell/main_menu.h"

namespace {

using namespace demo;

void writePermissions(DemoWriter& w)
{
    // The rights tree: the program as a module, its menus and items beneath.
    w.row("ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"},
          {kModule, kModule, kModule, db::Null()});
    // Separators are left out: rights never name them.
    for (const MenuEntry& entry : MainMenu()) {
        if (entry.isSeparator())
            continue;
        const QString under = entry.parent.isEmpty() ? kModule : entry.parent;
        w.row("ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"},
              {entry.name, entry.name, kModule, under});
    }

    const QStringList groupColumns{"GroupID", "GroupName", "Memo", "FileLevel", "CzyDH", "Updatedate"};
    w.row("Group", groupColumns, {"01", "系统管理", "全部菜单", 1, kOperator, kStamp});
    w.row("Group", groupColumns, {"02", "财务设置", "会计科目与票据", 2, kOperator, kStamp});

    const QStringList rightColumns{"GroupID", "FormName", "Memo", "Popedom", "czydh", "updatedate"};
    for (const QString& name : MenuItemNames())
        w.row("GroupPrivilege", rightColumns, {"01", name, kModule, true, kOperator, kStamp});
    for (const char* name : {"基础信息设置", "票据类型设置", "会计科目类别设置", "会计科目设置"})
        w.row("GroupPrivilege", rightColumns, {"02", name, kModule, true, kOperator, kStamp});

    const QStringList holderColumns{"组代号", "岗位代号", "授权"};
    w.row("岗位权限设置", holderColumns, {"01", "10002", 1});
    w.row("岗位权限设置", holderColumns, {"02", "20001", 1});

    w.row("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"项目管理", "30", "30001"});

    // The offices themselves are written with the charging settings.
    w.row("授权小区", {"工号", "管理处代号", "CzyDH", "Updatedate"},
          {"1005", "03", kOperator, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
}

} // namespace

void WriteShellDemoRows(DemoWriter& w) { writePermissions(w); }
