/*
 * Lets a dialog edit a FlexGrid in place by floating the dialog's own controls over the current
 * cell. On each Dispatch, the column plan in m_columns decides what happens: a text editor is laid
 * over the cell, a picker is placed, the cell text toggles, or an action or custom function runs.
 * Watched editors feed keys through editorKeyPress (the KeyPress hook) and editorKeyDown (the
 * event filter). These write the text back into the cell that PlaceEditor recorded in
 * m_editRow/m_editCol, and may step to a neighbouring column and dispatch again. Pop-up panels
 * disable the grid while shown, and the row helpers keep row numbers in column 0.
 */
#include "platform/widgets/grid_cell_editor.h"

#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace {

const QString kMarked = QStringLiteral("●");
const QString kUnmarked = QStringLiteral("○");

// ASCII codes as the KeyPress hook delivers them in keyAscii; setting keyAscii to 0 is how this
// file drops a key.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

} // namespace

// As a child of the grid, the editor is destroyed with it. RowColChange is connected under either
// wiring, so SetHideWhenCellLeaves also works when the dialog dispatches by hand.
GridCellEditor::GridCellEditor(FlexGrid& grid, Wiring wiring) : QObject(&grid), m_grid(grid)
{
    connect(&grid, &FlexGrid::RowColChange, this, &GridCellEditor::cellMoved);
    if (wiring == Wiring::Automatic) {
        connect(&grid, &FlexGrid::Click, this, &GridCellEditor::Dispatch);
        connect(&grid, &FlexGrid::Scroll, this, &GridCellEditor::Scrolled);
    }
}

GridCellEditor::~GridCellEditor() = default;

// Grid, editors, pickers and panels share this widget's coordinates. It is null when the grid has
// no parent, which PlaceDropDown and ShowPanel check.
QWidget* GridCellEditor::Container() const { return m_grid.parentWidget(); }

// --- the column plan ---------------------------------------------------------------------------

void GridCellEditor::SetTextColumn(int col, const TextColumn& column)
{
    // Each setter replaces the column's whole entry and resets every other option to its default,
    // so setting a column twice keeps only the last plan.
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::Text;
    c.text = column;
    // An editor shared by several columns is registered only once.
    watchEditor(column.editor);
}

void GridCellEditor::SetLockedTextColumn(int col, QLineEdit* editor, QWidget* picker)
{
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::LockedText;
    // Only the editor goes into the text options. The picker goes into Column::picker, not
    // text.picker, and the LockedText case of Dispatch reads it from there.
    c.text.editor = editor;
    c.picker = picker;
    watchEditor(editor);
}

void GridCellEditor::SetPickerColumn(int col, QWidget* picker)
{
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::Picker;
    c.picker = picker;
}

void GridCellEditor::SetMarkColumn(int col)
{
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::Mark;
}

void GridCellEditor::SetTickColumn(int col, const QString& word)
{
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::Tick;
    c.tick = word;
}

void GridCellEditor::SetActionColumn(int col, const QList<ActionWord>& words)
{
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::Action;
    c.words = words;
}

void GridCellEditor::SetCustomColumn(int col, std::function<void()> run)
{
    Column& c = m_columns[col];
    c = Column{};
    c.kind = Kind::Custom;
    c.run = std::move(run);
}

void GridCellEditor::SetHideOnClick(const QList<QWidget*>& controls)
{
    // Once set, this list replaces the default for good, even when empty; an empty list makes
    // clicks hide nothing.
    m_clickList = controls;
    m_clickListSet = true;
}

void GridCellEditor::SetHideOnScroll(const QList<QWidget*>& controls)
{
    m_scrollList = controls;
    m_scrollListSet = true;
}

void GridCellEditor::SetIgnoreEmptyGrid(bool ignore) { m_ignoreEmpty = ignore; }
void GridCellEditor::SetAddMode(std::function<bool()> active) { m_addMode = std::move(active); }
void GridCellEditor::SetWriteWhileTyping(bool on) { m_writeWhileTyping = on; }

void GridCellEditor::SetHideWhenCellLeaves(bool on) { m_hideWhenCellLeaves = on; }

