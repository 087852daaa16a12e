/*
 * Runs the contract handler settings form: a grid of handlers, each a department position with
 * draft and view ticks, stored through the handlers data calls. 列表 fills the grid from the stored
 * handlers and always ends it with a blank row for a new entry. The GridCellEditor routes a click
 * on each column to the handlers below, so saving, stopping, restoring and the two 设置 pick lists
 * all act on the grid's current row. The person cell's picker drops down the department tree. Each
 * department's position children are loaded on a click, under the attributes ticked in List1, and
 * the node is tagged with that filter. The name search keeps its place in m_resume between clicks.
 */
#include "contracts/handlers_dialog.h"

#include "contracts/contracts_ui.h"
#include "contracts/handlers_data.h"
#include "contracts/pick_lists_dialog.h"
#include "organisation/department_tree.h"
#include "organisation/position_categories_data.h"
#include "organisation/position_categories_dialog.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/forms/twips_geometry.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kHandlersDeptCol = 1;
constexpr int kHandlersPositionCol = 2;
constexpr int kPersonCol = 3;
constexpr int kDraftCol = 4;
constexpr int kViewCol = 5;
constexpr int kHandlersSaveCol = 6;
constexpr int kHandlersStopCol = 7;
constexpr int kDeptsCol = 8;
constexpr int kTypesCol = 9;
// Hidden by a zero width in Form_Load. An empty ID marks a row that has not yet been inserted,
// which is how saveClicked chooses between insert and update.
constexpr int kHandlersIdCol = 10;

const QString kHandlersTick = QStringLiteral("√");
const QString kHandlersSave = QStringLiteral("保存");
const QString kHandlersStop = QStringLiteral("终止");
const QString kHandlersRestore = QStringLiteral("恢复");
const QString kHandlersSet = QStringLiteral("设置");
const QString kHandlersSystem = QStringLiteral("系统提示");
// Key prefix of the position nodes that LoadFilteredPositions adds; TreeView1_NodeClick uses it to
// tell them from department nodes.
const QString kPositionKey = QStringLiteral("*G*");

// Back colour of the 设置 cells of active rows, written by writeActiveWords.
QColor setBack() { return QColor(52, 135, 113); }

void tellHandlers(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kHandlersSystem); }

// The second blank-separated word; empty when there is none ("无" has no name).
QString secondWord(const QString& text)
{
    // For example, "D01 财务部" gives "财务部". The person cell "无" has no second word and gives empty,
    // so it adds nothing to the questions built from it.
    const QStringList words = text.split(u' ');
    return words.size() > 1 ? words.at(1) : QString();
}

} // namespace

