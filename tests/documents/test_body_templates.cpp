// The body template dialog: a document without a template, saving and showing again in each
// form, the blank-template question, a save in the other form, the pictures of HTML templates
// and the names that could leave the working folder, the source panel and picture extraction,
// and the hub's button that opens it.

#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "limited_child.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/body_template_data.h"
#include "documents/body_template_dialog.h"
#include "documents/document_types_dialog.h"
#include "documents/documents.h"
#include "platform/html/html_view.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = frmXZ文件模板设置;
// Combined with an icon flag to give the expected box style, for example kOk | ui::vbInformation
// for the boxes about pictures.
constexpr int kOk = ui::vbOKOnly;
// The question the dialog asks when a blank page is saved in HTML mode, asked with the program's
// title and Yes and No buttons.
const QString kQuestion = QStringLiteral("是否建立空白模板？");
// Rich text with a code-page setting, a centred bold paragraph, a paragraph of single quotes and a
// protected group; the rich-text test reads it back as three lines of plain text, so the quotes
// must survive the round trip through the database.
const QString kRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "\\pard\\qc\\f0\\fs32\\b \\'cd\\'a8\\'d6\\'aa\\par\\pard\\b0\\fs21 O'Brien x' or '1'='1\\par"
    "{\\protect \\'b8\\'c7\\'d5\\'c2\\'b4\\'a6}\\par}");
// Picture bytes that are written into folders and later compared byte for byte; their size also
// appears as the expected length(Image) of stored picture rows.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

// Inserts one document type and two documents under it, which the tests open as documents 1 and 2;
// the && chain stops at the first failed insert and returns false.
bool writeFixture(TestDatabase& db)
{
    const QStringList document{"文件编号", "文件名称", "文件类型", "流程类型"};
    return db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"A", "甲类"})
        && db.insert("XZ文件名称", document, {"D-1", "甲文件", "A", "多级"})
        && db.insert("XZ文件名称", document, {"D-2", "乙文件", "A", "单级"});
}

// Writes a template row directly. The content goes in as UTF-16LE bytes, the same form the
// dialog's own saves are checked for; a null title exercises the untitled case.
bool storeTemplate(TestDatabase& db, qint64 documentId, const QVariant& title, const QString& type, const QString& content)
{
    return db.insert("XZ文件模板", {"行政文件ID", "模板标题", "模板文件类型", "模板内容"},
                     {documentId, title, type, Utf16LeBytes(content)});
}

// Creates the parent folder first, so paths such as fileimg/章.png need no separate mkpath; it
// returns true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // The result is ignored: if the folder cannot be made, the open below fails and the function
    // returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins with a forward slash, the same way paths are built for the Tag and LocationPath
// comparisons.
QString working(const QString& name) { return F::WorkingFolder() + u'/' + name; }

// Opens the dialog for a document as the hub does and runs `act` inside it; `script` queues
// what the user answers from the dialog's opening on.
void withDialog(ScriptedUi& ui, const QString& documentId, const std::function<void(F&)>& act,
                const std::function<void()>& script = {})
{
    // Set only by the modal hook, so a dialog that never reaches its modal show fails the QVERIFY
    // at the end.
    bool ran = false;
    // Registered before the dialog is shown, because the hook fires from inside the modal show.
    ui.onModal([&](QWidget* shown) {
        auto* form = dynamic_cast<F*>(shown);
        // A failing QVERIFY here only returns from this lambda; act is skipped and ran stays
        // false, so the outer check still fails the test.
        QVERIFY(form);
        ran = true;
        act(*form);
    });
    // Runs before the show, so its answers are queued for boxes and pickers that appear while the
    // dialog loads, before act can queue anything.
    if (script)
        script();
    // The name passed is always 甲文件 whatever the id, which is why the label check expects it for
    // either document.
    ShowBodyTemplateDialog(documentId, QStringLiteral("甲文件"));
    QVERIFY(ran);
}

bool frontIs(const F& f, const QFrame* panel)
{
    // The panel in front is the last visible sibling in stacking order.
    const QObjectList children = panel->parentWidget()->children();
    // Walks the children from the top of the stacking order down, skips frames other than the
    // three panels and hidden ones, and decides at the first panel that is visible.
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (auto* frame = qobject_cast<QFrame*>(*it);
            frame && frame->isVisibleTo(&f) && (frame == f.Picture1 || frame == f.Picture2 || frame == f.Picture3))
            return frame == panel;
    // Reached when none of the three panels is visible.
    return false;
}

} // namespace

