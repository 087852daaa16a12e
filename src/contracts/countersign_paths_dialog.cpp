/*
 * Builds and drives the countersign paths dialog. The constructor lays out the grid, the typed box
 * and the document panel, then registers each column with a GridCellEditor, so cell clicks reach
 * numberClicked, save, stopOrRestore and the open methods. 刷新路径 rebuilds every row from
 * ReadCountersignPaths for m_typeCode and ends with appendNewRow, so the last row is the unsaved
 * one. rowId tells saved rows, which carry a numeric ID in the hidden last column, from that new
 * row. Write failures go through reportWriteFailure, which reloads the list when the path has
 * gone.
 */
#include "contracts/countersign_paths_dialog.h"

#include "contracts/contracts_ui.h"
#include "contracts/countersign_paths_data.h"
#include "contracts/path_steps_dialog.h"
#include "contracts/pick_lists_dialog.h"
#include "documents/seal_assignment_dialog.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/lists.h"
#include "shell/session.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Column 0 holds the row number. Column 12 has width 0 and holds the path ID that rowId reads, so
// it must stay the last of the 13 columns set below.
constexpr int kNumberCol = 1;
constexpr int kCountersignPathsNameCol = 2;
constexpr int kSingleCol = 3;
constexpr int kHeadCol = 4;
constexpr int kNoteCol = 5;
constexpr int kCountersignPathsSaveCol = 6;
constexpr int kCountersignPathsStopCol = 7;
constexpr int kCoverageCol = 8;
constexpr int kStepsCol = 9;
constexpr int kSealCol = 10;
constexpr int kDocumentCol = 11;
constexpr int kCountersignPathsIdCol = 12;

// The tick is both written and compared as text, so a cell counts as ticked only when it holds
// exactly this string.
const QString kCountersignPathsTick = QStringLiteral("√");
const QString kCountersignPathsSave = QStringLiteral("保存");
const QString kCountersignPathsStop = QStringLiteral("终止");
const QString kCountersignPathsRestore = QStringLiteral("恢复");
const QString kCountersignPathsSet = QStringLiteral("设置");
const QString kNone = QStringLiteral("无");

QColor blue() { return vb::VbColor(vb::kVbBlue); }
QColor red() { return vb::VbColor(vb::kVbRed); }
QColor teal() { return QColor(13, 142, 139); }
QColor cyan() { return QColor(0, 255, 255); }

// The red dot of a set seal or document.
QPixmap setDot()
{
    // A 10×10 transparent pixmap with a 9-pixel red disc inset by half a pixel, so the antialiased
    // edge stays inside the pixmap.
    QPixmap dot(10, 10);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(red());
    p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
    return dot;
}

} // namespace

// 新增路径 and numberClicked compare the number cell against this text: while it is unchanged, the
// number is generated on insert.
const QString frm合同审批会签路径::kGenerated = QStringLiteral("<保存时自动生成>");