frm合同事务处理人设置::frm合同事务处理人设置() : Form(QStringLiteral("frm合同事务处理人设置"), MdiChild)
{
    SetCaption(QStringLiteral("合同事务处理人设置"));

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 90, 90, 14475, 7995);
    MSFlexGrid1->setAccessibleName(QStringLiteral("合同事务处理人"));
    FlexGrid& grid = *MSFlexGrid1;
    // Column 0 holds the row number, and columns 1 to 10 are the ones named by the constants
    // above.
    grid.SetCols(11);
    grid.SetFormatString(QStringLiteral("序  |<部门") + QString(41, u' ') + QStringLiteral("|<岗位") + QString(57, u' ')
                         + QStringLiteral("|<事务处理姓名") + QString(11, u' ') + QStringLiteral("|^起草 |^查看 |^保存")
                         + QString(10, u' ') + QStringLiteral("|^终止") + QString(10, u' ')
                         + QStringLiteral("|^覆盖部门   |^合同类型   |"));

    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 0, 0, 1200, 300);
    Text1->setAccessibleName(QStringLiteral("事务处理姓名"));
    Text1->hide();
    Command1 = PlaceDropButton(this, QStringLiteral("Command1"), QStringLiteral("选择事务处理人"), 0, 0, 285, 285);
    Command1->hide();
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 420, 0, 8625, 3885);
    TreeView1->setAccessibleName(QStringLiteral("部门岗位"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();
    List1 = Place(new ListBox(this), QStringLiteral("List1"), 0, 0, 4245, 1740);
    List1->SetStyle(ListBox::Style::CheckBox);
    List1->setAccessibleName(QStringLiteral("岗位属性"));
    List1->hide();

    const double bottom = 8220;
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("岗位筛选条件"), 90, bottom, 1500, 375);
    Label1 = PlaceLabel(this, QStringLiteral("查找事务处理人姓名"), 1800, bottom + 60, 1800, 255, QStringLiteral("Label1"));
    Text2 = PlaceLabelled(Label1, new TextBox(this), QStringLiteral("Text2"), 3600, bottom, 2400, 330);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("查找"), 6120, bottom, 900, 375);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("岗位类别设置"), 7200, bottom, 1500, 375);
    Check1 = Place(new CheckBox(QStringLiteral("显示已终止处理人"), this), QStringLiteral("Check1"), 8900, bottom + 40,
                   2400, 300);

    SetClientSizeTwips(14655, 8925);
    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));

    // The editor owns the cell behaviour: each column registered below decides what a click on it
    // does.
    m_cells = new GridCellEditor(grid);
    // The editor always stands on the person cell, the picker button at its right end.
    GridCellEditor::TextColumn person{Text1, GridCellEditor::KeyFilter::None, GridCellEditor::Focus::CaretAtEnd};
    person.picker = Command1;
    m_cells->SetTextColumn(kPersonCol, person);
    // A click on the department or position cell moves to the person cell instead, so those two
    // cells are filled only from a picked tree node.
    for (int col : {kHandlersDeptCol, kHandlersPositionCol})
        m_cells->SetCustomColumn(col, [this] { personClicked(); });
    // The draft and view cells toggle their tick in place rather than opening an editor.
    for (int col : {kDraftCol, kViewCol})
        m_cells->SetCustomColumn(col, [this] { tickClicked(); });
    m_cells->SetActionColumn(kHandlersSaveCol, {{kHandlersSave, vb::VbColor(vb::kVbBlue), [this] { saveClicked(); }}});
    // Two words share the stop column. 列表 and stopClicked write 终止 on active rows and 恢复 on
    // stopped ones.
    m_cells->SetActionColumn(kHandlersStopCol,
                             {{kHandlersStop, vb::VbColor(vb::kVbRed), [this] { stopClicked(false); }},
                              {kHandlersRestore, vb::VbColor(vb::kVbRed), [this] { stopClicked(true); }}});
    m_cells->SetActionColumn(kDeptsCol, {{kHandlersSet, QColor(Qt::white), [this] { openPickList(false); }}});
    m_cells->SetActionColumn(kTypesCol, {{kHandlersSet, QColor(Qt::white), [this] { openPickList(true); }}});
    m_cells->SetHideOnClick({Text1, Command1, TreeView1, List1});
    // The editor stays on its person cell while the grid scrolls.
    m_cells->SetHideOnScroll({});
    m_cells->SetKeyRange(kHandlersDeptCol, kViewCol, GridCellEditor::RangeEnd::Stay, GridCellEditor::Arrows::AlongWithText);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    // Any change to the search text restarts Command2_Click from the first data row.
    connect(Text2, &TextBox::Change, this, [this] { m_resume = 1; });
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    // Moving into the person editor closes the attribute list that Command3 may have left open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == Text1)
            List1->hide();
    });
}

void frm合同事务处理人设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    for (int col = 0; col < MSFlexGrid1->Cols(); ++col)
        MSFlexGrid1->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    // A zero width hides the ID column while its text stays readable for updates, stops and the
    // pick lists.
    MSFlexGrid1->SetColWidth(kHandlersIdCol, 0);
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    options.clearFirst = true;
    // clearFirst makes a reload replace the tree instead of adding to it.
    if (auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportContractFailure(loaded.error());
    LoadAttributeList();
    列表(false);
}

