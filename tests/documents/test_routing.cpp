// The default routing dialog: steps added, saved, deleted and moved (a change acts only on the
// step the boxes show), the single-level selection with its ticks, the two flags written at once
// and again on each activation, and the hub pointing the open dialog at a document.

#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"

#include "documents/document_children.h"
#include "documents/document_types_dialog.h"
#include "documents/documents.h"
#include "documents/routing_dialog.h"
#include "organisation/organisation.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using R = frmXZ文件默认流转路径设置;
using Hub = FrmXZ文件类型及名称设置;
// Buttons and icon of every information box the routing dialog shows; each expected message is
// passed to ui.expect with this value.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
const QString kMulti = QStringLiteral("FW'1"); // a number with a quote, multi-level
const QString kSingle = QStringLiteral("D2");  // single-level

// The dialog's tree reads departments, positions and holders, so the organisation and shell tables
// are created along with the document tables.
QList<db::TableDef> tables() { return ShellTables() + OrganisationTables() + DocumentsTables(); }

// Departments 2 财务部 (shown first), 21 会计科 under it, 1 总部; positions P1, P2 of 财务部 (P1
// held by 张三), P3 of 会计科, P4 and P5 of 总部; P9 without a category, never offered.
bool writeFixture(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "显示协调位置"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号"};
    const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型", "修改路径", "部门主管审批"};
    // 显示协调位置 2, 1 and 3 put 财务部 first. P9's category X has no 岗位类别 row. kMulti is stored with 修改路径
    // 1 and 部门主管审批 1; kSingle with 修改路径 NULL and 部门主管审批 0.
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "职能"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称"}, {"C", "员工"})
        && db.insert("职能部门new", dept, {"1", "总部", "A", 2})
        && db.insert("职能部门new", dept, {"2", "财务部", "A", 1})
        && db.insert("职能部门new", dept, {"21", "会计科", "A", 3})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"21", "2", QDate(2020, 1, 1)})
        && db.insert("员工档案", {"工号", "姓名"}, {"E1", "张三"})
        && db.insert("岗位信息new", position, {"P1", "经理", "2", "C", "E1"})
        && db.insert("岗位信息new", position, {"P2", "会计", "2", "C", QVariant()})
        && db.insert("岗位信息new", position, {"P3", "出纳", "21", "C", QVariant()})
        && db.insert("岗位信息new", position, {"P4", "主任", "1", "C", QVariant()})
        && db.insert("岗位信息new", position, {"P5", "秘书", "1", "C", QVariant()})
        && db.insert("岗位信息new", position, {"P9", "临时", "2", "X", QVariant()})
        && db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"01", "发文"})
        && db.insert("XZ文件名称", document, {kMulti, "会议通知", "01", "多级", 1, 1})
        && db.insert("XZ文件名称", document, {kSingle, "公告", "01", "单级", QVariant(), 0});
}

// Maps each step's position to its department, both for writing steps and for opening the right
// department in the tree. P9 and P0 are absent.
const QMap<QString, QString> kDeptOf{{"P1", "2"}, {"P2", "2"}, {"P3", "21"}, {"P4", "1"}, {"P5", "1"}};

// Steps "P1:1" of the number, in ID order.
bool writeSteps(TestDatabase& db, const QString& number, const QStringList& steps)
{
    // "P2:2" splits at the first ':' into position P2 and 环节序号 2. 单级流转 and 需要回复 start at 0, and
    // rows get IDs in list order.
    for (const QString& step : steps) {
        const QString position = step.section(u':', 0, 0);
        // Returns false at the first failed insert; rows written before it stay.
        if (!db.insert("XZ文件默认流转路径设置", {"文件编号", "部门编号", "岗位编号", "环节序号", "单级流转", "需要回复"},
                       {number, kDeptOf.value(position), position, step.section(u':', 1).toInt(), 0, 0}))
            return false;
    }
    return true;
}

QStringList storedSteps(TestDatabase& db, const QString& number)
{
    // Gives the same "P1:1" form that writeSteps takes, in ID order rather than step order, by
    // turning db.rows' '|' into ':'.
    return db.rows("SELECT 岗位编号, 环节序号 FROM XZ文件默认流转路径设置 WHERE 文件编号 = ? ORDER BY ID", {number})
        .replaceInStrings(QStringLiteral("|"), QStringLiteral(":"));
}

