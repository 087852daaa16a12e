// The large organisation's rows of the organisation subsystem.
// Departments in five levels with dated parent links, position categories and positions,
// employees with their posts, the employees' office grants and the preparers' departments.

#include "app/large/large_rows.h"

#include <random>

namespace {

using namespace large;

// The inserters send each full chunk as soon as it fills. If one chunk fails, the error is held,
// later chunks of that table are skipped, and the error only surfaces at the finish loop below.
// The counts are assigned only after every table has finished without error.
db::Status writeLargeOrganisation(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    // The seed is fixed, and the draws come in a fixed order: once per position, then twice per
    // employee. Reordering these loops or adding a draw changes every title and name that follows.
    std::mt19937 rng(20240102u); // the same organisation on every run
    const QDate base(2012, 1, 1);

    // Names wrap over kKinds: with ten kinds, category index 10 is named 管理类11.
    BulkInsert deptCategories(c, "职能部门类别", {"部门类别代号", "部门类别名称"});
    for (qint64 i = 0; i < plan.departmentCategories; ++i)
        deptCategories.add(
            {departmentCategoryCode(i), QStringLiteral("%1类%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1)});

    BulkInsert departments(c, "职能部门new",
                           {"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期", "序号", "显示协调位置"});
    BulkInsert links(c, "上级部门new", {"职能部门编号", "上级部门编号", "起始日期", "终止日期"});
    // Departments come in level order, because levelOf counts the levels from department 0. Each
    // department gets one open link, with a null parent at the top level. Those picked by
    // hasEarlierLink get a second link to the next parent in the level above, closed the day
    // before the open one starts. This keeps the total equal to Plan::links().
    for (qint64 d = 0; d < plan.departments; ++d) {
        const auto [level, number] = plan.levelOf(d);
        const QString code = departmentCode(plan, d);
        const QString name = QStringLiteral("%1第%2%3")
                                 .arg(kRegions.at(number % kRegions.size()))
                                 .arg(number + 1)
                                 .arg(QString::fromUtf8(kLevelSuffixes[size_t(level)]));
        // The display position runs downward: at 2000 departments, department 0 gets 2000 and the
        // last gets 1. The end date is set only where isEnded holds.
        departments.add({code, name, departmentCategoryCode(d % plan.departmentCategories),
                         dateOrNull(plan.isEnded(d), QDate(2021, 6, 30)), d + 1, plan.departments - d});
        // The start day cycles over a year: number 400 gives 400 % 365 = 35, so 2015-02-05, and an
        // earlier link then ends 2015-02-04.
        const QDate from = QDate(2015, 1, 1).addDays(number % 365);
        const qint64 parent = plan.parentOf(d);
        links.add({code, parent < 0 ? db::Null() : QVariant(departmentCode(plan, parent)), from, db::Null()});
        if (plan.hasEarlierLink(d))
            links.add({code, departmentCode(plan, plan.earlierParentOf(d)), QDate(2010, 1, 1), from.addDays(-1)});
    }

    BulkInsert positionCategories(c, "岗位类别",
                                  {"岗位类别编号", "岗位类别名称", "岗位属性", "部门主管审批L", "部门主管审批X",
                                   "非阅处对象", "CzyDH", "Updatedate"});
    for (qint64 i = 0; i < plan.positionCategories; ++i) {
        positionCategories.add({positionCategoryCode(i),
                                QStringLiteral("%1岗%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1),
                                i % 2 == 0 ? "0001" : "0002", 0, 0, 0, kOperator, kStamp});
    }

    BulkInsert positions(c, "岗位信息new",
                         {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号", "主要职责", "起始日期",
                          "终止日期", "非本部门制单"});
    for (qint64 p = 0; p < plan.positions; ++p) {
        // A title is drawn for every position, vacant ones included, so the random sequence does
        // not depend on the vacancy rule.
        const QString title = kTitles.at(rng() % kTitles.size());
        // Position p's 工号 is employeeNumber(p), the employee whose main post mainPositionOf makes
        // p. It is null when the position is vacant or there are fewer employees than p + 1.
        const bool holder = !kVacantPosition(p) && p < plan.employees;
        // Positions picked by kUnknownCategory get category 9999999 instead of one of the written
        // categories. Start dates cycle over 1000 days from 2012-01-01.
        positions.add({positionCode(p), title, departmentCode(plan, plan.departmentOfPosition(p)),
                       kUnknownCategory(p) ? QStringLiteral("9999999") : positionCategoryCode(p % plan.positionCategories),
                       holder ? QVariant(employeeNumber(p)) : db::Null(), QStringLiteral("%1的日常工作").arg(title),
                       base.addDays(p % 1000), dateOrNull(kEndedPosition(p), QDate(2020, 6, 30)), kPreparer(p) ? 1 : 0});
    }

    BulkInsert employees(c, "员工档案", {"工号", "姓名", "帐号密码", "岗位编号", "离职日期"});
    BulkInsert posts(c, "岗位员工new", {"员工代号", "岗位代号", "主要岗位", "入岗日期", "离岗日期"});
    // Each employee yields one 员工档案 row and one main post. A leaver's date is written on both.
    for (qint64 e = 0; e < plan.employees; ++e) {
        const QString number = employeeNumber(e);
        const QString name = kSurnames.at(rng() % kSurnames.size()) + kGivenNames.at(rng() % kGivenNames.size());
        const bool left = kLeftEmployee(e);
        const QDate leftOn = QDate(2022, 3, 31);
        employees.add({number, name, kPassword, positionCode(plan.mainPositionOf(e)), dateOrNull(left, leftOn)});
        posts.add({number, positionCode(plan.mainPositionOf(e)), true, base.addDays(e % 2000), dateOrNull(left, leftOn)});
        // A part-timer gets two more posts, at 7e+3 and 13e+5 modulo the positions; employee 1
        // gets positions 10 and 18. This gives employees + 2 × partTimers() posts in all.
        if (kPartTimer(e)) {
            for (qint64 p : plan.partTimePositionsOf(e))
                posts.add({number, positionCode(p), false, QDate(2018, 1, 1),
                           dateOrNull(kEndedPartTime(e) || left, QDate(2023, 1, 31))});
        }
    }

    BulkInsert officeGrants(c, "授权小区", {"工号", "管理处代号", "CzyDH", "Updatedate"});
    const QDateTime granted(QDate(2024, 1, 2), QTime(9, 0));
    // Grant k goes to employee (8k+1) mod employees and office k mod offices. So k = 0 gives
    // employee 1 and office 0, and k = 1 gives employee 9 and office 1. At scale 1 each of 500
    // offices gets ten grants.
    for (qint64 k = 0; k < plan.officeGrants; ++k)
        officeGrants.add({employeeNumber((k * 8 + 1) % plan.employees), officeCode(k % plan.offices), kOperator, granted});

    BulkInsert preparerDepartments(c, "报销部门设置", {"岗位编号", "部门编号"});
    // Steps only over the positions kPreparer picks (5, 55, 105 …), matching preparers(). Their
    // departments are (3p + 17t) mod departments: position 5 gets 15, 32, 49, 66 and 83.
    for (qint64 p = kPreparer.rem; p < plan.positions; p += kPreparer.mod) {
        for (int t = 0; t < kDepartmentsPerPreparer; ++t)
            preparerDepartments.add({positionCode(p), departmentCode(plan, (p * 3 + t * 17) % plan.departments)});
    }

    // Flushes the remaining rows of each table in turn and returns the first failure.
    for (BulkInsert* table : {&deptCategories, &departments, &links, &positionCategories, &positions, &employees,
                              &posts, &officeGrants, &preparerDepartments}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.departmentCategories = deptCategories.total();
    counts.departments = departments.total();
    counts.parentLinks = links.total();
    counts.positionCategories = positionCategories.total();
    counts.positions = positions.total();
    counts.employees = employees.total();
    counts.posts = posts.total();
    counts.officeGrants = officeGrants.total();
    // Taken from the plan, since preparers are only flags on position rows and have no table of
    // their own.
    counts.preparers = plan.preparers();
    counts.preparerDepartments = preparerDepartments.total();
    return {};
}

} // namespace

db::Status WriteOrganisationLargeRows(large::LargeRows& rows)
{
    return writeLargeOrganisation(rows.c, rows.plan, rows.counts);
}