void frm合同事务处理人设置::Form_Activate()
{
    if (Text1->isVisible())
        Text1->setFocus();
}

void frm合同事务处理人设置::LoadAttributeList()
{
    List1->hide();
    // It is cleared before the read, so on failure the list stays empty, and Command1_Click then
    // refuses to open the tree.
    List1->Clear();
    const db::Result<QList<CodeName>> attributes = ReadPositionAttributes();
    if (!attributes) {
        ReportContractFailure(attributes.error());
        return;
    }
    FillCodeNameList(*List1, *attributes);
    // Every attribute starts ticked, so the first position load is filtered by all of them.
    for (int i = 0; i < List1->ListCount(); ++i)
        List1->SetSelected(i, true);
}

void frm合同事务处理人设置::writeActiveWords(int row)
{
    // The words of an active handler: 保存, 終止 and the two 设置 cells with their back colour. A
    // stopped row has only 恢复.
    m_cells->WriteActionWord(row, kHandlersSaveCol, kHandlersSave);
    m_cells->WriteActionWord(row, kHandlersStopCol, kHandlersStop);
    for (int col : {kDeptsCol, kTypesCol}) {
        m_cells->WriteActionWord(row, col, kHandlersSet);
        MSFlexGrid1->SetCellBackColor(row, col, setBack());
    }
}

