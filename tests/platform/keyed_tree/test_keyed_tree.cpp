#include "platform/widgets/keyed_tree.h"
#include "processor_time.h"
#include "tree_clicks.h"

#include <QAbstractItemModelTester>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The tree as text, walked with the navigation a dialog uses: "A(A1 A2) B". Also checks that
// every child names its parent.
QString Shape(const TreeNode* first)
{
    QStringList parts;
    for (const TreeNode* n = first; n; n = n->Next()) {
        QString part = n->Key();
        if (const TreeNode* child = n->Child()) {
            for (const TreeNode* c = child; c; c = c->Next())
                if (c->Parent() != n)
                    return u"wrong parent of "_s + c->Key();
            part += u'(' + Shape(child) + u')';
        }
        parts << part;
    }
    return parts.join(u' ');
}

// From the first node added to the first top-level node, as VB code walks to it.
QString Shape(KeyedTree& tree) { return tree.NodeAt(1) ? Shape(tree.NodeAt(1)->Root()->FirstSibling()) : QString(); }

// Each step adds one node: "A" at the top level, "A>B" B as child of A, "A+B" B as last
// sibling of A, "A-B" B as first sibling of A.
NodeResult AddStep(KeyedTree& tree, const QString& step)
{
    for (const auto& [mark, relation] :
         {std::pair{u'>', KeyedTree::Relation::Child}, std::pair{u'+', KeyedTree::Relation::Last},
          std::pair{u'-', KeyedTree::Relation::First}}) {
        const qsizetype at = step.indexOf(mark);
        if (at >= 0) {
            const QString key = step.mid(at + 1);
            return tree.Add(step.left(at), relation, key, key + u" text"_s);
        }
    }
    return tree.AddRoot(step, step + u" text"_s);
}

void Build(KeyedTree& tree, const QStringList& steps)
{
    for (const QString& step : steps)
        QVERIFY2(AddStep(tree, step).ok(), qPrintable(step));
}

// A point on the node's text, clear of its check box.
QPoint LabelPoint(KeyedTree& tree, TreeNode* node)
{
    const QRect r = tree.visualItemRect(node);
    return QPoint(r.left() + r.width() * 3 / 4, r.center().y());
}

// The +/- indicator left of the node.
QPoint IndicatorPoint(KeyedTree& tree, TreeNode* node)
{
    const QRect r = tree.visualItemRect(node);
    return QPoint(r.left() - tree.indentation() / 2, r.center().y());
}

void Show(KeyedTree& tree)
{
    tree.resize(400, 600);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
}

const QStringList kMoveFixture = {"A", "A>A1", "A1>A11", "A1>A12", "A>A2", "B", "B>B1"};

} // namespace

class TestKeyedTree : public QObject {
    Q_OBJECT

private slots:
    void addRelative_data();
    void addRelative();
    void addingKeepsTheSelection_data();
    void addingKeepsTheSelection();
    void refused_data();
    void refused();
    void moveKeepsSubtree_data();
    void moveKeepsSubtree();
    void removeUpdatesLookup_data();
    void removeUpdatesLookup();
    void nodeCheckOnlyFromUser();
    void checkBoxPressThatMoves_data();
    void checkBoxPressThatMoves();
    void propagateNodeCheck();
    void nodeClickOnlyFromUser();
    void nodeClickFollowsAPress_data();
    void nodeClickFollowsAPress();
    void expandOnlyFromUser_data();
    void expandOnlyFromUser();
    void labelEdit_data();
    void labelEdit();
    void labelEditEndsWithItsNode_data();
    void labelEditEndsWithItsNode();
    void bulkLoadIsLinear_data();
    void bulkLoadIsLinear();
    void addNodesAtOnce_data();
    void addNodesAtOnce();
    void rowsAreOneChineseRowHigh_data();
    void rowsAreOneChineseRowHigh();
};

void TestKeyedTree::addRelative_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shape");

    const struct {
        const char* name;
        QStringList steps;
        QString shape;
    } cases[] = {
        {"children follow the order of adding", {"A", "A>A1", "A>A2", "A>A3"}, "A(A1 A2 A3)"},
        {"last sibling of a child", {"A", "A>A1", "A>A2", "A1+A3"}, "A(A1 A2 A3)"},
        {"last sibling of a root", {"A", "B", "A+C"}, "A B C"},
        {"first sibling of a child", {"A", "A>A1", "A>A2", "A2-A0"}, "A(A0 A1 A2)"},
        {"first sibling of a root", {"A", "B", "B-Z"}, "Z A B"},
        {"siblings of a node just added", {"A", "A>A1", "A1-A0", "A1+A2", "A0>X"}, "A(A0(X) A1 A2)"},
        {"children of children before their parent's siblings", {"A", "A>B", "B>C", "A>D", "C>E"}, "A(B(C(E)) D)"},
    };
    for (const auto& c : cases) {
        QTest::addRow("%s", c.name) << c.steps << c.shape;
        QTest::addRow("%s, redraw off", c.name) << c.steps << c.shape;
    }
}

void TestKeyedTree::addRelative()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shape);
    const bool redrawOff = QByteArray(QTest::currentDataTag()).endsWith("redraw off");

    KeyedTree tree;
    // Qt's checks of every insertion the view is told of (where the rows go, what they hold).
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    tree.SetRedraw(!redrawOff);
    Build(tree, steps);
    QCOMPARE(Shape(tree), shape);
    tree.SetRedraw(true);
    QCOMPARE(Shape(tree), shape);

    // Index and lookup follow the order of adding, wherever the node went.
    QCOMPARE(tree.Count(), steps.size());
    for (int i = 1; i <= steps.size(); ++i) {
        const QString key = steps[i - 1].section(QRegularExpression(u"[>+-]"_s), -1);
        TreeNode* node = tree.NodeAt(i);
        QVERIFY(node);
        QCOMPARE(node->Key(), key);
        QCOMPARE(node->Index(), i);
        QCOMPARE(tree.Node(key), node);
        QCOMPARE(node->Text(), key + u" text"_s);
    }
}

