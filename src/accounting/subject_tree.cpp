#include "accounting/subject_tree.h"

#include "platform/text_key.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace {

// A page of a ledger; the child picture is the same page, lighter.
QIcon ledgerIcon(const QColor& cover, const QColor& lines)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(cover.darker(150));
    p.setBrush(cover);
    p.drawRect(2, 1, 11, 14);
    p.setPen(lines);
    for (int y = 4; y <= 12; y += 3)
        p.drawLine(5, y, 11, y);
    return QIcon(pixmap);
}

constexpr qsizetype kTopLevel = -1; // no parent code
constexpr qsizetype kMissing = -2;  // a parent code that no subject has

// The forest of the rows, by row number: each row's parent row and its children in query order.
struct Forest {
    std::vector<char> kept;        // the first row of its code
    std::vector<qsizetype> parent; // kTopLevel, kMissing or the parent's row
    std::vector<char> root;        // shown at the top level
    std::vector<qsizetype> firstChild, nextSibling;

    Forest(const QList<SubjectEntry>& subjects, Orphans orphans)
    {
        const size_t n = size_t(subjects.size());
        kept.assign(n, 0);
        parent.assign(n, kTopLevel);
        root.assign(n, 0);
        firstChild.assign(n, -1);
        nextSibling.assign(n, -1);

        QHash<TextKey, qsizetype> rowOfCode; // views the subjects' codes
        rowOfCode.reserve(subjects.size());
        for (qsizetype i = 0; i < subjects.size(); ++i) {
            const qsizetype before = rowOfCode.size();
            qsizetype& row = rowOfCode[TextKey{subjects.at(i).code}];
            if (rowOfCode.size() != before) {
                row = i;
                kept[size_t(i)] = 1;
            }
        }
        for (qsizetype i = 0; i < subjects.size(); ++i) {
            const QString& parentCode = subjects.at(i).parentCode;
            if (!parentCode.isEmpty())
                parent[size_t(i)] = rowOfCode.value(TextKey{parentCode}, kMissing);
        }

        // Loops of parent codes: follow each chain once; a chain that runs into itself closes a
        // loop, and every row on that loop is marked.
        std::vector<qsizetype> walk(n, 0);
        std::vector<char> inLoop(n, 0);
        qsizetype walkId = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!kept[i] || walk[i] != 0)
                continue;
            ++walkId;
            qsizetype j = qsizetype(i);
            while (j >= 0 && walk[size_t(j)] == 0) {
                walk[size_t(j)] = walkId;
                j = parent[size_t(j)];
            }
            if (j >= 0 && walk[size_t(j)] == walkId) {
                qsizetype k = j;
                do {
                    inLoop[size_t(k)] = 1;
                    k = parent[size_t(k)];
                } while (k != j);
            }
        }

        std::vector<qsizetype> lastChild(n, -1);
        for (size_t i = 0; i < n; ++i) {
            if (!kept[i])
                continue;
            const qsizetype up = parent[i];
            const bool stray = up == kMissing || inLoop[i];
            root[i] = up == kTopLevel || (stray && orphans == Orphans::AtTopLevel);
            if (root[i] || stray)
                continue;
            const size_t p = size_t(up);
            if (lastChild[p] < 0)
                firstChild[p] = qsizetype(i);
            else
                nextSibling[size_t(lastChild[p])] = qsizetype(i);
            lastChild[p] = qsizetype(i);
        }
    }
};

QString keyOf(const SubjectEntry& subject) { return QStringLiteral("$") + subject.code; }

// The order in which the rows go into the tree, each after its parent: the query's order,
// except that children read before their parent follow it at once, each with the children
// that waited for it, so every level keeps the query's order. `add(i)` places row i (its
// parent, if any, is placed) and says whether it is in the tree now.
template <class Add>
void placeInOrder(const QList<SubjectEntry>& subjects, const Forest& forest, std::vector<char>& placed, Add add)
{
    std::vector<qsizetype> pending;
    for (qsizetype scan = 0; scan < subjects.size(); ++scan) {
        if (!forest.kept[size_t(scan)])
            continue;
        const qsizetype up = forest.parent[size_t(scan)];
        const bool ready = forest.root[size_t(scan)] || (up >= 0 && placed[size_t(up)]);
        if (!ready || !add(scan))
            continue; // waits for its parent, or is left out
        placed[size_t(scan)] = 1;
        pending.assign(1, scan);
        while (!pending.empty()) {
            const qsizetype node = pending.back();
            pending.pop_back();
            if (node != scan) {
                if (!add(node))
                    continue;
                placed[size_t(node)] = 1;
            }
            const size_t mark = pending.size();
            for (qsizetype c = forest.firstChild[size_t(node)]; c >= 0 && c < scan; c = forest.nextSibling[size_t(c)])
                pending.push_back(c);
            std::reverse(pending.begin() + qsizetype(mark), pending.end());
        }
    }
}

