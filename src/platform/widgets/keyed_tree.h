#pragma once
// VB's TreeView over QTreeView and a model of its own: nodes found by unique string keys, each with a text, a tag,
// a picture number, a tick, a background colour and an expanded state, raising NodeClick,
// NodeCheck, Expand, Collapse, DblClick, MouseUp and the label-edit events as VB does.
//
// Nodes
//   - Keys are exact (case-sensitive) texts, unique within a tree, found in O(1). An empty key
//     means a node without a key: it can be reached by index or by walking, not by Node().
//   - Index is VB's Node.Index: nodes are numbered 1, 2, ... in the order they were added.
//     Moving a node keeps its number. Removing nodes renumbers the later ones (as VB's Nodes
//     collection does), so `for i = 1 .. Count()` over NodeAt(i) always visits every node.
//   - A TreeNode pointer stays valid until its node is removed (Remove, Clear, or removal of an
//     ancestor), like a VB Node reference.
//   - Tick, tag, picture and background are kept when a node is moved.
//
// Events (Qt signals)
//   - NodeClick(node): the user chose a node: a press anywhere on its row (not on a parent's
//     +/- indicator or a check box), a drag onto it, or a move with the keyboard. Whatever input
//     leaves another node selected raises it once, after the view is done with the input; a
//     click on the text of the node that is already selected raises it again. Selecting from
//     code (SetSelectedItem, TreeNode::SetSelected) raises nothing, as in VB; a dialog that
//     wants its handler to run calls it itself.
//   - NodeCheck(node): ONLY the user's click on a node's check box, the Space key on the
//     current node, or an assistive tool's toggle. The tick has already changed when it comes.
//     TreeNode::SetChecked never raises it. A click on a check box does not select the node, nor
//     does a press on one that moves a little before its release.
//   - Expand(node) / Collapse(node): the user opened or closed a node (the +/- indicator, a
//     double click, the keyboard). Expanding from code (SetExpanded, EnsureVisible, Move)
//     raises nothing. A handler may add children to the node it gets; they show at once.
//   - DblClick(): a left double click in the tree, after the click it contains has been
//     handled; the handler works on SelectedItem(), as in VB.
//   - MouseUp(button, modifiers, position): every mouse-button release over the nodes' area;
//     the position is in pixels of the viewport. Right and middle presses neither select nor
//     raise NodeClick (VB's right-click acts on the selected node, not the one under the pointer).
//   - BeforeLabelEdit(Cancel): the user (slow click on the selected node, or F2) or
//     StartLabelEdit is about to open the label editor on the selected node; Cancel = true
//     keeps it closed.
//   - AfterLabelEdit(Cancel, NewString): the user ended the edit with Enter or by leaving the
//     editor. It runs after the editor has closed, with the node still showing its old text;
//     when no handler sets Cancel, the node's text becomes NewString. Escape abandons the edit
//     without raising it, and so does removing the edited node, an ancestor of it or every
//     node (Remove, Clear), or moving the node or an ancestor of it (Move). An edit that ends
//     while a statement waits for another program's lock (the window manager took the focus)
//     raises it once the wait is over.
//   Handlers may show message boxes: nothing of the tree is in the middle of a change then.
//
// Not carried: VB's automatic label editing by default (here LabelEdit is off until a dialog
// turns it on; StartLabelEdit works either way), sorting, full paths, drag and drop, the
// refusal of keys that look like numbers.
//
// Bulk loads: with SetRedraw(false) nodes added at the top level or as children are gathered
// and handed to the view in batches when the redraw comes back on (or when code asks the view
// about a node: its index, expansion, selection), so tens of thousands of nodes load in linear
// time. Keep the redraw off while loading large trees, and meanwhile ask about the tree through
// KeyedTree and TreeNode members only (the view's model does not see a batch yet).
// Walking siblings with Next, NodeAt loops and removing nodes one by one stay linear too.
//
// Accessibility: give the tree an accessible name (setAccessibleName, or LabelFor of
// events.h); node texts are read as the items' names.

#include "platform/text_key.h"
#include "platform/widgets/image_list.h"

#include <QColor>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>
#include <cstdlib>
#include <optional>
#include <vector>

