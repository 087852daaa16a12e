// Every documents dialog that changes or deletes a listed row, when another user deleted that row
// after the list was read (an urgency period: after the dialog read it), or adds a row under a
// type or document another user deleted: the action says so, writes nothing, and the list shows
// what is stored.

#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"

#include "documents/body_template_dialog.h"
#include "documents/document_children.h"
#include "documents/document_options_dialog.h"
#include "documents/document_types_dialog.h"
#include "documents/routing_dialog.h"
#include "documents/seal_register_dialog.h"
#include "documents/urgency_levels_dialog.h"
#include "documents/urgency_periods_dialog.h"
#include "documents/usage_departments_dialog.h"
#include "organisation/organisation.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <functional>

namespace {

using Hub = FrmXZ文件类型及名称设置;
// The text every row expects. The option rows put an error-number line before it.
const QString kGone = QStringLiteral("该记录已被其他用户删除。");

QList<db::TableDef> tables() { return ShellTables() + OrganisationTables() + DocumentsTables(); }

// Types 01 (ID 1) and 02; documents D-1 (ID 1, common) and D-2 of type 01, one attachment of
// each; routing steps of D-1 at 财务部's 经理 and 会计; seals 甲章 and 丙章 in use; two options
// of D-1; 财务部 using each document; urgency levels 特急 and 平件; the periods 紧急 (24 hours, P1
// exempt) and 一般 (72 hours).
bool writeFixture(TestDatabase& db)
{
    const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型", "公用"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "工号", "岗位类别代号"};
    const QStringList step{"文件编号", "部门编号", "岗位编号", "环节序号"};
    const QStringList seal{"编号", "名称", "高度", "宽度", "部门", "岗位"};
    const QStringList level{"紧急程度", "时限", "序"};
    const QStringList period{"名称", "时间长度", "岗位"};
    // && stops at the first failed insert. Rows go into empty tables in this order, so 01, D-1,
    // the D-1 attachment, the first step, 甲章, 甲选项 and D-1's usage row each get ID 1, which the
    // DELETE statements below rely on. P2 has no employee, and 一般 has no post.
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称"}, {"C", "职员"})
        && db.insert("职能部门new", {"职能部门编号", "职能部门名称", "显示协调位置", "职能部门类别代号"},
                     {"20", "财务部", 1, "A"})
        && db.insert("员工档案", {"工号", "姓名"}, {"E1", "王五"})
        && db.insert("岗位信息new", position, {"P1", "经理", "20", "E1", "C"})
        && db.insert("岗位信息new", position, {"P2", "会计", "20", QVariant(), "C"})
        && db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"01", "发文"})
        && db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"02", "收文"})
        && db.insert("XZ文件名称", document, {"D-1", "会议通知", "01", "多级", 1})
        && db.insert("XZ文件名称", document, {"D-2", "年度公告", "01", "多级", 0})
        && db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                     {1, "D-1", "范文", "doc", QByteArray("old")})
        && db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                     {2, "D-2", "附表", "xls", QByteArray("other")})
        && db.insert("XZ文件默认流转路径设置", step, {"D-1", "20", "P1", 1})
        && db.insert("XZ文件默认流转路径设置", step, {"D-1", "20", "P2", 2})
        && db.insert("XZ印章设置", seal, {"AAAAAAAAAAAAAAA", "甲章", 4, 4, "20", "P1"})
        && db.insert("XZ印章设置", seal, {"CCCCCCCCCCCCCCC", "丙章", 3, 3, "20", "P2"})
        && db.insert("XZ文件辅助选项", {"文件编号", "选项"}, {"D-1", "甲选项"})
        && db.insert("XZ文件辅助选项", {"文件编号", "选项"}, {"D-1", "乙选项"})
        && db.insert("文件使用部门设置", {"文件编号", "部门"}, {"D-1", "20"})
        && db.insert("文件使用部门设置", {"文件编号", "部门"}, {"D-2", "20"})
        && db.insert("XZ紧急程度", level, {"特急", 2, 1}) && db.insert("XZ紧急程度", level, {"平件", 0, 2})
        && db.insert("紧急程度时间段设置", period, {"紧急", 24, "P1"})
        && db.insert("紧急程度时间段设置", period, {"一般", 72, QVariant()});
}

