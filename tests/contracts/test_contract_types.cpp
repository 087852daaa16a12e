// The contract types and their usage departments: a code taken already (trimmed) refused before
// anything is written, a quote-laden type added with its subject from the browser, the common
// box written only when its state changes, a delete refused while a contract carries the type
// and otherwise leaving the type's other rows; usage departments re-pointed in place and saved
// all or none.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "accounting/subject_browser.h"
#include "contracts/contract_type_departments_dialog.h"
#include "contracts/contract_types_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/program_info.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using T = frm合同类型设置;
using U = frm合同类型使用部门;
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
const QString kSystem = QStringLiteral("系统提示");

// Types A (common, subject 1001), B (not common), C (公用 NULL, no subject); a contract of type A;
// usage departments and a path of B; subjects 1001 and 1002.
bool writeFixture(TestDatabase& db)
{
    const QStringList type{"合同类型编号", "合同类型", "合同类别", "对应科目", "字", "公用"};
    return WriteOrganisation(db) && db.insert("财务科目", {"科目代号", "科目名称"}, {"1001", "库存现金"})
        && db.insert("财务科目", {"科目代号", "科目名称"}, {"1002", "银行存款"})
        && db.insert("合同类型", type, {"A", "服务合同", "收款合同", "1001", "F", 1})
        && db.insert("合同类型", type, {"B", "维修合同", "付款合同", QVariant(), "W", 0})
        && db.insert("合同类型", type, {"C", "其他合同", "其他", QVariant(), QVariant(), QVariant()})
        && db.insert("合同信息", {"合同编号", "合同类型"}, {"HT1", "A"})
        && db.insert("合同使用部门设置", {"合同类型编号", "部门"}, {"B", "1"})
        && db.insert("合同使用部门设置", {"合同类型编号", "部门"}, {"B", "2"})
        && db.insert("合同会签路径设置", {"路径编号", "路径名称", "合同类型编号"}, {"B-0001", "维修审批", "B"});
}

void fillNew(T& f, const QString& code, const QString& name, const QString& category)
{
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QCOMPARE(f.Command2->text(), QStringLiteral("取消新增"));
    f.Text1->SetText(code);
    f.Text2->SetText(name);
    f.Combo1->SetText(category);
}

} // namespace

