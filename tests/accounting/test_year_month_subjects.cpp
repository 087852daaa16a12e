// Subjects by charge item and year-month nature: a category's items and mappings, adds with
// and without a nature (each refused the second time), a subject picked in the browser, a
// typed subject that names no subject still listed after a reload, an edit after a change of
// category writing the mapping loaded, and two items of one name told apart.

#include "accounting_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "accounting/subject_browser.h"
#include "accounting/year_month_subjects_dialog.h"
#include "charging/charging.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = frm收款年月性质对应科目设置;
// Column names for inserting into the mapping table; the fixture and the tests below write rows
// with these four fields in this order.
const QStringList kMapping{"收费项目代号", "收费项目名称", "性质", "对应科目代号"};

// Chains its inserts with &&, so it stops at and reports the first insert that fails. Items 2 and
// 3 share the name 水费, and the mapping for P1 has a NULL nature.
bool writeFixture(TestDatabase& db)
{
    const QStringList item{"DH", "XM", "收费类别"};
    return AddSubject(db, "6051", "其他业务收入") && AddSubject(db, "605101", "物业管理费收入", "6051")
        && AddSubject(db, "2203", "预收账款") && db.insert("SetupSFXM", item, {"10", "物业管理费", "日常收费"})
        && db.insert("SetupSFXM", item, {"2", "水费", "日常收费"})
        && db.insert("SetupSFXM", item, {"3", "水费", "日常收费"}) // another meter, the same name
        && db.insert("SetupSFXM", item, {"P1", "停车费", "停车收费"})
        && db.insert("收款年月性质对应科目设置", kMapping, {"10", "物业管理费", "收当年", "605101"})
        && db.insert("收款年月性质对应科目设置", kMapping, {"3", "水费", "预收明年", "2203"})
        && db.insert("收款年月性质对应科目设置", kMapping, {"P1", "停车费", QVariant(), "605101"});
}

// Each row as text. The fifth field is 1 only where the nature is NULL, so a NULL nature and an
// empty one can be told apart. The last field sums the four year-month columns; for example,
// "5|2|水费||1|605101|0" has no nature and a sum of 0.
QStringList mappings(TestDatabase& db)
{
    return db.rows("SELECT ID, 收费项目代号, 收费项目名称, 性质, 性质 IS NULL, 对应科目代号, 收历年 + 收当年 + 预收当年 + 预收明年"
                   " FROM 收款年月性质对应科目设置 ORDER BY ID");
}

// Selects every entry whose text matches, so the last match wins. If nothing matches, the combo is
// left as it was.
void chooseCategory(F& f, const QString& category)
{
    for (int i = 0; i < f.Combo2->ListCount(); ++i) {
        if (f.Combo2->List(i) == category)
            f.Combo2->SetListIndex(i);
    }
}

} // namespace

class TestYearMonthSubjects : public QObject {
    Q_OBJECT

private slots:
    void addsMappingsWithAndWithoutANature()
    {
        TestDatabase db(AccountingTestTables() + ChargingTables());
        // Both checks sit in one QVERIFY, so a failed fixture fails the test before the dialog
        // opens.
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("收款年月性质对应科目设置"));
        QCOMPARE(MissingCaptions(*f, {"费用类别", "日常收费项目", "收历年", "收当年", "预收当年", "预收明年",
                                      "对应科目代号", "对应科目名称", "检索财务科目", "取消", "确定", "删除", "退出"}),
                 QStringList());
        QCOMPARE(Lines(*f->Combo2),
                 (QStringList{"日常收费", "停车收费", "装修收费", "进户收费", "代收费", "其它", "分等收费", "押金"}));
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        chooseCategory(*f, "日常收费");
        QCOMPARE(LinesWithData(*f->Combo1), (QStringList{"2 水费=2", "3 水费=3", "10 物业管理费=10"}));
        // Each grid row ends with the item code and then the mapping ID, which is the column
        // hidden by its zero width below.
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|物业管理费|收当年|605101|物业管理费收入|10|1", "2|水费|预收明年|2203|预收账款|3|2"}));
        QCOMPARE(f->MSFlexGrid1->ColWidth(F::colId), 0);
        QVERIFY(f->Adding());

