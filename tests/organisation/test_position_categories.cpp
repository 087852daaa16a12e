// Position categories and attributes: adding, editing and deleting a category with the
// refusals that keep codes unique and positions valid, and the generated attribute codes.

#include "captions.h"
#include "dialog_kit.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "organisation/position_categories_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Two attributes; category 01 and 0012 of attribute 0001, 12 of 0002; position P1 of 01.
bool writeFixture(TestDatabase& db)
{
    // The inserts are chained with &&, so the first failed insert stops the chain and returns
    // false, and the caller's QVERIFY fails before any dialog opens. Category codes "0012" and
    // "12" differ only by leading zeros, which lets the delete test show that removing one leaves
    // the other. The blank in attribute 0001's name is checked by the listing test. Position P1
    // names category 01, which is what makes the delete of 01 refused.
    return db.insert("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0001", "职能 部门", 1})
        && db.insert("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0002", "一线", 2})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称", "备注", "部门主管审批L", "岗位属性"},
                     {"01", "经理", "管理", 1, "0001"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称", "岗位属性"}, {"0012", "主管", "0001"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称", "岗位属性"}, {"12", "保安", "0002"})
        && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号"}, {"P1", "总经理", "10", "01"});
}

// Returns the index of the first shown line equal to text, or -1 when no line matches, so the
// helper below needs the exact line as the list shows it.
int indexOf(const ListBox& list, const QString& text) { return Lines(list).indexOf(text); }

// Chooses the attribute line of the drop-up list, as the user does through its button.
void chooseChangedAttribute(frm岗位设置& f, const QString& line)
{
    // QVERIFY and QCOMPARE in a void helper return only from the helper on failure; the calling
    // test goes on and reports the first failed check. Command6 opens the drop-up List2; picking a
    // line must close it again and copy that whole line, code and name, into Text2.
    f.Command6->click();
    QVERIFY(f.List2->isVisible());
    // The line must be present in List2, or indexOf gives -1 and nothing sensible is chosen.
    f.List2->SetListIndex(indexOf(*f.List2, line));
    QVERIFY(!f.List2->isVisible());
    QCOMPARE(f.Text2->Text(), line);
}

} // namespace

