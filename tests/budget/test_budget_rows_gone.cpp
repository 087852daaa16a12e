// A budget system, subject line or adjustment category that another user deleted after the list
// was read, or the system or path a line or step is added under: the write says so in the
// window's box, stores nothing, and the list is read again.

#include "budget_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"

#include "budget/adjustment_categories_dialog.h"
#include "budget/budget_plan_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/session.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using F = Frm预算计划体系设置;
// Each expected notice is queued in ui.expect with this title and with kInformation, the OK-only
// information style.
const QString kTitle = QStringLiteral("系统提示");
constexpr int kInformation = ui::vbOKOnly + ui::vbInformation;
// kGone is the notice for a deleted line, category, path or step, and for deleting a system; the
// other system cases expect "该体系已不存在。" instead.
const QString kGone = QStringLiteral("该记录已被其他用户删除。");

// Systems S01 (lines 5101, 6601 and 510101, which has a formula) and S02; categories 收入, 支出;
// position 10001 of 总经理室.
bool writeFixture(TestDatabase& db)
{
    // The lines give 体系ID 1 and the formula row gives 体系明细ID 3, so the fixture relies on IDs
    // following insertion order: S01 gets 1, S02 gets 2, and 510101 is the third line.
    const QStringList system{"体系编号", "体系名称", "部门类别代号", "预算类型"};
    const QStringList line{"体系ID", "序", "明细科目代号", "科目名称", "是否有公式"};
    // The && chain stops at the first insert that fails and returns false, which the callers'
    // QVERIFY reports.
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && db.insert("职能部门new", {"职能部门编号", "职能部门名称", "职能部门类别代号"}, {"10", "总经理室", "A"})
        && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号"}, {"10001", "总经理", "10"})
        && db.insert("预算体系索引", system, {"S01", "经营预算", "A", "预算主表"})
        && db.insert("预算体系索引", system, {"S02", "费用预算", "A", "预算主表"})
        && db.insert("预算体系明细表", line, {1, 1, "5101", "主营收入", 0})
        && db.insert("预算体系明细表", line, {1, 2, "6601", "销售费用", 0})
        && db.insert("预算体系明细表", line, {1, 3, "510101", "物业费", 1})
        && db.insert("公式表", {"体系明细ID", "公式"}, {3, "R1E-20"})
        && db.insert("预算调整科目类别", {"科目类别", "说明"}, {"收入", "O'Brien"})
        && db.insert("预算调整科目类别", {"科目类别", "说明"}, {"支出", QVariant()});
}

// Every row of the six tables a write here could touch, each ordered by ID. Two snapshots taken
// before and after the click match only if nothing was stored, changed or removed. The callers
// take the first snapshot after their own deletion, so that deletion is not counted.
QStringList stored(TestDatabase& db)
{
    QStringList rows;
    for (const char* table :
         {"预算体系索引", "预算体系明细表", "公式表", "预算调整科目类别", "预算审核路径设置", "预算调整审批路径设置"})
        rows += db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromUtf8(table)));
    return rows;
}

QStringList column(const FlexGrid& grid, int col)
{
    QStringList out;
    // Row 0 is skipped, so the result holds data rows only. For example, the systems list gives
    // {"S02"} once S01 is gone.
    for (int row = 1; row < grid.Rows(); ++row)
        out << grid.TextMatrix(row, col);
    return out;
}

} // namespace

