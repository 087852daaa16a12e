// The large organisation of `--create-demo PATH --scale N`: the figures asked for at scale 1,
// every count growing linearly, the rows really written, the same data on every run, and the
// demo logins still there.

#include "app/large_organisation.h"
#include "platform/db/connection.h"
#include "shell/main_menu.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each count with the table (and the condition) that holds its rows.
struct Counted {
    // Label used in the failure message.
    const char* what;
    // Pointer to the member of LargeOrganisationCounts that holds the planned number.
    qint64 LargeOrganisationCounts::*count;
    // A COUNT query; its WHERE narrows tables that hold rows of several kinds, such as SetupSFXM,
    // which is counted three ways.
    const char* sql;
};
// Its order fixes the order of rowsIn() results, which checkRowsMatchCounts pairs with the entries
// by index.
const QList<Counted> kCounted = {
    {"department categories", &LargeOrganisationCounts::departmentCategories, "SELECT COUNT(*) FROM 职能部门类别"},
    {"departments", &LargeOrganisationCounts::departments, "SELECT COUNT(*) FROM 职能部门new"},
    {"parent links", &LargeOrganisationCounts::parentLinks, "SELECT COUNT(*) FROM 上级部门new"},
    {"position categories", &LargeOrganisationCounts::positionCategories, "SELECT COUNT(*) FROM 岗位类别"},
    {"positions", &LargeOrganisationCounts::positions, "SELECT COUNT(*) FROM 岗位信息new"},
    {"employees", &LargeOrganisationCounts::employees, "SELECT COUNT(*) FROM 员工档案"},
    {"posts", &LargeOrganisationCounts::posts, "SELECT COUNT(*) FROM 岗位员工new"},
    {"groups", &LargeOrganisationCounts::groups, "SELECT COUNT(*) FROM [Group]"},
    {"rights", &LargeOrganisationCounts::rights, "SELECT COUNT(*) FROM GroupPrivilege"},
    {"group positions", &LargeOrganisationCounts::groupPositions, "SELECT COUNT(*) FROM 岗位权限设置"},
    {"modules", &LargeOrganisationCounts::modules, "SELECT COUNT(*) FROM ApplicationModule"},
    {"special grants", &LargeOrganisationCounts::specialGrants, "SELECT COUNT(*) FROM 专项审核权限表"},
    {"offices", &LargeOrganisationCounts::offices, "SELECT COUNT(*) FROM 设置管理处"},
    {"office grants", &LargeOrganisationCounts::officeGrants, "SELECT COUNT(*) FROM 授权小区"},
    {"preparers", &LargeOrganisationCounts::preparers, "SELECT COUNT(*) FROM 岗位信息new WHERE 非本部门制单 = 1"},
    {"preparer departments", &LargeOrganisationCounts::preparerDepartments, "SELECT COUNT(*) FROM 报销部门设置"},
    {"subjects", &LargeOrganisationCounts::subjects, "SELECT COUNT(*) FROM 财务科目"},
    {"categories", &LargeOrganisationCounts::categories, "SELECT COUNT(*) FROM 科目类别"},
    {"category subjects", &LargeOrganisationCounts::categorySubjects, "SELECT COUNT(*) FROM 科目类别对应科目"},
    {"document types", &LargeOrganisationCounts::documentTypes, "SELECT COUNT(*) FROM XZ文件类型"},
    {"documents", &LargeOrganisationCounts::documents, "SELECT COUNT(*) FROM XZ文件名称"},
    {"budget systems", &LargeOrganisationCounts::budgetSystems, "SELECT COUNT(*) FROM 预算体系索引"},
    {"data items", &LargeOrganisationCounts::dataItems, "SELECT COUNT(*) FROM 数据提供"},
    {"routing steps", &LargeOrganisationCounts::routingSteps, "SELECT COUNT(*) FROM XZ文件默认流转路径设置"},
    {"usage departments", &LargeOrganisationCounts::usageDepartments, "SELECT COUNT(*) FROM 文件使用部门设置"},
    {"collection methods", &LargeOrganisationCounts::collectionMethods, "SELECT COUNT(*) FROM 收款方式列表"},
    {"seals", &LargeOrganisationCounts::seals, "SELECT COUNT(*) FROM XZ印章设置"},
    {"charge items", &LargeOrganisationCounts::chargeItems, "SELECT COUNT(*) FROM SetupSFXM WHERE DH NOT LIKE 'KP%'"},
    {"deposit items", &LargeOrganisationCounts::depositItems, "SELECT COUNT(*) FROM SetupSFXM WHERE 押金 = 1"},
    {"year-month mappings", &LargeOrganisationCounts::yearMonthMappings, "SELECT COUNT(*) FROM 收款年月性质对应科目设置"},
    {"approval paths", &LargeOrganisationCounts::approvalPaths, "SELECT COUNT(*) FROM 报销审批路径设置"},
    {"approval steps", &LargeOrganisationCounts::approvalSteps, "SELECT COUNT(*) FROM 报销审批路径"},
    {"contract types", &LargeOrganisationCounts::contractTypes, "SELECT COUNT(*) FROM 合同类型"},
    {"contract type departments", &LargeOrganisationCounts::contractTypeDepartments, "SELECT COUNT(*) FROM 合同使用部门设置"},
    {"countersign paths", &LargeOrganisationCounts::countersignPaths, "SELECT COUNT(*) FROM 合同会签路径设置"},
    {"path steps", &LargeOrganisationCounts::pathSteps, "SELECT COUNT(*) FROM 合同类型流转路径设置"},
    {"contract handlers", &LargeOrganisationCounts::contractHandlers, "SELECT COUNT(*) FROM 合同事务处理人"},
    {"handler departments", &LargeOrganisationCounts::handlerDepartments, "SELECT COUNT(*) FROM 合同事务处理人覆盖部门"},
    {"handler types", &LargeOrganisationCounts::handlerTypes, "SELECT COUNT(*) FROM 合同事务处理人合同类型授权"},
    {"supplier categories", &LargeOrganisationCounts::supplierCategories, "SELECT COUNT(*) FROM 供方类别"},
    {"suppliers", &LargeOrganisationCounts::suppliers, "SELECT COUNT(*) FROM 供方信息"},
    {"supplier services", &LargeOrganisationCounts::supplierServices, "SELECT COUNT(*) FROM 供方服务内容信息"},
    {"supplier departments", &LargeOrganisationCounts::supplierDepartments, "SELECT COUNT(*) FROM 供方对应部门"},
    {"invoicing charge items", &LargeOrganisationCounts::invoicingChargeItems,
     "SELECT COUNT(*) FROM SetupSFXM WHERE DH LIKE 'KP0%'"},
    {"invoicing items", &LargeOrganisationCounts::invoicingItems, "SELECT COUNT(*) FROM 税控盘收费项目设置"},
    {"tax keys", &LargeOrganisationCounts::taxKeys, "SELECT COUNT(*) FROM 开票部门对应税控钥匙设置"},
    {"sign-report flows", &LargeOrganisationCounts::signFlows, "SELECT COUNT(*) FROM 签报流程 WHERE 流程代号 LIKE 'QB%'"},
    {"sign-report nodes", &LargeOrganisationCounts::signNodes, "SELECT COUNT(*) FROM 签报流程设置 WHERE 流程代号 LIKE 'QB%'"},
    {"bonus flows", &LargeOrganisationCounts::bonusFlows, "SELECT COUNT(*) FROM 奖金类审批流程设置 WHERE 流水号 >= 1001"},
    {"bonus steps", &LargeOrganisationCounts::bonusSteps,
     "SELECT COUNT(*) FROM 奖金类审批流程详细 WHERE 编号 >= 'JL-001001'"},
};

} // namespace