class TestContractTypes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterContractDialogs(); }

    void aCodeTakenIsRefusedTrimmed()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeFixture(db));
        ScriptedUi ui;
        OpenDialog<T> f;
        fillNew(*f, QStringLiteral(" A "), QStringLiteral("另一类"), QStringLiteral("其他"));
        ui.expect(QStringLiteral("你未设置对应科目，确认不设置对应科目？"), ui::vbYes, kSystem,
                  ui::vbYesNo + ui::vbQuestion);
        ui.expect(QStringLiteral("编号【 A 】已经存在，请输入新的合同类型编号！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同类型"), QStringList{"3"});
        QVERIFY(f->Adding());
    }

    void aQuoteLadenTypeIsAddedWithItsSubject()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeFixture(db));
        ScriptedUi ui;
        OpenDialog<T> f;
        QCOMPARE(GridRows(*f->MSFlexGrid1).first(), QStringLiteral("1|A|服务合同|收款合同|F|1001 库存现金|是|1"));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, 5), QStringLiteral(" ")); // no subject: one blank
        f->Text4->SetText(QStringLiteral("Q'"));
        fillNew(*f, QStringLiteral(" x' or '1'='1 "), QStringLiteral("O'Brien 合同"), QStringLiteral("付款合同"));
        QCOMPARE(f->Text4->Text(), QStringLiteral("Q'")); // "新增" keeps the letter
        QVERIFY(!f->Check6->isEnabled());
        ui.onModal([](QWidget* shown) {
            auto* browser = static_cast<frm会计科目浏览*>(shown);
            ClickNode(*browser->TreeView1, QStringLiteral("$1002"));
            QTest::mouseClick(browser->Command1, Qt::LeftButton);
        });
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        QCOMPARE(f->Text3->Text(), QStringLiteral("1002 银行存款"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);

        QCOMPARE(db.rows("SELECT 合同类型编号, 合同类型, 合同类别, 对应科目, 字, 公用 FROM 合同类型 WHERE ID = 4"),
                 QStringList{"x' or '1'='1|O'Brien 合同|付款合同|1002|Q'|1"});
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(),
                 QStringLiteral("4|x' or '1'='1|O'Brien 合同|付款合同|Q'|1002 银行存款|是|4"));
        QVERIFY(!f->Adding());
        QVERIFY(!f->Text1->isEnabled());
        // Still as adding left them, until a row is shown.
        QVERIFY(!f->Check6->isEnabled());
        QVERIFY(!f->Command11->isEnabled());
        QVERIFY(!f->Command6->isEnabled());
    }

    void theCommonBoxWritesOnlyOnAChange()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeFixture(db));
        ScriptedUi ui;
        OpenDialog<T> f;
        QVERIFY(f->Check6->isChecked());
        QVERIFY(!f->Command11->isEnabled());
        // A stored flag the box does not change is not written again.
        QVERIFY(db.exec("UPDATE 合同类型 SET 公用 = 5 WHERE 合同类型编号 = 'A'"));
        ClickCell(*f->MSFlexGrid1, 1, 2);
        ClickCell(*f->MSFlexGrid1, 2, 2);
        QVERIFY(!f->Check6->isChecked());
        QVERIFY(f->Command11->isEnabled());
        ClickCell(*f->MSFlexGrid1, 3, 2); // NULL reads as common: ticked, and that is written
        QVERIFY(f->Check6->isChecked());
        QCOMPARE(db.rows("SELECT 合同类型编号, 公用 FROM 合同类型 ORDER BY ID"), (QStringList{"A|5", "B|0", "C|1"}));
        QTest::mouseClick(f->Check6, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT 公用 FROM 合同类型 WHERE 合同类型编号 = 'C'"), QStringList{"0"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(3, 6), QStringLiteral("否"));
        QVERIFY(f->Command11->isEnabled());
    }

    void aDeleteIsRefusedWhileAContractCarriesTheType()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeFixture(db));
        ScriptedUi ui;
        OpenDialog<T> f;
        const QString title = ExecutableName();
        ui.expect(QStringLiteral("确定要删除吗？"), ui::vbYes, title, ui::vbYesNo + ui::vbExclamation);
        ui.expect(QStringLiteral("合同信息表中存在此类型的合同，不能删除！"), ui::vbOK, title, kInfo);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同类型"), QStringList{"3"});

        // B goes; its usage departments and path stay. The last row is shown.
        ClickCell(*f->MSFlexGrid1, 2, 1);
        ui.expect(QStringLiteral("确定要删除吗？"), ui::vbYes);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT 合同类型编号 FROM 合同类型 ORDER BY ID"), (QStringList{"A", "C"}));
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同使用部门设置"), QStringList{"2"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同会签路径设置"), QStringList{"1"});
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|A|服务合同|收款合同|F|1001 库存现金|是|1", "2|C|其他合同|其他|| |是|3"}));
        QCOMPARE(f->Text1->Text(), QStringLiteral("C"));

        // The only type left gone: an empty grid and adding.
        QVERIFY(db.exec("DELETE FROM 合同信息"));
        for (int i = 0; i < 2; ++i) {
            ui.expect(QStringLiteral("确定要删除吗？"), ui::vbYes);
            QTest::mouseClick(f->Command3, Qt::LeftButton);
        }
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QVERIFY(f->Adding());
        QVERIFY(f->Text1->isEnabled());
    }

    void usageDepartmentsKeepTheirIdsAndSaveAllOrNone()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeFixture(db));
        ScriptedUi ui;
        OpenDialog<T> types;
        ClickCell(*types->MSFlexGrid1, 2, 1);
        ui.onModal([](QWidget* shown) {
            auto* u = static_cast<U*>(shown);
            QCOMPARE(u->Label4->text(), QStringLiteral("合同类型"));
            QCOMPARE(u->Label1->text(), QStringLiteral("维修合同"));
            QCOMPARE(u->Label1Tag(), QStringLiteral("B"));
        });
        QTest::mouseClick(types->Command11, Qt::LeftButton);

        U* f = LoadForm<U>();
        f->Label1->setText(QStringLiteral("维修合同"));
        f->SetLabel1Tag(QStringLiteral("B"));
        f->Show();
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|1 总部", "2|2 财务部"}));

        // Re-pointed: the first row now names 会计科, under its own ID.
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        ClickCell(*f->MSFlexGrid1, 1, 1);
        QTest::mouseClick(f->Command5, Qt::LeftButton);
        ClickNode(*f->TreeView1, QStringLiteral("$21"));
        QTest::mouseClick(f->Label3[0], Qt::LeftButton);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT ID, 部门 FROM 合同使用部门设置 ORDER BY ID"), (QStringList{"1|21", "2|2"}));

        // The second new row is refused by the database: the first is not written either.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 合同使用部门设置 WHEN NEW.部门 = '2'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        for (const QString key : {"$1", "$2"}) {
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            QTest::mouseClick(f->Command5, Qt::LeftButton);
            ClickNode(*f->TreeView1, key);
            QTest::mouseClick(f->Label3[0], Qt::LeftButton);
        }
        ui.expect(QStringLiteral("refused"), ui::vbOK, ExecutableName(), kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT ID, 部门 FROM 合同使用部门设置 ORDER BY ID"), (QStringList{"1|21", "2|2"}));
        QCOMPARE(f->MSFlexGrid1->Rows(), 5); // the unsaved rows are still there to retry
        f->Unload();
    }
};

QTEST_MAIN(TestContractTypes)
#include "test_contract_types.moc"