class KeyedTree;
class KeyedTreeDelegate;
class TreeNode;

// Why a tree operation failed, with the error numbers VB's tree raised, so an error box can
// show number and text as the dialog's other errors.
struct TreeError {
    int number = 0;
    QString description;

    static constexpr int kElementNotFound = 35601; // no node with that key
    static constexpr int kKeyNotUnique = 35602;    // a node with that key exists already
    static constexpr int kWouldMakeCycle = 35614;  // a node cannot go under itself
};

// Success or the error.
class [[nodiscard]] TreeStatus {
public:
    TreeStatus() = default;
    TreeStatus(TreeError error) : m_error(std::move(error)) {}
    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const TreeError& error() const { return *m_error; }

private:
    std::optional<TreeError> m_error;
};

// The node that was added, or why not.
class [[nodiscard]] NodeResult {
public:
    NodeResult(TreeNode* node) : m_node(node) {}
    NodeResult(TreeError error) : m_error(std::move(error)) {}
    bool ok() const { return m_node != nullptr; }
    explicit operator bool() const { return ok(); }
    TreeNode* node() const { return m_node; }
    TreeNode* operator->() const { return m_node; }
    const TreeError& error() const { return m_error; }

private:
    TreeNode* m_node = nullptr;
    TreeError m_error;
};

// A node's children in order: one pointer and two counts, so that the node fits the allocator's
// next smaller size class (every node of a large tree pays for this list, most of them empty).
class TreeNodeList {
public:
    TreeNodeList() = default;
    ~TreeNodeList() { std::free(m_data); }
    TreeNodeList(const TreeNodeList&) = delete;
    TreeNodeList& operator=(const TreeNodeList&) = delete;

    size_t size() const { return size_t(m_size); }
    bool empty() const { return m_size == 0; }
    TreeNode* operator[](size_t i) const { return m_data[i]; }
    TreeNode* const* begin() const { return m_data; }
    TreeNode* const* end() const { return m_data + m_size; }
    void insert(size_t at, TreeNode* node);
    void push_back(TreeNode* node) { insert(size(), node); }
    void erase(size_t at);
    // Empties the list, handing over what it held.
    std::vector<TreeNode*> take();

private:
    TreeNode** m_data = nullptr;
    int m_size = 0; // the capacity follows from it: 4, then the power of two at or above it

public:
    // The children the view knows of: the first `shown`; the rest wait for their batch.
    int shown = 0;
};

// One node. Made and deleted only by KeyedTree. Nodes are plain objects, not view items: the
// view reads them through the tree's own model, so a node takes half the memory a view item
// with its private part does, and large trees load in far less time.
class TreeNode {
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    KeyedTree* Tree() const { return m_tree; }
    const QString& Key() const { return m_key; }
    int Index() const;

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    const QString& Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    // Picture number in the tree's image list; 0 for none. A number the list does not hold
    // shows no picture but is kept (dialogs read it back as a state).
    int Image() const { return m_image; }
    void SetImage(int image);
    // The tick, kept also while the tree shows no check boxes.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // Invalid colour: the tree's normal background.
    QColor BackColor() const;
    void SetBackColor(const QColor& color);

    bool Expanded() const;
    void SetExpanded(bool expanded);
    // Expands every ancestor and scrolls the node into view.
    void EnsureVisible();
    bool Selected() const;
    // true selects this node (the only selected one); false leaves the tree without selection
    // when this node was selected.
    void SetSelected(bool selected);

    // Navigation; nullptr where VB gives Nothing.
    TreeNode* Parent() const;
    int Children() const { return int(m_children.size()); } // number of direct children
    TreeNode* Child() const;                                // first child
    TreeNode* Next() const;                                 // next sibling
    TreeNode* FirstSibling() const;                         // first node under the same parent (maybe this node)
    TreeNode* Root() const;                                 // the top-level ancestor (this node at the top level)

private:
    friend class KeyedTree;
    friend class KeyedTreeModel;
    TreeNode(KeyedTree* tree, const QString& key, const QString& text, int image);
    ~TreeNode() = default;

