// Every approval dialog that changes, stops or deletes a listed row, when another user deleted
// that row after the list was read, or adds a step under a listed path or flow another user
// deleted: the action says so, writes nothing, and the list shows what is stored.

#include "approval_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "approval/bonus_flows_dialog.h"
#include "approval/reimbursement_paths_dialog.h"
#include "approval/sign_report_flows_data.h"
#include "approval/sign_report_flows_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/lists.h"

#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using Paths = frm报销审批路径设置;
using Signs = frm签报流程设置;
using Bonus = frm奖金类审批流程设置;

// The message every case below expects when the chosen row has gone, compared character for
// character.
const QString kGone = QStringLiteral("错误号：-2147217864\n错误描述：该记录已被其他用户删除。");

// A click on a disabled button does nothing. Checking isEnabled first makes a silently ignored
// action fail the test, naming the button.
void press(QPushButton* button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Bonus flows by ID: 1 JL-000001 for 10 总经理室 with steps 1 and 2 (IDs 1, 2); 2 JL-000002
// without departments.
bool writeBonusFlows(TestDatabase& db)
{
    // 提交部门 holds "|code name" entries with a leading '|'. JL-000002 stores NULL there.
    return db.insert("奖金类审批流程设置", {"编号", "提交部门", "流水号"}, {"JL-000001", "|10 总经理室", 1})
        && db.insert("奖金类审批流程设置", {"编号", "提交部门", "流水号"}, {"JL-000002", QVariant(), 2})
        && db.insert("奖金类审批流程详细", {"编号", "序", "部门", "岗位"}, {"JL-000001", 1, "10", "10001"})
        && db.insert("奖金类审批流程详细", {"编号", "序", "部门", "岗位"}, {"JL-000001", 2, "20", "20001"});
}

// The reduction flows listed, F1 chosen.
void chooseF1(Signs& f)
{
    // Picks the type by name rather than by a fixed index. Grid row 1 is then F1, the first
    // reduction flow listed.
    f.Combo1->SetListIndex(SignReportTypes().indexOf(QStringLiteral("减免签报")));
    ClickCell(*f.MSFlexGrid1, 1);
}

// A case opens its dialog and chooses the row, lets the test delete that row behind the dialog
// (`meanwhile`), presses the action and returns the rows of the list the row was chosen from.
using Scenario = std::function<QStringList(ScriptedUi&, const std::function<void()>& meanwhile)>;

} // namespace

// Lets QTest carry the std::function through a data column and QFETCH.
Q_DECLARE_METATYPE(Scenario)

class TestApprovalRowsGone : public QObject {
    Q_OBJECT

private slots:
    // Logs in once; every row uses the same user.
    void initTestCase() { ApprovalLogin(); }

