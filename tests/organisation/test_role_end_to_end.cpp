// From the group dialog to the menu: the service account opens 组策略 from the main window,
// makes a group, grants it menu items, gives it to a position and logs off; an employee of that
// position logs in and finds exactly those items usable.

#include "dialog_kit.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"

#include "app/subsystems.h"
#include "organisation/role_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/login_dialog.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/program_end.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "shell/settings_store.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void WriteFixture(TestDatabase& db)
{
    // The fixture is one department 3010 under department 30, one position 30101 in 3010, and
    // employee 1005 with password 123 who holds that position; the employee's login at the end
    // depends on all of these rows.
    QVERIFY(db.insert(u"职能部门类别"_s, {u"部门类别代号"_s, u"部门类别名称"_s}, {u"C"_s, u"服务部门"_s}));
    QVERIFY(db.insert(u"岗位类别"_s, {u"岗位类别编号"_s, u"岗位类别名称"_s}, {u"K"_s, u"服务岗"_s}));
    for (const auto& [code, name] :
         QList<std::pair<QString, QString>>{{u"30"_s, u"物业服务中心"_s}, {u"3010"_s, u"客户服务部"_s}})
        QVERIFY(db.insert(u"职能部门new"_s, {u"职能部门编号"_s, u"职能部门名称"_s, u"职能部门类别代号"_s},
                          {code, name, u"C"_s}));
    QVERIFY(db.insert(u"上级部门new"_s, {u"职能部门编号"_s, u"上级部门编号"_s, u"起始日期"_s},
                      {u"3010"_s, u"30"_s, QDate(2012, 7, 1)}));
    QVERIFY(db.insert(u"岗位信息new"_s, {u"岗位代号"_s, u"岗位名称"_s, u"职能部门代号"_s, u"岗位类别代号"_s, u"工号"_s},
                      {u"30101"_s, u"客服专员"_s, u"3010"_s, u"K"_s, u"1005"_s}));
    QVERIFY(db.insert(u"员工档案"_s, {u"工号"_s, u"姓名"_s, u"帐号密码"_s}, {u"1005"_s, u"陈明"_s, u"123"_s}));
    // The true main-position flag is what makes the later log-in put 30101 into
    // LoginSession.gPositionCode.
    QVERIFY(db.insert(u"岗位员工new"_s, {u"员工代号"_s, u"岗位代号"_s, u"主要岗位"_s}, {u"1005"_s, u"30101"_s, true}));

    // The rights tree holds this program with every item of its menu, as the demo does.
    const QString module = ExecutableName();
    const QStringList columns{u"ApplicationModuleID"_s, u"Name"_s, u"Memo"_s, u"SuperiorModuleID"_s};
    // The program itself is the root of the rights tree, so its superior column is left null.
    QVERIFY(db.insert(u"ApplicationModule"_s, columns, {module, module, module, QVariant()}));
    // Each menu entry except separators becomes a rights node under its parent entry, or under the
    // program root when it has no parent, so the group dialog's tree mirrors the menu.
    for (const MenuEntry& entry : MainMenu()) {
        if (!entry.isSeparator()) {
            QVERIFY(db.insert(u"ApplicationModule"_s, columns,
                              {entry.name, entry.name, module, entry.parent.isEmpty() ? module : entry.parent}));
        }
    }
}

// Node indices run from 1 to Count inclusive; the first node whose text matches is returned, and
// nullptr if none matches.
TreeNode* NodeByText(KeyedTree& tree, const QString& text)
{
    for (int i = 1; i <= tree.Count(); ++i) {
        if (tree.NodeAt(i)->Text() == text)
            return tree.NodeAt(i);
    }
    return nullptr;
}

} // namespace

class TestRoleEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    // The interceptor is emplaced in init and reset in cleanup; the test checks that it counted no
    // calls, so logging off must not end the program.
    std::optional<ProgramEndInterceptor> ending;

    // Used both for the first log-in and from the modal callback during log-off.
    static void login(frmLogin* dialog, const QString& user, const QString& password)
    {
        dialog->TxtUser->setText(user);
        dialog->txtPassword->setText(password);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    }

