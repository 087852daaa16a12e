#include "platform/widgets/keyed_tree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>
#include <utility>

// The default item delegate, plus two things the tree needs of it: the check box's rectangle
// (to tell a click on the box from a click on the label) and a say in whether the label editor
// opens at all (BeforeLabelEdit).
class KeyedTreeDelegate : public QStyledItemDelegate {
public:
    explicit KeyedTreeDelegate(KeyedTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        bool cancel = false;
        m_tree->labelEditorOpening(index, cancel);
        if (cancel)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // Rows are as tall as those of a tree with pictures, whether this one shows any or not, so
    // that every tree of the program reads alike.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height of a row with a picture and a label only: a check box beside a picture
        // lays the row out tighter.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        size.setHeight(
            std::max(size.height(), style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget).height()));
        return size;
    }

    QRect checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    }

private:
    KeyedTree* m_tree;
};

namespace {

TreeError NotFound(const QString& key)
{
    return {TreeError::kElementNotFound, QStringLiteral("找不到关键字为“%1”的节点").arg(key)};
}

TreeError KeyTaken(const QString& key)
{
    return {TreeError::kKeyNotUnique, QStringLiteral("节点关键字“%1”已被使用").arg(key)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TreeNode

TreeNode::TreeNode(KeyedTree* tree, const QString& key, const QString& text, int image)
    : QTreeWidgetItem(Type), m_tree(tree), m_key(key), m_text(text), m_image(image)
{
    setFlags(flags() | Qt::ItemIsEditable);
}

TreeNode::~TreeNode() { m_tree->forget(this); }

int TreeNode::Index() const
{
    m_tree->compactOrder();
    return m_index;
}

void TreeNode::SetImage(int image)
{
    if (image == m_image)
        return;
    m_image = image;
    emitDataChanged();
}

QVariant TreeNode::data(int column, int role) const
{
    // Not stored in every item: on trees of tens of thousands of nodes the icon each would
    // hold costs as much as the rest of the item.
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_text;
        case Qt::DecorationRole: return m_image != 0 ? QVariant(m_tree->m_images.Icon(m_image)) : QVariant();
        // The tick is the node's own, not a value stored in the item: that would cost two
        // allocations on every node of a check-box tree.
        case Qt::CheckStateRole:
            return m_tree->m_checkboxes ? QVariant(int(m_checked ? Qt::Checked : Qt::Unchecked)) : QVariant();
        default: break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void TreeNode::setData(int column, int role, const QVariant& value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        QString text = value.toString();
        if (text == m_text)
            return;
        m_text = std::move(text);
        emitDataChanged();
        return;
    }
    if (column == 0 && role == Qt::CheckStateRole) {
        // Code ticks through SetChecked, which never comes here: this is the user's toggle (a
        // click, Space through the delegate, or an assistive tool's toggle action).
        const bool checked = value.toInt() == Qt::Checked;
        if (!m_tree->m_checkboxes || checked == m_checked)
            return;
        m_checked = checked;
        emitDataChanged();
        emit m_tree->NodeCheck(this);
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

void TreeNode::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (m_tree->m_checkboxes)
        emitDataChanged();
}

QColor TreeNode::BackColor() const
{
    const QVariant value = data(0, Qt::BackgroundRole);
    return value.isValid() ? value.value<QBrush>().color() : QColor();
}

void TreeNode::SetBackColor(const QColor& color)
{
    setData(0, Qt::BackgroundRole, color.isValid() ? QVariant(QBrush(color)) : QVariant());
}

bool TreeNode::Expanded() const
{
    m_tree->flushBatches();
    return isExpanded();
}

void TreeNode::SetExpanded(bool expanded)
{
    m_tree->flushBatches();
    KeyedTree::CodeChange change(m_tree);
    setExpanded(expanded);
}

void TreeNode::EnsureVisible()
{
    m_tree->flushBatches();
    KeyedTree::CodeChange change(m_tree);
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->scrollToItem(this);
}

bool TreeNode::Selected() const
{
    m_tree->flushBatches();
    return isSelected();
}

void TreeNode::SetSelected(bool selected)
{
    if (selected)
        m_tree->SetSelectedItem(this);
    else if (Selected())
        m_tree->SetSelectedItem(nullptr);
}

TreeNode* TreeNode::Parent() const
{
    m_tree->flushBatches();
    return KeyedTree::AsNode(parent());
}

int TreeNode::Children() const
{
    m_tree->flushBatches();
    return childCount();
}

// The walks below note each node's row as they pass it, so walking a long list of siblings
// with Next stays linear.

TreeNode* TreeNode::Child() const
{
    m_tree->flushBatches();
    TreeNode* first = KeyedTree::AsNode(child(0));
    if (first)
        first->m_row = 0;
    return first;
}

TreeNode* TreeNode::Next() const
{
    m_tree->flushBatches();
    const int row = m_tree->rowOf(const_cast<TreeNode*>(this));
    QTreeWidgetItem* p = parent();
    TreeNode* next = KeyedTree::AsNode(p ? p->child(row + 1) : m_tree->topLevelItem(row + 1));
    if (next)
        next->m_row = row + 1;
    return next;
}

TreeNode* TreeNode::FirstSibling() const
{
    m_tree->flushBatches();
    QTreeWidgetItem* p = parent();
    TreeNode* first = KeyedTree::AsNode(p ? p->child(0) : m_tree->topLevelItem(0));
    if (first)
        first->m_row = 0;
    return first;
}

TreeNode* TreeNode::Root() const
{
    m_tree->flushBatches();
    const QTreeWidgetItem* item = this;
    while (item->parent())
        item = item->parent();
    return KeyedTree::AsNode(const_cast<QTreeWidgetItem*>(item));
}

// ---------------------------------------------------------------------------------------------
// KeyedTree

KeyedTree::KeyedTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true); // keeps layout linear in the number of rows
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_delegate = new KeyedTreeDelegate(this);
    setItemDelegate(m_delegate);

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (m_codeDepth == 0)
            if (TreeNode* node = AsNode(item))
                emit Expand(node);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (m_codeDepth == 0)
            if (TreeNode* node = AsNode(item))
                emit Collapse(node);
    });
}

