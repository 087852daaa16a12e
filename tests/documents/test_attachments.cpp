// The attachment frame: files uploaded in add mode and replaced, the checks before an upload,
// nothing stored without a saved document, delete, and viewing through an exact copy in the
// per-user "Temp" folder handed to the associated program.

#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "limited_child.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/document_types_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = FrmXZ文件类型及名称设置;
// Title expected on the boxes raised by the checks before an upload and by viewing.
const QString kApp = QStringLiteral("枢衡");
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;

// One type with two documents, "D-1" with one attachment.
bool writeFixture(TestDatabase& db)
{
    // The tests rely on D-1 and D-2 getting IDs 1 and 2, and the attachment getting ID 1 with
    // 行政文件ID 1 and content "old content".
    const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型"};
    return db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"A", "甲类"})
        && db.insert("XZ文件名称", document, {"D-1", "甲文件", "A", "多级"})
        && db.insert("XZ文件名称", document, {"D-2", "乙文件", "A", "多级"})
        && db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                     {1, "D-1", "范文", "doc", QByteArray("old content")});
}

// Writes files into a QTemporaryDir that is removed with the Files object.
class Files {
public:
    // Returns an empty path when the file cannot be opened or is written short.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // Names a file without creating it; used for the missing-file case.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The type row is clicked first, since that lists its documents; then the document row is chosen.
void choose(F& f, int documentRow)
{
    ClickCell(*f.MSFlexGrid1, 1);
    ClickCell(*f.MSFlexGrid2, documentRow);
}

void fill(F& f, const QString& title, const QString& type, const QString& path)
{
    f.Text6->SetText(title);
    f.Combo1->SetText(type);
    f.Text5->SetText(path);
}

} // namespace

class TestAttachments : public QObject {
    Q_OBJECT

private:
    // Kept for the whole run so XDG_DATA_HOME stays valid. The views expect their copies under its
    // test_attachments/Temp.
    QTemporaryDir m_dataHome;

private slots:
    void initTestCase()
    {
        // The per-user data folder lives in a folder of the test's own.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        // This code is expected in CzyDH of each stored attachment.
        LoginSession.gUserCode = QStringLiteral("1002");
    }

    void choosingADocumentListsItsAttachments()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        // Attachment columns: row number, document number, title, type, ID.
        QCOMPARE(GridRows(*f->MSFlexGrid3), QStringList{"1|D-1|范文|doc|1"});
        QCOMPARE(f->Command11->text(), QStringLiteral("新增"));
        // Delete, upload and view stay disabled until an attachment row is chosen.
        for (QPushButton* button : {f->Command9, f->Command10, f->Command14})
            QVERIFY(!button->isEnabled());
        QCOMPARE(Lines(*f->Combo1), (QStringList{"txt", "doc", "xls", "bmp", "jpg", "gif"}));

        ClickCell(*f->MSFlexGrid3, 1);
        QCOMPARE(f->Text6->Text(), QStringLiteral("范文"));
        QCOMPARE(f->Combo1->Text(), QStringLiteral("doc"));
        // Choosing an attachment fills title and type but never the file path; a replace has to
        // choose its file again.
        QVERIFY(f->Text5->Text().isEmpty());
        for (QPushButton* button : {f->Command9, f->Command10, f->Command14})
            QVERIFY(button->isEnabled());