private slots:
    // The database settings are overridden before any dialog opens, so the program's connection
    // reaches this test's SQLite file and its fixture.
    void init()
    {
        LoginSession.clear();
        db = std::make_unique<TestDatabase>(OrganisationTestTables());
        QVERIFY(db->ok());
        WriteFixture(*db);
        DbSettings settings;
        settings.provider = u"SQLite"_s;
        settings.svr = db->path();
        OverrideDbSettings(settings);
        RegisterDialogOpeners();
        ending.emplace();
    }

    // Deferred deletions are flushed before the interceptor, the settings override and the
    // database go, so no closing form still uses them.
    void cleanup()
    {
        delete MDIForm1::Instance();
        if (frmLogin* dialog = LoadedForm<frmLogin>())
            dialog->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ending.reset();
        ClearDbSettingsOverride();
        db.reset();
    }

    void groupGrantsReachTheMenuOfItsPositions()
    {
        ScriptedUi ui;

        // The service account comes in with the whole menu and opens the group dialog.
        StartProgram(QString());
        frmLogin* first = LoadedForm<frmLogin>();
        QVERIFY(first);
        login(first, ServiceUser(), ServicePassword());
        MDIForm1* window = MDIForm1::Instance();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->MenuItem(u"组策略"_s)->isEnabled());
        window->MenuItem(u"组策略"_s)->trigger();
        frmRole* role = LoadedForm<frmRole>();
        QVERIFY(role);
        QVERIFY(role->SubWindow());
        QCOMPARE(window->ActiveChild(), static_cast<Form*>(role));
        // Triggering the item a second time must bring back the same dialog rather than open
        // another child window.
        window->MenuItem(u"组策略"_s)->trigger();
        QCOMPARE(LoadedForm<frmRole>(), role);
        QCOMPARE(window->ChildCount(), 1);
        // No wait cursor may be left over once the dialog has loaded.
        QVERIFY(!QGuiApplication::overrideCursor());

        // A new group.
        QTest::mouseClick(role->Command1, Qt::LeftButton);
        role->Text1->setText(u"09"_s);
        // The name holds a quote, and the list line below shows that it is saved and read back
        // unchanged.
        role->Text2->setText(u"客服'组"_s);
        role->Text4->setText(u"1"_s);
        QTest::mouseClick(role->Command2, Qt::LeftButton);
        QCOMPARE(role->List1->List(0), u"09 客服'组"_s);
        const QRect line = role->List1->visualItemRect(role->List1->item(0));
        // Clicking the group's line selects it, and only then is the rights tree enabled.
        QTest::mouseClick(role->List1->viewport(), Qt::LeftButton, {}, line.center());
        QVERIFY(role->TreeView1->isEnabled());

        // Two items and the menu they stand in.
        for (const char* item : {"基础信息设置", "房屋性质设置", "票据类型设置"})
            ClickCheckBox(*role->TreeView1, NodeByText(*role->TreeView1, QString::fromUtf8(item)));

        // Given to the position.
        KeyedTree& departments = *role->TreeView2;
        // The department node is clicked first, and then the position node is found by its key and
        // selected.
        ClickNode(departments, departments.Node(u"$3010"_s));
        departments.Node(u"G30101"_s)->SetSelected(true);
        // Command5 adds the selected position to List3 and Command7 saves; the save must show no
        // message box.
        QTest::mouseClick(role->Command5, Qt::LeftButton);
        QCOMPARE(role->List3->ListCount(), 1);
        QTest::mouseClick(role->Command7, Qt::LeftButton);
        QCOMPARE(ui.boxes().size(), 0);

        // The employee of that position logs in through log-off.
        ui.onModal([&](QWidget* form) { login(static_cast<frmLogin*>(form), u"1005"_s, u"123"_s); });
        window->注销_Click();
        QCOMPARE(LoginSession.gPositionCode, u"30101"_s);
        QCOMPARE(window->ChildCount(), 0);

        QStringList enabled;
        // Items that are always enabled are left out, so only the items granted to the group
        // remain; they come in menu order, which is why 票据类型设置 comes before 房屋性质设置 although it was
        // checked last.
        for (QAction* item : window->MenuItems()) {
            if (!item->isSeparator() && item->isEnabled() && !IsAlwaysEnabledMenuItem(item->objectName()))
                enabled << item->objectName();
        }
        QCOMPARE(enabled, (QStringList{"基础信息设置", "票据类型设置", "房屋性质设置"}));
        // Log-off, exit and about stay usable whatever the group grants.
        for (const char* item : {"注销", "退出", "关于软件"})
            QVERIFY(window->MenuItem(QString::fromUtf8(item))->isEnabled());
        QCOMPARE(ending->calls(), 0);
    }
};

QTEST_MAIN(TestRoleEndToEnd)
#include "test_role_end_to_end.moc"
