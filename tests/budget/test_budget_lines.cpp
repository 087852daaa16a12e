// The budget plan window's subject lines (tab 1) and formula editor (tab 2): loading and
// selecting lines, adding, changing, stopping and deleting them, their order, composing and
// storing a formula, and deriving the system's profit formula.

#include "budget_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "accounting/subject_browser.h"
#include "budget/budget_plan_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace {

using F = Frm预算计划体系设置;

// Drives the budget plan window Frm预算计划体系设置 through its widgets against a fresh fixture database
// per test, checking both what the grids show and what rows get stored. A test opens the dialog
// with OpenDialog, clicks a system in MSFlexGrid1 to load its lines into the line grid MSFlexGrid2
// and the reference list MSFlexGrid3, then clicks a line, which makes it current (Lines->mLineID)
// and fills the editor and the formula box Text4. Buttons are pressed with click(), and every box
// an action must show is scripted beforehand on ScriptedUi. Formula references read R<n>E, n being
// a row of the reference list.
const QString kTitle = QStringLiteral("系统提示");
// The style every informational box here is scripted with: an OK button and the information icon.
const int kInformation = ui::vbOKOnly + ui::vbInformation;
// Today in the form the window stores start dates.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
// Every line with its order, code and name, used to prove an action wrote nothing to the lines
// table.
const QString kLines = QStringLiteral("SELECT ID, 序, 明细科目代号, 科目名称 FROM 预算体系明细表 ORDER BY ID");

// System 1 has five active lines (IDs 1..5, by 序: a heading "51", a four-character heading
// 5101, 510101 and 5101010 under it, and 6601 with a quote in its code's line remark) and a
// stopped one; system 2 has none. Lines 1 to 3 have formulas.
bool writeFixture(TestDatabase& db)
{
    // System 1 carries a stored profit formula "(old)" with subject 5101, which the derive tests
    // either replace or must leave alone; system 2 has neither and no lines.
    const QStringList system{"体系编号", "体系名称", "部门类别代号", "预算类型", "利润计算公式", "利润计算对应科目"};
    // Twelve columns matching each value list below; the last is the stop date.
    const QStringList line{"体系ID",       "序",           "明细科目代号",     "科目名称", "是否有公式", "数据来源",
                           "对应数据代号", "对应数据名称", "月度预算输入方式", "起始日期", "备注",       "终止日期"};
    // A default QVariant, stored as SQL NULL.
    const QVariant null;
    bool ok = db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
           && db.insert("预算体系索引", system, {"S01", "经营预算", "A", "预算主表", "(old)", "5101"})
           && db.insert("预算体系索引", system, {"S02", "空体系", "A", "预算主表", null, null});
    // Subjects for the code and name combos, in list order; 6602 shares the name 物业费 with 510101.
    for (const QStringList& subject : QList<QStringList>{{"51", "收入"},
                                                         {"5101", "主营收入"},
                                                         {"510101", "物业费"},
                                                         {"5101010", "住宅物业费"},
                                                         {"6601", "销售费用"},
                                                         {"6602", "物业费"}})
        ok = ok && db.insert("财务科目", {"科目代号", "科目名称"}, {subject.at(0), subject.at(1)});
    // Two data sources, whose codes and names fill a second combo pair.
    ok = ok && db.insert("数据提供", {"提供数据编号", "提供数据名称"}, {"D01", "收费"})
      && db.insert("数据提供", {"提供数据编号", "提供数据名称"}, {"D02", "支出"});
    const QList<QVariantList> lines{
        {1, 5, "51", "收入", 0, null, null, null, null, "2024-01-01", null, null},
        {1, 1, "5101", "主营收入", 1, "收入管理系统", "D01", "收费", "按月输入", "2024-01-01", "主营", null},
        {1, 3, "510101", "物业费", 1, null, null, null, null, "2024/1/1", null, null},
        {1, 4, "5101010", "住宅物业费", null, null, null, null, null, null, null, null},
        {1, 2, "6601", "销售费用", 0, null, null, null, "平均分摊", null, "O'Brien", null},
        {1, 6, "6602", "停用", 0, null, null, null, null, null, null, "2024-02-01 00:00:00"},
    };
    // && stops at the first failed insert and the fixture answers false.
    for (const QVariantList& values : lines)
        ok = ok && db.insert("预算体系明细表", line, values);
    // By row: 5101 (row 1), 6601 (2), 510101 (3), 5101010 (4), 51 (5).
    return ok && db.insert("公式表", {"体系明细ID", "公式"}, {2, "100"})
        && db.insert("公式表", {"体系明细ID", "公式"}, {3, "R1E-20"})
        && db.insert("公式表", {"体系明细ID", "公式"}, {1, "R3E+R1E"});
}

// Sets the operator code stamped into CzyDH and the session's department and position names.
void login()
{
    LoginSession.clear();
    LoginSession.gUserCode = QStringLiteral("1002");
    LoginSession.gDeptName = QStringLiteral("财务部");
    LoginSession.gPositionName = QStringLiteral("会计");
}

