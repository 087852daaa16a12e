#include "platform/widgets/keyed_tree.h"

#include "platform/db/connection.h"
#include "platform/widgets/line_height.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>
#include <new>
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
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_tree->m_editor = editor;
        return editor;
    }

    // Rows are as tall as those of a tree with pictures, whether this one shows any or not, so
    // that every tree of the program reads alike; and as tall as a row of Chinese text whatever
    // the row holds (line_height.h): the tree measures its first row for all.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const int row = ChineseLineHeight(opt);
        // The height of a row with a picture and a label only: a check box beside a picture
        // lays the row out tighter.
        opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        size.setHeight(std::max(row, ChineseLineHeight(opt)));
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
// The model the view reads the nodes through. An index's internal pointer is its node.

class KeyedTreeModel : public QAbstractItemModel {
public:
    explicit KeyedTreeModel(KeyedTree* tree) : QAbstractItemModel(tree), m_tree(tree) {}

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        const TreeNode* p = parent.isValid() ? node(parent) : m_tree->m_root;
        if (column != 0 || row < 0 || row >= p->m_children.shown)
            return {};
        TreeNode* child = p->m_children[size_t(row)];
        child->m_row = row;
        return createIndex(row, 0, child);
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        TreeNode* p = node(child)->m_parent;
        if (!p || p == m_tree->m_root)
            return {};
        return createIndex(m_tree->rowOf(p), 0, p);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.column() > 0)
            return 0;
        return (parent.isValid() ? node(parent) : m_tree->m_root)->m_children.shown;
    }

    int columnCount(const QModelIndex& = {}) const override { return 1; }

    bool hasChildren(const QModelIndex& parent = {}) const override { return rowCount(parent) > 0; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const TreeNode* n = node(index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole: return n->m_text;
        case Qt::DecorationRole: return n->m_image != 0 ? QVariant(m_tree->m_images.Icon(n->m_image)) : QVariant();
        case Qt::CheckStateRole:
            return m_tree->m_checkboxes ? QVariant(int(n->m_checked ? Qt::Checked : Qt::Unchecked)) : QVariant();
        case Qt::BackgroundRole:
            return n->m_hasBackColor ? QVariant(QBrush(m_tree->m_backColors.value(n))) : QVariant();
        default: return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        TreeNode* n = node(index);
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            n->SetText(value.toString());
            return true;
        }
        if (role == Qt::CheckStateRole) {
            // Code ticks through SetChecked, which never comes here: this is the user's toggle
            // (a click, Space through the delegate, or an assistive tool's toggle action).
            const bool checked = value.toInt() == Qt::Checked;
            if (!m_tree->m_checkboxes || checked == n->m_checked)
                return true;
            n->m_checked = checked;
            emit dataChanged(index, index, {Qt::CheckStateRole});
            emit m_tree->NodeCheck(n);
            return true;
        }
        return false;
    }

    static TreeNode* node(const QModelIndex& index) { return static_cast<TreeNode*>(index.internalPointer()); }

    QModelIndex indexOf(const TreeNode* n) const
    {
        if (!n || n == m_tree->m_root)
            return {};
        return createIndex(m_tree->rowOf(n), 0, const_cast<TreeNode*>(n));
    }

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;

private:
    KeyedTree* m_tree;
};

// ---------------------------------------------------------------------------------------------
// TreeNodeList

void TreeNodeList::insert(size_t at, TreeNode* node)
{
    // Full when the count is 4 or a power of two above it (or the list is new).
    const bool full = m_size == 0 || (m_size >= 4 && (m_size & (m_size - 1)) == 0);
    if (full) {
        const size_t capacity = m_size == 0 ? 4 : size_t(m_size) * 2;
        auto* grown = static_cast<TreeNode**>(std::realloc(m_data, capacity * sizeof(TreeNode*)));
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
    }
    std::memmove(m_data + at + 1, m_data + at, (size_t(m_size) - at) * sizeof(TreeNode*));
    m_data[at] = node;
    ++m_size;
}

