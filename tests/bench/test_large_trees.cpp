// The department reads and trees on a generated organisation, against the way they were first
// built: the latest parent links as the grouped-subquery statement gives them, and trees built
// node by node (departments added one at a time, rights items moved under their parents one at
// a time). Keys, texts, pictures, numbering and order must all be the same.

#include "app/large_organisation.h"
#include "organisation/department_tree.h"
#include "organisation/organisation_data.h"
#include "organisation/role_data.h"
#include "organisation/role_dialog.h"
#include "platform/forms/form.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The statement the latest parent links were first read with.
const QString kGroupedLatestLinks =
    u"SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, table2.上级部门编号"
    " FROM 职能部门new LEFT JOIN"
    " (SELECT 上级部门new.职能部门编号, 上级部门new.上级部门编号 FROM 上级部门new,"
    " (SELECT 职能部门编号, MAX(起始日期) AS 设置日期 FROM 上级部门new GROUP BY 职能部门编号) table1"
    " WHERE 上级部门new.职能部门编号 = table1.职能部门编号 AND 上级部门new.起始日期 = table1.设置日期) table2"
    " ON 职能部门new.职能部门编号 = table2.职能部门编号"
    " WHERE 职能部门new.终止日期 IS NULL"_s;

// Every node by number (key, text, picture, parent, tag, colour), then the shape in pre-order.
QStringList Dump(const KeyedTree& tree)
{
    // Each node is listed by its 1-based NodeAt number as "i key|text|image|parent
    // key|tag|colour", with "-" for a top-level node, so that numbering and every visible property
    // are compared as well as the shape.
    QStringList out;
    for (int i = 1; i <= tree.Count(); ++i) {
        const TreeNode* node = tree.NodeAt(i);
        const TreeNode* parent = node->Parent();
        out << u"%1 %2|%3|%4|%5|%6|%7"_s.arg(i)
                   .arg(node->Key(), node->Text())
                   .arg(node->Image())
                   .arg(parent ? parent->Key() : u"-"_s, node->Tag(), node->BackColor().name());
    }
    // Follows Next along one level and recurses into Child one level deeper, prefixing one dot per
    // level, so a grandchild of a top-level node reads "..$code" and the lines come out in
    // pre-order.
    std::function<void(TreeNode*, int)> walk = [&](TreeNode* node, int depth) {
        for (; node; node = node->Next()) {
            out << QString(depth, u'.') + node->Key();
            walk(node->Child(), depth + 1);
        }
    };
    // Starts from the first sibling of node 1; the Count guard is needed because an empty tree has
    // no node 1.
    if (tree.Count() > 0)
        walk(tree.NodeAt(1)->FirstSibling(), 0);
    // The selection and the first node's expanded flag are dumped too, because a load may set them
    // as side effects.
    if (const TreeNode* selected = tree.SelectedItem())
        out << u"selected "_s + selected->Key();
    if (tree.Count() > 0)
        out << u"first expanded %1"_s.arg(tree.NodeAt(1)->Expanded());
    return out;
}

