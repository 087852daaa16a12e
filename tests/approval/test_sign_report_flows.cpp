// The flow side of frm签报流程设置: the flows of a type, the controls after every event, add and
// edit with their checks, 终止 and 删除.

#include "approval_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "approval/sign_report_flows_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/lists.h"

#include <QApplication>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using F = frm签报流程设置;

// Three of the sign-report types as the fixture fills them: kReduction lists three active flows,
// kAdjustment exactly one (G1), and kRename none. The control rows below rely on this split.
const QString kReduction = QStringLiteral("减免签报");
const QString kAdjustment = QStringLiteral("收费标准调整签报");
const QString kRename = QStringLiteral("更名签报");

// A real mouse click, so the button's clicked signal fires as it would for a user. It does nothing
// if the button is disabled.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Picks the type by its position in SignReportTypes(); a name missing from that list gives
// indexOf() -1.
void chooseType(F& f, const QString& type) { f.Combo1->SetListIndex(SignReportTypes().indexOf(type)); }

// Today's date in the yyyy-MM-dd form that the state string and the 终止 message use, so
// expectations follow the day the test runs.
QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// The controls of the state table, in its column order.
QString state(const F& f)
{
    // QWidget::isEnabled() is false whenever a parent is disabled, so these flags show what the
    // user can press, not the widget's own setting.
    const auto on = [](const QWidget* w) { return w->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"); };
    // Fourteen fields joined by "|" so one QCOMPARE checks them all. For example, a freshly opened
    // dialog gives "新增|0|0|0|0|1|open||||1|<today>|0|0": Command7 reads 新增, the four buttons are
    // off, Frame3 is on, Text1 is editable, all texts are empty, Combo2 is not forced off, the
    // picker shows today, there are no nodes and Frame2 is off.
    return QStringList{f.Command7->text(),
                       on(f.Command7),
                       on(f.Command6),
                       on(f.Command8),
                       on(f.Command9),
                       on(f.Frame3),
                       f.Text1->isReadOnly() ? QStringLiteral("locked") : QStringLiteral("open"),
                       f.Text1->Text(),
                       f.Text2->Text(),
                       f.Combo2->Text(),
                       // the list's own state: the header frame may disable it as a whole
                       f.Combo2->testAttribute(Qt::WA_ForceDisabled) ? QStringLiteral("0") : QStringLiteral("1"),
                       f.DTPicker1->Value().toString("yyyy-MM-dd"),
                       QString::number(f.List2->ListCount()),
                       on(f.Frame2)}
        .join(u'|');
}

// Overwrites all three add fields, so one case never leaks into the next. Category index 1 shows
// as "B 营业部门", and -1 leaves no category chosen.
void fillNew(F& f, const QString& code, const QString& name, int category)
{
    f.Text1->SetText(code);
    f.Text2->SetText(name);
    f.Combo2->SetListIndex(category);
}

} // namespace

