/*
 * Lets the user attach departments or contract types to one owner, either a countersign path or a
 * contract handler, through a two-column grid and a checkbox tree that lies hidden over it. 添加
 * takes or makes an empty last row as the pending row and puts the drop button Command5 on its
 * cell. The drop button opens the tree; 确定 copies each newly ticked node into the grid from the
 * pending row down, and 取消 drops the pending row. 保存 writes every filled row in one transaction,
 * 删除 removes the current row, and each activation and each save reloads the grid from the store.
 * Unsaved rows are told apart by an empty number column.
 */
#include "contracts/pick_lists_dialog.h"

#include "contracts/contracts_ui.h"
#include "organisation/department_tree.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Caption of the information and question boxes this dialog shows.
const QString kPickListsSystem = QStringLiteral("系统提示");

QString captionOf(PickList list)
{
    switch (list) {
    case PickList::Coverage: return QStringLiteral("合同会签路径覆盖范围设置");
    case PickList::HandlerDepartments: return QStringLiteral("合同事务处理人覆盖部门设置");
    case PickList::HandlerTypes: break;
    }
    return QStringLiteral("合同事务处理人对应合同类型设置");
}

// Matches the legend in the types grid heading: navy for 收款合同, green for 付款合同, and red for any
// other category, including an empty one.
QColor categoryColor(const QString& category)
{
    if (category == QStringLiteral("收款合同"))
        return QColor(0, 0, 128);
    if (category == QStringLiteral("付款合同"))
        return QColor(0, 128, 0);
    return QColor(255, 0, 0);
}

// A label that acts on a click, as a link does.
class LabelClick : public QObject {
public:
    // The filter is parented to the label, so it is destroyed along with it.
    LabelClick(QLabel* label, std::function<void()> run) : QObject(label), m_run(std::move(run))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on a left-button release and still passes the event on, so the label keeps its
        // normal handling.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_run();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

} // namespace

