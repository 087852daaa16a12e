#include "app/demo_database.h"

#include "app/subsystems.h"
#include "platform/db/connection.h"
#include "shell/main_menu.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The executable's base name, under which the rights are stored.
const QString kModule = QStringLiteral("shuheng");
const QString kStamp = QStringLiteral("2024/01/02 09:00:00");
const QString kOperator = QStringLiteral("1002");

class Writer {
public:
    explicit Writer(db::Connection& c) : m_c(c) {}

    void row(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        if (!m_error.ok())
            return;
        const db::Result<qint64> done = m_c.insert(table, columns, values);
        if (!done)
            m_error = done.error();
    }
    const db::Status& status() const { return m_error; }

private:
    db::Connection& m_c;
    db::Status m_error;
};

void writeOrganisation(Writer& w)
{
    const QVariant open = db::Null();

    for (const auto& [code, name] : QList<std::pair<const char*, const char*>>{{"1", "管理部门"}, {"2", "服务部门"}})
        w.row("职能部门类别", {"部门类别代号", "部门类别名称"}, {code, name});

    // Two levels; 保安部 was closed, 客户服务部 first stood under the general office.
    struct Dept {
        const char* code;
        const char* name;
        const char* category;
        int order;
        QDate closed;
    };
    const QList<Dept> departments = {
        {"10", "总经理办公室", "1", 1, {}}, {"20", "财务部", "1", 2, {}},
        {"30", "物业服务中心", "2", 3, {}}, {"3010", "客户服务部", "2", 4, {}},
        {"3020", "工程维修部", "2", 5, {}}, {"40", "保安部", "2", 6, QDate(2016, 6, 30)},
    };
    for (const Dept& d : departments) {
        w.row("职能部门new", {"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期", "序号", "显示协调位置"},
              {d.code, d.name, d.category, d.closed.isValid() ? QVariant(d.closed) : open, d.order, d.order});
    }
    struct Link {
        const char* dept;
        const char* parent;
        QDate from;
    };
    const QList<Link> links = {
        {"10", nullptr, QDate(2010, 1, 1)}, {"20", nullptr, QDate(2010, 1, 1)}, {"30", nullptr, QDate(2010, 1, 1)},
        {"40", nullptr, QDate(2010, 1, 1)}, {"3010", "10", QDate(2010, 1, 1)},  {"3010", "30", QDate(2012, 7, 1)},
        {"3020", "30", QDate(2010, 1, 1)},
    };
    for (const Link& l : links)
        w.row("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"},
              {l.dept, l.parent ? QVariant(l.parent) : open, l.from});

    w.row("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0001", "职能", 1});
    w.row("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0002", "一线", 2});
    struct Category {
        const char* code;
        const char* name;
        const char* attribute;
    };
    for (const Category& c : QList<Category>{{"01", "管理岗", "0001"}, {"02", "财务岗", "0001"}, {"03", "服务岗", "0002"}}) {
        w.row("岗位类别",
              {"岗位类别编号", "岗位类别名称", "岗位属性", "部门主管审批L", "部门主管审批X", "非阅处对象", "CzyDH",
               "Updatedate"},
              {c.code, c.name, c.attribute, 0, 0, 0, kOperator, kStamp});
    }

    struct Position {
        const char* code;
        const char* name;
        const char* dept;
        const char* category;
        const char* holder;
    };
    const QList<Position> positions = {
        {"10001", "总经理", "10", "01", "1001"},       {"10002", "系统管理员", "10", "01", "1002"},
        {"20001", "财务经理", "20", "02", "1003"},     {"20002", "会计", "20", "02", "1004"},
        {"30001", "服务中心主任", "30", "01", "1003"}, {"30101", "客服专员", "3010", "03", "1005"},
        {"30201", "维修主管", "3020", "03", "1006"},   {"30202", "维修工", "3020", "03", nullptr},
    };
    for (const Position& p : positions) {
        w.row("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号", "主要职责", "起始日期"},
              {p.code, p.name, p.dept, p.category, p.holder ? QVariant(p.holder) : open,
               QStringLiteral("%1的日常工作").arg(QString::fromUtf8(p.name)), QDate(2010, 1, 1)});
    }

    struct Employee {
        const char* number;
        const char* name;
        const char* password;
        const char* position;
        QDate left;
    };
    const QList<Employee> employees = {
        {"1001", "王建国", "123", "10001", {}},
        {"1002", "李静", "admin", "10002", {}},
        {"1003", "张伟", "123", "20001", {}},
        {"1004", "刘芳", "123", "20002", {}},
        {"1005", "陈明", "123", "30101", {}},
        {"1006", "赵磊", "123", "30201", {}},
        {"1007", "孙丽", "123", "30101", QDate(2019, 8, 31)},
    };
    for (const Employee& e : employees) {
        w.row("员工档案", {"工号", "姓名", "帐号密码", "岗位编号", "离职日期"},
              {e.number, e.name, e.password, e.position, e.left.isValid() ? QVariant(e.left) : open});
    }

    struct Post {
        const char* employee;
        const char* position;
        bool main;
        QDate from;
        QDate until;
    };
    const QList<Post> posts = {
        {"1001", "10001", true, QDate(2010, 1, 1), {}},
        {"1002", "10002", true, QDate(2012, 3, 1), {}},
        {"1003", "20001", true, QDate(2011, 5, 1), {}},
        {"1003", "30001", false, QDate(2015, 1, 1), {}},
        {"1004", "20002", true, QDate(2013, 9, 1), {}},
        {"1005", "30101", true, QDate(2019, 9, 1), {}},
        {"1005", "20002", false, QDate(2014, 2, 1), QDate(2016, 12, 31)},
        {"1006", "30201", true, QDate(2010, 1, 1), {}},
        {"1007", "30101", true, QDate(2015, 4, 1), QDate(2019, 8, 31)},
    };
    for (const Post& p : posts) {
        w.row("岗位员工new", {"员工代号", "岗位代号", "主要岗位", "入岗日期", "离岗日期"},
              {p.employee, p.position, p.main, p.from, p.until.isValid() ? QVariant(p.until) : open});
    }
}

