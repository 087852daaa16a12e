#pragma once
// VB's ListBox over QListWidget: lines with item data, ListIndex, check-box lines and
// multi-selection, raising Click, DblClick and ItemCheck as VB does.
//
// Item data is text. Codes stay exactly as stored: "0012" and "12" are different items' data,
// and nothing is turned into a number (VB's ItemData was a 32-bit integer, which lost leading
// zeros; here it cannot).
//
// Indexes count from 0; ListIndex -1 means no line is chosen. Lines are one line of Chinese text
// high in the list's font, whatever they hold (line_height.h), and the list has no horizontal
// scroll bar, as a VB list box.
//
// Events:
//   - Click: raised when ListIndex (and, in a multi-select list, the set of selected lines)
//     changes, by the user (mouse or keyboard) or from code (SetListIndex, SetSelected).
//     One user action raises it once. Setting the value the list already has raises nothing.
//     AddItem, RemoveItem and Clear never raise it, even when they leave no line chosen.
//   - DblClick: a double click on a line (the first click of it has raised Click already).
//     A double click on the empty part of the list raises nothing.
//   - ItemCheck(index): in a list with check boxes, raised when a line's tick changes, by the
//     user or from code (SetSelected), as VB raises it; not by AddItem, RemoveItem or Clear.

#include <QListWidget>

class ListBox : public QListWidget {
    Q_OBJECT
public:
    enum class Style { Standard, CheckBox };
    // None: one line at a time; Simple: a click toggles a line; Extended: Shift and Ctrl extend.
    enum class MultiSelect { None, Simple, Extended };

    explicit ListBox(QWidget* parent = nullptr);

    // Set before lines are added. A list with check boxes selects one line at a time.
    void SetStyle(Style style);
    Style GetStyle() const { return m_style; }
    void SetMultiSelect(MultiSelect mode);
    MultiSelect GetMultiSelect() const { return m_multiSelect; }

    // Adds a line at `index` (-1: at the end) and returns the index it got (VB's NewIndex).
    // ListIndex keeps pointing at the same line.
    int AddItem(const QString& text, const QString& data = QString(), int index = -1);
    // Removes a line; when it was the chosen line, no line is chosen afterwards.
    void RemoveItem(int index);
    void Clear();

    int ListCount() const { return count(); }
    // The text of a line; an index out of range gives an empty text.
    QString List(int index) const;
    QString ItemData(int index) const;
    void SetItemData(int index, const QString& data);

    // Single-select lists: the chosen (highlighted) line. Multi-select lists: the line with the
    // focus, which SetListIndex moves without selecting it.
    int ListIndex() const;
    void SetListIndex(int index);
    // The text of the ListIndex line, empty when there is none.
    QString Text() const;

    // Check-box lists: the line's tick. Multi-select lists: whether the line is selected.
    // Single-select lists: whether it is the ListIndex line; SetSelected(i, true) makes it so
    // and SetSelected(i, false) on it leaves no line chosen.
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    // Lines for which Selected is true.
    int SelCount() const;

signals:
    void Click();
    void DblClick();
    void ItemCheck(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct State {
        int listIndex = -1;
        QList<int> selectedRows; // multi-select lists only
        bool operator==(const State&) const = default;
    };
    State currentState() const;
    bool isMultiSelect() const { return m_multiSelect != MultiSelect::None && m_style == Style::Standard; }
    void applySelectionMode();

    // Runs a change whose effect on the chosen line raises Click (user input, SetListIndex).
    template <typename F>
    void raising(F&& change);
    // Runs a change that never raises Click (adding, removing, clearing).
    template <typename F>
    void quietly(F&& change);
    void stateMaybeChanged();
    void itemMaybeChecked(QListWidgetItem* item);
    void endPress();

    Style m_style = Style::Standard;
    MultiSelect m_multiSelect = MultiSelect::None;
    State m_state;
    int m_depth = 0;
    bool m_quiet = false;
    bool m_pressing = false;
    bool m_doubleClicked = false;
};

class ComboBox;
namespace db {
class Row;
}

// The code-name convention: a record shows as its code, one blank and its name.
QString CodeNameLine(const QString& code, const QString& name);
// The code of a line: the text before its first blank (the whole line when it has none).
QString CodeOfItem(const QString& line);
// The name of a line: the text after its first blank (empty when it has none).
QString NameOfItem(const QString& line);

struct CodeName {
    QString code;
    QString name;
    QString data; // the line's item data, where a dialog needs the row's identity
};
// A record from a row whose first two columns are the code and the name; a third column, when
// the row has one, is the item data.
CodeName CodeNameOf(const db::Row& row);
// Clears the list or box and adds one code-name line per record, in the given order.
void FillCodeNameList(ListBox& list, const QList<CodeName>& records);
void FillCodeNameList(ComboBox& box, const QList<CodeName>& records);
