// The tax-control key of an invoicing department: the save's decision matrix, half-width
// identifiers, the office's address and bank rewritten on each save, and the delete of the row
// shown.

#include "dialog_kit.h"
#include "invoicing_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "invoicing/tax_keys_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm开票部门对应税控钥匙设置;
const QString kTitle = QStringLiteral("系统提示");
constexpr int kInformation = ui::vbOKOnly + ui::vbInformation;
// The text names 财务部, so it only fits saves made for department 3010.
const QString kSaved = QStringLiteral("部门【财务部】的税控钥匙信息已保存！");

// These are the columns addKey fills. ID, the machine columns and CzyDH are left to the table's
// defaults.
const QStringList kKeyColumns{"部门代号",     "部门名称",       "管理处代号",     "管理处名称", "税控钥匙标识",
                              "税控钥匙密码", "营业地址及电话", "开户银行及账号", "税控钥匙SN", "删除日期"};
// 删除日期 IS NULL gives 1 for a row in use and 0 for a deleted one. Comparing the whole result before
// and after an action catches any write at all.
const QString kKeys = QStringLiteral(
    "SELECT ID, 部门代号, 管理处代号, 管理处名称, 税控钥匙标识, 税控钥匙密码, 开票机器硬盘ID, 开票机器地点, 营业地址及电话, "
    "开户银行及账号, 税控钥匙SN, 删除日期 IS NULL, CzyDH FROM 开票部门对应税控钥匙设置 ORDER BY ID");

// Departments 3010 and 3020 have offices ("总 部" with a blank in its name, "二处"); 3030 has
// none. 3040 has two open parent links and is shown once.
bool writeFixture(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称"};
    const QStringList link{"职能部门编号", "上级部门编号"};
    const QStringList office{"GYD_DH", "GYD_Name", "对应部门代号", "办公地址", "开户银行"};
    // The && chain stops at the first failed insert. O2 stores NULL address and bank, which later
    // read back as empty columns.
    return db.insert("职能部门new", dept, {"30", "物业公司"}) && db.insert("职能部门new", dept, {"3010", "财务部"})
        && db.insert("职能部门new", dept, {"3020", "工程部"}) && db.insert("职能部门new", dept, {"3030", "客服部"})
        && db.insert("职能部门new", dept, {"3040", "保安部"}) && db.insert("上级部门new", link, {"3010", "30"})
        && db.insert("上级部门new", link, {"3020", "30"}) && db.insert("上级部门new", link, {"3030", "30"})
        && db.insert("上级部门new", link, {"3040", "30"}) && db.insert("上级部门new", link, {"3040", "3010"})
        && db.insert("设置管理处", office, {"O1", "总 部", "3010", "旧地址", "旧银行"})
        && db.insert("设置管理处", office, {"O2", "二处", "3020", QVariant(), QVariant()});
}

// A row with 删除日期 set counts as deleted. Office code "O" and name "处" match no office, so an
// edited row that keeps them can be told apart from one that took the department's office.
bool addKey(TestDatabase& db, const QString& dept, const QString& name, const QString& key, bool deleted)
{
    return db.insert("开票部门对应税控钥匙设置", kKeyColumns,
                     {dept, name, "O", "处", key, "pw", "地址", "银行", "SN",
                      deleted ? QVariant("2020-01-01 00:00:00") : QVariant()});
}

// Writes boxes 2 to 8. Box 2 is the key and box 3 gets a full-width password, stored as "pw1".
// Boxes 4 and 5 are empty and blank, matching the NULL machine columns a save expects. Box 6 is
// the address, with blanks and a quote, and box 7 is the bank.
void fillKey(F& f, const QString& key)
{
    const QStringList values{key, "ｐｗ１", "", "  ", " O'Brien路1号 ", "工行 6222", "SN9"};
    for (int i = 0; i < values.size(); ++i)
        f.Text1[size_t(i + 2)]->SetText(values.at(i));
}

} // namespace