frm合同审批会签路径::frm合同审批会签路径() : Form(QStringLiteral("frm合同审批会签路径"), TopLevel)
{
    SetCaption(QStringLiteral("合同审批（会签）路径设置"));

    Label1 = PlaceLabel(this, QString(), 120, 120, 7800, 360, QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setPointSize(11);
    heading.setBold(true);
    Label1->setFont(heading);
    Check1 = Place(new CheckBox(QStringLiteral("查看已终止的路径"), this), QStringLiteral("Check1"), 8400, 150, 2400, 300);
    QLabel* legendDot = Place(new QLabel(this), QStringLiteral("Image1"), 11100, 195, 210, 210);
    legendDot->setPixmap(setDot());
    legendDot->setAccessibleName(QStringLiteral("已设置的标记"));
    PlaceLabel(this, QStringLiteral("已设置"), 11340, 165, 900, 255);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 540, 13260, 5940);
    MSFlexGrid1->setAccessibleName(QStringLiteral("审批（会签）路径"));
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetCols(13);
    grid.SetFormatString(QStringLiteral("序|<路径编号|<审批（会签）路径名称|^单级|^主管审批|<相关说明|^保存|^终止|^覆盖范围|"
                                        "^路径详细|^用印设置|^文件名称|"));
    // One width per column of the 13; the zero width hides the ID column.
    const int widths[] = {480, 1700, 2300, 600, 900, 2100, 600, 600, 900, 900, 900, 900, 0};
    for (int col = 0; col < 13; ++col) {
        grid.SetColWidth(col, widths[col]);
        grid.SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    }

    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 0, 0, 1200, 300);
    QPalette lightBlue = Text1->palette();
    lightBlue.setColor(QPalette::Base, QColor(192, 192, 255));
    Text1->setPalette(lightBlue);
    Text1->setAccessibleName(QStringLiteral("单元格"));

    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 0, 0, 5400, 4200);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Raised);
    Picture1->setAutoFillBackground(true);
    Label2 = PlaceLabel(Picture1, QStringLiteral("对应行政文件名称设置"), 30, 30, 5340, 330, QStringLiteral("Label2"));
    Label2->setAutoFillBackground(true);
    Label2->setStyleSheet(QStringLiteral("QLabel { color: white; padding-left: 4px; background: qlineargradient("
                                         "x1:0, y1:0, x2:1, y2:0, stop:0 rgb(0,0,160), stop:1 rgb(120,160,255)); }"));
    Image3 = Place(new QLabel(Picture1), QStringLiteral("Image3"), 5040, 60, 270, 270);
    Image3->setPixmap(ClosePicture(Qt::white));
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setAccessibleName(QStringLiteral("关闭"));
    Image3->setToolTip(QStringLiteral("关闭"));
    List1 = Place(new ListBox(Picture1), QStringLiteral("List1"), 120, 480, 5160, 3060);
    List1->setAccessibleName(QStringLiteral("对应行政文件名称"));
    Command2 = PlaceButton(Picture1, QStringLiteral("Command2"), QStringLiteral("确定"), 2760, 3660, 1140, 400);
    Command1 = PlaceButton(Picture1, QStringLiteral("Command1"), QStringLiteral("取消"), 4080, 3660, 1140, 400);

    SetClientSizeTwips(13500, 6600);

    m_cells = new GridCellEditor(grid);
    const GridCellEditor::TextColumn typed{Text1, GridCellEditor::KeyFilter::None,
                                           GridCellEditor::Focus::SelectAllFromStart};
    // The number column is custom, so numberClicked can refuse it on saved rows, whose numbers
    // cannot change.
    m_cells->SetCustomColumn(kNumberCol, [this] { numberClicked(); });
    m_cells->SetTextColumn(kCountersignPathsNameCol, typed);
    m_cells->SetTextColumn(kNoteCol, typed);
    m_cells->SetTickColumn(kSingleCol, kCountersignPathsTick);
    m_cells->SetTickColumn(kHeadCol, kCountersignPathsTick);
    // Each entry pairs a word with its colour and action. 刷新路径 writes 恢复 for stopped rows, and
    // writeActiveWords writes 终止.
    m_cells->SetActionColumn(kCountersignPathsSaveCol, {{kCountersignPathsSave, blue(), [this] { save(); }}});
    m_cells->SetActionColumn(kCountersignPathsStopCol,
                             {{kCountersignPathsStop, red(), [this] { stopOrRestore(false); }},
                              {kCountersignPathsRestore, red(), [this] { stopOrRestore(true); }}});
    m_cells->SetActionColumn(kCoverageCol, {{kCountersignPathsSet, QColor(), [this] { openCoverage(); }}});
    m_cells->SetActionColumn(kStepsCol, {{kCountersignPathsSet, QColor(), [this] { openSteps(); }}});
    m_cells->SetActionColumn(kSealCol, {{kCountersignPathsSet, QColor(), [this] { openSeal(); }}});
    m_cells->SetActionColumn(kDocumentCol, {{kCountersignPathsSet, QColor(), [this] { openDocumentPanel(); }}});
    // Keys move only among the typed and ticked columns 1 to 5 and stay put at either end.
    m_cells->SetKeyRange(kNumberCol, kNoteCol, GridCellEditor::RangeEnd::Stay, GridCellEditor::Arrows::AtTextEdge);
    m_cells->SetHideWhenCellLeaves(true);
    m_cells->AttachPanel(Picture1, Image3);
    m_cells->SetHideOnScroll({Text1});

    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frm合同审批会签路径::Form_Load()
{
    // LoadDocumentList runs only here and not on activation, so documents added while the dialog
    // is open are listed only after it is loaded again.
    MSFlexGrid1->SetRows(2);
    LoadDocumentList();
}

