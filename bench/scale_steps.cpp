#include "scale_steps.h"

#include "accounting/categories_dialog.h"
#include "accounting/subject_browser.h"
#include "app/large_organisation.h"
#include "documents/document_types_dialog.h"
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

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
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

const QString kDepartmentsLatest = QStringLiteral(
    "SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, table2.上级部门编号 FROM 职能部门new LEFT JOIN"
    " (SELECT 上级部门new.职能部门编号, 上级部门new.上级部门编号 FROM 上级部门new,"
    " (SELECT 职能部门编号, MAX(起始日期) AS 设置日期 FROM 上级部门new GROUP BY 职能部门编号) table1"
    " WHERE 上级部门new.职能部门编号 = table1.职能部门编号 AND 上级部门new.起始日期 = table1.设置日期) table2"
    " ON 职能部门new.职能部门编号 = table2.职能部门编号 WHERE 职能部门new.终止日期 IS NULL");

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