void TreeNodeList::erase(size_t at)
{
    std::memmove(m_data + at, m_data + at + 1, (size_t(m_size) - at - 1) * sizeof(TreeNode*));
    --m_size;
}

std::vector<TreeNode*> TreeNodeList::take()
{
    std::vector<TreeNode*> all(begin(), end());
    std::free(std::exchange(m_data, nullptr));
    m_size = 0;
    shown = 0;
    return all;
}

// ---------------------------------------------------------------------------------------------
// TreeNode

// A node of 120 bytes takes a 128-byte chunk of the allocator; one more byte, a 144-byte one.
static_assert(sizeof(void*) != 8 || sizeof(TreeNode) <= 120);

TreeNode::TreeNode(KeyedTree* tree, const QString& key, const QString& text, int image)
    : m_tree(tree), m_key(key), m_text(text), m_image(image)
{
}

int TreeNode::Index() const
{
    m_tree->compactOrder();
    return m_index;
}

void TreeNode::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_tree->nodeChanged(this, Qt::DisplayRole);
}

void TreeNode::SetImage(int image)
{
    if (image == m_image)
        return;
    m_image = image;
    m_tree->nodeChanged(this, Qt::DecorationRole);
}

void TreeNode::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (m_tree->m_checkboxes)
        m_tree->nodeChanged(this, Qt::CheckStateRole);
}

QColor TreeNode::BackColor() const { return m_hasBackColor ? m_tree->m_backColors.value(this) : QColor(); }

void TreeNode::SetBackColor(const QColor& color)
{
    if (color.isValid()) {
        m_tree->m_backColors.insert(this, color);
        m_hasBackColor = true;
    } else if (m_hasBackColor) {
        m_tree->m_backColors.remove(this);
        m_hasBackColor = false;
    }
    m_tree->nodeChanged(this, Qt::BackgroundRole);
}

bool TreeNode::Expanded() const { return m_tree->isExpanded(m_tree->IndexOf(this)); }

void TreeNode::SetExpanded(bool expanded)
{
    const QModelIndex index = m_tree->IndexOf(this);
    KeyedTree::CodeChange change(m_tree);
    m_tree->setExpanded(index, expanded);
}

void TreeNode::EnsureVisible()
{
    const QModelIndex index = m_tree->IndexOf(this);
    KeyedTree::CodeChange change(m_tree);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_tree->setExpanded(p, true);
    m_tree->scrollTo(index);
}

bool TreeNode::Selected() const { return m_tree->selectionModel()->isSelected(m_tree->IndexOf(this)); }

void TreeNode::SetSelected(bool selected)
{
    if (selected)
        m_tree->SetSelectedItem(this);
    else if (Selected())
        m_tree->SetSelectedItem(nullptr);
}

TreeNode* TreeNode::Parent() const { return m_parent == m_tree->m_root ? nullptr : m_parent; }

// The walks below note each node's row as they pass it, so walking a long list of siblings
// with Next stays linear.

TreeNode* TreeNode::Child() const
{
    if (m_children.empty())
        return nullptr;
    TreeNode* first = m_children[0];
    first->m_row = 0;
    return first;
}

TreeNode* TreeNode::Next() const
{
    if (!m_parent)
        return nullptr;
    const int row = m_tree->rowOf(this) + 1;
    if (size_t(row) >= m_parent->m_children.size())
        return nullptr;
    TreeNode* next = m_parent->m_children[size_t(row)];
    next->m_row = row;
    return next;
}

TreeNode* TreeNode::FirstSibling() const { return m_parent ? m_parent->Child() : nullptr; }

TreeNode* TreeNode::Root() const
{
    const TreeNode* node = this;
    while (node->m_parent && node->m_parent != m_tree->m_root)
        node = node->m_parent;
    return const_cast<TreeNode*>(node);
}

// ---------------------------------------------------------------------------------------------
// KeyedTree

KeyedTree::KeyedTree(QWidget* parent) : QTreeView(parent)
{
    m_root = new TreeNode(this, QString(), QString(), 0);
    m_model = new KeyedTreeModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true); // keeps layout linear in the number of rows
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_delegate = new KeyedTreeDelegate(this);
    setItemDelegate(m_delegate);

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_codeDepth == 0)
            if (TreeNode* node = NodeOf(index))
                emit Expand(node);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (m_codeDepth == 0)
            if (TreeNode* node = NodeOf(index))
                emit Collapse(node);
    });
}