ContractPickListDialog::ContractPickListDialog(const QString& name, PickList list) : Form(name, TopLevel), m_list(list)
{
    SetCaption(captionOf(list));
    const bool types = list == PickList::HandlerTypes;

    // Positions and sizes are in twips. Label1's text here is only a placeholder, which showFor
    // replaces with the owner's heading.
    Label1 = PlaceLabel(this, list == PickList::Coverage ? QStringLiteral("文件名称") : QStringLiteral("部门"), 120, 60,
                        5400, 300, QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    // The two links share Label1's line and stay hidden until the tree is opened. A click calls
    // Label3_Click with 0 for 确定 and 1 for 取消.
    const QString links[] = {QStringLiteral("确定"), QStringLiteral("取消")};
    for (int i = 0; i < 2; ++i) {
        Label3[i] = PlaceLabel(this, links[i], 4140 + i * 720, 60, 600, 300, QStringLiteral("Label3"));
        Label3[i]->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
        Label3[i]->setCursor(Qt::PointingHandCursor);
        Label3[i]->setAccessibleName(links[i]);
        Label3[i]->hide();
        new LabelClick(Label3[i], [this, i] { Label3_Click(i); });
    }
    Label2 = PlaceLabel(this,
                        list == PickList::Coverage             ? QStringLiteral("使用部门")
                        : list == PickList::HandlerDepartments ? QStringLiteral("合同所属部门")
                                                               : QStringLiteral("合同类型"),
                        120, 420, 3000, 255, QStringLiteral("Label2"));
    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 690, 5475, 4200);
    MSFlexGrid1->setAccessibleName(Label2->text());
    // Column 0 is the fixed 序 column, which holds the row number of a stored row; column 1 holds
    // the item as "code name".
    MSFlexGrid1->SetCols(2);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(types ? QStringLiteral("序  |<合同类型(蓝：收款合同、绿：付款合同、红：其他合同)")
                                             + QString(17, u' ')
                                       : QStringLiteral("序  |<合同所属部门") + QString(73, u' '));
    MSFlexGrid1->SetColWidth(1, 4800);
    // The grid starts with the heading row only.
    MSFlexGrid1->SetRows(1);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("添加"), 120, 5010, 1200, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("保存"), 1500, 5010, 1200, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 2880, 5010, 1200, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("关闭"), 4260, 5010, 1200, 400);
    // 删除 stays disabled until a deletable row is clicked.
    Command3->setEnabled(false);
    // Command5 is the drop button that Command1_Click places on the pending cell. It stays hidden
    // until then.
    Command5 = PlaceDropButton(this, QStringLiteral("Command5"), QStringLiteral("选择"), 0, 0, 285, 285);
    Command5->hide();

    // The tree covers the grid's area and opens over it.
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 15, 390, 5685, 5085);
    TreeView1->setAccessibleName(Label2->text());
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();

    SetClientSizeTwips(5715, 5520);

    // The cell editor is used only to place Command5 on the current cell.
    m_cells = new GridCellEditor(*MSFlexGrid1, GridCellEditor::Wiring::Manual);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    // A keyboard move off the pending row abandons it as a click does.
    connect(MSFlexGrid1, &FlexGrid::RowColChange, this, [this] { abandonPendingRow(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(TreeView1, &KeyedTree::NodeCheck, this, [this](TreeNode* node) { TreeView1_NodeCheck(node); });
}

void ContractPickListDialog::Form_Load()
{
    // Contract types build their own three-category tree. Both department lists load the
    // department tree, and only the handler-department list clears it first.
    if (m_list == PickList::HandlerTypes) {
        合同类型列表();
    } else {
        DepartmentTreeOptions options;
        options.clearFirst = m_list == PickList::HandlerDepartments;
        if (auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
            ReportContractFailure(loaded.error());
    }
    // Turned on once the nodes are in: cheaper on a large tree.
    TreeView1->SetCheckboxes(true);
}

// Reloads the grid from the store each time the form comes up, for the owner in m_owner.
void ContractPickListDialog::Form_Activate() { LoadList(); }

void ContractPickListDialog::合同类型列表()
{
    TreeView1->Clear();
    // There are three fixed roots, keyed FKHT, SKHT and QTHT. Each type goes under the root whose
    // text equals its 合同类别, and a type with any other category, even an empty one, goes under
    // 其他合同.
    const QString roots[][2] = {{QStringLiteral("FKHT"), QStringLiteral("付款合同")},
                                {QStringLiteral("SKHT"), QStringLiteral("收款合同")},
                                {QStringLiteral("QTHT"), QStringLiteral("其他合同")}};
    for (const auto& root : roots)
        (void)TreeView1->AddRoot(root[0], root[1], kDepartmentImage);
    const db::Result<QList<ContractTypeNode>> types = ReadContractTypeNodes();
    if (!types) {
        ReportContractFailure(types.error());
        return;
    }
    for (const ContractTypeNode& type : *types) {
        const QString parent = type.category == roots[0][1] ? roots[0][0]
                             : type.category == roots[1][1] ? roots[1][0]
                                                            : roots[2][0];
        (void)TreeView1->Add(parent, KeyedTree::Relation::Child, nodeKeyOf(type.code),
                             CodeNameLine(type.code, type.name), kPositionImage);
    }
}

// A contract type's node key is "LX " plus its code, and a department's key is "$" plus its code.
// Command3_Click looks up the node by this key to untick it, so the key must match the keys the
// tree was built with.
QString ContractPickListDialog::nodeKeyOf(const QString& code) const
{
    return m_list == PickList::HandlerTypes ? QStringLiteral("LX ") + code : QStringLiteral("$") + code;
}

QString ContractPickListDialog::word() const
{
    return m_list == PickList::HandlerTypes ? QStringLiteral("合同类型") : QStringLiteral("覆盖部门");
}

void ContractPickListDialog::LoadList()
{
    // The read happens before the grid is emptied. On failure the grid is still left with only its
    // heading row, and the pending row is forgotten.
    const db::Result<QList<PickedItem>> items = ReadPickedItems(m_list, m_owner);
    m_pending = 0;
    Command5->hide();
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRows(1);
    if (!items) {
        ReportContractFailure(items.error());
        return;
    }
    // The grid is hidden while it fills, so the rows are not drawn one by one.
    grid.setVisible(false);
    for (const PickedItem& item : *items) {
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        // Row n gets the number n, and its row data keeps the stored ID that the save and the
        // delete use.
        grid.SetTextMatrix(row, 0, QString::number(row));
        grid.SetTextMatrix(row, 1, CodeNameLine(item.code, item.name));
        grid.SetRowData(row, item.id);
        if (m_list == PickList::HandlerTypes)
            grid.SetCellForeColor(row, 1, categoryColor(item.category));
    }
    grid.setVisible(true);
}

// Row 0 is the heading. For coverage, any row with an item can be deleted; for the handler lists,
// only a row with a number can, which is a row read from the store.
bool ContractPickListDialog::deletableRow(int row) const
{
    const FlexGrid& grid = *MSFlexGrid1;
    if (row < 1 || row >= grid.Rows())
        return false;
    return !grid.TextMatrix(row, m_list == PickList::Coverage ? 1 : 0).isEmpty();
}

void ContractPickListDialog::dropPending()
{
    // Removes the last row, which is where the pending row sits whenever this runs.
    MSFlexGrid1->SetRows(MSFlexGrid1->Rows() - 1);
    m_pending = 0;
    Command5->hide();
}

void ContractPickListDialog::abandonPendingRow()
{
    // The only data row stays pending: there is no other row to move to.
    if (m_pending > 1 && MSFlexGrid1->Row() != m_pending && m_pending == MSFlexGrid1->Rows() - 1)
        dropPending();
}

void ContractPickListDialog::MSFlexGrid1_Click()
{
    // The delete button follows the clicked row.
    Command3->setEnabled(false);
    if (MSFlexGrid1->Rows() > 1 && deletableRow(MSFlexGrid1->Row()))
        Command3->setEnabled(true);
    abandonPendingRow();
}

void ContractPickListDialog::Command1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // The row is taken before it counts as pending, so that the move is not an abandon.
    m_pending = 0;
    // With only the heading row, row 1 is made. Otherwise the last row is reused if its item is
    // empty, and a row is appended if not; for example, three rows with row 2 filled become four,
    // and row 3 is pending.
    if (grid.Rows() == 1)
        grid.SetRows(2);
    else if (!grid.TextMatrix(grid.Rows() - 1, 1).isEmpty())
        grid.SetRows(grid.Rows() + 1);
    grid.SetRow(grid.Rows() - 1);
    grid.SetCol(1);
    // Puts the drop button on the selected item cell; the tree opens only when that button is
    // clicked.
    m_cells->PlacePicker(*Command5);
    m_pending = grid.Row();
}

void ContractPickListDialog::Command5_Click()
{
    // Each click toggles the tree. While it is open, the links replace Label1 on the top line and
    // the grid is disabled, so a click cannot leave the pending row.
    const bool open = !TreeView1->isVisible();
    TreeView1->setVisible(open);
    TreeView1->raise();
    for (QLabel* link : Label3) {
        link->setVisible(open);
        link->raise();
    }
    Label1->setVisible(!open);
    MSFlexGrid1->setEnabled(!open);
    // The button is kept above the tree so that it can close the tree again.
    Command5->raise();
}

// Hides the tree, the links and the drop button and gives the grid back; the caller deals with the
// pending row.
void ContractPickListDialog::closePicker()
{
    TreeView1->hide();
    for (QLabel* link : Label3)
        link->hide();
    Command5->hide();
    Label1->show();
    MSFlexGrid1->setEnabled(true);
}

void ContractPickListDialog::Label3_Click(int index)
{
    FlexGrid& grid = *MSFlexGrid1;
    // The pending row is cleared before the grid moves, so the SetRow calls below do not abandon
    // the row through RowColChange.
    const int pending = m_pending;
    m_pending = 0;
    if (index == 0 && pending > 0) {
        // Items already in the grid are compared by their full "code name" text and are not added
        // twice.
        QStringList listed;
        for (int row = 1; row < grid.Rows(); ++row)
            listed << grid.TextMatrix(row, 1);
        grid.SetRedraw(false);
        // Node indexes run from 1 to Count. Each new item fills the current row, and then a fresh
        // row is appended and selected, so one empty row trails the last item.
        for (int i = 1; i <= TreeView1->Count(); ++i) {
            const TreeNode* node = TreeView1->NodeAt(i);
            if (!node->Checked())
                continue;
            // The category nodes carry no code.
            if (m_list == PickList::HandlerTypes && !node->Text().contains(u' '))
                continue;
            if (listed.contains(node->Text()))
                continue;
            grid.SetTextMatrix(grid.Row(), 1, node->Text());
            listed << node->Text();
            grid.SetRows(grid.Rows() + 1);
            grid.SetRow(grid.Rows() - 1);
        }
        grid.SetRedraw(true);
    }
    // The trailing empty row is dropped. For example, with pending row 3 of four rows, two new
    // ticks fill rows 3 and 4, grow the grid to six rows and end at five. 取消, or 确定 with nothing
    // new, ends at three rows, which drops the pending row.
    if (pending > 0)
        grid.SetRows(grid.Rows() - 1);
    closePicker();
}

void ContractPickListDialog::TreeView1_NodeCheck(TreeNode* node)
{
    // Only a node with children is passed to PropagateNodeCheck; a leaf keeps the tick as clicked.
    if (node->Children() > 0)
        PropagateNodeCheck(*TreeView1, node);
}

void ContractPickListDialog::Command2_Click()
{
    const FlexGrid& grid = *MSFlexGrid1;
    QList<PickedWrite> rows;
    // Every row with an item is written: a stored row by its row-data ID and a new row as an
    // insert, with CodeOfItem taking the code back out of the "code name" text. Empty rows are
    // skipped.
    for (int row = 1; row < grid.Rows(); ++row) {
        const QString item = grid.TextMatrix(row, 1);
        if (!item.isEmpty())
            rows.append({grid.RowData(row), CodeOfItem(item)});
    }
    if (const db::Status saved = SavePickedItems(m_list, m_owner, rows); !saved) {
        ReportContractFailure(saved.error());
        // Nothing was saved; the list shows what is stored.
        if (saved.error().isRowNotFound())
            LoadList();
        return;
    }
    ui::MsgBox(QStringLiteral("添加的") + word() + QStringLiteral("已保存！"), ui::vbOKOnly | ui::vbInformation,
               kPickListsSystem);
    // The reload gives the new rows their numbers and IDs, so they no longer count as unsaved.
    LoadList();
}

void ContractPickListDialog::Command3_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    if (!deletableRow(row))
        return;
    const QString item = grid.TextMatrix(row, 1);
    if (ui::MsgBox(QStringLiteral("您确定要删除") + word() + QStringLiteral("【") + item + QStringLiteral("】吗？"),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    // Only a stored row touches the database; an unsaved row is just taken out of the grid.
    if (grid.RowData(row) != 0) {
        if (const db::Status deleted = DeletePickedItem(m_list, grid.RowData(row)); !deleted) {
            ReportContractFailure(deleted.error());
            if (deleted.error().isRowNotFound())
                LoadList();
            return;
        }
    }
    // A tick left on the node would bring the item back with the next 确定.
    if (TreeNode* node = TreeView1->Node(nodeKeyOf(CodeOfItem(item))))
        node->SetChecked(false);
    // With one data row left, the grid goes back to the heading only. Otherwise the row is
    // removed, and each numbered row from the current one down takes its new index, while unsaved
    // rows keep an empty number.
    if (grid.Rows() < 3) {
        grid.SetRows(1);
    } else {
        grid.RemoveItem(row);
        for (int r = grid.Row(); r < grid.Rows(); ++r) {
            if (!grid.TextMatrix(r, 0).isEmpty())
                grid.SetTextMatrix(r, 0, QString::number(r));
        }
    }
    Command3->setEnabled(false);
    ui::MsgBox(word() + QStringLiteral("删除成功！"), ui::vbOKOnly | ui::vbInformation, kPickListsSystem);
}

void ContractPickListDialog::Command4_Click()
{
    const FlexGrid& grid = *MSFlexGrid1;
    // An unsaved row is one with an item but no number. The first such row asks once, and No keeps
    // the dialog open.
    for (int row = 1; row < grid.Rows(); ++row) {
        if (!grid.TextMatrix(row, 1).isEmpty() && grid.TextMatrix(row, 0).isEmpty()) {
            if (ui::MsgBox(QStringLiteral("您有添加的") + word() + QStringLiteral("没有保存，是否放弃保存？"),
                           ui::vbYesNo | ui::vbQuestion, kPickListsSystem)
                != ui::vbYes)
                return;
            break;
        }
    }
    Unload();
}

// Each of the three forms is this dialog fixed to one list, under its own form name.
frm合同会签路径覆盖范围设置::frm合同会签路径覆盖范围设置()
    : ContractPickListDialog(QStringLiteral("frm合同会签路径覆盖范围设置"), PickList::Coverage)
{
}

frm合同事务处理人覆盖部门设置::frm合同事务处理人覆盖部门设置()
    : ContractPickListDialog(QStringLiteral("frm合同事务处理人覆盖部门设置"), PickList::HandlerDepartments)
{
}

frm合同事务处理人对应合同类型设置::frm合同事务处理人对应合同类型设置()
    : ContractPickListDialog(QStringLiteral("frm合同事务处理人对应合同类型设置"), PickList::HandlerTypes)
{
}

namespace {

// Loads the form, puts the heading in Label1 and the owner key in its tag, and then shows the form
// modally, which activates it and loads the grid.
template <class T>
void showFor(const QString& heading, const QString& owner)
{
    T* form = LoadForm<T>();
    form->Label1->setText(heading);
    form->SetLabel1Tag(owner);
    form->ShowModal();
}

} // namespace

void ShowPathCoverage(const QString& heading, const QString& pathNumber)
{
    showFor<frm合同会签路径覆盖范围设置>(heading, pathNumber);
}

void ShowHandlerDepartments(const QString& heading, const QString& handlerId)
{
    showFor<frm合同事务处理人覆盖部门设置>(heading, handlerId);
}

void ShowHandlerTypes(const QString& heading, const QString& handlerId)
{
    showFor<frm合同事务处理人对应合同类型设置>(heading, handlerId);
}
