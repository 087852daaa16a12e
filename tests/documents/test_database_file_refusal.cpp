// The dialogs that choose a file refuse the database the program has open, under any name it
// is given, as a seal picture or as a template, and so do the files the program names itself;
// the connection keeps its locks, so another program that opens and closes the database leaves
// its "-wal" and sees what is written later.
#include "another_program.h"
#include "dialog_kit.h"
#include "documents/body_template_data.h"
#include "documents/body_template_dialog.h"
#include "documents/document_types_dialog.h"
#include "documents/seal_register_dialog.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "organisation/organisation.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "scripted_ui.h"
#include "shell/program_info.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

// Another program that opens the database, counts the rows of 标记 and closes it again.
QString countInAnotherProgram(const QString& path) { return InSqliteShell(path, QStringLiteral("SELECT COUNT(*) FROM 标记")); }

} // namespace

// Each row opens its own TestDatabase and makes a dialog meet a path that reaches the database
// file. It expects one refusal box. It then checks through a separate sqlite3 process that the
// database still reads, that its -wal file survives, and that a later insert is seen.
class TestDatabaseFileRefusal : public QObject {
    Q_OBJECT

private:
    // Set as XDG_DATA_HOME in initTestCase, so data locations that QStandardPaths resolves land in
    // this temporary directory, which is removed with the test object.
    QTemporaryDir m_dataHome;
    // Holds the links made to the database outside its own folder. Each one is named after its use
    // (seal.jpg, html.html, rtf.rtf).
    QTemporaryDir m_elsewhere;

private slots:
    void initTestCase()
    {
        // countInAnotherProgram runs the sqlite3 shell, so every row needs it on PATH; checking
        // once here fails the whole run at once instead of in each row.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty());
        // initTestCase runs before every test function, so the variable is set before any dialog
        // asks for a data location.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
    }

