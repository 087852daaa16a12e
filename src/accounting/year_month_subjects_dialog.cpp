/*
 * Lays out the form and wires its controls. Picking a category in Combo2_Click reloads both the
 * item list and the mapping grid, whose last two columns are hidden and hold each mapping's item
 * code and ID. MSFlexGrid1_Click copies the current grid row into the editors, keeps its ID in
 * m_loadedId and leaves add mode. Command2_Click then either inserts after a duplicate check and
 * appends a grid row, or updates the kept ID and rewrites the grid row that carries it. The
 * subject browser writes its pick into the two text boxes through a callback registered under
 * kYearMonthCaller.
 */
#include "accounting/year_month_subjects_dialog.h"

#include "accounting/subject_browser.h"
#include "accounting/year_month_subjects_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The same name is used to register the callback and to open the browser, so the browser's pick
// reaches this form.
const QString kYearMonthCaller = QStringLiteral("年月性质");
const QString kYearMonthErrorTitle = QStringLiteral("提示");
const QString kYearMonthAdd = QStringLiteral("新增");
const QString kYearMonthCancel = QStringLiteral("取消");
constexpr double kCellMargin = 90;

// The category text is bound as 收费类别 in both reads, so these names must match the stored values.
const char* const kCategories[] = {"日常收费", "停车收费", "装修收费", "进户收费",
                                   "代收费",   "其它",     "分等收费", "押金"};
// Each caption is also the stored nature: Command2_Click saves the ticked caption, and
// MSFlexGrid1_Click ticks the option whose caption equals the row's nature.
const char* const kNatures[] = {"收历年", "收当年", "预收当年", "预收明年"};

// Only the visible columns are widened, so the hidden item code and ID columns keep their zero
// width.
const QList<int> kWidenedColumns{0, 1, 2, 3, 4};

} // namespace

frm收款年月性质对应科目设置::frm收款年月性质对应科目设置()
    : Form(QStringLiteral("frm收款年月性质对应科目设置"), MdiChild)
{
    SetCaption(QStringLiteral("收款年月性质对应科目设置"));

    Label1[3] = PlaceLabel(this, QStringLiteral("费用类别"), 120, 165, 1080, 255, QStringLiteral("Label1_3"));
    Combo2 = PlaceLabelled(Label1[3], new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo2"), 1380,
                           120, 2400, 300);
    for (const char* category : kCategories)
        Combo2->AddItem(QString::fromUtf8(category));

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 540, 10200, 3480);
    MSFlexGrid1->setAccessibleName(QStringLiteral("年月性质对应科目"));
    // Seven columns: five shown, plus the item code and the ID, which the two empty headers leave
    // unnamed and hideKeyColumns hides.
    MSFlexGrid1->SetCols(7);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(
        QStringLiteral("序  |<日常收费项目                |<年月性质  |<对应科目代号             |<对应科目名"
                       "称                              ||"));
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);

    Label1[0] = PlaceLabel(this, QStringLiteral("日常收费项目"), 120, 4305, 1200, 255, QStringLiteral("Label1_0"));
    Combo1 = PlaceLabelled(Label1[0], new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"), 1380,
                           4260, 3000, 300);
    Frame1 = Place(new QGroupBox(this), QStringLiteral("Frame1"), 4560, 4140, 5760, 480);
    // The options stand 1400 apart, so option i sits at 120 + i × 1400 inside the frame.
    for (int i = 0; i < 4; ++i)
        Option1[size_t(i)] = Place(new OptionButton(QString::fromUtf8(kNatures[i]), Frame1),
                                   QStringLiteral("Option1_%1").arg(i), 120 + i * 1400, 120, 1320, 300);
    Label1[1] = PlaceLabel(this, QStringLiteral("对应科目代号"), 120, 4785, 1200, 255, QStringLiteral("Label1_1"));
    Text1[0] = PlaceLabelled(Label1[1], new TextBox(this), QStringLiteral("Text1_0"), 1380, 4740, 3000, 300);
    Label1[2] = PlaceLabel(this, QStringLiteral("对应科目名称"), 4560, 4785, 1200, 255, QStringLiteral("Label1_2"));
    Text1[1] = PlaceLabelled(Label1[2], new TextBox(this), QStringLiteral("Text1_1"), 5820, 4740, 4500, 300);
    Command5 = PlaceButton(this, QStringLiteral("Command5"), QStringLiteral("检索财务科目"), 1380, 5160, 1680, 360);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), kYearMonthCancel, 4560, 5700, 1320, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("确定"), 6000, 5700, 1320, 420);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 7440, 5700, 1320, 420);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("退出"), 8880, 5700, 1320, 420);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(10440, 6300);

    connect(Combo2, &ComboBox::Click, this, [this] { Combo2_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    // The form is looked up when the browser reports, so a pick that arrives after the form is
    // unloaded changes nothing.
    RegisterSubjectTarget(kYearMonthCaller, [](const QString& code, const QString& name) {
        if (auto* f = LoadedForm<frm收款年月性质对应科目设置>()) {
            f->Text1[0]->SetText(code);
            f->Text1[1]->SetText(name);
        }
    });
}

void frm收款年月性质对应科目设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    hideKeyColumns();
    for (int col = 0; col < MSFlexGrid1->Cols(); ++col)
        MSFlexGrid1->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
}

