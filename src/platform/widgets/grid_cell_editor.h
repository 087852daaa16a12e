#pragma once
// GridCellEditor: editing a FlexGrid in place, as the master-data dialogs do. The grid holds
// the data; controls the dialog owns float over the clicked cell to edit it (a text box), sit at
// the cell's right edge to pick its value elsewhere (a small picker button), or open below it
// (a drop-down list or tree). Cells of action columns hold a word ("保存", "删除") that runs an
// operation when clicked. The database is written only by those operations.
//
// Set-up, in the dialog's constructor, once the grid and its floating controls are placed in
// the same container (the grid's parent widget, whose coordinates they share):
//
//     m_cells = new GridCellEditor(*MSFlexGrid1);
//     m_cells->SetTextColumn(1, {Text1});
//     m_cells->SetPickerColumn(2, Command2);
//     m_cells->SetActionColumn(4, {{QStringLiteral("保存"), vb::VbColor(vb::kVbBlue), [this] { 保存类别(); }}});
//     m_cells->AttachPanel(Picture1, Image1);
//     m_cells->SetHideOnScroll({Text1, Picture1});
//
// The column plan. Each column is one of:
//   - none (the default): a click only hides the floating controls;
//   - a text column: the text editor is laid exactly over the cell with the cell's text,
//     unlocked, shown in front; what is typed is written into that cell at once (the grid shows
//     what is typed). Options: a key filter, focus on placing, two toggle words, a picker
//     button at the editor's right end;
//   - a locked text column: the same editor, locked (readOnly), with a picker button at the
//     editor's right end, so the value comes from the picker only;
//   - a picker column: only the picker button, flush with the cell's right edge and top; the
//     button keeps its size;
//   - a mark column: a click toggles the cell: "●" becomes "○", any other text "●";
//   - a tick column: a click toggles the cell between its word ("√") and empty; while the
//     grid's current column is a tick column, characters typed into an editor are dropped;
//   - an action column: words with their colour and operation; a click on a cell runs the
//     operation of the word it holds (an empty cell or another word does nothing);
//   - a custom column: the dialog's own function runs.
//
// The click dispatcher (Dispatch, run on every click of the grid and by the dialog after it
// fills the grid):
//   1. hides the click list (by default every editor, picker and panel of the plan);
//   2. stops when the grid has only its caption rows (unless SetIgnoreEmptyGrid(false));
//   3. in add mode (SetAddMode), makes the last row current;
//   4. acts by the current column, as the plan says.
// When the grid scrolls, the scroll list is hidden (by default the text editors and panels;
// picker buttons stay where they are and still act on the current row).
// Geometry comes from the current cell after it is scrolled into view, in the container's
// pixels, so it is exact on a scrolled grid as well.
//
// Keyboard (optional, SetKeyRange): Enter in a text editor writes its text into the cell, moves
// one column to the right within the range and dispatches again (the editor follows); at the
// range's end the editor stays or is hidden. Arrow keys move the same way, left and right,
// either when the caret is at the text's end (start) or Shift is held, or always; the caret is
// where a selection starts, so a text selected whole from its start leaves to the left at once
// and to the right only once nothing is selected. AlongWithText moves on every arrow and leaves
// the key to the editor as well (an editor that stays over one cell while the arrows walk the
// columns beside it). Up and Down
// in a column with toggle words switch between the two words, and typing there is discarded.
// Key filters: Digits (0-9 and Backspace), Decimal (also "." while the text has none).
// SetHideWhenCellLeaves: a shown text editor hides as soon as the grid's current cell is no
// longer the cell it stands over (a click elsewhere, the grid's own keys, a move from code), so
// it never writes into a cell it does not cover.
// The editor owns the text editors' KeyPress hook (SetKeyPress of events.h): do not set another.
//
// Pop-up panels (AttachPanel): a panel (a frame holding a second grid, a title, a close image)
// is shown centred in the container, in front, with the grid disabled; pressing the mouse on the
// close image draws a single border around it, releasing removes the border, and a click
// (press and release on the image) hides the panel and enables the grid again. Hiding a panel
// through the click or scroll list enables the grid as well.
//
// Rows: the blank new row (AppendRow), row numbers in column 0 (Renumber), removing a row with
// renumbering (RemoveRow), action words with their colours (WriteActionWord).

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class FlexGrid;
class QLabel;
class QLineEdit;
class QWidget;

