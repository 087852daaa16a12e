#include "shell/permission_gate.h"

#include "platform/ui/seams.h"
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
        ui::MsgBox(QStringLiteral("错误号：%1\n错误描述：%2").arg(rights.error().number).arg(rights.error().description),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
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