void TestKeyedTree::addingKeepsTheSelection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("shape");

    const struct {
        const char* name;
        const char* selected;
        const char* step;
        const char* shape;
    } cases[] = {
        {"as the last child, after the selected one", "B", "P>C", "P(A B C) Q"},
        {"as the last sibling, after the selected one", "B", "A+C", "P(A B C) Q"},
        {"as the first sibling, before the selected one", "A", "B-C", "P(C A B) Q"},
        {"at the top level, after the selected one", "Q", "C", "P(A B) Q C"},
    };
    for (const auto& c : cases) {
        for (const char* redraw : {"", ", redraw off"})
            QTest::addRow("%s%s", c.name, redraw)
                << QString::fromLatin1(c.selected) << QString::fromLatin1(c.step) << QString::fromLatin1(c.shape);
    }
}

void TestKeyedTree::addingKeepsTheSelection()
{
    QFETCH(QString, selected);
    QFETCH(QString, step);
    QFETCH(QString, shape);

    // Under a parent the view shows, open: the view places the new row where the tree says,
    // and the selection stays on its node.
    KeyedTree tree;
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Build(tree, {"P", "P>A", "P>B", "Q"});
    Show(tree);
    tree.Node(u"P"_s)->SetExpanded(true);
    TreeNode* chosen = tree.Node(selected);
    chosen->SetSelected(true);
    QSignalSpy clicks(&tree, &KeyedTree::NodeClick);

    tree.SetRedraw(!QByteArray(QTest::currentDataTag()).endsWith("redraw off"));
    Build(tree, {step});
    tree.SetRedraw(true);
    QCOMPARE(Shape(tree), shape);
    QCOMPARE(tree.SelectedItem(), chosen);
    QCOMPARE(tree.NodeOf(tree.currentIndex()), chosen);
    QVERIFY(chosen->Selected());
    QVERIFY(!tree.Node(u"C"_s)->Selected());
    QCOMPARE(clicks.count(), 0);
}

void TestKeyedTree::refused_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");

    QTest::newRow("duplicate key at the top level") << u"A1"_s << TreeError::kKeyNotUnique;
    QTest::newRow("duplicate key as child") << u"A>A1"_s << TreeError::kKeyNotUnique;
    QTest::newRow("duplicate key as first sibling") << u"A1-A"_s << TreeError::kKeyNotUnique;
    QTest::newRow("missing relative") << u"X>B"_s << TreeError::kElementNotFound;
    QTest::newRow("empty relative") << u"+B"_s << TreeError::kElementNotFound;
}

void TestKeyedTree::refused()
{
    QFETCH(QString, step);
    QFETCH(int, error);

    KeyedTree tree;
    Build(tree, {"A", "A>A1"});
    TreeNode* a1 = tree.Node(u"A1"_s);

    // An empty relative is refused, not taken for the top level.
    const NodeResult result = AddStep(tree, step);
    QVERIFY(!result.ok());
    QVERIFY(!result.node());
    QCOMPARE(result.error().number, error);
    QVERIFY(!result.error().description.isEmpty());

    QCOMPARE(tree.Count(), 2);
    QCOMPARE(tree.Node(u"A1"_s), a1);
    QCOMPARE(a1->Text(), u"A1 text"_s);
    QVERIFY(!tree.Node(u"B"_s));
    QCOMPARE(Shape(tree), u"A(A1)"_s);

    const TreeStatus removed = tree.Remove(u"X"_s);
    QVERIFY(!removed.ok());
    QCOMPARE(removed.error().number, TreeError::kElementNotFound);
    QCOMPARE(tree.Count(), 2);
}

void TestKeyedTree::moveKeepsSubtree_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("newParent");
    QTest::addColumn<QString>("shape"); // empty: refused
    QTest::addColumn<int>("error");

    QTest::newRow("leaf to another parent") << "A2"
                                            << "B"
                                            << "A(A1(A11 A12)) B(B1 A2)" << 0;
    QTest::newRow("subtree to another parent") << "A1"
                                               << "B"
                                               << "A(A2) B(B1 A1(A11 A12))" << 0;
    QTest::newRow("root under another root") << "B"
                                             << "A"
                                             << "A(A1(A11 A12) A2 B(B1))" << 0;
    QTest::newRow("to its own parent goes last") << "A1"
                                                 << "A"
                                                 << "A(A2 A1(A11 A12)) B(B1)" << 0;
    QTest::newRow("deep leaf to the top of another branch") << "A12"
                                                            << "B1"
                                                            << "A(A1(A11) A2) B(B1(A12))" << 0;
    QTest::newRow("under itself") << "A1"
                                  << "A1"
                                  << "" << TreeError::kWouldMakeCycle;
    QTest::newRow("under its own descendant") << "A"
                                              << "A11"
                                              << "" << TreeError::kWouldMakeCycle;
    QTest::newRow("to a missing parent") << "A1"
                                         << "X"
                                         << "" << TreeError::kElementNotFound;
}

