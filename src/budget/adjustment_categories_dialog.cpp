/*
 * Builds and runs the budget-adjustment category dialog: a grid of categories, two edit boxes and
 * four buttons, with each change written to the database at once through the adjustment_data
 * functions. Loading fills the grid with row numbers and the database ID in column 3. A grid click
 * copies a row into the boxes and records its ID in m_chosenId, which 确定 later uses to find the
 * row to update. m_adding, shown by Command1's caption, decides whether 确定 inserts or updates. A
 * failed edit or delete of a category that has gone clears the choice and reloads the grid.
 */
#include "budget/adjustment_categories_dialog.h"

#include "budget/adjustment_data.h"
#include "budget/budget_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Command1's two captions; SetAdding switches between them, so the caption always shows the mode.
const QString kAdjustmentCategoriesAdd = QStringLiteral("新增");
const QString kAdjustmentCategoriesCancel = QStringLiteral("取消");
// The client area in twips, as SetClientSizeTwips takes it.
constexpr double kAdjustmentCategoriesClientWidth = 5055;
constexpr double kAdjustmentCategoriesClientHeight = 3780;
// Extra width added to a column beyond its widest text when rows are widened.
constexpr double kAdjustmentCategoriesCellMargin = 90;

// The ID column has an empty heading in the format string; ChosenRow and the delete read the
// database ID from it, so it must hold the ID as decimal text.
enum CategoryColumn : int { kCategoryNumber = 0, kCategoryName = 1, kCategoryDescription = 2, kCategoryId = 3 };

} // namespace

frm预算调整科目类别设置::frm预算调整科目类别设置() : Form(QStringLiteral("frm预算调整科目类别设置"), TopLevel)
{
    SetCaption(QStringLiteral("预算调整科目类别设置"));
    // A fixed dialog: no minimise or maximise button, no button of its own in the taskbar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    SetClientSizeTwips(kAdjustmentCategoriesClientWidth, kAdjustmentCategoriesClientHeight);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 30, 30, 4965, 1935);
    MSFlexGrid1->setAccessibleName(QStringLiteral("预算调整科目类别"));
    MSFlexGrid1->SetCols(4);
    MSFlexGrid1->SetFormatString(QStringLiteral("序|科目类型   |说明                            |"));
    // Only the header row at first; data rows are 1 and up, and every handler treats row 0 as no
    // row.
    MSFlexGrid1->SetRows(1);

    Label1[0] = PlaceLabel(this, QStringLiteral("科目类型"), 60, 2130, 720, 180, QStringLiteral("Label1_0"));
    Text1[0] = PlaceLabelled(Label1[0], new TextBox(this), QStringLiteral("Text1_0"), 840, 2070, 2295, 300);
    Label1[1] = PlaceLabel(this, QStringLiteral("说明"), 60, 2460, 360, 180, QStringLiteral("Label1_1"));
    Text1[1] = PlaceLabelled(Label1[1], new TextBox(this), QStringLiteral("Text1_1"), 840, 2400, 4125, 300);

    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("删除"), 450, 3180, 945, 345);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), kAdjustmentCategoriesAdd, 1920, 3180, 945, 345);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("确定"), 2910, 3180, 945, 345);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("退出"), 3900, 3180, 945, 345);
    // Delete stays off until a row is clicked or added, so it never acts on a row the boxes do not
    // show.
    Command4->setEnabled(false);

    setTabOrder(MSFlexGrid1, Text1[0]);
    setTabOrder(Text1[0], Text1[1]);
    setTabOrder(Text1[1], Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    // Delete is reached last by Tab, although it is placed leftmost.
    setTabOrder(Command3, Command4);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frm预算调整科目类别设置::Form_Load()
{
    CenterOnScreen(*this);
    LoadCategories();
}

void frm预算调整科目类别设置::LoadCategories()
{
    FlexGrid& grid = *MSFlexGrid1;
    // The grid is cut back to its header before the read, so a failed read leaves it empty, not
    // stale.
    grid.SetRows(1);
    const db::Result<QList<AdjustmentCategory>> categories = ReadAdjustmentCategories();
    if (!categories) {
        ShowBudgetError(categories.error());
    } else {
        // The widener grows columns 0 to 2 to fit each row as it is added; the ID column is never
        // widened.
        ColumnWidener widen(grid, *this, kAdjustmentCategoriesCellMargin);
        for (const AdjustmentCategory& category : *categories) {
            const int row = grid.Rows();
            grid.SetRows(row + 1);
            grid.SetRow(row);
            // Rows are appended after the header, so the number equals the grid row: the first
            // category goes to row 1 and shows "1".
            grid.SetTextMatrix(row, kCategoryNumber, QString::number(row));
            grid.SetTextMatrix(row, kCategoryName, category.name);
            grid.SetTextMatrix(row, kCategoryDescription, category.description);
            grid.SetTextMatrix(row, kCategoryId, QString::number(category.id));
            widen.toRow(row, {kCategoryNumber, kCategoryName, kCategoryDescription});
        }
    }
    // With no categories (only the header left) the dialog starts in adding mode, so 确定 inserts at
    // once; with rows it is edit mode with nothing chosen.
    SetAdding(grid.Rows() < 2);
}

void frm预算调整科目类别设置::SetAdding(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? kAdjustmentCategoriesCancel : kAdjustmentCategoriesAdd);
}

