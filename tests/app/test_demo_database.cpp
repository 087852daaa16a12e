// The demo database: created whole or not at all, never over an existing file, and holding an
// organisation on which the login's and the permission gate's queries give a working demo; and
// the hand-over's command line.

#include "app/command_line.h"
#include "app/demo_database.h"
#include "platform/db/connection.h"
#include "shell/shared_connection.h"
#include "shell/shell_data.h"

#include "platform/vb/put_in_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

class TestDemoDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;
    db::Connection m_conn;

    QStringList column(const QString& sql, const QVariantList& params = {})
    {
        QStringList out;
        const db::Result<db::Rows> rows = m_conn.query(sql, params);
        if (!rows) {
            QTest::qFail(qPrintable(rows.error().description), __FILE__, __LINE__);
            return out;
        }
        for (const db::Row& r : *rows) {
            QStringList cells;
            for (int i = 0; i < r.columnCount(); ++i)
                cells.append(r.text(i));
            out.append(cells.join(u'|'));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        m_path = m_dir.filePath("demo.sqlite");
        const db::Result<QList<DemoLogin>> logins = CreateDemoDatabase(m_path);
        QVERIFY2(logins.ok(), qPrintable(logins ? QString() : logins.error().description));
        QVERIFY(!logins->isEmpty());
        QVERIFY(m_conn.open("Provider=SQLite;Data Source=" + m_path).ok());
    }

    void refusesToOverwriteAnExistingFile()
    {
        const QString other = m_dir.filePath("keep.sqlite");
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        const db::Result<QList<DemoLogin>> again = CreateDemoDatabase(other);
        QVERIFY(!again.ok());
        QVERIFY(again.error().description.contains(other));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database"));
    }

    void leavesNothingBehindOnFailure()
    {
        const QString nowhere = m_dir.filePath("no-such-folder/demo.sqlite");
        QVERIFY(!CreateDemoDatabase(nowhere).ok());
        QVERIFY(!QFile::exists(nowhere));
    }

    // The file is written under another name and named only when complete: a run stopped
    // half-way leaves nothing the next run would refuse to overwrite, and the next run clears
    // what it left.
    void writesUnderATemporaryNameUntilComplete()
    {
        const QString path = m_dir.filePath("stopped.sqlite");
        QStringList seen;
        bool namedEarly = false;
        const db::Status stopped = CreateDatabaseFile(path, [&](const QString& file) -> db::Status {
            seen << file;
            QFile partial(file);
            if (!partial.open(QIODevice::WriteOnly))
                return db::Error{1, "cannot write"};
            partial.write("half a database");
            partial.close();
            namedEarly = QFile::exists(path);
            return db::Error{2, "stopped half-way"};
        });
        QVERIFY(!stopped.ok());
        QVERIFY(!namedEarly);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first() != path);
        QCOMPARE(QFileInfo(seen.first()).absolutePath(), QFileInfo(path).absolutePath());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(seen.first()));

        // A crashed run's leftover under the temporary name does not stop the next one.
        QFile leftover(seen.first());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("left by a killed run");
        leftover.close();
        QVERIFY(CreateDemoDatabase(path).ok());
        QVERIFY(!QFile::exists(seen.first()));
        db::Connection c;
        QVERIFY(c.open("Provider=SQLite;Data Source=" + path).ok());
        QVERIFY(c.count("SELECT COUNT(*) FROM 员工档案").valueOr(0) > 0);
    }

    void onTheDiskBeforeItIsNamed_data()
    {
        // The database's bytes are flushed before it takes its name, and the folder after, before
        // it is said to be made. A failed flush of its bytes is a failed write of the file asked
        // for; once it has the name it is made, even where the folder cannot be flushed.
        QTest::addColumn<int>("failing"); // the flush that fails: 0 the file's, 1 the folder's; -1 none
        QTest::newRow("both flushed") << -1;
        QTest::newRow("the file's flush fails") << 0;
        QTest::newRow("the folder's flush fails") << 1;
    }
    void onTheDiskBeforeItIsNamed()
    {
        QFETCH(int, failing);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).canonicalPath();
        const QString path = folder + u"/落盘.sqlite"_s;
        struct Flushed {
            QString path;
            bool folder;
            bool namedThen;
        };
        static QList<Flushed> seen;
        static QString watched;
        static int failingCall = -1;
        seen.clear();
        watched = path;
        failingCall = failing;
        const auto restore = qScopeGuard([previous = vb::detail::flushToDisk] { vb::detail::flushToDisk = previous; });
        vb::detail::flushToDisk = [](int descriptor, bool isFolder) {
            seen.append({QFile::symLinkTarget(u"/proc/self/fd/%1"_s.arg(descriptor)), isFolder, QFile::exists(watched)});
            if (seen.size() - 1 == failingCall) {
                errno = EIO;
                return -1;
            }
            return 0;
        };
        const db::Result<QList<DemoLogin>> made = CreateDemoDatabase(path);

        QCOMPARE(seen.size(), failing == 0 ? 1 : 2);
        QCOMPARE(seen[0].folder, false);
        QCOMPARE(QFileInfo(seen[0].path).absolutePath(), folder);
        QVERIFY(seen[0].path != path);
        QVERIFY(!seen[0].namedThen);
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString ioError = u"无法写入数据库文件“%1”：输入/输出错误。"_s.arg(path);
        if (failing == 0) {
            QVERIFY(!made.ok());
            QCOMPARE(made.error().description, ioError);
            QCOMPARE(left, QStringList());
            return;
        }
        QCOMPARE(seen[1].folder, true);
        QCOMPARE(seen[1].path, folder);
        QVERIFY(seen[1].namedThen);
        QCOMPARE(left, QStringList{u"落盘.sqlite"_s});
        QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().description));
        db::Connection c;
        QVERIFY(c.open("Provider=SQLite;Data Source=" + path).ok());
        QVERIFY(c.count("SELECT COUNT(*) FROM 员工档案").valueOr(0) > 0);
    }

    // On Windows the hand-over is the command line after the program's name, as it stands.
    void handOverIsTheRawCommandLineAfterTheProgramsName_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("handOver");
        const QString fields =
            "1002{}李  静{}D1{}\"财务\" 部{}P1{}会计{}C1{}管理{}K1{}岗【】Provider=SQLOLEDB.1;Data Source='s'";
        QTest::newRow("quoted program") << "\"C:\\Program Files\\shuheng.exe\"  " + fields << fields;
        QTest::newRow("plain program") << "shuheng.exe\t" + fields << fields;
        QTest::newRow("nothing handed over") << "shuheng.exe   " << QString();
    }
    void handOverIsTheRawCommandLineAfterTheProgramsName()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, handOver);
        QCOMPARE(CommandLineAfterProgramName(commandLine), handOver);
    }

    void everyMenuItemIsGrantedToTheAdministratorsPosition()
    {
        // The permission gate's reading of the rights for the administrator's post.
        const QStringList granted = column(
            "SELECT DISTINCT GroupPrivilege.FormName, GroupPrivilege.Popedom FROM 岗位权限设置 INNER JOIN GroupPrivilege "
            "ON 岗位权限设置.组代号 = GroupPrivilege.GroupID WHERE 授权 = 1 AND 岗位代号 = ? AND Memo = ? "
            "ORDER BY GroupPrivilege.FormName",
            {"10002", "shuheng"});
        QStringList expected;
        for (const char* item : {"基础信息设置",
                                 "票据类型设置",
                                 "合同类型设置",
                                 "合同事务处理人设置",
                                 "文件类型及名称设置",
                                 "印章设置",
                                 "会计科目类别设置",
                                 "会计科目设置",
                                 "收费项目设置",
                                 "收费方式设置",
                                 "收费年月性质对应科目设置",
                                 "增票开票项目设置",
                                 "管理项目设置",
                                 "房屋性质设置",
                                 "文件紧急程度及处理时限设置",
                                 "扫码支付接口设置",
                                 "电子发票接口设置",
                                 "开票服务器及纳税人设置",
                                 "开票部门对应税控钥匙设置",
                                 "供应商设置",
                                 "押金项目设置",
                                 "合同类型对应标的模板设置",
                                 "员工授权管理处设置",
                                 "流程设置",
                                 "报销审批路径设置",
                                 "签报流程设置",
                                 "奖金类审批流程设置",
                                 "系统权限设置",
                                 "组策略",
                                 "专项权限设置",
                                 "非本部门制单人设置",
                                 "其它模块",
                                 "退出系统",
                                 "退出",
                                 "注销",
                                 "关于",
                                 "关于软件",
                                 "联系我们"})
            expected.append(QString::fromUtf8(item) + "|1");
        QCOMPARE(granted.size(), expected.size());
        for (const QString& item : expected)
            QVERIFY2(granted.contains(item), qPrintable(item));
        // The administrator logs in with the number and password the demo prints.
        QCOMPARE(column("SELECT 姓名 FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?", {"1002", "admin"}),
                 QStringList{"李静"});
    }

    void employeesHaveOneSeveralOrNoCurrentPosts_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("posts");
        QTest::newRow("administrator") << "1002" << 1;
        QTest::newRow("two posts") << "1003" << 2;
        QTest::newRow("ended part-time post not counted") << "1005" << 1;
        QTest::newRow("left the company") << "1007" << 0;
    }
    void employeesHaveOneSeveralOrNoCurrentPosts()
    {
        QFETCH(QString, employee);
        QFETCH(int, posts);
        // The login's post query.
        const QStringList found = column(
            "SELECT 员工档案.姓名, 职能部门类别.部门类别代号, 职能部门类别.部门类别名称, 岗位类别.岗位类别编号, 岗位类别名称, "
            "职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位员工new.主要岗位 "
            "FROM 岗位员工new INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号 "
            "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
            "INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号 "
            "INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号 "
            "INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号 "
            "WHERE 岗位员工new.员工代号 = ? AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL",
            {employee});
        QCOMPARE(found.size(), posts);
    }

    // The departed employee is refused by his departure itself: with his ended post opened
    // again, the login still finds no current post for him.
    void departedEmployeeIsRefusedAsDeparted()
    {
        QCOMPARE(column("SELECT 离职日期 FROM 员工档案 WHERE 工号 = '1007'"), QStringList{"2019-08-31 00:00:00"});
        const QString copy = m_dir.filePath("departed.sqlite");
        // Copied by SQLite: a copy of the file by name would open it, dropping the locks of the
        // connection that has it open.
        QVERIFY(m_conn.exec("VACUUM INTO ?", {copy}).ok());
        QVERIFY(gConn.open("Provider=SQLite;Data Source=" + copy).ok());
        QVERIFY(gConn.exec("UPDATE 岗位员工new SET 离岗日期 = NULL WHERE 员工代号 = '1007'").ok());
        const db::Result<QList<EmployeePost>> posts = ReadCurrentPosts("1007");
        gConn.close();
        QVERIFY(posts.ok());
        QVERIFY(posts->isEmpty());
    }

    void departmentsHangUnderTheirLatestParent()
    {
        const QStringList departments = column(
            "select 职能部门new.职能部门编号, table2.上级部门编号 from 职能部门new left join "
            "(select 上级部门new.职能部门编号, 上级部门new.上级部门编号 from 上级部门new, "
            "(select 职能部门编号, max(起始日期) as 设置日期 from 上级部门new group by 职能部门编号) as table1 "
            "where 上级部门new.职能部门编号 = table1.职能部门编号 and 上级部门new.起始日期 = table1.设置日期) as table2 "
            "on 职能部门new.职能部门编号 = table2.职能部门编号 where 职能部门new.终止日期 is null "
            "order by len(职能部门new.职能部门编号), 职能部门new.职能部门编号");
        QCOMPARE(departments, QStringList({"10|", "20|", "30|", "3010|30", "3020|30"}));
    }
};

QTEST_GUILESS_MAIN(TestDemoDatabase)
#include "test_demo_database.moc"