void frm合同审批会签路径::Form_Activate() { 刷新路径(); }

void frm合同审批会签路径::Check1_Click() { 刷新路径(); }

// Returns none for fixed rows, for rows past the end and for the new row, whose ID cell is empty
// so toLongLong fails.
std::optional<qint64> frm合同审批会签路径::rowId(int row) const
{
    const FlexGrid& grid = *MSFlexGrid1;
    if (row < grid.FixedRows() || row >= grid.Rows())
        return std::nullopt;
    bool numeric = false;
    const qint64 id = grid.TextMatrix(row, kCountersignPathsIdCol).toLongLong(&numeric);
    return numeric ? std::optional<qint64>(id) : std::nullopt;
}

// Writes only 保存, 终止 and the coverage and steps words. The seal and document cells are written
// only by 刷新路径, so a row saved or restored here shows them only after the next reload.
void frm合同审批会签路径::writeActiveWords(int row, bool reloaded)
{
    FlexGrid& grid = *MSFlexGrid1;
    m_cells->WriteActionWord(row, kCountersignPathsSaveCol, kCountersignPathsSave);
    m_cells->WriteActionWord(row, kCountersignPathsStopCol, kCountersignPathsStop);
    for (int col : {kCoverageCol, kStepsCol}) {
        // A reloaded list shows them teal on cyan; a row saved or restored just now, cyan.
        m_cells->WriteActionWord(row, col, kCountersignPathsSet, reloaded ? teal() : cyan());
        grid.SetCellBackColor(row, col, reloaded ? cyan() : QColor());
    }
}

// The new row gets no row number and no ID, and only 保存 as an action. The blue placeholder marks a
// number that is still to be generated.
void frm合同审批会签路径::appendNewRow()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetTextMatrix(row, kNumberCol, kGenerated);
    grid.SetCellForeColor(row, kNumberCol, blue());
    m_cells->WriteActionWord(row, kCountersignPathsSaveCol, kCountersignPathsSave);
}

