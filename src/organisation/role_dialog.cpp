// frmRole: the frame of the dialog and the group panel. The rights tree is in role_rights.cpp,
// the positions of a group in role_positions.cpp.

#include "organisation/role_dialog.h"

#include "organisation/department_tree.h"
#include "organisation/role_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/data_procedures.h"
#include "shell/dialog_openers.h"
#include "shell/error_box.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <climits>
#include <cmath>

namespace {

// Command1 reads kRoleAdd while browsing and kCancelAdd while a new group is being entered;
// setAddMode switches between the two.
const QString kRoleAdd = QStringLiteral("新增");
const QString kCancelAdd = QStringLiteral("取消");
// The title of the message boxes that refuse input or confirm a change; database errors go under
// the executable's name instead.
const QString kPrompt = QStringLiteral("提示");

// The design, in twips.
constexpr double kFormWidth = 15600;
constexpr double kFormHeight = 9300;
constexpr double kFrame1Width = 3720;
// At design size the rights tree gets what the two frames leave: 15600 - 3720 - 6960 = 4920 twips.
constexpr double kFrame2Width = 6960;
constexpr double kListTop = 300;
constexpr double kPicture1Height = 3060;
constexpr double kTree2Height = 3600;
constexpr double kPicture2Height = 540;
// The smallest rights tree, and the height that leaves room for the group list above its panel
// and for the position list between the department tree and its panel.
constexpr double kMinimumTreeWidth = 2400;
// The frames reach 5400 - status bar - 40 twips at this height, which still holds Picture1 (3060)
// under the group list and Picture2 (540) under the position list.
constexpr double kMinimumClientHeight = 5400;

// Captions default to 300 twips high.
QLabel* caption(QWidget* parent, const QString& text, double left, double top, double width, double height = 300)
{
    return PlaceLabel(parent, text, left, top, width, height);
}

// Each text box is 360 twips high and bound to its caption label.
TextBox* textBox(QWidget* parent, const QString& name, QLabel* label, double left, double top, double width)
{
    return PlaceLabelled(label, new TextBox(parent), name, left, top, width, 360);
}

// Buttons are 390 twips high and 780 wide unless a width is given.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, double left, double top, double width = 780)
{
    QPushButton* b = PlaceButton(parent, name, text, left, top, width, 390);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The constructor lays out every widget in twips at the design size of 15600 by 9300 and then
// wires each widget's event to its handler; Form_Resize later moves the widgets that depend on the
// window's size.
frmRole::frmRole() : Form(QStringLiteral("frmRole"), MdiChild)
{
    SetCaption(QStringLiteral("组策略设置"));
    resize(vb::TwipsToPixelsX(kFormWidth), vb::TwipsToPixelsY(kFormHeight));

    // Left: the groups.
    Frame1 = Place(new QGroupBox(QStringLiteral("组策略列表"), this), QStringLiteral("Frame1"), 0, 0, kFrame1Width, 6000);
    // The list sits 300 twips down, below the frame's caption, and is inset 120 twips on each
    // side; its height of 2000 is only the design value, since Form_Resize recomputes it.
    List1 = Place(new ListBox(Frame1), QStringLiteral("List1"), 120, kListTop, kFrame1Width - 240, 2000);
    List1->setAccessibleName(Frame1->title());

    // Picture1 starts where List1's design height ends; Form_Resize keeps it directly under the
    // list.
    Picture1 = Place(new QWidget(Frame1), QStringLiteral("Picture1"), 120, kListTop + 2000, kFrame1Width - 240,
                     kPicture1Height);
    Text1 = textBox(Picture1, QStringLiteral("Text1"), caption(Picture1, QStringLiteral("组 编 号"), 0, 150, 960), 1020,
                    120, 2460);
    Text2 = textBox(Picture1, QStringLiteral("Text2"), caption(Picture1, QStringLiteral("组 名 称"), 0, 600, 960), 1020,
                    570, 2460);
    Text4 = textBox(Picture1, QStringLiteral("Text4"), caption(Picture1, QStringLiteral("文件级别"), 0, 1050, 960),
                    1020, 1020, 2460);
    Text3 = PlaceLabelled(caption(Picture1, QStringLiteral("策略描述"), 0, 1500, 960), new QPlainTextEdit(Picture1),
                          QStringLiteral("Text3"), 1020, 1470, 2460, 900);
    Text3->setTabChangesFocus(true);
    Command1 = button(Picture1, QStringLiteral("Command1"), kRoleAdd, 0, 2520);
    Command2 = button(Picture1, QStringLiteral("Command2"), QStringLiteral("确定"), 900, 2520);
    Command3 = button(Picture1, QStringLiteral("Command3"), QStringLiteral("删除"), 1800, 2520);
    Command4 = button(Picture1, QStringLiteral("Command4"), QStringLiteral("退出"), 2700, 2520);
    // The group code can be typed only in add mode; Command1 enables Text1 and this line,
    // leaveAddMode and List1_Click disable it again.
    Text1->setEnabled(false);

    // Middle: the rights.
    Label5 = PlaceLabel(this, QStringLiteral("权限设置"), kFrame1Width + 60, 0, 1800, 240, QStringLiteral("Label5"));
    TreeView1 = PlaceLabelled(Label5, new KeyedTree(this), QStringLiteral("TreeView1"), kFrame1Width, 240,
                              kFormWidth - kFrame1Width - kFrame2Width, 6000);
    // Ticks are written to the database as they are made (TreeView1_NodeCheck), and labels can be
    // edited in place after TreeView1_BeforeLabelEdit asks for confirmation.
    TreeView1->SetCheckboxes(true);
    TreeView1->SetLabelEdit(true);

    // Right: the positions.
    Frame2 = Place(new QGroupBox(QStringLiteral("对应部门岗位设置"), this), QStringLiteral("Frame2"),
                   kFormWidth - kFrame2Width, 0, kFrame2Width, 6000);
    // The same image list feeds TreeView2 and the legend below, so the legend shows the tree's own
    // pictures.
    const ImageList images = DepartmentTreeImages();
    TreeView2 = Place(new KeyedTree(Frame2), QStringLiteral("TreeView2"), 120, kListTop, 5160, kTree2Height);
    TreeView2->setAccessibleName(QStringLiteral("部门岗位"));
    TreeView2->SetImageList(images);
    // The legend of the tree's two pictures.
    const double legendLeft = 5400;
    for (int picture = kDepartmentImage; picture <= kPositionImage; ++picture) {
        // The legend rows step down by 420 twips per picture index, and the (picture - 1) term
        // puts index 1 at kListTop + 60.
        const double top = kListTop + 60 + (picture - 1) * 420;
        PlaceLabel(Frame2, QString(), legendLeft, top, 300, 300)->setPixmap(images.Icon(picture).pixmap(16, 16));
        caption(Frame2, picture == kDepartmentImage ? QStringLiteral("表示部门") : QStringLiteral("表示岗位"),
                legendLeft + 330, top, 1140);
    }
    // The position list starts 15 twips below the department tree's design bottom, the same gap
    // Form_Resize keeps.
    List3 = Place(new ListBox(Frame2), QStringLiteral("List3"), 120, kListTop + kTree2Height + 15, kFrame2Width - 240,
                  1500);
    List3->setAccessibleName(QStringLiteral("对应岗位"));
    Picture2 = Place(new QWidget(Frame2), QStringLiteral("Picture2"), 120, 5400, kFrame2Width - 240, kPicture2Height);
    Text5 = textBox(Picture2, QStringLiteral("Text5"), caption(Picture2, QStringLiteral("姓名"), 0, 120, 600), 600, 90,
                    1920);
    Command5 = button(Picture2, QStringLiteral("Command5"), QStringLiteral("添加"), 2700, 75, 900);
    Command6 = button(Picture2, QStringLiteral("Command6"), QStringLiteral("取消"), 3690, 75, 900);
    Command7 = button(Picture2, QStringLiteral("Command7"), QStringLiteral("保存"), 4680, 75, 900);
    Command8 = button(Picture2, QStringLiteral("Command8"), QStringLiteral("定位"), 5670, 75, 900);

    StatusBar2 = AddStatusBar(QStringLiteral("StatusBar2"));
    // Form_Resize gives the rights tree what the two frames leave; below this the frames'
    // lists and panels would overlap and the tree would vanish.
    SetMinimumClientSizeTwips(kFrame1Width + kFrame2Width + kMinimumTreeWidth, kMinimumClientHeight);

    // Nothing to tick and nobody to give positions to until a group is chosen.
    TreeView1->setEnabled(false);
    TreeView2->setEnabled(false);

    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    // Each tick is handed to TreeView1_NodeCheck, which saves it at once for the chosen group.
    connect(TreeView1, &KeyedTree::NodeCheck, this, [this](TreeNode* node) { TreeView1_NodeCheck(node); });
    // Both label-edit events take Cancel by reference, so the handlers can undo the edit.
    connect(TreeView1, &KeyedTree::BeforeLabelEdit, this, [this](bool& Cancel) { TreeView1_BeforeLabelEdit(Cancel); });
    connect(TreeView1, &KeyedTree::AfterLabelEdit, this,
            [this](bool& Cancel, const QString& NewString) { TreeView1_AfterLabelEdit(Cancel, NewString); });
    connect(TreeView1, &KeyedTree::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) { TreeView1_MouseUp(button); });

    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    // Text5_KeyPress runs the holder search (Command8) when Enter, key 13, is pressed in the name
    // box.
    SetKeyPress(Text5, [this](int& KeyAscii) { Text5_KeyPress(KeyAscii); });
    connect(TreeView2, &KeyedTree::DblClick, this, [this] { TreeView2_DblClick(); });
    // Clicking a department whose positions are not yet loaded loads them into TreeView2.
    connect(TreeView2, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView2_NodeClick(node); });
}