void TestKeyedTree::moveKeepsSubtree()
{
    QFETCH(QString, node);
    QFETCH(QString, newParent);
    QFETCH(QString, shape);
    QFETCH(int, error);

    KeyedTree tree;
    tree.SetCheckboxes(true);
    Show(tree);
    Build(tree, kMoveFixture);
    QHash<QString, TreeNode*> before;
    for (int i = 1; i <= tree.Count(); ++i) {
        TreeNode* n = tree.NodeAt(i);
        before.insert(n->Key(), n);
        n->SetTag(u"tag "_s + n->Key());
        n->SetImage(i);
        n->SetChecked(i % 2 == 0);
    }
    tree.Node(u"A1"_s)->SetBackColor(QColor(253, 216, 128));
    tree.Node(u"A"_s)->SetExpanded(true);
    tree.Node(u"A1"_s)->SetExpanded(true);
    tree.Node(u"A11"_s)->SetSelected(true);
    QSignalSpy checks(&tree, &KeyedTree::NodeCheck);
    QSignalSpy expands(&tree, &KeyedTree::Expand);
    QSignalSpy collapses(&tree, &KeyedTree::Collapse);

    const TreeStatus status = tree.Move(tree.Node(node), tree.Node(newParent));
    if (error) {
        QVERIFY(!status.ok());
        QCOMPARE(status.error().number, error);
        QCOMPARE(Shape(tree), u"A(A1(A11 A12) A2) B(B1)"_s);
        return;
    }
    QVERIFY(status.ok());
    QCOMPARE(Shape(tree), shape);
    QCOMPARE(tree.Node(node)->Parent(), tree.Node(newParent));

    // Every node keeps its identity, number, tag, picture and tick.
    QCOMPARE(tree.Count(), kMoveFixture.size());
    for (int i = 1; i <= tree.Count(); ++i) {
        TreeNode* n = tree.NodeAt(i);
        QCOMPARE(n, before.value(n->Key()));
        QCOMPARE(tree.Node(n->Key()), n);
        QCOMPARE(n->Index(), i);
        QCOMPARE(n->Tag(), u"tag "_s + n->Key());
        QCOMPARE(n->Image(), i);
        QCOMPARE(n->Checked(), i % 2 == 0);
        QCOMPARE(tree.model()->data(tree.IndexOf(n), Qt::CheckStateRole).toInt(), i % 2 == 0 ? Qt::Checked : Qt::Unchecked);
    }
    QCOMPARE(tree.Node(u"A1"_s)->BackColor(), QColor(253, 216, 128));
    QVERIFY(tree.Node(u"A1"_s)->Expanded());
    QCOMPARE(tree.SelectedItem(), tree.Node(u"A11"_s));
    QCOMPARE(checks.count(), 0);
    QCOMPARE(expands.count(), 0);
    QCOMPARE(collapses.count(), 0);
}

void TestKeyedTree::removeUpdatesLookup_data()
{
    QTest::addColumn<bool>("redrawOff");
    QTest::newRow("redraw on") << false;
    QTest::newRow("redraw off, removed before the view got them") << true;
}

void TestKeyedTree::removeUpdatesLookup()
{
    QFETCH(bool, redrawOff);

    KeyedTree tree;
    Build(tree, {"A", "A>A1"});
    tree.SetRedraw(!redrawOff);
    Build(tree, {"A1>A11", "A>A2", "B", "B>B1"});

    QVERIFY(tree.Remove(u"A1"_s).ok());
    QVERIFY(!tree.Node(u"A1"_s));
    QVERIFY(!tree.Node(u"A11"_s));
    QCOMPARE(tree.Count(), 4);
    // Later nodes move up, so NodeAt(1..Count) still visits every node.
    const QStringList order = {"A", "A2", "B", "B1"};
    for (int i = 1; i <= order.size(); ++i) {
        QCOMPARE(tree.NodeAt(i)->Key(), order[i - 1]);
        QCOMPARE(tree.NodeAt(i)->Index(), i);
    }
    QVERIFY(!tree.NodeAt(5));

    tree.Remove(tree.Node(u"B"_s));
    QVERIFY(!tree.Node(u"B1"_s));
    QCOMPARE(tree.Count(), 2);

    // A removed key can be used again, and gets the next number.
    const NodeResult again = tree.Add(u"A"_s, KeyedTree::Relation::Child, u"A1"_s, u"again"_s);
    QVERIFY(again.ok());
    QCOMPARE(again->Index(), 3);
    tree.SetRedraw(true);
    QCOMPARE(Shape(tree), u"A(A2 A1)"_s);

    tree.SetRedraw(false);
    Build(tree, {"C", "C>C1", "A>A3"});
    tree.Clear();
    QCOMPARE(tree.Count(), 0);
    QVERIFY(!tree.Node(u"C1"_s));
    QVERIFY(!tree.NodeAt(1));
    tree.SetRedraw(true);
    QCOMPARE(tree.model()->rowCount(), 0);
}