// Each case opens a window on the fixture and selects a row. It then deletes a row with plain SQL
// behind the window's back and triggers a write. Finally it checks the notice, the unchanged
// tables and the reloaded grid.
class TestBudgetRowsGone : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function; clearing the session first keeps one case's login
    // state from leaking into the next.
    void init()
    {
        LoginSession.clear();
        LoginSession.gUserCode = QStringLiteral("1002");
    }

    // The columns are the action to perform, the SQL run after the window has read its lists, the
    // notice text expected, and the column-1 values the reloaded grid should show.
    void aWriteToAGoneRowSaysSoAndReloads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("listed");
        const QString system = "DELETE FROM 预算体系索引 WHERE 体系编号 = 'S01'";
        const QString line = "DELETE FROM 预算体系明细表 WHERE 明细科目代号 = '510101'";
        const QStringList lines{"5101", "6601"};
        const QString category = "DELETE FROM 预算调整科目类别 WHERE 科目类别 = '收入'";
        QTest::newRow("system 修改") << "system save" << system << "该体系已不存在。" << QStringList{"S02"};
        QTest::newRow("system 终止") << "system stop" << system << "该体系已不存在。" << QStringList{"S02"};
        QTest::newRow("system 删除") << "system delete" << system << kGone << QStringList{"S02"};
        // Added under a system that has gone.
        QTest::newRow("line 新增") << "line add" << system << "该体系已不存在。" << QStringList{"S02"};
        QTest::newRow("plan step 新增") << "plan step add" << system << "该体系已不存在。" << QStringList{"S02"};
        QTest::newRow("adjustment path 新增") << "path add" << system << "该体系已不存在。" << QStringList{"S02"};
        // Deleting 510101 leaves S01 with 5101 and 6601, which is what the lines grid should list
        // after the reload.
        QTest::newRow("line 修改") << "line save" << line << kGone << lines;
        QTest::newRow("line 删除") << "line delete" << line << kGone << lines;
        QTest::newRow("line 终止") << "line stop" << line << kGone << lines;
        QTest::newRow("formula 保存") << "formula save" << line << kGone << lines;
        QTest::newRow("category 确定") << "category save" << category << kGone << QStringList{"支出"};
        QTest::newRow("category 删除") << "category delete" << category << kGone << QStringList{"支出"};
    }

    void aWriteToAGoneRowSaysSoAndReloads()
    {
        QFETCH(QString, action);
        QFETCH(QString, deleted);
        QFETCH(QString, message);
        QFETCH(QStringList, listed);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        // Categories live in a different window, so they take their own branch and return early;
        // every other action uses the system window below.
        if (action.startsWith("category")) {
            OpenDialog<frm预算调整科目类别设置> f;
            // Selecting the first row makes 收入 the current category before it is deleted.
            ClickCell(*f->MSFlexGrid1, 1, 1);
            QVERIFY(db.exec(deleted));
            const QStringList before = stored(db);
            if (action == "category save") {
                f->Text1[0]->SetText(QStringLiteral("改名"));
                ui.expect(message, ui::vbOK, kTitle, kInformation);
                f->Command2->click();
            } else {
                // Expectations are queued in the order the boxes must appear. The delete first
                // asks for confirmation, and only the Yes answer leads to the write that finds the
                // row gone.
                ui.expect(QStringLiteral("确认删除“收入”科目类别?"), ui::vbYes);
                ui.expect(message, ui::vbOK, kTitle, kInformation);
                f->Command4->click();
            }
            QCOMPARE(stored(db), before);
            QCOMPARE(column(*f->MSFlexGrid1, 1), listed);
            // After the reload no category is current, so the delete button must be disabled.
            QVERIFY(!f->Command4->isEnabled());
            // A count of zero means every queued box was actually shown.
            QCOMPARE(ui.pending(), 0);
            return;
        }

        OpenDialog<F> f;
        // Row 1 of the systems list is S01, the system the system deletions remove.
        ClickCell(*f->MSFlexGrid1, 1, 1);
        // The add cases fill in their new entry before the deletion, so the window still believes
        // S01 exists when the write runs.
        if (action == "line add") {
            f->Command12->click();
            f->Combo3->SetText(QStringLiteral("5102"));
            f->Combo4->SetText(QStringLiteral("其他收入"));
        } else if (action == "plan step add") {
            f->SSTab1->setCurrentIndex(3);
            f->Command33->click();
            f->Combo10->SetListIndex(0);
            f->Combo11->SetListIndex(0);
        } else if (action == "path add") {
            f->SSTab1->setCurrentIndex(4); // a system without paths: one is being added
            f->Text7[0]->SetText(QStringLiteral("P9"));
            f->Text7[1]->SetText(QStringLiteral("新路径"));
            f->Combo15->SetListIndex(0);
        } else if (action.startsWith("line") || action.startsWith("formula")) {
            // Row 3 of the lines grid is 510101 (序 3), the line the line and formula cases delete.
            ClickCell(*f->MSFlexGrid2, 3, 1);
        }
        QVERIFY(db.exec(deleted));
        const QStringList before = stored(db);
        // Every system-window action shows exactly one notice with no confirmation, so a single
        // expectation is queued before the click.
        ui.expect(message, ui::vbOK, kTitle, kInformation);
        if (action == "system save") {
            f->Text1[1]->SetText(QStringLiteral("改名"));
            f->Command2->click();
        } else if (action == "system stop") {
            f->Text1[10]->SetText(QStringLiteral("2030-01-01"));
            f->Command4->click();
        } else if (action == "system delete") {
            f->Command5->click();
        } else if (action == "line save") {
            f->Command11->click();
        } else if (action == "line delete") {
            f->Command8->click();
        } else if (action == "line stop") {
            f->Command9->click();
        } else if (action == "line add") {
            f->Command10->click();
        } else if (action == "plan step add") {
            f->Command35->click();
        } else if (action == "path add") {
            f->Command20[1]->click();
        } else {
            f->Command31->click();
        }
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(stored(db), before);
        // The deleted SQL decides which grid to check. A system deletion must reload the systems
        // list and reset mSystemID to 0. A line deletion must reload the lines and reset the
        // current line's ID.
        if (deleted.contains(QStringLiteral("预算体系索引"))) {
            QCOMPARE(column(*f->MSFlexGrid1, 1), listed);
            QCOMPARE(f->mSystemID, qint64(0));
        } else {
            QCOMPARE(column(*f->MSFlexGrid2, 1), listed);
            QCOMPARE(f->Lines->mLineID, qint64(0));
        }
    }

    // System S01 with paths P1 (two steps of 总经理室) and P2, on the adjustment tab.
    void anAdjustmentPathOrStepGoneIsReportedAndReloaded_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("listed"); // the paths' codes, or the steps' IDs
        const QString path = "DELETE FROM 预算调整审批路径设置 WHERE 审批路径编号 = 'P1'";
        // ID 1 is P1's first step, assuming the two step inserts below receive IDs 1 and 2.
        const QString step = "DELETE FROM 预算调整审批路径 WHERE ID = 1";
        // An empty question means the action asks no confirmation, so only kGone is queued.
        QTest::newRow("path 保存") << "path save" << path << "" << QStringList{"P2"};
        QTest::newRow("path 终止") << "path stop" << path << "确认要终止P1号审批路径设置？" << QStringList{"P2"};
        QTest::newRow("path 删除") << "path delete" << path << "确认要删除P1号审批路径设置？" << QStringList{"P2"};
        QTest::newRow("step 保存") << "step save" << step << "" << QStringList{"2"};
        QTest::newRow("step 删除") << "step delete" << step << "确认要删除第1审批环节?" << QStringList{"2"};
        // Added under a path that has gone: the paths are read again, and P1's steps stay.
        QTest::newRow("step 新增") << "step add" << path << "" << QStringList{"P2"};
    }

    void anAdjustmentPathOrStepGoneIsReportedAndReloaded()
    {
        QFETCH(QString, action);
        QFETCH(QString, deleted);
        QFETCH(QString, question);
        QFETCH(QStringList, listed);
        TestDatabase db(BudgetTestTables());
        const QStringList path{"审批路径编号", "审批路径名称", "上限", "下限", "体系编号", "科目类别"};
        const QStringList step{"审批路径编号", "审批序号", "部门编号", "岗位编号"};
        QVERIFY(db.ok() && writeFixture(db)
                && db.insert("预算调整审批路径设置", path, {"P1", "小额调整", 1000, 0, "S01", "收入"})
                && db.insert("预算调整审批路径设置", path, {"P2", "大额调整", 9000, 1000, "S01", "收入"})
                && db.insert("预算调整审批路径", step, {"P1", 1, "10", "10001"})
                && db.insert("预算调整审批路径", step, {"P1", 2, "10", "10001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1, 1);
        // Index 4 is the adjustment tab; with S01 selected it lists P1 and P2.
        f->SSTab1->setCurrentIndex(4);
        // For step add, a new step is filled in under the current path before the deletion, using
        // the tree node keyed "$10" and the first list entry. The other step cases select the
        // first step row.
        if (action == "step add") {
            f->Command25[0]->click();
            f->Command22->click();
            ClickNode(*f->TreeView1, "$10");
            f->Combo16->SetListIndex(0);
        } else if (action.startsWith("step")) {
            ClickCell(*f->MSFlexGrid5, 1, 1);
        }
        QVERIFY(db.exec(deleted));
        // Only the two adjustment tables are compared here, since no other table is written by
        // these actions.
        const auto adjustments = [&db] {
            return db.rows("SELECT * FROM 预算调整审批路径设置 ORDER BY ID") + db.rows("SELECT * FROM 预算调整审批路径 ORDER BY ID");
        };
        const QStringList before = adjustments();
        if (!question.isEmpty())
            ui.expect(question, ui::vbYes);
        ui.expect(kGone, ui::vbOK, kTitle, kInformation);
        if (action == "path save") {
            f->Text7[1]->SetText(QStringLiteral("改名"));
            f->Command20[1]->click();
        } else if (action == "path stop") {
            f->Command20[2]->click();
        } else if (action == "path delete") {
            f->Command20[3]->click();
        } else if (action == "step save" || action == "step add") {
            f->Command25[1]->click();
        } else {
            f->Command25[2]->click();
        }
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(adjustments(), before);
        if (action.startsWith("path") || action == "step add") {
            QCOMPARE(column(*f->MSFlexGrid6, 1), listed);
        } else {
            // Once step 1 is gone, the steps grid holds one data row under the header. Column 5 of
            // that row must show the remaining step's ID, 2.
            const FlexGrid& steps = *f->MSFlexGrid5;
            QCOMPARE(steps.Rows(), 2);
            QCOMPARE(steps.TextMatrix(1, 5), listed.first()); // the step's ID
        }
    }
};

// The .moc include is needed because Q_OBJECT is declared in this .cpp rather than in a header.
QTEST_MAIN(TestBudgetRowsGone)
#include "test_budget_rows_gone.moc"