class TestTaxKeys : public QObject {
    Q_OBJECT

private slots:
    // The saved row's CzyDH is expected to hold this code, "0042".
    void initTestCase() { LoginSession.gUserCode = QStringLiteral("0042"); }

    void showsDepartmentsAndTheirKeys()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db) && addKey(db, "3010", "财务部", "OLD", true)
                && addKey(db, "3010", "财务部", "K1", false));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("开票部门对应税控钥匙设置"));
        // Until a department is chosen, the boxes and the save and delete buttons are off; only
        // Command2 is on.
        QVERIFY(!f->Frame1->isEnabled());
        QVERIFY(!f->Command1->isEnabled() && !f->Command3->isEnabled() && f->Command2->isEnabled());
        // Tree nodes are keyed "$" plus the department number.
        QCOMPARE(f->TreeView1->Node("$3040") != nullptr, true);
        QCOMPARE(f->Text1[3]->echoMode(), QLineEdit::Password);

        // The deleted row OLD (ID 1) is skipped and the row in use, K1, is shown, with its ID 2
        // kept in the key box's Tag.
        ClickNode(*f->TreeView1, "$3010");
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("3010"));
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("财务部"));
        QCOMPARE(f->Text3->Text(), QStringLiteral("O1 总 部"));
        QCOMPARE(f->Text1[2]->Text(), QStringLiteral("K1"));
        QCOMPARE(f->Text1[2]->Tag(), QStringLiteral("2"));
        QVERIFY(f->Command1->isEnabled() && f->Command3->isEnabled());
        // The chosen node is marked with this colour. Choosing another node clears the mark, as
        // the check on 3020 below shows.
        QCOMPARE(f->TreeView1->Node("$3010")->BackColor(), QColor(0, 192, 192));

        // No key in use: empty boxes, nothing to delete.
        ClickNode(*f->TreeView1, "$3020");
        QCOMPARE(f->Text1[2]->Text(), QString());
        QVERIFY(f->Command1->isEnabled() && !f->Command3->isEnabled());
        QVERIFY(f->TreeView1->Node("$3010")->BackColor() != QColor(0, 192, 192));

        // 3030 has no office, so choosing it raises this box, leaves the office box empty and
        // disables both buttons.
        ui.expect("开票部门【客服部】没有设置对应的管理处！", ui::vbOK, kTitle, kInformation);
        ClickNode(*f->TreeView1, "$3030");
        QCOMPARE(f->Text3->Text(), QString());
        QVERIFY(!f->Command1->isEnabled() && !f->Command3->isEnabled());
    }

    void save_data()
    {
        // editing means 3010 already has a row in use; shared is Check2; holder is whoever already
        // holds key K; an empty refusal means the save goes through.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("refusal");
        const QString exists = QStringLiteral("输入的开票终端代码【K】已经存在，请重新输入！");
        const QString used = QStringLiteral("税控钥匙标识【K】\r\n被部门【工程部】使用，请重新输入！");
        // Adding is refused whenever any row holds K, even a deleted row of its own. Editing is
        // refused only when another department holds it, deleted or not. With Check2 set, another
        // holder refuses neither.
        QTest::newRow("add, held by nobody") << false << false << "nobody"
                                             << "";
        QTest::newRow("add, held by another") << false << false << "another" << exists;
        QTest::newRow("add, held by a deleted row of its own") << false << false << "this-deleted" << exists;
        QTest::newRow("add shared, held by another") << false << true << "another"
                                                     << "";
        QTest::newRow("edit, held by nobody") << true << false << "nobody"
                                              << "";
        QTest::newRow("edit, held by the row itself") << true << false << "own"
                                                      << "";
        QTest::newRow("edit, held by another") << true << false << "another" << used;
        QTest::newRow("edit, held by a deleted row of another") << true << false << "another-deleted" << used;
        QTest::newRow("edit, held by a deleted row of its own") << true << false << "this-deleted"
                                                                << "";
        QTest::newRow("edit shared, held by another") << true << true << "another"
                                                      << "";
    }

    void save()
    {
        QFETCH(bool, editing);
        QFETCH(bool, shared);
        QFETCH(QString, holder);
        QFETCH(QString, refusal);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        if (holder == "this-deleted")
            QVERIFY(addKey(db, "3010", "财务部", "K", true));
        if (holder == "another" || holder == "another-deleted")
            QVERIFY(addKey(db, "3020", "工程部", "K", holder == "another-deleted"));
        if (editing)
            QVERIFY(addKey(db, "3010", "财务部", holder == "own" ? "K" : "OLD", false));
        // These snapshots show that a refused save writes neither the key table nor the offices.
        const QStringList before = db.rows(kKeys);
        const QStringList officesBefore = db.rows("SELECT 办公地址, 开户银行 FROM 设置管理处 ORDER BY GYD_ID");

        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$3010");
        // The Tag carries a row ID only when the department has a row in use, so an empty Tag
        // means the save adds.
        QCOMPARE(f->Text1[2]->Tag().isEmpty(), !editing);
        fillKey(*f, "K");
        f->Check2->SetValue(shared ? 1 : 0);
        ui.expect(refusal.isEmpty() ? kSaved : refusal, ui::vbOK, kTitle, kInformation);
        f->Command1->click();
        QCOMPARE(ui.pending(), 0);

        if (!refusal.isEmpty()) {
            QCOMPARE(db.rows(kKeys), before);
            QCOMPARE(db.rows("SELECT 办公地址, 开户银行 FROM 设置管理处 ORDER BY GYD_ID"), officesBefore);
            // A refused save keeps the typed key, so the user can correct it.
            QCOMPARE(f->Text1[2]->Text(), QStringLiteral("K"));
            return;
        }
        // One row in use for the department, written whole; the office's address and bank follow.
        const QStringList mine = db.rows(
            "SELECT 管理处代号, 管理处名称, 税控钥匙标识, 税控钥匙密码, 开票机器硬盘ID IS NULL, 开票机器地点 IS NULL, 营业地址及电话, "
            "开户银行及账号, 税控钥匙SN, CzyDH, 启用日期 IS NOT NULL, Updatedate IS NOT NULL FROM 开票部门对应税控钥匙设置 "
            "WHERE 部门代号 = '3010' AND 删除日期 IS NULL");
        // An edit keeps the stored row's office code and name. An add takes the department's
        // office, O1 "总 部", with its inner blank kept.
        const QString head = editing ? QStringLiteral("O|处") : QStringLiteral("O1|总 部");
        QCOMPARE(mine, QStringList{head + "|K|pw1|1|1|O'Brien路1号|工行 6222|SN9|0042|1|1"});
        // For example, "add shared, held by another" goes from 1 row to 2, while every edit keeps
        // the count it had.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 开票部门对应税控钥匙设置").first().toInt(),
                 int(before.size()) + (editing ? 0 : 1));
        // O1 gets the address and bank trimmed. O2's NULLs read back as empty columns.
        QCOMPARE(db.rows("SELECT GYD_DH, 办公地址, 开户银行 FROM 设置管理处 ORDER BY GYD_ID"),
                 (QStringList{"O1|O'Brien路1号|工行 6222", "O2||"}));
        // Reloaded: the next save edits the row.
        QVERIFY(!f->Text1[2]->Tag().isEmpty());
        QVERIFY(f->Command3->isEnabled());
    }

    // The office shown was deleted after the department was chosen: neither the key row nor any
    // office is written, the usual box says the row is gone, and the department shows no office.
    void aSaveForAnOfficeDeletedMeanwhileWritesNothing_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("adding") << false;
        QTest::newRow("editing") << true;
    }

    void aSaveForAnOfficeDeletedMeanwhileWritesNothing()
    {
        QFETCH(bool, editing);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        if (editing)
            QVERIFY(addKey(db, "3010", "财务部", "OLD", false));
        const QStringList before = db.rows(kKeys);

        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$3010");
        fillKey(*f, "K");
        // The office is deleted after the boxes were filled from it, so the save's office write
        // finds its row gone.
        QVERIFY(db.exec("DELETE FROM 设置管理处 WHERE GYD_DH = 'O1'"));
        ui.expect(QStringLiteral("错误号：-2147217864\n错误描述：该记录已被其他用户删除。"), ui::vbOK,
                  QStringLiteral("提示"), kInformation);
        // After the gone-row box the department is reloaded; with no office left, the no-office
        // box follows in the same click.
        ui.expect(QStringLiteral("开票部门【财务部】没有设置对应的管理处！"), ui::vbOK, kTitle, kInformation);
        f->Command1->click();
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(db.rows(kKeys), before);
        // Only O2 remains, unchanged, so no office row was written.
        QCOMPARE(db.rows("SELECT GYD_DH, 办公地址, 开户银行 FROM 设置管理处 ORDER BY GYD_ID"), QStringList{"O2||"});
        QCOMPARE(f->Text3->Text(), QString());
        QVERIFY(!f->Command1->isEnabled());
    }

    // A full-width identifier is kept half-width, so the same key typed half-width is taken.
    void fullWidthIdentifiersAreStoredHalfWidth()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$3010");
        // The full-width letters, digit and ideographic space are stored as "KEY 1".
        fillKey(*f, "ＫＥＹ　１");
        ui.expect(kSaved);
        f->Command1->click();
        QCOMPARE(db.rows("SELECT 税控钥匙标识 FROM 开票部门对应税控钥匙设置"), QStringList{"KEY 1"});

        ClickNode(*f->TreeView1, "$3020");
        fillKey(*f, "KEY 1");
        // The same key typed half-width for 3020 is an add that meets the stored "KEY 1", so it is
        // refused.
        ui.expect("输入的开票终端代码【KEY 1】已经存在，请重新输入！");
        f->Command1->click();

        // Required boxes, in order.
        ClickNode(*f->TreeView1, "$3020");
        fillKey(*f, "X");
        // A bank box holding only blanks counts as empty.
        f->Text1[7]->SetText(" ");
        ui.expect("开户银行及账号不能为空！", ui::vbOK, kTitle, kInformation);
        f->Command1->click();
        // The refused saves left the first row as the only one.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 开票部门对应税控钥匙设置"), QStringList{"1"});
    }

    // The delete removes the row shown, whatever the box says by then.
    void deleteRemovesTheRowShown()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db) && addKey(db, "3010", "财务部", "K1", false)
                && addKey(db, "3010", "财务部", "K2", true));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$3010");
        // The box now says K2, but the confirmation still names K1, the row shown. Answering No
        // leaves both rows in place.
        f->Text1[2]->SetText("K2");
        ui.expect("您确定要删除部门【财务部】\r\n对应的税控钥匙【K1】的信息？", ui::vbNo, QStringLiteral("枢衡"),
                  ui::vbYesNo + ui::vbQuestion);
        f->Command3->click();
        QCOMPARE(db.rows("SELECT 税控钥匙标识 FROM 开票部门对应税控钥匙设置 ORDER BY ID"), (QStringList{"K1", "K2"}));
        ui.expect("您确定要删除部门【财务部】\r\n对应的税控钥匙【K1】的信息？", ui::vbYes);
        ui.expect("部门【财务部】\r\n对应的税控钥匙【K1】信息已被删除！", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command3->click();
        QCOMPARE(db.rows("SELECT 税控钥匙标识 FROM 开票部门对应税控钥匙设置 ORDER BY ID"), QStringList{"K2"});
        // After the delete 3010 has no row in use, so the key box is empty and there is nothing
        // left to delete.
        QCOMPARE(f->Text1[2]->Text(), QString());
        QVERIFY(!f->Command3->isEnabled());
    }
};

// QTEST_MAIN supplies main(). The .moc include carries the meta-object for this file's class.
QTEST_MAIN(TestTaxKeys)
#include "test_tax_keys.moc"
