#include "scale_steps.h"
#include "contract_handler_steps.h"
#include "approval_flow_steps.h"
#include "supplier_steps.h"

#include "accounting/categories_dialog.h"
#include "accounting/chart_dialog.h"
#include "accounting/subject_browser.h"
#include "accounting/year_month_subjects_dialog.h"
#include "app/large_organisation.h"
#include "approval/bonus_flows_dialog.h"
#include "approval/reimbursement_paths_dialog.h"
#include "approval/sign_report_flows_dialog.h"
#include "budget/budget_plan_dialog.h"
#include "charging/charge_items_dialog.h"
#include "charging/collection_methods_dialog.h"
#include "charging/offices_dialog.h"
#include "contracts/contract_type_departments_dialog.h"
#include "contracts/countersign_paths_dialog.h"
#include "contracts/handlers_dialog.h"
#include "contracts/path_steps_dialog.h"
#include "documents/document_children.h"
#include "documents/document_types_dialog.h"
#include "documents/routing_dialog.h"
#include "documents/seal_assignment_dialog.h"
#include "documents/seal_register_dialog.h"
#include "documents/urgency_levels_dialog.h"
#include "documents/urgency_periods_dialog.h"
#include "documents/usage_departments_dialog.h"
#include "invoicing/invoicing_items_dialog.h"
#include "invoicing/tax_keys_dialog.h"
#include "organisation/office_grants_dialog.h"
#include "organisation/preparers_dialog.h"
#include "organisation/role_dialog.h"
#include "organisation/special_permissions_dialog.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/program_end.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shared_connection.h"
#include "suppliers/supplier_register_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Answers every box the way that lets a dialog go on, and keeps what it showed.
class SilentUi final : public ui::Backend {
public:
    QStringList shown;

    int msgBox(const QString& prompt, int style, const QString&) override
    {
        shown.append(prompt);
        const int buttons = ui::ButtonsOf(style);
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? ui::vbYes : ui::vbOK;
    }
    std::optional<QString> inputBox(const QString& prompt, const QString&, const QString&) override
    {
        shown.append(prompt);
        return std::nullopt;
    }
    QString chooseFile(const ui::FileChoice& choice) override
    {
        shown.append(choice.title);
        return QString();
    }
    std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
    bool openWithAssociatedProgram(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    void runModal(QWidget* form) override
    {
        shown.append(form->objectName());
        form->close();
    }
};

SilentUi g_ui;

// Lets what the step queued (layouts, painting, and what those queue in turn) happen, as it
// would before the user sees the result.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Deletes the dialogs that were unloaded.
void dispose()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template <class T>
void unload()
{
    if (T* form = LoadedForm<T>())
        form->Unload();
    dispose();
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2;
}

double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

int indexOfItem(const ListBox& list, const QString& code)
{
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i).section(u' ', 0, 0) == code)
            return i;
    }
    return -1;
}

int indexOfItem(const ComboBox& box, const QString& text)
{
    for (int i = 0; i < box.ListCount(); ++i) {
        if (box.List(i) == text)
            return i;
    }
    return -1;
}

// The position nodes under a department node (its child departments are not counted).
qint64 positionNodes(const TreeNode* department)
{
    qint64 positions = 0;
    for (const TreeNode* child = department->Child(); child; child = child->Next())
        positions += child->Key().startsWith(u'G') ? 1 : 0;
    return positions;
}

qint64 checkedNodes(const KeyedTree& tree)
{
    qint64 checked = 0;
    for (int i = 1; i <= tree.Count(); ++i) {
        if (tree.NodeAt(i)->Checked())
            ++checked;
    }
    return checked;
}

// The statements as the dialogs' reference forms give them, values bound.

// The latest parent links: the same rows as the reference form's grouped subquery, asked as
// "no later link exists", which is cheaper and keeps its plan once the file has statistics
// (the grouped form then takes seconds, and would make a floor of no use).
const QString kDepartmentsLatest = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
    " FROM 职能部门new LEFT JOIN 上级部门new ON 上级部门new.职能部门编号 = 职能部门new.职能部门编号"
    " AND 上级部门new.起始日期 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM 上级部门new AS later"
    " WHERE later.职能部门编号 = 上级部门new.职能部门编号 AND later.起始日期 > 上级部门new.起始日期)"
    " WHERE 职能部门new.终止日期 IS NULL");

const QString kDepartmentsOpenLinks = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 上级部门new.上级部门编号"
    " FROM 职能部门new LEFT JOIN 上级部门new ON 职能部门new.职能部门编号 = 上级部门new.职能部门编号"
    " WHERE 职能部门new.终止日期 IS NULL AND 上级部门new.终止日期 IS NULL");

const QString kByLengthThenCode = QStringLiteral(" ORDER BY len(职能部门new.职能部门编号), 职能部门new.职能部门编号");
const QString kBySequence = QStringLiteral(" ORDER BY 职能部门new.序号");

FloorQuery departmentPositions(const QString& deptCode, bool holder)
{
    QString sql = QStringLiteral(
        "SELECT 职能部门类别.部门类别名称, 职能部门new.职能部门名称 AS 部门名称, 岗位类别.岗位类别名称, 岗位信息new.岗位名称,"
        " 岗位信息new.主要职责 AS 岗位职责, 岗位信息new.起始日期 AS 设置日期, 岗位信息new.备注,");
    if (holder)
        sql += QStringLiteral(" 员工档案.姓名,");
    sql += QStringLiteral(" 职能部门类别.部门类别代号, 职能部门new.职能部门编号, 岗位类别.岗位类别编号, 岗位信息new.岗位代号"
                          " FROM 职能部门new INNER JOIN 岗位信息new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                          " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                          " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号");
    if (holder)
        sql += QStringLiteral(" LEFT JOIN 员工档案 ON 员工档案.工号 = 岗位信息new.工号");
    sql += QStringLiteral(" WHERE 职能部门new.职能部门编号 = ? AND 职能部门new.终止日期 IS NULL"
                          " AND 岗位信息new.终止日期 IS NULL ORDER BY 岗位信息new.岗位代号");
    return {sql, {deptCode}};
}

} // namespace

qint64 RunFloor(const QList<FloorQuery>& floor)
{
    qint64 rows = 0;
    for (const FloorQuery& statement : floor) {
        QSqlQuery q(gConn.database());
        q.setForwardOnly(true);
        if (!q.prepare(statement.sql))
            return -1;
        for (const QVariant& value : statement.params)
            q.addBindValue(value);
        if (!q.exec())
            return -1;
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                (void)q.value(i);
            ++rows;
        }
    }
    return rows;
}

ScaleBench::ScaleBench(const QString& databasePath) : m_path(databasePath)
{
    ui::SetBackend(&g_ui);
    DbSettings settings;
    settings.provider = QStringLiteral("SQLite");
    settings.svr = databasePath;
    OverrideDbSettings(settings);
    gConnString = BuildConnectionString(settings);
    if (const db::Status opened = gConn.open(gConnString); !opened) {
        m_error = opened.error().description;
        return;
    }
    const LargeOrganisationSample sample = LargeOrganisationSampleCodes();
    const QList<FloorQuery> probe{{QStringLiteral("SELECT 工号 FROM 员工档案 WHERE 工号 = ?"), {sample.employeeNumber}}};
    if (RunFloor(probe) != 1) {
        m_error = QStringLiteral("“%1”不是大型组织的演示数据库（shuheng --create-demo 路径 --scale N）。").arg(databasePath);
        return;
    }
    m_main = std::make_unique<MDIForm1>();
    m_main->resize(1280, 860);
    m_main->show();
    settle();
    defineSteps();
}

ScaleBench::~ScaleBench()
{
    m_main.reset();
    dispose();
    ClearDbSettingsOverride();
    gConn.close();
    ui::SetBackend(nullptr);
}

QStringList ScaleBench::stepNames() const
{
    QStringList names;
    for (const Step& step : m_steps)
        names.append(step.name);
    return names;
}

