// The numbering rule in the documents frame: shown by the document's number, written with the
// document in one save, kept on rename, taken over by a new document from the rule shown.

#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/document_types_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = FrmXZ文件类型及名称设置;

// Columns in the order of the values passed to db.insert for rule rows, both in writeFixture and
// in the tests that add their own rows.
const QStringList kRuleColumns{"编号", "名称", "文头", "流水号位数", "是否含年", "是否含月", "是否部门简称"};
// db.rows joins each row's columns with '|', so an expected row reads UniqueID first, e.g.
// "1|A-1|甲文件|甲〔|4|1|0|1" for the fixture's rule.
const char* const kRuleSql = "SELECT UniqueID, 编号, 名称, 文头, 流水号位数, 是否含年, 是否含月, 是否部门简称 FROM 编码规则"
                             " ORDER BY UniqueID";

// One type with two documents; "A-1" has a rule, "A-2" none.
bool writeFixture(TestDatabase& db)
{
    const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型"};
    // The && chain stops at the first failed insert and returns false, which every test turns into
    // a failed QVERIFY before the dialog opens.
    return db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"A", "甲类"})
        && db.insert("XZ文件名称", document, {"A-1", "甲文件", "A", "多级"})
        && db.insert("XZ文件名称", document, {"A-2", "乙文件", "A", "多级"})
        && db.insert("编码规则", kRuleColumns, {"A-1", "甲文件", "甲〔", 4, 1, 0, 1});
}

// Opens the dialog on the type and chooses the document.
void choose(F& f, int documentRow)
{
    // Row 1 of the first grid is the fixture's only type, "A"; in the second grid, row 1 is A-1
    // and row 2 is A-2.
    ClickCell(*f.MSFlexGrid1, 1);
    ClickCell(*f.MSFlexGrid2, documentRow);
}

QString shownRule(const F& f)
{
    // The serial box shows one zero per stored digit, so A-1's width 4 reads "0000". The three
    // ticks follow it, giving "甲〔|0000|1|0|1" for A-1.
    return QStringList{f.Text7->Text(), f.Text8->Text(), QString::number(f.Check2->Value()),
                       QString::number(f.Check3->Value()), QString::number(f.Check4->Value())}
        .join(u'|');
}

} // namespace

class TestNumberingRule : public QObject {
    Q_OBJECT

private slots:

    void aDocumentShowsItsRuleOrTheDefaults()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        // A-2 has no rule row, so the defaults appear: an empty header, six zeros and no ticks.
        QCOMPARE(shownRule(*f), QStringLiteral("甲〔|0000|1|0|1"));
        choose(*f, 2);
        QCOMPARE(shownRule(*f), QStringLiteral("|000000|0|0|0"));