KeyedTree::~KeyedTree()
{
    // The nodes unregister themselves as they go, so they must go while the index still exists.
    Clear();
}

TreeNode* KeyedTree::AsNode(QTreeWidgetItem* item)
{
    return item && item->type() == TreeNode::Type ? static_cast<TreeNode*>(item) : nullptr;
}

NodeResult KeyedTree::AddRoot(const QString& key, const QString& text, int image)
{
    return addNode(nullptr, Relation::Last, key, text, image);
}

NodeResult KeyedTree::Add(const QString& relative, Relation relation, const QString& key, const QString& text, int image)
{
    TreeNode* rel = Node(relative);
    if (!rel)
        return NotFound(relative);
    return addNode(rel, relation, key, text, image);
}

NodeResult KeyedTree::addNode(TreeNode* relative, Relation relation, const QString& key, const QString& text, int image)
{
    if (!key.isEmpty() && m_byKey.contains(TextKey{key}))
        return KeyTaken(key);

    auto* node = new TreeNode(this, key, text, image);
    m_order.push_back(node);
    node->m_index = int(m_order.size());
    ++m_count;
    if (!key.isEmpty())
        m_byKey.insert(TextKey{node->m_key}, node);

    if (!relative) {
        attach(nullptr, node);
        return node;
    }
    // A node waiting in a batch does not know its parent yet.
    if (relation != Relation::Child && relative->m_batched)
        flushBatches();
    switch (relation) {
    case Relation::Child: attach(relative, node); break;
    case Relation::Last: attach(AsNode(relative->parent()), node); break;
    case Relation::First:
        node->m_row = 0;
        if (QTreeWidgetItem* p = relative->parent())
            p->insertChild(0, node);
        else
            insertTopLevelItem(0, node);
        break;
    }
    return node;
}