// Rows of a grid, columns 0 .. last, joined with "|".
QStringList rowsOf(const FlexGrid& grid, int last)
{
    // Row 0 is the header, so data rows start at 1.
    QStringList rows;
    for (int r = 1; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= last; ++c)
            cells << grid.TextMatrix(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// Column 1 of each data row, the line's code.
QStringList codes(const FlexGrid& grid)
{
    QStringList out;
    for (int r = 1; r < grid.Rows(); ++r)
        out << grid.TextMatrix(r, 1);
    return out;
}

// The system list's row of the system, clicked.
void selectSystem(F& f, int row) { ClickCell(*f.MSFlexGrid1, row, 1); }

// The plain text of the formula box Text4.
QString formula(const F& f) { return f.Text4->toPlainText(); }

// The formula box's text with its selection as start and length; with nothing selected the start
// is the cursor position and the length 0.
FormulaEdit state(const F& f)
{
    const QTextCursor cursor = f.Text4->textCursor();
    return {f.Text4->toPlainText(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// Start date and remark default to empty, which leaves those fields blank.
void fillEditor(F& f, const QString& code, const QString& name, const QString& start = QString(),
                const QString& remark = QString())
{
    f.Combo3->SetText(code);
    f.Combo4->SetText(name);
    f.Text3[0]->SetText(start);
    f.Text3[1]->SetText(remark);
}

// True only when every formula key is enabled: the keypad Command13 and the other editing keys. A
// mix of enabled and disabled keys logs a warning and answers false.
bool keysEnabled(const F& f)
{
    bool any = false;
    bool all = true;
    for (QPushButton* key : f.Command13) {
        any = any || key->isEnabled();
        all = all && key->isEnabled();
    }
    for (QPushButton* key : {f.Command14, f.Command15, f.Command29[0], f.Command29[1], f.Command30, f.Command31}) {
        any = any || key->isEnabled();
        all = all && key->isEnabled();
    }
    if (any != all)
        qWarning("the formula keys are half enabled");
    return all;
}

} // namespace

// Tests of the line tab and the formula tab of the budget plan window, each on its own fixture and
// its own dialog.
class TestBudgetLines : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so each starts logged in as the same operator.
    void init() { login(); }

    // Both grids list the active lines by 序, row for row; headings are coloured and bold,
    // names indented by the code's length; a system without lines empties them.
    void loadsTheLinesOfTheSelectedSystem()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // No line is current yet, so the formula keys start disabled.
        QVERIFY(!keysEnabled(*f));
        selectSystem(*f, 1);
        const FlexGrid& grid = *f->MSFlexGrid2;
        QCOMPARE(rowsOf(grid, 12),
                 (QStringList{"1|5101|主营收入|是|收入管理系统|D01|收费|按月输入|2024-01-01||主营||2",
                              "2|6601|销售费用|否||||平均分摊|||O'Brien||5", "3|510101|  物业费|是|||||2024/1/1||||3",
                              "4|5101010|   住宅物业费|否|||||||||4", "5|51|收入|否|||||2024-01-01||||1"}));
        // The reference list repeats number, code and name row for row, plus an empty hidden
        // column 3.
        QCOMPARE(rowsOf(*f->MSFlexGrid3, 3), (QStringList{"1|5101|主营收入|", "2|6601|销售费用|", "3|510101|  物业费|",
                                                          "4|5101010|   住宅物业费|", "5|51|收入|"}));
        // Width 0 hides columns 11 and 12 of the line grid and column 3 of the reference list.
        QCOMPARE(grid.ColWidth(11), 0);
        QCOMPARE(grid.ColWidth(12), 0);
        QCOMPARE(f->MSFlexGrid3->ColWidth(3), 0);
        for (const FlexGrid* g : {f->MSFlexGrid2, f->MSFlexGrid3}) {
            const int last = g == f->MSFlexGrid2 ? 10 : 2;
            // Rows 1, 2 and 5 hold codes of four characters or fewer (5101, 6601, 51), shown as
            // headings; the longer codes 510101 and 5101010 get two and three leading blanks on
            // their names.
            for (int row : {1, 2, 5}) { // headings
                // The number column keeps the plain style even on a heading row.
                QVERIFY(!g->CellFontBold(row, 0));
                for (int col = 1; col <= last; ++col) {
                    QVERIFY(g->CellFontBold(row, col));
                    QCOMPARE(g->CellForeColor(row, col), QColor(0, 0, 255));
                    QCOMPARE(g->CellBackColor(row, col), QColor(100, 255, 255));
                }
            }
            // Row 3 (510101) is no heading: plain font and no background colour set.
            QVERIFY(!g->CellFontBold(3, 2));
            QVERIFY(!g->CellBackColor(3, 2).isValid());
        }
        // Selecting a system makes no line current, so the keys stay disabled.
        QVERIFY(!keysEnabled(*f));

        // System 2 has no lines: both grids shrink to the header row and the current line drops to
        // 0.
        selectSystem(*f, 2);
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(f->MSFlexGrid3->Rows(), 1);
        QCOMPARE(f->Lines->mLineID, qint64(0));
        QCOMPARE(ui.boxes().size(), 0);
    }

    // Selecting a line shows it in the editor and on the formula tab with its stored formula;
    // the line keeps its own code where two subjects share its name.
    void selectingALineShowsIt()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        ClickCell(*f->MSFlexGrid2, 3, 1); // 510101 物业费; 6602 is 物业费 too
        // Row 3 is line ID 3 (510101), taken from hidden column 12.
        QCOMPARE(f->Lines->mLineID, qint64(3));
        QCOMPARE(f->Combo3->Text(), QStringLiteral("510101"));
        QCOMPARE(f->Combo4->Text(), QStringLiteral("物业费"));
        // The stored formula flag 1 shows as 有.
        QCOMPARE(f->Combo5->Text(), QStringLiteral("有"));
        // The start date appears as stored, slashes included; only a write reformats it.
        QCOMPARE(f->Text3[0]->Text(), QStringLiteral("2024/1/1"));
        // Text2[8] on the formula tab shows the current line's code.
        QCOMPARE(f->Text2[8]->Text(), QStringLiteral("510101"));
        QCOMPARE(formula(*f), QStringLiteral("R1E-20"));
        QVERIFY(keysEnabled(*f));
        // The click selects the whole row, out to the last column, 12.
        QCOMPARE(f->MSFlexGrid2->RowSel(), 3);
        QCOMPARE(f->MSFlexGrid2->ColSel(), 12);

        // A click in another column selects the line too; row 1 is 5101, whose data-source fields
        // fill Combo6 to Combo9 and whose remark fills Text3[1].
        ClickCell(*f->MSFlexGrid2, 1, 2);
        QCOMPARE(f->Combo3->Text(), QStringLiteral("5101"));
        QCOMPARE(f->Combo6->Text(), QStringLiteral("收入管理系统"));
        QCOMPARE(f->Combo7->Text(), QStringLiteral("D01"));
        QCOMPARE(f->Combo8->Text(), QStringLiteral("收费"));
        QCOMPARE(f->Combo9->Text(), QStringLiteral("按月输入"));
        QCOMPARE(f->Text3[1]->Text(), QStringLiteral("主营"));

        // 修改 stores the code shown, not another subject's.
        ClickCell(*f->MSFlexGrid2, 3, 1);
        // 修改 with nothing changed leaves the stored code 510101, although 6602 has the same name
        // in the subject list.
        f->Command11->click();
        QCOMPARE(db.rows("SELECT 明细科目代号, 科目名称 FROM 预算体系明细表 WHERE ID = 3"), QStringList{"510101|物业费"});

        // The combo pairs follow each other by list position.
        f->Combo4->SetListIndex(4);
        // Index 4 of the name combo is the fifth subject, 6601's name, and the code combo moves to
        // the same index.
        QCOMPARE(f->Combo3->Text(), QStringLiteral("6601"));
        // Index 1 of the data codes is D02, so the name combo follows to 支出.
        f->Combo7->SetListIndex(1);
        QCOMPARE(f->Combo8->Text(), QStringLiteral("支出"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    // Columns: code, name and start typed into the editor, the box text expected, and the
    // objectName of the widget that must take focus.
    void checkLineInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank code") << "  "
                                    << "名称"
                                    << ""
                                    << "请输入科目代码！"
                                    << "Combo3";
        // With both fields empty the code is checked first.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << ""
                                    << "请输入科目代码！"
                                    << "Combo3";
        QTest::newRow("blank name") << "7001"
                                    << "  "
                                    << ""
                                    << "请输入科目名称！"
                                    << "Combo4";
        // A start that is not a date is refused; an empty start is allowed, as addsLines shows.
        QTest::newRow("letters for a date") << "7001"
                                            << "其他"
                                            << "abc"
                                            << "请输入日期格式！"
                                            << "Text3_0";
    }

    // Each row opens the dialog on tab 1, starts adding to system 2, fills the editor and presses
    // 确定.
    void checkLineInput()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        ui.expect(message, ui::vbOK, kTitle, kInformation);
        OpenDialog<F> f;
        f->SSTab1->setCurrentIndex(1);
        selectSystem(*f, 2);
        f->Command12->click();
        fillEditor(*f, code, name, start);
        f->Command10->click();
        // Focus lands on the field at fault; no row is written and the window stays in add mode
        // (caption 取消新增).
        QCOMPARE(f->focusWidget() ? f->focusWidget()->objectName() : QString(), focus);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算体系明细表 WHERE 体系ID = 2"), QStringList{"0"});
        QCOMPARE(f->Command12->text(), QStringLiteral("取消新增"));
    }

    // 新增 and 确定 append the line, number it and rebuild the reference list; an empty start
    // date is today's; a date typed with slashes is stored and shown as YYYY-MM-DD, by 修改 too.
    void addsLines()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 2);
        // 确定 outside add mode neither writes nor shows a box.
        f->Command10->click(); // not in add mode: nothing
        f->Command12->click();
        QCOMPARE(f->Command12->text(), QStringLiteral("取消新增"));
        // Index 1 of the code combo is 5101, and the name combo follows with 主营收入.
        f->Combo3->SetListIndex(1); // 5101 主营收入
        // 有 stores the formula flag as 1.
        f->Combo5->SetText(QStringLiteral("有"));
        // The quoted remark is stored and shown exactly as typed.
        f->Text3[1]->SetText(QStringLiteral("x' or '1'='1"));
        // The start is empty, so this line is stored with today's date.
        f->Command10->click();
        f->Command12->click();
        fillEditor(*f, QStringLiteral("510101"), QStringLiteral("物业费"), QStringLiteral("2024/3/5"));
        f->Command10->click();
        // After each successful 确定 the window leaves add mode, clears the editor and leaves no
        // line current.
        QCOMPARE(f->Command12->text(), QStringLiteral("新增"));
        QCOMPARE(f->Combo3->Text(), QString());
        QCOMPARE(f->Lines->mLineID, qint64(0));
        // The second line's flag is 0: Combo5 was left empty once the editor had been cleared. Its
        // slashed start is stored padded as YYYY-MM-DD.
        QCOMPARE(
            db.rows("SELECT 体系ID, 序, 明细科目代号, 科目名称, 是否有公式, 起始日期, 备注, CzyDH FROM 预算体系明细表"
                    " WHERE 体系ID = 2 ORDER BY ID"),
            (QStringList{"2|1|5101|主营收入|1|" + kToday + "|x' or '1'='1|1002", "2|2|510101|物业费|0|2024-03-05||1002"}));
        QCOMPARE(rowsOf(*f->MSFlexGrid2, 10), (QStringList{"1|5101|主营收入|是|||||" + kToday + "||x' or '1'='1",
                                                           "2|510101|  物业费|否|||||2024-03-05||"}));
        // The reference list is rebuilt from the new lines, with headings bold and its name column
        // as wide as the line grid's.
        QCOMPARE(rowsOf(*f->MSFlexGrid3, 2), (QStringList{"1|5101|主营收入", "2|510101|  物业费"}));
        QVERIFY(f->MSFlexGrid3->CellFontBold(1, 1));
        QCOMPARE(f->MSFlexGrid3->ColWidth(2), f->MSFlexGrid2->ColWidth(2));
        ClickCell(*f->MSFlexGrid2, 2, 1);
        f->Text3[0]->SetText(QStringLiteral("2024/12/5"));
        // 修改 reformats a slashed date as well, padding month and day, both in the table and in
        // column 8.
        f->Command11->click();
        QCOMPARE(db.rows("SELECT 起始日期 FROM 预算体系明细表 WHERE 明细科目代号 = '510101' AND 体系ID = 2"),
                 QStringList{"2024-12-05"});
        QCOMPARE(f->MSFlexGrid2->TextMatrix(2, 8), QStringLiteral("2024-12-05"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    // A failed insert adds no row; a failed stop or delete keeps the line's rows.
    void gridsFollowOnlySuccessfulWrites()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Three triggers refuse any insert, delete or stop-date update on the lines table, each
        // raising the message the window must show.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 预算体系明细表 BEGIN SELECT RAISE(ABORT, '拒绝新增'); END"));
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON 预算体系明细表 BEGIN SELECT RAISE(ABORT, '拒绝删除'); END"));
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse_stop BEFORE UPDATE OF 终止日期 ON 预算体系明细表 BEGIN SELECT RAISE(ABORT, '拒绝终止'); END"));
        ScriptedUi ui;
        // Boxes are scripted in the order the actions below raise them: insert, delete, stop.
        ui.expect("拒绝新增", ui::vbOK, kTitle, kInformation)
            .expect("拒绝删除", ui::vbOK, kTitle, kInformation)
            .expect("拒绝终止", ui::vbOK, kTitle, kInformation);
        OpenDialog<F> f;
        selectSystem(*f, 1);
        f->Command12->click();
        fillEditor(*f, QStringLiteral("7001"), QStringLiteral("其他"));
        f->Command10->click();
        // Still the header and five lines: the refused 7001 was not added to the grid.
        QCOMPARE(f->MSFlexGrid2->Rows(), 6);
        ClickCell(*f->MSFlexGrid2, 2, 1);
        f->Command8->click();
        f->Command9->click();
        QCOMPARE(codes(*f->MSFlexGrid2), (QStringList{"5101", "6601", "510101", "5101010", "51"}));
        QCOMPARE(f->MSFlexGrid3->Rows(), 6);
        QCOMPARE(f->Lines->mLineID, qint64(5));
    }

    // 修改, 删除项目 and 终止项目 act on the selected line even when the keyboard moved the current
    // row; the grids lose its rows and renumber.
    void modifiesStopsAndDeletesTheSelectedLine()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        FlexGrid& grid = *f->MSFlexGrid2;
        ClickCell(grid, 2, 1); // 6601, a heading
        grid.SetRow(4);        // the keyboard moves on
        // The code becomes six characters long, so the line stops being a heading.
        f->Combo3->SetText(QStringLiteral("660101"));
        // An empty start on 修改 is stored empty, unlike 确定, which fills in today.
        f->Text3[0]->SetText(QString());
        f->Command11->click();
        QCOMPARE(db.rows("SELECT 明细科目代号, 起始日期 FROM 预算体系明细表 WHERE ID = 5"), QStringList{"660101|"});
        // The name gains two blanks and loses bold, as six-character codes do.
        QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("  销售费用"));
        QVERIFY(!grid.CellFontBold(2, 2));
        QCOMPARE(f->MSFlexGrid3->TextMatrix(2, 1), QStringLiteral("660101"));
        QVERIFY(!f->MSFlexGrid3->CellBackColor(2, 1).isValid());
        // Text2[9] shows the name without the indent.
        QCOMPARE(f->Text2[9]->Text(), QStringLiteral("销售费用"));
        // Row 4 still holds 5101010, so nothing was written there.
        QCOMPARE(grid.TextMatrix(4, 1), QStringLiteral("5101010"));

        // Again the current row differs from the selected line.
        grid.SetRow(1);
        f->Command9->click(); // stops 660101
        QCOMPARE(codes(grid), (QStringList{"5101", "510101", "5101010", "51"}));
        QCOMPARE(codes(*f->MSFlexGrid3), codes(grid));
        // Rows after the stopped one are renumbered: 5101010 moved up and shows 4.
        QCOMPARE(grid.TextMatrix(4, 0), QStringLiteral("4"));
        // Stopping clears the current line and the code on the formula tab.
        QCOMPARE(f->Lines->mLineID, qint64(0));
        QCOMPARE(f->Text2[8]->Text(), QString());
        // Stopping fills the stop date and keeps the row; only delete removes it.
        QVERIFY(!db.rows("SELECT 终止日期 FROM 预算体系明细表 WHERE ID = 5").first().isEmpty());

        ClickCell(grid, 4, 1);
        f->Command8->click();
        f->Command8->click(); // nothing current any more
        QCOMPARE(codes(grid), (QStringList{"5101", "510101", "5101010"}));
        // Six rows less the deleted one; the stopped line stays in the table.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算体系明细表"), QStringList{"5"});

        // Reloading from the table gives the same three lines: the stopped one no longer loads and
        // the deleted one is gone.
        selectSystem(*f, 1);
        QCOMPARE(codes(grid), (QStringList{"5101", "510101", "5101010"}));
        QCOMPARE(ui.boxes().size(), 0);
    }

    // 插入一行 prepares an empty row; 确定 fills it and stores the order shown; 取消插入 and a
    // click on a line give it up.
    void insertsALineBetweenOthers()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        FlexGrid& grid = *f->MSFlexGrid2;
        // Row 2 (6601) is current; the empty row goes in above it.
        ClickCell(grid, 2, 1);
        f->Command26->click();
        QCOMPARE(f->Command26->text(), QStringLiteral("取消插入"));
        // While inserting, moving, saving order, adding, modifying, stopping and deleting are all
        // disabled.
        for (QPushButton* b :
             {f->Command27[0], f->Command27[1], f->Command28, f->Command12, f->Command11, f->Command9, f->Command8})
            QVERIFY(!b->isEnabled());
        QCOMPARE(f->Command12->text(), QStringLiteral("取消新增"));
        // The empty row takes position 2 and pushes 6601 down; no line is current.
        QCOMPARE(codes(grid), (QStringList{"5101", "", "6601", "510101", "5101010", "51"}));
        QCOMPARE(f->Lines->mLineID, qint64(0));

        // 取消插入 puts line 2 back, current.
        f->Command26->click();
        QCOMPARE(codes(grid), (QStringList{"5101", "6601", "510101", "5101010", "51"}));
        QCOMPARE(f->Lines->mLineID, qint64(5));
        QCOMPARE(f->Command12->text(), QStringLiteral("新增"));
        QVERIFY(f->Command12->isEnabled());

        // A click on another line gives the insertion up too.
        f->Command26->click();
        ClickCell(grid, 5, 1); // 5101010, row 4 again once the empty row is gone
        QCOMPARE(codes(grid), (QStringList{"5101", "6601", "510101", "5101010", "51"}));
        QCOMPARE(f->Lines->mLineID, qint64(4));
        QCOMPARE(f->Command26->text(), QStringLiteral("插入一行"));

        // 确定 fills the inserted row wherever the keyboard took the current row.
        ClickCell(grid, 2, 1);
        f->Command26->click();
        // The keyboard moves on to row 5, which 确定 must ignore.
        grid.SetRow(5);
        fillEditor(*f, QStringLiteral("7001"), QStringLiteral("其他"));
        f->Command10->click();
        QCOMPARE(codes(grid), (QStringList{"5101", "7001", "6601", "510101", "5101010", "51"}));
        // The number column is renumbered 1 to 6 after the fill.
        QCOMPARE(rowsOf(grid, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(codes(*f->MSFlexGrid3), codes(grid));
        // The stored 序 order of the active lines equals the grid's, so 确定 saved the whole order,
        // not just the new line.
        QCOMPARE(db.rows("SELECT 明细科目代号 FROM 预算体系明细表 WHERE 终止日期 IS NULL AND 体系ID = 1 ORDER BY 序"),
                 codes(grid));
        // Moving is enabled again once the insertion ends.
        QVERIFY(f->Command27[0]->isEnabled());

        // With one line there is nothing to insert between.
        selectSystem(*f, 2);
        // System 2 has no lines; the caption stays 插入一行, so no insertion started.
        f->Command26->click();
        QCOMPARE(f->Command26->text(), QStringLiteral("插入一行"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    // ↑ and ↓ swap whole rows; the reference list follows; 保存序号 stores the order and
    // renumbers, all or nothing.
    void movesLinesAndSavesTheirOrder()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        FlexGrid& grid = *f->MSFlexGrid2;
        ClickCell(grid, 1, 1);
        f->Command27[0]->click(); // first row: nothing
        QCOMPARE(codes(grid), (QStringList{"5101", "6601", "510101", "5101010", "51"}));
        ClickCell(grid, 5, 1);
        f->Command27[1]->click(); // last row: nothing
        f->Command27[0]->click(); // 51 up
        QCOMPARE(codes(grid), (QStringList{"5101", "6601", "510101", "51", "5101010"}));
        // Number cells travel with their rows, so the grid shows 5 above 4 until the order is
        // saved.
        QCOMPARE(rowsOf(grid, 0), (QStringList{"1", "2", "3", "5", "4"}));
        QCOMPARE(grid.Row(), 4);
        QCOMPARE(f->Lines->mLineID, qint64(1));
        // Formatting moves with the row: heading 51 is bold at row 4, while 5101010's name at row
        // 5 is not.
        QVERIFY(grid.CellFontBold(4, 1));
        QVERIFY(!grid.CellFontBold(5, 2));
        // The reference list swaps code and name, but its number column stays by position: row 4
        // reads 4.
        QCOMPARE(f->MSFlexGrid3->TextMatrix(4, 1), QStringLiteral("51"));
        QVERIFY(f->MSFlexGrid3->CellFontBold(4, 1));
        QCOMPARE(f->MSFlexGrid3->TextMatrix(4, 0), QStringLiteral("4"));

        // Not stored until 保存序号.
        selectSystem(*f, 1);
        // Reloading shows the stored order: moves alone write nothing.
        QCOMPARE(codes(grid), (QStringList{"5101", "6601", "510101", "5101010", "51"}));
        ClickCell(grid, 5, 1);
        f->Command27[0]->click();
        // 保存序号 writes the shown order to 序 and renumbers the column 1 to 5.
        f->Command28->click();
        QCOMPARE(rowsOf(grid, 0), (QStringList{"1", "2", "3", "4", "5"}));
        // By 序: 5101 (ID 2), 6601 (5), 510101 (3), 51 (1), 5101010 (4).
        QCOMPARE(db.rows("SELECT ID, 序 FROM 预算体系明细表 WHERE 终止日期 IS NULL ORDER BY 序"),
                 (QStringList{"2|1", "5|2", "3|3", "1|4", "4|5"}));

        // A failure stores none of it and renumbers nothing.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE UPDATE OF 序 ON 预算体系明细表 WHEN NEW.ID = 3"
                        " BEGIN SELECT RAISE(ABORT, '拒绝排序'); END"));
        // The trigger refuses only ID 3's update, partway through the save.
        ui.expect("拒绝排序", ui::vbOK, kTitle, kInformation);
        ClickCell(grid, 1, 1);
        // Row 1 (5101) moves below 6601, so the numbers read 2 then 1.
        f->Command27[1]->click();
        f->Command28->click();
        // IDs 2 and 5 keep their old 序 as well, whichever of them was written before the refusal,
        // and the grid keeps its unsaved numbers.
        QCOMPARE(rowsOf(grid, 0), (QStringList{"2", "1", "3", "4", "5"}));
        QCOMPARE(db.rows("SELECT ID, 序 FROM 预算体系明细表 WHERE 终止日期 IS NULL ORDER BY 序"),
                 (QStringList{"2|1", "5|2", "3|3", "1|4", "4|5"}));
    }

    // The keypad, back, del, the arrows and the reference list compose a formula in the box,
    // which takes no typing; 保存公式 checks it and stores it.
    void composesAndStoresAFormula()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Tab index 2 is the formula tab.
        f->SSTab1->setCurrentIndex(2);
        selectSystem(*f, 1);
        // The box is read-only; text enters only through the keys and the reference list.
        QVERIFY(f->Text4->isReadOnly());
        // Label2 keeps its design text until a check succeeds.
        QCOMPARE(f->Label2->text(), QStringLiteral("Label2"));
        f->Text9->SetText(QStringLiteral("4"));
        QTest::keyClick(f->Text9, Qt::Key_Return);
        QCOMPARE(f->Lines->mLineID, qint64(4));
        QCOMPARE(formula(*f), QString());
        QVERIFY(keysEnabled(*f));

        ClickCell(*f->MSFlexGrid3, 3, 1); // R3E
        f->Command13[13]->click();        // +
        ClickCell(*f->MSFlexGrid3, 4, 1); // its own line: nothing
        f->Command13[1]->click();         // 2
        f->Command13[9]->click();         // 0
        // Six characters, the cursor at the end, nothing selected.
        QCOMPARE(state(*f), (FormulaEdit{"R3E+20", 6, 0}));
        f->Command29[0]->click(); // ←
        // ← selects the whole number before the cursor: start 4, length 2 covers "20".
        QCOMPARE(state(*f), (FormulaEdit{"R3E+20", 4, 2}));
        f->Command14->click(); // back
        // back deletes the selection and leaves the cursor where it began.
        QCOMPARE(state(*f), (FormulaEdit{"R3E+", 4, 0}));
        ClickCell(*f->MSFlexGrid3, 1, 1);
        // A reference goes in at the cursor, and the cursor moves past it.
        QCOMPARE(state(*f), (FormulaEdit{"R3E+R1E", 7, 0}));
        QTest::keyClick(f->Text4, Qt::Key_5); // typing does nothing
        QCOMPARE(formula(*f), QStringLiteral("R3E+R1E"));

        ui.expect("数据已保存！", ui::vbOK, kTitle, kInformation);
        f->Command31->click();
        QCOMPARE(f->Label2->text(), QStringLiteral("0"));
        QCOMPARE(db.rows("SELECT 公式 FROM 公式表 WHERE 体系明细ID = 4"), QStringList{"R3E+R1E"});

        // A division by a reference fails: nothing stored, the label keeps its value.
        f->Command13[16]->click(); // "/" in front of nothing: at the end
        ClickCell(*f->MSFlexGrid3, 2, 1);
        // The division sign went at the end, and the reference followed it.
        QCOMPARE(formula(*f), QStringLiteral("R3E+R1E/R2E"));
        // The check fails with 除数为零 before anything is stored, so the stored formula and Label2
        // stay.
        ui.expect("除数为零", ui::vbOK, kTitle, kInformation);
        f->Command31->click();
        QCOMPARE(f->Label2->text(), QStringLiteral("0"));
        QCOMPARE(db.rows("SELECT 公式 FROM 公式表 WHERE 体系明细ID = 4"), QStringList{"R3E+R1E"});

        // 清除公式 and 保存公式 store no formula.
        f->Command30->click();
        ui.expect("数据已保存！", ui::vbOK, kTitle, kInformation);
        f->Command31->click();
        QCOMPARE(db.rows("SELECT 公式 FROM 公式表 WHERE 体系明细ID = 4"), QStringList{""});

        // ↑ and ↓ step through the lines, reloading the stored formula.
        f->Command42[0]->click();
        QCOMPARE(f->Text9->Text(), QStringLiteral("3"));
        QCOMPARE(formula(*f), QStringLiteral("R1E-20"));
        f->Command42[1]->click();
        f->Command42[1]->click();
        // At the last row ↓ stays on row 5 and reloads its formula.
        f->Command42[1]->click(); // the last line, reloaded
        QCOMPARE(f->Text9->Text(), QStringLiteral("5"));
        QCOMPARE(formula(*f), QStringLiteral("R3E+R1E"));

        // A check without a current line stores nothing and says nothing.
        f->Command26->click(); // an insertion leaves no line current
        f->Command30->click();
        f->Command13[0]->click();
        f->Command31->click();
        // Without a current line the check still runs and sets Label2 to 1, yet no formula row is
        // added: four remain.
        QCOMPARE(f->Label2->text(), QStringLiteral("1"));
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 公式表"), QStringList{"4"});
        // Every scripted box was shown.
        QCOMPARE(ui.pending(), 0);
    }

    void aFailedFormulaStoreKeepsTheOldFormula()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 公式表 BEGIN SELECT RAISE(ABORT, '拒绝保存'); END"));
        ScriptedUi ui;
        ui.expect("拒绝保存", ui::vbOK, kTitle, kInformation);
        OpenDialog<F> f;
        selectSystem(*f, 1);
        ClickCell(*f->MSFlexGrid2, 1, 1);
        f->Command13[0]->click();
        f->Command31->click();
        QCOMPARE(db.rows("SELECT 公式 FROM 公式表 WHERE 体系明细ID = 2"), QStringList{"100"});
    }

    // Typed row numbers and where the box and grid end up: empty, zero or negative go to row 1,
    // anything past the last goes to row 5.
    void goesToTheTypedRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "1";
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("beyond the last") << "99"
                                         << "5";
        QTest::newRow("negative") << "-3"
                                  << "1";
        QTest::newRow("a row") << "3"
                               << "3";
    }

    void goesToTheTypedRow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        f->Text9->SetText(typed);
        QTest::keyClick(f->Text9, Qt::Key_Return);
        QCOMPARE(f->Text9->Text(), shown);
        // The grid's current row and the code on the formula tab follow the box.
        QCOMPARE(f->MSFlexGrid2->Row(), shown.toInt());
        QCOMPARE(f->Text2[8]->Text(), f->MSFlexGrid2->TextMatrix(shown.toInt(), 1));
    }

    void theRowBoxTakesDigitsOnly()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        // A typed letter shows 只能输入数字 and is dropped, keeping the 1 typed before it.
        ui.expect("只能输入数字");
        OpenDialog<F> f;
        f->Text9->clear();
        QTest::keyClicks(f->Text9, QStringLiteral("1a"));
        QCOMPARE(f->Text9->Text(), QStringLiteral("1"));
    }

    // 解析计算公式 expands the formula of the line with the typed code, stores it with the code
    // in a constant number of statements, and the system list keeps it.
    void derivesTheProfitFormula()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        // The box starts with the stored profit subject 5101.
        QCOMPARE(f->Text10->Text(), QStringLiteral("5101"));
        f->Text10->SetText(QStringLiteral("51"));
        // Counting from here measures only the derivation's statements.
        gConn.resetStatementCount();
        f->Command43[0]->click();
        const qint64 statements = gConn.statementCount();
        QCOMPARE(formula(*f), QStringLiteral("R3E+R1E"));
        QCOMPARE(f->Text9->Text(), QStringLiteral("5"));
        const QString expansion = QStringLiteral("((100)-20)+(100)");
        // The expansion is kept in Text10's Tag as well as stored with the typed code.
        QCOMPARE(f->Text10->Tag(), expansion);
        QCOMPARE(db.rows("SELECT 利润计算公式, 利润计算对应科目 FROM 预算体系索引 WHERE ID = 1"),
                 QStringList{expansion + "|51"});

        // Viewing it puts it in the box; selecting the system again shows what is stored.
        f->Command43[1]->click();
        // 查看 shows the Tag's expansion in the formula box.
        QCOMPARE(formula(*f), expansion);
        selectSystem(*f, 2);
        selectSystem(*f, 1);
        QCOMPARE(f->Text10->Text(), QStringLiteral("51"));
        // Reselecting reloads the subject and its expansion from the table.
        QCOMPARE(f->Text10->Tag(), expansion);

        // More references cost no more statements.
        QVERIFY(db.exec("UPDATE 公式表 SET 公式 = 'R3E+R1E+R3E*R2E+R1E+R3E' WHERE 体系明细ID = 1"));
        ClickCell(*f->MSFlexGrid2, 2, 1);
        QVERIFY(db.exec("INSERT INTO 公式表 (体系明细ID, 公式) VALUES (5, 'R1E*2')"));
        gConn.resetStatementCount();
        f->Command43[0]->click();
        // Six references, one of them nested, take as many statements as the first run, so each
        // reference does not cost its own query.
        QCOMPARE(gConn.statementCount(), statements);
        QCOMPARE(ui.boxes().size(), 0);
    }

    void aProfitFormulaThatCannotBeDerivedStoresNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lineFormula");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such line") << "x' or '1'='1"
                                      << ""
                                      << "没有科目代码为“x' or '1'='1”的预算明细科目！";
        // Row 2 is 6601 itself, so R2E points back at the line being expanded.
        QTest::newRow("a cycle") << "6601"
                                 << "R2E+1"
                                 << "公式中的引用“R2E”指回正在展开的科目，形成循环，无法解析！";
        // The list has five rows, so R9E names no line.
        QTest::newRow("a row without a line") << "6601"
                                              << "R9E"
                                              << "公式中的引用“R9E”不是预算明细科目的行号，无法解析！";
        // With no formula for 6601 nothing is derived and no box is shown.
        QTest::newRow("a line without a formula") << "6601"
                                                  << ""
                                                  << "";
    }

    void aProfitFormulaThatCannotBeDerivedStoresNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, lineFormula);
        QFETCH(QString, message);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        if (!lineFormula.isEmpty())
            QVERIFY(db.insert("公式表", {"体系明细ID", "公式"}, {5, lineFormula}));
        ScriptedUi ui;
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, kTitle, kInformation);
        OpenDialog<F> f;
        selectSystem(*f, 1);
        f->Text10->SetText(code);
        f->Command43[0]->click();
        // Every case leaves the stored formula and subject as "(old)" and 5101, and the Tag keeps
        // "(old)".
        QCOMPARE(db.rows("SELECT 利润计算公式, 利润计算对应科目 FROM 预算体系索引 WHERE ID = 1"),
                 QStringList{"(old)|5101"});
        QCOMPARE(f->Text10->Tag(), QStringLiteral("(old)"));
    }

    void aProfitSubjectWithQuotesIsStoredAsTyped()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("UPDATE 预算体系明细表 SET 明细科目代号 = ? WHERE ID = 4", {"O'Brien"}));
        QVERIFY(db.insert("公式表", {"体系明细ID", "公式"}, {4, "R1E*2"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        f->Text10->SetText(QStringLiteral("O'Brien"));
        f->Command43[0]->click();
        QCOMPARE(db.rows("SELECT 利润计算公式, 利润计算对应科目 FROM 预算体系索引 WHERE ID = 1"),
                 QStringList{"(100)*2|O'Brien"});
    }

    // The subject browser opens for looking only: choosing a subject writes nothing.
    void theSubjectBrowserWritesNothing()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectSystem(*f, 1);
        ClickCell(*f->MSFlexGrid2, 1, 1);
        // Snapshot of every line, compared after the browser closes.
        const QStringList before = db.rows(kLines);
        bool opened = false;
        // The handler receives the modal form, picks subject 6601 in its tree and confirms the
        // choice.
        ui.onModal([&opened](QWidget* form) {
            auto* browser = dynamic_cast<frm会计科目浏览*>(form);
            QVERIFY(browser);
            opened = true;
            // The browser opens with an empty Tag.
            QCOMPARE(browser->Tag(), QString());
            ClickNode(*browser->TreeView1, "$6601");
            browser->Command1->click();
        });
        f->Command41->click();
        QVERIFY(opened);
        QCOMPARE(f->Combo3->Text(), QStringLiteral("5101"));
        QCOMPARE(f->Combo4->Text(), QStringLiteral("主营收入"));
        QCOMPARE(db.rows(kLines), before);
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every test slot of
// TestBudgetLines.
QTEST_MAIN(TestBudgetLines)
#include "test_budget_lines.moc"
