/*
 * Drives the dialog that assigns a tax-control key to an invoicing department. Load fills the
 * department tree and leaves the key frame, 保存 and 删除 disabled. A node click resets the boxes,
 * reads the department's office and its key row in use, and colours the chosen node. The row ID is
 * kept in Text1[2]'s tag and the office ID in Text3's tag, and the save and delete handlers act on
 * those tags. After a save, a vanished row or a delete, reload repeats the click to show what is
 * now stored.
 */
#include "invoicing/tax_keys_dialog.h"

#include "invoicing/tax_keys_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/data_procedures.h"
#include "shell/error_box.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

const QString kTaxKeysTitle = QStringLiteral("系统提示");
const QString kTaxKeysErrorTitle = QStringLiteral("提示");
// The background of the chosen department's node; markSelected puts the palette's base colour back
// on the node it marked before.
const QColor kChosen(0, 192, 192);

void inform(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kTaxKeysTitle); }

// Red 1200-twip notes beside the key boxes; they carry no name and are never read again.
QLabel* redHint(QWidget* parent, const QString& text, double left, double top)
{
    QLabel* hint = PlaceLabel(parent, text, left, top, 1200, 255);
    QPalette red = hint->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(red);
    return hint;
}

} // namespace

frm开票部门对应税控钥匙设置::frm开票部门对应税控钥匙设置()
    : Form(QStringLiteral("frm开票部门对应税控钥匙设置"), TopLevel)
{
    SetCaption(QStringLiteral("开票部门对应税控钥匙设置"));

    Label1 = PlaceLabel(this, QStringLiteral("请选择开票部门"), 120, 120, 3600, 255, QStringLiteral("Label1"));
    TreeView1 = PlaceLabelled(Label1, new KeyedTree(this), QStringLiteral("TreeView1"), 120, 420, 3600, 5700);
    TreeView1->setHeaderHidden(true);
    TreeView1->SetImageList(DepartmentTreeImages());

    Frame1 = Place(new QGroupBox(QStringLiteral("输入部门对应税控钥匙信息"), this), QStringLiteral("Frame1"), 3840, 120,
                   6360, 5460);
    const std::array<QString, 9> captions{
        QStringLiteral("开票部门代号"),   QStringLiteral("开票部门名称"),   QStringLiteral("税控钥匙标识"),
        QStringLiteral("税控钥匙密码"),   QStringLiteral("开票机器硬盘ID"), QStringLiteral("开票机器地点"),
        QStringLiteral("营业地址及电话"), QStringLiteral("开户银行及账号"), QStringLiteral("税控钥匙SN")};
    // The department part, the office, then (below the heading) the key part.
    const std::array<double, 9> tops{360, 780, 2160, 2580, 3000, 3420, 3840, 4260, 4680};
    const std::array<double, 9> widths{2400, 4200, 2400, 2400, 2760, 2760, 4200, 4200, 2400};
    for (int i = 0; i < 9; ++i) {
        QLabel* label = PlaceLabel(Frame1, captions[size_t(i)], 120, tops[size_t(i)] + 45, 1560, 255);
        Text1[size_t(i)] = PlaceLabelled(label, new TextBox(Frame1), QStringLiteral("Text1_%1").arg(i), 1740,
                                         tops[size_t(i)], widths[size_t(i)], 300);
    }
    // Text1[3] holds the key password, so its text is shown masked.
    Text1[3]->setEchoMode(QLineEdit::Password);
    QLabel* officeLabel = PlaceLabel(Frame1, QStringLiteral("部门对应管理处"), 120, 1245, 1560, 255);
    Text3 = PlaceLabelled(officeLabel, new TextBox(Frame1), QStringLiteral("Text3"), 1740, 1200, 4200, 300);
    // The department and office boxes take the window colour as their base so they look read-only;
    // Form_Load also makes them read-only.
    for (TextBox* grey : {Text1[0], Text1[1], Text3}) {
        QPalette palette = grey->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        grey->setPalette(palette);
    }
    PlaceLabel(Frame1, QStringLiteral("输入以下税控钥匙信息"), 120, 1680, 3000, 255);
    auto* line = Place(new QFrame(Frame1), QStringLiteral("Line1"), 120, 1980, 6120, 30);
    line->setFrameShape(QFrame::HLine);
    Check2 = Place(new CheckBox(QStringLiteral("允许多部门使用"), Frame1), QStringLiteral("Check2"), 4260, 2160, 1980, 300);
    redHint(Frame1, QStringLiteral("开票终端代码"), 4260, 2460);
    redHint(Frame1, QStringLiteral("非必填"), 4620, 3045);
    redHint(Frame1, QStringLiteral("非必填"), 4620, 3465);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("保存"), 6360, 5700, 1200, 420);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 7680, 5700, 1200, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("关闭"), 9000, 5700, 1200, 420);
    SetClientSizeTwips(10320, 6300);

    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frm开票部门对应税控钥匙设置::Form_Load()
{
    CenterOnScreen(*this);
    for (TextBox* box : Text1)
        box->SetText(QString());
    Text1[0]->setReadOnly(true);
    Text1[1]->setReadOnly(true);
    Text3->SetText(QString());
    Text3->setReadOnly(true);
    // Nothing can be edited or saved until a department is clicked, and deleting is possible only
    // once a key row has loaded.
    Frame1->setEnabled(false);
    Command1->setEnabled(false);
    Command3->setEnabled(false);

    // The project-management flag is set for the session; this dialog shows every active
    // department whatever it says. Like the tree, a failure here is passed over.
    (void)SetProjectManagementFlag();
    // Every node is a department here: the picture of a position would mislead.
    DepartmentTreeOptions options;
    options.links = DepartmentLinks::AllOpen;
    options.childImage = kDepartmentImage;
    (void)LoadDepartmentTree(*TreeView1, options);
}

