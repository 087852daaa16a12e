// The invoicing server and taxpayer record (one row, the first) and the twin interface-address
// dialogs (one named row of 枢衡表 each, the table's other rows untouched).

#include "dialog_kit.h"
#include "invoicing_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "invoicing/interface_address_dialog.h"
#include "invoicing/invoicing_server_dialog.h"
#include "platform/widgets/events.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Server = frm开票服务器及纳税人设置;
const QString kTitle = QStringLiteral("系统提示");
constexpr int kInformation = ui::vbOKOnly + ui::vbInformation;

const QString kServerQuery = QStringLiteral(
    "SELECT ID, 开票服务器域名, 服务器端口号, 纳税人识别号, 纳税人名称, 纳税人地址电话, 纳税人银行账号 FROM 开票服务器及纳税人设置 "
    "ORDER BY ID");

void fill(Server& f, const QStringList& values)
{
    for (int i = 0; i < 6; ++i)
        f.Text1[size_t(i)]->SetText(values.at(i));
}

// Runs the twin's whole decision table on a table that also holds another setting.
template <class T>
void walkTheDecisionTable(const QString& name, const QString& question)
{
    TestDatabase db(InvoicingTestTables());
    QVERIFY(db.ok());
    QVERIFY(db.insert("枢衡表", {"名称", "值"}, {"其他设置", "x"}));
    ScriptedUi ui;
    OpenDialog<T> f;
    QCOMPARE(f->Text1->Text(), QString());
    QCOMPARE(f->Label1->text(), name);

    // No row, nothing typed.
    f->Text1->SetText("   ");
    ui.expect("请输入URL", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
    f->Command1->click();
    const QString other = QStringLiteral("1|其他设置|x");
    QCOMPARE(db.rows("SELECT ID, 名称, 值 FROM 枢衡表 ORDER BY ID"), QStringList{other});

    // Added as typed, blanks and quote and all; then the same row is updated.
    f->Text1->SetText(" http://o'brien/pay ");
    f->Command1->click();
    QCOMPARE(f->Text1->Tag(), QStringLiteral("2"));
    QCOMPARE(db.rows("SELECT ID, 名称, 值 FROM 枢衡表 ORDER BY ID"),
             (QStringList{other, "2|" + name + "| http://o'brien/pay "}));
    f->Text1->SetText("http://b");
    f->Command1->click();
    QCOMPARE(db.rows("SELECT ID, 值 FROM 枢衡表 WHERE ID = 2"), QStringList{"2|http://b"});

    // Emptied: removal asked; No puts the stored address back, Yes removes the row alone.
    f->Text1->SetText(" ");
    ui.expect(question, ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo);
    f->Command1->click();
    QCOMPARE(f->Text1->Text(), QStringLiteral("http://b"));
    f->Text1->SetText("");
    ui.expect(question, ui::vbYes);
    f->Command1->click();
    QCOMPARE(f->Text1->Tag(), QString());
    QCOMPARE(db.rows("SELECT ID, 名称, 值 FROM 枢衡表 ORDER BY ID"), QStringList{other});

    // A new address after the removal is a new row.
    f->Text1->SetText("http://c");
    f->Command1->click();
    QCOMPARE(db.rows("SELECT ID, 名称, 值 FROM 枢衡表 ORDER BY ID"), (QStringList{other, "3|" + name + "|http://c"}));
    QCOMPARE(ui.pending(), 0);
}

} // namespace

class TestInvoicingSettings : public QObject {
    Q_OBJECT

private slots:
    void serverRecordIsAddedOnceThenEdited()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<Server> f;
        for (const TextBox* box : f->Text1)
            QCOMPARE(box->Text(), QString());

        // Each box is required, in order, blanks alone counting as empty.
        const QStringList messages{"税控服务器域名不能为空！",
                                   "税控服务器端口号不能为空！",
                                   "纳税单位识别号不能为空！\r\n并且必须与税控服务器保持一致！",
                                   "纳税单位名称不能为空！\r\n并且必须与税控服务器保持一致！",
                                   "纳税单位地址及电话不能为空！",
                                   "纳税单位银行及账号不能为空！"};
        const QStringList values{" inv.example ", " 80 ", "9133", "O'Brien 物业", " 路1号 ", "工行 123"};
        for (int i = 0; i < 6; ++i) {
            fill(*f, values);
            f->Text1[size_t(i)]->SetText("  ");
            ui.expect(messages[i], ui::vbOK, kTitle, kInformation);
            f->Command1->click();
        }
        QCOMPARE(db.rows(kServerQuery), QStringList());