KeyedTree::~KeyedTree()
{
    // The view lets go of the model before the nodes go; with every key and number going at
    // once, the nodes need not take theirs out one by one.
    setModel(nullptr);
    m_byKey.clear();
    m_order.clear();
    m_waitingParents.clear();
    m_backColors.clear();
    destroy(m_root, false);
}

TreeNode* KeyedTree::NodeOf(const QModelIndex& index) const
{
    return index.isValid() && index.model() == m_model ? KeyedTreeModel::node(index) : nullptr;
}

QModelIndex KeyedTree::IndexOf(const TreeNode* node) const
{
    if (!node || node->m_tree != this)
        return {};
    flushBatches();
    return m_model->indexOf(node);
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
        attach(m_root, node);
        return node;
    }
    switch (relation) {
    case Relation::Child: attach(relative, node); break;
    case Relation::Last: attach(relative->m_parent, node); break;
    case Relation::First: {
        // Before every sibling, also those waiting for the view.
        flushBatches();
        TreeNode* parent = relative->m_parent;
        node->m_parent = parent;
        node->m_row = 0;
        const bool shown = isShown(parent);
        if (shown)
            m_model->beginInsertRows(m_model->indexOf(parent), 0, 0);
        parent->m_children.insert(0, node);
        ++parent->m_children.shown;
        if (shown)
            m_model->endInsertRows();
        break;
    }
    }
    return node;
}

void KeyedTree::attach(TreeNode* parent, TreeNode* node)
{
    node->m_parent = parent;
    node->m_row = int(parent->m_children.size());
    if (!isShown(parent)) {
        // The parent itself is not in the view yet: joining it costs nothing.
        parent->m_children.push_back(node);
        ++parent->m_children.shown;
    } else if (!m_suspended) {
        const int row = int(parent->m_children.size());
        m_model->beginInsertRows(m_model->indexOf(parent), row, row);
        parent->m_children.push_back(node);
        ++parent->m_children.shown;
        m_model->endInsertRows();
    } else {
        parent->m_children.push_back(node);
        node->m_waiting = true;
        if (!parent->m_hasWaiting) {
            parent->m_hasWaiting = true;
            m_waitingParents.push_back(parent);
        }
    }
}

bool KeyedTree::isShown(const TreeNode* node) const
{
    for (; node && node != m_root; node = node->m_parent)
        if (node->m_waiting || !node->m_parent)
            return false;
    return node == m_root;
}

void KeyedTree::flushBatches() const
{
    if (m_waitingParents.empty())
        return;
    auto* self = const_cast<KeyedTree*>(this);
    CodeChange change(self);
    // In the order the batches began: a parent's own batch is shown before its children's.
    const std::vector<TreeNode*> parents = std::exchange(m_waitingParents, {});
    for (TreeNode* parent : parents) {
        parent->m_hasWaiting = false;
        const int first = parent->m_children.shown;
        const int last = int(parent->m_children.size()) - 1;
        if (last < first)
            continue;
        const bool shown = isShown(parent);
        if (shown)
            m_model->beginInsertRows(m_model->indexOf(parent), first, last);
        for (int row = first; row <= last; ++row)
            parent->m_children[size_t(row)]->m_waiting = false;
        parent->m_children.shown = last + 1;
        if (shown)
            m_model->endInsertRows();
    }
}

void KeyedTree::nodeChanged(TreeNode* node, int role)
{
    if (!isShown(node))
        return;
    const QModelIndex index = m_model->indexOf(node);
    emit m_model->dataChanged(index, index, {role});
}

