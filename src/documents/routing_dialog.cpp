/*
 * Edits the default routing of one document. The grid lists its stored steps, the hidden tree
 * picks departments and positions, and the boxes below show the step that a save or delete acts
 * on. Every change is written to the database first and only then put into the grid. Command6
 * cycles through the AddButton states and m_selecting marks a single-level tick selection, so what
 * 保存 and 新增 do depends on the last click. m_stepShown ties the boxes to the current grid row, and
 * save, delete and move act only while it is set.
 */
#include "documents/routing_dialog.h"

#include "documents/document_children.h"
#include "documents/documents_ui.h"
#include "documents/routing_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/numbers.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Client area in twips, the unit of every position and size passed to the Place helpers below.
constexpr double kRoutingClientWidth = 9000;
constexpr double kRoutingClientHeight = 6420;

// Columns of the step list.
constexpr int kRoutingDeptCol = 1;
// The ID of each step is written to the grid's last column, Cols() - 1, after these four.
constexpr int kRoutingPositionCol = 2;
constexpr int kStepCol = 3;
constexpr int kReplyCol = 4;

// Captions of Command6 for each AddButton state, and the reply texts. showStep compares the reply
// cell with kRoutingYes, so the grid and Check2 must use the same pair.
const QString kNew = QStringLiteral("新增");
const QString kChoose = QStringLiteral("选择");
const QString kRoutingCancel = QStringLiteral("取消");
const QString kRenew = QStringLiteral("新建");
const QString kSave = QStringLiteral("保存");
const QString kRoutingYes = QStringLiteral("是");
const QString kRoutingNo = QStringLiteral("否");
// TreeView1_NodeClick skips a department node tagged with this, so its positions are not looked up
// a second time.
const QString kLoaded = QStringLiteral("OK");

// A column grows to a new cell's text and this much more (twips).
constexpr double kWidenMargin = 90;

// Information box with an OK button only, used by the checks that stop a save.
void tellRouting(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation); }

} // namespace