void ScaleBench::defineSteps()
{
    const LargeOrganisationSample s = LargeOrganisationSampleCodes();
    const QString departmentKey = QStringLiteral("$") + s.departmentCode;

    // The login's post query: the employee check and his current posts, listed for the choice.
    m_steps.append(Step{
        QStringLiteral("login: posts of one employee"),
        [s] {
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
    m_steps.append(Step{
        QStringLiteral("permission gate"),
        [s] {
            LoginSession.clear();
            LoginSession.gUserCode = s.employeeNumber;
            LoginSession.gPositionCode = s.positionCode;
        },
        [this, s] { m_main->权限设置(s.module); },
        [this] {
            qint64 enabled = 0;
            for (QAction* item : m_main->MenuItems())
                enabled += item->isEnabled() && !item->isSeparator() ? 1 : 0;
            return enabled;
        },
        [] {},
        {{QStringLiteral("SELECT DISTINCT 岗位权限设置.id, 岗位权限设置.组代号, 岗位权限设置.岗位代号, 岗位权限设置.授权,"
                         " GroupPrivilege.FormName, GroupPrivilege.Popedom"
                         " FROM 岗位权限设置 INNER JOIN GroupPrivilege ON 岗位权限设置.组代号 = GroupPrivilege.GroupID"
                         " WHERE 授权 = 1 AND 岗位代号 = ? AND Memo = ? ORDER BY GroupPrivilege.Popedom"),
          {s.positionCode, s.module}}}});

    // frmRole: the rights tree, the groups and the department tree; then a group's rights and
    // positions; then the positions of a department on its first click.
    const QList<FloorQuery> roleLoad{
        {QStringLiteral("SELECT DISTINCT * FROM ApplicationModule WHERE SuperiorModuleID IS NULL ORDER BY ApplicationModuleID"),
         {}},
        {QStringLiteral("SELECT DISTINCT UniqueID, SuperiorModuleID, Name, ApplicationModuleID, Memo FROM ApplicationModule"
                        " WHERE NOT SuperiorModuleID IS NULL ORDER BY Name"),
         {}},
        {QStringLiteral("SELECT * FROM [Group]"), {}},
        {kDepartmentsLatest + kByLengthThenCode, {}}};
    m_steps.append(Step{QStringLiteral("frmRole: open"), [] {}, [] { ShowForm<frmRole>(Pointer::Hourglass); },
                        [] {
                            const frmRole* role = LoadedForm<frmRole>();
                            return qint64(role->TreeView1->Count()) + role->List1->ListCount() + role->TreeView2->Count();
                        },
                        [] { unload<frmRole>(); }, roleLoad});

    m_steps.append(Step{
        QStringLiteral("frmRole: select a group"),
        [] { ShowForm<frmRole>(); },
        [s] {
            frmRole* role = LoadedForm<frmRole>();
            role->List1->SetListIndex(indexOfItem(*role->List1, s.groupCode));
        },
        [] {
            const frmRole* role = LoadedForm<frmRole>();
            return qint64(role->List3->ListCount()) + checkedNodes(*role->TreeView1);
        },
        [] { unload<frmRole>(); },
        {{QStringLiteral("SELECT * FROM [Group] WHERE GroupID = ?"), {s.groupCode}},
         {QStringLiteral("SELECT * FROM GroupPrivilege WHERE GroupID = ? AND NOT Memo IS NULL"), {s.groupCode}},
         {QStringLiteral("SELECT 岗位权限设置.ID, 岗位权限设置.组代号, 岗位权限设置.岗位代号, 岗位权限设置.授权, 岗位信息new.岗位名称,"
                         " 职能部门new.职能部门编号, 职能部门new.职能部门名称, 员工档案.姓名"
                         " FROM 岗位权限设置 INNER JOIN 岗位信息new ON 岗位权限设置.岗位代号 = 岗位信息new.岗位代号"
                         " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                         " WHERE 组代号 = ? AND 岗位权限设置.授权 = 1"),
          {s.groupCode}}}});

    m_steps.append(Step{QStringLiteral("frmRole: first expand of a department"),
                        [] { ShowForm<frmRole>(); },
                        [departmentKey] {
                            frmRole* role = LoadedForm<frmRole>();
                            role->TreeView2_NodeClick(role->TreeView2->Node(departmentKey));
                        },
                        [departmentKey] { return positionNodes(LoadedForm<frmRole>()->TreeView2->Node(departmentKey)); },
                        [] { unload<frmRole>(); },
                        {departmentPositions(s.departmentCode, true)}});

    // frm专项权限设置: the types and the department tree; then the grants of a type.
    m_steps.append(
        Step{QStringLiteral("frm专项权限设置: open"),
             [] {},
             [] { LoadForm<frm专项权限设置>()->Show(); },
             [] {
                 const frm专项权限设置* form = LoadedForm<frm专项权限设置>();
                 return qint64(form->Combo1->ListCount()) + form->TreeView1->Count();
             },
             [] { unload<frm专项权限设置>(); },
             {{QStringLiteral("SELECT DISTINCT 类型 FROM 专项审核权限表 WHERE NOT 类型 IS NULL ORDER BY 类型"), {}},
              {kDepartmentsLatest + kByLengthThenCode, {}}}});

    m_steps.append(Step{
        QStringLiteral("frm专项权限设置: choose a type"),
        [] { LoadForm<frm专项权限设置>()->Show(); },
        [s] {
            frm专项权限设置* form = LoadedForm<frm专项权限设置>();
            form->Combo1->SetListIndex(indexOfItem(*form->Combo1, s.specialType));
        },
        [] { return qint64(LoadedForm<frm专项权限设置>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<frm专项权限设置>(); },
        {{QStringLiteral("SELECT 专项审核权限表.类型, 专项审核权限表.部门代号, 专项审核权限表.岗位代号, 专项审核权限表.ID,"
                         " 岗位信息new.岗位名称, 职能部门new.职能部门名称, 员工档案.姓名"
                         " FROM 专项审核权限表 INNER JOIN 职能部门new ON 专项审核权限表.部门代号 = 职能部门new.职能部门编号"
                         " INNER JOIN 岗位信息new ON 专项审核权限表.岗位代号 = 岗位信息new.岗位代号"
                         " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                         " WHERE 专项审核权限表.类型 = ? ORDER BY 专项审核权限表.岗位代号"),
          {s.specialType}}}});

    // frm授权处理项目设置: the department tree of open links; then a department's employees
    // and the offices that can be granted.
    m_steps.append(Step{QStringLiteral("frm授权处理项目设置: open"),
                        [] {},
                        [] { ShowForm<frm授权处理项目设置>(Pointer::Hourglass); },
                        [] { return qint64(LoadedForm<frm授权处理项目设置>()->TreeView1->Count()); },
                        [] { unload<frm授权处理项目设置>(); },
                        {{kDepartmentsOpenLinks + kByLengthThenCode, {}}}});

    m_steps.append(Step{
        QStringLiteral("frm授权处理项目设置: click a department"),
        [] { ShowForm<frm授权处理项目设置>(); },
        [departmentKey] {
            frm授权处理项目设置* form = LoadedForm<frm授权处理项目设置>();
            TreeNode* node = form->TreeView1->Node(departmentKey);
            form->TreeView1->SetSelectedItem(node);
            form->TreeView1_NodeClick(node);
        },
        [] {
            const frm授权处理项目设置* form = LoadedForm<frm授权处理项目设置>();
            return qint64(form->MSFlexGrid1->Rows() - 1) + form->List1->ListCount();
        },
        [] { unload<frm授权处理项目设置>(); },
        {{QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.职能部门代号, 岗位信息new.岗位代号, 岗位信息new.岗位名称,"
                         " 职能部门new.职能部门名称 FROM 员工档案"
                         " INNER JOIN 岗位信息new ON 员工档案.工号 = 岗位信息new.工号"
                         " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " WHERE 岗位信息new.职能部门代号 = ? AND 离职日期 IS NULL AND 员工档案.岗位编号 IS NOT NULL"
                         " ORDER BY len(员工档案.工号), 员工档案.工号"),
          {s.departmentCode}},
         {QStringLiteral("SELECT gyd_id, gyd_dh, gyd_name FROM 设置管理处 WHERE 终止日期 IS NULL AND gyd_dh NOT IN"
                         " (SELECT GYD_DH FROM 职能部门new INNER JOIN 设置管理处 ON 职能部门编号 = 对应部门代号"
                         " WHERE 职能部门编号 = ?) ORDER BY len(gyd_dh), gyd_dh"),
          {s.departmentCode}}}});

    // Frm非本部门制单人设置: the department tree by 序号 and the preparers; then the positions of
    // a department on its first click, and the departments of a preparer.
    m_steps.append(Step{
        QStringLiteral("Frm非本部门制单人设置: open"),
        [] {},
        [] { LoadForm<Frm非本部门制单人设置>()->Show(); },
        [] {
            const Frm非本部门制单人设置* form = LoadedForm<Frm非本部门制单人设置>();
            return qint64(form->TreeView1->Count()) + form->Combo1->ListCount();
        },
        [] { unload<Frm非本部门制单人设置>(); },
        {{kDepartmentsLatest + kBySequence, {}},
         {QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 职能部门new.职能部门名称"
                         " FROM 岗位信息new INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                         " WHERE 岗位信息new.非本部门制单 = 1 ORDER BY 岗位代号"),
          {}}}});

    m_steps.append(Step{
        QStringLiteral("Frm非本部门制单人设置: first expand of a department"),
        [] { LoadForm<Frm非本部门制单人设置>()->Show(); },
        [departmentKey] {
            Frm非本部门制单人设置* form = LoadedForm<Frm非本部门制单人设置>();
            form->TreeView1_NodeClick(form->TreeView1->Node(departmentKey));
        },
        [departmentKey] { return positionNodes(LoadedForm<Frm非本部门制单人设置>()->TreeView1->Node(departmentKey)); },
        [] { unload<Frm非本部门制单人设置>(); },
        {departmentPositions(s.departmentCode, false)}});

    m_steps.append(Step{
        QStringLiteral("Frm非本部门制单人设置: choose a preparer"),
        [] { LoadForm<Frm非本部门制单人设置>()->Show(); },
        [s] {
            ComboBox* preparers = LoadedForm<Frm非本部门制单人设置>()->Combo1;
            for (int i = 0; i < preparers->ListCount(); ++i) {
                if (preparers->ItemData(i) == s.preparerCode)
                    preparers->SetListIndex(i);
            }
        },
        [] { return qint64(LoadedForm<Frm非本部门制单人设置>()->List1->ListCount()); },
        [] { unload<Frm非本部门制单人设置>(); },
        {{QStringLiteral("SELECT * FROM 报销部门设置 INNER JOIN 职能部门new ON 部门编号 = 职能部门编号 WHERE 岗位编号 = ?"),
          {s.preparerCode}}}});

    // frm会计科目浏览, frm会计科目类别设置: the subject browser's tree; the category grid; the
    // subjects panel of one category.
    m_steps.append(Step{
        QStringLiteral("frm会计科目浏览: open"),
        [] {},
        [] { OpenSubjectBrowser(QString(), BrowserShow::Modeless); },
        [] { return qint64(LoadedForm<frm会计科目浏览>()->TreeView1->Count()); },
        [] { unload<frm会计科目浏览>(); },
        {{QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号"), {}}}});

    m_steps.append(Step{
        QStringLiteral("frm会计科目类别设置: open"),
        [] {},
        [] { ShowForm<frm会计科目类别设置>(); },
        [] { return qint64(LoadedForm<frm会计科目类别设置>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<frm会计科目类别设置>(); },
        {{QStringLiteral("SELECT 科目类别.ID, 科目类别.类别, 科目类别.终止, 科目类别.税额科目, 财务科目.科目名称 FROM 科目类别"
                         " LEFT OUTER JOIN 财务科目 ON 科目类别.税额科目 = 财务科目.科目代号 WHERE 科目类别.终止 = 0"
                         " ORDER BY 科目类别.类别"),
          {}}}});

    m_steps.append(Step{QStringLiteral("frm会计科目类别设置: open a category's subjects"),
                        [s] {
                            FlexGrid* grid = ShowForm<frm会计科目类别设置>()->MSFlexGrid1;
                            for (int row = 1; row < grid->Rows(); ++row) {
                                if (grid->TextMatrix(row, frm会计科目类别设置::colName) == s.categoryName)
                                    grid->SetRow(row);
                            }
                            grid->SetCol(frm会计科目类别设置::colSubjects);
                        },
                        [] { LoadedForm<frm会计科目类别设置>()->MSFlexGrid1_Click(); },
                        [] { return qint64(LoadedForm<frm会计科目类别设置>()->MSFlexGrid2->Rows() - 2); },
                        [] { unload<frm会计科目类别设置>(); },
                        {{QStringLiteral("SELECT ID, 类别, 科目代号, 科目名称 FROM 科目类别对应科目 WHERE 类别 = ?"
                                         " ORDER BY len(科目代号), 科目代号"),
                          {s.categoryName}}}});
    // FrmXZ文件类型及名称设置: the types and the custom-documents switch, which opening writes
    // back; then the documents of the type that has the most.
    using DocumentTypes = FrmXZ文件类型及名称设置;
    m_steps.append(Step{
        QStringLiteral("FrmXZ文件类型及名称设置: open"),
        [] {},
        [] { ShowForm<DocumentTypes>(Pointer::Hourglass); },
        [] { return qint64(LoadedForm<DocumentTypes>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<DocumentTypes>(); },
        {{QStringLiteral("SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 ORDER BY 类型编号"), {}},
         {QStringLiteral("SELECT ID, Code, Value FROM SystemSetup WHERE Code = ?"), {QStringLiteral("自定义文件")}}}});

    m_steps.append(Step{QStringLiteral("FrmXZ文件类型及名称设置: choose a type"),
                        [] { ShowForm<DocumentTypes>(); },
                        [s] {
                            DocumentTypes* form = LoadedForm<DocumentTypes>();
                            for (int row = 1; row < form->MSFlexGrid1->Rows(); ++row) {
                                if (form->MSFlexGrid1->TextMatrix(row, 1) == s.documentType)
                                    form->MSFlexGrid1->SetRow(row);
                            }
                            form->MSFlexGrid1_Click();
                        },
                        [] { return qint64(LoadedForm<DocumentTypes>()->MSFlexGrid2->Rows() - 1); },
                        [] { unload<DocumentTypes>(); },
                        {{QStringLiteral("SELECT ID, 文件编号, 文件名称, 文件类型, 流程类型, 是否公告, 是否通知, 审批文件, 公用 FROM XZ文件名称"
                                         " WHERE 文件类型 = ? ORDER BY 文件编号"),
                          {s.documentType}}}});
    // Frm预算计划体系设置: the active systems with their categories, and the combos of every
    // category, subject, data item and department.
    const auto fillOf = [](const QString& column, const QString& table) {
        return FloorQuery{QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, table), {}};
    };
    m_steps.append(Step{
        QStringLiteral("Frm预算计划体系设置: open"),
        [] {},
        [] { ShowBudgetPlanDialog(); },
        [] {
            const Frm预算计划体系设置* form = LoadedForm<Frm预算计划体系设置>();
            qint64 shown = form->MSFlexGrid1->Rows() - 1;
            for (const ComboBox* combo : {form->Combo1, form->Combo3, form->Combo4, form->Combo7, form->Combo8,
                                          form->Combo13, form->Combo10, form->Combo15})
                shown += combo->ListCount();
            return shown + form->TreeView1->Count();
        },
        [] { unload<Frm预算计划体系设置>(); },
        {{QStringLiteral(
              "SELECT A.ID, A.体系编号, A.体系名称, A.预算计划字, B.部门类别名称, A.预算类型, A.预算控制, A.起始日期,"
              " A.终止日期, A.备注, A.利润计算公式, A.利润计算对应科目, A.平行审批 FROM 预算体系索引 A"
              " INNER JOIN 职能部门类别 B ON A.部门类别代号 = B.部门类别代号 WHERE A.终止日期 IS NULL ORDER BY A.ID"),
          {}},
         fillOf("部门类别名称", "职能部门类别"),
         fillOf("科目代号", "财务科目"),
         fillOf("科目名称", "财务科目"),
         fillOf("提供数据编号", "数据提供"),
         fillOf("提供数据名称", "数据提供"),
         fillOf("部门类别名称", "职能部门类别"),
         {QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new ORDER BY 职能部门编号"), {}},
         {kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.职能部门编号"), {}},
         fillOf("科目类别", "预算调整科目类别")}});

    // frmXZ文件默认流转路径设置 and frm文件类型的使用部门: the routing dialog opened for a document
    // (the department tree, the steps, the flags, which opening writes back), a department's
    // positions with their holders on its first click; the usage departments with their tree.
    using Routing = frmXZ文件默认流转路径设置;
    DocumentChildContext routed;
    routed.formTag = s.routedDocument;
    routed.labelTag = QStringLiteral("0");
    routed.labelCaption = s.routedDocument + QStringLiteral("  多级流转");
    routed.multiLevel = true;
    const FloorQuery routeSteps{
        QStringLiteral("SELECT XZ文件默认流转路径设置.*, 职能部门new.职能部门名称, 岗位信息new.岗位名称 FROM XZ文件默认流转路径设置"
                       " INNER JOIN 职能部门new ON XZ文件默认流转路径设置.部门编号 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位信息new ON XZ文件默认流转路径设置.岗位编号 = 岗位信息new.岗位代号"
                       " WHERE 文件编号 = ? ORDER BY 环节序号"),
        {s.routedDocument}};
    m_steps.append(Step{
        QStringLiteral("frmXZ文件默认流转路径设置: open"),
        [] {},
        [routed] { OpenRoutingDialog(routed); },
        [] { return qint64(LoadedForm<Routing>()->TreeView1->Count() + LoadedForm<Routing>()->MSFlexGrid2->Rows() - 1); },
        [] { unload<Routing>(); },
        {{kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}},
         routeSteps,
         {QStringLiteral("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?"), {s.routedDocument}}}});
    m_steps.append(Step{QStringLiteral("frmXZ文件默认流转路径设置: first click of a department"),
                        [routed] { OpenRoutingDialog(routed); },
                        [departmentKey] {
                            Routing* form = LoadedForm<Routing>();
                            form->TreeView1_NodeClick(form->TreeView1->Node(departmentKey));
                        },
                        [departmentKey] { return positionNodes(LoadedForm<Routing>()->TreeView1->Node(departmentKey)); },
                        [] { unload<Routing>(); },
                        {departmentPositions(s.departmentCode, true)}});
    m_steps.append(Step{QStringLiteral("frm文件类型的使用部门: open"),
                        [] {},
                        [s] {
                            // Shown modeless: the bench answers a modal form by closing it.
                            frm文件类型的使用部门* form = LoadForm<frm文件类型的使用部门>();
                            form->Label1->setText(s.routedDocument);
                            form->SetLabel1Tag(s.routedDocument);
                            form->Show();
                        },
                        [] {
                            const frm文件类型的使用部门* form = LoadedForm<frm文件类型的使用部门>();
                            return qint64(form->TreeView1->Count() + form->MSFlexGrid1->Rows() - 1);
                        },
                        [] { unload<frm文件类型的使用部门>(); },
                        {{kDepartmentsLatest + kByLengthThenCode, {}},
                         {QStringLiteral("SELECT 文件使用部门设置.ID, 文件使用部门设置.文件编号, 文件使用部门设置.部门,"
                                         " 职能部门new.职能部门名称 FROM 文件使用部门设置"
                                         " INNER JOIN 职能部门new ON 文件使用部门设置.部门 = 职能部门new.职能部门编号"
                                         " WHERE 文件编号 = ?"),
                          {s.routedDocument}}}});

    // frm管理处设置, frm收费方式设置: the office list with each department's name and the
    // department picker; one office with its lock; the collection methods under the subject tree.
    const QString officeList = QStringLiteral(
        "SELECT o.GYD_ID, o.GYD_DH, o.GYD_Name, o.办公地址, d.职能部门名称, o.GYD_fzrName, o.GYD_tel, o.GYD_wxtel,"
        " o.传真, o.联系电话1, o.联系电话2 FROM 设置管理处 o LEFT JOIN 职能部门new d ON d.职能部门编号 = o.对应部门代号"
        " WHERE o.终止日期 IS NULL ORDER BY o.GYD_DH");
    m_steps.append(
        Step{QStringLiteral("frm管理处设置: open"),
             [] {},
             [] { ShowForm<frm管理处设置>(Pointer::Hourglass); },
             [] {
                 const frm管理处设置* form = LoadedForm<frm管理处设置>();
                 return qint64(form->Grid6->Rows() - 1) + form->TreeView1->Count();
             },
             [] { unload<frm管理处设置>(); },
             {{officeList, {}}, {kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.职能部门编号"), {}}}});

    m_steps.append(
        Step{QStringLiteral("frm管理处设置: click an office"),
             [] {
                 FlexGrid* grid = ShowForm<frm管理处设置>()->Grid6;
                 grid->SetRow(grid->Rows() / 2);
             },
             [] { LoadedForm<frm管理处设置>()->Grid6_Click(); },
             [] { return qint64(LoadedForm<frm管理处设置>()->ShownOffice() != 0 ? 1 : 0); },
             [] { unload<frm管理处设置>(); },
             {{QStringLiteral("SELECT * FROM 设置管理处 o LEFT JOIN 职能部门new d ON d.职能部门编号 = o.对应部门代号"
                              " WHERE o.GYD_DH = ?"),
               {QStringLiteral("100250")}},
              {QStringLiteral("SELECT ID, 锁定 FROM 房产信息编辑设定 WHERE 管理处 = ?"), {QStringLiteral("100250")}}}});

    m_steps.append(Step{
        QStringLiteral("frm收费方式设置: open"),
        [] {},
        [] { ShowForm<frm收费方式设置>(Pointer::Hourglass); },
        [] {
            const frm收费方式设置* form = LoadedForm<frm收费方式设置>();
            return qint64(form->MSFlexGrid2->Rows() - 1) + form->TreeView1->Count();
        },
        [] { unload<frm收费方式设置>(); },
        {{QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号"), {}},
         {QStringLiteral("SELECT ID, 收款方式, 手续费, 费率, 对应科目, 备注 FROM 收款方式列表 ORDER BY ID"), {}}}});

    // frm会计科目设置: both subject trees and the category list; a click on a subject with a
    // category that has a tax subject.
    const QString allSubjects = QStringLiteral(
        "SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号, ID");
    m_steps.append(Step{QStringLiteral("frm会计科目设置: open"),
                        [] {},
                        [] { ShowForm<frm会计科目设置>(Pointer::Hourglass); },
                        [] { return qint64(LoadedForm<frm会计科目设置>()->TreeView1->Count()); },
                        [] { unload<frm会计科目设置>(); },
                        {{allSubjects, {}},
                         {QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 WHERE 终止日期 IS NULL"
                                         " ORDER BY len(科目代号), 科目代号, ID"),
                          {}},
                         {QStringLiteral("SELECT 类别 FROM 科目类别 WHERE 终止 = 0 ORDER BY 类别, ID"), {}}}});

    m_steps.append(Step{
        QStringLiteral("frm会计科目设置: click a subject"),
        [s] {
            frm会计科目设置* chart = ShowForm<frm会计科目设置>();
            chart->TreeView1->SetSelectedItem(chart->TreeView1->Node(QStringLiteral("$") + s.subjectCode));
        },
        [] { LoadedForm<frm会计科目设置>()->TreeView1_NodeClick(); },
        [] {
            const frm会计科目设置* chart = LoadedForm<frm会计科目设置>();
            return qint64(!chart->Text1[1]->text().isEmpty()) + qint64(!chart->Text3[1]->text().isEmpty());
        },
        [] { unload<frm会计科目设置>(); },
        {{QStringLiteral("SELECT s.*, k.类别, k.税额科目, t.科目名称 FROM 财务科目 s LEFT JOIN 科目类别 k ON s.费用类别 = k.类别"
                         " LEFT JOIN 财务科目 t ON t.科目代号 = k.税额科目 WHERE s.科目代号 = ?"),
          {s.subjectCode}}}});
    // frm印章设置 and frm用印设置: the register's seals in use with the department picker's tree;
    // the assignment's seals in use with their pictures, written to the cache and loaded, and
    // the seal of a document.
    m_steps.append(Step{QStringLiteral("frm印章设置: open"),
                        [] {},
                        [] { ShowForm<frm印章设置>(); },
                        [] {
                            const frm印章设置* form = LoadedForm<frm印章设置>();
                            return qint64(form->MSFlexGrid1->Rows() - 1) + form->TreeView1->Count();
                        },
                        [] { unload<frm印章设置>(); },
                        {{QStringLiteral("SELECT XZ印章设置.ID, XZ印章设置.编号, XZ印章设置.名称, XZ印章设置.高度, XZ印章设置.宽度,"
                                         " XZ印章设置.部门, XZ印章设置.岗位, XZ印章设置.作废日期, XZ印章设置.作废原因,"
                                         " 职能部门new.职能部门名称, 岗位信息new.岗位名称, 员工档案.姓名 FROM XZ印章设置"
                                         " INNER JOIN 职能部门new ON XZ印章设置.部门 = 职能部门new.职能部门编号"
                                         " INNER JOIN 岗位信息new ON XZ印章设置.岗位 = 岗位信息new.岗位代号"
                                         " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                         " WHERE XZ印章设置.作废日期 IS NULL ORDER BY XZ印章设置.部门, XZ印章设置.ID"),
                          {}},
                         {kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}}}});
    m_steps.append(Step{
        QStringLiteral("frm用印设置: open"),
        [] {},
        [s] {
            frm用印设置* form = LoadForm<frm用印设置>();
            form->SetTag(s.sealDocument);
            form->Show();
        },
        [] { return qint64(LoadedForm<frm用印设置>()->List1->ListCount()); },
        [] { unload<frm用印设置>(); },
        {{QStringLiteral("SELECT 编号, 名称, 文件, 高度, 宽度 FROM XZ印章设置 WHERE 作废日期 IS NULL ORDER BY 名称, ID"), {}},
         {QStringLiteral("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ? ORDER BY ID"), {s.sealDocument}}}});
    // frm文件紧急程度及处理时限设置 and frm紧急程度时间段设置: the levels with the tree of every
    // department and every active position at once; the periods with the department tree, and a
    // department's positions on its first click.
    using Levels = frm文件紧急程度及处理时限设置;
    using Periods = frm紧急程度时间段设置;
    m_steps.append(Step{
        QStringLiteral("frm文件紧急程度及处理时限设置: open"),
        [] {},
        [] { LoadForm<Levels>()->Show(); },
        [] { return qint64(LoadedForm<Levels>()->TreeView1->Count() + LoadedForm<Levels>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<Levels>(); },
        {{QStringLiteral("SELECT ID, 紧急程度, 时限, 岗位, 岗位编号, 序 FROM XZ紧急程度 ORDER BY 序"), {}},
         {kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}},
         {QStringLiteral("SELECT 岗位信息new.岗位名称, 岗位信息new.岗位代号, 职能部门代号 FROM 岗位信息new"
                         " WHERE 岗位信息new.终止日期 IS NULL ORDER BY 岗位信息new.岗位代号"),
          {}}}});
    m_steps.append(Step{QStringLiteral("frm紧急程度时间段设置: open"),
                        [] {},
                        [] { ShowUrgencyPeriodsDialog(); },
                        [] { return qint64(LoadedForm<Periods>()->TreeView2->Count()); },
                        [] { unload<Periods>(); },
                        {{QStringLiteral("SELECT 紧急程度时间段设置.*, 岗位名称 FROM 紧急程度时间段设置"
                                         " LEFT JOIN 岗位信息new ON 紧急程度时间段设置.岗位 = 岗位信息new.岗位代号"),
                          {}},
                         {kDepartmentsLatest + kBySequence, {}}}});
    m_steps.append(Step{QStringLiteral("frm紧急程度时间段设置: first click of a department"),
                        [] { ShowUrgencyPeriodsDialog(); },
                        [departmentKey] {
                            Periods* form = LoadedForm<Periods>();
                            form->TreeView2_NodeClick(form->TreeView2->Node(departmentKey));
                        },
                        [departmentKey] { return positionNodes(LoadedForm<Periods>()->TreeView2->Node(departmentKey)); },
                        [] { unload<Periods>(); },
                        {{QStringLiteral("SELECT 岗位信息new.岗位名称, 岗位信息new.岗位代号 FROM 岗位信息new WHERE 职能部门代号 = ?"
                                         " AND 岗位信息new.终止日期 IS NULL ORDER BY 岗位信息new.岗位代号"),
                          {s.departmentCode}}}});

    // Frm预算计划体系设置, the adjustment tab: a department picked from the tree offers its
    // active positions.
    m_steps.append(Step{QStringLiteral("Frm预算计划体系设置: a department's click on the adjustment tab"),
                        [] { ShowBudgetPlanDialog(); },
                        [departmentKey] {
                            Frm预算计划体系设置* form = LoadedForm<Frm预算计划体系设置>();
                            form->TreeView1_NodeClick(form->TreeView1->Node(departmentKey));
                        },
                        [] { return qint64(LoadedForm<Frm预算计划体系设置>()->Combo16->ListCount()); },
                        [] { unload<Frm预算计划体系设置>(); },
                        {{QStringLiteral("SELECT 岗位代号, 岗位名称, 职能部门代号 FROM 岗位信息new"
                                         " WHERE 职能部门代号 = ? AND 终止日期 IS NULL ORDER BY 岗位代号"),
                          {s.departmentCode}}}});

    // frm收费项目设置, frm押金项目设置, frm收款年月性质对应科目设置: the items with the subject
    // tree (the deposit items with their code proposal), a re-sort by name, and a category's
    // items with their year-month subjects.
    const QString chargeItemColumns = QStringLiteral(
        "SELECT DH, XM, 显示名称, 收费类别, 对应科目, 票据类型, 税率, 应税科目, bz FROM SetupSFXM");
    const auto itemsShown = [](const ChargeItemsForm* form) {
        return qint64(form->Grid1->Rows() - 1) + form->TreeView1->Count();
    };
    m_steps.append(Step{QStringLiteral("frm收费项目设置: open"),
                        [] {},
                        [] { ShowForm<frm收费项目设置>(Pointer::Hourglass); },
                        [itemsShown] { return itemsShown(LoadedForm<frm收费项目设置>()); },
                        [] { unload<frm收费项目设置>(); },
                        {{chargeItemColumns + QStringLiteral(" ORDER BY len(DH), DH, ID"), {}}, {allSubjects, {}}}});
    m_steps.append(Step{QStringLiteral("frm收费项目设置: re-sort by name"),
                        [] { ShowForm<frm收费项目设置>(); },
                        [] { LoadedForm<frm收费项目设置>()->Option3_Click(1); },
                        [] { return qint64(LoadedForm<frm收费项目设置>()->Grid1->Rows() - 1); },
                        [] { unload<frm收费项目设置>(); },
                        {{chargeItemColumns + QStringLiteral(" ORDER BY len(XM), XM, ID"), {}}}});
    m_steps.append(Step{QStringLiteral("frm押金项目设置: open"),
                        [] {},
                        [] { ShowForm<frm押金项目设置>(Pointer::Hourglass); },
                        [itemsShown] { return itemsShown(LoadedForm<frm押金项目设置>()); },
                        [] { unload<frm押金项目设置>(); },
                        {{chargeItemColumns + QStringLiteral(" WHERE 押金 = 1 ORDER BY len(DH), DH, ID"), {}},
                         {QStringLiteral("SELECT DH FROM SetupSFXM"), {}},
                         {allSubjects, {}}}});
    using YearMonth = frm收款年月性质对应科目设置;
    m_steps.append(Step{
        QStringLiteral("frm收款年月性质对应科目设置: choose a category"),
        [] { ShowForm<YearMonth>(); },
        [s] {
            ComboBox* categories = LoadedForm<YearMonth>()->Combo2;
            for (int i = 0; i < categories->ListCount(); ++i) {
                if (categories->List(i) == s.chargeCategory)
                    categories->SetListIndex(i);
            }
        },
        [] {
            const YearMonth* form = LoadedForm<YearMonth>();
            return qint64(form->Combo1->ListCount() + form->MSFlexGrid1->Rows() - 1);
        },
        [] { unload<YearMonth>(); },
        {{QStringLiteral("SELECT DH, XM FROM SetupSFXM WHERE 收费类别 = ? ORDER BY len(DH), DH, ID"), {s.chargeCategory}},
         {QStringLiteral("SELECT m.ID, m.收费项目代号, s.XM, m.性质, m.对应科目代号, k.科目名称"
                         " FROM 收款年月性质对应科目设置 m INNER JOIN SetupSFXM s ON m.收费项目代号 = s.DH"
                         " LEFT JOIN 财务科目 k ON m.对应科目代号 = k.科目代号"
                         " WHERE s.收费类别 = ? ORDER BY m.收费项目代号, m.ID"),
          {s.chargeCategory}}}});
    // frm报销审批路径设置: the categories, the department tree and the path list, with the first
    // path selected; then another path's selection (its row, its steps and the positions of its
    // first step's department).
    using ReimbursementPaths = frm报销审批路径设置;
    const QString pathColumns = QStringLiteral(
        "SELECT P.ID, P.审批路径代号, P.审批路径名称, P.报销部门类别代号, 职能部门类别.部门类别名称, P.报销类别,"
        " P.金额下限, P.金额上限, P.本部门主管审批, P.本部门审批岗位, P.层次, P.备注 FROM 报销审批路径设置 P"
        " INNER JOIN 职能部门类别 ON P.报销部门类别代号 = 职能部门类别.部门类别代号");
    const QString pathSteps = QStringLiteral(
        "SELECT 报销审批路径.ID, 报销审批路径.审批环节序号, 报销审批路径.层次, 报销审批路径.部门代号,"
        " 职能部门new.职能部门名称, 报销审批路径.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 报销审批路径"
        " LEFT JOIN 职能部门new ON 报销审批路径.部门代号 = 职能部门new.职能部门编号"
        " LEFT JOIN 岗位信息new ON 报销审批路径.岗位代号 = 岗位信息new.岗位代号"
        " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
        " WHERE 报销审批路径.报销审批ID = (SELECT MIN(ID) FROM 报销审批路径设置 WHERE 审批路径代号 = ?)"
        " AND 报销审批路径.终止日期 IS NULL ORDER BY 报销审批路径.审批环节序号, 报销审批路径.ID");
    const QString firstStepPositions = QStringLiteral(
        "SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 岗位信息new"
        " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 WHERE 岗位信息new.职能部门代号 ="
        " (SELECT 部门代号 FROM 报销审批路径 WHERE 审批环节序号 = 1 AND 报销审批ID ="
        " (SELECT MIN(ID) FROM 报销审批路径设置 WHERE 审批路径代号 = ?)) AND 岗位信息new.终止日期 IS NULL"
        " ORDER BY 岗位信息new.岗位代号");
    const auto pathFloor = [=](const QString& code) {
        return QList<FloorQuery>{{pathColumns + QStringLiteral(" WHERE P.审批路径代号 = ?"), {code}},
                                 {pathSteps, {code}},
                                 {firstStepPositions, {code}}};
    };
    const auto stepsShown = [] {
        const ReimbursementPaths* form = LoadedForm<ReimbursementPaths>();
        return qint64(form->MSFlexGrid2->Rows() - 1 + form->cobGW->ListCount());
    };
    // The list's first path (the first category's lowest ID) and one from the middle.
    const QString firstPath = QStringLiteral("BXL000001");
    const QString otherPath = QStringLiteral("BXL000500");
    m_steps.append(Step{
        QStringLiteral("frm报销审批路径设置: open"), [] {}, [] { LoadForm<ReimbursementPaths>()->Show(); },
        [stepsShown] {
            const ReimbursementPaths* form = LoadedForm<ReimbursementPaths>();
            return qint64(form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() + form->cobLB->ListCount()
                          + form->cobBX->ListCount())
                 + stepsShown();
        },
        [] { unload<ReimbursementPaths>(); },
        QList<FloorQuery>{{QStringLiteral("SELECT 部门类别代号, 部门类别名称 FROM 职能部门类别 ORDER BY 部门类别代号"), {}},
                          {QStringLiteral("SELECT 类别, ID FROM 科目类别 ORDER BY ID"), {}},
                          {kDepartmentsLatest + kByLengthThenCode, {}},
                          {pathColumns
                               + QStringLiteral(" WHERE P.终止日期 IS NULL"
                                                " ORDER BY P.报销部门类别代号, P.ID"),
                           {}}}
            + pathFloor(firstPath)});
    m_steps.append(Step{QStringLiteral("frm报销审批路径设置: select a path"),
                        [otherPath] {
                            ReimbursementPaths* form = LoadForm<ReimbursementPaths>();
                            form->Show();
                            for (int row = 1; row < form->MSFlexGrid1->Rows(); ++row)
                                if (form->MSFlexGrid1->TextMatrix(row, 1) == otherPath)
                                    form->MSFlexGrid1->SetRow(row);
                        },
                        [] { LoadedForm<ReimbursementPaths>()->MSFlexGrid1_Click(); },
                        [stepsShown] { return 1 + stepsShown(); }, [] { unload<ReimbursementPaths>(); },
                        pathFloor(otherPath)});
    // frm合同审批会签路径, frm合同会签路径详细设置 and frm合同类型使用部门: a contract type's paths
    // with the document list; a path's steps under the department tree, with the positions of the
    // step it shows; a department's positions chosen for a step; the type's usage departments.
    using Paths = frm合同审批会签路径;
    using PathSteps = frm合同会签路径详细设置;
    using TypeDepartments = frm合同类型使用部门;
    const PathStepsContext stepsContext{s.countersignPath + QStringLiteral(" 审批路径1"), s.countersignPath,
                                        s.contractType, false};
    const QString stepPositions = QStringLiteral(
        "SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 岗位信息new.终止日期, 员工档案.姓名"
        " FROM 岗位信息new LEFT OUTER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
        " WHERE 岗位信息new.职能部门代号 = %1 AND 岗位信息new.终止日期 IS NULL AND 员工档案.工号 IS NOT NULL"
        " ORDER BY 岗位信息new.岗位代号");
    m_steps.append(Step{
        QStringLiteral("frm合同审批会签路径: open"),
        [] {},
        [s] {
            // Shown modeless: the bench answers a modal form by closing it.
            Paths* form = LoadForm<Paths>();
            form->Label1->setText(s.contractType);
            form->SetLabel1Tag(s.contractType);
            form->Show();
        },
        [] { return qint64(LoadedForm<Paths>()->MSFlexGrid1->Rows() - 2 + LoadedForm<Paths>()->List1->ListCount()); },
        [] { unload<Paths>(); },
        {{QStringLiteral("SELECT ID, 路径编号, 路径名称, 合同类型编号, 路径说明, 单级流转, 开始日期, 终止日期, 修改日期, 修改人,"
                         " 主管, 印章名称, 对应行政文件编号, 对应行政文件名称 FROM 合同会签路径设置"
                         " WHERE 合同类型编号 = ? AND 终止日期 IS NULL ORDER BY 路径编号"),
          {s.contractType}},
         {QStringLiteral("SELECT XZ文件名称.文件编号, XZ文件名称.文件名称 FROM XZ文件名称 INNER JOIN XZ文件类型"
                         " ON XZ文件类型.类型编号 = XZ文件名称.文件类型 WHERE 撤消日期 IS NULL ORDER BY XZ文件名称.文件编号"),
          {}}}});
    m_steps.append(
        Step{QStringLiteral("frm合同会签路径详细设置: open"),
             [] {},
             [stepsContext] {
                 PathSteps* form = LoadForm<PathSteps>();
                 form->SetContext(stepsContext);
                 form->Show();
             },
             [] {
                 const PathSteps* form = LoadedForm<PathSteps>();
                 return qint64(form->TreeView1->Count() + form->MSFlexGrid2->Rows() - 1 + form->Combo5->ListCount());
             },
             [] { unload<PathSteps>(); },
             {{kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}},
              {QStringLiteral("SELECT 合同类型流转路径设置.*, 职能部门new.职能部门名称, 岗位信息new.岗位名称, 员工档案.姓名"
                              " FROM 合同类型流转路径设置"
                              " INNER JOIN 职能部门new ON 合同类型流转路径设置.部门编号 = 职能部门new.职能部门编号"
                              " INNER JOIN 岗位信息new ON 合同类型流转路径设置.岗位编号 = 岗位信息new.岗位代号"
                              " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                              " WHERE 合同类型流转路径设置.路径编号 = ?"
                              " ORDER BY 合同类型流转路径设置.环节序号, 合同类型流转路径设置.ID"),
               {s.countersignPath}},
              {stepPositions.arg(QStringLiteral("(SELECT 部门编号 FROM 合同类型流转路径设置 WHERE 路径编号 = ?"
                                                " ORDER BY 环节序号 DESC, ID DESC LIMIT 1)")),
               {s.countersignPath}}}});
    m_steps.append(Step{QStringLiteral("frm合同会签路径详细设置: choose a department"),
                        [stepsContext] {
                            PathSteps* form = LoadForm<PathSteps>();
                            form->SetContext(stepsContext);
                            form->Show();
                        },
                        [s] { LoadedForm<PathSteps>()->Text13->SetText(s.departmentCode + QStringLiteral(" 部门")); },
                        [] { return qint64(LoadedForm<PathSteps>()->Combo5->ListCount()); },
                        [] { unload<PathSteps>(); },
                        {{stepPositions.arg(QStringLiteral("?")), {s.departmentCode}}}});
    m_steps.append(Step{QStringLiteral("frm合同类型使用部门: open"),
                        [] {},
                        [s] {
                            TypeDepartments* form = LoadForm<TypeDepartments>();
                            form->Label1->setText(s.contractType);
                            form->SetLabel1Tag(s.contractType);
                            form->Show();
                        },
                        [] {
                            const TypeDepartments* form = LoadedForm<TypeDepartments>();
                            return qint64(form->TreeView1->Count() + form->MSFlexGrid1->Rows() - 1);
                        },
                        [] { unload<TypeDepartments>(); },
                        {{kDepartmentsLatest + kByLengthThenCode, {}},
                         {QStringLiteral("SELECT 合同使用部门设置.ID, 合同使用部门设置.合同类型编号, 合同使用部门设置.部门,"
                                         " 职能部门New.职能部门名称 FROM 合同使用部门设置"
                                         " INNER JOIN 职能部门New ON 合同使用部门设置.部门 = 职能部门New.职能部门编号"
                                         " WHERE 合同类型编号 = ?"),
                          {s.contractType}}}});
    // frm供应商设置: the active suppliers, the categories and the department tree, with the first
    // supplier loaded; then a supplier chosen, which loads its unit details, services and
    // departments (ticked from one query, whatever the tree's size).
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    m_steps.append(
        Step{QStringLiteral("frm供应商设置: open"), [] {}, [] { ShowForm<frm供应商设置>(Pointer::Hourglass); },
             [] { return SupplierRegisterShown(); }, [] { unload<frm供应商设置>(); },
             SupplierListFloor(today)
                 + QList<FloorQuery>{{kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.职能部门编号"), {}}}
                 + SupplierTabsFloor(QStringLiteral("GY001"))}); // the demo's first supplier is listed first
    m_steps.append(Step{QStringLiteral("frm供应商设置: choose a supplier"), [] { ShowForm<frm供应商设置>(); },
                        [s] { ChooseSupplier(s.supplierCode); }, [] { return SupplierRegisterShown(); },
                        [] { unload<frm供应商设置>(); }, SupplierTabsFloor(s.supplierCode)});
    // frm开票项目设置 and frm开票部门对应税控钥匙设置: the invoicing items' dialog with the whole
    // subject tree, the offices and the active charge items; an office's stored items (and its
    // folder file); the tax-control keys' tree of departments by their open links, and a
    // department's office and key.
    m_steps.append(Step{
        QStringLiteral("frm开票项目设置: open"),
        [] {},
        [] { ShowForm<frm开票项目设置>(Pointer::Hourglass); },
        [] {
            const frm开票项目设置* form = LoadedForm<frm开票项目设置>();
            return qint64(form->MSFlexGrid1->Rows() - 1) + form->TreeView1->Count() + form->Combo1->ListCount();
        },
        [] { unload<frm开票项目设置>(); },
        {{QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号, ID"), {}},
         {QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 ORDER BY GYD_ID"), {}},
         {QStringLiteral("SELECT SetupSFXM.DH, SetupSFXM.XM, SetupSFXM.显示名称, 财务科目.科目代号, 财务科目.科目名称"
                         " FROM SetupSFXM LEFT JOIN 财务科目 ON SetupSFXM.应税科目 = 财务科目.科目代号"
                         " WHERE SetupSFXM.终止日期 IS NULL ORDER BY SetupSFXM.ID"),
          {}}}});

    m_steps.append(Step{
        QStringLiteral("frm开票项目设置: choose an office"),
        [s] {
            frm开票项目设置* form = ShowForm<frm开票项目设置>();
            for (int i = 0; i < form->Combo1->ListCount(); ++i) {
                if (CodeOfItem(form->Combo1->List(i)) == s.invoicingOffice) {
                    QSignalBlocker quiet(form->Combo1);
                    form->Combo1->SetListIndex(i);
                }
            }
        },
        [] { LoadedForm<frm开票项目设置>()->Combo1_Click(); },
        [] {
            const FlexGrid* grid = LoadedForm<frm开票项目设置>()->MSFlexGrid1;
            qint64 stored = 0;
            for (int row = 1; row < grid->Rows(); ++row)
                stored += grid->TextMatrix(row, frm开票项目设置::colId).isEmpty() ? 0 : 1;
            return stored;
        },
        [] { unload<frm开票项目设置>(); },
        {{QStringLiteral("SELECT 税控盘收费项目设置.ID, 税控盘收费项目设置.DH, 税控盘收费项目设置.SKDH, 税控盘收费项目设置.SKXM,"
                         " 税控盘收费项目设置.税率, 税控盘收费项目设置.应税科目, 财务科目.科目代号, 财务科目.科目名称"
                         " FROM 税控盘收费项目设置 LEFT JOIN 财务科目 ON 税控盘收费项目设置.应税科目 = 财务科目.科目代号"
                         " WHERE 税控盘收费项目设置.管理处 = ? ORDER BY 税控盘收费项目设置.ID"),
          {s.invoicingOffice}}}});

    m_steps.append(
        Step{QStringLiteral("frm开票部门对应税控钥匙设置: open"),
             [] {},
             [] { ShowForm<frm开票部门对应税控钥匙设置>(Pointer::Hourglass); },
             [] { return qint64(LoadedForm<frm开票部门对应税控钥匙设置>()->TreeView1->Count()); },
             [] { unload<frm开票部门对应税控钥匙设置>(); },
             {{kDepartmentsOpenLinks + kByLengthThenCode, {}},
              {QStringLiteral("SELECT COUNT(*) FROM 专项审核权限表 WHERE 部门代号 = ? AND 岗位代号 = ? AND 类型 = ?"),
               {s.departmentCode, s.positionCode, QStringLiteral("项目管理")}}}});

    m_steps.append(Step{
        QStringLiteral("frm开票部门对应税控钥匙设置: click a department"),
        [s] {
            frm开票部门对应税控钥匙设置* form = ShowForm<frm开票部门对应税控钥匙设置>();
            form->TreeView1->SetSelectedItem(form->TreeView1->Node(QStringLiteral("$") + s.invoicingDepartment));
        },
        [] {
            frm开票部门对应税控钥匙设置* form = LoadedForm<frm开票部门对应税控钥匙设置>();
            form->TreeView1_NodeClick(form->TreeView1->SelectedItem());
        },
        [] {
            const frm开票部门对应税控钥匙设置* form = LoadedForm<frm开票部门对应税控钥匙设置>();
            return qint64(!form->Text3->text().isEmpty()) + qint64(!form->Text1[2]->text().isEmpty());
        },
        [] { unload<frm开票部门对应税控钥匙设置>(); },
        {{QStringLiteral("SELECT GYD_ID, GYD_DH, GYD_Name FROM 设置管理处 WHERE 对应部门代号 = ? ORDER BY GYD_ID"),
          {s.invoicingDepartment}},
         {QStringLiteral("SELECT ID, 税控钥匙标识, 税控钥匙密码, 开票机器硬盘ID, 开票机器地点, 营业地址及电话, 开户银行及账号,"
                         " 税控钥匙SN FROM 开票部门对应税控钥匙设置 WHERE 部门代号 = ? AND 删除日期 IS NULL ORDER BY ID"),
          {s.invoicingDepartment}}}});
    // frm合同事务处理人设置 and its pick lists (frm合同事务处理人覆盖部门设置,
    // frm合同事务处理人对应合同类型设置, frm合同会签路径覆盖范围设置): the handlers with the department
    // tree and the attributes; a department clicked, its positions read under the ticked
    // attributes; each pick list opened with its tree and the owner's items.
    m_steps.append(Step{QStringLiteral("frm合同事务处理人设置: open"), [] {}, [] { ShowForm<frm合同事务处理人设置>(); },
                        [] { return HandlerDialogShown(); }, [] { unload<frm合同事务处理人设置>(); }, HandlerListFloor()});
    m_steps.append(Step{QStringLiteral("frm合同事务处理人设置: click a department"),
                        [] { ShowForm<frm合同事务处理人设置>(); }, [s] { ClickHandlerDepartment(s.handlerDepartment); },
                        [s] { return HandlerPositionsShown(s.handlerDepartment); },
                        [] { unload<frm合同事务处理人设置>(); }, HandlerPositionsFloor(s.handlerDepartment)});
    const QString handlerId = ContractHandlerId(s.handlerDepartment, s.handlerPosition);
    const QStringList pickLists{QStringLiteral("frm合同会签路径覆盖范围设置"),
                                QStringLiteral("frm合同事务处理人覆盖部门设置"),
                                QStringLiteral("frm合同事务处理人对应合同类型设置")};
    for (int kind = 0; kind < 3; ++kind) {
        const QString owner = kind == 0 ? s.countersignPath : handlerId;
        m_steps.append(Step{pickLists.at(kind) + QStringLiteral(": open"), [] {},
                            [kind, owner] { OpenContractPickList(kind, owner); },
                            [kind] { return ContractPickListShown(kind); }, [kind] { UnloadContractPickList(kind); },
                            ContractPickListFloor(kind, owner)});
    }

    // frm签报流程设置 and frm奖金类审批流程设置: the sign-report dialog with its categories and
    // department tree; a type chosen, a flow selected with its nodes, a department clicked for its
    // positions. The bonus dialog with its flows and both department trees from one read; a flow
    // selected with its steps, its departments ticked by key, a department's position holders.
    {
        using SignFlows = frm签报流程设置;
        using BonusFlows = frm奖金类审批流程设置;
        const QString byPosition = QStringLiteral(" ORDER BY 职能部门new.显示协调位置");
        m_steps.append(Step{QStringLiteral("frm签报流程设置: open"),
                            [] {},
                            [] { LoadForm<SignFlows>()->Show(); },
                            [] { return SignFlowsShown(); },
                            [] { unload<SignFlows>(); },
                            {{kDepartmentsLatest + byPosition, {}},
                             {QStringLiteral("SELECT 部门类别代号, 部门类别名称 FROM 职能部门类别 WHERE 终止日期 IS NULL"
                                             " ORDER BY 部门类别代号"),
                              {}}}});
        m_steps.append(Step{QStringLiteral("frm签报流程设置: choose a type"), [] { LoadForm<SignFlows>()->Show(); },
                            [s] {
                                ComboBox& types = *LoadedForm<SignFlows>()->Combo1;
                                for (int i = 0; i < types.ListCount(); ++i)
                                    if (types.List(i) == s.signReportType)
                                        types.SetListIndex(i);
                            },
                            [] { return SignFlowsShown(); }, [] { unload<SignFlows>(); },
                            SignFlowListFloor(s.signReportType)});
        m_steps.append(Step{QStringLiteral("frm签报流程设置: select a flow"), [] { LoadForm<SignFlows>()->Show(); },
                            [s] { ChooseSignFlow(s.signReportType, s.signFlow); }, [] { return SignFlowsShown(); },
                            [] { unload<SignFlows>(); },
                            SignFlowListFloor(s.signReportType) + SignFlowNodesFloor(s.signFlow)});
        m_steps.append(Step{QStringLiteral("frm签报流程设置: click a department"), [] { LoadForm<SignFlows>()->Show(); },
                            [s] { LoadedForm<SignFlows>()->添加岗位信息(u'$' + s.departmentCode); },
                            [] { return SignFlowsShown(); }, [] { unload<SignFlows>(); },
                            SignFlowPositionsFloor(s.departmentCode)});
        m_steps.append(Step{QStringLiteral("frm奖金类审批流程设置: open"), [] {}, [] { ShowForm<BonusFlows>(); },
                            [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); },
                            QList<FloorQuery>{{kDepartmentsLatest + byPosition, {}}} + BonusFlowListFloor()});
        m_steps.append(Step{QStringLiteral("frm奖金类审批流程设置: select a flow"),
                            [s] {
                                ShowForm<BonusFlows>();
                                ChooseBonusFlow(s.bonusFlow, false);
                            },
                            [] { LoadedForm<BonusFlows>()->MSFlexGrid1_Click(); }, [] { return BonusFlowsShown(); },
                            [] { unload<BonusFlows>(); }, BonusStepsFloor(s.bonusFlow)});
        // Both timed: the edit alone reads nothing, its ticks are set by key.
        m_steps.append(Step{QStringLiteral("frm奖金类审批流程设置: select a flow, 编辑提交部门"),
                            [s] {
                                ShowForm<BonusFlows>();
                                ChooseBonusFlow(s.bonusFlow, false);
                            },
                            [] {
                                LoadedForm<BonusFlows>()->MSFlexGrid1_Click();
                                LoadedForm<BonusFlows>()->Command7_Click();
                            },
                            [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); }, BonusStepsFloor(s.bonusFlow)});
        m_steps.append(Step{
            QStringLiteral("frm奖金类审批流程设置: click a department for its positions"), [] { ShowForm<BonusFlows>(); },
            [s] { LoadedForm<BonusFlows>()->员工列表(BonusDepartmentText(s.departmentCode)); },
            [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); }, BonusHoldersFloor(s.departmentCode)});
    }
}

// The timed part of a run, a function of its own so that a profiler can be told to watch it.
[[gnu::noinline]] double timedAct(const std::function<void()>& act)
{
    QElapsedTimer timer;
    timer.start();
    act();
    settle();
    return elapsedMs(timer);
}

StepFigures ScaleBench::measure(const Step& step, int runs)
{
    StepFigures figures;
    figures.step = step.name;
    QList<double> times;
    QList<double> floors;
    for (int run = 0; run < runs; ++run) {
        step.before();
        settle();
        g_ui.shown.clear();
        gConn.resetStatementCount();
        times.append(timedAct(step.act));
        figures.statements = std::max(figures.statements, gConn.statementCount());
        figures.rows = step.shown();
        figures.failures += g_ui.shown;
        step.after();
    }
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (RunFloor(step.floor) < 0)
            figures.failures.append(QStringLiteral("floor SQL failed"));
        floors.append(elapsedMs(timer));
    }
    figures.ms = median(times);
    figures.floorMs = median(floors);
    return figures;
}

QList<StepFigures> ScaleBench::run(int runs, const QString& only)
{
    QList<StepFigures> all;
    if (!ok())
        return all;
    ProgramEndInterceptor keepRunning; // a failed connection at the login must not end the bench
    for (const Step& step : m_steps) {
        if (step.name.contains(only))
            all.append(measure(step, std::max(1, runs)));
    }
    return all;
}
