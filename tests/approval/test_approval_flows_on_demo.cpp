// The sign-report and bonus flow dialogs as the program opens them from its menu registry on
// its demo database: a flow of each kind added with nodes or steps, reordered and deleted.

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "tree_clicks.h"

#include "app/demo_database.h"
#include "app/subsystems.h"
#include "approval/bonus_flows_dialog.h"
#include "approval/sign_report_flows_dialog.h"
#include "platform/db/connection.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/dialog_openers.h"
#include "shell/shared_connection.h"
#include "test_database.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Runs two dialogs the way the menu opens them, against one demo SQLite file that m_dir keeps for
// the whole run. Both tests share that file, so the second test sees whatever the first one left
// behind.
class TestApprovalFlowsOnDemo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Reads back what a dialog stored. Each row comes back as one string with its columns joined
    // by '|', as in "20001|1".
    static QStringList rows(const QString& sql) { return QueryRows(sql); }

private slots:
    // Builds the demo database in the temporary directory, opens the shared connection on it, and
    // registers the dialog openers. FindDialogOpener in the tests below depends on that
    // registration.
    void initTestCase()
    {
        const QString path = m_dir.filePath("demo.sqlite");
        QVERIFY(CreateDemoDatabase(path).ok());
        QVERIFY(gConn.open("Provider=SQLite;Data Source=" + path).ok());
        RegisterDialogOpeners();
    }
    // Closes the shared connection opened in initTestCase.
    void cleanupTestCase() { gConn.close(); }

    void aSignReportFlowWithNodes()
    {
        ScriptedUi ui;
        const DialogOpener* opener = FindDialogOpener("frm签报流程设置");
        QVERIFY(opener);
        bool shown = false;
        // The script runs while the form is modal, because showModal returns only after the form
        // closes. The script closes it at the end with Command5.
        ui.onModal([&](QWidget* form) {
            auto* f = dynamic_cast<frm签报流程设置*>(form);
            QVERIFY(f);
            shown = true;
            f->Combo1->SetListIndex(0);
            // The demo database holds one flow of the first sign-report type, listed on grid row
            // 1.
            QCOMPARE(GridRows(*f->MSFlexGrid1), QStringList{"1|JM01 物业费减免|2 服务部门|2024-01-02||1"});
            // Command7 starts a new flow, and Command6 stores it with code JL02. The new flow is
            // then chosen on grid row 2, which enables the node frame.
            f->Command7->click();
            f->Text1->SetText("JM02");
            f->Text2->SetText("车位费减免");
            f->Combo2->SetListIndex(1);
            f->Command6->click();
            ClickCell(*f->MSFlexGrid1, 2);
            QVERIFY(f->Frame2->isEnabled());
            ClickNode(*f->TreeView1, QStringLiteral("$20"));
            QCOMPARE(Lines(*f->List1), (QStringList{"财务部 财务经理 [张伟]", "财务部 会计 [刘芳]"}));
            // Second line first, then first line. The stored 顺序 values 1 and 2 show the order
            // List2 ends with after the Command3 step below.
            for (int line : {1, 0}) {
                f->List1->SetListIndex(line);
                f->Command1->click();
            }
            f->List2->SetListIndex(1);
            f->Command3->click();
            f->Command10->click();
            QCOMPARE(rows("SELECT 岗位编号, 顺序 FROM 签报流程设置 WHERE 流程代号 = 'JM02' ORDER BY 顺序"),
                     (QStringList{"20001|1", "20002|2"}));
            // The confirmation must be answered before Command9 runs. Both the flow row and its
            // node rows are then expected to be gone.
            ui.expect("确认要删除 “JM02 车位费减免” 的审批路径？", ui::vbYes);
            f->Command9->click();
            QCOMPARE(rows("SELECT COUNT(*) FROM 签报流程设置 WHERE 流程代号 = 'JM02'"), QStringList{"0"});
            QCOMPARE(rows("SELECT COUNT(*) FROM 签报流程 WHERE 流程代号 = 'JM02'"), QStringList{"0"});
            f->Command5->click();
        });
        opener->showModal(Pointer::Hourglass); // the menu shows it modally
        QVERIFY(shown);
        QCOMPARE(ui.pending(), 0);
    }

    void aBonusFlowWithSteps()
    {
        ScriptedUi ui;
        const DialogOpener* opener = FindDialogOpener("frm奖金类审批流程设置");
        QVERIFY(opener);
        // Shown without a modal loop, so the form is fetched with LoadedForm and must be unloaded
        // at the end of the test.
        opener->show(Pointer::Hourglass);
        auto* f = LoadedForm<frm奖金类审批流程设置>();
        QVERIFY(f);
        // Five rows including header row 0.
        QCOMPARE(f->MSFlexGrid1->Rows(), 5);
        f->Command4->click();
        ClickCheckBox(*f->TreeView2, f->TreeView2->Node("$10"));
        f->Command9->click();
        // The new flow takes the next number, JL-000003 with 流水号 3. The ticked department is
        // stored as "|code name", with a leading '|'.
        QCOMPARE(rows("SELECT 编号, 提交部门, 流水号 FROM 奖金类审批流程设置 ORDER BY ID DESC LIMIT 1"),
                 QStringList{"JL-000003||10 总经理办公室|3"});
        // Adds department 20 first, then 10, each with the first position line. Command11[0] opens
        // the department tree and Command11[1] the position list.
        for (const char* dept : {"$20", "$10"}) {
            f->Command6->click();
            f->Command11[0]->click();
            ClickNode(*f->TreeView1, QString::fromLatin1(dept));
            f->Command11[1]->click();
            f->List1->SetListIndex(0);
            f->Command2->click();
        }
        // Moves the just-added step up, so department 10 ends at 序 1 and department 20 at 序 2.
        f->Command8[1]->click();
        QCOMPARE(rows("SELECT 序, 部门, 岗位 FROM 奖金类审批流程详细 WHERE 编号 = 'JL-000003' ORDER BY 序"),
                 (QStringList{"1|10|10001", "2|20|20001"}));
        // The expected question ends with a space; it must match the dialog's text exactly.
        ui.expect("确认要删除第 JL-000003 个审批流程？ ", ui::vbYes);
        f->Command5->click();
        QCOMPARE(rows("SELECT COUNT(*) FROM 奖金类审批流程详细 WHERE 编号 = 'JL-000003'"), QStringList{"0"});
        QCOMPARE(ui.pending(), 0);
        // Closes the form opened with show above.
        f->Unload();
    }
};

QTEST_MAIN(TestApprovalFlowsOnDemo)
#include "test_approval_flows_on_demo.moc"
