// The subject browser: a pre-filled code selected on opening with the boxes untouched, a click
// or an expansion copying code and whole name, the hand-back to the target its caller word
// names (none for an empty or unknown word), and a modal opening taking over an open browser.

#include "accounting_tables.h"
#include "dialog_kit.h"
#include "scripted_ui.h"

#include "accounting/subject_browser.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"

#include <QPushButton>
#include <QTest>

namespace {

using B = frm会计科目浏览;

// A three-level chain 1002 > 100201 > 10020101, a subject 2221 with an empty name, and 9 written
// with a date, which the listing test expects to be shown anyway.
bool writeFixture(TestDatabase& db)
{
    return AddSubject(db, "1001", "库存现金") && AddSubject(db, "1002", "银行存款")
        && AddSubject(db, "100201", "工商银行 基本户", "1002") && AddSubject(db, "10020101", "O'Brien", "100201")
        && AddSubject(db, "2221", QString()) && AddSubject(db, "9", "已停用", QVariant(), QDate(2020, 1, 1));
}

// What the targets "甲" and "乙" received, as "word:code|name".
QStringList g_handed;

void registerTargets()
{
    // Each target records its own word with the code and name, so tests see which target was
    // handed the choice.
    for (const QString& word : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        RegisterSubjectTarget(
            word, [word](const QString& code, const QString& name) { g_handed << word + u':' + code + u'|' + name; });
    }
}

// Null when no browser is loaded; tests use !browser() to check that it closed.
B* browser() { return LoadedForm<B>(); }

// Expands a node with the mouse on its branch indicator, as a user does.
void clickExpander(KeyedTree& tree, TreeNode* node)
{
    const QRect r = tree.visualItemRect(node);
    // Half the indentation to the left of the item rectangle lands on the branch indicator.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(r.left() - tree.indentation() / 2, r.center().y()));
}

} // namespace

class TestSubjectBrowser : public QObject {
    Q_OBJECT

private slots:
    // Targets are registered once for all tests. init() clears what they received, and cleanup()
    // unloads any browser left open.
    void initTestCase() { registerTargets(); }
    void init() { g_handed.clear(); }
    void cleanup()
    {
        if (B* open = browser())
            open->Unload();
    }