// The department tree as it was first built: one Add per node, depth first.
db::Status BuildNodeByNode(KeyedTree& tree, const DepartmentTreeOptions& options)
{
    // Reads the same entries the loader reads, with the same order and link mode, so that only the
    // way nodes are added differs.
    db::Result<QList<DepartmentEntry>> read = ReadDepartments(options.order, options.links);
    if (!read)
        return read.error();
    QList<DepartmentEntry> entries = *read;
    // In the AllOpen mode, CR LF pairs are removed from names before the node texts are built.
    const bool allOpen = options.links == DepartmentLinks::AllOpen;
    if (allOpen) {
        for (DepartmentEntry& entry : entries)
            entry.name.remove(u"\r\n"_s);
    }
    // Holds the first add error. In the AllOpen mode add errors are never recorded, so the build
    // carries on past them.
    std::optional<db::Error> failed;
    // Redraw stays off for all adds; the failure paths only break or continue, so it is always
    // switched back on below.
    tree.SetRedraw(false);
    if (options.clearFirst)
        tree.Clear();
    // Child indices per parent code, in read order; an empty parent code marks a top-level entry.
    // An entry whose parent chain never reaches such an entry is never added.
    QHash<QString, QList<qsizetype>> children;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).parentCode.isEmpty())
            children[entries.at(i).parentCode].append(i);
    }
    const auto text = [](const DepartmentEntry& e) { return e.code + u' ' + e.name; };
    // A stack of entry indices: children are pushed last-first and popped with takeLast, giving a
    // depth-first pre-order. For root R with children a, b and a child c of a: push b, a; pop a;
    // push c; pop c; pop b, which adds R, a, c, b.
    QList<qsizetype> pending;
    for (qsizetype top = 0; top < entries.size() && !failed; ++top) {
        const DepartmentEntry& root = entries.at(top);
        if (!root.parentCode.isEmpty())
            continue;
        // Every key is the department code prefixed with "$"; the children's parent keys below use
        // the same prefix.
        const NodeResult added = tree.AddRoot(u"$"_s + root.code, text(root), options.topImage);
        // In the Latest mode a failed root stops the outer loop through its !failed condition; in
        // the AllOpen mode only that root and its subtree are skipped.
        if (!added) {
            if (!allOpen)
                failed = db::Error{added.error().number, added.error().description};
            continue;
        }
        pending.clear();
        const QList<qsizetype> below = children.value(root.code);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            pending.append(*it);
        while (!pending.isEmpty()) {
            const DepartmentEntry& entry = entries.at(pending.takeLast());
            const NodeResult child = tree.Add(u"$"_s + entry.parentCode, KeyedTree::Relation::Child,
                                              u"$"_s + entry.code, text(entry), options.childImage);
            // The break abandons the rest of this root's subtree: in the Latest mode the build
            // ends, in the AllOpen mode it moves on to the next root.
            if (!child) {
                if (!allOpen)
                    failed = db::Error{child.error().number, child.error().description};
                break;
            }
            const QList<qsizetype> next = children.value(entry.code);
            for (auto it = next.crbegin(); it != next.crend(); ++it)
                pending.append(*it);
        }
    }
    tree.SetRedraw(true);
    if (failed)
        return *failed;
    // Node 1 is selected only when the tree was cleared first and is not empty.
    if (options.clearFirst && tree.Count() > 0)
        tree.SetSelectedItem(tree.NodeAt(1));
    // Node 1 is expanded only in the AllOpen mode and only when the tree holds at least two nodes.
    if (allOpen && tree.Count() >= 2)
        tree.NodeAt(1)->SetExpanded(true);
    return {};
}

