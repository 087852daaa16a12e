/*
 * Runs the house-nature dialog: a list of "code name" lines, each carrying its stored code as item
 * data, and two boxes for one nature. Choosing a line rereads that nature from the table by its
 * item data; a save checks the code against the table, then inserts or updates, and changes the
 * list line in place instead of reloading. m_adding, set by 新增 and cleared by a choice or a save,
 * decides between insert and update. When a statement finds its nature gone, FWXZCL rebuilds the
 * list from the table.
 */
#include "charging/house_natures_dialog.h"

#include "charging/house_natures_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/error_box.h"
#include "shell/program_info.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kDuplicate = QStringLiteral("代号重复，请重新输入！");
const QString kHouseNaturesSaveHandler = QStringLiteral("SSCommand2_Click");
const QString kHouseNaturesDeleteHandler = QStringLiteral("Command3D18_Click");

// How the list's loading reports a failure: number and text, titled with the program's name.
void reportNatureLoadError(const db::Error& error)
{
    // Used for read failures; save and delete failures go through ShowErrorNumber.
    ui::MsgBox(QString::number(error.number) + u' ' + error.description, ui::vbInformation, ExecutableName());
}

} // namespace

frm房屋性质设置::frm房屋性质设置() : Form(QStringLiteral("frm房屋性质设置"), MdiChild)
{
    SetCaption(QStringLiteral("房屋性质设置"));

    QLabel* listLabel = PlaceLabel(this, QStringLiteral("房屋性质"), 120, 120, 2760, 255);
    List9 = PlaceLabelled(listLabel, new ListBox(this), QStringLiteral("List9"), 120, 420, 2760, 3300);

    Text7[0] = PlaceLabelled(PlaceLabel(this, QStringLiteral("代号"), 3060, 465, 540, 255), new TextBox(this),
                             QStringLiteral("Text7_0"), 3660, 420, 2160, 300);
    Text7[0]->SetTag(QStringLiteral("FWXZ_dh"));
    Text7[1] = PlaceLabelled(PlaceLabel(this, QStringLiteral("性质"), 3060, 885, 540, 255), new TextBox(this),
                             QStringLiteral("Text7_1"), 3660, 840, 2160, 300);
    Text7[1]->SetTag(QStringLiteral("FWXZ_xz"));
    PlaceLabel(this, QStringLiteral("*房屋性质必须设置，设置时"), 3060, 1380, 2760, 255);
    PlaceLabel(this, QStringLiteral("要注意代号与性质不能重复"), 3060, 1680, 2760, 255);

    Command3D16 = PlaceButton(this, QStringLiteral("Command3D16"), QStringLiteral("新增"), 3060, 2340, 1320, 420);
    SSCommand2 = PlaceButton(this, QStringLiteral("SSCommand2"), QStringLiteral("确定"), 4500, 2340, 1320, 420);
    Command3D18 = PlaceButton(this, QStringLiteral("Command3D18"), QStringLiteral("删除"), 3060, 2880, 1320, 420);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("退出"), 4500, 2880, 1320, 420);

    SetClientSizeTwips(6000, 3840);

    connect(List9, &ListBox::Click, this, [this] { List9_Click(); });
    connect(Command3D16, &QPushButton::clicked, this, [this] { Command3D16_Click(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(Command3D18, &QPushButton::clicked, this, [this] { Command3D18_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frm房屋性质设置::Form_Load()
{
    CenterForm(*this);
    FWXZCL();
}

void frm房屋性质设置::setAdding(bool adding)
{
    m_adding = adding;
    Command3D16->setText(adding ? QStringLiteral("取消") : QStringLiteral("新增"));
}

void frm房屋性质设置::FWXZCL()
{
    const db::Result<QList<CodeName>> natures = ReadHouseNatures();
    if (!natures) {
        reportNatureLoadError(natures.error());
        return;
    }
    FillCodeNameList(*List9, *natures);
    // An empty table leaves no line chosen; outside adding mode, save and delete then do nothing.
    if (List9->ListCount() > 0)
        List9->SetListIndex(0);
}

void frm房屋性质设置::List9_Click()
{
    const int index = List9->ListIndex();
    if (index < 0)
        return;
    // Reread from the table by the stored code, so the boxes show current values rather than the
    // line's text.
    const db::Result<std::optional<CodeName>> nature = ReadHouseNature(List9->ItemData(index));
    if (!nature) {
        reportNatureLoadError(nature.error());
        return;
    }
    if (!*nature) {
        // Another user deleted it: its code is not kept for a save, and the list shows what is
        // stored (the first nature chosen again).
        ShowErrorNumber(db::Error::rowNotFound(), QStringLiteral("List9_Click"));
        Text7[0]->SetText(QString());
        Text7[1]->SetText(QString());
        setAdding(false);
        FWXZCL();
        return;
    }
    Text7[0]->SetText((*nature)->code);
    Text7[1]->SetText((*nature)->name);
    // Choosing a line ends adding mode, so the next save updates this nature.
    setAdding(false);
}

void frm房屋性质设置::Command3D16_Click()
{
    if (!m_adding) {
        Text7[0]->SetText(QString());
        Text7[1]->SetText(QString());
        Text7[0]->setFocus();
        setAdding(true);
    } else {
        setAdding(false);
        // Cancel reloads the chosen line into the boxes; with no line chosen they stay empty.
        List9_Click();
    }
}

void frm房屋性质设置::SSCommand2_Click()
{
    const QString code = Text7[0]->Text();
    const QString name = Text7[1]->Text();
    // Both boxes must be non-empty; blanks are not trimmed, so a code with blanks is stored as
    // typed.
    if (code.isEmpty() || name.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入代号及性质！"), ui::vbOKOnly, kWarning);
        return;
    }
    if (m_adding) {
        // The count is a first check; if the insert still reports a unique violation, the same
        // duplicate message is shown.
        const db::Result<bool> taken = HouseNatureCodeTaken(code);
        if (!taken) {
            ShowErrorNumber(taken.error(), kHouseNaturesSaveHandler, Caption());
            return;
        }
        if (*taken) {
            ui::MsgBox(kDuplicate, ui::vbOKOnly, kWarning);
            return;
        }
        const db::Result<qint64> added = AddHouseNature(code, name);
        if (!added) {
            if (added.error().isUniqueViolation())
                ui::MsgBox(kDuplicate, ui::vbOKOnly, kWarning);
            else
                ShowErrorNumber(added.error(), kHouseNaturesSaveHandler, Caption());
            return;
        }
        setAdding(false);
        // The new line goes to the end of the list and is chosen, carrying the typed code; the
        // list is not re-sorted.
        List9->SetListIndex(List9->AddItem(CodeNameLine(code, name), code));
        return;
    }

    const int index = List9->ListIndex();
    if (index < 0)
        return;
    const QString oldCode = List9->ItemData(index);
    // Excluding oldCode lets a nature keep its own code; only a code held by another nature is
    // refused.
    const db::Result<bool> taken = HouseNatureCodeTaken(code, oldCode);
    if (!taken) {
        ShowErrorNumber(taken.error(), kHouseNaturesSaveHandler, Caption());
        return;
    }
    if (*taken) {
        ui::MsgBox(kDuplicate, ui::vbOKOnly, kWarning);
        return;
    }
    if (const db::Status updated = UpdateHouseNature(oldCode, code, name); !updated) {
        if (updated.error().isUniqueViolation())
            ui::MsgBox(kDuplicate, ui::vbOKOnly, kWarning);
        else
            ShowErrorNumber(updated.error(), kHouseNaturesSaveHandler);
        // Another user deleted the nature: the list shows what is stored.
        if (updated.error().isRowNotFound()) {
            setAdding(false);
            FWXZCL();
        }
        return;
    }
    // Line text and item data both change, so the next choice, save or delete addresses the new
    // code.
    List9->item(index)->setText(CodeNameLine(code, name));
    List9->SetItemData(index, code);
    setAdding(false);
}

void frm房屋性质设置::Command3D18_Click()
{
    const int index = List9->ListIndex();
    if (index < 0)
        return;
    // The confirmation quotes the line's displayed text.
    if (ui::MsgBox(QStringLiteral("确信要删除") + List9->List(index), ui::vbYesNo + ui::vbExclamation, ExecutableName())
        != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteHouseNature(List9->ItemData(index)); !deleted) {
        ShowErrorNumber(deleted.error(), kHouseNaturesDeleteHandler);
        // A nature already gone is reported, then the list is rebuilt so its line disappears;
        // other failures leave the list unchanged.
        if (deleted.error().isRowNotFound())
            FWXZCL();
        return;
    }
    // Only the line goes and the boxes are emptied; the table is not reread.
    List9->RemoveItem(index);
    Text7[0]->SetText(QString());
    Text7[1]->SetText(QString());
}

void frm房屋性质设置::Command1_Click() { Unload(); }
