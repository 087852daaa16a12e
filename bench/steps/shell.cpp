// The scale benchmark's steps of the shell subsystem.

#include "steps/step_kit.h"

#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/session.h"

#include <QAction>

using namespace bench;

void DefineShellSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;

    // The login's post query: the employee check and his current posts, listed for the choice.
    bench.steps.append(BenchStep{
        QStringLiteral("login: posts of one employee"),
        [s] {
            // The preparing lambda only fills in the user and password fields, so the timed click
            // runs both the credential check and the posts query that the floor lists.
            frmLogin* login = LoadForm<frmLogin>();
            login->TxtUser->SetText(s.employeeNumber);
            login->txtPassword->SetText(s.password);
        },
        [] { LoadedForm<frmLogin>()->cmdOk_Click(); },
        [] { return qint64(LoadedForm<frmLogin>()->List1->ListCount()); },
        [] { unload<frmLogin>(); },
        {{QStringLiteral("SELECT 工号 FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"), {s.employeeNumber, s.password}},
         {QStringLiteral("SELECT 员工档案.姓名, 职能部门类别.部门类别代号, 职能部门类别.部门类别名称, 岗位类别.岗位类别编号,"
                         " 岗位类别.岗位类别名称, 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,"
                         " 岗位信息new.岗位名称, 岗位员工new.主要岗位 FROM 岗位员工new"
                         " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                         " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
                         " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                         " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                         " WHERE 岗位员工new.员工代号 = ? AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL"),
          {s.employeeNumber}}}});

    // The permission gate over the main window's menu for the employee's main post.
    bench.steps.append(BenchStep{
        QStringLiteral("permission gate"),
        [s] {
            // The session is cleared before the two codes are set, so the gate sees only this
            // employee and this position and nothing left from an earlier step.
            LoginSession.clear();
            LoginSession.gUserCode = s.employeeNumber;
            LoginSession.gPositionCode = s.positionCode;
        },
        [main = bench.main, s] { main->权限设置(s.module); },
        [main = bench.main] {
            qint64 enabled = 0;
            // Only items that are enabled and are not separators add one. For example, ten actions
            // with two disabled and one separator give 7.
            for (QAction* item : main->MenuItems())
                enabled += item->isEnabled() && !item->isSeparator() ? 1 : 0;
            return enabled;
        },
        [] {},
        {{QStringLiteral("SELECT DISTINCT 岗位权限设置.id, 岗位权限设置.组代号, 岗位权限设置.岗位代号, 岗位权限设置.授权,"
                         " GroupPrivilege.FormName, GroupPrivilege.Popedom"
                         " FROM 岗位权限设置 INNER JOIN GroupPrivilege ON 岗位权限设置.组代号 = GroupPrivilege.GroupID"
                         " WHERE 授权 = 1 AND 岗位代号 = ? AND Memo = ? ORDER BY GroupPrivilege.Popedom"),
          {s.positionCode, s.module}}}});
}
