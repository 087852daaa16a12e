/*
 * Builds and runs the supplier register window, which has four tabs: the supplier, its unit
 * details, its services and its departments, all keyed by the code of the supplier chosen in the
 * first list. Choosing a row in MSFlexGrid1 runs loadCurrentSupplier. That fills tab 0 from the
 * grid, copies code and name into every tab header, then reads the details, services and
 * departments through the supplier_data functions. Tabs 1 to 3 read the code from their header
 * boxes, so they do nothing until a supplier is chosen or saved. The supplier and service add
 * modes are flags that the 新增 buttons toggle and that a successful insert clears. Failed writes
 * show a message box, and a not-found failure also reloads the affected list.
 */
#include "suppliers/supplier_register_dialog.h"

#include "organisation/department_tree.h"
#include "platform/db/connection.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "suppliers/supplier_categories_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The client size is in twips, and the tab control is inset 60 twips on each side of it.
constexpr double kSupplierRegisterClientWidth = 11400;
constexpr double kSupplierRegisterClientHeight = 7440;
// Passed as the margin to ColumnWidener and WidenColumnsToRow when they grow a column to fit a
// row.
constexpr double kWidenTwips = 90;

// Columns of both lists: 0 序, 1 供应商编号, 2 供应商名称, then the supplier list's
// 3 类别, 4 开始日期, 5 结束日期, 6 备注 or the services list's 3 服务内容, 4 开始日期,
// 5 结束日期, 6 备注; 7 the hidden ID.
constexpr int kSupplierRegisterCode = 1;
constexpr int kSupplierRegisterName = 2;
// kCategory and kContent are both 3, because the two lists differ only in that column.
constexpr int kCategory = 3;
constexpr int kContent = 3;
constexpr int kStart = 4;
constexpr int kEnd = 5;
constexpr int kRemarks = 6;
// The last column, which SetUpList hides with width 0 and which IdOfRow reads.
constexpr int kSupplierRegisterId = 7;

const QString kDateFormatMessage = QStringLiteral("请输入正确的日期格式！如：2009-01-01");

