/*
 * Implements the office dialog declared in offices_dialog.h on top of the reads and writes in
 * offices_data.h. Form_Load fills the department picker and builds the list with BMSZCL.
 * Grid6_Click then reads one office by the hidden key into the boxes and records it in m_shownId,
 * m_shownCode and LockRowID. The save either updates that office or, while m_adding is set, adds a
 * new one; both patch a single grid row instead of rebuilding the list. The delete, the save and
 * both check boxes act only on the recorded office, and showNoOffice clears that record. When a
 * write finds its row gone, reloadAfterOfficeGone rebuilds the list and forgets the office.
 */
#include "charging/offices_dialog.h"

#include "charging/offices_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/grid_export_dialog.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// kOfficesErrorTitle titles the ReportDbError messages. The two handler names go to
// ShowErrorNumber with each failure of the save and of the delete.
const QString kOfficesErrorTitle = QStringLiteral("提示");
const QString kListTitle = QStringLiteral("管理处信息列表");
const QString kOfficesSaveHandler = QStringLiteral("Command3d20_Click");
const QString kOfficesDeleteHandler = QStringLiteral("Command3d22_Click");
// The number the save reports when the office it changes is gone (the database's "no current
// record").
constexpr int kOfficeGone = 3021;

// Layout in twips, the unit SetClientSizeTwips takes. Rows of boxes are 420 apart. There are two
// label and box column pairs, and kRight is where the full-width boxes and the picker button end.
constexpr double kOfficesClientWidth = 12720;
constexpr double kOfficesClientHeight = 7860;
constexpr double kRowStep = 420;
constexpr double kOfficesBoxHeight = 300;
constexpr double kLabel1 = 5400;
constexpr double kBox1 = 6540;
constexpr double kLabel2 = 9060;
constexpr double kBox2 = 10200;
constexpr double kBoxWidth = 2400;
constexpr double kRight = 12600;
constexpr double kLabelWidth = 1140;
constexpr double kPickerWidth = 255;

// For example, row 4 gives 120 + 4 * 420 = 1800. The labels sit 45 lower than their boxes.
double rowTop(int row) { return 120 + row * kRowStep; }

// "number text" with the information icon, titled with the program's name: how the loading
// reports a failure.
void reportOfficeLoadError(const db::Error& error)
{
    ui::MsgBox(QString::number(error.number) + u' ' + error.description, ui::vbInformation, ExecutableName());
}

// Whether Val can read a number from the first character it does not skip.
bool beginsLikeANumber(const QString& text)
{
    // Only space, tab, CR and LF are skipped. The first other character must be a digit, a sign, a
    // point or '&'. For example, " 12" passes and "x1" fails.
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        return c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u'&';
    }
    return true; // blanks only: Val reads 0
}

// An empty box stores NULL. Any other text is trimmed first, so "  ab " stores "ab", and a box of
// spaces alone stores an empty text rather than NULL.
QVariant textOrNull(const QString& box) { return box.isEmpty() ? db::Null() : QVariant(vb::Trim(box)); }

} // namespace