void frm合同审批会签路径::刷新路径()
{
    // The editor never outlives the rows it was opened over.
    m_cells->HideControls();
    // On a failed read the grid keeps its old rows, because it has not been cleared yet.
    const db::Result<QList<CountersignPath>> paths = ReadCountersignPaths(m_typeCode,
                                                                          Check1->Value() == CheckBox::vbChecked);
    if (!paths) {
        ReportContractFailure(paths.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    // Truncates to the fixed rows, dropping every data row and the new row before the rebuild.
    grid.SetRows(grid.FixedRows());
    const QPixmap dot = setDot();
    for (const CountersignPath& path : *paths) {
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        // The row number is the grid row index, so with one fixed row the first path shows 1.
        grid.SetTextMatrix(row, 0, QString::number(row));
        grid.SetTextMatrix(row, kNumberCol, path.number);
        grid.SetTextMatrix(row, kCountersignPathsNameCol, path.name);
        grid.SetTextMatrix(row, kSingleCol, path.singleLevel ? kCountersignPathsTick : QString());
        grid.SetTextMatrix(row, kHeadCol, path.headApproval ? kCountersignPathsTick : QString());
        grid.SetTextMatrix(row, kNoteCol, path.note);
        grid.SetTextMatrix(row, kCountersignPathsIdCol, QString::number(path.id));
        // Stopped rows get only 恢复: no 保存, no 设置 cells and no seal or document marks.
        if (path.stopped) {
            m_cells->WriteActionWord(row, kCountersignPathsStopCol, kCountersignPathsRestore);
            continue;
        }
        writeActiveWords(row, true);
        for (const auto& [col, set] : {std::pair{kSealCol, path.hasSeal}, std::pair{kDocumentCol, path.hasDocument}}) {
            m_cells->WriteActionWord(row, col, kCountersignPathsSet, teal());
            grid.SetCellBackColor(row, col, cyan());
            if (set)
                grid.SetCellPicture(row, col, dot);
        }
    }
    FitRowNumbers(grid);
    // Appended after FitRowNumbers; the new row has no number of its own.
    appendNewRow();
    grid.SetRedraw(true);
    // Selects the 保存 cell of the new row, ready for entry.
    grid.SetRow(grid.Rows() - 1);
    grid.SetCol(kCountersignPathsSaveCol);
}

void frm合同审批会签路径::numberClicked()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // Only the new row takes a number; the placeholder gives way to an empty box at once.
    if (rowId(row))
        return;
    // If the user then leaves the box empty, the cell no longer equals kGenerated, so 新增路径 refuses
    // it as a blank number instead of generating one.
    if (grid.TextMatrix(row, kNumberCol) == kGenerated)
        grid.SetTextMatrix(row, kNumberCol, QString());
    m_cells->PlaceEditor(*Text1, GridCellEditor::Focus::SelectAllFromStart);
}

void frm合同审批会签路径::refuse(const QString& text, int col)
{
    // After the message, the current column moves to the offending cell before Dispatch, so the
    // editor acts on that cell instead of the 保存 cell.
    ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
    MSFlexGrid1->SetCol(col);
    m_cells->Dispatch();
}

qint64 frm合同审批会签路径::新增路径()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    const QString number = grid.TextMatrix(row, kNumberCol);
    const QString name = grid.TextMatrix(row, kCountersignPathsNameCol);
    const QString nameEmpty = QStringLiteral("路径名称为空，请输入新的路径名称！");
    PathWrite path;
    path.typeCode = m_typeCode;
    // A typed number is checked in this order: blank, then taken by any path of any type, then
    // blank name. For example, a number already used under another type is refused before the name
    // is looked at.
    if (number == kGenerated) {
        if (name.trimmed().isEmpty()) {
            refuse(nameEmpty, kCountersignPathsNameCol);
            return 0;
        }
    } else {
        if (number.trimmed().isEmpty()) {
            refuse(QStringLiteral("路径编号不能为空，请输入新的路径编号！"), kNumberCol);
            return 0;
        }
        // This check can pass while another user inserts the same number. InsertCountersignPath
        // then returns none, and that case is handled below.
        const db::Result<bool> taken = PathNumberTaken(number);
        if (!taken) {
            ReportContractFailure(taken.error());
            return 0;
        }
        if (*taken) {
            refuse(QStringLiteral("您输入的路径编号【") + number + QStringLiteral("】已经存在，请重新输入！"), kNumberCol);
            return 0;
        }
        if (name.trimmed().isEmpty()) {
            refuse(nameEmpty, kCountersignPathsNameCol);
            return 0;
        }
        path.number = number;
    }
    path.name = name;
    path.note = grid.TextMatrix(row, kNoteCol);
    path.singleLevel = grid.TextMatrix(row, kSingleCol) == kCountersignPathsTick;
    path.headApproval = grid.TextMatrix(row, kHeadCol) == kCountersignPathsTick;
    path.user = LoginSession.gUserCode;
    const db::Result<std::optional<NewPath>> added = InsertCountersignPath(path);
    if (!added) {
        // A type another user deleted: the list shows what is stored.
        reportWriteFailure(added.error());
        return 0;
    }
    // None means a typed number was taken between the check and the insert, so the message quotes
    // the typed number.
    if (!*added) {
        refuse(QStringLiteral("您输入的路径编号【") + number + QStringLiteral("】已经存在，请重新输入！"), kNumberCol);
        return 0;
    }
    // The cell now shows the stored number, which for a placeholder row is the generated one. The
    // colour returns to the default once the number is no longer a placeholder.
    grid.SetTextMatrix(row, kNumberCol, (*added)->number);
    grid.SetCellForeColor(row, kNumberCol, QColor());
    return (*added)->id;
}

