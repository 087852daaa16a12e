#include "platform/widgets/lists.h"

#include "platform/db/rows.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/line_height.h"

#include <QMouseEvent>
#include <QStringBuilder>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr int kDataRole = Qt::UserRole;
// The tick a line had when its ItemCheck was last raised, to tell a tick change from any other
// change of the line.
constexpr int kTickRole = Qt::UserRole + 1;

// The default delegate, with every line one line of Chinese text high. The list measures one
// line for all (its last), so the height must not depend on what that line holds.
class ListBoxLines final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem line(option);
        initStyleOption(&line, index);
        size.setHeight(ChineseLineHeight(line));
        return size;
    }
};
} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    // Every line is one line of Chinese text high, and a list box shows no horizontal scroll
    // bar: so lines need not each be measured when thousands are added, and their widths are
    // never needed.
    setUniformItemSizes(true);
    setItemDelegate(new ListBoxLines(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applySelectionMode();
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::stateMaybeChanged);
    connect(this, &QListWidget::currentRowChanged, this, &ListBox::stateMaybeChanged);
    connect(this, &QListWidget::itemChanged, this, &ListBox::itemMaybeChecked);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { m_doubleClicked = true; });
}

template <typename F>
void ListBox::raising(F&& change)
{
    ++m_depth;
    change();
    --m_depth;
    if (m_depth == 0)
        stateMaybeChanged();
}

template <typename F>
void ListBox::quietly(F&& change)
{
    ++m_depth;
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    change();
    m_quiet = wasQuiet;
    --m_depth;
    m_state = currentState();
}

void ListBox::stateMaybeChanged()
{
    if (m_depth > 0)
        return; // the change in progress raises Click once it is complete
    const State now = currentState();
    if (now == m_state)
        return;
    m_state = now;
    emit Click();
}

void ListBox::itemMaybeChecked(QListWidgetItem* item)
{
    if (m_style != Style::CheckBox || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    if (item->data(kTickRole).toBool() == ticked)
        return;
    item->setData(kTickRole, ticked);
    if (!m_quiet)
        emit ItemCheck(row(item));
}

ListBox::State ListBox::currentState() const
{
    State s;
    s.listIndex = ListIndex();
    if (isMultiSelect()) {
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            s.selectedRows.append(index.row());
        std::sort(s.selectedRows.begin(), s.selectedRows.end());
    }
    return s;
}

void ListBox::applySelectionMode()
{
    quietly([&] {
        if (!isMultiSelect())
            setSelectionMode(QAbstractItemView::SingleSelection);
        else if (m_multiSelect == MultiSelect::Simple)
            setSelectionMode(QAbstractItemView::MultiSelection);
        else
            setSelectionMode(QAbstractItemView::ExtendedSelection);
    });
}

void ListBox::SetStyle(Style style)
{
    m_style = style;
    applySelectionMode();
}

void ListBox::SetMultiSelect(MultiSelect mode)
{
    m_multiSelect = mode;
    applySelectionMode();
}

int ListBox::AddItem(const QString& text, const QString& data, int index)
{
    if (index < 0 || index > count())
        index = count();
    auto* item = new QListWidgetItem(text);
    item->setData(kDataRole, data);
    if (m_style == Style::CheckBox) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(kTickRole, false);
    }
    quietly([&] { insertItem(index, item); });
    return index;
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        return;
    quietly([&] {
        const bool wasChosen = !isMultiSelect() && ListIndex() == index;
        delete takeItem(index);
        if (wasChosen) {
            // Qt may move the highlight to a neighbour; VB leaves no line chosen.
            selectionModel()->clearSelection();
        }
    });
}

void ListBox::Clear()
{
    quietly([&] { clear(); });
}

QString ListBox::List(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

QString ListBox::ItemData(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(kDataRole).toString() : QString();
}

void ListBox::SetItemData(int index, const QString& data)
{
    if (QListWidgetItem* it = item(index))
        it->setData(kDataRole, data);
}

int ListBox::ListIndex() const
{
    if (isMultiSelect())
        return currentRow();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::SetListIndex(int index)
{
    if (index < -1 || index >= count())
        return; // VB refuses such an index; nothing changes
    raising([&] {
        if (isMultiSelect())
            setCurrentRow(index, QItemSelectionModel::NoUpdate);
        else if (index < 0)
            setCurrentRow(-1, QItemSelectionModel::Clear);
        else
            setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    });
}

QString ListBox::Text() const { return List(ListIndex()); }

bool ListBox::Selected(int index) const
{
    const QListWidgetItem* it = item(index);
    if (!it)
        return false;
    if (m_style == Style::CheckBox)
        return it->checkState() == Qt::Checked;
    if (isMultiSelect())
        return it->isSelected();
    return ListIndex() == index;
}

void ListBox::SetSelected(int index, bool selected)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    if (m_style == Style::CheckBox) {
        it->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    } else if (isMultiSelect()) {
        raising([&] { it->setSelected(selected); });
    } else if (selected) {
        SetListIndex(index);
    } else if (ListIndex() == index) {
        SetListIndex(-1);
    }
}

int ListBox::SelCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        n += Selected(i) ? 1 : 0;
    return n;
}

// A press and its release make one user action: a multi-select list changes its focus line on
// the press and the selection on the release, and must raise Click once.
void ListBox::mousePressEvent(QMouseEvent* event)
{
    if (!isMultiSelect() && !indexAt(event->position().toPoint()).isValid()) {
        // A click below the last line keeps the chosen line, as in VB (Qt would drop it).
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (!m_pressing) {
        m_pressing = true;
        ++m_depth;
    }
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressing)
        QListWidget::mouseMoveEvent(event);
    else
        raising([&] { QListWidget::mouseMoveEvent(event); });
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    endPress();
}

void ListBox::endPress()
{
    if (!m_pressing)
        return;
    m_pressing = false;
    --m_depth;
    stateMaybeChanged();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    endPress();
    if (!isMultiSelect() && !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    m_doubleClicked = false;
    raising([&] { QListWidget::mouseDoubleClickEvent(event); });
    if (m_doubleClicked) {
        m_doubleClicked = false;
        emit DblClick(); // after the Click of the first click, as in VB
    }
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    raising([&] { QListWidget::keyPressEvent(event); });
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    // Qt gives a list without a focus line its first line on focus; that chooses nothing.
    quietly([&] { QListWidget::focusInEvent(event); });
}

void ListBox::hideEvent(QHideEvent* event)
{
    endPress(); // a release that never comes must not keep Click back
    QListWidget::hideEvent(event);
}

// One allocation: department trees build tens of thousands of these.
QString CodeNameLine(const QString& code, const QString& name) { return code % QLatin1Char(' ') % name; }

QString CodeOfItem(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

QString NameOfItem(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : line.mid(blank + 1);
}

CodeName CodeNameOf(const db::Row& row)
{
    return CodeName{row.text(0), row.text(1), row.columnCount() > 2 ? row.text(2) : QString()};
}

void FillCodeNameList(ListBox& list, const QList<CodeName>& records)
{
    list.Clear();
    for (const CodeName& record : records)
        list.AddItem(CodeNameLine(record.code, record.name), record.data);
}

void FillCodeNameList(ComboBox& box, const QList<CodeName>& records)
{
    QStringList lines;
    QStringList data;
    lines.reserve(records.size());
    data.reserve(records.size());
    for (const CodeName& record : records) {
        lines.append(CodeNameLine(record.code, record.name));
        data.append(record.data);
    }
    box.Clear();
    box.AddItems(lines, data);
}