    // Each row gives the SQL that deletes the row behind the dialog, and the queries (split on
    // ';') whose results must not change. It also gives the message the action must show, the
    // scenario, and the list the dialog must show afterwards.
    void theActionSaysSoWritesNothingAndRelists_data()
    {
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QStringList>("listed");

        // Paths listed by category: 2 P1 (A), then 1 P2 (B); P3's category has ended but is listed.
        const QString paths = "SELECT ID, 审批路径代号, 审批路径名称, 起始日期 IS NULL FROM 报销审批路径设置 ORDER BY ID";
        // Column 1 of every data row, skipping header row 0.
        const auto pathCodes = [](const Paths& f) {
            QStringList codes;
            for (int row = 1; row < f.MSFlexGrid1->Rows(); ++row)
                codes << f.MSFlexGrid1->TextMatrix(row, 1);
            return codes;
        };
        // Saving a changed path whose row has gone shows this message rather than kGone. The
        // relisted paths lack P1, while OLD (ended) and P5 (no such category) are not listed at
        // all.
        QTest::newRow("path saved") << "DELETE FROM 报销审批路径设置 WHERE ID = 2" << paths
                                    << "没有可以编辑的信息,请重新查询!"
                                    << Scenario([pathCodes](ScriptedUi&, const std::function<void()>& meanwhile) {
                                           OpenDialog<Paths> f;
                                           // Row 1 is P1, because category A sorts before B.
                                           ClickCell(*f->MSFlexGrid1, 1);
                                           f->Text1[1]->SetText(QStringLiteral("改名"));
                                           meanwhile();
                                           press(f->comSave);
                                           return pathCodes(*f);
                                       })
                                    << QStringList{"P2", "P3"};
        QTest::newRow("path deleted") << "DELETE FROM 报销审批路径设置 WHERE ID = 2" << paths << kGone
                                      << Scenario([pathCodes](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                                             OpenDialog<Paths> f;
                                             ClickCell(*f->MSFlexGrid1, 1);
                                             ui.expect(QStringLiteral("是否要删除  路径代号=P1的信息？"), ui::vbYes);
                                             meanwhile();
                                             press(f->comDel);
                                             return pathCodes(*f);
                                         })
                                      << QStringList{"P2", "P3"};

        // Includes 终止日期 IS NULL, so a stop written by mistake would also change the snapshot.
        const QString steps = "SELECT ID, 报销审批ID, 审批环节序号, 岗位代号, 终止日期 IS NULL FROM 报销审批路径 ORDER BY ID";
        // `question`, when given, is asked and answered Yes before the step is found gone.
        const auto pathSteps = [](QPushButton* Paths::*button, const QString& question) {
            return Scenario([button, question](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                OpenDialog<Paths> f;
                ClickCell(*f->MSFlexGrid1, 2); // P2
                // Step row 1 of P2 is step ID 1, the one the row data deletes.
                ClickCell(*f->MSFlexGrid2, 1);
                if (!question.isEmpty())
                    ui.expect(question, ui::vbYes);
                meanwhile();
                press((*f).*button);
                return GridRows(*f->MSFlexGrid2);
            });
        };
        // Step 4 of P2 is stopped and not listed. Once ID 1 is gone, only steps 2 and 3 remain.
        const QStringList stepsLeft{"1|2|复核|20 财务部|20001 会计[李四]|2", "2|3|金蝶辅助账|20 财务部|20003 文员|3"};
        QTest::newRow("path step saved") << "DELETE FROM 报销审批路径 WHERE ID = 1" << steps << kGone
                                         << pathSteps(&Paths::comSSave, QString()) << stepsLeft;
        QTest::newRow("path step deleted") << "DELETE FROM 报销审批路径 WHERE ID = 1" << steps << kGone
                                           << pathSteps(&Paths::comSDel, "是否要删除审批环节【1】吗？") << stepsLeft;
        // Added under a path that has gone: no step is written for it.
        QTest::newRow("path step added") << "DELETE FROM 报销审批路径设置 WHERE ID = 1" << steps << kGone
                                         << Scenario([pathCodes](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                OpenDialog<Paths> f;
                                                ClickCell(*f->MSFlexGrid1, 2); // P2
                                                press(f->comSAdd);
                                                press(f->Command1);
                                                // Picks department 10 from the tree that Command1
                                                // opens.
                                                ClickNode(*f->TreeView1, QStringLiteral("$10"));
                                                meanwhile();
                                                press(f->comSSave);
                                                // QCOMPARE returns from its enclosing function on
                                                // failure. Wrapping it in a void lambda lets the
                                                // check run inside a scenario that returns a
                                                // QStringList.
                                                [&] { QCOMPARE(f->comSAdd->text(), QStringLiteral("新增")); }();
                                                return pathCodes(*f);
                                            })
                                         << QStringList{"P1", "P3"};

        // The flows query includes 设置日期 and 终止日期, so an update or stop written by mistake would
        // also change the snapshot.
        const QString flows = "SELECT ID, 流程代号, 流程名称, 设置日期, 终止日期 FROM 签报流程 ORDER BY ID";
        const QString nodes = "SELECT ID, 流程代号, 顺序 FROM 签报流程设置 ORDER BY ID";
        const auto flowCodes = [](const Signs& f) {
            QStringList codes;
            for (int row = 1; row < f.MSFlexGrid1->Rows(); ++row)
                codes << f.MSFlexGrid1->TextMatrix(row, 1);
            return codes;
        };
        // Once F1 is deleted, only F2 and F3 of the reduction type are listed. G1 is of another
        // type, and OLD is stopped.
        const QStringList flowsLeft{"F2 营业减免", "F3 工程减免"};
        QTest::newRow("sign flow saved") << "DELETE FROM 签报流程 WHERE ID = 1" << flows << kGone
                                         << Scenario([flowCodes](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                OpenDialog<Signs> f;
                                                chooseF1(*f);
                                                f->Text2->SetText(QStringLiteral("改名"));
                                                meanwhile();
                                                press(f->Command6);
                                                return flowCodes(*f);
                                            })
                                         << flowsLeft;
        QTest::newRow("sign flow stopped")
            << "DELETE FROM 签报流程 WHERE ID = 1" << flows << kGone
            << Scenario([flowCodes](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   OpenDialog<Signs> f;
                   chooseF1(*f);
                   // The chosen stop date appears in the confirmation text as 2025-03-05.
                   f->DTPicker2->SetValue(QDate(2025, 3, 5));
                   ui.expect("确认要终止 “F1 总部减免” 的审批路径，终止日期为2025-03-05？", ui::vbYes);
                   meanwhile();
                   press(f->Command8);
                   return flowCodes(*f);
               })
            << flowsLeft;
        // Both tables are snapshotted. The deleted flow's nodes must stay in place, not be cleared
        // by the failed delete.
        QTest::newRow("sign flow deleted")
            << "DELETE FROM 签报流程 WHERE ID = 1" << flows + ";" + nodes << kGone
            << Scenario([flowCodes](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   OpenDialog<Signs> f;
                   chooseF1(*f);
                   ui.expect("确认要删除 “F1 总部减免” 的审批路径？", ui::vbYes);
                   meanwhile();
                   press(f->Command9);
                   return flowCodes(*f);
               })
            << flowsLeft;
        QTest::newRow("sign flow node deleted") << "DELETE FROM 签报流程设置 WHERE ID = 1" << nodes << kGone
                                                << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                       OpenDialog<Signs> f;
                                                       chooseF1(*f);
                                                       f->List2->SetListIndex(0);
                                                       meanwhile();
                                                       press(f->Command2);
                                                       // Each line is followed by '=' and its item data,
                                                       // checked only for the two nodes left.
                                                       return LinesWithData(*f->List2);
                                                   })
                                                << QStringList{"财务部 会计 [李四]=2", "财务部 出纳 [王五]=3"};
        // Adds a node under F1 after F1 itself is gone. List2 must then be empty, and the flows
        // relisted.
        QTest::newRow("sign flow node added")
            << "DELETE FROM 签报流程 WHERE ID = 1" << nodes << kGone
            << Scenario([flowCodes](ScriptedUi&, const std::function<void()>& meanwhile) {
                   OpenDialog<Signs> f;
                   chooseF1(*f);
                   ClickNode(*f->TreeView1, QStringLiteral("$20"));
                   f->List1->SetListIndex(0);
                   meanwhile();
                   press(f->Command1);
                   // Void lambda so that a failing QCOMPARE does not have to return a QStringList.
                   [&] { QCOMPARE(f->List2->ListCount(), 0); }();
                   return flowCodes(*f);
               })
            << flowsLeft;

        const QString bonus = "SELECT ID, 编号, 提交部门 FROM 奖金类审批流程设置 ORDER BY ID";
        const QString bonusSteps = "SELECT ID, 编号, 序, 部门, 岗位 FROM 奖金类审批流程详细 ORDER BY ID";
        // Command7 opens the department panel for JL-000001, and Command9 saves it. After the
        // failure the panel must be hidden again.
        QTest::newRow("bonus flow saved") << "DELETE FROM 奖金类审批流程设置 WHERE ID = 1" << bonus << kGone
                                          << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                 OpenDialog<Bonus> f;
                                                 ClickCell(*f->MSFlexGrid1, 1);
                                                 press(f->Command7);
                                                 meanwhile();
                                                 press(f->Command9);
                                                 [&] { QVERIFY(f->Picture1->isHidden()); }();
                                                 return GridRows(*f->MSFlexGrid1);
                                             })
                                          << QStringList{"1|JL-000002||2"};
        QTest::newRow("bonus flow deleted")
            << "DELETE FROM 奖金类审批流程设置 WHERE ID = 1" << bonus + ";" + bonusSteps << kGone
            << Scenario([](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   OpenDialog<Bonus> f;
                   ClickCell(*f->MSFlexGrid1, 1);
                   ui.expect("确认要删除第 JL-000001 个审批流程？ ", ui::vbYes);
                   meanwhile();
                   press(f->Command5);
                   return GridRows(*f->MSFlexGrid1);
               })
            << QStringList{"1|JL-000002||2"};
        // Collects the grid's last column, which the expected {"2"} reads as step IDs. Only step
        // ID 2 of JL-000001 must remain.
        const auto bonusStep = [](QPushButton* Bonus::*button, const QString& question) {
            return Scenario([button, question](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                OpenDialog<Bonus> f;
                ClickCell(*f->MSFlexGrid1, 1);
                ClickCell(*f->MSFlexGrid2, 1);
                if (!question.isEmpty())
                    ui.expect(question, ui::vbYes);
                meanwhile();
                press((*f).*button);
                QStringList ids;
                for (int row = 1; row < f->MSFlexGrid2->Rows(); ++row)
                    ids << f->MSFlexGrid2->TextMatrix(row, f->MSFlexGrid2->Cols() - 1);
                return ids;
            });
        };
        QTest::newRow("bonus step saved") << "DELETE FROM 奖金类审批流程详细 WHERE ID = 1" << bonusSteps << kGone
                                          << bonusStep(&Bonus::Command2, QString()) << QStringList{"2"};
        QTest::newRow("bonus step deleted")
            << "DELETE FROM 奖金类审批流程详细 WHERE ID = 1" << bonusSteps << kGone
            << bonusStep(&Bonus::Command3, "确认要删除第 1 个审批环节？ ") << QStringList{"2"};
        // Deletes JL-000001 while a step for it is being typed. The step grid is left with its
        // header row only, and the flows are relisted.
        QTest::newRow("bonus step added") << "DELETE FROM 奖金类审批流程设置 WHERE ID = 1" << bonusSteps << kGone
                                          << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                 OpenDialog<Bonus> f;
                                                 ClickCell(*f->MSFlexGrid1, 1);
                                                 press(f->Command6);
                                                 f->Text1[0]->SetText(QStringLiteral("20 财务部"));
                                                 f->Text1[1]->SetText(QStringLiteral("20003 文员"));
                                                 meanwhile();
                                                 press(f->Command2);
                                                 [&] { QCOMPARE(f->MSFlexGrid2->Rows(), 1); }();
                                                 return GridRows(*f->MSFlexGrid1);
                                             })
                                          << QStringList{"1|JL-000002||2"};
    }

    // Each row gets its own fresh database with all three fixtures.
    void theActionSaysSoWritesNothingAndRelists()
    {
        QFETCH(QString, remove);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(Scenario, scenario);
        QFETCH(QStringList, listed);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db) && writeBonusFlows(db));
        ScriptedUi ui;
        QStringList before;
        // Concatenates the results of every ';'-separated query in stored.
        const auto snapshot = [&] {
            QStringList rows;
            for (const QString& query : stored.split(u';'))
                rows += db.rows(query);
            return rows;
        };
        // The callback deletes the row, snapshots the tables right after that deletion, and only
        // then queues the expected message. Any write the action makes afterwards therefore shows
        // as a difference.
        const QStringList shown = scenario(ui, [&] {
            QVERIFY(db.exec(remove));
            before = snapshot();
            ui.expect(message);
        });
        // An empty snapshot would mean the scenario never called meanwhile.
        QVERIFY(!before.isEmpty());
        QCOMPARE(snapshot(), before);
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(shown, listed);
    }
};

QTEST_MAIN(TestApprovalRowsGone)
#include "test_approval_rows_gone.moc"
