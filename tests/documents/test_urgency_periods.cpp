// The urgency periods through their opener: both rows created in an empty table or updated in
// place, the exempt positions picked from the tree (a department's positions loaded on its first
// click) and cleared, the hours boxes' key filter and the refusal of hours that are no whole
// number, and a failing second row that leaves the first unchanged.

#include "captions.h"
#include "dialog_kit.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "urgency_fixture.h"

#include "documents/documents.h"
#include "documents/urgency_periods_dialog.h"
#include "organisation/organisation.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/shell.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using P = frm紧急程度时间段设置;

// The shell, organisation and documents table definitions together, so the test database holds
// every table the dialog reads and writes.
QList<db::TableDef> tables() { return ShellTables() + OrganisationTables() + DocumentsTables(); }

// Each row as "名称|时间长度|岗位", sorted by 名称; a NULL 岗位 comes out as an empty last field, which is how
// the tests below read "紧急|0|".
QStringList stored(TestDatabase& db)
{
    return db.rows("SELECT 名称, 时间长度, 岗位 FROM 紧急程度时间段设置 ORDER BY 名称");
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// QVERIFY2 returns from this helper, so a missing key fails the test before any click is sent.
void doubleClickNode(KeyedTree& tree, const QString& key)
{
    TreeNode* node = tree.Node(key);
    QVERIFY2(node, qPrintable(key));
    // The node must be on screen first, or visualItemRect has no usable rectangle to click in.
    node->EnsureVisible();
    const QRect r = tree.visualItemRect(node);
    // The point sits on the row's vertical centre and at most 40 pixels in from its left edge,
    // which for a 100-pixel row is 40 and for a 60-pixel row is 30.
    const QPoint at(r.left() + qMin(r.width() / 2, 40), r.center().y());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

// Opens the dialog as its opener does and closes it when the scope ends.
struct Opened {
    // Built as the struct is built, so declaring an Opened shows the dialog.
    P* f = ShowUrgencyPeriodsDialog();
    ~Opened()
    {
        // A test may already have closed the form, so it is unloaded only while LoadedForm still
        // finds it.
        if (LoadedForm<P>())
            f->Unload();
        // Flushing deferred deletes lets the next test, or the next data row, open a fresh window
        // rather than meet the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lets the tests write f->Text1 as though f were the dialog itself.
    P* operator->() const { return f; }
};

int positionChildren(const TreeNode* department)
{
    // Counts only direct children whose key starts with "G", the position nodes; it shows whether
    // a department's positions were loaded once or twice.
    int n = 0;
    for (const TreeNode* child = department->Child(); child; child = child->Next())
        n += child->Key().startsWith(u'G') ? 1 : 0;
    return n;
}

} // namespace

class TestUrgencyPeriods : public QObject {
    Q_OBJECT

private slots:

    // With no stored rows both hours boxes show 0 and the positions are empty; a save creates both
    // rows and a second save adds none.
    void anEmptyTableGetsBothRows()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && WriteUrgencyOrganisation(db));
        ScriptedUi ui;
        Opened f;
        QVERIFY(f->IsMdiChild() && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("紧急程度时间段设置"));
        QCOMPARE(MissingCaptions(*f.f, {"紧急文件处理时间", "一般文件处理时间", "小时", "不限制时间岗位",
                                        "* 0代表不限时", "确定", "关闭", "表示部门", "表示岗位"}),
                 QStringList());
        QCOMPARE(f->Text1->text(), QStringLiteral("0"));
        QCOMPARE(f->Text2->text(), QStringLiteral("0"));
        QVERIFY(f->Text3->text().isEmpty() && f->Text4->text().isEmpty());
        QVERIFY(f->Text3->isReadOnly() && f->Text4->isReadOnly() && !f->TreeView2->isVisible());
        // Departments by 序号, all with picture 1, the first selected; no positions yet.
        QStringList nodes;
        for (int i = 1; i <= f->TreeView2->Count(); ++i)
            nodes << f->TreeView2->NodeAt(i)->Key() + u':' + QString::number(f->TreeView2->NodeAt(i)->Image());
        QCOMPARE(nodes, (QStringList{"$1:1", "$2:1", "$21:1"}));
        QCOMPARE(f->TreeView2->SelectedItem(), f->TreeView2->NodeAt(1));

        click(f->Command1);
        QCOMPARE(stored(db), (QStringList{"紧急|0|", "一般|0|"}));
        // Both 岗位 values are NULL rather than empty strings.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 紧急程度时间段设置 WHERE 岗位 IS NULL"), QStringList{"2"});
        // Saved again: the same two rows.
        click(f->Command1);
        QCOMPARE(stored(db).size(), 2);
        QCOMPARE(ui.boxes().size(), 0);
    }

    void anExistingPairIsShownAndUpdated()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && WriteUrgencyOrganisation(db));
        // 一般 names a position code that has no position row.
        QVERIFY(db.insert("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"紧急", 24, "201"}));
        // Code 777 matches no position, so its box shows the code followed by a blank and no name.
        QVERIFY(db.insert("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"一般", 72, "777"}));
        ScriptedUi ui;
        Opened f;
        QCOMPARE(f->Text1->text(), QStringLiteral("24"));
        QCOMPARE(f->Text3->text(), QStringLiteral("201 会计"));
        QCOMPARE(f->Text2->text(), QStringLiteral("72"));
        QCOMPARE(f->Text4->text(), QStringLiteral("777 "));

        // With the text selected, the leading blank is refused with the "只能输入数字" box and the
        // digits replace the old 24.
        f->Text1->selectAll();
        ui.expect("只能输入数字", ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        QTest::keyClicks(f->Text1, QStringLiteral(" 12"));
        QCOMPARE(f->Text1->text(), QStringLiteral("12"));
        // Clears the 紧急 positions, so its 岗位 is saved empty while 一般 keeps 777.
        click(f->Command5);
        QVERIFY(f->Text3->text().isEmpty());
        click(f->Command1);
        QCOMPARE(stored(db), (QStringList{"紧急|12|", "一般|72|777"}));

        // Picking for 一般: a department's positions load once, a department is not taken.
        click(f->Command4);
        QVERIFY(f->TreeView2->isVisible());
        // "1" marks the tree as picking for 一般; 626 shows "0" for 紧急.
        QCOMPARE(f->TreeTag(), QStringLiteral("1"));
        ClickNode(*f->TreeView2, "$2");
        // The "OK" tag marks the department as loaded, so the second click at 616 still leaves two
        // positions.
        QCOMPARE(f->TreeView2->Node("$2")->Tag(), QStringLiteral("OK"));
        QCOMPARE(positionChildren(f->TreeView2->Node("$2")), 2);
        QCOMPARE(f->TreeView2->Node("G201")->Text(), QStringLiteral("201 会计"));
        ClickNode(*f->TreeView2, "$2");
        QCOMPARE(positionChildren(f->TreeView2->Node("$2")), 2);
        // A department cannot be taken, so the tree stays open; a position's double click closes
        // it and fills the box with "code name".
        doubleClickNode(*f->TreeView2, "$2");
        QVERIFY(f->TreeView2->isVisible());
        doubleClickNode(*f->TreeView2, "G202");
        QVERIFY(!f->TreeView2->isVisible());
        QCOMPARE(f->Text4->text(), QStringLiteral("202 出纳"));
        QVERIFY(f->Text3->text().isEmpty());
        // And for 紧急.
        click(f->Command3);
        QCOMPARE(f->TreeTag(), QStringLiteral("0"));
        ClickNode(*f->TreeView2, "$1");
        doubleClickNode(*f->TreeView2, "G101");
        QCOMPARE(f->Text3->text(), QStringLiteral("101 总经理"));
        // Clears the 一般 positions; 633 shows that row saved with an empty 岗位.
        click(f->Command6);
        QVERIFY(f->Text4->text().isEmpty());
        click(f->Command1);
        QCOMPARE(stored(db), (QStringList{"紧急|12|101", "一般|72|"}));
        QCOMPARE(ui.pending(), 0);
    }

    void hoursThatAreNoWholeNumberAreRefused_data()
    {
        // "first" picks the 紧急 box (true) or the 一般 box (false).
        QTest::addColumn<bool>("first");
        QTest::addColumn<QString>("hours");
        QTest::newRow("empty") << true << "";
        QTest::newRow("blanks") << false << "   ";
        QTest::newRow("minus alone") << true << "-";
        QTest::newRow("minus inside") << false << "1-2";
        QTest::newRow("letters") << true << "1a";
        QTest::newRow("a fraction") << false << "1.5";
        // Eleven nines, larger than the 32-bit int maximum of 2147483647.
        QTest::newRow("too large") << true << "99999999999";
    }

    void hoursThatAreNoWholeNumberAreRefused()
    {
        QFETCH(bool, first);
        QFETCH(QString, hours);
        TestDatabase db(tables());
        QVERIFY(db.ok() && WriteUrgencyOrganisation(db));
        QVERIFY(db.insert("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"紧急", 24, "201"}));
        ScriptedUi ui;
        Opened f;
        TextBox* box = first ? f->Text1 : f->Text2;
        box->setText(hours); // pasted: no key reaches the filter
        // Every row, the fraction and the oversized value included, meets this same box.
        ui.expect("时间长度不能为空，请输入整数！", ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        click(f->Command1);
        // Nothing is written, and the refused box gets the keyboard back.
        QCOMPARE(stored(db), QStringList{"紧急|24|201"});
        QCOMPARE(box->window()->focusWidget(), box);
        QCOMPARE(ui.pending(), 0);
    }

    void aFailingSecondRowLeavesTheFirstUnchanged()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && WriteUrgencyOrganisation(db));
        QVERIFY(db.insert("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"紧急", 24, "201"}));
        // The trigger refuses only the insert of 一般, so the existing 紧急 row is free to change.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 紧急程度时间段设置 WHEN NEW.名称 = '一般'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        Opened f;
        // Set directly, so the key filter never sees the minus sign.
        f->Text1->setText(QStringLiteral("-5"));
        click(f->Command5);
        ui.expect("refused", ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        click(f->Command1);
        // The 紧急 edit to -5 with cleared positions is not kept when the 一般 row fails.
        QCOMPARE(stored(db), QStringList{"紧急|24|201"});
        // Still usable: once the table takes the row, both are written.
        QVERIFY(db.exec("DROP TRIGGER refuse"));
        click(f->Command1);
        // With the trigger gone, the same dialog writes -5 to 紧急 and inserts 一般 with 0 hours.
        QCOMPARE(stored(db), (QStringList{"紧急|-5|", "一般|0|"}));
        QCOMPARE(ui.pending(), 0);
    }
};

// QTEST_MAIN supplies main and runs every private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestUrgencyPeriods)
#include "test_urgency_periods.moc"
