/*
 * Builds the dialog behind frm收费项目设置 and frm押金项目设置: one ChargeItemsForm whose Kind chooses the
 * captions, the rows read, the category options, the shape of the picker, the status panels and
 * the message style. The grid lists the items from ReadChargeItems, followed by a blank add row at
 * AddRowIndex. selectRow copies the current row into the boxes, marks it with an arrow and
 * switches to adding on the add row or to editing on any other row. Command1_Click checks the
 * boxes, inserts or updates by code and writes the row back into the grid; Command2_Click deletes
 * the loaded code. m_ownMove silences the grid's RowColChange handler while code moves the current
 * row, and a subject tree fills the subject boxes on a double click.
 */
#include "charging/charge_items_dialog.h"

#include "accounting/subject_tree.h"
#include "charging/charge_items_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

const QString kChargeItemsAdd = QStringLiteral("新增");
const QString kEdit = QStringLiteral("修正");
const QString kSystemTitle = QStringLiteral("系统提示");
const QString kResortTitle = QStringLiteral("汀岫2008版");
// The two tags tell togglePicker and TreeView1_DblClick which box the picker fills; the choice is
// kept in m_pickerTag.
const QString kIncomeTag = QStringLiteral("5");
const QString kTaxTag = QStringLiteral("4");
const QString kDepositCategory = QStringLiteral("押金");
// Replaces the row number of the row the boxes show.
const QString kCurrentMark = QStringLiteral("→");

constexpr double kChargeItemsClientWidth = 11580;
constexpr double kChargeItemsClientHeight = 7380;
constexpr double kGridLeft = 45;
constexpr double kGridTop = 60;
constexpr double kGridWidth = 8700;
constexpr double kChargeItemsBoxHeight = 300;
// At most five characters can be typed into the code box and five into the rate box.
constexpr int kCodeLength = 5;
constexpr int kRateLength = 5;

// The category option captions; selectRow matches them against the grid's category cell and a save
// stores the checked one. The last entry is the same text as kDepositCategory.
const char* const kCategories[] = {"日常收费", "代收费",   "其它",     "停车收费",
                                   "装修收费", "分等收费", "进户收费", "押金"};
// Listed in the order of ChargeItemOrder, because an option's index is cast straight to it.
const char* const kSortCaptions[] = {"项目代号", "项目名称", "对应科目", "项目类别", "票据类型"};

// The boxes' own keys: Ctrl unlocks the code box, a box entered selects its text, a click on
// the close image closes the picker.
class BoxKeys : public QObject {
public:
    BoxKeys(QObject* parent, QLineEdit* codeBox, QLabel* closeImage, std::function<void()> close)
        : QObject(parent), m_codeBox(codeBox), m_closeImage(closeImage), m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Ctrl unlocks the code box even on an existing row; Command1_Click then refuses the save
        // unless the code is changed back.
        if (event->type() == QEvent::KeyPress && watched == m_codeBox
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control)
            m_codeBox->setReadOnly(false);
        else if (event->type() == QEvent::FocusIn) {
            // selectAll is deferred by a zero timer so it runs after the focus change has been
            // handled.
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (event->type() == QEvent::MouseButtonRelease && watched == m_closeImage && m_close)
            m_close();
        // Returns false so every event still reaches its target.
        return false;
    }

private:
    QLineEdit* m_codeBox;
    QLabel* m_closeImage;
    std::function<void()> m_close;
};

// Drops a typed character once the box holds `length` characters (texts set from code keep
// their length, so a longer stored code still loads whole).
void limitTyping(QLineEdit* box, int length, std::function<void(int&)> more = {})
{
    SetKeyPress(box, [box, length, more](int& KeyAscii) {
        // Keys below 32, such as Backspace and Enter, always pass. The selected text counts as
        // already replaced, so a full box of 5 with 2 characters selected still takes a key.
        if (KeyAscii >= 32 && box->text().size() - box->selectedText().size() >= length)
            KeyAscii = 0;
        // The extra handler runs even after the key was dropped, so Enter still moves on.
        if (more)
            more(KeyAscii);
    });
}

} // namespace

// The two dialogs differ only in their name and Kind.
frm收费项目设置::frm收费项目设置() : ChargeItemsForm(QStringLiteral("frm收费项目设置"), Kind::Charge) {}

frm押金项目设置::frm押金项目设置() : ChargeItemsForm(QStringLiteral("frm押金项目设置"), Kind::Deposit) {}