DocumentChildContext contextOf(const QString& number, const QString& name, bool multiLevel)
{
    // Mirrors what the hub hands over. formTag is the number, and labelTag is "0" for multi-level
    // and "1" for single-level. The caption has two spaces before the level, e.g. "FW'1 会议通知
    // 多级流转".
    DocumentChildContext context;
    context.formTag = number;
    context.labelTag = multiLevel ? "0" : "1";
    context.labelCaption = number + u' ' + name + (multiLevel ? "  多级流转" : "  单级流转");
    context.multiLevel = multiLevel;
    return context;
}

// Opens the routing dialog over the hub, as the hub's "流程设置" does, and unloads both at the end.
struct Opened {
    // Declared before f and so built first: the hub is loaded before the routing dialog opens over
    // it.
    OpenDialog<Hub> hub;
    R* f = nullptr;
    explicit Opened(const QString& number, bool multiLevel = true)
    {
        // kMulti is named 会议通知; any other number gets 公告.
        OpenRoutingDialog(contextOf(number, number == kMulti ? "会议通知" : "公告", multiLevel));
        f = LoadedForm<R>();
    }
    ~Opened()
    {
        // Unloads only a dialog that is still loaded, since a test may already have closed it.
        if (R* open = LoadedForm<R>())
            open->Unload();
    }
    R* operator->() const { return f; }
    // The user goes to the hub and comes back.
    void reactivate()
    {
        // Showing the hub and then the dialog makes the dialog active again, which runs its
        // activation step, as the flag test relies on.
        hub->Show();
        f->Show();
    }
};

// Rows of the step list as "position code:step".
QStringList listedSteps(const R& f)
{
    QStringList steps;
    // Row 0 is the header. Column 2 holds "P1 经理 …", whose first word is the position code, and
    // column 3 holds the step number.
    for (int row = 1; row < f.MSFlexGrid2->Rows(); ++row)
        steps << f.MSFlexGrid2->TextMatrix(row, 2).section(u' ', 0, 0) + u':' + f.MSFlexGrid2->TextMatrix(row, 3);
    return steps;
}

