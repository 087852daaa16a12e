/*
 * Each dialog edits one named 枢衡表 row through Text1, whose tag holds the row's ID as text.
 * Form_Load reads the row into the box and the tag. Command1_Click chooses between update, add, a
 * prompt and removal from the tag and the trimmed text. After an add, a declined removal or a
 * vanished row, Form_Load runs again to show what is stored.
 */
#include "invoicing/interface_address_dialog.h"

#include "invoicing/interface_address_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "shell/error_box.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Title of every database error box in these dialogs.
const QString kInterfaceAddressErrorTitle = QStringLiteral("提示");

} // namespace

InterfaceAddressDialog::InterfaceAddressDialog(const Twin& twin) : Form(twin.className, MdiChild), m_twin(twin)
{
    SetCaption(twin.caption);
    Label1 = PlaceLabel(this, twin.label, 240, 285, 1680, 255, QStringLiteral("Label1"));
    Text1 = PlaceLabelled(Label1, new TextBox(this), QStringLiteral("Text1"), 1980, 240, 5400, 300);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("设置"), 4860, 840, 1140, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("关闭"), 6240, 840, 1140, 400);
    SetClientSizeTwips(7620, 1500);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void InterfaceAddressDialog::Form_Load()
{
    CenterForm(*this);
    const db::Result<std::optional<NamedSetting>> setting = ReadNamedSetting(m_twin.settingName);
    if (!setting) {
        ReportDbError(setting.error(), kInterfaceAddressErrorTitle);
        return;
    }
    // With no row, the box is emptied but the tag is left as it was; reloadAfterSettingGone clears
    // it first.
    if (!*setting) {
        Text1->SetText(QString());
        return;
    }
    if ((*setting)->value)
        Text1->SetText(*(*setting)->value);
    // The ID is also set when 值 is NULL; Command1_Click reads it back with toLongLong.
    Text1->SetTag(QString::number((*setting)->id));
}

void InterfaceAddressDialog::Command1_Click()
{
    // Known with text updates; unknown with text adds; unknown and blank asks for a URL; known and
    // blank asks, then removes. Blank is judged after trimming.
    const bool known = !Text1->Tag().isEmpty();
    const bool empty = vb::Trim(Text1->Text()).isEmpty();
    if (known && !empty) {
        if (const db::Status updated = UpdateNamedSetting(Text1->Tag().toLongLong(), Text1->Text()); !updated) {
            ReportDbError(updated.error(), kInterfaceAddressErrorTitle);
            if (updated.error().isRowNotFound())
                reloadAfterSettingGone();
        }
        return;
    }
    if (!known && !empty) {
        if (const db::Result<qint64> added = AddNamedSetting(m_twin.settingName, Text1->Text()); !added) {
            ReportDbError(added.error(), kInterfaceAddressErrorTitle);
            return;
        }
        // Reloading reads the new row's ID into the tag, so the next click updates instead of
        // adding again.
        Form_Load();
        return;
    }
    if (!known) {
        ui::MsgBox(QStringLiteral("请输入URL"));
        return;
    }
    if (ui::MsgBox(m_twin.removeQuestion, ui::vbYesNo) != ui::vbYes) {
        // Declining restores the stored address into the blanked box.
        Form_Load();
        return;
    }
    if (const db::Status removed = RemoveNamedSetting(Text1->Tag().toLongLong()); !removed) {
        ReportDbError(removed.error(), kInterfaceAddressErrorTitle);
        if (removed.error().isRowNotFound())
            reloadAfterSettingGone();
        return;
    }
    // With the tag empty, the next "设置" adds a new row.
    Text1->SetTag(QString());
}

void InterfaceAddressDialog::reloadAfterSettingGone()
{
    // Another user removed the address: the box shows what is stored.
    Text1->SetTag(QString());
    Form_Load();
}

void InterfaceAddressDialog::Command2_Click() { Unload(); }

frm扫码支付接口设置::frm扫码支付接口设置()
    : InterfaceAddressDialog({QStringLiteral("frm扫码支付接口设置"), QStringLiteral("扫码支付接口设置"),
                              QStringLiteral("扫码支付接口URL"), QStringLiteral("扫码支付接口URL"),
                              QStringLiteral("确认要删除扫码支付接口URL设置？")})
{
}

frm电子发票接口设置::frm电子发票接口设置()
    : InterfaceAddressDialog({QStringLiteral("frm电子发票接口设置"), QStringLiteral("电子发票接口设置"),
                              QStringLiteral("电子发票接口URL"), QStringLiteral("电子发票接口URL"),
                              QStringLiteral("确认要删除电子发票接口URL设置？")})
{
}