TreeStatus KeyedTree::AddNodes(QList<NewNode> nodes, const QList<qsizetype>& placing)
{
    const qsizetype n = nodes.size();
    const TreeError misplaced{TreeError::kElementNotFound, QStringLiteral("要添加的节点的上级或位置不在所添加的节点中")};

    // Everything is checked before the tree changes.
    for (const NewNode& node : std::as_const(nodes)) {
        if (node.parent < -1 || node.parent >= n)
            return misplaced;
    }
    std::vector<qsizetype> order;
    if (!placing.isEmpty()) {
        if (placing.size() != n)
            return misplaced;
        std::vector<bool> seen(size_t(n), false);
        order.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype at = placing.at(i);
            if (at < 0 || at >= n || seen[size_t(at)])
                return misplaced;
            seen[size_t(at)] = true;
            order[size_t(i)] = at;
        }
    }
    // Every node must lead up to the top level; a loop of parents never does.
    {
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
    }

    // The nodes, registered under their keys; a key met twice takes them all back out.
    std::vector<TreeNode*> made(size_t(n), nullptr);
    m_byKey.reserve(m_byKey.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        const NewNode& wanted = nodes.at(i);
        auto* node = new TreeNode(this, wanted.key, wanted.text, wanted.image);
        // The row hint holds the parent's position until the node is placed: the list goes
        // before then.
        node->m_row = int(wanted.parent);
        made[size_t(i)] = node;
        if (wanted.key.isEmpty())
            continue;
        TreeNode*& slot = m_byKey[TextKey{node->m_key}];
        if (slot) {
            const QString key = wanted.key;
            for (TreeNode* undo : made)
                if (undo)
                    destroy(undo);
            return KeyTaken(key);
        }
        slot = node;
    }
    // The texts now live in the nodes.
    nodes = QList<NewNode>();
    m_order.reserve(m_order.size() + size_t(n));
    for (TreeNode* node : made) {
        m_order.push_back(node);
        node->m_index = int(m_order.size());
    }
    m_count += int(n);

    // Each node last under its parent, in placing order; outside the view, which then gets
    // the top-level nodes, whole, in one insertion.
    flushBatches(); // nodes waiting in a batch were added earlier and stand before these
    std::vector<TreeNode*> roots;
    const auto place = [&](qsizetype at) {
        TreeNode* node = made[size_t(at)];
        const qsizetype parent = node->m_row;
        if (parent < 0) {
            roots.push_back(node);
            return;
        }
        TreeNode* p = made[size_t(parent)];
        node->m_parent = p;
        node->m_row = int(p->m_children.size());
        p->m_children.push_back(node);
        ++p->m_children.shown;
    };
    if (order.empty()) {
        for (qsizetype i = 0; i < n; ++i)
            place(i);
    } else {
        for (const qsizetype at : order)
            place(at);
    }
    if (roots.empty())
        return {};
    const int first = int(m_root->m_children.size());
    m_model->beginInsertRows(QModelIndex(), first, first + int(roots.size()) - 1);
    for (TreeNode* root : roots) {
        root->m_parent = m_root;
        root->m_row = int(m_root->m_children.size());
        m_root->m_children.push_back(root);
    }
    m_root->m_children.shown = int(m_root->m_children.size());
    m_model->endInsertRows();
    return {};
}