// Gives today in the "YYYY-MM-DD" text form that supplier_data compares dates in.
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A typed date rewritten "YYYY-MM-DD", or nothing when it does not read as a date.
std::optional<QString> IsoDate(const QString& text)
{
    // vb::ParseDate decides what reads as a date. Only the date part is kept, so a time typed
    // after the date is dropped.
    const std::optional<QDateTime> date = vb::ParseDate(text);
    if (!date)
        return std::nullopt;
    return date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// A list row's end date marks it ended when it is filled in and is not after today; the cell is
// compared as text, rewritten "YYYY-MM-DD" when it reads as a date.
bool IsEnded(const QString& endCell)
{
    if (endCell.isEmpty())
        return false;
    // A cell that does not read as a date is compared as it stands. An end date equal to today
    // counts as ended, which matches SupplierFilter::Ended.
    return IsoDate(endCell).value_or(endCell) <= Today();
}

QVariant TrimmedOrNull(const QString& text)
{
    const QString trimmed = vb::Trim(text);
    // A text that is blank after trimming becomes NULL rather than an empty string.
    return trimmed.isEmpty() ? db::Null() : QVariant(trimmed);
}

std::optional<qint64> IdOfRow(const FlexGrid& grid)
{
    // An empty list, or the cursor on the header row, gives no ID.
    if (grid.Rows() <= grid.FixedRows() || grid.Row() < grid.FixedRows())
        return std::nullopt;
    bool ok = false;
    // An empty or non-numeric ID cell also gives no ID.
    const qint64 id = grid.TextMatrix(grid.Row(), kSupplierRegisterId).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void SetUpList(FlexGrid& grid, const QString& format)
{
    // Each "|"-separated piece of the format becomes one column.
    grid.SetFormatString(format);
    grid.SetSelectionMode(FlexGrid::flexSelectionByRow);
    // Hides the last column, which holds the ID.
    grid.SetColWidth(grid.Cols() - 1, 0);
    // Leaves only the header row, so the list starts empty.
    grid.SetRows(grid.FixedRows());
    for (int col = 0; col < grid.Cols(); ++col)
        grid.SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
}

void SelectWholeRow(FlexGrid& grid)
{
    // Selects from the first data column to the last, so the whole row shows as chosen.
    grid.SetCol(grid.FixedCols());
    grid.SetColSel(grid.Cols() - 1);
}

// A caption and a read-only box in a tab's header.
TextBox* HeaderBox(QWidget* page, const QString& caption, const QString& name, double left)
{
    // The caption sits 60 twips below the top of the box so it lines up with the box text. The box
    // starts 1140 twips to the right of the caption.
    TextBox* box = PlaceLabelled(PlaceLabel(page, caption, left, 180, 1080, 255), new TextBox(page), name, left + 1140,
                                 120, 3600, 330);
    // Read-only, because the headers only echo the supplier chosen on tab 0.
    box->setReadOnly(true);
    return box;
}

TextBox* LabelledBox(QWidget* parent, const QString& caption, const QString& name, double left, double top, double width)
{
    return PlaceLabelled(PlaceLabel(parent, caption, left, top + 60, 1080, 255), new TextBox(parent), name, left + 1140,
                         top, width, 330);
}

QPlainTextEdit* LabelledMemo(QWidget* parent, const QString& caption, const QString& name, double left, double top,
                             double width, double height)
{
    auto* memo = PlaceLabelled(PlaceLabel(parent, caption, left, top + 60, 1080, 255), new QPlainTextEdit(parent), name,
                               left + 1140, top, width, height);
    // Tab moves the focus instead of typing a tab, as in the single-line boxes.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

} // namespace

frm供应商设置::frm供应商设置() : Form(QStringLiteral("frm供应商设置"), MdiChild)
{
    SetCaption(QStringLiteral("供应商设置"));
    SSTab1 = Place(new QTabWidget(this), QStringLiteral("SSTab1"), 60, 60, kSupplierRegisterClientWidth - 120,
                   kSupplierRegisterClientHeight - 120);
    // Tab indexes 0 to 3 follow this list. The navigation steps below and Form_Load rely on them.
    const QStringList captions{QStringLiteral("供应商编辑"), QStringLiteral("供应商单位基本信息"),
                               QStringLiteral("提供服务内容"), QStringLiteral("对应部门")};
    QList<QWidget*> pages;
    for (int tab = 0; tab < captions.size(); ++tab) {
        pages << new QWidget(SSTab1);
        pages.last()->setObjectName(QStringLiteral("SSTab1_%1").arg(tab));
        SSTab1->addTab(pages.last(), captions[tab]);
    }
    // The builders must run before the step list below, because they create Command6, Command39,
    // Command2, Command11, Command7 and Command13.
    buildSupplierTab(pages[0]);
    buildUnitTab(pages[1]);
    buildServiceTab(pages[2]);
    buildDepartmentTab(pages[3]);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kSupplierRegisterClientWidth, kSupplierRegisterClientHeight);

    // The navigation buttons only change tab; nothing in them can fail.
    const QList<std::pair<QPushButton*, int>> steps{{Command6, 1},  {Command39, 0}, {Command2, 2},
                                                    {Command11, 1}, {Command7, 3},  {Command13, 2}};
    for (const auto& [button, tab] : steps)
        connect(button, &QPushButton::clicked, this, [this, tab] { SSTab1->setCurrentIndex(tab); });
}

void frm供应商设置::buildSupplierTab(QWidget* page)
{
    MSFlexGrid1 = Place(new FlexGrid(page), QStringLiteral("MSFlexGrid1"), 120, 120, 6600, 6060);
    MSFlexGrid1->setAccessibleName(QStringLiteral("供应商列表"));
    Check1 = Place(new CheckBox(QStringLiteral("显示终止"), page), QStringLiteral("Check1"), 120, 6300, 1500, 300);

    Frame1 = Place(new QGroupBox(QStringLiteral("供应商信息编辑"), page), QStringLiteral("Frame1"), 6840, 60, 4260, 5880);
    Text1 = LabelledBox(Frame1, QStringLiteral("供应商编号"), QStringLiteral("Text1"), 120, 360, 2880);
    Text2 = LabelledBox(Frame1, QStringLiteral("供应商名称"), QStringLiteral("Text2"), 120, 780, 2880);
    // A drop-down list, so only listed categories can be chosen. Each item's data is the category
    // code.
    Combo1 = PlaceLabelled(PlaceLabel(Frame1, QStringLiteral("类别"), 120, 1260, 1080, 255),
                           new ComboBox(ComboBox::Style::DropDownList, Frame1), QStringLiteral("Combo1"), 1260, 1200,
                           2040, 330);
    // Opens the categories dialog. Command14_Click then reloads this combo.
    Command14 = PlaceButton(Frame1, QStringLiteral("Command14"), QStringLiteral("设置"), 3360, 1185, 780, 360);
    Text3 = LabelledBox(Frame1, QStringLiteral("开始日期"), QStringLiteral("Text3"), 120, 1620, 2880);
    Text4 = LabelledBox(Frame1, QStringLiteral("结束日期"), QStringLiteral("Text4"), 120, 2040, 2880);
    Text5 = LabelledMemo(Frame1, QStringLiteral("备注"), QStringLiteral("Text5"), 120, 2460, 2880, 3240);

    // Tab 0's buttons share one row 6180 twips down. The other tabs keep 下一步 and 上一步 at the same
    // right-hand positions.
    Command1 = PlaceButton(page, QStringLiteral("Command1"), QStringLiteral("新增"), 6840, 6180, 1000, 400);
    Command3 = PlaceButton(page, QStringLiteral("Command3"), QStringLiteral("确定"), 7920, 6180, 1000, 400);
    Command4 = PlaceButton(page, QStringLiteral("Command4"), QStringLiteral("终止"), 9000, 6180, 1000, 400);
    Command6 = PlaceButton(page, QStringLiteral("Command6"), QStringLiteral("下一步"), 10080, 6180, 1000, 400);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
}

void frm供应商设置::buildUnitTab(QWidget* page)
{
    Text6 = HeaderBox(page, QStringLiteral("供应商编号"), QStringLiteral("Text6"), 120);
    Text7 = HeaderBox(page, QStringLiteral("供应商名称"), QStringLiteral("Text7"), 5040);
    Frame2 = Place(new QGroupBox(QStringLiteral("单位基本信息"), page), QStringLiteral("Frame2"), 120, 540, 10980, 5520);
    // Rows are 540 twips apart, starting at 300, so row(4) is 2460. Each side of the frame has
    // eight rows.
    const auto row = [](int i) { return 300.0 + i * 540; };
    constexpr double left = 120, right = 5520, width = 3960;
    Text8 = LabelledBox(Frame2, QStringLiteral("中文名称"), QStringLiteral("Text8"), left, row(0), width);
    Text9 = LabelledBox(Frame2, QStringLiteral("英文名称"), QStringLiteral("Text9"), left, row(1), width);
    Text10 = LabelledBox(Frame2, QStringLiteral("公司所在地"), QStringLiteral("Text10"), left, row(2), width);
    Text11 = LabelledBox(Frame2, QStringLiteral("详细地址"), QStringLiteral("Text11"), left, row(3), width);
    DTPicker1 = PlaceLabelled(PlaceLabel(Frame2, QStringLiteral("注册日期"), left, row(4) + 60, 1080, 255),
                              new DatePicker(Frame2), QStringLiteral("DTPicker1"), left + 1140, row(4), 1800, 330);
    Text12 = LabelledBox(Frame2, QStringLiteral("注册资金"), QStringLiteral("Text12"), left, row(5), 1800);
    Combo2 = PlaceLabelled(PlaceLabel(Frame2, QStringLiteral("企业类型"), left, row(6) + 60, 1080, 255),
                           new ComboBox(ComboBox::Style::DropDownCombo, Frame2), QStringLiteral("Combo2"), left + 1140,
                           row(6), 2400, 330);
    // Offered types only; DropDownCombo still accepts a typed type.
    for (const char* type : {"国企", "民营", "中外合资", "外商独资(欧美)", "外商独资(非欧美)"})
        Combo2->AddItem(QString::fromUtf8(type));
    Text13 = LabelledBox(Frame2, QStringLiteral("业务范围"), QStringLiteral("Text13"), left, row(7), width);
    Text14 = LabelledBox(Frame2, QStringLiteral("总经理"), QStringLiteral("Text14"), right, row(0), width);
    Text15 = LabelledBox(Frame2, QStringLiteral("联系人"), QStringLiteral("Text15"), right, row(1), width);
    Text16 = LabelledBox(Frame2, QStringLiteral("联系人电话"), QStringLiteral("Text16"), right, row(2), width);
    Text17 = LabelledBox(Frame2, QStringLiteral("公司电话"), QStringLiteral("Text17"), right, row(3), width);
    Text18 = LabelledBox(Frame2, QStringLiteral("传真"), QStringLiteral("Text18"), right, row(4), width);
    Text19 = LabelledBox(Frame2, QStringLiteral("开户行"), QStringLiteral("Text19"), right, row(5), width);
    Text20 = LabelledBox(Frame2, QStringLiteral("帐号"), QStringLiteral("Text20"), right, row(6), width);
    Text21 = LabelledMemo(Frame2, QStringLiteral("备注"), QStringLiteral("Text21"), right, row(7), width, 1020);

    Command5 = PlaceButton(page, QStringLiteral("Command5"), QStringLiteral("确定"), 7920, 6180, 1000, 400);
    Command39 = PlaceButton(page, QStringLiteral("Command39"), QStringLiteral("上一步"), 9000, 6180, 1000, 400);
    Command2 = PlaceButton(page, QStringLiteral("Command2"), QStringLiteral("下一步"), 10080, 6180, 1000, 400);
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
}

void frm供应商设置::buildServiceTab(QWidget* page)
{
    Text22 = HeaderBox(page, QStringLiteral("供应商编号"), QStringLiteral("Text22"), 120);
    Text23 = HeaderBox(page, QStringLiteral("供应商名称"), QStringLiteral("Text23"), 5040);
    // Shows the chosen supplier's services. fillServiceGrid fills it and its ID column is also 7.
    MSFlexGrid2 = Place(new FlexGrid(page), QStringLiteral("MSFlexGrid2"), 120, 540, 10980, 3300);
    MSFlexGrid2->setAccessibleName(QStringLiteral("服务内容列表"));
    Frame3 = Place(new QGroupBox(QStringLiteral("服务信息编辑"), page), QStringLiteral("Frame3"), 120, 3960, 10980, 2100);
    Text24 = LabelledBox(Frame3, QStringLiteral("服务内容"), QStringLiteral("Text24"), 120, 300, 3960);
    Text25 = LabelledBox(Frame3, QStringLiteral("开始日期"), QStringLiteral("Text25"), 120, 780, 1800);
    Text26 = LabelledBox(Frame3, QStringLiteral("结束日期"), QStringLiteral("Text26"), 120, 1260, 1800);
    Text27 = LabelledMemo(Frame3, QStringLiteral("备注"), QStringLiteral("Text27"), 5520, 300, 3960, 1290);

    Command10 = PlaceButton(page, QStringLiteral("Command10"), QStringLiteral("新增"), 5760, 6180, 1000, 400);
    Command9 = PlaceButton(page, QStringLiteral("Command9"), QStringLiteral("确定"), 6840, 6180, 1000, 400);
    Command8 = PlaceButton(page, QStringLiteral("Command8"), QStringLiteral("终止"), 7920, 6180, 1000, 400);
    Command11 = PlaceButton(page, QStringLiteral("Command11"), QStringLiteral("上一步"), 9000, 6180, 1000, 400);
    Command7 = PlaceButton(page, QStringLiteral("Command7"), QStringLiteral("下一步"), 10080, 6180, 1000, 400);

    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
}

void frm供应商设置::buildDepartmentTab(QWidget* page)
{
    Text28 = HeaderBox(page, QStringLiteral("供应商编号"), QStringLiteral("Text28"), 120);
    Text29 = HeaderBox(page, QStringLiteral("供应商名称"), QStringLiteral("Text29"), 5040);
    // Nodes are keyed "$" plus a department code. TickSupplierDepartments builds that key and
    // Command12_Click strips it.
    TreeView1 = Place(new KeyedTree(page), QStringLiteral("TreeView1"), 120, 540, 6600, 5520);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("对应部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    // Checkboxes let the ticks map one-to-one onto the stored departments.
    TreeView1->SetCheckboxes(true);
    Command12 = PlaceButton(page, QStringLiteral("Command12"), QStringLiteral("确定"), 9000, 6180, 1000, 400);
    Command13 = PlaceButton(page, QStringLiteral("Command13"), QStringLiteral("上一步"), 10080, 6180, 1000, 400);

    connect(TreeView1, &KeyedTree::NodeCheck, this, [this](TreeNode* node) { TreeView1_NodeCheck(node); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
}

// --- load, list and the supplier click ---------------------------------------------------------

void frm供应商设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    // Each format ends in "|", which gives eight columns whose last is the hidden ID. "<" aligns a
    // column left and ">" aligns it right.
    SetUpList(*MSFlexGrid1, QStringLiteral("<序 |<供应商编号|<供应商名称            |<类别                |<开始日期        "
                                           "|<结束日期       |<备注             |"));
    SetUpList(*MSFlexGrid2, QStringLiteral("<序 |<供应商编号|<供应商名称                |<服务内容                 "
                                           "|>开始日期       |>结束日期       |<备注    |"));
    SSTab1->setCurrentIndex(0);
    // The order matters. The categories must be listed before the first supplier's category is
    // selected, and the tree must be loaded before its departments are ticked. The first failure
    // stops the chain and is shown once.
    db::Status loaded = 获取供方类别();
    if (loaded)
        loaded = RefreshDepartmentTree();
    if (loaded)
        loaded = fillSupplierGrid(false);
    if (!loaded)
        showError(loaded.error());
}

db::Status frm供应商设置::获取供方类别()
{
    // Clearing first keeps a reload from duplicating items.
    Combo1->Clear();
    const db::Result<QList<SupplierCategory>> categories = ReadSupplierCategories();
    if (!categories)
        return categories.error();
    for (const SupplierCategory& category : *categories)
        Combo1->AddItem(CodeNameLine(category.code, category.name), category.code);
    return {};
}

db::Status frm供应商设置::fillSupplierGrid(bool ended)
{
    // Today decides which side of the active and ended split a supplier falls on.
    const db::Result<QList<SupplierRow>> suppliers = ReadSuppliers(ended ? SupplierFilter::Ended : SupplierFilter::Active,
                                                                   Today());
    if (!suppliers)
        return suppliers.error();
    FlexGrid& grid = *MSFlexGrid1;
    // Redraw is off while the rows are written, and comes back on before the first supplier loads.
    grid.SetRedraw(false);
    // Shrinking to the header first discards every old cell before the new count is set.
    grid.SetRows(1);
    grid.SetRows(1 + int(suppliers->size()));
    // Maps supplier ID to stored category code, because the grid cell holds code and name
    // together. It is rebuilt with each list.
    mCategoryOf.clear();
    ColumnWidener widen(grid, *this, kWidenTwips);
    int row = 0;
    for (const SupplierRow& s : *suppliers) {
        ++row;
        // The cell order must follow the column constants. A supplier with no category gets a cell
        // holding only the space.
        const QStringList cells{
            QString::number(row), s.code, s.name, s.category + u' ' + s.categoryName, s.start, s.end, s.remarks,
            QString::number(s.id)};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells[col]);
        mCategoryOf.insert(s.id, s.category);
        // Widens columns 1 to 6 as each row arrives, leaving 序 and the hidden ID alone.
        widen.toRow(row, {1, 2, 3, 4, 5, 6});
    }
    // Sizes the 序 column to the widest row number.
    FitRowNumbers(grid);
    grid.SetRedraw(true);
    // An empty list selects nothing and leaves the editors untouched.
    if (row == 0)
        return {};
    // Makes the first supplier current and fills every tab from it.
    grid.SetRow(1);
    return loadCurrentSupplier();
}

void frm供应商设置::Check1_Click()
{
    // The checkbox switches between the active list and the ended list.
    if (const db::Status listed = fillSupplierGrid(Check1->Value() == CheckBox::vbChecked); !listed)
        showError(listed.error());
}

void frm供应商设置::MSFlexGrid1_Click()
{
    if (const db::Status loaded = loadCurrentSupplier(); !loaded)
        showError(loaded.error());
}

db::Status frm供应商设置::loadCurrentSupplier()
{
    // Everything is cleared first, so a row without an ID leaves every tab empty.
    ClearSupplierInputs();
    const std::optional<qint64> id = currentSupplierId();
    if (!id)
        return {};
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    Text1->SetText(grid.TextMatrix(row, kSupplierRegisterCode));
    Text2->SetText(grid.TextMatrix(row, kSupplierRegisterName));
    Text3->SetText(grid.TextMatrix(row, kStart));
    Text4->SetText(grid.TextMatrix(row, kEnd));
    Text5->setPlainText(grid.TextMatrix(row, kRemarks));
    // The category comes from mCategoryOf, not from the grid cell, which also carries the name.
    selectCategory(mCategoryOf.value(*id));
    SelectWholeRow(grid);
    // A stored supplier's code is locked, because UpdateSupplier never changes it and tabs 1 to 3
    // write under it.
    Text1->setEnabled(false);
    // The headers must be set before the three loads below, since each one reads its code from a
    // header box.
    showHeader(grid.TextMatrix(row, kSupplierRegisterCode), grid.TextMatrix(row, kSupplierRegisterName));
    // Each load runs only if the one before it succeeded, and the first failure is returned.
    db::Status loaded = LoadUnitDetails();
    if (loaded)
        loaded = LoadSupplierServices();
    if (loaded)
        loaded = TickSupplierDepartments();
    return loaded;
}

void frm供应商设置::ClearSupplierInputs()
{
    for (TextBox* box :
         {Text1,  Text2,  Text3,  Text4,  Text6,  Text7,  Text8,  Text9,  Text10, Text11, Text12, Text13, Text14,
          Text15, Text16, Text17, Text18, Text19, Text20, Text22, Text23, Text24, Text25, Text26, Text28, Text29})
        box->SetText(QString());
    for (QPlainTextEdit* memo : {Text5, Text21, Text27})
        memo->clear();
    Combo1->SetListIndex(-1);
    Combo2->SetListIndex(-1);
    Combo2->SetText(QString());
    DTPicker1->SetValue(QDate::currentDate());
    // The tree's nodes are numbered from 1.
    for (int i = 1; i <= TreeView1->Count(); ++i)
        TreeView1->NodeAt(i)->SetChecked(false);
    // The services shown belong to the supplier whose code the boxes no longer show.
    MSFlexGrid2->SetRows(MSFlexGrid2->FixedRows());
}

void frm供应商设置::showHeader(const QString& code, const QString& name)
{
    for (TextBox* box : {Text6, Text22, Text28})
        box->SetText(code);
    for (TextBox* box : {Text7, Text23, Text29})
        box->SetText(name);
}

std::optional<qint64> frm供应商设置::currentSupplierId() const { return IdOfRow(*MSFlexGrid1); }
std::optional<qint64> frm供应商设置::currentServiceId() const { return IdOfRow(*MSFlexGrid2); }

void frm供应商设置::selectCategory(const QString& code)
{
    // A code that matches no item, such as a category removed in the dialog, leaves nothing
    // selected.
    Combo1->SetListIndex(-1);
    if (code.isEmpty())
        return;
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        // Matches on the item data, the bare code, not on the shown text.
        if (Combo1->ItemData(i) == code) {
            Combo1->SetListIndex(i);
            return;
        }
    }
}

QString frm供应商设置::chosenCategory() const
{
    // With nothing chosen the result is empty. Command3_Click stores NULL in that case.
    return Combo1->ListIndex() < 0 ? QString() : Combo1->ItemData(Combo1->ListIndex());
}

void frm供应商设置::showError(const db::Error& error) const
{
    ui::MsgBox(error.description, ui::vbOKOnly + ui::vbInformation, ExecutableName());
}

void frm供应商设置::showWriteError(const db::Error& error, db::Status (frm供应商设置::*reload)())
{
    // Every failed write is shown. Only a not-found error also runs the reload, so that the list
    // shows what is stored.
    showError(error);
    if (!error.isRowNotFound())
        return;
    // A failed reload is shown as a second message.
    if (const db::Status reloaded = (this->*reload)(); !reloaded)
        showError(reloaded.error());
}

// Refills whichever list the checkbox currently selects.
db::Status frm供应商设置::reloadSuppliers() { return fillSupplierGrid(Check1->Value() == CheckBox::vbChecked); }

void frm供应商设置::refuse(const QString& message, QWidget* focus) const
{
    ui::MsgBox(message, ui::vbOKOnly + ui::vbInformation, ExecutableName());
    // A null focus shows the message and moves nothing.
    if (focus)
        focus->setFocus();
}

// --- tab 0: add, save, end, categories --------------------------------------------------------

void frm供应商设置::Command1_Click()
{
    // The inputs are cleared both on entering and on leaving add mode.
    ClearSupplierInputs();
    if (!mAddingSupplier) {
        mAddingSupplier = true;
        Command1->setText(QStringLiteral("取消新增"));
        // Entering add mode unlocks the code box for the new code.
        Text1->setEnabled(true);
        Text1->setFocus();
        return;
    }
    mAddingSupplier = false;
    Command1->setText(QStringLiteral("新增"));
    // Leaving add mode refills the editors from the current row, which also locks the code again.
    if (MSFlexGrid1->Rows() > MSFlexGrid1->FixedRows())
        (void)loadCurrentSupplier(); // the toggle passes over what fails
}

void frm供应商设置::Command3_Click()
{
    const QString code = vb::Trim(Text1->Text());
    // The code is checked before anything else, so an empty code box refuses even in edit mode.
    if (code.isEmpty())
        return refuse(QStringLiteral("请输入供应商编号！"), Text1);
    // Only a new supplier's code is checked here. The insert's unique-key error below is answered
    // with the same message.
    if (mAddingSupplier) {
        const db::Result<bool> taken = SupplierCodeExists(code);
        if (!taken)
            return showError(taken.error());
        if (*taken)
            return refuse(QStringLiteral("供应商编号已存在，请重新输入！"), Text1);
    }
    const QString name = vb::Trim(Text2->Text());
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入供应商名称！"), Text2);
    const QString startText = vb::Trim(Text3->Text());
    if (startText.isEmpty())
        return refuse(QStringLiteral("请输入开始日期！"), Text3);
    // Dates are stored rewritten as "YYYY-MM-DD".
    const std::optional<QString> start = IsoDate(startText);
    if (!start)
        return refuse(kDateFormatMessage, Text3);
    const QString endText = vb::Trim(Text4->Text());
    // An empty end date is allowed and becomes an empty string here, and NULL when it is stored. A
    // non-empty one must read as a date.
    const std::optional<QString> end = endText.isEmpty() ? std::optional<QString>(QString()) : IsoDate(endText);
    if (!end)
        return refuse(kDateFormatMessage, Text4);

    const QString category = chosenCategory();
    // No chosen category stores NULL, and blank remarks store NULL.
    const SupplierValues values{name, Combo1->ListIndex() < 0 ? db::Null() : QVariant(category), *start,
                                end->isEmpty() ? db::Null() : QVariant(*end), TrimmedOrNull(Text5->toPlainText())};
    FlexGrid& grid = *MSFlexGrid1;
    // For an update this becomes the code in the grid, because Text1 is locked and keeps it.
    QString storedCode = code;
    if (mAddingSupplier) {
        const db::Result<qint64> id = InsertSupplier(code, values);
        if (!id) {
            if (id.error().isUniqueViolation())
                return refuse(QStringLiteral("供应商编号已存在，请重新输入！"), Text1);
            return showError(id.error());
        }
        // The new row's index is the old row count, which is also its number. With three suppliers
        // it is row 4, numbered 4.
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetRow(row);
        grid.SetTextMatrix(row, 0, QString::number(row));
        FitRowNumbers(grid); // the added row's number may have a digit more
        grid.SetTextMatrix(row, kSupplierRegisterCode, code);
        grid.SetTextMatrix(row, kSupplierRegisterId, QString::number(*id));
        // A NULL category gives an empty code here, matching what ReadSuppliers returns for NULL.
        mCategoryOf.insert(*id, values.category.toString());
        // The stored code is the supplier's for good: tabs 1 to 3 write under it.
        Text1->setEnabled(false);
        // A new supplier has no unit details yet, so the next 确定 on tab 1 inserts them.
        mUnitDetailsStored = false;
    } else {
        const std::optional<qint64> id = currentSupplierId();
        if (!id)
            return;
        // The list's end cell decides whether the supplier has ended. An ended supplier cannot be
        // edited.
        if (IsEnded(grid.TextMatrix(grid.Row(), kEnd)))
            return refuse(QStringLiteral("供应商已终止！"));
        if (const db::Status updated = UpdateSupplier(*id, values); !updated)
            return showWriteError(updated.error(), &frm供应商设置::reloadSuppliers);
        mCategoryOf.insert(*id, values.category.toString());
        // The header then keeps the grid's code, which is the one stored.
        storedCode = grid.TextMatrix(grid.Row(), kSupplierRegisterCode);
    }
    // Both branches leave the saved row current, so the shared updates below write into it.
    const int row = grid.Row();
    grid.SetTextMatrix(row, kSupplierRegisterName, name);
    // The category cell takes the combo's shown text, code and name together.
    grid.SetTextMatrix(row, kCategory, Combo1->Text());
    grid.SetTextMatrix(row, kStart, *start);
    // The end cell gets the rewritten date, or stays empty when there is none.
    grid.SetTextMatrix(row, kEnd, *end);
    grid.SetTextMatrix(row, kRemarks, values.remarks.toString());
    WidenColumnsToRow(grid, row, *this, kWidenTwips, {1, 2, 3, 4, 5, 6});
    SelectWholeRow(grid);
    // From here tabs 1 to 3 act on this supplier.
    showHeader(storedCode, name);
    // The add mode ends only after a successful insert. A refused or failed insert keeps it on.
    if (mAddingSupplier) {
        mAddingSupplier = false;
        Command1->setText(QStringLiteral("新增"));
    }
}

void frm供应商设置::Command4_Click()
{
    const std::optional<qint64> id = currentSupplierId();
    if (!id)
        return;
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    // An already ended supplier is refused before anything is written.
    if (IsEnded(grid.TextMatrix(row, kEnd)))
        return refuse(QStringLiteral("供应商已终止！"));
    const QString today = Today();
    if (const db::Status ended = EndSupplier(*id, today); !ended)
        return showWriteError(ended.error(), &frm供应商设置::reloadSuppliers);
    // Only the end cell changes. The row stays in the active list until the list is filled again.
    grid.SetTextMatrix(row, kEnd, today);
}

void frm供应商设置::Command14_Click()
{
    // The choice is taken before the dialog opens, so it can be chosen again after the list
    // reloads.
    const bool hadCategory = Combo1->ListIndex() >= 0;
    const QString category = chosenCategory();
    auto* categories = LoadForm<frmKC供应商类别设置>();
    // Below and to the left of the button, as the categories' window has always opened.
    const QPoint button = Command14->mapToGlobal(QPoint(0, 0));
    // Converts screen pixels to twips for Move. The dialog's right edge meets the button's left
    // edge, and its bottom sits 6700 twips below the button's top.
    categories->Move(vb::PixelsToTwipsX(button.x()) - categories->Width(),
                     vb::PixelsToTwipsY(button.y()) - categories->Height() + 6700);
    // Returns only when the dialog closes, so the reload below sees any categories added there.
    categories->ShowModal();
    if (const db::Status listed = 获取供方类别(); !listed)
        return showError(listed.error());
    // The reloaded list keeps the choice, so the next 确定 does not drop the supplier's category.
    if (hadCategory)
        selectCategory(category);
}

// --- tab 1: unit details ------------------------------------------------------------------------

namespace {
QList<QWidget*> UnitTextBoxes(const frm供应商设置& f)
{
    // The order matches UnitDetailTextColumns, from 中文名称 to 备注. Text12 is left out because the
    // capital is stored as a number.
    return {f.Text8,  f.Text9,  f.Text10, f.Text11, f.Text13, f.Text14, f.Text15,
            f.Text16, f.Text17, f.Text18, f.Text19, f.Text20, f.Text21};
}

QString TextOf(QWidget* box)
{
    // The remarks box is a QPlainTextEdit. Every other box here is a TextBox.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->toPlainText();
    return static_cast<TextBox*>(box)->Text();
}

void SetTextOf(QWidget* box, const QString& text)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        memo->setPlainText(text);
    else
        static_cast<TextBox*>(box)->SetText(text);
}

// A free text as stored: NULL for an empty box, else the box without blanks around it.
QVariant FreeText(const QString& text) { return text.isEmpty() ? db::Null() : QVariant(vb::Trim(text)); }
} // namespace

