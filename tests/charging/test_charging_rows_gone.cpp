// A row another user deleted after the dialog listed it: choosing it, its edit or delete, or a row
// added under it, writes nothing, says so, and the dialog lists what is stored.

#include "charging_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "charging/bill_types_dialog.h"
#include "charging/collection_methods_dialog.h"
#include "charging/house_natures_dialog.h"
#include "charging/offices_dialog.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/events.h"
#include "shell/program_info.h"

#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using Act = std::function<void(TestDatabase&, ScriptedUi&)>;

// The text a dialog shows when the row it acts on no longer exists.
const QString kGoneText = QStringLiteral("该记录已被其他用户删除。");
// The usual error box with the text of a row that has gone.
const QString kGoneBox = QStringLiteral("错误号：-2147217864\n错误描述：") + kGoneText;

// Two rows per table. Only office 02 has a lock row, with 锁定 0, so office 01's check box starts
// with no row behind it.
bool writeFixture(TestDatabase& db)
{
    const QStringList nature{"FWXZ_DH", "FWXZ_XZ"};
    const QStringList type{"票据类型代号", "票据类型", "定额", "面值", "份数", "最大额", "类别", "无票据编号"};
    const QStringList method{"收款方式", "手续费"};
    return db.insert("FWXZK", nature, {"01", "住宅"}) && db.insert("FWXZK", nature, {"02", "商铺"})
        && db.insert("票据类型", type, {"01", "收据", 0, 0, 50, 0, "收据", 0})
        && db.insert("票据类型", type, {"02", "发票", 0, 0, 50, 0, "发票", 0})
        && db.insert("收款方式列表", method, {"现金", 0}) && db.insert("收款方式列表", method, {"POS机", 0})
        && db.insert("设置管理处", {"GYD_DH", "GYD_Name"}, {"01", "独苑"})
        && db.insert("设置管理处", {"GYD_DH", "GYD_Name"}, {"02", "双苑"})
        && db.insert("房产信息编辑设定", {"管理处", "锁定"}, {"02", 0});
}

// The codes (or names) a grid lists in a column, in order.
QStringList column(const FlexGrid& grid, int col)
{
    QStringList out;
    // Starts below the fixed header rows, so only data rows are returned.
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row)
        out << grid.TextMatrix(row, col);
    return out;
}

} // namespace

// Act must be a registered metatype to be used as a QTest data column.
Q_DECLARE_METATYPE(Act)

class TestRowsGone : public QObject {
    Q_OBJECT

private slots:
    // Each row opens a dialog, changes or deletes the chosen row through db behind it, and expects
    // the message. The stored query is run afterwards against the expected rows.
    void actionOnARowThatHasGone_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("stored"); // what the table holds afterwards
        QTest::addColumn<QStringList>("expected");

