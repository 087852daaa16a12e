/*
 * Builds and drives the bill-subject conversion child window. The list on the left comes from
 * ReadConversionList. Choosing a line reads that conversion into the boxes and locks the code box,
 * while 新增 unlocks it and switches m_adding on, which decides whether 确定 inserts or updates. The
 * accounting subject box is filled only through the browser callback registered under
 * kConversionCaller. Every successful write reloads the list, and the reload chooses its first
 * line again.
 */
#include "accounting/bill_conversion_dialog.h"

#include "accounting/bill_conversion_data.h"
#include "accounting/subject_browser.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kConversionErrorTitle = QStringLiteral("提示");
// The word the browser target is registered under and the word Command5 opens the browser with.
// The two must match for the browser's 选择 to reach this dialog.
const QString kConversionCaller = QStringLiteral("会计科目转换");
const QString kConversionAdd = QStringLiteral("新增");
const QString kConversionCancel = QStringLiteral("取消");

constexpr double kConversionWidth = 8040;
constexpr double kConversionHeight = 4860;

void inform(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation); }

} // namespace

void ShowBillSubjectConversionDialog() { ShowForm<frm会计科目转换>(); }

frm会计科目转换::frm会计科目转换() : Form(QStringLiteral("frm会计科目转换"), MdiChild)
{
    SetCaption(QStringLiteral("会计科目转换"));

    Label3 = PlaceLabel(this, QStringLiteral("发票科目明细"), 120, 120, 2400, 255, QStringLiteral("Label3"));
    List1 = PlaceLabelled(Label3, new ListBox(this), QStringLiteral("List1"), 120, 420, 3120, 4320);

    const double labelLeft = 3480, boxLeft = 4740, boxWidth = 3120;
    Text1 = PlaceLabelled(
        PlaceLabel(this, QStringLiteral("发票科目代号"), labelLeft, 465, 1200, 255, QStringLiteral("Label1")),
        new TextBox(this), QStringLiteral("Text1"), boxLeft, 420, boxWidth, 345);
    Text2 = PlaceLabelled(
        PlaceLabel(this, QStringLiteral("发票科目名称"), labelLeft, 945, 1200, 255, QStringLiteral("Label2")),
        new TextBox(this), QStringLiteral("Text2"), boxLeft, 900, boxWidth, 345);
    // Narrower by the 330 twips of the drop button placed right after it, so box and button
    // together span boxWidth.
    Text3 = PlaceLabelled(PlaceLabel(this, QStringLiteral("会计科目"), labelLeft, 1425, 1200, 255, QStringLiteral("Label5")),
                          new TextBox(this), QStringLiteral("Text3"), boxLeft, 1380, boxWidth - 330, 345);
    // Read-only, so the accounting subject can be picked but never typed.
    Text3->setReadOnly(true);
    QPalette grey = Text3->palette();
    grey.setColor(QPalette::Base, vb::VbColor(vb::kVbScrollBars));
    Text3->setPalette(grey);
    Command5 = PlaceDropButton(this, QStringLiteral("Command5"), QStringLiteral("选择会计科目"),
                               boxLeft + boxWidth - 330, 1380, 330, 345);
    Text4 = PlaceLabelled(PlaceLabel(this, QStringLiteral("备    注"), labelLeft, 1905, 1200, 255, QStringLiteral("Label4")),
                          new QPlainTextEdit(this), QStringLiteral("Text4"), boxLeft, 1860, boxWidth, 1500);
    Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text4->setTabChangesFocus(true);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), kConversionAdd, boxLeft, 3660, 1440, 450);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("确定"), boxLeft + 1680, 3660, 1440, 450);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), boxLeft, 4260, 1440, 450);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("退出"), boxLeft + 1680, 4260, 1440, 450);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeDeptPositionPanels(*StatusBar1);
    SetClientSizeTwips(kConversionWidth, kConversionHeight);

    // Consecutive pairs are chained, so these ten widgets take nine setTabOrder calls, from Text1
    // through to Command5.
    QWidget* order[] = {Text1, Text2, Text3, Text4, Command2, Command4, Command1, Command3, List1, Command5};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    // The browser's "选择" lands in the open dialog, whatever it is doing; closed, nothing.
    RegisterSubjectTarget(kConversionCaller, [](const QString& code, const QString& name) {
        if (frm会计科目转换* f = LoadedForm<frm会计科目转换>())
            f->Text3->SetText(CodeNameLine(code, name));
    });
}

void frm会计科目转换::Form_Load()
{
    CenterForm(*this);
    ShowDeptPositionInStatusBar(*StatusBar1, LoginSession.gDeptName, LoginSession.gPositionName);
    LoadConversionList();
}

void frm会计科目转换::setAdding(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? kConversionCancel : kConversionAdd);
}

void frm会计科目转换::clearBoxes()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
}

bool frm会计科目转换::LoadConversionList()
{
    const db::Result<QList<CodeName>> lines = ReadConversionList();
    if (!lines) {
        ReportDbError(lines.error(), kConversionErrorTitle);
        return false;
    }
    FillCodeNameList(*List1, *lines);
    // An empty list chooses nothing, and the boxes keep what they showed.
    if (List1->ListCount() > 0)
        List1->SetListIndex(0);
    return true;
}