void TestKeyedTree::nodeCheckOnlyFromUser()
{
    KeyedTree tree;
    tree.SetCheckboxes(true);
    Build(tree, {"A", "A>A1", "A>A2"});
    Show(tree);
    tree.Node(u"A"_s)->SetExpanded(true);
    TreeNode* a1 = tree.Node(u"A1"_s);
    TreeNode* a2 = tree.Node(u"A2"_s);
    QSignalSpy checks(&tree, &KeyedTree::NodeCheck);
    QSignalSpy clicks(&tree, &KeyedTree::NodeClick);

    // Ticks set by code, and switching the boxes off and on, raise nothing.
    a1->SetChecked(true);
    a1->SetChecked(false);
    tree.SetCheckboxes(false);
    a2->SetChecked(true);
    tree.SetCheckboxes(true);
    QCOMPARE(tree.model()->data(tree.IndexOf(a2), Qt::CheckStateRole).toInt(), Qt::Checked);
    QCOMPARE(checks.count(), 0);

    // The user's click on the box ticks and raises NodeCheck, without choosing the node.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CheckBoxCenter(tree, a1));
    QCOMPARE(checks.count(), 1);
    QCOMPARE(checks.at(0).at(0).value<TreeNode*>(), a1);
    QVERIFY(a1->Checked());
    QVERIFY(!tree.SelectedItem());
    QCOMPARE(clicks.count(), 0);

    // A click on the label chooses the node and leaves its tick alone.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, a2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(checks.count(), 1);
    QVERIFY(a2->Checked());

    // Space on the current node is the user's toggle too.
    QTest::keyClick(tree.viewport(), Qt::Key_Space);
    QCOMPARE(checks.count(), 2);
    QCOMPARE(checks.at(1).at(0).value<TreeNode*>(), a2);
    QVERIFY(!a2->Checked());
}

void TestKeyedTree::checkBoxPressThatMoves_data()
{
    QTest::addColumn<int>("moved"); // pixels right and down between the press and the release
    QTest::newRow("still") << 0;
    QTest::newRow("one pixel") << 1;
    QTest::newRow("two pixels") << 2;
}

// A hand on the mouse moves it a little between press and release: a press on a check box
// stays a click on the check box, and the node it belongs to is not chosen by it.
void TestKeyedTree::checkBoxPressThatMoves()
{
    QFETCH(int, moved);
    KeyedTree tree;
    tree.SetCheckboxes(true);
    Build(tree, {"A", "B"});
    Show(tree);
    TreeNode* a = tree.Node(u"A"_s);
    TreeNode* b = tree.Node(u"B"_s);
    tree.SetSelectedItem(a);
    QSignalSpy checks(&tree, &KeyedTree::NodeCheck);
    QSignalSpy clicks(&tree, &KeyedTree::NodeClick);

    const QPoint pressed = CheckBoxCenter(tree, b);
    const QPoint released = pressed + QPoint(moved, moved);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, pressed);
    QTest::mouseMove(tree.viewport(), pressed + QPoint(moved, 0));
    QTest::mouseMove(tree.viewport(), released);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, released);

    QVERIFY(b->Checked());
    QCOMPARE(checks.count(), 1);
    QCOMPARE(checks.at(0).at(0).value<TreeNode*>(), b);
    QCOMPARE(tree.SelectedItem(), a);
    QCOMPARE(clicks.count(), 0);
}

void TestKeyedTree::propagateNodeCheck()
{
    KeyedTree tree;
    tree.SetCheckboxes(true);
    Build(tree, {"A", "A>A1", "A1>A11", "A11>A111", "A1>A12", "A>A2", "B", "B>B1"});
    Show(tree);
    QSignalSpy checks(&tree, &KeyedTree::NodeCheck);
    QObject::connect(&tree, &KeyedTree::NodeCheck, &tree, [&tree](TreeNode* node) { PropagateNodeCheck(tree, node); });
    const auto ticked = [&tree] {
        QStringList keys;
        for (const char* key : {"A", "A1", "A11", "A111", "A12", "A2", "B", "B1"})
            if (tree.Node(QString::fromLatin1(key))->Checked())
                keys << QString::fromLatin1(key);
        return keys.join(u' ');
    };

    // Every depth below the node follows, collapsed branches too; the other top node does not.
    ClickCheckBox(tree, tree.Node(u"A"_s));
    QCOMPARE(ticked(), u"A A1 A11 A111 A12 A2"_s);
    QCOMPARE(checks.count(), 1);

    // Clearing a middle node clears its subtree only: its ancestors and siblings keep theirs.
    ClickCheckBox(tree, tree.Node(u"A1"_s));
    QCOMPARE(ticked(), u"A A2"_s);
    QCOMPARE(checks.count(), 2);

    // A leaf has nothing to give.
    ClickCheckBox(tree, tree.Node(u"B1"_s));
    QCOMPARE(ticked(), u"A A2 B1"_s);
}

void TestKeyedTree::nodeClickOnlyFromUser()
{
    KeyedTree tree;
    Build(tree, {"A", "B", "C"});
    Show(tree);
    TreeNode* a = tree.Node(u"A"_s);
    TreeNode* b = tree.Node(u"B"_s);
    QSignalSpy clicks(&tree, &KeyedTree::NodeClick);
    QSignalSpy ups(&tree, &KeyedTree::MouseUp);

    tree.SetSelectedItem(b);
    a->SetSelected(true);
    QCOMPARE(tree.SelectedItem(), a);
    QCOMPARE(clicks.count(), 0);

    // A click on the selected node raises NodeClick again (first-use loaders rely on it).
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, a));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, a));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(1).at(0).value<TreeNode*>(), a);

    // A right click reaches MouseUp but leaves the selection where it was.
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, LabelPoint(tree, b));
    QCOMPARE(tree.SelectedItem(), a);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(ups.last().at(0).value<Qt::MouseButton>(), Qt::RightButton);

    // Moving with the keyboard chooses the next node.
    QTest::keyClick(tree.viewport(), Qt::Key_Down);
    QCOMPARE(tree.SelectedItem(), b);
    QCOMPARE(clicks.count(), 3);
    QCOMPARE(clicks.at(2).at(0).value<TreeNode*>(), b);
}

