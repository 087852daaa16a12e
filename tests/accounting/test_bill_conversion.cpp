// The bill-subject conversion, opened through its opener: the list and the first line loaded,
// an add with the subject handed back by the browser (and the dialog ready for the next one), a
// code stored already refused, the checks before a save, a change, deletes of a code with a
// blank inside, and an empty table.

#include "accounting_tables.h"
#include "captions.h"
#include "dialog_kit.h"
#include "scripted_ui.h"

#include "accounting/bill_conversion_dialog.h"
#include "accounting/subject_browser.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

using F = frm会计科目转换;

// Rows "code|name|subject code|subject name|remark".
bool writeFixture(TestDatabase& db)
{
    // All four inserts share this column list, so each value list must keep the same order: code,
    // name, subject code, subject name, remark. The rows go in as 02, A 1, A, 01, and stored()
    // reads them back in that order by ID.
    const QStringList columns{"发票科目代号", "发票科目名称", "会计科目代号", "会计科目名称", "备注"};
    // 600101 is named with a blank inside ("物业 服务费收入"), while the A 1 conversion row stores the
    // name without it. The tests can therefore tell a subject taken from the browser (with the
    // blank) from one loaded off the conversion row (without it).
    return AddSubject(db, "6001", "主营业务收入") && AddSubject(db, "600101", "物业 服务费收入", "6001")
        && AddSubject(db, "222101", "销项税额")
        && db.insert("票据科目转换", columns, {"02", "普通发票税额", "222101", "销项税额", ""})
        && db.insert("票据科目转换", columns, {"A 1", "专用发票金额", "600101", "物业服务费收入", "含 blank"})
        && db.insert("票据科目转换", columns, {"A", "A 类", "6001", "主营业务收入", ""})
        && db.insert("票据科目转换", columns, {"01", "专用发票税额", "222101", "销项税额", "月末"});
}

// Goes through the public opener and then fetches the loaded instance. LoadedForm yields null when
// no such form is loaded, so the first test checks the pointer before it relies on it.
F* open()
{
    ShowBillSubjectConversionDialog();
    return LoadedForm<F>();
}

// The boxes and the mode: code|name|subject|remark|caption|code box locked.
QString boxes(const F& f)
{
    // One string holds both the contents and the mode. Command1's caption reads 新增 when idle and
    // 取消 while adding, and Text1's read-only flag shows whether a code may be typed. Just after
    // 新增, for example, it reads "||||取消|open". Text4 is read with toPlainText because it is a
    // plain text edit.
    return QStringList{f.Text1->Text(),    f.Text2->Text(),
                       f.Text3->Text(),    f.Text4->toPlainText(),
                       f.Command1->text(), f.Text1->isReadOnly() ? QStringLiteral("locked") : QStringLiteral("open")}
        .join(u'|');
}

// The operator code CzyDH comes last. Fixture rows leave it empty, so 1002 marks a row written by
// the dialog under the session set in init.
QStringList stored(TestDatabase& db)
{
    return db.rows(
        "SELECT 发票科目代号, 发票科目名称, 会计科目代号, 会计科目名称, 备注, CzyDH FROM 票据科目转换 ORDER BY ID");
}

} // namespace

