/*
 * Builds and runs the bill-type dialog: a twelve-column grid listing the stored types, a frame of
 * boxes that edit one type, and four buttons to add, save, delete and close. Form_Load fills the
 * grid through LoadBillTypes, which selects row 1 and calls MSFlexGrid1_Click. That handler copies
 * the row's cells into the boxes and keeps the row's ID and code in m_loadedId and m_loadedCode.
 * Command2_Click checks the boxes, inserts or updates through the bill-type data calls, then reads
 * the stored row back and writes it into the grid with fillRow. m_adding, changed only through
 * setAdding, decides whether a save inserts or updates; an empty table forces adding with the add
 * button disabled.
 */
#include "charging/bill_types_dialog.h"

#include "charging/bill_types_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Shown on the first button while no type is being added; setAdding swaps it with kCancelAdd.
const QString kBillTypesAdd = QStringLiteral("新增");
const QString kCancelAdd = QStringLiteral("取消新增");
// fillRow writes this text into the fixed and no-number columns, and MSFlexGrid1_Click compares
// cells with it to set each check box, so both sides must use this one constant.
const QString kYes = QStringLiteral("是");
// Title of every database error box in this dialog.
const QString kBillTypesErrorTitle = QStringLiteral("提示");

// Client size in twips, the unit of every Place call here: the button row starts at 6420 and is
// 420 high, so it ends 240 above the bottom edge.
constexpr double kBillTypesClientWidth = 11280;
constexpr double kBillTypesClientHeight = 7080;
// The grid's blank space on both sides of a cell's text.
constexpr double kCellMarginsTwips = 90;

// Changes only the text colour in the label's own palette; the number goes through vb::VbColor, so
// it takes the same values as vb::kVbRed.
void setColour(QLabel* label, int vbColour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, vb::VbColor(vbColour));
    label->setPalette(palette);
}

} // namespace

