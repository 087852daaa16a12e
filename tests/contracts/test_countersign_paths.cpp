// The countersign paths: numbers generated or typed (serials past stopped paths, typed numbers
// and other types' numbers), the cell editor that follows its cell, saves of new and existing
// rows with their refusals, stop and restore with and without the stopped paths listed, NULLs
// in a listed row, the child dialogs with the row's cells as shown, and the document link.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "contracts/countersign_paths_dialog.h"
#include "contracts/path_steps_dialog.h"
#include "contracts/pick_lists_dialog.h"
#include "documents/seal_assignment_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/lists.h"
#include "shell/session.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using P = frm合同审批会签路径;
// Box style the dialogs use for their informational refusals; each expectation passes it with
// kSystem as the title, so a box shown with another style or title does not match.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
const QString kSystem = QStringLiteral("系统提示");

// Opens the dialog for type HT modeless, as its opener would show it.
struct Opened {
    P* f = nullptr;
    // The label and its tag "HT" are set before Show, so they are already in place when the dialog
    // first fills its grid with the type's paths.
    Opened()
    {
        f = LoadForm<P>();
        f->Label1->setText(QStringLiteral("合同类型“服务”的审批（会签）路径"));
        f->SetLabel1Tag(QStringLiteral("HT"));
        f->Show();
    }
    // LoadedForm gives null once the form is gone, so only a form that is still loaded is
    // unloaded.
    ~Opened()
    {
        if (P* open = LoadedForm<P>())
            open->Unload();
    }
    P* operator->() const { return f; }
    // The last grid row is the blank row for a new path: with one stored path the grid has a
    // header, the path and the blank row, so Rows() is 3 and this returns 2.
    int newRow() const { return f->MSFlexGrid1->Rows() - 1; }
};

// A path "number|type|LSH|stopped(0/1)".
bool writePath(TestDatabase& db, const QString& fields)
{
    // Exactly four fields are expected. For example "HT-0001|HT|1|1" stores the name 路径HT-0001,
    // LSH 1 and an end date, which makes the path stopped.
    const QStringList p = fields.split(u'|');
    return db.insert("合同会签路径设置", {"路径编号", "路径名称", "合同类型编号", "LSH", "终止日期"},
                     {p[0], QStringLiteral("路径") + p[0], p[1], p[2].toInt(),
                      p[3] == QStringLiteral("1") ? QVariant(QDate(2024, 1, 1)) : QVariant()});
}

// Clicking the cell opens the editor over it with the cell's text selected, so the insert replaces
// that text.
void typeInto(P& f, int row, int col, const QString& text)
{
    ClickCell(*f.MSFlexGrid1, row, col);
    // A failing QVERIFY returns only from this helper; QTest still records the failure against the
    // running test.
    QVERIFY(f.Text1->isVisible());
    f.Text1->insert(text); // typed over the selection (the test keyboard knows no Chinese)
}

} // namespace