void frm收款年月性质对应科目设置::hideKeyColumns()
{
    MSFlexGrid1->SetColWidth(colId, 0);
    MSFlexGrid1->SetColWidth(colItemCode, 0);
}

void frm收款年月性质对应科目设置::widenToRow(int row)
{
    WidenColumnsToRow(*MSFlexGrid1, row, *this, kCellMargin, kWidenedColumns);
}

void frm收款年月性质对应科目设置::markRow(int row)
{
    MSFlexGrid1->SetRow(row);
    MSFlexGrid1->SetCol(0);
    MSFlexGrid1->SetColSel(MSFlexGrid1->Cols() - 1);
}

void frm收款年月性质对应科目设置::setAdding(bool adding)
{
    m_adding = adding;
    // The button offers the other action: 取消 while adding, 新增 while editing.
    Command1->setText(adding ? kYearMonthCancel : kYearMonthAdd);
}

void frm收款年月性质对应科目设置::Combo2_Click()
{
    const QString category = Combo2->Text();
    // The item list is emptied before the read, so a failed read leaves it empty while the grid
    // keeps the old category's rows.
    Combo1->Clear();
    const db::Result<QList<CodeName>> items = ReadCategoryItems(category);
    if (!items) {
        ReportDbError(items.error(), kYearMonthErrorTitle);
        return;
    }
    FillCodeNameList(*Combo1, *items);
    hideKeyColumns();
    const db::Result<QList<YearMonthMapping>> mappings = ReadCategoryMappings(category);
    if (!mappings) {
        ReportDbError(mappings.error(), kYearMonthErrorTitle);
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    // Shrinking to the header row first drops every old data row, so the rows added next start
    // with empty cells.
    grid.SetRows(1);
    grid.SetRows(1 + int(mappings->size()));
    ColumnWidener widen(grid, *this, kCellMargin);
    int row = 0;
    for (const YearMonthMapping& m : *mappings) {
        ++row;
        // The number column is the 1-based position in the query's order.
        const QString cells[] = {QString::number(row), m.itemName,           m.nature, m.subjectCode, m.subjectName,
                                 m.itemCode,           QString::number(m.id)};
        for (int col = 0; col < 7; ++col)
            grid.SetTextMatrix(row, col, cells[col]);
        widen.toRow(row, kWidenedColumns);
    }
    FitRowNumbers(grid);
    // The current row moves to the last mapping. With no mappings it stays where it was.
    if (row > 0)
        grid.SetRow(row);
    grid.SetRedraw(true);
}

void frm收款年月性质对应科目设置::MSFlexGrid1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // Fewer than two rows means only the header row, with nothing to load.
    if (grid.Rows() < 2)
        return;
    const int row = grid.Row();
    if (row < 1)
        return;
    setAdding(false);
    Command3->setEnabled(true);
    // By the code: two items may bear one name.
    const QString itemCode = grid.TextMatrix(row, colItemCode);
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        // An empty item code never matches. When no item matches, Combo1 keeps its previous
        // selection.
        if (!itemCode.isEmpty() && Combo1->ItemData(i) == itemCode) {
            Combo1->SetListIndex(i);
            break;
        }
    }
    // A row with no nature matches no caption, so the option ticked before stays ticked.
    for (OptionButton* option : Option1) {
        if (option->text() == grid.TextMatrix(row, colNature)) {
            option->SetValue(true);
            break;
        }
    }
    Text1[0]->SetText(grid.TextMatrix(row, colSubject));
    Text1[1]->SetText(grid.TextMatrix(row, colSubjectName));
    // The ID comes from the hidden column. An empty cell parses to 0, which counts as no mapping
    // loaded.
    m_loadedId = grid.TextMatrix(row, colId).toLongLong();
    // The selection spans every column, so the whole row is marked.
    markRow(row);
}

