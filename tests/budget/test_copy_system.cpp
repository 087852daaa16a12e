// Copying a budget plan system from the window's copy panel: the stored source's header, active
// lines in their order with their formulas, and plan steps, all or nothing.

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
#include "shell/shared_connection.h"

#include <QDate>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using F = Frm预算计划体系设置;

const QString kTitle = QStringLiteral("系统提示");
const QString kApp = QStringLiteral("枢衡");
const int kInformation = ui::vbOKOnly + ui::vbInformation;

const QString kHeader = QStringLiteral(
    "SELECT 体系编号, 体系名称, 预算计划字, 部门类别代号 IS NULL, 部门类别代号, 预算类型, 预算控制, 备注, 起始日期,"
    " 终止日期 IS NULL, 利润计算公式 IS NULL, 平行审批, updatedate IS NOT NULL, CzyDH FROM 预算体系索引 WHERE ID = ?");
const QString kLines = QStringLiteral(
    "SELECT 序, 明细科目代号, 科目名称, 是否有公式, 数据来源, 对应数据代号, 对应数据名称, 月度预算输入方式, 备注,"
    " 起始日期, 终止日期 IS NULL, updatedate IS NOT NULL, CzyDH FROM 预算体系明细表 WHERE 体系ID = ? ORDER BY 序");
const QString kFormulas = QStringLiteral("SELECT L.序, F.公式, F.起始日期, F.CzyDH FROM 公式表 F"
                                         " INNER JOIN 预算体系明细表 L ON F.体系明细ID = L.ID"
                                         " WHERE L.体系ID = ? ORDER BY L.序");
const QString kSteps = QStringLiteral("SELECT 环节序号, 部门编号, 岗位编号, 起始日期, 备注, 终止日期 IS NULL, CzyDH"
                                      " FROM 预算审核路径设置 WHERE 体系ID = ? ORDER BY ID");
const QString kCounts = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM 预算体系索引), (SELECT COUNT(*) FROM 预算体系明细表), (SELECT COUNT(*) FROM 公式表),"
    " (SELECT COUNT(*) FROM 预算审核路径设置)");

// S01 (ID 1) is the source: parallel, with a profit formula; its lines listed by 序 are
// 600101, 6001 (formula over rows 2 and 3), 600103 (marked as computed, but without a formula
// row) and 600104 (not marked, with a stray formula row), plus a stopped line; steps 1, 2 and
// 4, one of them stopped. S02 is stopped and has a line and a step of its own.
bool writeFixture(TestDatabase& db)
{
    const QStringList system{"体系编号", "体系名称", "预算计划字", "部门类别代号", "预算类型", "预算控制",
                             "备注",     "起始日期", "终止日期",   "利润计算公式", "平行审批"};
    const QStringList line{"体系ID",       "序",           "明细科目代号",     "科目名称", "是否有公式", "数据来源",
                           "对应数据代号", "对应数据名称", "月度预算输入方式", "备注",     "起始日期",   "终止日期"};
    const QStringList step{"体系ID", "环节序号", "部门编号", "岗位编号", "起始日期", "终止日期", "备注"};
    const QVariant null;
    const QVariant start = QDate(2024, 1, 5);
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"B", "服务部门"})
        && db.insert("预算体系索引", system,
                     {"S01", "年度经营预算", "经营", "A", "预算主表", "月度控制", "主表", "2024-01-01", null, "(R1E)", 1})
        && db.insert("预算体系索引", system,
                     {"S02", "旧体系", "旧", "B", "预算附表", "年度控制", null, "2023-01-01", "2023-12-31", null, 0})
        && db.insert("预算体系明细表", line,
                     {1, 2, "6001", "主营业务收入", 1, null, null, null, "按月输入", "O'Brien", "2024-01-01", null})
        && db.insert("预算体系明细表", line,
                     {1, 1, "600101", "物业服务费收入", 0, "收入管理系统", "SR01", "物业费", "按月输入", null,
                      "2024-01-01", null})
        && db.insert("预算体系明细表", line,
                     {1, 3, "600102", "已终止", 0, null, null, null, null, null, "2024-01-01", QDate(2024, 6, 1)})
        && db.insert("预算体系明细表", line,
                     {1, 3, "600103", "多种经营收入", 1, null, null, null, "平均分摊", null, "2024-01-01", null})
        && db.insert("预算体系明细表", line,
                     {1, 4, "600104", "其他收入", 0, null, null, null, null, null, "2024-02-01", null})
        && db.insert("预算体系明细表", line, {2, 1, "6001", "收入", 1, null, null, null, null, null, "2023-01-01", null})
        && db.insert("公式表", {"体系明细ID", "公式", "起始日期"}, {1, "R2E+R3E", "2024-02-01"})
        && db.insert("公式表", {"体系明细ID", "公式", "起始日期"}, {1, "R9E", "2024-03-01"})
        && db.insert("公式表", {"体系明细ID", "公式", "起始日期"}, {5, "R1E", "2024-02-01"})
        && db.insert("公式表", {"体系明细ID", "公式", "起始日期"}, {6, "1", "2023-01-01"})
        && db.insert("预算审核路径设置", step, {1, 1, "30", "30001", start, null, "汇总"})
        && db.insert("预算审核路径设置", step, {1, 2, "20", "20001", start, QDate(2024, 6, 1), null})
        && db.insert("预算审核路径设置", step, {1, 4, "10", "10001", start, null, "审批"})
        && db.insert("预算审核路径设置", step, {2, 1, "10", "10001", start, null, null});
}