void TestKeyedTree::nodeClickFollowsAPress_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("where"); // "text", "beside" (one column left), "ancestor" (two), "drag" (from A)
    QTest::addColumn<int>("clicks");    // 0: the selection stays on A

    QTest::newRow("on the text") << u"A2"_s << u"text"_s << 1;
    QTest::newRow("on the selected node's text") << u"A"_s << u"text"_s << 1;
    QTest::newRow("where a parent's sign would be, beside a leaf") << u"A2"_s << u"beside"_s << 1;
    QTest::newRow("beside a top-level leaf") << u"B"_s << u"beside"_s << 1;
    QTest::newRow("in an ancestor's column, beside a leaf") << u"A11"_s << u"ancestor"_s << 1;
    QTest::newRow("in an ancestor's column, beside a parent") << u"A1"_s << u"ancestor"_s << 1;
    QTest::newRow("on a parent's sign") << u"A1"_s << u"beside"_s << 0;
    QTest::newRow("on the selected parent's own sign") << u"A"_s << u"beside"_s << 0;
    QTest::newRow("dragged from the selected node") << u"A2"_s << u"drag"_s << 1;
}

void TestKeyedTree::nodeClickFollowsAPress()
{
    QFETCH(QString, key);
    QFETCH(QString, where);
    QFETCH(int, clicks);

    KeyedTree tree;
    Build(tree, {"A", "A>A1", "A1>A11", "A>A2", "B"});
    Show(tree);
    tree.Node(u"A11"_s)->EnsureVisible();
    TreeNode* a = tree.Node(u"A"_s);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, a));
    QCOMPARE(tree.SelectedItem(), a);
    QSignalSpy chosen(&tree, &KeyedTree::NodeClick);

    // Whatever the mouse leaves selected, the handler has seen, once: a dialog's boxes always
    // show the highlighted node.
    TreeNode* node = tree.Node(key);
    const QRect r = tree.visualItemRect(node);
    const int columns = where == u"beside" ? 1 : where == u"ancestor" ? 2 : 0;
    const QPoint at = columns ? QPoint(r.left() - tree.indentation() * columns + tree.indentation() / 2, r.center().y())
                              : LabelPoint(tree, node);
    if (where == u"drag") {
        QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, a));
        chosen.clear(); // the press on the selected node chose it again
        QTest::mouseMove(tree.viewport(), at);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(chosen.count(), clicks);
    QCOMPARE(tree.SelectedItem(), clicks ? node : a);
    if (clicks)
        QCOMPARE(chosen.at(0).at(0).value<TreeNode*>(), node);
}

void TestKeyedTree::expandOnlyFromUser_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("click on the indicator") << "indicator";
    QTest::newRow("double click on the node") << "double click";
    QTest::newRow("plus key") << "plus";
}

void TestKeyedTree::expandOnlyFromUser()
{
    QFETCH(QString, action);

    KeyedTree tree;
    Build(tree, {"A", "A>A1", "A1>A11", "B", "B>B1"});
    Show(tree);
    QSignalSpy expands(&tree, &KeyedTree::Expand);
    QSignalSpy collapses(&tree, &KeyedTree::Collapse);
    QSignalSpy doubles(&tree, &KeyedTree::DblClick);
    QSignalSpy clicks(&tree, &KeyedTree::NodeClick);

    // Code opens and closes without raising anything.
    tree.Node(u"A11"_s)->EnsureVisible();
    QVERIFY(tree.Node(u"A"_s)->Expanded());
    QVERIFY(tree.Node(u"A1"_s)->Expanded());
    tree.Node(u"A"_s)->SetExpanded(false);
    QCOMPARE(expands.count(), 0);
    QCOMPARE(collapses.count(), 0);

    TreeNode* b = tree.Node(u"B"_s);
    if (action == u"indicator") {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, IndicatorPoint(tree, b));
        QCOMPARE(clicks.count(), 0); // opening a node does not choose it
        QVERIFY(!tree.SelectedItem());
    } else if (action == u"double click") {
        // What a user's double click delivers: press, release, double click, release.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, b));
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, b));
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, b));
        QCOMPARE(doubles.count(), 1);
    } else {
        b->SetSelected(true);
        QTest::keyClick(tree.viewport(), Qt::Key_Plus);
    }
    QVERIFY(b->Expanded());
    QCOMPARE(expands.count(), 1);
    QCOMPARE(expands.at(0).at(0).value<TreeNode*>(), b);

    // A handler may add children to the node it gets.
    connect(&tree, &KeyedTree::Expand, &tree, [&tree](TreeNode* node) {
        if (node->Tag().isEmpty()) {
            node->SetTag(u"OK"_s);
            QVERIFY(tree.Add(node->Key(), KeyedTree::Relation::Child, u"G1"_s, u"position"_s).ok());
        }
    });
    TreeNode* a = tree.Node(u"A"_s);
    a->SetSelected(true);
    QTest::keyClick(tree.viewport(), Qt::Key_Plus);
    QCOMPARE(collapses.count(), 0);
    QCOMPARE(Shape(tree), u"A(A1(A11) G1) B(B1)"_s);
    QTest::keyClick(tree.viewport(), Qt::Key_Minus);
    QCOMPARE(collapses.count(), 1);
}

