// The budget data class: what its writes store (empty texts as NULL, start dates as given,
// stamps), its uniqueness tests, its fallbacks after a failure, and the operations that no
// window calls yet.

#include "budget_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "budget/budget_data.h"
#include "platform/widgets/combos.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// Exercises the budget data class cmdlYSTX on its own, with no window, against a fresh
// TestDatabase built from BudgetTestTables in every test. ScriptedUi stands in for message boxes:
// a test lists each box it expects with expect() (text, answer, title, style), then checks boxes()
// or pending() to see that no stray box appeared and no scripted one was skipped. init() resets
// the login session before each test, so every stamped row carries operator code 1002.
// writeFixture() seeds the rows that the read, uniqueness and step tests refer to by ID, and
// db.rows() returns each result row as one text with its columns joined by "|".
const QString kTitle = QStringLiteral("系统提示");
// Column order for the three system rows of writeFixture; each value list there lines up with it
// position by position.
const QStringList kSystemColumns{"体系编号", "体系名称", "部门类别代号", "预算类型", "预算控制", "起始日期"};

// True only when the whole text is a stamp: a four-digit year, two-digit month and day joined by
// slashes, one blank, then two-digit hours, minutes and seconds joined by colons. A dash-separated
// date or a missing seconds field fails.
bool isStamp(const QString& text)
{
    // Static, so the pattern is built once for every call; the ^ and $ anchors stop a stamp buried
    // inside longer text from passing.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    return stamp.match(text).hasMatch();
}

// Three systems (the second stopped), lines of systems 1 and 2, two formulas, and plan steps of
// systems 1 and 2; step 3 names a position that does not exist.
bool writeFixture(TestDatabase& db)
{
    // Both lists fix the column order for the value lists used with them below, which must match
    // in length and position.
    const QStringList line{"体系ID", "明细科目代号", "科目名称", "是否有公式", "起始日期"};
    const QStringList step{"体系ID", "环节序号", "部门编号", "岗位编号"};
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"B", "服务部门"})
        && db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"10", "财务部"})
        && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号"}, {"1001", "会计", "10"})
        && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号"}, {"1002", "经理", "10"})
        && db.insert("预算体系索引", kSystemColumns, {"S01", "经营预算", "A", "预算主表", "月度控制", "2024-01-01"})
        && db.insert("预算体系索引", kSystemColumns, {"S02", "旧体系", "B", "预算附表", "年度控制", "2023-01-01"})
        && db.insert("预算体系索引", kSystemColumns, {"S03", "无类别", "Z", "预算主表", "月度控制", "2024-01-01"})
        && db.exec("UPDATE 预算体系索引 SET 终止日期 = '2023-12-31' WHERE ID = 2")
        && db.insert("预算体系明细表", line, {1, "5101", "收入", 0, "2024-01-01"})
        && db.insert("预算体系明细表", line, {1, "510101", "物业费", 1, "2024-01-01"})
        && db.insert("预算体系明细表", line, {2, "5101", "收入", 0, "2023-01-01"})
        && db.insert("公式表", {"体系明细ID", "公式"}, {2, "R1E*2"})
        && db.insert("公式表", {"体系明细ID", "公式"}, {3, "1"})
        && db.insert("预算审核路径设置", step, {1, 2, "10", "1002"})
        && db.insert("预算审核路径设置", step, {1, 1, "10", "1001"})
        && db.insert("预算审核路径设置", step, {1, 3, "10", "9999"})
        && db.insert("预算审核路径设置", step, {2, 1, "10", "1001"});
}

} // namespace

// Each slot builds its own database and its own cmdlYSTX, so no test depends on another's writes;
// QTest runs the private slots in declaration order and calls init() before each one.
class TestBudgetData : public QObject {
    Q_OBJECT

private slots:
    // Clearing the session first keeps fields set by an earlier test out of this one, and 1002 is
    // the code every CzyDH check below expects.
    void init()
    {
        LoginSession.clear();
        LoginSession.gUserCode = QStringLiteral("1002");
    }