// Each slot builds its own database from the fixtures and opens its own dialog, so no slot depends
// on another's writes.
class TestSignReportFlows : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before every test function, so each one starts logged in.
    void init() { ApprovalLogin(); }

    void listsTheActiveFlowsOfTheType()
    {
        TestDatabase db(ApprovalTestTables());
        // Both fixtures must be written; QVERIFY ends the slot at the first failure.
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        // Message boxes are answered from this script. pending() must be 0 at the end, so an
        // expected message that never appears fails the test.
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(Lines(*f->Combo1), SignReportTypes());
        // Active categories only.
        QCOMPARE(Lines(*f->Combo2), (QStringList{"A 管理部门", "B 营业部门"}));
        // Before a type is chosen, the grid holds only its header row.
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        chooseType(*f, kReduction);
        // The stopped flow is left out; an ended category shows an empty cell.
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|F1 总部减免|A 管理部门|2024-01-02||1", "2|F2 营业减免|B 营业部门|2024-02-03||2",
                              "3|F3 工程减免||2024-03-04||5"}));
        // Column 5 holds the flow ID (1, 2 and 5 above) and has zero width, so it stays hidden.
        QCOMPARE(f->MSFlexGrid1->ColWidth(5), 0);
        // Selecting the flow of an ended category leaves the category choice as it was.
        ClickCell(*f->MSFlexGrid1, 2);
        QCOMPARE(f->Combo2->Text(), QStringLiteral("B 营业部门"));
        // Row 3's category has ended, so Combo2 keeps "B 营业部门" from the row-2 click while the code
        // still changes to F3.
        ClickCell(*f->MSFlexGrid1, 3);
        QCOMPARE(f->Combo2->Text(), QStringLiteral("B 营业部门"));
        QCOMPARE(f->Text1->Text(), QStringLiteral("F3"));
        QCOMPARE(ui.pending(), 0);
    }

    // Each row is a sequence of events run on a fresh dialog, paired with the state() string
    // expected afterwards.
    void controlsAfterEachEvent_data()
    {
        QTest::addColumn<std::function<void(F&, ScriptedUi&)>>("events");
        QTest::addColumn<QString>("expected");
        const QString t = today();
        // Each lambda is wrapped in std::function because QTest's data stream checks that the
        // value's type exactly matches the column type.
        const auto none = [](F&, ScriptedUi&) {};
        QTest::newRow("opened") << std::function<void(F&, ScriptedUi&)>(none) << "新增|0|0|0|0|1|open||||1|" + t + "|0|0";
        // With flows listed, Command7 becomes usable and Frame3 is shut until a flow or 新增 is
        // chosen.
        QTest::newRow("type chosen, flows listed")
            << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) { chooseType(f, kReduction); })
            << "新增|1|0|0|0|0|open||||1|" + t + "|0|0";
        // A type with no flows goes straight into add mode: the caption reads 取消, Command6 saves
        // and Frame3 is open.
        QTest::newRow("type chosen, none listed")
            << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) { chooseType(f, kRename); })
            << "取消|1|1|0|0|1|open||||1|" + t + "|0|0";
        // 新增 after a selected flow clears the fields and gives the same add state as a type
        // without flows.
        QTest::newRow("新增 pressed") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) {
            chooseType(f, kReduction);
            ClickCell(*f.MSFlexGrid1, 1);
            press(f.Command7);
        }) << "取消|1|1|0|0|1|open||||1|" + t + "|0|0";
        // A selected flow locks the code field, shows its stored data and its 3 nodes, and enables
        // Frame2 and all four buttons.
        const QString selected = "新增|1|1|1|1|1|locked|F1|总部减免|A 管理部门|1|2024-01-02|3|1";
        QTest::newRow("flow selected") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) {
            chooseType(f, kReduction);
            ClickCell(*f.MSFlexGrid1, 1);
        }) << selected;
        // 取消 after typing over the code brings back the selected flow exactly, so the typed "X" is
        // discarded.
        QTest::newRow("取消 pressed") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) {
            chooseType(f, kReduction);
            ClickCell(*f.MSFlexGrid1, 1);
            press(f.Command7);
            f.Text1->SetText("X");
            press(f.Command7);
        }) << selected;
        // With no flow row to return to, 取消 leaves the dialog in add mode.
        QTest::newRow("取消 without a flow row") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) {
            chooseType(f, kRename);
            press(f.Command7);
        }) << "取消|1|1|0|0|1|open||||1|" + t + "|0|0";
        // After a save the new flow counts as selected. Its category list is forced off (own state
        // 0), it has zero nodes and Frame2 is on.
        QTest::newRow("new flow saved") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) {
            chooseType(f, kReduction);
            press(f.Command7);
            fillNew(f, "F9", "新流程", 1);
            press(f.Command6);
        }) << "新增|1|1|1|1|1|locked|F9|新流程|B 营业部门|0|" + t + "|0|0";
        // Every way into add mode lets the category be chosen, also after a save disabled it.
        QTest::newRow("saved, then a type without flows") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi&) {
            chooseType(f, kReduction);
            press(f.Command7);
            fillNew(f, "F9", "新流程", 1);
            press(f.Command6);
            // Choosing a type without flows re-enables Combo2's own state but keeps the text "B
            // 营业部门".
            chooseType(f, kRename);
        }) << "取消|1|1|0|0|1|open|||B 营业部门|1|" + t + "|0|0";
        QTest::newRow("终止 confirmed") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi& ui) {
            chooseType(f, kReduction);
            ClickCell(*f.MSFlexGrid1, 1);
            // The 终止 confirmation carries today's date as the stop date and is shown with Yes and
            // No buttons.
            ui.expect("确认要终止 “F1 总部减免” 的审批路径，终止日期为" + today() + "？", ui::vbYes, std::nullopt,
                      ui::vbYesNo);
            press(f.Command8);
        }) << "新增|1|0|0|0|0|locked||||1|" + t + "|0|0";
        QTest::newRow("删除 confirmed, flows left") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi& ui) {
            chooseType(f, kReduction);
            ClickCell(*f.MSFlexGrid1, 2);
            ui.expect("确认要删除 “F2 营业减免” 的审批路径？", ui::vbYes);
            press(f.Command9);
        }) << "新增|1|0|0|0|0|locked||||1|" + t + "|0|0";
        // Deleting the only flow of kAdjustment leaves no flow row, so the dialog falls back into
        // add mode.
        QTest::newRow("删除 confirmed, last flow") << std::function<void(F&, ScriptedUi&)>([](F& f, ScriptedUi& ui) {
            chooseType(f, kAdjustment);
            ClickCell(*f.MSFlexGrid1, 1);
            ui.expect("确认要删除 “G1 标准调整” 的审批路径？", ui::vbYes);
            press(f.Command9);
        }) << "取消|1|1|0|0|1|open||||1|" + t + "|0|0";
    }
    // QtTest runs this once per data row, each time with a fresh database, script and dialog.
    void controlsAfterEachEvent()
    {
        QFETCH(std::function<void(F&, ScriptedUi&)>, events);
        QFETCH(QString, expected);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        events(*f, ui);
        QCOMPARE(state(*f), expected);
        QCOMPARE(ui.pending(), 0);
    }

    // Each refused save shows one OK-only message titled 枢衡, keeps add mode and leaves no override
    // cursor; only the final valid input writes a row.
    void saveChecksAndTakenCodes()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, kRename);
        // One message serves both taken codes below.
        const QString taken = QStringLiteral("流程代号已经被使用，请输入其他的代号！");
        // G1 belongs to another type, OLD is stopped: both still hold their codes.
        for (const auto& [code, name, category, message] :
             QList<std::tuple<QString, QString, int, QString>>{{"", "名称", 0, "请输入流程代号"},
                                                               {"N 1", "名称", 0, "流程代号中不能含有空格，请重新输入"},
                                                               {"N1", "", 0, "请输入流程名称"},
                                                               {"N1", "名称", -1, "请选择部门类别"},
                                                               {"G1", "名称", 0, taken},
                                                               {"OLD", "名称", 0, taken}}) {
            fillNew(*f, code, name, category);
            ui.expect(message, ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
            press(f->Command6);
            QCOMPARE(f->Command7->text(), QStringLiteral("取消"));
            // A refused save must not leave a wait cursor pushed on the application.
            QVERIFY(!QApplication::overrideCursor());
        }
        // Still the fixture's 5 flows: none of the refused inputs wrote anything.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 签报流程"), QStringList{"5"});
        fillNew(*f, "N1", "更名一", 1);
        // The picker's date becomes the stored set date in place of today.
        f->DTPicker1->SetValue(QDate(2025, 7, 8));
        press(f->Command6);
        // The new row gets ID 6, stores the category as its code "B" rather than the shown text,
        // and has no stop date.
        QCOMPARE(db.rows("SELECT 流程代号, 流程名称, 签报类别, 部门类别, substr(设置日期, 1, 10), 终止日期 IS NULL"
                         " FROM 签报流程 WHERE ID = 6"),
                 QStringList{"N1|更名一|更名签报|B|2025-07-08|1"});
        // The row is the only one of the type, so it is grid row 1 with its ID 6 in the hidden
        // column.
        QCOMPARE(GridRows(*f->MSFlexGrid1), QStringList{"1|N1 更名一|B 营业部门|2025-07-08||6"});
        QCOMPARE(ui.pending(), 0);
    }

    // Quotes reach the table as typed; an edit changes name and set date only, whatever the
    // category list shows; 终止 finds the flow by its quoted code.
    void quotesEditAndStop()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        // A locale whose short dates read day first changes nothing shown or stored.
        const QLocale before;
        // Spanish short dates put the day first, so any date formatted through the locale would
        // show here.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, kReduction);
        press(f->Command7);
        // Both single and double quotes appear in the fields, so quoting in the written SQL is
        // exercised.
        fillNew(*f, "Q'1", "O'Brien \"减免\"", 0);
        f->DTPicker1->SetValue(QDate(2025, 1, 2));
        press(f->Command6);
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("4|Q'1 O'Brien \"减免\"|A 管理部门|2025-01-02||6"));
        ClickCell(*f->MSFlexGrid1, 4);
        QCOMPARE(f->Text1->Text(), QStringLiteral("Q'1"));
        QCOMPARE(f->Text2->Text(), QStringLiteral("O'Brien \"减免\""));
        f->Text2->SetText("改'名");
        // The category changes to B, yet the stored row below keeps A: an edit writes only the
        // name and the set date.
        f->Combo2->SetListIndex(1);
        f->DTPicker1->SetValue(QDate(2025, 3, 4));
        press(f->Command6);
        QCOMPARE(db.rows("SELECT 流程代号, 流程名称, 签报类别, 部门类别, substr(设置日期, 1, 10) FROM 签报流程 WHERE ID = 6"),
                 QStringList{"Q'1|改'名|减免签报|A|2025-03-04"});
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("4|Q'1 改'名|A 管理部门|2025-03-04||6"));
        f->DTPicker2->SetValue(QDate(2025, 3, 5));
        // DTPicker2 still shows yyyy-MM-dd under the Spanish locale.
        QCOMPARE(f->DTPicker2->text(), QStringLiteral("2025-03-05"));
        // Answering No must leave the stop date empty.
        ui.expect("确认要终止 “Q'1 改'名” 的审批路径，终止日期为2025-03-05？", ui::vbNo);
        press(f->Command8);
        QCOMPARE(db.rows("SELECT 终止日期 IS NULL FROM 签报流程 WHERE ID = 6"), QStringList{"1"});
        ui.expect("确认要终止 “Q'1 改'名” 的审批路径，终止日期为2025-03-05？", ui::vbYes);
        press(f->Command8);
        // Restored before the remaining checks, so later slots run with the default locale.
        QLocale::setDefault(before);
        QCOMPARE(db.rows("SELECT substr(终止日期, 1, 10) FROM 签报流程 WHERE ID = 6"), QStringList{"2025-03-05"});
        // The stopped flow stays listed until a type is chosen again; its nodes stay.
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("4|Q'1 改'名|A 管理部门|2025-03-04|2025-03-05|6"));
        chooseType(*f, kAdjustment);
        chooseType(*f, kReduction);
        // Header plus three active flows: after reloading, the stopped flow is left out.
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
        QCOMPARE(ui.pending(), 0);
    }

    void deleteTakesTheNodes()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, kReduction);
        ClickCell(*f->MSFlexGrid1, 1);
        // Answering No keeps all 4 node rows of the fixture.
        ui.expect("确认要删除 “F1 总部减免” 的审批路径？", ui::vbNo);
        press(f->Command9);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 签报流程设置"), QStringList{"4"});
        ui.expect("确认要删除 “F1 总部减免” 的审批路径？", ui::vbYes);
        press(f->Command9);
        QCOMPARE(db.rows("SELECT 流程代号 FROM 签报流程 ORDER BY ID"), (QStringList{"F2", "G1", "OLD", "F3"}));
        // Only G1's node is left, so F1's nodes went with the flow.
        QCOMPARE(db.rows("SELECT 流程代号 FROM 签报流程设置"), QStringList{"G1"});
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|F2 营业减免|B 营业部门|2024-02-03||2", "2|F3 工程减免||2024-03-04||5"}));
        // A refused delete of the nodes keeps the flow too.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE DELETE ON 签报流程设置 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        chooseType(*f, kAdjustment);
        ClickCell(*f->MSFlexGrid1, 1);
        ui.expect("确认要删除 “G1 标准调整” 的审批路径？", ui::vbYes);
        // Two answers are queued in order: the confirmation, then the error box with the
        // database's number and description.
        ui.expect("错误号：1811\n错误描述：refused", ui::vbOK, QStringLiteral("枢衡"));
        press(f->Command9);
        // The refused node delete also keeps the flow row of G1.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 签报流程 WHERE 流程代号 = 'G1'"), QStringList{"1"});
        QCOMPARE(ui.pending(), 0);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TestSignReportFlows)
#include "test_sign_report_flows.moc"
