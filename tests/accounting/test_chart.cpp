// The chart of accounts: its modes driven by the add button, the add-child switch (by the user
// and from code), node clicks and the answers after a save; the code box's key filter; the
// checks before a save; adding, changing and deleting subjects, the child test in the database;
// an abandoned entry that must not overwrite a subject; and the category frame: linking to
// another category (with that category's own tax subject), a new category, removing the link,
// a tax subject that is gone.

#include "accounting_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "scripted_ui.h"

#include "accounting/chart_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/dialog_openers.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

using F = frm会计科目设置;
// The Yes/No question shown after a subject is stored; the "save" action in act() queues the
// answer to it before clicking 保存.
const QString kContinue = QStringLiteral("会计科目信息已经保存完毕,是否继续新增!");
// The refusal for deleting a subject that has children. The deletes test expects it in two cases:
// when the tree already shows a child, and when the database gained a child after loading.
const QString kChildren = QStringLiteral("你所选择的科目有下级科目不能删除，请删除了全部下级科目后再删除");
// The box title that the category-frame checks and the failed-opening error are expected to carry.
const QString kTitle = QStringLiteral("系统提示");

// 1 资产 > 1001 库存现金, 1002 银行存款; 2 负债 > 2221 应交税费 > 222101 销项税额; 6602 管理费用
// (category 办公, a remark) > 660201 办公费 (category 差旅). Categories: 办公 with tax 222101,
// 差旅 with tax 2221, 会议 without, 旧类 stopped.
bool writeFixture(TestDatabase& db)
{
    // Column order shared by the four category inserts: name, stopped flag, tax subject.
    // QVariant() stores NULL, so 会议 has no tax subject. 旧类 is stopped with 1, which is why the
    // opening test expects it missing from List1.
    const QStringList category{"类别", "终止", "税额科目"};
    // The writes are chained with &&, so the first failing write stops the chain and the caller's
    // QVERIFY fails. Eight subjects are written (1, 1001, 1002, 2, 2221, 222101, 6602, 660201),
    // which is the count the tree tests expect. The third argument is the parent code, and leaving
    // it out makes a top-level subject.
    return AddSubject(db, "1", "资产") && AddSubject(db, "1001", "库存现金", "1")
        && AddSubject(db, "1002", "银行存款", "1") && AddSubject(db, "2", "负债")
        && AddSubject(db, "2221", "应交税费", "2") && AddSubject(db, "222101", "销项税额", "2221")
        && AddSubject(db, "6602", "管理费用") && AddSubject(db, "660201", "办公费", "6602")
        && db.exec("UPDATE 财务科目 SET 预算 = 0, 非预算 = 1, 其他 = 1, 支出项 = 1, 费用类别 = '办公', 备注 = '月结'"
                   " WHERE 科目代号 = '6602'")
        && db.exec("UPDATE 财务科目 SET 费用类别 = '差旅' WHERE 科目代号 = '660201'")
        && db.insert("科目类别", category, {"办公", 0, "222101"}) && db.insert("科目类别", category, {"差旅", 0, "2221"})
        && db.insert("科目类别", category, {"会议", 0, QVariant()}) && db.insert("科目类别", category, {"旧类", 1, "1"});
}

// Caption, whether comAdd, comDel and the code box are enabled, the code, name and parent
// boxes, the switch.
QString state(const F& f)
{
    // Each widget contributes "+" when enabled and "-" when disabled, so "del-" reads as 删除科目
    // being greyed out.
    auto on = [](const QWidget* w) { return w->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"); };
    // The fields are joined with '|' so a whole form state compares as one string. For example,
    // "一级新增|add+|del-|code+||||0" is the 一级新增 caption, add and code enabled, delete disabled,
    // three empty boxes and the switch off.
    return QStringList{f.comAdd->text(),
                       QStringLiteral("add") + on(f.comAdd),
                       QStringLiteral("del") + on(f.comDel),
                       QStringLiteral("code") + on(f.Text1[0]),
                       f.Text1[0]->Text(),
                       f.Text1[1]->Text(),
                       f.Text1[2]->Text(),
                       QString::number(f.Check1->Value())}
        .join(u'|');
}

// What a user's double click delivers: press, release, double click, release.
void doubleClick(QAbstractItemView& view, QPoint at)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
}

// Clicks the switch with the mouse so the change arrives as a user click, unlike
// setTick/setUntick, which set the value from code.
void clickSwitch(F& f) { QTest::mouseClick(f.Check1, Qt::LeftButton); }