    KeyedTree* m_tree;
    TreeNode* m_parent = nullptr; // the tree's hidden root above the top level
    TreeNodeList m_children;      // owned
    QString m_key;
    QString m_text;
    QString m_tag;
    int m_image = 0;
    int m_index = 0;
    mutable int m_row = 0; // last known row under its parent; a hint, checked before use
    bool m_checked : 1 = false;
    bool m_waiting : 1 = false;      // added while the redraw was off, not yet shown to the view
    bool m_hasWaiting : 1 = false;   // has children waiting for their batch
    bool m_hasBackColor : 1 = false; // has an entry among the tree's colours
};

class KeyedTreeModel;

class KeyedTree : public QTreeView {
    Q_OBJECT
public:
    // Where Add places a node relative to another: First = first sibling of it, Last = last
    // sibling of it, Child = last child of it.
    enum class Relation { First, Last, Child };

    explicit KeyedTree(QWidget* parent = nullptr);
    ~KeyedTree() override;

    // Adds a node at the end of the top level.
    NodeResult AddRoot(const QString& key, const QString& text, int image = 0);
    // Adds a node relative to the node with key `relative`. Fails with kElementNotFound when
    // there is no such node and with kKeyNotUnique when `key` is taken; the tree is unchanged.
    NodeResult Add(const QString& relative, Relation relation, const QString& key, const QString& text, int image = 0);

    // One node of AddNodes.
    struct NewNode {
        QString key;
        QString text;
        int image = 0;
        qsizetype parent = -1; // the position of its parent in the same list; -1: the top level
    };
    // Adds a whole tree (or forest) at once, far cheaper than Add for each node: the nodes are
    // numbered in the order of `nodes` and take their places outside the view, which gets
    // them in one insertion. Each goes last under its parent (top-level ones at the end of the
    // top level) in the order `placing` gives, a list of every position in `nodes` once;
    // without it, in the order of `nodes`. So siblings may stand in another order than their
    // numbers. Fails, with the tree unchanged, with kKeyNotUnique when a key is taken (in the
    // tree or twice in `nodes`), kElementNotFound for a parent or placing position that is
    // not in `nodes`, and kWouldMakeCycle when parents form a loop. A list handed over with
    // std::move is let go as soon as its nodes are made, which lowers the load's peak.
    TreeStatus AddNodes(QList<NewNode> nodes, const QList<qsizetype>& placing = {});

    // nullptr when no node has that key (an empty key finds nothing).
    TreeNode* Node(const QString& key) const;
    // VB's Nodes(i), 1-based in the order of adding; nullptr outside 1..Count().
    TreeNode* NodeAt(int index) const;
    int Count() const { return m_count; }

    // Remove a node with everything under it.
    TreeStatus Remove(const QString& key);
    void Remove(TreeNode* node);
    void Clear();

    // Makes `node`, with everything under it, the last child of `newParent` (VB's
    // Set node.Parent = newParent). Keys, indexes, tags, pictures, ticks, expanded states and
    // the order under the node are kept. Fails with kElementNotFound for a null node or parent
    // and with kWouldMakeCycle when newParent is the node or lies under it. A label edit of the
    // node or of one under it is abandoned.
    TreeStatus Move(TreeNode* node, TreeNode* newParent);

    TreeNode* SelectedItem() const;
    // Selects from code (raises no NodeClick); nullptr leaves no node selected.
    void SetSelectedItem(TreeNode* node);

    void SetImageList(const ImageList& images);
    const ImageList& Images() const { return m_images; }

    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool on);

    // On: the user can edit a label (click on the selected node, or F2). Off: only
    // StartLabelEdit opens the editor.
    bool LabelEdit() const { return m_labelEdit; }
    void SetLabelEdit(bool on);
    // Opens the label editor on the selected node (after BeforeLabelEdit); nothing without one.
    void StartLabelEdit();

    // Redraw off: no painting, nodes gathered into batches (see the top of this file).
    bool Redraw() const { return !m_suspended; }
    void SetRedraw(bool on);

    // The view's index of a node (its batch is shown first); invalid for nullptr.
    QModelIndex IndexOf(const TreeNode* node) const;
    // Where the node stands in the viewport.
    QRect visualItemRect(const TreeNode* node) const { return visualRect(IndexOf(node)); }
    // The node at a view index; nullptr for an invalid one.
    TreeNode* NodeOf(const QModelIndex& index) const;