void frm合同事务处理人设置::列表(bool withStopped)
{
    // Hides the cell controls first so none is left over a cell of the list being rebuilt.
    m_cells->HideControls();
    const db::Result<QList<ContractHandler>> handlers = ReadContractHandlers(withStopped);
    if (!handlers) {
        ReportContractFailure(handlers.error());
        // On a failed read the rows already shown stay as they were.
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    // Keeps only the header row before the handlers are appended.
    grid.SetRows(1);
    grid.setVisible(false);
    for (const ContractHandler& h : *handlers) {
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetTextMatrix(row, 0, QString::number(row));
        grid.SetTextMatrix(row, kHandlersDeptCol, CodeNameLine(h.dept, h.deptName));
        grid.SetTextMatrix(row, kHandlersPositionCol, CodeNameLine(h.position, h.positionName));
        // A handler without a holder shows "无" in the person cell.
        grid.SetTextMatrix(row, kPersonCol, h.hasHolder ? CodeNameLine(h.holderNo, h.holderName) : QStringLiteral("无"));
        grid.SetTextMatrix(row, kDraftCol, h.draft ? kHandlersTick : QString());
        grid.SetTextMatrix(row, kViewCol, h.view ? kHandlersTick : QString());
        // A stopped row gets only 恢复, so its save and 设置 cells stay blank.
        if (h.stopped)
            m_cells->WriteActionWord(row, kHandlersStopCol, kHandlersRestore);
        else
            writeActiveWords(row);
        grid.SetTextMatrix(row, kHandlersIdCol, QString::number(h.id));
    }
    FitRowNumbers(grid);
    grid.setVisible(true);
    // The grid always ends with a blank row for entering a new handler.
    appendNewRow();
}

void frm合同事务处理人设置::appendNewRow()
{
    FlexGrid& grid = *MSFlexGrid1;
    // The new row has no ID, so saveClicked inserts it. Both ticks start set. Only 保存 is written,
    // so the stop and 设置 cells stay blank until the insert succeeds.
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetTextMatrix(row, kDraftCol, kHandlersTick);
    grid.SetTextMatrix(row, kViewCol, kHandlersTick);
    m_cells->WriteActionWord(row, kHandlersSaveCol, kHandlersSave);
    grid.SetRow(row);
    grid.SetCol(kHandlersDeptCol);
    m_cells->Dispatch();
}

void frm合同事务处理人设置::personClicked()
{
    // Sends the click on to the person cell, where the editor and its picker button stand.
    MSFlexGrid1->SetCol(kPersonCol);
    m_cells->Dispatch();
}

void frm合同事务处理人设置::tickClicked()
{
    FlexGrid& grid = *MSFlexGrid1;
    // Flips the cell between "√" and empty. 新增 and 保存 read any non-empty text as true.
    grid.SetText(grid.Text().isEmpty() ? kHandlersTick : QString());
    // Where it last stood, still over its person cell.
    Text1->show();
    Text1->raise();
}

qint64 frm合同事务处理人设置::新增()
{
    const FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // A row without a department has not been picked from the tree. Returning 0 tells saveClicked
    // that nothing was inserted.
    if (grid.TextMatrix(row, kHandlersDeptCol).isEmpty()) {
        tellHandlers(QStringLiteral("请确定合同事务处理人！"));
        return 0;
    }
    // Only the department and position codes and the two ticks are written. The person cell is not
    // stored.
    const HandlerWrite handler{CodeOfItem(grid.TextMatrix(row, kHandlersDeptCol)),
                               CodeOfItem(grid.TextMatrix(row, kHandlersPositionCol)),
                               !grid.TextMatrix(row, kDraftCol).isEmpty(), !grid.TextMatrix(row, kViewCol).isEmpty()};
    const db::Result<qint64> id = InsertContractHandler(handler);
    if (!id) {
        ReportContractFailure(id.error());
        return 0;
    }
    // Storing the ID turns the row into a saved one, so its next 保存 updates it instead of
    // inserting again.
    MSFlexGrid1->SetTextMatrix(row, kHandlersIdCol, QString::number(*id));
    return *id;
}

void frm合同事务处理人设置::保存()
{
    const FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    if (grid.TextMatrix(row, kHandlersDeptCol).isEmpty()) {
        ui::MsgBox(QStringLiteral("合同事务处理人不能空"));
        return;
    }
    const HandlerWrite handler{CodeOfItem(grid.TextMatrix(row, kHandlersDeptCol)),
                               CodeOfItem(grid.TextMatrix(row, kHandlersPositionCol)),
                               !grid.TextMatrix(row, kDraftCol).isEmpty(), !grid.TextMatrix(row, kViewCol).isEmpty()};
    // The ID comes from the hidden column. A handler that has gone makes reportWriteFailure reload
    // the list.
    if (const db::Status written = UpdateContractHandler(grid.TextMatrix(row, kHandlersIdCol).toLongLong(), handler);
        !written)
        reportWriteFailure(written.error());
}

void frm合同事务处理人设置::reportWriteFailure(const db::Error& error)
{
    ReportContractFailure(error);
    // The reload keeps the current choice of showing stopped handlers.
    if (error.isRowNotFound())
        列表(Check1->Value() == CheckBox::vbChecked);
}

void frm合同事务处理人设置::saveClicked()
{
    const int row = MSFlexGrid1->Row();
    if (!MSFlexGrid1->TextMatrix(row, kHandlersIdCol).isEmpty()) {
        保存();
        return;
    }
    if (新增() == 0)
        return;
    // Uses the row read at the start, because appendNewRow moves the current row to the new blank
    // one.
    writeActiveWords(row);
    appendNewRow();
}

bool frm合同事务处理人设置::askAndWrite(const QString& verb, db::Status (*write)(qint64))
{
    const FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // For example, cells "D01 财务部", "P01 会计" and "无" with the verb 终止 ask about 财务部会计, with no
    // person name.
    const QString question = QStringLiteral("确认要") + verb + secondWord(grid.TextMatrix(row, kHandlersDeptCol))
                           + secondWord(grid.TextMatrix(row, kHandlersPositionCol))
                           + secondWord(grid.TextMatrix(row, kPersonCol)) + QStringLiteral("合同事务处理人的设置？");
    // A "no" writes nothing and returns false, so the row's words stay as they are.
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return false;
    if (const db::Status written = write(grid.TextMatrix(row, kHandlersIdCol).toLongLong()); !written) {
        reportWriteFailure(written.error());
        return false;
    }
    return true;
}

bool frm合同事务处理人设置::终止() { return askAndWrite(kHandlersStop, StopContractHandler); }

bool frm合同事务处理人设置::恢复() { return askAndWrite(kHandlersRestore, RestoreContractHandler); }

void frm合同事务处理人设置::stopClicked(bool restore)
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    if (restore) {
        // A restored row gets all the words of an active row back.
        if (恢复())
            writeActiveWords(row);
        return;
    }
    if (!终止())
        return;
    // A stopped row keeps only 恢复; its save and 设置 cells are emptied. The row stays in the grid
    // until the next reload.
    m_cells->WriteActionWord(row, kHandlersStopCol, kHandlersRestore);
    for (int col : {kHandlersSaveCol, kDeptsCol, kTypesCol})
        grid.SetTextMatrix(row, col, QString());
}