// Runs one action of the mode table.
void act(F& f, ScriptedUi& ui, const QString& action)
{
    // Splits on single blanks, so a name given to "type" cannot contain a blank. words.at(1) is
    // the code or node and words.at(2) is the name.
    const QStringList words = action.split(u' ');
    const QString& verb = words.first();
    if (verb == "click") {
        // Tree keys are the subject code prefixed with "$", the same form used in every Node()
        // lookup in these tests.
        ClickNode(*f.TreeView1, QStringLiteral("$") + words.at(1));
    } else if (verb == "add") {
        f.comAdd->click();
    } else if (verb == "tick" || verb == "untick") {
        // Both verbs send the same click, because the switch toggles. The verb only tells the
        // reader which way it goes.
        clickSwitch(f);
    } else if (verb == "tickUnchosen") {
        // With no subject chosen, the click raises an OK-only prompt. The answer is queued before
        // the click so the scripted UI can reply when the box appears.
        ui.expect(QStringLiteral("请选择上级科目"), ui::vbOK, std::nullopt, ui::vbOKOnly);
        clickSwitch(f);
    } else if (verb == "setTick") {
        // Setting the value from code must drive the same mode change as a click; the "from code"
        // rows compare the same expected state.
        f.Check1->SetValue(CheckBox::vbChecked);
    } else if (verb == "setUntick") {
        f.Check1->SetValue(CheckBox::vbUnchecked);
    } else if (verb == "type") {
        f.Text1[0]->SetText(words.at(1));
        f.Text1[1]->SetText(words.at(2));
    } else if (verb == "save") {
        // The second word picks Yes or No. The expected buttons are vbYesNo plus vbQuestion, so a
        // box with other buttons would not match.
        ui.expect(kContinue, words.at(1) == "yes" ? ui::vbYes : ui::vbNo, std::nullopt, ui::vbYesNo + ui::vbQuestion);
        f.comSave->click();
    } else {
        // QFAIL only returns from act(), so the caller must check QTest::currentTestFailed() to
        // stop running further actions.
        QFAIL(qPrintable("unknown action " + action));
    }
}

QStringList subject(TestDatabase& db, const QString& code)
{
    // The columns come in a fixed order so that each row compares to one '|'-joined string. CzyDH
    // comes last and is checked against LoginSession.gUserCode.
    return db.rows("SELECT 科目代号, 科目名称, 上级科目代号, 预算, 非预算, 其他, 支出项, 费用类别, 备注, CzyDH"
                   " FROM 财务科目 WHERE 科目代号 = ?",
                   {code});
}