// The rights tree as it was first built: every row a top-level node, then each item moved
// under its parent, from the last item to the first.
void BuildRightsByMoving(KeyedTree& tree)
{
    // Modules are added before menu items, each as a top-level node keyed "uniqueId K" with the
    // application module id as its text.
    const db::Result<QList<ModuleRow>> modules = ReadModules();
    const db::Result<QList<ModuleRow>> items = ReadMenuItems();
    QVERIFY(modules.ok() && items.ok());
    struct Record {
        QString name, id, memo, superior;
    };
    // The empty record at index 0 makes record b line up with NodeAt(b), which is 1-based, on the
    // fresh tree this is called with.
    QList<Record> records{Record{}};
    // Every record index for each row name, duplicates kept, in insertion order.
    QHash<QString, QList<int>> byName;
    const auto add = [&](const ModuleRow& row, bool item) {
        const NodeResult node = tree.AddRoot(QString::number(row.uniqueId) + u" K"_s, row.applicationModuleId);
        QVERIFY(node.ok());
        // An item carries its superior's name in its tag; a module carries a background colour and
        // no superior.
        if (item)
            node->SetTag(row.superior);
        else
            node->SetBackColor(QColor(253, 216, 128));
        byName[row.name].append(int(records.size()));
        records.append(Record{row.name, row.applicationModuleId, row.memo, item ? row.superior : QString()});
    };
    for (const ModuleRow& row : *modules)
        add(row, false);
    for (const ModuleRow& row : *items)
        add(row, true);
    // Goes from the last record down to 1, which skips the placeholder. Modules and items with an
    // empty superior stay at the top level.
    for (int b = int(records.size()) - 1; b >= 1; --b) {
        const Record& item = records.at(b);
        if (item.superior.isEmpty())
            continue;
        // Takes node b to be record b's node and looks up its superior by the tag set above.
        TreeNode* node = tree.NodeAt(b);
        // The first candidate, in insertion order, whose root has the item's memo as its text or
        // tag and which does not lie inside the node being moved becomes the new parent. If none
        // qualifies, the item stays at the top level.
        for (int j : byName.value(node->Tag())) {
            TreeNode* candidate = tree.NodeAt(j);
            const TreeNode* root = candidate->Root();
            if (root->Text() != item.memo && root->Tag() != item.memo)
                continue;
            bool under = false;
            // Walks up from the candidate; reaching the node itself means the move would put the
            // node under its own descendant.
            for (const TreeNode* n = candidate; n && !under; n = n->Parent())
                under = n == node;
            if (under)
                continue;
            QVERIFY(tree.Move(node, candidate).ok());
            break;
        }
    }
}

// One row of 上级部门新 links to insert. db::Null() in parent or from stores NULL, and ended chooses
// between a fixed end date and NULL.
struct LinkRow {
    QString department;
    QVariant parent; // null: NULL
    QVariant from;   // null: NULL
    bool ended = false;
};

} // namespace