bool frm合同审批会签路径::修改路径()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    PathWrite path;
    path.name = grid.TextMatrix(row, kCountersignPathsNameCol);
    // The name is checked before the ID, so even a row without an ID reports a blank name. Only
    // the name, note and ticks are written; the number never changes.
    if (path.name.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入路径名称"));
        return false;
    }
    path.note = grid.TextMatrix(row, kNoteCol);
    path.singleLevel = grid.TextMatrix(row, kSingleCol) == kCountersignPathsTick;
    path.headApproval = grid.TextMatrix(row, kHeadCol) == kCountersignPathsTick;
    const std::optional<qint64> id = rowId(row);
    if (!id)
        return false;
    if (const db::Status updated = UpdateCountersignPath(*id, path); !updated) {
        reportWriteFailure(updated.error());
        return false;
    }
    return true;
}

void frm合同审批会签路径::reportWriteFailure(const db::Error& error)
{
    ReportContractFailure(error);
    // A missing row means another user changed the list, so it is read again; other errors leave
    // the grid as typed.
    if (error.isRowNotFound())
        刷新路径();
}

void frm合同审批会签路径::save()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // A saved row is updated in place; only the new row inserts.
    if (rowId(row)) {
        修改路径();
        return;
    }
    const qint64 id = 新增路径();
    if (id == 0)
        return;
    // The ID is written before the new row is appended, so rowId now finds it and the next 保存 on
    // this row goes to 修改路径.
    grid.SetTextMatrix(row, 0, QString::number(row));
    FitRowNumbers(grid);
    grid.SetTextMatrix(row, kCountersignPathsIdCol, QString::number(id));
    writeActiveWords(row, false);
    appendNewRow();
}

void frm合同审批会签路径::stopOrRestore(bool restore)
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    const std::optional<qint64> id = rowId(row);
    if (!id)
        return;
    const QString question = restore ? QStringLiteral("是否希望恢复这个审批（会签）路径？")
                                     : QStringLiteral("确认终止这个审批（会签）路径？");
    // Anything but Yes leaves the path unchanged.
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return;
    const db::Status written = restore ? RestoreCountersignPath(*id, LoginSession.gUserCode)
                                       : StopCountersignPath(*id, LoginSession.gUserCode);
    if (!written) {
        reportWriteFailure(written.error());
        return;
    }
    // A stopped path leaves the list unless Check1 is ticked, so the list is read again. A
    // restored row stays where it is and gets its active words back.
    if (!restore) {
        刷新路径();
        return;
    }
    writeActiveWords(row, true);
}

void frm合同审批会签路径::openSteps()
{
    const FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    PathStepsContext context;
    context.heading = QStringLiteral("编辑“") + grid.TextMatrix(row, kNumberCol) + u' '
                    + grid.TextMatrix(row, kCountersignPathsNameCol) + QStringLiteral("”的详细路径");
    // The number as shown is passed on, so steps stay linked to the path by its number.
    context.pathNumber = grid.TextMatrix(row, kNumberCol);
    context.typeCode = m_typeCode;
    // As shown, an unsaved tick included.
    context.singleLevel = grid.TextMatrix(row, kSingleCol) == kCountersignPathsTick;
    ShowPathSteps(context);
}

