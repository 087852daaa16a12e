// Tab "预算调整审批路径设置" of the budget plan window: the adjustment paths of the selected
// system with their bounds, categories, stop and delete, and the steps of the path shown with
// the department picker, numbering and renumbering.

#include "budget_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "budget/adjustment_categories_dialog.h"
#include "budget/budget_plan_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/session.h"

#include <QDate>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using F = Frm预算计划体系设置;

// Title that the test expects on every message box it scripts, except the report of a failed
// statement, which carries 系统提示 instead.
const QString kApp = QStringLiteral("枢衡");
// Worked out once, when the program starts; a stored date compares as this text plus " 00:00:00",
// while the grids show it bare.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
// The rows come back joined by '|'. "说明 IS NULL" gives 1 where the description is empty, so a path
// saved after Text7[4] is cleared reads "1" there. Ordering by ID puts a newly added path after
// the fixture's four, at index 4.
const QString kPaths = QStringLiteral("SELECT 审批路径编号, 审批路径名称, 上限, 下限, 说明 IS NULL, 设置日期, 体系编号,"
                                      " 科目类别, 终止日期 FROM 预算调整审批路径设置 ORDER BY ID");
// Ordered by path code and then step number, so P1's rows come before P2's, and a P1 step numbered
// 5 sorts after step 4 whatever its ID.
const QString kSteps = QStringLiteral(
    "SELECT 审批路径编号, 审批序号, 部门编号, 岗位编号 FROM 预算调整审批路径 ORDER BY 审批路径编号, 审批序号, ID");

// Departments 10 (top), 20 and 30 under it; 40 is stopped and 50 hangs under a department that
// does not exist, so neither is in the tree. Systems S01 (paths P1 and P2), S02 (Q1 and a code
// made of quotes) and S03 (none). P1 has three steps and a fourth whose department row is gone;
// P2 has a step of department 50 and one of department 20.
bool writeFixture(TestDatabase& db)
{
    // Department 30 is inserted before 20, so a tree listed 10, 20, 30 shows that the dialog sorts
    // by code rather than by insertion order.
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期"};
    const QStringList link{"职能部门编号", "上级部门编号", "起始日期"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "终止日期"};
    const QStringList path{"审批路径编号", "审批路径名称", "上限", "下限", "说明", "设置日期", "体系编号", "科目类别"};
    const QStringList step{"审批路径编号", "审批序号", "部门编号", "岗位编号"};
    // An empty QVariant written where a column is to stay NULL: 终止日期 of the active departments and
    // positions, and 说明 of P2, Q1 and the quote-code path.
    const QVariant null;
    // Each insert is chained with &&, so the first failure skips every later insert and
    // writeFixture returns false.
    bool ok = db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"});
    // A stopped department gets 终止日期 2020-01-01; the others get NULL.
    for (const auto& [code, name, stopped] : QList<std::tuple<const char*, const char*, bool>>{{"10", "总经理室", false},
                                                                                               {"30", "工程部", false},
                                                                                               {"20", "财务部", false},
                                                                                               {"40", "已撤销", true},
                                                                                               {"50", "孤立部门", false}})
        ok = ok && db.insert("职能部门new", dept, {code, name, "A", stopped ? QVariant(QDate(2020, 1, 1)) : null});
    // Department 10 has no link row and so is the root. Department 50 points to 99, which has no
    // department row, so 50 has no place in the tree.
    ok = ok && db.insert("上级部门new", link, {"20", "10", QDate(2020, 1, 1)})
      && db.insert("上级部门new", link, {"30", "10", QDate(2020, 1, 1)})
      && db.insert("上级部门new", link, {"50", "99", QDate(2020, 1, 1)});
    // 20002 is inserted before 20001 and 20003 is stopped; the picker is expected to list 20001
    // then 20002. 60001 belongs to department 60, which has no department row, and it is used by
    // P1's fourth step.
    for (const auto& [code, name, deptCode, stopped] :
         QList<std::tuple<const char*, const char*, const char*, bool>>{{"10001", "总经理", "10", false},
                                                                        {"20002", "出纳", "20", false},
                                                                        {"20001", "会计", "20", false},
                                                                        {"20003", "旧岗位", "20", true},
                                                                        {"30001", "工程师", "30", false},
                                                                        {"50001", "专员", "50", false},
                                                                        {"60001", "无部门岗位", "60", false}})
        ok = ok
          && db.insert("岗位信息new", position, {code, name, deptCode, stopped ? QVariant(QDate(2020, 1, 1)) : null});
    // The three systems share department category A and are named 体系 followed by their code.
    for (const char* code : {"S01", "S02", "S03"})
        ok = ok
          && db.insert("预算体系索引", {"体系编号", "体系名称", "部门类别代号"},
                       {code, QStringLiteral("体系") + QString::fromUtf8(code), "A"});
    // Only 差旅 and 办公 are category rows. P2's 旧类别 is in no row, and Q1 uses 全部科目, which the combo
    // shows first. P2's upper bound 50000.5 checks the two-place display.
    ok = ok && db.insert("预算调整科目类别", {"科目类别"}, {"差旅"})
      && db.insert("预算调整科目类别", {"科目类别"}, {"办公"})
      && db.insert("预算调整审批路径设置", path, {"P1", "小额调整", 1000, 0, "日常", QDate(2024, 3, 1), "S01", "差旅"})
      && db.insert("预算调整审批路径设置", path,
                   {"P2", "大额调整", 50000.5, 1000, null, QDate(2024, 3, 2), "S01", "旧类别"})
      && db.insert("预算调整审批路径设置", path, {"Q1", "其他", 0, 0, null, QDate(2024, 3, 3), "S02", "全部科目"})
      && db.insert("预算调整审批路径设置", path,
                   {"x' OR 'a'='a", "引号", 0, 0, null, QDate(2024, 3, 4), "S02", "全部科目"});
    // P1 steps 1 to 3 point to departments in the tree. P1 step 4 and P2 step 1 point to
    // departments 60 and 50, which are not in it.
    for (const auto& [code, number, deptCode, positionCode] :
         QList<std::tuple<const char*, int, const char*, const char*>>{{"P1", 1, "10", "10001"},
                                                                       {"P1", 2, "20", "20001"},
                                                                       {"P1", 3, "30", "30001"},
                                                                       {"P1", 4, "60", "60001"},
                                                                       {"P2", 1, "50", "50001"},
                                                                       {"P2", 2, "20", "20002"}})
        ok = ok && db.insert("预算调整审批路径", step, {code, number, deptCode, positionCode});
    // True only when every insert above succeeded.
    return ok;
}

