// The formatting toolbar of the body template dialog: it follows the selection without changing
// it, its toggles, the font dialog (chosen and cancelled), the palette, and alignment refused on
// protected text.

#include "documents_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/body_template_dialog.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/widgets/events.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

using F = frmXZ文件模板设置;

// "plain " + "bold" (bold) + " red" (red, 楷体) in 宋体 10.5 pt, centred; then a protected
// line "LOCK" in 宋体 12 pt, right-aligned.
const QString kMarkup = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fnil\\fcharset134 \\'bf\\'ac\\'cc\\'e5;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\f0\\fs21 plain {\\b bold}{\\f1\\cf1  red}\\par"
    "\\pard\\qr\\fs24\\protect LOCK\\par\\pard\\protect0}");
constexpr int kBold = 6;
constexpr int kRed = 10;
constexpr int kLock = 15;

void select(F& f, int from, int to)
{
    QTextCursor cursor = f.Text3->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    f.Text3->setTextCursor(cursor);
}

QStringList toggles(const F& f)
{
    QStringList out;
    for (QPushButton* toggle : f.Check3)
        out << (toggle->isChecked() ? "down" : "up");
    return out;
}

QColor indicator(const F& f) { return f.IndicatorColor(); }

// Runs `act` in the dialog of a document without template, its box holding kMarkup.
void withToolbar(ScriptedUi& ui, const std::function<void(F&)>& act)
{
    ui.onModal([&](QWidget* shown) {
        F& f = *dynamic_cast<F*>(shown);
        f.Text3->SetTextRTF(kMarkup);
        act(f);
    });
    ShowBodyTemplateDialog(QStringLiteral("1"), QStringLiteral("甲文件"));
}

} // namespace