// The grid and the tree take the same place, 240,660. The tree starts hidden, and Command10 and
// the single-level add show it over the grid.
frmXZ文件默认流转路径设置::frmXZ文件默认流转路径设置() : Form(QStringLiteral("frmXZ文件默认流转路径设置"), MdiChild)
{
    SetCaption(QStringLiteral("文件默认流转路径设置"));

    Label1[0] = PlaceLabel(this, QString(), 240, 180, 6600, 360, QStringLiteral("Label1_0"));
    QFont heading = Label1[0]->font();
    heading.setPointSize(12);
    Label1[0]->setFont(heading);
    Check3 = Place(new CheckBox(QStringLiteral("部门主管审批"), this), QStringLiteral("Check3"), 7080, 210, 1680, 300);

    MSFlexGrid2 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid2"), 240, 660, 8520, 3480);
    MSFlexGrid2->setAccessibleName(QStringLiteral("流转环节"));
    // As in MSFlexGrid format strings, ^ centres a column and < left-aligns it.
    MSFlexGrid2->SetFormatString(
        QStringLiteral("^序  |<部门                |<岗位                          |^环节序号|^需要回复|"));

    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 240, 660, 5400, 3480);
    TreeView1->setAccessibleName(QStringLiteral("部门和岗位"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();

    Label1[1] = PlaceLabel(this, QStringLiteral("部门"), 240, 4365, 960, 255, QStringLiteral("Label1_1"));
    Text13 = PlaceLabelled(Label1[1], new TextBox(this), QStringLiteral("Text13"), 1200, 4320, 3600, 330);
    Command10 = PlaceDropButton(this, QStringLiteral("Command10"), QStringLiteral("选择部门和岗位"), 4500, 4335, 285, 300);
    Label1[2] = PlaceLabel(this, QStringLiteral("岗位"), 240, 4845, 960, 255, QStringLiteral("Label1_2"));
    Text1 = PlaceLabelled(Label1[2], new TextBox(this), QStringLiteral("Text1"), 1200, 4800, 3600, 330);
    Check2 = Place(new CheckBox(QStringLiteral("具有审批权限或需要回复"), this), QStringLiteral("Check2"), 5040, 4815,
                   3720, 300);
    Label1[3] = PlaceLabel(this, QStringLiteral("环节序号"), 240, 5325, 960, 255, QStringLiteral("Label1_3"));
    Text14 = PlaceLabelled(Label1[3], new TextBox(this), QStringLiteral("Text14"), 1200, 5280, 1200, 330);
    Command32[0] = PlaceButton(this, QStringLiteral("Command32_0"), QStringLiteral("↑"), 2520, 5280, 480, 330);
    Command32[1] = PlaceButton(this, QStringLiteral("Command32_1"), QStringLiteral("↓"), 3060, 5280, 480, 330);
    Command32[0]->setAccessibleName(QStringLiteral("上移"));
    Command32[1]->setAccessibleName(QStringLiteral("下移"));
    Check1 = Place(new CheckBox(QStringLiteral("允许起草人修改路径"), this), QStringLiteral("Check1"), 5040, 5295, 3720,
                   300);

    Command6 = PlaceButton(this, QStringLiteral("Command6"), kNew, 3120, 5880, 1200, 400);
    Command9 = PlaceButton(this, QStringLiteral("Command9"), kSave, 4440, 5880, 1200, 400);
    Command8 = PlaceButton(this, QStringLiteral("Command8"), QStringLiteral("删除"), 5760, 5880, 1200, 400);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("关闭"), 7560, 5880, 1200, 400);
    SetClientSizeTwips(kRoutingClientWidth, kRoutingClientHeight);

    // The boxes are filled from the tree and the step list only.
    for (TextBox* box : {Text13, Text1, Text14})
        box->setReadOnly(true);
    // Text14 is never typed into: PointAt, showStep, Command6_Click and saveStep set it.
    Text14->setEnabled(false);
    // As created: both flags ticked (the first activation sets them), no reply.
    Check3->SetValue(CheckBox::vbChecked);
    Check1->SetValue(CheckBox::vbChecked);

    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(TreeView1, &KeyedTree::DblClick, this, [this] { TreeView1_DblClick(); });
    connect(TreeView1, &KeyedTree::NodeCheck, this, [this](TreeNode* node) { TreeView1_NodeCheck(node); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    // Command32[0] moves the shown step up and Command32[1] moves it down; the index is captured
    // so one handler serves both.
    for (int i = 0; i < int(Command32.size()); ++i)
        connect(Command32[size_t(i)], &QPushButton::clicked, this, [this, i] { Command32_Click(i); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Check3, &CheckBox::Click, this, [this] { Check3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmXZ文件默认流转路径设置::Form_Load()
{
    CenterForm(*this);
    // PrepareGrid readies the grid that 显示流转环节 fills on each activation.
    PrepareGrid(*MSFlexGrid2);
}

void frmXZ文件默认流转路径设置::PointAt(const DocumentChildContext& context)
{
    // Multi-level routes carry kind "0" and single-level ones "1", matching singleLevel().
    const QString kind = context.multiLevel ? QStringLiteral("0") : QStringLiteral("1");
    // An empty m_kindTag means the first pointing, where there is no pending add or selection to
    // drop.
    if (!m_kindTag.isEmpty() && kind != m_kindTag) {
        setAddButton(AddButton::New);
        setSelecting(false);
        Text14->SetText(QString());
    }
    m_kindTag = kind;
    Label1[0]->setText(context.labelCaption);
    // Only a multi-level route has an order to change, so the move buttons follow
    // context.multiLevel.
    for (QPushButton* move : Command32)
        move->setEnabled(context.multiLevel);
    if (!context.multiLevel) {
        Text14->SetText(QStringLiteral("1"));
        Text14->setEnabled(false);
    }
    // The document's number becomes the form tag, which every read and write below passes as
    // Tag().
    SetTag(context.formTag);
}

void frmXZ文件默认流转路径设置::Form_Activate() { ShowRoute(); }

// Order matters: the tree first, then the grid, then the flags. A failed tree load returns before
// the steps are read, so the grid keeps what it showed.
void frmXZ文件默认流转路径设置::ShowRoute()
{
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    // clearFirst drops the nodes, ticks and positions added by clicks during the last activation.
    options.clearFirst = true;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded) {
        ReportFailure(loaded.error());
        return;
    }
    // NodeAt counts from 1, as the tick loops do, so this expands the first node.
    if (TreeView1->Count() > 0)
        TreeView1->NodeAt(1)->SetExpanded(true);

    显示流转环节();

    // 允许修改 also sets Check3, so both flags come from one read. A failed read leaves Check1 as it
    // was.
    const db::Result<int> changeRoute = 允许修改();
    if (!changeRoute) {
        ReportFailure(changeRoute.error());
        return;
    }
    Check1->SetValue(*changeRoute);
}

db::Result<int> frmXZ文件默认流转路径设置::允许修改()
{
    const db::Result<RoutingFlags> flags = ReadRoutingFlags(Tag());
    if (!flags)
        return flags.error();
    // Example: headApproval true and changeRoute false tick Check3 and return 0, which ShowRoute
    // then puts into Check1.
    Check3->SetValue(flags->headApproval ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    return flags->changeRoute ? 1 : 0;
}

void frmXZ文件默认流转路径设置::显示流转环节()
{
    // Cleared before reading, because the rows it points to are about to be replaced.
    m_stepShown = false;
    const db::Result<QList<RoutingStep>> steps = ReadRoutingSteps(Tag());
    MSFlexGrid2->setVisible(false);
    // Cutting the rows back to FixedRows() keeps only the header, and the steps are appended after
    // it.
    MSFlexGrid2->SetRows(MSFlexGrid2->FixedRows());
    if (!steps) {
        // Hidden until a load succeeds: no step of an earlier document stays on show.
        ReportFailure(steps.error());
        return;
    }
    for (const RoutingStep& step : *steps) {
        const int row = AppendNumberedRow(*MSFlexGrid2);
        MSFlexGrid2->SetTextMatrix(row, kRoutingDeptCol, CodeNameLine(step.deptCode, step.deptName));
        MSFlexGrid2->SetTextMatrix(row, kRoutingPositionCol, CodeNameLine(step.positionCode, step.positionName));
        MSFlexGrid2->SetTextMatrix(row, kStepCol, QString::number(step.step));
        MSFlexGrid2->SetTextMatrix(row, kReplyCol, step.reply ? kRoutingYes : kRoutingNo);
        // Each row carries the ID that later updates, deletes and moves are addressed to.
        MSFlexGrid2->SetTextMatrix(row, MSFlexGrid2->Cols() - 1, QString::number(step.id));
        // For a loaded step only columns 0 to 2 are widened; the step and reply columns keep their
        // width.
        widenColumns(row, kRoutingPositionCol);
    }
    MSFlexGrid2->setVisible(true);
}

void frmXZ文件默认流转路径设置::widenColumns(int row, int lastCol)
{
    // Example: lastCol 2 gives the list 0, 1, 2, and each of those columns grows to fit this row's
    // cell plus kWidenMargin.
    QList<int> columns;
    for (int col = 0; col <= lastCol; ++col)
        columns.append(col);
    WidenColumnsToRow(*MSFlexGrid2, row, *this, kWidenMargin, columns);
}

void frmXZ文件默认流转路径设置::TreeView1_NodeClick(TreeNode* node)
{
    // Positions are looked up only for nodes keyed with '$'. A node tagged kLoaded is skipped so
    // its positions are not added twice.
    if (!node || !node->Key().startsWith(u'$') || node->Tag() == kLoaded)
        return;
    // CodeNameAndHolder chooses the form of the position text. A failure is only reported.
    if (const db::Status added = 添加岗位信息(*TreeView1, node->Key(), PositionNodes::CodeNameAndHolder); !added)
        ReportFailure(added.error());
}

void frmXZ文件默认流转路径设置::TreeView1_DblClick()
{
    TreeNode* node = TreeView1->SelectedItem();
    // Double-click picks one position only when the tree has no check boxes, that is, outside the
    // single-level tick selection. A node with another image does nothing.
    if (!node || TreeView1->Checkboxes() || node->Image() != kPositionImage)
        return;
    // The department comes from the node's parent, so the two boxes name a position together with
    // its own department.
    if (TreeNode* department = node->Parent())
        Text13->SetText(department->Text());
    Text1->SetText(node->Text());
    TreeView1->hide();
}

// A tick reaches the node's direct children only: its sub-departments and its loaded positions.
void frmXZ文件默认流转路径设置::TreeView1_NodeCheck(TreeNode* node)
{
    if (!node)
        return;
    // Positions appear only after their department was clicked, so ticking a department that was
    // never clicked ticks none of its positions.
    for (TreeNode* child = node->Child(); child; child = child->Next())
        child->SetChecked(node->Checked());
}

void frmXZ文件默认流转路径设置::Command10_Click()
{
    // raise() keeps the tree above the grid it shares its place with.
    TreeView1->setVisible(!TreeView1->isVisible());
    TreeView1->raise();
}

void frmXZ文件默认流转路径设置::MSFlexGrid2_Click() { showStep(MSFlexGrid2->Row()); }

bool frmXZ文件默认流转路径设置::showStep(int row)
{
    // The boxes are emptied first, so a header row or a row without an ID leaves nothing shown and
    // m_stepShown false.
    Text13->SetText(QString());
    Text1->SetText(QString());
    Text14->SetText(QString());
    m_stepShown = false;
    if (row < MSFlexGrid2->FixedRows() || !RowId(*MSFlexGrid2, row))
        return false;
    Text13->SetText(MSFlexGrid2->TextMatrix(row, kRoutingDeptCol));
    Text1->SetText(MSFlexGrid2->TextMatrix(row, kRoutingPositionCol));
    Text14->SetText(MSFlexGrid2->TextMatrix(row, kStepCol));
    Check2->SetValue(MSFlexGrid2->TextMatrix(row, kReplyCol) == kRoutingYes ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    HighlightRow(*MSFlexGrid2, row);
    m_stepShown = true;
    // Showing a step ends any pending add: the button reads 新增 again, and saveStep will update
    // this row rather than insert.
    setAddButton(AddButton::New);
    return true;
}

void frmXZ文件默认流转路径设置::setAddButton(AddButton state)
{
    m_add = state;
    switch (state) {
    case AddButton::New: Command6->setText(kNew); break;
    case AddButton::Choose: Command6->setText(kChoose); break;
    case AddButton::Cancel: Command6->setText(kRoutingCancel); break;
    case AddButton::Renew: Command6->setText(kRenew); break;
    }
}

void frmXZ文件默认流转路径设置::setSelecting(bool selecting)
{
    m_selecting = selecting;
    // While selecting, Command9 cancels the selection instead of saving, and deleting stays
    // blocked until the selection ends.
    Command9->setText(selecting ? kRoutingCancel : kSave);
    Command8->setEnabled(!selecting);
}

void frmXZ文件默认流转路径设置::Command6_Click()
{
    // The boxes and m_stepShown are reset first, so each branch below starts with no step chosen.
    Text13->SetText(QString());
    Text1->SetText(QString());
    Check2->SetValue(CheckBox::vbUnchecked);
    m_stepShown = false;

    // Single-level: a click while the button reads 新增 turns it to 选择 and opens the tree with all
    // ticks cleared. Any other click stores every ticked position.
    if (singleLevel()) {
        if (m_add == AddButton::New) {
            setAddButton(AddButton::Choose);
            setSelecting(true);
            TreeView1->SetCheckboxes(true);
            for (int i = 1; i <= TreeView1->Count(); ++i)
                TreeView1->NodeAt(i)->SetChecked(false);
            TreeView1->show();
            TreeView1->raise();
        } else {
            addTickedPositions();
        }
        return;
    }

    // A multi-level step is picked by double-click, which needs the check boxes off.
    TreeView1->SetCheckboxes(false);
    // First click: the button becomes 取消 and the step number is the row count. Example: with one
    // fixed row and three steps, Rows() is 4, so the new step is number 4.
    if (m_add != AddButton::Cancel) {
        setAddButton(AddButton::Cancel);
        Text14->SetText(QString::number(MSFlexGrid2->Rows()));
        return;
    }
    // A click while the button reads 取消 cancels the add and shows the last step, if there is one.
    setAddButton(AddButton::Renew);
    const int last = MSFlexGrid2->Rows() - 1;
    if (last >= MSFlexGrid2->FixedRows()) {
        // The last step is shown, the button keeps "新建".
        showStep(last);
        // showStep sets the button back to 新增, so Renew is set again. With Renew, a save checks
        // the position for duplicates and then updates the shown step.
        setAddButton(AddButton::Renew);
    }
}

void frmXZ文件默认流转路径设置::addTickedPositions()
{
    // Collects the ticked position nodes in tree order. Nodes without a parent or with another
    // image are skipped, so a ticked department adds nothing by itself.
    QList<TreeNode*> ticked;
    QList<StepPlace> places;
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        TreeNode* node = TreeView1->NodeAt(i);
        if (!node->Checked() || node->Image() != kPositionImage || !node->Parent())
            continue;
        ticked.append(node);
        // The codes are taken from the parent's and the node's texts through CodeOfItem, while the
        // grid below shows the full texts.
        places.append(StepPlace{CodeOfItem(node->Parent()->Text()), CodeOfItem(node->Text())});
    }
    // With nothing ticked no statement runs, and the selection simply closes.
    const db::Result<QList<qint64>> ids = places.isEmpty() ? db::Result<QList<qint64>>(QList<qint64>())
                                                           : InsertSingleLevelSteps(Tag(), places);
    // A document another user deleted: the steps as stored.
    if (!ids) {
        reportStepFailure(ids.error());
        return;
    }
    // ids is read at the same index as ticked, so grid row i gets the ID of the i-th ticked
    // position.
    for (int i = 0; i < ticked.size(); ++i) {
        const int row = AppendNumberedRow(*MSFlexGrid2);
        MSFlexGrid2->SetTextMatrix(row, kRoutingDeptCol, ticked.at(i)->Parent()->Text());
        MSFlexGrid2->SetTextMatrix(row, kRoutingPositionCol, ticked.at(i)->Text());
        // Single-level steps are stored with number 0 and no reply.
        MSFlexGrid2->SetTextMatrix(row, kStepCol, QStringLiteral("0"));
        MSFlexGrid2->SetTextMatrix(row, kReplyCol, kRoutingNo);
        MSFlexGrid2->SetTextMatrix(row, MSFlexGrid2->Cols() - 1, QString::number(ids->at(i)));
        widenColumns(row, kRoutingPositionCol);
    }
    // The tree keeps its check boxes. The next single-level add clears the ticks, and a
    // multi-level add turns the check boxes off.
    TreeView1->hide();
    setAddButton(AddButton::New);
    setSelecting(false);
}

void frmXZ文件默认流转路径设置::Command9_Click()
{
    // While a single-level selection is open, this button reads 取消 and only closes the selection;
    // nothing is written.
    if (m_selecting) {
        setSelecting(false);
        setAddButton(AddButton::New);
        return;
    }
    saveStep();
}

void frmXZ文件默认流转路径设置::saveStep()
{
    // Both boxes are filled only from the tree or a grid row, so an empty box means nothing was
    // picked.
    if (Text13->Text().trimmed().isEmpty()) {
        tellRouting(QStringLiteral("请选择部门！"));
        return;
    }
    if (Text1->Text().trimmed().isEmpty()) {
        tellRouting(QStringLiteral("请选择岗位！"));
        return;
    }
    const QString position = CodeOfItem(Text1->Text());
    // The duplicate check compares position codes over every row. It runs while the button reads
    // 取消 or 新建, and not while it reads 新增.
    if (m_add != AddButton::New) {
        for (int row = MSFlexGrid2->FixedRows(); row < MSFlexGrid2->Rows(); ++row) {
            if (CodeOfItem(MSFlexGrid2->TextMatrix(row, kRoutingPositionCol)) == position) {
                tellRouting(QStringLiteral("此岗位信息已存在！"));
                return;
            }
        }
    }
    // Adding is the state after the first multi-level 新增 click. Any other state updates the shown
    // step, which must exist.
    const bool adding = m_add == AddButton::Cancel;
    const int current = CurrentDataRow(*MSFlexGrid2);
    // The row's ID counts only while m_stepShown holds, so a current row that was not shown
    // through showStep or a save is not written to.
    const std::optional<qint64> shownId = m_stepShown ? RowId(*MSFlexGrid2, current) : std::nullopt;
    if (!adding && !shownId) {
        tellRouting(QStringLiteral("请先在列表中选择要修改的流转环节！"));
        return;
    }

    StepWrite step;
    step.number = Tag();
    step.place = StepPlace{CodeOfItem(Text13->Text()), position};
    step.singleLevel = singleLevel();
    // Single-level steps are stored as 0; a multi-level step takes the number shown in Text14.
    step.step = step.singleLevel ? 0 : int(vb::Val(Text14->Text()));
    step.reply = Check2->Value() == CheckBox::vbChecked;

    qint64 id = 0;
    if (adding) {
        const db::Result<qint64> added = InsertRoutingStep(step);
        if (!added) {
            reportStepFailure(added.error());
            return;
        }
        id = *added;
    } else {
        id = *shownId;
        if (const db::Status updated = UpdateRoutingStep(id, step); !updated) {
            reportStepFailure(updated.error());
            return;
        }
    }

    // The grid changes only after the write succeeded: a new step is appended, and an edited step
    // overwrites its row.
    const int row = adding ? AppendNumberedRow(*MSFlexGrid2) : current;
    MSFlexGrid2->SetTextMatrix(row, kRoutingDeptCol, Text13->Text());
    MSFlexGrid2->SetTextMatrix(row, kRoutingPositionCol, Text1->Text());
    MSFlexGrid2->SetTextMatrix(row, kStepCol, QString::number(step.step));
    MSFlexGrid2->SetTextMatrix(row, kReplyCol, step.reply ? kRoutingYes : kRoutingNo);
    MSFlexGrid2->SetTextMatrix(row, MSFlexGrid2->Cols() - 1, QString::number(id));
    // A saved row widens columns 0 to 4, up to the reply column, while a loaded row widens only up
    // to the position column.
    widenColumns(row, kReplyCol);
    HighlightRow(*MSFlexGrid2, row);
    Text14->SetText(QString::number(step.step));
    m_stepShown = true;
    setAddButton(AddButton::New);
}

void frmXZ文件默认流转路径设置::Command8_Click()
{
    // Deleting needs a shown step; otherwise the click does nothing.
    const int row = CurrentDataRow(*MSFlexGrid2);
    const std::optional<qint64> id = m_stepShown ? RowId(*MSFlexGrid2, row) : std::nullopt;
    if (!id)
        return;
    if (const db::Status deleted = DeleteRoutingStep(*id, Tag()); !deleted) {
        reportStepFailure(deleted.error());
        return;
    }
    Text13->SetText(QString());
    Text1->SetText(QString());
    Text14->SetText(QString());
    // The reload redraws the grid from storage and clears m_stepShown, so no step is shown
    // afterwards.
    显示流转环节();
}

void frmXZ文件默认流转路径设置::Command32_Click(int Index)
{
    const int row = CurrentDataRow(*MSFlexGrid2);
    const std::optional<qint64> id = m_stepShown ? RowId(*MSFlexGrid2, row) : std::nullopt;
    if (!id)
        return;
    // Example: moving up the step numbered 3 stores 2 on it and 3 on the step in the row above.
    const int step = int(vb::Val(MSFlexGrid2->TextMatrix(row, kStepCol)));
    const int neighbour = Index == 0 ? row - 1 : row + 1;
    int target = 0;
    // At the first or last row, or when the neighbour has no ID, nothing is written and target
    // stays 0.
    if (neighbour >= MSFlexGrid2->FixedRows() && neighbour < MSFlexGrid2->Rows()) {
        const std::optional<qint64> otherId = RowId(*MSFlexGrid2, neighbour);
        if (otherId) {
            const int moved = Index == 0 ? step - 1 : step + 1;
            if (const db::Status exchanged = ExchangeRoutingSteps(*id, moved, *otherId, step); !exchanged) {
                reportStepFailure(exchanged.error());
                return;
            }
            target = neighbour;
        }
    }
    显示流转环节();
    // A reload can return fewer rows than before, so a target past the end falls back to row 0.
    // showStep shows nothing for row 0 when it is a fixed row.
    if (target >= MSFlexGrid2->Rows())
        target = 0;
    MSFlexGrid2->SetRow(target);
    showStep(target);
}

void frmXZ文件默认流转路径设置::reportStepFailure(const db::Error& error)
{
    // Any error other than a missing row leaves the grid and the boxes untouched.
    ReportFailure(error);
    // Deleted meanwhile by another user: the steps as stored.
    if (error.isRowNotFound()) {
        Text13->SetText(QString());
        Text1->SetText(QString());
        Text14->SetText(QString());
        显示流转环节();
    }
}

namespace {

// A flag that could not be stored shows what it was before.
void untick(CheckBox& box)
{
    const QSignalBlocker blocker(&box);
    // The blocker keeps this flip from emitting Click, which would start another write.
    box.SetValue(box.Value() == CheckBox::vbChecked ? CheckBox::vbUnchecked : CheckBox::vbChecked);
}

} // namespace

void frmXZ文件默认流转路径设置::Check1_Click()
{
    // The new state is written at once. On failure the box is flipped back to the stored state.
    if (const db::Status written = WriteChangeRouteFlag(Tag(), Check1->Value() == CheckBox::vbChecked); !written) {
        untick(*Check1);
        ReportFailure(written.error());
    }
}

void frmXZ文件默认流转路径设置::Check3_Click()
{
    // Works like Check1_Click, for 部门主管审批.
    if (const db::Status written = WriteHeadApprovalFlag(Tag(), Check3->Value() == CheckBox::vbChecked); !written) {
        untick(*Check3);
        ReportFailure(written.error());
    }
}

void frmXZ文件默认流转路径设置::Command1_Click() { Unload(); }

void OpenRoutingDialog(const DocumentChildContext& context)
{
    frmXZ文件默认流转路径设置* form = LoadForm<frmXZ文件默认流转路径设置>();
    // PointAt runs before Show, so the tag and the kind are set before the dialog reloads on
    // activation.
    form->PointAt(context);
    form->Show();
}

void RepointOpenRoutingDialog(const DocumentChildContext& context)
{
    frmXZ文件默认流转路径设置* form = LoadedForm<frmXZ文件默认流转路径设置>();
    // Only an open dialog that already shows this document is refreshed. ShowRoute reloads it at
    // once instead of waiting for an activation.
    if (!form || form->Tag() != context.formTag)
        return;
    form->PointAt(context);
    form->ShowRoute();
}
