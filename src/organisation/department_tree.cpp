#include "organisation/department_tree.h"

#include "platform/text_key.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <vector>

namespace {

const QString kLoaded = QStringLiteral("OK");

db::Error treeError(const TreeError& error) { return db::Error{error.number, error.description}; }

QString departmentText(const DepartmentEntry& entry) { return CodeNameLine(entry.code, entry.name); }

// Keeps the view from repainting while nodes go in, and restores what the tree had.
class QuietLoad {
public:
    explicit QuietLoad(KeyedTree& tree) : m_tree(tree), m_was(tree.Redraw()) { m_tree.SetRedraw(false); }
    ~QuietLoad() { m_tree.SetRedraw(m_was); }
    QuietLoad(const QuietLoad&) = delete;
    QuietLoad& operator=(const QuietLoad&) = delete;

private:
    KeyedTree& m_tree;
    bool m_was;
};

QPixmap canvas()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A small building: a department.
QIcon departmentIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 70, 130));
    p.setBrush(QColor(110, 150, 210));
    p.drawRect(2, 2, 11, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 245, 255));
    for (int y = 4; y <= 10; y += 3) {
        p.drawRect(4, y, 2, 2);
        p.drawRect(9, y, 2, 2);
    }
    p.setBrush(QColor(40, 70, 130));
    p.drawRect(6, 12, 3, 3);
    return QIcon(pixmap);
}

// A head and shoulders: a position.
QIcon positionIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(150, 90, 20));
    p.setBrush(QColor(240, 180, 80));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
    return QIcon(pixmap);
}

