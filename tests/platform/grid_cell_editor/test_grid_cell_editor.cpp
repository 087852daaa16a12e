// The grid cell editor on a small test form: controls placed exactly over (or at the edge of)
// the clicked cell, also on a scrolled grid; drop-downs below or above; key filters; the Enter
// and arrow walk; marks and action words; rows removed with renumbering; the pop-up panel and
// its close image.

#include "grid_clicks.h"

#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

using E = GridCellEditor;

// A shown form with a 30-row grid: column 1 text, column 2 picker, column 3 text, column 4
// action words.
struct TestForm {
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    FlexGrid* grid = new FlexGrid(form.get());
    TextBox* editor = new TextBox(form.get());
    QPushButton* picker = new QPushButton(form.get());
    QListWidget* list = new QListWidget(form.get());
    E* cells = nullptr;
    QStringList ran;

    TestForm()
    {
        form->resize(640, 420);
        grid->setGeometry(30, 40, 520, 260);
        grid->SetCols(5);
        grid->SetRows(31);
        for (int r = 1; r < grid->Rows(); ++r) {
            grid->SetTextMatrix(r, 0, QString::number(r));
            for (int c = 1; c < 4; ++c)
                grid->SetTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
            grid->SetTextMatrix(r, 4, QStringLiteral("保存"));
        }
        picker->resize(17, 19);
        list->resize(150, 120);
        cells = new E(*grid);
        cells->SetTextColumn(1, {editor});
        cells->SetPickerColumn(2, picker);
        cells->SetTextColumn(3, {editor, E::KeyFilter::None, E::Focus::SelectAll});
        cells->SetActionColumn(4, {{QStringLiteral("保存"), Qt::blue, [this] { ran << QStringLiteral("保存"); }},
                                   {QStringLiteral("删除"), Qt::red, [this] { ran << QStringLiteral("删除"); }}});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // The cell as the user sees it, in the form's pixels, with the grid line on its right and
    // bottom edges (a cell's width and height run to the next cell, as the grid's own do).
    QRect shownCell(int row, int col) const
    {
        const QRect r = grid->visualRect(grid->model()->index(row, col));
        return QRect(grid->viewport()->mapTo(form.get(), r.topLeft()), r.size() + QSize(1, 1));
    }
};

} // namespace

class TestGridCellEditor : public QObject {
    Q_OBJECT

private slots:
    void placesTheEditorAndThePickerOnTheCell_data()
    {
        QTest::addColumn<int>("topRow");
        QTest::newRow("unscrolled") << 1;
        QTest::newRow("scrolled") << 18;
    }

    void placesTheEditorAndThePickerOnTheCell()
    {
        QFETCH(int, topRow);
        TestForm t;
        t.grid->SetTopRow(topRow);
        const int row = topRow + 2;

        ClickCell(*t.grid, row, 1);
        QVERIFY(t.editor->isVisible());
        QCOMPARE(t.editor->geometry(), t.shownCell(row, 1));
        QCOMPARE(t.editor->text(), QStringLiteral("r%1c1").arg(row));
        QVERIFY(!t.editor->isReadOnly());

        // Typing changes the cell at once; another column hides the editor and keeps the text.
        t.editor->setFocus();
        QTest::keyClicks(t.editor, QStringLiteral("x"));
        QCOMPARE(t.grid->TextMatrix(row, 1), QStringLiteral("r%1c1x").arg(row));
        ClickCell(*t.grid, row + 1, 2);
        QVERIFY(t.editor->isHidden());
        QCOMPARE(t.grid->TextMatrix(row, 1), QStringLiteral("r%1c1x").arg(row));
        QCOMPARE(t.grid->TextMatrix(row + 1, 1), QStringLiteral("r%1c1").arg(row + 1));

        // The picker keeps its size, flush with the cell's right edge and top.
        const QRect cell = t.shownCell(row + 1, 2);
        QVERIFY(t.picker->isVisible());
        QCOMPARE(t.picker->geometry(), QRect(cell.right() + 1 - 17, cell.top(), 17, 19));

        // Scrolling hides the editor; the picker stays.
        ClickCell(*t.grid, row, 3);
        QVERIFY(t.editor->isVisible());
        QVERIFY(t.editor->hasSelectedText());
        t.grid->SetTopRow(topRow == 1 ? 2 : 1);
        QVERIFY(t.editor->isHidden());
    }

    void theDropDownOpensBelowOrAboveTheCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<bool>("below");
        QTest::newRow("room below") << 2 << 120 << true;
        QTest::newRow("no room below") << 8 << 300 << false;
    }

    void theDropDownOpensBelowOrAboveTheCell()
    {
        QFETCH(int, row);
        QFETCH(int, listHeight);
        QFETCH(bool, below);
        TestForm t;
        t.list->resize(150, listHeight);
        ClickCell(*t.grid, row, 2);
        t.cells->PlaceDropDown(*t.list, *t.picker);
        const QRect cell = t.shownCell(row, 2);
        const int top = below ? cell.bottom() + 1 : cell.top() - listHeight;
        QCOMPARE(t.list->pos(), QPoint(cell.left(), top));
        // The rule itself: below when the button's bottom plus the list fits into the form.
        QCOMPARE(t.picker->geometry().bottom() + 1 + listHeight <= t.form->height(), below);
    }

    void keyFiltersDropWhatTheColumnRefuses_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("none") << int(E::KeyFilter::None) << "a1.b"
                              << "a1.b";
        QTest::newRow("digits") << int(E::KeyFilter::Digits) << "1a2.-3"
                                << "123";
        QTest::newRow("decimal, one point") << int(E::KeyFilter::Decimal) << "1.2.3x"
                                            << "1.23";
    }

    void keyFiltersDropWhatTheColumnRefuses()
    {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestForm t;
        t.cells->SetTextColumn(1, {t.editor, E::KeyFilter(filter)});
        t.grid->SetTextMatrix(1, 1, QString());
        ClickCell(*t.grid, 1, 1);
        QTest::keyClicks(t.editor, typed);
        QCOMPARE(t.editor->text(), kept);
        QCOMPARE(t.grid->TextMatrix(1, 1), kept);
        QTest::keyClick(t.editor, Qt::Key_Backspace);
        QCOMPARE(t.grid->TextMatrix(1, 1), kept.chopped(1));
    }

    void enterAndArrowsWalkTheRange_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("the editor stays at the end") << int(E::RangeEnd::Stay);
        QTest::newRow("the editor hides at the end") << int(E::RangeEnd::Hide);
    }

    void enterAndArrowsWalkTheRange()
    {
        QFETCH(int, end);
        TestForm t;
        t.cells->SetTextColumn(2, {t.editor}); // three text columns in a row
        t.cells->SetKeyRange(1, 3, E::RangeEnd(end), E::Arrows::AtTextEdge);
        ClickCell(*t.grid, 4, 1);
        QTest::keyClicks(t.editor, QStringLiteral("A"));
        QTest::keyClick(t.editor, Qt::Key_Return);
        QCOMPARE(t.grid->Col(), 2);
        QCOMPARE(t.grid->TextMatrix(4, 1), QStringLiteral("r4c1A"));
        QCOMPARE(t.editor->geometry(), t.shownCell(4, 2));
        QCOMPARE(t.editor->text(), QStringLiteral("r4c2"));

        // Left moves back only from the start of the text, or at once with Shift.
        t.editor->setCursorPosition(2);
        QTest::keyClick(t.editor, Qt::Key_Left);
        QCOMPARE(t.grid->Col(), 2);
        QTest::keyClick(t.editor, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(t.grid->Col(), 1);
        t.editor->setCursorPosition(int(t.editor->text().size()));
        QTest::keyClick(t.editor, Qt::Key_Right);
        QCOMPARE(t.grid->Col(), 2);

        QTest::keyClick(t.editor, Qt::Key_Return);
        QTest::keyClick(t.editor, Qt::Key_Return);
        QCOMPARE(t.grid->Col(), 3);
        QCOMPARE(t.editor->isHidden(), E::RangeEnd(end) == E::RangeEnd::Hide);
    }

    // Enter pressed from code walks like the key, and the dialog hears of each Enter after the
    // walk, with the column it was pressed in.
    void enterFromCodeAndAfterEnter()
    {
        TestForm t;
        QList<int> heard;
        t.cells->SetKeyRange(1, 3, E::RangeEnd::Hide);
        t.cells->SetWriteWhileTyping(false);
        t.cells->SetAfterEnter([&](int fromCol) { heard << fromCol << t.grid->Col(); });
        ClickCell(*t.grid, 4, 1);
        t.editor->setText(QStringLiteral("picked"));
        QCOMPARE(t.grid->TextMatrix(4, 1), QStringLiteral("r4c1"));
        t.cells->PressEnter(*t.editor);
        QCOMPARE(t.grid->TextMatrix(4, 1), QStringLiteral("picked"));
        QCOMPARE(heard, (QList<int>{1, 2}));
        ClickCell(*t.grid, 4, 3);
        QTest::keyClick(t.editor, Qt::Key_Return);
        QCOMPARE(heard, (QList<int>{1, 2, 3, 3}));
        QVERIFY(t.editor->isHidden());
    }

    void toggleWordsAndMarks()
    {
        TestForm t;
        t.cells->SetTextColumn(
            1, {t.editor, E::KeyFilter::None, E::Focus::None, {QStringLiteral("是"), QStringLiteral("否")}});
        t.cells->SetMarkColumn(3);
        t.grid->SetTextMatrix(2, 1, QStringLiteral("是"));
        ClickCell(*t.grid, 2, 1);
        QTest::keyClicks(t.editor, QStringLiteral("abc"));
        QCOMPARE(t.editor->text(), QStringLiteral("是"));
        QTest::keyClick(t.editor, Qt::Key_Down);
        QCOMPARE(t.grid->TextMatrix(2, 1), QStringLiteral("否"));
        QTest::keyClick(t.editor, Qt::Key_Up);
        QCOMPARE(t.grid->TextMatrix(2, 1), QStringLiteral("是"));

        ClickCell(*t.grid, 2, 3);
        QCOMPARE(t.grid->TextMatrix(2, 3), QStringLiteral("●"));
        ClickCell(*t.grid, 2, 3);
        QCOMPARE(t.grid->TextMatrix(2, 3), QStringLiteral("○"));
        ClickCell(*t.grid, 2, 3);
        QCOMPARE(t.grid->TextMatrix(2, 3), QStringLiteral("●"));
    }

    // The path grid's variant: ticks, a text selected from its start, and an editor that never
    // outlives its cell.
    void ticksAndAnEditorThatLeavesWithItsCell()
    {
        TestForm t;
        t.cells->SetTickColumn(2, QStringLiteral("√"));
        t.cells->SetTextColumn(1, {t.editor, E::KeyFilter::None, E::Focus::SelectAllFromStart});
        t.cells->SetTextColumn(3, {t.editor, E::KeyFilter::None, E::Focus::SelectAllFromStart});
        t.cells->SetKeyRange(1, 3, E::RangeEnd::Stay, E::Arrows::AtTextEdge);

        ClickCell(*t.grid, 2, 2);
        QCOMPARE(t.grid->TextMatrix(2, 2), QStringLiteral("√"));
        ClickCell(*t.grid, 2, 2);
        QCOMPARE(t.grid->TextMatrix(2, 2), QString());

        // Selected whole with the caret at the start: Left leaves at once, Right only once the
        // selection is gone.
        ClickCell(*t.grid, 2, 3);
        QCOMPARE(t.editor->selectedText(), QStringLiteral("r2c3"));
        QCOMPARE(t.editor->cursorPosition(), 0);
        QTest::keyClick(t.editor, Qt::Key_Left);
        QCOMPARE(t.grid->Col(), 2);
        QCOMPARE(t.grid->TextMatrix(2, 2), QStringLiteral("√")); // the move ran the tick's click
        QVERIFY(t.editor->isHidden());

        ClickCell(*t.grid, 2, 1);
        QTest::keyClick(t.editor, Qt::Key_Right);
        QCOMPARE(t.grid->Col(), 1);
        t.editor->end(false);
        QTest::keyClick(t.editor, Qt::Key_Right);
        QCOMPARE(t.grid->Col(), 2);

        // Off: the editor stays where the current cell left it, and nothing is typed into it on
        // a tick column. On: any move of the current cell hides it, and Up and Down move nothing.
        ClickCell(*t.grid, 3, 1);
        t.grid->SetCol(2);
        QVERIFY(t.editor->isVisible());
        QTest::keyClicks(t.editor, QStringLiteral("xy"));
        QCOMPARE(t.editor->text(), QStringLiteral("r3c1"));
        t.cells->SetHideWhenCellLeaves(true);
        ClickCell(*t.grid, 3, 1);
        QTest::keyClick(t.editor, Qt::Key_Down);
        QCOMPARE(t.grid->Row(), 3);
        QVERIFY(t.editor->isVisible());
        t.grid->SetRow(4);
        QVERIFY(t.editor->isHidden());
        ClickCell(*t.grid, 4, 3);
        QVERIFY(t.editor->isVisible());
        t.grid->setFocus();
        QTest::keyClick(t.grid, Qt::Key_Up);
        QVERIFY(t.editor->isHidden());
        QCOMPARE(t.grid->TextMatrix(4, 3), QStringLiteral("r4c3"));
    }

    void actionWordsRunTheirOperationWithTheirColour()
    {
        TestForm t;
        t.cells->WriteActionWord(3, 4, QStringLiteral("删除"));
        QCOMPARE(t.grid->CellForeColor(3, 4), QColor(Qt::red));
        t.cells->WriteActionWord(5, 4, QString());
        ClickCell(*t.grid, 1, 4);
        ClickCell(*t.grid, 3, 4);
        ClickCell(*t.grid, 5, 4); // empty: nothing
        QCOMPARE(t.ran, (QStringList{"保存", "删除"}));
        t.cells->WriteActionWord(1, 4, QStringLiteral("保存"), QColor());
        QVERIFY(!t.grid->CellForeColor(1, 4).isValid());
    }

    // An editable text column with a picker at the editor's end, and arrows that walk the
    // columns on every press, caret anywhere, and still move the caret.
    void aPickerAtTheEditorsEndAndArrowsAlongWithTheText()
    {
        TestForm t;
        E::TextColumn withPicker{t.editor};
        withPicker.picker = t.picker;
        t.cells->SetTextColumn(1, withPicker);
        t.cells->SetTickColumn(2, QStringLiteral("√"));
        t.cells->SetKeyRange(1, 3, E::RangeEnd::Stay, E::Arrows::AlongWithText);
        ClickCell(*t.grid, 2, 1);
        QVERIFY(!t.editor->isReadOnly());
        QVERIFY(t.picker->isVisible());
        QCOMPARE(t.picker->geometry().right(), t.editor->geometry().right());
        QCOMPARE(t.picker->geometry().top(), t.editor->geometry().top());
        t.editor->setCursorPosition(1);
        QTest::keyClick(t.editor, Qt::Key_Right);
        QCOMPARE(t.grid->Col(), 2);
        QCOMPARE(t.grid->TextMatrix(2, 2), QStringLiteral("√"));
        QCOMPARE(t.editor->cursorPosition(), 2);
        QTest::keyClick(t.editor, Qt::Key_Left);
        QCOMPARE(t.grid->Col(), 1);
        QVERIFY(t.editor->isVisible());
        QTest::keyClick(t.editor, Qt::Key_Left); // before the range: nothing moves but the caret
        QCOMPARE(t.grid->Col(), 1);
        QCOMPARE(t.grid->TextMatrix(2, 1), QStringLiteral("r2c1"));
    }

    void addModeSendsEveryClickToTheLastRow()
    {
        TestForm t;
        bool adding = true;
        t.cells->SetAddMode([&adding] { return adding; });
        ClickCell(*t.grid, 2, 1);
        QCOMPARE(t.grid->Row(), 30);
        QCOMPARE(t.editor->text(), QStringLiteral("r30c1"));
        adding = false;
        t.grid->SetTopRow(1);
        ClickCell(*t.grid, 2, 1);
        QCOMPARE(t.grid->Row(), 2);
    }

    void rowsAreRemovedAndRenumbered()
    {
        TestForm t;
        t.grid->SetRows(4);
        t.grid->SetRowData(2, 22);
        t.grid->SetRowData(3, 33);
        QVERIFY(t.cells->RemoveRow(2));
        QCOMPARE(t.grid->Rows(), 3);
        QCOMPARE(t.grid->TextMatrix(2, 0), QStringLiteral("2"));
        QCOMPARE(t.grid->RowData(2), qint64(33));

        t.grid->SetRows(2);
        t.cells->WriteActionWord(1, 4, QStringLiteral("删除"));
        t.grid->SetRowData(1, 11);
        QVERIFY(!t.cells->RemoveRow(1));
        QCOMPARE(t.grid->Rows(), 2);
        QCOMPARE(t.grid->TextMatrix(1, 0), QStringLiteral("1"));
        QCOMPARE(t.grid->TextMatrix(1, 1), QString());
        QCOMPARE(t.grid->TextMatrix(1, 4), QString());
        QVERIFY(!t.grid->CellForeColor(1, 4).isValid());
        QCOMPARE(t.grid->RowData(1), qint64(0));

        QCOMPARE(t.cells->AppendRow(), 2);
        QCOMPARE(t.grid->TextMatrix(2, 0), QStringLiteral("2"));
        QCOMPARE(t.cells->AppendRow(false), 3);
        QCOMPARE(t.grid->TextMatrix(3, 0), QString());
    }

    void thePanelIsCentredAndClosedByItsImage()
    {
        TestForm t;
        auto* panel = new QWidget(t.form.get());
        panel->resize(300, 200);
        auto* close = new QLabel(panel);
        close->setGeometry(270, 10, 20, 20);
        t.cells->AttachPanel(panel, close);
        QVERIFY(panel->isHidden());

        t.cells->ShowPanel(*panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), QPoint((640 - 300) / 2, (420 - 200) / 2));
        QVERIFY(!t.grid->isEnabled());

        // Pressed: a border; released outside the image: no border, the panel stays.
        QTest::mousePress(close, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(close->frameShape(), QFrame::Box);
        QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(close->frameShape(), QFrame::NoFrame);
        QVERIFY(panel->isVisible());

        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(panel->isHidden());
        QVERIFY(t.grid->isEnabled());

        // Shown again and hidden by a dispatch from code: the grid is usable again.
        t.cells->ShowPanel(*panel);
        t.cells->Dispatch();
        QVERIFY(panel->isHidden());
        QVERIFY(t.grid->isEnabled());
    }
};

QTEST_MAIN(TestGridCellEditor)
#include "test_grid_cell_editor.moc"
