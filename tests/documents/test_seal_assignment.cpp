// The seal assignment, opened as its openers open it: the seals in use under "无", the warning
// for a stored seal that is not listed, a write only when the choice changed and only to the
// owner's table, failure for an owner that is not there, the preview at the seal's size, and a
// picture cache that another program has open left to it.

#include "captions.h"
#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "contracts/contracts.h"
#include "documents/document_types_dialog.h"
#include "documents/documents.h"
#include "documents/seal_assignment_dialog.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"
#include "shell/shared_connection.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = frm用印设置;
// Style value that every success box and the not-found warning in these tests must carry: an
// OK-only box with the information icon. ui.expect fails the test if a box arrives with another
// style.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
// Title shared by the success, failure and not-found boxes of the assignment dialog.
const QString kSystemTitle = QStringLiteral("系统提示");
// The countersign paths are the contracts' table.
QList<db::TableDef> sealTables() { return DocumentsTestTables() + ContractTables(); }

// Warning shown while the dialog activates when the owner's stored seal name matches no listed
// seal. The tests pass it as the `warning` argument of openFor so that it is expected before the
// dialog appears.
const QString kNotFound = QStringLiteral("原设置的印章在印章列表中没有找到，可能该印章已经停止使用，请选择新的印章！");

// Encodes a solid red image of the given pixel size as PNG. Cache tests compare file contents with
// a fresh call, so they rely on equal arguments giving equal bytes.
QByteArray picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes into `bytes`, so after save the array holds the whole encoded file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Seals in use, listed by name: "Abc章" 10 cm wide, 丁章 without a height, 甲章 4 cm, 戊章 whose
// picture is none; 乙章 is out of use. Documents and a countersign path with their seals.
bool writeFixture(TestDatabase& db)
{
    // Column names for the seal rows, in the same order as each value list below.
    const QStringList seal{"编号", "名称", "文件", "高度", "宽度", "作废日期"};
    const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型", "印章名称"};
    // The && chain stops at the first failed insert and returns false, which fails the caller's
    // QVERIFY. 乙章 has a void date, so it is not listed. D4 stores the name with a trailing blank.
    // P'1 is the key in both owner tables, so a write to the wrong table shows up in the other
    // one.
    return db.insert("XZ印章设置", seal, {"JJJJJJJJJJJJJJJ", "甲章", picture(40, 40), 4, 4, db::Null()})
        && db.insert("XZ印章设置", seal, {"YYYYYYYYYYYYYYY", "乙章", picture(40, 40), 4, 4, QDate(2020, 1, 1)})
        && db.insert("XZ印章设置", seal, {"AAAAAAAAAAAAAAA", "Abc章", picture(100, 25), 2.5, 10, db::Null()})
        && db.insert("XZ印章设置", seal, {"DDDDDDDDDDDDDDD", "丁章", picture(30, 30), db::Null(), 3, db::Null()})
        && db.insert("XZ印章设置", seal, {"WWWWWWWWWWWWWWW", "戊章", QByteArray("not a picture"), 3, 3, db::Null()})
        && db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"A", "甲类"})
        && db.insert("XZ文件名称", document, {"D1", "甲文件", "A", "多级", db::Null()})
        && db.insert("XZ文件名称", document, {"D2", "乙文件", "A", "多级", "甲章"})
        && db.insert("XZ文件名称", document, {"D3", "丙文件", "A", "多级", "乙章"})
        && db.insert("XZ文件名称", document, {"D4", "丁文件", "A", "多级", "甲章 "})
        && db.insert("XZ文件名称", document, {"P'1", "同号文件", "A", "多级", db::Null()})
        && db.insert("合同会签路径设置", {"路径编号", "路径名称", "印章名称"}, {"P'1", "同号路径", db::Null()});
}

// Clicks the centre of the line's rectangle inside the viewport, so the list's own mouse handling
// picks the line, as a user's click would.
void clickLine(ListBox& list, int index)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(index)).center());
}

// Position of the line with exactly this text, or -1 when no line matches.
int indexOf(const ListBox& list, const QString& text) { return Lines(list).indexOf(text); }

