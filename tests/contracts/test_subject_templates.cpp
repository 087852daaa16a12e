// The subject-matter templates: the number rule, add, edit and delete with their messages, a
// name with blanks around it, a quote in every write, and no add or save without a type.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "contracts/subject_templates_data.h"
#include "contracts/subject_templates_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/session.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using T = frm合同类型对应标的模板设置;
// Flags expected with the information boxes; the delete questions are expected without them.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
// Title expected on every box in this file.
const QString kSystem = QStringLiteral("系统提示");

// Codes 10 and 9. Taken as text, 10 would come first, but the dialog is expected to choose 9:
// shorter codes first.
bool writeTypes(TestDatabase& db)
{
    const QStringList type{"合同类型编号", "合同类型", "合同类别"};
    return db.insert("合同类型", type, {"10", "服务", "付款合同"})
        && db.insert("合同类型", type, {"9", "租赁", "收款合同"});
}

// QStringList::value gives an empty string past the list's end, so a short list clears the
// remaining boxes. fill(f, {"钢材"}) sets the name and empties the other five.
void fill(T& f, const QStringList& fields)
{
    for (int i = 0; i < 6; ++i)
        f.Text2[i]->SetText(fields.value(i));
}

} // namespace

class TestSubjectTemplates : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before each test function and each data row. The quoted user name is later
    // checked in CzyDH.
    void init() { LoginSession.gUserName = QStringLiteral("O'Brien"); }

    // Quantity, price and amount take a number or nothing; anything else is refused, naming the
    // box, with nothing written and the text kept. A number shows whole in its column.
    void theNumberRule_data()
    {
        // box indexes Text2: 2 is quantity, 3 price, 4 amount. stored is the query row with |
        // between columns, and a NULL shows as empty.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // 数量|单价|金额; empty when refused
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // A text that merely starts with a number is refused, as is a thousands separator: the
        // whole text has to be a number.
        QTest::newRow("leading number") << 2 << "12abc"
                                        << ""
                                        << ""
                                        << "标的数量必须是数字！";
        QTest::newRow("no number") << 2 << "abc"
                                   << ""
                                   << ""
                                   << "标的数量必须是数字！";
        QTest::newRow("price") << 3 << "x"
                               << ""
                               << ""
                               << "标的单价必须是数字！";
        QTest::newRow("thousands separator") << 4 << "1,234.50"
                                             << ""
                                             << ""
                                             << "标的金额必须是数字！";
        // A leading blank is accepted and the number stored. Blanks only or nothing store NULL,
        // shown as an empty field in stored.
        QTest::newRow("leading blank") << 2 << " 3.5"
                                       << "3.5|3|"
                                       << "3.50"
                                       << "";
        QTest::newRow("blanks") << 2 << "   "
                                << "|3|"
                                << ""
                                << "";
        QTest::newRow("empty") << 2 << ""
                               << "|3|"
                               << ""
                               << "";
        // Wide values are stored as typed and shown with two decimals.
        QTest::newRow("wide amount") << 4 << "123456789012.5"
                                     << "2|3|123456789012.5"
                                     << "123456789012.50"
                                     << "";
        QTest::newRow("wide price") << 3 << "98765432109"
                                    << "2|98765432109|"
                                    << "98765432109.00"
                                    << "";
    }

    // The other boxes keep name 钢材, quantity 2 and price 3, so only the typed box decides the
    // outcome.
    void theNumberRule()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        TestDatabase db(ContractTestTables());
        QVERIFY(writeTypes(db));
        ScriptedUi ui;
        OpenDialog<T> f;
        QVERIFY(f->Adding());
        QStringList fields{"钢材", "", "2", "3", "", ""};
        fields[box] = typed;
        fill(*f, fields);
        // An empty message marks a row that must be accepted.
        if (!message.isEmpty()) {
            ui.expect(message, ui::vbOK, kSystem, kInfo);
            QTest::mouseClick(f->Command2, Qt::LeftButton);
            // No row comes back, so nothing was inserted; the typed text stays and the dialog is
            // still adding.
            QCOMPARE(db.rows("SELECT 标的数量 FROM 合同类型对应标的模板"), QStringList());
            QCOMPARE(f->Text2[box]->Text(), typed);
            QVERIFY(f->Adding());
            return;
        }
        ui.expect(QStringLiteral("新增合同标的模板已保存！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT 标的数量, 标的单价, 标的金额 FROM 合同类型对应标的模板"), QStringList{stored});
        const FlexGrid& grid = *f->MSFlexGrid1;
        // Grid column 1 holds the name (box 0), so box n shows in column n+1; the box itself is
        // reformatted to the same text.
        QCOMPARE(grid.TextMatrix(1, box + 1), shown);
        QCOMPARE(f->Text2[box]->Text(), shown);
        // Quantity, price and amount, columns 3 to 5, must each fit their column unclipped, wide
        // values included.
        for (int col = 3; col <= 5; ++col)
            QVERIFY2(ShowsWhole(grid, 1, col), qPrintable(grid.TextMatrix(1, col)));
    }

    // Type 9 has one template, 旧, with quantity 1.
    void addEditAndDelete()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeTypes(db));
        QVERIFY(db.insert("合同类型对应标的模板", {"合同类型编号", "标的名称", "标的数量"}, {"9", "旧", 1}));
        ScriptedUi ui;
        OpenDialog<T> f;
        // Waiting for an active window lets the focus checks below see focus land.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        // Shorter codes first: type 9 is chosen, with its template shown.
        QCOMPARE(f->Label3[0]->text(), QStringLiteral("9"));
        QCOMPARE(f->Label3[3]->text(), QStringLiteral("租赁"));
        QVERIFY(!f->Adding());
        QCOMPARE(f->Text2[0]->Text(), QStringLiteral("旧"));
        // A stored quantity of 1 is shown with two decimals.
        QCOMPARE(f->Text2[2]->Text(), QStringLiteral("1.00"));

        // Blanks only: refused, the focus in the name.
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // In add mode Command1 reads 取消新增 and delete is refused with a box.
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增"));
        ui.expect(QStringLiteral("当前在新增数据状态，不可做删除操作！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        // Only the name is given, as blanks; fill empties the rest.
        fill(*f, {"   "});
        ui.expect(QStringLiteral("请输入合同标的模板的标的名称！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // QTRY_VERIFY waits, since focus may arrive only after events are processed.
        QTRY_VERIFY(f->Text2[0]->hasFocus());

        // Leading blanks kept, trailing ones cut; empty unit and note NULL.
        fill(*f, {"  x' or '1'='1  ", "吨 ", "2", "3", "", "O'Brien 备注"});
        ui.expect(QStringLiteral("新增合同标的模板已保存！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        // The saved template becomes the chosen row, row 2. The next save is therefore an edit of
        // it.
        QCOMPARE(f->MSFlexGrid1->Row(), 2);
        // The first seven columns: number, name with leading blanks kept and trailing ones cut,
        // unit trimmed, 2.00, 3.00, an empty amount, the note.
        QCOMPARE(GridRows(*f->MSFlexGrid1).at(1).section(u'|', 0, 6),
                 QStringLiteral("2|  x' or '1'='1|吨|2.00|3.00||O'Brien 备注"));
        ui.expect(QStringLiteral("修改合同标的模板已保存！"), ui::vbOK, kSystem, kInfo);
        // Clearing the unit and saving edits the chosen row; the unit goes to NULL.
        f->Text2[1]->SetText(QString());
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // The old row was inserted without user or date, so those columns are empty. The edited
        // row has CzyDH from init, and Updatedate is 19 characters, as in 2024-01-31 12:00:00.
        QCOMPARE(db.rows("SELECT 合同类型编号, 标的名称, 计量单位 IS NULL, 标的金额 IS NULL, 标的备注, CzyDH,"
                         " length(Updatedate) FROM 合同类型对应标的模板 ORDER BY ID"),
                 (QStringList{"9|旧|1|1|||", "9|  x' or '1'='1|1|1|O'Brien 备注|O'Brien|19"}));

        // Delete: No keeps it; Yes deletes and reloads; the last one gone, add mode.
        ui.expect(QStringLiteral("您确定要删除标的【  x' or '1'='1】吗？"), ui::vbNo, kSystem);
        // Answering No leaves the template in place.
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        ui.expect(QStringLiteral("您确定要删除标的【  x' or '1'='1】吗？"), ui::vbYes, kSystem)
            .expect(QStringLiteral("删除标的成功！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        // The reload leaves the header and 旧.
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        // 旧 is chosen first so that delete targets it.
        ClickCell(*f->MSFlexGrid1, 1);
        ui.expect(QStringLiteral("您确定要删除标的【旧】吗？"), ui::vbYes, kSystem)
            .expect(QStringLiteral("删除标的成功！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同类型对应标的模板"), QStringList{"0"});
        // With no template left, the dialog falls back to add mode.
        QVERIFY(f->Adding());
        QCOMPARE(ui.pending(), 0);

        // Another type: its own (none), add mode; Enter walks the fields but the last.
        ClickCell(*f->MSFlexGrid2, 2);
        // Clicking the second type chooses code 10, which has no templates.
        QCOMPARE(f->Label3[2]->text(), QStringLiteral("10"));
        f->Text2[0]->setFocus();
        QTRY_VERIFY(f->Text2[0]->hasFocus());
        // Return in each of the first five boxes moves focus to the next; in the last it stays
        // put.
        for (int i = 1; i < 6; ++i) {
            QTest::keyClick(f->Text2[i - 1], Qt::Key_Return);
            QVERIFY(f->Text2[i]->hasFocus());
        }
        QTest::keyClick(f->Text2[5], Qt::Key_Return);
        QVERIFY(f->Text2[5]->hasFocus());
    }

    // With no types in the database, add and save are both disabled and nothing gets written.
    void withoutATypeNothingIsAdded()
    {
        TestDatabase db(ContractTestTables());
        ScriptedUi ui;
        OpenDialog<T> f;
        QVERIFY(!f->Command1->isEnabled());
        QVERIFY(!f->Command2->isEnabled());
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同类型对应标的模板"), QStringList{"0"});
    }

    void aFailedSaveIsReportedAndTheDialogStays()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeTypes(db));
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 合同类型对应标的模板"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        OpenDialog<T> f;
        fill(*f, {"钢材"});
        // The box carries the error number and the trigger's text.
        ui.expect(QStringLiteral("错误号: 1811 错误描述: refused"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(ui.pending(), 0);
        // After the failure the dialog stays in add mode, with the grid at its header only.
        QVERIFY(f->Adding());
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
    }
};

QTEST_MAIN(TestSubjectTemplates)
#include "test_subject_templates.moc"