class TestTemplateToolbar : public QObject {
    Q_OBJECT

private slots:
    void theToolbarFollowsTheSelectionWithoutChangingIt()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        withToolbar(ui, [](F& f) {
            const QString before = f.Text3->TextRTF();
            select(f, kBold, kBold + 4);
            QCOMPARE(toggles(f), (QStringList{"down", "up", "up", "up"}));
            QCOMPARE(f.Text8->Text(), QStringLiteral("宋体"));
            QCOMPARE(f.Text9->Text(), QStringLiteral("10.5"));
            QVERIFY(f.Option1[2]->isChecked());

            // Partly bold: the toggle goes up and the bold stays mixed.
            select(f, 0, kBold + 2);
            QCOMPARE(toggles(f), (QStringList{"up", "up", "up", "up"}));
            QVERIFY(!f.Text3->SelBold().has_value());
            QCOMPARE(f.Text3->TextRTF(), before);
            // A click on it makes the whole selection bold.
            f.Check3[0]->click();
            QCOMPARE(f.Text3->SelBold(), std::optional<bool>(true));

            // Two fonts of one size: no font name, the size. Two colours: the indicator keeps the
            // last one.
            select(f, kRed, kRed + 2);
            QCOMPARE(indicator(f), QColor(255, 0, 0));
            select(f, kRed - 2, kRed + 2);
            QCOMPARE(f.Text8->Text(), QString());
            QCOMPARE(f.Text9->Text(), QStringLiteral("10.5"));
            QCOMPARE(indicator(f), QColor(255, 0, 0));
            // Two sizes and alignments: no size; the alignment buttons stay as they were.
            select(f, kRed, kLock + 2);
            QCOMPARE(f.Text9->Text(), QString());
            QVERIFY(f.Option1[2]->isChecked());
            select(f, kLock, kLock + 2);
            QCOMPARE(toggles(f), (QStringList{"up", "up", "up", "down"}));
            QVERIFY(f.Option1[1]->isChecked());
            QCOMPARE(f.Text9->Text(), QStringLiteral("12"));
        });
    }

    void togglesApplyToTheSelection()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        withToolbar(ui, [](F& f) {
            select(f, 0, 5);
            f.Check3[1]->click();
            f.Check3[2]->click();
            f.Check3[3]->click();
            QCOMPARE(f.Text3->SelItalic(), std::optional<bool>(true));
            QCOMPARE(f.Text3->SelUnderline(), std::optional<bool>(true));
            QCOMPARE(f.Text3->SelProtected(), std::optional<bool>(true));
            // Protected now: typing over it is refused.
            QTest::keyClicks(f.Text3, QStringLiteral("x"));
            QVERIFY(f.Text3->Text().startsWith(QStringLiteral("plain bold")));
            f.Check3[3]->click();
            QCOMPARE(f.Text3->SelProtected(), std::optional<bool>(false));
        });
    }

    void theFontDialog()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        QFont chosen(QStringLiteral("黑体"));
        chosen.setPointSizeF(14);
        chosen.setUnderline(true);
        withToolbar(ui, [&](F& f) {
            ui.answerFont(std::nullopt).answerFont(chosen);
            select(f, 0, kBold + 2); // partly bold
            const QString before = f.Text3->TextRTF();
            // Cancelled: nothing changes, not even a mixed bold.
            f.Command9->click();
            QCOMPARE(f.Text3->TextRTF(), before);
            QCOMPARE(f.Text8->Text(), QStringLiteral("宋体"));
            QCOMPARE(f.Text9->Text(), QStringLiteral("10.5"));

            f.Command9->click();
            QCOMPARE(f.Text8->Text(), QStringLiteral("黑体"));
            QCOMPARE(f.Text9->Text(), QStringLiteral("14"));
            QCOMPARE(toggles(f), (QStringList{"up", "up", "down", "up"}));
            QCOMPARE(f.Text3->SelFontName(), std::optional<QString>("黑体"));
            QCOMPARE(f.Text3->SelFontSize(), std::optional<double>(14));
            QCOMPARE(f.Text3->SelUnderline(), std::optional<bool>(true));
            QCOMPARE(f.Text3->SelItalic(), std::optional<bool>(false));
            // Bold was not touched in the dialog: the selection stays partly bold.
            QVERIFY(!f.Text3->SelBold().has_value());
        });
        // The dialog was given the boxes' font and size and the selection's effects.
        QStringList fonts;
        for (const ScriptedUi::Box& box : ui.boxes())
            if (box.kind == "font")
                fonts << box.text;
        QCOMPARE(fonts, (QStringList{"宋体", "宋体"}));
    }

    // Accepting the dialog untouched changes nothing: two fonts stay two fonts, a mixed bold
    // stays mixed, and the half-point size stays.
    void anUntouchedFontDialogChangesNothing()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        QFont given{QString()};
        given.setPointSizeF(10.5);
        withToolbar(ui, [&](F& f) {
            ui.answerFont(given);
            select(f, kRed - 2, kRed + 2); // 宋体 and 楷体, partly bold
            QCOMPARE(f.Text8->Text(), QString());
            const QString before = f.Text3->TextRTF();
            f.Command9->click();
            QCOMPARE(f.Text3->TextRTF(), before);
            QCOMPARE(f.Text8->Text(), QString());
            QCOMPARE(f.Text9->Text(), QStringLiteral("10.5"));
        });
        QCOMPARE(ui.pending(), 0);
    }

    void thePalette()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        withToolbar(ui, [](F& f) {
            QVERIFY(!f.Picture5->isVisibleTo(&f));
            QCOMPARE(f.Label19.size(), size_t(30));
            QCOMPARE(F::SwatchColor(7), QColor(255, 0, 0));    // column 1, row 1
            QCOMPARE(F::SwatchColor(20), QColor(255, 255, 0)); // the two yellows
            QCOMPARE(F::SwatchColor(21), QColor(255, 255, 0));
            QCOMPARE(F::SwatchColor(29), QColor(255, 0, 255));
            QCOMPARE(F::SwatchColor(4), QColor(192, 255, 255));

            // A second click on the indicator closes the palette without a colour.
            select(f, 0, kRed + 2); // automatic and red mixed
            f.Label20->click();
            QVERIFY(f.Picture5->isVisibleTo(&f));
            f.Label20->click();
            QVERIFY(!f.Picture5->isVisibleTo(&f));
            QVERIFY(!f.Text3->SelColor().has_value());

            f.Label20->click();
            f.Label19[17]->click(); // (0, 0, 192)
            QVERIFY(!f.Picture5->isVisibleTo(&f));
            QCOMPARE(indicator(f), QColor(0, 0, 192));
            QCOMPARE(f.Text3->SelColor(), std::optional<QColor>(QColor(0, 0, 192)));
        });
    }

    void alignmentIsRefusedOnProtectedText()
    {
        TestDatabase db(DocumentsTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        withToolbar(ui, [](F& f) {
            const auto alignments = [&f] {
                QStringList out;
                for (QTextBlock block = f.Text3->document()->begin(); block.isValid(); block = block.next())
                    out << QString::number(
                        int(block.blockFormat().alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)));
                return out;
            };
            const QStringList before = alignments();
            // Partly protected: nothing changes, the button still shows the click.
            select(f, 2, kLock + 2);
            f.Option1[0]->click();
            QVERIFY(f.Option1[0]->isChecked());
            QCOMPARE(alignments(), before);
            // Unprotected over two alignments: both paragraphs take it.
            f.Text3->SetTextRTF(QStringLiteral("{\\rtf1\\pard\\qc a\\par\\pard\\qr b}"));
            select(f, 0, 3);
            QVERIFY(!f.Text3->SelAlignment().has_value());
            f.Option1[0]->click();
            QCOMPARE(f.Text3->SelAlignment(), std::optional(rtf::Alignment::Left));
        });
    }
};

QTEST_MAIN(TestTemplateToolbar)
#include "test_template_toolbar.moc"
