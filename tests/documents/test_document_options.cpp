// The auxiliary options of a document, opened through its opener: listed on activation, added
// (a text the number has already is refused), changed, and "删除" that removes nothing.

#include "dialog_kit.h"
#include "documents_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/document_options_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = frmXZ文件辅助选项设置;
const QString kApp = QStringLiteral("枢衡");

// Documents D-1, D-2 and D'3; options of the first two.
bool writeFixture(TestDatabase& db)
{
    const QStringList columns{"文件编号", "选项"};
    const QStringList document{"文件编号", "文件名称"};
    return db.insert("XZ文件名称", document, {"D-1", "会议通知"})
        && db.insert("XZ文件名称", document, {"D-2", "年度公告"}) && db.insert("XZ文件名称", document, {"D'3", "丙文件"})
        && db.insert("XZ文件辅助选项", columns, {"D-1", "甲选项"})
        && db.insert("XZ文件辅助选项", columns, {"D-2", "别的"})
        && db.insert("XZ文件辅助选项", columns, {"D-1", "乙选项"});
}

// The dialog for the scope of a test, opened as its opener opens it.
class OpenOptions {
public:
    OpenOptions(const QString& number, const QString& name) : m_form(ShowDocumentOptionsDialog(number, name)) {}
    ~OpenOptions()
    {
        if (F* loaded = LoadedForm<F>())
            loaded->Unload();
    }
    F* operator->() const { return m_form; }

private:
    F* m_form;
};

} // namespace

class TestDocumentOptions : public QObject {
    Q_OBJECT

private slots:

    void listsTheOptionsOfTheNumber()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenOptions f(QStringLiteral("D-1"), QStringLiteral("甲文件"));
        QCOMPARE(f->windowTitle(), QStringLiteral("文件辅助选项设置"));
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("甲文件"));
        QCOMPARE(LinesWithData(*f->List1), (QStringList{"甲选项=1", "乙选项=3"}));
        QCOMPARE(f->List1->ListIndex(), 0);
        QCOMPARE(f->Text2->Text(), QStringLiteral("甲选项"));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QVERIFY(f->Command3->isEnabled());

        // "删除" removes nothing.
        f->Command3->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件辅助选项"), QStringList{"3"});

        // Shown again, each option is listed once.
        f->Show();
        QCOMPARE(f->List1->ListCount(), 2);
    }

    void addsAndRefusesATextTheNumberHas()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenOptions f(QStringLiteral("D'3"), QStringLiteral("丙文件"));
        // No options: adding at once.
        QCOMPARE(f->List1->ListCount(), 0);
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(!f->Command3->isEnabled());
        f->Command1->click(); // "取消" with no option chosen changes nothing
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));

        ui.expect("请输入选项内容", ui::vbOK, kApp, ui::vbOKOnly);
        f->Command2->click();

        f->Text2->SetText(QStringLiteral(" x' or '1'='1 "));
        f->Command2->click();
        QCOMPARE(db.rows("SELECT ID, 文件编号, 选项 FROM XZ文件辅助选项 WHERE ID > 3"),
                 QStringList{"4|D'3| x' or '1'='1 "});
        QCOMPARE(LinesWithData(*f->List1), QStringList{" x' or '1'='1 =4"});
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QVERIFY(f->Command3->isEnabled());

        f->Command1->click();
        QVERIFY(f->Text2->Text().isEmpty());
        f->Text2->SetText(QStringLiteral(" x' or '1'='1 "));
        ui.expect(" x' or '1'='1  已经存在", ui::vbOK, kApp, ui::vbOKOnly);
        f->Command2->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件辅助选项"), QStringList{"4"});
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));

        // "取消" goes back to the chosen option.
        f->Command1->click();
        QCOMPARE(f->Text2->Text(), QStringLiteral(" x' or '1'='1 "));
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
    }

    void changesTheChosenOption()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenOptions f(QStringLiteral("D-1"), QStringLiteral("甲文件"));
        f->List1->SetListIndex(1);
        QCOMPARE(f->Text2->Text(), QStringLiteral("乙选项"));
        // To a text another option has: accepted.
        f->Text2->SetText(QStringLiteral("甲选项"));
        f->Command2->click();
        QCOMPARE(db.rows("SELECT ID, 选项 FROM XZ文件辅助选项 WHERE 文件编号 = 'D-1' ORDER BY ID"),
                 (QStringList{"1|甲选项", "3|甲选项"}));
        QCOMPARE(Lines(*f->List1), (QStringList{"甲选项", "甲选项"}));
    }

    void aFailingStatementIsReportedWithItsNumber()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenOptions f(QStringLiteral("D-1"), QStringLiteral("甲文件"));
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON XZ文件辅助选项 BEGIN SELECT RAISE(ABORT, '不能改'); END"));
        f->Text2->SetText(QStringLiteral("新文字"));
        // SQLite's number for a statement a trigger refused.
        ui.expect("错误号1811\n不能改", ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        QCOMPARE(Lines(*f->List1), (QStringList{"甲选项", "乙选项"}));
    }
};

QTEST_MAIN(TestDocumentOptions)
#include "test_document_options.moc"