void frm合同审批会签路径::openCoverage()
{
    const FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    const QString number = grid.TextMatrix(row, kNumberCol);
    ShowPathCoverage(QStringLiteral("编辑“") + number + u' ' + grid.TextMatrix(row, kCountersignPathsNameCol)
                         + QStringLiteral("”的部门"),
                     number);
}

void frm合同审批会签路径::openSeal()
{
    // The list is reloaded afterwards so the red dot follows the seal set in that dialog.
    ShowContractPathSealAssignment(MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kNumberCol));
    刷新路径();
}

void frm合同审批会签路径::LoadDocumentList()
{
    List1->Clear();
    List1->AddItem(kNone);
    const db::Result<QList<CodeName>> documents = ReadLinkableDocuments();
    if (!documents) {
        ReportContractFailure(documents.error());
    } else {
        for (const CodeName& document : *documents)
            List1->AddItem(CodeNameLine(document.code, document.name));
    }
    List1->SetListIndex(0);
}

void frm合同审批会签路径::openDocumentPanel()
{
    // The panel opens first, then the path's stored link is selected in the list.
    m_cells->ShowPanel(*Picture1);
    ShowLinkedDocument();
}

void frm合同审批会签路径::ShowLinkedDocument()
{
    const db::Result<std::optional<PathDocument>> linked = ReadPathDocument(
        MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kNumberCol));
    if (!linked) {
        ReportContractFailure(linked.error());
        return;
    }
    // No path with that number, or a link stored as NULL, selects 无.
    if (!*linked || (*linked)->number.isEmpty()) {
        List1->SetListIndex(0);
        return;
    }
    // A document revoked or renamed since is no line of the list: nothing is chosen.
    const QString line = (*linked)->number + u' ' + (*linked)->name;
    int found = -1;
    // The search starts at 1 so 无 is never matched. When nothing matches, the index stays -1 and
    // no line is selected.
    for (int i = 1; i < List1->ListCount() && found < 0; ++i) {
        if (List1->List(i) == line)
            found = i;
    }
    List1->SetListIndex(found);
}

void frm合同审批会签路径::Command2_Click()
{
    const int index = List1->ListIndex();
    const std::optional<qint64> id = rowId(MSFlexGrid1->Row());
    // Nothing chosen (the stored document is no longer listed): the link stays as it is.
    if (index >= 0 && id) {
        // 无 yields an empty number and name, which stores NULL. Otherwise the text splits at the
        // first space: "D01 合同管理办法" gives number "D01" and name "合同管理办法", and later spaces stay in
        // the name.
        const QString line = index == 0 ? QString() : List1->List(index);
        const qsizetype blank = line.indexOf(u' ');
        const QString number = blank < 0 ? line : line.left(blank);
        const QString name = blank < 0 ? QString() : line.mid(blank + 1);
        if (const db::Status written = WritePathDocument(*id, number, name); !written) {
            reportWriteFailure(written.error());
            // A path that has gone has no document to choose any more.
            if (written.error().isRowNotFound())
                m_cells->ClosePanel(*Picture1);
            return;
        }
        // The reload shows or clears the red dot of the document cell.
        刷新路径();
    }
    m_cells->ClosePanel(*Picture1);
}

void frm合同审批会签路径::Command1_Click() { m_cells->ClosePanel(*Picture1); }

void ShowCountersignPaths(const QString& heading, const QString& typeCode)
{
    frm合同审批会签路径* form = LoadForm<frm合同审批会签路径>();
    form->Label1->setText(heading);
    // The type code is set before ShowModal, because the reload on activation reads it.
    form->SetLabel1Tag(typeCode);
    form->ShowModal();
}
