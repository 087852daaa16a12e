#include "shell/permission_gate.h"

#include "shell/error_box.h"
#include "shell/main_menu.h"
#include "shell/session.h"
#include "shell/shell_data.h"

#include <QAction>

void ApplyPermissionGate(const QList<QAction*>& menuItems, const QString& module)
{
    for (QAction* item : menuItems) {
        if (!item->isSeparator() && !IsAlwaysEnabledMenuItem(item->objectName()))
            item->setEnabled(false);
    }

    const db::Result<QList<MenuRight>> rights = ReadMenuRights(LoginSession.gPositionCode, module);
    if (!rights) {
        ReportDbError(rights.error(), QStringLiteral("提示"));
        return;
    }
    for (const MenuRight& right : *rights) {
        for (QAction* item : menuItems) {
            if (item->objectName() == right.formName) {
                item->setEnabled(right.enabled);
                break;
            }
        }
    }
}
