/*
 * Builds and runs the preparers dialog: a department tree on the left, the preparer positions in
 * Combo1, and the departments of the chosen preparer in List1. Form_Load centres the form, fills
 * the tree and then Combo1, and choosing a preparer in Combo1 reads its departments into List1.
 * The add and remove buttons ask the user to confirm and write through the preparers_data
 * functions, and only after a write succeeds do they change a list, so the lists keep showing what
 * is stored. The add buttons first look in their list for the same code. When a write finds its
 * row gone (Error::isRowNotFound), the affected list or tree is read again instead of being
 * edited.
 */
#include "organisation/preparers_dialog.h"

#include "organisation/department_tree.h"
#include "organisation/preparers_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/error_box.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kPreparersTitle = QStringLiteral("系统提示");
const QString kPreparersErrorTitle = QStringLiteral("提示");
constexpr double kPreparersWidth = 9240;
constexpr double kPreparersHeight = 6420;

} // namespace

Frm非本部门制单人设置::Frm非本部门制单人设置() : Form(QStringLiteral("Frm非本部门制单人设置"), TopLevel)
{
    SetCaption(QStringLiteral("非本部门报销单制单人设置"));
    SetClientSizeTwips(kPreparersWidth, kPreparersHeight);

    // One image list serves both the tree and the legend, so the legend shows the same icons the
    // tree draws: icon 1 next to 表示部门 and icon 2 next to 表示岗位.
    const ImageList images = DepartmentTreeImages();
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 240, 240, 3720, 5460);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("部门及岗位"));
    TreeView1->SetImageList(images);
    const QStringList legend{QStringLiteral("表示部门"), QStringLiteral("表示岗位")};
    // Each legend pair sits 1800 twips right of the previous one: for i = 1 the icon is at 2040
    // and its label at 2400.
    for (int i = 0; i < 2; ++i) {
        Image1[i] = Place(new QLabel(this), QStringLiteral("Image1_%1").arg(i), 240 + i * 1800, 5880, 255, 255);
        Image1[i]->setPixmap(images.Icon(i + 1).pixmap(16, 16));
        Label1[i] = PlaceLabel(this, legend[i], 600 + i * 1800, 5880, 1200, 255);
    }

    QLabel* preparersLabel = PlaceLabel(this, QStringLiteral("非部门制单人(岗位)列表"), 4800, 240, 3000, 255);
    Combo1 = Place(new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"), 4800, 540, 4200, 330);
    LabelFor(preparersLabel, Combo1);
    QLabel* deptLabel = PlaceLabel(this, QStringLiteral("部门列表"), 4800, 1080, 3000, 255);
    List1 = Place(new ListBox(this), QStringLiteral("List1"), 4800, 1380, 4200, 3840);
    LabelFor(deptLabel, List1);

    // The arrow buttons sit between the tree and List1, and their accessible names say what the
    // arrows do.
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral(">>"), 4110, 2400, 540, 420);
    Command1->setAccessibleName(QStringLiteral("添加部门"));
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("<<"), 4110, 3000, 540, 420);
    Command2->setAccessibleName(QStringLiteral("移除部门"));
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("添加非本部门制单人"), 4800, 5400, 2040, 420);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("删除非本部门制单人"), 6960, 5400, 2040, 420);
    Command6 = PlaceButton(this, QStringLiteral("Command6"), QStringLiteral("退出"), 7800, 5880, 1200, 400);

    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(Combo1, &ComboBox::Click, this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

void Frm非本部门制单人设置::Form_Load()
{
    CenterForm(*this);
    loadDepartmentTree();
    // A failure to fill Combo1 is reported, but the form stays open with the tree still usable.
    if (const db::Status filled = DataToCombo(); !filled)
        ReportDbError(filled.error(), kPreparersErrorTitle);
}

void Frm非本部门制单人设置::loadDepartmentTree()
{
    // clearFirst empties the tree before filling it, so this method can run again when
    // Command3_Click finds a position gone.
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::SequenceNumber;
    options.childImage = kDepartmentImage;
    options.clearFirst = true;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportDbError(loaded.error(), kPreparersErrorTitle);
}

// Each entry reads department code, a space, department name, '-' and position name (for example
// "D1 Sales-Clerk"). The position code is kept as item data, so choices and duplicate checks
// compare codes, not text.
db::Status Frm非本部门制单人设置::DataToCombo()
{
    const db::Result<QList<Preparer>> preparers = ReadPreparers();
    if (!preparers)
        return preparers.error();
    for (const Preparer& preparer : *preparers)
        Combo1->AddItem(preparer.deptCode + QLatin1Char(' ') + preparer.deptName + QLatin1Char('-') + preparer.positionName,
                        preparer.positionCode);
    return {};
}

void Frm非本部门制单人设置::relistPreparers()
{
    // List1 is emptied too, because once Combo1 is refilled no preparer is chosen, and the listed
    // departments would belong to no entry.
    Combo1->Clear();
    List1->Clear();
    if (const db::Status filled = DataToCombo(); !filled)
        ReportDbError(filled.error(), kPreparersErrorTitle);
}

QString Frm非本部门制单人设置::chosenPreparer() const
{
    // The position code is taken from the item data of the chosen entry. The result is empty when
    // nothing is chosen.
    return Combo1->ListIndex() < 0 ? QString() : Combo1->ItemData(Combo1->ListIndex());
}

void Frm非本部门制单人设置::TreeView1_NodeClick(TreeNode* node)
{
    // Positions are loaded lazily: only a node that IsUnloadedDepartment accepts gets its
    // positions, by name, from 添加岗位信息. Any other click does nothing.
    if (!node || !IsUnloadedDepartment(*node))
        return;
    if (const db::Status added = 添加岗位信息(*TreeView1, node->Key(), PositionNodes::Name); !added)
        ReportDbError(added.error(), kPreparersErrorTitle);
}

void Frm非本部门制单人设置::Combo1_Click()
{
    // List1 is emptied first, so no choice or a failed read leaves none of the previous preparer's
    // departments showing.
    List1->Clear();
    if (Combo1->ListIndex() < 0)
        return;
    const db::Result<QList<CodeName>> departments = ReadPreparerDepartments(chosenPreparer());
    if (!departments) {
        ReportDbError(departments.error(), kPreparersErrorTitle);
        return;
    }
    for (const CodeName& department : *departments)
        List1->AddItem(CodeNameLine(department.code, department.name), department.code);
}

void Frm非本部门制单人设置::Command1_Click()
{
    TreeNode* node = TreeView1->SelectedItem();
    // Only a node drawn with kDepartmentImage counts as a department. A position node, or no
    // selection, makes the button do nothing.
    if (!node || node->Image() != kDepartmentImage)
        return;
    if (Combo1->ListIndex() < 0) {
        ui::MsgBox(QStringLiteral("请先选择非本部门制单人！"), ui::vbOKOnly + ui::vbInformation, kPreparersTitle);
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否要添加部门【") + node->Text() + QStringLiteral("】？"),
                   ui::vbYesNo + ui::vbQuestion, kPreparersTitle)
        != ui::vbYes)
        return;
    // The node key has one leading character before the department code, and it is dropped. The
    // code is matched against List1's item data, so a department already listed is selected
    // instead of being written a second time.
    const QString deptCode = node->Key().mid(1);
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->ItemData(i) == deptCode) {
            ui::MsgBox(node->Text() + QStringLiteral("部门已经在列表之中，不需要再添加！"),
                       ui::vbOKOnly + ui::vbInformation, kPreparersTitle);
            List1->SetListIndex(i);
            return;
        }
    }
    // The write comes before List1 changes, so a failure leaves the list as it was.
    if (const db::Status added = AddPreparerDepartment(chosenPreparer(), deptCode); !added) {
        ReportDbError(added.error(), kPreparersErrorTitle);
        // Another user removed the preparer: the preparers listed are those stored.
        if (added.error().isRowNotFound())
            relistPreparers();
        return;
    }
    // The index AddItem returns is selected, so the new department shows as chosen.
    List1->SetListIndex(List1->AddItem(node->Text(), deptCode));
}