class GridCellEditor : public QObject {
    Q_OBJECT
public:
    // Automatic: the editor runs Dispatch on the grid's Click and hides the scroll list on its
    // Scroll. Manual: the dialog connects its own handlers and calls Dispatch / Scrolled.
    enum class Wiring { Automatic, Manual };
    enum class KeyFilter { None, Digits, Decimal };
    // What placing a text editor does with the focus: nothing (the user clicks into it), or
    // focus with the caret at the end, or focus with the whole text selected (the caret at its
    // end, or at its start).
    enum class Focus { None, CaretAtEnd, SelectAll, SelectAllFromStart };
    enum class RangeEnd { Stay, Hide };
    // AlongWithText: always, and the editor still gets the key (its caret moves as usual).
    enum class Arrows { Off, AtTextEdge, Always, AlongWithText };

    struct TextColumn {
        TextColumn(QLineEdit* editor = nullptr, KeyFilter filter = KeyFilter::None, Focus focus = Focus::None,
                   QStringList toggleWords = {})
            : editor(editor), filter(filter), focus(focus), toggleWords(std::move(toggleWords))
        {
        }
        QLineEdit* editor;
        KeyFilter filter;
        Focus focus;
        // Two words ("是", "否"): Up and Down switch between them; typing is discarded.
        QStringList toggleWords;
        // A picker button at the editor's right end; the editor stays editable.
        QWidget* picker = nullptr;
    };
    struct ActionWord {
        QString word;
        QColor color; // invalid: the grid's own colour
        std::function<void()> run;
    };

    // Parented to the grid. Its floating controls must share the grid's parent widget.
    explicit GridCellEditor(FlexGrid& grid, Wiring wiring = Wiring::Automatic);
    ~GridCellEditor() override;

    FlexGrid& Grid() const { return m_grid; }
    QWidget* Container() const;

    // --- the column plan ---------------------------------------------------------------------
    void SetTextColumn(int col, const TextColumn& column);
    void SetLockedTextColumn(int col, QLineEdit* editor, QWidget* picker);
    void SetPickerColumn(int col, QWidget* picker);
    void SetMarkColumn(int col);
    void SetTickColumn(int col, const QString& word);
    void SetActionColumn(int col, const QList<ActionWord>& words);
    void SetCustomColumn(int col, std::function<void()> run);

    // Replace the default lists (see the top of this file).
    void SetHideOnClick(const QList<QWidget*>& controls);
    void SetHideOnScroll(const QList<QWidget*>& controls);
    void SetIgnoreEmptyGrid(bool ignore);
    // While `active` answers true, every dispatch first makes the last row current.
    void SetAddMode(std::function<bool()> active);
    // Off: typing stays in the editor until Enter or an arrow key writes it.
    void SetWriteWhileTyping(bool on);
    void SetKeyRange(int firstCol, int lastCol, RangeEnd end = RangeEnd::Stay, Arrows arrows = Arrows::Off);
    void SetHideWhenCellLeaves(bool on);
    // Runs after Enter has written a cell and moved on (or hidden the editor), with the column
    // Enter was pressed in: for dialogs that propose the next cell's text or note the edit.
    void SetAfterEnter(std::function<void(int fromCol)> run);
    // Enter in the editor, from code (a picker's confirm button stores its choice this way).
    void PressEnter(QLineEdit& editor);

