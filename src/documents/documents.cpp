#include "documents/documents.h"

#include "documents/body_template_dialog.h"
#include "documents/document_children.h"
#include "documents/document_types_dialog.h"
#include "documents/routing_dialog.h"
#include "documents/urgency_levels_dialog.h"
#include "documents/usage_departments_dialog.h"
#include "documents/seal_assignment_dialog.h"
#include "documents/seal_register_dialog.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> DocumentsTables()
{
    return {
        TableDef{"XZ文件类型", {Identity("ID"), Text("类型编号", 50), Text("类型名称", 100)}},
        // 撤消日期 lives here and nowhere else: other programs of the suite filter on it
        // without naming the table. Nothing in this program writes it.
        TableDef{"XZ文件名称",
                 {Identity("ID"), Text("文件编号", 50), Text("文件名称", 200), Text("文件类型", 50), Text("流程类型", 10),
                  Int("是否公告").withDefault(0), Int("是否通知").withDefault(0), Int("审批文件").withDefault(0),
                  Int("公用").withDefault(0), DateTime("设置日期"), Int("修改路径").withDefault(0),
                  Int("部门主管审批").withDefault(0), Text("印章名称", 100), Date("撤消日期")},
                 {},
                 {},
                 {Index{{"文件类型"}}, Index{{"文件编号"}}}},
        TableDef{"SystemSetup", {Identity("ID"), Text("Code", 50), Text("Value", 50)}},
        // The suite's document programs read every column; those this program never writes
        // get the values a rule without them means.
        TableDef{"编码规则",
                 {Identity("UniqueID"), Text("编号", 50), Text("名称", 200), Text("文头", 50), Int("流水号位数"),
                  Bit("是否含年").withDefault(0), Bit("是否含月").withDefault(0), Bit("是否部门简称").withDefault(0),
                  Bit("是否含日").withDefault(0), Text("间隔符", 10).withDefault(QStringLiteral("")), Text("备注", 200),
                  Bit("能否设置日期").withDefault(0), Text("czydh", 20), DateTime("updatedate")},
                 {},
                 {},
                 {Index{{"编号"}}}},
        TableDef{"XZ文件附件模板",
                 {Identity("ID"), Int("行政文件ID"), Text("文件编号", 50), Text("模板标题", 200),
                  Text("模板文件类型", 50), Blob("模板内容"), Text("CzyDH", 20), DateTime("Updatedate")},
                 {},
                 {},
                 {Index{{"文件编号"}}}},
        TableDef{"XZ文件辅助选项", {Identity("ID"), Text("文件编号", 50), Text("选项", 200)}, {}, {}, {Index{{"文件编号"}}}},
        // The default routing steps: 环节序号 0 in a single-level route, 1 … n in a multi-level one.
        TableDef{"XZ文件默认流转路径设置",
                 {Identity("ID"), Text("文件编号", 50), Text("部门编号", 20), Text("岗位编号", 20), Int("环节序号"),
                  Bit("单级流转").withDefault(0), Bit("需要回复").withDefault(0)},
                 {},
                 {},
                 {Index{{"文件编号"}}}},
        TableDef{
            "文件使用部门设置", {Identity("ID"), Text("文件编号", 50), Text("部门", 20)}, {}, {}, {Index{{"文件编号"}}}},
        // The seal register. Nothing in this program writes the destruction columns.
        TableDef{"XZ印章设置",
                 {Identity("ID"), Text("编号", 15), Text("名称", 100), Blob("文件"), Decimal("宽度", 18, 2),
                  Decimal("高度", 18, 2), Text("部门", 20), Text("岗位", 20), Date("作废日期"), Text("作废原因", 500),
                  Bit("已销毁").withDefault(0), Date("销毁日期"), Text("销毁人", 50)},
                 {},
                 {{"名称"}}},
        // Body templates by the document name's ID, and the pictures of HTML templates.
        TableDef{"XZ文件模板",
                 {Identity("ID"), Int("行政文件ID"), Text("文件编号", 50), Text("模板标题", 200),
                  Text("模板文件类型", 20), Blob("模板内容"), Text("czydh", 20), DateTime("updatedate")},
                 {},
                 {},
                 {Index{{"行政文件ID"}}}},
        TableDef{"XZ文件模板图片",
                 {Identity("ID"), Int("TemplatID"), Text("ImageName", 255), Blob("Image")},
                 {},
                 {},
                 {Index{{"TemplatID"}}}},
        // Urgency levels: 岗位 and 岗位编号 hold the exempt positions' names and codes, "|"-joined.
        TableDef{"XZ紧急程度",
                 {Identity("ID"), Text("紧急程度", 50), Decimal("时限", 18, 2), Text("岗位", 1000),
                  Text("岗位编号", 500), Int("序")}},
        TableDef{"紧急程度时间段设置", {Text("名称", 20).notNull(), Int("时间长度"), Text("岗位", 20)}, {"名称"}},
    };
}

void RegisterDocumentsDialogs()
{
    RegisterDialog<FrmXZ文件类型及名称设置>(QStringLiteral("FrmXZ文件类型及名称设置"));
    RegisterDialog<frm文件紧急程度及处理时限设置>(QStringLiteral("frm文件紧急程度及处理时限设置"));
    RegisterDocumentChild(DocumentChild::Routing, OpenRoutingDialog);
    RegisterDocumentChild(DocumentChild::UsageDepartments, [](const DocumentChildContext& context) {
        ShowDocumentUsageDepartments(context.labelCaption, context.labelTag);
    });
    RegisterDialog<frm印章设置>(QStringLiteral("frm印章设置"));
    RegisterDocumentChild(DocumentChild::Seal,
                          [](const DocumentChildContext& context) { ShowDocumentSealAssignment(context.formTag); });
    RegisterDocumentChild(DocumentChild::BodyTemplate, [](const DocumentChildContext& context) {
        ShowBodyTemplateDialog(context.formTag, context.labelCaption);
    });
}
