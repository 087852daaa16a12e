#include "platform/widgets/combos.h"

#include <QAbstractListModel>
#include <QLineEdit>

#include <algorithm>

// The box's items: a text and a data text a line. QStandardItemModel, QComboBox's own, makes an
// item object with a list of role values for every line and announces every line added on its
// own; windows fill boxes with tens of thousands of lines. Roles, flags and signals are those
// QStandardItemModel gives for a line that has only a text and data.
class ComboBox::Items final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QString& textAt(int row) const { return m_texts.at(row); }
    const QString& dataAt(int row) const { return m_data.at(row); }

    // Inserts the lines before `row` in one insertion; lines past the end of `data` get none.
    void insertLines(int row, const QStringList& texts, const QStringList& data)
    {
        const int count = int(texts.size());
        if (count == 0)
            return;
        beginInsertRows(QModelIndex(), row, row + count - 1);
        if (m_texts.isEmpty()) {
            // A box is mostly filled once, emptied first: share the caller's lists.
            m_texts = texts;
            m_data = data.size() > count ? data.first(count) : data;
            if (m_data.size() < count)
                m_data.resize(count);
        } else {
            m_texts.insert(row, count, QString());
            m_data.insert(row, count, QString());
            std::copy(texts.begin(), texts.end(), m_texts.begin() + row);
            std::copy_n(data.begin(), std::min(count, int(data.size())), m_data.begin() + row);
        }
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_texts.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!holds(index))
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_texts.at(index.row());
        case Qt::UserRole: return m_data.at(index.row());
        default: return QVariant();
        }
    }

    QMap<int, QVariant> itemData(const QModelIndex& index) const override
    {
        if (!holds(index))
            return {};
        return {{Qt::DisplayRole, m_texts.at(index.row())}, {Qt::UserRole, m_data.at(index.row())}};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!holds(index))
            return QAbstractListModel::flags(index);
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
             | Qt::ItemIsDropEnabled;
    }

    // Other roles (icons, colours, fonts) are not kept.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        if (!holds(index))
            return false;
        QString* slot = nullptr;
        QList<int> roles;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            slot = &m_texts[index.row()];
            roles = {Qt::DisplayRole, Qt::EditRole};
        } else if (role == Qt::UserRole) {
            slot = &m_data[index.row()];
            roles = {Qt::UserRole};
        } else {
            return false;
        }
        QString text = value.toString();
        if (*slot == text)
            return true;
        *slot = std::move(text);
        emit dataChanged(index, index, roles);
        return true;
    }

    // QComboBox::insertItem gives the text and the data together, with an icon if it has one:
    // the text and data are kept even when another role is not.
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override
    {
        if (!holds(index) || roles.isEmpty())
            return false;
        bool all = true;
        for (auto it = roles.begin(); it != roles.end(); ++it)
            all = setData(index, it.value(), it.key()) && all;
        return all;
    }

    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || count <= 0 || row < 0 || row > rowCount())
            return false;
        insertLines(row, QStringList(count), {});
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || count <= 0 || row < 0 || row + count > rowCount())
            return false;
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_texts.remove(row, count);
        m_data.remove(row, count);
        endRemoveRows();
        return true;
    }

private:
    bool holds(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this && index.row() < int(m_texts.size()) && index.column() == 0;
    }

    QStringList m_texts;
    QStringList m_data; // as long as m_texts
};

ComboBox::ComboBox(Style style, QWidget* parent) : QComboBox(parent), m_items(new Items(this))
{
    setModel(m_items); // before SetStyle, so that the popup and line edit are made over it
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
    m_items->insertLines(index, {text}, {data});
    if (m_listIndex >= index)
        ++m_listIndex;
    syncView(shown); // QComboBox chooses the first item added to an empty box; VB does not
    return index;
}

void ComboBox::AddItems(const QStringList& texts, const QStringList& data)
{
    if (texts.isEmpty())
        return;
    const QString shown = Text();
    m_items->insertLines(count(), texts, data);
    syncView(shown);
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

QString ComboBox::List(int index) const { return index >= 0 && index < count() ? m_items->textAt(index) : QString(); }

QString ComboBox::ItemData(int index) const
{
    return index >= 0 && index < count() ? m_items->dataAt(index) : QString();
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
            if (m_items->textAt(i) == text) {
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