// Every test writes new database files in one temporary directory.
class TestLargeOrganisation : public QObject {
    Q_OBJECT

private:
    // QTemporaryDir removes the directory and all files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Incremented on each newPath() call, so no path is ever reused; the refusal test relies on a
    // fresh path not existing.
    int m_files = 0;

    // The first call gives org1.sqlite, the next org2.sqlite, and so on.
    QString newPath() { return m_dir.filePath(QStringLiteral("org%1.sqlite").arg(++m_files)); }

    static QString connectionString(const QString& path)
    {
        // The connection string db::Connection opens: the SQLite provider with the file path as
        // its data source.
        return QStringLiteral("Provider=SQLite;Data Source=") + path;
    }

    // The rows of each counted table, as the database holds them.
    static QList<qint64> rowsIn(const QString& path)
    {
        QList<qint64> rows;
        db::Connection c;
        // A failed open returns an empty list, which the caller's size check catches.
        if (!c.open(connectionString(path)).ok())
            return rows;
        for (const Counted& counted : kCounted) {
            const db::Result<QVariant> n = c.scalar(QString::fromUtf8(counted.sql));
            // A failed query gives -1, so that count shows up as a mismatch instead of being
            // skipped.
            rows.append(n ? n->toLongLong() : -1);
        }
        return rows;
    }

