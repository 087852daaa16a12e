// The subject tree's shapes: every subject under its parent whatever the order of the rows,
// children in query order, and data that never stops the load (NULL and '' parents, a code
// read twice, a missing parent, loops), in each variant.

#include "accounting_tables.h"

#include "accounting/subject_tree.h"
#include "platform/widgets/keyed_tree.h"

#include <QTest>

namespace {

// The tree as text: each node's code, its children in brackets, siblings separated by commas.
QString shape(const TreeNode* first)
{
    QStringList parts;
    for (const TreeNode* node = first; node; node = node->Next()) {
        QString part = node->Key().mid(1);
        if (node->Child())
            part += u'[' + shape(node->Child()) + u']';
        parts << part;
    }
    return parts.join(u',');
}

QString shape(const KeyedTree& tree)
{
    return tree.Count() ? shape(tree.NodeAt(1)->Root()->FirstSibling()) : QString();
}

// Every table of the accounting subjects, 财务科目 without its unique code: the table as other
// programs of the suite may have left it.
QList<db::TableDef> tablesAllowingRepeatedCodes()
{
    QList<db::TableDef> tables = AccountingTestTables();
    for (db::TableDef& table : tables) {
        if (table.name == QStringLiteral("财务科目"))
            table.uniqueKeys.clear();
    }
    return tables;
}

// Every node in the order of its number: key, text, tag, picture, parent, expanded; the nodes
// of `skipped` left out.
QStringList nodesOf(const KeyedTree& tree, const QString& skipped = {})
{
    QStringList nodes;
    for (int i = 1; i <= tree.Count(); ++i) {
        const TreeNode* node = tree.NodeAt(i);
        if (node->Key() == skipped)
            continue;
        const TreeNode* parent = node->Parent();
        nodes << QStringList{node->Key(), node->Text(), node->Tag(), QString::number(node->Image()),
                             parent ? parent->Key() : QStringLiteral("-"), node->Expanded() ? "+" : "."}
                     .join(u'|');
    }
    return nodes;
}

enum Variant { All, Active, ByParent };

SubjectTreeOptions optionsOf(int variant)
{
    switch (variant) {
    case Active: return SubjectTreeOptions::ActiveSubjects();
    case ByParent: return SubjectTreeOptions::ByParent();
    default: return SubjectTreeOptions::AllSubjects();
    }
}

} // namespace

class TestSubjectTree : public QObject {
    Q_OBJECT

private slots:
    void shapes_data()
    {
        // Rows "code|parent", parent "-" for NULL; a "!" after the code marks a stopped subject.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList{} << int(All) << "";
        QTest::newRow("chain of three") << QStringList{"1|-", "11|1", "111|11"} << int(All) << "1[11[111]]";
        QTest::newRow("NULL and '' parents") << QStringList{"2|", "1|-"} << int(All) << "1,2";
        QTest::newRow("child before its parent, siblings in query order")
            << QStringList{"99|100", "100|-", "1001|100", "1000|100", "5|-"} << int(All) << "5,100[99,1000,1001]";
        QTest::newRow("a code read twice is shown once") << QStringList{"1|-", "1|-", "11|1"} << int(All) << "1[11]";
        QTest::newRow("missing parent stays at the top") << QStringList{"1|-", "12|9", "121|12"} << int(All) << "1,12[121]";
        QTest::newRow("loops stay at the top")
            << QStringList{"7|7", "10|20", "20|10", "30|10"} << int(All) << "7,10[30],20";
        QTest::newRow("by parent: strays left out with what is below them")
            << QStringList{"1|-", "11|1", "12|9", "121|12", "7|7", "70|7", "10|20", "20|10"} << int(ByParent) << "1[11]";
        QTest::newRow("active: stopped subjects and their children's links")
            << QStringList{"1|-", "11!|1", "111|11", "12|1"} << int(Active) << "1[12],111";
    }