        // Confirmed unchanged, the defaults become its rule; what is never written keeps the
        // column defaults the suite's programs read.
        f->Command5->click();
        // The new row gets UniqueID 2 and width 6, which is the length of the six-zero default
        // box.
        QCOMPARE(db.rows(kRuleSql).last(), QStringLiteral("2|A-2|乙文件||6|0|0|0"));
        // These three columns are outside kRuleColumns and the save leaves them alone, so the row
        // keeps the table defaults.
        QCOMPARE(db.rows("SELECT 是否含日, 间隔符, 能否设置日期 FROM 编码规则 WHERE 编号 = 'A-2'"), QStringList{"0||0"});
    }

    void renamingKeepsTheRule()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        f->Text4->SetText(QStringLiteral("甲文件（新）"));
        // The quote checks that the header is stored as a value, as typed.
        f->Text7->SetText(QStringLiteral("O'Brien〔"));
        // Ticks 是否含月, which the fixture stored as 0.
        f->Check3->click();
        f->Command5->click();
        // Still one row with UniqueID 1: the rule is updated in place, and its 名称 follows the new
        // document name.
        QCOMPARE(db.rows(kRuleSql), QStringList{"1|A-1|甲文件（新）|O'Brien〔|4|1|1|1"});
        QCOMPARE(db.rows("SELECT 文件名称 FROM XZ文件名称 WHERE ID = 1"), QStringList{"甲文件（新）"});
        QCOMPARE(shownRule(*f), QStringLiteral("O'Brien〔|0000|1|1|1"));
    }

    void aRuleStoredUnderAnotherNameIsShownAndKept()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // After this every rule row has a name unlike its document, so the rule has to be found by
        // 编号.
        QVERIFY(db.exec("UPDATE 编码规则 SET 名称 = '旧名称'"));
        // A second row of the number: the first one is the rule.
        QVERIFY(db.insert("编码规则", kRuleColumns, {"A-1", "甲文件", "别的", 2, 0, 0, 0}));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        // The first row's values are shown, not the second row's "别的" with width 2.
        QCOMPARE(shownRule(*f), QStringLiteral("甲〔|0000|1|0|1"));
        f->Command5->click();
        // The save writes the document name back into the first row only; the second row is left
        // as it was.
        QCOMPARE(db.rows(kRuleSql), (QStringList{"1|A-1|甲文件|甲〔|4|1|0|1", "2|A-1|甲文件|别的|2|0|0|0"}));
    }

    // Each row holds the text typed into the width box, the width that should be stored and the
    // box text after the save.
    void theWidthIsTheLengthOfTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("shownAgain");
        QTest::newRow("zeros") << "00" << 2 << "00";
        // Only the length counts: "12345" stores 5 and comes back as five zeros.
        QTest::newRow("other characters") << "12345" << 5 << "00000";
        // An empty box stores width 0 and is shown empty again.
        QTest::newRow("empty") << "" << 0 << "";
    }

    void theWidthIsTheLengthOfTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, digits);
        QFETCH(QString, shownAgain);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        f->Text8->SetText(typed);
        f->Command5->click();
        QCOMPARE(db.rows("SELECT 流水号位数 FROM 编码规则"), QStringList{QString::number(digits)});
        QCOMPARE(f->Text8->Text(), shownAgain);
    }

    void aNewDocumentTakesTheRuleShown()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // A rule left behind by a deleted document of the number is taken over, not doubled.
        QVERIFY(db.insert("编码规则", kRuleColumns, {"A-3", "已删除", "旧", 8, 0, 1, 0}));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        // Starting a new document keeps the boxes on A-1's rule, which the new document then
        // takes.
        f->Command6->click();
        QCOMPARE(shownRule(*f), QStringLiteral("甲〔|0000|1|0|1"));
        f->Text3->SetText(QStringLiteral("A-3"));
        f->Text4->SetText(QStringLiteral("丙文件"));
        f->Command5->click();
        // The leftover row keeps UniqueID 2 and takes the new name and the rule shown, so A-3
        // still has exactly one row.
        QCOMPARE(db.rows("SELECT UniqueID, 名称, 文头, 流水号位数, 是否含年, 是否含月, 是否部门简称 FROM 编码规则"
                         " WHERE 编号 = 'A-3'"),
                 QStringList{"2|丙文件|甲〔|4|1|0|1"});
        QCOMPARE(shownRule(*f), QStringLiteral("甲〔|0000|1|0|1"));
    }

    void aRuleThatCannotBeWrittenLeavesTheDocumentUnsaved()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Every insert into 编码规则 now fails with this message.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 编码规则 BEGIN SELECT RAISE(ABORT, '规则不能写'); END"));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        f->Command6->click();
        f->Text3->SetText(QStringLiteral("A-9"));
        f->Text4->SetText(QStringLiteral("新文件"));
        // The database's message is shown in an information box; ScriptedUi answers it with OK.
        ui.expect("规则不能写", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly + ui::vbInformation);
        f->Command5->click();
        // The fixture's two documents remain, so A-9 was not kept when its rule insert failed.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件名称"), QStringList{"2"});
        // The grid holds the header and the same two documents.
        QCOMPARE(f->MSFlexGrid2->Rows(), 3);
        // Command6 still reads 取消 and the typed number is kept, so the dialog stays in
        // new-document mode and the user can try again.
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
        QCOMPARE(f->Text3->Text(), QStringLiteral("A-9"));
    }
};

// Q_OBJECT is declared in this .cpp, so the moc output included below is needed for QTEST_MAIN to
// run the private slots.
QTEST_MAIN(TestNumberingRule)
#include "test_numbering_rule.moc"
