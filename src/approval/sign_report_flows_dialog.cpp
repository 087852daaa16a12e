/*
 * Builds and drives the sign-report flow dialog. A grid lists the chosen type's active flows. A
 * header box edits one flow's code, name, category and set date. A node frame picks department
 * positions from a tree and a list and appends, removes or reorders them as the flow's nodes.
 * Choosing a type in Combo1 fills the grid; clicking a row copies it into the header and loads its
 * nodes into List2 and NodeEntries, while Command7's caption marks add mode. Form_Load fills the
 * category lookup the grid's category cells are drawn from, and showFailure rereads the type when
 * a flow turns out to be gone.
 */
#include "approval/sign_report_flows_dialog.h"

#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Command7's caption doubles as the mode flag: adding() is true while it reads
// kSignReportFlowsCancel, so every place that sets the caption also enters or leaves add mode.
const QString kSignReportFlowsAdd = QStringLiteral("新增");
const QString kSignReportFlowsCancel = QStringLiteral("取消");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
constexpr double kSignReportFlowsCellMargin = 90;
constexpr double kSignReportFlowsBoxHeight = 300;

// Grid columns, in the order setFlowRow writes them and the format string titles them; kSignFlowId
// holds the database ID in a zero-width column that saving reads back.
enum SignFlowColumn : int {
    kSignRowNumber = 0,
    kSignCodeName = 1,
    kSignCategory = 2,
    kSignSetDate = 3,
    kSignEndDate = 4,
    kSignFlowId = 5
};
// The row number and the hidden ID are left out, so the ID column is never widened into view.
const QList<int> kWidened{kSignCodeName, kSignCategory, kSignSetDate, kSignEndDate};

void Inform(const QString& text) { ui::MsgBox(text, ui::vbOKOnly); }

// An active flow's null end date shows as an empty cell.
QString DateText(const QDate& date) { return date.isValid() ? date.toString(kDateFormat) : QString(); }

// A node's line; a position's line in List1 reads differently (see 添加岗位信息).
QString NodeLine(const FlowPositionEntry& node)
{
    // Names 'A' and 'B' with holder 'C' give 'A B [C]'; with no holder the line is 'A B'.
    return node.deptName + u' ' + node.positionName
         + (node.holderName.isEmpty() ? QString() : QStringLiteral(" [") + node.holderName + u']');
}

} // namespace