class TestBillConversion : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test. Saved rows are expected to carry this user code, and the status
        // bar is expected to show the department and position with a leading blank.
        LoginSession.gUserCode = QStringLiteral("1002");
        LoginSession.gDeptName = QStringLiteral("财务部");
        LoginSession.gPositionName = QStringLiteral("会计");
    }

    void cleanup()
    {
        // Unloads the browser first and then the dialog, each only if it is still loaded, because
        // a test may already have closed it.
        if (frm会计科目浏览* browser = LoadedForm<frm会计科目浏览>())
            browser->Unload();
        if (F* f = LoadedForm<F>())
            f->Unload();
    }

    void opensWithTheFirstLineLoaded()
    {
        TestDatabase db(AccountingTestTables());
        // Each test builds its own database and fixture. A failed insert stops the test here
        // rather than giving misleading comparisons later.
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        F* f = open();
        QVERIFY(f && f->IsMdiChild() && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("会计科目转换"));
        QCOMPARE(MissingCaptions(*f, {"发票科目明细", "发票科目代号", "发票科目名称", "会计科目", "备    注", "新增",
                                      "确定", "删除", "退出"}),
                 QStringList());
        // The dialog's list order (A, 01, 02, A 1) differs from the insertion order. Each line is
        // the code and name with the code as item data, so "A 1" keeps its inner blank in the
        // data.
        QCOMPARE(LinesWithData(*f->List1),
                 (QStringList{"A A 类=A", "01 专用发票税额=01", "02 普通发票税额=02", "A 1 专用发票金额=A 1"}));
        QCOMPARE(f->List1->ListIndex(), 0);
        // Loading the first line shows the subject as code and name joined by a blank. The code
        // box is locked and the remark is empty.
        QCOMPARE(boxes(*f), QStringLiteral("A|A 类|6001 主营业务收入||新增|locked"));
        // The subject box stays read-only even with a row loaded. The tests fill it through the
        // browser or with SetText, never by typing.
        QVERIFY(f->Text3->isReadOnly());
        // Panels 1 and 3 hold the labels, and panels 2 and 4 hold the session's department and
        // position, each after one blank.
        QCOMPARE((QStringList{f->StatusBar1->PanelText(1), f->StatusBar1->PanelText(2), f->StatusBar1->PanelText(3),
                              f->StatusBar1->PanelText(4)}),
                 (QStringList{"部门", " 财务部", "岗位", " 会计"}));

        // A code with a blank inside loads its own row.
        f->List1->SetListIndex(3);
        // The subject name here has no blank, which shows the box is filled from the conversion
        // row rather than from the subject table.
        QCOMPARE(boxes(*f), QStringLiteral("A 1|专用发票金额|600101 物业服务费收入|含 blank|新增|locked"));
    }

    void addsWithTheSubjectFromTheBrowser()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        F* f = open();
        // 新增 clears every box, switches the caption to 取消, opens the code box and drops the list
        // selection.
        f->Command1->click();
        QCOMPARE(boxes(*f), QStringLiteral("||||取消|open"));
        QCOMPARE(f->List1->ListIndex(), -1);

        // The code, name and remark all carry outer blanks, and the name and remark carry quotes.
        // The stored row shows "03" and "it's" trimmed and the quoted name kept whole, minus its
        // trailing blank.
        QTest::keyClicks(f->Text1, QStringLiteral(" 03 "));
        QTest::keyClicks(f->Text2, QStringLiteral("O'Brien 'x' or '1'='1 "));
        f->Text4->setPlainText(QStringLiteral(" it's "));
        // The browser is modeless: it hands the subject back into the box while adding.
        f->Command5->click();
        // The browser is expected to carry the dialog's caption as its Tag while the dialog
        // remains in add mode.
        frm会计科目浏览* browser = LoadedForm<frm会计科目浏览>();
        QVERIFY(browser && browser->isVisible());
        QCOMPARE(browser->Tag(), QStringLiteral("会计科目转换"));
        QVERIFY(f->IsAdding());
        // Tree nodes are keyed "$" plus the subject code. Clicking Command1 closes the browser,
        // and the box then shows the code and the name with its blank, as the subject table holds
        // it.
        ClickNode(*browser->TreeView1, "$600101");
        browser->Command1->click();
        QVERIFY(!LoadedForm<frm会计科目浏览>());
        QCOMPARE(f->Text3->Text(), QStringLiteral("600101 物业 服务费收入"));

        f->Command2->click();
        // A successful save raises no message box at all.
        QVERIFY(ui.boxes().isEmpty());
        QCOMPARE(stored(db).last(), QStringLiteral("03|O'Brien 'x' or '1'='1|600101|物业 服务费收入|it's|1002"));
        // Updatedate is stored as text shaped "yyyy/MM/dd HH:mm:ss". Only the shape is checked
        // because the time varies.
        QVERIFY(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(db.rows("SELECT Updatedate FROM 票据科目转换 WHERE 发票科目代号 = '03'").value(0))
                    .hasMatch());
        QVERIFY(Lines(*f->List1).contains(QStringLiteral("03 O'Brien 'x' or '1'='1")));
        // Ready for the next one.
        QCOMPARE(boxes(*f), QStringLiteral("||||取消|open"));
        // After the save the dialog stays in add mode with empty boxes, no list selection, and
        // focus on the code box, ready for the next code.
        QCOMPARE(f->List1->ListIndex(), -1);
        QCOMPARE(f->focusWidget(), f->Text1);
    }

    // "A 1 " with a trailing blank is refused as a duplicate of the stored "A 1", so the code is
    // trimmed before the check. The boxes keep exactly what was typed and the dialog stays in add
    // mode.
    void refusesAStoredCode()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        F* f = open();
        f->Command1->click();
        f->Text1->SetText(QStringLiteral("A 1 "));
        f->Text2->SetText(QStringLiteral("重复"));
        f->Text3->SetText(QStringLiteral("6001 主营业务收入"));
        ui.expect(QStringLiteral("发票科目代号重复,请重新输入!"), ui::vbOK, ui::AppTitle(),
                  ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 票据科目转换"), QStringList{"4"});
        QCOMPARE(boxes(*f), QStringLiteral("A 1 |重复|6001 主营业务收入||取消|open"));
    }

    void checksBeforeASave_data()
    {
        QTest::addColumn<QStringList>("texts"); // code, name, subject
        QTest::addColumn<QString>("message");
        // The checks run in order: code, then name, then subject. Each row leaves the later boxes
        // filled so that exactly one message is expected. A code of blanks counts as empty.
        QTest::newRow("no code") << QStringList{"", "名", "6001 主营业务收入"} << "发票科目代号不能为空!";
        QTest::newRow("a code of blanks") << QStringList{"  ", "名", "6001 主营业务收入"} << "发票科目代号不能为空!";
        QTest::newRow("no name") << QStringList{"09", "", "6001 主营业务收入"} << "发票科目名称不能为空!";
        QTest::newRow("no subject") << QStringList{"09", "名", ""} << "会计科目不能为空!";
    }

    void checksBeforeASave()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        F* f = open();
        f->Command1->click();
        f->Text1->SetText(texts.at(0));
        f->Text2->SetText(texts.at(1));
        f->Text3->SetText(texts.at(2));
        ui.expect(message, ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        // The row count stays at the fixture's 4 for every refused case.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 票据科目转换"), QStringList{"4"});
    }

    void changesTheChosenConversion()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        F* f = open();
        // Without 新增, choosing a row and clicking 确定 updates that row in place, still second by
        // ID. Its name is trimmed, its remark emptied and its operator code set to 1002, while the
        // other rows keep an empty CzyDH.
        f->List1->SetListIndex(3); // A 1
        f->Text2->SetText(QStringLiteral(" 新名 "));
        f->Text3->SetText(QStringLiteral("6001 主营业务收入"));
        f->Text4->clear();
        f->Command2->click();
        QVERIFY(ui.boxes().isEmpty());
        QCOMPARE(stored(db), (QStringList{"02|普通发票税额|222101|销项税额||", "A 1|新名|6001|主营业务收入||1002",
                                          "A|A 类|6001|主营业务收入||", "01|专用发票税额|222101|销项税额|月末|"}));
        // The list is read again and its first line loaded.
        QCOMPARE(f->List1->ListIndex(), 0);
        QCOMPARE(boxes(*f), QStringLiteral("A|A 类|6001 主营业务收入||新增|locked"));

        // 取消 after 新增 leaves nothing chosen: nothing to change.
        f->Command1->click();
        // The second click is 取消, which leaves nothing chosen. 确定 then refuses to change anything,
        // even though "01" matches a stored row.
        f->Command1->click();
        f->Text1->SetText(QStringLiteral("01"));
        f->Text2->SetText(QStringLiteral("x"));
        f->Text3->SetText(QStringLiteral("6001 主营业务收入"));
        ui.expect(QStringLiteral("没有可以修改的科目!"), ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        QCOMPARE(db.rows("SELECT 发票科目名称 FROM 票据科目转换 WHERE 发票科目代号 = '01'"), QStringList{"专用发票税额"});
    }

    void deletesTheRowsOfItsOwnCode()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        F* f = open();
        f->List1->SetListIndex(3);
        // The prompt has two blanks after 删除 and names the code with its inner blank. Answering No
        // leaves all 4 rows.
        ui.expect(QStringLiteral("是否要删除  发票科目为= A 1 专用发票金额的信息？"), ui::vbNo, ui::AppTitle(),
                  ui::vbYesNo + ui::vbInformation);
        f->Command3->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 票据科目转换"), QStringList{"4"});

        ui.expect(QStringLiteral("是否要删除  发票科目为= A 1 专用发票金额的信息？"), ui::vbYes);
        ui.expect(QStringLiteral("删除成功!"), ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        f->Command3->click();
        // Only "A 1" goes; "A" stays, so the delete matches the whole code and not its first part.
        // Afterwards nothing is chosen, the boxes are empty, and the dialog is idle with the code
        // box locked.
        QCOMPARE(db.rows("SELECT 发票科目代号 FROM 票据科目转换 ORDER BY ID"), (QStringList{"02", "A", "01"}));
        QCOMPARE(f->List1->ListIndex(), -1);
        QCOMPARE(boxes(*f), QStringLiteral("||||新增|locked"));

        // Nothing chosen: nothing to delete.
        ui.expect(QStringLiteral("没有可以删除的信息!"), ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        f->Command3->click();
        // With nothing chosen, 删除 only reports and the 3 rows remain.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 票据科目转换"), QStringList{"3"});
    }

    void worksOnAnEmptyTable()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && AddSubject(db, "6001", "主营业务收入"));
        ScriptedUi ui;
        F* f = open();
        QCOMPARE(f->List1->ListCount(), 0);
        // With no first line to load, the code box is open although the caption still reads 新增.
        QCOMPARE(boxes(*f), QStringLiteral("||||新增|open"));
        f->Text1->SetText(QStringLiteral("01"));
        f->Text2->SetText(QStringLiteral("名"));
        f->Text3->SetText(QStringLiteral("6001 主营业务收入"));
        // Outside add mode, 确定 on an empty table reports there is nothing to change, and 删除
        // reports there is nothing to delete.
        ui.expect(QStringLiteral("没有可以修改的科目!"));
        f->Command2->click();
        ui.expect(QStringLiteral("没有可以删除的信息!"));
        f->Command3->click();

        f->Command1->click();
        f->Text1->SetText(QStringLiteral("01"));
        f->Text2->SetText(QStringLiteral("名"));
        f->Text3->SetText(QStringLiteral("6001 主营业务收入"));
        f->Command2->click();
        // An add into the empty table works, and the list shows the new line with its code as
        // data.
        QCOMPARE(LinesWithData(*f->List1), QStringList{"01 名=01"});
        QCOMPARE(stored(db), QStringList{"01|名|6001|主营业务收入||1002"});
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestBillConversion)
#include "test_bill_conversion.moc"
