// frmRole: the positions the chosen group is given to. The list is edited freely and written
// by 保存, which replaces the group's positions by the list.

#include "organisation/role_dialog.h"

#include "organisation/department_tree.h"
#include "organisation/role_data.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

namespace {

const QChar kHolderMark(0x00B7); // "·"

// One line of the list: the position part padded to 30 and the department part to 50, each
// counted two bytes a character, then "·" and the holder where there is one.
QString positionLine(const QString& positionPart, const QString& departmentPart, const std::optional<QString>& holder)
{
    QString line = vb::PadLenB(positionPart, 30) + vb::PadLenB(departmentPart, 50);
    if (holder)
        line += kHolderMark + *holder;
    return line;
}

} // namespace

void frmRole::对应岗位()
{
    const QString group = selectedGroupCode();
    if (group.isEmpty())
        return showNoGroupChosen();
    const db::Result<QList<GroupPosition>> positions = ReadGroupPositions(group);
    if (!positions)
        return showDescription(positions.error().description);
    List3->Clear();
    for (const GroupPosition& p : *positions) {
        List3->AddItem(positionLine(CodeNameLine(p.positionCode, vb::Trim(p.positionName)),
                                    CodeNameLine(p.deptCode, p.deptName), p.holderName));
    }
}

void frmRole::Command5_Click()
{
    TreeNode* node = TreeView2->SelectedItem();
    if (!node || node->Image() != kPositionImage)
        return;
    for (int i = 0; i < List3->ListCount(); ++i) {
        if (QStringLiteral("G") + vb::Trim(CodeOfItem(List3->List(i))) == node->Key())
            return;
    }
    const TreeNode* department = node->Parent();
    const QString departmentPart = department ? vb::Trim(department->Text()) : QString();
    const QString text = node->Text();
    const QString positionPart = vb::Trim(CodeNameLine(node->Key().mid(1), CodeOfItem(text)));
    const QString holder = vb::Trim(NameOfItem(text));
    List3->AddItem(positionLine(positionPart, departmentPart, holder));
}

void frmRole::Command6_Click()
{
    const int index = List3->ListIndex();
    if (index >= 0)
        List3->RemoveItem(index);
}

void frmRole::Command7_Click()
{
    const QString group = selectedGroupCode();
    if (group.isEmpty())
        return showNoGroupChosen();
    QStringList codes;
    for (int i = 0; i < List3->ListCount(); ++i)
        codes.append(CodeOfItem(List3->List(i)));
    if (const db::Status saved = SaveGroupPositions(group, codes); !saved) {
        showError(saved.error());
        // Another user deleted the group: the list shows what is stored.
        if (saved.error().isRowNotFound())
            relistGroups();
    }
}

void frmRole::Command8_Click()
{
    const QString wanted = vb::Trim(Text5->Text());
    for (int i = 0; i < List3->ListCount(); ++i) {
        const QString line = List3->List(i);
        const qsizetype mark = line.indexOf(kHolderMark);
        const QString holder = mark < 0 ? line : line.mid(mark + 1);
        if (holder == wanted) {
            List3->SetListIndex(i);
            return;
        }
    }
}

void frmRole::Text5_KeyPress(int& KeyAscii)
{
    if (KeyAscii == 13)
        Command8_Click();
}

void frmRole::TreeView2_DblClick() { Command5_Click(); }

void frmRole::TreeView2_NodeClick(TreeNode* node)
{
    if (!node || !IsUnloadedDepartment(*node))
        return;
    if (const db::Status added = 添加岗位信息(*TreeView2, node->Key(), PositionNodes::NameAndHolder); !added)
        showError(added.error());
}