// Opens the assignment as its opener does and acts on it while it is shown; `warning` is the
// box its activation shows first, if any.
void openFor(ScriptedUi& ui, const QString& key, bool contract, const std::function<void(F&)>& act,
             const QString& warning = QString())
{
    // The callback must be registered before the show call. That call runs the dialog modally and
    // returns only after it closes, so the callback is where the test acts on the open dialog.
    ui.onModal([act](QWidget* shown) { act(*static_cast<F*>(shown)); });
    // The warning is queued before the show call because it appears while the dialog activates,
    // before the callback runs.
    if (!warning.isEmpty())
        ui.expect(warning, ui::vbOK, kSystemTitle, kInfo);
    // `contract` picks the opener, and so the owner table that a confirm writes to.
    if (contract)
        ShowContractPathSealAssignment(key);
    else
        ShowDocumentSealAssignment(key);
}

// Converts millimetres to pixels the way the preview panel does: first to twips, then to
// horizontal pixels. Rounding in the two steps is why the size checks allow one pixel of
// difference.
int mmToPixels(double mm) { return vb::TwipsToPixelsX(SealPreviewPanel::MillimetresToTwips(mm)); }

} // namespace

// Each test builds its own database and fixture and opens the dialog through the same entry points
// the program uses.
class TestSealAssignment : public QObject {
    Q_OBJECT

private:
    // Temporary directory that initTestCase uses as XDG_DATA_HOME for the whole run. It is deleted
    // together with the test object.
    QTemporaryDir m_dataHome;

private slots:
    // Runs once before any test, so every dialog opened afterwards sees the redirected data
    // location.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit()); }

    // Runs after each test function. Whichever button closed the dialog, the form must have
    // unloaded itself.
    void cleanup() { QVERIFY(!LoadedForm<F>()); }

    // For D1, which has no stored seal, the list starts with "无" and then shows the seals in use.
    // A confirm without any choice still reports success but sends no statement.
    void listsTheSealsInUseAndWritesNothingUnchanged()
    {
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        // The cache file is removed first, so its absence at the end shows that opening and
        // confirming never read or wrote a picture.
        const QString cache = QDir(UserDataFolder()).filePath("Temp/JJJJJJJJJJJJJJJ.HRE");
        QFile::remove(cache);
        // Starts at -1 so the comparison below fails if the callback never ran.
        qint64 statements = -1;
        openFor(ui, "D1", false, [&](F& f) {
            QCOMPARE(f.Caption(), QStringLiteral("行政文件用印设置"));
            QCOMPARE(Lines(*f.List1), (QStringList{"无", "Abc章", "丁章", "甲章", "戊章"}));
            QVERIFY(MissingCaptions(f, {"印章名称", "【注】如果印章名称为空，表示无需用印。一个文件只能设置一种印章",
                                        "确定", "取消", "回复意见确认"})
                        .isEmpty());
            QVERIFY(f.Text1->Text().isEmpty() && f.Text1->isReadOnly());
            QVERIFY(f.Image1->isHidden());
            ui.expect("行政文件用印设置成功！", ui::vbOK, kSystemTitle, kInfo);
            // The counter is reset just before the click, so only statements caused by the confirm
            // are counted.
            gConn.resetStatementCount();
            f.Command1->click();
            statements = gConn.statementCount();
        });
        QCOMPARE(statements, qint64(0));
        // Zero pending means the queued success box was actually shown.
        QCOMPARE(ui.pending(), 0);
        // D1's seal stays as the fixture left it.
        QCOMPARE(db.rows("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ?", {"D1"}), QStringList{""});
        // No picture is read or cached before its seal is shown.
        QVERIFY(!QFile::exists(cache));
    }

