// The rich-text box: the selection's formatting with its mixed ("null") states, the setters,
// protected text refusing the user's edits and alignment, and markup in and out, from files that
// are FIFOs or devices too.

#include "bounded_read.h"
#include "mixed_font_tables.h"
#include "platform/rtf/rich_text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Three paragraphs: a centred bold heading in 黑体 16 pt; "plain " + "red" (red, Arial) +
// " LOCKED" (protected) + " tail" in 宋体 10.5 pt; an empty left paragraph.
const QString kMarkup = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                                       "{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}{\\f2\\fswiss Arial;}}"
                                       "{\\colortbl ;\\red255\\green0\\blue0;}"
                                       "\\pard\\qc\\f1\\fs32\\b Heading\\par"
                                       "\\pard\\f0\\fs21\\b0 plain {\\f2\\cf1 red}{\\protect  LOCKED} tail\\par\\pard}");

void select(RichTextBox& box, int from, int to)
{
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// Positions in the second paragraph ("plain red LOCKED tail" starts at 8).
constexpr int kSecond = 8;
constexpr int kRed = kSecond + 6;
constexpr int kLocked = kSecond + 10; // "LOCKED" itself; the blank before it is protected too
constexpr int kTail = kSecond + 16;

} // namespace

class TestRichTextBox : public QObject {
    Q_OBJECT

private slots:
    void selectionReportsMixedStatesAsNull()
    {
        RichTextBox box;
        box.SetTextRTF(kMarkup);
        QCOMPARE(box.Text(), QStringLiteral("Heading\nplain red LOCKED tail\n"));

        select(box, 0, 7);
        QCOMPARE(box.SelBold(), std::optional<bool>(true));
        QCOMPARE(box.SelFontName(), std::optional<QString>("黑体"));
        QCOMPARE(box.SelFontSize(), std::optional<double>(16));
        QCOMPARE(box.SelAlignment(), std::optional(rtf::Alignment::Centre));

        // Heading into the second paragraph: bold, font, size and alignment mix.
        select(box, 3, kSecond + 3);
        QVERIFY(!box.SelBold().has_value());
        QVERIFY(!box.SelFontName().has_value());
        QVERIFY(!box.SelFontSize().has_value());
        QVERIFY(!box.SelAlignment().has_value());
        QCOMPARE(box.SelItalic(), std::optional<bool>(false));

        // Two fonts of one size; an automatic and a red colour; protection in part.
        select(box, kSecond, kLocked + 2);
        QVERIFY(!box.SelFontName().has_value());
        QCOMPARE(box.SelFontSize(), std::optional<double>(10.5));
        QVERIFY(!box.SelColor().has_value());
        QVERIFY(!box.SelProtected().has_value());
        select(box, kRed, kRed + 3);
        QCOMPARE(box.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
        QCOMPARE(box.SelFontName(), std::optional<QString>("Arial"));
        select(box, kLocked, kLocked + 3);
        QCOMPARE(box.SelProtected(), std::optional<bool>(true));

        // No selection: what typing at the caret would use.
        select(box, kRed + 1, kRed + 1);
        QCOMPARE(box.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
        QCOMPARE(box.SelProtected(), std::optional<bool>(false));
    }

    void settersApplyToTheWholeSelectionAndSurviveTheMarkup()
    {
        RichTextBox box;
        box.SetTextRTF(kMarkup);
        select(box, 3, kRed + 3);
        box.SetSelBold(true);
        box.SetSelItalic(true);
        box.SetSelUnderline(true);
        box.SetSelColor(QColor(0, 192, 0));
        box.SetSelFontName(QStringLiteral("楷体"));
        box.SetSelFontSize(12);
        QCOMPARE(box.SelBold(), std::optional<bool>(true));
        QCOMPARE(box.SelColor(), std::optional<QColor>(QColor(0, 192, 0)));
        QCOMPARE(box.SelFontName(), std::optional<QString>("楷体"));
        QCOMPARE(box.SelFontSize(), std::optional<double>(12));
        QVERIFY(box.SetSelAlignment(rtf::Alignment::Right));

        RichTextBox again;
        again.SetTextRTF(box.TextRTF());
        QCOMPARE(again.TextRTF(), box.TextRTF());
        select(again, 3, kRed + 3);
        QCOMPARE(again.SelUnderline(), std::optional<bool>(true));
        QCOMPARE(again.SelAlignment(), std::optional(rtf::Alignment::Right));
        select(again, kLocked, kLocked + 1);
        QCOMPARE(again.SelProtected(), std::optional<bool>(true));
        QCOMPARE(again.SelBold(), std::optional<bool>(false));
    }

    // A template saved and loaded again and again (the body template's box) keeps every font
    // name, and its markup stays the same from the first save on.
    void fontNamesSurviveRepeatedSaves_data() { AddMixedFontTables(); }
    void fontNamesSurviveRepeatedSaves()
    {
        QFETCH(QStringList, fonts);
        rtf::Document stored;
        stored.paragraphs.clear();
        for (const QString& font : fonts) {
            rtf::CharFormat format;
            format.font = font;
            format.halfPoints = 21;
            stored.paragraphs.append(rtf::Paragraph{rtf::Alignment::Left, {rtf::Run{font, format}}, format});
        }
        QString markup = rtf::Write(stored);
        QString firstSave;
        for (int save = 0; save < 3; ++save) {
            RichTextBox box;
            box.SetTextRTF(markup);
            QCOMPARE(box.Text(), fonts.join(u'\n'));
            for (int i = 0; i < fonts.size(); ++i) {
                const QTextBlock block = box.document()->findBlockByNumber(i);
                select(box, block.position(), block.position() + block.length() - 1);
                QCOMPARE(box.SelFontName(), std::optional<QString>(fonts.at(i)));
            }
            markup = box.TextRTF();
            if (save == 0)
                firstSave = markup;
            QCOMPARE(markup, firstSave);
        }
    }

    void userEditsOfProtectedTextAreRefused()
    {
        RichTextBox box;
        box.SetTextRTF(kMarkup);
        box.show();
        const QString before = box.Text();
        QApplication::clipboard()->setText(QStringLiteral("pasted"));

        // Inside, at the end by Backspace, before it by Delete, over a selection, by cut and paste.
        select(box, kLocked + 2, kLocked + 2);
        QTest::keyClicks(&box, QStringLiteral("x"));
        QTest::keyClick(&box, Qt::Key_Return);
        select(box, kTail, kTail);
        QTest::keyClick(&box, Qt::Key_Backspace);
        select(box, kLocked - 1, kLocked - 1);
        QTest::keyClick(&box, Qt::Key_Delete);
        select(box, kRed, kLocked + 1);
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClicks(&box, QStringLiteral("y"));
        QTest::keySequence(&box, QKeySequence::Cut);
        QTest::keySequence(&box, QKeySequence::Paste);
        QCOMPARE(box.Text(), before);
        QCOMPARE(box.SetSelAlignment(rtf::Alignment::Centre), false);
        QCOMPARE(box.document()->findBlock(kSecond).blockFormat().alignment() & Qt::AlignHCenter, Qt::Alignment());

        // Right after it the user types unprotected text; elsewhere editing goes on.
        select(box, kTail, kTail);
        QTest::keyClicks(&box, QStringLiteral("!"));
        select(box, kTail, kTail + 1);
        QCOMPARE(box.SelProtected(), std::optional<bool>(false));
        select(box, kSecond, kSecond + 5);
        QTest::keySequence(&box, QKeySequence::Paste);
        QCOMPARE(box.Text(), QStringLiteral("Heading\npasted red LOCKED! tail\n"));

        // Code is never refused.
        select(box, kLocked + 1, kLocked + 7);
        box.SetSelProtected(false);
        QTest::keyClicks(&box, QStringLiteral("z"));
        QCOMPARE(box.Text(), QStringLiteral("Heading\npasted red z! tail\n"));
    }

    // What the user copies or cuts is offered as plain text and HTML and nothing else: Qt's own
    // copy would add an OpenDocument (and Markdown) version, built whenever anything asks.
    void copiesCarryPlainTextAndHtmlOnly_data()
    {
        QTest::addColumn<QKeySequence::StandardKey>("key");
        QTest::addColumn<QString>("left");
        QTest::newRow("copy") << QKeySequence::Copy << QStringLiteral("Heading\nplain red LOCKED tail\n");
        QTest::newRow("cut") << QKeySequence::Cut << QStringLiteral("Heading\n LOCKED tail\n");
    }

    void copiesCarryPlainTextAndHtmlOnly()
    {
        QFETCH(QKeySequence::StandardKey, key);
        QFETCH(QString, left);
        RichTextBox box;
        box.SetTextRTF(kMarkup);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QApplication::clipboard()->clear();

        // Plain and coloured text in another font: formatting that Qt would write out.
        select(box, kSecond, kLocked - 1);
        QTest::keySequence(&box, key);
        QCOMPARE(box.Text(), left);

        // Another program, or a clipboard manager, reads every format offered.
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QStringList formats = copied->formats();
        for (const QString& format : std::as_const(formats))
            QVERIFY2(!copied->data(format).isEmpty(), qPrintable(format));
        formats.sort();
        QCOMPARE(formats, (QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain")}));
        QCOMPARE(copied->text(), QStringLiteral("plain red"));
        QVERIFY(copied->html().contains(QStringLiteral("red")));
    }

    void markupPlainTextAndFiles()
    {
        RichTextBox box;
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSizeF(10.5);
        box.setFont(font);
        QSignalSpy changes(&box, &RichTextBox::SelChange);
        box.SetText(QStringLiteral("一\n二"));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(box.Text(), QStringLiteral("一\n二"));
        QCOMPARE(box.SelFontSize(), std::optional<double>(10.5));
        QVERIFY(box.TextRTF().contains(QStringLiteral("\\fs21")));
        // A stored template that is no markup at all (empty, say) is plain text in the box's font.
        box.SetTextRTF(QString());
        QVERIFY(box.Text().isEmpty());
        QCOMPARE(box.SelFontSize(), std::optional<double>(10.5));

        QTemporaryDir dir;
        const QString rtfPath = dir.filePath(QStringLiteral("t.rtf"));
        const QString textPath = dir.filePath(QStringLiteral("t.txt"));
        QFile rtfFile(rtfPath);
        QVERIFY(rtfFile.open(QIODevice::WriteOnly));
        rtfFile.write("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'ce\\'c4\\'bc\\'fe}");
        rtfFile.close();
        QFile textFile(textPath);
        QVERIFY(textFile.open(QIODevice::WriteOnly));
        textFile.write("not rich text");
        textFile.close();

        QVERIFY(box.LoadFile(rtfPath));
        QCOMPARE(box.Text(), QStringLiteral("文件"));
        QVERIFY(!box.LoadFile(textPath));
        QVERIFY(!box.LoadFile(dir.filePath(QStringLiteral("missing.rtf"))));
        QCOMPARE(box.Text(), QStringLiteral("文件"));
    }

    // A template file that is a FIFO or a link to a device cannot be loaded, at once, and the
    // content stays.
    void templatesThatAreNoFilesAreNotLoaded_data()
    {
        AddFifoAndDeviceRows();
    }
    void templatesThatAreNoFilesAreNotLoaded()
    {
        QFETCH(QString, device);
        QTemporaryDir dir;
        const QString named = dir.filePath(QStringLiteral("t.rtf"));
        QVERIFY(PutFifoOrDeviceLink(named, device));
        RichTextBox box;
        box.SetText(QStringLiteral("kept"));
        bool loaded = true;
        QVERIFY2(ReadsWithinBounds([&] { loaded = box.LoadFile(named); }, 16 * 1024 * 1024, named),
                 "the template was still being read after ten seconds");
        QVERIFY(!loaded);
        QCOMPARE(box.Text(), QStringLiteral("kept"));
    }

    // A shown box lays a loaded template out once, not after each of its runs: a 1 MB template
    // of short runs took seconds to load otherwise.
    void aLoadIsOneChangeOfTheDocument()
    {
        QString markup = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 ");
        for (int i = 0; i < 500; ++i)
            markup += QStringLiteral("\\b bold\\b0  plain \\i italic\\i0\\par ");
        markup += u'}';
        RichTextBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changes(box.document(), &QTextDocument::contentsChange);
        box.SetTextRTF(markup);
        QCOMPARE(box.document()->blockCount(), 501);
        // Emptied, then filled: a handful of changes, not one for each of the 1,500 runs.
        QVERIFY2(changes.size() < 10, qPrintable(QString::number(changes.size())));
    }
};

QTEST_MAIN(TestRichTextBox)
#include "test_rich_text_box.moc"