class TestLargeTrees : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Inserts the rows in order and returns false at the first failed insert, leaving the earlier
    // rows in place.
    bool addLinks(const QList<LinkRow>& links)
    {
        for (const LinkRow& link : links) {
            if (!gConn
                     .exec(u"INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期, 终止日期) VALUES (?, ?, ?, ?)"_s,
                           {link.department, link.parent, link.from, link.ended ? QVariant(QDate(2020, 1, 1)) : db::Null()})
                     .ok())
                return false;
        }
        return true;
    }

    // A department with its current (latest, open) link to a real parent.
    QStringList linkedDepartment(int nth)
    {
        // Open links to a real parent of departments that have not ended, ordered by department
        // code. The result is the nth row's department, parent and start date as text, or empty
        // when there are no more than nth rows.
        const db::Result<db::Rows> rows = gConn.query(
            u"SELECT 职能部门编号, 上级部门编号, 起始日期 FROM 上级部门new WHERE 终止日期 IS NULL AND 上级部门编号 IS NOT NULL"
            " AND 职能部门编号 IN (SELECT 职能部门编号 FROM 职能部门new WHERE 终止日期 IS NULL) ORDER BY 职能部门编号"_s);
        if (!rows || rows->size() <= nth)
            return {};
        const db::Row& row = rows->at(nth);
        return {row.text(0), row.text(1), row.text(2)};
    }

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(u"org.sqlite"_s);
        // The organisation is generated at scale 1 into the temporary directory, which lives as
        // long as the test object.
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, 1);
        QVERIFY2(made.ok(), made ? "" : qPrintable(made.error().description));
        gConnString = u"Provider=SQLite;Data Source="_s + path;
        QVERIFY(gConn.open(gConnString).ok());

        // What the generator does not make: links that tie on the latest date (with a greater,
        // a smaller and a null parent), links without a date, a latest link that was ended,
        // a department whose only link has no date, and one that moved to the top.
        const QStringList tieGreater = linkedDepartment(100);
        const QStringList tieSmaller = linkedDepartment(200);
        const QStringList tieNull = linkedDepartment(300);
        const QStringList undated = linkedDepartment(400);
        const QStringList ended = linkedDepartment(500);
        const QStringList onlyUndated = linkedDepartment(600);
        const QStringList toTop = linkedDepartment(700);
        // Only the 700th row is checked: since the indices grow, that row existing means the
        // earlier ones exist too.
        QVERIFY(!toTop.isEmpty());
        const QDate later(2030, 1, 1);
        // Tied links share the start date of the current link. toTop gets two identical links with
        // a null parent at a later date, so its latest parent is null and it becomes top-level.
        // undated gets an undated link under toTop.
        QVERIFY(addLinks({
            {tieGreater[0], u"ZZ"_s, tieGreater[2]},
            {tieSmaller[0], u"0"_s, tieSmaller[2]},
            {tieNull[0], db::Null(), tieNull[2]},
            {undated[0], toTop[0], db::Null()},
            {toTop[0], db::Null(), later},
            {toTop[0], db::Null(), later},
        }));
        // Ends every link of that department, so it has no open link left.
        QVERIFY(
            gConn.exec(u"UPDATE 上级部门new SET 终止日期 = ? WHERE 职能部门编号 = ?"_s, {QDate(2021, 1, 1), ended[0]}).ok());
        // The department's links are replaced by a single undated link to its old parent.
        QVERIFY(gConn.exec(u"DELETE FROM 上级部门new WHERE 职能部门编号 = ?"_s, {onlyUndated[0]}).ok());
        QVERIFY(addLinks({{onlyUndated[0], onlyUndated[1], db::Null()}}));
    }

    void cleanupTestCase() { gConn.close(); }

    void latestLinksAreTheGroupedStatementsRows_data()
    {
        // Each row pairs an order with the ORDER BY that reproduces it on the grouped statement.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("by length then code") << int(DepartmentOrder::LengthThenCode)
                                             << u" ORDER BY len(职能部门new.职能部门编号), 职能部门new.职能部门编号"_s;
        QTest::newRow("by sequence number")
            << int(DepartmentOrder::SequenceNumber) << u" ORDER BY 职能部门new.序号, 职能部门new.职能部门编号"_s;
    }
    void latestLinksAreTheGroupedStatementsRows()
    {
        QFETCH(int, order);
        QFETCH(QString, orderBy);
        const db::Result<db::Rows> rows = gConn.query(kGroupedLatestLinks + orderBy);
        QVERIFY(rows.ok());
        // Each department once, where its first row stands; of tied links the greater parent.
        QStringList expected;
        QHash<QString, qsizetype> at;
        // Ties on the latest date make the grouped statement return a department more than once.
        // The line keeps the position of the first row, and its parent, the third '|' field, is
        // replaced only when a later parent compares greater as a string.
        for (const db::Row& row : *rows) {
            const QString code = row.text(0);
            const QString parent = row.text(2);
            if (const auto seen = at.constFind(code); seen != at.cend()) {
                QString& line = expected[*seen];
                const QString was = line.section(u'|', 2);
                if (parent > was)
                    line = code + u'|' + row.text(1) + u'|' + parent;
                continue;
            }
            at.insert(code, expected.size());
            expected << code + u'|' + row.text(1) + u'|' + parent;
        }
        // The reader in the Latest mode must give the same lines in the same order.
        const db::Result<QList<DepartmentEntry>> read = ReadDepartments(DepartmentOrder(order), DepartmentLinks::Latest);
        QVERIFY(read.ok());
        QStringList actual;
        for (const DepartmentEntry& entry : *read)
            actual << entry.code + u'|' + entry.name + u'|' + entry.parentCode;
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        // The fixture's odd links are all there to be read.
        QVERIFY(rows->size() > expected.size());
    }

    void departmentTreesAreTheOnesBuiltNodeByNode_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("childImage");
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<bool>("keyTaken"); // the tree already holds a node with a department's key
        const int latest = int(DepartmentLinks::Latest), open = int(DepartmentLinks::AllOpen);
        const int byLength = int(DepartmentOrder::LengthThenCode), bySequence = int(DepartmentOrder::SequenceNumber);
        QTest::newRow("latest links") << latest << byLength << 2 << false << false;
        QTest::newRow("latest links, cleared first") << latest << byLength << 1 << true << false;
        QTest::newRow("by sequence number") << latest << bySequence << 2 << true << false;
        QTest::newRow("every open link") << open << byLength << 2 << false << false;
        QTest::newRow("latest links, a key taken") << latest << byLength << 2 << false << true;
        QTest::newRow("every open link, a key taken") << open << byLength << 2 << false << true;
    }
    void departmentTreesAreTheOnesBuiltNodeByNode()
    {
        QFETCH(int, links);
        QFETCH(int, order);
        QFETCH(int, childImage);
        QFETCH(bool, clearFirst);
        QFETCH(bool, keyTaken);
        DepartmentTreeOptions options;
        options.links = DepartmentLinks(links);
        options.order = DepartmentOrder(order);
        options.childImage = childImage;
        options.clearFirst = clearFirst;

        // A department in the middle of the tree, below the top, so that the load stops or
        // skips part way through.
        QString taken;
        // A probe load finds a key the real load will reach: the middle node by number, which must
        // have a parent. Adding that key beforehand makes the load run into a duplicate key
        // partway through.
        if (keyTaken) {
            KeyedTree probe;
            QVERIFY(LoadDepartmentTree(probe, options).ok());
            const TreeNode* middle = probe.NodeAt(probe.Count() / 2);
            QVERIFY(middle->Parent());
            taken = middle->Key();
        }
        KeyedTree built;
        KeyedTree reference;
        // Both trees start alike: the same image list, an "old" root, and the taken key if any, so
        // that clearFirst and duplicate handling have something to act on.
        for (KeyedTree* tree : {&built, &reference}) {
            tree->SetImageList(DepartmentTreeImages());
            QVERIFY(tree->AddRoot(u"old"_s, u"old"_s).ok());
            if (keyTaken)
                QVERIFY(tree->AddRoot(taken, u"taken"_s).ok());
        }
        const auto loaded = LoadDepartmentTree(built, options);
        const db::Status expected = BuildNodeByNode(reference, options);
        // Success or failure must agree; on failure, the error number and description must agree
        // too.
        QCOMPARE(loaded.ok(), expected.ok());
        if (!expected.ok()) {
            QCOMPARE(loaded.error().number, expected.error().number);
            QCOMPARE(loaded.error().description, expected.error().description);
        }
        // Guards against two trivially equal small trees.
        QVERIFY(reference.Count() > 500);
        // The dumps are compared line by line, so a mismatch reports the first node that differs.
        const QStringList want = Dump(reference);
        const QStringList got = Dump(built);
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            QCOMPARE(got.at(i), want.at(i));
    }

    void rightsTreeIsTheOneBuiltByMovingNodes()
    {
        // The session is cleared before frmRole loads, and its TreeView1 is compared with a tree
        // built by moving nodes.
        LoginSession.clear();
        frmRole* form = LoadForm<frmRole>();
        QVERIFY(form);
        KeyedTree reference;
        BuildRightsByMoving(reference);
        QVERIFY(reference.Count() > 100);
        const QStringList want = Dump(reference);
        const QStringList got = Dump(*form->TreeView1);
        // The tree is dumped before unloading, and deferred deletes are run so the form is gone
        // before any QCOMPARE can return early.
        form->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            QCOMPARE(got.at(i), want.at(i));
    }
};

// Creates the application, runs every private slot of TestLargeTrees, and returns its result.
QTEST_MAIN(TestLargeTrees)
#include "test_large_trees.moc"