        fill(*f, values);
        ui.expect("开票服务器及纳税人信息已保存！", ui::vbOK, kTitle, kInformation);
        f->Command1->click();
        QCOMPARE(db.rows(kServerQuery), QStringList{"1|inv.example|80|9133|O'Brien 物业|路1号|工行 123"});
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral(" inv.example "));

        f->Text1[1]->SetText("8080");
        ui.expect("开票服务器及纳税人信息已保存！");
        f->Command1->click();
        QCOMPARE(db.rows(kServerQuery), QStringList{"1|inv.example|8080|9133|O'Brien 物业|路1号|工行 123"});
        QCOMPARE(ui.pending(), 0);
    }

    // The invoicing programs connect to the port: a whole number from 1 to 65535, else refused
    // with nothing written and the text kept.
    void serverPortIsAWholeNumber_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("taken");
        for (const char* refused : {"abc", "80a", "8.5", "0", "65536", "-1", "+80", "1 2"})
            QTest::newRow(refused) << QString::fromLatin1(refused) << false;
        for (const char* taken : {"1", "65535", " 8080 "})
            QTest::newRow(taken) << QString::fromLatin1(taken) << true;
    }
    void serverPortIsAWholeNumber()
    {
        QFETCH(QString, port);
        QFETCH(bool, taken);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<Server> f;
        fill(*f, {"inv", port, "9133", "名称", "路1号", "工行"});
        ui.expect(taken ? "开票服务器及纳税人信息已保存！" : "税控开票服务器端口号必须是 1 到 65535 之间的整数！",
                  ui::vbOK, kTitle, kInformation);
        f->Command1->click();
        QCOMPARE(db.rows("SELECT 服务器端口号 FROM 开票服务器及纳税人设置"),
                 taken ? QStringList{port.trimmed()} : QStringList());
        QCOMPARE(f->Text1[1]->Text(), port);
    }

    // A NULL shows as an empty box, and the dialog shows the row its save writes: the first.
    void serverShowsTheFirstRowWithNullsEmpty()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok());
        const QStringList columns{"开票服务器域名", "服务器端口号",   "纳税人识别号",
                                  "纳税人名称",     "纳税人地址电话", "纳税人银行账号"};
        QVERIFY(db.insert("开票服务器及纳税人设置", columns, {"a", "1", "n", QVariant(), "addr", "bank"}));
        QVERIFY(db.insert("开票服务器及纳税人设置", columns, {"b", "2", "m", "other", "addr2", "bank2"}));
        ScriptedUi ui;
        OpenDialog<Server> f;
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("a"));
        QCOMPARE(f->Text1[3]->Text(), QString());
        QCOMPARE(f->Text1[5]->Text(), QStringLiteral("bank"));
        f->Text1[3]->SetText("名称");
        ui.expect("开票服务器及纳税人信息已保存！");
        f->Command1->click();
        QCOMPARE(db.rows(kServerQuery), (QStringList{"1|a|1|n|名称|addr|bank", "2|b|2|m|other|addr2|bank2"}));
    }

    void serverReportsAFailedSaveInItsOwnWords()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok());
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON 开票服务器及纳税人设置 BEGIN SELECT RAISE(ABORT, 'boom'); END"));
        ScriptedUi ui;
        OpenDialog<Server> f;
        fill(*f, {"a", "1", "n", "m", "addr", "bank"});
        ui.expect("错误码: 1811 错误描述: boom", ui::vbOK, kTitle, kInformation);
        f->Command1->click();
        QVERIFY(f->isVisible());
    }

    void scanToPayAddress()
    {
        walkTheDecisionTable<frm扫码支付接口设置>("扫码支付接口URL", "确认要删除扫码支付接口URL设置？");
    }

    void electronicInvoiceAddress()
    {
        walkTheDecisionTable<frm电子发票接口设置>("电子发票接口URL", "确认要删除电子发票接口URL设置？");
    }

    // A stored NULL: the box stays empty while the row is known, so 设置 asks to remove it.
    void aNullAddressIsAKnownRow()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok());
        QVERIFY(db.insert("枢衡表", {"名称", "值"}, {"电子发票接口URL", QVariant()}));
        ScriptedUi ui;
        OpenDialog<frm电子发票接口设置> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("电子发票接口设置"));
        QCOMPARE(f->Text1->Text(), QString());
        QCOMPARE(f->Text1->Tag(), QStringLiteral("1"));
        ui.expect("确认要删除电子发票接口URL设置？", ui::vbYes);
        f->Command1->click();
        QCOMPARE(db.rows("SELECT ID FROM 枢衡表"), QStringList());
    }
};

QTEST_MAIN(TestInvoicingSettings)
#include "test_invoicing_settings.moc"