signals:
    void NodeClick(TreeNode* node);
    void NodeCheck(TreeNode* node);
    void Expand(TreeNode* node);
    void Collapse(TreeNode* node);
    void DblClick();
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void BeforeLabelEdit(bool& Cancel);
    void AfterLabelEdit(bool& Cancel, const QString& NewString);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TreeNode;
    friend class KeyedTreeDelegate;
    friend class KeyedTreeModel;

    // Changes made by code: expansions during them are not the user's.
    struct CodeChange {
        explicit CodeChange(KeyedTree* tree) : tree(tree) { ++tree->m_codeDepth; }
        ~CodeChange() { --tree->m_codeDepth; }
        KeyedTree* tree;
    };

    NodeResult addNode(TreeNode* relative, Relation relation, const QString& key, const QString& text, int image);
    // Appends `node` under `parent`, telling the view, or keeping it for the batch while the
    // redraw is off.
    void attach(TreeNode* parent, TreeNode* node);
    // Shows the view every node waiting in a batch.
    void flushBatches() const;
    bool isShown(const TreeNode* node) const;
    void nodeChanged(TreeNode* node, int role);
    // Deletes the node and everything under it, letting go of their keys and numbers unless
    // the whole tree goes; the node must be out of its parent's children already.
    void destroy(TreeNode* node, bool forgetting = true);
    void forget(TreeNode* node);
    void compactOrder() const;
    int rowOf(const TreeNode* node) const;
    bool onCheckBox(const QModelIndex& index, QPoint position) const;
    QModelIndex selectedIndex() const;
    // Lets the view handle one piece of the user's input, then raises NodeClick once when it
    // left another node selected (or chose the selected one again).
    template <class Handle>
    void userInput(Handle&& handle);
    void labelEditorOpening(const QModelIndex& index, bool& cancel);
    // Closes the label editor without AfterLabelEdit when it edits `under` or a node below it.
    void abandonLabelEdit(const TreeNode* under);

    KeyedTreeModel* m_model = nullptr;
    TreeNode* m_root = nullptr;        // above the top level; not a node of the tree
    QHash<TextKey, TreeNode*> m_byKey; // views the nodes' own keys
    // Nodes in the order of adding; removed nodes leave nullptr holes until the next read,
    // which closes them from the first hole on.
    mutable std::vector<TreeNode*> m_order;
    static constexpr size_t kNoHole = size_t(-1);
    mutable size_t m_firstHole = kNoHole;
    int m_count = 0;
    // Parents with children waiting for the view while the redraw is off.
    mutable std::vector<TreeNode*> m_waitingParents;
    QHash<const TreeNode*, QColor> m_backColors;

    ImageList m_images;
    KeyedTreeDelegate* m_delegate = nullptr;
    bool m_checkboxes = false;
    bool m_labelEdit = false;
    bool m_suspended = false;
    int m_codeDepth = 0;

    int m_inputDepth = 0;                 // user input the view is handling (and input within it)
    bool m_choseAgain = false;            // the input pressed the selected node's text
    QPersistentModelIndex m_checkPressed; // a left press on this node's check box
    QPersistentModelIndex m_editing;      // the node whose label editor is open
    QPointer<QWidget> m_editor;           // that editor
    struct PendingEdit {
        QPersistentModelIndex index;
        QString text;
    };
    std::optional<PendingEdit> m_pendingEdit;
    // Raises AfterLabelEdit for an edit the editor has closed on, and keeps the text unless
    // the handler cancels.
    void finishLabelEdit(const PendingEdit& edit);
};

// Two texts and two numbers: a long list of them grows by moving its bytes.
Q_DECLARE_TYPEINFO(KeyedTree::NewNode, Q_RELOCATABLE_TYPE);

// Gives every descendant of node, at every depth, the node's tick, in one walk of its subtree;
// ancestors and siblings keep theirs. Check-box trees call it from the user's NodeCheck only:
// the ticks it sets are code's and raise no NodeCheck of their own.
void PropagateNodeCheck(KeyedTree& tree, TreeNode* node);
