// The large organisation's rows of the shell subsystem.
// Privilege groups with a right on every menu item of this program (a few refused), their
// positions, the suite's other programs in the rights tree, and special permissions.

#include "app/large/large_rows.h"
#include "shell/main_menu.h"

namespace {

using namespace large;

db::Status writeLargeRights(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    // Rights of every group on every menu item of this program, a few of them refusals.
    const QStringList items = MenuItemNames();
    BulkInsert groups(c, "Group", {"GroupID", "GroupName", "Memo", "FileLevel", "CzyDH", "Updatedate"});
    BulkInsert rights(c, "GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom", "czydh", "updatedate"});
    for (qint64 g = 0; g < plan.groups; ++g) {
        const QString code = groupCode(g);
        groups.add({code, QStringLiteral("%1权限组%2").arg(kKinds.at(g % kKinds.size())).arg(g + 1),
                    QStringLiteral("%1的菜单权限").arg(kKinds.at(g % kKinds.size())), g % 5 + 1, kOperator, kStamp});
        for (qsizetype i = 0; i < items.size(); ++i)
            rights.add({code, items.at(i), kModule, !kRefusedRight(g + i), kOperator, kStamp});
    }
    // Position 4j+1 holds two groups: link k and link k + positions/4.
    BulkInsert groupPositions(c, "岗位权限设置", {"组代号", "岗位代号", "授权"});
    for (qint64 k = 0; k < plan.groupPositions; ++k)
        groupPositions.add({groupCode(k % plan.groups), positionCode((k * 4 + 1) % plan.positions), kUngranted(k) ? 0 : 1});

    // The suite's other programs in the rights tree: each a module with its menus and items.
    BulkInsert modules(c, "ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"});
    for (qint64 m = 0; m < plan.otherModules; ++m) {
        const QString module = QStringLiteral("wy%1").arg(m + 1, 3, 10, QLatin1Char('0'));
        modules.add({module, module, module, db::Null()});
        for (int menu = 0; menu < kMenusPerModule; ++menu) {
            const QString menuName = kModuleMenus.at(menu);
            modules.add({menuName, menuName, module, module});
            for (int item = 0; item < kItemsPerMenu; ++item) {
                const QString itemName = QStringLiteral("%1%2").arg(menuName).arg(item + 1, 2, 10, QLatin1Char('0'));
                modules.add({itemName, itemName, module, menuName});
            }
        }
    }

    // Special permissions: half of them project management, the rest spread over other types.
    BulkInsert grants(c, "专项审核权限表", {"类型", "部门代号", "岗位代号"});
    const qint64 otherTypes = std::max<qint64>(1, plan.specialTypes - 1);
    for (qint64 k = 0; k < plan.specialGrants; ++k) {
        const qint64 p = (k * 37 + 2) % plan.positions;
        const QString type = k % 2 == 0 ? kProjectManagement : QStringLiteral("专项权限%1").arg((k / 2) % otherTypes + 1);
        grants.add({type, departmentCode(plan, plan.departmentOfPosition(p)), positionCode(p)});
    }

    for (BulkInsert* table : {&groups, &rights, &groupPositions, &modules, &grants}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.groups = groups.total();
    counts.rights = rights.total();
    counts.groupPositions = groupPositions.total();
    counts.modules = modules.total();
    counts.specialGrants = grants.total();
    return {};
}

} // namespace

db::Status WriteShellLargeRows(large::LargeRows& rows) { return writeLargeRights(rows.c, rows.plan, rows.counts); }