TreeStatus KeyedTree::AddNodes(const QList<NewNode>& nodes, const QList<qsizetype>& placing)
{
    const qsizetype n = nodes.size();
    const TreeError misplaced{TreeError::kElementNotFound, QStringLiteral("要添加的节点的上级或位置不在所添加的节点中")};

    // Everything is checked before the tree changes.
    std::vector<qsizetype> order(size_t(n), 0);
    if (placing.isEmpty()) {
        std::iota(order.begin(), order.end(), qsizetype(0));
    } else {
        if (placing.size() != n)
            return misplaced;
        std::vector<bool> seen(size_t(n), false);
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype at = placing.at(i);
            if (at < 0 || at >= n || seen[size_t(at)])
                return misplaced;
            seen[size_t(at)] = true;
            order[size_t(i)] = at;
        }
    }
    for (const NewNode& node : nodes) {
        if (node.parent < -1 || node.parent >= n)
            return misplaced;
    }
    // Every node must lead up to the top level; a loop of parents never does.
    enum : char { kUnknown, kOnPath, kLeadsToTop };
    std::vector<char> state(size_t(n), kUnknown);
    for (qsizetype i = 0; i < n; ++i) {
        qsizetype j = i;
        while (j >= 0 && state[size_t(j)] == kUnknown) {
            state[size_t(j)] = kOnPath;
            j = nodes.at(j).parent;
        }
        if (j >= 0 && state[size_t(j)] == kOnPath) {
            return TreeError{TreeError::kWouldMakeCycle,
                             QStringLiteral("不能把节点“%1”放在它自己或它的下级节点之下").arg(nodes.at(j).text)};
        }
        for (j = i; j >= 0 && state[size_t(j)] == kOnPath; j = nodes.at(j).parent)
            state[size_t(j)] = kLeadsToTop;
    }

    // The nodes, registered under their keys; a key met twice takes them all back out (each
    // node's destructor unregisters only its own entry).
    std::vector<TreeNode*> made(size_t(n), nullptr);
    m_byKey.reserve(m_byKey.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        const NewNode& wanted = nodes.at(i);
        auto* node = new TreeNode(this, wanted.key, wanted.text, wanted.image);
        made[size_t(i)] = node;
        if (wanted.key.isEmpty())
            continue;
        TreeNode*& slot = m_byKey[TextKey{node->m_key}];
        if (slot) {
            for (TreeNode* undo : made)
                delete undo;
            return KeyTaken(wanted.key);
        }
        slot = node;
    }
    for (TreeNode* node : made) {
        m_order.push_back(node);
        node->m_index = int(m_order.size());
    }
    m_count += int(n);

    // Children grouped under their parents in placing order (a counting sort on the parent);
    // group p + 1 holds the children of position p, group 0 the top level.
    std::vector<qsizetype> start(size_t(n) + 2, 0);
    for (const NewNode& node : nodes)
        ++start[size_t(node.parent + 2)];
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<qsizetype> grouped(size_t(n), 0);
    {
        std::vector<qsizetype> next(start.begin(), start.end() - 1);
        for (const qsizetype at : order)
            grouped[size_t(next[size_t(nodes.at(at).parent + 1)]++)] = at;
    }
    const auto group = [&](qsizetype parent) {
        QList<QTreeWidgetItem*> items;
        const qsizetype from = start[size_t(parent + 1)];
        const qsizetype to = start[size_t(parent + 2)];
        items.reserve(to - from);
        for (qsizetype k = from; k < to; ++k) {
            TreeNode* node = made[size_t(grouped[size_t(k)])];
            node->m_row = int(k - from);
            items.append(node);
        }
        return items;
    };

    // Top down, outside the view: a node takes its children while it has none of its own
    // placed below them yet, so Qt's walk over each newly placed child's subtree meets just
    // that child. The view then gets the top-level nodes, whole, in one insertion.
    std::vector<qsizetype> queue(grouped.begin(), grouped.begin() + start[1]);
    queue.reserve(size_t(n));
    for (size_t q = 0; q < queue.size(); ++q) {
        const qsizetype parent = queue[q];
        const qsizetype from = start[size_t(parent + 1)];
        const qsizetype to = start[size_t(parent + 2)];
        if (from == to)
            continue;
        made[size_t(parent)]->addChildren(group(parent));
        queue.insert(queue.end(), grouped.begin() + from, grouped.begin() + to);
    }
    flushBatches(); // nodes waiting in a batch were added earlier and stand before these
    CodeChange change(this);
    QList<QTreeWidgetItem*> roots = group(-1);
    const int firstRow = topLevelItemCount();
    for (QTreeWidgetItem* root : roots)
        static_cast<TreeNode*>(root)->m_row += firstRow;
    addTopLevelItems(roots);
    return {};
}

