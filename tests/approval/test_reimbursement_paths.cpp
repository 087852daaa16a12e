// The path side of frm报销审批路径设置: the list banded by department category, the categories
// offered, add, edit and delete with their checks, and the hand-over of the selected path to the
// step side.

#include "approval_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "approval/reimbursement_paths_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

using F = frm报销审批路径设置;

// Background colour of banded cells. The list bands the first and third rows in columns 1..9,
// leaves the second row unbanded, and never bands column 0.
const QColor kBand(249, 249, 249);
// A snapshot of every path row, ended ones too, in ID order. Tests compare it before and after a
// refused action to show nothing was written. The IS NULL tests turn the level and end date into 0
// or 1, so NULL never has to be printed.
const QString kPaths = QStringLiteral(
    "SELECT ID, 审批路径代号, 审批路径名称, 报销部门类别代号, 报销类别, 金额下限, 金额上限,"
    " 本部门主管审批, 层次 IS NULL, 备注, 终止日期 IS NULL FROM 报销审批路径设置 ORDER BY ID");

// A real mouse click, so the button's clicked handler runs as it would for a user.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Reads the editor in a fixed order: each Text1 box, the department-category combo, the expense
// combo, Text4, and the tick as 0 or 1. Tests compare the nine strings as a whole.
QStringList editor(const F& f)
{
    QStringList texts;
    for (const TextBox* box : f.Text1)
        texts << box->Text();
    texts << f.cobLB->Text() << f.cobBX->Text() << f.Text4->Text() << QString::number(f.Check1->Value());
    return texts;
}

// Sets the Text1 boxes by position (code, name, lower, upper, remark) and chooses combo entries by
// index. An index of -1 leaves the combo unchosen, which the editor's checks refuse.
void fill(F& f, const QString& code, const QString& name, const QString& lower, const QString& upper,
          const QString& remark, int deptCategory, int expenseCategory)
{
    f.Text1[0]->SetText(code);
    f.Text1[1]->SetText(name);
    f.Text1[2]->SetText(lower);
    f.Text1[3]->SetText(upper);
    f.Text1[4]->SetText(remark);
    f.cobLB->SetListIndex(deptCategory);
    f.cobBX->SetListIndex(expenseCategory);
}

} // namespace

