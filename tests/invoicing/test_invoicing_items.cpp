// The invoicing items of an office: what each load shows, the cell editor's walk, saving and
// copying to other offices (each all or nothing); the office's export numbering and its folder
// file in the per-user data folder, left unread when it is a FIFO or a device.

#include "another_program.h"
#include "bounded_read.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "invoicing_tables.h"
#include "limited_child.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "invoicing/invoicing_items_dialog.h"
#include "platform/vb/code_page.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

using F = frm开票项目设置;
// The title that the message boxes of this dialog are expected to carry wherever a test names one.
// It is passed to ui.expect together with the expected buttons and icon.
const QString kDefaultTitle = QStringLiteral("枢衡");
// Lists every stored row by office, then by ID. IFNULL turns a NULL subject into the text NULL, so
// a NULL stays distinct from an empty string in the compared rows, for example
// "O1|A02|NULL|2|水|3".
const QString kItems = QStringLiteral(
    "SELECT 管理处, DH, IFNULL(应税科目, 'NULL'), SKDH, SKXM, 税率 FROM 税控盘收费项目设置 ORDER BY 管理处, ID");

// Items A01 (no default subject), A02 (default 222101), A03 (a default no subject has), A04
// (stopped) and A05. Office O1 keeps A01 with a known subject, A02 with none, A03 with an
// unknown one and the stopped A04; O2 keeps nothing; O3 keeps A02 without a subject.
bool writeFixture(TestDatabase& db)
{
    // Each column list is reused by the inserts below. Rows get IDs in insertion order, so the
    // five 税控盘收费项目设置 rows get IDs 1 to 5 and O3's A02 row is ID 5.
    const QStringList subject{"科目代号", "科目名称", "上级科目代号"};
    const QStringList item{"DH", "XM", "显示名称", "应税科目", "终止日期"};
    const QStringList office{"GYD_DH", "GYD_Name", "编号字", "起始编号"};
    const QStringList row{"管理处", "DH", "应税科目", "SKDH", "SKXM", "税率"};
    // 222101 is entered with 2221 as its upper subject, which is why the tree hangs $222101 under
    // $2221. O2 stores prefix 888 with start 100, O3 stores prefix 777 with no start, and O1
    // stores neither; the numbering tests rely on these values.
    return db.insert("财务科目", subject, {"2221", "应交税费", QVariant()})
        && db.insert("财务科目", subject, {"222101", "销项税", "2221"})
        && db.insert("SetupSFXM", item, {"A01", "物业费 月", "物业管理费", QVariant(), QVariant()})
        && db.insert("SetupSFXM", item, {"A02", "水费", QVariant(), "222101", QVariant()})
        && db.insert("SetupSFXM", item, {"A03", "电费", QVariant(), "9999", QVariant()})
        && db.insert("SetupSFXM", item, {"A04", "停车费", QVariant(), QVariant(), "2020-01-01"})
        && db.insert("SetupSFXM", item, {"A05", "垃圾费", QVariant(), QVariant(), QVariant()})
        && db.insert("设置管理处", office, {"O1", "一处", QVariant(), QVariant()})
        && db.insert("设置管理处", office, {"O2", "二处", 888, 100})
        && db.insert("设置管理处", office, {"O3", "三处", 777, QVariant()})
        && db.insert("税控盘收费项目设置", row, {"O1", "A01", "2221", "1", "物业", 6})
        && db.insert("税控盘收费项目设置", row, {"O1", "A02", QVariant(), "2", "水", 3})
        && db.insert("税控盘收费项目设置", row, {"O1", "A03", "8888", "3", "电", 13})
        && db.insert("税控盘收费项目设置", row, {"O1", "A04", QVariant(), "4", "停", 5})
        && db.insert("税控盘收费项目设置", row, {"O3", "A02", QVariant(), "9", "旧", 1});
}

// Index 0 is O1, 1 is O2 and 2 is O3, the order in which the combo lists the offices.
void chooseOffice(F& f, int index) { f.Combo1->SetListIndex(index); }

// Succeeds only if the file opens, every byte is accepted and the flush goes through. The flush
// pushes QFile's buffer to the system before the result is judged, so a write the system refuses
// shows here as false.
bool writeTo(const QString& path, const QByteArray& bytes)
{
    // Opened WriteOnly, which truncates, so the file holds exactly the given bytes afterwards.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Another program that opens the database, runs one statement and closes it again; what it
// printed.
QString inAnotherProgram(const QString& path, const QString& sql) { return InSqliteShell(path, sql); }

// Types into the cell editor as a user does, Enter included.
void typeAndEnter(F& f, const QString& text)
{
    // A null text sends Enter alone, which accepts whatever the editor already holds, such as a
    // proposed name. Otherwise selectAll makes the typed text replace the cell's text instead of
    // adding to it.
    if (!text.isNull()) {
        f.Text1->selectAll();
        QTest::keyClicks(f.Text1, text);
    }
    QTest::keyClick(f.Text1, Qt::Key_Return);
}

} // namespace

