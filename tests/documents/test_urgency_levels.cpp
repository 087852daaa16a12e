// The urgency levels: listed by their stored order with the tree of every department and active
// position; a new level typed into the grid and inserted; the limit's key filter and the refusal
// of a limit that is no number; exempt positions picked, cleared and picked again; delete, move
// and insert keeping the stored order 1 … n; failing statements that change neither grid nor
// table.

#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"
#include "urgency_fixture.h"

#include "documents/documents.h"
#include "documents/urgency_levels_dialog.h"
#include "organisation/organisation.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/dialog_openers.h"
#include "shell/shell.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using L = frm文件紧急程度及处理时限设置;

QList<db::TableDef> tables() { return ShellTables() + OrganisationTables() + DocumentsTables(); }

// Three levels stored with gaps in 序: 特急 (9), 急件 (4, exempting 201 and 101), 平件 (6).
bool writeFixture(TestDatabase& db)
{
    const QStringList level{"紧急程度", "时限", "岗位", "岗位编号", "序"};
    return WriteUrgencyOrganisation(db) && db.insert("XZ紧急程度", level, {"特急", 2, QVariant(), QVariant(), 9})
        && db.insert("XZ紧急程度", level, {"急件", 1.5, "会计|总经理", "201|101", 4})
        && db.insert("XZ紧急程度", level, {"平件", 0, QVariant(), QVariant(), 6});
}

// Each level as "序|label|limit|names|codes", by 序.
QStringList stored(TestDatabase& db)
{
    return db.rows("SELECT 序, 紧急程度, 时限, 岗位, 岗位编号 FROM XZ紧急程度 ORDER BY 序, ID");
}

// The data rows as shown, without the hidden ID: "number|label|limit|names|codes".
QStringList shown(const L& f)
{
    QStringList rows;
    for (int row = 1; row < f.MSFlexGrid1->Rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < L::colId; ++col)
            cells << f.MSFlexGrid1->TextMatrix(row, col);
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList labels(const L& f)
{
    QStringList out;
    for (int row = 1; row < f.MSFlexGrid1->Rows(); ++row)
        out << f.MSFlexGrid1->TextMatrix(row, L::colLabel);
    return out;
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The box its window gives the keyboard to (the window need not be the active one).
bool focused(const QWidget* box) { return box->window()->focusWidget() == box; }

// Types into the focused editor; "\b" is Backspace.
void type(QLineEdit* box, const QString& keys)
{
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(c));
    }
}

void tickPositions(L& f, const QStringList& codes)
{
    for (const QString& code : codes) {
        TreeNode* node = f.TreeView1->Node(QStringLiteral("G") + code);
        QVERIFY2(node, qPrintable(code));
        ClickCheckBox(*f.TreeView1, node);
    }
}

QStringList tickedKeys(const KeyedTree& tree)
{
    QStringList keys;
    for (int i = 1; i <= tree.Count(); ++i) {
        if (tree.NodeAt(i)->Checked())
            keys << tree.NodeAt(i)->Key();
    }
    return keys;
}

// What SQLite reports for a trigger's RAISE(ABORT, ...).
constexpr int kTriggerAbort = 1811;

// The save's error box for a limit that is no number.
QString notANumber(const QString& limit)
{
    return QStringLiteral("保存出错！\n\n错误代码：-2147217913 错误描述：处理时限“%1”不是数字。").arg(limit);
}

} // namespace

class TestUrgencyLevels : public QObject {
    Q_OBJECT

private slots:

    void listsTheLevelsAndEveryPosition()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<L> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("文件紧急程度及处理时限设置"));
        QCOMPARE(MissingCaptions(*f, {"添加", "保存", "删除", "退出", "注意：紧急程度不能名称重复",
                                      "处理时限设置为0表示没有处理时间限制", "不受时限限制的岗位", "表示部门",
                                      "表示岗位", "确定", "取消"}),
                 QStringList());
        QCOMPARE(f->Notes[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(f->Notes[1]->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(0, 2).trimmed(), QStringLiteral("处理时限(小时)"));
        QCOMPARE(f->MSFlexGrid1->ColWidth(L::colCodes), 0);
        QCOMPARE(f->MSFlexGrid1->ColWidth(L::colId), 0);
        QCOMPARE(shown(*f), (QStringList{"1|急件|1.5|会计|总经理|201|101", "2|平件|0||", "3|特急|2||"}));
        for (QWidget* w : std::initializer_list<QWidget*>{f->Command4, f->Command5, f->Command8[0], f->Command8[1]})
            QVERIFY(!w->isEnabled());
        for (QWidget* w : std::initializer_list<QWidget*>{f->Picture1, f->Picture2, f->Text1, f->Command7})
            QVERIFY(!w->isVisible());

        // Departments by 显示协调位置 with picture 1, then every active position of a shown
        // department, in code order, with picture 2; nothing of the ended department.
        QStringList nodes;
        for (int i = 1; i <= f->TreeView1->Count(); ++i) {
            const TreeNode* node = f->TreeView1->NodeAt(i);
            nodes << node->Key() + u':' + node->Text() + u':' + QString::number(node->Image());
        }
        QCOMPARE(nodes, (QStringList{"$2:2 财务部:1", "$21:21 会计科:1", "$1:1 总部:1", "G101:101 总经理:2",
                                     "G201:201 会计:2", "G202:202 出纳:2", "G211:211 主管:2"}));
        QCOMPARE(f->TreeView1->Node("G211")->Parent(), f->TreeView1->Node("$21"));
        QVERIFY(f->TreeView1->Checkboxes());
    }

    void theMenuOpensIt()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        RegisterDocumentsDialogs();
        const DialogOpener* opener = FindDialogOpener(QStringLiteral("frm文件紧急程度及处理时限设置"));
        QVERIFY(opener);
        opener->show(Pointer::Hourglass);
        L* f = LoadedForm<L>();
        QVERIFY(f && f->isVisible() && f->IsMdiChild());
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
        f->Unload();
    }

    void editsTheLimitAndLocksASavedLabel()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<L> f;
        ClickCell(*f->MSFlexGrid1, 2, L::colLabel);
        QVERIFY(f->Text1->isVisible() && f->Text1->isReadOnly() && f->Picture2->isVisible());
        QVERIFY(f->Command4->isEnabled() && f->Command5->isEnabled() && f->Command8[0]->isEnabled());
        QCOMPARE(f->Text1->geometry(), f->MSFlexGrid1->CellRectIn(f.get()));
        QCOMPARE(f->Text1->text(), QStringLiteral("平件"));
        // Enter moves on to the limit, which may be changed.
        QTest::keyClick(f->Text1, Qt::Key_Return);
        QCOMPARE(f->MSFlexGrid1->Col(), int(L::colLimit));
        QVERIFY(!f->Text1->isReadOnly() && focused(f->Text1));
        type(f->Text1, "\b36");
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, L::colLimit), QStringLiteral("36"));
        // On to the positions: locked, with the picker at the cell's right edge; Enter stays.
        QTest::keyClick(f->Text1, Qt::Key_Return);
        QVERIFY(f->Text1->isReadOnly() && f->Command7->isVisible());
        const QRect cell = f->MSFlexGrid1->CellRectIn(f.get());
        QCOMPARE(f->Command7->geometry().right(), cell.right());
        QCOMPARE(f->Command7->geometry().top(), cell.top());
        QTest::keyClick(f->Text1, Qt::Key_Return);
        QCOMPARE(f->MSFlexGrid1->Col(), int(L::colNames));
        click(f->Command4);
        QCOMPARE(stored(db), (QStringList{"2|平件|36||", "4|急件|1.5|会计|总经理|201|101", "9|特急|2||"}));
        QVERIFY(!f->Text1->isVisible() && !f->Picture2->isVisible());
        QCOMPARE(ui.boxes().size(), 0);
    }

    void theLimitsKeyFilterAndRefusal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("saved");
        QTest::newRow("digits") << "12"
                                << ""
                                << "12" << true;
        QTest::newRow("a fraction") << "1.5"
                                    << ""
                                    << "1.5" << true;
        QTest::newRow("a second point") << "1.2.5"
                                        << ""
                                        << "1.25" << true;
        QTest::newRow("letters and blanks") << "2a b-"
                                            << ""
                                            << "2" << true;
        QTest::newRow("backspace") << "45\b"
                                   << ""
                                   << "4" << true;
        QTest::newRow("a point alone") << "."
                                       << ""
                                       << "." << false;
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << false;
        QTest::newRow("pasted letters") << ""
                                        << "abc"
                                        << "abc" << false;
        QTest::newRow("pasted number") << ""
                                       << "3.5"
                                       << "3.5" << true;
        QTest::newRow("pasted minus") << ""
                                      << "-1"
                                      << "-1" << false;
    }

    void theLimitsKeyFilterAndRefusal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, cell);
        QFETCH(bool, saved);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<L> f;
        ClickCell(*f->MSFlexGrid1, 3, L::colLimit);
        f->Text1->clear();
        type(f->Text1, typed);
        if (!pasted.isEmpty())
            f->Text1->insert(pasted); // through the box's own menu: no key reaches the filter
        QCOMPARE(f->MSFlexGrid1->TextMatrix(3, L::colLimit), cell);
        const QStringList before = stored(db);
        if (!saved)
            ui.expect(notANumber(cell), ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        click(f->Command4);
        if (saved) {
            QCOMPARE(db.rows("SELECT 时限 FROM XZ紧急程度 WHERE 紧急程度 = '特急'").value(0).toDouble(), cell.toDouble());
        } else {
            QCOMPARE(stored(db), before);
            // The editor stays where it was, with what was typed.
            QVERIFY(f->Text1->isVisible());
            QCOMPARE(f->Text1->text(), cell);
        }
        QCOMPARE(ui.pending(), 0);
    }

    void addsALevel()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<L> f;
        // Cancelling takes the new row out again.
        click(f->Command3);
        QCOMPARE(f->Command3->text(), QStringLiteral("取消添加"));
        QCOMPARE(shown(*f).last(), QStringLiteral("4||0||"));
        click(f->Command3);
        QCOMPARE(f->Command3->text(), QStringLiteral("添加"));
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
        QVERIFY(!f->Command4->isEnabled());

        click(f->Command3);
        QVERIFY(f->Text1->isVisible() && !f->Text1->isReadOnly() && focused(f->Text1));
        QVERIFY(f->Command4->isEnabled() && !f->Command5->isEnabled() && !f->Command8[0]->isEnabled());
        QTest::keyClicks(f->Text1, QStringLiteral("O'Brien' or '1'='1"));
        // A click on another row while adding goes to the new row.
        ClickCell(*f->MSFlexGrid1, 1, L::colLimit);
        QCOMPARE(f->MSFlexGrid1->Row(), 4);
        QVERIFY(!f->Command5->isEnabled());
        type(f->Text1, "\b8");
        click(f->Command4);
        // Inserted after the levels shown, which are numbered 1 … n again; add mode ends.
        QCOMPARE(stored(db),
                 (QStringList{"1|急件|1.5|会计|总经理|201|101", "2|平件|0||", "3|特急|2||", "4|O'Brien' or '1'='1|8||"}));
        QCOMPARE(f->Command3->text(), QStringLiteral("添加"));
        QCOMPARE(shown(*f).last(), QStringLiteral("4|O'Brien' or '1'='1|8||"));
        QVERIFY(!f->Command4->isEnabled());
        // A label that exists already and an empty one are stored too.
        for (const QString& label : {QStringLiteral("特急"), QString()}) {
            click(f->Command3);
            f->Text1->insert(label);
            click(f->Command4);
        }
        QCOMPARE(labels(*f).mid(4), (QStringList{"特急", ""}));
        QCOMPARE(db.rows("SELECT 序 FROM XZ紧急程度 ORDER BY 序"), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void exemptPositionsArePickedClearedAndPickedAgain()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<L> f;
        ClickCell(*f->MSFlexGrid1, 1, L::colNames);
        QVERIFY(f->Command7->isVisible() && f->Text1->isReadOnly());
        click(f->Command7);
        QVERIFY(f->Picture1->isVisible());
        QCOMPARE(tickedKeys(*f->TreeView1), (QStringList{"G101", "G201"}));
        // "取消" changes nothing.
        click(f->Command2);
        QVERIFY(!f->Picture1->isVisible());

        // Nothing ticked: both columns NULL, the cells empty.
        ClickCell(*f->MSFlexGrid1, 1, L::colNames);
        click(f->Command7);
        tickPositions(*f, {"101", "201"});
        QCOMPARE(tickedKeys(*f->TreeView1), QStringList());
        click(f->Command1);
        QVERIFY(!f->Picture1->isVisible());
        QCOMPARE(db.rows("SELECT 岗位 IS NULL, 岗位编号 IS NULL FROM XZ紧急程度 WHERE 紧急程度 = '急件'"),
                 QStringList{"1|1"});
        QCOMPARE(shown(*f).first(), QStringLiteral("1|急件|1.5||"));
        QCOMPARE(f->Text1->text(), QString());

        // A department ticked alone adds nothing; positions go in tree order.
        ClickCell(*f->MSFlexGrid1, 1, L::colNames);
        click(f->Command7);
        QCOMPARE(tickedKeys(*f->TreeView1), QStringList());
        tickPositions(*f, {"211", "202"});
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("$1"));
        click(f->Command1);
        QCOMPARE(stored(db).first(), QStringLiteral("1|急件|1.5|出纳|主管|202|211"));
        QCOMPARE(shown(*f).first(), QStringLiteral("1|急件|1.5|出纳|主管|202|211"));

        // Picked while adding: the new level is inserted at once.
        click(f->Command3);
        f->Text1->insert(QStringLiteral("限时"));
        ClickCell(*f->MSFlexGrid1, 4, L::colNames);
        click(f->Command7);
        QCOMPARE(tickedKeys(*f->TreeView1), QStringList());
        tickPositions(*f, {"101"});
        click(f->Command1);
        QCOMPARE(stored(db).last(), QStringLiteral("4|限时|0|总经理|101"));
        QCOMPARE(f->Command3->text(), QStringLiteral("添加"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void theStoredOrderIsTheOrderShown()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        const auto order = [&db] {
            QStringList out;
            for (const QString& row : db.rows("SELECT 序, 紧急程度 FROM XZ紧急程度 ORDER BY 序"))
                out << row;
            return out;
        };
        {
            OpenDialog<L> f;
            // Up on the first and down on the last change nothing.
            ClickCell(*f->MSFlexGrid1, 1);
            click(f->Command8[0]);
            ClickCell(*f->MSFlexGrid1, 3);
            click(f->Command8[1]);
            QCOMPARE(labels(*f), (QStringList{"急件", "平件", "特急"}));
            QCOMPARE(order(), (QStringList{"4|急件", "6|平件", "9|特急"}));

            // A move numbers every level; the moved one stays current.
            click(f->Command8[0]);
            QCOMPARE(labels(*f), (QStringList{"急件", "特急", "平件"}));
            QCOMPARE(f->MSFlexGrid1->Row(), 2);
            QVERIFY(f->Picture2->isVisible() && f->Command8[0]->isEnabled());
            QCOMPARE(order(), (QStringList{"1|急件", "2|特急", "3|平件"}));
            click(f->Command8[0]);
            QCOMPARE(order(), (QStringList{"1|特急", "2|急件", "3|平件"}));

            // A delete asks, then numbers the rest.
            ClickCell(*f->MSFlexGrid1, 2);
            ui.expect("是否要删除急件?", ui::vbNo, ui::AppTitle(), ui::vbYesNo);
            click(f->Command5);
            QCOMPARE(order().size(), 3);
            ui.expect("是否要删除急件?", ui::vbYes, ui::AppTitle(), ui::vbYesNo);
            click(f->Command5);
            QCOMPARE(shown(*f), (QStringList{"1|特急|2||", "2|平件|0||"}));
            QCOMPARE(order(), (QStringList{"1|特急", "2|平件"}));
            QVERIFY(!f->Command4->isEnabled() && !f->Command5->isEnabled());

            // Insert, then move the new level up: it stays where it went.
            click(f->Command3);
            f->Text1->insert(QStringLiteral("加急"));
            click(f->Command4);
            ClickCell(*f->MSFlexGrid1, 3);
            click(f->Command8[0]);
            QCOMPARE(order(), (QStringList{"1|特急", "2|加急", "3|平件"}));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OpenDialog<L> again;
        QCOMPARE(labels(*again), (QStringList{"特急", "加急", "平件"}));

        // The only level deleted leaves the caption row alone.
        for (int i = 0; i < 3; ++i) {
            ClickCell(*again->MSFlexGrid1, 1);
            ui.expect(QStringLiteral("是否要删除%1?").arg(again->MSFlexGrid1->TextMatrix(1, 1)), ui::vbYes);
            click(again->Command5);
        }
        QCOMPARE(again->MSFlexGrid1->Rows(), 1);
        QCOMPARE(order(), QStringList());
        // An empty list: a click shows nothing.
        ClickCell(*again->MSFlexGrid1, 0, L::colLabel);
        QVERIFY(!again->Text1->isVisible() && !again->Command4->isEnabled());
        QCOMPARE(ui.pending(), 0);
    }

    void aFailingStatementChangesNeitherGridNorTable()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<L> f;
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON XZ紧急程度 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON XZ紧急程度 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList table = stored(db);
        const QStringList grid = shown(*f);

        // A move: the rows stay where they were.
        ClickCell(*f->MSFlexGrid1, 2);
        ui.expect("refused", ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        click(f->Command8[1]);
        QCOMPARE(shown(*f), grid);
        QCOMPARE(f->MSFlexGrid1->Row(), 2);

        // A delete: the row stays.
        ui.expect("是否要删除平件?", ui::vbYes);
        ui.expect("refused", ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
        click(f->Command5);
        QCOMPARE(shown(*f), grid);

        // A save, in the save's own box: what was typed stays in the grid.
        ClickCell(*f->MSFlexGrid1, 2, L::colLimit);
        QTest::keyClicks(f->Text1, QStringLiteral("5"));
        const QString refused = QStringLiteral("保存出错！\n\n错误代码：%1 错误描述：refused").arg(kTriggerAbort);
        ui.expect(refused, ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        click(f->Command4);
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, L::colLimit), QStringLiteral("05"));
        QVERIFY(f->Text1->isVisible());

        // An insert that fails (it numbers the levels first) stays in add mode.
        click(f->Command3);
        f->Text1->insert(QStringLiteral("新"));
        ui.expect(refused, ui::vbOK, QStringLiteral("系统提示"));
        click(f->Command4);
        QCOMPARE(f->Command3->text(), QStringLiteral("取消添加"));
        QCOMPARE(f->MSFlexGrid1->Rows(), 5);
        QCOMPARE(stored(db), table);
        QCOMPARE(ui.pending(), 0);
    }
};

QTEST_MAIN(TestUrgencyLevels)
#include "test_urgency_levels.moc"