// Clears the shared LoginSession before setting the user code, department and position, so no
// value set by an earlier test carries over.
void login()
{
    LoginSession.clear();
    LoginSession.gUserCode = QStringLiteral("1002");
    LoginSession.gDeptName = QStringLiteral("财务部");
    LoginSession.gPositionName = QStringLiteral("会计");
}

// The user clicks the system's row on the first tab and goes to the adjustment tab.
void selectSystem(F& f, int row)
{
    // Row 0 of a grid is its header, so the rows passed here count from 1. Tab 4 is the adjustment
    // tab, and the system's paths and steps are read on the click made on tab 0.
    f.SSTab1->setCurrentIndex(0);
    ClickCell(*f.MSFlexGrid1, row);
    f.SSTab1->setCurrentIndex(4);
}

// Gives six texts in order: code, name, upper bound, lower bound and description from Text7, then
// the category shown by Combo15.
QStringList pathEditor(const F& f)
{
    QStringList texts;
    for (const TextBox* box : f.Text7)
        texts << box->Text();
    texts << f.Combo15->Text();
    return texts;
}

// The department box shows text, such as "20 财务部", and its Tag holds the department code alone,
// which is what a saved step stores.
QStringList stepEditor(const F& f)
{
    return {f.Text8[0]->Text(), f.Text8[1]->Text(), f.Text8[1]->Tag(), f.Combo16->Text()};
}

// Goes through the button as a user would. The tests call the Command…_Click handlers directly
// only to reach handlers whose buttons are disabled.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// category is a Combo15 list index; -1 leaves no category chosen.
void fillPath(F& f, const QString& code, const QString& name, const QString& upper, const QString& lower, int category)
{
    f.Text7[0]->SetText(code);
    f.Text7[1]->SetText(name);
    f.Text7[2]->SetText(upper);
    f.Text7[3]->SetText(lower);
    f.Combo15->SetListIndex(category);
}