class TestCountersignPaths : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. The quote in the user code comes back verbatim in the stored 修改人
    // values checked below.
    void init() { LoginSession.gUserCode = QStringLiteral("U'1"); }

    void numbersAreGeneratedOrTyped_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("typed");    // one save per entry; empty: generated
        QTest::addColumn<QStringList>("expected"); // the type's paths "number|LSH" by ID
        // No stored paths: the generated number is HT-0001 and its LSH is 1.
        QTest::newRow("the first") << QStringList{} << QStringList{""} << QStringList{"HT-0001|1"};
        // A stopped path still takes its number, so the next one generated is HT-0002 with LSH 2.
        QTest::newRow("past a stopped path")
            << QStringList{"HT-0001|HT|1|1"} << QStringList{""} << QStringList{"HT-0001|1", "HT-0002|2"};
        // The typed HT-0002 is stored with LSH 0. The generated number after it is HT-0003 with
        // LSH 3, so generation goes past the typed number.
        QTest::newRow("typed, then generated past it") << QStringList{"HT-0001|HT|1|0"} << QStringList{"HT-0002", ""}
                                                       << QStringList{"HT-0001|1", "HT-0002|0", "HT-0003|3"};
        // After HT-9999 the number grows to five digits, HT-10000, with LSH 10000.
        QTest::newRow("a fifth digit") << QStringList{"HT-9999|HT|9999|0"} << QStringList{""}
                                       << QStringList{"HT-9999|9999", "HT-10000|10000"};
        // The type-X path holds HT-0001 with LSH 7. The new HT path skips that number but gets LSH
        // 2, so the other type's LSH does not count.
        QTest::newRow("another type's number")
            << QStringList{"HT-0001|X|7|0"} << QStringList{""} << QStringList{"HT-0002|2"};
    }

    void numbersAreGeneratedOrTyped()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        // Each data row gets a fresh database.
        TestDatabase db(ContractTestTables());
        QVERIFY(db.insert("合同类型", {"合同类型编号", "合同类型"}, {"HT", "服务"}));
        for (const QString& path : stored)
            QVERIFY(writePath(db, path));
        ScriptedUi ui;
        Opened f;
        // One save per entry; an empty entry leaves the number cell with the generated
        // placeholder.
        for (const QString& number : typed) {
            const int row = f.newRow();
            if (!number.isEmpty())
                typeInto(*f.f, row, 1, number);
            // A name is typed every time, so no save is refused for an empty name.
            typeInto(*f.f, row, 2, QStringLiteral("审批"));
            // Column 6 is the save cell. Only a saved row offers 终止 in column 7, so that text
            // shows the save went through.
            ClickCell(*f->MSFlexGrid1, row, 6);
            QCOMPARE(f->MSFlexGrid1->TextMatrix(row, 7), QStringLiteral("终止"));
        }
        // ORDER BY ID follows the save order, and only the HT type's rows are read.
        QCOMPARE(db.rows("SELECT 路径编号, LSH FROM 合同会签路径设置 WHERE 合同类型编号 = 'HT' ORDER BY ID"), expected);
        // DISTINCT collapses all the saves into one line: every one is by U'1 and dated today at
        // midnight.
        QCOMPARE(db.rows("SELECT DISTINCT 修改人, 开始日期 FROM 合同会签路径设置 WHERE 路径名称 = '审批'"),
                 QStringList{"U'1|" + QDate::currentDate().toString(Qt::ISODate) + " 00:00:00"});
        // After a save a new blank row is appended, so the row just saved sits directly above it.
        const int saved = f.newRow() - 1;
        QCOMPARE(f->MSFlexGrid1->TextMatrix(saved, 1), expected.last().section(u'|', 0, 0));
        // The fresh blank row again shows the generated placeholder rather than a number.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(f.newRow(), 1), P::kGenerated);
    }

    void theEditorFollowsItsCellAndSavesAreRefused()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writePath(db, QStringLiteral("HT-0001|HT|1|0")));
        ScriptedUi ui;
        Opened f;
        FlexGrid& grid = *f->MSFlexGrid1;
        // On opening, the current cell is the new row's save cell.
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 6);

        // Over the name cell, the text selected from its start; Enter goes on to the tick.
        ClickCell(grid, 1, 2);
        QVERIFY(f->Text1->isVisible());
        // The editor selects the whole text and leaves the cursor at the start.
        QCOMPARE(f->Text1->selectedText(), QStringLiteral("路径HT-0001"));
        QCOMPARE(f->Text1->cursorPosition(), 0);
        f->Text1->insert(QStringLiteral(" 新名 "));
        // The grid cell follows the editor while typing, before anything is saved.
        QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral(" 新名 "));
        QTest::keyClick(f->Text1, Qt::Key_Return);
        // Landing on column 3 flips its tick, so the blank cell shows √ and the editor hides.
        QCOMPARE(grid.Col(), 3);
        QCOMPARE(grid.TextMatrix(1, 3), QStringLiteral("√"));
        QVERIFY(f->Text1->isHidden());
        // A saved number opens nothing; Up and Down move nothing; a reload hides the editor.
        ClickCell(grid, 1, 1);
        // A saved row's number cannot be edited, so no editor opens over it.
        QVERIFY(f->Text1->isHidden());
        ClickCell(grid, 1, 5);
        QTest::keyClick(f->Text1, Qt::Key_Down);
        QCOMPARE(grid.Row(), 1);
        // Two spaces go into the description cell. The save below stores the trimmed name 新名 and
        // the description as NULL, not as an empty string.
        QTest::keyClicks(f->Text1, QStringLiteral("  "));
        ClickCell(grid, 1, 6);
        QCOMPARE(db.rows("SELECT 路径名称, 单级流转, 路径说明 FROM 合同会签路径设置"), QStringList{"新名|1|"});
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同会签路径设置 WHERE 路径说明 IS NULL"), QStringList{"1"});
        ClickCell(grid, 1, 2);
        // Check1 reloads the grid with or without the stopped paths, and the open editor is
        // hidden.
        QTest::mouseClick(f->Check1, Qt::LeftButton);
        QVERIFY(f->Text1->isHidden());

        // The new row: an empty name, then a number emptied by the editor, then one taken.
        const int row = f.newRow();
        ui.expect(QStringLiteral("路径名称为空，请输入新的路径名称！"), ui::vbOK, kSystem, kInfo);
        // An empty name refuses the save and moves the editor onto the name cell.
        ClickCell(grid, row, 6);
        QCOMPARE(grid.Col(), 2);
        QVERIFY(f->Text1->isVisible());
        f->Text1->insert(QStringLiteral("新路径"));
        QTest::keyClick(f->Text1, Qt::Key_Left, Qt::ShiftModifier); // anywhere with Shift: the number cell
        QCOMPARE(grid.Col(), 1);
        // Opening the editor on the number cell empties the generated placeholder, so the cell
        // becomes truly empty.
        QCOMPARE(grid.TextMatrix(row, 1), QString());
        ui.expect(QStringLiteral("路径编号不能为空，请输入新的路径编号！"), ui::vbOK, kSystem, kInfo);
        // An empty number refuses the save and keeps the editor on the number cell.
        ClickCell(grid, row, 6);
        QCOMPARE(grid.Col(), 1);
        QTest::keyClicks(f->Text1, QStringLiteral("HT-0001"));
        ui.expect(QStringLiteral("您输入的路径编号【HT-0001】已经存在，请重新输入！"), ui::vbOK, kSystem, kInfo);
        // The number HT-0001 is already stored, so this save is refused too and the editor stays
        // open.
        ClickCell(grid, row, 6);
        QVERIFY(f->Text1->isVisible());
        // None of the three refusals inserted a row.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同会签路径设置"), QStringList{"1"});

        // A saved row's blank name.
        ClickCell(grid, 1, 2);
        f->Text1->clear();
        // A saved row's blank name gets a different box, with no title and only vbOKOnly.
        ui.expect(QStringLiteral("请输入路径名称"), ui::vbOK, std::nullopt, ui::vbOKOnly);
        ClickCell(grid, 1, 6);
    }

    void pathsAreStoppedAndRestored()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writePath(db, QStringLiteral("HT-0001|HT|1|0")));
        QVERIFY(writePath(db, QStringLiteral("HT-0002|HT|2|0")));
        // NULLs in a listed row show as empty cells.
        QVERIFY(db.exec("UPDATE 合同会签路径设置 SET 单级流转 = NULL, 主管 = NULL, 路径说明 = NULL WHERE ID = 2"));
        ScriptedUi ui;
        Opened f;
        FlexGrid& grid = *f->MSFlexGrid1;
        // GridRows starts at the first path row, so at(1) is grid row 2.
        QCOMPARE(GridRows(grid).at(1), QStringLiteral("2|HT-0002|路径HT-0002||||保存|终止|设置|设置|设置|设置|2"));

        ui.expect(QStringLiteral("确认终止这个审批（会签）路径？"), ui::vbNo);
        // Answering No leaves the path untouched.
        ClickCell(grid, 1, 7);
        ui.expect(QStringLiteral("确认终止这个审批（会签）路径？"), ui::vbYes);
        ClickCell(grid, 1, 7);
        // With stopped paths not listed, the stopped row leaves the grid: the header, one path and
        // the blank row make 3.
        QCOMPARE(grid.Rows(), 3);
        const QString today = QDate::currentDate().toString(Qt::ISODate) + " 00:00:00";
        // A stop writes the end date, the change date and the changer together.
        QCOMPARE(db.rows("SELECT 终止日期, 修改日期, 修改人 FROM 合同会签路径设置 WHERE ID = 1"),
                 QStringList{today + "|" + today + "|U'1"});

        QTest::mouseClick(f->Check1, Qt::LeftButton);
        // A stopped row offers only 恢复; its save, stop and 设置 cells are empty.
        QCOMPARE(GridRows(grid).at(0), QStringLiteral("1|HT-0001|路径HT-0001|||||恢复|||||1"));
        QCOMPARE(grid.TextMatrix(1, 7), QStringLiteral("恢复"));
        // Listed with the stopped ones: a stop keeps the row, offering "恢复".
        ui.expect(QStringLiteral("确认终止这个审批（会签）路径？"), ui::vbYes);
        // With the stopped paths listed, the stop keeps the row and turns its cell to 恢复.
        ClickCell(grid, 2, 7);
        QCOMPARE(grid.TextMatrix(2, 7), QStringLiteral("恢复"));

        ui.expect(QStringLiteral("是否希望恢复这个审批（会签）路径？"), ui::vbYes);
        ClickCell(grid, 1, 7);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同会签路径设置 WHERE ID = 1 AND 终止日期 IS NULL"), QStringList{"1"});
        // The restored row offers 保存 and 终止 again, but only two 设置 cells come back.
        QCOMPARE(GridRows(grid).at(0), QStringLiteral("1|HT-0001|路径HT-0001||||保存|终止|设置|设置|||1"));
        // Column 8 is coloured cyan on the restored row.
        QCOMPARE(grid.CellBackColor(1, 8), QColor(0, 255, 255));
    }

    void childDialogsGetTheRowAsShown()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writePath(db, QStringLiteral("HT-0001|HT|1|0")));
        ScriptedUi ui;
        Opened f;
        // Clicking column 3 flips the tick on the grid only, without saving it.
        ClickCell(*f->MSFlexGrid1, 1, 3); // ticked, not saved
        ui.onModal([](QWidget* shown) {
            auto* steps = static_cast<frm合同会签路径详细设置*>(shown);
            QCOMPARE(steps->Label1->text(), QStringLiteral("编辑“HT-0001 路径HT-0001”的详细路径"));
            // The steps dialog gets 单级 from the tick as shown, not from the stored value.
            QCOMPARE(steps->Label2Tag(), QStringLiteral("单级"));
            QCOMPARE(steps->Label2->text(), QStringLiteral("【注】本路径为单级会签路径"));
        });
        ClickCell(*f->MSFlexGrid1, 1, 9);
        // After the child dialog closes, the grid is reloaded and the unsaved tick is gone.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 3), QString()); // reloaded as stored

        ui.onModal([](QWidget* shown) {
            auto* seal = static_cast<frm用印设置*>(shown);
            // The seal dialog is opened with the contract tag and with the path number as its own
            // tag.
            QCOMPARE(seal->Picture1->Tag(), frm用印设置::kContractTag);
            QCOMPARE(seal->Tag(), QStringLiteral("HT-0001"));
        });
        ClickCell(*f->MSFlexGrid1, 1, 10);
        ui.onModal([](QWidget* shown) {
            auto* coverage = static_cast<frm合同会签路径覆盖范围设置*>(shown);
            QCOMPARE(coverage->Label1->text(), QStringLiteral("编辑“HT-0001 路径HT-0001”的部门"));
            QCOMPARE(coverage->Label1Tag(), QStringLiteral("HT-0001"));
        });
        // Column 8 opens the coverage dialog, tagged with the path number.
        ClickCell(*f->MSFlexGrid1, 1, 8);
    }

    void theDocumentLinkIsSetClearedAndKept()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writePath(db, QStringLiteral("HT-0001|HT|1|0")));
        const QStringList document{"文件编号", "文件名称", "文件类型", "撤消日期"};
        QVERIFY(db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"01", "发文"}));
        // This document's name has a quote in it; it must be stored as it is.
        QVERIFY(db.insert("XZ文件名称", document, {"D2", "O'Brien 通知", "01", QVariant()}));
        QVERIFY(db.insert("XZ文件名称", document, {"D1", "会议纪要", "01", QVariant()}));
        // D3 was revoked, so it stays out of the list.
        QVERIFY(db.insert("XZ文件名称", document, {"D3", "旧文件", "01", QDate(2020, 1, 1)}));
        ScriptedUi ui;
        Opened f;
        // The list starts with 无 and then shows the unrevoked documents by number: D1 comes before
        // D2 although it was inserted later.
        QCOMPARE(Lines(*f->List1), (QStringList{"无", "D1 会议纪要", "D2 O'Brien 通知"}));

        // Column 11 opens the panel and disables the grid until the panel is confirmed.
        ClickCell(*f->MSFlexGrid1, 1, 11);
        QVERIFY(f->Picture1->isVisible());
        QVERIFY(!f->MSFlexGrid1->isEnabled());
        // Index 0 (无) is chosen while the path has no linked document.
        QCOMPARE(f->List1->ListIndex(), 0);
        f->List1->SetListIndex(2);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QVERIFY(f->Picture1->isHidden());
        QVERIFY(f->MSFlexGrid1->isEnabled());
        // Both the number and the name are stored, and the quote is kept.
        QCOMPARE(db.rows("SELECT 对应行政文件编号, 对应行政文件名称 FROM 合同会签路径设置"),
                 QStringList{"D2|O'Brien 通知"});
        // A linked row shows a picture in column 11.
        QVERIFY(!f->MSFlexGrid1->CellPicture(1, 11).isNull());

        // Revoked since: nothing is chosen, and "确定" keeps the link.
        QVERIFY(db.exec("UPDATE 合同会签路径设置 SET 对应行政文件编号 = 'D3', 对应行政文件名称 = '旧文件'"));
        ClickCell(*f->MSFlexGrid1, 1, 11);
        // The revoked D3 is not in the list, so nothing is chosen.
        QCOMPARE(f->List1->ListIndex(), -1);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // Confirming with nothing chosen keeps the stored link.
        QCOMPARE(db.rows("SELECT 对应行政文件编号 FROM 合同会签路径设置"), QStringList{"D3"});

        ClickCell(*f->MSFlexGrid1, 1, 11);
        f->List1->SetListIndex(0);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // Choosing 无 sets both link columns to NULL.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同会签路径设置 WHERE 对应行政文件编号 IS NULL"
                         " AND 对应行政文件名称 IS NULL"),
                 QStringList{"1"});
        // The picture goes away once the link is cleared.
        QVERIFY(f->MSFlexGrid1->CellPicture(1, 11).isNull());
    }
};

QTEST_MAIN(TestCountersignPaths)
#include "test_countersign_paths.moc"
