// House natures: the list in code order with the first nature loaded, adds (a taken code
// refused, the new line at the end), edits keeping or taking a code, and deletes; a code
// holding a blank is loaded, changed and deleted whole, beside a nature whose code is its
// first word.

#include "captions.h"
#include "charging_tables.h"
#include "dialog_kit.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "charging/house_natures_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"
#include "shell/shared_connection.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

using F = frm房屋性质设置;
// The title of the save's refusals: missing code or name, and a taken code.
const QString kWarning = QStringLiteral("警告");

bool writeFixture(TestDatabase& db)
{
    // FWXZ_ID follows the insert order 02, 01, "A 1", "A", while the list sorts by code; "A 1"
    // holds a blank, and "A" equals its first word, so code handling that cut at the blank would
    // confuse the two.
    const QStringList nature{"FWXZ_DH", "FWXZ_XZ"};
    return db.insert("FWXZK", nature, {"02", "商铺"}) && db.insert("FWXZK", nature, {"01", "住宅"})
        && db.insert("FWXZK", nature, {"A 1", "车位"}) && db.insert("FWXZK", nature, {"A", "车库"});
}

// Rows in FWXZ_ID order as "code|name", for checking what the saves and deletes wrote.
QStringList natures(TestDatabase& db) { return db.rows("SELECT FWXZ_DH, FWXZ_XZ FROM FWXZK ORDER BY FWXZ_ID"); }

} // namespace

