// Bill types: the list with its first type loaded; the fixed-denomination rule; an empty table
// that keeps the dialog adding until a type (with quotes) is saved; a code changed while
// editing; texts that are no numbers; deleting the last type.

#include "captions.h"
#include "charging_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "charging/bill_types_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/program_info.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = frm票据类型设置;

const QStringList kType{"票据类型代号", "票据类型", "定额", "面值", "份数",
                        "最大额",       "说明",     "类别", "行数", "无票据编号"};

// Three bill types are inserted out of code order (02, 01, 03), so 01 gets ID 2 but is listed
// first. This lets the grid's last column, the ID, show the sort. 02 leaves 说明 and 行数 NULL and 03
// leaves 定额 NULL. The && chain stops at the first failed insert, so false can mean a partial
// fixture.
bool writeFixture(TestDatabase& db)
{
    return db.insert("票据类型", kType, {"02", "收据", 0, 0, 50, 10000, QVariant(), "收据", QVariant(), 0})
        && db.insert("票据类型", kType, {"01", "定额发票", 1, 50, 100, 50, "停车", "发票", 0, 1})
        && db.insert("票据类型", kType, {"03", "增值税普通发票", QVariant(), 0, 25, 100000, QVariant(), "发票", 8, 0});
}

// Each stored row, ordered by ID, as db.rows joins it. 说明 IS NULL tells a NULL remark from an
// empty one: a save that turned NULL into "" would change its 1 to 0.
QStringList types(TestDatabase& db)
{
    return db.rows("SELECT ID, 票据类型代号, 票据类型, 定额, 面值, 份数, 最大额, 说明, 说明 IS NULL, 类别, 行数, 无票据编号"
                   " FROM 票据类型 ORDER BY ID");
}

// Reads the ten boxes in kType's order, with each checkbox as its number ("0" or "1"), so the
// result compares directly against a fixture row's values.
QStringList fields(const F& f)
{
    return {f.Text1->Text(),
            f.Text2->Text(),
            QString::number(f.Check1->Value()),
            f.Text3->Text(),
            f.Text4->Text(),
            f.Text5->Text(),
            f.Text6->Text(),
            f.Combo1->Text(),
            f.Text7->Text(),
            QString::number(f.Check4->Value())};
}

} // namespace