void GridCellEditor::cellMoved()
{
    // Returns while the grid still stands on the edited cell. Otherwise every watched editor
    // hides, whichever one was shown.
    if (!m_hideWhenCellLeaves || (m_grid.Row() == m_editRow && m_grid.Col() == m_editCol))
        return;
    for (QLineEdit* editor : m_editors)
        editor->hide();
}

void GridCellEditor::SetKeyRange(int firstCol, int lastCol, RangeEnd end, Arrows arrows)
{
    // The range is inclusive. Until this is called m_firstCol is -1, which editorKeyPress treats
    // as no range, so Enter never steps.
    m_firstCol = firstCol;
    m_lastCol = lastCol;
    m_rangeEnd = end;
    m_arrows = arrows;
}

void GridCellEditor::SetAfterEnter(std::function<void(int)> run) { m_afterEnter = std::move(run); }

void GridCellEditor::PressEnter(QLineEdit& editor)
{
    // Takes the same path as a typed Enter, with the same tick-column and range checks.
    int keyAscii = kEnter;
    editorKeyPress(&editor, keyAscii);
}

const GridCellEditor::Column* GridCellEditor::columnAt(int col) const
{
    const auto it = m_columns.find(col);
    // Null for a column with no plan, which Dispatch treats as nothing to do.
    return it == m_columns.end() ? nullptr : &it->second;
}

void GridCellEditor::watchEditor(QLineEdit* editor)
{
    if (!editor || m_editors.contains(editor))
        return;
    m_editors.append(editor);
    // Hooked twice: the event filter sees raw key presses (arrows, Up/Down), and the KeyPress hook
    // sees typed characters.
    editor->hide();
    editor->installEventFilter(this);
    SetKeyPress(editor, [this, editor](int& keyAscii) { editorKeyPress(editor, keyAscii); });
    connect(editor, &QLineEdit::textChanged, this, [this, editor] {
        // Only a visible editor writes while typing; PlaceEditor relies on this when it hides the
        // editor before filling it.
        if (m_writeWhileTyping && !editor->isHidden())
            writeBack(editor);
    });
}

QList<QWidget*> GridCellEditor::defaultClickList() const
{
    QList<QWidget*> controls;
    // Built on each call, so controls added to the plan later are included. Pickers appear once
    // even when several columns share one.
    for (QLineEdit* editor : m_editors)
        controls.append(editor);
    for (const auto& [col, column] : m_columns) {
        for (QWidget* picker : {column.picker, column.text.picker}) {
            if (picker && !controls.contains(picker))
                controls.append(picker);
        }
    }
    for (const Panel& panel : m_panels)
        controls.append(panel.panel);
    return controls;
}

QList<QWidget*> GridCellEditor::defaultScrollList() const
{
    QList<QWidget*> controls;
    // Pickers are left out, so they stay in place during a scroll.
    for (QLineEdit* editor : m_editors)
        controls.append(editor);
    for (const Panel& panel : m_panels)
        controls.append(panel.panel);
    return controls;
}

// --- dispatching ---------------------------------------------------------------------------------

void GridCellEditor::hide(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        // An attached panel is closed through ClosePanel, which also re-enables the grid; a plain
        // hide would leave the grid disabled.
        if (panelOf(control))
            ClosePanel(*control);
        else
            control->hide();
    }
}

void GridCellEditor::HideControls() { hide(m_clickListSet ? m_clickList : defaultClickList()); }

void GridCellEditor::Scrolled() { hide(m_scrollListSet ? m_scrollList : defaultScrollList()); }