void Frm非本部门制单人设置::Command2_Click()
{
    const int index = List1->ListIndex();
    // Both a department in List1 and a chosen preparer are needed. The department is identified by
    // its item data, not its text.
    if (index < 0 || Combo1->ListIndex() < 0)
        return;
    if (ui::MsgBox(QStringLiteral("是否要移除【") + List1->List(index) + QStringLiteral("】非本部门设置？"),
                   ui::vbYesNo + ui::vbQuestion, kPreparersTitle)
        != ui::vbYes)
        return;
    if (const db::Status removed = RemovePreparerDepartment(chosenPreparer(), List1->ItemData(index)); !removed) {
        ReportDbError(removed.error(), kPreparersErrorTitle);
        // Another user removed it: the list shows what is stored.
        if (removed.error().isRowNotFound())
            Combo1_Click();
        return;
    }
    // The item is removed by index, and only after the delete succeeded.
    List1->RemoveItem(index);
}

void Frm非本部门制单人设置::Command3_Click()
{
    TreeNode* node = TreeView1->SelectedItem();
    // Only a position node with a parent is taken. The parent's text, its department, is used both
    // in the question and in the new entry.
    if (!node || node->Image() != kPositionImage || !node->Parent())
        return;
    const QString parentText = node->Parent()->Text();
    if (ui::MsgBox(QStringLiteral("是否要添加 [") + parentText + QStringLiteral("部门的") + node->Text()
                       + QStringLiteral("] 为新的非本部门制单人？"),
                   ui::vbYesNo + ui::vbExclamation)
        != ui::vbYes)
        return;
    // As in Command1_Click, the key's first character is dropped, and the code is checked against
    // Combo1's item data, so an existing preparer is chosen instead of being flagged again.
    const QString positionCode = node->Key().mid(1);
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        if (Combo1->ItemData(i) == positionCode) {
            ui::MsgBox(node->Text() + QStringLiteral("已经在列表之中，不需要再添加"));
            Combo1->SetListIndex(i);
            return;
        }
    }
    if (const db::Status marked = MarkPreparer(positionCode); !marked) {
        ReportDbError(marked.error(), kPreparersErrorTitle);
        // Another user deleted the position: the tree shows what is stored.
        if (marked.error().isRowNotFound())
            loadDepartmentTree();
        return;
    }
    // The new entry reads department text, '-' and position text, and it becomes the chosen
    // preparer.
    Combo1->SetListIndex(Combo1->AddItem(parentText + QLatin1Char('-') + node->Text(), positionCode));
}

void Frm非本部门制单人设置::Command4_Click()
{
    const int index = Combo1->ListIndex();
    if (index < 0)
        return;
    if (ui::MsgBox(QStringLiteral("是否删除 [") + Combo1->Text() + QStringLiteral("] 非本部门制单人？"),
                   ui::vbYesNo + ui::vbExclamation)
        != ui::vbYes)
        return;
    // RemovePreparer clears the departments and the flag together. On success the entry goes, and
    // List1 is emptied because its departments belonged to that preparer.
    if (const db::Status removed = RemovePreparer(Combo1->ItemData(index)); !removed) {
        ReportDbError(removed.error(), kPreparersErrorTitle);
        // A preparer that another user removed first makes Combo1 be read again from storage.
        if (removed.error().isRowNotFound())
            relistPreparers();
        return;
    }
    Combo1->RemoveItem(index);
    List1->Clear();
}

void Frm非本部门制单人设置::Command6_Click() { Unload(); }