void frm合同事务处理人设置::openPickList(bool types)
{
    const FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // For example, "D01 财务部" and "P01 会计" give "财务部 会计" followed by the pick list's title.
    const QString heading = secondWord(grid.TextMatrix(row, kHandlersDeptCol)) + u' '
                          + secondWord(grid.TextMatrix(row, kHandlersPositionCol))
                          + (types ? QStringLiteral("的合同事务处理对应合同类型授权")
                                   : QStringLiteral("的合同事务处理部门范围"));
    // The ID is passed as the grid's text.
    if (types)
        ShowHandlerTypes(heading, grid.TextMatrix(row, kHandlersIdCol));
    else
        ShowHandlerDepartments(heading, grid.TextMatrix(row, kHandlersIdCol));
}

QString frm合同事务处理人设置::属性条件() const
{
    QString filter;
    // Each ticked item is wrapped in braces, so ticked "01 A" and "02 B" give "{01 A}{02 B}".
    // TreeView1_NodeClick compares this with a department's tag.
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->Selected(i))
            filter += u'{' + List1->List(i) + u'}';
    }
    return filter;
}

void frm合同事务处理人设置::Command1_Click()
{
    // With no attributes, no positions could be loaded, so the user is sent to the category
    // settings instead.
    if (List1->ListCount() == 0) {
        tellHandlers(QStringLiteral("岗位属性没有设置，\n请在岗位类型设置中去编辑岗位属性！"));
        Command4->setFocus();
        return;
    }
    // The tree drops below the button when it fits in the form. For example, a button top of 1000
    // and height of 285 put the tree at 1300. A 3885-high tree then ends at 5185, which is within
    // the 8925 client height; otherwise it opens upward, ending at the button's top.
    const double below = TwipsTop(*Command1) + TwipsHeight(*Command1) + 15;
    if (below + TwipsHeight(*TreeView1) <= ScaleHeight())
        SetTwipsTop(*TreeView1, below);
    else
        SetTwipsTop(*TreeView1, TwipsTop(*Command1) - TwipsHeight(*TreeView1));
    TreeView1->setVisible(!TreeView1->isVisible());
    TreeView1->raise();
}

void frm合同事务处理人设置::Command3_Click()
{
    SetTwipsLeft(*List1, TwipsLeft(*Command3));
    // Opens upward, left-aligned with its button and ending 15 twips above it.
    SetTwipsTop(*List1, TwipsTop(*Command3) - TwipsHeight(*List1) - 15);
    List1->setVisible(!List1->isVisible());
    List1->raise();
}

void frm合同事务处理人设置::Command4_Click() { ShowPositionCategoryDialog(); }

void frm合同事务处理人设置::Check1_Click() { 列表(Check1->Value() == CheckBox::vbChecked); }