class TestReimbursementPaths : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test slot, so each test starts logged in. Saved rows are then expected to
    // carry operator code 1002.
    void init() { ApprovalLogin(); }

    void listsActivePathsBandedByCategory()
    {
        // Each test builds its own database, so no test sees another's writes.
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Every category, ended and stopped ones too; "结账退款" last, without data.
        QCOMPARE(Lines(*f->cobLB), (QStringList{"A 管理部门", "B 营业部门", "C 工程部门"}));
        // LinesWithData shows each entry with its item data after "="; the other entries carry the
        // IDs 1 and 2 from the fixture.
        QCOMPARE(LinesWithData(*f->cobBX), (QStringList{"差旅费=1", "办公费=2", "结账退款="}));
        // By category code; the ended path and the one of an unknown category are left out;
        // a NULL remark and level show as empty cells.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|P1|管理报销|A 管理部门|办公费|0.00|5000.50|否|||2",
                                                         "2|P2|营业报销|B 营业部门|差旅费|0.00|1000.00|是|部门经理|日常|1",
                                                         "3|P3|工程报销|C 工程部门|结账退款|100.00|200.00|否|||3"}));
        // The list is sorted by category code, not by ID. The last cell of each row is the path's
        // ID: 2 for P1, 1 for P2, 3 for P3.
        QVERIFY(f->MSFlexGrid1->isVisible());
        // Column 10 carries that ID at zero width, so it is read back but not shown.
        QCOMPARE(f->MSFlexGrid1->ColWidth(10), 0);
        // Column 0 holds the row number and is checked apart from the other columns.
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(f->MSFlexGrid1->CellBackColor(row, 0) == kBand, false);
            for (int col = 1; col <= 9; ++col)
                QCOMPARE(f->MSFlexGrid1->CellBackColor(row, col) == kBand, row != 2);
        }
        // A column is at least as wide as its widest text.
        QVERIFY(f->MSFlexGrid1->ColWidth(3) >= FlexGrid::TextWidth(*f, QStringLiteral("B 营业部门")) + 90 - 1);

        // The first path is selected and handed to the step side.
        QCOMPARE(editor(*f), (QStringList{"P1", "管理报销", "0.00", "5000.50", "", "A 管理部门", "办公费", "", "0"}));
        // While an existing path is selected, the code box is read-only and bold; add mode opens
        // it further down.
        QVERIFY(f->Text1[0]->isReadOnly() && f->Text1[0]->font().bold());
        // laSP_ID takes the hidden ID of the selected row, 2 for P1; the test treats this as the
        // hand-over to the step side.
        QCOMPARE(f->laSP_ID->text(), QStringLiteral("2"));
        QVERIFY(f->Frame2->isEnabled());
        // Rows() counts the header row. P1 has no active steps, so the count is 1; after P2 is
        // selected it is 4, for three steps.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);

        // Selecting P2 refills the editor, sets laSP_ID to P2's ID 1 and loads its steps.
        ClickCell(*f->MSFlexGrid1, 2);
        QCOMPARE(editor(*f),
                 (QStringList{"P2", "营业报销", "0.00", "1000.00", "日常", "B 营业部门", "差旅费", "部门经理", "1"}));
        QCOMPARE(f->laSP_ID->text(), QStringLiteral("1"));
        QCOMPARE(f->MSFlexGrid2->Rows(), 4);

        // Add mode empties the editor and locks the step side; "取消" selects the row again.
        press(f->comAdd);
        // comAdd toggles. Its caption reads 取消 in add mode and returns to 新增 on the next press.
        QCOMPARE(f->comAdd->text(), QStringLiteral("取消"));
        // Add mode empties the editor and clears the tick, but Text4 keeps the 部门经理 of the path
        // selected before.
        QCOMPARE(editor(*f), (QStringList{"", "", "", "", "", "", "", "部门经理", "0"}));
        QVERIFY(!f->Text1[0]->isReadOnly() && !f->Frame2->isEnabled());
        // The step grid is emptied and Frame2 disabled, so no step can be set up while there is no
        // saved path.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        press(f->comAdd);
        QCOMPARE(f->comAdd->text(), QStringLiteral("新增"));
        // Cancelling reselects the row that was current, P2, not the first row.
        QCOMPARE(editor(*f).first(), QStringLiteral("P2"));
        QVERIFY(f->Frame2->isEnabled());
    }

    void anEmptyTableOffersNothingToEditOrDelete()
    {
        TestDatabase db(ApprovalTestTables());
        // One department category and no paths: the list has only its header, and the step frame
        // stays locked.
        QVERIFY(db.ok() && db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QVERIFY(!f->Frame2->isEnabled());
        // With no expense categories written, only the fixed last entry is offered.
        QCOMPARE(Lines(*f->cobBX), QStringList{"结账退款"});
        // The editor's checks come first, then the missing path.
        fill(*f, QString(), QStringLiteral("名"), QStringLiteral("1"), QStringLiteral("2"), QString(), 0, 0);
        ui.expect("路径代号不能为空!");
        press(f->comSave);
        f->Text1[0]->SetText(QStringLiteral("Q"));
        // With a code filled in, the save runs in edit mode with no row selected. It is refused as
        // an OK-only information box under the dialog's own title.
        ui.expect("没有可以编辑的信息,请重新查询!", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly + ui::vbInformation);
        press(f->comSave);
        ui.expect("没有可以删除的信息,请添加新项!");
        press(f->comDel);
        // Neither refused press wrote a row.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销审批路径设置"), QStringList{"0"});
    }

    // A code that an active path holds is refused on add and on edit; one that only an ended
    // path holds is taken.
    void refusesTheCodeOfAnActivePath_data()
    {
        // adding chooses between add mode and editing P1, which is selected when the dialog opens.
        // refused says whether the duplicate-code message is expected.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("add, active") << true << "P2" << true;
        // OLD is held only by an ended path, which is not listed, so the code is free to reuse.
        QTest::newRow("add, ended") << true << "OLD" << false;
        QTest::newRow("edit, another active") << false << "P3" << true;
        QTest::newRow("edit, ended") << false << "OLD" << false;
        // Saving P1 under its own code does not count as a clash.
        QTest::newRow("edit, its own") << false << "P1" << false;
    }
    void refusesTheCodeOfAnActivePath()
    {
        QFETCH(bool, adding);
        QFETCH(QString, code);
        QFETCH(bool, refused);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QStringList before = db.rows(kPaths);
        // Without pressing add, the save edits the selected row, P1 (ID 2).
        if (adding)
            press(f->comAdd);
        // Department index 0 is category A; expense index 2 is 结账退款, the third entry.
        fill(*f, code, QStringLiteral("新路径"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("备"), 0, 2);
        if (refused)
            ui.expect("审批路径代号已经存在,请重新设置!");
        press(f->comSave);
        // Every scripted message must have been shown. When the save is taken, no message at all
        // is expected.
        QCOMPARE(ui.pending(), 0);
        if (refused) {
            QCOMPARE(db.rows(kPaths), before);
            // A refusal keeps the form in its mode; when adding, the caption still reads 取消.
            QCOMPARE(f->comAdd->text(), adding ? QStringLiteral("取消") : QStringLiteral("新增"));
            return;
        }
        // A new path takes ID 6, the next identity after the fixture's paths; an edited P1 keeps
        // ID 2.
        const qint64 id = adding ? 6 : 2;
        // The level is NULL, the start date is today, the operator is 1002, and Updatedate is 19
        // characters long, the length of "yyyy-MM-dd hh:mm:ss".
        QCOMPARE(db.rows("SELECT 审批路径代号, 审批路径名称, 报销部门类别代号, 报销类别, 金额下限, 金额上限, 层次 IS NULL,"
                         " 备注, substr(起始日期, 1, 10), CzyDH, length(Updatedate) FROM 报销审批路径设置 WHERE ID = ?",
                         {id}),
                 QStringList{code + "|新路径|A|结账退款|10|20|1|备|" + QDate::currentDate().toString("yyyy-MM-dd")
                             + "|1002|19"});
        QCOMPARE(f->comAdd->text(), QStringLiteral("新增"));
        // An added path is appended as row 4 even though its category A would sort first; an
        // edited P1 stays at row 1.
        const int row = adding ? 4 : 1;
        QCOMPARE(f->MSFlexGrid1->Row(), row);
        // The grid shows amounts with two decimals and the category as code plus name.
        QCOMPARE(GridRows(*f->MSFlexGrid1).at(row - 1), QString::number(row) + "|" + code
                                                            + "|新路径|A 管理部门|结账退款|10.00|20.00|否||备|"
                                                            + QString::number(id));
        if (adding) {
            // Not banded; the step side stays locked until the user selects the row.
            QVERIFY(f->MSFlexGrid1->CellBackColor(4, 1) != kBand);
            QVERIFY(!f->Frame2->isEnabled());
        }
    }

    // Each row leaves one required field empty or types a value the database cannot convert. An
    // empty message means the save must succeed.
    void checksTheEditorAndWritesValuesAsTyped_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<int>("deptCategory");
        QTest::addColumn<int>("expenseCategory");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << ""
                                 << "名"
                                 << "1"
                                 << "2" << 0 << 0 << "路径代号不能为空!";
        QTest::newRow("no name") << "Q"
                                 << ""
                                 << "1"
                                 << "2" << 0 << 0 << "路径名称不能为空!";
        QTest::newRow("no lower") << "Q"
                                  << "名"
                                  << ""
                                  << "2" << 0 << 0 << "金额下限不能为空!";
        QTest::newRow("no upper") << "Q"
                                  << "名"
                                  << "1"
                                  << "" << 0 << 0 << "金额上限不能为空!";
        QTest::newRow("no department category") << "Q"
                                                << "名"
                                                << "1"
                                                << "2" << -1 << 0 << "部门类别不能为空!";
        QTest::newRow("no expense category") << "Q"
                                             << "名"
                                             << "1"
                                             << "2" << 0 << -1 << "报销类别不能为空!";
        // Non-numeric text passes the editor's checks and fails in the database. Its error number
        // and description are shown under the title 提示.
        QTest::newRow("lower not a number")
            << "Q"
            << "名"
            << "abc"
            << "2" << 0 << 0 << "错误号：8114\n错误描述：从数据类型 varchar 转换为 numeric 时出错。";
        // Blanks get past the empty-field check, so that check does not trim; the database
        // conversion then refuses them.
        QTest::newRow("upper of blanks") << "Q"
                                         << "名"
                                         << "1"
                                         << "  " << 0 << 0
                                         << "错误号：8114\n错误描述：从数据类型 varchar 转换为 numeric 时出错。";
        // Quotes in the code and name, spaces around the lower amount, and a lower amount above
        // the upper one are all accepted and stored as typed. Index 1 picks category B.
        QTest::newRow("quotes, lower above upper") << "x' or '1'='1"
                                                   << "O'Brien"
                                                   << " 30 "
                                                   << "-2.5" << 1 << 1 << "";
    }
    void checksTheEditorAndWritesValuesAsTyped()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(int, deptCategory);
        QFETCH(int, expenseCategory);
        QFETCH(QString, message);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Each case runs twice on the same dialog: first an add, then an edit of P1 at grid row 1
        // (ID 2).
        for (bool adding : {true, false}) {
            if (adding)
                press(f->comAdd);
            else
                ClickCell(*f->MSFlexGrid1, 1);
            const QStringList before = db.rows(kPaths);
            // The edit gives its path a code of its own: the add's code is held by then.
            const QString used = message.isEmpty() && !adding ? code + "'" : code;
            // The remark always carries a quote, which must be stored unchanged.
            fill(*f, used, name, lower, upper, QStringLiteral("it's"), deptCategory, expenseCategory);
            if (!message.isEmpty()) {
                const bool error = message.startsWith("错误号");
                // Editor checks and database errors come under different message titles.
                ui.expect(message, ui::vbOK, error ? QStringLiteral("提示") : QStringLiteral("枢衡"));
                press(f->comSave);
                QCOMPARE(db.rows(kPaths), before);
                QCOMPARE(f->comAdd->text(), adding ? QStringLiteral("取消") : QStringLiteral("新增"));
                // A refused add leaves add mode on; pressing again cancels it before the edit
                // round.
                if (adding)
                    press(f->comAdd);
                continue;
            }
            press(f->comSave);
            // " 30 " is stored as 30 and -2.5 as typed; the department category is B.
            QCOMPARE(db.rows("SELECT 审批路径代号, 审批路径名称, 报销部门类别代号, 金额下限, 金额上限, 备注 FROM 报销审批路径设置"
                             " WHERE ID = ?",
                             {adding ? 6 : 2}),
                     QStringList{used + "|" + name + "|B|30|-2.5|it's"});
            // The appended row shows the amounts as 30.00 and -2.50.
            if (adding)
                QCOMPARE(f->MSFlexGrid1->TextMatrix(4, 5) + "|" + f->MSFlexGrid1->TextMatrix(4, 6),
                         QStringLiteral("30.00|-2.50"));
        }
    }

    void deletesOnlyAPathWithoutActiveSteps()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // P2 has active steps, so its delete is refused and names its code.
        ClickCell(*f->MSFlexGrid1, 2);
        ui.expect("审批路径代号= P2 有审批路径关联,不能删除!");
        press(f->comDel);
        // P2, whose ID is 1, is still there.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销审批路径设置 WHERE ID = 1"), QStringList{"1"});

        // P3 has a stopped step only: asked, deleted, its step row stays.
        ClickCell(*f->MSFlexGrid1, 3);
        // Answering No to the confirmation leaves the row in place.
        ui.expect("是否要删除  路径代号=P3的信息？", ui::vbNo);
        press(f->comDel);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销审批路径设置 WHERE ID = 3"), QStringList{"1"});
        // The confirmation and the success message are scripted in that order.
        ui.expect("是否要删除  路径代号=P3的信息？", ui::vbYes).expect("删除成功!");
        press(f->comDel);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销审批路径设置 WHERE ID = 3"), QStringList{"0"});
        // Deleting the path does not remove its step row.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销审批路径 WHERE 报销审批ID = 3"), QStringList{"1"});
        // Header plus two paths. The selection falls to row 2.
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);
        QCOMPARE(f->MSFlexGrid1->Row(), 2);
        // Only the first seven editor fields are compared; Text4 and the tick are left unchecked.
        QCOMPARE(editor(*f).mid(0, 7), (QStringList{"", "", "", "", "", "", ""}));
        // With no path selected after the delete, the step side is locked and empty.
        QVERIFY(!f->Frame2->isEnabled());
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
    }

    void savingAPathThatHasGoneReloadsTheList()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Deletes P1 (ID 2), the path selected when the dialog opened, behind the dialog's back.
        QVERIFY(db.exec("DELETE FROM 报销审批路径设置 WHERE ID = 2"));
        const QStringList before = db.rows(kPaths);
        f->Text1[1]->SetText(QStringLiteral("改名"));
        ui.expect("没有可以编辑的信息,请重新查询!");
        // Saving the vanished row writes nothing and reports that there is nothing to edit.
        press(f->comSave);
        QCOMPARE(db.rows(kPaths), before);
        // The list is reloaded without the deleted path, and the step side is locked.
        QCOMPARE(GridRows(*f->MSFlexGrid1).size(), 2);
        QVERIFY(!f->Frame2->isEnabled());
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReimbursementPaths)
#include "test_reimbursement_paths.moc"
