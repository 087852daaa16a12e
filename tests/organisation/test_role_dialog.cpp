// The privilege-group dialog as a user works it: groups added, edited and deleted; rights
// ticked in the module tree and read by the permission gate; positions given to a group.

#include "captions.h"
#include "dialog_kit.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"

#include "organisation/role_dialog.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/main_menu.h"
#include "shell/permission_gate.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// This program's root module. Its items carry it as Memo, and the permission gate is asked about
// it.
const QString kModule = u"shuheng"_s;

// QVERIFY in a void function returns only from that function on failure. init calls this last, so
// a failed insert ends the setup there and the test reports it.
void WriteFixture(TestDatabase& db)
{
    QVERIFY(db.insert(u"职能部门类别"_s, {u"部门类别代号"_s, u"部门类别名称"_s}, {u"C"_s, u"管理"_s}));
    QVERIFY(db.insert(u"岗位类别"_s, {u"岗位类别编号"_s, u"岗位类别名称"_s}, {u"K"_s, u"管理岗"_s}));
    // Department 0102 is placed under 01 through 上级部门new, which the department tree shows as
    // nesting.
    for (const auto& [code, name] : QList<std::pair<QString, QString>>{{u"01"_s, u"总部"_s}, {u"0102"_s, u"客服部"_s}}) {
        QVERIFY(db.insert(u"职能部门new"_s, {u"职能部门编号"_s, u"职能部门名称"_s, u"职能部门类别代号"_s},
                          {code, name, u"C"_s}));
    }
    QVERIFY(db.insert(u"上级部门new"_s, {u"职能部门编号"_s, u"上级部门编号"_s, u"起始日期"_s},
                      {u"0102"_s, u"01"_s, QDate(2010, 1, 1)}));
    QVERIFY(db.insert(u"员工档案"_s, {u"工号"_s, u"姓名"_s}, {u"E1"_s, u"王一"_s}));
    const QStringList positionColumns{u"岗位代号"_s, u"岗位名称"_s, u"职能部门代号"_s, u"岗位类别代号"_s, u"工号"_s};
    // Position 01 is held by E1, 02 is vacant, and 03 lies in department 01 with a blank in its
    // name.
    QVERIFY(db.insert(u"岗位信息new"_s, positionColumns, {u"01"_s, u"经理"_s, u"0102"_s, u"K"_s, u"E1"_s}));
    QVERIFY(db.insert(u"岗位信息new"_s, positionColumns, {u"02"_s, u"出纳"_s, u"0102"_s, u"K"_s, QVariant()}));
    QVERIFY(db.insert(u"岗位信息new"_s, positionColumns, {u"03"_s, u"值班 经理"_s, u"01"_s, u"K"_s, QVariant()}));

    // Two programs: this one with two menus, and another whose item has a name of this one's.
    const QStringList moduleColumns{u"ApplicationModuleID"_s, u"Name"_s, u"Memo"_s, u"SuperiorModuleID"_s};
    // Each module row uses the same text for ApplicationModuleID and Name. Memo names the owning
    // program, and superior is the parent row, or NULL for a program root.
    auto module = [&](const QString& name, const QString& memo, const QVariant& superior) {
        QVERIFY(db.insert(u"ApplicationModule"_s, moduleColumns, {name, name, memo, superior}));
    };
    module(kModule, kModule, QVariant());
    module(u"other"_s, u"other"_s, QVariant());
    module(u"基础信息设置"_s, kModule, kModule);
    module(u"票据类型设置"_s, kModule, u"基础信息设置"_s);
    module(u"会计科目设置"_s, kModule, u"基础信息设置"_s);
    module(u"系统权限设置"_s, kModule, kModule);
    module(u"组策略"_s, kModule, u"系统权限设置"_s);
    // The same item name under the other program lets the tests check that rights and names are
    // kept per program.
    module(u"票据类型设置"_s, u"other"_s, u"other"_s);

    const QStringList groupColumns{u"GroupID"_s, u"GroupName"_s, u"Memo"_s, u"FileLevel"_s};
    QVERIFY(db.insert(u"Group"_s, groupColumns, {u"01"_s, u"甲组"_s, u"说明甲"_s, 2}));
    QVERIFY(db.insert(u"Group"_s, groupColumns, {u"02"_s, u"乙组"_s, QVariant(), QVariant()}));
    // Group 02 has a NULL memo and NULL level, which the dialog shows as an empty memo and level
    // "0".
    QVERIFY(db.insert(u"Group"_s, groupColumns, {u"03"_s, u"丙组"_s, u"说明丙"_s, 5}));
}

// Returns a point inside the node's row, half its width in but never more than 40 px: a 300-px row
// gives 40, a 60-px row gives 30.
QPoint LabelPoint(KeyedTree& tree, TreeNode* node)
{
    const QRect r = tree.visualItemRect(node);
    return QPoint(r.left() + qMin(r.width() / 2, 40), r.center().y());
}

// The first node of the tree with that text.
TreeNode* NodeByText(KeyedTree& tree, const QString& text, const QString& under = QString())
{
    // Node indexes run from 1 to Count(). An empty under accepts any node, a root included.
    // nullptr is returned when nothing matches.
    for (int i = 1; i <= tree.Count(); ++i) {
        TreeNode* node = tree.NodeAt(i);
        if (node->Text() == text && (under.isEmpty() || (node->Parent() && node->Parent()->Text() == under)))
            return node;
    }
    return nullptr;
}

