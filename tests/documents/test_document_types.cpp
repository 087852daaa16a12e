// The document types and names dialog: the custom-documents switch written on opening, types and
// documents added, changed and deleted with their messages, the common flag stored at once, the
// conversion of routing steps between the flow kinds, and the context handed to the dialogs it
// opens for a document.

#include "captions.h"
#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/document_children.h"
#include "documents/document_types_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/dialog_openers.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {

using F = FrmXZ文件类型及名称设置;
// Message-box titles the scripted UI must see: kApp for the type prompts, the flow-kind questions,
// the conversion error and the not-provided notice; kSystem for the document number and name
// checks.
const QString kApp = QStringLiteral("枢衡");
const QString kSystem = QStringLiteral("系统提示");
// Style expected on informational boxes: an OK button combined with the information icon.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;

// Column lists for db.insert; each value list in writeFixture follows these orders.
const QStringList kTypeColumns{"类型编号", "类型名称"};
const QStringList kDocumentColumns{"文件编号", "文件名称", "文件类型", "流程类型",
                                   "是否公告", "是否通知", "审批文件", "公用"};

// Types "02", "01" and "03" (without documents); two documents of "01", one of "02".
bool writeFixture(TestDatabase& db)
{
    // Inserted out of code order, so the type IDs are 02→1, 01→2, 03→3 and the document IDs
    // FW-002→1, FW-001→2, SW-001→3; the tests rely on these IDs. The && chain stops at the first
    // failed insert and returns false, which the callers' QVERIFY reports.
    return db.insert("XZ文件类型", kTypeColumns, {"02", "收文"}) && db.insert("XZ文件类型", kTypeColumns, {"01", "发文"})
        && db.insert("XZ文件类型", kTypeColumns, {"03", "空类型"})
        && db.insert("XZ文件名称", kDocumentColumns, {"FW-002", "会议通知", "01", "多级", 0, 1, 1, 0})
        && db.insert("XZ文件名称", kDocumentColumns, {"FW-001", "年度公告", "01", "单级", 1, 0, 0, 1})
        && db.insert("XZ文件名称", kDocumentColumns, {"SW-001", "来文登记", "02", "多级", 0, 0, 0, 1});
}

// The type's row in the types grid (by code, as the grid lists them).
int typeRow(const F& f, const QString& code)
{
    // Row 0 is the header and column 0 holds the running number, so codes are read from column 1
    // of rows 1 onward.
    for (int row = 1; row < f.MSFlexGrid1->Rows(); ++row) {
        if (f.MSFlexGrid1->TextMatrix(row, 1) == code)
            return row;
    }
    // -1 when no row holds the code.
    return -1;
}

// Compares the exact text, so a number stored with trailing blanks such as "FW-001 " must be
// passed with them.
int documentRow(const F& f, const QString& number)
{
    for (int row = 1; row < f.MSFlexGrid2->Rows(); ++row) {
        if (f.MSFlexGrid2->TextMatrix(row, 1) == number)
            return row;
    }
    return -1;
}

// Clicking the row, as a user would, is what makes the dialog load the type or document.
void chooseType(F& f, const QString& code) { ClickCell(*f.MSFlexGrid1, typeRow(f, code)); }
void chooseDocument(F& f, const QString& number) { ClickCell(*f.MSFlexGrid2, documentRow(f, number)); }

// What the children were opened with, by child.
struct OpenedChildren {
    // Filled in call order, so tests index it to check which child opened first.
    QList<std::pair<DocumentChild, DocumentChildContext>> opened;

    // Registers a recording callback for every child kind; the callbacks capture this, so the
    // object must stay alive while the dialog may open children.
    OpenedChildren()
    {
        for (DocumentChild child : all())
            RegisterDocumentChild(child, [this, child](const DocumentChildContext& c) { opened.append({child, c}); });
    }
    // Resets every registration to an empty function, so no later test appends into a destroyed
    // object.
    ~OpenedChildren()
    {
        for (DocumentChild child : all())
            RegisterDocumentChild(child, {});
    }
    static QList<DocumentChild> all()
    {
        return {DocumentChild::Routing, DocumentChild::BodyTemplate, DocumentChild::UsageDepartments, DocumentChild::Seal};
    }
};

} // namespace