    // A seal's picture goes to its cache file when it is shown; a later opening that shows it
    // again leaves a file that holds the picture as it is, and replaces one that does not.
    void thePictureCacheIsWrittenOnlyWhenItDiffers()
    {
        // The modification time is used as the witness. If the stamp set to `old` survives a
        // showing, the file was not rewritten.
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        const QString cache = QDir(UserDataFolder()).filePath("Temp/JJJJJJJJJJJJJJJ.HRE");
        QFile::remove(cache);
        // Opens D1, clicks 甲章 so its preview is shown and its cache is checked, then cancels so
        // nothing is stored.
        const auto showSeal = [&] {
            openFor(ui, "D1", false, [&](F& f) {
                clickLine(*f.List1, indexOf(*f.List1, "甲章"));
                QVERIFY(f.Image1->isVisible());
                f.Command2->click();
            });
        };
        // An empty array stands for a missing or unreadable cache file.
        const auto cached = [&] {
            QFile file(cache);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto stampOf = [&] { return QFileInfo(cache).fileTime(QFileDevice::FileModificationTime); };
        const auto setStamp = [&](const QDateTime& stamp) {
            QFile file(cache);
            return file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime);
        };
        // A fixed stamp far from the current time, so any rewrite moves the file's time away from
        // it.
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));

        // The first showing creates the file with the seal's exact bytes. The second showing finds
        // identical bytes and leaves the stamp alone.
        showSeal();
        QCOMPARE(cached(), picture(40, 40));
        QVERIFY(setStamp(old));
        showSeal();
        QCOMPARE(stampOf(), old);

        // The same size, other bytes; then another size.
        for (const QByteArray& stale : {QByteArray(picture(40, 40).size(), 'x'), QByteArray("stale picture")}) {
            {
                // The first stale content has the same length as the real PNG, so a check by size
                // alone would miss it. The second has a different length.
                QFile file(cache);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(file.write(stale), stale.size());
            }
            QVERIFY(setStamp(old));
            showSeal();
            QCOMPARE(cached(), picture(40, 40));
            // A changed stamp shows that the file was rewritten, not just left holding matching
            // bytes.
            QVERIFY(stampOf() != old);
        }
        // One opening before the stamp check, one after it, and two in the loop.
        QCOMPARE(ui.boxes().size(), 4); // the four openings, and no message box
    }

    // The program the cache file was handed to has it open as a database still (a file SQLite
    // keeps beside one stands beside it): the box says so, the file and the one beside it stay
    // as they are, even when the file holds the seal's very picture, and no picture is shown
    // from it.
    void aCacheAnotherProgramHasOpenIsLeftToIt_data()
    {
        // The row supplies the pre-existing cache bytes and the suffix of the file placed beside
        // it. "-journal" and "-wal" are the names SQLite gives its rollback journal and
        // write-ahead log.
        QTest::addColumn<QByteArray>("cached");
        QTest::addColumn<QString>("beside");
        QTest::newRow("the seal's very picture, its journal beside it") << picture(40, 40) << "-journal";
        QTest::newRow("another picture, its -wal beside it") << picture(20, 20) << "-wal";
    }
    void aCacheAnotherProgramHasOpenIsLeftToIt()
    {
        QFETCH(QByteArray, cached);
        QFETCH(QString, beside);
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        const QString cache = QDir(UserDataFolder()).filePath("Temp/JJJJJJJJJJJJJJJ.HRE");
        const QString companion = cache + beside;
        // The Temp folder may not exist yet in the fresh data location.
        QVERIFY(QDir().mkpath(QFileInfo(cache).absolutePath()));
        const auto writeFile = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        };
        const auto contents = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(writeFile(cache, cached) && writeFile(companion, "its journal"));
        // Both files are removed even when a QVERIFY returns early, so no later test finds a
        // leftover companion beside the cache.
        const auto removed = qScopeGuard([&] {
            QFile::remove(companion);
            QFile::remove(cache);
        });
        // The message names the companion by its file name only, while the cache appears as a full
        // native path.
        const QString name = QFileInfo(companion).fileName();

        // Starts true so that a callback that never runs cannot pass the !shown check.
        bool shown = true;
        openFor(ui, "D1", false, [&](F& f) {
            // Queued inside the callback because the error appears on clicking the seal, not when
            // the dialog activates.
            ui.expect(QStringLiteral("文件“%1”旁有“%2”：另一个程序正打开着这个文件（或留下了“%2”）。请关闭该程序后再试。")
                          .arg(QDir::toNativeSeparators(cache), name),
                      ui::vbOK, QStringLiteral("下载文件出错!"), ui::vbOKOnly | ui::vbCritical);
            clickLine(*f.List1, indexOf(*f.List1, "甲章"));
            // The name still fills the box even though no preview can be shown.
            QCOMPARE(f.Text1->Text(), QStringLiteral("甲章"));
            shown = f.Image1->isVisible();
            f.Command2->click();
        });
        QCOMPARE(ui.pending(), 0);
        QVERIFY(!shown);
        // Neither file is touched, even in the row where the cache already holds the seal's
        // picture.
        QCOMPARE(contents(cache), cached);
        QCOMPARE(contents(companion), QByteArray("its journal"));
    }

    void choosingNoneClearsTheStoredSeal()
    {
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(ui, "D2", false, [&](F& f) {
            QCOMPARE(f.Text1->Text(), QStringLiteral("甲章"));
            clickLine(*f.List1, 0);
            QVERIFY(f.Text1->Text().isEmpty());
            ui.expect("行政文件用印设置成功！", ui::vbOK, kSystemTitle, kInfo);
            f.Command1->click();
        });
        // The IS NULL count tells a NULL apart from an empty string, which `rows` would render the
        // same way.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件名称 WHERE 文件编号 = ? AND 印章名称 IS NULL", {"D2"}),
                 QStringList{"1"});
    }

    // D2 already stores 甲章, so clicking that line again counts as no change and the confirm sends
    // nothing.
    void theStoredSealChosenAgainSendsNoStatement()
    {
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        qint64 statements = -1;
        openFor(ui, "D2", false, [&](F& f) {
            clickLine(*f.List1, indexOf(*f.List1, "甲章"));
            QCOMPARE(f.Text1->Text(), QStringLiteral("甲章"));
            ui.expect("行政文件用印设置成功！", ui::vbOK, kSystemTitle, kInfo);
            gConn.resetStatementCount();
            f.Command1->click();
            statements = gConn.statementCount();
        });
        QCOMPARE(statements, qint64(0));
    }

    void aStoredSealNotListedIsWarnedAboutAndKept_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("stored");
        // D3 stores a seal that is out of use, so it is missing from the list. D4 differs from a
        // listed name only by a trailing blank, so names must match exactly for the warning to
        // appear.
        QTest::newRow("out of use") << "D3"
                                    << "乙章";
        QTest::newRow("trailing blank") << "D4"
                                        << "甲章 ";
    }

    void aStoredSealNotListedIsWarnedAboutAndKept()
    {
        QFETCH(QString, document);
        QFETCH(QString, stored);
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(
            ui, document, false,
            [&](F& f) {
                // After the warning the stored text is still shown, and confirming it unchanged
                // reports success and keeps it.
                QCOMPARE(f.Text1->Text(), stored);
                ui.expect("行政文件用印设置成功！", ui::vbOK, kSystemTitle, kInfo);
                f.Command1->click();
            },
            kNotFound);
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(db.rows("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ?", {document}), QStringList{stored});
    }

    void eachModeWritesOnlyItsOwnersTable_data()
    {
        QTest::addColumn<bool>("contract");
        QTest::addColumn<QString>("caption");
        QTest::newRow("document") << false << "行政文件用印设置";
        QTest::newRow("countersign path") << true << "合同会签用印设置";
    }

    // The key P'1 exists in both owner tables and contains a quote. A write must reach only the
    // row of the table that belongs to the chosen mode.
    void eachModeWritesOnlyItsOwnersTable()
    {
        QFETCH(bool, contract);
        QFETCH(QString, caption);
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(ui, "P'1", contract, [&](F& f) {
            QCOMPARE(f.Caption(), caption);
            clickLine(*f.List1, indexOf(*f.List1, "Abc章"));
            ui.expect(caption + "成功！", ui::vbOK, kSystemTitle, kInfo);
            f.Command1->click();
        });
        QCOMPARE(ui.pending(), 0);
        // The other table's row keeps its NULL, which reads back as an empty string.
        QCOMPARE(db.rows("SELECT 印章名称 FROM 合同会签路径设置 WHERE 路径编号 = ?", {"P'1"}),
                 QStringList{contract ? "Abc章" : ""});
        QCOMPARE(db.rows("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ?", {"P'1"}),
                 QStringList{contract ? "" : "Abc章"});
    }

    // Keys that match no document row. No not-found warning is expected, because no stored name
    // was read.
    void anOwnerThatIsNotThereReportsFailure_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("unknown") << "NOPE";
        QTest::newRow("empty") << "";
    }

    void anOwnerThatIsNotThereReportsFailure()
    {
        QFETCH(QString, key);
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(ui, key, false, [&](F& f) {
            QVERIFY(f.Text1->Text().isEmpty());
            clickLine(*f.List1, indexOf(*f.List1, "甲章"));
            // With no owner row to update, the same confirm reports failure instead of success.
            ui.expect("行政文件用印设置失败！", ui::vbOK, kSystemTitle, kInfo);
            f.Command1->click();
        });
        QCOMPARE(ui.pending(), 0);
    }

    void thePreviewShowsTheSealAtItsSize_data()
    {
        QTest::addColumn<QString>("seal");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<double>("heightMm");
        // Stored sizes are in centimetres, so 宽度 10 and 高度 2.5 become 100 mm and 25 mm. The first
        // row is wider than the 70 mm panel.
        QTest::newRow("10 cm wide, wider than the panel") << "Abc章" << 100.0 << 25.0;
        QTest::newRow("4 cm") << "甲章" << 40.0 << 40.0;
    }

    void thePreviewShowsTheSealAtItsSize()
    {
        QFETCH(QString, seal);
        QFETCH(double, widthMm);
        QFETCH(double, heightMm);
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(ui, "D1", false, [&](F& f) {
            // The preview panel is 70 mm wide whatever seal is shown.
            QCOMPARE(f.Picture1->width(), mmToPixels(70));
            clickLine(*f.List1, indexOf(*f.List1, seal));
            QCOMPARE(f.Text1->Text(), seal);
            QVERIFY(f.Image1->isVisible() && !f.Image1->pixmap().isNull());
            const QRect shown = f.Image1->geometry();
            QVERIFY(qAbs(shown.width() - mmToPixels(widthMm)) <= 1);
            QVERIFY(qAbs(shown.height() - mmToPixels(heightMm)) <= 1);
            // Centred; a seal wider than the panel is cut off equally on both sides.
            QVERIFY(qAbs(shown.left() - mmToPixels((70 - widthMm) / 2)) <= 1);
            QVERIFY(qAbs(shown.top() - mmToPixels((45 - heightMm) / 2)) <= 1);

            // "无" empties the name and leaves the preview.
            clickLine(*f.List1, 0);
            QVERIFY(f.Text1->Text().isEmpty());
            // Unlike a seal without a size, "无" keeps the preview visible.
            QVERIFY(f.Image1->isVisible());
            f.Command2->click();
        });
        // Only the dialog itself was shown; no message box appeared.
        QCOMPARE(ui.boxes().size(), 1);
    }

    void aSealWithoutSizeOrPictureHasNoPreview_data()
    {
        QTest::addColumn<QString>("seal");
        QTest::newRow("no height") << "丁章";
        QTest::newRow("no picture") << "戊章";
    }

    // 甲章 is shown first, so the later hidden check proves that this click hid a visible preview,
    // not that no preview was ever shown.
    void aSealWithoutSizeOrPictureHasNoPreview()
    {
        QFETCH(QString, seal);
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(ui, "D1", false, [&](F& f) {
            clickLine(*f.List1, indexOf(*f.List1, "甲章"));
            QVERIFY(f.Image1->isVisible());
            clickLine(*f.List1, indexOf(*f.List1, seal));
            QCOMPARE(f.Text1->Text(), seal);
            QVERIFY(f.Image1->isHidden());
            ui.expect("行政文件用印设置成功！", ui::vbOK, kSystemTitle, kInfo);
            f.Command1->click();
        });
        // The choice is still stored even though the seal could not be previewed.
        QCOMPARE(db.rows("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ?", {"D1"}), QStringList{seal});
    }

    // D2 starts with 甲章. Choosing "无" and then cancelling sends nothing, and the stored name
    // stays.
    void cancelWritesNothing()
    {
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        openFor(ui, "D2", false, [&](F& f) {
            clickLine(*f.List1, 0);
            f.Command2->click();
        });
        QCOMPARE(ui.boxes().size(), 1);
        QCOMPARE(db.rows("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ?", {"D2"}), QStringList{"甲章"});
    }

    // Opens the assignment from the document types and names dialog. The first grid picks the
    // type, and the second grid's row 2 is D2, as the Text3 check confirms.
    void theTypesAndNamesDialogOpensItForTheChosenDocument()
    {
        TestDatabase db(sealTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Registered before the hub opens so that the hub can open its dialogs.
        RegisterDocumentsDialogs();
        ScriptedUi ui;
        OpenDialog<FrmXZ文件类型及名称设置> hub;
        ClickCell(*hub->MSFlexGrid1, 1);
        ClickCell(*hub->MSFlexGrid2, 2);
        QCOMPARE(hub->Text3->Text(), QStringLiteral("D2"));
        ui.onModal([&](QWidget* shown) {
            F& f = *static_cast<F*>(shown);
            // The hub passes the chosen document's key to the assignment through its Tag.
            QCOMPARE(f.Tag(), QStringLiteral("D2"));
            QCOMPARE(f.Text1->Text(), QStringLiteral("甲章"));
            clickLine(*f.List1, indexOf(*f.List1, "戊章"));
            ui.expect("行政文件用印设置成功！", ui::vbOK, kSystemTitle, kInfo);
            f.Command1->click();
        });
        // Command12 opens the assignment modally, so the onModal callback above runs before click
        // returns.
        hub->Command12->click();
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(db.rows("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ?", {"D2"}), QStringList{"戊章"});
    }
};

QTEST_MAIN(TestSealAssignment)
#include "test_seal_assignment.moc"
