// The permission gate over the main window's menu: which items the rights of the session's
// position leave usable, and what a failed read shows.

#include "scripted_ui.h"
#include "test_database.h"

#include "shell/main_menu.h"
#include "shell/permission_gate.h"
#include "shell/session.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

namespace {

const QString kModule = QStringLiteral("shuheng");

// Every item's enabled state, by control name; separators left out.
QMap<QString, bool> enabledStates(const QList<QAction*>& items)
{
    QMap<QString, bool> states;
    for (QAction* item : items) {
        if (!item->isSeparator())
            states.insert(item->objectName(), item->isEnabled());
    }
    return states;
}

} // namespace

class TestPermissionGate : public QObject {
    Q_OBJECT

private slots:
    void init() { LoginSession.clear(); }

    void menuFollowsTheTable()
    {
        QMenuBar bar;
        const QList<QAction*> items = BuildMainMenu(&bar);
        QCOMPARE(items.size(), MainMenu().size());
        QStringList topLevel;
        for (QAction* a : bar.actions())
            topLevel << a->objectName();
        QCOMPARE(topLevel, (QStringList{"基础信息设置", "流程设置", "系统权限设置", "其它模块", "退出系统", "关于"}));
        QMenu* basics = bar.findChild<QMenu*>("基础信息设置");
        QVERIFY(basics);
        QCOMPARE(basics->actions().size(), 29);
        QVERIFY(basics->actions().at(5)->isSeparator());
        QCOMPARE(basics->actions().at(5)->objectName(), QStringLiteral("H7"));
        // Entries switched off in the menu definition are there, visible and disabled.
        for (const char* name : {"H69", "押金项目设置", "员工授权管理处设置"}) {
            QAction* item = bar.findChild<QAction*>(name);
            QVERIFY2(item, name);
            QVERIFY(item->isVisible());
            QVERIFY(!item->isEnabled());
        }
        QVERIFY(bar.findChild<QAction*>("票据类型设置")->isEnabled());
    }

    // Every entry of the menu as the window's menu table gives it: control name (the caption),
    // the submenu it stands in, what choosing it does, and the dialog it opens.
    void menuEntriesAsListed()
    {
        const auto kindName = [](MenuKind kind) {
            switch (kind) {
            case MenuKind::Submenu: return QStringLiteral("submenu");
            case MenuKind::Separator: return QStringLiteral("-");
            case MenuKind::Child: return QStringLiteral("child");
            case MenuKind::Modal: return QStringLiteral("modal");
            case MenuKind::Command: return QStringLiteral("command");
            }
            return QString();
        };
        QStringList entries;
        for (const MenuEntry& e : MainMenu()) {
            QString line = e.name + u'|' + e.parent + u'|' + kindName(e.kind);
            if (e.hourglass)
                line += QStringLiteral(",hourglass");
            if (e.switchedOff)
                line += QStringLiteral(",off");
            if (!e.dialog.isEmpty())
                line += u'|' + e.dialog;
            entries << line;
        }
        QCOMPARE(entries, (QStringList{
                              "基础信息设置||submenu",
                              "票据类型设置|基础信息设置|child,hourglass|frm票据类型设置",
                              "合同类型设置|基础信息设置|child,hourglass|frm合同类型设置",
                              "合同事务处理人设置|基础信息设置|child|frm合同事务处理人设置",
                              "文件类型及名称设置|基础信息设置|child,hourglass|FrmXZ文件类型及名称设置",
                              "印章设置|基础信息设置|child|frm印章设置",
                              "H7|基础信息设置|-",
                              "会计科目类别设置|基础信息设置|child|frm会计科目类别设置",
                              "会计科目设置|基础信息设置|child,hourglass|frm会计科目设置",
                              "收费项目设置|基础信息设置|child,hourglass|frm收费项目设置",
                              "收费方式设置|基础信息设置|child,hourglass|frm收费方式设置",
                              "收费年月性质对应科目设置|基础信息设置|child,hourglass|frm收款年月性质对应科目设置",
                              "增票开票项目设置|基础信息设置|child|frm开票项目设置",
                              "H8|基础信息设置|-",
                              "管理项目设置|基础信息设置|child,hourglass|frm管理处设置",
                              "房屋性质设置|基础信息设置|child,hourglass|frm房屋性质设置",
                              "H69|基础信息设置|-,off",
                              "文件紧急程度及处理时限设置|基础信息设置|child,hourglass|frm文件紧急程度及处理时限设置",
                              "H201706|基础信息设置|-",
                              "扫码支付接口设置|基础信息设置|child|frm扫码支付接口设置",
                              "电子发票接口设置|基础信息设置|child|frm电子发票接口设置",
                              "H22|基础信息设置|-",
                              "开票服务器及纳税人设置|基础信息设置|modal|frm开票服务器及纳税人设置",
                              "开票部门对应税控钥匙设置|基础信息设置|modal|frm开票部门对应税控钥匙设置",
                              "H201905|基础信息设置|-",
                              "供应商设置|基础信息设置|child,hourglass|frm供应商设置",
                              "hb201912|基础信息设置|-",
                              "押金项目设置|基础信息设置|child,hourglass,off|frm押金项目设置",
                              "合同类型对应标的模板设置|基础信息设置|child|frm合同类型对应标的模板设置",
                              "员工授权管理处设置|基础信息设置|child,hourglass,off|frm授权处理项目设置",
                              "流程设置||submenu",
                              "报销审批路径设置|流程设置|modal|frm报销审批路径设置",
                              "签报流程设置|流程设置|modal|frm签报流程设置",
                              "奖金类审批流程设置|流程设置|child|frm奖金类审批流程设置",
                              "系统权限设置||submenu",
                              "组策略|系统权限设置|child,hourglass|frmRole",
                              "专项权限设置|系统权限设置|modal|frm专项权限设置",
                              "非本部门制单人设置|系统权限设置|modal|Frm非本部门制单人设置",
                              "其它模块||command",
                              "退出系统||submenu",
                              "退出|退出系统|command",
                              "注销|退出系统|command",
                              "关于||submenu",
                              "关于软件|关于|child|frmAbout",
                              "联系我们|关于|command",
                          }));

        // What the user reads: each entry's caption is its control name, a separator a line.
        QMenuBar bar;
        const QList<QAction*> items = BuildMainMenu(&bar);
        for (int i = 0; i < items.size(); ++i) {
            const MenuEntry& e = MainMenu().at(i);
            QCOMPARE(items.at(i)->objectName(), e.name);
            if (e.isSeparator())
                QVERIFY(items.at(i)->isSeparator());
            else
                QCOMPARE(items.at(i)->text(), e.name);
        }
    }

