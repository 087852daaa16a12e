// The contract handlers: the list (a holder "无", a handler whose position row is gone, the
// stopped ones), picking a position under the attribute filter, saves that insert and then
// update, stop and restore, the search, and the dialogs the row's cells open.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "contracts/handlers_dialog.h"
#include "contracts/pick_lists_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using H = frm合同事务处理人设置;
// Box style of the informational refusals, expected together with the kSystem title.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
const QString kSystem = QStringLiteral("系统提示");
// Today's date as the saves store it, at midnight.
const QString kToday = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");

// Attributes A1 合同 (carried by category C, the fixture's positions) and A2 财务 (category D,
// position P7 of 财务部 held by 李四).
bool writeAttributes(TestDatabase& db)
{
    // The && chain stops at the first insert that fails and returns false.
    return db.insert("岗位属性", {"岗位属性", "岗位属性名称"}, {"A1", "合同"})
        && db.insert("岗位属性", {"岗位属性", "岗位属性名称"}, {"A2", "财务"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位属性"}, {"C", "A1"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位属性"}, {"D", "A2"})
        && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号"},
                     {"P7", "核算", "2", "D", "E2"});
}

qint64 writeHandler(TestDatabase& db, const QString& dept, const QString& position, bool stopped = false)
{
    // Every handler is stored with 起草 1 and 查看 0. A failed insert returns 0, which callers check
    // with > 0.
    if (!db.insert("合同事务处理人", {"部门", "岗位", "起草", "查看", "终止日期"},
                   {dept, position, 1, 0, stopped ? QVariant(QDate(2024, 1, 1)) : QVariant()}))
        return 0;
    // The highest ID is the row just inserted, because the tests insert one row at a time. An
    // empty result gives an empty value, which converts to 0.
    return db.rows("SELECT MAX(ID) FROM 合同事务处理人").value(0).toLongLong();
}

QStringList positionsUnder(const H& f, const QString& key)
{
    QStringList out;
    // Walks the node's direct children through Child and Next. Only keys starting with "*G*", the
    // position nodes, are collected.
    for (TreeNode* child = f.TreeView1->Node(key)->Child(); child; child = child->Next()) {
        if (child->Key().startsWith(QStringLiteral("*G*")))
            out << child->Text();
    }
    return out;
}

} // namespace

