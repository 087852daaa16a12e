/*
 * Builds and runs the contract-types child window: a frame of fields over a grid listing every
 * type, with buttons to save, add, delete and close. LoadContractTypes fills the grid from
 * ReadContractTypes and shows the first row through MSFlexGrid1_Click, which copies that row into
 * the fields. Command1_Click validates the fields and then inserts (while m_adding) or updates the
 * current row, patching the grid in place rather than reloading it. m_adding switches Command2
 * between 新增 and 取消新增 and decides whether Check6 writes at once. m_reloads counts reloads so a
 * handler can tell that a nested write found its type gone and the list was read again.
 */
#include "contracts/contract_types_dialog.h"

#include "accounting/subject_browser.h"
#include "contracts/contract_type_departments_dialog.h"
#include "contracts/contract_types_data.h"
#include "contracts/contracts_ui.h"
#include "contracts/countersign_paths_dialog.h"
#include "documents/documents_ui.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Column 0 holds the row number and column 7 holds the type's database ID.
constexpr int kCodeCol = 1;
constexpr int kContractTypesNameCol = 2;
constexpr int kCategoryCol = 3;
constexpr int kLetterCol = 4;
constexpr int kSubjectCol = 5;
constexpr int kCommonCol = 6;
constexpr int kContractTypesIdCol = 7;

// These are Command2's two captions; the button's text follows m_adding.
const QString kContractTypesNew = QStringLiteral("新增");
const QString kCancelNew = QStringLiteral("取消新增");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kSystemTitle = QStringLiteral("系统提示");
// This is the target name under which RegisterContractDialogs registers the subject browser's
// hand-back into Text3.
const QString kSubjectTarget = QStringLiteral("合同类型设置");

void tellTypes(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kSystemTitle); }

} // namespace

frm合同类型设置::frm合同类型设置() : Form(QStringLiteral("frm合同类型设置"), MdiChild)
{
    SetCaption(QStringLiteral("合同类型设置"));

    // Positions and sizes are in twips, the unit SetClientSizeTwips uses at the end.
    Frame1 = Place(new QGroupBox(QStringLiteral("合同类型设置"), this), QStringLiteral("Frame1"), 120, 60, 9360, 2160);
    QGroupBox* f = Frame1;
    Text1 = PlaceLabelled(PlaceLabel(f, QStringLiteral("合同类型编号"), 240, 405, 1200, 255), new TextBox(f),
                          QStringLiteral("Text1"), 1440, 360, 2400, 330);
    Text2 = PlaceLabelled(PlaceLabel(f, QStringLiteral("合同类型"), 4320, 405, 1080, 255), new TextBox(f),
                          QStringLiteral("Text2"), 5400, 360, 3720, 330);
    Combo1 = PlaceLabelled(PlaceLabel(f, QStringLiteral("合同类别"), 240, 885, 1200, 255),
                           new ComboBox(ComboBox::Style::DropDownList, f), QStringLiteral("Combo1"), 1440, 840, 2400, 330);
    // Only these three categories can be picked, since Combo1 is a drop-down list.
    for (const char* category : {"收款合同", "付款合同", "其他"})
        Combo1->AddItem(QString::fromUtf8(category));
    Text4 = PlaceLabelled(PlaceLabel(f, QStringLiteral("合同编号字"), 4320, 885, 1080, 255), new TextBox(f),
                          QStringLiteral("Text4"), 5400, 840, 1200, 330);
    Text3 = PlaceLabelled(PlaceLabel(f, QStringLiteral("对应科目"), 240, 1365, 1200, 255), new TextBox(f),
                          QStringLiteral("Text3"), 1440, 1320, 4860, 330);
    // Text3 is read-only, so the subject arrives only from the subject browser or from a shown
    // row, as "code name".
    Text3->setReadOnly(true);
    Command5 = PlaceDropButton(f, QStringLiteral("Command5"), QStringLiteral("选择对应科目"), 6330, 1335, 285, 300);
    Check6 = Place(new CheckBox(QStringLiteral("公用类型"), f), QStringLiteral("Check6"), 7080, 1335, 1800, 300);
    Command11 = PlaceButton(f, QStringLiteral("Command11"), QStringLiteral("使用部门"), 1440, 1740, 1500, 330);
    Command6 = PlaceButton(f, QStringLiteral("Command6"), QStringLiteral("设置覆盖范围及审批（会签）路径详细"), 3120,
                           1740, 4200, 330);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 2340, 9360, 3960);
    MSFlexGrid1->setAccessibleName(QStringLiteral("合同类型"));
    MSFlexGrid1->SetFormatString(
        QStringLiteral("<序  |<类型编号|<合同类型      |<合同类别    |^字 |<对应科目      |公用类型|"));
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("确定"), 4440, 6480, 1140, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), kContractTypesNew, 5700, 6480, 1140, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 6960, 6480, 1140, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("关闭"), 8220, 6480, 1140, 400);
    SetClientSizeTwips(9600, 7020);

    // Ticked until a row is shown; the usage departments only for a shown type that is not common.
    Check6->SetValue(CheckBox::vbChecked);
    Command11->setEnabled(false);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Check6, &CheckBox::Click, this, [this] { Check6_Click(); });
}