// The department nodes in the order the tree numbers them: depth first, each node followed at
// once by its own children, siblings in list order. A department is reached only from a
// top-level one, so a loop of parent links is never entered. The nodes go in at once; a key
// the tree already holds stops the load there (the nodes before it stay), except in the
// every-open-link tree, which skips that branch of its top-level node and goes on.
// With `withPositions`, every active position follows under its department's node, read as
// the nodes are made; a failed read leaves the tree as it was. `clearFirst` empties the tree
// once everything is read, just before the nodes go in.
std::optional<db::Error> addDepartmentNodes(KeyedTree& tree, const QList<DepartmentEntry>& entries,
                                            const DepartmentTreeOptions& options, bool withPositions, bool clearFirst)
{
    const bool allOpen = options.links == DepartmentLinks::AllOpen;
    const qsizetype n = entries.size();
    // Children of each entry in list order, linked through nextSibling. Codes are unique in
    // the list; the hash views them.
    QHash<TextKey, qsizetype> at;
    at.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        at.insert(TextKey{entries.at(i).code}, i);
    std::vector<qsizetype> firstChild(size_t(n), -1);
    std::vector<qsizetype> lastChild(size_t(n), -1);
    std::vector<qsizetype> nextSibling(size_t(n), -1);
    for (qsizetype i = 0; i < n; ++i) {
        const QString& parentCode = entries.at(i).parentCode;
        if (parentCode.isEmpty())
            continue;
        const qsizetype parent = at.value(TextKey{parentCode}, -1);
        if (parent < 0)
            continue;
        if (lastChild[size_t(parent)] < 0)
            firstChild[size_t(parent)] = i;
        else
            nextSibling[size_t(lastChild[size_t(parent)])] = i;
        lastChild[size_t(parent)] = i;
    }

    const bool mayClash = !clearFirst && tree.Count() > 0;
    QList<KeyedTree::NewNode> nodes;
    nodes.reserve(n);
    struct Pending {
        qsizetype entry;
        qsizetype parentNode;
    };
    std::vector<Pending> pending;
    // A department's place in `nodes`, by its entry.
    std::vector<qsizetype> nodeOfEntry(withPositions ? size_t(n) : 0, -1);
    for (qsizetype top = 0; top < n; ++top) {
        if (!entries.at(top).parentCode.isEmpty())
            continue;
        pending.assign(1, Pending{top, -1});
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            const DepartmentEntry& entry = entries.at(next.entry);
            const QString key = QLatin1Char('$') % entry.code;
            if (mayClash && tree.Node(key)) {
                if (!allOpen) {
                    // The nodes before it go in; the error is the one adding this node gives.
                    if (const TreeStatus added = tree.AddNodes(std::move(nodes)); !added)
                        return treeError(added.error());
                    return treeError(tree.AddRoot(key, QString()).error());
                }
                break; // the rest of this top-level node's branch is abandoned
            }
            const qsizetype self = nodes.size();
            if (withPositions)
                nodeOfEntry[size_t(next.entry)] = self;
            nodes.append(KeyedTree::NewNode{key, departmentText(entry),
                                            next.parentNode < 0 ? options.topImage : options.childImage, next.parentNode});
            const size_t mark = pending.size();
            for (qsizetype c = firstChild[size_t(next.entry)]; c >= 0; c = nextSibling[size_t(c)])
                pending.push_back(Pending{c, self});
            std::reverse(pending.begin() + std::ptrdiff_t(mark), pending.end());
        }
    }
    // The positions after every department, each under its department's node; one whose
    // department has no node, or whose key is taken, is left out.
    if (withPositions && !entries.isEmpty()) {
        // The positions come by code: while each key is above the last one taken, none can be
        // taken twice, and no set of the keys is needed. Once they stop rising (a duplicate, or
        // an order the database's collation gives), the keys taken so far go into a set that
        // every later key is checked against.
        const qsizetype firstPosition = nodes.size();
        bool rising = true;
        QSet<TextKey> taken;
        const db::Status read = EachActivePosition([&](PositionEntry&& position) {
            const qsizetype entry = at.value(TextKey{position.deptCode}, -1);
            const qsizetype parent = entry < 0 ? -1 : nodeOfEntry[size_t(entry)];
            if (parent < 0)
                return;
            QString key = QLatin1Char('G') % position.code;
            if (mayClash && tree.Node(key))
                return;
            if (rising && nodes.size() > firstPosition && !(nodes.constLast().key < key)) {
                rising = false;
                for (qsizetype i = firstPosition; i < nodes.size(); ++i)
                    taken.insert(TextKey{nodes.at(i).key});
            }
            if (!rising && taken.contains(TextKey{key}))
                return;
            nodes.append(
                KeyedTree::NewNode{std::move(key), CodeNameLine(position.code, position.name), kPositionImage, parent});
            if (!rising)
                taken.insert(TextKey{nodes.constLast().key});
        });
        if (!read)
            return read.error();
    }
    if (clearFirst)
        tree.Clear();
    // What the list grew by while the positions came is given back before the nodes are made.
    nodes.squeeze();
    if (const TreeStatus added = tree.AddNodes(std::move(nodes)); !added)
        return treeError(added.error());
    return std::nullopt;
}

// Everything LoadDepartmentTree does once the departments are read.
std::optional<db::Error> fillDepartmentTree(KeyedTree& tree, const QList<DepartmentEntry>& entries,
                                            const DepartmentTreeOptions& options, bool withPositions = false)
{
    const bool allOpen = options.links == DepartmentLinks::AllOpen;
    std::optional<db::Error> failed;
    {
        QuietLoad quiet(tree);
        if (options.onlyDepartment) {
            if (options.clearFirst)
                tree.Clear();
            for (const DepartmentEntry& entry : entries) {
                const NodeResult added = tree.AddRoot(QStringLiteral("$") + entry.code, departmentText(entry),
                                                      options.topImage);
                if (!added && !allOpen) {
                    failed = treeError(added.error());
                    break;
                }
            }
        } else {
            failed = addDepartmentNodes(tree, entries, options, withPositions, options.clearFirst);
        }
    }
    if (failed)
        return failed;

    if (options.clearFirst && tree.Count() > 0)
        tree.SetSelectedItem(tree.NodeAt(1));
    if (allOpen && tree.Count() >= 2)
        tree.NodeAt(1)->SetExpanded(true);
    return std::nullopt;
}

} // namespace