void doubleClickNode(KeyedTree& tree, const QString& key)
{
    TreeNode* node = tree.Node(key);
    QVERIFY2(node, qPrintable(key));
    node->EnsureVisible();
    const QRect r = tree.visualItemRect(node);
    // At most 40 pixels in from the item's left edge, so the click lands on the label even when
    // the item rect is wide.
    const QPoint at(r.left() + qMin(r.width() / 2, 40), r.center().y());
    // A single click comes first, then the double click, so the node is current before the double
    // click reaches it.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

// Picks the position from the tree as a user does: the triangle, the department, a double click.
void pick(R& f, const QString& position)
{
    // Command10 toggles the tree, so it is clicked only while the tree is hidden.
    if (!f.TreeView1->isVisible())
        QTest::mouseClick(f.Command10, Qt::LeftButton);
    // Department nodes are keyed "$" plus the department code and positions "G" plus the position
    // code. Clicking the department loads its positions so the "G" node exists.
    ClickNode(*f.TreeView1, QStringLiteral("$") + kDeptOf.value(position));
    doubleClickNode(*f.TreeView1, QStringLiteral("G") + position);
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

} // namespace

class TestRouting : public QObject {
    Q_OBJECT

private slots:

    void opensTheRouteOfTheDocument()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, kMulti, {"P2:2", "P1:1", "P3:3"}));
        // A step whose position is gone is not listed.
        QVERIFY(db.exec("INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号) VALUES (?, '2', 'P0', 4)",
                        {kMulti}));
        ScriptedUi ui;
        Opened f(kMulti);

        QCOMPARE(f->windowTitle(), QStringLiteral("文件默认流转路径设置"));
        QCOMPARE(f->Label1[0]->text(), QStringLiteral("FW'1 会议通知  多级流转"));
        QCOMPARE(f->Label1Tag(), QStringLiteral("0"));
        // Listed by 环节序号, not ID: P1 (ID 2) comes before P2 (ID 1). The columns are row,
        // department, position, step, reply flag and ID.
        QCOMPARE(GridRows(*f->MSFlexGrid2),
                 (QStringList{"1|2 财务部|P1 经理|1|否|2", "2|2 财务部|P2 会计|2|否|1", "3|21 会计科|P3 出纳|3|否|3"}));
        // The ID column is kept in the grid but hidden.
        QCOMPARE(f->MSFlexGrid2->ColWidth(5), 0);
        // Both move buttons are enabled for a multi-level document.
        QVERIFY(f->Command32[0]->isEnabled() && f->Command32[1]->isEnabled());
        // Right after opening, nothing is selected: the step box is empty and disabled.
        QVERIFY(f->Text13->Text().isEmpty() && !f->Text14->isEnabled());
        QVERIFY(!f->TreeView1->isVisible());

        // Departments by 显示协调位置, all with picture 1, the first expanded; positions with
        // code, name and holder on the first click, once.
        QCOMPARE(f->TreeView1->NodeAt(1)->Key(), QStringLiteral("$2"));
        // Before any click, the tree holds departments only, sorted by 显示协调位置.
        QVERIFY(f->TreeView1->NodeAt(1)->Expanded());
        QCOMPARE(f->TreeView1->Node("$21")->Image(), 1);
        click(f->Command10);
        ClickNode(*f->TreeView1, "$2");
        // The second click checks that positions are loaded only once: 财务部 ends with three
        // children, and P9 is not among them.
        ClickNode(*f->TreeView1, "$2");
        QCOMPARE(f->TreeView1->Node("$2")->Children(), 3); // 会计科, P1, P2
        QCOMPARE(f->TreeView1->Node("GP1")->Text(), QStringLiteral("P1 经理 张三"));
        // A vacant position keeps the trailing space where the holder's name would go.
        QCOMPARE(f->TreeView1->Node("GP2")->Text(), QStringLiteral("P2 会计 "));
        QCOMPARE(f->TreeView1->Node("GP1")->Image(), 2);
        QVERIFY(!f->TreeView1->Node("GP9"));
        // Opening and browsing show no message box.
        QCOMPARE(ui.boxes().size(), 0);
    }

    void changesTheRoute_data()
    {
        // Each row holds the stored steps, a script of ", "-separated actions, the steps stored
        // afterwards and the one expected message, or empty.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        const QStringList four{"P1:1", "P2:2", "P3:3", "P4:4"};
        // A new step gets the next number after the existing steps: 1 on an empty route, 4 after
        // three.
        QTest::newRow("add on an empty route") << QStringList() << "add P2" << QStringList{"P2:1"} << "";
        QTest::newRow("add after three steps")
            << QStringList{"P1:1", "P3:2", "P4:3"} << "add P2" << QStringList{"P1:1", "P3:2", "P4:3", "P2:4"} << "";
        // Deleting step 2 renumbers the later steps down by one.
        QTest::newRow("delete step 2 of 4") << four << "delete 2" << QStringList{"P1:1", "P3:2", "P4:3"} << "";
        // With no row clicked, delete does nothing and shows nothing.
        QTest::newRow("delete right after opening") << four << "delete" << four << "";
        // With no row clicked, save finds the boxes empty and asks for a department.
        QTest::newRow("save right after opening") << four << "save" << four << "请选择部门！";
        // After reactivation the boxes keep their texts but the selection is dropped, so delete
        // does nothing and save asks for a step to be chosen.
        QTest::newRow("delete after coming back") << four << "reactivate, delete" << four << "";
        QTest::newRow("save after coming back")
            << four << "reactivate, save" << four << "请先在列表中选择要修改的流转环节！";
        // Moves past either end change nothing and show no message.
        QTest::newRow("up on the first row") << four << "up 1" << four << "";
        QTest::newRow("down on the last row") << four << "down 4" << four << "";
        // Moving up swaps the 环节序号 of the row and the row above; the IDs stay where they were.
        QTest::newRow("up on the third row")
            << QStringList{"P1:1", "P2:2", "P3:3"} << "up 3" << QStringList{"P1:1", "P2:3", "P3:2"} << "";
        QTest::newRow("down on the first row")
            << QStringList{"P1:1", "P2:2", "P3:3"} << "down 1" << QStringList{"P1:2", "P2:1", "P3:3"} << "";
        QTest::newRow("a listed position refused")
            << QStringList{"P1:1", "P2:2"} << "add P1" << QStringList{"P1:1", "P2:2"} << "此岗位信息已存在！";
        // Leaving add mode refills the boxes with the last listed step, and saving them is refused
        // as a position already listed.
        QTest::newRow("the last step refused after 新建")
            << QStringList{"P1:1", "P2:2"} << "cancel, save" << QStringList{"P1:1", "P2:2"} << "此岗位信息已存在！";
        // Picking another position for a clicked step replaces its position and keeps its number.
        QTest::newRow("a clicked step repointed")
            << QStringList{"P1:1", "P2:2"} << "click 2, pick P5" << QStringList{"P1:1", "P5:2"} << "";
    }

    void changesTheRoute()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, action);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, kMulti, before));
        ScriptedUi ui;
        // ui.pending is checked at the end, so an expected message that never appears fails the
        // row as well.
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, ui::AppTitle(), kInfo);
        Opened f(kMulti);

        for (const QString& part : action.split(QStringLiteral(", "))) {
            // The verb is the first word, and the rest of the part is its argument, e.g. "delete
            // 2" gives "delete" and "2".
            const QString verb = part.section(u' ', 0, 0);
            const QString what = part.section(u' ', 1);
            if (verb == "add") {
                click(f->Command6);
                // In add mode Command6 reads 取消, and the step box proposes the next number.
                QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
                QCOMPARE(f->Text14->Text(), QString::number(before.size() + 1));
                pick(*f.f, what);
                click(f->Command9);
            } else if (verb == "click") {
                ClickCell(*f->MSFlexGrid2, what.toInt());
            } else if (verb == "pick") {
                pick(*f.f, what);
                click(f->Command9);
            } else if (verb == "delete") {
                if (!what.isEmpty())
                    ClickCell(*f->MSFlexGrid2, what.toInt());
                click(f->Command8);
            } else if (verb == "save") {
                click(f->Command9);
            } else if (verb == "reactivate") {
                // Row 2 is always P2 in the rows that use this verb.
                ClickCell(*f->MSFlexGrid2, 2);
                QCOMPARE(f->Text1->Text(), QStringLiteral("P2 会计"));
                f.reactivate();
                QCOMPARE(f->Text1->Text(), QStringLiteral("P2 会计")); // the boxes keep their texts
            } else if (verb == "cancel") {
                click(f->Command6);
                // The first click enters add mode and the second leaves it; the caption then reads
                // 新建 rather than 新增.
                click(f->Command6);
                QCOMPARE(f->Command6->text(), QStringLiteral("新建"));
                QCOMPARE(f->Text1->Text(), f->MSFlexGrid2->TextMatrix(f->MSFlexGrid2->Rows() - 1, 2));
            } else if (verb == "up" || verb == "down") {
                ClickCell(*f->MSFlexGrid2, what.toInt());
                // Command32[0] moves the selected step up and Command32[1] moves it down.
                click(f->Command32[verb == "up" ? 0 : 1]);
            }
        }

        QCOMPARE(storedSteps(db, kMulti), after);
        // The list shows exactly as many rows as are stored.
        QCOMPARE(listedSteps(*f.f).size(), after.size());
        QCOMPARE(ui.pending(), 0);
    }

    void moveShowsTheMovedStep()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, kMulti, {"P1:1", "P2:2", "P3:3"}));
        ScriptedUi ui;
        Opened f(kMulti);
        ClickCell(*f->MSFlexGrid2, 3);
        click(f->Command32[0]);
        QCOMPARE(listedSteps(*f.f), (QStringList{"P1:1", "P3:2", "P2:3"}));
        // The selection follows the moved step to row 2, and the boxes show it with its new
        // number.
        QCOMPARE(f->MSFlexGrid2->Row(), 2);
        QCOMPARE(f->Text1->Text(), QStringLiteral("P3 出纳"));
        QCOMPARE(f->Text14->Text(), QStringLiteral("2"));
        // Moving on: the shown step goes up once more.
        click(f->Command32[0]);
        QCOMPARE(listedSteps(*f.f), (QStringList{"P3:1", "P1:2", "P2:3"}));
        // At the top nothing is written, and nothing is shown.
        click(f->Command32[0]);
        // P3 already has step 1, so the stored order is unchanged from the previous move.
        QCOMPARE(storedSteps(db, kMulti), (QStringList{"P1:2", "P2:3", "P3:1"}));
        // The selection is cleared to the header row, and the boxes are emptied.
        QCOMPARE(f->MSFlexGrid2->Row(), 0);
        QVERIFY(f->Text1->Text().isEmpty());
    }

    void savesTheReplyFlagOfAStep()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, kMulti, {"P1:1", "P2:2"}));
        ScriptedUi ui;
        Opened f(kMulti);
        ClickCell(*f->MSFlexGrid2, 1);
        // Sets the reply flag of the clicked step P1 before saving.
        f->Check2->SetValue(CheckBox::vbChecked);
        click(f->Command9);
        QCOMPARE(db.rows("SELECT 岗位编号, 环节序号, 需要回复, 单级流转 FROM XZ文件默认流转路径设置 ORDER BY ID"),
                 (QStringList{"P1|1|1|0", "P2|2|0|0"}));
        // The grid shows the saved flag as 是.
        QCOMPARE(f->MSFlexGrid2->TextMatrix(1, 4), QStringLiteral("是"));
        // Added with the reply box ticked.
        click(f->Command6);
        pick(*f.f, "P4");
        f->Check2->SetValue(CheckBox::vbChecked);
        click(f->Command9);
        // The new step gets ID 3, department 1 from P4, and step 3 after the two existing steps.
        QCOMPARE(db.rows("SELECT 文件编号, 部门编号, 岗位编号, 环节序号, 需要回复 FROM XZ文件默认流转路径设置 WHERE ID = 3"),
                 QStringList{"FW'1|1|P4|3|1"});
        QCOMPARE(GridRows(*f->MSFlexGrid2).last(), QStringLiteral("3|1 总部|P4 主任 |3|是|3"));
        // After a successful add, Command6 is back to 新增.
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
    }

    void singleLevelSelection()
    {
        TestDatabase db(tables());
        // A single-level route stores 环节序号 0.
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, kSingle, {"P4:0"}));
        ScriptedUi ui;
        Opened f(kSingle, false);
        // Move buttons are disabled for single-level routes.
        QVERIFY(!f->Command32[0]->isEnabled() && !f->Command32[1]->isEnabled());
        // The step box shows 1 at once in single-level mode.
        QCOMPARE(f->Text14->Text(), QStringLiteral("1"));

        click(f->Command6);
        // In single-level mode 新增 opens a selection: Command6 confirms it as 选择, Command9 cancels
        // it as 取消, and delete is disabled.
        QCOMPARE(f->Command6->text(), QStringLiteral("选择"));
        QCOMPARE(f->Command9->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command8->isEnabled());
        QVERIFY(f->TreeView1->isVisible() && f->TreeView1->Checkboxes());

        // 总部's positions loaded, then 财务部 ticked: its sub-department and its loaded positions,
        // not the positions of its sub-department.
        ClickNode(*f->TreeView1, "$1");
        ClickNode(*f->TreeView1, "$2");
        ClickNode(*f->TreeView1, "$21");
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("$2"));
        for (const char* key : {"$2", "$21", "GP1", "GP2"})
            QVERIFY2(f->TreeView1->Node(key)->Checked(), key);
        QVERIFY(!f->TreeView1->Node("GP3")->Checked());
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("$21"));
        QVERIFY(!f->TreeView1->Node("GP3")->Checked());          // 会计科 was ticked: unticked now
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("GP4")); // already a step: added again
        // A double click while the tree shows check boxes picks nothing.
        doubleClickNode(*f->TreeView1, "GP5");
        QVERIFY(f->Text1->Text().isEmpty());

        // Ticked departments write no rows themselves. Each ticked position becomes a step with
        // 环节序号 0 and 单级流转 1, even P4, which is already listed.
        click(f->Command6);
        QCOMPARE(db.rows("SELECT 部门编号, 岗位编号, 环节序号, 单级流转, 需要回复 FROM XZ文件默认流转路径设置 ORDER BY ID"),
                 (QStringList{"1|P4|0|0|0", "1|P4|0|1|0", "2|P1|0|1|0", "2|P2|0|1|0"}));
        // The first row is P4's step from the fixture.
        QCOMPARE(GridRows(*f->MSFlexGrid2).mid(1),
                 (QStringList{"2|1 总部|P4 主任 |0|否|2", "3|2 财务部|P1 经理 张三|0|否|3", "4|2 财务部|P2 会计 |0|否|4"}));
        // Confirming closes the selection and restores the normal captions.
        QVERIFY(!f->TreeView1->isVisible());
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        QCOMPARE(f->Command9->text(), QStringLiteral("保存"));
        QVERIFY(f->Command8->isEnabled());

        // A save rewrites the shown step with 环节序号 0, whatever the step box showed before.
        ClickCell(*f->MSFlexGrid2, 1);
        f->Check2->SetValue(CheckBox::vbChecked);
        click(f->Command9);
        // Saving also sets 单级流转 to 1 on the fixture's step, which was written with 0.
        QCOMPARE(db.rows("SELECT 环节序号, 单级流转, 需要回复 FROM XZ文件默认流转路径设置 WHERE ID = 1"),
                 QStringList{"0|1|1"});
        // Deleting renumbers nothing.
        ClickCell(*f->MSFlexGrid2, 2);
        click(f->Command8);
        // Only ID 2 is removed; the other IDs and numbers stay.
        QCOMPARE(db.rows("SELECT ID, 环节序号 FROM XZ文件默认流转路径设置 ORDER BY ID"),
                 (QStringList{"1|0", "3|0", "4|0"}));

        // "取消" ends a selection without adding anything.
        click(f->Command6);
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("GP5"));
        // Command9 acts as 取消 here and drops the tick on P5.
        click(f->Command9);
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        QCOMPARE(f->Command9->text(), QStringLiteral("保存"));
        // Still the three steps that remained after the delete.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件默认流转路径设置"), QStringList{"3"});
        QCOMPARE(ui.boxes().size(), 0);
    }

    void singleLevelSelectionIsAllOrNone()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        // Only the P2 insert fails; ticking 财务部 also ticks P1, whose insert succeeds on its own.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON XZ文件默认流转路径设置 WHEN NEW.岗位编号 = 'P2'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        ui.expect("refused", ui::vbOK, ui::AppTitle(), kInfo);
        Opened f(kSingle, false);
        click(f->Command6);
        ClickNode(*f->TreeView1, "$2");
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("$2"));
        click(f->Command6);
        // P1's row is not kept either: the selection is written as a whole or not at all.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件默认流转路径设置"), QStringList{"0"});
        // The grid holds only its header.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        QCOMPARE(f->Command6->text(), QStringLiteral("选择")); // still selecting: the user can try again
    }

    void flagsAreWrittenAtOnceAndOnActivation()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        {
            // 修改路径 empty and 部门主管审批 0 on a single-level document: both shown unticked,
            // and written back as 0.
            Opened f(kSingle, false);
            QCOMPARE(f->Check1->Value(), CheckBox::vbUnchecked);
            QCOMPARE(f->Check3->Value(), CheckBox::vbUnchecked);
            // Opening writes both flags back at once, with the empty 修改路径 stored as 0.
            QCOMPARE(db.rows("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?", {kSingle}),
                     QStringList{"0|0"});
            click(f->Check1);
            // Each click writes its own flag immediately, with no save.
            QCOMPARE(db.rows("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?", {kSingle}),
                     QStringList{"1|0"});
            click(f->Check3);
            QCOMPARE(db.rows("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?", {kSingle}),
                     QStringList{"1|1"});

            // Another program clears 修改路径; coming back shows and writes what is stored.
            QVERIFY(db.exec("UPDATE XZ文件名称 SET 修改路径 = NULL, 部门主管审批 = 0 WHERE 文件编号 = ?", {kSingle}));
            f.reactivate();
            QCOMPARE(f->Check1->Value(), CheckBox::vbUnchecked);
            QCOMPARE(f->Check3->Value(), CheckBox::vbUnchecked);
            // Activation reads the stored values again and writes them back, so NULL becomes 0
            // once more.
            QCOMPARE(db.rows("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?", {kSingle}),
                     QStringList{"0|0"});
            // The other document is untouched.
            QCOMPARE(db.rows("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?", {kMulti}),
                     QStringList{"1|1"});
        }
        // A number without a document: the failure is told, the boxes keep their state.
        ui.expect("没有编号为“X9”的文件，可能已被他人删除。", ui::vbOK, ui::AppTitle(), kInfo);
        // X9 has no row in XZ文件名称.
        OpenRoutingDialog(contextOf("X9", "无", true));
        R* f = LoadedForm<R>();
        QCOMPARE(f->Check1->Value(), CheckBox::vbChecked);
        // No steps are listed for the missing number.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        f->Unload();
        QCOMPARE(ui.pending(), 0);
    }

    void theHubPointsTheOpenDialog()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, kMulti, {"P1:1", "P2:2"}));
        // Registered so that the hub's Command7 can open the routing dialog.
        RegisterDocumentsDialogs();
        ScriptedUi ui;
        OpenDialog<Hub> hub;
        ClickCell(*hub->MSFlexGrid1, 1);
        ClickCell(*hub->MSFlexGrid2, 2); // FW'1, multi-level (by number: D2, FW'1)
        QCOMPARE(hub->Text3->Text(), kMulti);
        click(hub->Command7);
        R* f = LoadedForm<R>();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->Tag(), kMulti);
        QCOMPARE(listedSteps(*f), (QStringList{"P1:1", "P2:2"}));
        // Leaves the dialog in add mode to check that the hub's change resets it.
        click(f->Command6); // adding a third step

        // Converted to single-level in the hub: the open dialog follows, so "新增" now selects.
        ui.expect("已经设置了多级流转的流转环节，是否要改成单级流转？", ui::vbYes);
        // Option1[1] is single-level; after the confirmation every step's 环节序号 becomes 0.
        click(hub->Option1[1]);
        QCOMPARE(db.rows("SELECT 环节序号 FROM XZ文件默认流转路径设置 ORDER BY ID"), (QStringList{"0", "0"}));
        QCOMPARE(f->Label1[0]->text(), QStringLiteral("FW'1 会议通知  单级流转"));
        QCOMPARE(f->Label1Tag(), QStringLiteral("1"));
        QVERIFY(!f->Command32[0]->isEnabled());
        // The caption is reset from add mode, and 新增 now starts a single-level selection.
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        QCOMPARE(listedSteps(*f), (QStringList{"P1:0", "P2:0"}));
        click(f->Command6);
        QCOMPARE(f->Command6->text(), QStringLiteral("选择"));
        // Command9 reads 取消 during the selection and ends it.
        click(f->Command9);

        // "流程设置" on the other document points the same dialog at it; captions stay.
        hub->Show();
        ClickCell(*hub->MSFlexGrid2, 1);
        QCOMPARE(hub->Text3->Text(), kSingle);
        click(hub->Command7);
        // The same dialog is reused rather than a second one opened.
        QCOMPARE(LoadedForm<R>(), f);
        QCOMPARE(f->Tag(), kSingle);
        QCOMPARE(f->Label1[0]->text(), QStringLiteral("D2 公告  单级流转"));
        // D2 has no steps, so only the header row remains.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);

        // Back to multi-level in the hub: numbered again, and the dialog opens multi-level.
        hub->Show();
        ClickCell(*hub->MSFlexGrid2, 2);
        ui.expect("已经设置了单级流转的流转环节，是否要改成多级流转？", ui::vbYes);
        click(hub->Option1[0]);
        // Converting back numbers the steps 1 and 2 in ID order.
        QCOMPARE(db.rows("SELECT 环节序号 FROM XZ文件默认流转路径设置 ORDER BY ID"), (QStringList{"1", "2"}));
        QCOMPARE(f->Tag(), kMulti);
        QCOMPARE(f->Label1Tag(), QStringLiteral("0"));
        QVERIFY(f->Command32[0]->isEnabled());
        // The single-level "1" in the step box is cleared.
        QVERIFY(f->Text14->Text().isEmpty()); // no longer the single-level "1"
        QCOMPARE(listedSteps(*f), (QStringList{"P1:1", "P2:2"}));
        f->Unload();
        QCOMPARE(ui.pending(), 0);
    }

    void closesAndOpensAfresh()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        {
            Opened f(kMulti);
            click(f->Command6);
            // Command1 closes and unloads the dialog while it is still in add mode.
            click(f->Command1);
            QVERIFY(!LoadedForm<R>());
        }
        Opened f(kMulti);
        // The reopened dialog starts in 新增/保存 without check boxes, so the earlier add mode is not
        // carried over.
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        QCOMPARE(f->Command9->text(), QStringLiteral("保存"));
        QVERIFY(!f->TreeView1->Checkboxes());
    }
};

// Q_OBJECT is declared in this .cpp, so the moc output included below is needed for QTEST_MAIN to
// run the private slots.
QTEST_MAIN(TestRouting)
#include "test_routing.moc"