void GridCellEditor::Dispatch()
{
    HideControls();
    // Only caption rows remain when Rows does not exceed FixedRows, e.g. Rows 1 with FixedRows 1.
    if (m_ignoreEmpty && m_grid.Rows() <= m_grid.FixedRows())
        return;
    // Runs before the column lookup, so the column's action applies to the last row whichever row
    // was clicked.
    if (m_addMode && m_addMode())
        m_grid.SetRow(m_grid.Rows() - 1);
    const Column* column = columnAt(m_grid.Col());
    if (!column)
        return;
    switch (column->kind) {
    case Kind::None: break;
    case Kind::Text:
        // PlaceEditor must come first: the picker is aligned to the editor's new geometry.
        PlaceEditor(*column->text.editor, column->text.focus);
        if (column->text.picker)
            PlacePickerAtEditorEnd(*column->text.picker, *column->text.editor);
        break;
    case Kind::LockedText:
        PlaceEditor(*column->text.editor);
        // Locked after PlaceEditor, which unlocks every editor it places.
        column->text.editor->setReadOnly(true);
        if (column->picker)
            PlacePickerAtEditorEnd(*column->picker, *column->text.editor);
        break;
    case Kind::Picker:
        if (column->picker)
            PlacePicker(*column->picker);
        break;
    case Kind::Mark: {
        const QString text = m_grid.Text();
        // "●" becomes "○"; "○", empty or any other text becomes "●".
        m_grid.SetText(text == kMarked ? kUnmarked : kMarked);
        break;
    }
    // Text equal to the word is emptied; anything else, empty included, becomes the word.
    case Kind::Tick: m_grid.SetText(m_grid.Text() == column->tick ? QString() : column->tick); break;
    case Kind::Action: {
        const QString word = m_grid.Text();
        if (word.isEmpty())
            break;
        // A copy: the operation may change the plan or refill the grid.
        const QList<ActionWord> words = column->words;
        // Only the first entry matching the cell's word runs.
        for (const ActionWord& action : words) {
            if (action.word == word) {
                if (action.run)
                    action.run();
                break;
            }
        }
        break;
    }
    case Kind::Custom: {
        // Copied before the call for the same reason as the action words: the function may replace
        // this column's plan.
        const std::function<void()> run = column->run;
        if (run)
            run();
        break;
    }
    }
}

// --- placing -------------------------------------------------------------------------------------

QRect GridCellEditor::CellRect() const { return m_grid.CellRectIn(Container()); }

void GridCellEditor::PlaceEditor(QLineEdit& editor, Focus focus)
{
    const QRect cell = CellRect();
    editor.hide(); // filling it must not write back
    editor.setReadOnly(false);
    editor.setText(m_grid.Text());
    // From here on, writeBack and cellMoved treat this cell as the one the editor covers.
    m_editRow = m_grid.Row();
    m_editCol = m_grid.Col();
    editor.setGeometry(cell);
    editor.show();
    editor.raise();
    if (focus == Focus::None)
        return;
    editor.setFocus(Qt::OtherFocusReason);
    if (focus == Focus::SelectAll)
        editor.selectAll();
    else if (focus == Focus::SelectAllFromStart)
        editor.setSelection(int(editor.text().size()), -int(editor.text().size()));
    else
        editor.setCursorPosition(int(editor.text().size()));
}

void GridCellEditor::PlacePicker(QWidget& button)
{
    const QRect cell = CellRect();
    // Right-aligned: a cell at x 40 and 100 wide, with a button 20 wide, puts the button at x 120.
    button.move(cell.x() + cell.width() - button.width(), cell.y());
    button.show();
    button.raise();
}

void GridCellEditor::PlacePickerAtEditorEnd(QWidget& button, const QWidget& editor)
{
    button.move(editor.x() + editor.width() - button.width(), editor.y());
    button.show();
    button.raise();
}

void GridCellEditor::PlaceDropDown(QWidget& list, const QWidget& button)
{
    const QRect cell = CellRect();
    const QWidget* container = Container();
    const int height = container ? container->height() : 0;
    // Decided by the button's bottom, not the cell's. With the button at y 200 and 20 high, a
    // 150-high list fits below in a 400-high container (370 ≤ 400). In a 350-high one it goes
    // above the cell. A null container gives height 0, so the list goes above.
    const bool below = button.y() + button.height() + list.height() <= height;
    list.move(cell.x(), below ? cell.y() + cell.height() : cell.y() - list.height());
}

// --- keyboard ------------------------------------------------------------------------------------

void GridCellEditor::writeBack(QLineEdit* editor)
{
    // Checked against the current grid size, since rows may have been removed after placing. An
    // editor never placed (row -1) writes nothing.
    if (m_editRow >= 0 && m_editRow < m_grid.Rows() && m_editCol >= 0 && m_editCol < m_grid.Cols())
        m_grid.SetTextMatrix(m_editRow, m_editCol, editor->text());
}