db::Status frm供应商设置::LoadUnitDetails()
{
    // Reads under the code shown in tab 1's header.
    const db::Result<std::optional<UnitDetails>> details = ReadUnitDetails(Text6->Text());
    if (!details)
        return details.error();
    // Remembers whether a row exists, which decides between update and insert in Command5_Click.
    mUnitDetailsStored = details->has_value();
    if (!mUnitDetailsStored)
        return {};
    const UnitDetails& d = **details;
    const QList<QWidget*> boxes = UnitTextBoxes(*this);
    for (int i = 0; i < boxes.size(); ++i)
        SetTextOf(boxes[i], d.texts.value(i).toString());
    // A stored capital shows with two decimals, and a NULL capital leaves the box empty.
    Text12->SetText(d.capital.isNull() ? QString() : vb::Format(d.capital.toDouble(), QStringLiteral("#.00")));
    // Only the first ten characters are parsed, so a stored date that is followed by a time still
    // reads.
    DTPicker1->SetValue(QDate::fromString(d.registered.left(10), QStringLiteral("yyyy-MM-dd")));
    Combo2->SetText(d.companyType.toString());
    return {};
}

void frm供应商设置::Command5_Click()
{
    const QString code = vb::Trim(Text6->Text());
    // With no supplier chosen there is nothing to save.
    if (code.isEmpty())
        return;
    const QString capital = vb::Trim(Text12->Text());
    // A blank capital is allowed and is stored as NULL.
    if (!capital.isEmpty() && !vb::IsNumeric(capital))
        return refuse(QStringLiteral("注册资金必须是数字！"), Text12);
    UnitDetails details;
    for (QWidget* box : UnitTextBoxes(*this))
        details.texts << FreeText(TextOf(box));
    // vb::Val turns the text, already checked numeric, into the number that is stored.
    details.capital = capital.isEmpty() ? db::Null() : QVariant(vb::Val(capital));
    // The picker always holds a date, so the registered date is never empty.
    details.registered = DTPicker1->Value().toString(QStringLiteral("yyyy-MM-dd"));
    details.companyType = FreeText(Combo2->Text());
    if (mUnitDetailsStored) {
        // Details another user deleted: the boxes keep what was typed, and the next 确定 stores
        // it anew.
        if (const db::Status saved = UpdateUnitDetails(code, details); !saved)
            return showWriteError(saved.error(), &frm供应商设置::LoadUnitDetails);
    } else if (const db::Status saved = InsertUnitDetails(code, details); !saved) {
        // A supplier another user deleted: the list shows what is stored.
        return showWriteError(saved.error(), &frm供应商设置::reloadSuppliers);
    }
    // Once either write succeeds, later saves of this supplier update the row.
    mUnitDetailsStored = true;
}

