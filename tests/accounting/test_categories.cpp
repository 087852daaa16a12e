// Expense categories: the grid as loaded, a category added with its tax subject from the
// browser, the checks before a save, an empty tax cell stored as NULL, stop and enable acting
// on one category even beside a namesake, a rename taking its subjects along, failures that
// leave everything as it was, and the subjects panel: subjects added through the browser,
// duplicates refused, deletes renumbering the rows.

#include "accounting_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "accounting/categories_dialog.h"
#include "accounting/subject_browser.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm会计科目类别设置;
// Colours are compared by name strings such as "#0000ff", matching what colour() returns.
const QString kBlue = QColor(0, 0, 255).name();
const QString kRed = QColor(255, 0, 0).name();
const QString kGreen = QColor(0, 255, 0).name();

// 办公 (ID 1) with a tax subject and two subjects, 差旅 (ID 2) stopped with one, 会议 (ID 3)
// with '' stored as its tax subject.
bool writeFixture(TestDatabase& db)
{
    // 差旅 stores NULL as its tax subject and 会议 stores an empty string. 办公 links to 660201 and to
    // 6602, inserted in that order. Only 660201 and 660202 get a 费用类别, which the rename test reads
    // back.
    const QStringList category{"类别", "终止", "税额科目"};
    const QStringList link{"类别", "科目代号", "科目名称"};
    return AddSubject(db, "2221", "应交税费") && AddSubject(db, "222101", "应交增值税", "2221")
        && AddSubject(db, "22210101", "销项税额", "222101") && AddSubject(db, "6602", "管理费用")
        && AddSubject(db, "660201", "办公费", "6602") && AddSubject(db, "660202", "差旅费", "6602")
        && AddSubject(db, "660203", "O'Brien 咨询费", "6602") && db.insert("科目类别", category, {"办公", 0, "22210101"})
        && db.insert("科目类别", category, {"差旅", 1, QVariant()}) && db.insert("科目类别", category, {"会议", 0, ""})
        && db.insert("科目类别对应科目", link, {"办公", "660201", "办公费"})
        && db.insert("科目类别对应科目", link, {"办公", "6602", "管理费用"})
        && db.insert("科目类别对应科目", link, {"差旅", "660202", "差旅费"})
        && db.exec("UPDATE 财务科目 SET 费用类别 = '办公' WHERE 科目代号 = '660201'")
        && db.exec("UPDATE 财务科目 SET 费用类别 = '差旅' WHERE 科目代号 = '660202'");
}