void KeyedTree::destroy(TreeNode* node, bool forgetting)
{
    // Depth first without recursion: a deep department chain must not exhaust the stack.
    std::vector<TreeNode*> pending{node};
    while (!pending.empty()) {
        TreeNode* current = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), current->m_children.begin(), current->m_children.end());
        if (forgetting && current != m_root)
            forget(current);
        delete current;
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
    if (node->m_hasBackColor)
        m_backColors.remove(node);
    if (node->m_hasWaiting) {
        const auto it = std::find(m_waitingParents.begin(), m_waitingParents.end(), node);
        if (it != m_waitingParents.end())
            m_waitingParents.erase(it);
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

int KeyedTree::rowOf(const TreeNode* node) const
{
    // The node's last known row is usually right, or a step or two off after a sibling was
    // inserted or removed; searching outwards from it keeps walks over long sibling lists
    // linear.
    const TreeNode* parent = node->m_parent;
    if (!parent)
        return -1;
    const TreeNodeList& siblings = parent->m_children;
    const int count = int(siblings.size());
    const int hint = std::clamp(node->m_row, 0, std::max(count - 1, 0));
    for (int d = 0; hint + d < count || hint - d >= 0; ++d) {
        if (hint + d < count && siblings[size_t(hint + d)] == node)
            return node->m_row = hint + d;
        if (d > 0 && hint - d >= 0 && siblings[size_t(hint - d)] == node)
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
    if (!node || node->m_tree != this || node == m_root)
        return;
    abandonLabelEdit(node);
    CodeChange change(this);
    TreeNode* parent = node->m_parent;
    const int row = rowOf(node);
    // A node waiting for the view leaves without the view hearing of it.
    const bool shown = isShown(node);
    if (shown)
        m_model->beginRemoveRows(m_model->indexOf(parent), row, row);
    parent->m_children.erase(size_t(row));
    if (row < parent->m_children.shown)
        --parent->m_children.shown;
    if (shown)
        m_model->endRemoveRows();
    destroy(node);
}

void KeyedTree::Clear()
{
    abandonLabelEdit(m_root);
    CodeChange change(this);
    m_model->beginResetModel();
    for (TreeNode* node : m_root->m_children.take())
        destroy(node, false);
    m_root->m_children.shown = 0;
    m_root->m_hasWaiting = false;
    m_waitingParents.clear();
    m_byKey.clear();
    m_order.clear();
    m_backColors.clear();
    m_firstHole = kNoHole;
    m_count = 0;
    m_model->endResetModel();
}

TreeStatus KeyedTree::Move(TreeNode* node, TreeNode* newParent)
{
    if (!node || !newParent || node->m_tree != this || newParent->m_tree != this)
        return TreeError{TreeError::kElementNotFound, QStringLiteral("找不到要移动的节点或新的上级节点")};
    for (const TreeNode* p = newParent; p; p = p->m_parent)
        if (p == node)
            return TreeError{TreeError::kWouldMakeCycle,
                             QStringLiteral("不能把节点“%1”移到它自己或它的下级节点之下").arg(node->Text())};
    abandonLabelEdit(node);
    flushBatches();

    CodeChange change(this);
    // The view holds the expanded and selected states; a node taken out of it loses them.
    std::vector<TreeNode*> expanded;
    std::vector<TreeNode*> stack{node};
    while (!stack.empty()) {
        TreeNode* current = stack.back();
        stack.pop_back();
        if (current->m_children.empty())
            continue;
        if (isExpanded(m_model->indexOf(current)))
            expanded.push_back(current);
        stack.insert(stack.end(), current->m_children.begin(), current->m_children.end());
    }
    TreeNode* selected = SelectedItem();
    bool selectedInside = false;
    for (const TreeNode* p = selected; p && !selectedInside; p = p->m_parent)
        selectedInside = p == node;

    TreeNode* oldParent = node->m_parent;
    const int row = rowOf(node);
    m_model->beginRemoveRows(m_model->indexOf(oldParent), row, row);
    oldParent->m_children.erase(size_t(row));
    --oldParent->m_children.shown;
    m_model->endRemoveRows();

    const int at = int(newParent->m_children.size());
    m_model->beginInsertRows(m_model->indexOf(newParent), at, at);
    node->m_parent = newParent;
    node->m_row = at;
    newParent->m_children.push_back(node);
    ++newParent->m_children.shown;
    m_model->endInsertRows();

    for (TreeNode* item : expanded)
        setExpanded(m_model->indexOf(item), true);
    if (selectedInside)
        setCurrentIndex(m_model->indexOf(selected));
    return {};
}

QModelIndex KeyedTree::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

TreeNode* KeyedTree::SelectedItem() const { return NodeOf(selectedIndex()); }

void KeyedTree::SetSelectedItem(TreeNode* node)
{
    const QModelIndex index = IndexOf(node);
    CodeChange change(this);
    if (index.isValid())
        setCurrentIndex(index);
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
    // Every node's check box comes or goes: the view asks again.
    scheduleDelayedItemsLayout();
    viewport()->update();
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
        const QModelIndex index = IndexOf(node);
        scrollTo(index);
        edit(index); // opens regardless of the edit triggers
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

// The view decides what a press, a drag or a key selects (a press beside a leaf's text selects
// it too); the handler learns of it from what the input left selected, so it can never miss a
// node the user sees highlighted. Input the view handles within other input (a double click
// it takes for a press) is part of the outer one, which raises the click.
template <class Handle>
void KeyedTree::userInput(Handle&& handle)
{
    if (m_inputDepth > 0) {
        handle();
        return;
    }
    const QPersistentModelIndex before = selectedIndex();
    m_choseAgain = false;
    ++m_inputDepth;
    handle();
    --m_inputDepth;
    const QModelIndex after = selectedIndex();
    if (std::exchange(m_choseAgain, false) || after != before)
        if (TreeNode* node = NodeOf(after))
            emit NodeClick(node);
}

void KeyedTree::abandonLabelEdit(const TreeNode* under)
{
    const TreeNode* edited = NodeOf(m_editing);
    while (edited && edited != under)
        edited = edited->m_parent;
    if (!edited || !m_editor)
        return;
    // Closed as Escape closes it. Left open, the view would commit the text to the node it
    // makes current in place of the removed one, in the middle of the removal.
    m_editing = QPersistentModelIndex();
    m_pendingEdit.reset();
    QTreeView::closeEditor(std::exchange(m_editor, nullptr), QAbstractItemDelegate::RevertModelCache);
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
    userInput([&] {
        QTreeView::mousePressEvent(event);
        // A press on the selected node's text chooses it again (first-use loaders rely on it).
        if (index.isValid() && visualRect(index).contains(position) && selectionModel()->isSelected(index))
            m_choseAgain = true;
    });
}

void KeyedTree::mouseMoveEvent(QMouseEvent* event)
{
    // The view never saw the press on a check box, and would take the hand's slight move before
    // the release for a drag that selects: until the button comes up it is still a click on the box.
    if (m_checkPressed.isValid()) {
        if (event->buttons() & Qt::LeftButton) {
            event->accept();
            return;
        }
        m_checkPressed = QPersistentModelIndex(); // its release went elsewhere
    }
    userInput([&] { QTreeView::mouseMoveEvent(event); }); // a drag with the button down selects
}

void KeyedTree::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_checkPressed.isValid()) {
        const QPersistentModelIndex pressed = std::exchange(m_checkPressed, QPersistentModelIndex());
        event->accept();
        if (pressed == indexAt(position) && onCheckBox(pressed, position))
            if (TreeNode* node = NodeOf(pressed))
                m_model->setData(pressed, int(node->m_checked ? Qt::Unchecked : Qt::Checked),
                                 Qt::CheckStateRole); // raises NodeCheck
    } else if (event->button() == Qt::LeftButton) {
        QTreeView::mouseReleaseEvent(event);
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
    userInput([&] { QTreeView::mouseDoubleClickEvent(event); });
    emit DblClick();
}

void KeyedTree::keyPressEvent(QKeyEvent* event)
{
    userInput([&] { QTreeView::keyPressEvent(event); });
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
    QTreeView::closeEditor(editor, hint);
    m_editing = QPersistentModelIndex();
    m_editor = nullptr;
    if (!m_pendingEdit)
        return;
    const PendingEdit edit = *std::exchange(m_pendingEdit, std::nullopt);
    // While a statement waits for another program's lock, the window manager can still take
    // the focus away and so end the edit; the handler writes, so it runs after the wait.
    if (db::LockWaitInProgress()) {
        db::AfterLockWait([tree = QPointer<KeyedTree>(this), edit] {
            if (tree)
                tree->finishLabelEdit(edit);
        });
        return;
    }
    finishLabelEdit(edit);
}

void KeyedTree::finishLabelEdit(const PendingEdit& edit)
{
    // Gone meanwhile: removed with its node, or the edit abandoned.
    if (!edit.index.isValid())
        return;
    bool cancel = false;
    emit AfterLabelEdit(cancel, edit.text);
    if (cancel)
        return;
    if (TreeNode* node = NodeOf(edit.index))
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