// --- tab 2: services ----------------------------------------------------------------------------

db::Status frm供应商设置::LoadSupplierServices()
{
    // Reads under the code shown in tab 2's header.
    const db::Result<QList<SupplierService>> services = ReadSupplierServices(Text22->Text());
    if (!services)
        return services.error();
    fillServiceGrid(*services);
    return {};
}

void frm供应商设置::fillServiceGrid(const QList<SupplierService>& services)
{
    FlexGrid& grid = *MSFlexGrid2;
    // Shrinking to the header first clears the old services' cells.
    grid.SetRows(1);
    grid.SetRows(1 + int(services.size()));
    ColumnWidener widen(grid, *this, kWidenTwips);
    int row = 0;
    for (const SupplierService& s : services) {
        ++row;
        const QStringList cells{
            QString::number(row), s.supplierCode, s.supplierName, s.content, s.start, s.end, s.remarks,
            QString::number(s.id)};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells[col]);
        // Widens columns 1 to 6 as each row arrives, leaving 序 and the hidden ID alone.
        widen.toRow(row, {1, 2, 3, 4, 5, 6});
    }
    FitRowNumbers(grid);
    // The last service becomes current. The editors stay empty until the list is clicked.
    if (row > 0)
        grid.SetRow(row);
}

void frm供应商设置::Command10_Click()
{
    // Clears the editors both on entering and on leaving add mode.
    for (TextBox* box : {Text24, Text25, Text26})
        box->SetText(QString());
    Text27->clear();
    if (mAddingService) {
        mAddingService = false;
        Command10->setText(QStringLiteral("新增"));
        // Leaving add mode refills the editors from the current service through the click handler.
        if (MSFlexGrid2->Rows() > MSFlexGrid2->FixedRows())
            MSFlexGrid2_Click();
        return;
    }
    mAddingService = true;
    Command10->setText(QStringLiteral("取消新增"));
    Text24->setFocus();
}