void GridCellEditor::step(QLineEdit* editor, int direction)
{
    // Writes to the covered cell before the column changes.
    writeBack(editor);
    const int col = m_grid.Col();
    const int next = col + direction;
    if (next < m_firstCol || next > m_lastCol) {
        // Only stepping right past the range end hides the editor, and only with RangeEnd::Hide;
        // Left at the first column leaves it as it is.
        if (direction > 0 && m_rangeEnd == RangeEnd::Hide)
            editor->hide();
        return;
    }
    m_grid.SetCol(next);
    // Re-dispatching on the new column re-places the editor over the new cell.
    Dispatch();
}

void GridCellEditor::editorKeyPress(QLineEdit* editor, int& keyAscii)
{
    // Options come from the column the editor was placed in, while the tick and range checks use
    // the grid's current column.
    const Column* column = columnAt(m_editCol);
    const bool inRange = m_firstCol >= 0 && m_grid.Col() >= m_firstCol && m_grid.Col() <= m_lastCol;
    if (const Column* current = columnAt(m_grid.Col()); current && current->kind == Kind::Tick) {
        keyAscii = 0;
        return;
    }
    // Enter is consumed only inside the range. Outside it, Enter falls through to the filters:
    // Digits and Decimal drop it, None lets it through.
    if (keyAscii == kEnter && inRange) {
        keyAscii = 0;
        // Taken before step, which changes the grid's column.
        const int fromCol = m_grid.Col();
        step(editor, +1);
        if (m_afterEnter)
            m_afterEnter(fromCol);
        return;
    }
    if (!column)
        return;
    // Toggle-word columns take no typed characters; their text changes only by Up and Down.
    if (!column->text.toggleWords.isEmpty()) {
        keyAscii = 0;
        return;
    }
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    switch (column->text.filter) {
    case KeyFilter::None: break;
    case KeyFilter::Digits:
        if (!digit && keyAscii != kBackspace)
            keyAscii = 0;
        break;
    case KeyFilter::Decimal:
        if (keyAscii == '.') {
            // A second '.' is dropped: "15" accepts one, "1.5" refuses another, even when that
            // text is selected for replacement.
            if (editor->text().contains(QLatin1Char('.')))
                keyAscii = 0;
        } else if (!digit && keyAscii != kBackspace) {
            keyAscii = 0;
        }
        break;
    }
}

bool GridCellEditor::editorKeyDown(QLineEdit* editor, int key, Qt::KeyboardModifiers modifiers)
{
    const Column* column = columnAt(m_editCol);
    // Needs exactly two words. The text becomes the second word only when it equals the first, so
    // any other text becomes the first.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && column && column->text.toggleWords.size() == 2) {
        const QStringList& words = column->text.toggleWords;
        editor->setText(editor->text() == words.at(0) ? words.at(1) : words.at(0));
        // True swallows the key in the event filter; false lets the editor handle it.
        return true;
    }
    if (m_arrows == Arrows::Off || (key != Qt::Key_Left && key != Qt::Key_Right))
        return false;
    const bool inRange = m_grid.Col() >= m_firstCol && m_grid.Col() <= m_lastCol;
    if (!inRange)
        return false;
    const bool right = key == Qt::Key_Right;
    // Holding Shift skips the edge test. With "abc", the caret at 3 and nothing selected, Right
    // moves; with "abc" selected from the start, Left moves but Right does not.
    if (m_arrows == Arrows::AtTextEdge && !(modifiers & Qt::ShiftModifier)) {
        const bool selected = editor->hasSelectedText();
        const int caret = selected ? editor->selectionStart() : editor->cursorPosition();
        const bool atEdge = right ? !selected && caret >= int(editor->text().size()) : caret == 0;
        if (!atEdge)
            return false; // the caret moves within the text
    }
    step(editor, right ? +1 : -1);
    // AlongWithText returns false, so the editor also moves its caret after the step.
    return m_arrows != Arrows::AlongWithText;
}

// --- panels --------------------------------------------------------------------------------------

const GridCellEditor::Panel* GridCellEditor::panelOf(const QObject* object) const
{
    for (const Panel& panel : m_panels) {
        if (panel.panel == object)
            return &panel;
    }
    return nullptr;
}

void GridCellEditor::AttachPanel(QWidget* panel, QLabel* closeImage)
{
    // A null or already attached panel is ignored, so the close image is never filtered twice.
    if (!panel || panelOf(panel))
        return;
    m_panels.append(Panel{panel, closeImage});
    panel->hide();
    if (closeImage) {
        closeImage->setFrameShape(QFrame::NoFrame);
        // The filter lets eventFilter draw the pressed border and close the panel.
        closeImage->installEventFilter(this);
    }
}