// Each row's cells joined with "|".
QStringList gridRows(const FlexGrid& grid)
{
    // Row 0 is the header and is skipped. Columns come out as number|name|tax subject|设置|保存|终止 or
    // 启用.
    QStringList rows;
    for (int r = 1; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.Cols(); ++c)
            cells << grid.TextMatrix(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

QString colour(const FlexGrid& grid, int row, int col)
{
    // An invalid colour means none was set on the cell, reported as "default".
    const QColor c = grid.CellForeColor(row, col);
    return c.isValid() ? c.name() : QStringLiteral("default");
}

// Yields null when no browser is loaded, which cleanup and choose both rely on.
frm会计科目浏览* browser() { return LoadedForm<frm会计科目浏览>(); }

// Chooses a subject in the open browser as a user does.
void choose(const QString& code)
{
    QVERIFY(browser());
    // Node keys are "$" plus the subject code. Clicking Command1 confirms the choice and closes
    // the browser.
    ClickNode(*browser()->TreeView1, QStringLiteral("$") + code);
    browser()->Command1->click();
}

} // namespace

class TestCategories : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Only a browser left open needs unloading here; each test's dialog lives in its
        // OpenDialog.
        if (frm会计科目浏览* open = browser())
            open->Unload();
    }

    void listsTheCategories()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("费用类别设置"));
        QVERIFY(f->IsMdiChild());
        QCOMPARE(MissingCaptions(*f, {"显示已终止的类别"}), QStringList());
        const FlexGrid& grid = *f->MSFlexGrid1;
        QCOMPARE(grid.TextMatrix(0, 1).trimmed(), QStringLiteral("科目类别"));
        // The stopped 差旅 is hidden while Check1 is clear. 会议's empty tax subject shows as a single
        // blank. The numbered blank row at the end offers only 保存, and RowData holds the ID, with
        // 0 for the blank row.
        QCOMPARE(gridRows(grid),
                 (QStringList{"1|办公|22210101 销项税额|设置|保存|终止", "2|会议| |设置|保存|终止", "3||||保存|"}));
        QCOMPARE(grid.RowData(1), qint64(1));
        QCOMPARE(grid.RowData(3), qint64(0));
        // 设置 and 保存 are blue and 终止 is red, while the blank row's 保存 has no colour set.
        QCOMPARE((QStringList{colour(grid, 1, 3), colour(grid, 1, 4), colour(grid, 1, 5), colour(grid, 3, 4)}),
                 (QStringList{kBlue, kBlue, kRed, "default"}));
        // The editor stands on the blank row's name.
        QCOMPARE(grid.Row(), 3);
        QVERIFY(f->Text1->isVisible());
        // The name editor is laid exactly over the current cell.
        QCOMPARE(f->Text1->geometry(), f->MSFlexGrid1->CellRectIn(f.get()));

        // Showing stopped categories puts 差旅 second, in ID order, with a green 启用 in place of 终止.
        f->Check1->SetValue(CheckBox::vbChecked);
        QCOMPARE(gridRows(grid).at(1), QStringLiteral("2|差旅| |设置|保存|启用"));
        QCOMPARE(colour(grid, 2, 5), kGreen);
    }

    void addsACategoryWithItsTaxSubject()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        QTest::keyClicks(f->Text1, QStringLiteral("O'Brien fee"));
        // Typing in the editor writes straight into the grid cell.
        QCOMPARE(grid.TextMatrix(3, 1), QStringLiteral("O'Brien fee"));

        // Clicking the tax cell hides the name editor and puts the picker button at the cell's
        // top-right. The browser opens modally here, so onModal makes the choice while it is up.
        ClickCell(grid, 3, 2);
        QVERIFY(f->Text1->isHidden());
        const QRect cell = grid.CellRectIn(f.get());
        QCOMPARE(f->Command2->geometry().topRight(), cell.topRight());
        ui.onModal([](QWidget*) { choose("22210101"); });
        f->Command2->click();
        QCOMPARE(grid.TextMatrix(3, 2), QStringLiteral("22210101 销项税额"));
        // Choosing a subject changes only the grid; nothing is written until 保存.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 科目类别"), QStringList{"3"}); // the grid only

        ui.expect("已保存！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        ClickCell(grid, 3, 4);
        // 保存 on the blank row inserts ID 4, not stopped, with only the code part of the tax cell
        // stored.
        QCOMPARE(db.rows("SELECT ID, 类别, 终止, 税额科目 FROM 科目类别 WHERE ID > 3"),
                 QStringList{"4|O'Brien fee|0|22210101"});
        // The saved row takes ID 4 as RowData and its colours. A new blank row numbered 4 follows
        // it, with the editor placed on its name.
        QCOMPARE(grid.RowData(3), qint64(4));
        QCOMPARE(gridRows(grid).mid(2), (QStringList{"3|O'Brien fee|22210101 销项税额|设置|保存|终止", "||||保存|"}));
        QCOMPARE((QStringList{colour(grid, 3, 3), colour(grid, 3, 5), colour(grid, 4, 4)}),
                 (QStringList{kBlue, kRed, kBlue}));
        QCOMPARE(grid.Row(), 4);
        QCOMPARE(grid.Col(), 1);
        QVERIFY(f->Text1->isVisible());
    }

    void refusesAnEmptyOrRepeatedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A name of only blanks counts as empty. A shown namesake is refused with its name in the
        // message under the title 枢衡. Nothing is written and no row is added.
        QTest::newRow("empty") << ""
                               << "请输入类别";
        QTest::newRow("blanks") << "   "
                                << "请输入类别";
        QTest::newRow("shown namesake") << "办公"
                                        << "办公有重复，请输入新的类别";
    }

    void refusesAnEmptyOrRepeatedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Text1->setText(name);
        ui.expect(message, ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        ClickCell(*f->MSFlexGrid1, 3, 4);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 科目类别"), QStringList{"3"});
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
    }

    void anEmptyTaxCellStoresNull_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stored");
        // The single blank shown for an empty subject and an empty cell both store NULL. A filled
        // cell stores the code before the blank, so "222101 应交增值税" stores 222101.
        QTest::newRow("a blank, as loaded for none") << " "
                                                     << "NULL";
        QTest::newRow("empty") << ""
                               << "NULL";
        QTest::newRow("a subject") << "222101 应交增值税"
                                   << "222101";
    }

    void anEmptyTaxCellStoresNull()
    {
        QFETCH(QString, cell);
        QFETCH(QString, stored);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->MSFlexGrid1->SetTextMatrix(2, 2, cell); // 会议, stored with ''
        ui.expect("已保存！");
        ClickCell(*f->MSFlexGrid1, 2, 4);
        QCOMPARE(db.rows("SELECT IFNULL(税额科目, 'NULL') FROM 科目类别 WHERE ID = 3"), QStringList{stored});
        // Saving a row that already has an ID updates it without appending a row.
        QCOMPARE(f->MSFlexGrid1->Rows(), 4); // an update adds no row
    }

    void stopAndEnableActOnOneCategoryBesideANamesake()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        // The stopped 差旅 is not shown, so its name may be given again.
        f->Text1->setText(QStringLiteral("差旅"));
        ui.expect("已保存！");
        ClickCell(grid, 3, 4);
        // The new 差旅 gets ID 4 beside the hidden, stopped ID 2.
        QCOMPARE(grid.RowData(3), qint64(4));

        // The stop asks by name, and No changes nothing. Yes then stops only the row's own ID 4,
        // and its button turns to a green 启用.
        ui.expect("确认要终止差旅这个类别?", ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo);
        ClickCell(grid, 3, 5);
        QCOMPARE(db.rows("SELECT ID, 终止 FROM 科目类别 WHERE 类别 = '差旅' ORDER BY ID"), (QStringList{"2|1", "4|0"}));

        ui.expect("确认要终止差旅这个类别?", ui::vbYes);
        ui.expect("已终止！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        ClickCell(grid, 3, 5);
        QCOMPARE(grid.TextMatrix(3, 5), QStringLiteral("启用"));
        QCOMPARE(colour(grid, 3, 5), kGreen);

        // Both shown; enabling the older one leaves the newer one stopped.
        f->Check1->SetValue(CheckBox::vbChecked);
        // With stopped rows shown, row 2 holds the old 差旅, ID 2.
        QCOMPARE(grid.RowData(2), qint64(2));
        ui.expect("确认要再次启用差旅这个类别?", ui::vbYes);
        ui.expect("已启用！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        ClickCell(grid, 2, 5);
        // Enabling ID 2 clears only its own 终止 and leaves ID 4 stopped. The button turns back to a
        // red 终止.
        QCOMPARE(db.rows("SELECT ID, 终止 FROM 科目类别 WHERE 类别 = '差旅' ORDER BY ID"), (QStringList{"2|0", "4|1"}));
        QCOMPARE(grid.TextMatrix(2, 5), QStringLiteral("终止"));
        QCOMPARE(colour(grid, 2, 5), kRed);
    }

    void aRenameTakesItsSubjectsAlong_data()
    {
        QTest::addColumn<bool>("namesake");
        QTest::newRow("alone") << false;
        QTest::newRow("another category keeps the old name") << true;
    }

    void aRenameTakesItsSubjectsAlong()
    {
        QFETCH(bool, namesake);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The namesake is a stopped 办公 (ID 4), which stays behind under the old name.
        if (namesake)
            QVERIFY(db.insert("科目类别", {"类别", "终止"}, {"办公", 1}));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1, 1);
        f->Text1->setText(QStringLiteral("办公用品"));
        ui.expect("已保存！");
        ClickCell(*f->MSFlexGrid1, 1, 4);
        // Alone, the rename carries 660201 in 财务科目 and 办公's links to the new name. With a namesake
        // left under the old name, those keep "办公" while ID 1 is still renamed. 差旅's link is
        // untouched in both cases.
        const QString now = namesake ? QStringLiteral("办公") : QStringLiteral("办公用品");
        QCOMPARE(db.rows("SELECT 类别 FROM 科目类别 WHERE ID = 1"), QStringList{"办公用品"});
        QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '660201'"), QStringList{now});
        QCOMPARE(db.rows("SELECT DISTINCT 类别 FROM 科目类别对应科目 WHERE 科目代号 LIKE '6602%' AND 科目代号 <> '660202'"),
                 QStringList{now});
        QCOMPARE(db.rows("SELECT 类别 FROM 科目类别对应科目 WHERE 科目代号 = '660202'"), QStringList{"差旅"});
    }

    void aFailedWriteLeavesDatabaseAndGrid()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Dropping the link table makes the rename's write fail, and the error is shown with its
        // number and description under 提示.
        QVERIFY(db.exec("DROP TABLE 科目类别对应科目"));
        ClickCell(*f->MSFlexGrid1, 1, 1);
        f->Text1->setText(QStringLiteral("办公用品"));
        const QStringList before = gridRows(*f->MSFlexGrid1);
        ui.expect("错误号：1\n错误描述：no such table: 科目类别对应科目", ui::vbOK, QStringLiteral("提示"),
                  ui::vbOKOnly + ui::vbInformation);
        ClickCell(*f->MSFlexGrid1, 1, 4);
        // ID 1 keeps its name as well, so the writes stand or fall together. The grid keeps
        // exactly what it showed, typed name included.
        QCOMPARE(db.rows("SELECT 类别 FROM 科目类别 WHERE ID = 1"), QStringList{"办公"});
        QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '660201'"), QStringList{"办公"});
        QCOMPARE(gridRows(*f->MSFlexGrid1), before);

        // The panel does not stay up with what it showed before.
        ui.expect("错误号：1\n错误描述：no such table: 科目类别对应科目");
        // If 设置 cannot load the subjects, the error is shown, the panel stays hidden and the
        // category grid stays enabled.
        ClickCell(*f->MSFlexGrid1, 1, 3);
        QVERIFY(f->Picture1->isHidden());
        QVERIFY(f->MSFlexGrid1->isEnabled());

        QVERIFY(db.exec("DROP TABLE 科目类别"));
        f->Text1->setText(QString());
        ClickCell(*f->MSFlexGrid1, 3, 1);
        f->Text1->setText(QStringLiteral("新类别"));
        ui.expect("错误号：1\n错误描述：no such table: 科目类别");
        ClickCell(*f->MSFlexGrid1, 3, 4);
        // A failed insert appends no blank row and leaves RowData at 0.
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
        QCOMPARE(f->MSFlexGrid1->RowData(3), qint64(0));
    }

    // 序 widens to its widest number, the numbered blank row's included, in the categories and
    // in the subjects panel: the caption's blanks leave room for two digits only.
    void numbersOfALongListShowWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("99 and the blank row's 100") << 99;
        QTest::newRow("999 and the blank row's 1000") << 999;
    }
    void numbersOfALongListShowWhole()
    {
        QFETCH(int, count);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QStringList category{"类别", "终止", "税额科目"};
        const QStringList link{"类别", "科目代号", "科目名称"};
        // 办公 and 会议 are shown already; the rest make up the count, 办公's subjects too.
        for (int i = 3; i <= count; ++i)
            QVERIFY(db.insert("科目类别", category, {QStringLiteral("类别%1").arg(i), 0, QVariant()}));
        for (int i = 3; i <= count; ++i)
            QVERIFY(db.insert("科目类别对应科目", link, {"办公", QStringLiteral("9%1").arg(i), QStringLiteral("科目%1").arg(i)}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Rows are the header, count categories and the blank row. With 99, that is 101 rows, and
        // the blank row is numbered 100.
        QCOMPARE(f->MSFlexGrid1->Rows(), count + 2);
        QCOMPARE(f->MSFlexGrid1->TextMatrix(count + 1, 0), QString::number(count + 1));
        QCOMPARE(CutInColumn(*f->MSFlexGrid1, 0), QString());
        // The panel lists 办公's two fixture subjects plus count−2 added ones, so it also has
        // count+2 rows with its blank row's number shown whole.
        ClickCell(*f->MSFlexGrid1, 1, 3);
        QVERIFY(f->Picture1->isVisible());
        QCOMPARE(f->MSFlexGrid2->Rows(), count + 2);
        QCOMPARE(CutInColumn(*f->MSFlexGrid2, 0), QString());
    }

    void thePanelAddsAndDeletesSubjects()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // 设置 opens the panel and disables the category grid until it is closed. The label names
        // the category in brackets. Subjects are listed by code, 6602 before 660201, though they
        // were inserted the other way round.
        ClickCell(*f->MSFlexGrid1, 1, 3);
        QVERIFY(f->Picture1->isVisible());
        QVERIFY(!f->MSFlexGrid1->isEnabled());
        QCOMPARE(f->Label1->text(), QStringLiteral("【办公】 对应科目设置"));
        FlexGrid& grid = *f->MSFlexGrid2;
        QCOMPARE(gridRows(grid), (QStringList{"1|6602|管理费用|删除", "2|660201|办公费|删除", "3|||保存"}));
        QCOMPARE((QStringList{colour(grid, 1, 3), colour(grid, 3, 3)}), (QStringList{kRed, "default"}));
        QVERIFY(f->Command1->isVisible());
        // The picker sits at the current cell's top-right in the panel's coordinates.
        QCOMPARE(f->Command1->geometry().topRight(), grid.CellRectIn(f->Picture1).topRight());

        // The browser stays open beside the panel and fills its current row.
        f->Command1->click();
        QVERIFY(browser() && browser()->isVisible());
        choose("660203");
        QCOMPARE(gridRows(grid).at(2), QStringLiteral("3|660203|O'Brien 咨询费|保存"));
        ClickCell(grid, 3, 3);
        // 保存 inserts the link with the panel's category. The row takes ID 4 as RowData, a new
        // blank row follows, and the picker moves with it.
        QCOMPARE(db.rows("SELECT ID, 类别, 科目代号, 科目名称 FROM 科目类别对应科目 WHERE 科目代号 = '660203'"),
                 QStringList{"4|办公|660203|O'Brien 咨询费"});
        QCOMPARE(grid.RowData(3), qint64(4));
        QCOMPARE(gridRows(grid).at(3), QStringLiteral("|||保存"));
        QCOMPARE(grid.Row(), 4);
        QCOMPARE(f->Command1->geometry().topRight(), grid.CellRectIn(f->Picture1).topRight());

        // A subject the panel lists already is refused; a row without a subject too.
        ui.expect("请选择科目", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        // Saving a row with no subject is refused, and clicking the name cell brings the picker
        // back for that row.
        ClickCell(grid, 4, 3);
        ClickCell(grid, 4, 1); // the picker comes back on the last row
        QVERIFY(f->Command1->isVisible());
        f->Command1->click();
        choose("6602");
        // A subject already listed is refused with its code and name, and the count stays at 3.
        ui.expect("6602 管理费用已经存在", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        ClickCell(grid, 4, 3);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 科目类别对应科目 WHERE 类别 = '办公'"), QStringList{"3"});

        // Deleting the first row renumbers the rest.
        ui.expect("确认要删除 6602 管理费用 这个对应科目？", ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo);
        ClickCell(grid, 1, 3);
        ui.expect("确认要删除 6602 管理费用 这个对应科目？", ui::vbYes);
        ClickCell(grid, 1, 3);
        // After the delete the rows renumber from 1. The row saved earlier still shows 保存, and the
        // refused 6602 stays in the last row as chosen, unsaved.
        QCOMPARE(gridRows(grid),
                 (QStringList{"1|660201|办公费|删除", "2|660203|O'Brien 咨询费|保存", "3|6602|管理费用|保存"}));
        QCOMPARE(db.rows("SELECT 科目代号 FROM 科目类别对应科目 WHERE 类别 = '办公' ORDER BY 科目代号"),
                 (QStringList{"660201", "660203"}));

        // The close image hides the panel and gives the category grid back.
        QTest::mouseClick(f->Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f->Picture1->isHidden());
        QVERIFY(f->MSFlexGrid1->isEnabled());
    }

    void deletingTheOnlySubjectLeavesTheBlankRowNumberedOne()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Check1->SetValue(CheckBox::vbChecked);
        // 差旅 is shown only with stopped categories, and its panel lists its one subject.
        ClickCell(*f->MSFlexGrid1, 2, 3); // 差旅, stopped
        QCOMPARE(gridRows(*f->MSFlexGrid2), (QStringList{"1|660202|差旅费|删除", "2|||保存"}));
        ui.expect("确认要删除 660202 差旅费 这个对应科目？", ui::vbYes);
        ClickCell(*f->MSFlexGrid2, 1, 3);
        // With its only subject deleted, the panel keeps just the blank row, renumbered 1.
        QCOMPARE(gridRows(*f->MSFlexGrid2), QStringList{"1|||保存"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 科目类别对应科目 WHERE 类别 = '差旅'"), QStringList{"0"});
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestCategories)
#include "test_categories.moc"
