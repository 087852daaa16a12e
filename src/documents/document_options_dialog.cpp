/*
 * Edits the free option texts of one document number. Text1[0] and Text1[1] hold the number and
 * name set by ShowDocumentOptionsDialog, and every activation re-reads the list from that number.
 * Each List1 item carries its option's database ID as item data. m_adding decides whether Command2
 * inserts Text2 as a new option or overwrites the selected one, and Command1 switches between the
 * two modes.
 */
#include "documents/document_options_dialog.h"

#include "documents/document_options_data.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Client size in twips, applied once the controls are placed.
constexpr double kDocumentOptionsClientWidth = 7200;
constexpr double kDocumentOptionsClientHeight = 5040;

// This dialog's failure report: number and text on two lines, titled "提示".
void reportError(const db::Error& error)
{
    // For example, code 3021 with "没有选中要修改的选项。" shows "错误号3021" and the description on the next
    // line.
    ui::MsgBox(QStringLiteral("错误号") + QString::number(error.number) + u'\n' + error.description,
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
}

// A change needs the option it changes; the error a missing choice or a vanished row gives.
constexpr int kDocumentOptionsNoCurrentRow = 3021;

} // namespace

frmXZ文件辅助选项设置::frmXZ文件辅助选项设置() : Form(QStringLiteral("frmXZ文件辅助选项设置"), TopLevel)
{
    SetCaption(QStringLiteral("文件辅助选项设置"));
    Text1[0] = PlaceLabelled(PlaceLabel(this, QStringLiteral("文件编号"), 240, 285, 900, 255), new TextBox(this),
                             QStringLiteral("Text1_0"), 1140, 240, 1860, 330);
    Text1[1] = PlaceLabelled(PlaceLabel(this, QStringLiteral("文件名称"), 3180, 285, 900, 255), new TextBox(this),
                             QStringLiteral("Text1_1"), 4080, 240, 2880, 330);
    // Read-only, because the number is the key every read and write uses.
    for (TextBox* box : Text1)
        box->setReadOnly(true);
    List1 = PlaceLabelled(PlaceLabel(this, QStringLiteral("选项列表"), 240, 720, 1200, 255), new ListBox(this),
                          QStringLiteral("List1"), 240, 1020, 6720, 2760);
    Text2 = PlaceLabelled(PlaceLabel(this, QStringLiteral("选项"), 240, 3945, 600, 255), new TextBox(this),
                          QStringLiteral("Text2"), 900, 3900, 6060, 330);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("新增"), 240, 4440, 1200, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("确定"), 1560, 4440, 1200, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 2880, 4440, 1200, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("退出"), 5760, 4440, 1200, 400);
    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    SetClientSizeTwips(kDocumentOptionsClientWidth, kDocumentOptionsClientHeight);

    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frmXZ文件辅助选项设置::setAdding(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? QStringLiteral("取消") : QStringLiteral("新增"));
    // Delete is disabled while adding, since no existing option is in play.
    Command3->setEnabled(!adding);
}

void frmXZ文件辅助选项设置::Form_Activate()
{
    // The list is emptied before the read, so a failed read leaves it empty.
    List1->Clear();
    const db::Result<QList<DocumentOption>> options = ReadDocumentOptions(Text1[0]->Text());
    if (!options) {
        reportError(options.error());
        return;
    }
    for (const DocumentOption& option : *options)
        List1->AddItem(option.text, QString::number(option.id));
    // The first option is selected when there are options; a number with none opens straight into
    // adding mode.
    if (List1->ListCount() > 0)
        List1->SetListIndex(0);
    else
        setAdding(true);
}

void frmXZ文件辅助选项设置::List1_Click()
{
    if (List1->ListIndex() < 0)
        return;
    Text2->SetText(List1->Text());
    setAdding(false);
}

void frmXZ文件辅助选项设置::Command1_Click()
{
    if (!m_adding) {
        setAdding(true);
        Text2->SetText(QString());
        Text2->setFocus();
        return;
    }
    // Cancelling with no option selected keeps the dialog in adding mode.
    if (List1->ListIndex() < 0)
        return;
    Text2->SetText(List1->Text());
    setAdding(false);
    Text2->setFocus();
}

void frmXZ文件辅助选项设置::Command2_Click()
{
    // Not trimmed, so only a completely empty box is refused; the text is stored as typed.
    const QString text = Text2->Text();
    if (text.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入选项内容"), ui::vbOKOnly);
        Text2->setFocus();
        return;
    }
    if (!m_adding) {
        const int index = List1->ListIndex();
        if (index < 0) {
            reportError(db::Error{kDocumentOptionsNoCurrentRow, QStringLiteral("没有选中要修改的选项。")});
            return;
        }
        // The selected item's data is the option ID written in Form_Activate or after an add.
        if (const db::Status changed = ChangeDocumentOption(List1->ItemData(index).toLongLong(), text); !changed) {
            reportError(changed.error());
            // Deleted meanwhile by another user: the options as stored.
            if (changed.error().isRowNotFound())
                Form_Activate();
            return;
        }
        // On success only the visible item is updated, without re-reading the list.
        List1->item(index)->setText(text);
        return;
    }
    const QString number = Text1[0]->Text();
    const db::Result<bool> exists = DocumentOptionExists(number, text);
    if (!exists) {
        reportError(exists.error());
        return;
    }
    // For example, adding "盖章" when it already exists shows "盖章 已经存在", and nothing is written.
    if (*exists) {
        ui::MsgBox(text + QStringLiteral(" 已经存在"), ui::vbOKOnly);
        return;
    }
    const db::Result<qint64> added = AddDocumentOption(number, text);
    if (!added) {
        reportError(added.error());
        // Another user deleted the document: the options as stored.
        if (added.error().isRowNotFound())
            Form_Activate();
        return;
    }
    // The new item is appended with its ID and selected; m_adding stays set, so the dialog remains
    // in adding mode.
    List1->SetListIndex(List1->AddItem(text, QString::number(*added)));
}

// "删除" follows the choice of an option but removes nothing: options are not deleted here.
void frmXZ文件辅助选项设置::Command3_Click() {}

void frmXZ文件辅助选项设置::Command4_Click() { Unload(); }

frmXZ文件辅助选项设置* ShowDocumentOptionsDialog(const QString& number, const QString& name)
{
    frmXZ文件辅助选项设置* form = LoadForm<frmXZ文件辅助选项设置>();
    // The number and name are set before Show, so the activation that follows reads the options of
    // this number.
    form->Text1[0]->SetText(number);
    form->Text1[1]->SetText(name);
    form->Show();
    return form;
}