        // ScriptedUi must be told of each expected message box before the click that shows it.
        ui.expect("请确定对应财务科目");
        f->Command2->click();
        // The subject from the browser.
        ui.onModal([](QWidget*) {
            auto* browser = LoadedForm<frm会计科目浏览>();
            ClickNode(*browser->TreeView1, "$605101");
            browser->Command1->click();
        });
        f->Command5->click();
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("605101"));
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("物业管理费收入"));
        ui.expect("请确定日常收费项目");
        f->Command2->click();

        f->Combo1->SetListIndex(0);
        f->Option1[0]->SetValue(true);
        // The first click adds the mapping. The second click, with the same item, nature and
        // subject, is refused.
        f->Command2->click();
        ui.expect("已经设置相应数据，不需新增！");
        f->Command2->click();
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("3|水费|收历年|605101|物业管理费收入|2|4"));
        // After an add, the current grid row moves to the newly added row.
        QCOMPARE(f->MSFlexGrid1->Row(), 3);

        // Without a nature, twice.
        f->Option1[0]->SetValue(false);
        f->Command2->click();
        ui.expect("已经设置相应数据，不需新增！");
        f->Command2->click();
        // mid(3) skips the three fixture rows. Row 4 has the nature 收历年, and row 5 has a NULL
        // nature (flag 1). The year-month sum stays 0 in both.
        QCOMPARE(mappings(db).mid(3), (QStringList{"4|2|水费|收历年|0|605101|0", "5|2|水费||1|605101|0"}));
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("4|水费||605101|物业管理费收入|2|5"));
        QVERIFY(f->Adding());
    }

    void keepsAMappingWithAnUnknownSubject()
    {
        TestDatabase db(AccountingTestTables() + ChargingTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseCategory(*f, "停车收费");
        f->Combo1->SetListIndex(0);
        f->Option1[3]->SetValue(true);
        f->Text1[0]->SetText("9999");
        f->Text1[1]->SetText("O'Brien's 科目");
        f->Command2->click();
        // Switching to another category and back reloads the grid from the database. The row with
        // subject 9999 stays listed, with an empty subject name.
        chooseCategory(*f, "日常收费");
        chooseCategory(*f, "停车收费");
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|停车费||605101|物业管理费收入|P1|3", "2|停车费|预收明年|9999||P1|4"}));

        // Loaded and edited like any other.
        ClickCell(*f->MSFlexGrid1, 2);
        QVERIFY(!f->Adding() && f->Option1[3]->Value());
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("9999"));
        // The name typed earlier is not kept on load, because 9999 names no subject.
        QVERIFY(f->Text1[1]->Text().isEmpty());
        f->Text1[0]->SetText("2203");
        f->Text1[1]->SetText("预收账款");
        f->Command2->click();
        // The edit updates row 4 in place rather than adding a row.
        QCOMPARE(mappings(db).at(3), QStringLiteral("4|P1|停车费|预收明年|0|2203|0"));
    }

    void editsTheMappingLoadedAfterACategoryChange()
    {
        TestDatabase db(AccountingTestTables() + ChargingTables());
        QVERIFY(db.ok() && writeFixture(db));
        // A non-zero year-month column on ID 1 shows that an edit writes it back to 0.
        QVERIFY(db.exec("UPDATE 收款年月性质对应科目设置 SET 收历年 = 1 WHERE ID = 1"));
        ScriptedUi ui;
        OpenDialog<F> f;
        // The empty row of a new dialog: edit mode with nothing loaded, so nothing is written.
        const QStringList before = mappings(db);
        // Row 1 of a grid with no category chosen holds no mapping. Clicking it enters edit mode
        // with nothing loaded.
        ClickCell(*f->MSFlexGrid1, 1);
        QVERIFY(!f->Adding());
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        ui.expect("请确定对应财务科目");
        f->Command2->click();
        chooseCategory(*f, "停车收费");
        f->Combo1->SetListIndex(0);
        f->Text1[0]->SetText("2203");
        f->Text1[1]->SetText("预收账款");
        // With the subject now given, the next refusal is that no row is loaded.
        ui.expect("请先在列表中选择要修改的数据");
        f->Command2->click();
        QCOMPARE(mappings(db), before);

        chooseCategory(*f, "日常收费");
        ClickCell(*f->MSFlexGrid1, 1);
        QCOMPARE(f->Combo1->Text(), QStringLiteral("10 物业管理费"));
        QVERIFY(f->Option1[1]->Value());
        chooseCategory(*f, "停车收费"); // the current row is now the parking mapping
        f->Combo1->SetListIndex(0);
        f->Text1[0]->SetText("2203");
        f->Command2->click();
        // The write goes to ID 1, the mapping loaded before the category change. It takes the
        // parking item and the subject now chosen, keeps the loaded nature 收当年 and resets 收历年 to
        // 0.
        QCOMPARE(mappings(db).at(0), QStringLiteral("1|P1|停车费|收当年|0|2203|0"));
        // The parking mapping shown in the grid (ID 3) is left untouched.
        QCOMPARE(mappings(db).at(2), before.at(2));
    }

    void loadsTheItemOfTheRowAmongItemsOfOneName()
    {
        TestDatabase db(AccountingTestTables() + ChargingTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseCategory(*f, "日常收费");
        ClickCell(*f->MSFlexGrid1, 2);
        // Grid row 2 is the mapping for item 3. The combo selects "3 水费" at index 1, not the first
        // item named 水费.
        QCOMPARE(f->Combo1->ListIndex(), 1);
        QVERIFY(f->Command3->isEnabled());
        f->Option1[2]->SetValue(true);
        f->Command2->click();
        QCOMPARE(mappings(db).at(1), QStringLiteral("2|3|水费|预收当年|0|2203|0"));

        // Command1 switches to adding, which clears the subject and disables Command3. A second
        // click returns to editing the row, with its data loaded again.
        f->Command1->click();
        QVERIFY(f->Adding() && !f->Command3->isEnabled() && f->Text1[0]->Text().isEmpty());
        f->Command1->click(); // back to the row
        QVERIFY(!f->Adding());
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("2203"));
    }
};

QTEST_MAIN(TestYearMonthSubjects)
#include "test_year_month_subjects.moc"