        const QString natures = QStringLiteral("SELECT FWXZ_DH || ' ' || FWXZ_XZ FROM FWXZK ORDER BY FWXZ_ID");
        QTest::addRow("house nature edited")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm房屋性质设置> f;
                   // Index 1 is 02 商铺, loaded into the boxes before the delete.
                   f->List9->SetListIndex(1);
                   QVERIFY(db.exec("DELETE FROM FWXZK WHERE FWXZ_DH = '02'"));
                   f->Text7[1]->SetText("门面");
                   ui.expect(kGoneText, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
                   f->SSCommand2->click();
                   QCOMPARE(Lines(*f->List9), QStringList{"01 住宅"});
               })
            << natures << QStringList{"01 住宅"};
        QTest::addRow("house nature deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm房屋性质设置> f;
                   f->List9->SetListIndex(1);
                   // The code is changed, not deleted: a delete by 02 finds no row. The relisting
                   // then shows the row under 03.
                   QVERIFY(db.exec("UPDATE FWXZK SET FWXZ_DH = '03' WHERE FWXZ_DH = '02'"));
                   ui.expect("确信要删除02 商铺", ui::vbYes);
                   ui.expect(kGoneText, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
                   f->Command3D18->click();
                   QCOMPARE(Lines(*f->List9), (QStringList{"01 住宅", "03 商铺"}));
               })
            << natures << QStringList{"01 住宅", "03 商铺"};
        // Not shown with the boxes of the nature before it, whose code a save would then take as taken.
        QTest::addRow("house nature chosen")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm房屋性质设置> f;
                   // The dialog opens with 01 loaded.
                   QCOMPARE(f->Text7[0]->Text(), QStringLiteral("01"));
                   QVERIFY(db.exec("DELETE FROM FWXZK WHERE FWXZ_DH = '02'"));
                   // The expectation comes first because choosing the gone row raises the box
                   // itself.
                   ui.expect(kGoneText, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
                   f->List9->SetListIndex(1);
                   QCOMPARE(Lines(*f->List9), QStringList{"01 住宅"});
                   // The choice falls back to index 0 with 01's boxes. The save then edits 01, and
                   // one box in all shows that no taken-code refusal followed.
                   QCOMPARE(f->List9->ListIndex(), 0);
                   QCOMPARE(f->Text7[1]->Text(), QStringLiteral("住宅"));
                   f->Text7[1]->SetText("住宅楼");
                   f->SSCommand2->click();
                   QCOMPARE(ui.boxes().size(), 1);
               })
            << natures << QStringList{"01 住宅楼"};

        const QString types = QStringLiteral("SELECT 票据类型代号 || ' ' || 票据类型 FROM 票据类型 ORDER BY ID");
        QTest::addRow("bill type edited")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm票据类型设置> f;
                   ClickCell(*f->MSFlexGrid1, 2);
                   QVERIFY(db.exec("DELETE FROM 票据类型 WHERE 票据类型代号 = '02'"));
                   f->Text2->SetText("普通发票");
                   // The bill type dialog shows the error number and its text, titled 提示, with the
                   // information icon.
                   ui.expect(kGoneBox, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   f->Command2->click();
                   QCOMPARE(column(*f->MSFlexGrid1, 1), QStringList{"01"});
               })
            << types << QStringList{"01 收据"};
        QTest::addRow("bill type deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm票据类型设置> f;
                   ClickCell(*f->MSFlexGrid1, 2);
                   QVERIFY(db.exec("DELETE FROM 票据类型 WHERE 票据类型代号 = '02'"));
                   ui.expect("是否确认要删除02?", ui::vbYes);
                   ui.expect(kGoneBox, ui::vbOK, QStringLiteral("提示"));
                   f->Command3->click();
                   QCOMPARE(column(*f->MSFlexGrid1, 1), QStringList{"01"});
               })
            << types << QStringList{"01 收据"};

        const QString methods = QStringLiteral("SELECT 收款方式 FROM 收款方式列表 ORDER BY ID");
        QTest::addRow("collection method deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm收费方式设置> f;
                   // Grid row 2 is POS机.
                   ClickCell(*f->MSFlexGrid2, 2);
                   QVERIFY(db.exec("DELETE FROM 收款方式列表 WHERE 收款方式 = 'POS机'"));
                   ui.expect("确定要删除POS机", ui::vbYes);
                   ui.expect(kGoneText, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
                   f->Command3->click();
                   QCOMPARE(column(*f->MSFlexGrid2, 1), QStringList{"现金"});
               })
            << methods << QStringList{"现金"};

        const QString offices = QStringLiteral("SELECT GYD_DH FROM 设置管理处 ORDER BY GYD_ID");
        QTest::addRow("office deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm管理处设置;
                   OpenDialog<F> f;
                   ClickCell(*f->Grid6, 2);
                   QVERIFY(db.exec("DELETE FROM 设置管理处 WHERE GYD_DH = '02'"));
                   ui.expect("确信要删除02管理处?", ui::vbYes);
                   ui.expect(kGoneText, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
                   f->Command3D22->click();
                   QCOMPARE(column(*f->Grid6, F::colCode), QStringList{"01"});
                   // After relisting no office is shown.
                   QCOMPARE(f->ShownOffice(), qint64(0));
               })
            << offices << QStringList{"01"};
        QTest::addRow("office's interface flag set")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm管理处设置;
                   OpenDialog<F> f;
                   ClickCell(*f->Grid6, 2);
                   QVERIFY(db.exec("DELETE FROM 设置管理处 WHERE GYD_DH = '02'"));
                   // This message starts with the error number, and the flag's box is disabled
                   // afterwards.
                   ui.expect("-2147217864 " + kGoneText, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
                   f->Check2->click();
                   QCOMPARE(column(*f->Grid6, F::colCode), QStringList{"01"});
                   QVERIFY(!f->Check2->isEnabled());
               })
            << offices << QStringList{"01"};
        QTest::addRow("office's lock row set")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm管理处设置;
                   OpenDialog<F> f;
                   ClickCell(*f->Grid6, 2);
                   // Office 02's lock row holds 0, so the box starts unticked.
                   QCOMPARE(f->Check1->Value(), int(CheckBox::vbUnchecked));
                   // With every lock row gone the click updates nothing, and the box ends grayed,
                   // with no row inserted.
                   QVERIFY(db.exec("DELETE FROM 房产信息编辑设定"));
                   ui.expect(kGoneBox, ui::vbOK, QStringLiteral("提示"));
                   f->Check1->click();
                   QCOMPARE(f->Check1->Value(), int(CheckBox::vbGrayed));
               })
            << QStringLiteral("SELECT COUNT(*) FROM 房产信息编辑设定") << QStringList{"0"};
        // Office 01 has no lock row yet: none is added for it once it has gone.
        QTest::addRow("office's lock row added")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm管理处设置;
                   OpenDialog<F> f;
                   // Office 01 has no lock row, so the click would insert one; the office is
                   // deleted first.
                   ClickCell(*f->Grid6, 1);
                   QVERIFY(db.exec("DELETE FROM 设置管理处 WHERE GYD_DH = '01'"));
                   ui.expect(kGoneBox, ui::vbOK, QStringLiteral("提示"));
                   f->Check1->click();
                   QCOMPARE(column(*f->Grid6, F::colCode), QStringList{"02"});
                   // Only 02's lock row is left afterwards.
                   QCOMPARE(f->ShownOffice(), qint64(0));
               })
            << QStringLiteral("SELECT 管理处 FROM 房产信息编辑设定") << QStringList{"02"};
    }

    void actionOnARowThatHasGone()
    {
        QFETCH(Act, act);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        {
            ScriptedUi ui;
            // ui's scope ends before the table is read, so every scripted answer has been used by
            // then.
            act(db, ui);
        }
        // Read straight from the table, independent of what the dialog last showed.
        QCOMPARE(db.rows(stored), expected);
    }
};

QTEST_MAIN(TestRowsGone)
#include "test_charging_rows_gone.moc"