// Only builds and places the controls and connects them. Nothing is read from the database until
// Form_Load.
frm管理处设置::frm管理处设置() : Form(QStringLiteral("frm管理处设置"), MdiChild)
{
    SetCaption(QStringLiteral("管理项目设置"));

    Grid6 = Place(new FlexGrid(this), QStringLiteral("Grid6"), 120, 120, 5160, 7620);
    Grid6->setAccessibleName(QStringLiteral("项目列表"));
    // Column 0 holds the row number, columns 1 to 10 the office, and column 11 (colKey) the GYD_ID
    // as text. That is why the format string ends with an empty heading.
    Grid6->SetCols(12);
    Grid6->SetFixedCols(1);
    Grid6->SetFormatString(
        QStringLiteral("序|代号|名称|地址|对应部门|负责人|业务电话|维修电话|传真|联系电话一|联系电话二|"));
    Grid6->SetSelectionMode(FlexGrid::flexSelectionByRow);
    Grid6->SetRows(1);
    // Codes, telephone and account numbers are texts: shown left, and exported with their zeros.
    for (int col = colCode; col < colKey; ++col)
        Grid6->SetColAlignment(col, FlexGrid::flexAlignLeftCenter);

    // The index ties a box to its field in boxText, setBoxText, Grid6_Click and the save (13 is
    // the balance base, 6 the department). Index 10 is never placed here, so Text9[10] stays null.
    // Code must reach that slot only through boxText and setBoxText, which route it to Text9_10.
    const auto box = [this](int index, const QString& caption, double labelLeft, double boxLeft, int row, double width) {
        Text9[size_t(index)] = PlaceLabelled(PlaceLabel(this, caption, labelLeft, rowTop(row) + 45, kLabelWidth, 255),
                                             new TextBox(this), QStringLiteral("Text9_%1").arg(index), boxLeft,
                                             rowTop(row), width, kOfficesBoxHeight);
    };
    // 12600 - 6540 = 6060, so a wide box spans both column pairs.
    const double wide = kRight - kBox1;
    box(0, QStringLiteral("项目代号"), kLabel1, kBox1, 0, kBoxWidth);
    Combo1 = PlaceLabelled(PlaceLabel(this, QStringLiteral("项目类型"), kLabel2, rowTop(0) + 45, kLabelWidth, 255),
                           new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"), kBox2,
                           rowTop(0), kBoxWidth, kOfficesBoxHeight);
    // The list index is what the save stores as projectType and what Grid6_Click selects back.
    // Reordering these items changes the meaning of stored offices.
    for (const char* type : {"居住物业", "商用物业", "公租物业"})
        Combo1->AddItem(QString::fromUtf8(type));
    box(1, QStringLiteral("名称"), kLabel1, kBox1, 1, kBoxWidth);
    box(11, QStringLiteral("英文名称"), kLabel2, kBox2, 1, kBoxWidth);
    box(2, QStringLiteral("中心地址"), kLabel1, kBox1, 2, wide);
    box(12, QStringLiteral("英文地址"), kLabel1, kBox1, 3, wide);
    box(3, QStringLiteral("负 责 人"), kLabel1, kBox1, 4, kBoxWidth);
    box(6, QStringLiteral("对应部门"), kLabel2, kBox2, 4, kBoxWidth - kPickerWidth);
    // The department box is filled only by the picker or by loading an office. The save takes the
    // department code back out of its text with CodeOfItem.
    Text9[6]->setReadOnly(true);
    Command5 = PlaceDropButton(this, QStringLiteral("Command5"), QStringLiteral("选择对应部门"), kRight - kPickerWidth,
                               rowTop(4), kPickerWidth, kOfficesBoxHeight);
    box(4, QStringLiteral("业务电话"), kLabel1, kBox1, 5, kBoxWidth);
    box(5, QStringLiteral("维修电话"), kLabel2, kBox2, 5, kBoxWidth);
    box(7, QStringLiteral("传    真"), kLabel1, kBox1, 6, kBoxWidth);
    box(8, QStringLiteral("联系电话(一)"), kLabel2, kBox2, 6, kBoxWidth);
    box(9, QStringLiteral("联系电话(二)"), kLabel1, kBox1, 7, kBoxWidth);
    // This box is 300 narrower to leave room for the 元 label at kRight - 240.
    box(13, QStringLiteral("结帐差额基数"), kLabel2, kBox2, 7, kBoxWidth - 300);
    PlaceLabel(this, QStringLiteral("元"), kRight - 240, rowTop(7) + 45, 240, 255);
    box(14, QStringLiteral("银行户名"), kLabel1, kBox1, 8, kBoxWidth);
    box(15, QStringLiteral("开户银行"), kLabel2, kBox2, 8, kBoxWidth);
    box(16, QStringLiteral("银行账号"), kLabel1, kBox1, 9, kBoxWidth);
    Text9_10 = PlaceLabelled(PlaceLabel(this, QStringLiteral("基本情况"), kLabel1, rowTop(10) + 45, kLabelWidth, 255),
                             new QPlainTextEdit(this), QStringLiteral("Text9_10"), kBox1, rowTop(10), wide, 1560);
    Text9_10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text9_10->setTabChangesFocus(true);

    Check1 = Place(new CheckBox(QStringLiteral("产业信息锁定"), this), QStringLiteral("Check1"), kBox1, 6060, 2400, 300);
    Check2 = Place(new CheckBox(QStringLiteral("允许接口调用"), this), QStringLiteral("Check2"), kBox2, 6060, 2400, 300);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("新增"), kBox1, 6960, 1080, 420);
    Command3D20 = PlaceButton(this, QStringLiteral("Command3D20"), QStringLiteral("确定"), 7740, 6960, 1080, 420);
    Command3D22 = PlaceButton(this, QStringLiteral("Command3D22"), QStringLiteral("删除"), 8940, 6960, 1080, 420);
    Command3D8 = PlaceButton(this, QStringLiteral("Command3D8"), QStringLiteral("输出至Excel"), 10140, 6960, 1320, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("退出"), 11580, 6960, 1020, 420);

    // The picker drops below the department box over the boxes beneath, leaving its button
    // to close it again.
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), kLabel1, rowTop(5), kRight - kLabel1,
                      6780 - rowTop(5));
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("对应部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    // The client size is set after every control is placed.
    SetClientSizeTwips(kOfficesClientWidth, kOfficesClientHeight);

    connect(Grid6, &FlexGrid::Click, this, [this] { Grid6_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3D20, &QPushButton::clicked, this, [this] { Command3D20_Click(); });
    connect(Command3D22, &QPushButton::clicked, this, [this] { Command3D22_Click(); });
    connect(Command3D8, &QPushButton::clicked, this, [this] { Command3D8_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(TreeView1, &KeyedTree::DblClick, this, [this] { TreeView1_DblClick(); });
    // Showing an office sets both boxes from code; only the user's click writes.
    connect(Check1, &QAbstractButton::clicked, this, [this] { Check1_Click(); });
    connect(Check2, &QAbstractButton::clicked, this, [this] { Check2_Click(); });
}

// The list is built before the picker tree. A failure to load the tree is reported, but the dialog
// stays open with an empty picker. The key column is given width 0 to hide it, and showNoOffice
// keeps both check boxes off until an office is clicked.
void frm管理处设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    BMSZCL();
    TreeView1->Clear();
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::Code;
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportDbError(loaded.error(), kOfficesErrorTitle);
    Grid6->SetColWidth(colKey, 0);
    for (int col = 0; col < Grid6->Cols(); ++col)
        Grid6->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    showNoOffice();
}

// Index 10 reads the several-line box. Every other index from 0 to 16 reads Text9.
QString frm管理处设置::boxText(int index) const
{
    return index == 10 ? Text9_10->toPlainText() : Text9[size_t(index)]->Text();
}

void frm管理处设置::setBoxText(int index, const QString& text)
{
    if (index == 10)
        Text9_10->setPlainText(text);
    else
        Text9[size_t(index)]->SetText(text);
}

void frm管理处设置::ClearOfficeBoxes()
{
    // Goes through setBoxText so that index 10 reaches Text9_10. The department (6) and balance
    // base (13) boxes are emptied as well.
    for (int i = 0; i < int(Text9.size()); ++i)
        setBoxText(i, QString());
}

// The cells follow the column order from colCode to colKey. For example, colDepartment (4) takes
// cells[3], deptName. The number column is left to the callers.
void frm管理处设置::fillRow(int row, const OfficeListRow& office)
{
    FlexGrid& grid = *Grid6;
    const QStringList cells{office.code,
                            office.name,
                            office.address,
                            office.deptName,
                            office.manager,
                            office.phone,
                            office.repairPhone,
                            office.fax,
                            office.contact1,
                            office.contact2,
                            QString::number(office.id)};
    for (int col = colCode; col <= colKey; ++col)
        grid.SetTextMatrix(row, col, cells.at(col - colCode));
}

// A linear search from row 1, past the heading, that compares the key column with the ID as text.
// It returns -1 when the office is not in the list.
int frm管理处设置::rowOfOffice(qint64 id) const
{
    const QString key = QString::number(id);
    for (int row = 1; row < Grid6->Rows(); ++row) {
        if (Grid6->TextMatrix(row, colKey) == key)
            return row;
    }
    return -1;
}

// Sets the selection from column 0 to the last column, so the whole row is highlighted.
void frm管理处设置::selectRow(int row)
{
    Grid6->SetRow(row);
    Grid6->SetCol(0);
    Grid6->SetColSel(Grid6->Cols() - 1);
}

// Passes columns 0 to 10, so the hidden key column keeps its zero width.
void frm管理处设置::widenToRow(int row)
{
    QList<int> columns;
    for (int col = 0; col < colKey; ++col)
        columns << col;
    WidenColumnsToRow(*Grid6, row, *this, 90, columns);
}

// With m_shownId at 0, the save (when not adding), the delete and both check handlers do nothing.
// The boxes keep their text.
void frm管理处设置::showNoOffice()
{
    m_shownId = 0;
    m_shownCode.clear();
    Check1->SetValue(CheckBox::vbGrayed);
    Check1->setEnabled(false);
    Check2->SetValue(CheckBox::vbUnchecked);
    Check2->setEnabled(false);
}

void frm管理处设置::reloadAfterOfficeGone()
{
    // Another user deleted the office shown: the list shows what is stored, and no office.
    BMSZCL();
    // Leaving adding mode as well means the next save reports there is nothing to change, instead
    // of adding the abandoned entry.
    ClearOfficeBoxes();
    m_adding = false;
    Command1->setText(QStringLiteral("新增"));
    showNoOffice();
}

// The read comes first, so on a failure the grid keeps what it showed. m_shownId is left alone, so
// an office already shown stays the one the save and delete act on.
void frm管理处设置::BMSZCL()
{
    const db::Result<QList<OfficeListRow>> offices = ReadOfficeList();
    if (!offices) {
        ReportDbError(offices.error(), kOfficesErrorTitle);
        return;
    }
    FlexGrid& grid = *Grid6;
    grid.SetRedraw(false);
    ResetGrid(grid);
    grid.SetRows(1);
    if (offices->isEmpty())
        ClearOfficeBoxes();
    // The list is numbered 1 to n. With no offices the grid keeps only its heading.
    grid.SetRows(1 + int(offices->size()));
    // Each column grows to the widest text it shows.
    QList<int> widened;
    for (int col = 0; col < colKey; ++col)
        widened << col;
    {
        ColumnWidener widen(grid, *this, 90);
        int row = 0;
        for (const OfficeListRow& office : *offices) {
            ++row;
            grid.SetTextMatrix(row, colNumber, QString::number(row));
            fillRow(row, office);
            widen.toRow(row, widened);
        }
    }
    FitRowNumbers(grid);
    grid.SetRedraw(true);
}

// No row gives rowId 0 and grey. For example, a row with ID 57 that locks gives 57 and checked. On
// a failed read both outputs keep what they held, so a caller passing LockRowID keeps its old
// value.
db::Status frm管理处设置::锁定设置(const QString& officeCode, qint64& rowId, int& state)
{
    const db::Result<std::optional<OfficeLock>> lock = ReadOfficeLock(officeCode);
    if (!lock)
        return lock.error();
    rowId = *lock ? (*lock)->rowId : 0;
    state = *lock ? ((*lock)->locked ? CheckBox::vbChecked : CheckBox::vbUnchecked) : CheckBox::vbGrayed;
    return {};
}

// The first press forgets the office shown and makes the code box editable. That box is read-only
// again after a cancel or after any office is clicked.
void frm管理处设置::Command1_Click()
{
    if (!m_adding) {
        m_adding = true;
        Command1->setText(QStringLiteral("取消"));
        ClearOfficeBoxes();
        Combo1->SetListIndex(-1);
        showNoOffice();
        Text9[0]->setReadOnly(false);
        Text9[0]->setFocus();
    } else {
        // The boxes keep the abandoned entry; no office is shown until the list is clicked.
        m_adding = false;
        Command1->setText(QStringLiteral("新增"));
        Text9[0]->setReadOnly(true);
    }
}

// An empty box stores NULL. Text that is not empty must pass beginsLikeANumber and give a finite
// number. For example, "   " passes and stores 0, while "x1" is refused and focus returns to the
// box.
bool frm管理处设置::balanceBaseValue(QVariant& value)
{
    const QString text = boxText(13);
    if (text.isEmpty()) {
        value = db::Null();
        return true;
    }
    const double number = vb::Val(text);
    if (!beginsLikeANumber(text) || !std::isfinite(number)) {
        ui::MsgBox(QStringLiteral("结帐差额基数必须以数字开头，请重新输入！"), ui::vbOKOnly + ui::vbExclamation);
        Text9[13]->setFocus();
        return false;
    }
    value = number;
    return true;
}

// Checks run in order: the required boxes 0, 1, 2, 3 and 6, then the type, then the balance base,
// and only then whether there is an office to change. Only the first failure is reported.
void frm管理处设置::Command3D20_Click()
{
    struct Required {
        int box;
        const char* message;
        bool focusCode;
        bool programTitle;
    };
    // The first four move focus to the code box. The department message has the program's name as
    // its title and moves no focus.
    static const Required required[] = {
        {0, "项目代号不能为空!", true, false},   {1, "项目名称不能为空!。", true, false},
        {2, "项目地址不能为空!。", true, false}, {3, "项目负责人不能为空!。", true, false},
        {6, "对应部门不能为空！", false, true},
    };
    for (const Required& r : required) {
        if (boxText(r.box).isEmpty()) {
            ui::MsgBox(QString::fromUtf8(r.message), ui::vbOKOnly,
                       r.programTitle ? std::optional<QString>(ExecutableName()) : std::nullopt);
            if (r.focusCode)
                Text9[0]->setFocus();
            return;
        }
    }
    if (Combo1->ListIndex() < 0) {
        ui::MsgBox(QStringLiteral("请选择项目类别"), ui::vbOKOnly);
        return;
    }
    OfficeValues values;
    if (!balanceBaseValue(values.balanceBase))
        return;
    if (!m_adding && m_shownId == 0) {
        ui::MsgBox(QStringLiteral("没有可以修改的信息,请重新选择!"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
    // Required texts are trimmed. Optional ones go through textOrNull. The department text is cut
    // down to its code.
    values.code = vb::Trim(boxText(0));
    values.name = vb::Trim(boxText(1));
    values.address = vb::Trim(boxText(2));
    values.manager = vb::Trim(boxText(3));
    values.phone = textOrNull(boxText(4));
    values.repairPhone = textOrNull(boxText(5));
    values.deptCode = vb::Trim(CodeOfItem(boxText(6)));
    values.fax = textOrNull(boxText(7));
    values.contact1 = textOrNull(boxText(8));
    values.contact2 = textOrNull(boxText(9));
    values.description = textOrNull(boxText(10));
    values.nameEng = textOrNull(boxText(11));
    values.addressEng = textOrNull(boxText(12));
    values.accountHolder = textOrNull(boxText(14));
    values.bank = textOrNull(boxText(15));
    values.accountNumber = textOrNull(boxText(16));
    values.projectType = Combo1->ListIndex();

    FlexGrid& grid = *Grid6;
    // After the update, the row is read back in list form to get the stored department name.
    // m_shownCode follows the code, because the save can change it. A row missing from the list is
    // left as it is.
    if (!m_adding) {
        if (const db::Status updated = UpdateOffice(m_shownId, values); !updated) {
            ShowErrorNumber(updated.error(), kOfficesSaveHandler);
            // Only a vanished office reloads the list. Other failures leave everything as it was.
            if (updated.error().isRowNotFound())
                reloadAfterOfficeGone();
            return;
        }
        const db::Result<std::optional<OfficeListRow>> saved = ReadOfficeListRow(m_shownId);
        if (!saved || !*saved) {
            if (saved)
                ShowErrorNumber(kOfficeGone, kOfficesSaveHandler);
            else
                ShowErrorNumber(saved.error(), kOfficesSaveHandler);
            return;
        }
        m_shownCode = (*saved)->code;
        const int row = rowOfOffice(m_shownId);
        if (row < 0)
            return;
        fillRow(row, **saved);
        widenToRow(row);
        selectRow(row);
        return;
    }

    // The check also counts terminated offices. A unique violation from AddOffice gets the same
    // message, which covers a code taken by another user between the check and the insert.
    const db::Result<bool> taken = OfficeCodeTaken(values.code);
    if (!taken) {
        ShowErrorNumber(taken.error(), kOfficesSaveHandler, Caption());
        return;
    }
    const auto refuseDuplicate = [] {
        ui::MsgBox(QStringLiteral("项目代号重复,请重新填写！"), ui::vbOKOnly, ExecutableName());
    };
    if (*taken) {
        refuseDuplicate();
        return;
    }
    const db::Result<qint64> added = AddOffice(values);
    if (!added) {
        if (added.error().isUniqueViolation())
            refuseDuplicate();
        else
            ShowErrorNumber(added.error(), kOfficesSaveHandler, Caption());
        return;
    }
    const db::Result<std::optional<OfficeListRow>> saved = ReadOfficeListRow(*added);
    if (!saved || !*saved) {
        if (saved)
            ShowErrorNumber(kOfficeGone, kOfficesSaveHandler);
        else
            ShowErrorNumber(saved.error(), kOfficesSaveHandler);
        return;
    }
    // A grid holding its heading and one row without a code reuses row 1. Otherwise a row is
    // appended; for example, 3 rows grow to 4 and the office goes in row 3.
    int row = 1;
    if (!(grid.Rows() == 2 && grid.TextMatrix(1, colCode).isEmpty())) {
        row = grid.Rows();
        grid.SetRows(row + 1);
    }
    grid.SetTextMatrix(row, colNumber, QString::number(row));
    fillRow(row, **saved);
    widenToRow(row);
    FitRowNumbers(grid); // the added row's number may have a digit more
    // Adding mode stays on and m_shownId stays 0, so the next entry can be typed straight in. The
    // new row is only highlighted, not shown.
    ClearOfficeBoxes();
    selectRow(row);
}

// The delete is refused while adding. With no office shown it returns silently. The confirmation
// names the office by its code.
void frm管理处设置::Command3D22_Click()
{
    if (m_adding) {
        ui::MsgBox(QStringLiteral("新增状态时不能删除!。"), ui::vbOKOnly);
        return;
    }
    if (m_shownId == 0)
        return;
    if (ui::MsgBox(QStringLiteral("确信要删除") + m_shownCode + QStringLiteral("管理处?"), ui::vbYesNo, ExecutableName())
        != ui::vbYes)
        return;
    if (const db::Status deleted = DeleteOffice(m_shownId); !deleted) {
        ShowErrorNumber(deleted.error(), kOfficesDeleteHandler);
        if (deleted.error().isRowNotFound())
            reloadAfterOfficeGone();
        return;
    }
    FlexGrid& grid = *Grid6;
    if (const int row = rowOfOffice(m_shownId); row > 0) {
        // With one data row left the grid is reset rather than losing its last row. Otherwise the
        // row is removed and rows 1 to n are numbered again; for example, removing row 2 of 4
        // renumbers the rest 1, 2, 3.
        if (grid.Rows() < 3) {
            ResetGrid(grid);
            grid.SetRow(1);
            grid.SetCol(1);
        } else {
            grid.RemoveItem(row);
            for (int r = 1; r < grid.Rows(); ++r)
                grid.SetTextMatrix(r, colNumber, QString::number(r));
        }
    }
    ClearOfficeBoxes();
    m_adding = false;
    Command1->setText(QStringLiteral("新增"));
    showNoOffice();
}

// Acts on the current row, which the arrow keys can also move. A row with no code means there is
// nothing to show.
void frm管理处设置::Grid6_Click()
{
    FlexGrid& grid = *Grid6;
    const int row = grid.Row();
    if (grid.Rows() < 2 || grid.TextMatrix(row, colCode).isEmpty()) {
        ui::MsgBox(QStringLiteral("没有可以显示的信息,请重新选择或新增项目!"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
    selectRow(row);
    // The office is read by the hidden GYD_ID, not by its code.
    const db::Result<std::optional<OfficeRecord>> read = ReadOffice(grid.TextMatrix(row, colKey).toLongLong());
    if (!read) {
        reportOfficeLoadError(read.error());
        return;
    }
    // Adding mode ends only once the read has succeeded. A failed read leaves the dialog as it
    // was.
    m_adding = false;
    Command1->setText(QStringLiteral("新增"));
    Text9[0]->setReadOnly(true);
    if (!*read) {
        // Deleted since the list was read: the boxes keep what they hold, and nothing is shown.
        showNoOffice();
        return;
    }
    const OfficeRecord& office = **read;
    // The list follows the box indices 0 to 16. The empty text at index 6 is replaced below by
    // "code name", the form the picker matches and CodeOfItem reads back.
    const QStringList texts{
        office.code,        office.name,         office.address,    office.manager,     office.phone,
        office.repairPhone, QString(),           office.fax,        office.contact1,    office.contact2,
        office.description, office.nameEng,      office.addressEng, office.balanceBase, office.accountHolder,
        office.bank,        office.accountNumber};
    for (int i = 0; i < int(Text9.size()); ++i)
        setBoxText(i, texts.at(i));
    setBoxText(6, office.deptCode.isEmpty() ? QString() : office.deptCode + u' ' + office.deptName);
    const int type = office.projectType.value_or(-1);
    // A NULL type, or one outside the three items, selects nothing, and the save then asks for a
    // type.
    Combo1->SetListIndex(type >= 0 && type < Combo1->ListCount() ? type : -1);
    m_shownId = office.id;
    m_shownCode = office.code;
    Check2->SetValue(office.interfaceCalls ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Check2->setEnabled(true);
    Command3D22->setEnabled(true);

    int state = CheckBox::vbGrayed;
    // If the lock cannot be read, the office is forgotten again even though its boxes stay filled.
    if (const db::Status lock = 锁定设置(office.code, LockRowID, state); !lock) {
        reportOfficeLoadError(lock.error());
        showNoOffice();
        return;
    }
    Check1->setEnabled(true);
    Check1->SetValue(state);
}

void frm管理处设置::Command2_Click() { Unload(); }

// The box already holds its new value when this runs. With no lock row, one is added and its ID
// kept, so the next click updates that row instead of adding a second.
void frm管理处设置::Check1_Click()
{
    if (m_shownId == 0)
        return;
    const bool locked = Check1->Value() == CheckBox::vbChecked;
    if (LockRowID != 0) {
        if (const db::Status set = SetOfficeLock(LockRowID, locked); !set) {
            ReportDbError(set.error(), kOfficesErrorTitle);
            // Another user deleted the lock row: the box shows the lock as it is stored.
            if (set.error().isRowNotFound()) {
                int state = CheckBox::vbGrayed;
                if (const db::Status lock = 锁定设置(m_shownCode, LockRowID, state); lock)
                    Check1->SetValue(state);
                else
                    reportOfficeLoadError(lock.error());
            }
        }
        return;
    }
    const db::Result<qint64> added = AddOfficeLock(m_shownCode, locked);
    if (!added) {
        ReportDbError(added.error(), kOfficesErrorTitle);
        if (added.error().isRowNotFound())
            reloadAfterOfficeGone();
        return;
    }
    LockRowID = *added;
}

// The shared connection is reopened before the write. Errors show as the number and description,
// with OK only.
void frm管理处设置::Check2_Click()
{
    if (m_shownId == 0)
        return;
    const auto report = [](const db::Error& error) {
        ui::MsgBox(QString::number(error.number) + u' ' + error.description, ui::vbOKOnly);
    };
    if (const db::Status ready = ReopenConnection(); !ready) {
        report(ready.error());
        return;
    }
    if (const db::Status set = SetOfficeInterfaceCalls(m_shownId, Check2->Value() == CheckBox::vbChecked); !set) {
        report(set.error());
        if (set.error().isRowNotFound())
            reloadAfterOfficeGone();
    }
}

// New, save, delete and export are off while the tree covers the boxes. Command5 stays on to close
// it, and exit stays on too.
void frm管理处设置::setPickerOpen(bool open)
{
    TreeView1->setVisible(open);
    for (QPushButton* button : {Command1, Command3D20, Command3D22, Command3D8})
        button->setEnabled(!open);
}

// The box holds either a node's text or "code name" from loading, and a node is selected only when
// its text matches the box exactly. Nodes are counted from 1.
void frm管理处设置::Command5_Click()
{
    if (!TreeView1->isHidden()) {
        setPickerOpen(false);
        return;
    }
    setPickerOpen(true);
    TreeView1->raise();
    const QString department = boxText(6);
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        TreeNode* node = TreeView1->NodeAt(i);
        if (node->Text() == department) {
            TreeView1->SetSelectedItem(node);
            node->EnsureVisible();
            TreeView1->setFocus();
            break;
        }
    }
}

// The picker closes whether or not a node was taken.
void frm管理处设置::TreeView1_DblClick()
{
    if (TreeView1->Count() > 0) {
        if (TreeNode* node = TreeView1->SelectedItem())
            setBoxText(6, node->Text());
    }
    setPickerOpen(false);
}

// Both title boxes of the export dialog get the list title before Config hands it Grid6.
void frm管理处设置::Command3D8_Click()
{
    frmToExcel* dialog = LoadForm<frmToExcel>();
    dialog->Text1[1]->SetText(kListTitle);
    dialog->Text1[2]->SetText(kListTitle);
    dialog->Config(*Grid6, kListTitle, kListTitle);
    dialog->Show();
}