void frm合同事务处理人设置::Command2_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const QString text = Text2->Text();
    // The search starts no earlier than row 1, which skips the header row.
    for (int row = std::max(m_resume, 1); row < grid.Rows(); ++row) {
        const QString cell = grid.TextMatrix(row, kPersonCol);
        // The match is a substring match, so an empty search text matches the first non-empty
        // person cell.
        if (cell.isEmpty() || !cell.contains(text))
            continue;
        // The next click resumes after this row. For example, with matches on rows 3 and 7, clicks
        // go to 3, then 7, then report not found.
        m_resume = row + 1;
        grid.SetRow(row);
        grid.SetCol(kPersonCol);
        m_cells->Dispatch();
        return;
    }
    ui::MsgBox(QStringLiteral("没有找到") + text + QStringLiteral("这个合同事务处理人"));
    // After a miss the next search starts again at the first row.
    m_resume = 1;
}

void frm合同事务处理人设置::TreeView1_NodeClick(TreeNode* node)
{
    if (node->Key().startsWith(kPositionKey)) {
        FlexGrid& grid = *MSFlexGrid1;
        const int row = grid.Row();
        const QString text = node->Text();
        // A node text such as "P1 X[E7 Y]" gives the position "P1 X" and the person "E7 Y".
        // Without a bracket, the whole text is the position and the person is empty.
        const qsizetype bracket = text.indexOf(u'[');
        QString holder = bracket < 0 ? QString() : text.mid(bracket + 1);
        holder.remove(u'[').remove(u']');
        // The department is the parent node's text.
        grid.SetTextMatrix(row, kHandlersDeptCol, node->Parent() ? node->Parent()->Text() : QString());
        grid.SetTextMatrix(row, kHandlersPositionCol, bracket < 0 ? text : text.left(bracket));
        grid.SetTextMatrix(row, kPersonCol, holder);
        // Puts the picked person into the editor so that it shows the same text as the cell.
        Text1->SetText(grid.TextMatrix(row, kPersonCol));
        TreeView1->hide();
        return;
    }
    // The department's tag holds the filter its positions were last loaded under. An equal filter
    // means those children are current and are not reread.
    const QString filter = 属性条件();
    if (filter == node->Tag())
        return;
    LoadFilteredPositions(node->Text(), node->Key());
    node->SetTag(filter);
    node->SetExpanded(true);
}

void frm合同事务处理人设置::LoadFilteredPositions(const QString& text, const QString& key)
{
    TreeNode* department = TreeView1->Node(key);
    if (!department)
        return;
    QStringList loaded;
    // The position keys are collected first and removed afterwards, so the Child/Next walk does
    // not run over nodes being removed.
    for (TreeNode* child = department->Child(); child; child = child->Next()) {
        if (child->Key().startsWith(kPositionKey))
            loaded << child->Key();
    }
    for (const QString& position : loaded)
        (void)TreeView1->Remove(position);

    QStringList codes;
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->Selected(i))
            codes << CodeOfItem(List1->List(i));
    }
    // The old positions are already removed, so with no attributes ticked the department shows no
    // positions.
    if (codes.isEmpty()) {
        tellHandlers(QStringLiteral("请选择岗位属性条件！"));
        return;
    }
    // The department code comes from the node text, while the node is found by its key.
    const db::Result<QList<HandlerPosition>> positions = ReadFilteredPositions(codes, CodeOfItem(text));
    if (!positions) {
        ReportContractFailure(positions.error());
        return;
    }
    // The key joins the holder number and position code after the prefix. The text uses the
    // bracket form that TreeView1_NodeClick splits apart.
    for (const HandlerPosition& p : *positions) {
        (void)TreeView1->Add(key, KeyedTree::Relation::Child, kPositionKey + u' ' + p.holderNo + u' ' + p.code,
                             CodeNameLine(p.code, p.name) + u'[' + CodeNameLine(p.holderNo, p.holderName) + u']',
                             kPositionImage);
    }
    // No matching positions means the department's categories lack the attributes, so the tree
    // closes and focus moves to the category settings button.
    if (positions->isEmpty()) {
        tellHandlers(QStringLiteral("部门【") + text
                     + QStringLiteral("】的岗位类别没有关联岗位属性，\n请在岗位类别设置中去关联！"));
        TreeView1->hide();
        Command4->setFocus();
    }
}