// The tree's texts in pre-order, a dot per level.
QStringList Shape(KeyedTree& tree)
{
    // std::function lets the lambda call itself for children. The walk starts at the first sibling
    // of node 1 so every root is included, whatever order the index gives.
    QStringList out;
    std::function<void(TreeNode*, int)> walk = [&](TreeNode* node, int depth) {
        for (; node; node = node->Next()) {
            out << QString(depth, u'.') + node->Text();
            walk(node->Child(), depth + 1);
        }
    };
    // An empty tree gives an empty list instead of reading node 1.
    if (tree.Count() > 0)
        walk(tree.NodeAt(1)->FirstSibling(), 0);
    return out;
}

// Lists ticked nodes in index order as "parent/text", or just text for a root.
QStringList Ticked(KeyedTree& tree)
{
    QStringList out;
    for (int i = 1; i <= tree.Count(); ++i) {
        TreeNode* node = tree.NodeAt(i);
        if (node->Checked())
            out << (node->Parent() ? node->Parent()->Text() + u'/' : QString()) + node->Text();
    }
    return out;
}

// The menu items the gate leaves enabled for the position, always-enabled ones left out.
QStringList GatedOpen(const QString& position)
{
    // The gate reads the position code from the session, and this value stays set after the call
    // returns.
    LoginSession.gPositionCode = position;
    QMenuBar bar;
    // A fresh menu is built on a local bar for each call, so no earlier gating carries over.
    const QList<QAction*> items = BuildMainMenu(&bar);
    ApplyPermissionGate(items, kModule);
    QStringList open;
    for (QAction* item : items) {
        // Separators and items the gate never closes are left out, so the result holds only items
        // a right opened.
        if (!item->isSeparator() && item->isEnabled() && !IsAlwaysEnabledMenuItem(item->objectName()))
            open << item->objectName();
    }
    return open;
}

const QString kErrorPrefix = u"错误号："_s;

} // namespace

// db and form are members so cleanup can tear them down after any test. Every test gets a fresh
// database from init.
class TestRoleDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    // A QPointer turns null if the form is deleted, so cleanup skips Unload for a form that is
    // already gone.
    QPointer<frmRole> form;

    frmRole* open()
    {
        form = LoadForm<frmRole>();
        form->Show();
        form->activateWindow();
        // The tests drive the dialog with real mouse clicks and key presses, so an inactive window
        // makes open() return null and QVERIFY(open()) fails.
        if (!QTest::qWaitForWindowActive(form))
            return nullptr;
        return form;
    }

    void choose(int line)
    {
        // Clicking the line's centre runs the dialog's own click handling, as a user's choice
        // does.
        const QRect r = form->List1->visualItemRect(form->List1->item(line));
        QTest::mouseClick(form->List1->viewport(), Qt::LeftButton, {}, r.center());
    }

    void tick(TreeNode* node)
    {
        // EnsureVisible first, because a collapsed or scrolled-off node has no on-screen check box
        // to click.
        node->EnsureVisible();
        QTest::mouseClick(form->TreeView1->viewport(), Qt::LeftButton, {}, CheckBoxCenter(*form->TreeView1, node));
    }

    // The point only has to lie inside the viewport; the tests select the target node before each
    // right click.
    void rightClick() { QTest::mouseClick(form->TreeView1->viewport(), Qt::RightButton, {}, QPoint(5, 5)); }

    void typeGroup(const QString& code, const QString& name, const QString& level, const QString& memo)
    {
        // The code box is filled only while it is open, that is while adding. Edits pass an empty
        // code, which is then never typed.
        if (form->Text1->isEnabled())
            form->Text1->setText(code);
        form->Text2->setText(name);
        form->Text4->setText(level);
        form->Text3->setPlainText(memo);
    }