frm签报流程设置::frm签报流程设置() : Form(QStringLiteral("frm签报流程设置"), TopLevel)
{
    SetCaption(QStringLiteral("签报流程设置"));

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 120, 11160, 2400);
    MSFlexGrid1->setAccessibleName(QStringLiteral("签报流程"));
    // Six columns: the format string titles five, and its trailing '|' leaves the ID column
    // untitled.
    MSFlexGrid1->SetCols(6);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(
        QStringLiteral("<序|<流程代号及名称     |<部门类别              |<设置日期     |<终止日期     |"));
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);
    // Only the fixed header row, until a type is chosen in Combo1.
    MSFlexGrid1->SetRows(1);

    // --- the node frame, below the grid on the left ---
    Frame2 = Place(new QGroupBox(QStringLiteral("流转节点设置"), this), QStringLiteral("Frame2"), 120, 2640, 7500, 4800);
    QWidget* nodes = Frame2;
    PlaceLabel(nodes, QStringLiteral("职能部门及岗位"), 120, 240, 3000, 255);
    TreeView1 = Place(new KeyedTree(nodes), QStringLiteral("TreeView1"), 120, 480, 3000, 2640);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("职能部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    List1 = Place(new ListBox(nodes), QStringLiteral("List1"), 120, 3180, 3000, 1500);
    List1->setAccessibleName(QStringLiteral("岗位"));
    Command1 = PlaceButton(nodes, QStringLiteral("Command1"), QStringLiteral("→"), 3240, 900, 600, 360);
    Command2 = PlaceButton(nodes, QStringLiteral("Command2"), QStringLiteral("←"), 3240, 1500, 600, 360);
    Command3 = PlaceButton(nodes, QStringLiteral("Command3"), QStringLiteral("↑"), 3240, 2100, 600, 360);
    Command10 = PlaceButton(nodes, QStringLiteral("Command10"), QStringLiteral("OK"), 3240, 2700, 600, 360);
    Command4 = PlaceButton(nodes, QStringLiteral("Command4"), QStringLiteral("↓"), 3240, 3300, 600, 360);
    Command1->setAccessibleName(QStringLiteral("添加节点"));
    Command2->setAccessibleName(QStringLiteral("移除节点"));
    Command3->setAccessibleName(QStringLiteral("上移"));
    Command4->setAccessibleName(QStringLiteral("下移"));
    PlaceLabel(nodes, QStringLiteral("流转节点"), 3960, 240, 3000, 255);
    List2 = Place(new ListBox(nodes), QStringLiteral("List2"), 3960, 480, 3420, 4200);
    List2->setAccessibleName(QStringLiteral("流转节点"));

    // --- the header, its buttons and the end date, on the right ---
    Frame3 = Place(new QGroupBox(this), QStringLiteral("Frame3"), 7740, 2640, 3540, 1800);
    QWidget* header = Frame3;
    // Each caption sits 30 units below its box's top, at the left edge of the frame.
    const auto caption = [header](const QString& text, double top) {
        return PlaceLabel(header, text, 120, top + 30, 900, 255);
    };
    Text1 = PlaceLabelled(caption(QStringLiteral("流程代号"), 240), new TextBox(header), QStringLiteral("Text1"), 1080,
                          240, 2340, kSignReportFlowsBoxHeight);
    Text2 = PlaceLabelled(caption(QStringLiteral("流程名称"), 630), new TextBox(header), QStringLiteral("Text2"), 1080,
                          630, 2340, kSignReportFlowsBoxHeight);
    Combo2 = PlaceLabelled(caption(QStringLiteral("部门类别"), 1020), new ComboBox(ComboBox::Style::DropDownList, header),
                           QStringLiteral("Combo2"), 1080, 1020, 2340, kSignReportFlowsBoxHeight);
    DTPicker1 = PlaceLabelled(caption(QStringLiteral("设置日期"), 1410), new DatePicker(header),
                              QStringLiteral("DTPicker1"), 1080, 1410, 2340, kSignReportFlowsBoxHeight);
    Command7 = PlaceButton(this, QStringLiteral("Command7"), kSignReportFlowsAdd, 8820, 4560, 1380, 360);
    Command6 = PlaceButton(this, QStringLiteral("Command6"), QStringLiteral("存盘"), 8820, 5040, 1380, 360);
    Command9 = PlaceButton(this, QStringLiteral("Command9"), QStringLiteral("删除"), 8820, 5520, 1380, 360);
    Command8 = PlaceButton(this, QStringLiteral("Command8"), QStringLiteral("终止"), 8820, 6000, 1380, 360);
    DTPicker2 = PlaceLabelled(PlaceLabel(this, QStringLiteral("终止日期"), 7860, 6570, 900, 255), new DatePicker(this),
                              QStringLiteral("DTPicker2"), 8820, 6540, 1800, kSignReportFlowsBoxHeight);
    for (DatePicker* picker : {DTPicker1, DTPicker2})
        picker->SetCustomFormat(kDateFormat);

    Combo1 = PlaceLabelled(PlaceLabel(this, QStringLiteral("签报类型"), 120, 7650, 900, 255),
                           new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"), 1080, 7620,
                           2400, kSignReportFlowsBoxHeight);
    // Combo1's text is both the filter for ReadActiveFlows and the type saved with new flows and
    // nodes.
    for (const QString& type : SignReportTypes())
        Combo1->AddItem(type);
    Command5 = PlaceButton(this, QStringLiteral("Command5"), QStringLiteral("关闭"), 9900, 7590, 1380, 360);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(11400, 8100);

    // Nothing acts before a type is chosen. Combo1_Click enables Command7, a row click or add mode
    // enables the rest, and Command10 waits for a move in List2.
    Command7->setEnabled(false);
    Command6->setEnabled(false);
    Command9->setEnabled(false);
    Command8->setEnabled(false);
    Frame2->setEnabled(false);
    Command10->setEnabled(false);

    connect(Combo1, &ComboBox::Click, this, [this] { Combo1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { close(); });
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Up and down share MoveNode and differ only in the step's sign.
    connect(Command3, &QPushButton::clicked, this, [this] { MoveNode(-1); });
    connect(Command4, &QPushButton::clicked, this, [this] { MoveNode(1); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
}

void frm签报流程设置::showError(const db::Error& error) const { ReportDbError(error, ui::AppTitle()); }

void frm签报流程设置::showFailure(const db::Error& error)
{
    showError(error);
    // A flow another user deleted meanwhile: the grid shows the type's flows as stored.
    if (error.isRowNotFound())
        Combo1_Click();
}

void frm签报流程设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    // The ID column is hidden before any row is filled; Combo1_Click hides it again after
    // widening.
    MSFlexGrid1->SetColWidth(kSignFlowId, 0);
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    // A failed tree load stops here, so the category combo and its lookup stay empty.
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded) {
        showError(loaded.error());
        return;
    }
    部门类别类别();
    MSFlexGrid1->SetRows(1);
}

void frm签报流程设置::部门类别类别()
{
    const db::Result<QList<CodeName>> categories = ReadActiveDeptCategories();
    if (!categories) {
        showError(categories.error());
        return;
    }
    Combo2->Clear();
    FillCodeNameList(*Combo2, *categories);
    // The grid looks a flow's category up once per row; the first item of a code wins.
    m_categoryLines.clear();
    // m_categoryLines maps a code to its full combo line. The grid shows that line, and
    // MSFlexGrid1_Click finds the combo item again by comparing against it.
    for (int i = 0; i < Combo2->ListCount(); ++i)
        if (!m_categoryLines.contains(CodeOfItem(Combo2->List(i))))
            m_categoryLines.insert(CodeOfItem(Combo2->List(i)), Combo2->List(i));
}

// --- flows -------------------------------------------------------------------------------------------

bool frm签报流程设置::adding() const { return Command7->text() == kSignReportFlowsCancel; }

// Row 0 is the fixed header, so more than one row means at least one flow.
bool frm签报流程设置::hasFlowRows() const { return MSFlexGrid1->Rows() > 1; }

QString frm签报流程设置::categoryLine(const QString& code) const { return m_categoryLines.value(code); }

void frm签报流程设置::widenRow(int row)
{
    WidenColumnsToRow(*MSFlexGrid1, row, *this, kSignReportFlowsCellMargin, kWidened);
}

void frm签报流程设置::setFlowRow(int row, const SignFlow& flow)
{
    // A category code with no active category gives an empty cell; a click on that row then leaves
    // Combo2 as it was.
    const QStringList cells{QString::number(row),
                            CodeNameLine(flow.code, flow.name),
                            categoryLine(flow.categoryCode),
                            DateText(flow.setDate),
                            DateText(flow.endDate),
                            QString::number(flow.id)};
    for (int col = 0; col < cells.size(); ++col)
        MSFlexGrid1->SetTextMatrix(row, col, cells.at(col));
}

void frm签报流程设置::clearNodeSide()
{
    List1->Clear();
    List2->Clear();
    PositionEntries.clear();
    NodeEntries.clear();
    Frame2->setEnabled(false);
}

// The texts emptied, the dates today, no flow shown: what stopping, deleting and choosing a type
// share.
void frm签报流程设置::resetHeader(bool frame3Enabled)
{
    // Combo2's choice, Command7's enabled state and Text1's read-only state are left to the
    // caller; stopping and deleting clear Combo2 after this.
    Command7->setText(kSignReportFlowsAdd);
    Command6->setEnabled(false);
    Command8->setEnabled(false);
    Command9->setEnabled(false);
    Text1->SetText(QString());
    Text2->SetText(QString());
    DTPicker1->SetValue(QDate::currentDate());
    clearNodeSide();
    Frame3->setEnabled(frame3Enabled);
}

// Every way into add mode lets the user choose the category, so a new flow never inherits one
// it cannot change.
void frm签报流程设置::enterAddMode()
{
    Command7->setText(kSignReportFlowsCancel);
    Command6->setEnabled(true);
    Command8->setEnabled(false);
    Command9->setEnabled(false);
    Combo2->setEnabled(true);
    Text1->SetText(QString());
    Text2->SetText(QString());
    DTPicker1->SetValue(QDate::currentDate());
    clearNodeSide();
    Frame3->setEnabled(true);
    // The code is editable only in add mode; a row click and a successful add make it read-only
    // again, since UpdateFlow never rewrites the code.
    Text1->setReadOnly(false);
    Text1->setFocus();
}

void frm签报流程设置::Combo1_Click()
{
    // The header is cleared and Frame3 disabled first, so a failed read or an unchosen type leaves
    // nothing of the last flow editable.
    resetHeader(false);
    DTPicker2->SetValue(QDate::currentDate());
    if (Combo1->ListIndex() < 0)
        return;
    const db::Result<QList<SignFlow>> flows = ReadActiveFlows(Combo1->Text());
    // The grid is emptied before the error check, so a failed read shows no rows rather than the
    // previous type's.
    MSFlexGrid1->SetRows(1);
    if (!flows) {
        showError(flows.error());
        return;
    }
    Command7->setEnabled(true);
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    grid.SetRows(1 + int(flows->size()));
    ColumnWidener widen(grid, *this, kSignReportFlowsCellMargin);
    for (int i = 0; i < flows->size(); ++i) {
        setFlowRow(i + 1, flows->at(i));
        widen.toRow(i + 1, kWidened);
    }
    FitRowNumbers(grid);
    // Kept at zero after the widths are fitted.
    grid.SetColWidth(kSignFlowId, 0);
    grid.SetRedraw(true);
    if (flows->isEmpty())
        enterAddMode(); // the category last shown stays chosen
}

void frm签报流程设置::MSFlexGrid1_Click()
{
    if (!hasFlowRows())
        return;
    const int row = MSFlexGrid1->Row();
    Command7->setEnabled(true);
    Command7->setText(kSignReportFlowsAdd);
    Frame3->setEnabled(true);
    Text1->setReadOnly(true);
    Command6->setEnabled(true);
    Command8->setEnabled(true);
    Command9->setEnabled(true);
    // CodeOfItem and NameOfItem split the line. Text1 must hold the code before LoadFlowNodes,
    // which reads the nodes by it.
    const QString line = MSFlexGrid1->TextMatrix(row, kSignCodeName);
    Text1->SetText(CodeOfItem(line));
    Text2->SetText(NameOfItem(line));
    const QString category = MSFlexGrid1->TextMatrix(row, kSignCategory);
    // Matches the full line the grid shows; without a match, Combo2 keeps its previous choice.
    for (int i = 0; i < Combo2->ListCount(); ++i)
        if (Combo2->List(i) == category) {
            Combo2->SetListIndex(i);
            break;
        }
    // An empty or unreadable cell leaves DTPicker1 as it was.
    const QDate setDate = QDate::fromString(MSFlexGrid1->TextMatrix(row, kSignSetDate), kDateFormat);
    if (setDate.isValid())
        DTPicker1->SetValue(setDate);
    LoadFlowNodes();
    Frame2->setEnabled(true);
}

void frm签报流程设置::Command7_Click()
{
    // Outside add mode, a click enters it with no category chosen, which Command6's checks then
    // require. In add mode the caption reads 取消, and the click cancels by showing the current row
    // again.
    if (!adding()) {
        enterAddMode();
        Combo2->SetListIndex(-1);
        return;
    }
    MSFlexGrid1_Click();
}

void frm签报流程设置::Command6_Click()
{
    const QString code = Text1->Text();
    // Checked in order; only the first failing check's message is shown.
    const QList<std::pair<bool, QString>> checks{
        {code.isEmpty(), QStringLiteral("请输入流程代号")},
        // Choosing a flow splits its grid text at the first blank, so a blank would cut the code.
        {code.contains(u' '), QStringLiteral("流程代号中不能含有空格，请重新输入")},
        {Text2->Text().isEmpty(), QStringLiteral("请输入流程名称")},
        {Combo2->Text().isEmpty(), QStringLiteral("请选择部门类别")},
    };
    for (const auto& [failed, message] : checks)
        if (failed) {
            Inform(message);
            return;
        }
    const QDate setDate = DTPicker1->Value();
    if (adding()) {
        // Starts as an error only so that it holds a value before the scoped call assigns it.
        db::Result<AddedFlow> added = db::Error{};
        {
            // The scope ends the wait cursor before any message box appears.
            ui::WaitCursor wait;
            added = AddFlow(NewFlow{code, Text2->Text(), Combo1->Text(), CodeOfItem(Combo2->Text()), setDate});
        }
        if (!added) {
            showError(added.error());
            return;
        }
        if (added->codeTaken) {
            Inform(QStringLiteral("流程代号已经被使用，请输入其他的代号！"));
            return;
        }
        // The new flow is appended as the last row rather than in code order; choosing the type
        // again reads the flows sorted by code.
        const int row = MSFlexGrid1->Rows();
        MSFlexGrid1->SetRows(row + 1);
        setFlowRow(row, SignFlow{added->id, code, Text2->Text(), CodeOfItem(Combo2->Text()), setDate, QDate()});
        // The cell gets the chosen combo line itself, which can differ from the lookup's first
        // line for the code when two items share a code.
        MSFlexGrid1->SetTextMatrix(row, kSignCategory, Combo2->Text());
        MSFlexGrid1->SetRow(row);
        widenRow(row);
        FitRowNumbers(*MSFlexGrid1); // the added row's number may have a digit more
        // The node frame stays disabled until the new row is clicked, which loads its nodes and
        // enables the frame.
        Frame2->setEnabled(false);
        Combo2->setEnabled(false);
        Text1->setReadOnly(true);
        Command8->setEnabled(true);
        Command9->setEnabled(true);
        Command7->setText(kSignReportFlowsAdd);
        return;
    }
    const int row = MSFlexGrid1->Row();
    // Outside add mode, saving edits the selected row; with no flows, nothing is written.
    if (!hasFlowRows() || row < 1)
        return;
    db::Status updated;
    {
        ui::WaitCursor wait;
        // The ID comes from the hidden column, and the code is read-only here, so only the name
        // and set date change.
        updated = UpdateFlow(MSFlexGrid1->TextMatrix(row, kSignFlowId).toLongLong(), Text2->Text(), setDate);
    }
    if (!updated) {
        showFailure(updated.error());
        return;
    }
    // The grid row is updated in place without rereading the type.
    MSFlexGrid1->SetTextMatrix(row, kSignCodeName, CodeNameLine(code, Text2->Text()));
    MSFlexGrid1->SetTextMatrix(row, kSignSetDate, DateText(setDate));
    widenRow(row);
}

void frm签报流程设置::Command8_Click()
{
    const QDate endDate = DTPicker2->Value();
    const QString question = QStringLiteral("确认要终止 “") + Text1->Text() + u' ' + Text2->Text()
                           + QStringLiteral("” 的审批路径，终止日期为") + DateText(endDate) + QStringLiteral("？");
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return;
    // Stops by code, so every row holding that code gets the end date.
    if (const db::Status stopped = StopFlow(Text1->Text(), endDate); !stopped) {
        showFailure(stopped.error());
        return;
    }
    // The stopped row stays in the grid, showing its end date; ReadActiveFlows leaves it out the
    // next time the type is chosen.
    if (hasFlowRows())
        MSFlexGrid1->SetTextMatrix(MSFlexGrid1->Row(), kSignEndDate, DateText(endDate));
    resetHeader(false);
    Combo2->SetListIndex(-1);
}

void frm签报流程设置::Command9_Click()
{
    const QString question = QStringLiteral("确认要删除 “") + Text1->Text() + u' ' + Text2->Text()
                           + QStringLiteral("” 的审批路径？");
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteFlow(Text1->Text()); !deleted) {
        showFailure(deleted.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    // With only the header and one flow, deleting leaves none, so the grid is emptied and add mode
    // entered, as for a type with no flows.
    if (grid.Rows() <= 2) {
        grid.SetRows(1);
        enterAddMode();
        Combo2->SetListIndex(-1);
        return;
    }
    const int removed = grid.Row();
    grid.RemoveItem(removed);
    // Rows below the removed one shift up and are renumbered: removing row 2 of rows 1 to 4 makes
    // the old rows 3 and 4 read 2 and 3.
    for (int row = removed; row < grid.Rows(); ++row)
        grid.SetTextMatrix(row, kSignRowNumber, QString::number(row));
    resetHeader(false);
    Combo2->SetListIndex(-1);
}

// --- nodes -------------------------------------------------------------------------------------------

void frm签报流程设置::TreeView1_NodeClick(TreeNode* node)
{
    if (node)
        添加岗位信息(node->Key());
}

void frm签报流程设置::添加岗位信息(const QString& departmentKey)
{
    // The key's first character is dropped, and the rest is passed as the department code.
    const db::Result<QList<FlowPositionEntry>> positions = ReadFlowPositionChoices(departmentKey.mid(1));
    if (!positions) {
        showError(positions.error());
        return;
    }
    List1->Clear();
    // PositionEntries keeps List1's line order, so a List1 index picks the matching entry in
    // Command1_Click.
    PositionEntries = *positions;
    // Names are trimmed here but not in NodeLine, and a position with no holder leaves a trailing
    // blank.
    for (const FlowPositionEntry& position : PositionEntries)
        List1->AddItem(position.deptName.trimmed() + u' ' + position.positionName.trimmed() + u' '
                       + (position.holderName.isEmpty() ? QString() : u'[' + position.holderName + u']'));
}

void frm签报流程设置::LoadFlowNodes()
{
    NodeEntries.clear();
    List2->Clear();
    // Nodes are read by the code in Text1, so callers set Text1 first.
    const db::Result<QList<FlowPositionEntry>> nodes = ReadFlowNodes(Text1->Text());
    if (!nodes) {
        showError(nodes.error());
        return;
    }
    NodeEntries = *nodes;
    for (const FlowPositionEntry& node : NodeEntries)
        List2->AddItem(NodeLine(node), QString::number(node.rowId));
}

void frm签报流程设置::Command1_Click()
{
    const int chosen = List1->ListIndex();
    // The index must fall inside both List1 and PositionEntries before an entry is taken.
    if (chosen < 0 || chosen >= PositionEntries.size())
        return;
    // Combo1's current type is stored with the node.
    const db::Result<FlowPositionEntry> added = AddFlowNode(Text1->Text(), Combo1->Text(), PositionEntries.at(chosen));
    if (!added) {
        showFailure(added.error());
        return;
    }
    NodeEntries.append(*added);
    // The new line copies List1's text, not NodeLine, so it reads as in List1 until the nodes are
    // loaded again.
    List2->AddItem(List1->List(chosen), QString::number(added->rowId));
}

void frm签报流程设置::Command2_Click()
{
    const int chosen = List2->ListIndex();
    if (chosen < 0)
        return;
    // The node is found by the ID in its item data; if it is already gone, the list is reloaded to
    // match the table.
    if (const db::Status removed = DeleteStepClosingGap(SignFlowNodes(), List2->ItemData(chosen).toLongLong()); !removed) {
        showError(removed.error());
        if (removed.error().isRowNotFound())
            LoadFlowNodes();
        return;
    }
    // Reloading shows the nodes in the order stored after the removal.
    LoadFlowNodes();
}

void frm签报流程设置::MoveNode(int step)
{
    // Command10 is enabled on every press, even one that moves nothing.
    Command10->setEnabled(true);
    const int from = List2->ListIndex();
    const int to = from + step;
    // Up on the first line and down on the last do nothing.
    if (from < 0 || to < 0 || to >= List2->ListCount() || to >= NodeEntries.size())
        return;
    NodeEntries.swapItemsAt(from, to);
    for (const int line : {from, to}) {
        List2->RemoveItem(line);
        List2->AddItem(NodeLine(NodeEntries.at(line)), QString::number(NodeEntries.at(line).rowId), line);
    }
    // The selection follows the moved node, so repeated presses keep moving it.
    List2->SetListIndex(to);
}

void frm签报流程设置::Command10_Click()
{
    QList<qint64> ids;
    // IDs in List2's line order, which WriteNodeOrder numbers from 1.
    for (int line = 0; line < List2->ListCount(); ++line)
        ids.append(List2->ItemData(line).toLongLong());
    if (const db::Status written = WriteNodeOrder(ids); !written) {
        showError(written.error());
        return;
    }
    // NodeEntries' numbers change only after the write succeeds; after a failure, Command10 stays
    // enabled for another try.
    for (int i = 0; i < NodeEntries.size(); ++i)
        NodeEntries[i].order = i + 1;
    Command10->setEnabled(false);
}