// QVERIFY2 returns only from this void helper. A disabled button is reported by its object name
// and not pressed, and the scenario carries on so its rows can still be compared.
void clickButton(QPushButton* button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    button->click();
}

// The hub with type 01 chosen, and with the document in this row of its grid when it is given.
struct HubOn {
    // OpenDialog keeps the hub open for the HubOn's lifetime, so the scenario can read its grids
    // after the action.
    OpenDialog<Hub> f;
    explicit HubOn(int documentRow = 0)
    {
        // Row 1 of MSFlexGrid1 is type 01, and documentRow 1 of MSFlexGrid2 is D-1 under it.
        ClickCell(*f->MSFlexGrid1, 1);
        if (documentRow > 0)
            ClickCell(*f->MSFlexGrid2, documentRow);
    }
};

// A case opens its dialog and chooses the row, lets the test delete that row behind the dialog
// (`meanwhile`), presses the action and returns the rows of the list the row was chosen from.
using Scenario = std::function<QStringList(ScriptedUi&, const std::function<void()>& meanwhile)>;

} // namespace

// QTest::addColumn<Scenario> and QFETCH can only store a std::function once it is a registered
// metatype.
Q_DECLARE_METATYPE(Scenario)

class TestDocumentRowsGone : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The attachment's copy and the seal pictures go to a data folder of the test's own.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        // A QTemporaryFile has its name only after open(). It is flushed so that a dialog that
        // reads it by that name finds "new content".
        QVERIFY(m_upload.open());
        m_upload.write("new content");
        m_upload.flush();
    }

    // remove runs behind the open dialog, and stored is queried just after it and again after the
    // test. A scenario drives one dialog, listed holds the rows it must show afterwards, and
    // message is the box the action must raise.
    void theActionSaysSoWritesNothingAndRelists_data()
    {
        // Deleting D-1 is used by the rows that add something under D-1, so the parent is gone
        // when the add is pressed.
        const QString documentGone = QStringLiteral("DELETE FROM XZ文件名称 WHERE ID = 1");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("message");

        // A refused change would show in 类型名称 and a refused delete in the row count.
        const QString types = "SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 ORDER BY ID";
        QTest::newRow("type changed") << "DELETE FROM XZ文件类型 WHERE ID = 1" << types
                                      << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                             HubOn hub;
                                             hub.f->Text2->SetText(QStringLiteral("发文（改）"));
                                             meanwhile();
                                             clickButton(hub.f->Command2);
                                             // QCOMPARE expands to a bare return on failure, which
                                             // cannot compile in a lambda returning QStringList.
                                             // Wrapping it in an immediately called lambda keeps
                                             // the failure local. After the refusal, Command1 is
                                             // expected to read 取消.
                                             [&] { QCOMPARE(hub.f->Command1->text(), QStringLiteral("取消")); }();
                                             return GridRows(*hub.f->MSFlexGrid1);
                                         })
                                      << QStringList{"1|02|收文|2"} << kGone;
        QTest::newRow("type deleted") << "DELETE FROM XZ文件类型 WHERE ID = 1" << types
                                      << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                             HubOn hub;
                                             meanwhile();
                                             clickButton(hub.f->Command3);
                                             return GridRows(*hub.f->MSFlexGrid1);
                                         })
                                      << QStringList{"1|02|收文|2"} << kGone;

        // The rule a save writes with the document counts too.
        const QString documents = "SELECT ID, 文件编号, 文件名称, 流程类型, 公用, (SELECT COUNT(*) FROM 编码规则)"
                                  " FROM XZ文件名称 ORDER BY ID";
        // Only D-2 remains after the deletion, and the hub's grid is expected to list it alone
        // with the stored values.
        QTest::newRow("document saved") << "DELETE FROM XZ文件名称 WHERE ID = 1" << documents
                                        << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                               HubOn hub(1);
                                               hub.f->Text4->SetText(QStringLiteral("会议通知（改）"));
                                               meanwhile();
                                               clickButton(hub.f->Command5);
                                               return GridRows(*hub.f->MSFlexGrid2);
                                           })
                                        << QStringList{"1|D-2|年度公告||多级|否|2"} << kGone;
        // Here the type, not a document, is deleted behind the new document D-9. The refusal
        // leaves the type grid listing 02 alone.
        QTest::newRow("document added") << "DELETE FROM XZ文件类型 WHERE ID = 1" << documents
                                        << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                               HubOn hub;
                                               clickButton(hub.f->Command6);
                                               hub.f->Text3->SetText(QStringLiteral("D-9"));
                                               hub.f->Text4->SetText(QStringLiteral("新文件"));
                                               meanwhile();
                                               clickButton(hub.f->Command5);
                                               return GridRows(*hub.f->MSFlexGrid1);
                                           })
                                        << QStringList{"1|02|收文|2"} << kGone;
        QTest::newRow("document deleted") << "DELETE FROM XZ文件名称 WHERE ID = 1" << documents
                                          << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                 HubOn hub(1);
                                                 meanwhile();
                                                 clickButton(hub.f->Command4);
                                                 return GridRows(*hub.f->MSFlexGrid2);
                                             })
                                          << QStringList{"1|D-2|年度公告||多级|否|2"} << kGone;
        // Unticking Check6 is itself the action; there is no button press, and the refusal comes
        // from the change of value.
        QTest::newRow("document made not common") << "DELETE FROM XZ文件名称 WHERE ID = 1" << documents
                                                  << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                         HubOn hub(1);
                                                         meanwhile();
                                                         hub.f->Check6->SetValue(CheckBox::vbUnchecked);
                                                         return GridRows(*hub.f->MSFlexGrid2);
                                                     })
                                                  << QStringList{"1|D-2|年度公告||多级|否|2"} << kGone;

        // 模板内容 is included so a replaced attachment would show as "new content" in the stored
        // rows.
        const QString attachments = "SELECT ID, 文件编号, 模板标题, 模板内容 FROM XZ文件附件模板 ORDER BY ID";
        // The file name is captured by value because the lambdas run later, in the test function,
        // after this data function has returned.
        const QString upload = m_upload.fileName();
        QTest::newRow("attachment replaced") << "DELETE FROM XZ文件附件模板 WHERE ID = 1" << attachments
                                             << Scenario([upload](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                    HubOn hub(1);
                                                    ClickCell(*hub.f->MSFlexGrid3, 1);
                                                    hub.f->Text5->SetText(upload);
                                                    meanwhile();
                                                    clickButton(hub.f->Command10);
                                                    return GridRows(*hub.f->MSFlexGrid3);
                                                })
                                             << QStringList() << kGone;
        QTest::newRow("attachment deleted") << "DELETE FROM XZ文件附件模板 WHERE ID = 1" << attachments
                                            << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                                   HubOn hub(1);
                                                   ClickCell(*hub.f->MSFlexGrid3, 1);
                                                   meanwhile();
                                                   clickButton(hub.f->Command9);
                                                   return GridRows(*hub.f->MSFlexGrid3);
                                               })
                                            << QStringList() << kGone;
        // Added under a document that has gone: the type's documents as stored.
        QTest::newRow("attachment added")
            << documentGone << attachments << Scenario([upload](ScriptedUi&, const std::function<void()>& meanwhile) {
                   // Command11 starts a new attachment. Its title, type txt and file are filled in
                   // before D-1 is deleted, and the hub relists the type's documents because the
                   // parent document is gone.
                   HubOn hub(1);
                   clickButton(hub.f->Command11);
                   hub.f->Text6->SetText(QStringLiteral("新范文"));
                   hub.f->Combo1->SetText(QStringLiteral("txt"));
                   hub.f->Text5->SetText(upload);
                   meanwhile();
                   clickButton(hub.f->Command10);
                   return GridRows(*hub.f->MSFlexGrid2);
               })
            << QStringList{"1|D-2|年度公告||多级|否|2"} << kGone;
        // stored is the template count, so any template written under the deleted document would
        // raise it.
        QTest::newRow("body template saved")
            << documentGone << QStringLiteral("SELECT COUNT(*) FROM XZ文件模板")
            << Scenario([](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   QString shown;
                   // The dialog is modal, so it is driven from the handler. shown is read there,
                   // while the dialog is still open: the user's 正文 stays in Text3 after the
                   // refusal.
                   ui.onModal([&](QWidget* form) {
                       auto* f = dynamic_cast<frmXZ文件模板设置*>(form);
                       QVERIFY(f);
                       f->Text3->SetText(QStringLiteral("正文"));
                       meanwhile();
                       clickButton(f->Command1);
                       shown = f->Text3->Text();
                   });
                   ShowBodyTemplateDialog(QStringLiteral("1"), QStringLiteral("会议通知"));
                   // A dialog closed inside the handler may be queued for deletion. Delivering
                   // DeferredDelete events now destroys it before the next row opens another.
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   return QStringList{shown};
               })
            << QStringList{"正文"} << kGone;

        const QString steps = "SELECT ID, 岗位编号, 环节序号 FROM XZ文件默认流转路径设置 ORDER BY ID";
        // Builds a scenario on the routing dialog opened for D-1 from the hub. Row 1 of its step
        // grid is chosen before the deletion. multiLevel defaults to true, and the single-level
        // add passes false.
        const auto routing = [](const std::function<void(frmXZ文件默认流转路径设置&)>& press, bool multiLevel = true) {
            return Scenario([press, multiLevel](ScriptedUi&, const std::function<void()>& meanwhile) {
                HubOn hub(1);
                DocumentChildContext context;
                context.formTag = QStringLiteral("D-1");
                context.labelTag = QStringLiteral("0");
                context.multiLevel = multiLevel;
                OpenRoutingDialog(context);
                frmXZ文件默认流转路径设置* f = LoadedForm<frmXZ文件默认流转路径设置>();
                ClickCell(*f->MSFlexGrid2, 1);
                meanwhile();
                press(*f);
                // The rows are read before Unload, while the form is still loaded.
                const QStringList rows = GridRows(*f->MSFlexGrid2);
                f->Unload();
                return rows;
            });
        };
        // After step ID 1 is deleted, only the P2 会计 step is listed, with its stored number 2.
        QTest::newRow("routing step saved") << "DELETE FROM XZ文件默认流转路径设置 WHERE ID = 1" << steps
                                            << routing([](frmXZ文件默认流转路径设置& f) { clickButton(f.Command9); })
                                            << QStringList{"1|20 财务部|P2 会计|2|否|2"} << kGone;
        QTest::newRow("routing step deleted") << "DELETE FROM XZ文件默认流转路径设置 WHERE ID = 1" << steps
                                              << routing([](frmXZ文件默认流转路径设置& f) { clickButton(f.Command8); })
                                              << QStringList{"1|20 财务部|P2 会计|2|否|2"} << kGone;
        // Added under a document that has gone: its steps as stored.
        const QStringList bothSteps{"1|20 财务部|P1 经理|1|否|1", "2|20 财务部|P2 会计|2|否|2"};
        // Command6 starts a new step; the department and post are typed in, then saved with
        // Command9.
        const auto addStep = [](frmXZ文件默认流转路径设置& f) {
            clickButton(f.Command6);
            f.Text13->SetText(QStringLiteral("20 财务部"));
            f.Text1->SetText(QStringLiteral("P3 出纳"));
            clickButton(f.Command9);
        };
        // The single-level form adds by ticking the node GP1 under $20 between two presses of
        // Command6.
        const auto tickAndAdd = [](frmXZ文件默认流转路径设置& f) {
            clickButton(f.Command6);
            ClickNode(*f.TreeView1, "$20");
            ClickCheckBox(*f.TreeView1, f.TreeView1->Node("GP1"));
            clickButton(f.Command6);
        };
        QTest::newRow("routing step added") << documentGone << steps << routing(addStep) << bothSteps << kGone;
        QTest::newRow("single-level steps added")
            << documentGone << steps << routing(tickAndAdd, false) << bothSteps << kGone;
        // The neighbour is gone: the chosen step keeps its number.
        QTest::newRow("routing step moved down")
            << "DELETE FROM XZ文件默认流转路径设置 WHERE ID = 2" << steps
            << routing([](frmXZ文件默认流转路径设置& f) { clickButton(f.Command32[1]); })
            << QStringList{"1|20 财务部|P1 经理|1|否|1"} << kGone;

        // 作废日期 and 作废原因 are included so a refused void would show in the stored rows.
        const QString seals = "SELECT ID, 名称, 高度, 作废日期, 作废原因 FROM XZ印章设置 ORDER BY ID";
        QTest::newRow("seal changed") << "DELETE FROM XZ印章设置 WHERE ID = 1" << seals
                                      << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                             OpenDialog<frm印章设置> f;
                                             ClickCell(*f->MSFlexGrid1, 1);
                                             f->Text3->SetText(QStringLiteral("5"));
                                             meanwhile();
                                             clickButton(f->Command6);
                                             return GridRows(*f->MSFlexGrid1);
                                         })
                                      << QStringList{"1|丙章|3|3|20 财务部|P2 会计||2"} << kGone;
        // Voiding asks for confirmation first. The reason 遗失 is typed before 甲章 is deleted, and
        // Command13 then meets the deletion; Picture5 is expected hidden afterwards.
        QTest::newRow("seal voided") << "DELETE FROM XZ印章设置 WHERE ID = 1" << seals
                                     << Scenario([](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                                            OpenDialog<frm印章设置> f;
                                            ClickCell(*f->MSFlexGrid1, 1);
                                            ui.expect(QStringLiteral("是否要停止使用甲章这个印章？"), ui::vbYes);
                                            clickButton(f->Command7);
                                            f->Text11->setPlainText(QStringLiteral("遗失"));
                                            meanwhile();
                                            clickButton(f->Command13);
                                            [&] { QVERIFY(f->Picture5->isHidden()); }();
                                            return GridRows(*f->MSFlexGrid1);
                                        })
                                     << QStringList{"1|丙章|3|3|20 财务部|P2 会计||2"} << kGone;

        QTest::newRow("option changed") << "DELETE FROM XZ文件辅助选项 WHERE ID = 1"
                                        << "SELECT ID, 选项 FROM XZ文件辅助选项 ORDER BY ID"
                                        << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                               // This dialog is not wrapped in OpenDialog, so the
                                               // scenario reads its list and unloads it itself.
                                               frmXZ文件辅助选项设置* f = ShowDocumentOptionsDialog("D-1", "会议通知");
                                               f->List1->SetListIndex(0);
                                               f->Text2->SetText(QStringLiteral("丙选项"));
                                               meanwhile();
                                               clickButton(f->Command2);
                                               const QStringList lines = LinesWithData(*f->List1);
                                               f->Unload();
                                               return lines;
                                           })
                                        << QStringList{"乙选项=2"}
                                        // This dialog's own error box: number and text on two lines.
                                        << "错误号-2147217864\n" + kGone;
        // After D-1 is deleted, the dialog is expected to keep listing its two stored options with
        // their IDs.
        QTest::newRow("option added") << documentGone << "SELECT ID, 文件编号, 选项 FROM XZ文件辅助选项 ORDER BY ID"
                                      << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                                             frmXZ文件辅助选项设置* f = ShowDocumentOptionsDialog("D-1", "会议通知");
                                             clickButton(f->Command1);
                                             f->Text2->SetText(QStringLiteral("丙选项"));
                                             meanwhile();
                                             clickButton(f->Command2);
                                             const QStringList lines = LinesWithData(*f->List1);
                                             f->Unload();
                                             return lines;
                                         })
                                      << QStringList{"甲选项=1", "乙选项=2"} << "错误号-2147217864\n" + kGone;

        // Modal like the template dialog: the deletion is confirmed with Yes and the rows are read
        // inside the handler, while the form is open.
        QTest::newRow("usage department deleted")
            << "DELETE FROM 文件使用部门设置 WHERE ID = 1"
            << "SELECT ID, 文件编号, 部门 FROM 文件使用部门设置 ORDER BY ID"
            << Scenario([](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   QStringList rows;
                   ui.onModal([&](QWidget* form) {
                       auto* f = dynamic_cast<frm文件类型的使用部门*>(form);
                       QVERIFY(f);
                       ClickCell(*f->MSFlexGrid1, 1);
                       ui.expect(QStringLiteral("确认要删除 20 财务部 这个使用部门？"), ui::vbYes);
                       meanwhile();
                       clickButton(f->Command3);
                       rows = GridRows(*f->MSFlexGrid1);
                   });
                   ShowDocumentUsageDepartments(QStringLiteral("会议通知"), QStringLiteral("D-1"));
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   return rows;
               })
            << QStringList() << kGone;
        // Command1, Command5, node $20 and Label3[0] pick 财务部 before D-1 is deleted. The grid is
        // expected to show D-1's one stored department.
        QTest::newRow("usage department added")
            << documentGone << "SELECT ID, 文件编号, 部门 FROM 文件使用部门设置 ORDER BY ID"
            << Scenario([](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   QStringList rows;
                   ui.onModal([&](QWidget* form) {
                       auto* f = dynamic_cast<frm文件类型的使用部门*>(form);
                       QVERIFY(f);
                       clickButton(f->Command1);
                       clickButton(f->Command5);
                       ClickNode(*f->TreeView1, "$20");
                       clickButton(f->Label3[0]);
                       meanwhile();
                       clickButton(f->Command2);
                       rows = GridRows(*f->MSFlexGrid1);
                   });
                   ShowDocumentUsageDepartments(QStringLiteral("会议通知"), QStringLiteral("D-1"));
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   return rows;
               })
            << QStringList{"1|20 财务部"} << kGone;
        QTest::newRow("urgency level deleted")
            << "DELETE FROM XZ紧急程度 WHERE ID = 1"
            << "SELECT ID, 紧急程度, 序 FROM XZ紧急程度 ORDER BY ID"
            << Scenario([](ScriptedUi& ui, const std::function<void()>& meanwhile) {
                   OpenDialog<frm文件紧急程度及处理时限设置> f;
                   // The click goes to the limit column of row 1, 特急, before Command5 asks to
                   // delete it.
                   ClickCell(*f->MSFlexGrid1, 1, frm文件紧急程度及处理时限设置::colLimit);
                   ui.expect(QStringLiteral("是否要删除特急?"), ui::vbYes);
                   meanwhile();
                   clickButton(f->Command5);
                   return GridRows(*f->MSFlexGrid1);
               })
            << QStringList{"1|平件|0|||2"} << kGone;
        // Not created anew behind the user's back, and 一般 not written either.
        QTest::newRow("urgency periods saved")
            << "DELETE FROM 紧急程度时间段设置 WHERE 名称 = '紧急'"
            << "SELECT 名称, 时间长度, 岗位 FROM 紧急程度时间段设置 ORDER BY 名称"
            << Scenario([](ScriptedUi&, const std::function<void()>& meanwhile) {
                   OpenDialog<frm紧急程度时间段设置> f;
                   // The lambda keeps QCOMPARE's bare return out of a lambda that returns
                   // QStringList.
                   [&] { QCOMPARE(f->Text3->text(), QStringLiteral("P1 经理")); }();
                   f->Text1->setText(QStringLiteral("12"));
                   f->Text2->setText(QStringLiteral("48"));
                   meanwhile();
                   clickButton(f->Command1);
                   return QStringList{f->Text1->text(), f->Text3->text(), f->Text2->text(), f->Text4->text()};
               })
            << QStringList{"0", "", "72", ""} << kGone;
    }

    void theActionSaysSoWritesNothingAndRelists()
    {
        QFETCH(QString, remove);
        QFETCH(QString, stored);
        QFETCH(Scenario, scenario);
        QFETCH(QStringList, listed);
        QFETCH(QString, message);
        // Each row gets a fresh database, so one row's deletions never reach another.
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        QStringList before;
        // meanwhile deletes the row, snapshots stored, and only then queues the expected message.
        // A box raised before the deletion would therefore not match it.
        const QStringList shown = scenario(ui, [&] {
            QVERIFY(db.exec(remove));
            before = db.rows(stored);
            ui.expect(message);
        });
        // A non-empty snapshot keeps the comparison below meaningful: an empty query result would
        // match an empty one trivially.
        QVERIFY(!before.isEmpty());
        // Equal results before and after the action show the action wrote nothing.
        QCOMPARE(db.rows(stored), before);
        // Nothing queued through expect may remain, so the action did raise its message.
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(shown, listed);
    }

private:
    // Set as XDG_DATA_HOME so the attachment copies and seal pictures go to a temporary folder
    // removed with the test object.
    QTemporaryDir m_dataHome;
    // The file an upload reads from; it is opened and filled once in initTestCase.
    QTemporaryFile m_upload;
};

QTEST_MAIN(TestDocumentRowsGone)
#include "test_document_rows_gone.moc"