void frm供应商设置::MSFlexGrid2_Click()
{
    FlexGrid& grid = *MSFlexGrid2;
    // The editors are filled only when a data row is current.
    if (grid.Rows() > grid.FixedRows() && grid.Row() >= grid.FixedRows()) {
        const int row = grid.Row();
        Text24->SetText(grid.TextMatrix(row, kContent));
        Text25->SetText(grid.TextMatrix(row, kStart));
        Text26->SetText(grid.TextMatrix(row, kEnd));
        Text27->setPlainText(grid.TextMatrix(row, kRemarks));
        SelectWholeRow(grid);
    }
    // Any click on the list ends add mode, so the next 确定 updates the clicked service.
    if (mAddingService) {
        mAddingService = false;
        Command10->setText(QStringLiteral("新增"));
    }
}

void frm供应商设置::Command9_Click()
{
    // Tab 2's header holds the code. Nothing is saved until a supplier is chosen or stored.
    const QString code = vb::Trim(Text22->Text());
    if (code.isEmpty())
        return;
    const QString content = vb::Trim(Text24->Text());
    if (content.isEmpty())
        return refuse(QStringLiteral("请输入服务内容！"), Text24);
    const QString startText = vb::Trim(Text25->Text());
    if (startText.isEmpty())
        return refuse(QStringLiteral("请输入开始日期！"), Text25);
    const std::optional<QString> start = IsoDate(startText);
    if (!start)
        return refuse(kDateFormatMessage, Text25);
    const QString endText = vb::Trim(Text26->Text());
    const std::optional<QString> end = endText.isEmpty() ? std::optional<QString>(QString()) : IsoDate(endText);
    if (!end)
        return refuse(kDateFormatMessage, Text26);
    const QString remarks = vb::Trim(Text27->toPlainText());
    // A blank end date and blank remarks are stored as NULL. The start date is stored rewritten.
    const ServiceValues values{content, *start, end->isEmpty() ? db::Null() : QVariant(*end),
                               remarks.isEmpty() ? db::Null() : QVariant(remarks)};

    FlexGrid& grid = *MSFlexGrid2;
    if (mAddingService) {
        const db::Result<qint64> id = InsertSupplierService(code, values);
        // A supplier another user deleted: the list shows what is stored.
        if (!id)
            return showWriteError(id.error(), &frm供应商设置::reloadSuppliers);
        // The new row's index is the old row count, which is also its number shown in column 0.
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetRow(row);
        grid.SetTextMatrix(row, 0, QString::number(row));
        FitRowNumbers(grid); // the added row's number may have a digit more
        // Code and name come from the tab headers, since the editors have neither.
        grid.SetTextMatrix(row, kSupplierRegisterCode, Text22->Text());
        grid.SetTextMatrix(row, kSupplierRegisterName, Text23->Text());
        grid.SetTextMatrix(row, kSupplierRegisterId, QString::number(*id));
        // The add mode ends only after a successful insert.
        mAddingService = false;
        Command10->setText(QStringLiteral("新增"));
    } else {
        const std::optional<qint64> id = currentServiceId();
        if (!id)
            return;
        // An ended service, judged from its end cell, cannot be edited.
        if (IsEnded(grid.TextMatrix(grid.Row(), kEnd)))
            return refuse(QStringLiteral("供应商服务已终止！"));
        if (const db::Status updated = UpdateSupplierService(*id, values); !updated)
            return showWriteError(updated.error(), &frm供应商设置::LoadSupplierServices);
    }
    // The list shows the dates as typed until the supplier is loaded again.
    const int row = grid.Row();
    // The row is the inserted one or the updated one, whichever branch ran.
    grid.SetTextMatrix(row, kContent, content);
    grid.SetTextMatrix(row, kStart, startText);
    grid.SetTextMatrix(row, kEnd, endText);
    grid.SetTextMatrix(row, kRemarks, remarks);
    WidenColumnsToRow(grid, row, *this, kWidenTwips, {1, 2, 3, 4, 5, 6});
    SelectWholeRow(grid);
}