void frm合同类型设置::Form_Load()
{
    // The form is centred and the grid prepared before the load. An empty table ends in add mode
    // through Command2_Click.
    CenterForm(*this);
    PrepareGrid(*MSFlexGrid1);
    LoadContractTypes();
}

// Builds the column list 0 through lastCol and widens those columns to fit the given row, with the
// same 90 that LoadContractTypes passes to its widener.
void frm合同类型设置::widen(int row, int lastCol)
{
    QList<int> columns;
    for (int col = 0; col <= lastCol; ++col)
        columns.append(col);
    WidenColumnsToRow(*MSFlexGrid1, row, *this, 90, columns);
}

void frm合同类型设置::LoadContractTypes()
{
    const db::Result<QList<ContractType>> types = ReadContractTypes();
    if (!types) {
        ReportContractFailure(types.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    // Redraw stays off while rows are appended and widened, and is turned back on before a row is
    // selected.
    grid.SetRedraw(false);
    // Cutting the grid back to its fixed rows drops every data row, so a reload never duplicates
    // rows.
    grid.SetRows(grid.FixedRows());
    ColumnWidener widener(grid, *this, 90);
    const QList<int> widened{0, 1, 2, 3, 4, 5, 6};
    for (const ContractType& type : *types) {
        const int row = AppendNumberedRow(grid);
        grid.SetTextMatrix(row, kCodeCol, type.code);
        grid.SetTextMatrix(row, kContractTypesNameCol, type.name);
        grid.SetTextMatrix(row, kCategoryCol, type.category);
        grid.SetTextMatrix(row, kLetterCol, type.letter);
        // The subject is shown as "code name" joined by one space, the form that Command5_Click
        // splits and CodeOfItem reads back. A type with neither code nor name shows a single
        // space.
        grid.SetTextMatrix(row, kSubjectCol, type.subjectCode + u' ' + type.subjectName);
        grid.SetTextMatrix(row, kCommonCol, type.common ? kYes : kNo);
        grid.SetTextMatrix(row, kContractTypesIdCol, QString::number(type.id));
        // Columns 0 to 6 are widened after each row is filled.
        widener.toRow(row, widened);
    }
    FitRowNumbers(grid);
    grid.SetRedraw(true);
    // With no types, the form goes straight into add mode and selects no row.
    if (grid.Rows() <= grid.FixedRows()) {
        Command2_Click();
        return;
    }
    // Otherwise the first data row is selected and shown in the fields.
    grid.SetRow(grid.FixedRows());
    MSFlexGrid1_Click();
}

// Called when a write finds its type deleted. Bumping m_reloads lets a handler further up the call
// stack detect the reload, and add mode is left before the list is read again.
void frm合同类型设置::reloadAfterGone()
{
    ++m_reloads;
    m_adding = false;
    Command2->setText(kContractTypesNew);
    LoadContractTypes();
}

// Check6 is left as it is; Command2_Click sets it itself when it clears.
void frm合同类型设置::ClearTypeFields()
{
    Text1->SetText(QString());
    Text2->SetText(QString());
    Combo1->SetListIndex(-1);
    Text3->SetText(QString());
}

void frm合同类型设置::MSFlexGrid1_Click()
{
    // The fields are cleared and Command6 disabled first, so a click on no row, or on a row
    // without an ID, leaves the form empty.
    ClearTypeFields();
    Command6->setEnabled(false);
    FlexGrid& grid = *MSFlexGrid1;
    const int row = CurrentDataRow(grid);
    if (row < 0 || !RowId(grid, row))
        return;
    Text1->SetText(grid.TextMatrix(row, kCodeCol));
    Text2->SetText(grid.TextMatrix(row, kContractTypesNameCol));
    Combo1->SetText(grid.TextMatrix(row, kCategoryCol));
    Text4->SetText(grid.TextMatrix(row, kLetterCol));
    Text3->SetText(grid.TextMatrix(row, kSubjectCol));
    // Showing the row sets the box, and a change of state is written like a click's; a type
    // that has gone meanwhile reloads the list, which shows its own row.
    const int reloads = m_reloads;
    Check6->SetValue(grid.TextMatrix(row, kCommonCol) == kYes ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    // Unequal counts mean Check6_Click met a vanished type and reloadAfterGone has already shown
    // another row, so the rest of this row's steps are skipped.
    if (m_reloads != reloads)
        return;
    Check6->setEnabled(true);
    HighlightRow(grid, row);
    // The code is locked for a shown type; only Command2 unlocks it, for a new one.
    Text1->setEnabled(false);
    if (Text2->isVisible())
        Text2->setFocus();
    // Showing a row always ends add mode, which is how 取消新增 returns to the list.
    m_adding = false;
    Command2->setText(kContractTypesNew);
    Command6->setEnabled(true);
}

// Toggles add mode. Entering it clears the fields, unlocks the code, and ticks and locks Check6,
// so a new type is saved as common and Command11 stays off.
void frm合同类型设置::Command2_Click()
{
    if (!m_adding) {
        ClearTypeFields();
        Text1->setEnabled(true);
        Text1->setFocus();
        // Check6_Click returns early while Text1 is empty, so this tick writes nothing.
        Check6->SetValue(CheckBox::vbChecked);
        Check6->setEnabled(false);
        Command11->setEnabled(false);
        m_adding = true;
        Command2->setText(kCancelNew);
        Command6->setEnabled(false);
        return;
    }
    // Cancelling re-shows the grid's current row. The following lines reset add mode for the case
    // where no row could be shown.
    MSFlexGrid1_Click();
    Check6->setEnabled(true);
    m_adding = false;
    Command2->setText(kContractTypesNew);
}

// Runs whenever Check6 changes, whether by the user or by MSFlexGrid1_Click. A blank code or a row
// without an ID does nothing. Otherwise Command11 follows the box, and outside add mode the flag
// is written at once and mirrored into the grid.
void frm合同类型设置::Check6_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = CurrentDataRow(grid);
    const std::optional<qint64> id = RowId(grid, row);
    if (Text1->Text().trimmed().isEmpty() || row < 0 || !id)
        return;
    const bool common = Check6->Value() == CheckBox::vbChecked;
    Command11->setEnabled(!common);
    // While adding, the box only takes effect when Command1 saves the type.
    if (m_adding)
        return;
    if (const db::Status written = WriteContractTypeCommon(*id, common); !written) {
        ReportContractFailure(written.error());
        // A vanished type reloads the list; any other failure leaves the grid as it was.
        if (written.error().isRowNotFound())
            reloadAfterGone();
        return;
    }
    grid.SetTextMatrix(row, kCommonCol, common ? kYes : kNo);
}

// Validates code, name and category in that order, stopping at the first empty one with focus on
// it, and asks before saving without a subject.
void frm合同类型设置::Command1_Click()
{
    const QString code = Text1->Text().trimmed();
    if (code.isEmpty()) {
        tellTypes(QStringLiteral("合同类型编号不能为空！"));
        Text1->setFocus();
        return;
    }
    if (Text2->Text().trimmed().isEmpty()) {
        tellTypes(QStringLiteral("合同类型不能为空！"));
        Text2->setFocus();
        return;
    }
    if (Combo1->Text().trimmed().isEmpty()) {
        tellTypes(QStringLiteral("合同类别不能为空！"));
        Combo1->setFocus();
        return;
    }
    // Any answer but Yes returns focus to the subject field and saves nothing.
    if (Text3->Text().trimmed().isEmpty()
        && ui::MsgBox(QStringLiteral("你未设置对应科目，确认不设置对应科目？"), ui::vbYesNo | ui::vbQuestion, kSystemTitle)
               != ui::vbYes) {
        Text3->setFocus();
        return;
    }

    ContractTypeWrite type;
    type.code = code;
    type.name = Text2->Text().trimmed();
    type.category = Combo1->Text().trimmed();
    // The subject code is taken from the "code name" text through CodeOfItem. An empty field
    // leaves subjectCode unset, so an update keeps the stored subject.
    if (!Text3->Text().isEmpty())
        type.subjectCode = CodeOfItem(Text3->Text());
    type.letter = Text4->Text().trimmed();
    type.common = Check6->Value() == CheckBox::vbChecked;

    FlexGrid& grid = *MSFlexGrid1;
    const QString duplicate = QStringLiteral("编号【") + Text1->Text()
                            + QStringLiteral("】已经存在，请输入新的合同类型编号！");
    if (m_adding) {
        const db::Result<bool> taken = ContractTypeCodeTaken(code);
        if (!taken) {
            ReportContractFailure(taken.error());
            return;
        }
        // The code is probed first and the insert skipped when it is taken. A unique violation
        // from the insert covers a code taken between the two statements, and both cases give the
        // same duplicate message.
        const db::Result<qint64> added = *taken ? db::Result<qint64>(0) : InsertContractType(type);
        if (*taken || (!added && added.error().isUniqueViolation())) {
            tellTypes(duplicate);
            Text1->setFocus();
            return;
        }
        if (!added) {
            ReportContractFailure(added.error());
            return;
        }
        // The grid is patched, not reloaded. The new row takes the returned ID, and its letter and
        // subject cells take the field text as typed.
        const int row = AppendNumberedRow(grid);
        grid.SetTextMatrix(row, kCodeCol, type.code);
        grid.SetTextMatrix(row, kContractTypesNameCol, type.name);
        grid.SetTextMatrix(row, kCategoryCol, type.category);
        grid.SetTextMatrix(row, kLetterCol, Text4->Text());
        grid.SetTextMatrix(row, kSubjectCol, Text3->Text());
        grid.SetTextMatrix(row, kCommonCol, type.common ? kYes : kNo);
        grid.SetTextMatrix(row, kContractTypesIdCol, QString::number(*added));
        Check6->SetValue(type.common ? CheckBox::vbChecked : CheckBox::vbUnchecked);
        widen(row, kSubjectCol);
        FitRowNumbers(grid); // the added row's number may have a digit more
        // After adding, the code is locked and add mode ends.
        Text1->setEnabled(false);
        Text2->setFocus();
        m_adding = false;
        Command2->setText(kContractTypesNew);
        return;
    }

    // Outside add mode, the fields update the grid's current row, identified by its stored ID.
    const int row = CurrentDataRow(grid);
    const std::optional<qint64> id = RowId(grid, row);
    if (row < 0 || !id)
        return;
    if (const db::Status updated = UpdateContractType(*id, type); !updated) {
        if (!updated.error().isRowNotFound()) {
            ReportContractFailure(updated.error());
            return;
        }
        // A missing row is reported with its own message in place of the error's description, and
        // then the list is reloaded.
        ReportContractFailure(db::Error{db::Error::kRowNotFound, QStringLiteral("该合同类型已被删除。")});
        reloadAfterGone();
        return;
    }
    // Column 0 is rewritten with the row index as its number. The code column is not touched.
    grid.SetTextMatrix(row, 0, QString::number(row));
    grid.SetTextMatrix(row, kContractTypesNameCol, type.name);
    grid.SetTextMatrix(row, kCategoryCol, type.category);
    grid.SetTextMatrix(row, kLetterCol, Text4->Text());
    grid.SetTextMatrix(row, kSubjectCol, Text3->Text());
    grid.SetTextMatrix(row, kCommonCol, type.common ? kYes : kNo);
    widen(row, kSubjectCol);
}

// Deletes the current type after confirmation. When 合同信息 has contracts of that code, only a
// message is shown and the grid is kept.
void frm合同类型设置::Command3_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = CurrentDataRow(grid);
    const std::optional<qint64> id = RowId(grid, row);
    if (row < 0 || !id)
        return;
    if (ui::MsgBox(QStringLiteral("确定要删除吗？"), ui::vbYesNo | ui::vbExclamation, ExecutableName()) != ui::vbYes)
        return;
    // The code passed is the grid's cell, the value 合同信息 is probed by.
    const db::Result<TypeDelete> deleted = DeleteContractType(*id, grid.TextMatrix(row, kCodeCol));
    if (!deleted) {
        ReportContractFailure(deleted.error());
        if (deleted.error().isRowNotFound())
            reloadAfterGone();
        return;
    }
    if (*deleted == TypeDelete::InUse) {
        ui::MsgBox(QStringLiteral("合同信息表中存在此类型的合同，不能删除！"), ui::vbOKOnly | ui::vbInformation,
                   ExecutableName());
        return;
    }
    // Deleting the last remaining row empties the grid and enters add mode, as an empty load does.
    if (grid.Rows() - grid.FixedRows() <= 1) {
        grid.SetRows(grid.FixedRows());
        Command2_Click();
        return;
    }
    grid.RemoveItem(row);
    // After RemoveItem, the later rows are renumbered so column 0 keeps counting from the first
    // data row. The last row is then selected and shown.
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, 0, QString::number(r));
    grid.SetRow(grid.Rows() - 1);
    MSFlexGrid1_Click();
}

void frm合同类型设置::Command4_Click() { Unload(); }

// Splits Text3's "code name" at spaces and hands the first two words to the browser; value() gives
// an empty string where a word is missing.
void frm合同类型设置::Command5_Click()
{
    const QStringList words = Text3->Text().split(u' ');
    OpenSubjectBrowser(kSubjectTarget, BrowserShow::Modal, words.value(0), words.value(1));
}

// The departments dialog gets the shown type's name and code straight from the fields.
void frm合同类型设置::Command11_Click() { ShowContractTypeDepartments(Text2->Text(), Text1->Text()); }

// The paths dialog is titled with the type's name and keyed by its code.
void frm合同类型设置::Command6_Click()
{
    ShowCountersignPaths(QStringLiteral("合同类型“") + Text2->Text() + QStringLiteral("”的审批（会签）路径"),
                         Text1->Text());
}