frmRole::~frmRole() = default;

// The rights tree is built before the group list, because choosing a group (List1_Click) ticks
// nodes through m_records, which LoadModuleTree fills.
void frmRole::Form_Load()
{
    CenterForm(*this);
    LoadModuleTree();
    ShowSessionInStatusBar(*StatusBar2);
    loadGroupList();

    DepartmentTreeOptions departments;
    departments.order = DepartmentOrder::LengthThenCode;
    departments.topImage = kDepartmentImage;
    departments.childImage = kDepartmentImage;
    departments.clearFirst = true;
    // A failed department load is reported, and the form stays open with the other panels filled.
    if (const auto loaded = LoadDepartmentTree(*TreeView2, departments); !loaded)
        showError(loaded.error());
}

// Every size here is in twips.
void frmRole::Form_Resize()
{
    const double statusHeight = TwipsHeight(*StatusBar2);

    // Frame1 fills the client height above the status bar, less 40 twips.
    SetTwipsHeight(*Frame1, ScaleHeight() - statusHeight - 40);
    // The list starts below the frame's caption; its height leaves that room as well, so the
    // panel under it stays inside the frame.
    SetTwipsHeight(*List1, TwipsHeight(*Frame1) - TwipsHeight(*Picture1) - 200 - kListTop);
    SetTwipsTop(*Picture1, TwipsTop(*List1) + TwipsHeight(*List1));
    SetTwipsHeight(*TreeView1, ScaleHeight() - statusHeight - 240);
    // The rights tree takes the width the two frames leave; the minimum client width keeps this at
    // 2400 or more.
    SetTwipsWidth(*TreeView1, ScaleWidth() - TwipsWidth(*Frame1) - TwipsWidth(*Frame2));
    // Frame2 is moved so it stays flush with the right edge of the tree.
    SetTwipsLeft(*Frame2, TwipsLeft(*TreeView1) + TwipsWidth(*TreeView1));
    SetTwipsHeight(*Frame2, TwipsHeight(*Frame1));
    SetTwipsTop(*List3, TwipsTop(*TreeView2) + TwipsHeight(*TreeView2) + 15);
    // With Frame2 at 6000 and TreeView2 at top 300, height 3600: List3's top is 3915, its height
    // 6000 - 3915 - 540 - 50 = 1495, and Picture2's top is 3915 + 1495 + 20 = 5430.
    SetTwipsHeight(*List3, TwipsHeight(*Frame2) - TwipsTop(*List3) - TwipsHeight(*Picture2) - 50);
    SetTwipsTop(*Picture2, TwipsTop(*List3) + TwipsHeight(*List3) + 20);
}

