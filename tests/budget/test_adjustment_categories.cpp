// The budget-adjustment subject categories dialog: listing, adding with its two refusals,
// changing only a row the user chose, deleting with renumbering, and a failed statement.

#include "budget_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "budget/adjustment_categories_dialog.h"
#include "platform/forms/twips_geometry.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = frm预算调整科目类别设置;

// This is the caption expected on the dialog's own refusals and confirmations. A database error
// instead comes with the caption 系统提示.
const QString kApp = QStringLiteral("枢衡");
// Ordering by ID lets rows be compared by position. A NULL 说明 reads as nothing after the last bar,
// as in "2|差旅|".
const QString kAll = QStringLiteral("SELECT ID, 科目类别, 说明 FROM 预算调整科目类别 ORDER BY ID");

// The four categories get IDs 1 to 4 in insert order. 办公 and 培训 have a NULL 说明, which the grid
// shows as an empty cell.
bool writeFixture(TestDatabase& db)
{
    const QStringList columns{"科目类别", "说明"};
    return db.insert("预算调整科目类别", columns, {"差旅", "出差费用"})
        && db.insert("预算调整科目类别", columns, {"办公", QVariant()})
        && db.insert("预算调整科目类别", columns, {"维修", "设备维修"})
        && db.insert("预算调整科目类别", columns, {"培训", QVariant()});
}

// These are the name box and the description box, in that order, so one comparison checks both.
QStringList boxes(const F& f) { return {f.Text1[0]->Text(), f.Text1[1]->Text()}; }

void fill(F& f, const QString& name, const QString& description)
{
    f.Text1[0]->SetText(name);
    f.Text1[1]->SetText(description);
}

} // namespace