    // --- dispatching ---------------------------------------------------------------------------
    void Dispatch();
    // The grid scrolled: hides the scroll list (Automatic wiring does it).
    void Scrolled();
    // Hides the click list.
    void HideControls();

    // --- placing, for dialogs with their own flow ------------------------------------------------
    // The current cell in the container's pixels, after scrolling it into view.
    QRect CellRect() const;
    // Lays the editor over the current cell with the cell's text, unlocked, shown in front.
    void PlaceEditor(QLineEdit& editor, Focus focus = Focus::None);
    // The picker at the current cell's right edge (left = cell right − button width, top = cell
    // top), shown in front.
    void PlacePicker(QWidget& button);
    // The picker at the right end of a placed editor, shown in front.
    void PlacePickerAtEditorEnd(QWidget& button, const QWidget& editor);
    // Moves a drop-down list or tree to the current cell's left edge: below the cell when the
    // button's top + its height + the list's height fit into the container's height, otherwise
    // above the cell. Does not show it.
    void PlaceDropDown(QWidget& list, const QWidget& button);

    // --- pop-up panels ---------------------------------------------------------------------------
    // Hides the panel and wires its close image (which may be null).
    void AttachPanel(QWidget* panel, QLabel* closeImage);
    void ShowPanel(QWidget& panel);
    void ClosePanel(QWidget& panel);

    // --- rows ------------------------------------------------------------------------------------
    // Appends a data row (RowData 0) and returns its index; `numbered` writes the row's number
    // (its index) into column 0.
    int AppendRow(bool numbered = true);
    // Writes each row's index into column 0, from `fromRow` to the last row.
    void Renumber(int fromRow);
    // More than one data row: removes `row`, renumbers from there and returns true. The only data
    // row: empties it into a blank row numbered "1" (texts, colours and RowData cleared) and
    // returns false, so that the caller writes its save word and dispatches.
    bool RemoveRow(int row);
    // The word with the colour its action column gives it (the grid's own colour elsewhere), or
    // with the colour given (invalid: the grid's own).
    void WriteActionWord(int row, int col, const QString& word);
    void WriteActionWord(int row, int col, const QString& word, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { None, Text, LockedText, Picker, Mark, Tick, Action, Custom };
    struct Column {
        Kind kind = Kind::None;
        TextColumn text;
        QString tick;
        QWidget* picker = nullptr;
        QList<ActionWord> words;
        std::function<void()> run;
    };
    struct Panel {
        QWidget* panel = nullptr;
        QLabel* closeImage = nullptr;
    };

    const Column* columnAt(int col) const;
    void watchEditor(QLineEdit* editor);
    void editorKeyPress(QLineEdit* editor, int& keyAscii);
    bool editorKeyDown(QLineEdit* editor, int key, Qt::KeyboardModifiers modifiers);
    void writeBack(QLineEdit* editor);
    void cellMoved();
    void step(QLineEdit* editor, int direction);
    void hide(const QList<QWidget*>& controls);
    QList<QWidget*> defaultClickList() const;
    QList<QWidget*> defaultScrollList() const;
    const Panel* panelOf(const QObject* object) const;

    FlexGrid& m_grid;
    std::map<int, Column> m_columns;
    QList<QLineEdit*> m_editors;
    QList<Panel> m_panels;
    QList<QWidget*> m_clickList;
    QList<QWidget*> m_scrollList;
    bool m_clickListSet = false;
    bool m_scrollListSet = false;
    bool m_ignoreEmpty = true;
    bool m_writeWhileTyping = true;
    bool m_hideWhenCellLeaves = false;
    std::function<bool()> m_addMode;
    std::function<void(int)> m_afterEnter;
    int m_firstCol = -1;
    int m_lastCol = -1;
    RangeEnd m_rangeEnd = RangeEnd::Stay;
    Arrows m_arrows = Arrows::Off;
    // The cell the shown editor stands over.
    int m_editRow = -1;
    int m_editCol = -1;
};