    void shapes()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, variant);
        QFETCH(QString, expected);
        TestDatabase db(tablesAllowingRepeatedCodes());
        QVERIFY(db.ok());
        for (QString row : rows) {
            const bool stopped = row.contains(u'!');
            row.remove(u'!');
            const QString code = row.section(u'|', 0, 0);
            const QString parent = row.section(u'|', 1);
            QVERIFY(AddSubject(db, code, QStringLiteral("科目") + code,
                               parent == QStringLiteral("-") ? QVariant() : QVariant(parent),
                               stopped ? QVariant(QDate(2020, 1, 1)) : QVariant()));
        }
        KeyedTree tree;
        const auto loaded = LoadSubjectTree(tree, optionsOf(variant));
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->size(), qsizetype(variant == Active ? rows.size() - 1 : rows.size()));
        QCOMPARE(shape(tree), expected);

        // An empty tree takes the nodes in one insertion, a tree that holds nodes one by one:
        // both give the same nodes, node by node.
        if (variant != Active) {
            KeyedTree holding;
            QVERIFY(holding.AddRoot(QStringLiteral("$other"), QStringLiteral("另一棵")).ok());
            QVERIFY(LoadSubjectTree(holding, optionsOf(variant)).ok());
            QCOMPARE(nodesOf(holding, QStringLiteral("$other")), nodesOf(tree));
        }
    }

    void nodesCarryKeyTextTagAndPicture()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok());
        QVERIFY(AddSubject(db, "1001", "库存现金", QString()));
        QVERIFY(AddSubject(db, "100101", QString(), "1001"));
        QVERIFY(db.exec("UPDATE 财务科目 SET 科目名称 = NULL WHERE 科目代号 = '100101'"));
        QVERIFY(AddSubject(db, "10010101", "O'Brien 备用金", "100101"));

        for (int variant : {All, ByParent}) {
            KeyedTree tree;
            QVERIFY(LoadSubjectTree(tree, optionsOf(variant)).ok());
            const TreeNode* top = tree.Node("$1001");
            const TreeNode* middle = tree.Node("$100101");
            QVERIFY(top && middle);
            QCOMPARE(top->Text(), QStringLiteral("1001 库存现金"));
            QCOMPARE(top->Tag(), QString());
            QCOMPARE(middle->Text(), QStringLiteral("100101 "));
            QCOMPARE(middle->Tag(), QStringLiteral("1001"));
            QCOMPARE(tree.Node("$10010101")->Text(), QStringLiteral("10010101 O'Brien 备用金"));
            QCOMPARE(top->Image(), 1);
            QCOMPARE(middle->Image(), variant == ByParent ? 2 : 1);
            // Node numbers follow the query.
            QCOMPARE(tree.NodeAt(2), middle);
            QVERIFY(!top->Expanded() && !middle->Expanded());
        }
    }

    void variantsClearOrAddAndCollapse()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok());
        QVERIFY(AddSubject(db, "1", "资产"));
        QVERIFY(AddSubject(db, "11", "流动资产", "1"));
        QVERIFY(AddSubject(db, "2", "负债", QVariant(), QDate(2020, 1, 1)));

        // Loaded twice, the active variant gives the same tree, not a doubled one.
        KeyedTree active;
        QVERIFY(active.AddRoot("$x", "x").ok());
        for (int run = 0; run < 2; ++run) {
            QVERIFY(LoadSubjectTree(active, SubjectTreeOptions::ActiveSubjects()).ok());
            QCOMPARE(shape(active), QStringLiteral("1[11]"));
        }

        // The all-subjects variant adds to what the tree holds and closes what it opened.
        KeyedTree all;
        QVERIFY(LoadSubjectTree(all, SubjectTreeOptions::AllSubjects()).ok());
        all.Node("$1")->SetExpanded(true);
        QVERIFY(LoadSubjectTree(all, SubjectTreeOptions::AllSubjects()).ok());
        QCOMPARE(shape(all), QStringLiteral("1[11],2"));
        QVERIFY(!all.Node("$1")->Expanded());

        KeyedTree open;
        QVERIFY(LoadSubjectTree(open, SubjectTreeOptions::AllSubjects()).ok());
        open.Node("$1")->SetExpanded(true);
        QVERIFY(LoadSubjectTree(open, SubjectTreeOptions::AllSubjectsWithoutCollapse()).ok());
        QVERIFY(open.Node("$1")->Expanded());
    }

    void aFailedReadLeavesTheTree()
    {
        TestDatabase db(AccountingTestTables());
        QVERIFY(db.ok());
        QVERIFY(db.exec("DROP TABLE 财务科目"));
        KeyedTree tree;
        QVERIFY(tree.AddRoot("$kept", "kept").ok());
        const auto loaded = LoadSubjectTree(tree, SubjectTreeOptions::AllSubjects());
        QVERIFY(!loaded.ok());
        QVERIFY(loaded.error().description.contains(QStringLiteral("财务科目")));
        QCOMPARE(tree.Count(), 1);
    }
};

QTEST_MAIN(TestSubjectTree)
#include "test_subject_tree.moc"
