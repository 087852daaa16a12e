// The department tree that most dialogs show: which departments stand where, the options the
// dialogs differ in, and the positions added under a department on first use.

#include "organisation_tables.h"
#include "test_database.h"

#include "organisation/department_tree.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The tree in pre-order, one entry per node: a dot per level, then the key.
QStringList Shape(const KeyedTree& tree)
{
    // Visits each node before its children, following Next() through siblings and Child() one
    // level down. For example, $1 holding $11, which holds $111, gives "$1", ".$11", "..$111". The
    // walk is a std::function because the lambda calls itself.
    QStringList out;
    std::function<void(TreeNode*, int)> walk = [&](TreeNode* node, int depth) {
        for (; node; node = node->Next()) {
            out << QString(depth, u'.') + node->Key();
            walk(node->Child(), depth + 1);
        }
    };
    // NodeAt is 1-based, and an empty tree has no node 1, so the walk starts only when there is
    // one. FirstSibling() moves from the node at index 1 to the first top-level node, so every
    // root is walked.
    if (tree.Count() > 0)
        walk(tree.NodeAt(1)->FirstSibling(), 0);
    return out;
}

// Lists only the direct children of key, in sibling order, as "key=text". The node is dereferenced
// without a check, so the key must be in the tree.
QStringList Children(const KeyedTree& tree, const QString& key)
{
    QStringList out;
    for (TreeNode* node = tree.Node(key)->Child(); node; node = node->Next())
        out << node->Key() + u'=' + node->Text();
    return out;
}

// Every node in index order: key, text, image and the parent's key.
QStringList Nodes(const KeyedTree& tree)
{
    QStringList out;
    // Indices run from 1 through Count() inclusive, the same 1-based order the tree stores its
    // nodes in.
    for (int i = 1; i <= tree.Count(); ++i) {
        const TreeNode* node = tree.NodeAt(i);
        // A top-level node has no parent and gives an empty last field, for example "old|old|0|".
        out << u"%1|%2|%3|%4"_s.arg(node->Key(), node->Text())
                   .arg(node->Image())
                   .arg(node->Parent() ? node->Parent()->Key() : QString());
    }
    return out;
}

// "code|ended|序号" per department; "dept|parent|yyyy-mm-dd|ended" per link (empty parent: NULL).
bool WriteOrganisation(TestDatabase& db, const QStringList& departments, const QStringList& links)
{
    // Each department string splits on '|'. f[0] is the code, and f[1] equal to "1" sets the end
    // date. f[2] is the optional 序号: f.value(2) gives an empty string when it is missing, and that
    // is written as NULL. For example, "1|0|3" is department 1, named 部门1, in category C, open,
    // with 序号 3.
    for (const QString& d : departments) {
        const QStringList f = d.split(u'|');
        if (!db.insert(u"职能部门new"_s,
                       {u"职能部门编号"_s, u"职能部门名称"_s, u"职能部门类别代号"_s, u"终止日期"_s, u"序号"_s},
                       {f[0], u"部门"_s + f[0], u"C"_s, f[1] == u"1"_s ? QVariant(QDate(2020, 1, 1)) : QVariant(),
                        f.value(2).isEmpty() ? QVariant() : QVariant(f[2].toInt())}))
            return false;
    }
    // For example, "3||2012-07-01|0" links department 3 to a NULL parent from 2012-07-01, and the
    // link is open. f[3] equal to "1" ends the link on 2020-01-01.
    for (const QString& l : links) {
        const QStringList f = l.split(u'|');
        if (!db.insert(u"上级部门new"_s, {u"职能部门编号"_s, u"上级部门编号"_s, u"起始日期"_s, u"终止日期"_s},
                       {f[0], f[1].isEmpty() ? QVariant() : QVariant(f[1]), QDate::fromString(f[2], Qt::ISODate),
                        f[3] == u"1"_s ? QVariant(QDate(2020, 1, 1)) : QVariant()}))
            return false;
    }
    // Returns false at the first failed insert, and the rows already written stay.
    return true;
}

} // namespace