void frm预算调整科目类别设置::SelectWholeRow(int row, int lastCol)
{
    MSFlexGrid1->SetRow(row);
    MSFlexGrid1->SetCol(0);
    MSFlexGrid1->SetRowSel(row);
    MSFlexGrid1->SetColSel(lastCol);
}

void frm预算调整科目类别设置::WidenRow(int row)
{
    WidenColumnsToRow(*MSFlexGrid1, row, *this, kAdjustmentCategoriesCellMargin,
                      {kCategoryNumber, kCategoryName, kCategoryDescription});
}

// The chosen row is found by its ID rather than by Row(), because loading, deleting or keyboard
// moves change the current row without changing what the boxes show.
int frm预算调整科目类别设置::ChosenRow() const
{
    if (m_chosenId.isEmpty())
        return 0;
    // Row 0 is the header, so the search starts at 1; an ID no longer in the grid gives 0.
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row) {
        if (MSFlexGrid1->TextMatrix(row, kCategoryId) == m_chosenId)
            return row;
    }
    return 0;
}

void frm预算调整科目类别设置::MSFlexGrid1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // Clicks on an empty grid or on the header row are ignored and leave the boxes as they are.
    if (grid.Rows() < 2 || row < 1)
        return;
    Text1[0]->SetText(grid.TextMatrix(row, kCategoryName));
    Text1[1]->SetText(grid.TextMatrix(row, kCategoryDescription));
    // This ID is what a later 确定 in edit mode updates.
    m_chosenId = grid.TextMatrix(row, kCategoryId);
    SetAdding(false);
    Command4->setEnabled(true);
    // Cols() - 1 selects through the ID column as well.
    SelectWholeRow(row, grid.Cols() - 1);
}

void frm预算调整科目类别设置::Command1_Click()
{
    // Entering adding mode keeps the boxes' texts but selects the name so typing replaces it;
    // delete is turned off while adding.
    if (!m_adding) {
        SetAdding(true);
        Command4->setEnabled(false);
        Text1[0]->setFocus();
        Text1[0]->selectAll();
        return;
    }
    // 取消 returns to edit mode and reloads the boxes from the current row; with no data rows the
    // click handler returns at once, leaving edit mode with nothing chosen.
    SetAdding(false);
    MSFlexGrid1_Click();
}