class TestHandlers : public QObject {
    Q_OBJECT

private slots:
    void theListShowsActiveOrAllHandlers()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeAttributes(db));
        const qint64 manager = writeHandler(db, "2", "P1");
        // P5 has no holder, so its person cell shows 无.
        const qint64 secretary = writeHandler(db, "1", "P5"); // no holder
        // P9 has no position row; this handler does not appear in the list at all.
        QVERIFY(writeHandler(db, "2", "P9") > 0);             // the position row is gone
        const qint64 cashier = writeHandler(db, "21", "P3", true);
        ScriptedUi ui;
        OpenDialog<H> f;
        const QString active = QStringLiteral("|保存|终止|设置|设置|");
        // The 总部 secretary comes before the 财务部 manager although it was inserted after it.
        const QStringList shown{"1|1 总部|P5 秘书|无|√|" + active + QString::number(secretary),
                                "2|2 财务部|P1 经理|E1 张三|√|" + active + QString::number(manager)};
        // The blank new row comes last and already has 起草 and 查看 ticked.
        QCOMPARE(GridRows(*f->MSFlexGrid1), shown + QStringList{"||||√|√|保存||||"});
        QCOMPARE(f->MSFlexGrid1->CellBackColor(1, 8), QColor(52, 135, 113));
        // On opening, the editor sits on the new row's person cell, in column 3.
        QVERIFY(f->Text1->isVisible());
        QCOMPARE(f->MSFlexGrid1->Row(), 3);
        QCOMPARE(f->MSFlexGrid1->Col(), 3);
        QVERIFY(f->Command1->isVisible());

        f->Check1->click();
        const QStringList all =
            shown + QStringList{"3|21 会计科|P3 出纳|E3 王五|√|||恢复|||" + QString::number(cashier), "||||√|√|保存||||"};
        QCOMPARE(GridRows(*f->MSFlexGrid1), all);
        QCOMPARE(ui.pending(), 0);
    }

    void positionsAreReadUnderTheTickedAttributes()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeAttributes(db));
        ScriptedUi ui;
        OpenDialog<H> f;
        QCOMPARE(Lines(*f->List1), (QStringList{"A1 合同", "A2 财务"}));
        // The condition text puts each attribute in braces.
        QCOMPARE(f->属性条件(), QStringLiteral("{A1 合同}{A2 财务}"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QVERIFY(f->TreeView1->isVisible());

        struct Step {
            const char* name;
            QList<bool> ticks;
            QString key;
            // An empty box means the step expects no message box.
            QString box; // empty: none
            QStringList positions;
        };
        const QString none21 = QStringLiteral("部门【21 会计科】的岗位类别没有关联岗位属性，\n请在岗位类别设置中去关联！");
        const QList<Step> steps{
            {"never loaded, nothing ticked", {false, false}, "$2", {}, {}},
            {"both ticked: the ended position too, no vacant one",
             {true, true},
             "$2",
             {},
             {"P1 经理[E1 张三]", "P2 会计[E2 李四]", "P6 旧岗[E4 赵六]", "P7 核算[E2 李四]"}},
            {"another filter: replaced", {false, true}, "$2", {}, {"P7 核算[E2 李四]"}},
            {"the same filter: not read again", {false, true}, "$2", {}, {"P7 核算[E2 李四]"}},
            {"nothing ticked after a load", {false, false}, "$2", "请选择岗位属性条件！", {}},
            {"no matching position", {false, true}, "$21", none21, {}},
        };
        for (const Step& step : steps) {
            if (QByteArray(step.name) == "the same filter: not read again")
                QVERIFY(db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号"},
                                  {"P8", "稽核", "2", "D", "E3"}));
            for (int i = 0; i < step.ticks.size(); ++i)
                f->List1->SetSelected(i, step.ticks.at(i));
            if (!step.box.isEmpty())
                ui.expect(step.box, ui::vbOK, kSystem, kInfo);
            // The tree is shown again before each click, because the last step leaves it hidden.
            f->TreeView1->show();
            ClickNode(*f->TreeView1, step.key);
            QVERIFY2(ui.pending() == 0, step.name);
            QVERIFY2(positionsUnder(*f, step.key) == step.positions, step.name);
        }
        QVERIFY(f->TreeView1->isHidden()); // after the department without positions
    }

    void aPickedPositionIsInsertedThenUpdated()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeAttributes(db));
        // The department's code and name both carry quotes; they must come back exactly as stored.
        QVERIFY(db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"O'B", "x' or '1'='1"}));
        QVERIFY(db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号"},
                          {"Q'1", "干事", "O'B", "C", "E1"}));
        ScriptedUi ui;
        OpenDialog<H> f;
        // Nothing picked yet.
        ui.expect(QStringLiteral("请确定合同事务处理人！"), ui::vbOK, kSystem, kInfo);
        ClickCell(*f->MSFlexGrid1, 1, 6);
        // The refused save adds no row: the grid keeps its header and the blank row.
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);

        QTest::mouseClick(f->Command1, Qt::LeftButton);
        ClickNode(*f->TreeView1, "$O'B");
        // The position node's key is "*G* ", then the person's code, then the position's code.
        // Picking it hides the tree.
        ClickNode(*f->TreeView1, "*G* E1 Q'1");
        QVERIFY(f->TreeView1->isHidden());
        // The new row is filled with the department, the position and the holder, and both ticks
        // are kept.
        QCOMPARE(GridRows(*f->MSFlexGrid1).at(0), QStringLiteral("|O'B x' or '1'='1|Q'1 干事|E1 张三|√|√|保存||||"));
        QCOMPARE(f->Text1->Text(), QStringLiteral("E1 张三"));

        ClickCell(*f->MSFlexGrid1, 1, 6);
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 7), QStringLiteral("终止"));
        // After an insert, row 1 offers 终止 and the current row moves to the newly appended blank
        // row.
        QCOMPARE(f->MSFlexGrid1->Row(), 2);
        // The insert stores both ticks as 1, today as 开始日期 and no end date.
        QCOMPARE(db.rows("SELECT 部门, 岗位, 起草, 查看, 开始日期, 终止日期 FROM 合同事务处理人"),
                 QStringList{"O'B|Q'1|1|1|" + kToday + "|"});

        // The editor's Right arrow on the person cell flips 起草; "保存" on the row updates it.
        ClickCell(*f->MSFlexGrid1, 1, 3);
        QTest::keyClick(f->Text1, Qt::Key_Right);
        QCOMPARE(f->MSFlexGrid1->Col(), 4);
        // Right moves to column 4 and flips 起草 off; the editor stays open.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 4), QString());
        QVERIFY(f->Text1->isVisible());
        ClickCell(*f->MSFlexGrid1, 1, 6);
        // Saving a stored row updates it in place: 起草 becomes 0 and no second row is added.
        QCOMPARE(db.rows("SELECT 部门, 岗位, 起草, 查看 FROM 合同事务处理人"), QStringList{"O'B|Q'1|0|1"});
        QCOMPARE(ui.pending(), 0);
    }

    void aHandlerIsStoppedAndRestored()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeAttributes(db));
        const qint64 id = writeHandler(db, "1", "P5"); // holder "无"
        ScriptedUi ui;
        OpenDialog<H> f;
        // The question is built from the department and position names.
        const QString stop = QStringLiteral("确认要终止总部秘书合同事务处理人的设置？");
        ui.expect(stop, ui::vbNo, std::nullopt, ui::vbYesNo);
        ClickCell(*f->MSFlexGrid1, 1, 7);
        // The NULL end date reads back as an empty string.
        QCOMPARE(db.rows("SELECT 终止日期 FROM 合同事务处理人"), QStringList{""});
        ui.expect(stop, ui::vbYes, std::nullopt, ui::vbYesNo);
        ClickCell(*f->MSFlexGrid1, 1, 7);
        QCOMPARE(db.rows("SELECT 终止日期 FROM 合同事务处理人"), QStringList{kToday});
        // Unlike the countersign paths, the stopped handler stays listed, offering 恢复.
        QCOMPARE(GridRows(*f->MSFlexGrid1).at(0), "1|1 总部|P5 秘书|无|√|||恢复|||" + QString::number(id));
        // The 设置 cell is empty here; the modal list checked below shows it opened nothing.
        ClickCell(*f->MSFlexGrid1, 1, 8); // emptied: nothing opens

        ui.expect(QStringLiteral("确认要恢复总部秘书合同事务处理人的设置？"), ui::vbYes, std::nullopt, ui::vbYesNo);
        ClickCell(*f->MSFlexGrid1, 1, 7);
        QCOMPARE(db.rows("SELECT 终止日期 IS NULL FROM 合同事务处理人"), QStringList{"1"});
        QCOMPARE(GridRows(*f->MSFlexGrid1).at(0), "1|1 总部|P5 秘书|无|√||保存|终止|设置|设置|" + QString::number(id));

        // The two "设置" cells and the category button open their dialogs.
        ui.onModal([id](QWidget* shown) {
            auto* list = static_cast<frm合同事务处理人覆盖部门设置*>(shown);
            QCOMPARE(list->Label1->text(), QStringLiteral("总部 秘书的合同事务处理部门范围"));
            // The coverage dialog's tag is the handler's ID.
            QCOMPARE(list->Label1Tag(), QString::number(id));
        });
        ClickCell(*f->MSFlexGrid1, 1, 8);
        ui.onModal([](QWidget* shown) {
            auto* list = static_cast<frm合同事务处理人对应合同类型设置*>(shown);
            QCOMPARE(list->Label1->text(), QStringLiteral("总部 秘书的合同事务处理对应合同类型授权"));
        });
        ClickCell(*f->MSFlexGrid1, 1, 9);
        ui.onModal([](QWidget*) {});
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        QStringList modals;
        for (const ScriptedUi::Box& box : ui.boxes()) {
            if (box.kind == QStringLiteral("modal"))
                modals << box.text.section(u' ', 1);
        }
        // Exactly three dialogs were opened, which confirms that the click on the emptied cell
        // opened none.
        QCOMPARE(modals,
                 (QStringList{"frm合同事务处理人覆盖部门设置", "frm合同事务处理人对应合同类型设置", "frm岗位设置"}));
        QCOMPARE(ui.pending(), 0);
    }

    void theSearchWalksThePersonColumn()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeAttributes(db));
        QVERIFY(writeHandler(db, "1", "P5") > 0); // 无
        QVERIFY(writeHandler(db, "2", "P1") > 0); // 张三
        QVERIFY(writeHandler(db, "2", "P1") > 0); // 张三 again
        ScriptedUi ui;
        OpenDialog<H> f;
        struct Search {
            QString text; // null: no typing before the click
            int row;      // 0: not found
        };
        // Worked through: 张三 finds row 2, then row 3, and the third click finds nothing. The next
        // click starts again at row 2. New text "张" starts from the top at row 2. Empty text
        // matches row 1, and one more click moves on to row 2.
        const QList<Search> searches{{"张三", 2}, {{}, 3}, {{}, 0}, {{}, 2}, {"张", 2}, {"", 1}, {{}, 2}};
        for (const Search& s : searches) {
            if (!s.text.isNull())
                f->Text2->SetText(s.text);
            // The box quotes the search text as it stands in Text2.
            if (s.row == 0)
                ui.expect(QStringLiteral("没有找到") + f->Text2->Text() + QStringLiteral("这个合同事务处理人"),
                          ui::vbOK, std::nullopt, ui::vbOKOnly);
            QTest::mouseClick(f->Command2, Qt::LeftButton);
            QCOMPARE(ui.pending(), 0);
            if (s.row > 0) {
                // A hit puts the current cell on the person column and opens the editor there.
                QCOMPARE(f->MSFlexGrid1->Row(), s.row);
                QCOMPARE(f->MSFlexGrid1->Col(), 3);
                QVERIFY(f->Text1->isVisible());
            }
        }
    }
};

QTEST_MAIN(TestHandlers)
#include "test_handlers.moc"