void login()
{
    LoginSession.clear();
    LoginSession.gUserCode = QStringLiteral("1002");
}

void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

void fillPanel(F& f, const QString& code, const QString& name, const QString& planWord, const QString& category,
               const QString& start)
{
    f.Text1[7]->SetText(code);
    f.Text1[6]->SetText(name);
    f.Text1[8]->SetText(planWord);
    f.Combo13->SetText(category);
    f.Text1[9]->SetText(start);
}

QString focused(const F& f) { return f.focusWidget() ? f.focusWidget()->objectName() : QString(); }

QStringList panel(const F& f)
{
    return {f.Text1[7]->Text(), f.Text1[6]->Text(), f.Text1[8]->Text(), f.Combo13->Text(), f.Text1[9]->Text()};
}

QStringList listRow(const FlexGrid& grid, int row)
{
    QStringList cells;
    for (int col = 0; col < grid.Cols(); ++col)
        cells << grid.TextMatrix(row, col);
    return cells;
}

// The subject codes the lines grid shows for the list row's system.
QStringList shownCodes(F& f, int row)
{
    ClickCell(*f.MSFlexGrid1, row);
    QStringList codes;
    for (int r = 1; r < f.MSFlexGrid2->Rows(); ++r)
        codes << f.MSFlexGrid2->TextMatrix(r, 1);
    return codes;
}

} // namespace

class TestCopySystem : public QObject {
    Q_OBJECT

private slots:
    void init() { login(); }

    void copiesTheStoredSystem()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // No system selected: the panel stays hidden.
        press(f->Command16);
        QVERIFY(!f->Frame10->isVisible());

        ClickCell(*f->MSFlexGrid1, 1);
        press(f->Command16);
        QVERIFY(f->Frame10->isVisible());
        QCOMPARE(panel(*f), QStringList(5));
        QCOMPARE(focused(*f), QStringLiteral("Text1_7"));
        fillPanel(*f, " S09 ", " 复制体系 ", " 计划 ", "管理部门", "2025-1-5");
        press(f->Command17);
        QVERIFY(!f->Frame10->isVisible());
        QCOMPARE(ui.boxes().size(), 0);

