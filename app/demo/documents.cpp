// The demo database's rows of the documents subsystem.
// Administrative document types and documents with their numbering, sample texts and options;
// seals; default routes and usage departments; body templates; urgency levels and periods.

#include "app/demo/demo_rows.h"
#include "app/seal_pictures.h"
#include "documents/body_template_data.h"
#include "platform/rtf/rtf.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <string_view>

namespace {

using namespace demo;

// Three document types, twelve documents each with a numbering rule, then two sample texts and
// three options for the first notice.
void writeDocuments(DemoWriter& w)
{
    // The documents' 设置日期 and the sample texts' Updatedate.
    const QDateTime set(QDate(2024, 1, 2), QTime(9, 0));
    const QStringList typeColumns{"类型编号", "类型名称"};
    w.row("XZ文件类型", typeColumns, {"01", "行政发文"});
    w.row("XZ文件类型", typeColumns, {"02", "通知公告"});
    w.row("XZ文件类型", typeColumns, {"03", "财务文件"});

    // kind is 流程类型 (多级 or 单级); the four int flags are 0 or 1; head is 文头, digits is 流水号位数 and year
    // is 是否含年.
    struct Document {
        const char* number;
        const char* name;
        const char* type;
        const char* kind;
        int announcement;
        int notice;
        int approval;
        int common;
        const char* head;
        int digits;
        bool year;
    };
    const QList<Document> documents = {
        {"XZ-001", "关于调整物业服务时间的通知", "01", "多级", 0, 1, 1, 1, "物业行〔", 3, true},
        {"XZ-002", "人事任免决定", "01", "多级", 0, 0, 1, 0, "物业任〔", 3, true},
        {"XZ-003", "请示报告", "01", "多级", 0, 0, 1, 1, "物业请〔", 4, true},
        {"XZ-004", "会议纪要", "01", "单级", 0, 0, 0, 1, "纪要", 4, false},
        {"TZ-001", "停水停电通知", "02", "单级", 0, 1, 0, 1, "物业通〔", 3, true},
        {"TZ-002", "小区公告", "02", "单级", 1, 0, 0, 1, "物业公告", 3, true},
        {"TZ-003", "节假日安排", "02", "单级", 0, 1, 0, 1, "物业通〔", 3, true},
        {"TZ-004", "消防安全公告", "02", "多级", 1, 0, 1, 1, "物业安〔", 3, true},
        {"CW-001", "费用报销制度", "03", "多级", 0, 0, 1, 0, "物业财〔", 3, true},
        {"CW-002", "收费标准调整申请", "03", "多级", 0, 0, 1, 0, "物业财〔", 3, true},
        {"CW-003", "预算执行情况报告", "03", "多级", 0, 0, 1, 1, "物业财报", 4, true},
        {"CW-004", "财务月报", "03", "单级", 0, 0, 0, 1, "月报", 2, true},
    };
    // Each document gives two rows under the same number: its name row and its numbering rule.
    for (const Document& d : documents) {
        w.row("XZ文件名称",
              {"文件编号", "文件名称", "文件类型", "流程类型", "是否公告", "是否通知", "审批文件", "公用", "设置日期"},
              {d.number, d.name, d.type, d.kind, d.announcement, d.notice, d.approval, d.common, set});
        // 是否含月 is always false; 是否部门简称 is true only for type 01, compared by text through
        // string_view, so XZ-004 gets true and TZ-001 gets false.
        w.row("编码规则", {"编号", "名称", "文头", "流水号位数", "是否含年", "是否含月", "是否部门简称"},
              {d.number, d.name, d.head, d.digits, d.year, false, std::string_view(d.type) == "01"});
    }

    // The notice's sample texts (the first document's ID is 1).
    const QStringList attachmentColumns{"行政文件ID", "文件编号", "模板标题",  "模板文件类型",
                                        "模板内容",   "CzyDH",    "Updatedate"};
    // The text is stored as UTF-8 bytes with CRLF line ends, not as a string.
    w.row("XZ文件附件模板", attachmentColumns,
          {1, "XZ-001", "通知范文", "txt",
           QStringLiteral("关于调整物业服务时间的通知\r\n\r\n各位业主：\r\n自下月起，物业服务中心的服务时间调整为"
                          "每日 8:00 至 20:00。\r\n\r\n物业服务中心\r\n")
               .toUtf8(),
           kOperator, set});
    w.row("XZ文件附件模板", attachmentColumns,
          {1, "XZ-001", "张贴格式", "txt", QStringLiteral("标题居中，正文四号字，落款和日期右对齐。\r\n").toUtf8(),
           kOperator, set});

    // Three auxiliary options, all for XZ-001.
    for (const char* option : {"需要回执", "抄送业主委员会", "张贴于公告栏"})
        w.row("XZ文件辅助选项", {"文件编号", "选项"}, {"XZ-001", option});
}

// Four seals, one of them out of use; the personnel decisions carry the company seal.
void writeSeals(DemoWriter& w)
{
    // height and width are in centimetres; voided stays an invalid date and reason null while the
    // seal is in use.
    struct SealRow {
        const char* number;
        const char* name;
        double height;
        double width;
        const char* dept;
        const char* position;
        QDate voided;
        const char* reason;
    };
    const QList<SealRow> seals = {
        {"Q7mK2xP9aLw3ZtB", "物业公司公章", 4.2, 4.2, "10", "10002", {}, nullptr},
        {"f4RzN8cV1bHs6Jq", "财务专用章", 3.8, 3.8, "20", "20001", {}, nullptr},
        {"T2wE5yU8iO3pA6s", "发票专用章", 2.8, 4.0, "20", "20002", {}, nullptr},
        {"k9Lm3Nb7Vc1Xz5G", "合同专用章", 4.0, 4.0, "10", "10001", QDate(2023, 6, 30), "印章磨损，已刻制新章"},
    };
    // About as many pixels as the seal has on a screen of 96 dots per inch.
    constexpr double kPixelsPerCentimetre = 96 / 2.54;
    // The picture gets width, then height, in whole pixels, truncated: 4.2 cm × 37.795… = 158.7
    // gives 158, and 2.8 cm gives 105.
    for (const SealRow& s : seals) {
        w.row("XZ印章设置", {"编号", "名称", "文件", "高度", "宽度", "部门", "岗位", "作废日期", "作废原因"},
              {s.number, s.name,
               DrawSealPicture(int(s.width * kPixelsPerCentimetre), int(s.height * kPixelsPerCentimetre), "PNG"),
               s.height, s.width, s.dept, s.position, s.voided.isValid() ? QVariant(s.voided) : db::Null(),
               s.reason ? QVariant(s.reason) : db::Null()});
    }
    // Runs after writeDocuments has written XZ-002; it names the seal by its name, not its number,
    // and with no matching document it would change no row.
    w.exec(QStringLiteral("UPDATE XZ文件名称 SET 印章名称 = ? WHERE 文件编号 = ?"),
           {QStringLiteral("物业公司公章"), QStringLiteral("XZ-002")});
}

// A multi-level route for the personnel decisions, a single-level one for the minutes, and the
// departments that use the two documents that are not common.
void writeDocumentRoutes(DemoWriter& w)
{
    // 环节序号 orders the steps of a multi-level route; the single-level route below leaves it 0 and
    // sets 单级流转 to 1.
    const QStringList stepColumns{"文件编号", "部门编号", "岗位编号", "环节序号", "单级流转", "需要回复"};
    // XZ-002's three steps go general office, service centre, then general manager; only the last
    // two ask for a reply.
    w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-002", "10", "10002", 1, 0, 0});
    w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-002", "30", "30001", 2, 0, 1});
    w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-002", "10", "10001", 3, 0, 1});
    // The department code is the position code's first two characters, "20001" giving "20", which
    // holds because all three positions lie in two-character departments.
    for (const char* position : {"10001", "20001", "30001"})
        w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-004", QString::fromLatin1(position).left(2), position, 0, 1, 0});
    // XZ-002 and CW-001 are the two documents written with 公用 0.
    for (const auto& [number, dept] :
         QList<std::pair<const char*, const char*>>{{"XZ-002", "10"}, {"XZ-002", "30"}, {"CW-001", "20"}})
        w.row("文件使用部门设置", {"文件编号", "部门"}, {number, dept});
}

// Body templates: a rich-text notice with a bold centred heading and a protected signature line
// (the first document), and an HTML notice with one picture (the fifth).
void writeBodyTemplates(DemoWriter& w)
{
    // halfPoints counts half points: 21 is 10.5 pt for the body and 32 is 16 pt for the heading.
    rtf::CharFormat body;
    body.font = QStringLiteral("宋体");
    body.halfPoints = 21;
    // Each format copies body and changes one or two fields, so all four keep the same font.
    rtf::CharFormat heading = body;
    heading.halfPoints = 32;
    heading.bold = true;
    rtf::CharFormat signature = body;
    signature.protect = true;
    rtf::CharFormat notice = body;
    notice.color = QColor(192, 0, 0);
    // Each paragraph is its alignment, its runs and its own format; a paragraph with no runs is a
    // blank line.
    rtf::Document letter;
    letter.paragraphs = {
        {rtf::Alignment::Centre, {{QStringLiteral("关于调整物业服务时间的通知"), heading}}, heading},
        {rtf::Alignment::Left, {}, body},
        {rtf::Alignment::Left, {{QStringLiteral("各位业主："), body}}, body},
        {rtf::Alignment::Left,
         {{QStringLiteral("    自下月起，物业服务中心的服务时间调整为"), body},
          {QStringLiteral("每日 8:00 至 20:00"), notice},
          {QStringLiteral("。"), body}},
         body},
        {rtf::Alignment::Left, {}, body},
        {rtf::Alignment::Right, {{QStringLiteral("物业服务中心（盖章）"), signature}}, signature},
    };
    const QStringList columns{"行政文件ID", "模板标题", "模板文件类型", "模板内容"};
    // ID 1 is XZ-001; the title is NULL and the RTF text is stored as UTF-16LE bytes.
    w.row("XZ文件模板", columns, {1, db::Null(), kRtfTemplate, Utf16LeBytes(rtf::Write(letter))});

    // The img src must equal the ImageName of the picture row below, and its 48 × 48 size matches
    // the icon drawn.
    const QString page = QStringLiteral("\r\n<h2 align=\"center\">停水停电通知</h2>\r\n"
                                        "<p><img src=\"fileimg\\停水图标.png\" width=\"48\" height=\"48\"></p>\r\n"
                                        "<p>各位业主：因设备检修，本周六 9:00 至 12:00 小区停水停电，请提前做好准备。</p>\r\n"
                                        "<p align=\"right\">物业服务中心</p>\r\n");
    // ID 5 is TZ-001, the fifth document in the list.
    w.row("XZ文件模板", columns, {5, QStringLiteral("停水停电通知.html"), kHtmlTemplate, Utf16LeBytes(page)});
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(30, 120, 200));
    QPainter painter(&icon);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(14, 8, 20, 32));
    // The painter is ended before the image is saved, so the drawing is finished when it is
    // encoded.
    painter.end();
    QByteArray png;
    // The buffer writes the PNG encoding into the byte array.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    // TemplatID 2 is the HTML template, the second row written to XZ文件模板.
    w.row("XZ文件模板图片", {"TemplatID", "ImageName", "Image"}, {2, QStringLiteral("fileimg\\停水图标.png"), png});
}

