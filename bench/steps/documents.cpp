// The scale benchmark's steps of the documents subsystem.

#include "steps/step_kit.h"

#include "documents/document_children.h"
#include "documents/document_types_dialog.h"
#include "documents/routing_dialog.h"
#include "documents/seal_assignment_dialog.h"
#include "documents/seal_register_dialog.h"
#include "documents/urgency_levels_dialog.h"
#include "documents/urgency_periods_dialog.h"
#include "documents/usage_departments_dialog.h"

using namespace bench;

// Appends ten steps: two for the document types dialog, three for routing and usage departments,
// two for seals, and three for urgency levels and periods.
void DefineDocumentsSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;
    // A reference into bench; the lambdas copy the key, so they still hold it after this function
    // returns.
    const QString& departmentKey = bench.departmentKey;

    // FrmXZ文件类型及名称设置: the types and the custom-documents switch, which opening writes
    // back; then the documents of the type that has the most.
    using DocumentTypes = FrmXZ文件类型及名称设置;
    // Opening with the hourglass is the action; the count is the type grid's data rows, and the
    // second query reads the SystemSetup row with code 自定义文件.
    bench.steps.append(BenchStep{
        QStringLiteral("FrmXZ文件类型及名称设置: open"),
        [] {},
        [] { ShowForm<DocumentTypes>(Pointer::Hourglass); },
        [] { return qint64(LoadedForm<DocumentTypes>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<DocumentTypes>(); },
        {{QStringLiteral("SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 ORDER BY 类型编号"), {}},
         {QStringLiteral("SELECT ID, Code, Value FROM SystemSetup WHERE Code = ?"), {QStringLiteral("自定义文件")}}}});

    bench.steps.append(BenchStep{
        QStringLiteral("FrmXZ文件类型及名称设置: choose a type"),
        [] { ShowForm<DocumentTypes>(); },
        [s] {
            DocumentTypes* form = LoadedForm<DocumentTypes>();
            // Scans the data rows from 1, past the header, comparing column 1 with s.documentType;
            // the loop has no break, so the last match is selected, and with no match the current
            // row stays.
            for (int row = 1; row < form->MSFlexGrid1->Rows(); ++row) {
                if (form->MSFlexGrid1->TextMatrix(row, 1) == s.documentType)
                    form->MSFlexGrid1->SetRow(row);
            }
            // The click runs whether or not a row matched; the count then reads the document grid,
            // MSFlexGrid2.
            form->MSFlexGrid1_Click();
        },
        [] { return qint64(LoadedForm<DocumentTypes>()->MSFlexGrid2->Rows() - 1); },
        [] { unload<DocumentTypes>(); },
        {{QStringLiteral("SELECT ID, 文件编号, 文件名称, 文件类型, 流程类型, 是否公告, 是否通知, 审批文件, 公用 FROM XZ文件名称"
                         " WHERE 文件类型 = ? ORDER BY 文件编号"),
          {s.documentType}}}});

    // frmXZ文件默认流转路径设置 and frm文件类型的使用部门: the routing dialog opened for a document
    // (the department tree, the steps, the flags, which opening writes back), a department's
    // positions with their holders on its first click; the usage departments with their tree.
    using Routing = frmXZ文件默认流转路径设置;
    // One context, copied into both routing steps, so each opens the dialog for s.routedDocument
    // with the same tags and with the multi-level flag set.
    DocumentChildContext routed;
    routed.formTag = s.routedDocument;
    routed.labelTag = QStringLiteral("0");
    // The caption is the document code, two spaces, then 多级流转.
    routed.labelCaption = s.routedDocument + QStringLiteral("  多级流转");
    routed.multiLevel = true;
    // The routed document's steps in 环节序号 order, each with its department and position names.
    const FloorQuery routeSteps{
        QStringLiteral("SELECT XZ文件默认流转路径设置.*, 职能部门new.职能部门名称, 岗位信息new.岗位名称 FROM XZ文件默认流转路径设置"
                       " INNER JOIN 职能部门new ON XZ文件默认流转路径设置.部门编号 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位信息new ON XZ文件默认流转路径设置.岗位编号 = 岗位信息new.岗位代号"
                       " WHERE 文件编号 = ? ORDER BY 环节序号"),
        {s.routedDocument}};
    // Counts tree nodes plus step grid data rows; the third query reads the document's 修改路径 and
    // 部门主管审批 flags.
    bench.steps.append(BenchStep{
        QStringLiteral("frmXZ文件默认流转路径设置: open"),
        [] {},
        [routed] { OpenRoutingDialog(routed); },
        [] { return qint64(LoadedForm<Routing>()->TreeView1->Count() + LoadedForm<Routing>()->MSFlexGrid2->Rows() - 1); },
        [] { unload<Routing>(); },
        {{kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.显示协调位置"), {}},
         routeSteps,
         {QStringLiteral("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ?"), {s.routedDocument}}}});
    bench.steps.append(
        BenchStep{QStringLiteral("frmXZ文件默认流转路径设置: first click of a department"),
                  [routed] { OpenRoutingDialog(routed); },
                  [departmentKey] {
                      Routing* form = LoadedForm<Routing>();
                      // The node is looked up by bench.departmentKey while the query binds
                      // s.departmentCode; the count is taken from that same node after the click.
                      form->TreeView1_NodeClick(form->TreeView1->Node(departmentKey));
                  },
                  [departmentKey] { return positionNodes(LoadedForm<Routing>()->TreeView1->Node(departmentKey)); },
                  [] { unload<Routing>(); },
                  {departmentPositions(s.departmentCode, true)}});
    bench.steps.append(
        BenchStep{QStringLiteral("frm文件类型的使用部门: open"),
                  [] {},
                  [s] {
                      // Shown modeless: the bench answers a modal form by closing it.
                      frm文件类型的使用部门* form = LoadForm<frm文件类型的使用部门>();
                      // Caption and tag both carry the document code, and both are set before
                      // Show.
                      form->Label1->setText(s.routedDocument);
                      form->SetLabel1Tag(s.routedDocument);
                      form->Show();
                  },
                  [] {
                      const frm文件类型的使用部门* form = LoadedForm<frm文件类型的使用部门>();
                      // Tree nodes plus the grid's data rows: 30 nodes and 5 rows give 35.
                      return qint64(form->TreeView1->Count() + form->MSFlexGrid1->Rows() - 1);
                  },
                  [] { unload<frm文件类型的使用部门>(); },
                  {{kDepartmentsLatest + kByLengthThenCode, {}},
                   {QStringLiteral("SELECT 文件使用部门设置.ID, 文件使用部门设置.文件编号, 文件使用部门设置.部门,"
                                   " 职能部门new.职能部门名称 FROM 文件使用部门设置"
                                   " INNER JOIN 职能部门new ON 文件使用部门设置.部门 = 职能部门new.职能部门编号"
                                   " WHERE 文件编号 = ?"),
                    {s.routedDocument}}}});

    // frm印章设置 and frm用印设置: the register's seals in use with the department picker's tree;
    // the assignment's seals in use (a picture is read only when its seal is shown) and the
    // seal of a document.
    bench.steps.append(BenchStep{
        QStringLiteral("frm印章设置: open"),
        [] {},
        [] { ShowForm<frm印章设置>(); },
        [] {
            // Seal grid data rows plus the picker tree's nodes; only seals whose 作废日期 is NULL are
            // listed, ordered by department, then ID.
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
    // The tag carries s.sealDocument and is set before Show; the count is List1's seals alone, and
    // the second query reads that document's 印章名称.
    bench.steps.append(BenchStep{
        QStringLiteral("frm用印设置: open"),
        [] {},
        [s] {
            frm用印设置* form = LoadForm<frm用印设置>();
            form->SetTag(s.sealDocument);
            form->Show();
        },
        [] { return qint64(LoadedForm<frm用印设置>()->List1->ListCount()); },
        [] { unload<frm用印设置>(); },
        {{QStringLiteral("SELECT ID, 编号, 名称, 高度, 宽度 FROM XZ印章设置 WHERE 作废日期 IS NULL ORDER BY 名称, ID"), {}},
         {QStringLiteral("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ? ORDER BY ID"), {s.sealDocument}}}});
    // frm文件紧急程度及处理时限设置 and frm紧急程度时间段设置: the levels with the tree of every
    // department and every active position at once; the periods with the department tree, and a
    // department's positions on its first click.
    using Levels = frm文件紧急程度及处理时限设置;
    using Periods = frm紧急程度时间段设置;
    // The form is loaded and shown directly, without ShowForm or an hourglass; the queries read
    // the levels by 序, the department tree and every active position at once.
    bench.steps.append(BenchStep{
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
    // ShowUrgencyPeriodsDialog opens the periods form, and the count reads TreeView2 only.
    bench.steps.append(
        BenchStep{QStringLiteral("frm紧急程度时间段设置: open"),
                  [] {},
                  [] { ShowUrgencyPeriodsDialog(); },
                  [] { return qint64(LoadedForm<Periods>()->TreeView2->Count()); },
                  [] { unload<Periods>(); },
                  {{QStringLiteral("SELECT 紧急程度时间段设置.*, 岗位名称 FROM 紧急程度时间段设置"
                                   " LEFT JOIN 岗位信息new ON 紧急程度时间段设置.岗位 = 岗位信息new.岗位代号"),
                    {}},
                   {kDepartmentsLatest + kBySequence, {}}}});
    bench.steps.append(BenchStep{
        QStringLiteral("frm紧急程度时间段设置: first click of a department"),
        [] { ShowUrgencyPeriodsDialog(); },
        [departmentKey] {
            Periods* form = LoadedForm<Periods>();
            // Works like the routing click but on TreeView2: the key comes from
            // bench.departmentKey, the query binds s.departmentCode, and the count comes from the
            // clicked node.
            form->TreeView2_NodeClick(form->TreeView2->Node(departmentKey));
        },
        [departmentKey] { return positionNodes(LoadedForm<Periods>()->TreeView2->Node(departmentKey)); },
        [] { unload<Periods>(); },
        {{QStringLiteral("SELECT 岗位信息new.岗位名称, 岗位信息new.岗位代号 FROM 岗位信息new WHERE 职能部门代号 = ?"
                         " AND 岗位信息new.终止日期 IS NULL ORDER BY 岗位信息new.岗位代号"),
          {s.departmentCode}}}});
}