        QCOMPARE(db.rows(kHeader, {3}),
                 QStringList{"S09|复制体系|计划|0|A|预算主表|月度控制|主表|2025-01-05|1|1|1|1|1002"});
        // The lines in the order the source lists them, numbered 1..n; the stopped one stays
        // behind.
        QCOMPARE(db.rows(kLines, {3}),
                 (QStringList{"1|600101|物业服务费收入|0|收入管理系统|SR01|物业费|按月输入||2024-01-01|1|1|1002",
                              "2|6001|主营业务收入|1||||按月输入|O'Brien|2024-01-01|1|1|1002",
                              "3|600103|多种经营收入|1||||平均分摊||2024-01-01|1|1|1002",
                              "4|600104|其他收入|0||||||2024-02-01|1|1|1002"}));
        // Only a line marked as computed takes its (first) formula, unchanged.
        QCOMPARE(db.rows(kFormulas, {3}), QStringList{"2|R2E+R3E|2024-02-01|1002"});
        // Steps keep their numbers, gaps included; the stop date is not copied.
        QCOMPARE(db.rows(kSteps, {3}),
                 (QStringList{"1|30|30001|2024-01-05 00:00:00|汇总|1|1002", "2|20|20001|2024-01-05 00:00:00||1|1002",
                              "4|10|10001|2024-01-05 00:00:00|审批|1|1002"}));

        // The list shows the copy as its last and current row; the source stays current.
        QCOMPARE(listRow(*f->MSFlexGrid1, 2), (QStringList{"2", "S09", "复制体系", "计划", "管理部门", "预算主表",
                                                           "月度控制", "2025-01-05", "", "主表", "", "", "1", "3"}));
        QCOMPARE(f->MSFlexGrid1->Row(), 2);
        QCOMPARE(f->mSystemID, qint64(1));
        // A formula names lines by their rows: the copy lists the lines as the source does.
        QCOMPARE(shownCodes(*f, 2), shownCodes(*f, 1));

