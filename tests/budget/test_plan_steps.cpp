// Tab "计划审批路径设置" of the budget plan window: the plan steps of the selected system, their
// numbers as stored (new, deleted, moved), and the system's parallel-approval flag.

#include "budget_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "budget/budget_plan_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/session.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using F = Frm预算计划体系设置;

const QString kTitle = QStringLiteral("系统提示");
const QString kApp = QStringLiteral("枢衡");
const int kInformation = ui::vbOKOnly + ui::vbInformation;
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
// Each step of system 1 as "ID:环节序号", by ID.
const QString kNumbers = QStringLiteral("SELECT ID || ':' || 环节序号 FROM 预算审核路径设置 WHERE 体系ID = 1 ORDER BY ID");
const QString kFlags = QStringLiteral("SELECT 体系编号 || ':' || IFNULL(平行审批, 'NULL') FROM 预算体系索引 ORDER BY ID");

// Departments 10, 20, 30 and the stopped 40, written out of code order; positions of 20
// include a stopped one. Systems S01 (parallel), S02 (no flag) and S03 (not parallel); system 1
// gets the steps a case asks for.
bool writeFixture(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "终止日期"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "终止日期"};
    const QVariant null;
    const QVariant stopped = QDate(2020, 1, 1);
    bool ok = db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"});
    for (const auto& [code, name, gone] : QList<std::tuple<const char*, const char*, bool>>{
             {"30", "工程部", false}, {"10", "总经理室", false}, {"40", "已撤销", true}, {"20", "财务部", false}})
        ok = ok && db.insert("职能部门new", dept, {code, name, gone ? stopped : null});
    for (const auto& [code, name, deptCode, gone] :
         QList<std::tuple<const char*, const char*, const char*, bool>>{{"10001", "总经理", "10", false},
                                                                        {"20002", "出纳", "20", false},
                                                                        {"20003", "旧岗位", "20", true},
                                                                        {"20001", "会计", "20", false},
                                                                        {"30001", "工程师", "30", false}})
        ok = ok && db.insert("岗位信息new", position, {code, name, deptCode, gone ? stopped : null});
    const QStringList system{"体系编号", "体系名称", "部门类别代号", "平行审批"};
    ok = ok && db.insert("预算体系索引", system, {"S01", "体系一", "A", 1})
      && db.insert("预算体系索引", system, {"S02", "体系二", "A", null})
      && db.insert("预算体系索引", system, {"S03", "体系三", "A", 0});
    return ok;
}

// Steps of system 1, each "number position" (the department is the position's first two
// digits); position 20009 does not exist, so its step is not listed.
bool writeSteps(TestDatabase& db, const QStringList& steps)
{
    bool ok = true;
    for (const QString& step : steps) {
        const QString position = step.section(u' ', 1);
        ok = ok
          && db.insert("预算审核路径设置", {"体系ID", "环节序号", "部门编号", "岗位编号", "备注"},
                       {1, step.section(u' ', 0, 0).toInt(), position.left(2), position, "备注" + position});
    }
    return ok;
}

void login()
{
    LoginSession.clear();
    LoginSession.gUserCode = QStringLiteral("1002");
}

void selectSystem(F& f, int row)
{
    f.SSTab1->setCurrentIndex(0);
    ClickCell(*f.MSFlexGrid1, row);
    f.SSTab1->setCurrentIndex(3);
}

// The shown columns of the step grid: 序|环节序号|部门名称|岗位名称|备注.
QStringList stepRows(const FlexGrid& grid)
{
    QStringList rows;
    for (const QString& row : GridRows(grid))
        rows << row.section(u'|', 0, 4);
    return rows;
}

QStringList editor(const F& f)
{
    return {f.Text5->Text(), f.Combo10->Text(), f.Combo11->Text(), f.Text6->toPlainText()};
}

void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Chooses the department and position items with these codes.
void choose(F& f, const QString& dept, const QString& position)
{
    for (int i = 0; i < f.Combo10->ListCount(); ++i) {
        if (f.Combo10->List(i).startsWith(dept + u' '))
            f.Combo10->SetListIndex(i);
    }
    for (int i = 0; i < f.Combo11->ListCount(); ++i) {
        if (f.Combo11->List(i).startsWith(position + u' '))
            f.Combo11->SetListIndex(i);
    }
}

} // namespace

