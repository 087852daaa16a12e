// The employee-archive data class against a small archive: history rows filled and emptied for
// the chosen employee only, edit-list entries, employees and photos read back, and a photo
// replacement that keeps the old photo when it fails or its stream never ends.

#include "bounded_read.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "organisation/employee_archive.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

class TestEmployeeArchive : public QObject {
    Q_OBJECT

private:
    // Employees 10, 9 and A01 are named "员工" plus their code. Employee 9 has two work rows and one
    // row each of education and relations. Employee 10's single work row must never change.
    static bool writeFixture(TestDatabase& db)
    {
        for (const char* code : {"10", "9", "A01"}) {
            if (!db.insert("员工档案", {"工号", "姓名"}, {code, QString("员工") + code}))
                return false;
        }
        return db.insert("工作经历new", {"工号", "公司名称"}, {"9", "旧公司"})
            && db.insert("工作经历new", {"工号", "公司名称"}, {"9", "另一家"})
            && db.insert("工作经历new", {"工号", "公司名称"}, {"10", "不动"})
            && db.insert("教育经历new", {"工号", "毕业学校"}, {"9", "旧学校"})
            && db.insert("社会关系new", {"工号", "姓名"}, {"9", "旧"});
    }

private slots:
    // The chosen employee is a global, so each test starts with nobody chosen.
    void init() { gArchiveEmployeeCode.clear(); }

    void fillsAndEmptiesTheHistoryOfTheChosenEmployee()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        cmdlYGDA archive;
        // Nobody chosen: no row has an empty number, so nothing changes and nothing is said.
        QVERIFY(archive.InsertGZJL("a", "b", "c", "d", "e"));
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 工作经历new WHERE Updatedate IS NOT NULL"), QStringList{"0"});

        gArchiveEmployeeCode = "9";
        // Both of employee 9's work rows get the same values and an Updatedate, and quotes are
        // kept as written. Employee 10's row stays empty apart from its company.
        QVERIFY(archive.InsertGZJL("2001-2003", "O'Brien 公司", "职员", "x' or '1'='1", "张三"));
        QCOMPARE(db.rows("SELECT 工号, 工作时间, 公司名称, 职位描述, 离职原因, 证明人, Updatedate <> '' FROM 工作经历new "
                         "ORDER BY 工号, 公司名称"),
                 (QStringList{"10||不动||||", "9|2001-2003|O'Brien 公司|职员|x' or '1'='1|张三|1",
                              "9|2001-2003|O'Brien 公司|职员|x' or '1'='1|张三|1"}));
        // Deleting does not remove employee 9's rows: the fields are emptied, so their
        // concatenation gives one empty value.
        QVERIFY(archive.DeleteGZJL());
        QCOMPARE(db.rows("SELECT DISTINCT 工作时间 || 公司名称 || 职位描述 || 离职原因 || 证明人 FROM 工作经历new "
                         "WHERE 工号 = '9'"),
                 QStringList{""});

        QVERIFY(archive.InsertJYJL("1990", "一中", "数学", "本科"));
        QCOMPARE(db.rows("SELECT 学习时间, 毕业学校, 专业, 学历 FROM 教育经历new"), QStringList{"1990|一中|数学|本科"});
        QVERIFY(archive.DeleteJYJL());
        QCOMPARE(db.rows("SELECT 学习时间 || 毕业学校 || 专业 || 学历 FROM 教育经历new"), QStringList{""});