void frm供应商设置::Command8_Click()
{
    const std::optional<qint64> id = currentServiceId();
    if (!id)
        return;
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    // A service that has already ended is refused before anything is written.
    if (IsEnded(grid.TextMatrix(row, kEnd)))
        return refuse(QStringLiteral("供应商服务已终止！"));
    const QString today = Today();
    if (const db::Status ended = EndSupplierService(*id, today); !ended)
        return showWriteError(ended.error(), &frm供应商设置::LoadSupplierServices);
    // Only the end cell changes. The editors keep the date they showed.
    grid.SetTextMatrix(row, kEnd, today);
}

// --- tab 3: departments -------------------------------------------------------------------------

db::Status frm供应商设置::RefreshDepartmentTree()
{
    DepartmentTreeOptions options;
    // Orders departments by code and clears the tree before loading, so a reload does not
    // duplicate nodes.
    options.order = DepartmentOrder::Code;
    options.topImage = 1;
    options.childImage = 2;
    options.clearFirst = true;
    const auto loaded = LoadDepartmentTree(*TreeView1, options);
    if (!loaded)
        return loaded.error();
    return {};
}

db::Status frm供应商设置::TickSupplierDepartments()
{
    const db::Result<QStringList> departments = ReadSupplierDepartments(Text28->Text());
    if (!departments)
        return departments.error();
    for (const QString& department : *departments) {
        // Looks up the node by the key form used when the tree was loaded.
        TreeNode* node = TreeView1->Node(QStringLiteral("$") + department);
        // A stored department that has no node in the tree is skipped.
        if (!node)
            continue;
        node->SetChecked(true);
        // Expands the parent so that a ticked child is visible.
        if (TreeNode* parent = node->Parent())
            parent->SetExpanded(true);
    }
    return {};
}