// An empty tree gets every node in one insertion (KeyedTree::AddNodes), in the order and
// places that adding them one by one gives.
void buildNewTree(KeyedTree& tree, const QList<SubjectEntry>& subjects, const Forest& forest,
                  const SubjectTreeOptions& options)
{
    const qsizetype n = subjects.size();
    std::vector<char> placed(size_t(n), 0);
    std::vector<qsizetype> nodeOf(size_t(n), -1); // a row's place in `nodes`
    std::vector<qsizetype> rowOf;
    rowOf.reserve(size_t(n));
    QList<KeyedTree::NewNode> nodes;
    nodes.reserve(n);
    placeInOrder(subjects, forest, placed, [&](qsizetype i) {
        const SubjectEntry& subject = subjects.at(i);
        const bool atTop = forest.root[size_t(i)];
        nodeOf[size_t(i)] = nodes.size();
        rowOf.push_back(i);
        nodes.append(KeyedTree::NewNode{keyOf(subject), CodeNameLine(subject.code, subject.name),
                                        atTop ? options.topImage : options.childImage,
                                        atTop ? -1 : nodeOf[size_t(forest.parent[size_t(i)])]});
        return true;
    });
    const int first = tree.Count() + 1;
    if (!tree.AddNodes(nodes))
        return; // cannot happen: the keys are distinct and every parent goes in first
    for (qsizetype k = 0; k < nodes.size(); ++k)
        tree.NodeAt(first + int(k))->SetTag(subjects.at(rowOf[size_t(k)]).parentCode);
}

void buildTree(KeyedTree& tree, const QList<SubjectEntry>& subjects, const SubjectTreeOptions& options)
{
    const Forest forest(subjects, options.orphans);
    if (tree.Count() == 0) {
        const bool redraw = tree.Redraw();
        tree.SetRedraw(false);
        buildNewTree(tree, subjects, forest, options);
        tree.SetRedraw(redraw);
        return;
    }
    std::vector<char> placed(size_t(subjects.size()), 0);
    // Nodes that were in the tree before and got subjects under them: collapsed at the end
    // (new nodes start collapsed).
    QList<TreeNode*> reopened;

    // Adds row i (its parent, if any, is placed) and returns whether it is in the tree now.
    auto add = [&](qsizetype i) {
        const SubjectEntry& subject = subjects.at(i);
        const qsizetype up = forest.parent[size_t(i)];
        const bool atTop = forest.root[size_t(i)];
        const QString text = CodeNameLine(subject.code, subject.name);
        NodeResult added = atTop ? tree.AddRoot(keyOf(subject), text, options.topImage)
                                 : tree.Add(keyOf(subjects.at(up)), KeyedTree::Relation::Child, keyOf(subject), text,
                                            options.childImage);
        if (added) {
            added->SetTag(subject.parentCode);
        } else if (added.error().number == TreeError::kKeyNotUnique) {
            if (TreeNode* existing = tree.Node(keyOf(subject)); existing && forest.firstChild[size_t(i)] >= 0)
                reopened.append(existing);
        } else {
            return false;
        }
        return true;
    };

    const bool redraw = tree.Redraw();
    tree.SetRedraw(false);
    placeInOrder(subjects, forest, placed, add);
    tree.SetRedraw(redraw);
    if (options.collapse) {
        for (TreeNode* node : reopened)
            node->SetExpanded(false);
    }
}

} // namespace

ImageList SubjectTreeImages()
{
    ImageList images;
    images.Add(ledgerIcon(QColor(70, 130, 90), QColor(235, 245, 235)), QStringLiteral("科目"));
    images.Add(ledgerIcon(QColor(150, 195, 160), QColor(255, 255, 255)), QStringLiteral("下级科目"));
    return images;
}

db::Result<QList<SubjectEntry>> LoadSubjectTree(KeyedTree& tree, const SubjectTreeOptions& options)
{
    if (options.clearFirst)
        tree.Clear();
    db::Result<QList<SubjectEntry>> subjects = ReadSubjects(options.rows);
    if (subjects)
        buildTree(tree, *subjects, options);
    return subjects;
}
