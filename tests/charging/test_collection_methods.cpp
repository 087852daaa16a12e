// Collection methods: the grid with each fee's subject from the subject tree, a method added
// with its fee subject picked from the tree (quotes in name and remark), the refusals before a
// save (a repeated or blank name, a missing or non-numeric rate), an edit that clears the fee,
// an edit of a method deleted meanwhile, and deletes that load the method taking its place.

#include "captions.h"
#include "charging_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "charging/collection_methods_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/program_info.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm收费方式设置;

// 现金 without a fee (ID 1), POS机 with a fee booked to 660302 (ID 2), 旧方式 with a fee booked
// to a subject that does not exist (ID 3).
bool writeFixture(TestDatabase& db)
{
    // The values in each insert below follow these column lists; the && chain stops and returns
    // false at the first insert that fails.
    const QStringList subject{"科目代号", "科目名称", "上级科目代号"};
    const QStringList method{"收款方式", "手续费", "费率", "对应科目", "备注"};
    return db.insert("财务科目", subject, {"6603", "财务费用", QVariant()})
        && db.insert("财务科目", subject, {"660302", "手续费", "6603"})
        && db.insert("财务科目", subject, {"6602", "管理费用", QVariant()})
        && db.insert("收款方式列表", method, {"现金", 0, QVariant(), QVariant(), QVariant()})
        && db.insert("收款方式列表", method, {"POS机", 1, 0.6, "660302", "刷卡"})
        && db.insert("收款方式列表", method, {"旧方式", 1, 1, "9999", QVariant()});
}

// Rows come back as pipe-joined text ordered by ID; the last column, 备注 IS NULL, gives 1 for a
// NULL remark and 0 for an empty one, which the joined text alone cannot tell apart.
QStringList methodRows(TestDatabase& db)
{
    return db.rows("SELECT ID, 收款方式, 手续费, 费率, 对应科目, 备注, 备注 IS NULL FROM 收款方式列表 ORDER BY ID");
}

// Success messages carry this title with an information icon, while the refusals expect
// ui::AppTitle() and a bare OK button.
const QString kTitle = QStringLiteral("系统提示");

} // namespace