        QVERIFY(archive.InsertSHGX("李四", "父子", "教师", "123", "学校", "某路"));
        QCOMPARE(db.rows("SELECT 姓名, 关系, 职业, 联系电话, 工作单位, 家庭地址 FROM 社会关系new"),
                 QStringList{"李四|父子|教师|123|学校|某路"});
        QVERIFY(archive.DeleteSHGX());
        QCOMPARE(db.rows("SELECT 姓名 || 关系 || 职业 || 联系电话 || 工作单位 || 家庭地址 FROM 社会关系new"),
                 QStringList{""});
        // None of these calls showed a message.
        QCOMPARE(ui.boxes().size(), 0);
    }

    void keepsEditListEntries()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        cmdlYGDA archive;
        // IDs beyond 16 bits address their entries.
        QVERIFY(db.exec("INSERT INTO 编辑列表信息 (ID, NewAdd_Text, Index_Text) VALUES (40000, 'a', 'b')"));
        QVERIFY(archive.InsertBJLBXX("新's", "索引"));
        QCOMPARE(db.rows("SELECT ID, NewAdd_Text, Index_Text FROM 编辑列表信息 ORDER BY ID"),
                 (QStringList{"40000|a|b", "40001|新's|索引"}));
        QVERIFY(archive.UpdateBJLBXX(40000, "改", "引"));
        QVERIFY(archive.DeleteBJLBXX(40001));
        QCOMPARE(db.rows("SELECT ID, NewAdd_Text, Index_Text FROM 编辑列表信息"), QStringList{"40000|改|引"});
    }

    void readsEmployees()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        cmdlYGDA archive;
        // Dereferences the optional, so it takes only results already checked or expected to
        // succeed.
        auto codes = [](const std::optional<db::Rows>& rows) {
            QStringList out;
            for (const db::Row& row : *rows)
                out << row.text("工号");
            return out;
        };
        // An ID of 0 returns every employee, in the order 9, 10, A01. An unknown ID returns an
        // empty result, not a failure.
        const std::optional<db::Rows> all = archive.GetGYDAInfo(0);
        QVERIFY(all);
        QCOMPARE(codes(all), (QStringList{"9", "10", "A01"}));
        const QString id = db.rows("SELECT ID FROM 员工档案 WHERE 工号 = '10'").value(0);
        QCOMPARE(codes(archive.GetGYDAInfo(id.toLongLong())), QStringList{"10"});
        QCOMPARE(codes(archive.GetGYDAInfo(999)), QStringList{});
    }

    void replacesAPhoto()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        cmdlYGDA archive;
        QVERIFY(db.insert("员工照片", {"工号", "照片"}, {"9", QByteArray("old1")}));
        QVERIFY(db.insert("员工照片", {"工号", "照片"}, {"9", QByteArray("old2")}));
        QVERIFY(db.insert("员工照片", {"工号", "照片"}, {"10", QByteArray("his")}));

        // The buffer holds 13 bytes, including a NUL. Seeking to 4 means only the 9 bytes from
        // offset 4 are stored.
        QByteArray bytes("head\0\x01\x02photo", 13);
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        stream.seek(4); // read from the stream's position on
        // Both old photos of employee 9 are replaced by one.
        QVERIFY(archive.InsertYGZP("9", stream));
        const std::optional<db::Rows> photos = archive.GetGYZPInfo("9");
        QVERIFY(photos);
        QCOMPARE(photos->size(), 1);
        QCOMPARE(photos->first().bytes("照片"), bytes.mid(4));
        // An empty code returns all photos: employee 9's new one and employee 10's.
        QCOMPARE(archive.GetGYZPInfo("")->size(), 2);

        // A failing insert leaves the employee's photo in place.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 员工照片 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QBuffer other;
        other.setData("new");
        QVERIFY(other.open(QIODevice::ReadOnly));
        ui.expect("refused", ui::vbOK, QStringLiteral("枢衡"), ui::vbInformation);
        QVERIFY(!archive.InsertYGZP("9", other));
        QCOMPARE(archive.GetGYZPInfo("9")->first().bytes("照片"), bytes.mid(4));

        // Removes only employee 9's photo.
        QVERIFY(archive.DeleteYGZP("9"));
        QCOMPARE(db.rows("SELECT 工号 FROM 员工照片"), QStringList{"10"});
    }

    // A stream that never ends (a device) is no photo: taken no further than the largest photo,
    // it is refused and the employee's photo stays.
    void aStreamThatNeverEndsIsNoPhoto()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.insert("员工照片", {"工号", "照片"}, {"9", QByteArray("old")}));
        ScriptedUi ui;
        cmdlYGDA archive;
        // /dev/zero never reaches its end. ReadsWithinBounds checks that no more than 65 MiB is
        // read, one above the 64 MB limit named in the message.
        QFile endless(QStringLiteral("/dev/zero"));
        QVERIFY(endless.open(QIODevice::ReadOnly));
        ui.expect(QStringLiteral("照片太大（超过 64 MB），没有保存。"), ui::vbOK, QStringLiteral("枢衡"),
                  ui::vbInformation);
        bool inserted = true;
        QVERIFY(ReadsWithinBounds([&] { inserted = archive.InsertYGZP("9", endless); }, 65 * 1024 * 1024));
        QVERIFY(!inserted);
        const std::optional<db::Rows> photos = archive.GetGYZPInfo("9");
        QVERIFY(photos && photos->size() == 1);
        QCOMPARE(photos->first().bytes("照片"), QByteArray("old"));
    }

    void reportsFailures()
    {
        // The database has no tables at all.
        TestDatabase db(QList<db::TableDef>{});
        QVERIFY(db.ok());
        ScriptedUi ui;
        cmdlYGDA archive;
        // No tables: the reporting methods say so, the silent ones do not.
        ui.expect("no such table: 工作经历new", ui::vbOK, QStringLiteral("枢衡"), ui::vbInformation);
        QVERIFY(!archive.DeleteGZJL());
        QVERIFY(!archive.InsertBJLBXX("a", "b"));
        QVERIFY(!archive.DeleteBJLBXX(1));
        QVERIFY(!archive.GetGYDAInfo(0));
        QVERIFY(!archive.GetGYZPInfo(""));
        QCOMPARE(ui.boxes().size(), 1);
    }
};

QTEST_MAIN(TestEmployeeArchive)
#include "test_employee_archive.moc"