void frmRole::showError(const db::Error& error) const { ReportDbError(error, ExecutableName()); }

void frmRole::showDescription(const QString& description) const
{
    ui::MsgBox(description, ui::vbOKOnly | ui::vbInformation, ExecutableName());
}

// Reported through the same error box as database errors.
void frmRole::showNoGroupChosen() const { showError(db::Error{9, QStringLiteral("下标越界")}); }

// Only the flag and Command1's caption change here; the callers set Text1 and the trees' enabled
// state.
void frmRole::setAddMode(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? kCancelAdd : kRoleAdd);
}

QString frmRole::selectedGroupCode() const
{
    const int index = List1->ListIndex();
    // m_groupCodes is kept index for index with List1, and the bounds check returns an empty code
    // rather than reading past it.
    return index >= 0 && index < m_groupCodes.size() ? m_groupCodes.at(index) : QString();
}

// TreeView1 is disabled in add mode, so no tick can be written for the group left selected behind
// the new one.
void frmRole::updateTreesEnabled()
{
    const bool chosen = List1->ListIndex() >= 0;
    TreeView1->setEnabled(chosen && !m_adding);
    TreeView2->setEnabled(chosen);
}

// The list and the codes are cleared before the read, so a failed read leaves both empty and the
// trees following the emptied list.
void frmRole::loadGroupList()
{
    List1->Clear();
    m_groupCodes.clear();
    updateTreesEnabled();
    const db::Result<QList<GroupLine>> groups = ReadGroups();
    if (!groups) {
        showError(groups.error());
        return;
    }
    for (const GroupLine& group : *groups) {
        const int index = List1->AddItem(CodeNameLine(group.groupId, group.groupName), QString::number(group.uniqueId));
        // The code is inserted at the index AddItem returned, which keeps m_groupCodes parallel to
        // List1 wherever the line lands.
        m_groupCodes.insert(index, group.groupId);
    }
}

