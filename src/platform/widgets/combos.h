#pragma once
// VB's ComboBox over QComboBox, in its two styles: the drop-down list (pick only) and the
// editable drop-down (pick or type).
//
// Item data is text: codes stay as stored, "0012" and "12" apart (VB's 32-bit ItemData lost
// leading zeros; this one cannot). Items keep the order they were added in.
//
// ListIndex is the item chosen from the list or set from code, -1 for none:
//   - choosing an item (mouse, arrow keys, wheel) or SetListIndex raises Click when ListIndex
//     changes; choosing the item that is already chosen raises nothing;
//   - SetListIndex(-1) leaves no item chosen and empties the text;
//   - AddItem, RemoveItem and Clear never raise Click. Unlike QComboBox, adding the first item
//     does not choose it: the box stays without a choice until the user or code makes one.
//     Removing the chosen item leaves no item chosen.
// In the editable style, Text is the text in the box:
//   - typing, or SetText, raises Change and leaves no item chosen (ListIndex -1), even when the
//     text equals an item's text; choosing an item puts its text in the box without Change,
//     as in VB;
//   - Enter does not choose an item whose text was typed (QComboBox would), and typed texts
//     are never added to the list; there is no completion.
//   - Clear empties the list and the text without Change.
// In the drop-down list style, Text is the chosen item's text (empty for none), and SetText
// chooses the first item with exactly that text (raising Click when the choice changes); a
// text that no item has changes nothing.
//
// The items live in the box's own list model, texts and item data as strings (no icons or other
// roles): QComboBox's item functions (insertItem, itemText, findText, setItemData, removeItem,
// clear, the popup) work on it as on the model they come with. Do not give the box another model.

#include <QComboBox>

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class Style { DropDownCombo, DropDownList };

    explicit ComboBox(QWidget* parent = nullptr) : ComboBox(Style::DropDownList, parent) {}
    explicit ComboBox(Style style, QWidget* parent = nullptr);

    void SetStyle(Style style);
    Style GetStyle() const { return m_style; }

    // Adds an item at `index` (-1: at the end) and returns the index it got (VB's NewIndex).
    // ListIndex keeps pointing at the same item.
    int AddItem(const QString& text, const QString& data = QString(), int index = -1);
    // Adds the items at the end, as AddItem for each in turn would, in one insertion: the
    // choice, the text an editable box shows and the items already there stay as they were.
    // `data` gives the item data of the first items (the rest get none).
    void AddItems(const QStringList& texts, const QStringList& data = {});
    void RemoveItem(int index);
    void Clear();

    int ListCount() const { return count(); }
    // The text of an item; an index out of range gives an empty text.
    QString List(int index) const;
    QString ItemData(int index) const;
    void SetItemData(int index, const QString& data);

    int ListIndex() const { return m_listIndex; }
    // An index below -1 or past the last item changes nothing.
    void SetListIndex(int index);

    QString Text() const;
    void SetText(const QString& text);

signals:
    void Click();
    void Change();

private:
    // A choice from the list, by the user or SetListIndex: shows the item's text in an
    // editable box and raises Click when ListIndex changes.
    void choose(int index);
    void userTyped();
    // Makes QComboBox point at ListIndex without raising anything; an editable box shows `text`.
    void syncView(const QString& text);

    class Items;
    Items* m_items = nullptr; // the model, owned by the box
    Style m_style = Style::DropDownList;
    int m_listIndex = -1;
};