class TestBillTypes : public QObject {
    Q_OBJECT

private slots:
    // The dialog opens with the first listed type loaded. Ticking or clearing the
    // fixed-denomination box swaps which of the face value and maximum boxes can be edited.
    void listsTheTypesAndFollowsTheFixedDenominationRule()
    {
        TestDatabase db(ChargingTestTables());
        // QVERIFY returns from the test slot on failure, so no dialog is opened over a missing
        // fixture.
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        // Message boxes the dialog raises are answered from the expectations set on ui before each
        // action.
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("票据类型设置"));
        // MissingCaptions returns the captions it cannot find on the form; an empty list means
        // every one is shown.
        QCOMPARE(MissingCaptions(*f, {"类型代号", "类型", "定额票据", "面值", "元", "每本份数", "最大金额", "用途",
                                      "票据种类", "票据行数", "0表示行数不受限制", "入库时无票据编号",
                                      "（入库时无票据编号的票据只适应广州地区）", "新增", "确定", "删除", "退出"}),
                 QStringList());
        // Rows are sorted by code, with 定额 and 无票据编号 shown as 是 and blank for 1 and 0. A NULL 定额
        // shows 否 and a NULL 行数 shows 0. The last column is the ID, so 01 ends with 2.
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|01|定额发票|是|50|100|50|发票|停车|0|是|2", "2|02|收据|否|0|50|10000|收据||0||1",
                              "3|03|增值税普通发票|否|0|25|100000|发票||8||3"}));
        // The ID column stays in each row with zero width, so it is hidden yet can still be read
        // from TextMatrix.
        QCOMPARE(f->MSFlexGrid1->ColWidth(F::colId), 0);
        QCOMPARE(fields(*f), (QStringList{"01", "定额发票", "1", "50", "100", "50", "停车", "发票", "0", "1"}));
        // With 定额 ticked, face value is editable and the maximum is not. Both the save and the
        // delete buttons are live for a loaded type.
        QVERIFY(f->Text3->isEnabled() && !f->Text5->isEnabled());
        QVERIFY(f->Command2->isEnabled() && f->Command3->isEnabled());

        // Ticked: the face value, typed in whole numbers, is the maximum amount.
        f->Text3->clear();
        // Typing "5.0a" leaves "50": the dot and the letter are dropped as typed. The maximum
        // follows the face value keystroke by keystroke.
        QTest::keyClicks(f->Text3, "5.0a");
        QCOMPARE(f->Text3->Text(), QStringLiteral("50"));
        QCOMPARE(f->Text5->Text(), QStringLiteral("50"));
        // Row 2 is 02, which has 定额 0, so the boxes swap and the maximum box shows its own stored
        // 10000.
        ClickCell(*f->MSFlexGrid1, 2);
        QVERIFY(!f->Text3->isEnabled() && f->Text5->isEnabled());
        QCOMPARE(f->Text5->Text(), QStringLiteral("10000"));
        f->Check1->SetValue(CheckBox::vbChecked);
        QVERIFY(f->Text3->isEnabled() && !f->Text5->isEnabled());
        QCOMPARE(f->Text5->Text(), QStringLiteral("10000")); // the switch copies nothing
        // A fixed-denomination type with an empty face value is refused at save, in a box titled
        // with the executable's name; the test ends there.
        f->Text3->SetText("");
        ui.expect("请输入面值", ui::vbOK, ExecutableName());
        f->Command2->click();
    }

    // An amount wider than its column's caption is shown whole, not cut at its left.
    void amountsShowWhole_data()
    {
        // Each row adds type 09 whose value in column col is wider than that column's caption.
        QTest::addColumn<int>("col");
        QTest::addColumn<QVariantList>("type");
        QTest::newRow("maximum") << int(F::colMaximum)
                                 << QVariantList{"09", "收据", 0, 0, 50, 99999.99, QVariant(), "收据", 0, 0};
        QTest::newRow("face value") << int(F::colFaceValue)
                                    << QVariantList{"09", "定额", 1, 99999.99, 50, 99999.99, QVariant(), "发票", 0, 0};
        QTest::newRow("copies") << int(F::colCopies)
                                << QVariantList{"09", "卷票", 0, 0, 123456789, 0, QVariant(), "发票", 0, 0};
        QTest::newRow("lines") << int(F::colLines)
                               << QVariantList{"09", "清单", 0, 0, 50, 0, QVariant(), "发票", 1234567, 0};
    }
    // Every data row is checked, the fixture's included, so a narrow column fitted to the old rows
    // fails too. The failure message prints the cell's text.
    void amountsShowWhole()
    {
        QFETCH(int, col);
        QFETCH(QVariantList, type);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db) && db.insert("票据类型", kType, type));
        ScriptedUi ui;
        OpenDialog<F> f;
        const FlexGrid& grid = *f->MSFlexGrid1;
        // Code 09 sorts after 01 to 03, so it lands in grid row 4; row 0 is the header.
        QCOMPARE(grid.TextMatrix(4, F::colCode), QStringLiteral("09"));
        for (int row = 1; row < grid.Rows(); ++row)
            QVERIFY2(ShowsWhole(grid, row, col), qPrintable(grid.TextMatrix(row, col)));
    }

    // With no types the grid has only its header and the dialog stays in adding mode. 取消新增 is
    // disabled, so there is no type to fall back to. The category and lines boxes start at 发票 and
    // 0.
    void addsUntilTheEmptyTableHasAType()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增"));
        QVERIFY(!f->Command1->isEnabled() && f->Command2->isEnabled() && f->Adding());
        QCOMPARE(f->Combo1->Text(), QStringLiteral("发票"));
        QCOMPARE(f->Text7->Text(), QStringLiteral("0"));

        f->Text1->SetText("09");
        f->Text2->SetText("O'Brien's 收据");
        // The first save is refused because no number of copies is given; nothing is written yet.
        ui.expect("请输入每本（箱）票据的份数", ui::vbOK, ExecutableName());
        f->Command2->click();
        f->Text4->SetText("50");
        // Quotes in the name and remark must be stored exactly as typed.
        f->Text6->SetText("x' or '1'='1");
        f->Command2->click();
        // The empty face value and maximum are stored as 0, not NULL. The remark is stored as text
        // (IS NULL 0), and the row gets ID 1.
        QCOMPARE(types(db), (QStringList{"1|09|O'Brien's 收据|0|0|50|0|x' or '1'='1|0|发票|0|0"}));
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|09|O'Brien's 收据|否|0|50|0|发票|x' or '1'='1|0||1"}));
        // Once a type exists the caption turns back to 新增 and the dialog leaves adding mode.
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QVERIFY(f->Command1->isEnabled() && !f->Adding());

        // A code that exists is refused, its text selected.
        f->Command1->click();
        // 新增 clears code, name, face value, copies and maximum and unticks 定额.
        QCOMPARE(fields(*f).mid(0, 6), (QStringList{"", "", "0", "", "", ""}));
        f->Text1->SetText("09");
        f->Text2->SetText("另一种");
        f->Text4->SetText("10");
        // A code that is already stored is refused before anything is written; the message names
        // the code.
        ui.expect("09票据类型编号已经存在，请输入新的编号", ui::vbOK);
        f->Command2->click();
        QCOMPARE(f->Text1->selectedText(), QStringLiteral("09"));
        QCOMPARE(types(db).size(), 1);
    }

    // Each row breaks one rule while the other values stay valid: a changed code, a maximum or a
    // line count that is not a number.
    void refusesWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("message");
        // The message names the code as it was loaded, 02, not the typed 04.
        QTest::newRow("a changed code") << "04"
                                        << "100"
                                        << "0"
                                        << "类型代号02不能修改，请改回原代号";
        QTest::newRow("abc as maximum amount") << "02"
                                               << "abc"
                                               << "0"
                                               << "请输入数字";
        QTest::newRow("lines no number") << "02"
                                         << "100"
                                         << "八"
                                         << "请输入数字";
    }

    // Edits type 02 (grid row 2) in place: the refusal must leave the table as it was. The same
    // edit, put right, is then saved.
    void refusesWhatCannotBeStored()
    {
        QFETCH(QString, code);
        QFETCH(QString, maximum);
        QFETCH(QString, lines);
        QFETCH(QString, message);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QStringList before = types(db);
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 2);
        f->Text1->SetText(code);
        f->Text5->SetText(maximum);
        f->Text7->SetText(lines);
        ui.expect(message, ui::vbOK, ExecutableName());
        f->Command2->click();
        QCOMPARE(types(db), before);

        // Put right, the loaded type is changed.
        f->Text1->SetText("02");
        f->Text5->SetText("2000");
        f->Text7->SetText("6");
        f->Command2->click();
        // 02 was inserted first, so it is row ID 1. Its NULL remark stays NULL (IS NULL 1) while
        // the maximum and lines change.
        QCOMPARE(types(db).at(0), QStringLiteral("1|02|收据|0|0|50|2000||1|收据|6|0"));
        // The grid cell is updated to the saved maximum.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, F::colMaximum), QStringLiteral("2000"));
    }

    void deletesTheLoadedTypeAndAddsWhenNoneIsLeft()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && db.insert("票据类型", kType, {"01", "收据", 0, 0, 50, 0, QVariant(), "收据", 0, 0})
                && db.insert("票据类型", kType, {"02", "发票", 0, 0, 50, 0, QVariant(), "发票", 0, 0}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Answering No to the confirmation deletes nothing; the second click asks again.
        ui.expect("是否确认要删除01?", ui::vbNo);
        f->Command3->click();
        ui.expect("是否确认要删除01?", ui::vbYes);
        f->Command3->click();
        // Only 02 remains, renumbered as grid row 1 with its ID 2 in the last column, and it is
        // loaded into the boxes.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|02|发票|否|0|50|0|发票||0||2"}));
        QCOMPARE(f->Text1->Text(), QStringLiteral("02"));
        ui.expect("是否确认要删除02?", ui::vbYes);
        f->Command3->click();
        QCOMPARE(types(db), QStringList());
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        // With the last type gone the dialog returns to adding mode as on an empty table. The
        // boxes still hold 02's values.
        QVERIFY(f->Adding() && !f->Command1->isEnabled() && f->Command2->isEnabled());
        QCOMPARE(f->Text1->Text(), QStringLiteral("02"));
        // Added again at once.
        f->Command2->click();
        // Saving at once re-adds 02 as ID 3, with its NULL remark kept NULL.
        QCOMPARE(types(db), (QStringList{"3|02|发票|0|0|50|0||1|发票|0|0"}));
    }
};

// QTEST_MAIN builds a main that runs each private slot, feeding the _data slots' rows to their
// tests.
QTEST_MAIN(TestBillTypes)
#include "test_bill_types.moc"