    // The large organisation's rows: the database's rows less those of the plain demo.
    void checkRowsMatchCounts(double scale)
    {
        // The plain demo is built first as a baseline; subtracting its rows leaves only those the
        // large organisation adds.
        const QString demoPath = newPath();
        QVERIFY(CreateDemoDatabase(demoPath).ok());
        const QList<qint64> demoRows = rowsIn(demoPath);

        const QString path = newPath();
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, scale);
        // The error description is read only when creation failed, so the message is empty
        // otherwise.
        QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().description));
        // The counts the creator reports must equal the plan for the same scale.
        QCOMPARE(made->counts, LargeOrganisationCountsAt(scale));
        const QList<qint64> rows = rowsIn(path);
        QCOMPARE(rows.size(), kCounted.size());
        for (qsizetype i = 0; i < kCounted.size(); ++i) {
            // Reads the planned number through the member pointer.
            const qint64 expected = made->counts.*kCounted.at(i).count;
            // For example, if the demo holds 3 department categories, the large database 13 and
            // the plan 10, then 13 - 3 = 10 and the check passes.
            if (rows.at(i) - demoRows.at(i) != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2 rows, %3 planned")
                                     .arg(kCounted.at(i).what)
                                     .arg(rows.at(i) - demoRows.at(i))
                                     .arg(expected)));
        }
    }