class TestAdjustmentCategories : public QObject {
    Q_OBJECT

private slots:
    // An empty table opens in add mode, where Command1 reads 取消; a filled one reads 新增. In a grid
    // row the first column is the row number and the last is the row's ID.
    void opens_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("mode");
        QTest::newRow("empty table") << false << QStringList() << "取消";
        QTest::newRow("four categories") << true
                                         << QStringList{"1|差旅|出差费用|1", "2|办公||2", "3|维修|设备维修|3", "4|培训||4"}
                                         << "新增";
    }
    void opens()
    {
        QFETCH(bool, filled);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && (!filled || writeFixture(db)));
        ScriptedUi ui;
        OpenDialog<F> f;
        QTEST(GridRows(*f->MSFlexGrid1), "rows");
        QTEST(f->Command1->text(), "mode");
        QVERIFY(!f->Command4->isEnabled());
        // QStringList(2) is two empty strings: both boxes start blank in either case.
        QCOMPARE(boxes(*f), QStringList(2));
        // A click where no data row is does nothing.
        if (!filled) {
            // The handler is called directly, since an empty grid has no data cell to click.
            f->MSFlexGrid1_Click();
            QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        }
    }

    void showsItsDesign()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("预算调整科目类别设置"));
        // The client area is checked in twips, the unit the design uses.
        QCOMPARE(f->ScaleWidth(), 5055.0);
        QCOMPARE(f->ScaleHeight(), 3780.0);
        QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(f->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(MissingCaptions(*f, {"科目类型", "说明", "删除", "取消", "确定", "退出"}), QStringList());
        QCOMPARE(f->MSFlexGrid1->Cols(), 4);
        QCOMPARE(f->MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("科目类型   "));
        // The buttons stand where the design has them, left to right 删除, 新增, 确定, 退出.
        QCOMPARE(TwipsLeft(*f->Command4), 450.0);
        QCOMPARE(TwipsLeft(*f->Command3), 3900.0);
        QCOMPARE(TwipsTop(*f->Text1[1]), 2400.0);
        QCOMPARE(f->Text1[0]->accessibleName(), QStringLiteral("科目类型"));
        // Tab order: grid, name, description, 新增, 确定, 退出, 删除.
        const QList<QWidget*> controls{f->MSFlexGrid1, f->Text1[0], f->Text1[1], f->Command1,
                                       f->Command2,    f->Command3, f->Command4};
        // The walk follows the focus chain from the grid and skips any widget not listed. The
        // check therefore holds the relative order even with other widgets in between.
        QWidget* w = f->MSFlexGrid1;
        QList<QWidget*> order{w};
        for (int i = 1; i < controls.size(); ++i) {
            do
                w = w->nextInFocusChain();
            while (!controls.contains(w));
            order << w;
        }
        QCOMPARE(order, controls);
    }

    // The two refusals store nothing. A name of only blanks is stored as typed, so the empty check
    // does not trim. Quotes are stored exactly as typed.
    void adds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty name") << ""
                                    << "x"
                                    << "请输入科目类别"
                                    << "";
        QTest::newRow("taken name") << "差旅"
                                    << ""
                                    << "差旅科目类别已经设置"
                                    << "";
        QTest::newRow("blanks only") << "  "
                                     << ""
                                     << ""
                                     << "5|  |";
        QTest::newRow("quotes") << "x' or '1'='1"
                                << "O'Brien"
                                << ""
                                << "5|x' or '1'='1|O'Brien";
        QTest::newRow("all subjects") << "全部科目"
                                      << "全部"
                                      << ""
                                      << "5|全部科目|全部";
    }
    void adds()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        fill(*f, name, description);
        // Only the refusal rows script a box, with the dialog's caption and an OK-only button.
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, kApp, ui::vbOKOnly);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        const QStringList rows = db.rows(kAll);
        // A refusal keeps add mode with 删除 off, so the user can correct the boxes and press 确定
        // again.
        if (stored.isEmpty()) {
            QCOMPARE(rows.size(), 4);
            QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
            QVERIFY(!f->Command4->isEnabled());
            return;
        }
        // The new row takes ID 5, after the four fixture rows.
        QCOMPARE(rows.value(4), stored);
        QCOMPARE(f->MSFlexGrid1->Rows(), 6);
        // The header plus five rows makes Rows() 6, and the current row is the new one.
        QCOMPARE(f->MSFlexGrid1->Row(), 5);
        // mid(2) drops the leading "5|" of the database form. The grid row is then the row number,
        // the texts and the ID, e.g. "5|全部科目|全部|5".
        QCOMPARE(GridRows(*f->MSFlexGrid1).value(4), QStringLiteral("5|") + stored.mid(2) + QStringLiteral("|5"));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QVERIFY(f->Command4->isEnabled());
        // The new row is the chosen one: a change goes to it.
        f->Text1[1]->clear();
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // Clearing the description stores NULL, not an empty string: IS NULL reads 1 for ID 5.
        QCOMPARE(db.rows("SELECT 说明 IS NULL FROM 预算调整科目类别 WHERE ID = 5"), QStringList{"1"});
    }

    void changesTheChosenRowOnly()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QStringList before = db.rows(kAll);

        // Loading chose nothing: 确定 writes nothing.
        fill(*f, "Text1", "Text1");
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows(kAll), before);

        // A click chooses row 2; a name of another row and an empty description are stored.
        ClickCell(*f->MSFlexGrid1, 2);
        QCOMPARE(boxes(*f), (QStringList{"办公", ""}));
        QVERIFY(f->Command4->isEnabled());
        // A name already used by row 1 is accepted on a change, unlike on an add.
        fill(*f, "差旅", "");
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows(kAll).value(1), QStringLiteral("2|差旅|"));
        QCOMPARE(GridRows(*f->MSFlexGrid1).value(1), QStringLiteral("2|差旅||2"));

        // Moving on with the keyboard chooses nothing: the change still goes to row 2, which
        // the boxes show, and row 3 stays as it was.
        f->MSFlexGrid1->setFocus();
        QTest::keyClick(f->MSFlexGrid1, Qt::Key_Down);
        QCOMPARE(f->MSFlexGrid1->Row(), 3);
        // An empty name is also accepted on a change. The add refuses the same input.
        fill(*f, "", "空");
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows(kAll).mid(1, 2), (QStringList{"2||空", "3|维修|设备维修"}));

        // After a delete no row is chosen.
        ClickCell(*f->MSFlexGrid1, 4);
        // The confirmation carries the dialog's caption and Yes/No buttons.
        ui.expect("确认删除“培训”科目类别?", ui::vbYes, kApp, ui::vbYesNo);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        const QStringList afterDelete = db.rows(kAll);
        fill(*f, "改", "改");
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows(kAll), afterDelete);

        // 取消 with rows chooses the current row.
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(boxes(*f), (QStringList{"维修", "设备维修"}));
        f->Text1[0]->SetText(QStringLiteral("维修保养"));
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows(kAll).value(2), QStringLiteral("3|维修保养|设备维修"));
    }

    void deletes()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 2);
        // Answering No deletes nothing. The same question comes again on the next press.
        ui.expect("确认删除“办公”科目类别?", ui::vbNo);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        QCOMPARE(db.rows(kAll).size(), 4);

        ui.expect("确认删除“办公”科目类别?", ui::vbYes);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        // Row numbers close up to 1, 2, 3, while the IDs keep their gap: 1, 3, 4.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|差旅|出差费用|1", "2|维修|设备维修|3", "3|培训||4"}));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));

        // Down to the last row: add mode, 删除 off, the boxes keep the deleted row's texts.
        for (const char* name : {"差旅", "维修"}) {
            ClickCell(*f->MSFlexGrid1, 1);
            ui.expect(QStringLiteral("确认删除“%1”科目类别?").arg(QString::fromUtf8(name)), ui::vbYes);
            QTest::mouseClick(f->Command4, Qt::LeftButton);
        }
        ClickCell(*f->MSFlexGrid1, 1);
        ui.expect("确认删除“培训”科目类别?", ui::vbYes);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        // Only the header is left, so Rows() is 1.
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command4->isEnabled());
        QCOMPARE(boxes(*f), (QStringList{"培训", ""}));
        QCOMPARE(db.rows(kAll), QStringList());

        // 取消 on an empty grid ends add mode and changes nothing else.
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(boxes(*f), (QStringList{"培训", ""}));
        QVERIFY(!f->Command4->isEnabled());
        QTest::mouseClick(f->Command2, Qt::LeftButton); // nothing to change
        QCOMPARE(db.rows(kAll), QStringList());
    }

    void reportsAFailedStatementAndStaysOpen()
    {
        TestDatabase db(BudgetTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // The table is dropped after the dialog has loaded, so the next insert fails. The dialog
        // shows SQLite's own message in an information box captioned 系统提示.
        QVERIFY(db.exec("DROP TABLE 预算调整科目类别"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        fill(*f, "新类别", "");
        ui.expect("no such table: 预算调整科目类别", ui::vbOK, QStringLiteral("系统提示"),
                  ui::vbOKOnly + ui::vbInformation);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // After the failure the dialog stays loaded and in add mode, so the user can retry. Only
        // 退出 unloads it.
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(LoadedForm<F>());
        QTest::mouseClick(f->Command3, Qt::LeftButton); // 退出
        QVERIFY(!LoadedForm<F>());
    }
};

QTEST_MAIN(TestAdjustmentCategories)
#include "test_adjustment_categories.moc"