// Each slot builds a fresh database and dialog, so no state passes from one test to the next.
class TestDocumentTypes : public QObject {
    Q_OBJECT

private slots:

    void opensListingTypesAndStoresTheSwitch_data()
    {
        // An empty value means no SystemSetup row is inserted before opening.
        QTest::addColumn<QString>("stored"); // "" for no row
        QTest::addColumn<bool>("ticked");
        QTest::newRow("no row") << "" << true;
        QTest::newRow("是") << "是" << true;
        QTest::newRow("否") << "否" << false;
    }

    void opensListingTypesAndStoresTheSwitch()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        if (!stored.isEmpty())
            QVERIFY(db.insert("SystemSetup", {"Code", "Value"}, {"自定义文件", stored}));
        ScriptedUi ui;
        OpenDialog<F> f;

        QCOMPARE(f->Check5->Value(), ticked ? CheckBox::vbChecked : CheckBox::vbUnchecked);
        // Exactly one row remains: a missing switch is written as 是, and an existing one is left
        // as it was, not duplicated.
        QCOMPARE(db.rows("SELECT Code, Value FROM SystemSetup"),
                 QStringList{QStringLiteral("自定义文件|") + (stored.isEmpty() ? QStringLiteral("是") : stored)});

        QCOMPARE(f->windowTitle(), QStringLiteral("文件类型及名称设置"));
        // Rows read "number|code|name|ID", ordered by code rather than by ID; the ID column is
        // hidden by its zero width.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|01|发文|2", "2|02|收文|1", "3|03|空类型|3"}));
        QCOMPARE(f->MSFlexGrid1->ColWidth(3), 0);
        // Only the header until a type is chosen.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        // Add-type mode; nothing to do for a document yet.
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command3->isEnabled());
        for (QPushButton* button : {f->Command4, f->Command5, f->Command6, f->Command7, f->Command12, f->Command13,
                                    f->Command15, f->Command9, f->Command10, f->Command14})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        // Option1[0] is the multi-level flow and Option2[2] is neither announcement nor notice, as
        // the document loads further down confirm; Check6 is the common flag.
        QVERIFY(f->Option1[0]->Value() && f->Option2[2]->Value());
        QCOMPARE(f->Check6->Value(), CheckBox::vbChecked);
        QCOMPARE(f->Text8->Text(), QStringLiteral("000000"));
        // MissingCaptions lists the expected captions it cannot find, so an empty list means all
        // of them are shown.
        QCOMPARE(MissingCaptions(*f, {"文件类型设置",
                                      "文件名称",
                                      "文件附件设置",
                                      "文件属性",
                                      "流程类型/适用范围",
                                      "文件类型编号",
                                      "文件类型",
                                      "允许有自定义文件",
                                      "文件编号",
                                      "审批文件",
                                      "文号组成：文头",
                                      "流水号位数",
                                      "部门简称",
                                      "年",
                                      "月",
                                      "公告",
                                      "通知",
                                      "均不是",
                                      "多级流程",
                                      "单级流程",
                                      "公用文件",
                                      "使用部门",
                                      "流程设置",
                                      "用印设置",
                                      "文件模板",
                                      "退出",
                                      "附件文件名称",
                                      "附件文件类型",
                                      "附件范文文件路径",
                                      "上传",
                                      "查看"}),
                 QStringList());

        // Unticking stores "否" at once.
        f->Check5->SetValue(ticked ? CheckBox::vbUnchecked : CheckBox::vbChecked);
        // Still one row, so the switch is updated in place; the 否 case ticks the box and stores 是
        // the same way.
        QCOMPARE(db.rows("SELECT Value FROM SystemSetup"), QStringList{ticked ? "否" : "是"});
    }

    void typesAreAddedChangedAndDeleted()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;

        // With both fields empty, the code is checked first.
        ui.expect("请输入类型编号", ui::vbOK, kApp, ui::vbOKOnly);
        f->Command2->click();
        // The code holds quotes; the stored row further down shows it is kept verbatim.
        f->Text1->SetText(QStringLiteral("x' or '1'='1"));
        f->Text2->SetText(QStringLiteral("  "));
        // A name of blanks only counts as empty.
        ui.expect("请输入类型名称", ui::vbOK, kApp, ui::vbOKOnly);
        f->Command2->click();
        // Neither refused attempt wrote a row.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件类型"), QStringList{"3"});

        // Added although types exist, and selected: its documents frame waits for a first one.
        f->Text2->SetText(QStringLiteral("O'Brien 文件"));
        f->Command2->click();
        // The new type takes the next ID after the fixture's three.
        QCOMPARE(db.rows("SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 WHERE ID > 3"),
                 QStringList{"4|x' or '1'='1|O'Brien 文件"});
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("4|x' or '1'='1|O'Brien 文件|4"));
        // After the add, Command1 offers 新增 again and delete becomes possible; the new type has no
        // documents, so the document side waits in add mode.
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QVERIFY(f->Command3->isEnabled());
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
        QVERIFY(!f->Text3->isReadOnly());

        // Changing a type's code leaves its documents' type as it was.
        chooseType(*f, "01");
        f->Text1->SetText(QStringLiteral("01A"));
        f->Text2->SetText(QStringLiteral("发文（改）"));
        f->Command2->click();
        // ID 2 is the fixture's "01" row.
        QCOMPARE(db.rows("SELECT 类型编号, 类型名称 FROM XZ文件类型 WHERE ID = 2"), QStringList{"01A|发文（改）"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("01A"));
        // No cascade: the documents still carry the old code "01".
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件名称 WHERE 文件类型 = '01'"), QStringList{"2"});

        // Deleting leaves the documents; the next row becomes current.
        f->Command3->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件类型 WHERE ID = 2"), QStringList{"0"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件名称"), QStringList{"3"});
        // The deleted type sat in row 1, so "02" moved up into it and became current.
        QCOMPARE(f->Text1->Text(), QStringLiteral("02"));
        // "02" owns one document, giving header plus one row.
        QCOMPARE(f->MSFlexGrid2->Rows(), 2);

        // Deleting the last type returns to add mode.
        for (int left = 3; left > 0; --left)
            f->Command3->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件类型"), QStringList{"0"});
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command3->isEnabled());
    }

    void choosingATypeListsItsDocumentsAndChoosingOneLoadsIt()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;

        chooseType(*f, "01");
        QCOMPARE(f->Text1->Text(), QStringLiteral("01"));
        // Rows read "number|doc number|name|公告/通知|kind|approval as 是/否|ID", ordered by document
        // number; the 是/否 column follows 审批文件, not 公用.
        QCOMPARE(GridRows(*f->MSFlexGrid2),
                 (QStringList{"1|FW-001|年度公告|公告|单级|否|2", "2|FW-002|会议通知|通知|多级|是|1"}));
        // RowData carries the common flag: FW-001 has 公用 1, FW-002 has 0.
        QCOMPARE(f->MSFlexGrid2->RowData(1), 1);
        QCOMPARE(f->MSFlexGrid2->RowData(2), 0);
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        // The document side stays read-only and empty until a document is chosen.
        QVERIFY(f->Text3->isReadOnly() && f->Text3->Text().isEmpty());
        QVERIFY(!f->Frame2->isEnabled());
        QVERIFY(f->Command5->isEnabled() && f->Command6->isEnabled() && !f->Command4->isEnabled());

        chooseDocument(*f, "FW-002");
        QCOMPARE(f->Text3->Text(), QStringLiteral("FW-002"));
        QCOMPARE(f->Text4->Text(), QStringLiteral("会议通知"));
        QVERIFY(f->Option2[1]->Value() && f->Option1[0]->Value());
        // Check1 mirrors 审批文件, which FW-002 has set.
        QCOMPARE(f->Check1->Value(), CheckBox::vbChecked);
        QCOMPARE(f->Check6->Value(), CheckBox::vbUnchecked);
        // Command15 opens the usage departments and is enabled only for a document that is not
        // common.
        QVERIFY(f->Command15->isEnabled());
        QVERIFY(f->Frame2->isEnabled());
        for (QPushButton* button : {f->Command4, f->Command5, f->Command6, f->Command7, f->Command12, f->Command13})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        // Loading the flag wrote the same value back.
        QCOMPARE(db.rows("SELECT 公用 FROM XZ文件名称 ORDER BY ID"), (QStringList{"0", "1", "1"}));

        chooseDocument(*f, "FW-001");
        QVERIFY(f->Option2[0]->Value() && f->Option1[1]->Value());
        QCOMPARE(f->Check1->Value(), CheckBox::vbUnchecked);
        QCOMPARE(f->Check6->Value(), CheckBox::vbChecked);
        QVERIFY(!f->Command15->isEnabled());

        // A type without documents: ready for its first one.
        chooseType(*f, "03");
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
        QVERIFY(!f->Text3->isReadOnly());
        f->Command6->click(); // "取消" without documents stays in add mode
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
    }

    void documentsAreAddedChangedAndDeleted()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, "01");
        chooseDocument(*f, "FW-001");

        // 新增 enters add mode, clearing and unlocking the number and disabling delete and routing.
        f->Command6->click();
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
        QVERIFY(f->Text3->Text().isEmpty() && !f->Text3->isReadOnly());
        QVERIFY(!f->Command4->isEnabled() && !f->Command7->isEnabled());
        // The number is checked before the name.
        ui.expect("请输入文件编号！", ui::vbOK, kSystem, kInfo);
        f->Command5->click();
        f->Text3->SetText(QStringLiteral("FW-'003"));
        ui.expect("请输入文件名称！", ui::vbOK, kSystem, kInfo);
        f->Command5->click();

        // The options and flags left from the document shown are the new one's defaults.
        f->Text4->SetText(QStringLiteral("x' or '1'='1"));
        f->Option2[1]->click();
        f->Check1->click();
        f->Command5->click();
        // 单级 and 公用 1 come from FW-001, which was shown; 是否通知 1 from Option2[1]; 审批文件 1 because
        // Check1 was ticked from FW-001's unchecked state.
        QCOMPARE(db.rows("SELECT 文件编号, 文件名称, 文件类型, 流程类型, 是否公告, 是否通知, 审批文件, 公用 FROM XZ文件名称"
                         " WHERE ID = 4"),
                 QStringList{"FW-'003|x' or '1'='1|01|单级|0|1|1|1"});
        // The add also stamps 设置日期.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件名称 WHERE ID = 4 AND 设置日期 IS NOT NULL"), QStringList{"1"});
        // Appended at the end, not sorted in: "FW-'003" would sort before "FW-001", since a quote
        // precedes the digits.
        QCOMPARE(GridRows(*f->MSFlexGrid2).last(), QStringLiteral("3|FW-'003|x' or '1'='1|通知|单级|是|4"));
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        QCOMPARE(f->Text3->Text(), QStringLiteral("FW-'003"));
        // After the add the dialog leaves add mode and keeps the new document loaded, so it can be
        // deleted.
        QVERIFY(f->Command4->isEnabled());

        // Changed to neither announcement nor notice; the number stays.
        f->Option2[2]->click();
        f->Text4->SetText(QStringLiteral("改名"));
        f->Command5->click();
        // Option2[2] clears both flags.
        QCOMPARE(db.rows("SELECT 文件编号, 文件名称, 是否公告, 是否通知 FROM XZ文件名称 WHERE ID = 4"),
                 QStringList{"FW-'003|改名|0|0"});
        // Neither flag leaves the 公告/通知 column empty.
        QCOMPARE(f->MSFlexGrid2->TextMatrix(3, 3), QString());
        QVERIFY(f->Option2[2]->Value());

        // Deleting leaves the rule and loads the row that became current.
        chooseDocument(*f, "FW-002");
        f->Command4->click();
        // FW-002 is removed; the others keep their ID order.
        QCOMPARE(db.rows("SELECT 文件编号 FROM XZ文件名称 ORDER BY ID"), (QStringList{"FW-001", "SW-001", "FW-'003"}));
        // The one coding rule row was written by the add above; deleting a document does not
        // remove it.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 编码规则"), QStringList{"1"});
        // FW-002 was in row 2, so the new document moved into that row and was loaded.
        QCOMPARE(f->Text3->Text(), QStringLiteral("FW-'003"));
        // Running numbers are not renumbered after a delete.
        QCOMPARE(f->MSFlexGrid2->TextMatrix(2, 0), QStringLiteral("3")); // numbers keep their gap

        // Deleting a type's last document readies the frame for a new first one.
        chooseType(*f, "02");
        chooseDocument(*f, "SW-001");
        f->Command4->click();
        // The type is left with only the header row.
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
    }

    void aNumberInUseIsRefused_data()
    {
        QTest::addColumn<QString>("number");
        // Numbers must be unique across all types, not only within the chosen one.
        QTest::newRow("same type") << "FW-001";
        QTest::newRow("another type") << "SW-001";
        // Trailing blanks are ignored by the check, yet the message repeats the number as typed.
        QTest::newRow("trailing blanks") << "FW-002  ";
    }

    void aNumberInUseIsRefused()
    {
        QFETCH(QString, number);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, "01");
        f->Command6->click();
        f->Text3->SetText(number);
        f->Text4->SetText(QStringLiteral("重复"));
        ui.expect(QStringLiteral("【") + number + QStringLiteral("】编号已经存在，请输入新的文件编号！"), ui::vbOK,
                  kSystem, kInfo);
        f->Command5->click();
        // A refused add writes neither the document nor a coding rule.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件名称"), QStringList{"3"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 编码规则"), QStringList{"0"});
        QCOMPARE(f->MSFlexGrid2->Rows(), 3);
        // The grid keeps its two documents and the dialog stays in add mode.
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
    }

    void theCommonFlagIsStoredAtOnceOutsideAddMode()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, "01");
        chooseDocument(*f, "FW-001");

        f->Check6->click();
        // FW-001 had 公用 1; the click stores 0 at once in its row, ID 2.
        QCOMPARE(db.rows("SELECT 公用 FROM XZ文件名称 WHERE ID = 2"), QStringList{"0"});
        // The row's RowData follows the stored flag.
        QCOMPARE(f->MSFlexGrid2->RowData(1), 0);
        QVERIFY(f->Command15->isEnabled());

        // In add mode it waits for "确定".
        f->Command6->click();
        f->Check6->click();
        // Nothing written while adding, yet the usage-departments button still follows the box.
        QCOMPARE(db.rows("SELECT 公用 FROM XZ文件名称 ORDER BY ID"), (QStringList{"0", "0", "1"}));
        QVERIFY(!f->Command15->isEnabled());
    }

    void changingTheFlowKindConvertsTheSteps_data()
    {
        QTest::addColumn<QString>("kind");     // the document's stored kind
        QTest::addColumn<QList<int>>("steps"); // 环节序号 of its steps, by ID
        QTest::addColumn<int>("answer");       // 0: no question
        QTest::addColumn<QString>("storedKind");
        QTest::addColumn<QStringList>("stepsAfter");
        QTest::addColumn<bool>("routingOpened");

        // Multi-level steps number from 1, while single-level steps all carry 0; P3, P1 and P2 get
        // IDs 1, 2 and 3.
        const QList<int> multi{2, 1, 3};
        const QList<int> single{0, 0, 0};
        QTest::newRow("multi to single, yes")
            << "多级" << multi << int(ui::vbYes) << "单级" << QStringList{"P3|0", "P1|0", "P2|0"} << false;
        QTest::newRow("multi to single, no")
            << "多级" << multi << int(ui::vbNo) << "多级" << QStringList{"P3|2", "P1|1", "P2|3"} << false;
        QTest::newRow("single to multi, yes")
            << "单级" << single << int(ui::vbYes) << "多级" << QStringList{"P3|1", "P1|2", "P2|3"} << true;
        // On yes the steps are renumbered 1, 2, 3 in ID order, P3 first, and the routing dialog
        // opens for the new multi-level flow.
        QTest::newRow("single to multi, no")
            << "单级" << single << int(ui::vbNo) << "单级" << QStringList{"P3|0", "P1|0", "P2|0"} << false;
        // Without steps no question is asked, and the click is not stored as the kind.
        QTest::newRow("no steps") << "单级" << QList<int>{} << 0 << "单级" << QStringList{} << false;
    }

    void changingTheFlowKindConvertsTheSteps()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, steps);
        QFETCH(int, answer);
        QFETCH(QString, storedKind);
        QFETCH(QStringList, stepsAfter);
        QFETCH(bool, routingOpened);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Overrides FW-001's fixture kind of 单级.
        QVERIFY(db.exec("UPDATE XZ文件名称 SET 流程类型 = ? WHERE 文件编号 = 'FW-001'", {kind}));
        const QStringList positions{"P3", "P1", "P2"};
        for (int i = 0; i < steps.size(); ++i)
            QVERIFY(db.insert("XZ文件默认流转路径设置", {"文件编号", "部门编号", "岗位编号", "环节序号"},
                              {"FW-001", "D", positions[i], steps[i]}));
        // Registered before the dialog so that a routing open during the conversion is recorded.
        OpenedChildren children;
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, "01");
        chooseDocument(*f, "FW-001");
        // The click always targets the other kind: Option1[0] is multi-level, Option1[1]
        // single-level.
        const bool toMulti = kind == QStringLiteral("单级");

        if (answer != 0)
            ui.expect(toMulti ? "已经设置了单级流转的流转环节，是否要改成多级流转？"
                              : "已经设置了多级流转的流转环节，是否要改成单级流转？",
                      answer, kApp, ui::vbYesNo);
        f->Option1[toMulti ? 0 : 1]->click();

        QCOMPARE(db.rows("SELECT 流程类型 FROM XZ文件名称 WHERE 文件编号 = 'FW-001'"), QStringList{storedKind});
        QCOMPARE(db.rows("SELECT 岗位编号, 环节序号 FROM XZ文件默认流转路径设置 ORDER BY ID"), stepsAfter);
        // Without a question the option shows the click; otherwise it follows the stored kind, so
        // a no puts it back.
        const bool multiShown = answer == 0 ? toMulti : (storedKind == QStringLiteral("多级"));
        QCOMPARE(f->Option1[0]->Value(), multiShown);
        QCOMPARE(f->Option1[1]->Value(), !multiShown);
        // Only a completed conversion updates the kind column of the grid.
        if (answer == ui::vbYes)
            QCOMPARE(f->MSFlexGrid2->TextMatrix(1, 4), storedKind);
        QCOMPARE(children.opened.size(), routingOpened ? 1 : 0);
        if (routingOpened) {
            QCOMPARE(children.opened[0].first, DocumentChild::Routing);
            // labelTag is "0" here for multi-level and "1" for single-level in the context test;
            // the caption joins number, name, two blanks and the kind.
            QCOMPARE(children.opened[0].second.labelTag, QStringLiteral("0"));
            QCOMPARE(children.opened[0].second.labelCaption, QStringLiteral("FW-001 年度公告  多级流转"));
            QVERIFY(children.opened[0].second.multiLevel);
        }
    }

    void aFailingConversionWritesNothing()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Three single-level steps with IDs 1 to 3.
        for (int i = 0; i < 3; ++i)
            QVERIFY(db.insert("XZ文件默认流转路径设置", {"文件编号", "岗位编号", "环节序号"}, {"FW-001", "P", 0}));
        // Aborts the update of the third step, so the conversion fails after two rows have
        // changed.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON XZ文件默认流转路径设置 WHEN NEW.ID = 3"
                        " BEGIN SELECT RAISE(ABORT, '环节不能改'); END"));
        OpenedChildren children;
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, "01");
        chooseDocument(*f, "FW-001");

        ui.expect("已经设置了单级流转的流转环节，是否要改成多级流转？", ui::vbYes);
        // The trigger's message is shown as the error.
        ui.expect("环节不能改", ui::vbOK, kApp, kInfo);
        f->Option1[0]->click();
        QCOMPARE(db.rows("SELECT 流程类型 FROM XZ文件名称 WHERE 文件编号 = 'FW-001'"), QStringList{"单级"});
        // All three steps still carry 0, so the first two updates were undone with the failure.
        QCOMPARE(db.rows("SELECT 环节序号 FROM XZ文件默认流转路径设置"), (QStringList{"0", "0", "0"}));
        QVERIFY(f->Option1[1]->Value());
        QCOMPARE(f->MSFlexGrid2->TextMatrix(1, 4), QStringLiteral("单级"));
        // A failed conversion opens no routing dialog.
        QVERIFY(children.opened.isEmpty());
    }

    void theDialogsOpenedForADocumentGetItsContext()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // FW-001 gets a trailing blank and 公用 0, which enables Command15.
        QVERIFY(db.exec("UPDATE XZ文件名称 SET 文件编号 = 'FW-001 ', 公用 = 0 WHERE ID = 2"));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseType(*f, "01");
        chooseDocument(*f, "FW-001 ");

        // Not there yet: the user is told so.
        ui.expect("该功能尚未提供", ui::vbOK, kApp, kInfo);
        // No Seal callback is registered yet, since children is built only below, so Command12
        // shows the notice.
        f->Command12->click();

        OpenedChildren children;
        // Clicked in the order routing, seal, body template, usage departments, matching the
        // indices checked below.
        f->Command7->click();
        f->Command12->click();
        f->Command13->click();
        f->Command15->click();
        QCOMPARE(children.opened.size(), 4);
        const auto& [routingChild, routing] = children.opened[0];
        QCOMPARE(routingChild, DocumentChild::Routing);
        // The routing context gets the number trimmed, while the seal and usage-departments
        // contexts below keep the trailing blank.
        QCOMPARE(routing.formTag, QStringLiteral("FW-001"));
        QCOMPARE(routing.labelTag, QStringLiteral("1"));
        QCOMPARE(routing.labelCaption, QStringLiteral("FW-001 年度公告  单级流转"));
        QVERIFY(!routing.multiLevel);
        QCOMPARE(children.opened[1].first, DocumentChild::Seal);
        QCOMPARE(children.opened[1].second.formTag, QStringLiteral("FW-001 "));
        QCOMPARE(children.opened[2].first, DocumentChild::BodyTemplate);
        // The body template is keyed by the document's ID, 2, and labelled with its name.
        QCOMPARE(children.opened[2].second.formTag, QStringLiteral("2"));
        QCOMPARE(children.opened[2].second.labelCaption, QStringLiteral("年度公告"));
        QCOMPARE(children.opened[3].first, DocumentChild::UsageDepartments);
        QCOMPARE(children.opened[3].second.labelCaption, QStringLiteral("年度公告"));
        QCOMPARE(children.opened[3].second.labelTag, QStringLiteral("FW-001 "));

        // While adding, the seal is not opened, nor the routing without a number.
        f->Command6->click();
        f->Command12->click();
        f->Command7->click();
        // In add mode neither click opens anything; the count stays at four.
        QCOMPARE(children.opened.size(), 4);
    }

    void theMenuOpensIt()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        // Registers the openers so the form can be looked up by its name.
        RegisterDocumentsDialogs();
        const DialogOpener* opener = FindDialogOpener(QStringLiteral("FrmXZ文件类型及名称设置"));
        QVERIFY(opener);
        opener->show(Pointer::Hourglass);
        F* f = LoadedForm<F>();
        QVERIFY(f && f->isVisible());
        // The fixture's three types plus the header row.
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
        f->Command8->click();
        // Command8 unloads the form, so LoadedForm finds none.
        QVERIFY(!LoadedForm<F>());
    }
};

// Generates main, which runs every private slot; the moc include is needed because Q_OBJECT is
// declared in this source file.
QTEST_MAIN(TestDocumentTypes)
#include "test_document_types.moc"