void writePermissions(Writer& w)
{
    // The rights tree: the program as a module, its menus and items beneath.
    w.row("ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"},
          {kModule, kModule, kModule, db::Null()});
    // Separators are left out: rights never name them.
    for (const MenuEntry& entry : MainMenu()) {
        if (entry.isSeparator())
            continue;
        const QString under = entry.parent.isEmpty() ? kModule : entry.parent;
        w.row("ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"},
              {entry.name, entry.name, kModule, under});
    }

    const QStringList groupColumns{"GroupID", "GroupName", "Memo", "FileLevel", "CzyDH", "Updatedate"};
    w.row("Group", groupColumns, {"01", "系统管理", "全部菜单", 1, kOperator, kStamp});
    w.row("Group", groupColumns, {"02", "财务设置", "会计科目与票据", 2, kOperator, kStamp});

    const QStringList rightColumns{"GroupID", "FormName", "Memo", "Popedom", "czydh", "updatedate"};
    for (const QString& name : MenuItemNames())
        w.row("GroupPrivilege", rightColumns, {"01", name, kModule, true, kOperator, kStamp});
    for (const char* name : {"基础信息设置", "票据类型设置", "会计科目类别设置", "会计科目设置"})
        w.row("GroupPrivilege", rightColumns, {"02", name, kModule, true, kOperator, kStamp});

    const QStringList holderColumns{"组代号", "岗位代号", "授权"};
    w.row("岗位权限设置", holderColumns, {"01", "10002", 1});
    w.row("岗位权限设置", holderColumns, {"02", "20001", 1});

    w.row("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"项目管理", "30", "30001"});

    const QStringList officeColumns{"GYD_DH", "GYD_Name", "对应部门代号"};
    w.row("设置管理处", officeColumns, {"01", "翠湖花园", "3010"});
    w.row("设置管理处", officeColumns, {"02", "锦江大厦", "3010"});
    w.row("设置管理处", officeColumns, {"03", "滨江苑", "3020"});
    w.row("授权小区", {"工号", "管理处代号", "CzyDH", "Updatedate"},
          {"1005", "03", kOperator, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
}

} // namespace

namespace {

QString quotedSqlitePath(const QString& path)
{
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(QString(path).replace(u'"', "\"\""));
}

// A database file with what SQLite may keep beside it.
void removeDatabaseFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

db::Status CreateDatabaseFile(const QString& path, const std::function<db::Status(const QString& file)>& write)
{
    if (QFileInfo::exists(path))
        return db::Error{db::Error::kConnectionFailed, QStringLiteral("“%1”已经存在，不会覆盖它。").arg(path)};
    const QFileInfo target(path);
    const QString partial = target.dir().filePath(QStringLiteral(".%1.creating").arg(target.fileName()));
    removeDatabaseFiles(partial);
    db::Status status = write(partial);
    if (status && !QFile::rename(partial, path)) {
        status = db::Error{db::Error::kConnectionFailed,
                           QStringLiteral("无法把新建的数据库“%1”改名为“%2”。").arg(partial, path)};
    }
    if (!status)
        removeDatabaseFiles(partial);
    return status;
}

db::Status WriteDemoDatabase(const QString& file)
{
    db::Connection c;
    db::Status status = c.open(quotedSqlitePath(file), db::FileMode::CreateIfMissing);
    if (status)
        status = db::CreateTables(c, AllTables());
    if (status) {
        db::Transaction transaction(c);
        Writer writer(c);
        writeOrganisation(writer);
        writePermissions(writer);
        status = writer.status().ok() ? transaction.commit() : writer.status();
    }
    return status;
}

QList<DemoLogin> DemoLogins()
{
    return {
        {"1002", "admin", "李静", "系统管理员：全部菜单"},
        {"1003", "123", "张伟", "两个岗位可选：财务经理（会计科目与票据）、服务中心主任（兼职）"},
        {"1005", "123", "陈明", "一个岗位：客服专员，没有菜单权限"},
        {"1007", "123", "孙丽", "已离职：没有岗位"},
    };
}

db::Result<QList<DemoLogin>> CreateDemoDatabase(const QString& path)
{
    if (const db::Status created = CreateDatabaseFile(path, WriteDemoDatabase); !created)
        return created.error();
    return DemoLogins();
}