void frm开票部门对应税控钥匙设置::TreeView1_NodeClick(TreeNode* node)
{
    // A null node, as reload passes when nothing is selected, changes nothing.
    if (!node)
        return;
    Frame1->setEnabled(true);
    Command1->setEnabled(true);
    // Each click starts from a clean state: the shared-key box is cleared, and the row-ID tag and
    // the loaded identifier are emptied, so a save with no row found becomes an insert.
    Command3->setEnabled(false);
    Check2->SetValue(CheckBox::vbUnchecked);
    for (TextBox* box : Text1) {
        box->SetText(QString());
        box->setReadOnly(false);
    }
    // The loop above made every box editable, so the department code and name are locked again.
    Text1[0]->setReadOnly(true);
    Text1[1]->setReadOnly(true);
    Text1[2]->SetTag(QString());
    m_loadedKey.clear();

    const QString text = node->Text();
    // The node text is split at its first space: "0102 财务部" gives the code "0102" and the name
    // "财务部". A text without a space is all code with an empty name.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString code = blank < 0 ? text : text.left(blank);
    const QString name = blank < 0 ? QString() : text.mid(blank + 1);
    Text1[0]->SetText(code);
    Text1[1]->SetText(name);

    const db::Result<std::optional<DepartmentOffice>> office = ReadDepartmentOffice(code);
    // Saving stays off because no office is known for this department; the node is still marked.
    if (!office) {
        ReportDbError(office.error(), kTaxKeysErrorTitle);
        Command1->setEnabled(false);
        markSelected();
        return;
    }
    // Without an office no key can be saved, so the office box, its ID tag and the kept code and
    // name are cleared and 保存 stays off.
    if (!*office) {
        inform(QStringLiteral("开票部门【") + name + QStringLiteral("】没有设置对应的管理处！"));
        Command1->setEnabled(false);
        Text3->SetText(QString());
        Text3->SetTag(QString());
        m_officeCode.clear();
        m_officeName.clear();
        markSelected();
        return;
    }
    Text3->SetText((*office)->code + QLatin1Char(' ') + (*office)->name);
    // The office ID goes into Text3's tag and its code and name into members, because
    // Command1_Click rebuilds the DepartmentOffice from them without reading the office again.
    Text3->SetTag(QString::number((*office)->id));
    m_officeCode = (*office)->code;
    m_officeName = (*office)->name;

    const db::Result<std::optional<TaxKey>> key = ReadDepartmentKey(code);
    // A failed key read is only reported: the office stays loaded and 保存 stays on, and with no
    // row-ID tag a save would insert a new row.
    if (!key) {
        ReportDbError(key.error(), kTaxKeysErrorTitle);
    } else if (*key) {
        // Fields 0 to 6 fill boxes 2 to 8. The identifier is also kept in m_loadedKey, so the
        // delete prompts quote the stored value even if the box has been edited.
        Text1[2]->SetTag(QString::number((*key)->id));
        for (int i = 0; i < kKeyFields; ++i)
            Text1[size_t(i + 2)]->SetText((*key)->fields.at(i));
        m_loadedKey = (*key)->fields.at(0);
        Command3->setEnabled(true);
    }
    markSelected();
}

void frm开票部门对应税控钥匙设置::markSelected()
{
    // Only the chosen department is ever coloured, so clearing the one marked before clears all.
    if (TreeNode* marked = TreeView1->Node(m_markedKey))
        marked->SetBackColor(QApplication::palette().color(QPalette::Base));
    m_markedKey.clear();
    // The selected node's key is remembered so the next call can find that node and reset its
    // colour after the selection has moved.
    if (TreeNode* selected = TreeView1->SelectedItem()) {
        selected->SetBackColor(kChosen);
        m_markedKey = selected->Key();
    }
}

// Repeats the node click on the selected node, which replaces any unsaved edits with what is
// stored.
void frm开票部门对应税控钥匙设置::reload() { TreeView1_NodeClick(TreeView1->SelectedItem()); }