class TestCollectionMethods : public QObject {
    Q_OBJECT

private slots:
    // Each test builds its own database from ChargingTestTables() and the fixture, so tests never
    // share rows; ScriptedUi answers the message boxes queued with expect() and lists in
    // messages() those it saw.
    void listsTheMethodsAndLoadsOne()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("收款方式设置"));
        QVERIFY(f->IsMdiChild());
        // MissingCaptions returns the expected captions it could not find on the form, so an empty
        // list means every one is present.
        QCOMPARE(MissingCaptions(*f, {"收款方式列表", "收款方式", "手续费", "请输入", "手续费费率", "对应科目",
                                      "备    注", "确定", "新增", "删除", "退出"}),
                 QStringList());
        QVERIFY(f->Label5_38->text().startsWith(QStringLiteral("收款方式是指业户在缴纳费时付款的形式")));
        // Each line ends with the method's ID, kept in the zero-width colId column; the fee column
        // shows 有 for 手续费 = 1, and the subject shows its code plus its name from the subject tree,
        // so 旧方式's subject 9999, absent from 财务科目, shows nothing.
        QCOMPARE(GridRows(*f->MSFlexGrid2),
                 (QStringList{"1|现金|||||1", "2|POS机|有|0.6|660302 手续费|刷卡|2", "3|旧方式|有|1|||3"}));
        QCOMPARE(f->MSFlexGrid2->ColWidth(F::colId), 0);
        QVERIFY(f->TreeView1->isHidden());
        // The hidden tree holds one node for each of the three 财务科目 rows.
        QCOMPARE(f->TreeView1->Count(), 3);
        // With no method loaded, save (Command2) and delete (Command3) are off, and with no fee
        // the tree button Command4 and the rate box are off too.
        QVERIFY(!f->Command2->isEnabled() && !f->Command3->isEnabled());
        QVERIFY(!f->Command4->isEnabled() && f->Text1[1]->isReadOnly());

        // Loading row 2 fills name, rate, subject (code and name) and remark into Text1[0..3], and
        // its 手续费 of 1 checks Check1.
        ClickCell(*f->MSFlexGrid2, 2);
        QCOMPARE((QStringList{f->Text1[0]->Text(), f->Text1[1]->Text(), f->Text1[2]->Text(), f->Text1[3]->Text()}),
                 (QStringList{"POS机", "0.6", "660302 手续费", "刷卡"}));
        QCOMPARE(f->Check1->Value(), int(CheckBox::vbChecked));
        // A loaded method's name is read-only, so an edit cannot rename it.
        QVERIFY(f->Text1[0]->isReadOnly());
        QVERIFY(!f->Text1[1]->isReadOnly() && f->Command4->isEnabled() && f->Label1[2]->isEnabled());
        QVERIFY(f->Command2->isEnabled() && f->Command3->isEnabled());
        // LoadedMethod() is the ID of the method in the boxes, the one the save and the delete act
        // on.
        QCOMPARE(f->LoadedMethod(), qint64(2));

        // Loading a method without a fee turns the rate box, the tree button and the fee labels
        // off again.
        ClickCell(*f->MSFlexGrid2, 1);
        QCOMPARE(f->Check1->Value(), int(CheckBox::vbUnchecked));
        QVERIFY(f->Text1[1]->isReadOnly() && !f->Command4->isEnabled() && !f->Label1[3]->isEnabled());
        QVERIFY(ui.messages().isEmpty());
    }

    void addsAMethodWithItsFeeSubject()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // A method is loaded first so the add must show it clears the boxes, here the rate 0.6.
        ClickCell(*f->MSFlexGrid2, 2);
        // Command1 starts the add and becomes 取消; the save stays on but the delete is off while
        // adding.
        f->Command1->click();
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QCOMPARE(f->Text1[1]->Text(), QString());
        QVERIFY(f->Command2->isEnabled() && !f->Command3->isEnabled());

        // Quote marks in the name and in the remark below must reach the table exactly as typed.
        f->Text1[0]->SetText(QStringLiteral("O'Brien's 网银"));
        f->Check1->click();
        f->Text1[1]->SetText(QStringLiteral("0.6"));
        // Command4 shows the tree; clicking the node keyed "$660302" hides it again and writes
        // code plus name into the subject box.
        f->Command4->click();
        QVERIFY(f->TreeView1->isVisible());
        ClickNode(*f->TreeView1, "$660302");
        QVERIFY(f->TreeView1->isHidden());
        QCOMPARE(f->Text1[2]->Text(), QStringLiteral("660302 手续费"));
        f->Text1[3]->SetText(QStringLiteral("x' or '1'='1"));
        // expect() takes the text, the button to answer, the title and the buttons and icon; later
        // calls give only the text.
        ui.expect("新增成功", ui::vbOK, kTitle, ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        // Only the subject code 660302 is stored, not its name, and the final 0 shows the remark
        // is not NULL.
        QCOMPARE(methodRows(db).at(3), QStringLiteral("4|O'Brien's 网银|1|0.6|660302|x' or '1'='1|0"));
        // The new method is loaded and marked, ready for an edit.
        QCOMPARE(f->LoadedMethod(), qint64(4));
        QVERIFY(!f->Adding());
        // The grid's current row becomes the new fourth line, matching the method now loaded.
        QCOMPARE(f->MSFlexGrid2->Row(), 4);
        QVERIFY(f->Text1[0]->isReadOnly());

        // Without a fee the rate and subject are NULL whatever the boxes hold; an empty remark
        // is NULL too.
        f->Command1->click();
        // The leading blank is kept, and " 现金" is stored as a new method beside 现金, so the
        // repeated-name check compares the name untrimmed.
        f->Text1[0]->SetText(QStringLiteral(" 现金"));
        // Checking the fee, typing a rate and subject, then unchecking leaves those texts in the
        // boxes for the save to ignore.
        f->Check1->click();
        f->Text1[1]->SetText(QStringLiteral("0.3"));
        f->Text1[2]->SetText(QStringLiteral("6602 管理费用"));
        f->Check1->click();
        ui.expect("新增成功");
        f->Command2->click();
        // Fee 0 with rate, subject and remark all empty, and the final 1 shows the empty remark
        // was stored as NULL.
        QCOMPARE(methodRows(db).at(4), QStringLiteral("5| 现金|0||||1"));
    }

    void refusesBeforeWriting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate"); // "-": no fee
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        // 现金 is already listed, so the add is refused with the name quoted in the message.
        QTest::newRow("a listed name") << "现金"
                                       << "-"
                                       << ""
                                       << "“现金”收款方式已经设置";
        // A name of blanks only counts as no name.
        QTest::newRow("blanks for a name") << "   "
                                           << "-"
                                           << ""
                                           << "请输入收款方式";
        // A missing rate and, below, a missing subject give the same message.
        QTest::newRow("no rate") << "网银"
                                 << ""
                                 << "6602 管理费用"
                                 << "请输入费率和对应科目";
        QTest::newRow("no subject") << "网银"
                                    << "0.6"
                                    << ""
                                    << "请输入费率和对应科目";
        // A rate that is not numeric gets its own message even with a subject given.
        QTest::newRow("a rate that is no number") << "网银"
                                                  << "abc"
                                                  << "6602 管理费用"
                                                  << "手续费费率必须是数字，请重新输入";
    }

    void refusesBeforeWriting()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        f->Text1[0]->SetText(name);
        // The "-" rows leave the fee unchecked, so only the name checks apply.
        if (rate != "-") {
            f->Check1->click();
            f->Text1[1]->SetText(rate);
            f->Text1[2]->SetText(subject);
        }
        // The rows are taken before the save so the comparison after it proves nothing was
        // written.
        const QStringList before = methodRows(db);
        ui.expect(message, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        f->Command2->click();
        QCOMPARE(methodRows(db), before);
        // A refusal keeps the dialog in add mode with the typed name still in its box.
        QVERIFY(f->Adding());
        QCOMPARE(f->Text1[0]->Text(), name);
    }

    void editsTheLoadedMethod()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Loading row 2 makes the next save an update of ID 2, answered by 修改成功.
        ClickCell(*f->MSFlexGrid2, 2);
        f->Text1[1]->SetText(QStringLiteral("0.8"));
        // Clearing the remark on an edit stores an empty string, where the add stored NULL for an
        // empty remark.
        f->Text1[3]->SetText(QString());
        ui.expect("修改成功", ui::vbOK, kTitle, ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        QCOMPARE(methodRows(db).at(1), QStringLiteral("2|POS机|1|0.8|660302||0")); // an empty remark, not NULL
        // The grid line is rewritten with the new rate, and the subject again shows its name from
        // the tree.
        QCOMPARE(GridRows(*f->MSFlexGrid2).at(1), QStringLiteral("2|POS机|有|0.8|660302 手续费||2"));

        // Unchecking the fee and saving sets 手续费 to 0 and empties the rate and the subject, while
        // the remark stays empty rather than NULL.
        f->Check1->click();
        ui.expect("修改成功");
        f->Command2->click();
        QCOMPARE(methodRows(db).at(1), QStringLiteral("2|POS机|0||||0"));

        // Deleted meanwhile: nothing changed, no success.
        QVERIFY(db.exec("DELETE FROM 收款方式列表 WHERE ID = 2"));
        // Saving a method whose row is gone shows this message instead of 修改成功, and the grid then
        // lists only the two remaining methods.
        ui.expect("该记录已被其他用户删除。", ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        f->Command2->click();
        QCOMPARE(GridRows(*f->MSFlexGrid2).size(), 2);
    }

    void deletesAndLoadsTheMethodTakingItsPlace()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid2, 1);
        // Answering No to the confirmation, titled with the executable's name, leaves all three
        // methods.
        ui.expect("确定要删除现金", ui::vbNo, ExecutableName(), ui::vbYesNo);
        f->Command3->click();
        QCOMPARE(methodRows(db).size(), 3);

        // The confirmation and the success message are queued in the order they appear.
        ui.expect("确定要删除现金", ui::vbYes);
        ui.expect("删除成功!", ui::vbOK, kTitle, ui::vbOKOnly + ui::vbInformation);
        f->Command3->click();
        // The grid renumbers from 1 and loads the method now on the deleted line, POS机 with ID 2.
        QCOMPARE(GridRows(*f->MSFlexGrid2), (QStringList{"1|POS机|有|0.6|660302 手续费|刷卡|2", "2|旧方式|有|1|||3"}));
        QCOMPARE(f->LoadedMethod(), qint64(2));
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("POS机"));

        // The second delete acts on the method now loaded.
        ui.expect("确定要删除POS机", ui::vbYes);
        ui.expect("删除成功!");
        // POS机 is gone, so 旧方式 moves up and is loaded for the next delete.
        f->Command3->click();
        ui.expect("确定要删除旧方式", ui::vbYes);
        ui.expect("删除成功!");
        f->Command3->click();
        // With every method deleted the grid keeps only its header row, the boxes empty, save and
        // delete off, and LoadedMethod() 0.
        QCOMPARE(methodRows(db), QStringList());
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        QCOMPARE(f->Text1[0]->Text(), QString());
        QVERIFY(!f->Command2->isEnabled() && !f->Command3->isEnabled());
        QCOMPARE(f->LoadedMethod(), qint64(0));
    }
};

// QTEST_MAIN runs every private slot in turn; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestCollectionMethods)
#include "test_collection_methods.moc"