    void gatesTheMenuByTheRights_data()
    {
        QTest::addColumn<QStringList>("rights");  // group|FormName|Memo|Popedom
        QTest::addColumn<QStringList>("holders"); // group|position|授权
        QTest::addColumn<QStringList>("enabled"); // gated items left enabled

        QTest::newRow("no rights") << QStringList() << QStringList() << QStringList();
        QTest::newRow("item without its top-level menu")
            << QStringList{"01|票据类型设置|shuheng|1"} << QStringList{"01|P1|1"} << QStringList{"票据类型设置"};
        QTest::newRow("menu and items") << QStringList{"01|流程设置|shuheng|1", "01|签报流程设置|shuheng|1",
                                                       "01|押金项目设置|shuheng|1"}
                                        << QStringList{"01|P1|1"}
                                        << QStringList{"流程设置", "签报流程设置", "押金项目设置"};
        // The refusal is stored after the grant, so only the refusals-first order lets the grant win.
        QTest::newRow("grant wins over refusal")
            << QStringList{"01|收费项目设置|shuheng|1", "02|收费项目设置|shuheng|0", "02|收费方式设置|shuheng|0"}
            << QStringList{"01|P1|1", "02|P1|1"} << QStringList{"收费项目设置"};
        QTest::newRow("right of another program") << QStringList{"01|票据类型设置|other|1", "01|印章设置|shuheng|1"}
                                                  << QStringList{"01|P1|1"} << QStringList{"印章设置"};
        QTest::newRow("group not given, or given to another position")
            << QStringList{"01|票据类型设置|shuheng|1", "02|印章设置|shuheng|1"} << QStringList{"01|P1|0", "02|P2|1"}
            << QStringList();
        QTest::newRow("names that match no item, and case")
            << QStringList{"01|没有这一项|shuheng|1", "01|h7|shuheng|1", "01|组策略|shuheng|1"}
            << QStringList{"01|P1|1"} << QStringList{"组策略"};
        QTest::newRow("refusing an always-enabled item")
            << QStringList{"01|退出|shuheng|0"} << QStringList{"01|P1|1"} << QStringList{"-退出"};
    }
    void gatesTheMenuByTheRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, holders);
        QFETCH(QStringList, enabled);
        TestDatabase db;
        QVERIFY(db.ok());
        for (const QString& r : rights) {
            const QStringList f = r.split('|');
            QVERIFY(db.insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"},
                              {f[0], f[1], f[2], f[3].toInt()}));
        }
        for (const QString& h : holders) {
            const QStringList f = h.split('|');
            QVERIFY(db.insert("岗位权限设置", {"组代号", "岗位代号", "授权"}, {f[0], f[1], f[2].toInt()}));
        }
        LoginSession.gPositionCode = "P1";
        ScriptedUi ui;
        QMenuBar bar;
        const QList<QAction*> items = BuildMainMenu(&bar);
        ApplyPermissionGate(items, kModule);

        for (auto [name, isEnabled] : enabledStates(items).asKeyValueRange()) {
            bool expected = IsAlwaysEnabledMenuItem(name) ? !enabled.contains("-" + name) : enabled.contains(name);
            QVERIFY2(isEnabled == expected, qPrintable(name));
        }
        for (QAction* item : items) {
            if (item->isSeparator())
                QVERIFY(item->isVisible());
        }
    }

    void failedReadReportsAndLeavesItemsDisabled()
    {
        TestDatabase db;
        QVERIFY(db.ok());
        QVERIFY(db.insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"}, {"01", "印章设置", kModule, 1}));
        QVERIFY(db.insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"},
                          {"01", "组策略", kModule, QVariant()}));
        QVERIFY(db.insert("岗位权限设置", {"组代号", "岗位代号", "授权"}, {"01", "P1", 1}));
        LoginSession.gPositionCode = "P1";
        QMenuBar bar;
        const QList<QAction*> items = BuildMainMenu(&bar);

        ScriptedUi ui;
        ui.expect("错误号：94\n错误描述：无效使用 Null", ui::vbOK, QStringLiteral("提示"),
                  ui::vbOKOnly | ui::vbInformation);
        ApplyPermissionGate(items, kModule);
        QVERIFY(!bar.findChild<QAction*>("印章设置")->isEnabled());
        QVERIFY(bar.findChild<QAction*>("注销")->isEnabled());
    }
};

QTEST_MAIN(TestPermissionGate)
#include "test_permission_gate.moc"