private slots:
    void scaleOneHasTheFiguresAskedFor()
    {
        // The fixed figures that scale 1 must produce.
        const LargeOrganisationCounts n = LargeOrganisationCountsAt(1);
        QCOMPARE(n.departments, qint64(2000));
        QCOMPARE(n.positions, qint64(10000));
        QCOMPARE(n.budgetSystems, qint64(200));
        QCOMPARE(n.seals, qint64(200));
        QCOMPARE(n.employees, qint64(40000));
        QCOMPARE(n.posts, qint64(50000));
        QCOMPARE(n.groups, qint64(300));
        // One right per group for every menu item name.
        QCOMPARE(n.rights, qint64(300 * MenuItemNames().size()));
        QCOMPARE(n.groupPositions, qint64(5000));
        QCOMPARE(n.subjects, qint64(3000));
        QCOMPARE(n.categories, qint64(100));
        QCOMPARE(n.categorySubjects, qint64(2000));
        QCOMPARE(n.documentTypes, qint64(50));
        QCOMPARE(n.documents, qint64(2000));
        QCOMPARE(n.collectionMethods, qint64(50));
        QCOMPARE(n.chargeItems, qint64(200));
        QCOMPARE(n.depositItems, qint64(20));
        QCOMPARE(n.yearMonthMappings, qint64(1000));
        QCOMPARE(n.approvalPaths, qint64(1000));
        QCOMPARE(n.approvalSteps, qint64(5000));
        QCOMPARE(n.contractTypes, qint64(40));
        QCOMPARE(n.countersignPaths, qint64(2000));
        QCOMPARE(n.pathSteps, qint64(8000));
        QCOMPARE(n.contractHandlers, qint64(1000));
        QCOMPARE(n.handlerTypes, qint64(5000));
        QCOMPARE(n.suppliers, qint64(3000));
        QCOMPARE(n.supplierDepartments, qint64(15000));
        // Some departments have an earlier, ended link besides the current one.
        QVERIFY(n.parentLinks > n.departments);
    }

    void everyCountGrowsLinearly_data()
    {
        QTest::addColumn<int>("factor");
        // Factors 2 and 10 make every count a whole multiple of its scale-1 figure.
        QTest::newRow("2") << 2;
        QTest::newRow("10") << 10;
    }

    void everyCountGrowsLinearly()
    {
        QFETCH(int, factor);
        const LargeOrganisationCounts one = LargeOrganisationCountsAt(1);
        const LargeOrganisationCounts many = LargeOrganisationCountsAt(factor);
        // Exact equality for every entry: no count may be rounded or capped as the scale grows.
        for (const Counted& counted : kCounted)
            QCOMPARE(many.*counted.count, factor * (one.*counted.count));
    }

    void databaseHoldsThePlannedRows_data()
    {
        QTest::addColumn<double>("scale");
        // A small scale for a quick build, and the full scale 1.
        QTest::newRow("0.05") << 0.05;
        QTest::newRow("1") << 1.0;
    }

    void databaseHoldsThePlannedRows()
    {
        QFETCH(double, scale);
        checkRowsMatchCounts(scale);
    }

    void sameDataOnEveryRun()
    {
        QStringList dumps;
        // Two separate builds at the same scale into two new files.
        for (int run = 0; run < 2; ++run) {
            const QString path = newPath();
            QVERIFY(CreateLargeDemoDatabase(path, 0.02).ok());
            db::Connection c;
            QVERIFY(c.open(connectionString(path)).ok());
            QString dump;
            // ORDER BY fixes the row order, so the dumps differ only if the data does.
            for (const char* sql : {"SELECT 工号, 姓名, 岗位编号, 离职日期 FROM 员工档案 ORDER BY ID",
                                    "SELECT 岗位代号, 岗位名称, 职能部门代号, 工号 FROM 岗位信息new ORDER BY 岗位代号"}) {
                const db::Result<db::Rows> rows = c.query(QString::fromUtf8(sql));
                QVERIFY(rows.ok());
                for (const db::Row& row : *rows) {
                    for (int i = 0; i < row.columnCount(); ++i)
                        dump += row.text(i) + u'|';
                }
            }
            dumps.append(dump);
        }
        // A non-empty dump keeps two failed or empty builds from matching trivially.
        QVERIFY(!dumps.first().isEmpty());
        QCOMPARE(dumps.at(0), dumps.at(1));
    }

    void demoLoginsStayAndTheSampleHasThreePosts()
    {
        const QString path = newPath();
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, 0.02);
        QVERIFY(made.ok());
        db::Connection c;
        QVERIFY(c.open(connectionString(path)).ok());
        // Every demo login must still match exactly one employee by number and password.
        for (const DemoLogin& login : made->logins) {
            const db::Result<QVariant> found = c.scalar(
                QStringLiteral("SELECT COUNT(*) FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"),
                {login.employeeNumber, login.password});
            QVERIFY(found.ok());
            QCOMPARE(found->toInt(), 1);
        }
        const db::Result<QVariant> posts = c.scalar(
            QStringLiteral("SELECT COUNT(*) FROM 岗位员工new INNER JOIN 员工档案 ON 员工代号 = 工号"
                           " WHERE 员工代号 = ? AND 帐号密码 = ? AND 离岗日期 IS NULL AND 离职日期 IS NULL"),
            {made->sample.employeeNumber, made->sample.password});
        QVERIFY(posts.ok());
        // The sample login holds exactly 3 current posts: neither the post nor the employment has
        // ended.
        QCOMPARE(posts->toInt(), 3);
    }

    void refusesWhatItCannotMake_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("existingFile");
        // One scale too small, one twice the allowed maximum, and a valid scale aimed at a file
        // that already exists.
        QTest::newRow("scale too small") << 0.001 << false;
        QTest::newRow("scale too large") << kMaxOrganisationScale * 2 << false;
        QTest::newRow("existing file") << 0.02 << true;
    }

    void refusesWhatItCannotMake()
    {
        QFETCH(double, scale);
        QFETCH(bool, existingFile);
        const QString path = newPath();
        if (existingFile) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file gets content so the test can prove it was left as it was.
            f.write("keep");
        }
        // Every case must be refused.
        QVERIFY(!CreateLargeDemoDatabase(path, scale).ok());
        QFile f(path);
        if (existingFile) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep"));
        } else {
            // A refused scale must not leave a file behind.
            QVERIFY(!f.exists());
        }
    }
};

// Creates only a QCoreApplication, since these tests show no widgets.
QTEST_GUILESS_MAIN(TestLargeOrganisation)
#include "test_large_organisation.moc"