    void showsEverySubjectAndItsCaptions()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenSubjectBrowser(QString(), BrowserShow::Modeless);
        QCOMPARE(browser()->windowTitle(), QStringLiteral("会计科目浏览"));
        // 6 is every fixture subject.
        QCOMPARE(browser()->TreeView1->Count(), 6); // the stopped subject too
        QVERIFY(!browser()->TreeView1->Node("$1002")->Expanded());
        QCOMPARE(browser()->Command1->text(), QStringLiteral("选择"));
        QCOMPARE(browser()->Command2->text(), QStringLiteral("取消"));
        QCOMPARE(browser()->Text1[0]->accessibleName(), QStringLiteral("代码"));
        QVERIFY(browser()->Text1[0]->isReadOnly() && browser()->Text1[1]->isReadOnly());
    }

    void aPrefilledCodeIsSelectedAndTheBoxesStay()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenSubjectBrowser(QStringLiteral("甲"), BrowserShow::Modeless, QStringLiteral("10020101"), QStringLiteral("旧名"));
        TreeNode* node = browser()->TreeView1->Node("$10020101");
        QVERIFY(node->Selected());
        // The selected node's ancestors are expanded so that it is visible.
        QVERIFY(browser()->TreeView1->Node("$100201")->Expanded());
        QCOMPARE(browser()->Text1[0]->Text(), QStringLiteral("10020101"));
        QCOMPARE(browser()->Text1[1]->Text(), QStringLiteral("旧名"));
        // The boxes are the value, whatever is selected.
        browser()->Command1->click();
        QCOMPARE(g_handed, QStringList{"甲:10020101|旧名"});
        QVERIFY(!browser());
    }

    void anUnknownPrefilledCodeSelectsNothing()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenSubjectBrowser(QStringLiteral("甲"), BrowserShow::Modeless, QStringLiteral("100"), QStringLiteral("x"));
        // An unknown prefilled code selects nothing, and Command1 then neither closes the browser
        // nor hands anything back.
        QVERIFY(!browser()->TreeView1->SelectedItem());
        browser()->Command1->click(); // nothing selected: nothing happens
        QVERIFY(browser());
        QVERIFY(g_handed.isEmpty());
        ClickNode(*browser()->TreeView1, "$1001");
        browser()->Command1->click();
        QCOMPARE(g_handed, QStringList{"甲:1001|库存现金"});
    }

    void clicksAndExpansionsCopyCodeAndWholeName()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenSubjectBrowser(QStringLiteral("乙"), BrowserShow::Modeless);
        KeyedTree& tree = *browser()->TreeView1;
        ClickNode(tree, "$2221");
        QCOMPARE(browser()->Text1[0]->Text(), QStringLiteral("2221"));
        // An empty name is copied as empty.
        QCOMPARE(browser()->Text1[1]->Text(), QString());

        // Expanding 1002 while 2221 is selected copies 1002 and leaves the selection.
        clickExpander(tree, tree.Node("$1002"));
        QVERIFY(tree.Node("$1002")->Expanded());
        QVERIFY(tree.Node("$2221")->Selected());
        QCOMPARE(browser()->Text1[0]->Text(), QStringLiteral("1002"));
        QCOMPARE(browser()->Text1[1]->Text(), QStringLiteral("银行存款"));

        // A name with a blank arrives whole.
        ClickNode(tree, "$100201");
        browser()->Command1->click();
        QCOMPARE(g_handed, QStringList{"乙:100201|工商银行 基本户"});
    }

    void emptyOrUnknownWordsAndCancelHandNothingBack_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("empty word") << "" << false;
        QTest::newRow("unknown word") << "丙" << false;
        QTest::newRow("cancel") << "甲" << true;
    }

    void emptyOrUnknownWordsAndCancelHandNothingBack()
    {
        QFETCH(QString, word);
        QFETCH(bool, cancel);
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenSubjectBrowser(word, BrowserShow::Modeless);
        ClickNode(*browser()->TreeView1, "$1001");
        (cancel ? browser()->Command2 : browser()->Command1)->click();
        QVERIFY(!browser());
        QVERIFY(g_handed.isEmpty());
    }

    void aModalOpeningTakesOverTheOpenBrowser()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenSubjectBrowser(QStringLiteral("甲"), BrowserShow::Modeless);
        ClickNode(*browser()->TreeView1, "$1001");
        // A modal opening while a browser is open retags that browser to 乙 and returns at once, so
        // the 1001 chosen earlier goes to 乙.
        OpenSubjectBrowser(QStringLiteral("乙"), BrowserShow::Modal); // returns at once
        QCOMPARE(browser()->Tag(), QStringLiteral("乙"));
        browser()->Command1->click();
        QCOMPARE(g_handed, QStringList{"乙:1001|库存现金"});

        // Modal on its own: the script acts inside it.
        ui.onModal([](QWidget*) {
            ClickNode(*browser()->TreeView1, "$1002");
            browser()->Command1->click();
        });
        OpenSubjectBrowser(QStringLiteral("甲"), BrowserShow::Modal);
        QCOMPARE(g_handed, (QStringList{"乙:1001|库存现金", "甲:1002|银行存款"}));
    }

    void aFailedLoadStillOpens()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok());
        QVERIFY(db.exec("DROP TABLE 财务科目"));
        ScriptedUi ui;
        // A failed load shows the database error, yet the browser is still shown, with an empty
        // tree.
        ui.expect("no such table: 财务科目", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        OpenSubjectBrowser(QString(), BrowserShow::Modeless);
        QVERIFY(browser() && browser()->isVisible());
        QCOMPARE(browser()->TreeView1->Count(), 0);
    }
};

QTEST_MAIN(TestSubjectBrowser)
#include "test_subject_browser.moc"