void frm会计科目转换::List1_Click()
{
    const int index = List1->ListIndex();
    // With no line chosen there is nothing to read.
    if (index < 0)
        return;
    const db::Result<std::optional<BillConversion>> read = ReadConversion(List1->ItemData(index));
    if (!read) {
        ReportDbError(read.error(), kConversionErrorTitle);
        return;
    }
    // A code that another user has removed reads as nullopt. The boxes then keep what they showed,
    // yet the dialog still locks Text1 and leaves adding mode below.
    if (const std::optional<BillConversion>& c = *read) {
        Text1->SetText(c->billCode);
        Text2->SetText(c->billName);
        Text3->SetText(CodeNameLine(c->subjectCode, c->subjectName));
        Text4->setPlainText(c->remark);
    }
    // A stored code is not retyped here, because 确定 writes to the code the list line holds.
    Text1->setReadOnly(true);
    setAdding(false);
}

void frm会计科目转换::Command1_Click()
{
    if (!m_adding) {
        setAdding(true);
        clearBoxes();
        List1->SetListIndex(-1);
        Text1->setReadOnly(false);
        Text1->setFocus();
    } else {
        // Cancelling only drops the mode: the boxes stay empty, Text1 stays writable and no line
        // is chosen. So 确定 then answers 发票科目代号不能为空, or, with the boxes filled, 没有可以修改的科目.
        setAdding(false);
    }
}

void frm会计科目转换::Command2_Click()
{
    // A box of blanks would store an empty code or name.
    if (vb::Trim(Text1->Text()).isEmpty()) {
        inform(QStringLiteral("发票科目代号不能为空!"));
        return;
    }
    if (vb::Trim(Text2->Text()).isEmpty()) {
        inform(QStringLiteral("发票科目名称不能为空!"));
        return;
    }
    // Not trimmed, since the box is written only by the browser callback.
    if (Text3->Text().isEmpty()) {
        inform(QStringLiteral("会计科目不能为空!"));
        return;
    }
    BillConversion conversion;
    conversion.billCode = vb::Trim(Text1->Text());
    conversion.billName = vb::Trim(Text2->Text());
    // Text3 holds "code name". For "1001 现金" the split gives code 1001 and name 现金.
    conversion.subjectCode = CodeOfItem(Text3->Text());
    conversion.subjectName = NameOfItem(Text3->Text());
    conversion.remark = vb::Trim(Text4->toPlainText());

    if (m_adding) {
        // Rows are found by their code, so a code is stored once.
        const db::Result<ConversionInsert> inserted = InsertConversion(conversion);
        if (!inserted) {
            ReportDbError(inserted.error(), kConversionErrorTitle);
            return;
        }
        if (*inserted == ConversionInsert::CodeTaken) {
            inform(QStringLiteral("发票科目代号重复,请重新输入!"));
            return;
        }
        if (!LoadConversionList())
            return;
        // Ready for the next one.
        setAdding(true);
        clearBoxes();
        List1->SetListIndex(-1);
        Text1->setReadOnly(false);
        Text1->setFocus();
        return;
    }

    // The list line, not Text1, names the row to write: its item data is the code as stored,
    // blanks inside included.
    const int index = List1->ListIndex();
    if (index < 0) {
        inform(QStringLiteral("没有可以修改的科目!"));
        return;
    }
    if (const db::Status updated = UpdateConversion(List1->ItemData(index), conversion); !updated) {
        ReportDbError(updated.error(), kConversionErrorTitle);
        // Another user deleted the conversion: the list shows what is stored.
        if (updated.error().isRowNotFound())
            LoadConversionList();
        return;
    }
    if (!LoadConversionList())
        return;
    setAdding(false);
}

void frm会计科目转换::Command3_Click()
{
    // After a delete, or a cancelled add, no line is chosen and the click ends here.
    const int index = List1->ListIndex();
    if (index < 0) {
        inform(QStringLiteral("没有可以删除的信息!"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否要删除  发票科目为= ") + List1->List(index) + QStringLiteral("的信息？"),
                   ui::vbYesNo + ui::vbInformation)
        != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteConversion(List1->ItemData(index)); !deleted) {
        ReportDbError(deleted.error(), kConversionErrorTitle);
        // The gone code is dropped from the list, and the boxes are emptied only when that reload
        // succeeded.
        if (deleted.error().isRowNotFound() && LoadConversionList()) {
            clearBoxes();
            List1->SetListIndex(-1);
        }
        return;
    }
    // If the reload fails, the boxes keep the deleted conversion and no success is reported.
    if (!LoadConversionList())
        return;
    setAdding(false);
    clearBoxes();
    // No line stays chosen, so neither 确定 nor 删除 acts on anything until a line is clicked.
    List1->SetListIndex(-1);
    inform(QStringLiteral("删除成功!"));
}

void frm会计科目转换::Command4_Click() { Unload(); }

// Modeless, so the dialog stays usable; the chosen subject arrives through the callback registered
// in the constructor.
void frm会计科目转换::Command5_Click() { OpenSubjectBrowser(kConversionCaller, BrowserShow::Modeless); }
