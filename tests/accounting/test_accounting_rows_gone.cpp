// A row another user deleted after the dialog listed it, or the subject a new one is added under:
// the add, edit, stop, restore or delete writes nothing, says so, and the dialog lists what is
// stored.

#include "accounting_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "accounting/bill_conversion_dialog.h"
#include "accounting/categories_dialog.h"
#include "accounting/chart_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/session.h"

#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using Act = std::function<void(TestDatabase&, ScriptedUi&)>;

// The usual error box with the text of a row that has gone.
const QString kGone = QStringLiteral("错误号：-2147217864\n错误描述：该记录已被其他用户删除。");

// Seeds subject 1 with children 1001 and 1002, conversions 01 and 02 pointing at those two
// children, and two categories, 办公 with 终止 0 and 差旅 with 终止 1; the && chain stops at the first
// insert that fails, so false means the fixture is incomplete.
bool writeFixture(TestDatabase& db)
{
    const QStringList conversion{"发票科目代号", "发票科目名称", "会计科目代号", "会计科目名称"};
    return AddSubject(db, "1", "资产") && AddSubject(db, "1001", "库存现金", "1")
        && AddSubject(db, "1002", "银行存款", "1")
        && db.insert("票据科目转换", conversion, {"01", "专用发票", "1001", "库存现金"})
        && db.insert("票据科目转换", conversion, {"02", "普通发票", "1002", "银行存款"})
        && db.insert("科目类别", {"类别", "终止"}, {"办公", 0}) && db.insert("科目类别", {"类别", "终止"}, {"差旅", 1});
}

// The names a grid lists in a column, in order.
QStringList column(const FlexGrid& grid, int col)
{
    QStringList out;
    // Starts after the fixed rows, so headers are skipped, but keeps any blank row the grid ends
    // with; that is why the category rows expect a trailing "".
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row)
        out << grid.TextMatrix(row, col);
    return out;
}

// The conversion dialog with conversion 02 chosen.
frm会计科目转换* openConversion02()
{
    ShowBillSubjectConversionDialog();
    frm会计科目转换* f = LoadedForm<frm会计科目转换>();
    // The entry is found by its text as LinesWithData gives it; when the form or the entry is
    // missing the index stays -1 and nothing is chosen, so the caller's ListIndex check fails.
    const int index = f ? LinesWithData(*f->List1).indexOf(QStringLiteral("02 普通发票=02")) : -1;
    if (index >= 0)
        f->List1->SetListIndex(index);
    // Null when the dialog did not load; each caller checks f before using it.
    return f;
}

} // namespace

// Lets QTest::addColumn<Act> and QFETCH carry the std::function through Qt's meta-type system.
Q_DECLARE_METATYPE(Act)

