#include "shell/main_menu.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace {

MenuEntry submenu(const char* name, const char* parent = "")
{
    return MenuEntry{QString::fromUtf8(name), QString::fromUtf8(parent), MenuKind::Submenu, false, false, {}};
}

MenuEntry separator(const char* name, const char* parent, bool switchedOff = false)
{
    return MenuEntry{QString::fromUtf8(name), QString::fromUtf8(parent), MenuKind::Separator, false, switchedOff, {}};
}

MenuEntry child(const char* name, const char* parent, const char* dialog, bool hourglass, bool switchedOff = false)
{
    return MenuEntry{QString::fromUtf8(name),  QString::fromUtf8(parent), MenuKind::Child, hourglass, switchedOff,
                     QString::fromUtf8(dialog)};
}

MenuEntry modal(const char* name, const char* parent, const char* dialog)
{
    return MenuEntry{QString::fromUtf8(name),  QString::fromUtf8(parent), MenuKind::Modal, false, false,
                     QString::fromUtf8(dialog)};
}

MenuEntry command(const char* name, const char* parent = "")
{
    return MenuEntry{QString::fromUtf8(name), QString::fromUtf8(parent), MenuKind::Command, false, false, {}};
}

constexpr bool kHourglass = true;
constexpr bool kSwitchedOff = true;

} // namespace

const QList<MenuEntry>& MainMenu()
{
    static const QList<MenuEntry> menu = {
        submenu("基础信息设置"),
        child("票据类型设置", "基础信息设置", "frm票据类型设置", kHourglass),
        child("合同类型设置", "基础信息设置", "frm合同类型设置", kHourglass),
        child("合同事务处理人设置", "基础信息设置", "frm合同事务处理人设置", false),
        child("文件类型及名称设置", "基础信息设置", "FrmXZ文件类型及名称设置", kHourglass),
        child("印章设置", "基础信息设置", "frm印章设置", false),
        separator("H7", "基础信息设置"),
        child("会计科目类别设置", "基础信息设置", "frm会计科目类别设置", false),
        child("会计科目设置", "基础信息设置", "frm会计科目设置", kHourglass),
        child("收费项目设置", "基础信息设置", "frm收费项目设置", kHourglass),
        child("收费方式设置", "基础信息设置", "frm收费方式设置", kHourglass),
        child("收费年月性质对应科目设置", "基础信息设置", "frm收款年月性质对应科目设置", kHourglass),
        child("增票开票项目设置", "基础信息设置", "frm开票项目设置", false),
        separator("H8", "基础信息设置"),
        child("管理项目设置", "基础信息设置", "frm管理处设置", kHourglass),
        child("房屋性质设置", "基础信息设置", "frm房屋性质设置", kHourglass),
        separator("H69", "基础信息设置", kSwitchedOff),
        child("文件紧急程度及处理时限设置", "基础信息设置", "frm文件紧急程度及处理时限设置", kHourglass),
        separator("H201706", "基础信息设置"),
        child("扫码支付接口设置", "基础信息设置", "frm扫码支付接口设置", false),
        child("电子发票接口设置", "基础信息设置", "frm电子发票接口设置", false),
        separator("H22", "基础信息设置"),
        modal("开票服务器及纳税人设置", "基础信息设置", "frm开票服务器及纳税人设置"),
        modal("开票部门对应税控钥匙设置", "基础信息设置", "frm开票部门对应税控钥匙设置"),
        separator("H201905", "基础信息设置"),
        child("供应商设置", "基础信息设置", "frm供应商设置", kHourglass),
        separator("hb201912", "基础信息设置"),
        child("押金项目设置", "基础信息设置", "frm押金项目设置", kHourglass, kSwitchedOff),
        child("合同类型对应标的模板设置", "基础信息设置", "frm合同类型对应标的模板设置", false),
        child("员工授权管理处设置", "基础信息设置", "frm授权处理项目设置", kHourglass, kSwitchedOff),
        submenu("流程设置"),
        modal("报销审批路径设置", "流程设置", "frm报销审批路径设置"),
        modal("签报流程设置", "流程设置", "frm签报流程设置"),
        child("奖金类审批流程设置", "流程设置", "frm奖金类审批流程设置", false),
        submenu("系统权限设置"),
        child("组策略", "系统权限设置", "frmRole", kHourglass),
        modal("专项权限设置", "系统权限设置", "frm专项权限设置"),
        modal("非本部门制单人设置", "系统权限设置", "Frm非本部门制单人设置"),
        command("其它模块"),
        submenu("退出系统"),
        command("退出", "退出系统"),
        command("注销", "退出系统"),
        submenu("关于"),
        child("关于软件", "关于", "frmAbout", false),
        command("联系我们", "关于"),
    };
    return menu;
}

QStringList MenuItemNames()
{
    QStringList names;
    for (const MenuEntry& entry : MainMenu()) {
        if (!entry.isSeparator())
            names.append(entry.name);
    }
    return names;
}

bool IsAlwaysEnabledMenuItem(const QString& name)
{
    static const QStringList exempt = {QStringLiteral("注销"),     QStringLiteral("关于"), QStringLiteral("关于软件"),
                                       QStringLiteral("联系我们"), QStringLiteral("退出"), QStringLiteral("退出系统"),
                                       QStringLiteral("其它模块")};
    return exempt.contains(name);
}

QList<QAction*> BuildMainMenu(QMenuBar* bar)
{
    QList<QAction*> items;
    QHash<QString, QMenu*> submenus;
    for (const MenuEntry& entry : MainMenu()) {
        QMenu* parent = entry.parent.isEmpty() ? nullptr : submenus.value(entry.parent);
        QAction* item = nullptr;
        if (entry.kind == MenuKind::Submenu) {
            QMenu* menu = parent ? parent->addMenu(entry.name) : bar->addMenu(entry.name);
            menu->setObjectName(entry.name);
            submenus.insert(entry.name, menu);
            item = menu->menuAction();
        } else if (entry.isSeparator()) {
            item = parent ? parent->addSeparator() : bar->addSeparator();
        } else {
            item = parent ? parent->addAction(entry.name) : bar->addAction(entry.name);
        }
        item->setObjectName(entry.name);
        if (entry.switchedOff)
            item->setEnabled(false);
        items.append(item);
    }
    return items;
}