class TestDepartmentTree : public QObject {
    Q_OBJECT

private slots:
    void shapes_data()
    {
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QStringList>("links");
        // The variant is an int here and is turned into DepartmentLinks by the test itself.
        QTest::addColumn<int>("variant"); // 0 latest link, 1 every open link
        QTest::addColumn<int>("order");   // DepartmentOrder
        QTest::addColumn<QStringList>("shape");

        const int latest = 0, open = 1;
        // The order column holds these enum values as ints, and DepartmentOrder(order) turns them
        // back.
        const int byLength = int(DepartmentOrder::LengthThenCode), bySequence = int(DepartmentOrder::SequenceNumber);

        // Here 1 and 2 have no link, so they are top-level, and a shorter code comes before a
        // longer one. So $1 and its branch come before $2, and under $1, 11 comes before 12.
        QTest::newRow("two levels, shorter codes first")
            << QStringList{"111|0", "12|0", "2|0", "11|0", "1|0"}
            << QStringList{"11|1|2010-01-01|0", "12|1|2010-01-01|0", "111|11|2010-01-01|0"} << latest << byLength
            << QStringList{"$1", ".$11", "..$111", ".$12", "$2"};
        // With no links every department is at the top, ordered by 序号: 2 has 1, 3 has 2 and 1 has
        // 3.
        QTest::newRow("by sequence number") << QStringList{"1|0|3", "2|0|1", "3|0|2"} << QStringList{} << latest
                                            << bySequence << QStringList{"$2", "$3", "$1"};
        // Department 11 is ended, so it is left out, and so is the open 111 beneath it. Department
        // 12 stays.
        QTest::newRow("ended department hides its branch")
            << QStringList{"1|0", "11|1", "111|0", "12|0"}
            << QStringList{"11|1|2010-01-01|0", "111|11|2010-01-01|0", "12|1|2010-01-01|0"} << latest << byLength
            << QStringList{"$1", ".$12"};
        // A department whose parent code has no row is not shown at all, not even at the top.
        QTest::newRow("parent that does not exist") << QStringList{"1|0", "11|0"} << QStringList{"11|9|2010-01-01|0"}
                                                    << latest << byLength << QStringList{"$1"};
        // The link with the later start date decides, so 3 goes under 2 and not under 1.
        QTest::newRow("latest link wins")
            << QStringList{"1|0", "2|0", "3|0"} << QStringList{"3|2|2012-07-01|0", "3|1|2010-01-01|0"} << latest
            << byLength << QStringList{"$1", "$2", ".$3"};
        QTest::newRow("latest link without parent puts it at the top")
            << QStringList{"1|0", "3|0"} << QStringList{"3|1|2010-01-01|0", "3||2012-07-01|0"} << latest << byLength
            << QStringList{"$1", "$3"};
        // In latest-link mode the latest link places the department even if that link has ended.
        QTest::newRow("the latest link counts even when ended")
            << QStringList{"1|0", "3|0"} << QStringList{"3|1|2012-07-01|1"} << latest << byLength
            << QStringList{"$1", ".$3"};
        // Two links of one date: the greater parent code, whatever order the rows come in,
        // and the rest of the tree still loads.
        QTest::newRow("two links on the latest date")
            << QStringList{"1|0", "2|0", "3|0", "4|0", "31|0"}
            << QStringList{"3|2|2012-07-01|0", "3|1|2012-07-01|0", "3|1|2010-01-01|0", "31|3|2010-01-01|0"} << latest
            << byLength << QStringList{"$1", "$2", ".$3", "..$31", "$4"};
        // Departments 5 and 6 name each other as parent, and 7 names itself, so none of them is
        // reached from a top-level department.
        QTest::newRow("a loop of parents is not shown")
            << QStringList{"1|0", "5|0", "6|0", "7|0"}
            << QStringList{"5|6|2010-01-01|0", "6|5|2010-01-01|0", "7|7|2010-01-01|0"} << latest << byLength
            << QStringList{"$1"};
        // Department 3's ended link to 1 is ignored, so it goes under 2. Department 4's only link
        // has ended, and it is not shown at all. Department 5 has no link and stays at the top.
        QTest::newRow("open links: ended ones do not count")
            << QStringList{"1|0", "2|0", "3|0", "4|0", "5|0"}
            << QStringList{"3|1|2010-01-01|1", "3|2|2012-07-01|0", "4|1|2010-01-01|1"} << open << byLength
            << QStringList{"$1", "$2", ".$3", "$5"};
        // Department 3 has open links to both 1 and 2 but appears only under 2, and its child 31
        // follows it.
        QTest::newRow("open links: two open parents show the department once")
            << QStringList{"1|0", "2|0", "3|0", "31|0"}
            << QStringList{"3|1|2010-01-01|0", "3|2|2012-07-01|0", "31|3|2010-01-01|0"} << open << byLength
            << QStringList{"$1", "$2", ".$3", "..$31"};
    }
    void shapes()
    {
        QFETCH(QStringList, departments);
        QFETCH(QStringList, links);
        QFETCH(int, variant);
        QFETCH(int, order);
        QFETCH(QStringList, shape);
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        QVERIFY(WriteOrganisation(db, departments, links));

        KeyedTree tree;
        DepartmentTreeOptions options;
        // Any variant other than 0 means every open link.
        options.links = variant == 0 ? DepartmentLinks::Latest : DepartmentLinks::AllOpen;
        options.order = DepartmentOrder(order);
        const auto loaded = LoadDepartmentTree(tree, options);
        // The load's error is read only when the load failed.
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : qPrintable(loaded.error().description));
        QCOMPARE(Shape(tree), shape);
        // Strips the dots and the leading '$' to get the code. For example, "..$111" gives 111,
        // whose text must be "111 部门111".
        for (const QString& key : shape) {
            const QString code = QString(key).remove(u'.').mid(1);
            QCOMPARE(tree.Node(u"$"_s + code)->Text(), code + u" 部门"_s + code);
        }
    }

    void options()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        QVERIFY(WriteOrganisation(db, {"1|0", "11|0", "2|0"}, {"11|1|2010-01-01|0"}));
        // Gives department 2 a name with a line break, for the every-open-link load below.
        QVERIFY(db.exec(u"UPDATE 职能部门new SET 职能部门名称 = ? WHERE 职能部门编号 = '2'"_s, {u"第二\r\n部门"_s}));

        // Images of the reference copy, into a new tree.
        KeyedTree tree;
        // Default options: top-level nodes get image 1, children get image 2, and nothing is
        // selected.
        QVERIFY(LoadDepartmentTree(tree).ok());
        QCOMPARE(tree.Node(u"$1"_s)->Image(), 1);
        QCOMPARE(tree.Node(u"$11"_s)->Image(), 2);
        QVERIFY(!tree.SelectedItem());

        // The wrapper's: cleared first, images 1/1, the first node selected.
        DepartmentTreeOptions cleared;
        cleared.childImage = 1;
        cleared.clearFirst = true;
        // The "old" root must be gone after the load, which shows that clearFirst empties the tree
        // before filling it.
        QVERIFY(tree.AddRoot(u"old"_s, u"old"_s).ok());
        const auto loaded = LoadDepartmentTree(tree, cleared);
        QVERIFY(loaded.ok());
        QCOMPARE(Shape(tree), (QStringList{"$1", ".$11", "$2"}));
        QCOMPARE(tree.Node(u"$11"_s)->Image(), 1);
        QCOMPARE(tree.SelectedItem(), tree.Node(u"$1"_s));
        // The load returns one entry per department shown, each with its parent code. The third
        // entry is department 11, under 1.
        QCOMPARE(loaded->size(), 3);
        QCOMPARE(loaded->at(2).code, u"11"_s);
        QCOMPARE(loaded->at(2).parentCode, u"1"_s);

        // Every open link: line breaks leave the names, the first node is opened.
        KeyedTree open;
        DepartmentTreeOptions allOpen;
        allOpen.links = DepartmentLinks::AllOpen;
        QVERIFY(LoadDepartmentTree(open, allOpen).ok());
        // "第二\r\n部门" loses its line break and becomes "2 第二部门".
        QCOMPARE(open.Node(u"$2"_s)->Text(), u"2 第二部门"_s);
        QVERIFY(open.Node(u"$1"_s)->Expanded());

        // Its restricted mode: the one department, at the top.
        KeyedTree own;
        // With onlyDepartment set, 11 alone is loaded as a top-level node, so it gets image 1 and
        // not its usual child image.
        allOpen.onlyDepartment = u"11"_s;
        QVERIFY(LoadDepartmentTree(own, allOpen).ok());
        QCOMPARE(Shape(own), QStringList{"$11"});
        QCOMPARE(own.Node(u"$11"_s)->Image(), 1);

        // No active department: an empty tree, nothing selected.
        QVERIFY(db.exec(u"UPDATE 职能部门new SET 终止日期 = ?"_s, {QDate(2020, 1, 1)}));
        QVERIFY(LoadDepartmentTree(tree, cleared).ok());
        QCOMPARE(tree.Count(), 0);
        QVERIFY(!tree.SelectedItem());
    }

    // A dialog with two trees reads once and fills the second from what the first load returned.
    void secondTreeFromTheSameRead_data()
    {
        QTest::addColumn<int>("variant"); // 0 latest link, images 1/2; 1 every open link, cleared first
        QTest::newRow("latest link") << 0;
        QTest::newRow("every open link, cleared first") << 1;
    }
    void secondTreeFromTheSameRead()
    {
        QFETCH(int, variant);
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        // 21's parent has ended and 31's does not exist: neither is shown in either tree.
        QVERIFY(WriteOrganisation(db, {"1|0", "11|0", "111|0", "12|0", "2|1", "21|0", "3|0", "31|0"},
                                  {"11|1|2010-01-01|0", "111|11|2010-01-01|0", "12|1|2010-01-01|0", "21|2|2010-01-01|0",
                                   "31|9|2010-01-01|0"}));
        DepartmentTreeOptions options;
        if (variant == 1) {
            options.links = DepartmentLinks::AllOpen;
            options.clearFirst = true;
        }
        KeyedTree first, second;
        // Gives the second tree an "old" root to see whether the fill keeps it.
        QVERIFY(second.AddRoot(u"old"_s, u"old"_s).ok());
        const auto loaded = LoadDepartmentTree(first, options);
        QVERIFY(loaded.ok());
        // With the departments deleted, anything in the second tree can only have come from
        // *loaded.
        QVERIFY(db.exec(u"DELETE FROM 职能部门new"_s)); // the second tree reads nothing
        const db::Status filled = FillDepartmentTree(second, *loaded, options);
        QVERIFY(filled.ok());

        // Each entry is key, text, image and parent key. Top-level nodes have image 1 and children
        // have image 2 in both variants.
        const QStringList nodes{"$1|1 部门1|1|", "$11|11 部门11|2|$1", "$111|111 部门111|2|$11", "$12|12 部门12|2|$1",
                                "$3|3 部门3|1|"};
        QCOMPARE(Nodes(first), nodes);
        // Without clearFirst the "old" root stays first, with image 0 and no parent, ahead of the
        // filled nodes.
        QCOMPARE(Nodes(second), variant == 1 ? nodes : QStringList{"old|old|0|"} + nodes);
        QCOMPARE(Shape(second), variant == 1 ? Shape(first) : QStringList{"old"} + Shape(first));
        // The fill behaves like the load when clearFirst is set: it selects the first department
        // and expands it.
        if (variant == 1) {
            QCOMPARE(second.SelectedItem(), second.Node(u"$1"_s));
            QVERIFY(second.Node(u"$1"_s)->Expanded());
        }
    }

    void positionsOnFirstUse_data()
    {
        QTest::addColumn<int>("nodes");
        // Positions are keyed "G" plus their code and listed by code, although P3 is inserted
        // first. The name-and-holder text ends in a space when no employee holds the position, as
        // with P2.
        QTest::addColumn<QStringList>("children");
        // P4 has no category row, P5 is ended: only the plain read lists P4.
        QTest::newRow("name and holder") << int(PositionNodes::NameAndHolder)
                                         << QStringList{"GP1=经理 王一", "GP2=出纳 ", "GP3=O'Brien's 助理 欧布"};
        QTest::newRow("name") << int(PositionNodes::Name) << QStringList{"GP1=经理", "GP2=出纳", "GP3=O'Brien's 助理"};
        QTest::newRow("code and name") << int(PositionNodes::CodeAndName)
                                       << QStringList{"GP1=P1 经理", "GP2=P2 出纳", "GP3=P3 O'Brien's 助理",
                                                      "GP4=P4 无类别"};
    }
    void positionsOnFirstUse()
    {
        QFETCH(int, nodes);
        QFETCH(QStringList, children);
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        QVERIFY(WriteOrganisation(db, {"1|0", "2|0"}, {}));
        QVERIFY(db.insert(u"职能部门类别"_s, {u"部门类别代号"_s, u"部门类别名称"_s}, {u"C"_s, u"管理"_s}));
        QVERIFY(db.insert(u"岗位类别"_s, {u"岗位类别编号"_s, u"岗位类别名称"_s}, {u"K"_s, u"管理岗"_s}));
        QVERIFY(db.insert(u"员工档案"_s, {u"工号"_s, u"姓名"_s}, {u"E1"_s, u"王一"_s}));
        QVERIFY(db.insert(u"员工档案"_s, {u"工号"_s, u"姓名"_s}, {u"E3"_s, u"欧布"_s}));
        const QStringList columns{u"岗位代号"_s,     u"岗位名称"_s, u"职能部门代号"_s,
                                  u"岗位类别代号"_s, u"工号"_s,     u"终止日期"_s};
        // The apostrophes check that a name with quotes is stored and shown unchanged.
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P3"_s, u"O'Brien's 助理"_s, u"1"_s, u"K"_s, u"E3"_s, QVariant()}));
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P1"_s, u"经理"_s, u"1"_s, u"K"_s, u"E1"_s, QVariant()}));
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P2"_s, u"出纳"_s, u"1"_s, u"K"_s, QVariant(), QVariant()}));
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P4"_s, u"无类别"_s, u"1"_s, u"X"_s, QVariant(), QVariant()}));
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P5"_s, u"已撤销"_s, u"1"_s, u"K"_s, QVariant(), QDate(2020, 1, 1)}));

        KeyedTree tree;
        QVERIFY(LoadDepartmentTree(tree).ok());
        TreeNode* department = tree.Node(u"$1"_s);
        // A freshly loaded department counts as unloaded until its positions are added.
        QVERIFY(IsUnloadedDepartment(*department));
        QVERIFY(添加岗位信息(tree, u"$1"_s, PositionNodes(nodes)).ok());
        QCOMPARE(Children(tree, u"$1"_s), children);
        // Adding the positions tags the department "OK", which clears the unloaded mark. A
        // position node is never counted as an unloaded department.
        QCOMPARE(department->Tag(), u"OK"_s);
        QVERIFY(!IsUnloadedDepartment(*department));
        QCOMPARE(tree.Node(u"GP1"_s)->Image(), 2);
        QVERIFY(!IsUnloadedDepartment(*tree.Node(u"GP1"_s)));

        // A department without positions is marked too.
        QVERIFY(添加岗位信息(tree, u"$2"_s, PositionNodes(nodes)).ok());
        QCOMPARE(tree.Node(u"$2"_s)->Children(), 0);
        QCOMPARE(tree.Node(u"$2"_s)->Tag(), u"OK"_s);

        // Loading a department again fails as a whole: nothing is added twice, the tag stays.
        tree.Node(u"$1"_s)->SetTag(QString());
        const db::Status again = 添加岗位信息(tree, u"$1"_s, PositionNodes(nodes));
        QVERIFY(!again.ok());
        QCOMPARE(again.error().number, TreeError::kKeyNotUnique);
        QCOMPARE(Children(tree, u"$1"_s), children);
        QVERIFY(tree.Node(u"$1"_s)->Tag().isEmpty());
    }

    void everyPositionAtOnce()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        // Department 2 is ended and has no node, so its position P9 is not added.
        QVERIFY(WriteOrganisation(db, {"1|0", "2|1"}, {}));
        const QStringList columns{u"岗位代号"_s, u"岗位名称"_s, u"职能部门代号"_s};
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P2"_s, u"出纳"_s, u"1"_s}));
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P1"_s, u"经理"_s, u"1"_s}));
        QVERIFY(db.insert(u"岗位信息new"_s, columns, {u"P9"_s, u"撤销部门的岗位"_s, u"2"_s}));
        KeyedTree tree;
        QVERIFY(LoadDepartmentTree(tree).ok());
        QVERIFY(AddAllPositionNodes(tree).ok());
        // Texts are "code name", and P1 comes before P2 even though P2 was inserted first.
        QCOMPARE(Children(tree, u"$1"_s), (QStringList{"GP1=P1 经理", "GP2=P2 出纳"}));
        QVERIFY(!tree.Node(u"GP9"_s));
        // AddAllPositionNodes does not tag departments the way 添加岗位信息 does.
        QVERIFY(tree.Node(u"$1"_s)->Tag().isEmpty());
    }

    // The urgency levels' tree: every position in the same load as the departments, as the
    // departments followed by AddAllPositionNodes make it; a failed read of the positions leaves
    // the tree as it was.
    void everyPositionInTheSameLoad()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        // Department 3 sits under 1 from 2020 on, and department 2 is ended. P0's position is
        // ended, so it is not expected in the tree.
        QVERIFY(WriteOrganisation(db, {"1|0", "2|1", "3|0"}, {"3|1|2020-01-01|0"}));
        const QStringList columns{u"岗位代号"_s, u"岗位名称"_s, u"职能部门代号"_s, u"终止日期"_s};
        for (const QStringList& position :
             {QStringList{"P2", "出纳", "1"}, QStringList{"P1", "经理", "1"}, QStringList{"P9", "撤销部门的岗位", "2"},
              QStringList{"P5", "科员", "3"}, QStringList{"P0", "撤销的岗位", "1", "2020-01-01"}})
            QVERIFY(db.insert(u"岗位信息new"_s, columns,
                              {position[0], position[1], position[2],
                               position.size() > 3 ? QVariant(QDate::fromString(position[3], Qt::ISODate)) : QVariant()}));
        DepartmentTreeOptions options;
        options.allPositions = true;
        // Loads the tree at once into `atOnce` and checks it against departments, then positions.
        const auto loadAndCompare = [&](KeyedTree& atOnce) {
            QVERIFY(LoadDepartmentTree(atOnce, options).ok());
            KeyedTree twoSteps;
            QVERIFY(LoadDepartmentTree(twoSteps).ok());
            QVERIFY(AddAllPositionNodes(twoSteps).ok());
            QCOMPARE(Nodes(atOnce), Nodes(twoSteps));
        };
        KeyedTree atOnce;
        loadAndCompare(atOnce);
        // Under $1, the child department $3 comes before the positions, which are sorted by code.
        QCOMPARE(Children(atOnce, u"$1"_s), (QStringList{"$3=3 部门3", "GP1=P1 经理", "GP2=P2 出纳"}));

        // Codes that stop rising as exact texts (the collation sorts p7 among the upper-case
        // codes): every position still goes in once.
        for (const QStringList& position : {QStringList{"p7", "小写代号", "3"}, QStringList{"P8", "科员", "3"}})
            QVERIFY(db.insert(u"岗位信息new"_s, columns, {position[0], position[1], position[2], QVariant()}));
        KeyedTree again;
        loadAndCompare(again);
        QCOMPARE(Children(again, u"$3"_s), (QStringList{"GP5=P5 科员", "Gp7=p7 小写代号", "GP8=P8 科员"}));

        // Without the positions' table the load fails before anything is cleared or added.
        QVERIFY(db.exec(u"ALTER TABLE 岗位信息new RENAME TO 岗位信息old"_s));
        // With or without clearFirst, the failed load leaves the "old" root exactly as it was.
        for (const bool clearFirst : {false, true}) {
            KeyedTree tree;
            QVERIFY(tree.AddRoot(u"old"_s, u"old"_s).ok());
            options.clearFirst = clearFirst;
            QVERIFY(!LoadDepartmentTree(tree, options).ok());
            QCOMPARE(Nodes(tree), QStringList{u"old|old|0|"_s});
        }
    }
};

QTEST_MAIN(TestDepartmentTree)
#include "test_department_tree.moc"