void frm供应商设置::TreeView1_NodeCheck(TreeNode* node) { PropagateNodeCheck(*TreeView1, node); }

void frm供应商设置::Command12_Click()
{
    // Tab 3's header holds the code. Nothing is saved until a supplier is chosen or stored.
    const QString code = vb::Trim(Text28->Text());
    if (code.isEmpty())
        return;
    // In the tree's order: each root in code order, followed by everything under it.
    QStringList ticked;
    // Starts at the first root, reached from node 1's root through its first sibling. An empty
    // tree saves an empty list.
    TreeNode* node = TreeView1->Count() > 0 ? TreeView1->NodeAt(1)->Root()->FirstSibling() : nullptr;
    while (node) {
        // Drops the leading "$" to give back the department code.
        if (node->Checked())
            ticked << node->Key().mid(1);
        // Walks depth first: it goes down first, otherwise to the next sibling, otherwise up until
        // an ancestor has a next sibling. It ends when the climb passes the last root. Roots A,
        // with children A1 and A2, and B give A, A1, A2, B.
        if (TreeNode* child = node->Child()) {
            node = child;
            continue;
        }
        while (node && !node->Next())
            node = node->Parent();
        if (node)
            node = node->Next();
    }
    // A supplier another user deleted: the list shows what is stored.
    if (const db::Status saved = ReplaceSupplierDepartments(code, ticked); !saved)
        showWriteError(saved.error(), &frm供应商设置::reloadSuppliers);
}