void frm预算调整科目类别设置::Command2_Click()
{
    const QString name = Text1[0]->Text();
    const QString description = Text1[1]->Text();
    FlexGrid& grid = *MSFlexGrid1;

    if (m_adding) {
        // Only the name is required; the description may stay empty.
        if (name.isEmpty()) {
            ui::MsgBox(QStringLiteral("请输入科目类别"), ui::vbOKOnly);
            return;
        }
        // Names are checked against the database before the insert, so a duplicate is refused with
        // a message rather than stored.
        const db::Result<bool> exists = AdjustmentCategoryExists(name);
        if (!exists) {
            ShowBudgetError(exists.error());
            return;
        }
        if (*exists) {
            ui::MsgBox(name + QStringLiteral("科目类别已经设置"), ui::vbOKOnly);
            return;
        }
        const db::Result<qint64> id = AddAdjustmentCategory(name, description);
        if (!id) {
            ShowBudgetError(id.error());
            return;
        }
        // The new row goes at the end: with a header and two rows, Rows() is 3, so the category
        // lands in row 3 numbered "3".
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetRow(row);
        grid.SetTextMatrix(row, kCategoryNumber, QString::number(row));
        grid.SetTextMatrix(row, kCategoryName, name);
        grid.SetTextMatrix(row, kCategoryDescription, description);
        grid.SetTextMatrix(row, kCategoryId, QString::number(*id));
        WidenRow(row);
        // Cols() - 2 selects up to the description, leaving the ID column out of the selection.
        SelectWholeRow(row, grid.Cols() - 2);
        // The new row becomes the chosen one, so a second 确定 updates it instead of inserting it
        // again.
        m_chosenId = QString::number(*id);
        SetAdding(false);
        Command4->setEnabled(true);
        return;
    }

    // The boxes show the chosen row only; with none chosen they show nothing to store.
    const int row = ChosenRow();
    if (row < 1)
        return;
    // The update goes by the chosen ID, not by the grid row, which only locates the texts to
    // refresh.
    if (const db::Status stored = UpdateAdjustmentCategory(m_chosenId.toLongLong(), name, description); !stored) {
        ShowWriteError(stored.error());
        return;
    }
    // The grid changes only after the write has succeeded.
    grid.SetTextMatrix(row, kCategoryName, name);
    grid.SetTextMatrix(row, kCategoryDescription, description);
    WidenRow(row);
    SelectWholeRow(row, grid.Cols() - 2);
}

void frm预算调整科目类别设置::ShowWriteError(const db::Error& error)
{
    ShowBudgetError(error);
    // Other failures leave the grid and the choice as they were.
    if (!error.isRowNotFound())
        return;
    // No row is chosen in the list as stored.
    m_chosenId.clear();
    Command4->setEnabled(false);
    // The reload also resets the mode: adding when no rows remain.
    LoadCategories();
}

void frm预算调整科目类别设置::Command3_Click() { Unload(); }

void frm预算调整科目类别设置::Command4_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // Delete acts on the grid's current row, which can differ from the chosen one after keyboard
    // moves.
    const int row = grid.Row();
    if (grid.Rows() < 2 || row < 1)
        return;
    if (ui::MsgBox(QStringLiteral("确认删除“") + grid.TextMatrix(row, kCategoryName) + QStringLiteral("”科目类别?"),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteAdjustmentCategory(grid.TextMatrix(row, kCategoryId).toLongLong()); !deleted) {
        ShowWriteError(deleted.error());
        return;
    }
    // After a delete nothing is chosen, so 确定 in edit mode does nothing until another click.
    m_chosenId.clear();
    // Deleting the last category leaves only the header and switches to adding mode with delete
    // off.
    if (grid.Rows() == 2) {
        grid.SetRows(1);
        SetAdding(true);
        Command4->setEnabled(false);
        return;
    }
    // Rows below the removed one move up and are renumbered from it: deleting row 2 of 4 makes old
    // rows 3 and 4 into "2" and "3".
    grid.RemoveItem(row);
    for (int r = row; r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, kCategoryNumber, QString::number(r));
}

// Opens the dialog modally through the ShowFormModal template.
void ShowAdjustmentCategoriesDialog() { ShowFormModal<frm预算调整科目类别设置>(); }
