/*
 * Builds the invoicing server and taxpayer dialog: six labelled boxes in two group boxes, filled
 * on load from ReadInvoicingServer and written back by SaveInvoicingServer when 保存 is clicked.
 * Before saving, each box must be non-blank after trimming and the port must be a plain integer
 * from 1 to 65535. A failed check focuses the box concerned and writes nothing. Database errors
 * are shown with their number and description, and the boxes keep what they hold.
 */
#include "invoicing/invoicing_server_dialog.h"

#include "invoicing/invoicing_server_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kInvoicingServerTitle = QStringLiteral("系统提示");
// Appended only to the identifier and name messages, the two values that must match the
// tax-control server; the leading line break puts it on its own line.
const QString kMustMatch = QStringLiteral("\r\n并且必须与税控服务器保持一致！");

// This dialog's own error report.
void reportError(const db::Error& error)
{
    ui::MsgBox(QStringLiteral("错误码: ") + QString::number(error.number) + QStringLiteral(" 错误描述: ") + error.description,
               ui::vbInformation, kInvoicingServerTitle);
}

} // namespace

frm开票服务器及纳税人设置::frm开票服务器及纳税人设置() : Form(QStringLiteral("frm开票服务器及纳税人设置"), TopLevel)
{
    SetCaption(QStringLiteral("开票服务器及纳税人设置"));

    auto* server = Place(new QGroupBox(QStringLiteral("开票服务器信息"), this), QStringLiteral("Frame1"), 120, 120,
                         6600, 1200);
    auto* taxpayer = Place(new QGroupBox(QStringLiteral("纳税人开票信息"), this), QStringLiteral("Frame2"), 120, 1440,
                           6600, 2700);

    const std::array<QString, 6> captions{
        QStringLiteral("税控开票服务器域名(IP)"), QStringLiteral("税控开票服务器端口号"),
        QStringLiteral("纳税单位识别号"),         QStringLiteral("纳税单位名称"),
        QStringLiteral("纳税单位地址及电话"),     QStringLiteral("纳税单位银行及账号")};
    // The taxpayer boxes hold what the tax-control server's record holds.
    const std::array<int, 6> maxLength{0, 0, 20, 80, 100, 100};
    // Each top is measured within its own group box: the first two are in Frame1 and the last four
    // in Frame2, so the values restart rather than grow. Labels sit 45 twips lower to line up with
    // the box text.
    const std::array<double, 6> tops{300, 720, 540, 1140, 1740, 2220};
    for (int i = 0; i < 6; ++i) {
        QWidget* frame = i < 2 ? static_cast<QWidget*>(server) : taxpayer;
        Label1[size_t(i)] = PlaceLabel(frame, captions[size_t(i)], 120, tops[size_t(i)] + 45, 2160, 255,
                                       QStringLiteral("Label1_%1").arg(i));
        Text1[size_t(i)] = PlaceLabelled(Label1[size_t(i)], new TextBox(frame), QStringLiteral("Text1_%1").arg(i), 2340,
                                         tops[size_t(i)], 4080, 300);
        if (maxLength[size_t(i)] > 0)
            Text1[size_t(i)]->setMaxLength(maxLength[size_t(i)]);
    }
    // Labels 6 and 7 are the dark red notes above the taxpayer number and name boxes. tops[i - 4]
    // picks box 2 for i = 6 and box 3 for i = 7, and each note is placed 300 twips above its box.
    for (int i = 6; i < 8; ++i) {
        Label1[size_t(i)] = PlaceLabel(taxpayer, QStringLiteral("(必须与税控服务器保持一致)"), 2340,
                                       tops[size_t(i - 4)] - 300, 4080, 255, QStringLiteral("Label1_%1").arg(i));
        QPalette darkRed = Label1[size_t(i)]->palette();
        darkRed.setColor(QPalette::WindowText, QColor(128, 0, 0));
        Label1[size_t(i)]->setPalette(darkRed);
    }

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("保存"), 4200, 4320, 1200, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("关闭"), 5520, 4320, 1200, 420);
    SetClientSizeTwips(6840, 4920);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frm开票服务器及纳税人设置::Form_Load()
{
    CenterOnScreen(*this);
    // The boxes are cleared before reading, so an empty table or a failed read leaves them blank
    // rather than showing whatever they held before.
    for (TextBox* box : Text1)
        box->SetText(QString());
    const db::Result<std::optional<QStringList>> record = ReadInvoicingServer();
    if (!record) {
        reportError(record.error());
        return;
    }
    // An empty table is not an error: the boxes stay blank and the first save inserts the row.
    if (!*record)
        return;
    for (int i = 0; i < kServerFields; ++i)
        Text1[size_t(i)]->SetText((**record)[i]);
}

void frm开票服务器及纳税人设置::Command1_Click()
{
    const std::array<QString, 6> messages{QStringLiteral("税控服务器域名不能为空！"),
                                          QStringLiteral("税控服务器端口号不能为空！"),
                                          QStringLiteral("纳税单位识别号不能为空！") + kMustMatch,
                                          QStringLiteral("纳税单位名称不能为空！") + kMustMatch,
                                          QStringLiteral("纳税单位地址及电话不能为空！"),
                                          QStringLiteral("纳税单位银行及账号不能为空！")};
    QStringList values;
    for (int i = 0; i < 6; ++i) {
        const QString value = vb::Trim(Text1[size_t(i)]->Text());
        if (value.isEmpty()) {
            ui::MsgBox(messages[size_t(i)], ui::vbOKOnly + ui::vbInformation, kInvoicingServerTitle);
            Text1[size_t(i)]->setFocus();
            return;
        }
        values.append(value);
    }
    // The invoicing programs connect to this port: letters there would only fail in them later.
    bool isPort = false;
    const int port = values[1].toInt(&isPort);
    // toInt accepts a leading sign, so "+80" would pass as 80; the sign test rejects it, while
    // "08080" still passes as 8080. values[1] cannot be empty here because the loop above returns
    // on any blank box, so front() always has a character.
    if (!isPort || values[1].front() == u'+' || values[1].front() == u'-' || port < 1 || port > 65535) {
        ui::MsgBox(QStringLiteral("税控开票服务器端口号必须是 1 到 65535 之间的整数！"),
                   ui::vbOKOnly + ui::vbInformation, kInvoicingServerTitle);
        Text1[1]->setFocus();
        return;
    }
    // The trimmed values are what is stored, even though the boxes keep the text as it was typed.
    if (const db::Status saved = SaveInvoicingServer(values); !saved) {
        reportError(saved.error());
        return;
    }
    ui::MsgBox(QStringLiteral("开票服务器及纳税人信息已保存！"), ui::vbOKOnly + ui::vbInformation, kInvoicingServerTitle);
}

void frm开票服务器及纳税人设置::Command2_Click() { Unload(); }