    // Each row pairs a use, which picks the dialog and the link's extension, with a way of
    // reaching the database under another name: a symbolic link, a hard link made by another
    // program, or the same path spelled through ".." and ".".
    void refusedAsAPictureOrATemplate_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("name");
        QTest::newRow("seal picture, a symbolic link") << "seal"
                                                       << "symlink";
        QTest::newRow("HTML template, another spelling") << "html"
                                                         << "spelling";
        QTest::newRow("RTF template, a hard link") << "rtf"
                                                   << "hardlink";
    }
    void refusedAsAPictureOrATemplate()
    {
        QFETCH(QString, use);
        QFETCH(QString, name);
        TestDatabase db(ShellTables() + OrganisationTables() + DocumentsTables());
        // 标记 with one row is the marker the other program counts. Reading 1 and then 2 shows the
        // database was neither overwritten nor cut off from its connection.
        QVERIFY(db.ok() && db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        const QFileInfo database(db.path());
        QString path;
        if (name == QLatin1String("spelling")) {
            // For a database at /t/x/db.sqlite this gives /t/x/../x/./db.sqlite: the same file
            // under a different string, which a plain text comparison of paths does not match.
            path = database.absolutePath() + QStringLiteral("/../") + database.dir().dirName() + QStringLiteral("/./")
                 + database.fileName();
        } else {
            // "seal" gives seal.jpg, and the template uses give html.html and rtf.rtf.
            path = m_elsewhere.filePath(use + (use == QLatin1String("seal") ? QStringLiteral(".jpg") : u'.' + use));
            // std::filesystem::create_symlink throws when the name already exists, so any file of
            // that name is removed first.
            QFile::remove(path);
            if (name == QLatin1String("symlink"))
                std::filesystem::create_symlink(database.filesystemAbsoluteFilePath(),
                                                QFileInfo(path).filesystemFilePath());
            else
                QVERIFY(HardLinkByAnotherProgram(database.absoluteFilePath(), path));
        }
        // The message quotes the path as it was given, in native separators. In the spelling row
        // it shows the ".." and "." form, not the resolved database path.
        const QString refusal = QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                                    .arg(QDir::toNativeSeparators(path));

        ScriptedUi ui;
        ui.answerFile(path);
        // Exactly one OK-only box with the program's title and the refusal text is expected after
        // the chooser is answered with the path.
        ui.expect(refusal, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        if (use == QLatin1String("seal")) {
            OpenDialog<frm印章设置> f;
            f->Command5->click();
            f->Label2->click();
            // An empty PicturePath after the clicks shows the chosen file was not taken as the
            // seal picture.
            QVERIFY(f->PicturePath().isEmpty());
        } else {
            OpenDialog<frmXZ文件模板设置> f;
            // Check1 is ticked for the html row and cleared for the rtf row before Command2 is
            // pressed.
            f->Check1->SetValue(use == QLatin1String("html") ? CheckBox::vbChecked : CheckBox::vbUnchecked);
            f->Command2->click();
            QVERIFY(f->Text3->Text().isEmpty());
        }
        // Nothing queued through expect may remain, so the refusal box did appear.
        QCOMPARE(ui.pending(), 0);

        // The other program opens and closes the database. Were it the last connection, SQLite
        // would checkpoint and delete the -wal on close, so the -wal still existing shows the
        // test's connection kept the database open.
        QCOMPARE(countInAnotherProgram(db.path()), QStringLiteral("1"));
        QVERIFY(QFile::exists(db.path() + QStringLiteral("-wal")));
        // The connection still writes after the refusal, and a fresh reader sees the new row, so
        // the count becomes 2.
        QVERIFY(db.exec("INSERT INTO 标记 VALUES (2)"));
        QCOMPARE(countInAnotherProgram(db.path()), QStringLiteral("2"));
    }

    // Files the program names itself: the seal's picture cache, the HTML template's working
    // file, the copy of an attachment made to view it. One that is the database (a link to it
    // here) is refused before it is read or replaced, in the box the action shows for a failed
    // write.
    void refusedAsAFileTheProgramNames_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("seal picture cache") << "seal";
        QTest::newRow("HTML template's working file") << "template";
        QTest::newRow("attachment copy to view") << "attachment";
    }
    void refusedAsAFileTheProgramNames()
    {
        QFETCH(QString, use);
        TestDatabase db(ShellTables() + OrganisationTables() + DocumentsTables());
        QVERIFY(db.ok() && db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型"};
        // The HTML template row and the attachment row hang off this document, which is ID 1 in
        // the freshly made table.
        QVERIFY(db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"A", "甲类"})
                && db.insert("XZ文件名称", document, {"D-1", "甲文件", "A", "多级"}));
        // The seal cache and the attachment copy are both named inside this Temp folder.
        const QString temp = QDir(UserDataFolder()).filePath(QStringLiteral("Temp"));
        QString named;
        if (use == QLatin1String("seal")) {
            // The cache name is the seal's 编号 with .HRE, matching the XZ印章设置 row inserted below.
            named = QDir(temp).filePath(QStringLiteral("AAAAAAAAAAAAAAA.HRE"));
            // The cache is compared with the stored picture only when their sizes agree: this
            // one is as large as the database file.
            QVERIFY(
                db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"20", "财务部"})
                && db.insert("员工档案", {"工号", "姓名"}, {"E2", "乙"})
                && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "工号"}, {"P2", "会计", "20", "E2"})
                && db.insert("XZ印章设置", {"编号", "名称", "文件", "高度", "宽度", "部门", "岗位"},
                             {"AAAAAAAAAAAAAAA", "甲章", QByteArray(QFileInfo(db.path()).size(), 'x'), 4, 4, "20", "P2"}));
        } else if (use == QLatin1String("template")) {
            // t.html matches the 模板标题 of the template row inserted below.
            named = frmXZ文件模板设置::WorkingFolder() + QStringLiteral("/t.html");
            QVERIFY(db.insert("XZ文件模板", {"行政文件ID", "模板标题", "模板文件类型", "模板内容"},
                              {1, "t.html", "HTML", Utf16LeBytes(QStringLiteral("<p>x</p>"))}));
        } else {
            // The copy is named from the document number D-1 and the attachment's 模板文件类型 "doc".
            named = QDir(temp).filePath(QStringLiteral("D-1.doc"));
            QVERIFY(db.insert("XZ文件附件模板", {"行政文件ID", "文件编号", "模板标题", "模板文件类型", "模板内容"},
                              {1, "D-1", "范文", "doc", QByteArray("content")}));
        }
        // A fresh data home has none of these folders, and the link cannot be made without its
        // parent.
        QVERIFY(QDir().mkpath(QFileInfo(named).absolutePath()));
        QFile::remove(named);
        // The link stands where the program will put its own file, so reading or replacing that
        // file would reach the database.
        std::filesystem::create_symlink(QFileInfo(db.path()).filesystemAbsoluteFilePath(),
                                        QFileInfo(named).filesystemFilePath());
        const QString refusal = QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                                    .arg(QDir::toNativeSeparators(named));

        ScriptedUi ui;
        if (use == QLatin1String("seal")) {
            // The seal cache refusal comes in the download error box with a critical icon, not
            // under the program's title.
            ui.expect(refusal, ui::vbOK, QStringLiteral("下载文件出错!"), ui::vbOKOnly | ui::vbCritical);
            OpenDialog<frm印章设置> f;
            // Row 1, column 3 chooses 甲章. Text2 showing its name shows the row was still loaded
            // although its picture file was refused.
            ClickCell(*f->MSFlexGrid1, 1, 3);
            QCOMPARE(f->Text2->Text(), QStringLiteral("甲章"));
        } else if (use == QLatin1String("template")) {
            // An empty handler lets the modal dialog open with no further input; the refusal is
            // expected from opening it alone.
            ui.onModal([](QWidget*) {});
            ui.expect(refusal, ui::vbOK, QStringLiteral("下载文件出错!"), ui::vbOKOnly | ui::vbCritical);
            ShowBodyTemplateDialog(QStringLiteral("1"), QStringLiteral("甲文件"));
        } else {
            ui.expect(refusal, ui::vbOK, ui::AppTitle(), ui::vbOKOnly | ui::vbInformation);
            OpenDialog<FrmXZ文件类型及名称设置> f;
            ClickCell(*f->MSFlexGrid1, 1);
            ClickCell(*f->MSFlexGrid2, 1);
            ClickCell(*f->MSFlexGrid3, 1);
            f->Command14->click();
            // Type, document and attachment are chosen in turn before Command14. opened() staying
            // empty shows nothing was handed on to be opened.
            QVERIFY(ui.opened().isEmpty());
        }
        QCOMPARE(ui.pending(), 0);
        // The name is still a symbolic link, so it was not replaced by a regular file. The count
        // of 1 below shows nothing was written through it.
        QVERIFY(QFileInfo(named).isSymLink());

        QCOMPARE(countInAnotherProgram(db.path()), QStringLiteral("1"));
        QVERIFY(QFile::exists(db.path() + QStringLiteral("-wal")));
        QVERIFY(db.exec("INSERT INTO 标记 VALUES (2)"));
        QCOMPARE(countInAnotherProgram(db.path()), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestDatabaseFileRefusal)
#include "test_database_file_refusal.moc"
