// The budget plan window's system list and system editor: listing active or all systems,
// selecting one, and adding, changing, stopping and deleting systems as a user does.

#include "budget_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "budget/budget_plan_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/status_bar.h"
#include "shell/main_window.h"
#include "shell/session.h"

#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using F = Frm预算计划体系设置;

// Caption expected on every message box these tests script; ui.expect checks it together with the
// kInformation flags.
const QString kTitle = QStringLiteral("系统提示");
// OK-only information flags, the combination the dialog is expected to pass to each of its message
// boxes.
const int kInformation = ui::vbOKOnly + ui::vbInformation;
// Today's date in the stored YYYY-MM-DD form, computed once when the test binary starts; an add
// without a start date is expected to store exactly this text.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
// Reads every system row, NULLs included, in ID order; db.rows joins each row's columns with "|",
// so comparing snapshots taken before and after an action shows whether any write happened.
const QString kSystems = QStringLiteral("SELECT ID, 体系编号, 体系名称, 预算计划字, 部门类别代号, 预算类型, 预算控制,"
                                        " 起始日期, 备注, 终止日期 FROM 预算体系索引 ORDER BY ID");

// Systems 1 and 4 are active, 2 is stopped, 3 has no category row; 4 has a budget type and a
// control type of its own, a start date written by another program and no 平行审批. System 1
// has a line, a formula, a plan step and an adjustment path; so has system 4 a path.
bool writeFixture(TestDatabase& db)
{
    // Columns written for each system row, in the order of the value lists below; ID is left to
    // the database, so the four rows get IDs 1 to 4 in insert order.
    const QStringList system{"体系编号", "体系名称", "预算计划字", "部门类别代号", "预算类型",         "预算控制",
                             "起始日期", "终止日期", "备注",       "利润计算公式", "利润计算对应科目", "平行审批"};
    // A default QVariant, bound as SQL NULL.
    const QVariant null;
    // The && chain stops at the first insert that fails and returns false, which the caller's
    // QVERIFY then reports. Category Z is never written, and account 5102 gets a NULL name.
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"B", "服务部门"})
        && db.insert("预算体系索引", system,
                     {"S01", "年度经营预算", "经营", "A", "预算主表", "月度控制", "2024-01-01", null, "主表", "(R1E)",
                      "5101", 1})
        && db.insert("预算体系索引", system,
                     {"S02", "旧体系", null, "B", "预算附表", "年度控制", "2023-01-01", "2023-12-31", null, null, null, 0})
        && db.insert("预算体系索引", system,
                     {"S03", "无类别", null, "Z", "预算主表", "月度控制", "2024-01-01", null, null, null, null, 0})
        && db.insert("预算体系索引", system,
                     {"S04", "费用预算", null, "B", "专项", "季度控制", "2024/2/1", null, null, null, null, null})
        && db.insert("财务科目", {"科目代号", "科目名称"}, {"5101", "收入"})
        && db.insert("财务科目", {"科目代号", "科目名称"}, {"1001", "现金"})
        && db.insert("财务科目", {"科目代号", "科目名称"}, {"5102", null})
        && db.insert("数据提供", {"提供数据编号", "提供数据名称"}, {"D01", "收费"})
        && db.insert("数据提供", {"提供数据编号", "提供数据名称"}, {"D02", "支出"})
        && db.insert("预算体系明细表", {"体系ID", "明细科目代号", "科目名称"}, {1, "5101", "收入"})
        && db.insert("公式表", {"体系明细ID", "公式"}, {1, "1"})
        && db.insert("预算审核路径设置", {"体系ID", "环节序号", "部门编号", "岗位编号"}, {1, 1, "10", "1001"})
        && db.insert("预算调整审批路径设置", {"审批路径编号", "审批路径名称", "体系编号"}, {"P1", "小额调整", "S01"})
        && db.insert("预算调整审批路径设置", {"审批路径编号", "审批路径名称", "体系编号"}, {"P2", "费用调整", "S04"});
}