ChargeItemsForm::ChargeItemsForm(const QString& name, Kind kind) : Form(name, MdiChild), m_kind(kind)
{
    SetCaption(deposit() ? QStringLiteral("押金收费项目设置") : QStringLiteral("收费项目设置"));

    Grid1 = Place(new FlexGrid(this), QStringLiteral("Grid1"), kGridLeft, kGridTop, kGridWidth, 4200);
    Grid1->setAccessibleName(deposit() ? QStringLiteral("押金项目") : QStringLiteral("收费项目"));
    // Column 0 holds the row numbers, and columns 1 to 9 hold colCode through colRemark.
    Grid1->SetCols(10);
    Grid1->SetFixedCols(1);
    Grid1->SetFormatString(
        deposit() ? QStringLiteral("<序  |<项目代号|<项目名称             |<显示名称               |<"
                                   "收费项目类别|<对应科目         |<票据类型|>税率  |<税额对应科目 |<备注      ")
                  : QStringLiteral("<序  |<项目代号|<项目名称             |<显示名称               |<"
                                   "收费项目类别|<对应科目         |<票据类型|>税率  |税额对应科目 |<备注      "));
    Grid1->SetSelectionMode(FlexGrid::flexSelectionByRow);
    Grid1->SetRows(1);

    // The sort choice and the bill type beside the grid.
    auto* sortFrame = Place(new QGroupBox(QStringLiteral("排序查询"), this), QStringLiteral("Frame3"), 8880, 0, 2580, 2400);
    for (int i = 0; i < 5; ++i)
        Option3[size_t(i)] = Place(new OptionButton(QString::fromUtf8(kSortCaptions[i]), sortFrame),
                                   QStringLiteral("Option3_%1").arg(i), 240, 300 + i * 400, 2160, 300);
    // Sorting by code starts checked, matching the order 0 that Form_Load passes to loadList.
    Option3[0]->SetValue(true);
    auto* billFrame = Place(new QGroupBox(QStringLiteral("票据类型"), this), QStringLiteral("Frame2"), 8880, 2520, 2580,
                            780);
    // The bill-type captions are saved as the bill type and matched against the grid cell in
    // selectRow.
    Option2[0] = Place(new OptionButton(QStringLiteral("发票"), billFrame), QStringLiteral("Option2_0"), 240, 330, 1000,
                       300);
    Option2[1] = Place(new OptionButton(QStringLiteral("收据"), billFrame), QStringLiteral("Option2_1"), 1320, 330,
                       1000, 300);

    const auto label = [this](int index, const QString& caption, double left, double top) {
        return PlaceLabel(this, caption, left, top + 45, 900, 255, QStringLiteral("Label1_%1").arg(index));
    };
    constexpr double line1 = 4440;
    constexpr double line2 = 5160;
    Text1[0] = PlaceLabelled(label(0, QStringLiteral("项目代号"), 120, line1), new TextBox(this),
                             QStringLiteral("Text1_0"), 1080, line1, 1200, kChargeItemsBoxHeight);
    Text1[1] = PlaceLabelled(label(1, QStringLiteral("项目名称"), 2460, line1), new TextBox(this),
                             QStringLiteral("Text1_1"), 3420, line1, 2400, kChargeItemsBoxHeight);
    Text3 = PlaceLabelled(label(4, QStringLiteral("显示名称"), 6000, line1), new TextBox(this), QStringLiteral("Text3"),
                          6960, line1, 2400, kChargeItemsBoxHeight);
    Text2 = PlaceLabelled(label(3, QStringLiteral("对应科目"), 120, line2), new TextBox(this), QStringLiteral("Text2"),
                          1080, line2, 3000, kChargeItemsBoxHeight);
    // Both subject boxes are read-only and are filled only from the picker; a save takes the code
    // from the node text with CodeOfItem.
    Text2->setReadOnly(true);
    Command5 = PlaceDropButton(this, QStringLiteral("Command5"), QStringLiteral("选择对应科目"), 4080, line2, 300,
                               kChargeItemsBoxHeight);
    Text4 = PlaceLabelled(label(5, QStringLiteral("税收科目"), 4560, line2), new TextBox(this), QStringLiteral("Text4"),
                          5520, line2, 2940, kChargeItemsBoxHeight);
    Text4->setReadOnly(true);
    Command4 = PlaceDropButton(this, QStringLiteral("Command4"), QStringLiteral("选择税收科目"), 8460, line2, 300,
                               kChargeItemsBoxHeight);
    Text1[3] = PlaceLabelled(label(6, QStringLiteral("税率"), 8880, line2), new TextBox(this),
                             QStringLiteral("Text1_3"), 9780, line2, 1680, kChargeItemsBoxHeight);

    Frame1 = Place(new QGroupBox(QStringLiteral("费用类别"), this), QStringLiteral("Frame1"), 120, 5580, 6000, 1020);
    if (deposit()) {
        Option4 = Place(new OptionButton(kDepositCategory, Frame1), QStringLiteral("Option4"), 240, 300, 1320, 300);
        Option4->SetValue(true);
    } else {
        // Eight options in two rows of four: option 5 sits at left 240 + 1440 = 1680 and top 300 +
        // 330 = 630.
        for (int i = 0; i < 8; ++i)
            Option1[size_t(i)] = Place(new OptionButton(QString::fromUtf8(kCategories[i]), Frame1),
                                       QStringLiteral("Option1_%1").arg(i), 240 + (i % 4) * 1440, 300 + (i / 4) * 330,
                                       1320, 300);
    }
    Text1_2 = PlaceLabelled(label(2, deposit() ? QStringLiteral("备    注") : QStringLiteral("备注"), 6300, 5580),
                            new QPlainTextEdit(this), QStringLiteral("Text1_2"), 7080, 5580, 4380, 1020);
    Text1_2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("确定"), 7080, 6780, 1320, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("删除"), 8580, 6780, 1320, 420);
    Command3 = PlaceButton(this, QStringLiteral("Command3"),
                           deposit() ? QStringLiteral("关闭") : QStringLiteral("退出"), 10080, 6780, 1320, 420);

    // The picker: a panel over the grid, the frames beside it and the first line of boxes,
    // or (deposit items) the tree alone over the grid.
    if (deposit()) {
        // The deposit dialog has no panel, so the tree itself is shown and hidden over the grid.
        TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), kGridLeft, kGridTop, kGridWidth, 5025);
    } else {
        Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 45, 60, 11460, 4980);
        Picture1->setFrameShape(QFrame::Panel);
        Picture1->setFrameShadow(QFrame::Raised);
        Picture1->setAutoFillBackground(true);
        Label2 = PlaceLabel(Picture1, QStringLiteral("选择科目"), 150, 120, 3000, 255, QStringLiteral("Label2"));
        Image5 = Place(new QLabel(Picture1), QStringLiteral("Image5_0"), 11040, 90, 300, 300);
        Image5->setPixmap(ClosePicture());
        Image5->setAlignment(Qt::AlignCenter);
        Image5->setAccessibleName(QStringLiteral("关闭"));
        Image5->setToolTip(QStringLiteral("关闭"));
        TreeView1 = Place(new KeyedTree(Picture1), QStringLiteral("TreeView1"), 150, 480, 11160, 4380);
        Picture1->hide();
    }
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("会计科目"));
    TreeView1->SetImageList(SubjectTreeImages());
    TreeView1->hide();
    // Inside the panel the tree stays shown, and the panel's visibility alone controls it.
    if (Picture1)
        TreeView1->show(); // shown with its panel

    QWidget* order[] = {Text1[0], Text1[1], Text3,    Text2,    Command5, Text4, Command4,
                        Text1[3], Text1_2,  Command1, Command2, Command3, Grid1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    using Style = StatusBar::PanelStyle;
    using Size = StatusBar::PanelSize;
    // setMode writes 新增 or 修正 into the panel created with kChargeItemsAdd, which is panel 2 here
    // and panel 7 below, counting from 1.
    if (deposit()) {
        StatusBar1->AddPanel(QStringLiteral("状态"), Style::Text, Size::Contents, 600);
        StatusBar1->AddPanel(kChargeItemsAdd, Style::Text, Size::Contents, 900);
        StatusBar1->AddPanel(QString(), Style::Text, Size::Fixed, 300);
    } else {
        StatusBar1->AddPanel(QStringLiteral("操作员"), Style::Text, Size::Contents, 600);
        StatusBar1->AddPanel(QString(), Style::Text, Size::Contents, 1440);
        StatusBar1->AddPanel(QStringLiteral("部门"), Style::Text, Size::Contents, 600);
        StatusBar1->AddPanel(QString(), Style::Text, Size::Contents, 1440);
        StatusBar1->AddPanel(QStringLiteral("岗位"), Style::Text, Size::Contents, 600);
        StatusBar1->AddPanel(QString(), Style::Text, Size::Contents, 1440);
        StatusBar1->AddPanel(kChargeItemsAdd, Style::Text, Size::Spring, 900);
    }
    StatusBar1->AddPanel(QString(), Style::Date, Size::Contents, 1200);
    StatusBar1->AddPanel(QString(), Style::Time, Size::Contents, 1000);
    SetClientSizeTwips(kChargeItemsClientWidth, kChargeItemsClientHeight);

    // Enter moves on to the next control; the key still reaches the box (a new line in the remark).
    const auto enterMovesOn = [this](int& KeyAscii) {
        // 13 is Enter; the focus moves only after the box has handled the key.
        if (KeyAscii == 13)
            QTimer::singleShot(0, this, [this] { focusNextPrevChild(true); });
    };
    limitTyping(Text1[0], kCodeLength, enterMovesOn);
    SetKeyPress(Text1[1], enterMovesOn);
    limitTyping(Text1[3], kRateLength, enterMovesOn);
    SetKeyPress(Text1_2, enterMovesOn);
    SetKeyPress(Text2, enterMovesOn);
    // Image5 exists only in the charge dialog, so the filter is installed on it only when it is
    // there.
    auto* keys = new BoxKeys(this, Text1[0], Image5, [this] { Image5_Click(); });
    for (QLineEdit* box : {Text1[0], Text1[1], Text1[3]})
        box->installEventFilter(keys);
    if (Image5)
        Image5->installEventFilter(keys);

    connect(Grid1, &FlexGrid::Click, this, [this] { Grid1_Click(); });
    // A move by the keyboard loads the row too, leaving the focus in the grid.
    connect(Grid1, &FlexGrid::RowColChange, this, [this] {
        // Reloads only on a user's move to another row; code-driven moves and column changes
        // within the shown row are ignored.
        if (!m_ownMove && Grid1->Row() != m_shownRow)
            selectRow(false);
    });
    for (int i = 0; i < 5; ++i)
        connect(Option3[size_t(i)], &OptionButton::Click, this, [this, i] { Option3_Click(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(TreeView1, &KeyedTree::DblClick, this, [this] { TreeView1_DblClick(); });
}

void ChargeItemsForm::inform(const QString& text) const
{
    // Deposit messages carry the system title and an information icon; charge messages are plain
    // and titled with the executable's name.
    if (deposit())
        ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kSystemTitle);
    else
        ui::MsgBox(text, ui::vbOKOnly, ExecutableName());
}

void ChargeItemsForm::Form_Load()
{
    CenterForm(*this);
    if (!deposit())
        ShowSessionInStatusBar(*StatusBar1);
    {
        // m_ownMove is held while the grid is resized so that no RowColChange loads a row.
        QScopedValueRollback own(m_ownMove, true);
        Grid1->SetRows(1);
        for (int col = 0; col < Grid1->Cols(); ++col)
            Grid1->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    }
    // When the read fails, the error is shown under the name Form_Load and the dialog stops
    // loading.
    if (!loadList(0, true))
        return;
    scrollToAddRow();
    selectRow(true);
    if (deposit())
        Option4->SetValue(true);
    TreeView1->Clear();
    // The tree's keys are "$" plus the subject code, which 显示科目 and togglePicker use to look nodes
    // up.
    if (const auto loaded = LoadSubjectTree(*TreeView1, SubjectTreeOptions::ByParent()); !loaded)
        ShowErrorNumber(loaded.error(), QStringLiteral("Form_Load"), Caption());
}

// Reloads the boxes from the current row each time the dialog is activated.
void ChargeItemsForm::Form_Activate() { selectRow(true); }

void ChargeItemsForm::fillRow(int row, const ChargeItemRow& item)
{
    const QString cells[] = {item.code,     item.name, item.displayName, item.category, item.subject,
                             item.billType, item.rate, item.taxSubject,  item.remark};
    // cells[col - colCode] maps columns 1 to 9 onto the item's fields; the number column is left
    // to the caller.
    for (int col = colCode; col <= colRemark; ++col)
        Grid1->SetTextMatrix(row, col, cells[col - colCode]);
}

bool ChargeItemsForm::loadList(int order, bool opening)
{
    // The order index comes from a sort option and is cast to ChargeItemOrder.
    const db::Result<QList<ChargeItemRow>> items = ReadChargeItems(
        deposit() ? ChargeItemRows::DepositsOnly : ChargeItemRows::All, ChargeItemOrder(order));
    if (!items) {
        // Opening reports the error under Form_Load; a re-sort uses a message box with its own
        // title.
        if (opening)
            ShowErrorNumber(items.error(), QStringLiteral("Form_Load"), Caption());
        else
            ReportDbError(items.error(), kResortTitle);
        return false;
    }
    QScopedValueRollback own(m_ownMove, true);
    // The boxes keep what they show, which is no longer any row's.
    m_shownRow = -1;
    FlexGrid& grid = *Grid1;
    grid.SetRedraw(false);
    grid.SetRows(1);
    // For three items, rows 1 to 3 are filled here and appendAddRow then makes row 4 the add row,
    // leaving Rows at 5.
    grid.SetRows(1 + int(items->size()));
    AddRowIndex = 0;
    // On opening the charge items fit the columns but the remark, the deposit items every
    // column row by row; a re-sort fits all ten afterwards.
    const double extra = opening && deposit() ? 90 : 100;
    ColumnWidener widen(grid, *this, extra);
    QList<int> fitted;
    for (int col = 0; col < grid.Cols(); ++col) {
        // On opening, charge items leave the remark column out of the fitting; otherwise every
        // column is fitted.
        if (!opening || deposit() || col != colRemark)
            fitted << col;
    }
    for (const ChargeItemRow& item : *items) {
        ++AddRowIndex;
        grid.SetTextMatrix(AddRowIndex, colNumber, QString::number(AddRowIndex));
        fillRow(AddRowIndex, item);
        widen.toRow(AddRowIndex, fitted);
    }
    appendAddRow();
    if (!opening) {
        // After a re-sort every column is aligned left and bottom, and the add row becomes current
        // without reloading the boxes.
        for (int col = 0; col < grid.Cols(); ++col)
            grid.SetColAlignment(col, FlexGrid::flexAlignLeftBottom);
        grid.SetRow(AddRowIndex);
    }
    grid.SetRedraw(true);
    return true;
}

void ChargeItemsForm::reloadList()
{
    // Another user deleted the item: the grid shows what is stored, in the order chosen.
    int order = 0;
    // The index of the checked sort option decides the order; without one, code order is used.
    for (size_t i = 0; i < Option3.size(); ++i) {
        if (Option3[i]->Value())
            order = int(i);
    }
    if (loadList(order, false))
        selectRow(true);
}

void ChargeItemsForm::appendAddRow()
{
    QScopedValueRollback own(m_ownMove, true);
    // The add row is always the last row, and its index is what selectRow and rowOfCode use as the
    // bound.
    ++AddRowIndex;
    Grid1->SetRows(AddRowIndex + 1);
    Grid1->SetTextMatrix(AddRowIndex, colNumber, QString::number(AddRowIndex));
    FitRowNumbers(*Grid1); // the blank row's number has the most digits
}

void ChargeItemsForm::setCurrentRow(int row)
{
    // Guarded so the RowColChange handler does not reload the boxes.
    QScopedValueRollback own(m_ownMove, true);
    Grid1->SetRow(row);
}

// Makes the add row current and scrolls it into view.
void ChargeItemsForm::scrollToAddRow()
{
    QScopedValueRollback own(m_ownMove, true);
    setCurrentRow(AddRowIndex);
    // Reading the current cell's place scrolls it into view.
    Grid1->CellTop();
}

int ChargeItemsForm::rowOfCode(const QString& code) const
{
    // Searches only the data rows above the add row and returns the first match, or -1.
    for (int row = 1; row < AddRowIndex; ++row) {
        if (Grid1->TextMatrix(row, colCode) == code)
            return row;
    }
    return -1;
}

void ChargeItemsForm::setMode(bool adding)
{
    m_adding = adding;
    // The mode text goes to the panel that was created with 新增.
    StatusBar1->SetPanelText(deposit() ? 2 : 7, adding ? kChargeItemsAdd : kEdit);
}

// Read-only lock on the code box; BoxKeys unlocks it when Ctrl is pressed.
void ChargeItemsForm::setCodeLocked(bool locked) { Text1[0]->setReadOnly(locked); }

QString ChargeItemsForm::显示科目(const QString& code) const
{
    // An empty code, or a code with no node in the tree, shows as empty text.
    if (code.isEmpty())
        return QString();
    const TreeNode* node = TreeView1->Node(QStringLiteral("$") + code);
    return node ? node->Text() : QString();
}

void ChargeItemsForm::reportSelectionError(int number, const QString& text)
{
    // Shows the error number followed by its description.
    ui::MsgBox(QString::number(number) + u' ' + text, ui::vbOKOnly + ui::vbInformation, ExecutableName());
}

void ChargeItemsForm::selectRow(bool focus)
{
    QScopedValueRollback own(m_ownMove, true);
    FlexGrid& grid = *Grid1;
    if (AddRowIndex < 1)
        return;
    int row = grid.Row();
    // A row outside the data and add rows falls back to the add row.
    if (row < 1 || row > AddRowIndex)
        row = AddRowIndex;
    // Renumbers every row before marking the shown one, so only one arrow is left: showing row 3
    // of 5 puts → in row 3 and numbers in the others.
    for (int r = 1; r <= AddRowIndex; ++r)
        grid.SetTextMatrix(r, colNumber, QString::number(r));
    grid.SetTextMatrix(row, colNumber, kCurrentMark);

    m_shownRow = row;
    const bool adding = row == AddRowIndex;
    setMode(adding);
    Command2->setEnabled(!adding);
    // Adding unlocks the code and disables delete; editing locks the code so it keeps its key.
    setCodeLocked(!adding);
    if (focus) {
        if (adding) {
            if (Text1[0]->isVisible())
                Text1[0]->setFocus();
        } else {
            Text1[1]->setFocus();
        }
    }
    // An empty loaded code makes Command2_Click do nothing on the add row.
    m_loadedCode = adding ? QString() : grid.TextMatrix(row, colCode);

    Text1[0]->SetText(grid.TextMatrix(row, colCode));
    Text1[1]->SetText(grid.TextMatrix(row, colName));
    Text1_2->setPlainText(grid.TextMatrix(row, colRemark));
    Text1[3]->SetText(grid.TextMatrix(row, colRate));
    Text4->SetText(显示科目(grid.TextMatrix(row, colTaxSubject)));
    Text3->SetText(grid.TextMatrix(row, colDisplayName));
    Text2->SetText(显示科目(grid.TextMatrix(row, colSubject)));

    if (!deposit()) {
        // All options are cleared first, so a category that matches no caption leaves none
        // checked.
        for (OptionButton* option : Option1)
            option->SetValue(false);
        for (OptionButton* option : Option1) {
            if (option->text() == grid.TextMatrix(row, colCategory)) {
                option->SetValue(true);
                break;
            }
        }
    }
    for (OptionButton* option : Option2)
        option->SetValue(option->text() == grid.TextMatrix(row, colBillType));

    // A new deposit item gets the proposed code, locked, and the bill type 收据.
    if (deposit() && adding) {
        const db::Result<QString> next = NextChargeItemCode();
        if (!next) {
            // If no code can be proposed, the box is left empty and unlocked and the row is not
            // reselected.
            Text1[0]->SetText(QString());
            setCodeLocked(false);
            reportSelectionError(next.error().number, next.error().description);
            return;
        }
        Text1[0]->SetText(*next);
        setCodeLocked(true);
        Option2[1]->SetValue(true);
    }

    // Highlights the whole shown row.
    grid.SetRow(row);
    grid.SetCol(0);
    grid.SetColSel(grid.Cols() - 1);
}

void ChargeItemsForm::Grid1_Click() { selectRow(true); }

// The re-sort leaves the boxes as they were; loadList marks them as belonging to no row.
void ChargeItemsForm::Option3_Click(int index) { loadList(index, false); }

void ChargeItemsForm::Command1_Click()
{
    const QString code = Text1[0]->Text();
    struct Check {
        bool failed;
        QString charge;
        QString deposit;
        QWidget* focus;
    };
    // The first failing check shows its message for the dialog's kind and stops the save.
    const Check checks[] = {
        {code.isEmpty(), QStringLiteral("请输入代号"), QStringLiteral("请输入押金项目代号！"), nullptr},
        {Text1[1]->Text().isEmpty(), QStringLiteral("请输入项目"), QStringLiteral("请输入押金项目名称！"), Text1[1]},
        {Text2->Text().isEmpty(), QStringLiteral("请输入对应科目"), QStringLiteral("请输入对应科目！"), Text2},
        {Text3->Text().isEmpty(), QStringLiteral("请输入显示名称"), QStringLiteral("请输入显示名称！"), Text3},
        // The rate is stored as a number: a text would go in as it stands.
        {!Text1[3]->Text().isEmpty() && !vb::IsNumeric(Text1[3]->Text()), QStringLiteral("请输入数字"),
         QStringLiteral("请输入数字！"), Text1[3]},
    };
    for (const Check& check : checks) {
        if (!check.failed)
            continue;
        inform(deposit() ? check.deposit : check.charge);
        // The deposit dialog focuses the failing box; the charge dialog does so only for the rate,
        // and neither does for the code.
        if (check.focus && (deposit() || check.focus == Text1[3]))
            check.focus->setFocus();
        return;
    }

    ChargeItemFields fields;
    fields.name = Text1[1]->Text();
    fields.displayName = Text3->Text();
    // The subject boxes hold node texts, and only their codes are stored.
    fields.subject = CodeOfItem(Text2->Text());
    fields.taxSubject = CodeOfItem(Text4->Text());
    fields.remark = Text1_2->toPlainText();
    fields.rate = vb::Val(Text1[3]->Text());
    if (deposit()) {
        fields.category = kDepositCategory;
        fields.deposit = true;
    } else {
        // For charge items the last checked category wins; with none checked, the category column
        // is left as it is.
        for (OptionButton* option : Option1) {
            if (option->Value())
                fields.category = option->text();
        }
    }
    for (OptionButton* option : Option2) {
        if (option->Value())
            fields.billType = option->text();
    }

    const QString handler = QStringLiteral("Command1_Click");
    // Kept because selectRow below changes m_adding.
    const bool adding = m_adding;
    if (adding) {
        const db::Result<bool> taken = ChargeItemCodeTaken(code);
        if (!taken) {
            ShowErrorNumber(taken.error(), handler, Caption());
            return;
        }
        if (*taken) {
            inform(deposit() ? QStringLiteral("该代号已存在,不能新增！") : QStringLiteral("该代号已存在,不能新增!"));
            return;
        }
        if (const db::Result<qint64> added = AddChargeItem(code, fields); !added) {
            // Another user stored the code between the check and the insert.
            if (added.error().isUniqueViolation())
                inform(QStringLiteral("代号重复"));
            else
                ShowErrorNumber(added.error(), handler, Caption());
            return;
        }
    } else {
        // The code must match the loaded one, even after Ctrl has unlocked the box.
        if (code != m_loadedCode) {
            inform(QStringLiteral("项目代号") + m_loadedCode + QStringLiteral("不能修改，请改回原代号！"));
            return;
        }
        // Updates the row found by the loaded code.
        if (const db::Status updated = UpdateChargeItem(m_loadedCode, fields); !updated) {
            ShowErrorNumber(updated.error(), handler);
            if (updated.error().isRowNotFound())
                reloadList();
            return;
        }
    }

    // An add writes into the add row, which then becomes a data row; an edit writes into its own
    // row, found by code.
    const int row = adding ? AddRowIndex : rowOfCode(m_loadedCode);
    FlexGrid& grid = *Grid1;
    if (row > 0) {
        grid.SetTextMatrix(row, colCode, code);
        grid.SetTextMatrix(row, colName, fields.name);
        grid.SetTextMatrix(row, colDisplayName, fields.displayName);
        grid.SetTextMatrix(row, colSubject, fields.subject);
        if (fields.category)
            grid.SetTextMatrix(row, colCategory, *fields.category);
        if (fields.billType)
            grid.SetTextMatrix(row, colBillType, *fields.billType);
        // The rate is shown with two decimals, so 6 shows as 6.00.
        grid.SetTextMatrix(row, colRate, vb::Format(Text1[3]->Text(), QStringLiteral("0.00")));
        grid.SetTextMatrix(row, colTaxSubject, fields.taxSubject);
        grid.SetTextMatrix(row, colRemark, fields.remark);
    }
    {
        // Every column is refitted over every row after the save.
        ColumnWidener widen(grid, *this, 100);
        QList<int> all;
        for (int col = 0; col < grid.Cols(); ++col)
            all << col;
        for (int r = 1; r < grid.Rows(); ++r)
            widen.toRow(r, all);
    }
    if (adding)
        appendAddRow();
    // After any save the add row is shown, so the boxes come up empty for the next item.
    scrollToAddRow();
    selectRow(true);
    if (deposit()) {
        // For deposit items the proposed code stays in the box but can be edited.
        setCodeLocked(false);
        setMode(true);
        Command2->setEnabled(false);
        Text1[0]->setFocus();
    }
}

void ChargeItemsForm::Command2_Click()
{
    if (m_adding || m_loadedCode.isEmpty())
        return;
    const int row = rowOfCode(m_loadedCode);
    // Asks by the grid's name, or by the box text when the row is not found.
    const QString name = row > 0 ? Grid1->TextMatrix(row, colName) : Text1[1]->Text();
    const QString question = QStringLiteral("您确定要删除【") + name
                           + (deposit() ? QStringLiteral("】押金项目吗？") : QStringLiteral("】收费项目吗？"));
    if (ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion, kSystemTitle) != ui::vbYes)
        return;
    // The button stays off while deleting and comes back on only if the delete fails.
    Command2->setEnabled(false);
    if (const db::Status deleted = DeleteChargeItem(m_loadedCode); !deleted) {
        Command2->setEnabled(true);
        ShowErrorNumber(deleted.error(), QStringLiteral("Command2_Click"));
        if (deleted.error().isRowNotFound())
            reloadList();
        return;
    }
    if (row > 0) {
        QScopedValueRollback own(m_ownMove, true);
        Grid1->RemoveItem(row);
        // The rows below move up, so the add row index drops by one.
        --AddRowIndex;
    }
    setCurrentRow(AddRowIndex);
    // Keeps the add row at most 7 rows below the top: with the add row at 20 and the top row at
    // 10, the top row becomes 13.
    if (AddRowIndex - Grid1->TopRow() > 7) {
        QScopedValueRollback own(m_ownMove, true);
        Grid1->SetTopRow(AddRowIndex - 7);
    }
    selectRow(true);
}

void ChargeItemsForm::Command3_Click() { Unload(); }

void ChargeItemsForm::setPickerButtons(bool pickerShown, bool deleteAllowed)
{
    // While a picker is shown, save and delete are off, and so is exit in the charge dialog.
    Command1->setEnabled(!pickerShown);
    Command2->setEnabled(!pickerShown && deleteAllowed);
    if (!deposit())
        Command3->setEnabled(!pickerShown);
}

void ChargeItemsForm::togglePicker(const QString& tag)
{
    QWidget* picker = deposit() ? static_cast<QWidget*>(TreeView1) : Picture1;
    m_pickerTag = tag;
    // Each call flips the picker; raise keeps it above the grid.
    picker->setVisible(picker->isHidden());
    picker->raise();
    const bool shown = !picker->isHidden();
    if (shown) {
        const QString text = tag == kIncomeTag ? Text2->Text() : Text4->Text();
        TreeNode* node = TreeView1->Node(QStringLiteral("$") + CodeOfItem(text));
        // Preselects the node only when its text equals the box's text exactly.
        if (node && node->Text() == text) {
            TreeView1->SetSelectedItem(node);
            if (!deposit() || tag == kIncomeTag)
                node->EnsureVisible();
        }
        setPickerButtons(true, false);
    } else {
        // The deposit items' income picker leaves "删除" off on the add row.
        setPickerButtons(false, !(deposit() && tag == kIncomeTag && m_adding));
    }
}

void ChargeItemsForm::Command4_Click() { togglePicker(kTaxTag); }

void ChargeItemsForm::Command5_Click() { togglePicker(kIncomeTag); }

void ChargeItemsForm::TreeView1_DblClick()
{
    const TreeNode* node = TreeView1->SelectedItem();
    // Nothing chosen yet: the picker stays open.
    if (!node)
        return;
    const QString text = node->Text();
    if (m_pickerTag == kIncomeTag) {
        // An income subject also fills an empty name, trimmed from the node text.
        if (Text1[1]->Text().isEmpty())
            Text1[1]->SetText(vb::Trim(NameOfItem(text)));
        Text2->SetText(text);
    } else {
        Text4->SetText(text);
    }
    (deposit() ? static_cast<QWidget*>(TreeView1) : Picture1)->hide();
    // Delete is enabled again here; on the add row Command2_Click returns at once anyway.
    setPickerButtons(false, true);
}

void ChargeItemsForm::Image5_Click()
{
    // Only the charge dialog has the panel and its close image.
    if (Picture1)
        Picture1->hide();
    setPickerButtons(false, true);
}
