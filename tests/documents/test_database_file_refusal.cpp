// The dialogs that choose a file refuse the database the program has open, under any name it
// is given, as a seal picture or as a template; the connection keeps its locks, so another
// program that opens and closes the database leaves its "-wal" and sees what is written later.
#include "dialog_kit.h"
#include "documents/body_template_dialog.h"
#include "documents/seal_register_dialog.h"
#include "documents_tables.h"
#include "organisation/organisation.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/widgets/events.h"
#include "scripted_ui.h"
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
QString countInAnotherProgram(const QString& path)
{
    QProcess shell;
    shell.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                {path, QStringLiteral("SELECT COUNT(*) FROM 标记")});
    if (!shell.waitForFinished(30000))
        return QStringLiteral("(the shell did not finish)");
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

} // namespace

class TestDatabaseFileRefusal : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dataHome;
    QTemporaryDir m_elsewhere;

private slots:
    void initTestCase()
    {
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
    }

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
        QVERIFY(db.ok() && db.exec("CREATE TABLE 标记 (a)") && db.exec("INSERT INTO 标记 VALUES (1)"));
        const QFileInfo database(db.path());
        QString path;
        if (name == QLatin1String("spelling")) {
            path = database.absolutePath() + QStringLiteral("/../") + database.dir().dirName() + QStringLiteral("/./")
                 + database.fileName();
        } else {
            path = m_elsewhere.filePath(use + (use == QLatin1String("seal") ? QStringLiteral(".jpg") : u'.' + use));
            QFile::remove(path);
            if (name == QLatin1String("symlink"))
                std::filesystem::create_symlink(database.filesystemAbsoluteFilePath(),
                                                QFileInfo(path).filesystemFilePath());
            else
                std::filesystem::create_hard_link(database.filesystemAbsoluteFilePath(),
                                                  QFileInfo(path).filesystemFilePath());
        }
        const QString refusal = QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                                    .arg(QDir::toNativeSeparators(path));

        ScriptedUi ui;
        ui.answerFile(path);
        ui.expect(refusal, ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        if (use == QLatin1String("seal")) {
            OpenDialog<frm印章设置> f;
            f->Command5->click();
            f->Label2->click();
            QVERIFY(f->PicturePath().isEmpty());
        } else {
            OpenDialog<frmXZ文件模板设置> f;
            f->Check1->SetValue(use == QLatin1String("html") ? CheckBox::vbChecked : CheckBox::vbUnchecked);
            f->Command2->click();
            QVERIFY(f->Text3->Text().isEmpty());
        }
        QCOMPARE(ui.pending(), 0);

        QCOMPARE(countInAnotherProgram(db.path()), QStringLiteral("1"));
        QVERIFY(QFile::exists(db.path() + QStringLiteral("-wal")));
        QVERIFY(db.exec("INSERT INTO 标记 VALUES (2)"));
        QCOMPARE(countInAnotherProgram(db.path()), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestDatabaseFileRefusal)
#include "test_database_file_refusal.moc"
