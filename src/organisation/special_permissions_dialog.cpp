#include "organisation/special_permissions_dialog.h"

#include "organisation/department_tree.h"
#include "organisation/special_permissions_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/error_box.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kSpecialErrorTitle = QStringLiteral("提示");
const QString kAddType = QStringLiteral("新增专项");
const QString kCancelAddType = QStringLiteral("取消新增专项");

constexpr double kSpecialWidth = 7290;
constexpr double kSpecialHeight = 5220;

} // namespace

frm专项权限设置::frm专项权限设置() : Form(QStringLiteral("frm专项权限设置"), TopLevel)
{
    SetCaption(QStringLiteral("专项权限设置"));
    SetClientSizeTwips(kSpecialWidth, kSpecialHeight);

    QLabel* typeLabel = PlaceLabel(this, QStringLiteral("专项权限"), 240, 270, 900, 255);
    Combo1 = Place(new ComboBox(ComboBox::Style::DropDownCombo, this), QStringLiteral("Combo1"), 1140, 210, 2820, 330);
    LabelFor(typeLabel, Combo1);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), kAddType, 4080, 195, 1560, 360);
    Command8 = PlaceButton(this, QStringLiteral("Command8"), QStringLiteral("确定"), 5760, 195, 1200, 360);

    Label2 = PlaceLabel(this, QStringLiteral("专项权限设置"), 240, 660, 6810, 420);
    QFont headingFont = Label2->font();
    headingFont.setPointSize(15);
    Label2->setFont(headingFont);
    Label2->setAlignment(Qt::AlignCenter);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 240, 1140, 6810, 3360);
    MSFlexGrid1->setAccessibleName(QStringLiteral("专项权限设置"));
    MSFlexGrid1->SetCols(6);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(QStringLiteral("^序  |<部门                              |岗位                                 "
                                                "                 |||"));

    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("新增权限"), 240, 4650, 1300, 390);
    Command7 = PlaceButton(this, QStringLiteral("Command7"), QStringLiteral("删除"), 1680, 4650, 1300, 390);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("退出"), 5750, 4650, 1300, 390);

    // The pickers lie in front of the grid.
    Command5 = PlaceDropButton(this, QStringLiteral("Command5"), QStringLiteral("选择部门"), 0, 0, 255, 285);
    Command6 = PlaceDropButton(this, QStringLiteral("Command6"), QStringLiteral("选择岗位"), 0, 0, 255, 285);
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 0, 0, 3915, 2370);
    TreeView1->setAccessibleName(QStringLiteral("部门"));
    TreeView1->setHeaderHidden(true);
    TreeView1->SetImageList(DepartmentTreeImages());
    List1 = Place(new ListBox(this), QStringLiteral("List1"), 0, 0, 3615, 2325);
    List1->setAccessibleName(QStringLiteral("岗位"));
    for (QWidget* picker : {static_cast<QWidget*>(Command5), static_cast<QWidget*>(Command6),
                            static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(List1)})
        picker->hide();

    Command8->setEnabled(false);
    Command2->setEnabled(false);
    Command7->setEnabled(false);

    connect(Combo1, &ComboBox::Click, this, [this] { Combo1_Click(); });
    SetKeyPress(Combo1, [this](int& KeyAscii) { Combo1_KeyPress(KeyAscii); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Scroll, this, [this] { MSFlexGrid1_Scroll(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(TreeView1, &KeyedTree::DblClick, this, [this] { TreeView1_DblClick(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(List1, &ListBox::DblClick, this, [this] { List1_DblClick(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frm专项权限设置::Form_Load()
{
    // Centred on the screen, not in the main window.
    CenterOnScreen(*this);

    MSFlexGrid1->SetColWidth(colId, 0);
    MSFlexGrid1->SetColWidth(colPositionCode, 0);
    MSFlexGrid1->SetColWidth(colDeptCode, 0);
    MSFlexGrid1->SetRows(1);

    const db::Result<QStringList> types = ReadSpecialPermissionTypes();
    if (!types) {
        ReportDbError(types.error(), kSpecialErrorTitle);
    } else {
        Combo1->Clear();
        for (const QString& type : *types)
            Combo1->AddItem(type);
    }

    if (const auto loaded = LoadDepartmentTree(*TreeView1); !loaded)
        ReportDbError(loaded.error(), kSpecialErrorTitle);
}

void frm专项权限设置::hidePickers()
{
    List1->hide();
    TreeView1->hide();
    Command5->hide();
    Command6->hide();
}

void frm专项权限设置::setAddTypeMode(bool adding)
{
    m_addingType = adding;
    Command1->setText(adding ? kCancelAddType : kAddType);
}

void frm专项权限设置::Combo1_Click()
{
    setAddTypeMode(false);
    Command8->setEnabled(false);
    hidePickers();

    const db::Result<QList<SpecialGrant>> grants = ReadSpecialGrants(Combo1->Text());
    MSFlexGrid1->SetRows(1);
    if (!grants) {
        ReportDbError(grants.error(), kSpecialErrorTitle);
        return;
    }
    MSFlexGrid1->SetRedraw(false);
    int number = 0;
    for (const SpecialGrant& grant : *grants) {
        const int row = MSFlexGrid1->Rows();
        MSFlexGrid1->SetRows(row + 1);
        MSFlexGrid1->SetRow(row);
        MSFlexGrid1->SetTextMatrix(row, colNumber, QString::number(++number));
        MSFlexGrid1->SetTextMatrix(row, colDept, grant.deptName);
        MSFlexGrid1->SetTextMatrix(row, colPosition,
                                   grant.positionName + QStringLiteral("[") + grant.holderName + QStringLiteral("]"));
        MSFlexGrid1->SetTextMatrix(row, colDeptCode, grant.deptCode);
        MSFlexGrid1->SetTextMatrix(row, colPositionCode, grant.positionCode);
        MSFlexGrid1->SetTextMatrix(row, colId, QString::number(grant.id));
    }
    FitRowNumbers(*MSFlexGrid1);
    MSFlexGrid1->SetRedraw(true);
    Command2->setEnabled(true);
}

void frm专项权限设置::Combo1_KeyPress(int& KeyAscii)
{
    // Outside add-type mode a type can only be picked from the list.
    if (!m_addingType)
        KeyAscii = 0;
}

void frm专项权限设置::Command1_Click()
{
    if (!m_addingType) {
        setAddTypeMode(true);
        Command8->setEnabled(true);
        Combo1->SetText(QString());
        Combo1->setFocus();
    } else {
        setAddTypeMode(false);
        Command8->setEnabled(false);
        Combo1->SetText(QString());
    }
    MSFlexGrid1->SetRows(1);
    hidePickers();
    Command2->setEnabled(false);
    Command7->setEnabled(false);
}

void frm专项权限设置::Command8_Click()
{
    const QString typed = Combo1->Text();
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        if (Combo1->List(i) == typed) {
            Combo1->SetListIndex(i);
            return;
        }
    }
    Combo1->SetListIndex(Combo1->AddItem(typed));
}

void frm专项权限设置::Command2_Click()
{
    const int rows = MSFlexGrid1->Rows();
    if (rows == 1) {
        MSFlexGrid1->SetRows(2);
        MSFlexGrid1->SetRow(1);
    } else if (!MSFlexGrid1->TextMatrix(rows - 1, colId).isEmpty()) {
        MSFlexGrid1->SetRows(rows + 1);
        MSFlexGrid1->SetRow(rows);
    } else {
        MSFlexGrid1->SetRow(rows - 1);
    }
    MSFlexGrid1->SetCol(colDept);
    MSFlexGrid1_Click();
}

void frm专项权限设置::MSFlexGrid1_Click()
{
    hidePickers();
    if (MSFlexGrid1->Rows() == 1)
        return;

    auto place = [this](QPushButton* button, QWidget* picker) {
        const double gridLeft = TwipsLeft(*MSFlexGrid1);
        const double gridTop = TwipsTop(*MSFlexGrid1);
        const double cellLeft = MSFlexGrid1->CellLeft();
        const double cellTop = MSFlexGrid1->CellTop();
        const double cellWidth = MSFlexGrid1->CellWidth();
        const double cellHeight = MSFlexGrid1->CellHeight();
        const double buttonTop = gridTop + cellTop;
        TwipsMove(*button, gridLeft + cellLeft + cellWidth - TwipsWidth(*button), buttonTop);
        button->show();
        button->raise();
        double pickerTop = gridTop + cellTop + cellHeight;
        if (buttonTop + TwipsHeight(*button) + TwipsHeight(*picker) > ScaleHeight())
            pickerTop = gridTop + cellTop - TwipsHeight(*picker);
        TwipsMove(*picker, gridLeft + cellLeft, pickerTop);
    };
    if (MSFlexGrid1->Col() == colDept)
        place(Command5, TreeView1);
    else if (MSFlexGrid1->Col() == colPosition)
        place(Command6, List1);
    Command7->setEnabled(true);
}

void frm专项权限设置::MSFlexGrid1_Scroll() { hidePickers(); }

TreeNode* frm专项权限设置::findDepartmentNode(const QString& deptCode)
{
    const QString key = QStringLiteral("$") + deptCode;
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        TreeNode* node = TreeView1->NodeAt(i);
        node->SetExpanded(false);
        if (node->Key() == key) {
            TreeView1->SetSelectedItem(node);
            return node;
        }
    }
    return nullptr;
}

void frm专项权限设置::Command5_Click()
{
    TreeView1->setVisible(TreeView1->isHidden());
    if (TreeView1->isHidden())
        return;
    TreeView1->raise();
    const QString deptCode = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), colDeptCode);
    if (deptCode.isEmpty())
        return;
    if (TreeNode* node = findDepartmentNode(deptCode)) {
        node->EnsureVisible();
        return;
    }
    ui::MsgBox(deptCode + QStringLiteral("已经终止或被删除，该项权限设置已经作废，请删除。"));
    TreeView1->hide();
}

void frm专项权限设置::TreeView1_DblClick()
{
    TreeNode* node = TreeView1->SelectedItem();
    if (!node)
        return;
    const int row = MSFlexGrid1->Row();
    MSFlexGrid1->SetTextMatrix(row, colDept, NameOfItem(node->Text()));
    MSFlexGrid1->SetTextMatrix(row, colDeptCode, node->Key().mid(1));
    TreeView1->hide();
}

db::Status frm专项权限设置::DataTolist1()
{
    TreeNode* node = TreeView1->SelectedItem();
    if (!node)
        return {};
    const db::Result<QList<DepartmentPosition>> positions = ReadPositionsValidOn(node->Key().mid(1), QDate::currentDate());
    if (!positions)
        return positions.error();
    List1->Clear();
    for (const DepartmentPosition& position : *positions)
        List1->AddItem(position.code + QLatin1Char(' ') + position.name + QStringLiteral("[") + position.holderName
                           + QStringLiteral("]"),
                       position.code);
    return {};
}

void frm专项权限设置::Command6_Click()
{
    List1->setVisible(List1->isHidden());
    List1->raise();
    std::optional<ui::WaitCursor> wait(std::in_place);

    const int row = MSFlexGrid1->Row();
    const QString wanted = MSFlexGrid1->TextMatrix(row, colPositionCode) + QLatin1Char(' ')
                         + MSFlexGrid1->TextMatrix(row, colPosition);
    const QString deptCode = MSFlexGrid1->TextMatrix(row, colDeptCode);
    if (deptCode.isEmpty()) {
        wait.reset();
        ui::MsgBox(QStringLiteral("请先确定部门"));
        MSFlexGrid1->SetCol(colDept);
        MSFlexGrid1_Click();
        List1->hide();
        return;
    }
    if (List1->isHidden())
        return;

    if (findDepartmentNode(deptCode)) {
        if (const db::Status filled = DataTolist1(); !filled) {
            wait.reset();
            ReportDbError(filled.error(), kSpecialErrorTitle);
            List1->hide();
            return;
        }
    }
    List1->SetListIndex(-1);
    if (wanted == QStringLiteral(" "))
        return;
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->List(i) == wanted) {
            List1->SetListIndex(i);
            return;
        }
    }
    wait.reset();
    ui::MsgBox(QStringLiteral("未找到对应的[") + wanted
               + QStringLiteral("]岗位\n\n可能是：\n1、该岗位已经终止或被删除；\n2、所选择部门没有对应岗位"));
    if (List1->ListCount() == 0) {
        ui::MsgBox(QStringLiteral("部门也被撤消，请删除本权限"));
        List1->hide();
    }
}

void frm专项权限设置::List1_DblClick()
{
    const int index = List1->ListIndex();
    if (index < 0)
        return;
    const QString code = List1->ItemData(index);
    const QString rest = NameOfItem(List1->List(index));
    const int row = MSFlexGrid1->Row();
    const qint64 id = MSFlexGrid1->TextMatrix(row, colId).toLongLong();
    const db::Result<qint64> saved = SaveSpecialGrant(id, Combo1->Text(), MSFlexGrid1->TextMatrix(row, colDeptCode), code);
    if (!saved) {
        ReportDbError(saved.error(), kSpecialErrorTitle);
        // Another user deleted the grant: the grid shows what is stored.
        if (saved.error().isRowNotFound())
            Combo1_Click();
        return;
    }
    MSFlexGrid1->SetTextMatrix(row, colPosition, rest);
    MSFlexGrid1->SetTextMatrix(row, colPositionCode, code);
    MSFlexGrid1->SetTextMatrix(row, colId, QString::number(*saved));
    List1->hide();
}

void frm专项权限设置::Command7_Click()
{
    const int row = MSFlexGrid1->Row();
    const QString id = MSFlexGrid1->TextMatrix(row, colId);
    // A row that was never stored has nothing to delete.
    if (row < MSFlexGrid1->FixedRows() || id.isEmpty())
        return;
    if (ui::MsgBox(QStringLiteral("确认要删除？"), ui::vbYesNo) != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteSpecialGrant(id.toLongLong()); !deleted) {
        ReportDbError(deleted.error(), kSpecialErrorTitle);
        if (deleted.error().isRowNotFound())
            Combo1_Click();
        return;
    }
    hidePickers();
    if (MSFlexGrid1->Rows() < 3) {
        MSFlexGrid1->SetRows(1);
        MSFlexGrid1->SetRows(2);
    } else {
        MSFlexGrid1->RemoveItem(row);
    }
}

void frm专项权限设置::Command4_Click() { Unload(); }