class TestPlanSteps : public QObject {
    Q_OBJECT

private slots:
    void init() { login(); }

    void listsTheStepsAndShowsTheOneClicked()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, {"2 20001", "1 10001", "3 20009", "4 30001"}));
        QVERIFY(db.insert("预算审核路径设置", {"体系ID", "环节序号", "部门编号", "岗位编号"}, {3, 1, "10", "10001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Every department, stopped ones included, by code; the codes, the empty column and
        // the ID are out of sight.
        QCOMPARE(Lines(*f->Combo10), (QStringList{"10 总经理室", "20 财务部", "30 工程部", "40 已撤销"}));
        for (int col = 5; col < 9; ++col)
            QCOMPARE(f->MSFlexGrid4->ColWidth(col), 0);
        QVERIFY(f->MSFlexGrid4->ColWidth(4) > 0);

        selectSystem(*f, 1);
        // Step 3's position is gone: it is not listed.
        QCOMPARE(stepRows(*f->MSFlexGrid4), (QStringList{"1|1|总经理室|总经理|备注10001", "2|2|财务部|会计|备注20001",
                                                         "3|4|工程部|工程师|备注30001"}));
        QCOMPARE(f->MSFlexGrid4->TextMatrix(2, 8), QStringLiteral("1"));
        QCOMPARE(f->MSFlexGrid4->TextMatrix(2, 7), QString());
        QCOMPARE(f->MSFlexGrid4->Row(), 3);
        QCOMPARE(editor(*f), QStringList(4));

        ClickCell(*f->MSFlexGrid4, 2);
        QCOMPARE(editor(*f), (QStringList{"2", "20 财务部", "20001 会计", "备注20001"}));
        // The department's positions, stopped ones included, by code.
        QCOMPARE(Lines(*f->Combo11), (QStringList{"20001 会计", "20002 出纳", "20003 旧岗位"}));
        QCOMPARE(f->MSFlexGrid4->ColSel(), 8);

        // Another system empties the editor and lists its own steps.
        selectSystem(*f, 3);
        QCOMPARE(editor(*f), QStringList(4));
        QCOMPARE(f->Combo11->ListCount(), 0);
        QCOMPARE(stepRows(*f->MSFlexGrid4), QStringList{"1|1|总经理室|总经理|"});
        // Nothing is selected there yet: 删除 and the moves do nothing.
        press(f->Command34);
        press(f->Command32[0]);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算审核路径设置"), QStringList{"5"});
        QCOMPARE(ui.boxes().size(), 0);
    }

    // Each case starts from system 1's steps, clicks a row and presses a button (or adds a step
    // with 新增 and 确定), and compares the stored numbers and the list.
    void numbersFollowTheStoredSteps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("row");         // the row clicked first; 0 for none
        QTest::addColumn<QString>("action");  // "add", "delete", "up" or "down"
        QTest::addColumn<QString>("numbers"); // ID:环节序号 of every step of the system
        QTest::addColumn<QStringList>("list");
        QTest::newRow("a new step goes above the highest, gaps kept")
            << QStringList{"1 10001", "2 20001", "4 30001"} << 0 << "add"
            << "1:1|2:2|3:4|4:5"
            << QStringList{"1|1|总经理室|总经理|备注10001", "2|2|财务部|会计|备注20001", "3|4|工程部|工程师|备注30001",
                           "4|5|财务部|出纳|O'Brien' OR '1'='1"};
        QTest::newRow("a step the list cannot show still counts")
            << QStringList{"1 10001", "2 20009"} << 0 << "add"
            << "1:1|2:2|3:3" << QStringList{"1|1|总经理室|总经理|备注10001", "2|3|财务部|出纳|O'Brien' OR '1'='1"};
        QTest::newRow("deleting 2 of 4 lowers the later ones")
            << QStringList{"1 10001", "2 20001", "3 20002", "4 30001"} << 2 << "delete"
            << "1:1|3:2|4:3"
            << QStringList{"1|1|总经理室|总经理|备注10001", "2|2|财务部|出纳|备注20002", "3|3|工程部|工程师|备注30001"};
        QTest::newRow("deleting lowers a step the list cannot show")
            << QStringList{"1 10001", "2 20001", "3 20009", "4 30001"} << 1 << "delete"
            << "2:1|3:2|4:3" << QStringList{"1|1|财务部|会计|备注20001", "2|3|工程部|工程师|备注30001"};
        QTest::newRow("deleting the only step") << QStringList{"1 10001"} << 1 << "delete"
                                                << "" << QStringList{};
        QTest::newRow("up on 3") << QStringList{"1 10001", "2 20001", "3 20002", "4 30001"} << 3 << "up"
                                 << "1:1|2:3|3:2|4:4"
                                 << QStringList{"1|1|总经理室|总经理|备注10001", "2|2|财务部|出纳|备注20002",
                                                "3|3|财务部|会计|备注20001", "4|4|工程部|工程师|备注30001"};
        QTest::newRow("up on the first") << QStringList{"1 10001", "2 20001"} << 1 << "up"
                                         << "1:1|2:2"
                                         << QStringList{"1|1|总经理室|总经理|备注10001", "2|2|财务部|会计|备注20001"};
        QTest::newRow("down on the last") << QStringList{"1 10001", "2 20001", "3 20002", "4 30001"} << 4 << "down"
                                          << "1:1|2:2|3:3|4:4"
                                          << QStringList{"1|1|总经理室|总经理|备注10001", "2|2|财务部|会计|备注20001",
                                                         "3|3|财务部|出纳|备注20002", "4|4|工程部|工程师|备注30001"};
        // The two listed steps exchange their numbers: the one between them that the list
        // cannot show keeps its own.
        QTest::newRow("down over a step the list cannot show")
            << QStringList{"1 10001", "2 20009", "3 30001"} << 1 << "down"
            << "1:3|2:2|3:1" << QStringList{"1|1|工程部|工程师|备注30001", "2|3|总经理室|总经理|备注10001"};
        QTest::newRow("steps of equal number take their rows")
            << QStringList{"1 10001", "1 20001"} << 1 << "down"
            << "1:2|2:1" << QStringList{"1|1|财务部|会计|备注20001", "2|2|总经理室|总经理|备注10001"};
    }
    void numbersFollowTheStoredSteps()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, row);
        QFETCH(QString, action);
        QFETCH(QString, numbers);
        QFETCH(QStringList, list);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, steps));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        if (row > 0)
            ClickCell(*f->MSFlexGrid4, row);
        if (action == "add") {
            press(f->Command33);
            QCOMPARE(f->Text5->Text(), numbers.section(u'|', -1).section(u':', 1));
            choose(*f, "20", "20002");
            f->Text6->setPlainText(QStringLiteral("O'Brien' OR '1'='1"));
            press(f->Command35);
            QCOMPARE(db.rows("SELECT 部门编号, 岗位编号, 备注, 起始日期 FROM 预算审核路径设置 ORDER BY ID DESC").first(),
                     "20|20002|O'Brien' OR '1'='1|" + kToday + " 00:00:00");
            QCOMPARE(f->Command33->text(), QStringLiteral("新增"));
            QCOMPARE(editor(*f), QStringList(4));
        } else if (action == "delete") {
            const QString asked = QStringLiteral("是否要删除 ") + f->MSFlexGrid4->TextMatrix(row, 1) + u' '
                                + f->MSFlexGrid4->TextMatrix(row, 2) + QStringLiteral("的设置？");
            ui.expect(asked, ui::vbNo, kApp, ui::vbYesNo);
            press(f->Command34);
            QCOMPARE(db.rows(kNumbers).size(), steps.size());
            ui.expect(asked, ui::vbYes);
            press(f->Command34);
            QCOMPARE(editor(*f), QStringList(4));
            QCOMPARE(f->Combo11->ListCount(), 0);
            // Nothing is selected any more.
            press(f->Command34);
        } else {
            press(f->Command32[action == "up" ? 0 : 1]);
        }
        QCOMPARE(db.rows(kNumbers).join(u'|'), numbers);
        QCOMPARE(stepRows(*f->MSFlexGrid4), list);
        // The list says what a fresh read of it says.
        press(f->Command36);
        QCOMPARE(stepRows(*f->MSFlexGrid4), list);
    }

    // After a move the editor shows the row's step: ↑ leaves the current row where it was, ↓
    // follows the step.
    void movesKeepTheirRows()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, {"1 10001", "2 20001", "3 30001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        ClickCell(*f->MSFlexGrid4, 3);
        press(f->Command32[0]);
        QCOMPARE(f->MSFlexGrid4->Row(), 3);
        QCOMPARE(editor(*f), (QStringList{"3", "20 财务部", "20001 会计", "备注20001"}));
        ClickCell(*f->MSFlexGrid4, 1);
        press(f->Command32[1]);
        QCOMPARE(f->MSFlexGrid4->Row(), 2);
        QCOMPARE(editor(*f), (QStringList{"2", "10 总经理室", "10001 总经理", "备注10001"}));
        QCOMPARE(db.rows(kNumbers).join(u'|'), QStringLiteral("1:2|2:3|3:1"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    // A failing second statement leaves every number as it was, and the list with it.
    void aFailedMoveOrDeleteChangesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("button"); // 0 ↑, 1 ↓, 2 删除
        QTest::newRow("up") << "BEFORE UPDATE ON 预算审核路径设置 WHEN OLD.ID = 3" << 3 << 0;
        QTest::newRow("down") << "BEFORE UPDATE ON 预算审核路径设置 WHEN OLD.ID = 2" << 1 << 1;
        QTest::newRow("delete") << "BEFORE DELETE ON 预算审核路径设置" << 2 << 2;
    }
    void aFailedMoveOrDeleteChangesNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(int, row);
        QFETCH(int, button);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, {"1 10001", "2 20001", "3 30001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        const QStringList before = GridRows(*f->MSFlexGrid4);
        ClickCell(*f->MSFlexGrid4, row);
        QVERIFY(db.exec("CREATE TRIGGER refuse " + trigger + " BEGIN SELECT RAISE(ABORT, '拒绝'); END"));
        if (button == 2)
            ui.expect(QStringLiteral("是否要删除 2 财务部的设置？"), ui::vbYes);
        ui.expect(QStringLiteral("拒绝"), ui::vbOK, kTitle, kInformation);
        press(button == 2 ? f->Command34 : f->Command32[size_t(button)]);
        QCOMPARE(db.rows(kNumbers).join(u'|'), QStringLiteral("1:1|2:2|3:3"));
        QCOMPARE(GridRows(*f->MSFlexGrid4), before);
        QCOMPARE(f->Text5->Text(), f->MSFlexGrid4->TextMatrix(row, 1));
    }

    void addModeAndItsRefusals()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db) && writeSteps(db, {"1 10001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Without a system 新增 and 确定 do nothing.
        press(f->Command33);
        QCOMPARE(f->Command33->text(), QStringLiteral("新增"));
        selectSystem(*f, 1);
        ClickCell(*f->MSFlexGrid4, 1);
        press(f->Command33);
        QCOMPARE(f->Command33->text(), QStringLiteral("取消新增"));
        QCOMPARE(editor(*f), (QStringList{"2", "", "", ""}));
        QVERIFY(!f->Command32[0]->isEnabled() && !f->Command32[1]->isEnabled());
        // In add mode no step is selected: 删除 deletes nothing.
        press(f->Command34);

        // A department or a position without a code is refused before the list changes.
        const QList<std::tuple<QString, QString, QString, QString>> refused{
            {"", "", "请选择审批部门！", "Combo10"},
            {"财务部", "20001 会计", "请选择审批部门！", "Combo10"},
            {"20 财务部", "", "请选择审批岗位！", "Combo11"},
            {"20 财务部", " 会计", "请选择审批岗位！", "Combo11"}};
        for (const auto& [dept, position, message, focus] : refused) {
            f->Combo10->SetText(dept);
            f->Combo11->SetText(position);
            ui.expect(message, ui::vbOK, kTitle, kInformation);
            press(f->Command35);
            QCOMPARE(f->focusWidget() ? f->focusWidget()->objectName() : QString(), focus);
        }
        QCOMPARE(f->MSFlexGrid4->Rows(), 2);
        QCOMPARE(db.rows(kNumbers).size(), 1);
        QCOMPARE(f->Command33->text(), QStringLiteral("取消新增"));

        // A failed store appends nothing and stays in add mode.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 预算审核路径设置 BEGIN SELECT RAISE(ABORT, '拒绝'); END"));
        choose(*f, "30", "30001");
        ui.expect(QStringLiteral("拒绝"), ui::vbOK, kTitle, kInformation);
        press(f->Command35);
        QCOMPARE(f->MSFlexGrid4->Rows(), 2);
        QCOMPARE(f->Command33->text(), QStringLiteral("取消新增"));
        QVERIFY(db.exec("DROP TRIGGER refuse"));

        // A typed department and position are stored by their codes.
        f->Combo10->SetText(QStringLiteral("30 工程部"));
        f->Combo11->SetText(QStringLiteral("30001 工程师 主管"));
        press(f->Command35);
        QCOMPARE(db.rows("SELECT 环节序号, 部门编号, 岗位编号, 备注 IS NULL FROM 预算审核路径设置 WHERE ID > 1"),
                 QStringList{"2|30|30001|1"});
        QCOMPARE(stepRows(*f->MSFlexGrid4).value(1), QStringLiteral("2|2|工程部|工程师 主管|"));
        QVERIFY(f->Command32[0]->isEnabled() && f->Command32[1]->isEnabled());
        // After a store the editor is empty: nothing to delete or move.
        press(f->Command34);
        press(f->Command32[0]);

        // Leaving add mode by its button: the proposal stays, the arrows come back.
        press(f->Command33);
        press(f->Command33);
        QCOMPARE(f->Command33->text(), QStringLiteral("新增"));
        QCOMPARE(editor(*f), (QStringList{"3", "", "", ""}));
        QVERIFY(f->Command32[0]->isEnabled());
        // 确定 outside add mode stores nothing.
        choose(*f, "10", "10001");
        press(f->Command35);
        QCOMPARE(db.rows(kNumbers).size(), 2);
    }

    void theParallelBoxWritesForTheCurrentSystemOnly()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("UPDATE 预算体系索引 SET 终止日期 = '2023-12-31', 平行审批 = 1 WHERE 体系编号 = 'S03'"));
        ScriptedUi ui;
        OpenDialog<F> f;
        // No system yet: a click writes nothing.
        f->Check2->click();
        QCOMPARE(db.rows(kFlags), (QStringList{"S01:1", "S02:NULL", "S03:1"}));
        f->Check2->click();

        selectSystem(*f, 1);
        QVERIFY(f->Check2->Value() == CheckBox::vbChecked);
        QCOMPARE(db.rows(kFlags), (QStringList{"S01:1", "S02:NULL", "S03:1"}));
        // Selecting a system whose flag is not set clears the box: that system's own flag is
        // written, nobody else's.
        selectSystem(*f, 2);
        QCOMPARE(db.rows(kFlags), (QStringList{"S01:1", "S02:0", "S03:1"}));
        f->Check2->click();
        QCOMPARE(db.rows(kFlags), (QStringList{"S01:1", "S02:1", "S03:1"}));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, 12), QStringLiteral("1"));

        // Reloaded with the stopped systems, the list's current row may be another one: the
        // box still writes for the system shown.
        f->SSTab1->setCurrentIndex(0);
        f->Check1->click();
        f->MSFlexGrid1->SetRow(3);
        f->Check2->click();
        QCOMPARE(db.rows(kFlags), (QStringList{"S01:1", "S02:0", "S03:1"}));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, 12), QStringLiteral("0"));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(3, 12), QStringLiteral("1"));
        QCOMPARE(ui.boxes().size(), 0);

        // A system deleted meanwhile is reported, not written.
        QVERIFY(db.exec("DELETE FROM 预算体系索引 WHERE 体系编号 = 'S02'"));
        ui.expect(QStringLiteral("该体系已不存在。"), ui::vbOK, kTitle, kInformation);
        f->Check2->click();
        QCOMPARE(db.rows(kFlags), (QStringList{"S01:1", "S03:1"}));
    }
};

QTEST_MAIN(TestPlanSteps)
#include "test_plan_steps.moc"