void TestKeyedTree::labelEdit_data()
{
    QTest::addColumn<QString>("start"); // "code": StartLabelEdit; "F2": the user's key
    QTest::addColumn<bool>("cancelBefore");
    QTest::addColumn<int>("finishKey");
    QTest::addColumn<bool>("cancelAfter");
    QTest::addColumn<bool>("nestedLoop"); // the After handler runs a message-box-like loop
    QTest::addColumn<int>("afterCount");
    QTest::addColumn<QString>("text");

    QTest::newRow("accepted") << "code" << false << int(Qt::Key_Return) << false << false << 1 << "新名称";
    QTest::newRow("accepted by F2") << "F2" << false << int(Qt::Key_Return) << false << false << 1 << "新名称";
    QTest::newRow("cancelled after") << "code" << false << int(Qt::Key_Return) << true << false << 1 << "old";
    QTest::newRow("cancelled before") << "code" << true << int(Qt::Key_Return) << false << false << 0 << "old";
    QTest::newRow("abandoned with Escape") << "code" << false << int(Qt::Key_Escape) << false << false << 0 << "old";
    QTest::newRow("handler runs an event loop and takes the focus")
        << "code" << false << int(Qt::Key_Return) << false << true << 1 << "新名称";
    QTest::newRow("handler cancels from an event loop")
        << "code" << false << int(Qt::Key_Return) << true << true << 1 << "old";
}

void TestKeyedTree::labelEdit()
{
    QFETCH(QString, start);
    QFETCH(bool, cancelBefore);
    QFETCH(int, finishKey);
    QFETCH(bool, cancelAfter);
    QFETCH(bool, nestedLoop);
    QFETCH(int, afterCount);
    QFETCH(QString, text);

    QWidget window;
    auto* tree = new KeyedTree(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 300);
    tree->resize(300, 280);
    Build(*tree, {"A", "B"});
    TreeNode* a = tree->Node(u"A"_s);
    a->SetText(u"old"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    int befores = 0;
    QStringList afters;
    connect(tree, &KeyedTree::BeforeLabelEdit, tree, [&](bool& cancel) {
        ++befores;
        QCOMPARE(tree->SelectedItem(), a);
        cancel = cancelBefore;
    });
    connect(tree, &KeyedTree::AfterLabelEdit, tree, [&](bool& cancel, const QString& newText) {
        afters << newText;
        QCOMPARE(a->Text(), u"old"_s); // the new text is not shown before the handler agrees
        if (nestedLoop) {
            other->setFocus();
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        }
        cancel = cancelAfter;
    });

    a->SetSelected(true);
    tree->setFocus();
    if (start == u"F2") {
        QTest::keyClick(tree->viewport(), Qt::Key_F2);
        QCOMPARE(befores, 0); // label editing is off until the dialog turns it on
        tree->SetLabelEdit(true);
        QTest::keyClick(tree->viewport(), Qt::Key_F2);
    } else {
        tree->StartLabelEdit();
    }
    QCOMPARE(befores, 1);
    QPointer<QLineEdit> editor = tree->viewport()->findChild<QLineEdit*>();
    if (cancelBefore) {
        QVERIFY(!editor);
    } else {
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(u"新名称"_s);
        QTest::keyClick(editor, Qt::Key(finishKey));
        QTRY_VERIFY(!editor || !editor->isVisible());
    }
    QTRY_COMPARE(afters.size(), afterCount);
    if (afterCount)
        QCOMPARE(afters.first(), u"新名称"_s);
    QCOMPARE(a->Text(), text);
    QCOMPARE(tree->Node(u"B"_s)->Text(), u"B text"_s);
    QCOMPARE(befores, 1);
}

void TestKeyedTree::labelEditEndsWithItsNode_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("removed");    // empty: the whole tree is cleared
    QTest::addColumn<QString>("movedUnder"); // not empty: `removed` is moved there instead

    QTest::newRow("the node, a sibling after it") << u"A1"_s << u"A1"_s << QString();
    QTest::newRow("the node, the last of its parent's") << u"A2"_s << u"A2"_s << QString();
    QTest::newRow("the node, its parent's only child") << u"B1"_s << u"B1"_s << QString();
    QTest::newRow("its parent") << u"A1"_s << u"A"_s << QString();
    QTest::newRow("the whole tree") << u"A1"_s << QString() << QString();
    QTest::newRow("the node moved, a sibling after it") << u"A1"_s << u"A1"_s << u"C"_s;
    QTest::newRow("the node moved, its parent's only child") << u"B1"_s << u"B1"_s << u"C"_s;
}

void TestKeyedTree::labelEditEndsWithItsNode()
{
    QFETCH(QString, edited);
    QFETCH(QString, removed);
    QFETCH(QString, movedUnder);

    const QStringList fixture = {"A", "A>A1", "A>A2", "B", "B>B1", "C"};
    KeyedTree tree;
    Build(tree, fixture);
    Show(tree);
    QVERIFY(QTest::qWaitForWindowActive(&tree));
    QStringList afters; // the node a rename handler would rename, and its new text
    connect(&tree, &KeyedTree::AfterLabelEdit, &tree,
            [&](bool&, const QString& newText) { afters << tree.SelectedItem()->Key() + u' ' + newText; });
    const auto typeInto = [&tree](const QString& text) {
        // The open editor (one closed before may wait for its deletion).
        for (QLineEdit* editor : tree.viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                editor->selectAll();
                editor->insert(text);
                return QPointer<QLineEdit>(editor);
            }
        }
        return QPointer<QLineEdit>();
    };

    // Code takes the node away, or moves it, while the user types its new name: the name has
    // nowhere to go, and no other node gets it.
    tree.Node(edited)->EnsureVisible();
    tree.Node(edited)->SetSelected(true);
    tree.StartLabelEdit();
    const QPointer<QLineEdit> first = typeInto(u"新名称"_s);
    QVERIFY(first);
    if (removed.isEmpty()) {
        tree.Clear();
        Build(tree, fixture);
    } else if (!movedUnder.isEmpty()) {
        QVERIFY(tree.Move(tree.Node(removed), tree.Node(movedUnder)).ok());
    } else {
        QVERIFY(tree.Remove(removed).ok());
    }
    QTRY_VERIFY(!first || !first->isVisible());
    QCOMPARE(afters, QStringList());
    for (const QString& key : fixture) {
        const QString left = key.section(u'>', -1);
        if (TreeNode* node = tree.Node(left))
            QCOMPARE(node->Text(), left + u" text"_s);
    }

    // The next edit works as ever.
    tree.Node(u"C"_s)->SetSelected(true);
    tree.StartLabelEdit();
    const QPointer<QLineEdit> next = typeInto(u"下一个"_s);
    QVERIFY(next);
    QTest::keyClick(next, Qt::Key_Return);
    QTRY_COMPARE(afters, QStringList{u"C 下一个"_s});
    QCOMPARE(tree.Node(u"C"_s)->Text(), u"下一个"_s);
}