    // Each insert and update: empty optional texts become NULL, an empty start date stays an
    // empty text, and the row carries the operator's stamp.
    void writesEmptyTextsAsNullAndStampsRows()
    {
        // No fixture here, so every table starts empty. cmdlYSTX reaches this database through the
        // shared gConn, as failuresShowTheirBoxAndFallBack shows by closing gConn after building
        // one.
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        cmdlYSTX data;
        // Every optional argument is empty. The result is the new row's ID and must be above zero,
        // because 0 is what an insert answers on failure.
        const qint64 system = data.InsertYSTXInfo("S01", "经营预算", "", "", "", "", "", "");
        QVERIFY(system > 0);
        // The second argument is the has-formula flag: 1 here reads back as 1 in 是否有公式, and the
        // update below sets it to 0.
        const qint64 line = data.InsertYSJHTXInfo(system, 1, "5101", "", "", "", "", "", "", "");
        QVERIFY(line > 0);
        // Step number and department go in as text; position and remark are empty and come back
        // NULL, while the start date is filled with today at midnight although none was passed.
        const qint64 step = data.InsertYSSH(system, "1", "10", "", "");
        QVERIFY(step > 0);

        // One expected row per table. Each "X IS NULL" column reads 1 for NULL and 0 otherwise,
        // and selecting 起始日期 both as IS NULL and as a value tells a stored empty text (0, then
        // nothing) from NULL.
        struct Case {
            const char* what;
            QString sql;
            QString expected;
        };
        const QList<Case> cases{
            {"system",
             "SELECT 体系编号, 体系名称, 部门类别代号 IS NULL, 预算类型 IS NULL, 预算控制 IS NULL, 备注 IS NULL,"
             " 预算计划字 IS NULL, 起始日期 IS NULL, 起始日期, 终止日期 IS NULL, 平行审批 IS NULL, CzyDH FROM 预算体系索引",
             "S01|经营预算|1|1|1|1|1|0||1|1|1002"},
            {"line",
             "SELECT 体系ID, 明细科目代号, 科目名称 IS NULL, 是否有公式, 数据来源 IS NULL, 对应数据代号 IS NULL,"
             " 对应数据名称 IS NULL, 月度预算输入方式 IS NULL, 备注 IS NULL, 起始日期 IS NULL, 起始日期, 序 IS NULL,"
             " 终止日期 IS NULL, CzyDH FROM 预算体系明细表",
             QStringLiteral("%1|5101|1|1|1|1|1|1|1|0||1|1|1002").arg(system)},
            {"step",
             "SELECT 体系ID, 环节序号, 部门编号, 岗位编号 IS NULL, 备注 IS NULL, 起始日期, CzyDH FROM 预算审核路径设置",
             QStringLiteral("%1|1|10|1|1|%2 00:00:00|1002").arg(system).arg(QDate::currentDate().toString(Qt::ISODate))},
        };
        for (const Case& c : cases)
            QVERIFY2(db.rows(c.sql) == QStringList{c.expected}, c.what);
        // updatedate holds the moment of the write, so it stays out of the exact rows above and
        // only its shape is checked, table by table.
        for (const char* table : {"预算体系索引", "预算体系明细表", "预算审核路径设置"})
            QVERIFY2(isStamp(db.rows(QStringLiteral("SELECT updatedate FROM %1").arg(table)).value(0)), table);

        // An update follows the same rules.
        QVERIFY(data.UpdateYSTXInfo(system, "S01", "经营预算", "A", "预算主表", "月度控制", "", "说明", ""));
        // Of the empty arguments, 预算计划字 reads back NULL while 起始日期 stays a non-NULL empty text,
        // the same split as on insert; the new category, type, control and remark replace the
        // NULLs.
        QCOMPARE(
            db.rows("SELECT 部门类别代号, 预算类型, 预算控制, 备注, 预算计划字 IS NULL, 起始日期 IS NULL FROM 预算体系索引"),
            QStringList{"A|预算主表|月度控制|说明|1|0"});
        // Flag 0 replaces the 1 from the insert, the data-source texts fill their columns, and the
        // empty remark still reads back NULL.
        QVERIFY(data.UpdateYSJHTXInfo(line, 0, "5101", "收入", "收入管理系统", "D1", "物业收入", "按月输入", "", ""));
        QCOMPARE(db.rows("SELECT 科目名称, 是否有公式, 数据来源, 对应数据代号, 对应数据名称, 月度预算输入方式, 备注 IS NULL"
                         " FROM 预算体系明细表"),
                 QStringList{"收入|0|收入管理系统|D1|物业收入|按月输入|1"});
        // The step number travels as the text "2" and reads back as 2; 1001 fills the position
        // that the insert left NULL.
        QVERIFY(data.UpdateYSSH(step, "2", "10", "1001", "复核"));
        QCOMPARE(db.rows("SELECT 环节序号, 岗位编号, 备注 FROM 预算审核路径设置"), QStringList{"2|1001|复核"});
        // None of the successful writes above may show a box.
        QCOMPARE(ui.boxes().size(), 0);

        // A row another user deleted is a failure that says so, and RowGone() tells the caller.
        const QStringList before = db.rows("SELECT * FROM 预算体系索引") + db.rows("SELECT * FROM 预算体系明细表")
                                 + db.rows("SELECT * FROM 公式表");
        // Box text for a missing row in every write below except the system update, which shows
        // its own text.
        const QString gone = QStringLiteral("该记录已被其他用户删除。");
        // Each write targets ID 99, which this test never created, paired with the box text it
        // must show.
        const QList<std::pair<QString, std::function<bool()>>> writes{
            {QStringLiteral("该体系已不存在。"), [&] { return data.UpdateYSTXInfo(99, "X", "X", "", "", "", "", "", ""); }},
            {gone, [&] { return data.UpdateYSJHTXInfo(99, 0, "X", "", "", "", "", "", "", ""); }},
            {gone, [&] { return data.StopYSJHTX(99); }},
            {gone, [&] { return data.DeleteYSJHTX(99); }},
            {gone, [&] { return data.InsertFormula(99, "1+1"); }},
            {gone, [&] { return data.DeleteYSTX(99); }},
        };
        // A fresh expect() per write, so each write must show its own box once, with OK only and
        // the information icon, answer false and leave RowGone() true.
        for (const auto& [text, write] : writes) {
            ui.expect(text, ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
            QVERIFY2(!write(), qPrintable(text));
            QVERIFY(data.RowGone());
        }
        // The three tables read exactly as they did before the failed writes, so none of them
        // changed a row.
        QCOMPARE(db.rows("SELECT * FROM 预算体系索引") + db.rows("SELECT * FROM 预算体系明细表") + db.rows("SELECT * FROM 公式表"),
                 before);
        // A successful write after the failures sets RowGone() back to false, so the flag reflects
        // the latest write rather than staying set.
        QVERIFY(data.UpdateYSTXInfo(system, "S01", "经营预算", "A", "预算主表", "月度控制", "", "说明", ""));
        QVERIFY(!data.RowGone());
    }

    // Columns: which test to call, the value, the row ID left out of the comparison, and the
    // expected answer. An excluded 0 leaves out nothing, since fixture IDs start at 1.
    void uniquenessTests_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("excluded");
        QTest::addColumn<bool>("exists");
        QTest::newRow("code of another system") << "code"
                                                << "S01" << qint64(0) << true;
        // A stopped system's code still counts as taken.
        QTest::newRow("code of a stopped system") << "code"
                                                  << "S02" << qint64(0) << true;
        QTest::newRow("own code") << "code"
                                  << "S01" << qint64(1) << false;
        // With S01's own row excluded, "s01 " matches nothing; the next row shows the same text
        // matching S01 once another row is excluded, so letter case and a trailing blank are
        // ignored.
        QTest::newRow("own code, other case and trailing blank") << "code"
                                                                 << "s01 " << qint64(1) << false;
        QTest::newRow("code in other case and with a blank") << "code"
                                                             << "s01 " << qint64(2) << true;
        QTest::newRow("new code") << "code"
                                  << "S09" << qint64(0) << false;
        // A value carrying quotes and an always-true clause is compared as plain text: it matches
        // nothing and raises no error.
        QTest::newRow("quote in a code") << "code"
                                         << "x' or '1'='1" << qint64(0) << false;
        QTest::newRow("name of another system") << "name"
                                                << "旧体系" << qint64(1) << true;
        QTest::newRow("own name") << "name"
                                  << "旧体系" << qint64(2) << false;
        // A trailing blank is ignored for names too: "旧体系 " matches system 2.
        QTest::newRow("name with a trailing blank") << "name"
                                                    << "旧体系 " << qint64(0) << true;
        QTest::newRow("new name") << "name"
                                  << "新体系" << qint64(0) << false;
        // Step numbers are tested across the steps of every system.
        QTest::newRow("step number of another system's step") << "step"
                                                              << "1" << qint64(2) << true;
        // Number 1 is held by step 2 of system 1 and step 4 of system 2, so excluding step 2 still
        // finds step 4. Number 2 belongs only to step ID 1, so excluding that step leaves no
        // match.
        QTest::newRow("step number only the step has") << "step"
                                                       << "2" << qint64(1) << false;
        QTest::newRow("step number nobody has") << "step"
                                                << "7" << qint64(0) << false;
    }