void frm收款年月性质对应科目设置::Command1_Click()
{
    // Entering add mode clears only the subject editors and keeps the chosen item and nature for
    // the new mapping.
    if (!m_adding) {
        setAdding(true);
        Command3->setEnabled(false);
        Text1[0]->SetText(QString());
        Text1[1]->SetText(QString());
        Option1[0]->setFocus();
    } else {
        // Cancelling reloads the grid's current row. With no data rows MSFlexGrid1_Click returns
        // at once and the form stays in add mode.
        MSFlexGrid1_Click();
    }
}

void frm收款年月性质对应科目设置::Command2_Click()
{
    // The name is checked too, so a code typed without a name is refused.
    if (Text1[0]->Text().isEmpty() || Text1[1]->Text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请确定对应财务科目"), ui::vbOKOnly);
        return;
    }
    const int index = Combo1->ListIndex();
    if (index < 0) {
        ui::MsgBox(QStringLiteral("请确定日常收费项目"), ui::vbOKOnly);
        return;
    }
    MappingFields fields;
    // With no option ticked the nature stays empty and is stored as NULL.
    for (const OptionButton* option : Option1) {
        if (option->Value()) {
            fields.nature = option->text();
            break;
        }
    }
    fields.itemCode = Combo1->ItemData(index);
    // The name is the list text after the code and one separator. For "101 水费" with code "101",
    // mid(4) gives "水费", and Trim removes any further blanks.
    fields.itemName = vb::Trim(Combo1->List(index).mid(fields.itemCode.size() + 1));
    fields.subjectCode = Text1[0]->Text();
    const QString subjectName = Text1[1]->Text();
    FlexGrid& grid = *MSFlexGrid1;

    if (m_adding) {
        // Duplicates are checked by item code and nature before the insert. A failed check inserts
        // nothing.
        const db::Result<bool> exists = MappingExists(fields.itemCode, fields.nature);
        if (!exists) {
            ReportDbError(exists.error(), kYearMonthErrorTitle);
            return;
        }
        if (*exists) {
            ui::MsgBox(QStringLiteral("已经设置相应数据，不需新增！"), ui::vbOKOnly);
            return;
        }
        const db::Result<qint64> added = AddMapping(fields);
        if (!added) {
            ReportDbError(added.error(), kYearMonthErrorTitle);
            return;
        }
        // Because row 0 is the header, the new row's index is the old row count and is also its
        // number. With a header and two mappings, the new row is row 3, numbered "3".
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        const QString cells[] = {QString::number(row), fields.itemName, fields.nature,          fields.subjectCode,
                                 subjectName,          fields.itemCode, QString::number(*added)};
        for (int col = 0; col < 7; ++col)
            grid.SetTextMatrix(row, col, cells[col]);
        grid.SetRow(row);
        widenToRow(row);
        FitRowNumbers(grid); // the added row's number may have a digit more
        return;
    }

    // In edit mode with nothing loaded, for example after a deleted mapping was noticed, the edit
    // is refused.
    if (m_loadedId == 0) {
        ui::MsgBox(QStringLiteral("请先在列表中选择要修改的数据"), ui::vbOKOnly);
        return;
    }
    if (const db::Status updated = UpdateMapping(m_loadedId, fields); !updated) {
        ReportDbError(updated.error(), kYearMonthErrorTitle);
        // Another user deleted the mapping: the grid shows what is stored.
        if (updated.error().isRowNotFound()) {
            m_loadedId = 0;
            Combo2_Click();
        }
        return;
    }
    // The grid row is found by its hidden ID rather than by the current row. Its number cell is
    // left as it was.
    const QString key = QString::number(m_loadedId);
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, colId) != key)
            continue;
        grid.SetTextMatrix(row, colItem, fields.itemName);
        grid.SetTextMatrix(row, colNature, fields.nature);
        grid.SetTextMatrix(row, colSubject, fields.subjectCode);
        grid.SetTextMatrix(row, colSubjectName, subjectName);
        grid.SetTextMatrix(row, colItemCode, fields.itemCode);
        widenToRow(row);
        break;
    }
}

// Closes the form with nothing saved beyond what 确定 already wrote.
void frm收款年月性质对应科目设置::Command4_Click() { Unload(); }

// The browser opens modal. Its pick comes back through the callback registered in the constructor.
void frm收款年月性质对应科目设置::Command5_Click() { OpenSubjectBrowser(kYearMonthCaller, BrowserShow::Modal); }