void TestKeyedTree::bulkLoadIsLinear_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("children added under their parents") << "children";
    QTest::newRow("nodes added flat, then moved under their parents") << "moved";
    QTest::newRow("a long sibling list walked with Child and Next") << "walked";
    QTest::newRow("every node removed, the last added first") << "removed";
}

void TestKeyedTree::bulkLoadIsLinear()
{
    QFETCH(QString, work);
    constexpr int kChildren = 25;

    // Parents x 25 children, the way the loaders build: redraw off, each child added by the
    // key of its parent; or (subject and module trees) every node at the top level first, then
    // each moved under its parent from the last added to the first. The walk and the removal
    // run on the flat tree, where all nodes are siblings.
    const auto run = [&](int parents) -> double {
        KeyedTree tree;
        tree.resize(400, 600);
        tree.show();
        double start = ThreadProcessorMs();
        tree.SetRedraw(false);
        for (int p = 0; p < parents; ++p) {
            const QString parentKey = u"$"_s + QString::number(p);
            (void)tree.AddRoot(parentKey, parentKey, 1);
            for (int c = 0; c < kChildren; ++c) {
                const QString key = u"G%1_%2"_s.arg(p).arg(c);
                if (work == u"children") {
                    (void)tree.Add(parentKey, KeyedTree::Relation::Child, key, key, 2);
                } else {
                    const NodeResult added = tree.AddRoot(key, key, 2);
                    added->SetTag(parentKey);
                }
            }
        }
        if (work == u"moved") {
            for (int i = tree.Count(); i >= 1; --i) {
                TreeNode* node = tree.NodeAt(i);
                if (!node->Tag().isEmpty())
                    (void)tree.Move(node, tree.Node(node->Tag()));
            }
        }
        tree.SetRedraw(true);
        QCoreApplication::processEvents();
        const int total = parents * (kChildren + 1);
        if (work == u"walked") {
            start = ThreadProcessorMs();
            int visited = 0;
            for (TreeNode* n = tree.NodeAt(1); n; n = n->Next())
                ++visited;
            [&] { QCOMPARE(visited, total); }();
        } else if (work == u"removed") {
            start = ThreadProcessorMs();
            while (tree.Count() > 0)
                tree.Remove(tree.NodeAt(tree.Count()));
            [&] { QCOMPARE(tree.model()->rowCount(), 0); }();
        } else {
            [&] {
                QCOMPARE(tree.Count(), total);
                QCOMPARE(tree.model()->rowCount(), parents);
                TreeNode* last = tree.Node(u"$"_s + QString::number(parents - 1));
                QCOMPARE(last->Children(), kChildren);
                // Moving from the last node to the first attaches the children in reverse.
                QCOMPARE(last->Child()->Key(), u"G%1_%2"_s.arg(parents - 1).arg(work == u"moved" ? kChildren - 1 : 0));
            }();
        }
        return ThreadProcessorMs() - start;
    };

    // The thread's time on the processor, best of three runs each, to keep a busy machine from
    // deciding the outcome.
    const double small = std::min({run(400), run(400), run(400)});
    const double large = std::min({run(2000), run(2000), run(2000)});
    qInfo("%s: %d nodes in %.1f ms, %d nodes in %.1f ms", QTest::currentDataTag(), 400 * (kChildren + 1), small,
          2000 * (kChildren + 1), large);
    // Five times the nodes: linear work takes about five times as long, quadratic 25 times.
    QVERIFY2(large <= 12 * std::max(small, 1.0), qPrintable(u"%1 ms vs %2 ms"_s.arg(large).arg(small)));
}