// Returns "none" when the key has no node, an empty string for a top-level node, and otherwise the
// parent's key. This tells a missing node apart from a top-level one.
QString parentKey(const KeyedTree& tree, const QString& key)
{
    const TreeNode* node = tree.Node(key);
    return !node ? QStringLiteral("none") : node->Parent() ? node->Parent()->Key() : QString();
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT

private slots:
    // Every test starts with this user code, and saved subjects carry it in CzyDH (for example
    // "...|1002" in the add test). editsTheClickedSubject changes it for one save.
    void init() { LoginSession.gUserCode = QStringLiteral("1002"); }

    void opensWithTheTreeAndEmptyBoxes()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        RegisterAccountingDialogs();
        // Opens through the opener registered by RegisterAccountingDialogs instead of OpenDialog,
        // so the registration route is covered. The form is then found with LoadedForm.
        FindDialogOpener(QStringLiteral("frm会计科目设置"))->show(Pointer::Hourglass);
        F* f = LoadedForm<F>();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("会计科目设置"));
        QVERIFY(f->IsMdiChild());
        // MissingCaptions returns the captions not found on the form, so an empty list means every
        // expected caption appears.
        QCOMPARE(MissingCaptions(*f, {"会计科目",     "科目代号",
                                      "科目名称",     "上级科目代号",
                                      "备注信息",     "新增下级科目",
                                      "科目属性",     "预算",
                                      "非预算",       "其他",
                                      "支出项目",     "是",
                                      "否",           "科目对应费用类别和税额科目",
                                      "对应费用类别", "对应税额科目",
                                      "新增类别",     "保存",
                                      "删除对应类别", "一级新增",
                                      "删除科目",     "确定",
                                      "退出",         "*注意：科目代号只能输入数字和小数点号。"}),
                 QStringList());
        // All eight fixture subjects are loaded, and the top-level node "$1" starts collapsed.
        QCOMPARE(f->TreeView1->Count(), 8);
        QCOMPARE(parentKey(*f->TreeView1, "$222101"), QStringLiteral("$2221"));
        QVERIFY(!f->TreeView1->Node("$1")->Expanded());
        // The hidden pop-up tree used for picking tax subjects holds the same eight subjects.
        QCOMPARE(f->TreeView2->Count(), 8);
        // The stopped category 旧类 is left out; the other three keep their insert order, and the
        // first is preselected.
        QCOMPARE(Lines(*f->List1), (QStringList{"办公", "差旅", "会议"}));
        QCOMPARE(f->List1->ListIndex(), 0);
        QVERIFY(f->List1->isHidden() && f->TreeView2->isHidden());
        // With no subject chosen, the form is in edit mode: delete is disabled, the code box is
        // enabled and all boxes are empty.
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del-|code+||||0"));
        QVERIFY(!f->Frame2->isEnabled());
        QVERIFY(!f->Text1[2]->isEnabled() && f->Text1[2]->font().bold());
        // These are the defaults a new subject is stored with unless changed, matching the
        // "1|0|0|0" flags in the add test.
        QCOMPARE(f->Check2->Value(), int(CheckBox::vbChecked));
        QVERIFY(f->Option2->Value());
        QCOMPARE(f->StatusBar1->PanelText(1), QStringLiteral("操作员"));
        // Unloaded by hand because this test opened the form without OpenDialog.
        f->Unload();
    }

    void modes_data()
    {
        // Each row is a list of act() verbs and the state() string expected after all of them.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a click loads the subject")
            << QStringList{"click 1001"} << "一级新增|add+|del+|code-|1001|库存现金|1|0";
        QTest::newRow("一级新增 empties the boxes") << QStringList{"click 1001", "add"} << "取消|add+|del-|code+||||0";
        // A second add click leaves add mode, goes back to the 一级新增 caption and keeps the typed
        // code and name in the boxes.
        QTest::newRow("取消 keeps what was typed")
            << QStringList{"click 1001", "add", "type 3 权益", "add"} << "一级新增|add+|del-|code+|3|权益||0";
        QTest::newRow("a click in top-level add mode loads")
            << QStringList{"click 1001", "add", "click 2221"} << "一级新增|add+|del+|code-|2221|应交税费|2|0";
        // After the tick, the clicked code fills both the code box and the parent box, the name is
        // cleared and add is disabled.
        QTest::newRow("ticking makes the subject the parent")
            << QStringList{"click 1001", "tick"} << "取消|add-|del-|code+|1001||1001|1";
        QTest::newRow("ticking from code does the same")
            << QStringList{"click 1001", "setTick"} << "取消|add-|del-|code+|1001||1001|1";
        QTest::newRow("a click in add-child mode changes the parent")
            << QStringList{"click 1001", "tick", "click 2221"} << "取消|add-|del-|code+|2221||2221|1";
        QTest::newRow("unticking empties the boxes")
            << QStringList{"click 1001", "tick", "untick"} << "一级新增|add+|del-|code+||||0";
        QTest::newRow("unticking from code does the same")
            << QStringList{"click 1001", "tick", "setUntick"} << "一级新增|add+|del-|code+||||0";
        // With nothing chosen, the answered prompt is followed by the first subject "1" being
        // taken as the parent.
        QTest::newRow("ticking with nothing chosen takes the first subject")
            << QStringList{"tickUnchosen"} << "取消|add-|del-|code+|1||1|1";
        // Answering Yes stays in add-child mode under the same parent, with the code box set back
        // to the parent's code.
        QTest::newRow("Yes after a child: the next child of the same parent")
            << QStringList{"click 1001", "tick", "type 100101 零用金", "save yes"} << "取消|add-|del-|code+|1001||1001|1";
        QTest::newRow("No after a child: edit mode")
            << QStringList{"click 1001", "tick", "type 100101 零用金", "save no"} << "一级新增|add+|del-|code+||||0";
        QTest::newRow("Yes after a top-level subject")
            << QStringList{"add", "type 7 其他", "save yes"} << "取消|add+|del-|code+||||0";
        // After No the caption is 一级新增, so a single add click starts a top-level add.
        QTest::newRow("No, then one click starts a top-level add")
            << QStringList{"add", "type 7 其他", "save no", "add"} << "取消|add+|del-|code+||||0";
    }

    void modes()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, expected);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        for (const QString& action : actions) {
            act(*f, ui, action);
            // Stops at the first failed action so later actions do not run on a broken form.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(state(*f), expected);
        // Every queued answer must have been used; a leftover means an expected box never
        // appeared.
        QCOMPARE(ui.pending(), 0);
        // The switch is down exactly while it is ticked; the frame is usable once a subject was
        // clicked.
        QCOMPARE(f->Check1->isChecked(), expected.endsWith(u'1'));
        // The frame is expected enabled in every row except those that start with a top-level add.
        // This includes the tickUnchosen row, where the first subject was taken.
        QCOMPARE(f->Frame2->isEnabled(), actions.first() != "add");
    }

    void addsUnderAParentAndAtTheTopLevel()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        for (const QString& action : QStringList{"click 1001", "tick", "type 100101 零用金", "save yes"})
            act(*f, ui, action);
        // The stored row has parent 1001, the default flags 1|0|0|0, no category or remark, and
        // the session user 1002.
        QCOMPARE(subject(db, "100101"), QStringList{"100101|零用金|1001|1|0|0|0|||1002"});
        QCOMPARE(parentKey(*f->TreeView1, "$100101"), QStringLiteral("$1001"));
        QCOMPARE(f->TreeView1->Node("$100101")->Text(), QStringLiteral("100101 零用金"));
        // After Yes, the parent stays selected so the next child goes under it.
        QCOMPARE(f->TreeView1->SelectedItem()->Key(), QStringLiteral("$1001"));
        // 4 is the length of "1001": the parent's code is put back in the code box with the cursor
        // at its end.
        QCOMPARE(f->Text1[0]->cursorPosition(), 4);
        // 9 is the eight fixture subjects plus 100101.
        QCOMPARE(f->TreeView2->Count(), 9); // the pop-up tree was reloaded

        // A top-level subject with quotes everywhere, the flags and 是 as chosen.
        act(*f, ui, "setUntick");
        // After setUntick the form is in edit mode, so one click enters top-level add.
        f->comAdd->click();
        f->Text1[0]->SetText(QStringLiteral("8"));
        // The quotes check that each value is stored and shown exactly as typed.
        f->Text1[1]->SetText(QStringLiteral("O'Brien x' or '1'='1"));
        f->Text1[3]->SetText(QStringLiteral("it's"));
        f->Check3->SetValue(CheckBox::vbChecked);
        f->Option1->SetValue(true);
        f->Text3[0]->SetText(QStringLiteral("办公")); // the frame's box is not stored with a new subject
        act(*f, ui, "save no");
        // The parent is empty for a top-level subject. 预算 is 1 from Check2's default, 非预算 is 1
        // from Check3 and 支出项 is 1 from Option1. The category is empty even though Text3[0] held
        // 办公.
        QCOMPARE(subject(db, "8"), QStringList{"8|O'Brien x' or '1'='1||1|1|0|1||it's|1002"});
        // Updatedate must be stored as a local time in the form yyyy/MM/dd HH:mm:ss.
        QVERIFY(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(db.rows("SELECT Updatedate FROM 财务科目 WHERE 科目代号 = '8'").value(0))
                    .hasMatch());
        const TreeNode* added = f->TreeView1->Node("$8");
        // A top-level subject is appended as the last root (no next sibling) and is not selected.
        QVERIFY(added && !added->Parent() && !added->Next() && !added->Selected());
        QCOMPARE(added->Text(), QStringLiteral("8 O'Brien x' or '1'='1"));
    }

    void refusesKeysWithABeep()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Keys go one at a time through the code box's filter. The letters a and b and the blank
        // are refused, three beeps in all, while digits, '.' and '-' are kept.
        QTest::keyClicks(f->Text1[0], QStringLiteral("1a2.-b 3"));
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("12.-3"));
        QCOMPARE(ui.beeps(), (QList<std::pair<int, int>>{{600, 50}, {600, 50}, {600, 50}}));
        // The name box has no filter, so the blank and letters are kept and no beep is added.
        QTest::keyClicks(f->Text1[1], QStringLiteral("a b"));
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("a b"));
        QCOMPARE(ui.beeps().size(), 3);
        // Called directly: a refused key is set to 0 in place and 0 is returned, while an accepted
        // key returns its own code.
        int key = 'x';
        QCOMPARE(f->KeyNum(key, f->Text1[0]), 0);
        QCOMPARE(key, 0);
        key = '7';
        QCOMPARE(f->KeyNum(key, f->Text1[0]), int('7'));
    }

    void checksBeforeAnAdd_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty code is checked before the name.
        QTest::newRow("no code") << ""
                                 << ""
                                 << "科目代号不为空!";
        QTest::newRow("no name") << "9"
                                 << ""
                                 << "科目名称不能为空!";
        // A code already stored is refused even with a name given.
        QTest::newRow("a stored code") << "2221"
                                       << "重名"
                                       << "科目代号重复,请重新输入!";
    }

    void checksBeforeAnAdd()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->comAdd->click();
        f->Text1[0]->SetText(code);
        f->Text1[1]->SetText(name);
        // All three refusals are OK-only information boxes carrying the application title.
        ui.expect(message, ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        f->comSave->click();
        // The stored 2221 row is unchanged and the total is still eight, so a refusal writes
        // nothing.
        QCOMPARE(db.rows("SELECT COUNT(*), MAX(科目名称) FROM 财务科目 WHERE 科目代号 = '2221'"),
                 QStringList{"1|应交税费"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 财务科目"), QStringList{"8"});
        // The form stays in add mode with the typed values, so the user can correct them.
        QCOMPARE(state(*f), QStringLiteral("取消|add+|del-|code+|%1|%2||0").arg(code, name));
    }

    void editsTheClickedSubject()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // 6602 is the fixture subject with flags, the category 办公 and a remark.
        ClickNode(*f->TreeView1, "$6602");
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del+|code-|6602|管理费用||0"));
        // In edit mode the code box is bold and disabled, because the code of a loaded subject
        // cannot be changed.
        QVERIFY(f->Text1[0]->font().bold());
        // The fixture's 预算 0, 非预算 1 and 其他 1 map to Check2, Check3 and Check6.
        QCOMPARE((QList<int>{f->Check2->Value(), f->Check3->Value(), f->Check6->Value()}), (QList<int>{0, 1, 1}));
        QVERIFY(f->Option1->Value());
        QCOMPARE(f->Text1[3]->Text(), QStringLiteral("月结"));
        QCOMPARE(f->Text3[0]->Text(), QStringLiteral("办公"));
        // The tax subject comes from the category 办公 and is shown as its code followed by the
        // subject name.
        QCOMPARE(f->Text3[1]->Text(), QStringLiteral("222101 销项税额"));

        f->Text1[1]->SetText(QStringLiteral("管理费用 'x' or '1'='1"));
        f->Text1[3]->clear();
        f->Check2->SetValue(CheckBox::vbChecked);
        f->Option2->SetValue(true);
        // A user code with a quote, which the save must store as it stands in CzyDH.
        LoginSession.gUserCode = QStringLiteral("O'Neil");
        f->comSave->click();
        // Saving an edit shows no box, unlike an add, which asks kContinue.
        QVERIFY(ui.boxes().isEmpty());
        // 预算 is now 1, 支出项 is 0 from Option2, the category 办公 is kept and the remark is emptied.
        QCOMPARE(subject(db, "6602"), QStringList{"6602|管理费用 'x' or '1'='1||1|1|1|0|办公||O'Neil"});
        QCOMPARE(f->TreeView1->Node("$6602")->Text(), QStringLiteral("6602 管理费用 'x' or '1'='1"));
        // The child is still under the renamed node, so the node was updated in place and not
        // rebuilt.
        QVERIFY(f->TreeView1->Node("$660201")->Parent() == f->TreeView1->Node("$6602"));
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del+|code-|6602|管理费用 'x' or '1'='1||0"));
    }

    void neverOverwritesWithAnAbandonedEntry_data()
    {
        QTest::addColumn<QStringList>("actions");
        // Three ways of leaving a code in the box while no subject is loaded for editing.
        QTest::newRow("an add abandoned with 取消") << QStringList{"click 1001", "add", "type 9 新名", "add"};
        QTest::newRow("typing before any subject was chosen") << QStringList{"type 1001 新名"};
        QTest::newRow("the parent kept after unticking") << QStringList{"click 1001", "tick", "untick", "type 1002 新名"};
    }

    void neverOverwritesWithAnAbandonedEntry()
    {
        QFETCH(QStringList, actions);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        for (const QString& action : actions)
            act(*f, ui, action);
        // Instead of writing, the save is refused with this box.
        ui.expect(QStringLiteral("无科目可以修改!"), ui::vbOK, std::nullopt, ui::vbOKOnly + ui::vbInformation);
        f->comSave->click();
        // No row got the typed name, and no row carries an operator in CzyDH, so no save wrote
        // anything.
        QCOMPARE(db.rows("SELECT 科目名称 FROM 财务科目 WHERE 科目名称 = '新名'"), QStringList());
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 财务科目 WHERE CzyDH IS NOT NULL"), QStringList{"0"});
    }

    void deletes()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;

        // Children in the tree: refused at once.
        ClickNode(*f->TreeView1, "$2221");
        // 2221 shows the child 222101 in the tree, so the delete is refused before any
        // confirmation question.
        ui.expect(kChildren, ui::vbOK, std::nullopt, ui::vbOKOnly + ui::vbExclamation);
        f->comDel->click();

        // "No" keeps the subject.
        ClickNode(*f->TreeView1, "$1002");
        // The confirmation quotes the code; answering No leaves the row in place.
        ui.expect(QStringLiteral("是否要删除  科目代号为= 1002的信息？"), ui::vbNo, std::nullopt,
                  ui::vbYesNo + ui::vbInformation);
        f->comDel->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 财务科目 WHERE 科目代号 = '1002'"), QStringList{"1"});

        // A child added by someone else since the tree was loaded.
        QVERIFY(AddSubject(db, "100201", "工商银行", "1002"));
        ui.expect(QStringLiteral("是否要删除  科目代号为= 1002的信息？"), ui::vbYes);
        ui.expect(kChildren);
        f->comDel->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 财务科目 WHERE 科目代号 = '1002'"), QStringList{"1"});
        QVERIFY(f->TreeView1->Node("$1002"));

        // A leaf: row and node go, the first subject is shown.
        ClickNode(*f->TreeView1, "$222101");
        ui.expect(QStringLiteral("是否要删除  科目代号为= 222101的信息？"), ui::vbYes);
        ui.expect(QStringLiteral("删除成功!"), ui::vbOK, std::nullopt, ui::vbOKOnly + ui::vbInformation);
        f->comDel->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 财务科目 WHERE 科目代号 = '222101'"), QStringList{"0"});
        // The deleted node is removed from both trees.
        QVERIFY(!f->TreeView1->Node("$222101"));
        QVERIFY(!f->TreeView2->Node("$222101"));
        // After a delete, the first subject "1" is loaded in edit mode.
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del+|code-|1|资产||0"));
        // Codes stored elsewhere stay.
        QCOMPARE(db.rows("SELECT 税额科目 FROM 科目类别 WHERE 类别 = '办公'"), QStringList{"222101"});
    }

    void aPressBesideASubjectLoadsIt()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$1001");
        // The spy is created after the first click, so it counts only the press below.
        QSignalSpy clicks(f->TreeView1, &KeyedTree::NodeClick);

        // Left of a subject without children, where a parent shows its sign: the subject
        // highlighted is the one in the boxes and the one 删除科目 acts on.
        const QRect r = f->TreeView1->visualItemRect(f->TreeView1->Node("$1002"));
        // Twelve pixels left of the item is where a parent shows its expand sign. 1002 has no
        // children, and the press must still select it and raise exactly one NodeClick.
        QTest::mouseClick(f->TreeView1->viewport(), Qt::LeftButton, {}, QPoint(r.left() - 12, r.center().y()));
        QCOMPARE(f->TreeView1->SelectedItem()->Key(), QStringLiteral("$1002"));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del+|code-|1002|银行存款|1|0"));
        // The delete question names 1002, so the delete acts on the highlighted subject. No keeps
        // it.
        ui.expect(QStringLiteral("是否要删除  科目代号为= 1002的信息？"), ui::vbNo);
        f->comDel->click();
    }

    void deletingTheLastSubjectLeavesAnEmptyDialog()
    {
        TestDatabase db(AccountingTestTables());
        // The database holds a single subject.
        QVERIFY(db.ok() && AddSubject(db, "1", "资产"));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$1");
        ui.expect(QStringLiteral("是否要删除  科目代号为= 1的信息？"), ui::vbYes);
        ui.expect(QStringLiteral("删除成功!"));
        f->comDel->click();
        QCOMPARE(f->TreeView1->Count(), 0);
        // After the last delete, the form matches a freshly opened one.
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del-|code+||||0"));
        // Ticking the switch on an empty tree only tells the user.
        ui.expect(QStringLiteral("请在科目列表框中选择要添加的下级科目科目!"), ui::vbOK, std::nullopt,
                  ui::vbOKOnly + ui::vbInformation);
        clickSwitch(*f);
        // The switch stays ticked while the mode stays 一级新增 with add enabled.
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del-|code+||||1"));
    }

    // ---- the category frame ----

    void linksToAnotherCategoryWithItsOwnTaxSubject()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$6602");

        // Command5 shows the category list List1 under the category box.
        f->Command5->click();
        QVERIFY(f->List1->isVisible());
        // Left on the category box, bottom on its top.
        const QPoint box = f->Text3[0]->mapTo(f.get(), QPoint(0, 0));
        QCOMPARE(f->List1->geometry().left(), box.x());
        QCOMPARE(f->List1->geometry().bottom() + 1, box.y());
        // item(1) is 差旅. The double click picks it, hides the list and fills the tax box from that
        // category's own tax subject 2221.
        doubleClick(*f->List1, f->List1->visualItemRect(f->List1->item(1)).center());
        QVERIFY(f->List1->isHidden());
        QCOMPARE(f->Text3[0]->Text(), QStringLiteral("差旅"));
        QCOMPARE(f->Text3[1]->Text(), QStringLiteral("2221 应交税费"));
        // Command4 stores the link on the subject, leaving the category rows unchanged and
        // recording no operator.
        f->Command4->click();
        QVERIFY(ui.boxes().isEmpty());
        QCOMPARE(db.rows("SELECT 类别, 税额科目 FROM 科目类别 ORDER BY ID"),
                 (QStringList{"办公|222101", "差旅|2221", "会议|", "旧类|1"}));
        QCOMPARE(db.rows("SELECT 费用类别, CzyDH FROM 财务科目 WHERE 科目代号 = '6602'"), QStringList{"差旅|"});

        // A tax subject picked from the pop-up tree is stored with the category.
        f->Command6->click();
        QVERIFY(f->TreeView2->isVisible());
        // The node is made visible first so that its rectangle can be hit.
        f->TreeView2->Node("$1001")->EnsureVisible();
        doubleClick(*f->TreeView2, f->TreeView2->visualItemRect(f->TreeView2->Node("$1001")).center());
        QVERIFY(f->TreeView2->isHidden());
        QCOMPARE(f->Text3[1]->Text(), QStringLiteral("1001 库存现金"));
        f->Command4->click();
        // A tax subject picked from the tree is written to the category row 差旅, not to the
        // subject.
        QCOMPARE(db.rows("SELECT 税额科目 FROM 科目类别 WHERE 类别 = '差旅'"), QStringList{"1001"});

        // A category without tax subject stores none.
        f->Command5->click();
        // Index 2 is 会议. DblClick is raised from code here, unlike the mouse double click above.
        f->List1->SetListIndex(2);
        emit f->List1->DblClick();
        QCOMPARE(f->Text3[1]->Text(), QString());
        f->Command4->click();
        // 差旅 keeps 1001 and 会议 stays without a tax subject.
        QCOMPARE(db.rows("SELECT 类别, 税额科目 FROM 科目类别 WHERE 类别 IN ('会议', '差旅') ORDER BY ID"),
                 (QStringList{"差旅|1001", "会议|"}));
        QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '6602'"), QStringList{"会议"});
    }

    void refusesAnEmptyCategory()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$1001");
        // 1001 has no category, so Command4 refuses with this box.
        ui.expect(QStringLiteral("对应费用类别不能为空,请设置对应费用类别!"), ui::vbOK, kTitle,
                  ui::vbOKOnly + ui::vbInformation);
        f->Command4->click();
        // Still only 6602 and 660201 carry a category.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 财务科目 WHERE 费用类别 IS NOT NULL"), QStringList{"2"});
    }

    void newCategory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a new name") << "O'Brien 'x' or '1'='1" << false;
        // Both an active and a stopped name count as existing, even though the stopped one is not
        // listed.
        QTest::newRow("the name of an active category") << "会议" << true;
        QTest::newRow("the name of a stopped category") << "旧类" << true;
    }

    void newCategory()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$1001");
        f->Command5->click();
        // Command3 enters new-category mode: its caption turns into 取消新增, the box is cleared and
        // made editable, and the list is hidden.
        f->Command3->click();
        QCOMPARE(f->Command3->text(), QStringLiteral("取消新增"));
        QVERIFY(!f->Text3[0]->isReadOnly() && f->Text3[0]->Text().isEmpty());
        QVERIFY(f->List1->isHidden());
        f->Text3[0]->SetText(name);
        f->Text3[1]->SetText(QStringLiteral("2221 应交税费"));
        if (exists)
            ui.expect(QStringLiteral("新增的费用类别名称已存在,请核对!"), ui::vbOK, kTitle,
                      ui::vbOKOnly + ui::vbInformation);
        // Saving ends new-category mode whether the name was stored or refused.
        f->Command4->click();
        QCOMPARE(f->Command3->text(), QStringLiteral("新增类别"));
        QVERIFY(f->Text3[0]->isReadOnly());
        QCOMPARE(f->Text3[0]->Text(), name);
        // Exactly one row with the name: a new name is inserted once and an existing one is not
        // duplicated.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 科目类别 WHERE 类别 = ?", {name}), QStringList{"1"});
        if (exists) {
            // On refusal the subject gets no category and there are still four categories.
            QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '1001'"), QStringList{""});
            QCOMPARE(db.rows("SELECT COUNT(*) FROM 科目类别"), QStringList{"4"});
        } else {
            // A new category is stored active, and only the code is kept from "2221 应交税费".
            QCOMPARE(db.rows("SELECT 终止, 税额科目 FROM 科目类别 WHERE 类别 = ?", {name}), QStringList{"0|2221"});
            QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '1001'"), QStringList{name});
            // The list is reloaded and offers the new category.
            QVERIFY(Lines(*f->List1).contains(name));
        }
    }

    void cancellingANewCategoryPutsTheLoadedOneBack()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // 660201 is loaded with the category 差旅.
        ClickNode(*f->TreeView1, "$660201");
        f->Command3->click();
        f->Text3[0]->SetText(QStringLiteral("新类"));
        // Neither the removal nor the chart touches the category meanwhile.
        f->Command7->click();
        QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '660201'"), QStringList{"差旅"});
        // Pressing Command3 again cancels new-category mode, restores the loaded category and
        // makes the box read-only again.
        f->Command3->click();
        QCOMPARE(f->Text3[0]->Text(), QStringLiteral("差旅"));
        QVERIFY(f->Text3[0]->isReadOnly());
    }

    void removesTheLink()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$660201");
        ui.expect(QStringLiteral("你确定要删除科目【办公费】的对应费用类别吗?"), ui::vbNo, kTitle,
                  ui::vbYesNo + ui::vbExclamation);
        f->Command7->click();
        // No keeps the link.
        QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '660201'"), QStringList{"差旅"});
        ui.expect(QStringLiteral("你确定要删除科目【办公费】的对应费用类别吗?"), ui::vbYes);
        f->Command7->click();
        // Yes empties the subject's category, while the category row keeps its own tax subject.
        QCOMPARE(db.rows("SELECT 费用类别 FROM 财务科目 WHERE 科目代号 = '660201'"), QStringList{""});
        QCOMPARE(db.rows("SELECT 税额科目 FROM 科目类别 WHERE 类别 = '差旅'"), QStringList{"2221"});
        QVERIFY(f->Text3[0]->Text().isEmpty() && f->Text3[1]->Text().isEmpty());
        // With the link gone, "取消新增" puts back nothing.
        f->Command3->click();
        f->Command3->click();
        QCOMPARE(f->Text3[0]->Text(), QString());
    }

    void showsATaxSubjectThatIsGoneAsItsCode()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The tax subject is deleted from the chart, while the category 办公 still refers to it.
        QVERIFY(db.exec("DELETE FROM 财务科目 WHERE 科目代号 = '222101'"));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$6602");
        // Loading a link whose tax subject is gone raises no box.
        QVERIFY(ui.boxes().isEmpty());
        QCOMPARE(state(*f), QStringLiteral("一级新增|add+|del+|code-|6602|管理费用||0"));
        QCOMPARE(f->Text3[0]->Text(), QStringLiteral("办公"));
        // With no subject left to name it, only the stored code is shown.
        QCOMPARE(f->Text3[1]->Text(), QStringLiteral("222101"));
        // Saving keeps it as it is.
        f->Command4->click();
        // Saving the link writes back the bare code, unchanged.
        QCOMPARE(db.rows("SELECT 税额科目 FROM 科目类别 WHERE 类别 = '办公'"), QStringList{"222101"});
    }

    void aFailedOpeningLeavesTheDialogUsable()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // With the category table gone, opening shows the database error code and description with
        // kTitle.
        QVERIFY(db.exec("DROP TABLE 科目类别"));
        ScriptedUi ui;
        ui.expect(QStringLiteral("错误码: 1 错误描述: no such table: 科目类别"), ui::vbOK, kTitle);
        OpenDialog<F> f;
        // Both trees still load, and only the category list stays empty.
        QCOMPARE(f->TreeView1->Count(), 8);
        QCOMPARE(f->TreeView2->Count(), 8);
        QCOMPARE(f->List1->ListCount(), 0);
    }
};

QTEST_MAIN(TestChart)
#include "test_chart.moc"