void KeyedTree::attach(TreeNode* parent, TreeNode* node)
{
    node->m_row = parent ? parent->childCount() : topLevelItemCount();
    if (parent && !parent->treeWidget()) {
        // The parent itself waits outside the view: joining it costs nothing.
        parent->addChild(node);
    } else if (!m_suspended) {
        if (parent)
            parent->addChild(node);
        else
            addTopLevelItem(node);
    } else {
        node->m_batched = true;
        m_hasBatches = true;
        (parent ? m_batchedChildren[parent] : m_batchedRoots).append(node);
    }
}

void KeyedTree::flushBatches()
{
    if (!m_hasBatches)
        return;
    m_hasBatches = false;
    CodeChange change(this);
    const QList<QTreeWidgetItem*> roots = std::exchange(m_batchedRoots, {});
    const QHash<TreeNode*, QList<QTreeWidgetItem*>> children = std::exchange(m_batchedChildren, {});
    const auto release = [](const QList<QTreeWidgetItem*>& batch, int firstRow) {
        for (qsizetype i = 0; i < batch.size(); ++i) {
            auto* node = static_cast<TreeNode*>(batch[i]);
            node->m_batched = false;
            node->m_row = firstRow + int(i);
        }
    };
    release(roots, topLevelItemCount());
    addTopLevelItems(roots);
    for (auto it = children.begin(); it != children.end(); ++it) {
        release(it.value(), it.key()->childCount());
        it.key()->addChildren(it.value());
    }
}

void KeyedTree::forget(TreeNode* node)
{
    if (!node->m_key.isEmpty()) {
        const auto it = m_byKey.find(TextKey{node->m_key});
        if (it != m_byKey.end() && it.value() == node)
            m_byKey.erase(it);
    }
    const size_t slot = size_t(node->m_index - 1);
    if (node->m_index >= 1 && slot < m_order.size() && m_order[slot] == node) {
        m_order[slot] = nullptr;
        m_firstHole = std::min(m_firstHole, slot);
        --m_count;
    }
    if (m_hasBatches) {
        // Batched children of this node would otherwise be left with nobody to own them.
        if (const auto it = m_batchedChildren.find(node); it != m_batchedChildren.end()) {
            const QList<QTreeWidgetItem*> orphans = it.value();
            m_batchedChildren.erase(it);
            qDeleteAll(orphans);
        }
        if (node->m_batched) {
            m_batchedRoots.removeOne(node);
            for (QList<QTreeWidgetItem*>& list : m_batchedChildren)
                list.removeOne(node);
        }
    }
}

void KeyedTree::compactOrder() const
{
    if (m_firstHole == kNoHole)
        return;
    const auto from = m_order.begin() + std::ptrdiff_t(m_firstHole);
    m_order.erase(std::remove(from, m_order.end(), nullptr), m_order.end());
    for (size_t i = m_firstHole; i < m_order.size(); ++i)
        m_order[i]->m_index = int(i) + 1;
    m_firstHole = kNoHole;
}

int KeyedTree::rowOf(TreeNode* node) const
{
    // QTreeWidgetItem::indexOfChild and the model's own guess scan the siblings from one end,
    // which makes walks over long sibling lists quadratic. The node's last known row is
    // usually right, or a step or two off after a sibling was inserted or removed.
    QTreeWidgetItem* parent = node->parent();
    const int count = parent ? parent->childCount() : topLevelItemCount();
    const auto at = [&](int row) { return parent ? parent->child(row) : topLevelItem(row); };
    const int hint = std::clamp(node->m_row, 0, std::max(count - 1, 0));
    for (int d = 0; hint + d < count || hint - d >= 0; ++d) {
        if (hint + d < count && at(hint + d) == node)
            return node->m_row = hint + d;
        if (d > 0 && hint - d >= 0 && at(hint - d) == node)
            return node->m_row = hint - d;
    }
    return -1;
}