frm票据类型设置::frm票据类型设置() : Form(QStringLiteral("frm票据类型设置"), MdiChild)
{
    SetCaption(QStringLiteral("票据类型设置"));

    // Column 0 is fixed and holds the row numbers. The format string names all twelve columns, and
    // the leading <, ^ and > of each caption set left, centred or right alignment; the last
    // column, colId, has no caption.
    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 120, 11040, 3600);
    MSFlexGrid1->setAccessibleName(QStringLiteral("票据类型"));
    MSFlexGrid1->SetCols(12);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(
        QStringLiteral("<序 |<类型代号   |<类型                                 |^定额票据|>面值 "
                       "|>每本份数|>最大金额|<种类  |<用途                           |>行数|^无编号|"));
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);
    // Only the caption row until Form_Load reads the table.
    MSFlexGrid1->SetRows(1);

    Frame1 = Place(new QFrame(this), QStringLiteral("Frame1"), 120, 3840, 11040, 2460);
    Frame1->setFrameShape(QFrame::Box);
    QWidget* frame = Frame1;
    // Each caption sits 45 twips below the top of the box it labels, so their texts line up; the
    // index only builds the name Label1_<index>.
    const auto label = [frame](int index, const QString& caption, double left, double top) {
        return PlaceLabel(frame, caption, left, top + 45, 960, 255, QStringLiteral("Label1_%1").arg(index));
    };
    constexpr double row1 = 180, row2 = 660, row3 = 1140, row4 = 1620;
    Text1 = PlaceLabelled(label(0, QStringLiteral("类型代号"), 180, row1), new TextBox(frame), QStringLiteral("Text1"),
                          1200, row1, 1800, 300);
    Text2 = PlaceLabelled(label(1, QStringLiteral("类型"), 3240, row1), new TextBox(frame), QStringLiteral("Text2"),
                          4260, row1, 3600, 300);
    // Clicking it runs Check1_Click, which decides whether the face value or the maximum amount is
    // typed.
    Check1 = Place(new CheckBox(QStringLiteral("定额票据"), frame), QStringLiteral("Check1"), 8100, row1, 1500, 300);
    Text3 = PlaceLabelled(label(2, QStringLiteral("面值"), 180, row2), new TextBox(frame), QStringLiteral("Text3"),
                          1200, row2, 1500, 300);
    PlaceLabel(frame, QStringLiteral("元"), 2760, row2 + 45, 240, 255, QStringLiteral("Label1_5"));
    Text4 = PlaceLabelled(label(3, QStringLiteral("每本份数"), 3240, row2), new TextBox(frame), QStringLiteral("Text4"),
                          4260, row2, 1500, 300);
    Text5 = PlaceLabelled(label(4, QStringLiteral("最大金额"), 6000, row2), new TextBox(frame), QStringLiteral("Text5"),
                          7020, row2, 1500, 300);
    Text6 = PlaceLabelled(PlaceLabel(frame, QStringLiteral("用途"), 180, row3 + 45, 960, 255, QStringLiteral("Label2")),
                          new TextBox(frame), QStringLiteral("Text6"), 1200, row3, 4560, 300);
    Combo1 = PlaceLabelled(label(6, QStringLiteral("票据种类"), 6000, row3),
                           new ComboBox(ComboBox::Style::DropDownCombo, frame), QStringLiteral("Combo1"), 7020, row3,
                           1500, 300);
    Combo1->AddItem(QStringLiteral("发票"));
    Combo1->AddItem(QStringLiteral("收据"));
    Combo1->SetText(QStringLiteral("发票"));
    Text7 = PlaceLabelled(label(8, QStringLiteral("票据行数"), 180, row4), new TextBox(frame), QStringLiteral("Text7"),
                          1200, row4, 1500, 300);
    // Starts at 0, which the hint below says means the number of lines is not limited.
    Text7->SetText(QStringLiteral("0"));
    setColour(PlaceLabel(frame, QStringLiteral("0表示行数不受限制"), 1200, row4 + 360, 2400, 255,
                         QStringLiteral("Label1_10")),
              0x000040C0);
    Check4 = Place(new CheckBox(QStringLiteral("入库时无票据编号"), frame), QStringLiteral("Check4"), 3240, row4, 2100,
                   300);
    setColour(PlaceLabel(frame, QStringLiteral("（入库时无票据编号的票据只适应广州地区）"), 5400, row4 + 45, 5400, 255,
                         QStringLiteral("Label1_11")),
              vb::kVbRed);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), kBillTypesAdd, 5400, 6420, 1320, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("确定"), 6840, 6420, 1320, 420);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 8280, 6420, 1320, 420);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("退出"), 9720, 6420, 1320, 420);
    // Save and delete stay off until MSFlexGrid1_Click loads a row, Command1_Click starts adding,
    // or forceAdding enables save.
    Command2->setEnabled(false);
    Command3->setEnabled(false);

    // Tab order follows this list, so the grid and the no-number box come last.
    QWidget* order[] = {Text1, Text2,    Check1,   Text3,    Text4,    Text5,       Text6, Combo1,
                        Text7, Command1, Command2, Command3, Command4, MSFlexGrid1, Check4};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Its panels are filled by ShowSessionInStatusBar in Form_Load.
    StatusBar2 = AddStatusBar(QStringLiteral("StatusBar2"));
    MakeSessionPanels(*StatusBar2);
    SetClientSizeTwips(kBillTypesClientWidth, kBillTypesClientHeight);

    // The face value takes whole numbers only.
    SetKeyPress(Text3, [](int& KeyAscii) {
        // 8 is Backspace, kept so digits can be erased; setting KeyAscii to 0 drops every other
        // key that is not a digit, so a decimal point cannot be typed either.
        if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9'))
            KeyAscii = 0;
    });

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    // While the type is fixed, each change of the face value is copied into the maximum amount.
    connect(Text3, &TextBox::Change, this, [this] { Text3_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frm票据类型设置::Form_Load()
{
    // Runs after the constructor, so the grid already has its twelve columns when widths and
    // alignments are set.
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar2);
    // Width 0 hides the ID column but its cells stay readable, which rowOfId and MSFlexGrid1_Click
    // depend on.
    MSFlexGrid1->SetColWidth(colId, 0);
    MSFlexGrid1->SetRows(1);
    for (int col = 0; col < MSFlexGrid1->Cols(); ++col)
        MSFlexGrid1->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    LoadBillTypes();
}

void frm票据类型设置::fillRow(int row, const BillTypeRow& type)
{
    // Cells in grid order from colCode to colId: the fixed flag shows 是 or 否, the no-number flag
    // shows 是 or nothing, and the ID shows as decimal text.
    const QString cells[] = {type.code,
                             type.name,
                             type.fixed ? kYes : QStringLiteral("否"),
                             type.faceValue,
                             type.copies,
                             type.maximum,
                             type.kind,
                             type.usage,
                             type.lines,
                             type.withoutNumbers ? kYes : QString(),
                             QString::number(type.id)};
    // cells[col - colCode] maps each column to its value; for example colFaceValue, 4, reads
    // cells[3], the face value. The number column 0 is left to the caller.
    for (int col = colCode; col <= colId; ++col)
        MSFlexGrid1->SetTextMatrix(row, col, cells[col - colCode]);
    // The captions leave room for a few digits only: a limit of 99999.99 cut to "9999.99" reads
    // as a tenth of itself.
    WidenColumnsToRow(*MSFlexGrid1, row, *this, kCellMarginsTwips, {colFaceValue, colCopies, colMaximum, colLines});
}

void frm票据类型设置::LoadBillTypes()
{
    // When the read fails, the error is shown and the grid and boxes keep what they held.
    const db::Result<QList<BillTypeRow>> types = ReadBillTypes();
    if (!types) {
        ReportDbError(types.error(), kBillTypesErrorTitle);
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    // Redraw is off while the rows are filled and is turned back on before anything is selected.
    grid.SetRedraw(false);
    // Cutting the grid to the caption row first drops every old data row before the grid is sized
    // to the new list.
    grid.SetRows(1);
    grid.SetRows(1 + int(types->size()));
    // row counts the filled rows, so it is still 0 after the loop when the table is empty.
    int row = 0;
    for (const BillTypeRow& type : *types) {
        ++row;
        grid.SetTextMatrix(row, colNumber, QString::number(row));
        fillRow(row, type);
    }
    grid.SetRedraw(true);
    // With an empty table the boxes keep their text and the dialog stays in forced adding.
    if (row == 0) {
        forceAdding();
        return;
    }
    // Loads the first type into the boxes the same way a user's click would.
    grid.SetRow(1);
    MSFlexGrid1_Click();
}

void frm票据类型设置::setAdding(bool adding, bool forced)
{
    // m_adding changes only here; Command2_Click reads it to choose between insert and update.
    m_adding = adding;
    Command1->setText(adding ? kCancelAdd : kBillTypesAdd);
    // forced disables the add/cancel button, so adding cannot be cancelled while there is no row
    // to return to; any later call without it enables the button again.
    Command1->setEnabled(!forced);
}

// No type to edit: adding until one is saved.
void frm票据类型设置::forceAdding()
{
    // Enables save and clears the loaded ID and code, so Command3_Click finds nothing to delete
    // and a save can only insert.
    setAdding(true, true);
    Command2->setEnabled(true);
    m_loadedId = 0;
    m_loadedCode.clear();
}

int frm票据类型设置::rowOfId(qint64 id) const
{
    // IDs are compared as the decimal text that fillRow wrote.
    const QString key = QString::number(id);
    // Searches the data rows from row 1 and returns the first match, or -1 when the ID is not
    // shown.
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row) {
        if (MSFlexGrid1->TextMatrix(row, colId) == key)
            return row;
    }
    return -1;
}

void frm票据类型设置::markRow(int row)
{
    // Selects from column 0 to the last column, so the highlight covers the whole row.
    MSFlexGrid1->SetRow(row);
    MSFlexGrid1->SetCol(0);
    MSFlexGrid1->SetColSel(MSFlexGrid1->Cols() - 1);
}

void frm票据类型设置::MSFlexGrid1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // There is nothing to load when only the caption row exists or when the current row is the
    // caption row.
    if (grid.Rows() < 2)
        return;
    const int row = grid.Row();
    if (row < 1)
        return;
    Command2->setEnabled(true);
    Command3->setEnabled(true);
    // Copies each cell into its box. Text5 is filled after Check1 and Text3, so it ends up holding
    // the stored maximum whatever Text3's change handler copied into it.
    Text1->SetText(grid.TextMatrix(row, colCode));
    Text2->SetText(grid.TextMatrix(row, colName));
    Check1->SetValue(grid.TextMatrix(row, colFixed) == kYes ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Text3->SetText(grid.TextMatrix(row, colFaceValue));
    Text4->SetText(grid.TextMatrix(row, colCopies));
    Text5->SetText(grid.TextMatrix(row, colMaximum));
    Combo1->SetText(grid.TextMatrix(row, colKind));
    Text6->SetText(grid.TextMatrix(row, colUsage));
    Text7->SetText(grid.TextMatrix(row, colLines));
    Check4->SetValue(grid.TextMatrix(row, colWithoutNumbers) == kYes ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    // The ID is read back from the hidden column; text that is not a number gives 0, which the
    // save and delete handlers treat as nothing loaded.
    m_loadedId = grid.TextMatrix(row, colId).toLongLong();
    m_loadedCode = grid.TextMatrix(row, colCode);
    markRow(row);
    // Leaves any adding, which also enables the add button again after forceAdding.
    setAdding(false);
}

void frm票据类型设置::Check1_Click()
{
    // For a fixed type the face value is typed and the maximum follows it through Text3_Change;
    // otherwise the maximum is typed and the face value is locked.
    const bool fixed = Check1->Value() != CheckBox::vbUnchecked;
    Text3->setEnabled(fixed);
    Text5->setEnabled(!fixed);
}

void frm票据类型设置::Text3_Change()
{
    // For example, a fixed type with face value 50 gets a maximum of 50 as the value is typed.
    if (Check1->Value() != CheckBox::vbUnchecked)
        Text5->SetText(Text3->Text());
}

void frm票据类型设置::Command1_Click()
{
    // Toggles adding. Starting empties the text boxes, sets the lines to 0, enables save and
    // disables delete; the check boxes and the kind keep their values.
    if (!m_adding) {
        setAdding(true);
        Command3->setEnabled(false);
        Command2->setEnabled(true);
        Text1->setFocus();
        for (TextBox* box : {Text1, Text2, Text3, Text4, Text5, Text6})
            box->SetText(QString());
        Text7->SetText(QStringLiteral("0"));
    } else {
        // Cancelling turns save and delete off and leaves the typed texts in the boxes until a row
        // is clicked.
        setAdding(false);
        Command3->setEnabled(false);
        Command2->setEnabled(false);
    }
}

void frm票据类型设置::refuse(const QString& text, TextBox* box)
{
    // Shows the message with the executable's name as title, then puts the focus on the box to
    // correct.
    ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, ExecutableName());
    box->setFocus();
}

bool frm票据类型设置::numberOrEmpty(TextBox* box)
{
    // The text is trimmed, so a box holding only blanks counts as empty and passes.
    const QString text = vb::Trim(box->Text());
    if (text.isEmpty() || vb::IsNumeric(text))
        return true;
    refuse(QStringLiteral("请输入数字"), box);
    return false;
}

void frm票据类型设置::Command2_Click()
{
    // The checks run in order and the first failure refuses and stops, so nothing is written until
    // every box passes.
    const bool fixed = Check1->Value() != CheckBox::vbUnchecked;
    if (vb::Trim(Text1->Text()).isEmpty())
        return refuse(QStringLiteral("请输入发票类型代号"), Text1);
    if (vb::Trim(Text2->Text()).isEmpty())
        return refuse(QStringLiteral("请输入发票类型"), Text2);
    // The face value is required only for a fixed type; otherwise it may stay empty, but it must
    // be a number when given.
    if (fixed && vb::Trim(Text3->Text()).isEmpty())
        return refuse(QStringLiteral("请输入面值"), Text3);
    if (!numberOrEmpty(Text3))
        return;
    // The copies per book are required and must be a number.
    if (vb::Trim(Text4->Text()).isEmpty())
        return refuse(QStringLiteral("请输入每本（箱）票据的份数"), Text4);
    if (!vb::IsNumeric(vb::Trim(Text4->Text())))
        return refuse(QStringLiteral("请输入数字"), Text4);
    // Both go into number columns.
    if (!numberOrEmpty(Text5) || !numberOrEmpty(Text7))
        return;

    BillTypeFields fields;
    // The code and texts are stored as typed; only the checks above trim them.
    fields.code = Text1->Text();
    fields.name = Text2->Text();
    fields.fixed = fixed;
    // Numbers go through vb::Val, after the checks have made sure each box is empty or numeric.
    fields.faceValue = vb::Val(Text3->Text());
    fields.copies = vb::Val(Text4->Text());
    fields.maximum = vb::Val(Text5->Text());
    fields.usage = Text6->Text();
    fields.kind = Combo1->Text();
    fields.lines = vb::Val(Text7->Text());
    fields.withoutNumbers = Check4->Value() != CheckBox::vbUnchecked;

    // One message covers both ways a code can be taken: the check finds it, or the insert rejects
    // it because another user stored the same code in between.
    const QString duplicate = fields.code + QStringLiteral("票据类型编号已经存在，请输入新的编号");
    const auto refuseDuplicate = [&] {
        ui::MsgBox(duplicate, ui::vbOKOnly);
        // Selecting the code lets the user type a new one straight over it.
        Text1->selectAll();
        Text1->setFocus();
    };

    // For an edit this is the loaded ID; when adding, it is replaced by the new row's ID.
    qint64 id = m_loadedId;
    if (m_adding) {
        const db::Result<bool> taken = BillTypeCodeTaken(fields.code);
        if (!taken)
            return ReportDbError(taken.error(), kBillTypesErrorTitle);
        if (*taken)
            return refuseDuplicate();
        const db::Result<qint64> added = AddBillType(fields);
        if (!added) {
            if (added.error().isUniqueViolation())
                return refuseDuplicate();
            return ReportDbError(added.error(), kBillTypesErrorTitle);
        }
        id = *added;
    } else {
        // No type is loaded, so there is nothing to update.
        if (m_loadedId == 0) {
            ui::MsgBox(QStringLiteral("请先选择要修改的票据类型"), ui::vbOKOnly + ui::vbInformation, ExecutableName());
            return;
        }
        // A type keeps its code: the suite's stocked bills refer to it.
        if (fields.code != m_loadedCode)
            return refuse(QStringLiteral("类型代号") + m_loadedCode + QStringLiteral("不能修改，请改回原代号"), Text1);
        if (const db::Status updated = UpdateBillType(m_loadedId, fields); !updated) {
            ReportDbError(updated.error(), kBillTypesErrorTitle);
            // Another user deleted the type: the grid shows what is stored.
            if (updated.error().isRowNotFound())
                LoadBillTypes();
            return;
        }
    }

    // Reads the stored row back so the grid shows what the table holds, not what was typed; if the
    // row has gone, the grid stays as it is.
    const db::Result<std::optional<BillTypeRow>> stored = ReadBillType(id);
    if (!stored)
        return ReportDbError(stored.error(), kBillTypesErrorTitle);
    if (!*stored)
        return;
    FlexGrid& grid = *MSFlexGrid1;
    // An added type gets a new last row. An edited type keeps its own row, found by ID, or gets a
    // new last row if it is no longer shown. With a caption row and two types, Rows is 3, so the
    // new row is 3 and is numbered 3.
    int row = m_adding ? -1 : rowOfId(id);
    if (row < 0) {
        row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetTextMatrix(row, colNumber, QString::number(row));
    }
    fillRow(row, **stored);
    markRow(row);
    // From here on the saved type is the loaded one, so the next save updates it.
    m_loadedId = id;
    m_loadedCode = (*stored)->code;
    setAdding(false);
}

void frm票据类型设置::Command3_Click()
{
    // There is nothing to delete while adding or when no type is loaded.
    if (m_adding || m_loadedId == 0)
        return;
    // Asks about the loaded code and stops unless the answer is yes.
    if (ui::MsgBox(QStringLiteral("是否确认要删除") + m_loadedCode + u'?', ui::vbYesNo) != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteBillType(m_loadedId); !deleted) {
        ReportDbError(deleted.error(), kBillTypesErrorTitle);
        // If the type was deleted elsewhere, the grid reloads from the table.
        if (deleted.error().isRowNotFound())
            LoadBillTypes();
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    // Rows of 2 means only the caption row and the deleted type are left.
    if (grid.Rows() <= 2) {
        // The last type: the fields keep it, ready to be added again.
        grid.SetRows(1);
        forceAdding();
        return;
    }
    // Finds the deleted type by ID, falling back to the current row.
    int row = rowOfId(m_loadedId);
    if (row < 0)
        row = grid.Row();
    grid.RemoveItem(row);
    // Rows below move up one and are renumbered: deleting row 2 of three types turns the old row 3
    // into row 2, labelled 2.
    for (int r = row; r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, colNumber, QString::number(r));
    // Selects the row that took the deleted one's place, or the new last row: deleting row 3 of
    // three leaves Rows at 3, so row 2 is selected and loaded.
    grid.SetRow(std::min(row, grid.Rows() - 1));
    MSFlexGrid1_Click();
}

void frm票据类型设置::Command4_Click() { Unload(); }