class TestHouseNatures : public QObject {
    Q_OBJECT

private slots:
    void listsTheNaturesAndLoadsTheChosenOne()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("房屋性质设置"));
        QVERIFY(f->IsMdiChild());
        QCOMPARE(MissingCaptions(*f, {"代号", "性质", "*房屋性质必须设置，设置时", "要注意代号与性质不能重复", "新增",
                                      "确定", "删除", "退出"}),
                 QStringList());
        // Each line shows code and name, with the whole code after "=" as its item data; sorted by
        // code the order is 01, 02, A, A 1, and the first line is chosen and loaded on opening.
        QCOMPARE(LinesWithData(*f->List9), (QStringList{"01 住宅=01", "02 商铺=02", "A 车库=A", "A 1 车位=A 1"}));
        QCOMPARE(f->List9->ListIndex(), 0);
        QCOMPARE(f->Text7[0]->Text(), QStringLiteral("01"));
        QCOMPARE(f->Text7[1]->Text(), QStringLiteral("住宅"));

        f->List9->SetListIndex(3);
        QCOMPARE(f->Text7[0]->Text(), QStringLiteral("A 1"));
        QCOMPARE(f->Text7[1]->Text(), QStringLiteral("车位"));
    }

    void addsNatures()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Command3D16 starts the add, becomes 取消 and clears the boxes.
        f->Command3D16->click();
        QVERIFY(f->Adding());
        QCOMPARE(f->Command3D16->text(), QStringLiteral("取消"));
        QCOMPARE(f->Text7[0]->Text(), QString());

        // A code with no name is refused before the code is checked.
        f->Text7[0]->SetText(QStringLiteral("00"));
        ui.expect("请输入代号及性质！", ui::vbOK, kWarning);
        f->SSCommand2->click();
        f->Text7[0]->SetText(QStringLiteral("02"));
        f->Text7[1]->SetText(QStringLiteral("商铺"));
        // 02 is taken, so the save is refused and add mode and the typed code are kept.
        ui.expect("代号重复，请重新输入！", ui::vbOK, kWarning);
        f->SSCommand2->click();
        QVERIFY(f->Adding());
        QCOMPARE(f->Text7[0]->Text(), QStringLiteral("02"));

        // Two natures may share a name; the new line comes last and is chosen.
        f->Text7[0]->SetText(QStringLiteral("00"));
        // The name 商铺 is still in its box, so 00 is saved under the same name as 02 without a
        // refusal.
        f->SSCommand2->click();
        f->Command3D16->click();
        f->Text7[0]->SetText(QStringLiteral("B 2"));
        f->Text7[1]->SetText(QStringLiteral("O'Brien's 写字楼"));
        f->SSCommand2->click();
        // mid(4) skips the four fixture rows; the list appends the new lines instead of re-sorting
        // them, so 00 sits after "A 1".
        QCOMPARE(natures(db).mid(4), (QStringList{"00|商铺", "B 2|O'Brien's 写字楼"}));
        QCOMPARE(Lines(*f->List9).mid(4), (QStringList{"00 商铺", "B 2 O'Brien's 写字楼"}));
        QCOMPARE(f->List9->ListIndex(), 5);
        QVERIFY(!f->Adding());
        QCOMPARE(f->Text7[0]->Text(), QStringLiteral("B 2"));

        // Cancelling loads the chosen nature again.
        f->Command3D16->click();
        // The first click started an add and cleared the boxes; this second one cancels and
        // reloads B 2.
        f->Command3D16->click();
        QCOMPARE(f->Text7[1]->Text(), QStringLiteral("O'Brien's 写字楼"));
    }

    void editsTheChosenNature_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Line numbers are list indices in code order: 1 is "02 商铺", 3 is "A 1 车位".
        QTest::addColumn<QStringList>("stored"); // empty: refused
        QTest::addColumn<QString>("shown");
        QTest::newRow("keeping its code")
            << 1 << "02"
            << "商业" << QStringList{"02|商业", "01|住宅", "A 1|车位", "A|车库"} << "02 商业";
        QTest::newRow("a new code") << 1 << "05"
                                    << "商铺" << QStringList{"05|商铺", "01|住宅", "A 1|车位", "A|车库"} << "05 商铺";
        QTest::newRow("a code with a blank")
            << 3 << "A 1"
            << "地下车位" << QStringList{"02|商铺", "01|住宅", "A 1|地下车位", "A|车库"} << "A 1 地下车位";
        QTest::newRow("another nature's code") << 1 << "01"
                                               << "商铺" << QStringList() << "02 商铺";
    }

    void editsTheChosenNature()
    {
        QFETCH(int, line);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QStringList before = natures(db);
        f->List9->SetListIndex(line);
        f->Text7[0]->SetText(code);
        f->Text7[1]->SetText(name);
        if (stored.isEmpty())
            ui.expect("代号重复，请重新输入！", ui::vbOK, kWarning);
        f->SSCommand2->click();
        QCOMPARE(natures(db), stored.isEmpty() ? before : stored);
        QCOMPARE(f->List9->List(line), shown);
        // The item data must follow the stored code, or on a refusal remain CodeOfItem() of the
        // unchanged line.
        QCOMPARE(f->List9->ItemData(line), stored.isEmpty() ? CodeOfItem(shown) : code);
    }

    void deletesTheChosenNature()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->List9->SetListIndex(3);
        // No keeps all four rows; the confirmation names the whole line "A 1 车位" and is titled
        // with the executable's name.
        ui.expect("确信要删除A 1 车位", ui::vbNo, ExecutableName(), ui::vbYesNo + ui::vbExclamation);
        f->Command3D18->click();
        QCOMPARE(natures(db).size(), 4);
        ui.expect("确信要删除A 1 车位", ui::vbYes);
        f->Command3D18->click();
        // Only "A 1" goes while "A" stays, so the delete matches the whole code.
        QCOMPARE(natures(db), (QStringList{"02|商铺", "01|住宅", "A|车库"}));
        QCOMPARE(Lines(*f->List9), (QStringList{"01 住宅", "02 商铺", "A 车库"}));
        // After the delete no line is chosen and the boxes are empty.
        QCOMPARE(f->List9->ListIndex(), -1);
        QCOMPARE(f->Text7[0]->Text(), QString());
        // With no line chosen the delete and the save do nothing.
        f->Command3D18->click();
        // A save with no line chosen and no add writes nothing either, so three rows remain.
        f->Text7[0]->SetText(QStringLiteral("09"));
        f->Text7[1]->SetText(QStringLiteral("别墅"));
        f->SSCommand2->click();
        QCOMPARE(natures(db).size(), 3);
    }

    // The save's report keeps its form, number and handler name, and says on a line of its own
    // that another program is using the database when it gave up waiting for it.
    void aBusyDatabaseIsNamedInTheSaveReport()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // A second connection on the same database takes the write lock with BEGIN IMMEDIATE, so
        // the dialog's insert cannot get it.
        db::Connection other;
        QVERIFY(other.open(db.connectionString()).ok());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")).ok());
        // gConn waits only 50 ms for the lock; the scope guard puts the default back even when a
        // QVERIFY returns early.
        gConn.setBusyTimeout(50);
        const auto restore = qScopeGuard([] { gConn.setBusyTimeout(db::kDefaultBusyTimeoutMs); });
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command3D16->click();
        f->Text7[0]->SetText(QStringLiteral("09"));
        f->Text7[1]->SetText(QStringLiteral("别墅"));
        // The report keeps its number and handler on the first line, then after CRLF gives the
        // busy text with the driver's own message in brackets.
        ui.expect("5 SSCommand2_Click\r\n另一个程序正在使用数据库，请稍后再试。（database is locked）", ui::vbOK,
                  ui::AppTitle(), ui::vbOKOnly);
        f->SSCommand2->click();
        // pending() of 0 shows the queued report was actually raised.
        QCOMPARE(ui.pending(), 0);
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")).ok());
        // After the rollback the count of 4 shows the refused insert left nothing behind.
        QCOMPARE(natures(db).size(), 4);
    }
};

// QTEST_MAIN runs the slots; the .moc include serves the Q_OBJECT class declared here.
QTEST_MAIN(TestHouseNatures)
#include "test_house_natures.moc"
