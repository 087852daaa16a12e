#pragma once
// The permission gate (权限设置): a menu item is usable only when the privilege groups given to
// the session's position grant it for this program.

#include <QList>
#include <QString>

class QAction;

// Applies the gate to the menu items (QActions named by their control names; a submenu by its
// menu action):
//   1. every item but the always-enabled ones (main_menu.h) and the separators is disabled,
//      the top-level menus included, so that a submenu's items are reachable only when the
//      menu itself is granted;
//   2. the rights of LoginSession.gPositionCode for `module` are read (refusals first);
//   3. each right sets the enabled state of the first item of its name; names that match no
//      item are ignored, so a grant wins over a refusal of the same item.
// When the rights cannot be read, "错误号：" and the number, a line break, "错误描述：" and the
// text are shown (information icon, title "提示") and the items stay disabled.
void ApplyPermissionGate(const QList<QAction*>& menuItems, const QString& module);