        // The panel keeps what was typed: the same copy again is refused.
        press(f->Command16);
        QCOMPARE(panel(*f), (QStringList{" S09 ", " 复制体系 ", " 计划 ", "管理部门", "2025-1-5"}));
        ui.expect(QStringLiteral("体系编号已存在，请重新输入！"), ui::vbOK, kTitle, kInformation);
        press(f->Command17);
        QVERIFY(f->Frame10->isVisible());
        press(f->Command18);
        QVERIFY(!f->Frame10->isVisible());
        QCOMPARE(panel(*f).first(), QStringLiteral(" S09 "));
    }

    // What the window shows but has not stored is not copied: editor boxes, a moved line, a
    // pending insertion. A category name that matches none is stored as an empty code.
    void copiesNothingUnsaved()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        f->Text1[3]->SetText(QStringLiteral("未保存的备注"));
        f->Combo2->SetListIndex(1);
        f->Combo12->SetText(QStringLiteral("季度控制"));
        f->SSTab1->setCurrentIndex(1);
        ClickCell(*f->MSFlexGrid2, 1);
        press(f->Command27[1]);
        ClickCell(*f->MSFlexGrid2, 3);
        press(f->Command26);
        QVERIFY(f->Lines->mInsertedRow > 0);
        QCOMPARE(f->MSFlexGrid2->Rows(), 6);
        f->SSTab1->setCurrentIndex(0);

        press(f->Command16);
        fillPanel(*f, "S09", "复制体系", "计划", "没有这个类别", "2025/3/1");
        press(f->Command17);
        QCOMPARE(db.rows(kHeader, {3}), QStringList{"S09|复制体系|计划|0||预算主表|月度控制|主表|2025-03-01|1|1|1|1|1002"});
        QCOMPARE(db.rows(QStringLiteral("SELECT 明细科目代号 FROM 预算体系明细表 WHERE 体系ID = 3 ORDER BY 序")),
                 (QStringList{"600101", "6001", "600103", "600104"}));
        QCOMPARE(listRow(*f->MSFlexGrid1, 2).mid(3, 7),
                 (QStringList{"计划", "没有这个类别", "预算主表", "月度控制", "2025-03-01", "", "主表"}));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void checksThePanelInOrder_data()
    {
        QTest::addColumn<QStringList>("entries"); // code, name, plan word, category, start date
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        const QStringList good{"S09", "复制体系", "计划", "管理部门", "2025-01-01"};
        const auto with = [&good](int i, const QString& value) {
            QStringList entries = good;
            entries[i] = value;
            return entries;
        };
        QTest::newRow("blank code") << with(0, "  ") << "请输入体系编号！" << kApp << "Text1_7";
        QTest::newRow("code of a stopped system")
            << with(0, " S02 ") << "体系编号已存在，请重新输入！" << kTitle << "Text1_7";
        QTest::newRow("empty name") << with(1, "") << "请输入体系名称！" << kApp << "Text1_6";
        QTest::newRow("name of a stopped system")
            << with(1, "旧体系") << "体系名称已存在，请重新输入！" << kTitle << "Text1_6";
        QTest::newRow("blank plan word") << with(2, " ") << "请输入预算计划字！" << kApp << "Text1_8";
        QTest::newRow("blank category") << with(3, "  ") << "请选择部门类别！" << kApp << "Combo13";
        QTest::newRow("impossible date") << with(4, "2025-02-30") << "请输入" << kApp << "Text1_9";
        QTest::newRow("no date") << with(4, "") << "请输入" << kApp << "Text1_9";
        QTest::newRow("quotes pass") << with(1, "x' or '1'='1") << ""
                                     << ""
                                     << "";
    }
    void checksThePanelInOrder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        press(f->Command16);
        fillPanel(*f, entries[0], entries[1], entries[2], entries[3], entries[4]);
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, title, kInformation);
        press(f->Command17);
        if (message.isEmpty()) {
            QCOMPARE(db.rows("SELECT 体系名称 FROM 预算体系索引 WHERE ID = 3"), QStringList{entries[1]});
            return;
        }
        QVERIFY(f->Frame10->isVisible());
        QCOMPARE(focused(*f), focus);
        QCOMPARE(db.rows(kCounts), QStringList{"2|6|4|4"});
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
    }

    // A failure after the lines leaves nothing of the copy, in the database or in the list.
    void aFailedCopyLeavesNothing()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON 预算审核路径设置 BEGIN SELECT RAISE(ABORT, '拒绝复制'); END"));
        press(f->Command16);
        fillPanel(*f, "S09", "复制体系", "计划", "管理部门", "2025-01-01");
        ui.expect(QStringLiteral("拒绝复制"), ui::vbOK, kApp, kInformation);
        press(f->Command17);
        QCOMPARE(db.rows(kCounts), QStringList{"2|6|4|4"});
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        QVERIFY(!f->Frame10->isVisible());
        QCOMPARE(panel(*f).first(), QStringLiteral("S09"));

        // Once the database takes it, the same panel copies.
        QVERIFY(db.exec("DROP TRIGGER refuse"));
        press(f->Command16);
        press(f->Command17);
        QCOMPARE(db.rows(kCounts), QStringList{"3|10|5|7"});
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);
    }

    // The source is read in a fixed number of statements: more lines cost their inserts only.
    void readsTheSourceInAFixedNumberOfStatements()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        const auto copy = [&f](const QString& code) {
            press(f->Command16);
            fillPanel(*f, code, "名称" + code, "计划", "管理部门", "2025-01-01");
            gConn.resetStatementCount();
            press(f->Command17);
            return gConn.statementCount();
        };
        const qint64 small = copy("S10");
        for (int i = 0; i < 3; ++i)
            QVERIFY(db.insert("预算体系明细表", {"体系ID", "序", "明细科目代号", "科目名称"}, {1, 10 + i, "6602", "费用"}));
        const qint64 large = copy("S11");
        gConn.resetStatementCount();
        QVERIFY(gConn.insert(QStringLiteral("数据提供"), {QStringLiteral("提供数据编号")}, {QStringLiteral("X")}));
        const qint64 perInsert = gConn.statementCount();
        QCOMPARE(large - small, 3 * perInsert);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算体系明细表 WHERE 体系ID = 4"), QStringList{"7"});
    }
};

QTEST_MAIN(TestCopySystem)
#include "test_copy_system.moc"