        // Another document has none; choosing the type empties the frame.
        choose(*f, 2);
        // D-2 has no attachments, so only the header row remains.
        QCOMPARE(f->MSFlexGrid3->Rows(), 1);
        ClickCell(*f->MSFlexGrid1, 1);
        QVERIFY(f->Text6->Text().isEmpty() && f->Combo1->Text().isEmpty());
    }

    void uploadsInAddModeAddRowsAndStayInAddMode()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        // The length is given explicitly so the embedded zero byte and the bytes after it are
        // kept.
        const QByteArray bytes("line one\r\n\0binary\xff", 19);
        const QString path = files.write(QStringLiteral("范文.txt"), bytes);
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 2);

        f->Command11->click();
        QCOMPARE(f->Command11->text(), QStringLiteral("取消新增"));
        // In add mode only upload is enabled.
        QVERIFY(f->Command10->isEnabled() && !f->Command9->isEnabled() && !f->Command14->isEnabled());
        // Sets the file the scripted file dialog will return; the browse button puts it in Text5.
        ui.answerFile(path);
        f->cmdBrowser->click();
        QCOMPARE(f->Text5->Text(), path);
        f->Text6->SetText(QStringLiteral("  O'Brien 范文 "));
        f->Combo1->SetText(QStringLiteral(" x' or '1'='1"));
        // Add mode stays on after an upload, so two clicks store two rows.
        f->Command10->click();
        f->Command10->click();

        // Title and type are stored trimmed, with the quotes intact, under 行政文件ID 2.
        QCOMPARE(db.rows("SELECT ID, 行政文件ID, 文件编号, 模板标题, 模板文件类型, CzyDH FROM XZ文件附件模板 WHERE ID > 1"),
                 (QStringList{"2|2|D-2|O'Brien 范文|x' or '1'='1|1002", "3|2|D-2|O'Brien 范文|x' or '1'='1|1002"}));
        const db::Result<db::Rows> stored = db.conn().query(
            QStringLiteral("SELECT 模板内容, Updatedate FROM XZ文件附件模板 WHERE ID = 3"));
        QVERIFY(stored.ok() && stored->size() == 1);
        // The stored content must equal the file byte for byte.
        QCOMPARE(stored->first().bytes(0), bytes);
        QVERIFY(stored->first().dateTime(1).isValid());
        QCOMPARE(GridRows(*f->MSFlexGrid3),
                 (QStringList{"1|D-2|O'Brien 范文|x' or '1'='1|2", "2|D-2|O'Brien 范文|x' or '1'='1|3"}));
        QCOMPARE(f->Command11->text(), QStringLiteral("取消新增"));
        // The title box keeps the text as typed, blanks included.
        QCOMPARE(f->Text6->Text(), QStringLiteral("  O'Brien 范文 "));
        // The type column widened to its text.
        QVERIFY(f->MSFlexGrid3->ColWidth(3) >= FlexGrid::TextWidth(*f, QStringLiteral("x' or '1'='1")) + 90);

        // A cancelled choice puts the last chosen file back.
        f->Command11->click();
        // Cancelling add clears the path.
        QVERIFY(f->Text5->Text().isEmpty());
        ui.answerFile(QString());
        f->cmdBrowser->click();
        // A cancelled choice returns an empty path, and the last chosen file comes back.
        QCOMPARE(f->Text5->Text(), path);
    }

    void anUploadIsCheckedFirst_data()
    {
        // Each row leaves exactly one field blank or empty, and the matching message is expected.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("no title") << "   "
                                  << "txt"
                                  << "x"
                                  << "请输入模板文件名称！";
        QTest::newRow("no type") << "范文"
                                 << " "
                                 << "x"
                                 << "请输入模板文件类型！";
        QTest::newRow("no file") << "范文"
                                 << "txt"
                                 << ""
                                 << "请选择需要添加的文件附件！";
    }

    void anUploadIsCheckedFirst()
    {
        QFETCH(QString, title);
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, message);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        f->Command11->click();
        fill(*f, title, type, path);
        ui.expect(message, ui::vbOK, kApp, kInfo);
        f->Command10->click();
        // Only the fixture's attachment remains.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件附件模板"), QStringList{"1"});
    }

    void unreadableAndEmptyFilesStoreNothing()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        // An empty file and a missing one are each refused under the title 写图像数据出错!. The empty
        // file's message names it.
        const QString empty = files.write(QStringLiteral("empty.txt"), QByteArray());
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        f->Command11->click();
        const QString missing = files.path(QStringLiteral("missing.txt"));
        const QList<std::pair<QString, QString>> cases{
            {empty, QStringLiteral("文件“%1”是空文件，没有内容可以保存。").arg(empty)},
            {missing, QStringLiteral("没有那个文件或目录")}};
        for (const auto& [path, message] : cases) {
            fill(*f, QStringLiteral("范文"), QStringLiteral("txt"), path);
            ui.expect(message, ui::vbOK, QStringLiteral("写图像数据出错!"), kInfo);
            f->Command10->click();
        }
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件附件模板"), QStringList{"1"});
        // The grid still holds the header and the fixture's attachment.
        QCOMPARE(f->MSFlexGrid3->Rows(), 2);
    }

    void anUploadNeedsASavedDocumentChosen()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        const QString path = files.write(QStringLiteral("a.txt"), "content");
        ScriptedUi ui;
        OpenDialog<F> f;

        // A type chosen, no document yet.
        ClickCell(*f->MSFlexGrid1, 1);
        f->Command11->click();
        fill(*f, QStringLiteral("范文"), QStringLiteral("txt"), path);
        // Upload is enabled, yet with no document chosen the click must do nothing: no box and no
        // row.
        QVERIFY(f->Command10->isEnabled());
        f->Command10->click();

        // A new document being added.
        ClickCell(*f->MSFlexGrid2, 1);
        // Command6 starts adding a new document, which has no stored row yet, so the upload again
        // does nothing.
        f->Command6->click();
        f->Command11->click();
        fill(*f, QStringLiteral("范文"), QStringLiteral("txt"), path);
        QVERIFY(f->Command10->isEnabled());
        f->Command10->click();

        QVERIFY(ui.boxes().isEmpty());
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件附件模板"), QStringList{"1"});
    }

    void anUploadOnAChosenRowReplacesIt()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        const QString path = files.write(QStringLiteral("new.xls"), "new content");
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        ClickCell(*f->MSFlexGrid3, 1);
        // The file must be chosen again.
        ui.expect("请选择需要添加的文件附件！", ui::vbOK, kApp, kInfo);
        f->Command10->click();

        f->Text6->SetText(QStringLiteral("新范文"));
        // Index 2 of the list is xls.
        f->Combo1->SetListIndex(2);
        f->Text5->SetText(path);
        f->Command10->click();
        // The upload replaces row 1 in place: same ID, new title, type and content.
        QCOMPARE(db.rows("SELECT ID, 文件编号, 模板标题, 模板文件类型, 模板内容, CzyDH FROM XZ文件附件模板"),
                 QStringList{"1|D-1|新范文|xls|new content|1002"});
        QCOMPARE(GridRows(*f->MSFlexGrid3), QStringList{"1|D-1|新范文|xls|1"});
    }

    // An upload the database file cannot take, past the file-size limit: the box says so in
    // Chinese with the system's reason, and the attachments stay as they were, in the
    // database and in the list.
    void anUploadPastTheFileSizeLimitSaysWhyAndStoresNothing_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("a new attachment") << true;
        QTest::newRow("one replaced") << false;
    }
    void anUploadPastTheFileSizeLimitSaysWhyAndStoresNothing()
    {
        // The same failure is expected whether the upload adds a new attachment or replaces the
        // chosen one.
        QFETCH(bool, adding);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        // One MiB, more than the limit set below leaves room for.
        const QString path = files.write(QStringLiteral("大.doc"), QByteArray(1024 * 1024, 'b'));
        const QString stored = QStringLiteral(
            "SELECT ID, 行政文件ID, 文件编号, 模板标题, 模板文件类型, 模板内容 FROM XZ文件附件模板");
        const QStringList before = db.rows(stored);
        // Room for the database's files as they are, not for the upload's megabyte.
        qint64 largest = 0;
        // The database file and its -wal and -shm files; a file that does not exist reports size
        // 0.
        for (const char* suffix : {"", "-wal", "-shm"})
            largest = std::max(largest, QFileInfo(db.path() + QLatin1String(suffix)).size());
        ChildLimits limits;
        // Room for what the files hold now plus 256 KiB: enough for the dialog to open and list,
        // not for the upload.
        limits.fileSize = largest + 256 * 1024;
        const QString said = QStringLiteral("读写数据库文件时出错：文件过大，超出了允许的大小。");

        // The dialog runs in a child under the limit. It returns its messages and the attachment
        // rows as UTF-8, and the parent compares them.
        const ChildRun run = RunInChild(limits, [&] {
            ScriptedUi ui;
            OpenDialog<F> f;
            choose(*f, 1);
            if (adding)
                f->Command11->click();
            else
                ClickCell(*f->MSFlexGrid3, 1);
            fill(*f, QStringLiteral("大范文"), QStringLiteral("doc"), path);
            ui.expect(said, ui::vbOK, kApp, kInfo);
            f->Command10->click();
            return (ui.messages().join(u'\n') + u'\n' + GridRows(*f->MSFlexGrid3).join(u'\n')).toUtf8();
        });
        QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
        // The only message is the size error, and the grid still shows the fixture's attachment.
        QCOMPARE(QString::fromUtf8(run.said), said + QStringLiteral("\n1|D-1|范文|doc|1"));
        // The parent's database is unchanged.
        QCOMPARE(db.rows(stored), before);
    }

    // The document chosen was deleted meanwhile and its number given to a new one: the upload
    // belongs to the row chosen, so it is not stored, under either; the type's documents are
    // listed again as they are now.
    void anUploadUnderADocumentWhoseNumberWasReusedStoresNothing()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        const QString path = files.write(QStringLiteral("a.txt"), "content");
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 2);
        f->Command11->click();
        fill(*f, QStringLiteral("范文"), QStringLiteral("txt"), path);

        // Document ID 2 is deleted and its number D-2 is given to a new document, which gets ID 3.
        QVERIFY(db.exec("DELETE FROM XZ文件名称 WHERE ID = 2"));
        QVERIFY(db.insert("XZ文件名称", {"文件编号", "文件名称", "文件类型", "流程类型"}, {"D-2", "丙文件", "A", "单级"}));
        // Expected with only the message given.
        ui.expect(QStringLiteral("该记录已被其他用户删除。"));
        f->Command10->click();
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(db.rows("SELECT ID, 行政文件ID, 文件编号 FROM XZ文件附件模板"), QStringList{"1|1|D-1"});
        const QStringList listed = GridRows(*f->MSFlexGrid2);
        QCOMPARE(listed.size(), 2);
        // The relisted documents show D-2 as the new 丙文件, with ID 3 in the last column.
        QVERIFY2(listed[0].contains("|D-1|甲文件|") && listed[1].contains("|D-2|丙文件|") && listed[1].endsWith("|3"),
                 qPrintable(listed.join(u' ')));
    }

    void deleteRemovesTheRowAndRelists()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                          {1, "D-1", "第二", "txt", QByteArray("second file")}));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        ClickCell(*f->MSFlexGrid3, 1);
        // Command9 deletes the chosen attachment; the list is reloaded with the one left.
        f->Command9->click();
        QCOMPARE(db.rows("SELECT ID FROM XZ文件附件模板"), QStringList{"2"});
        QCOMPARE(GridRows(*f->MSFlexGrid3), QStringList{"1|D-1|第二|txt|2"});
        QVERIFY(!f->Command9->isEnabled() && !f->Command10->isEnabled());
        // "查看" stays and acts on the row listed.
        QVERIFY(f->Command14->isEnabled());
        QVERIFY(f->Text6->Text().isEmpty());
    }

    void viewWritesTheExactBytesIntoTempAndOpensThem_data()
    {
        // The copy's name is the document number, a dot and the type. The third row checks that a
        // number with dots and slashes still gives a name directly inside Temp.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "D-1"
                               << "doc"
                               << "D-1.doc";
        QTest::newRow("typed type") << "D-1"
                                    << "abc"
                                    << "D-1.abc";
        QTest::newRow("a number that would leave Temp") << "../../x"
                                                        << "/etc"
                                                        << "____x._etc";
    }

    void viewWritesTheExactBytesIntoTempAndOpensThem()
    {
        QFETCH(QString, number);
        QFETCH(QString, type);
        QFETCH(QString, fileName);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QByteArray bytes("\x00\x01 three bytes?\n", 16);
        // Sets the attachment's number, type and content, and gives document 1 the same number so
        // it can be found below.
        QVERIFY(db.exec("UPDATE XZ文件附件模板 SET 文件编号 = ?, 模板文件类型 = ?, 模板内容 = ?", {number, type, bytes}));
        QVERIFY(db.exec("UPDATE XZ文件名称 SET 文件编号 = ? WHERE ID = 1", {number}));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        // The document row is found by its number in column 1.
        for (int row = 1; row < f->MSFlexGrid2->Rows(); ++row) {
            if (f->MSFlexGrid2->TextMatrix(row, 1) == number)
                ClickCell(*f->MSFlexGrid2, row);
        }
        QCOMPARE(f->Text3->Text(), number);
        ClickCell(*f->MSFlexGrid3, 1);
        f->Command14->click();

        const QString temp = QDir(m_dataHome.path()).filePath(QStringLiteral("test_attachments/Temp"));
        const QString expected = QDir(temp).filePath(fileName);
        QCOMPARE(ui.opened(), QStringList{expected});
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // Temp holds only this one copy.
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList{fileName});

        // Without a program for the type the user is told so.
        ui.setOpenSucceeds(false);
        ui.expect(QStringLiteral("没有可以打开“%1”的程序。").arg(QDir::toNativeSeparators(expected)), ui::vbOK, kApp,
                  kInfo);
        f->Command14->click();
        // The data folder lives for the whole run, so Temp is emptied for the next data row.
        QVERIFY(QDir(temp).removeRecursively());
    }

    // Attachments of one document and type share their copy's name in Temp. A copy that holds
    // an SQLite database (another user stored a .db) is still only our copy: the next view
    // replaces it, whatever either of them holds.
    void viewReplacesTheCopyOfAnotherAttachmentWhateverItHolds()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The 16-byte header with which an SQLite database file begins.
        const QByteArray header("SQLite format 3\0", 16);
        // The first two contents carry that header, the third does not. All three attachments
        // share D-1.doc as their copy's name.
        const QList<QByteArray> contents{header + QByteArray(4080, '\1'), header + QByteArray(100, '\2'),
                                         QByteArray("plain text, no database")};
        QVERIFY(db.exec("UPDATE XZ文件附件模板 SET 模板内容 = ?", {contents[0]}));
        for (const QByteArray& content : contents.mid(1)) {
            QVERIFY(db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                              {1, "D-1", "另一份", "doc", content}));
        }
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        const QString expected = QDir(m_dataHome.path()).filePath(QStringLiteral("test_attachments/Temp/D-1.doc"));
        QStringList opened;
        // Row 1 is viewed twice, then rows 2 and 3. Each view replaces the copy with its own
        // content; row n holds contents[n-1], by ID order.
        for (const int row : {1, 1, 2, 3}) {
            ClickCell(*f->MSFlexGrid3, row);
            f->Command14->click();
            opened.append(expected);
            QCOMPARE(ui.opened(), opened);
            QFile copy(expected);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), contents[row - 1]);
        }
        // No box was raised for any of the four views.
        QVERIFY(ui.boxes().isEmpty());
        QVERIFY(QDir(QFileInfo(expected).path()).removeRecursively());
    }

    // The program the first copy was handed to still has it open (its journal stands beside
    // it): the view of another attachment under the same name says so and opens nothing, and the
    // copy stays as that program has it.
    void viewLeavesACopyAnotherProgramHasOpen()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                          {1, "D-1", "另一份", "doc", QByteArray("another attachment")}));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        const QString copy = QDir(m_dataHome.path()).filePath(QStringLiteral("test_attachments/Temp/D-1.doc"));
        ClickCell(*f->MSFlexGrid3, 1);
        f->Command14->click();
        QCOMPARE(ui.opened(), QStringList{copy});
        Files journal;
        // QFile::copy fails if the target exists; here it creates the -journal beside the copy.
        QVERIFY(QFile::copy(journal.write(QStringLiteral("j"), "its journal"), copy + "-journal"));

        ui.expect(QStringLiteral("文件“%1”旁有“D-1.doc-journal”：另一个程序正打开着这个文件（或留下了“D-1.doc-journal”）。"
                                 "请关闭该程序后再试。")
                      .arg(QDir::toNativeSeparators(copy)),
                  ui::vbOK, kApp, kInfo);
        ClickCell(*f->MSFlexGrid3, 2);
        f->Command14->click();
        QCOMPARE(ui.pending(), 0);
        // The second view opened nothing more, and the copy still holds the first attachment's
        // content.
        QCOMPARE(ui.opened(), QStringList{copy});
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old content"));
        QVERIFY(QDir(QFileInfo(copy).path()).removeRecursively());
    }

    void viewDoesNothingForAnAttachmentWithoutContent()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // With NULL content, viewing neither opens a file nor shows a box.
        QVERIFY(db.exec("UPDATE XZ文件附件模板 SET 模板内容 = NULL"));
        ScriptedUi ui;
        OpenDialog<F> f;
        choose(*f, 1);
        ClickCell(*f->MSFlexGrid3, 1);
        f->Command14->click();
        QVERIFY(ui.opened().isEmpty() && ui.boxes().isEmpty());
    }
};

// QTEST_MAIN supplies main; the .moc include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestAttachments)
#include "test_attachments.moc"