TreeNode* KeyedTree::Node(const QString& key) const { return m_byKey.value(TextKey{key}, nullptr); }

TreeNode* KeyedTree::NodeAt(int index) const
{
    compactOrder();
    if (index < 1 || size_t(index) > m_order.size())
        return nullptr;
    return m_order[size_t(index) - 1];
}

TreeStatus KeyedTree::Remove(const QString& key)
{
    TreeNode* node = Node(key);
    if (!node)
        return NotFound(key);
    Remove(node);
    return {};
}

void KeyedTree::Remove(TreeNode* node)
{
    if (!node)
        return;
    CodeChange change(this);
    if (!node->m_batched) {
        // Taken out at its known row first: QTreeWidgetItem's destructor would look for it
        // among all its siblings.
        const int row = rowOf(node);
        if (QTreeWidgetItem* parent = node->parent())
            parent->takeChild(row);
        else
            takeTopLevelItem(row);
    }
    delete node; // the node and everything under it unregister themselves
}

void KeyedTree::Clear()
{
    CodeChange change(this);
    m_byKey.clear();
    m_order.clear();
    m_firstHole = kNoHole;
    m_count = 0;
    m_hasBatches = false;
    const QList<QTreeWidgetItem*> roots = std::exchange(m_batchedRoots, {});
    const QHash<TreeNode*, QList<QTreeWidgetItem*>> children = std::exchange(m_batchedChildren, {});
    qDeleteAll(roots);
    for (const QList<QTreeWidgetItem*>& list : children)
        qDeleteAll(list);
    QTreeWidget::clear();
}

TreeStatus KeyedTree::Move(TreeNode* node, TreeNode* newParent)
{
    if (!node || !newParent)
        return TreeError{TreeError::kElementNotFound, QStringLiteral("找不到要移动的节点或新的上级节点")};
    flushBatches();
    for (const QTreeWidgetItem* p = newParent; p; p = p->parent())
        if (p == node)
            return TreeError{TreeError::kWouldMakeCycle,
                             QStringLiteral("不能把节点“%1”移到它自己或它的下级节点之下").arg(node->Text())};

    CodeChange change(this);
    // The view holds the expanded and selected states; an item taken out of it loses them.
    std::vector<QTreeWidgetItem*> expanded;
    std::vector<QTreeWidgetItem*> stack{node};
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (item->childCount() == 0)
            continue;
        if (item->isExpanded())
            expanded.push_back(item);
        for (int i = 0; i < item->childCount(); ++i)
            stack.push_back(item->child(i));
    }
    TreeNode* selected = SelectedItem();
    bool selectedInside = false;
    for (const QTreeWidgetItem* p = selected; p && !selectedInside; p = p->parent())
        selectedInside = p == node;

    const int row = rowOf(node);
    if (QTreeWidgetItem* oldParent = node->parent())
        oldParent->takeChild(row);
    else
        takeTopLevelItem(row);
    node->m_row = newParent->childCount();
    newParent->addChild(node);

    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);
    if (selectedInside)
        setCurrentItem(selected);
    return {};
}

TreeNode* KeyedTree::SelectedItem() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : nodeAt(selected.first());
}

void KeyedTree::SetSelectedItem(TreeNode* node)
{
    flushBatches();
    CodeChange change(this);
    if (node)
        setCurrentItem(node);
    else
        clearSelection();
}