private slots:
    void init()
    {
        LoginSession.clear();
        LoginSession.gUserCode = u"1002"_s;
        LoginSession.gUserName = u"李静"_s;
        LoginSession.gDeptName = u"总部"_s;
        LoginSession.gPositionName = u"系统管理员"_s;
        // A fresh database per test means group, right and position rows written by one test never
        // reach another.
        db = std::make_unique<TestDatabase>(OrganisationTestTables());
        QVERIFY(db->ok());
        WriteFixture(*db);
    }

    void cleanup()
    {
        if (form)
            form->Unload();
        // Pending deferred deletes are run here, so the unloaded form is gone before its database
        // is reset and before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.reset();
    }

    // Dragged smaller than its areas need, the dialog stops at its smallest size: the rights
    // tree keeps a usable width, the captions do not run into each other, the group list and
    // the position list keep some height.
    void stopsShrinkingBeforeItsAreasOverlap()
    {
        ScriptedUi ui;
        QVERIFY(open());
        // In an MDI area the subwindow is the frame the user drags, so it is the one resized.
        QWidget* outer = form->SubWindow() ? static_cast<QWidget*>(form->SubWindow()) : form.data();
        outer->resize(725, 300);
        QVERIFY(form->width() > 725);
        // 2400 twips converted to pixels, less one pixel for rounding, is the smallest tree width
        // allowed.
        QVERIFY(form->TreeView1->width() >= vb::TwipsToPixelsX(2400) - 1);
        QVERIFY(form->Label5->geometry().right() < form->Frame2->geometry().left());
        QVERIFY(form->List1->height() > vb::TwipsToPixelsY(600));
        QVERIFY(form->List3->height() > vb::TwipsToPixelsY(300));
    }

    void opensWithGroupsRightsAndDepartments()
    {
        ScriptedUi ui;
        QVERIFY(open());
        QCOMPARE(form->windowTitle(), u"组策略设置"_s);
        QCOMPARE(Lines(*form->List1), (QStringList{"01 甲组", "02 乙组", "03 丙组"}));
        // No group is chosen at open, and the code box is closed.
        QCOMPARE(form->List1->ListIndex(), -1);
        QCOMPARE(form->Command1->text(), u"新增"_s);
        QVERIFY(!form->Text1->isEnabled());

        // Modules first, by name; items under their parents in descending name order.
        QCOMPARE(Shape(*form->TreeView1), (QStringList{"other", ".票据类型设置", "shuheng", ".系统权限设置", "..组策略",
                                                       ".基础信息设置", "..票据类型设置", "..会计科目设置"}));
        // Only program roots get a background colour; items have none.
        QCOMPARE(NodeByText(*form->TreeView1, kModule)->BackColor(), QColor(253, 216, 128));
        QVERIFY(!NodeByText(*form->TreeView1, u"组策略"_s)->BackColor().isValid());
        QVERIFY(Ticked(*form->TreeView1).isEmpty());

        QCOMPARE(form->TreeView2->Node(u"$01"_s)->Text(), u"01 总部"_s);
        QCOMPARE(form->TreeView2->Node(u"$0102"_s)->Parent(), form->TreeView2->Node(u"$01"_s));
        QCOMPARE(form->TreeView2->Node(u"$0102"_s)->Image(), 1);
        // The department tree opens with its first root, department 01, selected.
        QCOMPARE(form->TreeView2->SelectedItem(), form->TreeView2->Node(u"$01"_s));

        // Nothing to tick, nobody to give positions to, until a group is chosen.
        QVERIFY(!form->TreeView1->isEnabled());
        QVERIFY(!form->TreeView2->isEnabled());
        QCOMPARE(form->StatusBar2->PanelText(2), u"李静"_s);
        QCOMPARE(form->StatusBar2->PanelText(6), u"系统管理员"_s);
        QCOMPARE(form->TreeView1->accessibleName(), u"权限设置"_s);
        QCOMPARE(form->Text2->accessibleName(), u"组 名 称"_s);
        // Opening raises no message box.
        QCOMPARE(ui.boxes().size(), 0);

        // The captions, exactly as the user reads them.
        QCOMPARE(MissingCaptions(*form, {u"组策略列表"_s, u"组 编 号"_s, u"组 名 称"_s, u"文件级别"_s, u"策略描述"_s,
                                         u"权限设置"_s, u"对应部门岗位设置"_s, u"表示部门"_s, u"表示岗位"_s, u"姓名"_s}),
                 QStringList());
        const QList<std::pair<QPushButton*, QString>> buttons{{form->Command1, u"新增"_s}, {form->Command2, u"确定"_s},
                                                              {form->Command3, u"删除"_s}, {form->Command4, u"退出"_s},
                                                              {form->Command5, u"添加"_s}, {form->Command6, u"取消"_s},
                                                              {form->Command7, u"保存"_s}, {form->Command8, u"定位"_s}};
        for (const auto& [button, caption] : buttons)
            QCOMPARE(button->text(), caption);
        QCOMPARE(form->StatusBar2->PanelText(1), u"操作员"_s);
        QCOMPARE(form->StatusBar2->PanelText(3), u"部门"_s);
        QCOMPARE(form->StatusBar2->PanelText(4), u"总部"_s);
        QCOMPARE(form->StatusBar2->PanelText(5), u"岗位"_s);
    }

    void choosingAGroupShowsIt()
    {
        ScriptedUi ui;
        QVERIFY(open());
        choose(1);
        QCOMPARE(form->Text1->text(), u"02"_s);
        QCOMPARE(form->Text2->text(), u"乙组"_s);
        QCOMPARE(form->Text3->toPlainText(), QString());
        // Group 02's NULL memo shows as empty text and its NULL level as "0".
        QCOMPARE(form->Text4->text(), u"0"_s);
        choose(0);
        QCOMPARE(form->Text3->toPlainText(), u"说明甲"_s);
        // Switching to group 01 replaces the fields, including the memo that 02 left empty.
        QCOMPARE(form->Text4->text(), u"2"_s);
        QVERIFY(!form->Text1->isEnabled());
        QVERIFY(form->TreeView1->isEnabled());
        QVERIFY(form->TreeView2->isEnabled());
    }

    void addsAGroup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("memo");
        // Each stored value is GroupID|GroupName|Memo|FileLevel|CzyDH; CzyDH is 1002 from init.
        QTest::addColumn<QString>("stored"); // GroupID|GroupName|Memo|FileLevel|CzyDH
        // Code, name and memo are stored trimmed.
        QTest::newRow("trimmed") << "  04 "
                                 << " 丁组 "
                                 << "3"
                                 << " 说明 "
                                 << "04|丁组|说明|3|1002";
        QTest::newRow("quotes") << "O'B"
                                << "O'Brien"
                                << "2"
                                << "x' or '1'='1"
                                << "O'B|O'Brien|x' or '1'='1|2|1002";
        // Ten characters is the longest accepted code; eleven is refused.
        QTest::newRow("ten characters") << "0123456789"
                                        << "十位"
                                        << "1"
                                        << ""
                                        << "0123456789|十位||1|1002";
        // A level that is not a number, or is zero, is stored as 1.
        QTest::newRow("level not a number") << "05"
                                            << "戊组"
                                            << "abc"
                                            << ""
                                            << "05|戊组||1|1002";
        QTest::newRow("level zero") << "05"
                                    << "戊组"
                                    << "0"
                                    << ""
                                    << "05|戊组||1|1002";
        // "7级" is stored as 7: the leading digits are read and the rest is dropped.
        QTest::newRow("level with a leading number") << "05"
                                                     << "戊组"
                                                     << "7级"
                                                     << ""
                                                     << "05|戊组||7|1002";
    }
    void addsAGroup()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(QString, memo);
        QFETCH(QString, stored);
        ScriptedUi ui;
        QVERIFY(open());
        // Group 03 is chosen first so the test can check it is chosen again after the save.
        choose(2);
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QCOMPARE(form->Command1->text(), u"取消"_s);
        QVERIFY(form->Text1->isEnabled());
        QVERIFY(form->Text1->text().isEmpty());
        QVERIFY(form->Text2->text().isEmpty());
        QVERIFY(!form->TreeView1->isEnabled());
        typeGroup(code, name, level, memo);
        QTest::mouseClick(form->Command2, Qt::LeftButton);

        QCOMPARE(ui.boxes().size(), 0);
        const QString key = stored.section(u'|', 0, 0);
        QCOMPARE(db->rows(u"SELECT GroupID, GroupName, Memo, FileLevel, CzyDH FROM [Group] WHERE GroupID = ?"_s, {key}),
                 QStringList{stored});
        // Updatedate must parse with the pattern "yyyy/MM/dd HH:mm:ss".
        const QString updated = db->rows(u"SELECT Updatedate FROM [Group] WHERE GroupID = ?"_s, {key}).value(0);
        QVERIFY2(QDateTime::fromString(updated, u"yyyy/MM/dd HH:mm:ss"_s).isValid(), qPrintable(updated));
        // The new group is appended as the list's last line, as code, blank, name.
        QCOMPARE(Lines(*form->List1).last(), key + u' ' + stored.section(u'|', 1, 1));
        // Back to browsing the group still chosen.
        QCOMPARE(form->Command1->text(), u"新增"_s);
        QVERIFY(!form->Text1->isEnabled());
        QCOMPARE(form->List1->ListIndex(), 2);
        QCOMPARE(form->Text1->text(), u"03"_s);
        QVERIFY(form->TreeView1->isEnabled());

        // The new line is a group like the others.
        choose(3);
        QCOMPARE(form->Text1->text(), key);
    }

    void refusesAGroup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code") << ""
                                 << "丁组"
                                 << "1"
                                 << "编号不能为空!"
                                 << "Text1";
        // A code of blanks only counts as empty, so the code is trimmed before the empty check.
        QTest::newRow("blanks for a code") << "   "
                                           << "丁组"
                                           << "1"
                                           << "编号不能为空!"
                                           << "Text1";
        QTest::newRow("eleven characters") << "01234567890"
                                           << "丁组"
                                           << "1"
                                           << "类别编号不能超过10个字符"
                                           << "Text1";
        // The length check counts the blanks: " 012345678 " is 11 characters untrimmed and is
        // refused, though it is 9 after trimming.
        QTest::newRow("blanks count in the length") << " 012345678 "
                                                    << "丁组"
                                                    << "1"
                                                    << "类别编号不能超过10个字符"
                                                    << "Text1";
        QTest::newRow("no name") << "04"
                                 << ""
                                 << "1"
                                 << "名称不能为空!"
                                 << "Text2";
        QTest::newRow("no level") << "04"
                                  << "丁组"
                                  << ""
                                  << "文件级别不能为空!"
                                  << "Text4";
        // " 02" trimmed equals group 02's code.
        QTest::newRow("code taken") << " 02"
                                    << "丁组"
                                    << "1"
                                    << "编号已存在,不能重复！"
                                    << "Text1";
        // "乙组 " trimmed equals group 02's name.
        QTest::newRow("name taken") << "04"
                                    << "乙组 "
                                    << "1"
                                    << "名称已存在,不能重复！"
                                    << "Text2";
    }
    void refusesAGroup()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedUi ui;
        QVERIFY(open());
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        typeGroup(code, name, level, QString());
        ui.expect(message, ui::vbOK, u"提示"_s, ui::vbOKOnly | ui::vbInformation);
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        QCOMPARE(ui.pending(), 0);
        // A refused save writes nothing, and the dialog stays in adding mode.
        QCOMPARE(db->rows(u"SELECT COUNT(*) FROM [Group]"_s), QStringList{"3"});
        QCOMPARE(form->List1->ListCount(), 3);
        QCOMPARE(form->Command1->text(), u"取消"_s);
        // Focus moves to the field the message names, compared by object name.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    void editsAGroup()
    {
        ScriptedUi ui;
        QVERIFY(open());
        choose(1);
        typeGroup(QString(), u" O'Brien's 组 "_s, u"4"_s, u"新说明"_s);
        ui.expect(u"修改成功"_s, ui::vbOK, u"提示"_s, ui::vbOKOnly | ui::vbInformation);
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        // UniqueID 2 is the second group inserted, 02. The name is stored trimmed and with its
        // quotes.
        QCOMPARE(db->rows(u"SELECT GroupID, GroupName, Memo, FileLevel, CzyDH FROM [Group] WHERE UniqueID = 2"_s),
                 QStringList{"02|O'Brien's 组|新说明|4|1002"});
        // The list line is updated in place, not moved.
        QCOMPARE(form->List1->List(1), u"02 O'Brien's 组"_s);

        // Its own name again is fine; another group's name is not.
        ui.expect(u"修改成功"_s);
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        form->Text2->setText(u"丙组"_s);
        ui.expect(u"名称已存在,不能重复！"_s);
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        QCOMPARE(db->rows(u"SELECT GroupName FROM [Group] WHERE GroupID = '02'"_s), QStringList{"O'Brien's 组"});
        QCOMPARE(ui.pending(), 0);
    }

    void deletesAGroupWithItsRightsAndPositions()
    {
        QVERIFY(db->insert(u"GroupPrivilege"_s, {u"GroupID"_s, u"FormName"_s, u"Memo"_s, u"Popedom"_s},
                           {u"02"_s, u"组策略"_s, kModule, 1}));
        QVERIFY(db->insert(u"GroupPrivilege"_s, {u"GroupID"_s, u"FormName"_s, u"Memo"_s, u"Popedom"_s},
                           {u"03"_s, u"组策略"_s, kModule, 1}));
        QVERIFY(db->insert(u"岗位权限设置"_s, {u"组代号"_s, u"岗位代号"_s, u"授权"_s}, {u"02"_s, u"01"_s, 1}));
        QVERIFY(db->insert(u"岗位权限设置"_s, {u"组代号"_s, u"岗位代号"_s, u"授权"_s}, {u"03"_s, u"02"_s, 1}));
        ScriptedUi ui;
        QVERIFY(open());

        ui.expect(u"没有可供删除的物品类别"_s, ui::vbOK, u"提示"_s, ui::vbOKOnly | ui::vbInformation);
        // With no group chosen, delete has nothing to remove.
        QTest::mouseClick(form->Command3, Qt::LeftButton);
        choose(1);
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        ui.expect(u"现在正处于新增模式不能删除"_s, ui::vbOK, u"提示"_s, ui::vbOKOnly | ui::vbInformation);
        QTest::mouseClick(form->Command3, Qt::LeftButton);
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        // Cancelling the add brings group 02 back with its one position line, position 01.
        QCOMPARE(form->List3->ListCount(), 1);

        ui.expect(u"是否需要删除组策略：乙组"_s, ui::vbNo, u"提示"_s, ui::vbYesNo | ui::vbQuestion);
        QTest::mouseClick(form->Command3, Qt::LeftButton);
        QCOMPARE(form->List1->ListCount(), 3);
        ui.expect(u"是否需要删除组策略：乙组"_s, ui::vbYes);
        QTest::mouseClick(form->Command3, Qt::LeftButton);

        // The delete removes group 02 and also its GroupPrivilege and 岗位权限设置 rows. Group 03's rows
        // stay.
        QCOMPARE(db->rows(u"SELECT GroupID FROM [Group] ORDER BY GroupID"_s), (QStringList{"01", "03"}));
        QCOMPARE(db->rows(u"SELECT GroupID FROM GroupPrivilege"_s), QStringList{"03"});
        QCOMPARE(db->rows(u"SELECT 组代号 FROM 岗位权限设置"_s), QStringList{"03"});
        QCOMPARE(Lines(*form->List1), (QStringList{"01 甲组", "03 丙组"}));
        QVERIFY(form->Text1->text().isEmpty() && form->Text2->text().isEmpty() && form->Text4->text().isEmpty());
        QVERIFY(form->List3->ListCount() == 0);
        QVERIFY(!form->TreeView1->isEnabled());

        // The line after the deleted one still stands for its own group.
        choose(1);
        QCOMPARE(Ticked(*form->TreeView1), QStringList{"系统权限设置/组策略"});
        tick(NodeByText(*form->TreeView1, u"组策略"_s));
        // Unticking keeps 03's row with Popedom 0 instead of deleting it.
        QCOMPARE(db->rows(u"SELECT GroupID, Popedom FROM GroupPrivilege"_s), QStringList{"03|0"});
        QCOMPARE(ui.pending(), 0);
    }

    void ticksAreWrittenAtOnceAndGateTheMenu()
    {
        // Position P1 is linked to group 01, so the gate reads group 01's rights for P1.
        QVERIFY(db->insert(u"岗位权限设置"_s, {u"组代号"_s, u"岗位代号"_s, u"授权"_s}, {u"01"_s, u"P1"_s, 1}));
        ScriptedUi ui;
        QVERIFY(open());
        choose(0);
        tick(NodeByText(*form->TreeView1, u"基础信息设置"_s));
        tick(NodeByText(*form->TreeView1, u"票据类型设置"_s, u"基础信息设置"_s));
        tick(NodeByText(*form->TreeView1, u"票据类型设置"_s, u"other"_s));
        // Each tick writes its row at once with Popedom 1 and operator 1002. Sorted by Memo,
        // "other" comes before "shuheng".
        QCOMPARE(db->rows(u"SELECT GroupID, FormName, Memo, Popedom, czydh FROM GroupPrivilege ORDER BY Memo, FormName"_s),
                 (QStringList{"01|票据类型设置|other|1|1002", "01|基础信息设置|shuheng|1|1002",
                              "01|票据类型设置|shuheng|1|1002"}));
        QCOMPARE(GatedOpen(u"P1"_s), (QStringList{"基础信息设置", "票据类型设置"}));

        // Unticking keeps the row as a refusal, and every copy of the right follows.
        QVERIFY(db->insert(u"GroupPrivilege"_s, {u"GroupID"_s, u"FormName"_s, u"Memo"_s, u"Popedom"_s},
                           {u"01"_s, u"票据类型设置"_s, kModule, 1}));
        // Two rows now grant this right for group 01; unticking must set both to 0.
        tick(NodeByText(*form->TreeView1, u"票据类型设置"_s, u"基础信息设置"_s));
        QCOMPARE(db->rows(u"SELECT Popedom FROM GroupPrivilege WHERE FormName = ? AND Memo = ?"_s,
                          {u"票据类型设置"_s, kModule}),
                 (QStringList{"0", "0"}));
        // The other program's 票据类型设置 row still grants, yet the item closes: the gate matches
        // rights on this program's Memo.
        QCOMPARE(GatedOpen(u"P1"_s), QStringList{"基础信息设置"});

        // Ticking a menu writes only the menu.
        tick(NodeByText(*form->TreeView1, u"系统权限设置"_s));
        QVERIFY(!NodeByText(*form->TreeView1, u"组策略"_s)->Checked());
        QCOMPARE(db->rows(u"SELECT COUNT(*) FROM GroupPrivilege WHERE FormName = ?"_s, {u"组策略"_s}), QStringList{"0"});

        // Another group shows its own rights, this one its own again.
        choose(1);
        QVERIFY(Ticked(*form->TreeView1).isEmpty());
        choose(0);
        // Rights are read back from the table in node order, and the unticked item no longer
        // shows.
        QCOMPARE(Ticked(*form->TreeView1),
                 (QStringList{"shuheng/基础信息设置", "other/票据类型设置", "shuheng/系统权限设置"}));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void rightsShowWhereTheirModuleIs()
    {
        const QStringList columns{u"GroupID"_s, u"FormName"_s, u"Memo"_s, u"Popedom"_s};
        // A grant and a refusal of one right: the grant shows, as the gate applies it.
        QVERIFY(db->insert(u"GroupPrivilege"_s, columns, {u"02"_s, u"会计科目设置"_s, kModule, 1}));
        QVERIFY(db->insert(u"GroupPrivilege"_s, columns, {u"02"_s, u"会计科目设置"_s, kModule, 0}));
        QVERIFY(db->insert(u"GroupPrivilege"_s, columns, {u"02"_s, u"票据类型设置"_s, u"other"_s, 1}));
        // A row with NULL Memo, one with NULL Popedom, and one naming no node show nothing. Only
        // two ticks result.
        QVERIFY(db->insert(u"GroupPrivilege"_s, columns, {u"02"_s, u"组策略"_s, QVariant(), 1}));
        QVERIFY(db->insert(u"GroupPrivilege"_s, columns, {u"02"_s, u"系统权限设置"_s, kModule, QVariant()}));
        QVERIFY(db->insert(u"GroupPrivilege"_s, columns, {u"02"_s, u"没有这一项"_s, kModule, 1}));
        ScriptedUi ui;
        QVERIFY(open());
        choose(1);
        QCOMPARE(Ticked(*form->TreeView1), (QStringList{"基础信息设置/会计科目设置", "other/票据类型设置"}));

        // 新增 clears the ticks and locks the tree; 取消 brings the group back.
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QVERIFY(Ticked(*form->TreeView1).isEmpty());
        QVERIFY(!form->TreeView1->isEnabled());
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QVERIFY(form->TreeView1->isEnabled());
        // Cancelling the add reloads the chosen group's two ticks.
        QCOMPARE(Ticked(*form->TreeView1).size(), 2);
    }

    void renamesANodeAfterTwoQuestions_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("shown");
        // Two Yes answers rename the node to the new text, keeping its blank and quote.
        QTest::newRow("yes, yes") << int(ui::vbYes) << int(ui::vbYes) << "会计 科目'设置";
        QTest::newRow("yes, no") << int(ui::vbYes) << int(ui::vbNo) << "会计科目设置";
        // No to the first question starts no edit, so the second question is never asked and the
        // name stays.
        QTest::newRow("no") << int(ui::vbNo) << 0 << "会计科目设置";
    }
    void renamesANodeAfterTwoQuestions()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, shown);
        ScriptedUi ui;
        QVERIFY(open());
        choose(0);
        TreeNode* node = NodeByText(*form->TreeView1, u"会计科目设置"_s);
        node->EnsureVisible();
        node->SetSelected(true);
        form->TreeView1->setFocus();
        ui.expect(u"是否要更改菜单名称？"_s, first, ui::AppTitle(), ui::vbYesNo);
        if (second)
            ui.expect(u"是否把菜单名称改成会计 科目'设置名称？"_s, second, ui::AppTitle(), ui::vbYesNo);
        form->TreeView1->StartLabelEdit();
        if (first == ui::vbYes) {
            // The line editor exists only when the first answer allowed editing.
            QPointer<QLineEdit> editor = form->TreeView1->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->selectAll();
            editor->insert(u"会计 科目'设置"_s);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // QTRY_COMPARE lets the event loop run, up to its default five seconds, until the edit
        // commits and the boxes are answered.
        QTRY_COMPARE(ui.pending(), 0);
        QTRY_COMPARE(node->Text(), shown);
        // UniqueID 5 is the fifth module inserted, 会计科目设置. Both Name and ApplicationModuleID take
        // the shown text.
        QCOMPARE(db->rows(u"SELECT Name, ApplicationModuleID FROM ApplicationModule WHERE UniqueID = 5"_s),
                 QStringList{shown + u'|' + shown});
    }

    void rightClickAddsAndDeletes()
    {
        ScriptedUi ui;
        QVERIFY(open());
        choose(0);
        KeyedTree& tree = *form->TreeView1;

        // A module: refused under a name any node has, else added at the end.
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbYes, ui::AppTitle(), ui::vbYesNo)
            .expect(u"是否要添加模块？"_s, ui::vbYes)
            .answerInput(u"组策略"_s)
            .expect(u"组策略 重复，请核对"_s, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        rightClick();
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbYes).expect(u"是否要添加模块？"_s, ui::vbYes).answerInput(u"O'Neil"_s);
        rightClick();
        // The new module's ID, Name and Memo all hold its name, and it has no superior.
        QCOMPARE(db->rows(u"SELECT ApplicationModuleID, Name, Memo, SuperiorModuleID FROM ApplicationModule WHERE Name = ?"_s,
                          {u"O'Neil"_s}),
                 QStringList{"O'Neil|O'Neil|O'Neil|"});
        QCOMPARE(Shape(tree).last(), u"O'Neil"_s);

        // A menu item under the chosen node: its name may exist in another module only.
        NodeByText(tree, u"other"_s)->SetSelected(true);
        // Under "other", 票据类型设置 already exists in that program, so it is refused there.
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbYes)
            .expect(u"是否要添加模块？"_s, ui::vbNo)
            .answerInput(u"票据类型设置"_s)
            .expect(u"票据类型设置 重复，请核对"_s);
        rightClick();
        NodeByText(tree, u"O'Neil"_s)->SetSelected(true);
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbYes).expect(u"是否要添加模块？"_s, ui::vbNo).answerInput(u"票据类型设置"_s);
        rightClick();
        TreeNode* added = NodeByText(tree, u"票据类型设置"_s, u"O'Neil"_s);
        QVERIFY(added);
        // The item's Tag, Memo and superior all name its module, O'Neil, though the same name
        // exists in other programs.
        QCOMPARE(added->Tag(), u"O'Neil"_s);
        QCOMPARE(db->rows(u"SELECT Memo, SuperiorModuleID FROM ApplicationModule WHERE Memo = ? AND Name = ?"_s,
                          {u"O'Neil"_s, u"票据类型设置"_s}),
                 QStringList{"O'Neil|O'Neil"});
        // A cancelled name adds nothing.
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbYes).expect(u"是否要添加模块？"_s, ui::vbNo).answerInput(std::nullopt);
        rightClick();

        // The new item is ticked like any other and survives a rebuild.
        tick(added);
        // The right is written under the new item's own program, not under either program that
        // holds the same name.
        QCOMPARE(db->rows(u"SELECT Memo FROM GroupPrivilege WHERE FormName = ?"_s, {u"票据类型设置"_s}),
                 QStringList{"O'Neil"});

        // A node with children stays; a leaf goes with its rights, the other ticks stay shown.
        tick(NodeByText(tree, u"组策略"_s));
        NodeByText(tree, u"系统权限设置"_s)->SetSelected(true);
        // A No to the first question turns the click into a delete. A node with children is
        // refused.
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbNo)
            .expect(u"是否要删除“系统权限设置”项？"_s, ui::vbYes, ui::AppTitle(), ui::vbYesNo)
            .expect(u"“系统权限设置”有下级菜单项，不能删除"_s, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        rightClick();
        added->SetSelected(true);
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbNo).expect(u"是否要删除“票据类型设置”项？"_s, ui::vbNo);
        rightClick();
        ui.expect(u"是否要添加模块或菜单项？"_s, ui::vbNo).expect(u"是否要删除“票据类型设置”项？"_s, ui::vbYes);
        rightClick();
        QVERIFY(!NodeByText(tree, u"票据类型设置"_s, u"O'Neil"_s));
        // Only the item's row goes; the O'Neil module row remains.
        QCOMPARE(db->rows(u"SELECT COUNT(*) FROM ApplicationModule WHERE Memo = ?"_s, {u"O'Neil"_s}), QStringList{"1"});
        // The deleted item's right goes with it; 组策略's right stays.
        QCOMPARE(db->rows(u"SELECT FormName FROM GroupPrivilege"_s), QStringList{"组策略"});
        // The rebuilt tree shows no ticks until a group is chosen again.
        QVERIFY(Ticked(tree).isEmpty());
        choose(1);
        choose(0);
        QCOMPARE(Ticked(tree), QStringList{"系统权限设置/组策略"});
        QCOMPARE(ui.pending(), 0);

        // The names were asked for under the prompts and titles of their kind.
        QStringList inputs;
        // Two module prompts (refused, accepted) and three item prompts (refused, accepted,
        // cancelled) were shown, in that order.
        for (const ScriptedUi::Box& box : ui.boxes()) {
            if (box.kind == u"inputbox"_s)
                inputs << box.text + u'|' + box.title;
        }
        QCOMPARE(inputs, (QStringList{u"请输入模块名称|模块编辑"_s, u"请输入模块名称|模块编辑"_s,
                                      u"请输入下级菜单项名称|菜单名称编辑"_s, u"请输入下级菜单项名称|菜单名称编辑"_s,
                                      u"请输入下级菜单项名称|菜单名称编辑"_s}));
    }

    void positionLinesInStoredOrder()
    {
        const QStringList columns{u"组代号"_s, u"岗位代号"_s, u"授权"_s};
        // Rows are inserted 02 then 01. The 03 link has 授权 0 and position 99 does not exist, so
        // neither is shown.
        QVERIFY(db->insert(u"岗位权限设置"_s, columns, {u"01"_s, u"02"_s, 1}));
        QVERIFY(db->insert(u"岗位权限设置"_s, columns, {u"01"_s, u"01"_s, 1}));
        QVERIFY(db->insert(u"岗位权限设置"_s, columns, {u"01"_s, u"03"_s, 0}));
        QVERIFY(db->insert(u"岗位权限设置"_s, columns, {u"01"_s, u"99"_s, 1}));
        ScriptedUi ui;
        QVERIFY(open());
        choose(0);
        // "01 经理" is 5 characters and gets 20 blanks, "0102 客服部" 8 and gets 34.
        QCOMPARE(Lines(*form->List3),
                 (QStringList{u"02 出纳"_s + QString(20, u' ') + u"0102 客服部"_s + QString(34, u' '),
                              u"01 经理"_s + QString(20, u' ') + u"0102 客服部"_s + QString(34, u' ') + u"·王一"_s}));

        // Saving keeps what the list shows: the refused and vanished links go.
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        QCOMPARE(db->rows(u"SELECT 组代号, 岗位代号, 授权 FROM 岗位权限设置 ORDER BY ID"_s),
                 (QStringList{"01|02|1", "01|01|1"}));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void positionsAddedRemovedSavedAndFound()
    {
        ScriptedUi ui;
        QVERIFY(open());
        choose(2);
        KeyedTree& tree = *form->TreeView2;
        tree.Node(u"$01"_s)->SetExpanded(true);

        // The first click on a department brings its positions, once.
        TreeNode* department = tree.Node(u"$0102"_s);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, department));
        // Tag "OK" marks a department whose positions are loaded, so a later click loads nothing
        // more.
        QCOMPARE(department->Tag(), u"OK"_s);
        QCOMPARE(department->Children(), 2);
        // The node text is name, blank, holder; position 02 is vacant, so only the blank follows.
        QCOMPARE(tree.Node(u"G02"_s)->Text(), u"出纳 "_s);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, tree.Node(u"$01"_s)));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, department));
        QCOMPARE(department->Children(), 2);

        // 添加 on a department does nothing; on a position adds it once.
        QTest::mouseClick(form->Command5, Qt::LeftButton);
        // A department node is not a position, so nothing is added.
        QCOMPARE(form->List3->ListCount(), 0);
        department->SetExpanded(true);
        tree.Node(u"G02"_s)->SetSelected(true);
        QTest::mouseClick(form->Command5, Qt::LeftButton);
        // A second 添加 of the same position is ignored.
        QTest::mouseClick(form->Command5, Qt::LeftButton);
        tree.Node(u"G01"_s)->SetSelected(true);
        // A double click on a position adds it like 添加.
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, tree.Node(u"G01"_s)));
        // A blank in the name: the rest reads as the holder.
        tree.Node(u"G03"_s)->SetSelected(true);
        QTest::mouseClick(form->Command5, Qt::LeftButton);
        QCOMPARE(Lines(*form->List3),
                 (QStringList{u"02 出纳"_s + QString(20, u' ') + u"0102 客服部"_s + QString(34, u' ') + u"·"_s,
                              u"01 经理"_s + QString(20, u' ') + u"0102 客服部"_s + QString(34, u' ') + u"·王一"_s,
                              u"03 值班"_s + QString(20, u' ') + u"01 总部"_s + QString(40, u' ') + u"·经理"_s}));

        // 定位: by the holder, the box trimmed; Enter does the same.
        form->Text5->setText(u"  王一 "_s);
        QTest::mouseClick(form->Command8, Qt::LeftButton);
        QCOMPARE(form->List3->ListIndex(), 1);
        form->Text5->setText(QString());
        form->Text5->setFocus();
        QTest::keyClick(form->Text5, Qt::Key_Return);
        QCOMPARE(form->List3->ListIndex(), 0);
        form->Text5->setText(u"没有这个人"_s);
        QTest::mouseClick(form->Command8, Qt::LeftButton);
        // An unknown name leaves the selection where it was.
        QCOMPARE(form->List3->ListIndex(), 0);

        // 取消 takes the chosen line out; 保存 writes the list, twice alike.
        QTest::mouseClick(form->Command6, Qt::LeftButton);
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        // Two saves give the same rows, so a save replaces the group's links instead of appending
        // to them.
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        QCOMPARE(db->rows(u"SELECT 组代号, 岗位代号, 授权 FROM 岗位权限设置 ORDER BY ID"_s),
                 (QStringList{"03|01|1", "03|03|1"}));

        // An empty list removes them all.
        form->List3->SetListIndex(0);
        QTest::mouseClick(form->Command6, Qt::LeftButton);
        form->List3->SetListIndex(0);
        QTest::mouseClick(form->Command6, Qt::LeftButton);
        // Saving an empty list deletes every link of the group.
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        QCOMPARE(db->rows(u"SELECT COUNT(*) FROM 岗位权限设置"_s), QStringList{"0"});
        QCOMPARE(ui.boxes().size(), 0);
    }

    void failedSaveKeepsThePositions()
    {
        QVERIFY(db->insert(u"岗位权限设置"_s, {u"组代号"_s, u"岗位代号"_s, u"授权"_s}, {u"01"_s, u"01"_s, 1}));
        QVERIFY(db->insert(u"岗位信息new"_s, {u"岗位代号"_s, u"岗位名称"_s, u"职能部门代号"_s, u"岗位类别代号"_s},
                           {u"BAD"_s, u"坏岗位"_s, u"01"_s, u"K"_s}));
        // The trigger refuses any link to position BAD, so the save fails on that row.
        QVERIFY(db->exec(u"CREATE TRIGGER refuse_bad BEFORE INSERT ON 岗位权限设置 WHEN NEW.岗位代号 = 'BAD'"
                         " BEGIN SELECT RAISE(ABORT, '岗位不可用'); END"_s));
        ScriptedUi ui;
        QVERIFY(open());
        choose(0);
        QTest::mouseClick(form->TreeView2->viewport(), Qt::LeftButton, {},
                          LabelPoint(*form->TreeView2, form->TreeView2->Node(u"$01"_s)));
        form->TreeView2->Node(u"GBAD"_s)->SetSelected(true);
        QTest::mouseClick(form->Command5, Qt::LeftButton);
        QCOMPARE(form->List3->ListCount(), 2);

        // The box shows what the database said about the refused row.
        const db::Result<qint64> refused = db->conn().exec(
            u"INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES ('01', 'BAD', 1)"_s);
        QVERIFY(!refused.ok());
        QVERIFY(refused.error().description.contains(u"岗位不可用"_s));
        ui.expect(kErrorPrefix + QString::number(refused.error().number) + u"\n错误描述："_s + refused.error().description,
                  ui::vbOK, ExecutableName(), ui::vbOKOnly | ui::vbInformation);
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        QCOMPARE(ui.pending(), 0);
        // The failed save leaves the earlier link 01|01 in place.
        QCOMPARE(db->rows(u"SELECT 组代号, 岗位代号 FROM 岗位权限设置"_s), QStringList{"01|01"});

        // The dialog goes on: without the refused line the save goes through.
        form->List3->SetListIndex(1);
        QTest::mouseClick(form->Command6, Qt::LeftButton);
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        QCOMPARE(db->rows(u"SELECT 组代号, 岗位代号 FROM 岗位权限设置"_s), QStringList{"01|01"});
        // Only the one error box was raised during the whole test.
        QCOMPARE(ui.boxes().size(), 1);
    }
};

QTEST_MAIN(TestRoleDialog)
#include "test_role_dialog.moc"
