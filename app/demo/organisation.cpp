// The demo database's rows of the organisation subsystem.
// The organisation a demo login belongs to: departments in two levels (one closed, one moved),
// position attributes and categories, positions, employees (one departed) and their posts.

#include "app/demo/demo_rows.h"

namespace {

using namespace demo;

// Department categories, departments with their parent links, position attributes, categories,
// positions, employees and their posts, in that order.
void writeOrganisation(DemoWriter& w)
{
    // SQL NULL for an end date or holder that is absent: still open, top level, or no one.
    const QVariant open = db::Null();

    for (const auto& [code, name] : QList<std::pair<const char*, const char*>>{{"1", "管理部门"}, {"2", "服务部门"}})
        w.row("职能部门类别", {"部门类别代号", "部门类别名称"}, {code, name});

    // Two levels; 保安部 was closed, 客户服务部 first stood under the general office.
    struct Dept {
        // closed stays an invalid date while the department is open; order fills both 序号 and
        // 显示协调位置.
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
    // A department may have several links; the one with the latest 起始日期 is its current parent, so
    // 3010 shows two links rather than an end date; a null parent marks the top level.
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
    // The approval and non-reader flags are all 0, and the rows carry the string stamp, not a
    // date.
    for (const Category& c : QList<Category>{{"01", "管理岗", "0001"}, {"02", "财务岗", "0001"}, {"03", "服务岗", "0002"}}) {
        w.row("岗位类别",
              {"岗位类别编号", "岗位类别名称", "岗位属性", "部门主管审批L", "部门主管审批X", "非阅处对象", "CzyDH",
               "Updatedate"},
              {c.code, c.name, c.attribute, 0, 0, 0, kOperator, kStamp});
    }

    // holder is the 工号 of the employee holding it; 30202 has none, and 1003 holds both 20001 and
    // 30001.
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
        // 主要职责 is built from the name: 总经理 gives "总经理的日常工作".
        w.row("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号", "主要职责", "起始日期"},
              {p.code, p.name, p.dept, p.category, p.holder ? QVariant(p.holder) : open,
               QStringLiteral("%1的日常工作").arg(QString::fromUtf8(p.name)), QDate(2010, 1, 1)});
    }

    // left stays an invalid date for a current employee and becomes 离职日期 otherwise.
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

    // main is 主要岗位; until stays an invalid date while the employee still holds the post.
    struct Post {
        const char* employee;
        const char* position;
        bool main;
        QDate from;
        QDate until;
    };
    // 1003 has a second post at 30001 beside the main one; 1005's former post at 20002 has ended;
    // 1007's post ends on the day of leaving.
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

} // namespace

// The only entry point here, writing all the organisation rows through the shared writer.
void WriteOrganisationDemoRows(DemoWriter& w) { writeOrganisation(w); }