class TestPositionCategories : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The session is cleared before every test so a user name or code set by one test cannot
        // reach the next.
        LoginSession.clear();
        // Operator code 0007 is what the saves write into CzyDH; the add and edit tests expect it
        // in the stored rows.
        LoginSession.gUserCode = "0007";
    }

    void listsCategoriesOfTheChosenAttribute()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        // Both attributes are listed, but none is chosen at open, so the category list is empty
        // and adding stays disabled until one is picked.
        QCOMPARE(f->Combo1->ListCount(), 2);
        QCOMPARE(f->Combo1->ListIndex(), -1);
        QCOMPARE(f->List1->ListCount(), 0);
        QVERIFY(!f->cmdAdd->isEnabled());

        f->Combo1->SetListIndex(0);
        // Attribute 0001 has two categories, shown as "code name" in string order: "0012" sorts
        // before "01" because the second characters compare '0' < '1'.
        QCOMPARE(Lines(*f->List1), (QStringList{"0012 主管", "01 经理"}));
        QVERIFY(f->cmdAdd->isEnabled());
        f->List1->SetListIndex(1);
        QCOMPARE(f->txtNumber->Text(), QStringLiteral("01"));
        QCOMPARE(f->txtMemo->toPlainText(), QStringLiteral("管理"));
        QCOMPARE(f->Check2->Value(), 1);
        QCOMPARE(f->Check3->Value(), 0);
        // The attribute's name holds a blank: the whole line is shown.
        QCOMPARE(f->Text2->Text(), QStringLiteral("0001 职能 部门"));
        // While browsing, the code box stays disabled, so the key of an existing category cannot
        // be edited in place.
        QVERIFY(!f->txtNumber->isEnabled());

        // Check1 switches the list to categories that have no attribute. The fixture has none, so
        // the list empties.
        f->Check1->SetValue(1);
        QCOMPARE(f->List1->ListCount(), 0);
    }

    // A failed read of the list shows the usual error box under the program's title.
    void aFailedListReadShowsTheProgramsTitle()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        // The table is dropped after the dialog has loaded, so only the reload that Check1
        // triggers hits the missing table.
        QVERIFY(db.exec("DROP TABLE 岗位类别"));
        // The box text joins the database's error number and description on two lines. The title
        // asserted here is the program's own title rather than the prompt title used by the
        // validations.
        ui.expect("错误号：1\n错误描述：no such table: 岗位类别", ui::vbOK, QStringLiteral("枢衡"),
                  ui::vbOKOnly | ui::vbInformation);
        f->Check1->SetValue(1);
        // pending() == 0 proves the expected box was actually raised and answered, not just
        // queued.
        QCOMPARE(ui.pending(), 0);
    }

    void addsACategory()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        // Index 1 is attribute 0002. Its list holds only "12 保安" until the new category joins it.
        f->Combo1->SetListIndex(1);
        f->cmdAdd->click();
        // While adding, cmdAdd turns into a cancel button and delete is disabled, so a half-typed
        // row cannot be deleted.
        QCOMPARE(f->cmdAdd->text(), QStringLiteral("取消"));
        QVERIFY(f->txtNumber->isEnabled());
        QVERIFY(!f->cmdDel->isEnabled());

        // Validation first, in order.
        ui.expect("岗位类别编号不能为空！", ui::vbOK, QStringLiteral("系统提示"), ui::vbInformation);
        // Each 确定 stops at the first empty field, in the order code, name, changed attribute.
        // Filling one field per click therefore walks through the three messages in turn, and no
        // row is written until all three are set.
        f->cmdOk->click();
        // The quotes in the code and the name must reach the stored row unchanged. The query below
        // binds the code as a parameter to find it.
        f->txtNumber->SetText("O'Brien");
        ui.expect("岗位类别名称不能为空！");
        f->cmdOk->click();
        f->txtName->SetText("x' or '1'='1");
        ui.expect("请选择变更岗位属性！");
        f->cmdOk->click();
        // Three refused saves leave the three fixture rows and nothing more.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 岗位类别"), QStringList{"3"});

        chooseChangedAttribute(*f, "0002 一线");
        f->Check3->SetValue(1);
        // Answering No to "continue adding?" ends adding mode. The button caption returns to 新增,
        // and the code box is closed and emptied.
        ui.expect("岗位类别信息已经保存完毕,是否继续新增!", ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo + ui::vbQuestion);
        f->cmdOk->click();
        // The expected row reads field by field: the typed name; memo NULL (1); L = 0 because
        // Check2 was left off; X = 1 from Check3; 非阅处对象 0; attribute 0002 from the drop-up;
        // operator 0007 from init; and an Updatedate of 19 characters, checked by length only.
        QCOMPARE(db.rows("SELECT 岗位类别名称, 备注 IS NULL, 部门主管审批L, 部门主管审批X, 非阅处对象, 岗位属性, CzyDH, "
                         "length(Updatedate) FROM 岗位类别 WHERE 岗位类别编号 = ?",
                         {"O'Brien"}),
                 QStringList{"x' or '1'='1|1|0|1|0|0002|0007|19"});
        // The list is reloaded for attribute 0002. "12" sorts before "O'Brien" because digits come
        // before letters.
        QCOMPARE(Lines(*f->List1), (QStringList{"12 保安", "O'Brien x' or '1'='1"}));
        QCOMPARE(f->cmdAdd->text(), QStringLiteral("新增"));
        QVERIFY(!f->txtNumber->isEnabled());
        QVERIFY(f->txtNumber->Text().isEmpty());
    }

    void refusesACodeThatExists_data()
    {
        QTest::addColumn<QString>("code");
        // "01" already exists under the attribute being added to.
        QTest::newRow("same code") << "01";
        // "12" exists only under attribute 0002, so this row shows that uniqueness is checked
        // across the whole table, not per attribute.
        QTest::newRow("a category of another attribute") << "12";
    }

    void refusesACodeThatExists()
    {
        QFETCH(QString, code);
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        f->Combo1->SetListIndex(0);
        f->cmdAdd->click();
        f->txtNumber->SetText(code);
        f->txtName->SetText("新名");
        chooseChangedAttribute(*f, "0001 职能 部门");
        ui.expect("岗位类别编号不能重复！", ui::vbOK, QStringLiteral("系统提示"));
        f->cmdOk->click();
        // The refused save leaves all three rows exactly as the fixture wrote them.
        QCOMPARE(db.rows("SELECT 岗位类别编号, 岗位类别名称, 岗位属性 FROM 岗位类别 ORDER BY 岗位类别编号"),
                 (QStringList{"0012|主管|0001", "01|经理|0001", "12|保安|0002"}));
        // Still adding: the user may correct the code.
        QCOMPARE(f->cmdAdd->text(), QStringLiteral("取消"));
        // "012" matches neither "01" nor "12", so the same row with only the code changed is
        // accepted.
        f->txtNumber->SetText("012");
        // Answering Yes keeps the dialog in adding mode, with the code box open for the next
        // category.
        ui.expect("岗位类别信息已经保存完毕,是否继续新增!", ui::vbYes);
        f->cmdOk->click();
        QCOMPARE(db.rows("SELECT 岗位类别名称 FROM 岗位类别 WHERE 岗位类别编号 = '012'"), QStringList{"新名"});
        QCOMPARE(f->cmdAdd->text(), QStringLiteral("取消"));
        QVERIFY(f->txtNumber->isEnabled());
    }

    void editWritesTheChosenCategory()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        f->Combo1->SetListIndex(0);
        f->List1->SetListIndex(0); // 0012
        QVERIFY(!f->txtNumber->isEnabled());
        // Adding, then cancelling, leaves the code box closed again.
        f->cmdAdd->click();
        // The code typed while adding must be dropped on cancel; the code box shows the chosen
        // category's code again.
        f->txtNumber->SetText("01");
        f->cmdAdd->click();
        QVERIFY(!f->txtNumber->isEnabled());
        QCOMPARE(f->txtNumber->Text(), QStringLiteral("0012"));

        f->txtName->SetText("主管二");
        f->txtMemo->setPlainText("负责");
        chooseChangedAttribute(*f, "0002 一线");
        // The edit writes name, memo, attribute and operator to row 0012 only. The other rows keep
        // an empty CzyDH, which shows as nothing between the pipes.
        f->cmdOk->click();
        QCOMPARE(db.rows("SELECT 岗位类别编号, 岗位类别名称, 备注, 岗位属性, CzyDH FROM 岗位类别 ORDER BY 岗位类别编号"),
                 (QStringList{"0012|主管二|负责|0002|0007", "01|经理|管理|0001|", "12|保安||0002|"}));
        // The category left the attribute's list.
        QCOMPARE(Lines(*f->List1), QStringList{"01 经理"});

        // After a saved edit the list has no selection, so a second 确定 has no row to write and
        // asks for one.
        ui.expect("请选择一条需要修改的数据！");
        f->cmdOk->click();
    }

    void changesOnlyTheAttribute()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        f->Combo1->SetListIndex(0);
        f->List1->SetListIndex(1);
        // The typed name is not saved: Command7 writes only the attribute, so the row keeps 经理 and
        // CzyDH stays NULL.
        f->txtName->SetText("不保存");
        chooseChangedAttribute(*f, "0002 一线");
        f->Command7->click();
        QCOMPARE(db.rows("SELECT 岗位类别名称, 岗位属性, CzyDH IS NULL FROM 岗位类别 WHERE 岗位类别编号 = '01'"),
                 QStringList{"经理|0002|1"});
        // Command7 closes after its write and needs a fresh category choice before it is used
        // again.
        QVERIFY(!f->Command7->isEnabled());
        QCOMPARE(Lines(*f->List1), QStringList{"0012 主管"});
    }

    // After a saved edit the list has no selection; the attribute change still writes the
    // category the code box shows.
    void changesTheAttributeOfTheCategoryStillShownAfterAnEdit()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        f->Combo1->SetListIndex(0);
        f->List1->SetListIndex(1); // 01
        f->txtName->SetText("经理二");
        f->cmdOk->click();
        // After the save the list selection is -1, but txtNumber still holds "01". The next step
        // depends on that value.
        QCOMPARE(f->List1->ListIndex(), -1);
        QCOMPARE(f->txtNumber->Text(), QStringLiteral("01"));

        chooseChangedAttribute(*f, "0002 一线");
        f->Command7->click();
        // Row 01 carries both the saved name and the new attribute, so the edit and the attribute
        // change landed on the same row.
        QCOMPARE(db.rows("SELECT 岗位类别编号, 岗位类别名称, 岗位属性 FROM 岗位类别 ORDER BY 岗位类别编号"),
                 (QStringList{"0012|主管|0001", "01|经理二|0002", "12|保安|0002"}));
        QCOMPARE(Lines(*f->List1), QStringList{"0012 主管"});
        QVERIFY(!f->Command7->isEnabled());
    }

    void deletesOnlyACategoryNoPositionUses()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        f->Combo1->SetListIndex(0);
        // These delete messages carry a different title from the save messages.
        ui.expect("请选择一条需要删除的数据！", ui::vbOK, QStringLiteral("汀岫2008版"));
        // cmdDel is disabled until a row is chosen, so it is enabled by hand to reach the "choose
        // a row" refusal.
        f->cmdDel->setEnabled(true);
        f->cmdDel->click();

        f->List1->SetListIndex(1); // 01, named by P1
        // The refusal counts positions that use the code: P1 names 01, giving 1. The row is kept.
        ui.expect("岗位类别编号为01的岗位类别仍有1个岗位在用，不能删除！", ui::vbOK, QStringLiteral("汀岫2008版"));
        f->cmdDel->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 岗位类别 WHERE 岗位类别编号 = '01'"), QStringList{"1"});

        f->List1->SetListIndex(0); // 0012: "12" is another category and stays
        // The confirmation text holds two blanks after 删除 and must match exactly. Answering No
        // leaves the row in place.
        ui.expect("是否要删除  岗位类别编号为0012的信息?", ui::vbNo);
        f->cmdDel->click();
        ui.expect("是否要删除  岗位类别编号为0012的信息?", ui::vbYes);
        ui.expect("删除成功!", ui::vbOK, QStringLiteral("汀岫2008版"));
        f->cmdDel->click();
        // Only "0012" goes: the delete matches the whole code, so "12" stays.
        QCOMPARE(db.rows("SELECT 岗位类别编号 FROM 岗位类别 ORDER BY 岗位类别编号"), (QStringList{"01", "12"}));
        QCOMPARE(Lines(*f->List1), QStringList{"01 经理"});
        // After a delete the edit boxes are emptied, because the shown category no longer exists.
        QVERIFY(f->txtNumber->Text().isEmpty());
    }

    // What a save or an attribute change says when no attribute is chosen.
    void asksForTheAttribute()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Category 50 has no attribute, so it appears only in Check1's list.
        QVERIFY(db.insert("岗位类别", {"岗位类别编号", "岗位类别名称"}, {"50", "无属性"}));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;

        // A category without an attribute: only the attribute change is refused.
        f->Check1->SetValue(1);
        QCOMPARE(Lines(*f->List1), QStringList{"50 无属性"});
        f->List1->SetListIndex(0);
        QVERIFY(f->Text2->Text().isEmpty());
        QVERIFY(f->Command7->isEnabled());
        // Command7 is enabled for any chosen category, but with Text2 empty its click is refused
        // with a box without the information icon.
        ui.expect("请选择岗位属性", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command7->click();
        ui.expect("请选择变更岗位属性！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        f->cmdOk->click();
        // The refused save moves focus to Text2, the field it asks for.
        QCOMPARE(f->focusWidget(), f->Text2);

        // Adding while the attribute panel has just left the filter without a choice.
        f->Check1->SetValue(0);
        f->Combo1->SetListIndex(0);
        f->cmdAdd->click();
        f->Command1->click();
        f->Command3->click();
        // After the panel closes, Combo1 is reloaded with nothing chosen, so the category being
        // added has no attribute to belong to.
        QCOMPARE(f->Combo1->ListIndex(), -1);
        f->txtNumber->SetText("60");
        f->txtName->SetText("新类别");
        ui.expect("请选择对应的岗位属性！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        f->cmdOk->click();
        // The refusal writes no row 60, and both queued boxes were consumed.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 岗位类别 WHERE 岗位类别编号 = '60'"), QStringList{"0"});
        QCOMPARE(ui.pending(), 0);
    }

    void showsItsCaptions()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The user name is set before the dialog opens, so status panel 2 can show it.
        LoginSession.gUserName = "李静";
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("岗位类别设置"));
        // MissingCaptions returns the captions it cannot find on the form, so an empty list means
        // every one is shown.
        QCOMPARE(MissingCaptions(*f, {"岗位属性", "岗位类别", "岗位类别编号", "岗位类别名称", "*", "岗位职责描述",
                                      "变更岗位属性", "* 为必填字段。", "岗位类别编号不能重复。",
                                      "岗位类别名称不能重复。", "岗位属性编辑", "编号", "名称"}),
                 QStringList());
        const QList<std::pair<QAbstractButton*, const char*>> buttons{{f->Command1, "编辑岗位属性"},
                                                                      {f->cmdExit, "退出"},
                                                                      {f->Check1, "无岗位性质列表"},
                                                                      {f->Check4, "非通知、公告等阅处对象"},
                                                                      {f->Check2, "员工录用及转正部门主管审批"},
                                                                      {f->Check3, "人事信息修改部门主管审批"},
                                                                      {f->cmdAdd, "新增"},
                                                                      {f->cmdOk, "确定"},
                                                                      {f->cmdDel, "删除"},
                                                                      {f->Command7, "调整岗位属性确定"},
                                                                      {f->Command3, "确定"},
                                                                      {f->Command4, "删除"},
                                                                      {f->Command5, "取消"}};
        for (const auto& [button, caption] : buttons)
            QCOMPARE(button->text(), QString::fromUtf8(caption));
        // Command6, the drop-up button, has no text.
        QVERIFY(f->Command6->text().isEmpty());
        // At open the add, save, delete and attribute-change buttons and the code box are all
        // disabled until an attribute or a category is chosen.
        for (QWidget* closed :
             {static_cast<QWidget*>(f->cmdAdd), static_cast<QWidget*>(f->cmdOk), static_cast<QWidget*>(f->cmdDel),
              static_cast<QWidget*>(f->Command7), static_cast<QWidget*>(f->txtNumber)})
            QVERIFY(!closed->isEnabled());
        QCOMPARE(f->StatusBar1->PanelText(1), QStringLiteral("操作员"));
        QCOMPARE(f->StatusBar1->PanelText(2), QStringLiteral("李静"));
        QCOMPARE(f->StatusBar1->PanelText(3), QStringLiteral("部门"));
        QCOMPARE(f->StatusBar1->PanelText(5), QStringLiteral("岗位"));
    }

    void generatesAttributeCodes_data()
    {
        // Each entry is "code:serial"; an empty serial stores NULL. The new code appears to be the
        // next serial past the largest one, zero-padded to four digits, moving on past codes
        // already taken.
        QTest::addColumn<QStringList>("existing"); // "code:serial"
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("serial");
        // With an empty table the first attribute gets code 0001 and serial 1.
        QTest::newRow("first") << QStringList{} << "0001"
                               << "1";
        // The largest serial is 3, so the next is 4 and the code is 0004. The gap left by 0002 is
        // not reused.
        QTest::newRow("after the largest serial") << QStringList{"0001:1", "0003:3"} << "0004"
                                                  << "4";
        // The largest serial is 3, giving 4, but codes 0004 and 0005 exist with no serial. Both
        // are skipped, so the attribute gets 0006 with serial 6.
        QTest::newRow("taken codes skipped") << QStringList{"0003:3", "0004:", "0005:"} << "0006"
                                             << "6";
        // Past 9999 the code is five digits: padding sets a minimum width and never truncates.
        QTest::newRow("five digits") << QStringList{"9999:9999"} << "10000"
                                     << "10000";
    }

    void generatesAttributeCodes()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, code);
        QFETCH(QString, serial);
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        for (const QString& entry : existing) {
            // An empty serial part becomes a null QVariant, so that row has no 流水号 at all.
            const QStringList parts = entry.split(':');
            QVERIFY(db.insert("岗位属性", {"岗位属性", "岗位属性名称", "流水号"},
                              {parts[0], "x", parts[1].isEmpty() ? QVariant() : QVariant(parts[1].toInt())}));
        }
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        // With nothing chosen in Combo1, Command1 opens the attribute panel in new mode. The code
        // box holds a placeholder, and Command2 reads 取消.
        f->Command1->click();
        QVERIFY(f->Picture1->isVisible());
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("<编号自动生成>"));
        QCOMPARE(f->Command2->text(), QStringLiteral("取消"));
        f->Text1[1]->SetText("后勤's");
        f->Command3->click();
        QVERIFY(!f->Picture1->isVisible());
        // The name with a quote is stored as typed, together with the generated serial.
        QCOMPARE(db.rows("SELECT 岗位属性名称, 流水号 FROM 岗位属性 WHERE 岗位属性 = ?", {code}),
                 QStringList{"后勤's|" + serial});
        // Combo1 is reloaded and shows the new attribute as code, blank, name.
        QVERIFY(f->Combo1->findText(code + " 后勤's") >= 0);
    }

    void renamesAndDeletesAttributes()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.insert("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0003", "空", 3}));
        ScriptedUi ui;
        OpenDialog<frm岗位设置> f;
        // With an attribute chosen, Command1 opens the panel in edit mode. The code box shows that
        // attribute, and delete is enabled.
        f->Combo1->SetListIndex(1); // 0002, used by category 12
        f->Command1->click();
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("0002"));
        QVERIFY(f->Command4->isEnabled());
        f->Text1[1]->SetText("一线员工");
        f->Command3->click();
        QCOMPARE(db.rows("SELECT 岗位属性名称 FROM 岗位属性 WHERE 岗位属性 = '0002'"), QStringList{"一线员工"});

        // The rename closed the panel and reloaded Combo1, so the attribute is chosen again before
        // reopening.
        f->Combo1->SetListIndex(1);
        f->Command1->click();
        ui.expect("有对应岗位类别存在，不能删除", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command4->click();
        // A refused delete keeps the panel open.
        QVERIFY(f->Picture1->isVisible());

        // The refusal counts the table, not the list loaded before another user's change.
        f->Combo1->SetListIndex(2); // 0003, no category yet
        QCOMPARE(f->List1->ListCount(), 0);
        // The category is written after the list was loaded for 0003, so the list still looks
        // empty when Command4 runs.
        QVERIFY(db.insert("岗位类别", {"岗位类别编号", "岗位类别名称", "岗位属性"}, {"99", "新", "0003"}));
        f->Command1->click();
        ui.expect("有对应岗位类别存在，不能删除");
        f->Command4->click();
        QVERIFY(db.exec("DELETE FROM 岗位类别 WHERE 岗位类别编号 = '99'"));

        f->Combo1->SetListIndex(2); // 0003, unused
        f->Command1->click();
        f->Command4->click();
        // Only 0003 is deleted, and the panel closes.
        QCOMPARE(db.rows("SELECT 岗位属性 FROM 岗位属性 ORDER BY 岗位属性"), (QStringList{"0001", "0002"}));
        QVERIFY(!f->Picture1->isVisible());
    }
};

QTEST_MAIN(TestPositionCategories)
#include "test_position_categories.moc"