void GridCellEditor::ShowPanel(QWidget& panel)
{
    const Panel* attached = panelOf(&panel);
    if (attached && attached->closeImage)
        attached->closeImage->setFrameShape(QFrame::NoFrame);
    if (const QWidget* container = Container())
        panel.move((container->width() - panel.width()) / 2, (container->height() - panel.height()) / 2);
    panel.show();
    panel.raise();
    // A disabled grid sends no clicks, so nothing dispatches while the panel is open.
    m_grid.setEnabled(false);
}

void GridCellEditor::ClosePanel(QWidget& panel)
{
    // Returning early for a hidden panel means hiding a closed panel through a list does not
    // enable the grid.
    if (panel.isHidden())
        return;
    panel.hide();
    m_grid.setEnabled(true);
}

bool GridCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Editors are checked first; for them only KeyPress events are judged, and every other event
    // passes through.
    if (auto* editor = qobject_cast<QLineEdit*>(watched); editor && m_editors.contains(editor)) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            return editorKeyDown(editor, key->key(), key->modifiers());
        }
        return false;
    }
    for (const Panel& panel : m_panels) {
        if (panel.closeImage != watched)
            continue;
        // Only mouse presses and releases are mouse events; nothing else may be read as one.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is consumed and only draws the border; closing waits for the release.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            panel.closeImage->setFrameShape(QFrame::Box);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            panel.closeImage->setFrameShape(QFrame::NoFrame);
            // The position is in the image's own coordinates, so releasing after dragging off the
            // image removes the border without closing.
            if (panel.closeImage->rect().contains(mouse->position().toPoint()))
                ClosePanel(*panel.panel);
            return true;
        }
        break;
    }
    return QObject::eventFilter(watched, event);
}

// --- rows ----------------------------------------------------------------------------------------

int GridCellEditor::AppendRow(bool numbered)
{
    // The new row's index is the old row count: with three rows, the new row is 3 and is numbered
    // "3".
    const int row = m_grid.Rows();
    m_grid.SetRows(row + 1);
    m_grid.SetRowData(row, 0);
    if (numbered && m_grid.Cols() > 0)
        m_grid.SetTextMatrix(row, 0, QString::number(row));
    return row;
}

void GridCellEditor::Renumber(int fromRow)
{
    // Starts no lower than FixedRows, so caption rows keep their text.
    for (int row = std::max(fromRow, m_grid.FixedRows()); row < m_grid.Rows(); ++row)
        m_grid.SetTextMatrix(row, 0, QString::number(row));
}

bool GridCellEditor::RemoveRow(int row)
{
    if (row < m_grid.FixedRows() || row >= m_grid.Rows())
        return false;
    // With Rows 4 and FixedRows 1 there are three data rows, so the row is removed and the rows
    // below are renumbered from its index.
    if (m_grid.Rows() - m_grid.FixedRows() > 1) {
        m_grid.RemoveItem(row);
        Renumber(row);
        return true;
    }
    // The last data row is kept and blanked instead, so the grid never falls to caption rows only.
    for (int col = 0; col < m_grid.Cols(); ++col) {
        m_grid.SetTextMatrix(row, col, QString());
        m_grid.SetCellForeColor(row, col, QColor());
        m_grid.SetCellBackColor(row, col, QColor());
    }
    m_grid.SetRowData(row, 0);
    // Written after the loop, which emptied column 0 as well.
    m_grid.SetTextMatrix(row, 0, QStringLiteral("1"));
    return false;
}

void GridCellEditor::WriteActionWord(int row, int col, const QString& word)
{
    QColor color;
    if (const Column* column = columnAt(col)) {
        // The last matching word's colour wins. No match leaves an invalid colour, which means the
        // grid's own colour.
        for (const ActionWord& action : column->words) {
            if (action.word == word)
                color = action.color;
        }
    }
    WriteActionWord(row, col, word, color);
}

void GridCellEditor::WriteActionWord(int row, int col, const QString& word, const QColor& color)
{
    m_grid.SetTextMatrix(row, col, word);
    m_grid.SetCellForeColor(row, col, color);
}