void frm开票部门对应税控钥匙设置::Command1_Click()
{
    const QList<std::pair<int, QString>> required{{2, QStringLiteral("税控钥匙标识(开票终端标识)不能为空！")},
                                                  {3, QStringLiteral("税控钥匙密码不能为空！")},
                                                  {6, QStringLiteral("营业地址及电话不能为空！")},
                                                  {7, QStringLiteral("开户银行及账号不能为空！")},
                                                  {8, QStringLiteral("税控钥匙序列号不能为空！")}};
    // Only the identifier, password, address and telephone, bank and account, and serial number
    // are required; the disk ID and location (boxes 4 and 5) may be blank.
    for (const auto& [index, message] : required) {
        if (vb::Trim(Text1[size_t(index)]->Text()).isEmpty()) {
            inform(message);
            Text1[size_t(index)]->setFocus();
            return;
        }
    }

    TaxKeySave save;
    // A non-empty row-ID tag means the shown row is updated; an empty one means a new row is
    // inserted.
    if (!Text1[2]->Tag().isEmpty())
        save.editId = Text1[2]->Tag().toLongLong();
    save.sharedKey = Check2->Value() == CheckBox::vbChecked;
    save.deptCode = Text1[0]->Text();
    save.deptName = Text1[1]->Text();
    save.office = DepartmentOffice{Text3->Tag().toLongLong(), m_officeCode, m_officeName};
    // Boxes 2 to 8 become fields 0 to 6. The identifier and password (boxes 2 and 3) are converted
    // to half-width before trimming.
    for (int i = 2; i <= 8; ++i) {
        const QString text = i <= 3 ? vb::ToHalfWidth(Text1[size_t(i)]->Text()) : Text1[size_t(i)]->Text();
        save.fields.append(vb::Trim(text));
    }
    // The identifier is taken from the converted, trimmed text, so the messages below quote
    // exactly what was checked.
    const QString& key = save.fields.at(0);

    const db::Result<TaxKeySaveResult> saved = SaveTaxKey(save);
    if (!saved) {
        ReportDbError(saved.error(), kTaxKeysErrorTitle);
        // Another user deleted the office: the department shows what is stored for it now.
        if (saved.error().isRowNotFound())
            reload();
        return;
    }
    switch (saved->outcome) {
    // KeyExists and KeyUsedElsewhere keep the form as typed so the identifier can be corrected,
    // while RowGone and a successful save reload the department.
    case TaxKeyOutcome::KeyExists:
        inform(QStringLiteral("输入的开票终端代码【") + key + QStringLiteral("】已经存在，请重新输入！"));
        Text1[2]->setFocus();
        return;
    case TaxKeyOutcome::KeyUsedElsewhere:
        inform(QStringLiteral("税控钥匙标识【") + key + QStringLiteral("】\r\n被部门【") + saved->otherDepartment
               + QStringLiteral("】使用，请重新输入！"));
        Text1[2]->setFocus();
        return;
    case TaxKeyOutcome::RowGone:
        inform(QStringLiteral("部门【") + Text1[1]->Text() + QStringLiteral("】的税控钥匙信息已被删除，请重新输入！"));
        reload();
        return;
    case TaxKeyOutcome::Saved: break;
    }
    inform(QStringLiteral("部门【") + Text1[1]->Text() + QStringLiteral("】的税控钥匙信息已保存！"));
    reload();
}

void frm开票部门对应税控钥匙设置::Command2_Click() { Unload(); }

void frm开票部门对应税控钥匙设置::Command3_Click()
{
    // Nothing is deleted without a loaded row ID in the tag.
    if (Text1[2]->Tag().isEmpty())
        return;
    const QString dept = Text1[1]->Text();
    if (ui::MsgBox(QStringLiteral("您确定要删除部门【") + dept + QStringLiteral("】\r\n对应的税控钥匙【") + m_loadedKey
                       + QStringLiteral("】的信息？"),
                   ui::vbYesNo + ui::vbQuestion)
        != ui::vbYes)
        return;
    // The row is deleted by the ID it was loaded with. A false result means the row was already
    // removed, and both outcomes reload the department.
    const db::Result<bool> removed = DeleteTaxKey(Text1[2]->Tag().toLongLong());
    if (!removed) {
        ReportDbError(removed.error(), kTaxKeysErrorTitle);
        return;
    }
    if (*removed)
        ui::MsgBox(QStringLiteral("部门【") + dept + QStringLiteral("】\r\n对应的税控钥匙【") + m_loadedKey
                   + QStringLiteral("】信息已被删除！"));
    else
        inform(QStringLiteral("部门【") + dept + QStringLiteral("】对应的税控钥匙【") + m_loadedKey
               + QStringLiteral("】信息已不存在！"));
    reload();
}
