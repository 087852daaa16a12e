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

    void gatesTheMenuByTheRights_data()
    {
        QTest::addColumn<QStringList>("rights");  // group|FormName|Memo|Popedom
        QTest::addColumn<QStringList>("holders"); // group|position|授权
        QTest::addColumn<QStringList>("enabled"); // gated items left enabled

        QTest::newRow("no rights") << QStringList() << QStringList() << QStringList();
        QTest::newRow("item without its top-level menu")
            << QStringList{"01|票据类型设置|shuheng|1"} << QStringList{"01|P1|1"} << QStringList{"票据类型设置"};
        QTest::newRow("menu and items")
            << QStringList{"01|流程设置|shuheng|1", "01|签报流程设置|shuheng|1", "01|押金项目设置|shuheng|1"}
            << QStringList{"01|P1|1"} << QStringList{"流程设置", "签报流程设置", "押金项目设置"};
        // The refusal is stored after the grant, so only the refusals-first order lets the grant win.
        QTest::newRow("grant wins over refusal")
            << QStringList{"01|收费项目设置|shuheng|1", "02|收费项目设置|shuheng|0", "02|收费方式设置|shuheng|0"}
            << QStringList{"01|P1|1", "02|P1|1"} << QStringList{"收费项目设置"};
        QTest::newRow("right of another program")
            << QStringList{"01|票据类型设置|other|1", "01|印章设置|shuheng|1"} << QStringList{"01|P1|1"}
            << QStringList{"印章设置"};
        QTest::newRow("group not given, or given to another position")
            << QStringList{"01|票据类型设置|shuheng|1", "02|印章设置|shuheng|1"} << QStringList{"01|P1|0", "02|P2|1"}
            << QStringList();
        QTest::newRow("names that match no item, and case")
            << QStringList{"01|没有这一项|shuheng|1", "01|h7|shuheng|1", "01|组策略|shuheng|1"} << QStringList{"01|P1|1"}
            << QStringList{"组策略"};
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
            QVERIFY(db.insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"}, {f[0], f[1], f[2], f[3].toInt()}));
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
        QVERIFY(db.insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"}, {"01", "组策略", kModule, QVariant()}));
        QVERIFY(db.insert("岗位权限设置", {"组代号", "岗位代号", "授权"}, {"01", "P1", 1}));
        LoginSession.gPositionCode = "P1";
        QMenuBar bar;
        const QList<QAction*> items = BuildMainMenu(&bar);

        ScriptedUi ui;
        ui.expect("错误号：94\n错误描述：无效使用 Null", ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
        ApplyPermissionGate(items, kModule);
        QVERIFY(!bar.findChild<QAction*>("印章设置")->isEnabled());
        QVERIFY(bar.findChild<QAction*>("注销")->isEnabled());
    }
};

QTEST_MAIN(TestPermissionGate)
#include "test_permission_gate.moc"