void TestKeyedTree::addNodesAtOnce_data()
{
    QTest::addColumn<QStringList>("before"); // Build steps of what the tree holds already
    QTest::addColumn<QStringList>("nodes");  // "key" at the top level, "key<n" under the nth node of the list
    QTest::addColumn<QList<qsizetype>>("placing");
    QTest::addColumn<QString>("shape"); // empty: refused
    QTest::addColumn<int>("error");

    const QStringList old{"Old", "Old>Old1"};
    QTest::newRow("children in the order of the list")
        << QStringList{} << QStringList{"A", "A1<0", "A2<0", "B"} << QList<qsizetype>{} << u"A(A1 A2) B"_s << 0;
    QTest::newRow("placed in another order than numbered") << QStringList{} << QStringList{"A", "B", "X<0", "Y<0", "Z<1"}
                                                           << QList<qsizetype>{1, 0, 4, 3, 2} << u"B(Z) A(Y X)"_s << 0;
    QTest::newRow("a parent numbered after its child")
        << QStringList{} << QStringList{"C<1", "P", "D<0"} << QList<qsizetype>{} << u"P(C(D))"_s << 0;
    QTest::newRow("after what the tree holds")
        << old << QStringList{"N", "N1<0"} << QList<qsizetype>{} << u"Old(Old1) N(N1)"_s << 0;
    QTest::newRow("after what the tree holds, redraw off")
        << old << QStringList{"N", "N1<0"} << QList<qsizetype>{} << u"Old(Old1) N(N1)"_s << 0;
    QTest::newRow("a key the tree holds")
        << old << QStringList{"N", "Old1<0"} << QList<qsizetype>{} << QString() << TreeError::kKeyNotUnique;
    QTest::newRow("a key twice in the list")
        << old << QStringList{"N", "M", "N<1"} << QList<qsizetype>{} << QString() << TreeError::kKeyNotUnique;
    QTest::newRow("a parent not in the list")
        << old << QStringList{"N", "M<2"} << QList<qsizetype>{} << QString() << TreeError::kElementNotFound;
    QTest::newRow("placing leaves a node out")
        << old << QStringList{"N", "M"} << QList<qsizetype>{1, 1} << QString() << TreeError::kElementNotFound;
    QTest::newRow("a loop of parents") << old << QStringList{"N", "A<2", "B<1"} << QList<qsizetype>{} << QString()
                                       << TreeError::kWouldMakeCycle;
    QTest::newRow("its own parent") << old << QStringList{"A<0"} << QList<qsizetype>{} << QString()
                                    << TreeError::kWouldMakeCycle;
}

void TestKeyedTree::addNodesAtOnce()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, nodes);
    QFETCH(QList<qsizetype>, placing);
    QFETCH(QString, shape);
    QFETCH(int, error);

    KeyedTree tree;
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    tree.SetRedraw(!QByteArray(QTest::currentDataTag()).endsWith("redraw off"));
    Build(tree, before);
    const int had = tree.Count();
    QList<KeyedTree::NewNode> list;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QString key = nodes.at(i).section(u'<', 0, 0);
        const QString parent = nodes.at(i).section(u'<', 1);
        list.append({key, key + u" text"_s, int(i % 3), parent.isEmpty() ? -1 : parent.toInt()});
    }
    const TreeStatus added = tree.AddNodes(list, placing);
    tree.SetRedraw(true);

    if (shape.isEmpty()) {
        QVERIFY(!added.ok());
        QCOMPARE(added.error().number, error);
        QVERIFY(!added.error().description.isEmpty());
        // Nothing of the list went in; what the tree held is as it was.
        QCOMPARE(tree.Count(), had);
        QCOMPARE(Shape(tree), u"Old(Old1)"_s);
        QCOMPARE(tree.Node(u"Old1"_s)->Text(), u"Old1 text"_s);
        QVERIFY(!tree.Node(u"N"_s));
        return;
    }
    QVERIFY(added.ok());
    QCOMPARE(Shape(tree), shape);
    // Numbered in the order of the list, after the nodes the tree held.
    QCOMPARE(tree.Count(), had + int(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        TreeNode* node = tree.NodeAt(had + int(i) + 1);
        QCOMPARE(node->Key(), list.at(i).key);
        QCOMPARE(tree.Node(list.at(i).key), node);
        QCOMPARE(node->Text(), list.at(i).text);
        QCOMPARE(node->Image(), list.at(i).image);
    }
    // They behave as nodes added one by one: removing one takes it and its subtree out of
    // the lookup and renumbers the rest.
    const KeyedTree::NewNode& first = list.first();
    tree.Remove(tree.Node(first.key));
    QVERIFY(!tree.Node(first.key));
    for (int i = 1; i <= tree.Count(); ++i)
        QCOMPARE(tree.NodeAt(i)->Index(), i);
}

void TestKeyedTree::rowsAreOneChineseRowHigh_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("checkBoxes");
    QTest::newRow("first node a code") << u"0012"_s << false;
    QTest::newRow("first node Latin") << u"A1 abc"_s << false;
    QTest::newRow("first node Chinese") << u"01 总部"_s << false;
    QTest::newRow("check boxes, first node a code") << u"0012"_s << true;
}

// The tree measures its first row for all: a first node without Chinese must not make every
// row lower than a row of Chinese text, nor rows change height with what comes first.
void TestKeyedTree::rowsAreOneChineseRowHigh()
{
    QFETCH(QString, first);
    QFETCH(bool, checkBoxes);
    const auto rowHeights = [checkBoxes](const QStringList& texts) {
        KeyedTree tree;
        tree.SetCheckboxes(checkBoxes);
        for (const QString& text : texts)
            (void)tree.AddRoot(u"$"_s + text, text);
        tree.resize(300, 400);
        tree.show();
        QSet<int> heights;
        for (int row = 0; row < texts.size(); ++row)
            heights.insert(tree.visualRect(tree.model()->index(row, 0)).height());
        return heights;
    };
    const QSet<int> chineseTree = rowHeights({u"01 总部"_s, u"02 财务部"_s});
    QCOMPARE(chineseTree.size(), 1);
    const int chineseText = qCeil(QFontMetricsF(KeyedTree().font()).boundingRect(u"总部"_s).height());
    QVERIFY2(*chineseTree.begin() >= chineseText, "a row lower than its Chinese text");
    QCOMPARE(rowHeights({first, u"02 财务部"_s, u"0013"_s}), chineseTree);
}

QTEST_MAIN(TestKeyedTree)
#include "test_keyed_tree.moc"