// Every slot opens its own TestDatabase and dialog. Only the per-user data folder is shared
// between slots, and init empties it before each one.
class TestInvoicingItems : public QObject {
    Q_OBJECT

private:
    // A temporary directory that XDG_DATA_HOME points at for the whole run. The folder files the
    // dialog writes therefore land under it and are removed with it.
    QTemporaryDir m_dataHome;

private slots:
    // Set before any test runs, so every later lookup of the data folder sees the temporary
    // directory.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit()); }
    // No folder file is left from another test.
    void init() { QVERIFY(QDir(UserDataFolder()).removeRecursively()); }

    // Column 3 comes from the office on screen alone: its stored subject (empty for NULL, an
    // unknown code bare), else the item's default; never what the previous office showed.
    void eachOfficeShowsItsOwnSubjects()
    {
        // Opened with no office chosen, so the grid can only show the items' own defaults.
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("开票项目设置"));
        QCOMPARE(Lines(*f->Combo1), (QStringList{"O1 一处", "O2 二处", "O3 三处"}));
        // Without an office, column 3 shows the item's default subject: A02 shows "222101 销项税",
        // and A03's default 9999 names no subject and shows empty. The stopped A04 is not listed,
        // and the last columns stay blank.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|A01 物业费 月|物业管理费|||||", "2|A02 水费||222101 销项税||||",
                                                         "3|A03 电费||||||", "4|A05 垃圾费||||||"}));
        // Saving and the copy link stay disabled until an office is chosen.
        QVERIFY(!f->Command1->isEnabled() && !f->Label2->isEnabled());
        QCOMPARE(f->TreeView1->Node("$222101")->Parent()->Key(), QStringLiteral("$2221"));

        chooseOffice(*f, 0);
        // O1's stored subject wins over the default. A02's NULL shows empty even though its item
        // has 222101, and A03's unknown 8888 appears bare. The last column is the stored row's ID,
        // 1 to 3, and A05 has no stored row, so it is blank.
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|A01 物业费 月|物业管理费|2221 应交税费|1|物业|6|1", "2|A02 水费|||2|水|3|2",
                              "3|A03 电费||8888|3|电|13|3", "4|A05 垃圾费||||||"}));
        QVERIFY(f->Command1->isEnabled() && f->Label2->isEnabled());
        // The copy list offers every office except the one on screen.
        QCOMPARE(Lines(*f->List1), (QStringList{"O2 二处", "O3 三处"}));
        chooseOffice(*f, 1);
        // O2 stores nothing, so every row falls back to the item defaults and keeps nothing O1
        // showed.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|A01 物业费 月|物业管理费|||||", "2|A02 水费||222101 销项税||||",
                                                         "3|A03 电费||||||", "4|A05 垃圾费||||||"}));
        chooseOffice(*f, 2);
        // O3's own row is shown with its ID 5, the fifth row inserted by the fixture.
        QCOMPARE(GridRows(*f->MSFlexGrid1).at(1), QStringLiteral("2|A02 水费|||9|旧|1|5"));
    }

    // The editor walks 3 → 6 with Enter, proposes the item's name, and a save updates stored
    // rows and inserts new ones, the rate alike in both.
    void aSaveMixesUpdatesAndInserts()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        FlexGrid& grid = *f->MSFlexGrid1;

        // The editor opens on the clicked cell, holding the stored device name.
        ClickCell(grid, 2, F::colDeviceName);
        QVERIFY(f->Text1->isVisible());
        QCOMPARE(f->Text1->Text(), QStringLiteral("水"));
        // Enter on the name column moves the editor to the rate column. The apostrophe in the name
        // is later found stored exactly as typed.
        typeAndEnter(*f, "O'Brien water");
        // An unsaved edit greys the copy link, so it cannot copy rows that differ from what is
        // stored.
        QVERIFY(!f->Label2->isEnabled());
        QCOMPARE(grid.Col(), int(F::colRate));
        f->Text1->selectAll();
        QTest::keyClicks(f->Text1, "6..");
        // The rate editor filters keys: digits and one dot pass, and a second dot is dropped.
        QCOMPARE(f->Text1->Text(), QStringLiteral("6.")); // a second "." is refused
        f->Text1->selectAll();
        QTest::keyClicks(f->Text1, "6");
        QTest::keyClick(f->Text1, Qt::Key_Return);
        // Enter on the rate column, the last of the walk, hides the editor.
        QVERIFY(f->Text1->isHidden());

        // The new item: subject from the picker, then digits only, then the proposed name.
        ClickCell(grid, 4, F::colSubject);
        // The subject column shows the picker button, and its editor is read-only, so a subject
        // can only come from the tree.
        QVERIFY(f->Command3->isVisible());
        QVERIFY(f->Text1->isReadOnly());
        f->Command3->click();
        QVERIFY(f->Picture5->isVisible());
        // 2221 is expanded so that its child 222101 can be clicked next.
        ClickNode(*f->TreeView1, "$2221");
        f->TreeView1->Node("$2221")->SetExpanded(true);
        ClickNode(*f->TreeView1, "$222101");
        // Text6 shows the chosen node as code and name.
        QCOMPARE(f->Text6->Text(), QStringLiteral("222101 销项税"));
        // Confirming fills the subject cell and moves the editor on to the device number column.
        f->Command11->click();
        QVERIFY(f->Picture5->isHidden());
        QCOMPARE(grid.TextMatrix(4, F::colSubject), QStringLiteral("222101 销项税"));
        QCOMPARE(grid.Col(), int(F::colDeviceNumber));
        // The number editor drops letters, so "1a2" becomes 12.
        typeAndEnter(*f, "1a2");
        QCOMPARE(grid.TextMatrix(4, F::colDeviceNumber), QStringLiteral("12"));
        // After the number, the name column proposes the item's own name, 垃圾费.
        QCOMPARE(f->Text1->Text(), QStringLiteral("垃圾费"));
        typeAndEnter(*f, QString());
        typeAndEnter(*f, "6");

        // The save updates A02 in place under its ID 2 and inserts A05 as ID 6, after O3's 5. A04,
        // stored but not shown, is left untouched.
        f->Command1->click();
        QCOMPARE(db.rows(kItems),
                 (QStringList{"O1|A01|2221|1|物业|6", "O1|A02|NULL|2|O'Brien water|6", "O1|A03|8888|3|电|13",
                              "O1|A04|NULL|4|停|5", "O1|A05|222101|12|垃圾费|6", "O3|A02|NULL|9|旧|1"}));
        // After a save the link is enabled again, and the new row's ID cell is filled from the
        // insert.
        QVERIFY(f->Label2->isEnabled());
        QCOMPARE(grid.TextMatrix(4, F::colId), QStringLiteral("6"));
        QCOMPARE(ui.pending(), 0);
    }

    // Each row fills A05's unsaved row 4 in a way the save must refuse, with the message expected
    // for it. The values are set straight into the grid, past the editor's key filters, as a paste
    // would be.
    void saveRefusesRowsItCannotWrite_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate alone") << ""
                                    << ""
                                    << "6"
                                    << "第4行，数据不完整，请核对";
        QTest::newRow("no name") << "12"
                                 << ""
                                 << "6"
                                 << "第4行，数据不完整，请核对";
        QTest::newRow("pasted letters in the number") << "1a"
                                                      << "x"
                                                      << "6"
                                                      << "第4行，税控盘对应项目编号只能是数字，请核对";
        QTest::newRow("a dot for a rate") << "12"
                                          << "x"
                                          << "."
                                          << "第4行，税率必须是数字，请核对";
        QTest::newRow("two dots pasted") << "12"
                                         << "x"
                                         << "1.2.3"
                                         << "第4行，税率必须是数字，请核对";
    }

    // A valid change to stored row 2 is made alongside the bad row 4. The unchanged table shows
    // that nothing is written when any row is refused.
    void saveRefusesRowsItCannotWrite()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QStringList before = db.rows(kItems);
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        FlexGrid& grid = *f->MSFlexGrid1;
        grid.SetTextMatrix(2, F::colDeviceName, "changed");
        grid.SetTextMatrix(4, F::colDeviceNumber, number);
        grid.SetTextMatrix(4, F::colDeviceName, name);
        grid.SetTextMatrix(4, F::colRate, rate);
        // The refusal comes in an OK-only box under the default title.
        ui.expect(message, ui::vbOK, kDefaultTitle, ui::vbOKOnly);
        f->Command1->click();
        QCOMPARE(db.rows(kItems), before);
    }

    // A statement that fails part-way through a save or a copy leaves every row as it was.
    void aFailedSaveOrCopyWritesNothing()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The trigger aborts any insert named boom and any insert for O3. The first aborts the
        // save's insert of row 4, and the second aborts every row of a copy into O3.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 税控盘收费项目设置 "
                        "WHEN NEW.SKXM = 'boom' OR NEW.管理处 = 'O3' BEGIN SELECT RAISE(ABORT, 'boom'); END"));
        // The snapshot is taken after the trigger is made; both the save and the copy must leave
        // the table equal to it.
        const QStringList before = db.rows(kItems);
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        FlexGrid& grid = *f->MSFlexGrid1;
        grid.SetTextMatrix(2, F::colDeviceName, "changed");
        grid.SetTextMatrix(4, F::colDeviceNumber, "5");
        grid.SetTextMatrix(4, F::colDeviceName, "boom");
        grid.SetTextMatrix(4, F::colRate, "1");
        // The database error is shown with its number and description, under the title 提示.
        ui.expect("错误号：1811\n错误描述：boom", ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
        f->Command1->click();
        QCOMPARE(db.rows(kItems), before);

        // Choosing O1 again reloads its stored rows, which drops the failed edits and re-enables
        // the copy link.
        chooseOffice(*f, 0);
        QTest::mouseClick(f->Label2, Qt::LeftButton);
        // While the copy panel is open, the grid takes no input.
        QVERIFY(f->Picture1->isVisible() && !grid.isEnabled());
        // Checking the box selects every listed office, O2 and O3. The copy into O3 then hits the
        // trigger.
        f->Check1->SetValue(1);
        ui.expect("一旦应用到所选项目，将会覆盖所选项目原有设置\r\n是否要继续应用？", ui::vbYes, kDefaultTitle,
                  ui::vbYesNo);
        // The second box has only its text given; the button and title are left to the
        // expectation's defaults.
        ui.expect("错误号：1811\n错误描述：boom");
        f->Command4->click();
        QCOMPARE(db.rows(kItems), before);
        QCOMPARE(ui.pending(), 0);
    }

    // A greyed link reacts to nothing: neither before an office is chosen nor after an unsaved
    // edit, which would otherwise copy what was typed while the office keeps its stored rows.
    void aGreyLinkTakesNoClicks()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // While the button is held, a greyed label must stay frameless, showing no pressed look.
        const auto clickLink = [&] {
            QTest::mousePress(f->Label2, Qt::LeftButton);
            QCOMPARE(f->Label2->frameShape(), QFrame::NoFrame);
            QTest::mouseRelease(f->Label2, Qt::LeftButton);
        };
        // Before an office is chosen, the click opens nothing.
        clickLink();
        QVERIFY(f->Picture1->isHidden());

        chooseOffice(*f, 0);
        ClickCell(*f->MSFlexGrid1, 2, F::colDeviceName);
        // The typed but unsaved name greys the link, so the next click must not open the copy
        // panel.
        typeAndEnter(*f, "typed");
        QVERIFY(!f->Label2->isEnabled());
        clickLink();
        QVERIFY(f->Picture1->isHidden() && f->MSFlexGrid1->isEnabled());
        QCOMPARE(ui.pending(), 0);
    }

    void copiesTheStoredRowsToOtherOffices()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // O1 has stored rows, and the link opens the copy panel over the grid.
        chooseOffice(*f, 0);
        QTest::mouseClick(f->Label2, Qt::LeftButton);
        // Confirming with no office selected only asks for one, and the panel stays open.
        ui.expect("您没有选择要应用的项目，请选择项目后再应用", ui::vbOK, kDefaultTitle, ui::vbOKOnly);
        f->Command4->click();
        // List index 1 is O3; O2 is index 0.
        f->List1->SetSelected(1, true);
        // Answering No to the overwrite question leaves the panel open and copies nothing.
        ui.expect("一旦应用到所选项目，将会覆盖所选项目原有设置\r\n是否要继续应用？", ui::vbNo);
        f->Command4->click();
        QVERIFY(f->Picture1->isVisible());
        ui.expect("一旦应用到所选项目，将会覆盖所选项目原有设置\r\n是否要继续应用？", ui::vbYes);
        ui.expect("应用到其他项目完成！", ui::vbOK, kDefaultTitle, ui::vbOKOnly);
        // After Yes and the completion box, the panel closes and the grid takes input again.
        f->Command4->click();
        QVERIFY(f->Picture1->isHidden() && f->MSFlexGrid1->isEnabled());
        // The stopped item's row is not copied; O3's old row is gone.
        QCOMPARE(db.rows(kItems),
                 (QStringList{"O1|A01|2221|1|物业|6", "O1|A02|NULL|2|水|3", "O1|A03|8888|3|电|13", "O1|A04|NULL|4|停|5",
                              "O3|A01|2221|1|物业|6", "O3|A02|NULL|2|水|3", "O3|A03|8888|3|电|13"}));
        // Each expected box has been shown; none is left waiting.
        QCOMPARE(ui.pending(), 0);
    }

    // An office that has stored nothing has nothing to copy: the offices chosen keep their rows.
    void copyFromAnOfficeWithoutRowsLeavesTheTargets()
    {
        // O2 has no stored rows, so the copy has nothing to write.
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QStringList before = db.rows(kItems);
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 1); // O2
        QTest::mouseClick(f->Label2, Qt::LeftButton);
        f->Check1->SetValue(1); // O1 and O3
        ui.expect("一旦应用到所选项目，将会覆盖所选项目原有设置\r\n是否要继续应用？", ui::vbYes);
        ui.expect("应用到其他项目完成！");
        f->Command4->click();
        // Even so the copy reports completion, and O1 and O3 keep every row they had.
        QCOMPARE(db.rows(kItems), before);
        QCOMPARE(ui.pending(), 0);
    }

    // office is the combo index. stored is the prefix and start expected in the office's row
    // afterwards, whether or not the message is shown. O1 has never set either, O2 holds 888 and
    // 100, and 777 belongs to O3.
    void numbering_data()
    {
        QTest::addColumn<int>("office");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("never set: any start") << 0 << "444"
                                              << "7"
                                              << ""
                                              << "444|7";
        QTest::newRow("start below the stored one") << 1 << "888"
                                                    << "99"
                                                    << "起始编号必须大于等于100"
                                                    << "888|100";
        QTest::newRow("the stored start") << 1 << "888"
                                          << "100"
                                          << ""
                                          << "888|100";
        QTest::newRow("a new prefix") << 1 << "555"
                                      << "1"
                                      << ""
                                      << "555|1";
        QTest::newRow("another office's prefix") << 1 << "777"
                                                 << "500"
                                                 << "[777]已经被其他项目使用，请设置另外的编号字"
                                                 << "888|100";
        QTest::newRow("pasted leading zero") << 1 << "888"
                                             << "012"
                                             << "起始编号只能是最多18位的数字，第一位不能为0"
                                             << "888|100";
        QTest::newRow("pasted letters") << 1 << "8a"
                                        << "100"
                                        << "编号字只能是最多3位的数字，第一位不能为0"
                                        << "888|100";
        QTest::newRow("empty") << 1 << ""
                               << "100"
                               << "编号字和起始编号不能为空"
                               << "888|100";
    }

    void numbering()
    {
        QFETCH(int, office);
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // The numbering panel is opened straight through Panels, not by a click.
        chooseOffice(*f, office);
        f->Panels->ShowNumberingPanel();
        QVERIFY(f->Picture4->isVisible());
        if (office == 0) {
            QCOMPARE(f->Text5[0]->Text(), QStringLiteral("888"));
            QCOMPARE(f->Text5[1]->Text(), QStringLiteral("1"));
            // With nothing stored, O1's panel proposes 888 and 1. The note pads the start to eight
            // digits after the prefix, so 888 and 1 give 88800000001.
            QCOMPARE(f->Label1[11]->text(), QStringLiteral("【说明】导出文件的编号将从88800000001开始"));
        }
        f->Text5[0]->SetText(prefix);
        f->Text5[1]->SetText(start);
        if (!message.isEmpty())
            ui.expect(message, ui::vbOK, kDefaultTitle, ui::vbOKOnly);
        // Command10 confirms the numbering; a refused entry keeps the panel open.
        f->Command10->click();
        QCOMPARE(f->Picture4->isVisible(), !message.isEmpty());
        // The row is found by GYD_ID equal to the index plus one, since the offices were inserted
        // in combo order.
        QCOMPARE(db.rows("SELECT 编号字, 起始编号 FROM 设置管理处 WHERE GYD_ID = ?", {office + 1}), QStringList{stored});
    }

    // Typing: digits only, no leading "0"; a longer start shows whole in the note.
    void numberingKeysAndNote()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // O2 is chosen, so the panel shows its stored start 100 and prefix 888.
        chooseOffice(*f, 1);
        f->Panels->ShowNumberingPanel();
        QCOMPARE(f->Text5[1]->Text(), QStringLiteral("100"));
        f->Text5[1]->clear();
        // In an empty box a leading 0 and the letter x are refused, while 1 and 0 are kept, giving
        // 10.
        QTest::keyClicks(f->Text5[1], "0x10");
        QCOMPARE(f->Text5[1]->Text(), QStringLiteral("10"));
        // A start longer than eight digits is not cut: 888 followed by 123456789.
        f->Text5[1]->SetText("123456789");
        QCOMPARE(f->Label1[11]->text(), QStringLiteral("【说明】导出文件的编号将从888123456789开始"));
    }

    void folderFileIsWrittenInGbkAndReadBack()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QTemporaryDir disk;
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        // The folder panel is opened straight through Panels.
        f->Panels->ShowFolderPanel();
        QVERIFY(f->Picture2->isVisible());
        const QString exports = disk.filePath("导出");
        const QString backup = disk.filePath("备份");
        f->Text2[0]->SetText(exports);
        f->Text2[2]->SetText(backup);
        // Confirming writes the office's folder file, named after its name 一处 with .Cfg, and makes
        // both folders.
        f->Command5->click();
        QVERIFY(f->Picture2->isHidden());
        QFile file(QDir(UserDataFolder()).filePath("一处.Cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds four GBK lines, each ended by CRLF: exports, an empty write-back box,
        // backup and an empty fourth box.
        QCOMPARE(file.readAll(), *vb::EncodeGbk(exports + "\r\n\r\n" + backup + "\r\n\r\n"));
        QVERIFY(QDir(exports).exists() && QDir(backup).exists());

        chooseOffice(*f, 1);
        // O2 has no folder file, so its boxes come up empty.
        QCOMPARE(f->Text2[0]->Text(), QString());
        chooseOffice(*f, 0);
        // Choosing O1 again reads its file back into the boxes.
        QCOMPARE(f->Text2[0]->Text(), exports);
        QCOMPARE(f->Text2[2]->Text(), backup);
    }

    // A folder file that the system takes only in part, past the file-size limit or on a full
    // disk: the box gives the system's reason, the file keeps what it held, nothing is left
    // beside it, no folder is made, and the panel stays open.
    void aFolderFileThatFindsNoRoomSaysWhyAndStaysAsItWas_data()
    {
        // limit describes the room the system leaves; reason is the system's text expected in the
        // box.
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("reason");
        QTest::newRow("past the file-size limit")
            << "a file-size limit of 8 bytes" << QStringLiteral("文件过大，超出了允许的大小");
        QTest::newRow("a full disk") << "a full tmpfs" << QStringLiteral("磁盘空间不足");
    }
    void aFolderFileThatFindsNoRoomSaysWhyAndStaysAsItWas()
    {
        QFETCH(QString, limit);
        QFETCH(QString, reason);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QTemporaryDir disk;
        const QString folder = UserDataFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath("一处.Cfg");
        // Written before the limits apply. At 13 bytes in GBK it is already past the 8-byte
        // file-size limit, so any rewrite of the file fails there.
        const QByteArray older = *vb::EncodeGbk(QStringLiteral("D:\\旧\r\n\r\n\r\n\r\n"));
        ChildLimits limits;
        // A full disk is made by a 64 KiB tmpfs over the data folder; otherwise the child gets a
        // file-size limit of 8 bytes.
        if (limit.startsWith(u"a full tmpfs")) {
            limits.tmpfs = folder;
            limits.tmpfsBytes = 64 * 1024;
        } else {
            limits.fileSize = 8;
        }
        QVERIFY(writeTo(file, older));
        const QString exports = disk.filePath("导出");
        // The expected box names the file with native separators, followed by the system's reason.
        const QString said = QStringLiteral("目录设置无法保存到文件%1：%2").arg(QDir::toNativeSeparators(file), reason);

        // The dialog runs in a child process under the limits. The child reports what happened as
        // text, which the parent compares below.
        const ChildRun run = RunInChild(limits, [&] {
            // The tmpfs hides what the folder held: the file is written again there, and the
            // rest of the room taken.
            if (!limits.tmpfs.isEmpty() && !(writeTo(file, older) && FillUp(folder)))
                return QByteArray("the tmpfs could not be filled");
            ScriptedUi ui;
            OpenDialog<F> f;
            chooseOffice(*f, 0);
            f->Panels->ShowFolderPanel();
            f->Text2[0]->SetText(exports);
            ui.expect(said, ui::vbOK, kDefaultTitle, ui::vbOKOnly + ui::vbExclamation);
            f->Command5->click();
            QFile kept(file);
            // What the file holds after the failed save, or nothing if it cannot be opened.
            const QByteArray held = kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
            // One line per fact: the boxes shown, the folder listing, whether the file kept its
            // bytes, whether the panel is open and whether the export folder exists.
            return (ui.messages().join(u'\n') + u'\n').toUtf8() + FolderListing(folder)
                 + (held == older ? "kept\n" : "changed\n") + (f->Picture2->isVisible() ? "open\n" : "closed\n")
                 + (QFileInfo::exists(exports) ? "made\n" : "not made\n");
        });
        // Skipped when the child could not set up the limits.
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
        // The listing shows only the folder file, plus the filler on the tmpfs, so the failed save
        // left no other file behind.
        QCOMPARE(QString::fromUtf8(run.said),
                 said + u'\n'
                     + (limits.tmpfs.isEmpty() ? QStringLiteral("一处.Cfg\n") : QStringLiteral("filler\n一处.Cfg\n"))
                     + QStringLiteral("kept\nopen\nnot made\n"));
    }

    // An office's folder file that another program made a FIFO or a link to a device shows
    // empty boxes at once, as a missing one does.
    void folderFilesThatAreNoFilesShowEmptyBoxes_data()
    {
        // Supplies the device column: a FIFO case and a device-link case.
        AddFifoAndDeviceRows();
    }
    void folderFilesThatAreNoFilesShowEmptyBoxes()
    {
        QFETCH(QString, device);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(QDir().mkpath(UserDataFolder()));
        const QString file = QDir(UserDataFolder()).filePath("一处.Cfg");
        const QString other = QDir(UserDataFolder()).filePath("二处.Cfg");
        // Removes both files when the test ends, even when a failed check returns early, so a FIFO
        // or device link never reaches the next test.
        struct Removed {
            QStringList paths;
            ~Removed()
            {
                for (const QString& path : paths)
                    QFile::remove(path);
            }
        } removed{{file, other}};
        // Any old file is removed first, because PutFifoOrDeviceLink must create the name itself.
        QFile::remove(file);
        QVERIFY(PutFifoOrDeviceLink(file, device));
        {
            // O2's file is a plain GBK file and must still be read normally.
            QFile written(other);
            QVERIFY(written.open(QIODevice::WriteOnly)
                    && written.write(*vb::EncodeGbk(u"D:\\导出\r\n\r\nD:\\备份\r\n")) > 0);
        }
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 1);
        QCOMPARE(f->Text2[0]->Text(), QStringLiteral("D:\\导出"));
        // Choosing O1 must finish within the bounds given: 16 MiB read from the file, and ten
        // seconds according to the message. Reading the FIFO or device as a file would exceed
        // them.
        QVERIFY2(ReadsWithinBounds([&] { chooseOffice(*f, 0); }, 16 * 1024 * 1024, file),
                 "the folder file was still being read after ten seconds");
        // All four boxes come up empty, as they do for a missing file.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(f->Text2[size_t(i)]->Text(), QString());
    }

    // An office's folder file that is the database (a link to it here) is neither read when
    // the office is chosen nor replaced by "确定": the database keeps its locks and content.
    void aFolderFileThatIsTheDatabaseIsRefused()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // A marker table whose row count later shows that the database's content is unchanged.
        QVERIFY(db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        const QString file = QDir(UserDataFolder()).filePath("一处.Cfg");
        QVERIFY(QDir().mkpath(UserDataFolder()));
        QFile::remove(file);
        // The folder file is made a link to the open database.
        std::filesystem::create_symlink(QFileInfo(db.path()).filesystemAbsoluteFilePath(),
                                        QFileInfo(file).filesystemFilePath());
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        // O1's boxes are empty, so the database behind the link was not read.
        QCOMPARE(f->Text2[0]->Text(), QString());
        f->Panels->ShowFolderPanel();
        ui.expect(QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                      .arg(QDir::toNativeSeparators(file)),
                  ui::vbOK, kDefaultTitle, ui::vbOKOnly + ui::vbExclamation);
        f->Command5->click();
        QCOMPARE(ui.pending(), 0);
        // The link is still a link, so the refused save did not replace it with a plain file.
        QVERIFY(QFileInfo(file).isSymLink());
        QVERIFY(f->Picture2->isVisible());

        const QString count = QStringLiteral("SELECT COUNT(*) FROM 标记");
        // A separate program still reads the marker; the -wal file is still present, and a further
        // insert is seen by that program.
        QCOMPARE(inAnotherProgram(db.path(), count), QStringLiteral("1"));
        QVERIFY(QFile::exists(db.path() + QStringLiteral("-wal")));
        QVERIFY(db.exec("INSERT INTO 标记 VALUES (2)"));
        QCOMPARE(inAnotherProgram(db.path(), count), QStringLiteral("2"));
        QFile::remove(file);
    }

    // A new folder in the database's folder renamed to the database's name, or to a companion
    // SQLite keeps beside it, is refused by its own message: the folder keeps its name, the
    // editor stays open, and the database is left as it was.
    void aNewFolderIsNotRenamedToTheDatabase_data()
    {
        // The name given to the new folder is the database's own name, or that name with one of
        // the suffixes SQLite uses for files beside it.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("the database") << "";
        QTest::newRow("its -wal") << "-wal";
        QTest::newRow("its journal, not there yet") << "-journal";
    }

    void aNewFolderIsNotRenamedToTheDatabase()
    {
        QFETCH(QString, suffix);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        const QString name = QFileInfo(db.path()).fileName() + suffix;
        const QString target = QFileInfo(db.path()).dir().filePath(name);
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        f->Panels->ShowFolderPanel();
        // Opening the picker for the export box, then pointing it at the database's folder, makes
        // Command9 create 新建文件夹 there.
        f->Panels->Command6_Click(0);
        f->Panels->SetDirPath(QFileInfo(db.path()).absolutePath());
        f->Command9->click();
        const QString made = QFileInfo(db.path()).dir().filePath("新建文件夹");
        QVERIFY(QDir(made).exists());
        f->Text4->SetText(name);
        ui.expect(QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                      .arg(QDir::toNativeSeparators(target)),
                  ui::vbOK, kDefaultTitle, ui::vbOKOnly + ui::vbExclamation);
        // Enter in the rename box applies the name; here it must be refused.
        QTest::keyClick(f->Text4, Qt::Key_Return);
        QCOMPARE(ui.pending(), 0);
        // The new folder keeps its name, the rename box stays open, no folder takes the target's
        // name, and the marker count is still 1.
        QVERIFY(QDir(made).exists());
        QVERIFY(f->Text4->isVisible());
        QVERIFY(!QFileInfo(target).isDir());
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 标记"), QStringList{"1"});
    }

    // A folder box naming the database's journal, directly or through a link to the database's
    // folder, is refused by its own message before anything is saved or made: a folder there
    // would make every other program that opens the database fail with "disk I/O error". The
    // box before it, a folder still to make, is not made either.
    void folderBoxesNamingTheJournalAreRefused_data()
    {
        // throughLink reaches the database's folder through a symlink in a temporary directory.
        // ending adds trailing slashes to the path.
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("ending"); // the kernel takes "x/" and "x//" for "x"
        QTest::newRow("directly") << false << "";
        QTest::newRow("through a link to the database's folder") << true << "";
        QTest::newRow("ending in a slash") << false << "/";
        QTest::newRow("ending in two slashes, through a link") << true << "//";
    }

    void folderBoxesNamingTheJournalAreRefused()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, ending);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        QTemporaryDir disk;
        const QString databaseFolder = QFileInfo(db.path()).absolutePath();
        const QString name = QFileInfo(db.path()).fileName() + QStringLiteral("-journal");
        QString folder = databaseFolder;
        if (throughLink) {
            folder = disk.filePath("库");
            std::filesystem::create_symlink(QFileInfo(databaseFolder).filesystemAbsoluteFilePath(),
                                            QFileInfo(folder).filesystemFilePath());
        }
        // The journal's name is built under the linked or direct folder, then the ending is
        // appended.
        const QString journal = QDir(folder).filePath(name) + ending;
        const QString exports = disk.filePath("导出");
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        f->Panels->ShowFolderPanel();
        f->Text2[0]->SetText(exports);
        // Box 2, the backup folder, names the journal, while box 0 names an export folder that
        // does not exist yet.
        f->Text2[2]->SetText(journal);
        ui.expect(QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                      .arg(QDir::toNativeSeparators(journal)),
                  ui::vbOK, kDefaultTitle, ui::vbOKOnly + ui::vbExclamation);
        f->Command5->click();
        QCOMPARE(ui.pending(), 0);
        QVERIFY(f->Picture2->isVisible());
        // No journal folder appears under the real database folder, no export folder is made and
        // no folder file is written.
        QVERIFY(!QFileInfo::exists(QDir(databaseFolder).filePath(name)));
        QVERIFY(!QFileInfo::exists(exports));
        QVERIFY(!QFileInfo::exists(QDir(UserDataFolder()).filePath("一处.Cfg")));
        // Another program can still open the database and read the marker.
        QCOMPARE(inAnotherProgram(db.path(), QStringLiteral("SELECT COUNT(*) FROM 标记")), QStringLiteral("1"));
    }

    void officeNamesThatCannotNameAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // A name with a blank still makes a file name. Slashes, backslashes, a parent reference
        // and blanks alone do not.
        QTest::newRow("with a blank") << "总 部" << true;
        QTest::newRow("with a slash") << "a/b" << false;
        QTest::newRow("with a backslash") << "a\\b" << false;
        QTest::newRow("parent folder") << ".." << false;
        QTest::newRow("only blanks") << "  " << false;
    }

    void officeNamesThatCannotNameAFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // O1 is renamed, so its folder file would be the name followed by .Cfg.
        QVERIFY(db.exec("UPDATE 设置管理处 SET GYD_Name = ? WHERE GYD_DH = 'O1'", {name}));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        f->Panels->ShowFolderPanel();
        if (!accepted)
            ui.expect("项目名称【" + name + "】不能用作文件名，目录设置无法保存");
        f->Command5->click();
        // The file exists only for an accepted name, and a refused one keeps the panel open.
        QCOMPARE(QFile::exists(QDir(UserDataFolder()).filePath(name + ".Cfg")), accepted);
        QCOMPARE(f->Picture2->isVisible(), !accepted);
        QCOMPARE(ui.pending(), 0);
    }

    // The picker keeps the export, write-back and backup folders apart, and numbers new folders.
    void folderPicker()
    {
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QTemporaryDir disk;
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseOffice(*f, 0);
        f->Panels->ShowFolderPanel();
        // The backup box is filled before the picker opens, so the picker starts at that folder.
        f->Text2[2]->SetText(QDir::toNativeSeparators(disk.path()));
        // Index 2 opens the picker for the backup box, showing that box's folder.
        f->Panels->Command6_Click(2);
        QVERIFY(f->Picture3->isVisible());
        QCOMPARE(f->Text3->Text(), QDir::toNativeSeparators(disk.path()));
        // The export box's button, pressed while the picker is open for another box, closes it and
        // sets the export caption.
        f->Panels->Command6_Click(0); // retargets and hides
        QVERIFY(f->Picture3->isHidden());
        QCOMPARE(f->Label1[7]->text(), QStringLiteral("导出文件目录"));
        f->Panels->Command6_Click(0);
        f->Panels->SetDirPath(disk.path());
        // Picking the backup's own folder for the export box is refused, and the picker stays
        // open.
        ui.expect("不能与其他两个目录中任何目录相同，请重新选择", ui::vbOK, kDefaultTitle, ui::vbOKOnly);
        f->Command7->click();
        QVERIFY(f->Picture3->isVisible());

        // Each new folder takes the first free name: 新建文件夹, then 新建文件夹1.
        f->Command9->click();
        f->Command9->click();
        QVERIFY(QDir(disk.filePath("新建文件夹")).exists() && QDir(disk.filePath("新建文件夹1")).exists());
        QVERIFY(f->Text4->isVisible());
        f->Text4->SetText("exports");
        // Enter renames the folder made last, here 新建文件夹1 to exports, and hides the rename box.
        QTest::keyClick(f->Text4, Qt::Key_Return);
        QVERIFY(QDir(disk.filePath("exports")).exists() && !QDir(disk.filePath("新建文件夹1")).exists());
        QVERIFY(f->Text4->isHidden());
        f->Panels->SetDirPath(disk.filePath("exports"));
        // Confirming fills the export box with the chosen folder in native separators and closes
        // the picker.
        f->Command7->click();
        QCOMPARE(f->Text2[0]->Text(), QDir::toNativeSeparators(disk.filePath("exports")));
        QVERIFY(f->Picture3->isHidden());
    }
};

// Creates the application and runs every private slot in turn, with init before each and each data
// row as a separate run.
QTEST_MAIN(TestInvoicingItems)
#include "test_invoicing_items.moc"