    // Builds a fresh fixture per data row and routes "code" to IsExistByTYBH, "name" to
    // IsExistByTYMC and anything else to IsExistSHXH.
    void uniquenessTests()
    {
        QFETCH(QString, test);
        QFETCH(QString, value);
        QFETCH(qint64, excluded);
        QFETCH(bool, exists);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        cmdlYSTX data;
        const bool answer = test == "code" ? data.IsExistByTYBH(value, excluded)
                          : test == "name" ? data.IsExistByTYMC(value, excluded)
                                           : data.IsExistSHXH(value, excluded);
        QCOMPARE(answer, exists);
    }

    // Without a connection every operation shows the error's description and answers with
    // its fallback: "exists", 0, "", no rows or false.
    void failuresShowTheirBoxAndFallBack()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok());
        // Closing the shared connection after the tables exist makes every call below fail on the
        // connection alone, not on missing data.
        gConn.close();
        cmdlYSTX data;
        // Starts with one stale item, so the FillComboBoxFromSQL case shows the list is emptied
        // even when the query fails.
        ComboBox combo;
        combo.AddItem("旧");
        // Each lambda turns the call's fallback into true, so one loop checks them all; the
        // IsExist cases count on a failed test answering "taken".
        const QList<std::pair<const char*, std::function<bool()>>> cases{
            {"IsExistByTYBH", [&] { return data.IsExistByTYBH("S01", 0); }},
            {"IsExistByTYMC", [&] { return data.IsExistByTYMC("经营预算", 3); }},
            {"IsExistSHXH", [&] { return data.IsExistSHXH("1", 0); }},
            {"InsertYSTXInfo", [&] { return data.InsertYSTXInfo("S01", "经营预算", "", "", "", "", "", "") == 0; }},
            {"InsertYSJHTXInfo", [&] { return data.InsertYSJHTXInfo(1, 0, "5101", "", "", "", "", "", "", "") == 0; }},
            {"InsertYSSH", [&] { return data.InsertYSSH(1, "1", "10", "1001", "") == 0; }},
            {"GetNumByName",
             [&] { return data.GetNumByName("职能部门类别", "部门类别名称", "管理部门", "部门类别代号").isEmpty(); }},
            {"GetYSTXInfo", [&] { return !data.GetYSTXInfo(0).has_value(); }},
            {"UpdateYSTXInfo", [&] { return !data.UpdateYSTXInfo(1, "S01", "经营预算", "", "", "", "", "", ""); }},
            {"DeleteYSTX", [&] { return !data.DeleteYSTX(1); }},
            {"InsertFormula", [&] { return !data.InsertFormula(1, "1"); }},
            {"UpdateHJXH", [&] { return !data.UpdateHJXH(2, 1, 2, true); }},
            {"FillComboBoxFromSQL",
             [&] {
                 data.FillComboBoxFromSQL(combo, "职能部门类别", "部门类别名称", "ID");
                 return combo.ListCount() == 0;
             }},
        };
        for (const auto& [what, fallsBack] : cases) {
            // A new ScriptedUi per case, so pending() == 0 means this very call showed the
            // connection box as scripted.
            ScriptedUi ui;
            ui.expect("数据库连接没有打开。", ui::vbOK, kTitle, ui::vbOKOnly + ui::vbInformation);
            QVERIFY2(fallsBack(), what);
            QVERIFY2(ui.pending() == 0, what);
        }
    }

    void readsSystemsLinesFormulasAndSteps()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        cmdlYSTX data;
        // Flattens one named column of a read into a list. A failed read (no value) gives an empty
        // list, the same as a read with no rows, so the boxes() check at the end is what tells
        // them apart.
        const auto column = [](const std::optional<db::Rows>& rows, const QString& name) {
            QStringList out;
            for (const db::Row& row : rows.value_or(db::Rows()))
                out << row.text(name);
            return out;
        };
        // Systems with their category's name; one without a category row is left out.
        QCOMPARE(column(data.GetYSTXInfo(0), "部门类别名称"), (QStringList{"管理部门", "服务部门"}));
        // A nonzero ID narrows the read to that one system, and a stopped system is still
        // returned.
        QCOMPARE(column(data.GetYSTXInfo(2), "体系编号"), QStringList{"S02"});
        QCOMPARE(column(data.GetYSJHTXInfo(1, 0), "明细科目代号"), (QStringList{"5101", "510101"}));
        QCOMPARE(column(data.GetYSJHTXInfo(1, 3), "明细科目代号"), QStringList());
        QCOMPARE(column(data.GetYSJHTXInfo(2, 3), "科目名称"), QStringList{"收入"});
        QCOMPARE(column(data.GetFormulaByID(0), "公式"), (QStringList{"R1E*2", "1"}));
        QCOMPARE(column(data.GetFormulaByID(2), "公式"), QStringList{"R1E*2"});
        // Steps by number, with names; a step whose position is missing is not listed.
        QCOMPARE(column(data.GetYSSH(1, 0), "岗位名称"), (QStringList{"会计", "经理"}));
        // Both steps are in department 10, whose name comes from the department table; step 3's
        // missing position keeps it off this list.
        QCOMPARE(column(data.GetYSSH(1, 0), "职能部门名称"), (QStringList{"财务部", "财务部"}));
        // Step ID 1 was inserted with number 2, so narrowing system 1 to that step yields "2".
        QCOMPARE(column(data.GetYSSH(1, 1), "环节序号"), QStringList{"2"});
        // Neighbours in ID order, across a gap; none beyond either end.
        QVERIFY(db.exec("DELETE FROM 预算体系索引 WHERE ID = 2"));
        // System 2 is deleted first, so the neighbours of 1 and 3 are found across the gap, not by
        // ID plus or minus one; true asks for the next ID, false for the previous one.
        QCOMPARE(column(data.GetPreviousOrNextInfo("预算体系索引", 1, true), "体系编号"), QStringList{"S03"});
        QCOMPARE(column(data.GetPreviousOrNextInfo("预算体系索引", 3, false), "体系编号"), QStringList{"S01"});
        // S03 is now the last row and S01 the first, so beyond them the read is empty.
        QCOMPARE(column(data.GetPreviousOrNextInfo("预算体系索引", 3, true), "体系编号"), QStringList());
        QCOMPARE(column(data.GetPreviousOrNextInfo("预算体系索引", 1, false), "体系编号"), QStringList());
        QCOMPARE(ui.boxes().size(), 0);
    }

    // A swap changes a row only while it holds the number expected; deleting and rewriting
    // steps act on their own row.
    void swapsAndChangesStepNumbers()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        cmdlYSTX data;
        // As inserted, system 1's steps with IDs 1, 2 and 3 hold numbers 2, 1 and 3.
        const QString steps = "SELECT ID, 环节序号 FROM 预算审核路径设置 WHERE 体系ID = 1 ORDER BY ID";
        QVERIFY(data.UpdateHJXH(2, 1, 2, true)); // step 1 (number 2) up over step 2 (number 1)
        QCOMPARE(db.rows(steps), (QStringList{"1|1", "2|2", "3|3"}));
        QVERIFY(data.UpdateHJXH(2, 2, 3, false)); // step 2 (number 2) down over step 3 (number 3)
        QCOMPARE(db.rows(steps), (QStringList{"1|1", "2|3", "3|2"}));
        // Neither row holds the number expected: nothing changes.
        QVERIFY(data.UpdateHJXH(3, 1, 2, true));
        QCOMPARE(db.rows(steps), (QStringList{"1|1", "2|3", "3|2"}));
        // Only the neighbour's row does: it alone changes.
        QVERIFY(data.UpdateHJXH(3, 1, 3, true));
        // ID 3 held 2, the number expected of the neighbour, so it alone moved to 3, while ID 2
        // keeps its 3.
        QCOMPARE(db.rows(steps), (QStringList{"1|1", "2|3", "3|3"}));

        QVERIFY(data.DeleteYSSH(3));
        // Four steps less the one deleted: system 2's step and the rest of system 1 stay.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算审核路径设置"), QStringList{"3"});
    }

    // Stopping, deleting and formulas: nothing cascades, one formula row per line.
    void stopsDeletesAndKeepsOneFormulaPerLine()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        cmdlYSTX data;
        QVERIFY(data.StopYSTX(1));
        // A system is stopped on today's date in yyyy-MM-dd form, with no time, unlike a line
        // below.
        QCOMPARE(db.rows("SELECT 终止日期 FROM 预算体系索引 WHERE ID = 1"),
                 QStringList{QDate::currentDate().toString("yyyy-MM-dd")});
        // A line is stopped with the time of day.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(data.StopYSJHTX(1));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const db::Result<db::Rows> stopped = gConn.query("SELECT 终止日期 FROM 预算体系明细表 WHERE ID = 1");
        QVERIFY(stopped && stopped->size() == 1);
        // The one-second margin on each side keeps the check from failing when the clock crosses a
        // second between the readings and the stop.
        const QDateTime at = stopped->first().dateTime(0);
        QVERIFY2(at >= before && at <= after, qPrintable(stopped->first().text(0)));

        QVERIFY(data.InsertFormula(2, "R1E*3"));
        QVERIFY(data.InsertFormula(2, "R1E*4"));
        QCOMPARE(db.rows("SELECT 公式, 起始日期 FROM 公式表 WHERE 体系明细ID = 2"),
                 QStringList{"R1E*4|" + QDate::currentDate().toString("yyyy-MM-dd")});
        // An empty formula is stored as NULL, still in that single row.
        QVERIFY(data.InsertFormula(2, ""));
        QCOMPARE(db.rows("SELECT 公式 IS NULL FROM 公式表 WHERE 体系明细ID = 2"), QStringList{"1"});

        QVERIFY(data.DeleteYSJHTX(2));
        QVERIFY(data.DeleteYSTX(1));
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算体系索引 WHERE ID = 1"), QStringList{"0"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算体系明细表 WHERE 体系ID = 1"), QStringList{"1"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 公式表 WHERE 体系明细ID = 2"), QStringList{"1"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算审核路径设置 WHERE 体系ID = 1"), QStringList{"3"});
        QCOMPARE(ui.boxes().size(), 0);
    }

    void looksUpAndFillsCombos()
    {
        // 编辑列表信息 comes with the organisation's tables.
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // A second category named 管理部门, added after A, so the name now matches two rows.
        QVERIFY(db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"C", "管理部门"}));
        QVERIFY(db.insert("数据提供", {"提供数据编号", "提供数据名称"}, {"D2", "收费"}));
        // A data code whose name is NULL.
        QVERIFY(db.insert("数据提供", {"提供数据编号", "提供数据名称"}, {"D1", QVariant()}));
        QVERIFY(db.insert("编辑列表信息", {"NewAdd_Text", "Index_Text"}, {"甲", "X"}));
        QVERIFY(db.insert("编辑列表信息", {"NewAdd_Text", "Index_Text"}, {"乙", "Y"}));
        ScriptedUi ui;
        cmdlYSTX data;

        // The first row by ID of several with the name; none for a name nobody has.
        QCOMPARE(data.GetNumByName("职能部门类别", "部门类别名称", "管理部门", "部门类别代号"), QStringLiteral("A"));
        // Look-up by code works the same way in the other direction.
        QCOMPARE(data.GetNameByNum("职能部门类别", "部门类别代号", "B", "部门类别名称"), QStringLiteral("服务部门"));
        // A value with quotes and an always-true clause matches nothing and shows no box.
        QCOMPARE(data.GetNumByName("职能部门类别", "部门类别名称", "x' or '1'='1", "部门类别代号"), QString());
        // Reading a NULL name shows this box and answers an empty text.
        ui.expect("无效使用 Null", ui::vbOK, kTitle, ui::vbOKOnly + ui::vbInformation);
        QCOMPARE(data.GetNameByNum("数据提供", "提供数据编号", "D1", "提供数据名称"), QString());

        // In ID order; a NULL lists as an empty item, so code and name lists stay paired.
        ComboBox codes(ComboBox::Style::DropDownCombo);
        ComboBox names(ComboBox::Style::DropDownCombo);
        codes.AddItem("旧");
        // The stale "旧" is gone afterwards, so each fill clears the list before adding rows.
        data.FillComboBoxFromSQL(codes, "数据提供", "提供数据编号", "ID");
        data.FillComboBoxFromSQL(names, "数据提供", "提供数据名称", "ID");
        QCOMPARE(Items(codes), (QStringList{"D2", "D1"}));
        QCOMPARE(Items(names), (QStringList{"收费", ""}));
        // With a fifth argument only rows whose Index_Text equals it are listed, here just 乙, and
        // the earlier items are cleared again.
        data.FillComboBoxFromSQL(names, "编辑列表信息", "NewAdd_Text", "ID", "Y");
        QCOMPARE(Items(names), QStringList{"乙"});

        // Only an item equal in every character is chosen.
        const QList<std::pair<QString, int>> values{{"D1", 1}, {"d1", -1}, {"D1 ", -1}, {"", -1}, {"D9", -1}};
        // Each case starts from index 0, so a miss shows as the selection cleared to -1, not kept.
        for (const auto& [value, index] : values) {
            codes.SetListIndex(0);
            data.SetComboValue(codes, value);
            QVERIFY2(codes.ListIndex() == index, qPrintable(value));
        }
    }

private:
    // Every list item of a combo, in list order.
    static QStringList Items(const ComboBox& combo)
    {
        QStringList items;
        for (int i = 0; i < combo.ListCount(); ++i)
            items << combo.List(i);
        return items;
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every test slot of
// TestBudgetData.
QTEST_MAIN(TestBudgetData)
#include "test_budget_data.moc"