// Each test builds its own TestDatabase, so rows never carry over; only the files under the
// temporary folders do, and init clears the working folder.
class TestBodyTemplates : public QObject {
    Q_OBJECT

private:
    // Becomes XDG_DATA_HOME for the whole run, so per-user data written through that variable goes
    // into a folder removed with the test object.
    QTemporaryDir m_dataHome;
    // Holds pages and files that lie outside the working folder, so imports are shown to read from
    // elsewhere and to leave the originals untouched.
    QTemporaryDir m_elsewhere;

private slots:
    // Set once before any test runs, so every call to F::WorkingFolder() resolves under the
    // temporary data home.
    void initTestCase() { qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit()); }

    // Each test starts with no working folder at all; the first test checks that opening the
    // dialog creates it again.
    void init() { QDir(F::WorkingFolder()).removeRecursively(); }

    void aDocumentWithoutTemplateOpensInRichTextMode()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        withDialog(ui, "1", [](F& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("文件模板设置"));
            QCOMPARE(f.Label1->text(), QStringLiteral("甲文件"));
            QVERIFY(f.windowState() & Qt::WindowMaximized);
            // No wider than the screen, though the screen is narrower than its smallest size.
            QVERIFY(f.width() <= f.screen()->availableGeometry().width());
            // An unchecked Check1 is rich-text mode: an empty Text3, no page loaded, and the
            // source button Command5 hidden.
            QCOMPARE(f.Check1->Value(), int(CheckBox::vbUnchecked));
            QVERIFY(f.Text3->Text().isEmpty());
            QVERIFY(f.WebBrowser1->LocationPath().isEmpty());
            QVERIFY(!f.Command5->isVisibleTo(&f));
            QVERIFY(frontIs(f, f.Picture1));
            QCOMPARE(f.Text3->font().family(), QStringLiteral("Noto Sans CJK SC"));
            QCOMPARE(f.Text3->font().pointSizeF(), 10.5);
        });
        // The working folder is there from the start.
        QVERIFY(QFileInfo(working("fileimg")).isDir());
    }

    void richTextIsSavedAndShownAgain()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        QString saved;
        withDialog(ui, "2", [&](F& f) {
            // What the box gives back can differ from kRtf once it has parsed it, so the stored
            // bytes are compared with this read-back and not with kRtf.
            f.Text3->SetTextRTF(kRtf);
            saved = f.Text3->TextRTF();
            f.Command1->click();
        });
        // A rich-text save stores a null title; "1|2|1|RTF" is row ID 1 for document 2, title IS
        // NULL true, form RTF.
        QCOMPARE(db.rows("SELECT ID, 行政文件ID, 模板标题 IS NULL, 模板文件类型 FROM XZ文件模板"),
                 QStringList{"1|2|1|RTF"});
        const db::Result<db::Rows> stored = db.conn().query(QStringLiteral("SELECT 模板内容 FROM XZ文件模板"));
        QVERIFY(stored.ok());
        const QByteArray bytes = stored->first().bytes(0);
        // The first two characters, '{' and '\', each followed by a zero byte, prove UTF-16LE with
        // no two-byte mark in front.
        QCOMPARE(bytes.left(4), QByteArray("{\0\\\0", 4)); // UTF-16LE, no byte-order mark
        QCOMPARE(TextOfUtf16Le(bytes), saved);

        withDialog(ui, "2", [&](F& f) {
            QCOMPARE(f.Check1->Value(), int(CheckBox::vbUnchecked));
            QCOMPARE(f.Text3->TextRTF(), saved);
            QCOMPARE(f.Text3->Text(), QStringLiteral("通知\nO'Brien x' or '1'='1\n盖章处\n"));
            // Saved again in its own form, only the text is rewritten.
            f.Text3->SetText(QStringLiteral("新的正文"));
            f.Command1->click();
        });
        QCOMPARE(db.rows("SELECT ID, 行政文件ID, 模板文件类型 FROM XZ文件模板"), QStringList{"1|2|RTF"});
        QVERIFY(saved
                != TextOfUtf16Le(db.conn().query(QStringLiteral("SELECT 模板内容 FROM XZ文件模板"))->first().bytes(0)));
    }

    void anImportedPageIsSavedWithItsPicturesAndShownFromTheWorkingFolder()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The body has CRLF at both ends and two references to the same picture, in upper and
        // lower case and with double and single quotes, so the returned body must match exactly,
        // whitespace included.
        const QString body = QStringLiteral(
            "\r\n<p>正文 O'Brien</p><IMG SRC=\"fileimg\\章.png\"><img src='fileimg\\章.png'>\r\n");
        const QString page = m_elsewhere.filePath(QStringLiteral("通知模板.htm"));
        // The page is wrapped into a full HTML document and written under m_elsewhere, away from
        // the working folder.
        QVERIFY(writeFile(page, html::DocumentWithBody(body).toUtf8()));
        // Pictures are read from the working folder, not from the page's.
        QVERIFY(writeFile(working("fileimg/章.png"), kPng));

        ScriptedUi ui;
        withDialog(
            ui, "1",
            [&](F& f) {
                // Checking Check1 switches to the HTML panel Picture2 and shows the source button
                // Command5.
                f.Check1->SetValue(CheckBox::vbChecked);
                QVERIFY(frontIs(f, f.Picture2));
                QVERIFY(f.Command5->isVisibleTo(&f));
                // Command2 opens the file picker answered by the script; the chosen path becomes
                // the browser's Tag.
                f.Command2->click();
                QCOMPARE(f.WebBrowser1->Tag(), page);
                QCOMPARE(f.获取网页内容(), body);
                f.Command1->click();
            },
            [&] { ui.answerFile(page); });
        // Collects the filter texts of every file picker shown; the compare then proves exactly
        // one picker with the HTML filter was opened.
        QStringList filters;
        for (const ScriptedUi::Box& box : ui.boxes())
            if (box.kind == "file")
                filters << box.text;
        QCOMPARE(filters, QStringList{"网页格式文件|*.Html;*.Htm;*.html;*.htm;*.HTML;*.HTM"});
        // The title is the imported file's name without its folder, and the form is HTML.
        QCOMPARE(db.rows("SELECT ID, 行政文件ID, 模板标题, 模板文件类型 FROM XZ文件模板"),
                 QStringList{"1|1|通知模板.htm|HTML"});
        // One picture row per reference, in page order, even when two references name the same
        // file; each row holds the whole picture.
        QCOMPARE(db.rows("SELECT TemplatID, ImageName, length(Image) FROM XZ文件模板图片 ORDER BY ID"),
                 (QStringList{"1|fileimg\\章.png|" + QString::number(kPng.size()),
                              "1|fileimg\\章.png|" + QString::number(kPng.size())}));

        // A new user's working folder is empty: showing writes the pictures and the page.
        QDir(F::WorkingFolder()).removeRecursively();
        // Opening again with an empty working folder must rebuild the page under its title and the
        // pictures from the picture rows.
        withDialog(ui, "1", [&](F& f) {
            QCOMPARE(f.Check1->Value(), int(CheckBox::vbChecked));
            QVERIFY(frontIs(f, f.Picture2));
            QCOMPARE(f.WebBrowser1->Tag(), working("通知模板.htm"));
            QCOMPARE(f.WebBrowser1->LocationPath(), working("通知模板.htm"));
            QCOMPARE(f.获取网页内容(), body);
            QVERIFY(f.WebBrowser1->toPlainText().contains(QStringLiteral("正文 O'Brien")));
        });
        QCOMPARE(readFile(working("fileimg/章.png")), kPng);
        const QString file = QString::fromUtf8(readFile(working("通知模板.htm")));
        // The rewritten page declares utf-8 and keeps the body's trailing CRLF.
        QVERIFY(file.contains(QStringLiteral("charset=utf-8")));
        QVERIFY(file.endsWith(QStringLiteral("\r\n")));
    }

    void theBlankTemplateQuestion_data()
    {
        // An empty value means no template row is written before the dialog opens.
        QTest::addColumn<QString>("stored"); // the stored template's form, or none
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("templates");
        // 1 is HTML mode (Check1 checked) and 0 is rich-text mode.
        QTest::addColumn<int>("mode"); // Check1 afterwards

        QTest::newRow("none, No: nothing stored") << "" << int(ui::vbNo) << QStringList{} << 1;
        // Yes with nothing stored stores an HTML row whose content has length 0.
        QTest::newRow("none, Yes: an empty page stored") << "" << int(ui::vbYes) << QStringList{"1|1|HTML|0"} << 1;
        // Yes over a stored HTML template deletes the template row, while its picture row stays.
        QTest::newRow("HTML stored, Yes: deleted, its pictures stay") << "HTML" << int(ui::vbYes) << QStringList{} << 1;
        // No reloads the stored page; 16 is "<p>x</p>", eight characters at two bytes each.
        QTest::newRow("HTML stored, No: shown again") << "HTML" << int(ui::vbNo) << QStringList{"1|1|HTML|16"} << 1;
        // 28 is "{\rtf1 stored}", fourteen characters at two bytes each, and the reload switches
        // Check1 back to rich text.
        QTest::newRow("RTF stored, No: shown again in its form")
            << "RTF" << int(ui::vbNo) << QStringList{"1|1|RTF|28"} << 0;
    }

    void theBlankTemplateQuestion()
    {
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QFETCH(QStringList, templates);
        QFETCH(int, mode);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        if (!stored.isEmpty()) {
            QVERIFY(storeTemplate(db, 1, stored == "HTML" ? QVariant("t.html") : QVariant(), stored,
                                  stored == "HTML" ? QStringLiteral("<p>x</p>") : QStringLiteral("{\\rtf1 stored}")));
            QVERIFY(db.insert("XZ文件模板图片", {"TemplatID", "ImageName"}, {1, "fileimg\\a.png"}));
        }
        ScriptedUi ui;
        withDialog(ui, "1", [&](F& f) {
            // Queued inside act, after the opening, because the question appears only when
            // Command1 saves the blank page.
            ui.expect(kQuestion, answer, ui::AppTitle(), ui::vbYesNo);
            // A blank page in HTML mode.
            f.Check1->SetValue(CheckBox::vbChecked);
            // Command4 blanks the page, which is what makes the save ask the question.
            f.Command4->click();
            QVERIFY(f.获取网页内容().isEmpty());
            f.Command1->click();
            // After the answer the dialog shows the stored template again, or an empty editor
            // after Yes, and the mode follows the stored form.
            QCOMPARE(f.Check1->Value(), mode);
            if (stored == "RTF")
                QCOMPARE(f.Text3->Text(), QStringLiteral("stored"));
            if (stored == "HTML" && answer == ui::vbNo)
                QCOMPARE(f.获取网页内容(), QStringLiteral("<p>x</p>"));
            if (answer == ui::vbYes) {
                QVERIFY(f.Text3->Text().isEmpty());
                QVERIFY(f.WebBrowser1->LocationPath().isEmpty());
            }
        });
        QCOMPARE(db.rows("SELECT ID, 行政文件ID, 模板文件类型, length(模板内容) FROM XZ文件模板"), templates);
        // The picture row inserted with a stored template is there in every case; the dialog never
        // deletes it here.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ文件模板图片"), QStringList{stored.isEmpty() ? "0" : "1"});
    }

    void anEmptyRichTextBoxIsStoredWithoutAQuestion()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        withDialog(ui, "1", [](F& f) { f.Command1->click(); });
        // An empty rich-text box is saved with no question and non-empty content, the rich-text
        // markup of an empty document.
        QCOMPARE(db.rows("SELECT 模板文件类型, length(模板内容) > 0 FROM XZ文件模板"), QStringList{"RTF|1"});
    }

    void aSaveInTheOtherFormStoresTheNewForm()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // An untitled rich-text template that the HTML save below has to replace.
        QVERIFY(storeTemplate(db, 1, QVariant(), "RTF", "{\\rtf1 old}"));
        const QString page = m_elsewhere.filePath(QStringLiteral("新模板.html"));
        QVERIFY(writeFile(page, "<body><p>new</p></body>"));
        ScriptedUi ui;
        withDialog(ui, "1", [&](F& f) {
            // Queued inside act because the picker opens only when Command2 is clicked.
            ui.answerFile(page);
            QCOMPARE(f.Text3->Text(), QStringLiteral("old"));
            f.Check1->SetValue(CheckBox::vbChecked);
            f.Command2->click();
            f.Command1->click();
        });
        // The same row ID 1 is rewritten with the page's name as title and HTML as form; no second
        // row is added.
        QCOMPARE(db.rows("SELECT ID, 模板标题, 模板文件类型 FROM XZ文件模板"), QStringList{"1|新模板.html|HTML"});
        withDialog(ui, "1", [](F& f) {
            QCOMPARE(f.Check1->Value(), int(CheckBox::vbChecked));
            QCOMPARE(f.获取网页内容(), QStringLiteral("<p>new</p>"));
            // And back to rich text: the title stays, the form changes.
            f.Check1->SetValue(CheckBox::vbUnchecked);
            QVERIFY(!f.Command5->isVisibleTo(&f));
            f.Text3->SetText(QStringLiteral("again"));
            f.Command1->click();
        });
        QCOMPARE(db.rows("SELECT ID, 模板标题, 模板文件类型 FROM XZ文件模板"), QStringList{"1|新模板.html|RTF"});
        withDialog(ui, "1", [](F& f) {
            QCOMPARE(f.Check1->Value(), int(CheckBox::vbUnchecked));
            QCOMPARE(f.Text3->Text(), QStringLiteral("again"));
        });
    }

    void pictureReferences_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("names");
        // Tag and attribute names match in any case.
        QTest::newRow("any case") << "<IMG SRC=\"a.png\"><img src=\"b.png\"><ImG sRc=\"c.png\">"
                                  << QStringList{"a.png", "b.png", "c.png"};
        // Repeated names are all returned, in order, with no merging.
        QTest::newRow("repeats") << "<img src=\"a.png\"><p><img src=\"a.png\">" << QStringList{"a.png", "a.png"};
        // src= inside another attribute's value is not matched, blanks around '=' are allowed, and
        // an unquoted value keeps a trailing slash, so d.gif/ is the expected name.
        QTest::newRow("any quoting and blanks") << "<img alt=\"src=x\" src = 'fileimg\\b c.png' ><img border=0 src=d.gif/>"
                                                << QStringList{"fileimg\\b c.png", "d.gif/"};
        // The first reference, whose quote runs into later markup, is dropped, while the following
        // tag is still found.
        QTest::newRow("no closing quote") << "<img src=\"a.png><p>text</p><img src=\"b.png\">" << QStringList{"b.png"};
        // An img without src, an empty src, a tag named imgx and a data-src attribute all yield
        // nothing.
        QTest::newRow("no src, an empty src, other tags")
            << "<img alt=\"x\"><img src=\"\"><imgx src=\"y.png\"><img data-src=\"z.png\">" << QStringList{};
        // References at offsets past 40,000 and 70,000 characters are still found, so the scan is
        // not bounded by a 16-bit length.
        QTest::newRow("beyond 32,767 characters")
            << QString(40000, u'x') + "<img src=\"far.png\">" + QString(30000, u'y') + "<img src=\"farther.png\">"
            << QStringList{"far.png", "farther.png"};
        // A tag cut off before its closing '>' still yields its name.
        QTest::newRow("a tag cut at the end") << "<img src=\"a.png\"" << QStringList{"a.png"};
    }

    void pictureReferences()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, names);
        QCOMPARE(PictureReferences(body), names);
    }

    void aMissingPictureIsStoredWithoutImage()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QString page = working("p.html");
        // One reference has a file in the working folder and one does not; the page itself is
        // inside the working folder.
        QVERIFY(writeFile(page, "<body><img src=\"fileimg/gone.png\"><img src=\"fileimg/here.png\"></body>"));
        QVERIFY(writeFile(working("fileimg/here.png"), kPng));
        ScriptedUi ui;
        withDialog(ui, "1", [&](F& f) {
            ui.answerFile(page);
            // Queued before the save: a single information box for the missing picture, titled as
            // a picture-write error.
            ui.expect("找不到图片文件“fileimg/gone.png”。", kOk | ui::vbInformation, QStringLiteral("写图像数据出错!"));
            f.Check1->SetValue(CheckBox::vbChecked);
            f.Command2->click();
            f.Command1->click();
        });
        // The missing picture is still stored as a row with a null Image, in page order before the
        // one that exists.
        QCOMPARE(db.rows("SELECT ImageName, Image IS NULL FROM XZ文件模板图片 ORDER BY ID"),
                 (QStringList{"fileimg/gone.png|1", "fileimg/here.png|0"}));
    }

    // A page that names thousands of pictures that are not there: a box for each of the first
    // three, then one box for the rest; the template and every reference are still stored.
    void manyMissingPicturesAreCountedInOneBox()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QString page = working("p.html");
        QString body = "<body><img src=\"fileimg/here.png\">";
        // 2000 missing pictures after one present one: boxes for m1 to m3, then one box for the
        // other 2000 - 3 = 1997, naming m4 as the first.
        for (int i = 1; i <= 2000; ++i)
            body += QStringLiteral("<img src=\"fileimg/m%1.png\">").arg(i);
        QVERIFY(writeFile(page, (body + "</body>").toUtf8()));
        QVERIFY(writeFile(working("fileimg/here.png"), kPng));
        ScriptedUi ui;
        const QString title = QStringLiteral("写图像数据出错!");
        withDialog(ui, "1", [&](F& f) {
            ui.answerFile(page);
            for (int i = 1; i <= 3; ++i)
                ui.expect(QStringLiteral("找不到图片文件“fileimg/m%1.png”。").arg(i), kOk | ui::vbInformation, title);
            ui.expect("另有 1997 个图片文件找不到，第一个是“fileimg/m4.png”。这些图片不随模板保存。",
                      kOk | ui::vbInformation, title);
            f.Check1->SetValue(CheckBox::vbChecked);
            f.Command2->click();
            f.Command1->click();
        });
        // Every queued box was shown, so no fifth box and no more than three single ones appeared.
        QCOMPARE(ui.pending(), 0);
        // 2001 rows for 2001 references, 2000 of them without an image.
        QCOMPARE(db.rows("SELECT COUNT(*), SUM(Image IS NULL) FROM XZ文件模板图片"), QStringList{"2001|2000"});
        QCOMPARE(db.rows("SELECT 模板文件类型 FROM XZ文件模板"), QStringList{"HTML"});
    }

    void namesThatWouldLeaveTheWorkingFolderAreSkipped()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Stored by somebody else: a title and a picture name that climb out of the folder.
        QVERIFY(storeTemplate(db, 1, "..\\..\\evil.html", "HTML", "<p>x</p>"));
        // Template 2's page references a picture outside the folder, which a save must not read
        // into the database.
        QVERIFY(storeTemplate(db, 2, "ok.html", "HTML", "<img src=\"..\\..\\steal.png\">"));
        // A stored picture whose name climbs out is skipped with a critical box while loading; the
        // fileimg picture beside it is still written.
        QVERIFY(db.insert("XZ文件模板图片", {"TemplatID", "ImageName", "Image"}, {2, "..\\..\\evil.png", kPng}));
        QVERIFY(db.insert("XZ文件模板图片", {"TemplatID", "ImageName", "Image"}, {2, "fileimg\\ok.png", kPng}));
        // A real file is placed in the data home so that a lookup which followed the name would
        // find something to read.
        QVERIFY(writeFile(m_dataHome.filePath("steal.png"), kPng));
        const auto outside = [](const QString& name) {
            return QStringLiteral("文件名“%1”指向模板文件夹以外，已跳过。").arg(name);
        };
        ScriptedUi ui;
        withDialog(
            ui, "1", [](F& f) { QVERIFY(f.WebBrowser1->LocationPath().isEmpty()); },
            [&] { ui.expect(outside("..\\..\\evil.html"), kOk | ui::vbCritical, QStringLiteral("下载文件出错!")); });
        withDialog(
            ui, "2",
            [&](F& f) {
                QCOMPARE(f.WebBrowser1->LocationPath(), working("ok.html"));
                ui.expect(outside("..\\..\\steal.png"), kOk | ui::vbInformation, QStringLiteral("写图像数据出错!"));
                f.Command1->click();
            },
            [&] { ui.expect(outside("..\\..\\evil.png"), kOk | ui::vbCritical, QStringLiteral("下载文件出错!")); });
        QVERIFY(QFile::exists(working("fileimg/ok.png")));
        // Neither escaping name produced a file outside the working folder.
        QVERIFY(!QFile::exists(QDir(F::WorkingFolder()).absoluteFilePath("../../evil.png")));
        QVERIFY(!QFile::exists(QDir(F::WorkingFolder()).absoluteFilePath("../../evil.html")));
        // After template 2's save its picture rows are replaced by the page's references: the old
        // rows are gone and the escaping reference is kept without an image.
        QCOMPARE(db.rows("SELECT ImageName, Image IS NULL FROM XZ文件模板图片 WHERE TemplatID = 2"),
                 QStringList{"..\\..\\steal.png|1"});

        // Names are normalised before the check, so a/../b.png stays inside as /w/b.png.
        QCOMPARE(PathInFolder("/w", "a/../b.png"), std::optional<QString>("/w/b.png"));
        // Each of these yields no path: parent references, absolute paths, a drive letter, an
        // empty name, a name resolving to the folder itself, and backslash forms that climb out.
        for (const QString name : {"..", "../x", "/etc/passwd", "C:\\x", "", "fileimg/..", "a\\..\\.."})
            QVERIFY2(!PathInFolder("/w", name), qPrintable(name));
    }

    // The page shown is the program's working copy: whatever the last page under that name was
    // (another user stored an SQLite database as a template, or a link to a database elsewhere
    // stands there), the new page replaces it without a box, and what a link led to is kept.
    void thePageReplacesWhateverTheLastPageHeld_data()
    {
        QTest::addColumn<bool>("link"); // a link to a database, else a database itself
        QTest::newRow("an SQLite database") << false;
        QTest::newRow("a link to an SQLite database elsewhere") << true;
    }
    void thePageReplacesWhateverTheLastPageHeld()
    {
        QFETCH(bool, link);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(storeTemplate(db, 1, "t.html", "HTML", "<p>新的一页</p>"));
        // The 16-byte SQLite header string followed by 4080 filler bytes, 4096 bytes in all.
        const QByteArray database = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\1');
        const QString elsewhere = m_elsewhere.filePath(QStringLiteral("账目.db"));
        // Either the database sits at the page's working name, or it sits elsewhere and a symbolic
        // link is made at that name.
        QVERIFY(writeFile(link ? elsewhere : working("t.html"), database));
        if (link)
            QVERIFY(QDir().mkpath(F::WorkingFolder()) && QFile::link(elsewhere, working("t.html")));
        ScriptedUi ui;
        withDialog(ui, "1", [](F& f) { QCOMPARE(f.获取网页内容(), QStringLiteral("<p>新的一页</p>")); });
        // The replacement happens without any box.
        QVERIFY(ui.messages().isEmpty());
        // The link itself is replaced by a regular file rather than written through.
        QVERIFY(!QFileInfo(working("t.html")).isSymLink());
        QVERIFY(QString::fromUtf8(readFile(working("t.html"))).contains(QStringLiteral("<p>新的一页</p>")));
        if (link)
            QCOMPARE(readFile(elsewhere), database);
    }

    void anHtmlTemplateWithoutTitleIsShownUnderItsId()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(storeTemplate(db, 1, QVariant(), "HTML", "<p>无题</p>"));
        ScriptedUi ui;
        withDialog(ui, "1", [](F& f) {
            // With no title, the working copy is named from 模板 followed by the id, here 模板1.html.
            QCOMPARE(f.WebBrowser1->Tag(), working("模板1.html"));
            QCOMPARE(f.获取网页内容(), QStringLiteral("<p>无题</p>"));
        });
    }

    void aTagThatIsNotANumberOpensAnEmptyEditorThatSavesNothing()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(storeTemplate(db, 1, QVariant(), "RTF", "{\\rtf1 stored}"));
        ScriptedUi ui;
        // An id that is not a number loads nothing, even though template 1 exists.
        withDialog(ui, "1 or 1=1", [](F& f) {
            QVERIFY(f.Text3->Text().isEmpty());
            f.Text3->SetText(QStringLiteral("typed"));
            f.Command1->click();
        });
        // The save stores nothing: the only row is still the original one for document 1, and no
        // box appears.
        QCOMPARE(db.rows("SELECT ID, 行政文件ID FROM XZ文件模板"), QStringList{"1|1"});
        QVERIFY(ui.messages().isEmpty());
    }

    void theSourcePanelEditsAndSavesTheWorkingFile()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        const QString page = m_elsewhere.filePath(QStringLiteral("源.html"));
        QVERIFY(writeFile(page, "<html><body><p>one</p></body></html>"));
        ScriptedUi ui;
        withDialog(ui, "1", [&](F& f) {
            ui.answerFile(page);
            f.Check1->SetValue(CheckBox::vbChecked);
            f.Command2->click();
            // Command5 opens the source panel Picture3 on top, filled with the page's body alone,
            // not the whole file.
            f.Command5->click();
            QVERIFY(f.Picture3->isVisibleTo(&f));
            QVERIFY(frontIs(f, f.Picture3));
            QCOMPARE(f.Text1->toPlainText(), QStringLiteral("<p>one</p>"));
            f.Text1->setPlainText(QStringLiteral("<p>two</p>"));
            // Command6 applies the edited source to the working copy, named after the imported
            // file, and reloads the browser while the panel stays open.
            f.Command6->click();
            // The imported page gets its working copy under its own name.
            QCOMPARE(f.WebBrowser1->Tag(), working("源.html"));
            QCOMPARE(f.获取网页内容(), QStringLiteral("<p>two</p>"));
            QVERIFY(f.Picture3->isVisibleTo(&f));
            // Command7 closes the source panel.
            f.Command7->click();
            QVERIFY(!f.Picture3->isVisibleTo(&f));
            f.Command1->click();
        });
        // The imported original is never written; only the working copy and the database change.
        QCOMPARE(readFile(page), QByteArray("<html><body><p>one</p></body></html>"));
        QCOMPARE(db.rows("SELECT 模板标题 FROM XZ文件模板"), QStringList{"源.html"});
        QCOMPARE(TextOfUtf16Le(db.conn().query(QStringLiteral("SELECT 模板内容 FROM XZ文件模板"))->first().bytes(0)),
                 QStringLiteral("<p>two</p>"));
    }

    void extractingAPicture_data()
    {
        QTest::addColumn<QString>("selection"); // selected in the source
        QTest::addColumn<QString>("name");      // typed into Text2
        QTest::addColumn<QString>("message");   // empty: copied
        // With an empty selection the cursor selects nothing and the name check is never reached.
        QTest::newRow("nothing selected") << ""
                                          << "新"
                                          << "请选择源代码中的图片路径及文件名";
        // The selection takes in the closing quote of src, so the selected text is not a usable
        // file name.
        QTest::newRow("a quote in the selection") << "pics\\a.png\""
                                                  << "新"
                                                  << "所选图片路径及文件名有误";
        QTest::newRow("no such file") << "pics\\none.png"
                                      << "新"
                                      << "所选图片路径及文件名有误";
        QTest::newRow("no name") << "pics\\a.png"
                                 << ""
                                 << "请输入图片的名称\r\n【提醒】请修改源代码中的文件名";
        // fileimg/taken.png already exists and must keep its content.
        QTest::newRow("name taken") << "pics\\a.png"
                                    << "taken"
                                    << "文件名重复，请输入新的文件名";
        // A typed name that climbs out gets the same skipped-name message used for stored names.
        QTest::newRow("name leaving the folder") << "pics\\a.png"
                                                 << "..\\..\\x"
                                                 << "文件名“..\\..\\x”指向模板文件夹以外，已跳过。";
        // The copy goes to fileimg under the typed name plus the source's extension, 印章.png.
        QTest::newRow("copied") << "pics\\a.png"
                                << "印章"
                                << "";
    }

    void extractingAPicture()
    {
        QFETCH(QString, selection);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QTemporaryDir source;
        const QString page = source.filePath(QStringLiteral("p.html"));
        // The prefix <img src=" is 10 characters, so in the source panel the src value starts at
        // position 10.
        const QString body = "<img src=\"" + selection + "\">";
        QVERIFY(writeFile(page, body.toUtf8()));
        QVERIFY(writeFile(source.filePath("pics/a.png"), kPng));
        QVERIFY(writeFile(working("fileimg/taken.png"), "old"));
        ScriptedUi ui;
        withDialog(ui, "1", [&](F& f) {
            ui.answerFile(page);
            if (!message.isEmpty())
                ui.expect(message, kOk, ui::AppTitle());
            f.Check1->SetValue(CheckBox::vbChecked);
            f.Command2->click();
            f.Command5->click();
            QTextCursor cursor = f.Text1->textCursor();
            cursor.setPosition(10);
            // Selects exactly the src value, from 10 to 10 plus its length; for the empty row this
            // is no selection.
            cursor.setPosition(10 + int(selection.size()), QTextCursor::KeepAnchor);
            f.Text1->setTextCursor(cursor);
            f.Text2->SetText(name);
            f.Command8->click();
        });
        // In every row an existing picture is never overwritten.
        QCOMPARE(readFile(working("fileimg/taken.png")), QByteArray("old"));
        QCOMPARE(QFile::exists(working("fileimg/印章.png")), message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(readFile(working("fileimg/印章.png")), kPng);
    }

    // A picture copy that the system stops short, past the file-size limit or on a disk too
    // full for it: the box names the copy and gives the system's reason, and no part of the
    // picture is left in the picture folder. A picture smaller than Qt's write buffer comes to
    // the system only as the file is flushed.
    void aPictureCopyThatFindsNoRoomSaysWhyAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("pictureBytes");
        QTest::addColumn<QString>("reason");
        const QString tooLarge = QStringLiteral("文件过大，超出了允许的大小");
        // A picture of 1 MiB against a 64 KB file-size limit.
        QTest::newRow("past the file-size limit") << "a file-size limit of 64 KB" << 1024 * 1024 << tooLarge;
        // 10000 bytes against a 4 KB limit: small enough that the failure appears only when the
        // file is flushed.
        QTest::newRow("past the file-size limit, a picture of 10 KB") << "a file-size limit of 4 KB" << 10000 << tooLarge;
        // A 64 KB tmpfs mounted on the picture folder, with a 1 MiB picture.
        QTest::newRow("a disk too full for it") << "a tmpfs of 64 KB" << 1024 * 1024 << QStringLiteral("磁盘空间不足");
    }
    void aPictureCopyThatFindsNoRoomSaysWhyAndLeavesNothing()
    {
        QFETCH(QString, limit);
        QFETCH(int, pictureBytes);
        QFETCH(QString, reason);
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QTemporaryDir source;
        const QString page = source.filePath(QStringLiteral("p.html"));
        const QString selection = QStringLiteral("pics\\a.png");
        QVERIFY(writeFile(page, ("<img src=\"" + selection + "\">").toUtf8()));
        // The picture bytes padded with zeros up to pictureBytes in total.
        QVERIFY(writeFile(source.filePath("pics/a.png"), kPng + QByteArray(pictureBytes - kPng.size(), '\0')));
        const QString pictures = working("fileimg");
        QVERIFY(QDir().mkpath(pictures));
        ChildLimits limits;
        // The row's label chooses which limit the child runs under.
        if (limit.startsWith(u"a tmpfs")) {
            limits.tmpfs = pictures;
            limits.tmpfsBytes = 64 * 1024;
        } else {
            limits.fileSize = limit.contains(u"64 KB") ? 64 * 1024 : 4 * 1024;
        }
        const QString copy = working("fileimg/印章.png");
        // The expected box names the copy with native separators and the system's reason.
        const QString said = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(copy), reason);

        // The dialog runs in a child process under the limits, so only the child meets them; its
        // result is the box texts, a newline, then the picture folder's listing.
        const ChildRun run = RunInChild(limits, [&] {
            ScriptedUi ui;
            withDialog(ui, "1", [&](F& f) {
                ui.answerFile(page);
                ui.expect(said, kOk, ui::AppTitle());
                f.Check1->SetValue(CheckBox::vbChecked);
                f.Command2->click();
                f.Command5->click();
                QTextCursor cursor = f.Text1->textCursor();
                cursor.setPosition(10);
                cursor.setPosition(10 + int(selection.size()), QTextCursor::KeepAnchor);
                f.Text1->setTextCursor(cursor);
                f.Text2->SetText(QStringLiteral("印章"));
                f.Command8->click();
            });
            return (ui.messages().join(u'\n') + u'\n').toUtf8() + FolderListing(pictures);
        });
        // The child reports a reason when it cannot be set up with these limits, and the row is
        // skipped instead of failed.
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        // A child that ended by a signal fails the row and reports the signal number.
        QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
        // The one box, and nothing in the folder after it.
        QCOMPARE(QString::fromUtf8(run.said), said + u'\n');
    }

    // A database the program keeps in the picture folder: a picture copied under the name of
    // the journal SQLite writes beside it is refused by its own message, and no file is made
    // there.
    void aPictureIsNotCopiedToTheNameOfTheDatabasesJournal()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(QDir().mkpath(working("fileimg")));
        // Opens a database inside the picture folder, so its journal's name belongs to the
        // program.
        db::Connection archive;
        QVERIFY(
            archive.open("Provider=SQLite;Data Source=" + working("fileimg/档案.db"), db::FileMode::CreateIfMissing).ok());
        const QString journal = working("fileimg/档案.db-journal");
        QTemporaryDir source;
        const QString page = source.filePath(QStringLiteral("p.html"));
        // The source file's extension is kept, so the name 档案 below would produce 档案.db-journal,
        // the journal's name.
        const QString selection = QStringLiteral("pics\\a.db-journal");
        QVERIFY(writeFile(page, ("<img src=\"" + selection + "\">").toUtf8()));
        QVERIFY(writeFile(source.filePath("pics/a.db-journal"), kPng));
        ScriptedUi ui;
        withDialog(ui, "1", [&](F& f) {
            ui.answerFile(page);
            f.Check1->SetValue(CheckBox::vbChecked);
            f.Command2->click();
            f.Command5->click();
            QTextCursor cursor = f.Text1->textCursor();
            cursor.setPosition(10);
            cursor.setPosition(10 + int(selection.size()), QTextCursor::KeepAnchor);
            f.Text1->setTextCursor(cursor);
            f.Text2->SetText(QStringLiteral("档案"));
            // Queued before Command8 because the refusal is shown during the copy.
            ui.expect(QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为别的文件打开或写入。")
                          .arg(QDir::toNativeSeparators(journal)),
                      kOk, ui::AppTitle());
            f.Command8->click();
        });
        QCOMPARE(ui.pending(), 0);
        // The refusal leaves no file at the journal's name.
        QVERIFY(!QFileInfo::exists(journal));
        // The archive can still be written afterwards, so its journal path was left free.
        QVERIFY(archive.exec("CREATE TABLE 标记 (a)").ok());
    }

    void theHubOpensTheTemplateOfTheChosenDocument()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(storeTemplate(db, 2, QVariant(), "RTF", "{\\rtf1 second}"));
        // The hub opens the template dialog through the registered dialogs, so they must be
        // registered first.
        RegisterDocumentsDialogs();
        ScriptedUi ui;
        OpenDialog<FrmXZ文件类型及名称设置> hub;
        // Chooses the type in the first grid, then the second document in the second grid.
        ClickCell(*hub->MSFlexGrid1, 1);
        ClickCell(*hub->MSFlexGrid2, 2);
        // Checks that the dialog receives the chosen document's id as Tag, its name, and its
        // stored rich text.
        ui.onModal([](QWidget* shown) {
            auto* f = dynamic_cast<F*>(shown);
            QVERIFY(f);
            QCOMPARE(f->Tag(), QStringLiteral("2"));
            QCOMPARE(f->Label1->text(), QStringLiteral("乙文件"));
            QCOMPARE(f->Text3->Text(), QStringLiteral("second"));
        });
        // Command13 is the hub's button that opens the template dialog.
        hub->Command13->click();
        // The modal hook was consumed, so the dialog really was opened.
        QCOMPARE(ui.pending(), 0);
    }
};

QTEST_MAIN(TestBodyTemplates)
#include "test_body_templates.moc"