class TestRowsGone : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Clears the session so nothing from an earlier row carries over, then logs in as user
        // 1002.
        LoginSession.clear();
        LoginSession.gUserCode = "1002";
    }

    void cleanup()
    {
        // The conversion dialog is opened without an OpenDialog owner, so it is unloaded here
        // after every row, including rows a failed QVERIFY ended early.
        if (auto* f = LoadedForm<frm会计科目转换>())
            f->Unload();
    }

    void actionOnARowThatHasGone_data()
    {
        QTest::addColumn<Act>("act");
        // A query whose rows, after the act, must equal expected; they show what was or was not
        // written.
        QTest::addColumn<QString>("stored"); // what the table holds afterwards
        QTest::addColumn<QStringList>("expected");

        // Code and name are joined so each stored row compares as one string, such as "1001 库存现金".
        const QString subjects = QStringLiteral("SELECT 科目代号 || ' ' || 科目名称 FROM 财务科目 ORDER BY 科目代号");
        QTest::addRow("subject edited")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm会计科目设置> f;
                   ClickNode(*f->TreeView1, "$1002");
                   // The row is deleted after the tree listed it, so the save targets a row that
                   // is gone.
                   QVERIFY(db.exec("DELETE FROM 财务科目 WHERE 科目代号 = '1002'"));
                   f->Text1[1]->SetText("存款");
                   // Queues the box the save must show: its text, the answer given, its title and
                   // its style.
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   f->comSave->click();
                   // After the error the tree shows what is stored: 1002 is gone, 1001 stays, and
                   // the code box is empty.
                   QVERIFY(!f->TreeView1->Node("$1002"));
                   QVERIFY(f->TreeView1->Node("$1001"));
                   QVERIFY(f->Text1[0]->Text().isEmpty());
               })
            << subjects << QStringList{"1 资产", "1001 库存现金"};
        // Added under a parent that has gone: the new subject keeps its boxes.
        QTest::addRow("subject added under its parent")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm会计科目设置> f;
                   ClickNode(*f->TreeView1, "$1002");
                   // With 1002 chosen, Check1 makes the new subject a child of it; the parent is
                   // deleted before the save.
                   QTest::mouseClick(f->Check1, Qt::LeftButton);
                   f->Text1[0]->SetText("100201");
                   f->Text1[1]->SetText("活期");
                   QVERIFY(db.exec("DELETE FROM 财务科目 WHERE 科目代号 = '1002'"));
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   f->comSave->click();
                   QVERIFY(!f->TreeView1->Node("$1002"));
                   // Neither the parent nor the new child is listed, while the name box still
                   // holds "活期".
                   QVERIFY(!f->TreeView1->Node("$100201"));
                   QCOMPARE(f->Text1[1]->Text(), QStringLiteral("活期"));
               })
            << subjects << QStringList{"1 资产", "1001 库存现金"};
        QTest::addRow("subject deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm会计科目设置> f;
                   ClickNode(*f->TreeView1, "$1002");
                   // The code is changed rather than the row deleted, so the stored rows keep
                   // "1003 银行存款" and show that the delete of 1002 removed nothing.
                   QVERIFY(db.exec("UPDATE 财务科目 SET 科目代号 = '1003' WHERE 科目代号 = '1002'"));
                   // The confirmation is answered Yes first; only then does the delete reach the
                   // missing row.
                   ui.expect("是否要删除  科目代号为= 1002的信息？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->comDel->click();
                   QVERIFY(!f->TreeView1->Node("$1002"));
                   QVERIFY(f->TreeView1->Node("$1003"));
               })
            << subjects << QStringList{"1 资产", "1001 库存现金", "1003 银行存款"};

        // Ordered by ID, so the rows come in insertion order, 01 before 02.
        const QString conversions = QStringLiteral("SELECT 发票科目代号 || ' ' || 发票科目名称 FROM 票据科目转换 ORDER BY ID");
        QTest::addRow("bill conversion changed")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   frm会计科目转换* f = openConversion02();
                   // Fails the row when the dialog did not load or entry 02 was not chosen.
                   QVERIFY(f && f->List1->ListIndex() >= 0);
                   QVERIFY(db.exec("DELETE FROM 票据科目转换 WHERE 发票科目代号 = '02'"));
                   f->Text2->SetText("发票");
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command2->click();
                   QCOMPARE(LinesWithData(*f->List1), QStringList{"01 专用发票=01"});
               })
            << conversions << QStringList{"01 专用发票"};
        QTest::addRow("bill conversion deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   frm会计科目转换* f = openConversion02();
                   QVERIFY(f && f->List1->ListIndex() >= 0);
                   QVERIFY(db.exec("DELETE FROM 票据科目转换 WHERE 发票科目代号 = '02'"));
                   ui.expect("是否要删除  发票科目为= 02 普通发票的信息？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command3->click();
                   QCOMPARE(LinesWithData(*f->List1), QStringList{"01 专用发票=01"});
                   // After the reload no entry is chosen.
                   QCOMPARE(f->List1->ListIndex(), -1);
               })
            << conversions << QStringList{"01 专用发票"};

        // Stopped categories shown; the grid ends with its blank row.
        const QString categories = QStringLiteral("SELECT 类别 || ' ' || 终止 FROM 科目类别 ORDER BY ID");
        using C = frm会计科目类别设置;
        QTest::addRow("category stopped")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<C> f;
                   // Shows stopped categories too, so the grid lists 办公, 差旅 and its blank row.
                   f->Check1->click();
                   QCOMPARE(column(*f->MSFlexGrid1, C::colName), (QStringList{"办公", "差旅", ""}));
                   QVERIFY(db.exec("DELETE FROM 科目类别 WHERE 类别 = '办公'"));
                   ui.expect("确认要终止办公这个类别?", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   // Row 1 is 办公, the first after the fixed row; clicking its stop column asks to
                   // stop it.
                   ClickCell(*f->MSFlexGrid1, 1, C::colStop);
                   QCOMPARE(column(*f->MSFlexGrid1, C::colName), (QStringList{"差旅", ""}));
               })
            << categories << QStringList{"差旅 1"};
        QTest::addRow("category restored")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<C> f;
                   f->Check1->click();
                   QVERIFY(db.exec("DELETE FROM 科目类别 WHERE 类别 = '差旅'"));
                   ui.expect("确认要再次启用差旅这个类别?", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   // Row 2 is 差旅, the stopped one, so the click asks to restore it.
                   ClickCell(*f->MSFlexGrid1, 2, C::colStop);
                   QCOMPARE(column(*f->MSFlexGrid1, C::colName), (QStringList{"办公", ""}));
               })
            << categories << QStringList{"办公 0"};
    }

    void actionOnARowThatHasGone()
    {
        QFETCH(Act, act);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        // Each row builds its own database from the shell and accounting tables, so one row's
        // deletes never reach another.
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        {
            // The ScriptedUi lives only for the act and is destroyed before the stored rows are
            // read.
            ScriptedUi ui;
            act(db, ui);
        }
        QCOMPARE(db.rows(stored), expected);
    }
};

QTEST_MAIN(TestRowsGone)
#include "test_accounting_rows_gone.moc"