void login()
{
    // Resets the shared session, then sets the operator whose department and position the status
    // bar shows and whose user code 1002 the dialog stores in CzyDH on writes.
    LoginSession.clear();
    LoginSession.gUserCode = QStringLiteral("1002");
    LoginSession.gUserName = QStringLiteral("李静");
    LoginSession.gDeptName = QStringLiteral("财务部");
    LoginSession.gPositionName = QStringLiteral("会计");
}

// The list's rows, each as its cells joined with "|"; `last` is the last column shown.
QStringList listRows(const FlexGrid& grid, int last = 13)
{
    QStringList rows;
    // Row 0 is the header, so data rows start at 1; the default last of 13 takes in columns 12 and
    // 13, which the dialog hides at width zero.
    for (int r = 1; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= last; ++c)
            cells << grid.TextMatrix(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// The user clicks a row of the system list, on its code.
void clickRow(F& f, int row)
{
    FlexGrid& grid = *f.MSFlexGrid1;
    // Column 1 holds the system code. scrollTo runs first so the cell's rectangle lies inside the
    // viewport and the click lands on it, even for a row below the visible area.
    const QModelIndex cell = grid.model()->index(row, 1);
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
}

QStringList headers(const F& f)
{
    QStringList out;
    // Each group of four Text2 indexes is one tab's header, read as code, name, category and type.
    // The indexes inside a group are not always ascending; for example 7, 6, 5, 4 is the second
    // group.
    for (const std::array<int, 4>& boxes :
         {std::array{0, 1, 2, 3}, std::array{7, 6, 5, 4}, std::array{13, 12, 11, 10}, std::array{14, 15, 16, 17}}) {
        QStringList texts;
        for (int box : boxes)
            texts << f.Text2[size_t(box)]->Text();
        out << texts.join(u'|');
    }
    return out;
}

QStringList editor(const F& f)
{
    QStringList texts;
    // Nine texts in fixed order: code, name, start date, remark and plan word (Text1 0 to 4), stop
    // date (Text1 10), then the category, budget type and control type combos. QStringList(9)
    // stands for all nine empty.
    for (int i : {0, 1, 2, 3, 4, 10})
        texts << f.Text1[size_t(i)]->Text();
    texts << f.Combo1->Text() << f.Combo2->Text() << f.Combo12->Text();
    return texts;
}

void fillEditor(F& f, const QString& code, const QString& name, const QString& category, const QString& start)
{
    // Sets only the four fields the header check validates. Combo1 is set by text, so a category
    // that is not in the list can still be typed, as the unknown-category case does.
    f.Text1[0]->SetText(code);
    f.Text1[1]->SetText(name);
    f.Combo1->SetText(category);
    f.Text1[2]->SetText(start);
}

// Object name of the dialog's focused widget, or empty; the expected names follow the pattern
// Text1_0 for element 0 of Text1.
QString focusedName(const F& f) { return f.focusWidget() ? f.focusWidget()->objectName() : QString(); }

} // namespace

// Each slot builds a fresh test database with the fixture and a ScriptedUi that records and
// answers message boxes; init runs before every slot, so all start from the same session.
class TestBudgetPlanDialog : public QObject {
    Q_OBJECT

private slots:
    void init() { login(); }

    void theOpenerShowsItInsideTheMainWindow()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        MDIForm1 main;
        main.show();
        // Opens the dialog as an MDI child of the shown main window. The second call must reuse
        // the loaded form rather than open another subwindow.
        ShowBudgetPlanDialog();
        F* f = LoadedForm<F>();
        QVERIFY(f);
        QVERIFY(f->SubWindow());
        QCOMPARE(main.MdiArea()->subWindowList().size(), 1);
        QCOMPARE(f->windowTitle(), QStringLiteral("预算计划体系设置"));
        ShowBudgetPlanDialog(); // open already: only brought to the front
        QCOMPARE(LoadedForm<F>(), f);
        // This slot opened the form through the opener, not through the OpenDialog holder the
        // other slots use, so it unloads the form itself.
        f->Unload();
    }

    void opensWithTheActiveSystems()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // By ID; a system without a category row is never listed; a NULL 平行审批 reads "0";
        // dates read YYYY-MM-DD.
        QCOMPARE(listRows(*f->MSFlexGrid1),
                 (QStringList{"1|S01|年度经营预算|经营|管理部门|预算主表|月度控制|2024-01-01||主表|(R1E)|5101|1|1",
                              "2|S04|费用预算||服务部门|专项|季度控制|2024-02-01|||||0|4"}));
        // Trimmed so that any padding in the header cell does not matter.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(0, 1).trimmed(), QStringLiteral("体系编号"));
        // Column 12 holds the 平行审批 flag and column 13 the system ID, as the rows above show; both
        // are hidden at width zero while the account column stays visible.
        QCOMPARE(f->MSFlexGrid1->ColWidth(12), 0);
        QCOMPARE(f->MSFlexGrid1->ColWidth(13), 0);
        QVERIFY(f->MSFlexGrid1->ColWidth(11) > 0);

        // Code and name lists stand row for row, a NULL name included.
        QCOMPARE(Lines(*f->Combo1), (QStringList{"管理部门", "服务部门"}));
        // Combo13 carries the same category names as Combo1.
        QCOMPARE(Lines(*f->Combo13), Lines(*f->Combo1));
        QCOMPARE(Lines(*f->Combo3), (QStringList{"5101", "1001", "5102"}));
        // Account 5102's NULL name reads as an empty entry, so index 2 of both lists still pairs
        // 5102 with its name.
        QCOMPARE(Lines(*f->Combo4), (QStringList{"收入", "现金", ""}));
        QCOMPARE(Lines(*f->Combo7), (QStringList{"D01", "D02"}));
        QCOMPARE(Lines(*f->Combo8), (QStringList{"收费", "支出"}));
        // S04's own values 专项 and 季度控制 are absent from both lists, and the values S01 shares with
        // S03 appear only once.
        QCOMPARE(Lines(*f->Combo2), (QStringList{"预算主表", "预算附表"}));
        QCOMPARE(Lines(*f->Combo12), (QStringList{"月度控制", "年度控制"}));

        // No system is current at start: mSystemID 0 means none, the add button reads 新增 and the
        // first tab is open.
        QCOMPARE(f->mSystemID, qint64(0));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(f->SSTab1->currentIndex(), 0);
        QCOMPARE(editor(*f), QStringList(9));
        QVERIFY(f->Text4->isReadOnly() && f->Text5->isReadOnly());
        // Panels 1 to 4 pair labels with the session's department and position; each value carries
        // one leading space.
        QCOMPARE(f->StatusBar2->PanelText(1), QStringLiteral("部门"));
        QCOMPARE(f->StatusBar2->PanelText(2), QStringLiteral(" 财务部"));
        QCOMPARE(f->StatusBar2->PanelText(3), QStringLiteral("岗位"));
        QCOMPARE(f->StatusBar2->PanelText(4), QStringLiteral(" 会计"));

        QCOMPARE(f->windowTitle(), QStringLiteral("预算计划体系设置"));
        QStringList tabs;
        for (int i = 0; i < f->SSTab1->count(); ++i)
            tabs << f->SSTab1->tabText(i);
        QCOMPARE(tabs, (QStringList{"预算体系设置", "预算体系明细科目设置", "编辑公式", "计划审批路径设置",
                                    "预算调整审批路径设置"}));
        // MissingCaptions returns the captions from this list that no widget of the form shows, so
        // an empty result means all of them are present.
        QCOMPARE(MissingCaptions(*f, {"体系编号",
                                      "体系名称",
                                      "部门类别",
                                      "预算类别",
                                      "启用日期",
                                      "预算控制类型",
                                      "预算计划字",
                                      "备注",
                                      "终止日期",
                                      "复制体系",
                                      "新增",
                                      "修改",
                                      "确定",
                                      "终止体系",
                                      "删除体系",
                                      "下一步",
                                      "上一步",
                                      "预算体系列表",
                                      "体系类型",
                                      "请输入利润或费用合计科目",
                                      "审批时采用平行审批方式"}),
                 QStringList());
        // Loading the dialog showed no message box.
        QCOMPARE(ui.boxes().size(), 0);
    }

    // The show-all box reloads the list; a reload keeps the current system's row current, and a
    // system the list no longer shows is current no more. Widths only grow.
    void showAllListsStoppedSystems()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // S05 is stopped, and its name is far longer than any fixture name, so it widens the name
        // column once listed; all its other columns stay NULL.
        QVERIFY(db.insert("预算体系索引", {"体系编号", "体系名称", "部门类别代号", "终止日期"},
                          {"S05", "一个名称很长很长很长很长很长很长很长很长的预算体系", "A", "2022-12-31"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        // Width of the name column while only the active systems are listed.
        const int narrow = grid.ColWidth(2);

        clickRow(*f, 2); // S04
        QCOMPARE(f->mSystemID, qint64(4));
        // Show-all adds the stopped S02 and S05, while S03 stays out because category Z has no
        // row. S04 moves from row 2 to row 3 and is still the selected row.
        f->Check1->click();
        QCOMPARE(listRows(grid, 1), (QStringList{"1|S01", "2|S02", "3|S04", "4|S05"}));
        QCOMPARE(grid.TextMatrix(2, 8), QStringLiteral("2023-12-31"));
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(f->mSystemID, qint64(4));
        const int wide = grid.ColWidth(2);
        QVERIFY(wide > narrow);

        clickRow(*f, 2); // S02, stopped
        QCOMPARE(f->Text1[10]->Text(), QStringLiteral("2023-12-31"));
        // Unticking drops S02, so mSystemID falls back to 0; the name column keeps the width that
        // S05 gave it.
        f->Check1->click();
        QCOMPARE(listRows(grid, 1), (QStringList{"1|S01", "2|S04"}));
        QCOMPARE(grid.ColWidth(2), wide);
        QCOMPARE(f->mSystemID, qint64(0));
        // The editor is emptied as after a delete: the stop date box keeps its text.
        QCOMPARE(editor(*f), (QStringList{"", "", "", "", "", "2023-12-31", "", "", ""}));
        // Every tab's header is blanked as well.
        QCOMPARE(headers(*f), QStringList(4, "|||"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void selectingASystemShowsItOnEveryTab()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        clickRow(*f, 1);
        QCOMPARE(f->mSystemID, qint64(1));
        QCOMPARE(editor(*f), (QStringList{"S01", "年度经营预算", "2024-01-01", "主表", "经营", "", "管理部门",
                                          "预算主表", "月度控制"}));
        // A combo set from the selected system also gets a list index when the text matches an
        // item; S01's category and type are first in their lists.
        QCOMPARE(f->Combo1->ListIndex(), 0);
        QCOMPARE(f->Combo2->ListIndex(), 0);
        QCOMPARE(headers(*f), QStringList(4, "S01|年度经营预算|管理部门|预算主表"));
        // Text10 shows the account from 利润计算对应科目, while its Tag keeps the formula (R1E) from
        // 利润计算公式. Check2 is ticked because 平行审批 is 1.
        QCOMPARE(f->Text10->Text(), QStringLiteral("5101"));
        QCOMPARE(f->Text10->Tag(), QStringLiteral("(R1E)"));
        QCOMPARE(f->Check2->Value(), int(CheckBox::vbChecked));
        // The click selects the whole row, from column 0 up to the hidden column 13.
        QCOMPARE(f->MSFlexGrid1->RowSel(), 1);
        QCOMPARE(f->MSFlexGrid1->ColSel(), 13);

        // Another system replaces everything: types that are not in the lists still show as
        // text, line fields are cleared and the add mode ends.
        f->Combo3->SetText("5101");
        f->Text3[1]->SetText("说明");
        // 新增 enters add mode, which the changed caption shows.
        f->Command1->click();
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增"));
        clickRow(*f, 2);
        QCOMPARE(f->mSystemID, qint64(4));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(editor(*f), (QStringList{"S04", "费用预算", "2024-02-01", "", "", "", "服务部门", "", "季度控制"}));
        // ListIndex -1 confirms that the text was set without any matching item.
        QCOMPARE(f->Combo2->ListIndex(), -1);
        QCOMPARE(f->Combo12->ListIndex(), -1);
        // S04's NULL 平行审批 leaves Check2 unticked.
        QCOMPARE(f->Check2->Value(), int(CheckBox::vbUnchecked));
        QCOMPARE(f->Combo3->Text(), QString());
        QCOMPARE(f->Text3[1]->Text(), QString());
        QCOMPARE(headers(*f).first(), QStringLiteral("S04|费用预算|服务部门|专项"));

        // A click beside the systems changes nothing.
        QTest::mouseClick(f->MSFlexGrid1->viewport(), Qt::LeftButton, {},
                          QPoint(5, f->MSFlexGrid1->viewport()->height() - 5));
        QCOMPARE(f->mSystemID, qint64(4));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void checkSystemHeader_data()
    {
        QTest::addColumn<bool>("modifying"); // S01 selected, else a new system
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row gives the message the check must show and the Text1 box that must get focus
        // afterwards; an empty message means the save goes ahead. Here a code of blanks only
        // counts as no code.
        QTest::newRow("blank code") << false << "  "
                                    << "新体系"
                                    << ""
                                    << "请输入体系编号！"
                                    << "Text1_0";
        // The stopped S02 still clashes, so codes are checked against every system, not only the
        // listed ones.
        QTest::newRow("code of a stopped system") << false << "S02"
                                                  << "新体系"
                                                  << ""
                                                  << "体系编号已存在，请重新输入！"
                                                  << "Text1_0";
        // The comparison ignores case and surrounding blanks, so " s04 " clashes with S04.
        QTest::newRow("code in other case and blanks") << false << " s04 "
                                                       << "新体系"
                                                       << ""
                                                       << "体系编号已存在，请重新输入！"
                                                       << "Text1_0";
        // While modifying S01, another system's code is refused, but S01's own name is accepted.
        QTest::newRow("code of another system") << true << "S04"
                                                << "年度经营预算"
                                                << ""
                                                << "体系编号已存在，请重新输入！"
                                                << "Text1_0";
        // A single space counts as no name.
        QTest::newRow("blank name") << false << "S09"
                                    << " "
                                    << ""
                                    << "请输入体系名称！"
                                    << "Text1_1";
        // Names must also differ from stopped systems' names.
        QTest::newRow("name of another system") << false << "S09"
                                                << "旧体系"
                                                << ""
                                                << "体系名称已存在，请重新输入！"
                                                << "Text1_1";
        QTest::newRow("month 13") << false << "S09"
                                  << "新体系"
                                  << "2024-13-01"
                                  << "请输入日期格式！"
                                  << "Text1_2";
        // February 2024 has 29 days, so day 30 fails even on a slash-written date; the modify path
        // runs the same checks as the add.
        QTest::newRow("30 February") << true << "S01"
                                     << "年度经营预算"
                                     << "2024/2/30"
                                     << "请输入日期格式！"
                                     << "Text1_2";
        // Keeping S01's own code and name passes both uniqueness checks.
        QTest::newRow("own code and name kept") << true << "S01"
                                                << "年度经营预算"
                                                << ""
                                                << ""
                                                << "";
        // An unpadded date such as 2024-1-5 is accepted.
        QTest::newRow("a new system") << false << "S09"
                                      << "新体系"
                                      << "2024-1-5"
                                      << ""
                                      << "";
    }

    void checkSystemHeader()
    {
        QFETCH(bool, modifying);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QStringList before = db.rows(kSystems);
        // Modifying starts from S01 selected; otherwise 新增 enters add mode.
        if (modifying)
            clickRow(*f, 1);
        else
            f->Command1->click();
        fillEditor(*f, code, name, "管理部门", start);
        // ui.expect queues the box the dialog must show next, with the given answer and flags;
        // pending() at 0 afterwards proves it appeared.
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, kTitle, kInformation);
        (modifying ? f->Command2 : f->Command3)->click();
        QCOMPARE(ui.pending(), 0);
        // A check that passes must change the table; one that fails must leave it as it was and
        // put focus on the offending box.
        if (message.isEmpty()) {
            QVERIFY(db.rows(kSystems) != before);
        } else {
            QCOMPARE(db.rows(kSystems), before);
            QCOMPARE(focusedName(*f), focus);
        }
    }

    void addsASystem_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stored"); // 部门类别代号|起始日期
        // With no start date, today is stored.
        QTest::newRow("without a start date") << "S05"
                                              << "新体系"
                                              << "服务部门"
                                              << ""
                                              << "B|" + kToday;
        // Code and date are trimmed, and the slash date is stored as 2024-03-05.
        QTest::newRow("with a start date") << " S06 "
                                           << "新体系二"
                                           << "管理部门"
                                           << " 2024/3/5 "
                                           << "A|2024-03-05";
        // Single quotes in the code and name must be stored as typed.
        QTest::newRow("quotes") << "O'Brien"
                                << "x' or '1'='1"
                                << "服务部门"
                                << "2024-03-05"
                                << "B|2024-03-05";
        // A category not in the list stores an empty 部门类别代号, but the row is still written.
        QTest::newRow("unknown category") << "S07"
                                          << "无此类别"
                                          << "不存在的类别"
                                          << ""
                                          << "|" + kToday;
    }

    void addsASystem()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, start);
        QFETCH(QString, stored);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增"));
        fillEditor(*f, code, name, category, start);
        // The second budget type, 预算附表, is chosen by index and the control type by text.
        f->Combo2->SetListIndex(1);
        f->Combo12->SetText("年度控制");
        // The remark carries a quote too.
        f->Text1[3]->SetText("备注'");
        f->Text1[4]->SetText("字");
        f->Command3->click();
        QCOMPARE(ui.boxes().size(), 0);

        // The start date as stored, which the list must also show.
        const QString shownStart = stored.section(u'|', 1);
        const QStringList rows = db.rows(kSystems);
        // The fixture has four rows, so the new system gets ID 5; its stop date, the last column,
        // stays empty.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.last(), QStringLiteral("5|%1|%2|字|%3|预算附表|年度控制|%4|备注'|")
                                  .arg(code.trimmed(), name, stored.section(u'|', 0, 0), shownStart));
        // The session's user code goes to CzyDH, and 平行审批 is left NULL.
        QCOMPARE(db.rows("SELECT CzyDH, 平行审批 IS NULL FROM 预算体系索引 WHERE ID = 5"), QStringList{"1002|1"});
        // The new system takes row 3 after S01 and S04. Column 4 shows the category exactly as
        // typed, even an unknown one, the flag column reads 0, and the last column reads ID 5.
        QCOMPARE(listRows(*f->MSFlexGrid1).last(), QStringLiteral("3|%1|%2|字|%3|预算附表|年度控制|%4||备注'|||0|5")
                                                       .arg(code.trimmed(), name, category, shownStart));
        // The new system is not current; the editor is ready for the next one.
        QCOMPARE(f->mSystemID, qint64(0));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(editor(*f), QStringList(9));

        // A system without a category row leaves the list at the next reload.
        f->Check1->click();
        // With show-all, S01, S02 and S04 come before the new system, so it should be row 4; only
        // the unknown category, stored empty, keeps it out.
        const bool listed = listRows(*f->MSFlexGrid1, 1).contains(QStringLiteral("4|") + code.trimmed());
        QCOMPARE(listed, !stored.startsWith(u'|'));
    }

    // 修改 writes into the current system's row, also after a reload moved it; a new code
    // carries the system's adjustment paths along, and every tab's header shows the new values.
    void modifyingWritesTheCurrentSystemAndCarriesItsPaths()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        clickRow(*f, 2); // S04
        // Show-all inserts S02 before S04, moving it to row 3 while mSystemID stays 4.
        f->Check1->click();
        QCOMPARE(f->MSFlexGrid1->Row(), 3);
        // A new code, a name with a quote, another category and an empty start date.
        fillEditor(*f, "S09", "费用预算'新", "管理部门", "");
        f->Combo2->SetListIndex(0);
        f->Command2->click();
        QCOMPARE(ui.boxes().size(), 0);
        // Index 3 holds ID 4. The start date is now empty, while the control type 季度控制 is written
        // back from the combo's text.
        QCOMPARE(db.rows(kSystems).at(3), QStringLiteral("4|S09|费用预算'新||A|预算主表|季度控制|||"));
        // P2 followed S04 to its new code S09; S01's P1 is untouched.
        QCOMPARE(db.rows("SELECT 审批路径编号, 体系编号 FROM 预算调整审批路径设置 ORDER BY ID"),
                 (QStringList{"P1|S01", "P2|S09"}));
        // Columns up to 9 cover the remark; the edited row now shows the new category's name.
        QCOMPARE(listRows(*f->MSFlexGrid1, 9),
                 (QStringList{"1|S01|年度经营预算|经营|管理部门|预算主表|月度控制|2024-01-01||主表",
                              "2|S02|旧体系||服务部门|预算附表|年度控制|2023-01-01|2023-12-31|",
                              "3|S09|费用预算'新||管理部门|预算主表|季度控制|||"}));
        QCOMPARE(headers(*f), QStringList(4, "S09|费用预算'新|管理部门|预算主表"));
        QCOMPARE(f->mSystemID, qint64(4));
    }

    // 终止体系 stores the stop date "YYYY-MM-DD", restores the system with an empty box and
    // refuses what is not a date.
    void stopsAndRestoresASystem()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Both columns are cleared first, so the queries below can show that only S01's row gets
        // CzyDH and updatedate.
        QVERIFY(db.exec("UPDATE 预算体系索引 SET updatedate = NULL, CzyDH = NULL"));
        ScriptedUi ui;
        OpenDialog<F> f;
        clickRow(*f, 1);
        // Columns read: whether the stop date is NULL, its stored text, the writer's code, and
        // whether updatedate is NULL.
        const QString stop = "SELECT 终止日期 IS NULL, 终止日期, CzyDH, updatedate IS NULL FROM 预算体系索引 WHERE ID = 1";

        // The slash date is stored and listed in column 8 as 2024-03-05.
        f->Text1[10]->SetText("2024/3/5");
        f->Command4->click();
        QCOMPARE(db.rows(stop), QStringList{"0|2024-03-05|1002|0"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 8), QStringLiteral("2024-03-05"));

        // An empty box writes NULL, which brings the system back.
        f->Text1[10]->SetText("");
        f->Command4->click();
        QCOMPARE(db.rows(stop), QStringList{"1||1002|0"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 8), QString());

        // A date that cannot exist shows the box and writes nothing; focus returns to the stop
        // date box with its text selected for retyping.
        f->Text1[10]->SetText("2024-13-01");
        ui.expect("请输入合法终止日期", ui::vbOK, kTitle, kInformation);
        f->Command4->click();
        QCOMPARE(db.rows(stop), QStringList{"1||1002|0"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 8), QString());
        QCOMPARE(focusedName(*f), QStringLiteral("Text1_10"));
        QCOMPARE(f->Text1[10]->selectedText(), QStringLiteral("2024-13-01"));
        // The other three rows keep the NULL CzyDH set above.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算体系索引 WHERE CzyDH IS NULL"), QStringList{"3"});
    }

    // 删除体系 deletes the system's own row; its lines, formulas, steps and paths stay, and no
    // system is current afterwards.
    void deletesASystem()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        clickRow(*f, 1);
        f->Command5->click();
        // The rows with IDs 2, 3 and 4 remain.
        QCOMPARE(db.rows("SELECT ID FROM 预算体系索引 ORDER BY ID"), (QStringList{"2", "3", "4"}));
        // Each of these tables still holds its one fixture row for system 1.
        for (const char* table : {"预算体系明细表", "公式表", "预算审核路径设置"})
            QCOMPARE(db.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QStringList{"1"});
        // Both adjustment paths remain, and P1 still names S01.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 预算调整审批路径设置"), QStringList{"2"});
        // With only active systems listed, S04 is now row 1.
        QCOMPARE(listRows(*f->MSFlexGrid1, 1), QStringList{"1|S04"});
        QCOMPARE(f->mSystemID, qint64(0));
        QCOMPARE(editor(*f), QStringList(9));
        QCOMPARE(headers(*f), QStringList(4, "|||"));
        QCOMPARE(f->Check2->Value(), int(CheckBox::vbUnchecked));

        // Nothing is current: 修改, 终止体系 and 删除体系 do nothing.
        fillEditor(*f, "S04", "费用预算", "管理部门", "");
        for (QPushButton* button : {f->Command2, f->Command4, f->Command5})
            button->click();
        // The table is unchanged, even though the editor was filled.
        QCOMPARE(db.rows("SELECT ID FROM 预算体系索引 ORDER BY ID"), (QStringList{"2", "3", "4"}));

        // Deleting S04 as well leaves only the header row.
        clickRow(*f, 1);
        f->Command5->click();
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QCOMPARE(ui.boxes().size(), 0);
    }

    // A failed add shows the database's text and appends nothing.
    void aFailedAddAppendsNoRow()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The SQLite trigger aborts every insert into the system table with the text that the box
        // must show.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 预算体系索引 BEGIN SELECT RAISE(ABORT, '拒绝写入'); END"));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        fillEditor(*f, "S09", "新体系", "管理部门", "");
        ui.expect("拒绝写入", ui::vbOK, kTitle, kInformation);
        f->Command3->click();
        QCOMPARE(ui.pending(), 0);
        // The header plus the two active systems: no row is appended, and add mode and the typed
        // code stay, so the user can retry.
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增"));
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("S09"));
    }

    // 确定 adds only in add mode; 新增 leaves no system current.
    void buttonsWaitForTheirMode()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QStringList before = db.rows(kSystems);
        // Outside add mode, 确定 writes nothing, even with a filled editor.
        fillEditor(*f, "S09", "新体系", "管理部门", "");
        f->Command3->click();
        QCOMPARE(db.rows(kSystems), before);

        clickRow(*f, 1);
        // 新增 after selecting S01 drops the current system and empties the first five text fields.
        f->Command1->click();
        QCOMPARE(f->mSystemID, qint64(0));
        QCOMPARE(editor(*f).mid(0, 5), QStringList(5));
        // A stop date is typed so that 终止体系 would have something to write if it acted.
        f->Text1[10]->SetText("2024-01-01");
        for (QPushButton* button : {f->Command2, f->Command4, f->Command5})
            button->click();
        QCOMPARE(db.rows(kSystems), before);
        // Cancelling the add mode does not bring the system back.
        f->Command1->click();
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(f->mSystemID, qint64(0));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void tabButtons_data()
    {
        // Buttons are found by object name, and each tab has its own 下一步 and 上一步. The last two
        // rows check that these buttons leave tabs 3 and 4 in place.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("下一步 on tab 0") << "Command6" << 0 << 1;
        QTest::newRow("上一步 on tab 1") << "Command39" << 1 << 0;
        QTest::newRow("下一步 on tab 1") << "Command7" << 1 << 2;
        QTest::newRow("上一步 on tab 2") << "Command38" << 2 << 1;
        QTest::newRow("下一步 on tab 2") << "Command37" << 2 << 3;
        QTest::newRow("上一步 on tab 3") << "Command40" << 3 << 2;
        QTest::newRow("下一步 on tab 3 does nothing") << "Command23" << 3 << 3;
        QTest::newRow("上一步 on tab 4 does nothing") << "Command24" << 4 << 4;
    }

    void tabButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, from);
        QFETCH(int, to);
        TestDatabase db(BudgetTestTables());
        // Only the schema is built; this slot writes no fixture rows.
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<F> f;
        f->SSTab1->setCurrentIndex(from);
        // The button must exist, belong to this dialog and sit on the tab under test, so a wrongly
        // named row fails instead of pressing a button on another tab.
        QPushButton* pressed = f->findChild<QPushButton*>(button);
        QVERIFY(pressed);
        QCOMPARE(pressed->window(), f.get());
        QVERIFY(f->SSTab1->widget(from)->isAncestorOf(pressed));
        // A mouse event here, unlike the click() calls the other slots use.
        QTest::mouseClick(pressed, Qt::LeftButton);
        QCOMPARE(f->SSTab1->currentIndex(), to);
    }
};

// QTEST_MAIN creates the application and runs each private slot in declaration order, once per row
// of its _data table.
QTEST_MAIN(TestBudgetPlanDialog)
#include "test_budget_plan_dialog.moc"