void KeyedTree::SetImageList(const ImageList& images)
{
    m_images = images;
    // The nodes ask the list for their pictures; the view only needs to ask again.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void KeyedTree::SetCheckboxes(bool on)
{
    if (on == m_checkboxes)
        return;
    m_checkboxes = on;
    compactOrder();
    for (TreeNode* node : m_order)
        node->emitDataChanged();
}

void KeyedTree::SetLabelEdit(bool on)
{
    m_labelEdit = on;
    setEditTriggers(on ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void KeyedTree::StartLabelEdit()
{
    if (TreeNode* node = SelectedItem()) {
        scrollToItem(node);
        editItem(node, 0); // opens regardless of the edit triggers
    }
}

void KeyedTree::SetRedraw(bool on)
{
    if (on == !m_suspended)
        return;
    m_suspended = !on;
    if (on) {
        flushBatches();
        setUpdatesEnabled(true);
    } else {
        setUpdatesEnabled(false);
    }
}

TreeNode* KeyedTree::nodeAt(const QModelIndex& index) const
{
    return index.isValid() ? AsNode(itemFromIndex(index)) : nullptr;
}

bool KeyedTree::onCheckBox(const QModelIndex& index, QPoint position) const
{
    if (!m_checkboxes || !index.isValid())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.widget = this;
    option.rect = visualRect(index);
    return m_delegate->checkBoxRect(option, index).contains(position);
}

void KeyedTree::labelEditorOpening(const QModelIndex& index, bool& cancel)
{
    const QPersistentModelIndex target(index);
    emit BeforeLabelEdit(cancel);
    if (!target.isValid())
        cancel = true; // the handler removed the node
    if (!cancel)
        m_editing = target;
}

void KeyedTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept(); // right and middle presses leave the selection alone
        return;
    }
    const QPoint position = event->position().toPoint();
    const QPersistentModelIndex index = indexAt(position);
    if (onCheckBox(index, position)) {
        m_checkPressed = index; // toggled on release, without selecting the node
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
    // Only a press on the node itself, not on the +/- indicator beside it, chooses it.
    if (index.isValid() && visualRect(index).contains(position))
        if (TreeNode* node = nodeAt(index); node && node->isSelected())
            emit NodeClick(node);
}

void KeyedTree::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_checkPressed.isValid()) {
        const QPersistentModelIndex pressed = std::exchange(m_checkPressed, QPersistentModelIndex());
        event->accept();
        if (pressed == indexAt(position) && onCheckBox(pressed, position))
            if (TreeNode* node = nodeAt(pressed))
                node->setCheckState(0, node->m_checked ? Qt::Unchecked : Qt::Checked); // raises NodeCheck
    } else if (event->button() == Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
    } else {
        event->accept();
    }
    emit MouseUp(event->button(), event->modifiers(), position);
}

void KeyedTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint position = event->position().toPoint();
    const QPersistentModelIndex index = indexAt(position);
    if (onCheckBox(index, position)) {
        m_checkPressed = index; // the second click of a double click on a check box toggles again
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

void KeyedTree::keyPressEvent(QKeyEvent* event)
{
    const TreeNode* before = SelectedItem();
    QTreeWidget::keyPressEvent(event);
    if (TreeNode* after = SelectedItem(); after && after != before)
        emit NodeClick(after);
}

void KeyedTree::commitData(QWidget* editor)
{
    // The text is taken now and given to AfterLabelEdit once the editor has closed.
    if (!m_editing.isValid())
        return;
    const QMetaProperty property = editor->metaObject()->userProperty();
    m_pendingEdit = PendingEdit{m_editing, property.read(editor).toString()};
}

void KeyedTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab ends the edit as VB's label editor does, instead of opening the next node's.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTreeWidget::closeEditor(editor, hint);
    m_editing = QPersistentModelIndex();
    if (!m_pendingEdit)
        return;
    const PendingEdit edit = *std::exchange(m_pendingEdit, std::nullopt);
    if (!edit.index.isValid())
        return;
    bool cancel = false;
    emit AfterLabelEdit(cancel, edit.text);
    if (cancel)
        return;
    if (TreeNode* node = nodeAt(edit.index))
        node->SetText(edit.text);
}

void PropagateNodeCheck(KeyedTree& tree, TreeNode* node)
{
    if (!node || node->Tree() != &tree)
        return;
    const bool checked = node->Checked();
    // Depth first without recursion: a deep department chain must not exhaust the stack.
    std::vector<TreeNode*> pending;
    for (TreeNode* child = node->Child(); child; child = child->Next())
        pending.push_back(child);
    while (!pending.empty()) {
        TreeNode* current = pending.back();
        pending.pop_back();
        current->SetChecked(checked);
        for (TreeNode* child = current->Child(); child; child = child->Next())
            pending.push_back(child);
    }
}
