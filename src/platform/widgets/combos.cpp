#include "platform/widgets/combos.h"

#include <QLineEdit>

#include <algorithm>

ComboBox::ComboBox(Style style, QWidget* parent) : QComboBox(parent)
{
    // activated is raised for the user's choices only (popup, arrow keys, wheel, typing a
    // letter in the drop-down list); changes made from code go through our own setters.
    connect(this, &QComboBox::activated, this, &ComboBox::choose);
    SetStyle(style);
}

void ComboBox::SetStyle(Style style)
{
    m_style = style;
    setEditable(style == Style::DropDownCombo);
    if (QLineEdit* edit = lineEdit()) {
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        // QComboBox chooses the item whose text was typed when Enter is pressed or the box
        // loses the focus; VB does not.
        disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
        disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
        connect(edit, &QLineEdit::textEdited, this, &ComboBox::userTyped, Qt::UniqueConnection);
    }
    syncView(List(m_listIndex));
}

void ComboBox::syncView(const QString& text)
{
    QLineEdit* edit = lineEdit();
    if (!edit) {
        if (currentIndex() != m_listIndex)
            setCurrentIndex(m_listIndex);
        return;
    }
    // QComboBox writes the item's text (or nothing) into the box; the box keeps its text.
    const QSignalBlocker blockEdit(edit);
    if (currentIndex() != m_listIndex)
        setCurrentIndex(m_listIndex);
    if (edit->text() != text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        edit->setCursorPosition(std::min(cursor, int(text.size())));
    }
}

void ComboBox::choose(int index)
{
    if (QLineEdit* edit = lineEdit()) {
        // After typing, QComboBox may still point at this item and then leaves the box alone.
        const QString text = itemText(index); // empty for -1
        if (edit->text() != text)
            edit->setText(text);
    }
    if (index == m_listIndex)
        return;
    m_listIndex = index;
    emit Click();
}

void ComboBox::userTyped()
{
    m_listIndex = -1;
    emit Change();
}

int ComboBox::AddItem(const QString& text, const QString& data, int index)
{
    if (index < 0 || index > count())
        index = count();
    const QString shown = Text();
    insertItem(index, text, data);
    if (m_listIndex >= index)
        ++m_listIndex;
    syncView(shown); // QComboBox chooses the first item added to an empty box; VB does not
    return index;
}

void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const QString shown = index == m_listIndex && !lineEdit() ? QString() : Text();
    if (index == m_listIndex)
        m_listIndex = -1;
    else if (index < m_listIndex)
        --m_listIndex;
    removeItem(index);
    syncView(shown);
}

void ComboBox::Clear()
{
    m_listIndex = -1;
    clear();
    if (QLineEdit* edit = lineEdit())
        edit->clear();
}

QString ComboBox::List(int index) const { return index >= 0 && index < count() ? itemText(index) : QString(); }

QString ComboBox::ItemData(int index) const
{
    return index >= 0 && index < count() ? itemData(index).toString() : QString();
}

void ComboBox::SetItemData(int index, const QString& data)
{
    if (index >= 0 && index < count())
        setItemData(index, data);
}

void ComboBox::SetListIndex(int index)
{
    if (index < -1 || index >= count())
        return;
    setCurrentIndex(index);
    choose(index);
}

QString ComboBox::Text() const
{
    if (const QLineEdit* edit = lineEdit())
        return edit->text();
    return List(m_listIndex);
}

void ComboBox::SetText(const QString& text)
{
    QLineEdit* edit = lineEdit();
    if (!edit) {
        for (int i = 0; i < count(); ++i)
            if (itemText(i) == text) {
                SetListIndex(i);
                return;
            }
        return;
    }
    const bool changed = edit->text() != text;
    edit->setText(text);
    m_listIndex = -1;
    syncView(text);
    if (changed)
        emit Change();
}