// Four urgency levels, the urgent one not binding the general manager and the system
// administrator; and the two urgency periods.
void writeUrgency(DemoWriter& w)
{
    // 岗位 and 岗位编号 are '|'-separated lists in the same order, so 总经理 pairs with 10001 and 系统管理员
    // with 10002; 序 orders the levels.
    const QStringList levelColumns{"紧急程度", "时限", "岗位", "岗位编号", "序"};
    const QVariant none = db::Null();
    w.row("XZ紧急程度", levelColumns, {"特急", 4, "总经理|系统管理员", "10001|10002", 1});
    w.row("XZ紧急程度", levelColumns, {"急件", 24, none, none, 2});
    w.row("XZ紧急程度", levelColumns, {"普通", 72, none, none, 3});
    // The level without a time limit has 时限 0.
    w.row("XZ紧急程度", levelColumns, {"不限时", 0, none, none, 4});
    w.row("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"紧急", 8, "10001"});
    // A period with no position takes NULL.
    w.row("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"一般", 48, none});
}

} // namespace

// writeDocuments runs before writeSeals, whose update names XZ-002, and before the routes and
// templates that refer to the documents.
void WriteDocumentsDemoRows(DemoWriter& w)
{
    writeDocuments(w);
    writeSeals(w);
    writeDocumentRoutes(w);
    writeBodyTemplates(w);
    writeUrgency(w);
}