ImageList DepartmentTreeImages()
{
    ImageList images;
    images.Add(departmentIcon(), QStringLiteral("部门"));
    images.Add(positionIcon(), QStringLiteral("岗位"));
    return images;
}

db::Result<QList<DepartmentEntry>> LoadDepartmentTree(KeyedTree& tree, const DepartmentTreeOptions& options)
{
    db::Result<QList<DepartmentEntry>> read = ReadDepartments(options.order, options.links, options.onlyDepartment);
    if (!read)
        return read.error();
    QList<DepartmentEntry> entries = std::move(*read);
    const bool allOpen = options.links == DepartmentLinks::AllOpen;
    if (allOpen) {
        for (DepartmentEntry& entry : entries)
            entry.name.remove(QStringLiteral("\r\n"));
    }

    if (std::optional<db::Error> failed = fillDepartmentTree(tree, entries, options, options.allPositions))
        return *failed;
    return entries;
}

db::Status FillDepartmentTree(KeyedTree& tree, const QList<DepartmentEntry>& departments,
                              const DepartmentTreeOptions& options)
{
    if (std::optional<db::Error> failed = fillDepartmentTree(tree, departments, options))
        return *failed;
    return {};
}

db::Status 添加岗位信息(KeyedTree& tree, const QString& departmentKey, PositionNodes nodes)
{
    TreeNode* department = tree.Node(departmentKey);
    if (!department)
        return db::Error{TreeError::kElementNotFound, QStringLiteral("找不到部门节点“%1”").arg(departmentKey)};

    const PositionRead read = nodes == PositionNodes::NameAndHolder || nodes == PositionNodes::CodeNameAndHolder
                                ? PositionRead::WithCategoriesAndHolder
                            : nodes == PositionNodes::Name ? PositionRead::WithCategories
                                                           : PositionRead::PositionsOnly;
    const db::Result<QList<PositionEntry>> positions = ReadDepartmentPositions(departmentKey.mid(1), read);
    if (!positions)
        return positions.error();

    // Checked before anything is added, so a failure leaves the node as it was.
    for (const PositionEntry& position : *positions) {
        if (tree.Node(QStringLiteral("G") + position.code))
            return treeError(TreeError{TreeError::kKeyNotUnique, QStringLiteral("岗位“%1”已在树中").arg(position.code)});
    }
    for (const PositionEntry& position : *positions) {
        QString text;
        switch (nodes) {
        case PositionNodes::NameAndHolder: text = position.name + QLatin1Char(' ') + position.holderName; break;
        case PositionNodes::Name: text = position.name; break;
        case PositionNodes::CodeAndName: text = CodeNameLine(position.code, position.name); break;
        case PositionNodes::CodeNameAndHolder:
            text = position.code + QLatin1Char(' ') + position.name + QLatin1Char(' ') + position.holderName;
            break;
        }
        const NodeResult added = tree.Add(departmentKey, KeyedTree::Relation::Child,
                                          QStringLiteral("G") + position.code, text, kPositionImage);
        if (!added)
            return treeError(added.error());
    }
    department->SetTag(kLoaded);
    return {};
}

bool IsUnloadedDepartment(const TreeNode& node) { return node.Tag().isEmpty() && node.Image() == kDepartmentImage; }

db::Status AddAllPositionNodes(KeyedTree& tree)
{
    const db::Result<QList<PositionEntry>> positions = ReadActivePositions();
    if (!positions)
        return positions.error();
    QuietLoad quiet(tree);
    for (const PositionEntry& position : *positions) {
        const QString departmentKey = QStringLiteral("$") + position.deptCode;
        if (!tree.Node(departmentKey))
            continue;
        const NodeResult added = tree.Add(departmentKey, KeyedTree::Relation::Child, QStringLiteral("G") + position.code,
                                          CodeNameLine(position.code, position.name), kPositionImage);
        if (!added)
            return treeError(added.error());
    }
    return {};
}