void frmRole::List1_Click()
{
    const int index = List1->ListIndex();
    if (index < 0)
        return;
    // Showing a group in the boxes is browsing it.
    setAddMode(false);
    Text1->setEnabled(false);
    // The group is fetched by the unique id stored as the line's item data, not by its code.
    const db::Result<std::optional<GroupRecord>> group = ReadGroup(List1->ItemData(index).toLongLong());
    if (!group) {
        updateTreesEnabled();
        showDescription(group.error().description);
        return;
    }
    if (*group) {
        const GroupRecord& g = **group;
        Text1->SetText(g.groupId);
        Text2->SetText(g.groupName);
        Text3->setPlainText(g.memo);
        Text4->SetText(QString::number(g.fileLevel));
    }
    updateTreesEnabled();
    // The ticks are cleared first because 权限 only sets the nodes that have a stored right; ticks
    // from the previous group would otherwise remain.
    clearTicks();
    权限();
    对应岗位();
}

void frmRole::leaveAddMode()
{
    setAddMode(false);
    Text1->setEnabled(false);
    updateTreesEnabled();
    // Re-running List1_Click refills the boxes, the ticks and the positions that Command1 emptied
    // for the new group.
    if (List1->ListIndex() >= 0)
        List1_Click();
}

void frmRole::Command1_Click()
{
    if (!m_adding) {
        setAddMode(true);
        Text1->setEnabled(true);
        Text1->clear();
        Text1->setFocus();
        Text2->clear();
        Text3->clear();
        Text4->clear();
        // Together with updateTreesEnabled, this leaves the rights tree blank and disabled while
        // the new group is entered.
        clearTicks();
        updateTreesEnabled();
        return;
    }
    leaveAddMode();
}