// Visits the nodes by their 1-based index and gives each as "parentKey>key text image", with no
// parent part on a root, e.g. "$10>$20 20 财务部 1".
QStringList nodes(const KeyedTree& tree)
{
    QStringList out;
    for (int i = 1; i <= tree.Count(); ++i) {
        const TreeNode* node = tree.NodeAt(i);
        out << (node->Parent() ? node->Parent()->Key() + QStringLiteral(">") : QString()) + node->Key() + u' '
                   + node->Text() + u' ' + QString::number(node->Image());
    }
    return out;
}

} // namespace

// Each test builds its own database from BudgetTestTables, writes the fixture and opens a new
// dialog, so no test depends on another. Each ui.expect call names a message box the dialog is to
// show and the answer to give it.
class TestAdjustmentPaths : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test slot, so each one starts from the same login.
    void init() { login(); }

    void showsThePathsAndStepsOfTheSelectedSystem()
    {
        TestDatabase db(BudgetTestTables());
        // The fixture is written only once the database reports ok.
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Loaded once: active departments by code, picture 1, no positions; the picker is hidden.
        QCOMPARE(nodes(*f->TreeView1), (QStringList{"$10 10 总经理室 1", "$10>$20 20 财务部 1", "$10>$30 30 工程部 1"}));
        // The picker tree is filled when the dialog opens but stays hidden until Command22 is
        // pressed.
        QVERIFY(!f->TreeView1->isVisible());
        // 全部科目 heads the list, and the category rows follow in insertion order.
        QCOMPARE(Lines(*f->Combo15), (QStringList{"全部科目", "差旅", "办公"}));
        QCOMPARE(f->Combo15->ListIndex(), -1);
        // In the step grid, columns 3 to 5 hold the department code, the position code and the row
        // ID, as in "1|总经理室|总经理|10|10001|1"; they are kept at zero width.
        for (int col = 3; col < 6; ++col)
            QCOMPARE(f->MSFlexGrid5->ColWidth(col), 0);
        // Column 9 of the path grid, the row ID, is given a width.
        QVERIFY(f->MSFlexGrid6->ColWidth(9) > 0);

        selectSystem(*f, 1);
        // Bounds are shown with two places. The empty 终止日期 and P2's NULL description show as blank
        // cells.
        QCOMPARE(GridRows(*f->MSFlexGrid6), (QStringList{"1|P1|小额调整|1000.00|0.00|差旅|2024-03-01||日常|1",
                                                         "2|P2|大额调整|50000.50|1000.00|旧类别|2024-03-02|||2"}));
        // The first path is loaded into the editor as soon as the system is chosen.
        QCOMPARE(pathEditor(*f), (QStringList{"P1", "小额调整", "1000.00", "0.00", "日常", "差旅"}));
        // In edit mode the code box is read-only and Command20[0] offers 新增. The text 取消 on it
        // marks add mode.
        QVERIFY(f->Text7[0]->isReadOnly());
        QCOMPARE(f->Command20[0]->text(), QStringLiteral("新增"));
        // Step 4's department row is gone: it is not listed.
        QCOMPARE(GridRows(*f->MSFlexGrid5),
                 (QStringList{"1|总经理室|总经理|10|10001|1", "2|财务部|会计|20|20001|2", "3|工程部|工程师|30|30001|3"}));
        // The first step is loaded with the path. Its department text carries the code before the
        // name.
        QCOMPARE(stepEditor(*f), (QStringList{"1", "10 总经理室", "10", "10001 总经理"}));
        QCOMPARE(f->Command25[0]->text(), QStringLiteral("新增"));

        ClickCell(*f->MSFlexGrid5, 2);
        QCOMPARE(stepEditor(*f), (QStringList{"2", "20 财务部", "20", "20001 会计"}));
        // Active positions only, by code.
        QCOMPARE(LinesWithData(*f->Combo16), (QStringList{"20001 会计=20001", "20002 出纳=20002"}));

        // A category no longer listed shows none chosen, not the previous path's.
        ClickCell(*f->MSFlexGrid6, 2);
        QCOMPARE(f->Combo15->ListIndex(), -1);
        // Both steps are listed, because department 50 still has a row even though it is not in
        // the tree. The last cell is the step's row ID.
        QCOMPARE(GridRows(*f->MSFlexGrid5), (QStringList{"1|孤立部门|专员|50|50001|5", "2|财务部|出纳|20|20002|6"}));
        // Its first step's department is not in the tree: no positions to offer, rather than
        // those of the department shown before.
        QCOMPARE(stepEditor(*f), (QStringList{"1", "孤立部门", "50", ""}));
        QCOMPARE(f->Combo16->ListCount(), 0);
        // With no position chosen, saving the step is refused and no row is written.
        ui.expect("请选择审批岗位", ui::vbOK, kApp, ui::vbOKOnly);
        press(f->Command25[1]);
        QCOMPARE(db.rows(kSteps).size(), 6);
        // P2's 旧类别 is not in the list, so saving P2 unchanged is refused.
        ui.expect("请输入调整科目类别", ui::vbOK, kApp, ui::vbOKOnly);
        press(f->Command20[1]);

        // A system without paths: add mode, 终止 and 删除 and the step buttons off, the editor
        // keeps its texts.
        selectSystem(*f, 3);
        // Rows() of 1 means only the header row is left.
        QCOMPARE(f->MSFlexGrid6->Rows(), 1);
        QCOMPARE(f->MSFlexGrid5->Rows(), 1);
        // With no path to edit, the dialog switches to add mode by itself.
        QCOMPARE(f->Command20[0]->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command20[2]->isEnabled() && !f->Command20[3]->isEnabled());
        for (QPushButton* button : f->Command25)
            QVERIFY(!button->isEnabled());
        QVERIFY(!f->Text7[0]->isReadOnly());
        // The texts of the last path shown, P2, stay in the boxes.
        QCOMPARE(f->Text7[1]->Text(), QStringLiteral("大额调整"));
        // 取消 there leaves edit mode without a path: 保存, 终止 and 删除 do nothing.
        press(f->Command20[0]);
        QCOMPARE(f->Command20[0]->text(), QStringLiteral("新增"));
        // The handlers are called directly because the buttons are disabled. The count of four
        // paths shows that none of the three wrote or removed a row.
        f->Command20_Click(1);
        f->Command20_Click(2);
        f->Command20_Click(3);
        QCOMPARE(db.rows(kPaths).size(), 4);
    }

    // An empty message means no prompt is expected, and an empty stored means the path must not be
    // saved. stored is compared with the 上限|下限 columns of the new row, and the grid row is
    // expected to show the bounds as typed.
    void addsAPath_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");   // 上限|下限 as stored
        QTest::addColumn<QString>("reloaded"); // 上限|下限 as the list shows them when loaded again
        // Category 0 is 全部科目; the code is checked first, so the empty code is reported.
        QTest::newRow("no code") << ""
                                 << "调整"
                                 << "1"
                                 << "0" << 0 << "请输入审批路径编号"
                                 << ""
                                 << "";
        QTest::newRow("no name") << "P9"
                                 << ""
                                 << "1"
                                 << "0" << 0 << "请输入审批路径名称"
                                 << ""
                                 << "";
        QTest::newRow("no category") << "P9"
                                     << "调整"
                                     << "1"
                                     << "0" << -1 << "请输入调整科目类别"
                                     << ""
                                     << "";
        // Q1 belongs to S02, yet it is refused while S01 is shown, so path codes must be unique
        // across all systems.
        QTest::newRow("another system's code") << "Q1"
                                               << "调整"
                                               << "1"
                                               << "0" << 0 << "Q1 已经存在，请输入新的路径编号"
                                               << ""
                                               << "";
        // Category 1 is 差旅.
        QTest::newRow("letters") << "P9"
                                 << "调整"
                                 << "abc"
                                 << "1" << 1 << "上限必须是数字！"
                                 << ""
                                 << "";
        // The blanks are dropped before the number is read, so "1 2 3" is stored as 123 and
        // reloads as 123.00.
        QTest::newRow("blanks between digits") << "P9"
                                               << "调整"
                                               << "1"
                                               << "1 2 3" << 1 << ""
                                               << "1|123"
                                               << "1.00|123.00";
        // The second character is the letter O, not a zero.
        QTest::newRow("letters in the lower bound") << "P9"
                                                    << "调整"
                                                    << "1"
                                                    << "1O" << 1 << "下限必须是数字！"
                                                    << ""
                                                    << "";
        // A number followed by letters is refused as a whole; its leading digits are not used.
        QTest::newRow("trailing letters") << "P9"
                                          << "调整"
                                          << "12.5x"
                                          << "-3" << 2 << "上限必须是数字！"
                                          << ""
                                          << "";
        // Blanks around the number are accepted, and a lower bound below zero is stored as
        // entered.
        QTest::newRow("a negative bound") << "P9"
                                          << "调整"
                                          << " 12.5 "
                                          << "-3" << 2 << ""
                                          << "12.5|-3"
                                          << "12.50|-3.00";
        // Quotes in the code and name are stored as typed. "1e3" is read as 1000, and an empty
        // lower bound is stored as 0.
        QTest::newRow("quotes") << "O'Brien' OR '1'='1"
                                << "x' or '1'='1"
                                << "1e3"
                                << "" << 0 << ""
                                << "1000|0"
                                << "1000.00|0.00";
    }
    void addsAPath()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(int, category);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(QString, reloaded);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        ClickCell(*f->MSFlexGrid5, 2); // the steps of P1 stay on show while adding
        // Enters add mode: the boxes are cleared, the bounds reset to 0, and the category keeps
        // 差旅, the choice of the path shown before.
        press(f->Command20[0]);
        QCOMPARE(pathEditor(*f), (QStringList{"", "", "0", "0", "", "差旅"}));
        QVERIFY(!f->Text7[0]->isReadOnly());
        // The step editor is locked while a path is being added.
        for (QPushButton* button : f->Command25)
            QVERIFY(!button->isEnabled());
        // Called directly, the step handlers still write nothing while a path is being added, as
        // the unchanged count of six steps confirms.
        f->Command25_Click(0);
        f->Command25_Click(1);
        QCOMPARE(db.rows(kSteps).size(), 6);

        fillPath(*f, code, name, upper, lower, category);
        // The description is emptied, so the stored 说明 IS NULL column reads 1.
        f->Text7[4]->clear();
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, kApp, ui::vbOKOnly);
        press(f->Command20[1]);
        // After a refusal nothing is written, and the dialog stays in add mode with the typed
        // texts.
        if (stored.isEmpty()) {
            QCOMPARE(db.rows(kPaths).size(), 4);
            QCOMPARE(f->Command20[0]->text(), QStringLiteral("取消"));
            return;
        }
        // The category text is read back from the combo by the index the row used, so it matches
        // what the dialog stores.
        const QString categoryText = Lines(*f->Combo15).value(category);
        // The fifth row by ID is the new one. It carries today's date, the selected system S01 and
        // no 终止日期.
        QCOMPARE(db.rows(kPaths).value(4),
                 QStringList({code, name, stored, "1", kToday + " 00:00:00", "S01", categoryText, ""}).join(u'|'));
        // The new path becomes grid row 3 with row ID 5. Its bounds show as typed until the list
        // is loaded again.
        QCOMPARE(GridRows(*f->MSFlexGrid6).value(2),
                 QStringList({"3", code, name, upper, lower, categoryText, kToday, "", "", "5"}).join(u'|'));
        // The new path is the one shown: code locked, edit mode, its own (empty) steps.
        QCOMPARE(f->MSFlexGrid6->Row(), 3);
        QVERIFY(f->Text7[0]->isReadOnly());
        QCOMPARE(f->Command20[0]->text(), QStringLiteral("新增"));
        QVERIFY(f->Command20[2]->isEnabled() && f->Command20[3]->isEnabled());
        // A new code has no steps, so the step grid is empty and the step editor waits in add mode
        // with number 1.
        QCOMPARE(f->MSFlexGrid5->Rows(), 1);
        QCOMPARE(f->Command25[0]->text(), QStringLiteral("取消"));
        QCOMPARE(f->Text8[0]->Text(), QStringLiteral("1"));

        // Loaded again, the bounds read as numbers with two places.
        selectSystem(*f, 1);
        const QStringList cells = GridRows(*f->MSFlexGrid6).value(2).split(u'|');
        // Cells 3 and 4 are the upper and lower bounds of the added path.
        QCOMPARE(cells.mid(3, 2).join(u'|'), reloaded);
    }

    void rewritesAPath()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        // The code box is locked: whatever it holds, the code stays.
        f->Text7[0]->SetText(QStringLiteral("ZZ"));
        f->Text7[1]->SetText(QStringLiteral("小额调整二"));
        // The blank inside "2 000" is dropped in the database, which stores 2000, while the grid
        // keeps the typed text.
        f->Text7[2]->SetText(QStringLiteral("2 000"));
        f->Text7[3]->SetText(QStringLiteral("500"));
        // With the description emptied, the 说明 IS NULL column reads 1 in the expected row.
        f->Text7[4]->clear();
        f->Combo15->SetListIndex(0);
        press(f->Command20[1]);
        // The code, the set date and the system stay unchanged; the name, the bounds and the
        // category are rewritten.
        QCOMPARE(db.rows(kPaths).value(0), QStringLiteral("P1|小额调整二|2000|500|1|2024-03-01 00:00:00|S01|全部科目|"));
        QCOMPARE(GridRows(*f->MSFlexGrid6).value(0), QStringLiteral("1|P1|小额调整二|2 000|500|全部科目|2024-03-01|||1"));
        QCOMPARE(f->Command20[0]->text(), QStringLiteral("新增"));

        // The category dialog refills the list; the path's category must then be chosen again.
        ui.onModal([](QWidget* form) {
            auto* dialog = static_cast<frm预算调整科目类别设置*>(form);
            dialog->Command1_Click();
            dialog->Text1[0]->SetText(QStringLiteral("培训"));
            dialog->Command2_Click();
            dialog->Command3_Click();
        });
        press(f->Command19);
        // The new category is added at the end, and no entry is selected afterwards, not even the
        // one P1 had.
        QCOMPARE(Lines(*f->Combo15), (QStringList{"全部科目", "差旅", "办公", "培训"}));
        QCOMPARE(f->Combo15->ListIndex(), -1);
        ui.expect("请输入调整科目类别", ui::vbOK, kApp, ui::vbOKOnly);
        press(f->Command20[1]);
    }

    // The arrow keys move a grid's current row without loading it: 保存 rewrites the path and
    // the step the editors show, never the row the keys reached.
    void saveRewritesTheRowsTheEditorsShow()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        const QStringList pathsBefore = db.rows(kPaths);
        // The Down key moves the current row to P2, but the editor still holds P1.
        QTest::keyClick(f->MSFlexGrid6, Qt::Key_Down);
        QCOMPARE(f->MSFlexGrid6->Row(), 2);
        QCOMPARE(f->Text7[0]->Text(), QStringLiteral("P1"));
        f->Text7[1]->SetText(QStringLiteral("小额调整二"));
        press(f->Command20[1]);
        // The edit goes to P1, the path in the editor, while P2's stored row stays exactly as
        // before.
        QCOMPARE(db.rows(kPaths).value(0).section(u'|', 1, 1), QStringLiteral("小额调整二"));
        QCOMPARE(db.rows(kPaths).value(1), pathsBefore.value(1));
        QCOMPARE(f->MSFlexGrid6->TextMatrix(1, 2), QStringLiteral("小额调整二"));
        QCOMPARE(f->MSFlexGrid6->TextMatrix(2, 2), QStringLiteral("大额调整"));

        // Step 2 is loaded by the click; the Up key then moves the row without loading step 1.
        ClickCell(*f->MSFlexGrid5, 2);
        QTest::keyClick(f->MSFlexGrid5, Qt::Key_Up);
        QCOMPARE(f->MSFlexGrid5->Row(), 1);
        QCOMPARE(stepEditor(*f).mid(0, 2), (QStringList{"2", "20 财务部"}));
        // Index 1 of the position list is 20002 出纳, since the list runs 20001, 20002.
        f->Combo16->SetListIndex(1);
        press(f->Command25[1]);
        // Step 2 now has position 20002, and step 1 is left as it was.
        QCOMPARE(db.rows(kSteps).mid(0, 2), (QStringList{"P1|1|10|10001", "P1|2|20|20002"}));
        // The rewritten grid row takes the editor's department text, code prefix included, instead
        // of the bare name.
        QCOMPARE(GridRows(*f->MSFlexGrid5).mid(0, 2),
                 (QStringList{"1|总经理室|总经理|10|10001|1", "2|20 财务部|出纳|20|20002|2"}));
        // No message box was scripted, and none is left waiting.
        QCOMPARE(ui.pending(), 0);
    }

    void stopsAndDeletesPaths()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        // Answering No leaves 终止日期, the ninth column, empty.
        ui.expect("确认要终止P1号审批路径设置？", ui::vbNo, kApp, ui::vbYesNo);
        press(f->Command20[2]);
        QCOMPARE(db.rows(kPaths).value(0).section(u'|', 8), QString());
        // Later expect calls give only the prompt and the answer.
        ui.expect("确认要终止P1号审批路径设置？", ui::vbYes);
        press(f->Command20[2]);
        // Yes stores today's date in the database, and grid column 7 shows it at once and again
        // after a reload.
        QCOMPARE(db.rows(kPaths).value(0).section(u'|', 8), kToday + " 00:00:00");
        QCOMPARE(f->MSFlexGrid6->TextMatrix(1, 7), kToday);
        selectSystem(*f, 1);
        QCOMPARE(f->MSFlexGrid6->TextMatrix(1, 7), kToday);

        // Deleting P1 leaves its steps; P2 is shown next.
        ui.expect("确认要删除P1号审批路径设置？", ui::vbYes, kApp, ui::vbYesNo);
        press(f->Command20[3]);
        QCOMPARE(GridRows(*f->MSFlexGrid6), (QStringList{"1|P2|大额调整|50000.50|1000.00|旧类别|2024-03-02|||2"}));
        QCOMPARE(f->Text7[0]->Text(), QStringLiteral("P2"));
        // All four of P1's steps stay in the table after its path row is gone.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算调整审批路径 WHERE 审批路径编号 = 'P1'"), QStringList{"4"});

        // The last path: both grids empty, the editor cleared for a new path, nothing to stop.
        ui.expect("确认要删除P2号审批路径设置？", ui::vbYes);
        press(f->Command20[3]);
        QCOMPARE(f->MSFlexGrid6->Rows(), 1);
        QCOMPARE(f->MSFlexGrid5->Rows(), 1);
        // The bounds come back as 0 and the code, name and description as empty.
        QCOMPARE(pathEditor(*f).mid(0, 5), (QStringList{"", "", "0", "0", ""}));
        QCOMPARE(f->Command20[0]->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command20[2]->isEnabled() && !f->Command20[3]->isEnabled());

        // A path given P1's code again finds P1's steps.
        fillPath(*f, "P1", "新路径", "0", "0", 0);
        press(f->Command20[1]);
        // Three of P1's four leftover steps are listed; step 4 stays hidden because department 60
        // has no row.
        QCOMPARE(GridRows(*f->MSFlexGrid5).size(), 3);

        // A code made of quotes deletes its own path only.
        selectSystem(*f, 2);
        // Row 2 of S02 holds the path whose code is made of quotes.
        ClickCell(*f->MSFlexGrid6, 2);
        ui.expect("确认要删除x' OR 'a'='a号审批路径设置？", ui::vbYes);
        press(f->Command20[3]);
        // Only the quoted code's row is gone. Q1 remains, along with the P1 re-added above, which
        // comes last by ID.
        QCOMPARE(db.rows("SELECT 审批路径编号 FROM 预算调整审批路径设置 ORDER BY ID"), (QStringList{"Q1", "P1"}));
    }

    void addsRewritesAndDeletesSteps()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);

        // A new step: picked from the tree, numbered above the hidden step 4.
        press(f->Command25[0]);
        // The editor proposes 4, one past the three listed steps, but the step is stored as 5,
        // after the hidden step 4.
        QCOMPARE(stepEditor(*f), (QStringList{"4", "", "", ""}));
        // Delete is disabled while a step is being added.
        QVERIFY(!f->Command25[2]->isEnabled());
        ui.expect("请选择审批部门", ui::vbOK, kApp, ui::vbOKOnly);
        press(f->Command25[1]);
        press(f->Command22);
        QVERIFY(f->TreeView1->isVisible());
        // A single click fills the department text "20 财务部" and the Tag 20. The picker stays open
        // and is closed by the save.
        ClickNode(*f->TreeView1, "$20");
        QCOMPARE(stepEditor(*f), (QStringList{"4", "20 财务部", "20", ""}));
        QVERIFY(f->TreeView1->isVisible());
        f->Combo16->SetListIndex(1);
        press(f->Command25[1]);
        QCOMPARE(db.rows(kSteps).mid(0, 5),
                 (QStringList{"P1|1|10|10001", "P1|2|20|20001", "P1|3|30|30001", "P1|4|60|60001", "P1|5|20|20002"}));
        // The new step is grid row 4 with row ID 7; its grid cell keeps the editor's department
        // text.
        QCOMPARE(GridRows(*f->MSFlexGrid5).value(3), QStringLiteral("4|20 财务部|出纳|20|20002|7"));
        QVERIFY(!f->TreeView1->isVisible());
        QCOMPARE(f->Command25[0]->text(), QStringLiteral("新增"));

        // Rewriting step 1 keeps its number; the picker finds the department by its text.
        ClickCell(*f->MSFlexGrid5, 1);
        press(f->Command22);
        // On opening, the picker selects the node whose department matches the step's text, here
        // department 10.
        QVERIFY(f->TreeView1->Node("$10")->Selected());
        ClickNode(*f->TreeView1, "$30");
        // A double-click on a node closes the picker.
        QTest::mouseDClick(f->TreeView1->viewport(), Qt::LeftButton, {},
                           f->TreeView1->visualItemRect(f->TreeView1->Node("$30")).center());
        QVERIFY(!f->TreeView1->isVisible());
        // Index 0 is 30001, the only active position of department 30.
        f->Combo16->SetListIndex(0);
        press(f->Command25[1]);
        // The rewritten step keeps number 1 and takes the new department and position.
        QCOMPARE(db.rows(kSteps).value(0), QStringLiteral("P1|1|30|30001"));
        QCOMPARE(GridRows(*f->MSFlexGrid5).value(0), QStringLiteral("1|30 工程部|工程师|30|30001|1"));

        // Deleting step 2 lowers every later step of the path, the hidden one included.
        ClickCell(*f->MSFlexGrid5, 2);
        // Answering No leaves all seven step rows.
        ui.expect("确认要删除第2审批环节?", ui::vbNo, kApp, ui::vbYesNo);
        press(f->Command25[2]);
        QCOMPARE(db.rows(kSteps).size(), 7);
        ui.expect("确认要删除第2审批环节?", ui::vbYes);
        press(f->Command25[2]);
        // Steps after the deleted one each drop by one: the old 3 becomes 2, the hidden 4 becomes
        // 3 and 5 becomes 4. Step 1 is untouched.
        QCOMPARE(db.rows(kSteps).mid(0, 4),
                 (QStringList{"P1|1|30|30001", "P1|2|30|30001", "P1|3|60|60001", "P1|4|20|20002"}));
        // The deleted row is removed from the grid, and the rows after it are numbered again. A
        // row loaded from the tables shows the bare department name, and a row saved in this
        // session keeps the "code name" text.
        QCOMPARE(GridRows(*f->MSFlexGrid5), (QStringList{"1|30 工程部|工程师|30|30001|1", "2|工程部|工程师|30|30001|3",
                                                         "3|20 财务部|出纳|20|20002|7"}));
        // The editor then loads the step that now holds number 2.
        QCOMPARE(stepEditor(*f).mid(0, 3), (QStringList{"2", "30 工程部", "30"}));

        // Down to none: add mode with number 1.
        for (int i = 0; i < 3; ++i) {
            ClickCell(*f->MSFlexGrid5, 1);
            ui.expect("确认要删除第1审批环节?", ui::vbYes);
            press(f->Command25[2]);
        }
        QCOMPARE(f->MSFlexGrid5->Rows(), 1);
        QCOMPARE(f->Command25[0]->text(), QStringLiteral("取消"));
        // Only the hidden step, department 60, is left, and it has been renumbered to 1; the next
        // step is proposed as 1.
        QCOMPARE(stepEditor(*f).mid(0, 3), (QStringList{"1", "", ""}));
        QCOMPARE(db.rows("SELECT 审批序号, 部门编号 FROM 预算调整审批路径 WHERE 审批路径编号 = 'P1'"), QStringList{"1|60"});
    }

    void reportsAFailedStatementAndStaysUsable()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        // Dropping the table makes the next step statement fail after the dialog is already open.
        QVERIFY(db.exec("DROP TABLE 预算调整审批路径"));
        ClickCell(*f->MSFlexGrid5, 1);
        ui.expect("确认要删除第1审批环节?", ui::vbYes);
        // The database error text is shown with title 系统提示 and an information icon, after the
        // delete is confirmed.
        ui.expect("no such table: 预算调整审批路径", ui::vbOK, QStringLiteral("系统提示"),
                  ui::vbOKOnly + ui::vbInformation);
        press(f->Command25[2]);
        // Rows() of 4 means the header and the three steps: the failed delete removes nothing from
        // the grid.
        QCOMPARE(f->MSFlexGrid5->Rows(), 4);
        f->Text7[1]->SetText(QStringLiteral("仍可保存"));
        // A path save still goes through after the failure, rewriting row ID 1.
        press(f->Command20[1]);
        QCOMPARE(db.rows("SELECT 审批路径名称 FROM 预算调整审批路径设置 WHERE ID = 1"), QStringList{"仍可保存"});
    }
};

// QTEST_MAIN creates the application object and runs each private slot of the class, with init
// before every one.
QTEST_MAIN(TestAdjustmentPaths)
#include "test_adjustment_paths.moc"