void frmRole::Command2_Click()
{
    auto refuse = [this](const QString& message, QWidget* box) {
        ui::MsgBox(message, ui::vbOKOnly | ui::vbInformation, kPrompt);
        // Outside add mode Text1 is disabled, so a refused code leaves the focus where it is.
        if (box->isEnabled())
            box->setFocus();
    };
    const QString code = vb::Trim(Text1->Text());
    const QString name = vb::Trim(Text2->Text());
    // A code or name of blanks alone would be stored empty once trimmed.
    if (code.isEmpty())
        return refuse(QStringLiteral("编号不能为空!"), Text1);
    // The limit is checked on the untrimmed text, so leading or trailing blanks count towards the
    // 10 characters.
    if (Text1->Text().size() > 10)
        return refuse(QStringLiteral("类别编号不能超过10个字符"), Text1);
    if (name.isEmpty())
        return refuse(QStringLiteral("名称不能为空!"), Text2);
    if (Text4->Text().isEmpty())
        return refuse(QStringLiteral("文件级别不能为空!"), Text4);

    const double level = vb::Val(Text4->Text());
    // A level that is not finite or lies beyond int range is reported as overflow, error 6, before
    // anything is written.
    if (!std::isfinite(level) || std::fabs(level) > INT_MAX)
        return showError(db::Error{6, QStringLiteral("溢出")});
    GroupValues values;
    values.groupId = code;
    values.groupName = name;
    values.memo = vb::Trim(Text3->toPlainText());
    // A level of 0 is stored as 1; others are rounded to the nearest integer, for example "2.6" to
    // 3, with halves going to the even neighbour under the default rounding mode, so "2.5" gives
    // 2.
    values.fileLevel = level == 0 ? 1 : int(std::nearbyint(level));
    values.operatorCode = LoginSession.gUserCode;

    if (m_adding) {
        // In add mode the code must be new and then the name; each check's own failure is reported
        // and stops the save.
        const db::Result<bool> codeTaken = GroupIDExists(code);
        if (!codeTaken)
            return showError(codeTaken.error());
        if (*codeTaken)
            return refuse(QStringLiteral("编号已存在,不能重复！"), Text1);
        const db::Result<bool> nameTaken = GroupNameExists(code, name);
        if (!nameTaken)
            return showError(nameTaken.error());
        if (*nameTaken)
            return refuse(QStringLiteral("名称已存在,不能重复！"), Text2);
        const db::Result<qint64> added = AddGroup(values);
        if (!added)
            return showError(added.error());
        // The new group is added to List1 under its returned unique id, so a later List1_Click can
        // read it.
        const int index = List1->AddItem(CodeNameLine(code, name), QString::number(*added));
        m_groupCodes.insert(index, code);
        leaveAddMode();
        return;
    }

    // When editing, only the name is checked, since Text1 is disabled and still holds the chosen
    // group's code.
    const db::Result<bool> nameTaken = GroupNameExists(code, name);
    if (!nameTaken)
        return showError(nameTaken.error());
    if (*nameTaken)
        return refuse(QStringLiteral("名称已存在,不能重复！"), Text2);
    // The index is taken before the update so the same line can be rewritten afterwards.
    const int index = List1->ListIndex();
    const QString selected = selectedGroupCode();
    if (selected.isEmpty())
        return showNoGroupChosen();
    if (const db::Status changed = UpdateGroup(selected, values); !changed) {
        showError(changed.error());
        // Another user deleted the group: the list shows what is stored.
        if (changed.error().isRowNotFound())
            loadGroupList();
        return;
    }
    // The line shows the group as it now is.
    {
        // No List1 signal fires while the line's text is replaced.
        QSignalBlocker quiet(List1);
        List1->item(index)->setText(CodeNameLine(code, name));
    }
    ui::MsgBox(QStringLiteral("修改成功"), ui::vbOKOnly | ui::vbInformation, kPrompt);
}

void frmRole::Command3_Click()
{
    if (m_adding) {
        ui::MsgBox(QStringLiteral("现在正处于新增模式不能删除"), ui::vbOKOnly | ui::vbInformation, kPrompt);
        return;
    }
    const int index = List1->ListIndex();
    if (index < 0) {
        ui::MsgBox(QStringLiteral("没有可供删除的物品类别"), ui::vbOKOnly | ui::vbInformation, kPrompt);
        return;
    }
    // The name shown in Text2 is the one offered in the confirmation; the group deleted is the
    // code of the selected line.
    if (ui::MsgBox(QStringLiteral("是否需要删除组策略：") + Text2->Text(), ui::vbYesNo | ui::vbQuestion, kPrompt)
        != ui::vbYes)
        return;
    const QString code = selectedGroupCode();
    if (const db::Status deleted = DeleteGroup(code); !deleted) {
        showError(deleted.error());
        if (deleted.error().isRowNotFound())
            relistGroups();
        return;
    }
    List1->RemoveItem(index);
    // The line and its code are removed at the same index, keeping the two lists parallel.
    m_groupCodes.removeAt(index);
    // Its positions went with it.
    clearChosenGroup();
}

void frmRole::clearChosenGroup()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    clearTicks();
    List3->Clear();
    // Called after the boxes and lists are emptied, so the trees follow whatever List1 now has
    // selected.
    updateTreesEnabled();
}

void frmRole::relistGroups()
{
    loadGroupList();
    clearChosenGroup();
}

// Command4 closes the form.
void frmRole::Command4_Click() { Unload(); }
