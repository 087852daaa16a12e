// Tabs 1 and 2 of the budget plan window: the subject lines of the current system with their
// order, and the formula editor with its check, the expansion and the profit formula.

#include "budget/budget_lines_tab.h"
#include "budget/budget_layout.h"
#include "budget/budget_data.h"
#include "budget/lines_data.h"

#include "accounting/subject_browser.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/script/script.h"
#include "platform/ui/seams.h"
#include "platform/vb/dates.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"

#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>

namespace {

// The two captions of Command26, which SetInsertionButtons switches between while an empty row
// waits to be filled.
const QString kInsert = QStringLiteral("插入一行");
const QString kCancelInsert = QStringLiteral("取消插入");
// kYes and kNo are what the lines grid shows in its has-formula column, while kHas and kHasNot are
// the items of Combo5; ShowLineInEditor maps a grid kYes to kHas, and the writes send 1 only for
// kHas.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kHas = QStringLiteral("有");
const QString kHasNot = QStringLiteral("无");

using namespace budget_layout;

// The columns of the lines grid MSFlexGrid2; MSFlexGrid3 shares the first three.
enum LineColumn : int {
    // Column indexes shared by the code that fills, reads and swaps grid rows; a line's database
    // ID is kept as text in column kLineId, which RowOfLine, Command28_Click and MSFlexGrid2_Click
    // read back.
    kLineNumber = 0,
    kLineCode = 1,
    kLineName = 2,
    kLineHasFormula = 3,
    kLineSource = 4,
    kLineDataCode = 5,
    kLineDataName = 6,
    kLineMonthly = 7,
    kLineStart = 8,
    kLineStop = 9,
    kLineRemark = 10,
    kLineId = 12,
};
// FormatLineRow widens and colours the columns up to this one, so the ID column is never measured
// or coloured.
constexpr int kLastShown = kLineRemark; // MSFlexGrid2's last column with text to show
constexpr int kLastShown3 = kLineName;  // MSFlexGrid3's

// The fore and back colours of heading rows, that is rows whose code is shorter than five
// characters; FormatLineRow gives every other row QColor() instead.
const QColor kHeadingFore(0, 0, 255);
const QColor kHeadingBack(100, 255, 255);

// The information box used for every refusal and notice in both tabs, titled like the data class's
// own error boxes.
void InformLines(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kTitle); }

// The start date the editor holds as it is stored and shown: "YYYY-MM-DD" however it was typed
// (CheckLineInput has let only dates through); an empty text stays empty.
QString StartDateText(const QString& typed)
{
    // A text the date parser rejects, such as an empty one, is returned unchanged, so an empty
    // start date stays empty for Command10_Click to replace with today.
    if (const std::optional<QDateTime> date = vb::ParseDate(typed))
        return date->date().toString(QStringLiteral("yyyy-MM-dd"));
    return typed;
}

// A code of fewer than five characters (an empty one too) heads the lines under it.
bool isHeading(const QString& code) { return code.size() < 5; }

// Lower levels of the subject chart stand further right: one blank per character past four.
QString indentedName(const QString& code, const QString& name)
{
    // A code of six characters, for example "660101", puts two blanks before the name; a code of
    // four or fewer gets none, matching isHeading.
    return code.size() >= 5 ? QString(code.size() - 4, u' ') + name : name;
}

// The inclusive run of column indexes from first to last; it is empty when first is greater than
// last.
QList<int> columns(int first, int last)
{
    QList<int> out;
    for (int col = first; col <= last; ++col)
        out << col;
    return out;
}

// Calls `click` after a click in the widget has placed the caret.
class ClickFilter : public QObject {
public:
    // The callback is held by the filter, which is parented to the watched editor and so goes away
    // with it.
    ClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), m_click(std::move(click)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Release rather than press, so the caret already stands where the user clicked when the
        // callback reads it; the event is passed on, not consumed.
        if (event->type() == QEvent::MouseButtonRelease)
            m_click();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_click;
};

// The number at the start of a text: an optional "-" and digits; 0 when there is none.
qint64 leadingNumber(const QString& text)
{
    // Up to nine digits always fit an int, so "12ab" gives 12 and "-3" gives -3; a text with no
    // leading digits, like "-" or "ab", falls through.
    static const QRegularExpression number(QStringLiteral("^-?\\d{1,9}"));
    const QRegularExpressionMatch match = number.match(text);
    if (match.hasMatch())
        return match.captured().toLongLong();
    // A longer run of digits is clamped to plus or minus one thousand million, so "12345678901"
    // becomes a value above any row count, which GoToTypedRow then cuts to the last row.
    static const QRegularExpression longNumber(QStringLiteral("^-?\\d+"));
    const QRegularExpressionMatch longMatch = longNumber.match(text);
    if (!longMatch.hasMatch())
        return 0;
    // Only the sign of an overlong number is kept; the value itself is never converted, so it
    // cannot overflow the result.
    return longMatch.captured().startsWith(u'-') ? -1'000'000'000 : 1'000'000'000;
}

} // namespace

// --- layout ----------------------------------------------------------------------------------

BudgetLinesTab::BudgetLinesTab(BudgetLinesHost& host, QWidget* linesPage, QWidget* formulaPage,
                               const QWidget& measure)
    : QObject(linesPage), m_host(host), m_linesPage(linesPage), m_formulaPage(formulaPage), m_measure(measure)
{
    // Tab 1: the line editor.
    QWidget* page = linesPage;
    // The line editor stands in three rows of three label-and-box pairs, at tops 5040, 5460 and
    // 5880, using the shared pair columns.
    Combo3 = PlacePair(page, QStringLiteral("科目代码"), EditableCombo(page), QStringLiteral("Combo3"), 0, 5040);
    Combo4 = PlacePair(page, QStringLiteral("科目名称"), EditableCombo(page), QStringLiteral("Combo4"), 1, 5040);
    Combo5 = PlacePair(page, QStringLiteral("有公式"), EditableCombo(page), QStringLiteral("Combo5"), 2, 5040);
    // Combo5 holds fixed items; the writes compare its text with kHas, so an empty or typed text
    // counts as no formula.
    for (const char* item : {"无", "有"})
        Combo5->AddItem(QString::fromUtf8(item));
    Combo6 = PlacePair(page, QStringLiteral("数据来源"), EditableCombo(page), QStringLiteral("Combo6"), 0, 5460);
    for (const char* item : {"支出(报销)管理", "收入管理系统"})
        Combo6->AddItem(QString::fromUtf8(item));
    Combo7 = PlacePair(page, QStringLiteral("数据代号"), EditableCombo(page), QStringLiteral("Combo7"), 1, 5460);
    Combo8 = PlacePair(page, QStringLiteral("数据名称"), EditableCombo(page), QStringLiteral("Combo8"), 2, 5460);
    Combo9 = PlacePair(page, QStringLiteral("月度预算"), EditableCombo(page), QStringLiteral("Combo9"), 0, 5880);
    for (const char* item : {"按月输入", "平均分摊"})
        Combo9->AddItem(QString::fromUtf8(item));
    // The start date and remark boxes are plain text boxes; CheckLineInput checks the date and
    // StartDateText normalises it.
    Text3[0] = PlacePair(page, QStringLiteral("起始日期"), new TextBox(page), QStringLiteral("Text3_0"), 1, 5880);
    Text3[1] = PlacePair(page, QStringLiteral("备注"), new TextBox(page), QStringLiteral("Text3_1"), 2, 5880);

    // Tab 2: the current line.
    page = formulaPage;
    // The code and name of the line chosen in tab 1, locked because only MSFlexGrid2_Click and
    // Command11_Click fill them; SetFormulaKeys enables the formula keys only while the code box
    // is not empty.
    QLabel* lineCode = PlaceLabel(page, QStringLiteral("科目代码"), 240, 825, 900, 255);
    Text2_8 = PlaceLabelled(lineCode, new TextBox(page), QStringLiteral("Text2_8"), 1140, 780, 2040, kBoxHeight);
    QLabel* lineName = PlaceLabel(page, QStringLiteral("科目名称"), 3420, 825, 900, 255);
    Text2_9 = PlaceLabelled(lineName, new TextBox(page), QStringLiteral("Text2_9"), 4320, 780, 3000, kBoxHeight);
    for (TextBox* box : {Text2_8, Text2_9})
        Lock(*box);
}

// Creates both grids and every button, then connects them and the combos the constructor placed;
// the handlers depend on both, so the connections come last.
void BudgetLinesTab::BuildLists()
{
    QWidget* linesPage = m_linesPage;
    QWidget* formulaPage = m_formulaPage;
    // A hidden widget carrying the bold variant of the measuring font, so that FormatLineRow can
    // size bold cells by their bold width.
    m_boldMeasure = new QWidget(linesPage);
    m_boldMeasure->hide();
    QFont bold = m_measure.font();
    bold.setBold(true);
    m_boldMeasure->setFont(bold);

    // Tab 1: the lines grid with the order buttons beside it, the editor's buttons below.
    Frame3 = Place(new QGroupBox(QStringLiteral("预算体系明细科目列表"), linesPage), QStringLiteral("Frame3"), 120, 720,
                   12960, 4200);
    MSFlexGrid2 = Place(new FlexGrid(Frame3), QStringLiteral("MSFlexGrid2"), 120, 300, 11460, 3780);
    MSFlexGrid2->setAccessibleName(QStringLiteral("预算体系明细科目列表"));
    MSFlexGrid2->SetFormatString(QStringLiteral(
        "<序|<科目代码|<科目名称|<有公式|<数据来源|<数据代号|<数据名称|<月度预算|<起始日期|<终止日期|<备注|<ID|"));
    Command26 = PlaceButton(Frame3, QStringLiteral("Command26"), kInsert, 11700, 300, 1140, 375);
    Command27[0] = PlaceButton(Frame3, QStringLiteral("Command27_0"), QStringLiteral("↑"), 11700, 780, 1140, 375);
    Command27[1] = PlaceButton(Frame3, QStringLiteral("Command27_1"), QStringLiteral("↓"), 11700, 1260, 1140, 375);
    Command28 = PlaceButton(Frame3, QStringLiteral("Command28"), QStringLiteral("保存序号"), 11700, 1740, 1140, 375);

    // Six editor buttons in one row, 1320 twips apart; the sixth, the subject browser, is 1560
    // wide instead of 1200.
    const QList<std::pair<QPushButton**, std::pair<const char*, const char*>>> lineButtons{
        {&Command12, {"Command12", "新增"}},   {&Command10, {"Command10", "确定"}},
        {&Command11, {"Command11", "修改"}},   {&Command9, {"Command9", "终止项目"}},
        {&Command8, {"Command8", "删除项目"}}, {&Command41, {"Command41", "会计科目浏览"}}};
    for (qsizetype i = 0; i < lineButtons.size(); ++i) {
        const auto& [button, texts] = lineButtons.at(i);
        *button = PlaceButton(linesPage, QString::fromUtf8(texts.first), QString::fromUtf8(texts.second),
                              240 + double(i) * 1320, 6720, i == 5 ? 1560 : 1200, 375);
    }

    // Tab 2: the formula box and its keys on the left, the reference list on the right.
    QLabel* formulaLabel = PlaceLabel(formulaPage, QStringLiteral("计算公式"), 240, 1245, 900, 255);
    Text4 = PlaceLabelled(formulaLabel, new QPlainTextEdit(formulaPage), QStringLiteral("Text4"), 1140, 1200, 6180, 1200);
    Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label2 = Place(new QLabel(QStringLiteral("Label2"), formulaPage), QStringLiteral("Label2"), 1140, 2460, 6180, 300);

    // Seventeen keys: the first nine on the row at top 2820, the other eight on the row at 3240,
    // each 690 twips right of the last; key 9 ("0") thus starts a new row at left 1140.
    const QStringList keys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "(", ")", "+", "-", "*", "/"};
    for (int i = 0; i < 17; ++i) {
        const double left = 1140 + (i < 9 ? i : i - 9) * 690;
        const double top = i < 9 ? 2820 : 3240;
        Command13[size_t(i)] = PlaceButton(formulaPage, QStringLiteral("Command13_%1").arg(i), keys.at(i), left, top,
                                           600, 375);
    }
    Command14 = PlaceButton(formulaPage, QStringLiteral("Command14"), QStringLiteral("back"), 1140, 3660, 900, 375);
    Command15 = PlaceButton(formulaPage, QStringLiteral("Command15"), QStringLiteral("del"), 2100, 3660, 900, 375);
    Command29[0] = PlaceButton(formulaPage, QStringLiteral("Command29_0"), QStringLiteral("←"), 3060, 3660, 600, 375);
    Command29[1] = PlaceButton(formulaPage, QStringLiteral("Command29_1"), QStringLiteral("→"), 3720, 3660, 600, 375);
    Command30 = PlaceButton(formulaPage, QStringLiteral("Command30"), QStringLiteral("清除公式"), 4440, 3660, 1320, 375);
    Command31 = PlaceButton(formulaPage, QStringLiteral("Command31"), QStringLiteral("保存公式"), 5880, 3660, 1320, 375);

    PlaceLabel(formulaPage, QStringLiteral("选择科目"), 240, 4245, 900, 255);
    Command42[0] = PlaceButton(formulaPage, QStringLiteral("Command42_0"), QStringLiteral("↑"), 1140, 4200, 600, 375);
    Command42[1] = PlaceButton(formulaPage, QStringLiteral("Command42_1"), QStringLiteral("↓"), 1800, 4200, 600, 375);
    QLabel* rowLabel = PlaceLabel(formulaPage, QStringLiteral("行号"), 2640, 4245, 600, 255);
    Text9 = PlaceLabelled(rowLabel, new TextBox(formulaPage), QStringLiteral("Text9"), 3240, 4215, 900, 330);
    // The row box starts at 1, the first line, so GoToTypedRow has a valid row even before
    // anything is typed.
    Text9->SetText(QStringLiteral("1"));

    QLabel* profit = PlaceLabel(formulaPage, QStringLiteral("请输入利润或费用合计科目"), 240, 4905, 2700, 255);
    // Text10 holds the profit or cost total subject code as its text and the expanded profit
    // formula as its tag; ShowProfitFormula and Command43_Click keep the two together.
    Text10 = PlaceLabelled(profit, new TextBox(formulaPage), QStringLiteral("Text10"), 2940, 4860, 2040, 330);
    Command43[0] = PlaceButton(formulaPage, QStringLiteral("Command43_0"), QStringLiteral("解析计算公式"), 2940, 5340,
                               1560, 375);
    Command43[1] = PlaceButton(formulaPage, QStringLiteral("Command43_1"), QStringLiteral("查看计算公式"), 4620, 5340,
                               1560, 375);

    Frame4 = Place(new QGroupBox(QStringLiteral("体系中已经设置的预算科目"), formulaPage), QStringLiteral("Frame4"),
                   7560, 720, 5520, 5880);
    MSFlexGrid3 = Place(new FlexGrid(Frame4), QStringLiteral("MSFlexGrid3"), 120, 300, 5280, 5460);
    MSFlexGrid3->setAccessibleName(QStringLiteral("体系中已经设置的预算科目"));
    MSFlexGrid3->SetFormatString(QStringLiteral("<序|<科目代码       |<科目名称             |    "));

    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Combo3, &ComboBox::Click, this, [this] { Combo3_Click(); });
    connect(Combo4, &ComboBox::Click, this, [this] { Combo4_Click(); });
    connect(Combo7, &ComboBox::Click, this, [this] { Combo7_Click(); });
    connect(Combo8, &ComboBox::Click, this, [this] { Combo8_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command41, &QPushButton::clicked, this, [this] { Command41_Click(); });
    connect(Command26, &QPushButton::clicked, this, [this] { Command26_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(Command27[size_t(i)], &QPushButton::clicked, this, [this, i] { Command27_Click(i); });
        connect(Command29[size_t(i)], &QPushButton::clicked, this, [this, i] { Command29_Click(i); });
        connect(Command42[size_t(i)], &QPushButton::clicked, this, [this, i] { Command42_Click(i); });
        connect(Command43[size_t(i)], &QPushButton::clicked, this, [this, i] { Command43_Click(i); });
    }
    connect(Command28, &QPushButton::clicked, this, [this] { Command28_Click(); });
    for (int i = 0; i < 17; ++i)
        connect(Command13[size_t(i)], &QPushButton::clicked, this, [this, i] { Command13_Click(i); });
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    connect(Command30, &QPushButton::clicked, this, [this] { Command30_Click(); });
    connect(Command31, &QPushButton::clicked, this, [this] { Command31_Click(); });
    connect(MSFlexGrid3, &FlexGrid::Click, this, [this] { MSFlexGrid3_Click(); });
    // Mouse events of a plain text editor arrive at its viewport, so the filter is installed
    // there.
    Text4->viewport()->installEventFilter(new ClickFilter(Text4, [this] { Text4_Click(); }));
    SetKeyPress(Text9, [this](int& KeyAscii) { Text9_KeyPress(KeyAscii); });
    // The formula can only be changed through the keys and ApplyFormulaEdit; the selection flags
    // keep a visible caret for those edits to act on.
    Text4->setReadOnly(true);
    Text4->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard); // caret shown
}

void BudgetLinesTab::LoadCombos()
{
    // Each pair of combos is filled from one table ordered by ID, so item i of the code list and
    // item i of the name list belong to the same row; Combo3_Click to Combo8_Click rely on that
    // pairing.
    cmdlYSTX& data = m_host.budgetData();
    const QString id = QStringLiteral("ID");
    data.FillComboBoxFromSQL(*Combo3, QStringLiteral("财务科目"), QStringLiteral("科目代号"), id);
    data.FillComboBoxFromSQL(*Combo4, QStringLiteral("财务科目"), QStringLiteral("科目名称"), id);
    data.FillComboBoxFromSQL(*Combo7, QStringLiteral("数据提供"), QStringLiteral("提供数据编号"), id);
    data.FillComboBoxFromSQL(*Combo8, QStringLiteral("数据提供"), QStringLiteral("提供数据名称"), id);
}

void BudgetLinesTab::HideKeyColumns()
{
    // Zero widths hide the last two columns of the lines grid and the last column of the reference
    // grid.
    MSFlexGrid2->SetColWidth(MSFlexGrid2->Cols() - 1, 0);
    MSFlexGrid2->SetColWidth(MSFlexGrid2->Cols() - 2, 0);
    MSFlexGrid3->SetColWidth(MSFlexGrid3->Cols() - 1, 0);
}

void BudgetLinesTab::ShowProfitFormula(const QString& formula, const QString& code)
{
    // The expanded formula goes into the tag, where Command43_Click (index 1) reads it back.
    Text10->SetTag(formula);
    Text10->SetText(code);
}

// ClearLineFields empties Text2_8 before SetFormulaKeys runs, so the formula keys stay disabled
// until a line is chosen; FormatGrid3 runs after FillGrid2 has filled the reference rows.
void BudgetLinesTab::LoadSystem(qint64 systemId)
{
    ClearLineFields();
    FillGrid2(systemId);
    Text4->clear();
    SetFormulaKeys();
    FormatGrid3();
}

void BudgetLinesTab::ClearLineFields()
{
    // Unlike ClearLineEditor, this also empties tab 2's locked code and name boxes.
    for (TextBox* box : {Text2_8, Text2_9, Text3[0], Text3[1]})
        box->clear();
    for (ComboBox* combo : {Combo3, Combo4, Combo5, Combo6, Combo7, Combo8, Combo9})
        combo->SetListIndex(-1);
}

// --- the two grids -----------------------------------------------------------------------------

void BudgetLinesTab::FormatLineRow(FlexGrid& grid, int row, int lastColumn)
{
    // A heading row is decided by its code cell alone; a non-heading row has every cell measured
    // in regular type.
    const bool heading = isHeading(grid.TextMatrix(row, kLineCode));
    // A cell is measured in the weight of the cell before it: the code cell of a heading row
    // in regular type, the cells after it in bold.
    if (heading) {
        WidenColumnsToRow(grid, row, m_measure, kCellMargin, columns(kLineNumber, kLineCode));
        WidenColumnsToRow(grid, row, *m_boldMeasure, kCellMargin, columns(kLineName, lastColumn));
    } else {
        WidenColumnsToRow(grid, row, m_measure, kCellMargin, columns(kLineNumber, lastColumn));
    }
    // The number column is left out, so only the code and the cells after it take the heading
    // colours and bold.
    for (int col = kLineCode; col <= lastColumn; ++col) {
        grid.SetCellForeColor(row, col, heading ? kHeadingFore : QColor());
        grid.SetCellBackColor(row, col, heading ? kHeadingBack : QColor());
        grid.SetCellFontBold(row, col, heading);
    }
}

void BudgetLinesTab::FillGrid2(qint64 systemId)
{
    // The wait cursor is shown until the function returns, on any of its paths.
    ui::WaitCursor wait;
    // Filling starts with no line chosen and no pending insertion, and the buttons an insertion
    // disables are enabled again.
    mLineID = 0;
    mInsertedRow = 0;
    SetInsertionButtons(false);
    // Both grids are cut back to their heading row first; a system ID of zero or less leaves them
    // empty.
    MSFlexGrid2->SetRows(1);
    MSFlexGrid3->SetRows(1);
    if (systemId <= 0)
        return;
    const db::Result<QList<BudgetLine>> lines = ReadBudgetLines(systemId);
    // After a failed read the grids stay empty and the error box has been shown.
    if (!lines) {
        ShowBudgetError(lines.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid2;
    FlexGrid& refs = *MSFlexGrid3;
    // Drawing is off while the rows are written and formatted, and on again after the last one.
    grid.SetRedraw(false);
    // One row per line plus the heading row, in both grids.
    grid.SetRows(int(lines->size()) + 1);
    refs.SetRows(int(lines->size()) + 1);
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const BudgetLine& line = lines->at(i);
        const int row = int(i) + 1;
        // The number shown is the row's position in the grid, 1 for the first line, not a stored
        // value.
        const QString number = QString::number(row);
        const QString name = indentedName(line.code, line.name);
        // Eleven cells for columns 0 to 10; the stop-date column is written empty.
        const QStringList cells{number,          line.code,     name,          line.hasFormula ? kYes : kNo,
                                line.dataSource, line.dataCode, line.dataName, line.monthlyMode,
                                line.startDate,  QString(),     line.remark};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells.at(col));
        grid.SetTextMatrix(row, kLineId, QString::number(line.id));
        grid.SetRow(row);
        FormatLineRow(grid, row, kLastShown);
        // The reference grid gets the same number, code and indented name; its formatting is done
        // afterwards by FormatGrid3.
        refs.SetTextMatrix(row, kLineNumber, number);
        refs.SetTextMatrix(row, kLineCode, line.code);
        refs.SetTextMatrix(row, kLineName, name);
        refs.SetRow(row);
    }
    grid.SetRedraw(true);
}

// Formats every reference row only as far as the name column.
void BudgetLinesTab::FormatGrid3()
{
    FlexGrid& refs = *MSFlexGrid3;
    for (int row = 1; row < refs.Rows(); ++row)
        FormatLineRow(refs, row, kLastShown3);
}

// Rebuilds the reference grid from the lines grid after a line is added or moved, so that row n in
// both grids is the same line.
void BudgetLinesTab::RebuildGrid3()
{
    FlexGrid& grid = *MSFlexGrid2;
    FlexGrid& refs = *MSFlexGrid3;
    refs.SetRows(1); // drops the old rows' formats with them
    refs.SetRows(grid.Rows());
    for (int row = 1; row < grid.Rows(); ++row) {
        refs.SetTextMatrix(row, kLineNumber, QString::number(row));
        refs.SetTextMatrix(row, kLineCode, grid.TextMatrix(row, kLineCode));
        refs.SetTextMatrix(row, kLineName, grid.TextMatrix(row, kLineName));
    }
    // The widths are copied so the reference grid's columns match the lines grid, whose widths
    // FormatLineRow has grown.
    refs.SetColWidth(kLineCode, grid.ColWidth(kLineCode));
    refs.SetColWidth(kLineName, grid.ColWidth(kLineName));
    FormatGrid3();
}

// A linear search of the ID column; 0 means not found, because row 0 is the heading row, and a
// lineId of zero or less is never looked up.
int BudgetLinesTab::RowOfLine(qint64 lineId) const
{
    if (lineId <= 0)
        return 0;
    const QString id = QString::number(lineId);
    for (int row = 1; row < MSFlexGrid2->Rows(); ++row) {
        if (MSFlexGrid2->TextMatrix(row, kLineId) == id)
            return row;
    }
    return 0;
}

// Selects the whole row, from column 0 to the last column.
void BudgetLinesTab::HighlightLineRow(int row)
{
    MSFlexGrid2->SetRow(row);
    MSFlexGrid2->SetCol(0);
    MSFlexGrid2->SetRowSel(row);
    MSFlexGrid2->SetColSel(MSFlexGrid2->Cols() - 1);
}

// --- the line editor -------------------------------------------------------------------------------

void BudgetLinesTab::ClearLineEditor()
{
    // Unlike ClearLineFields, this keeps tab 2's code and name boxes.
    Text3[0]->clear();
    Text3[1]->clear();
    for (ComboBox* combo : {Combo3, Combo4, Combo5, Combo6, Combo7, Combo8, Combo9})
        combo->SetListIndex(-1);
}

void BudgetLinesTab::SetAddingLine(bool adding)
{
    // Command12 shows "取消新增" while adding, so a second click ends the add.
    mAddingLine = adding;
    Command12->setText(adding ? kCancelAdd : kAdd);
}

void BudgetLinesTab::SetInsertionButtons(bool pending)
{
    // While an insertion is pending, only the confirm button and Command26 (now "取消插入") stay
    // usable among these; ordering, adding, modifying, stopping and deleting are disabled.
    Command26->setText(pending ? kCancelInsert : kInsert);
    for (QPushButton* button : {Command27[0], Command27[1], Command28, Command12, Command11, Command9, Command8})
        button->setEnabled(!pending);
}

bool BudgetLinesTab::CheckLineInput()
{
    // Each refusal shows its message, moves the focus to the box at fault and answers false.
    const auto refuse = [](const QString& message, QWidget* box) {
        InformLines(message);
        box->setFocus();
        return false;
    };
    if (vb::Trim(Combo3->Text()).isEmpty())
        return refuse(QStringLiteral("请输入科目代码！"), Combo3);
    if (vb::Trim(Combo4->Text()).isEmpty())
        return refuse(QStringLiteral("请输入科目名称！"), Combo4);
    // An empty start date passes; Command10_Click replaces it with today's date.
    const QString start = vb::Trim(Text3[0]->Text());
    if (!start.isEmpty() && !vb::IsDate(start))
        return refuse(QStringLiteral("请输入日期格式！"), Text3[0]);
    return true;
}

void BudgetLinesTab::ShowLineInEditor(qint64 lineId)
{
    // The grid's current row is what gets shown, so callers set that row before calling.
    Q_UNUSED(lineId); // the grid's current row is shown
    const FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    ClearLineEditor();
    Text3[0]->SetText(grid.TextMatrix(row, kLineStart));
    Text3[1]->SetText(grid.TextMatrix(row, kLineRemark));
    const QString code = grid.TextMatrix(row, kLineCode);
    const QString name = vb::Trim(grid.TextMatrix(row, kLineName));
    cmdlYSTX& data = m_host.budgetData();
    // The code leads: its partner name follows it, while a name chosen after it never moves it
    // to another subject that bears the same name. A code or name the lists lack is shown as
    // the line has it.
    data.SetComboValue(*Combo3, code);
    // A code the list lacks is typed into the box, leaving no item selected.
    if (Combo3->ListIndex() < 0)
        Combo3->SetText(code);
    // While m_showingLine is true, Combo4_Click and Combo8_Click do nothing, so setting a name
    // cannot move the code to another subject with the same name.
    m_showingLine = true;
    // Skipped when Combo4 already shows the line's name, for example after the code's choice has
    // moved Combo4 to its partner item.
    if (Combo4->Text() != name) {
        data.SetComboValue(*Combo4, name);
        if (Combo4->ListIndex() < 0)
            Combo4->SetText(name);
    }
    data.SetComboValue(*Combo6, grid.TextMatrix(row, kLineSource));
    m_showingLine = false;
    // The data code is set with the flag off; then the data name follows the same pattern as the
    // subject name.
    data.SetComboValue(*Combo7, grid.TextMatrix(row, kLineDataCode));
    m_showingLine = true;
    if (Combo8->Text() != grid.TextMatrix(row, kLineDataName))
        data.SetComboValue(*Combo8, grid.TextMatrix(row, kLineDataName));
    m_showingLine = false;
    data.SetComboValue(*Combo9, grid.TextMatrix(row, kLineMonthly));
    // The grid stores 是/否 while Combo5 lists 有/无, so the grid text is mapped before it is chosen.
    data.SetComboValue(*Combo5, grid.TextMatrix(row, kLineHasFormula) == kYes ? kHas : kHasNot);
}

// Pairs by index, relying on both lists being filled from one table in ID order; an empty text
// leaves the name alone.
void BudgetLinesTab::Combo3_Click()
{
    if (!Combo3->Text().isEmpty())
        Combo4->SetListIndex(Combo3->ListIndex());
}

// Ignored while ShowLineInEditor sets the name, so the code it has just chosen stays.
void BudgetLinesTab::Combo4_Click()
{
    if (!m_showingLine && !Combo4->Text().isEmpty())
        Combo3->SetListIndex(Combo4->ListIndex());
}

void BudgetLinesTab::Combo7_Click()
{
    if (!Combo7->Text().isEmpty())
        Combo8->SetListIndex(Combo7->ListIndex());
}

void BudgetLinesTab::Combo8_Click()
{
    if (!m_showingLine && !Combo8->Text().isEmpty())
        Combo7->SetListIndex(Combo8->ListIndex());
}

// Loads the chosen line into the editor and the formula tab; other handlers call it after setting
// the current row.
void BudgetLinesTab::MSFlexGrid2_Click()
{
    FlexGrid& grid = *MSFlexGrid2;
    int row = grid.Row();
    // The heading row, an empty grid and a row with no code, such as an insertion's empty row, are
    // ignored.
    if (grid.Rows() < 2 || row < 1 || grid.TextMatrix(row, kLineCode).isEmpty())
        return;
    // Choosing a line gives up a pending insertion, so that no empty row is left behind.
    if (mInsertedRow > 0) {
        const int inserted = mInsertedRow;
        EndInsertion();
        if (row > inserted)
            --row;
        grid.SetRow(row);
    }
    // A row whose ID cell is not a number leaves no line chosen.
    bool isNumber = false;
    const qint64 id = grid.TextMatrix(row, kLineId).toLongLong(&isNumber);
    mLineID = isNumber ? id : 0;
    if (mLineID <= 0)
        return;
    // The editor, the tab 2 header and the highlight come first; the formula keys are enabled
    // after Text2_8 has been filled.
    ShowLineInEditor(mLineID);
    Text2_8->SetText(grid.TextMatrix(row, kLineCode));
    Text2_9->SetText(grid.TextMatrix(row, kLineName));
    HighlightLineRow(row);
    const db::Result<QString> formula = ReadLineFormula(mLineID);
    // If the formula cannot be read, Text4 keeps the previous text and the add mode is left as it
    // was.
    if (!formula) {
        ShowBudgetError(formula.error());
        return;
    }
    Text4->setPlainText(*formula);
    SetFormulaKeys();
    // Choosing a line ends any add that was under way.
    SetAddingLine(false);
}

// Needs a system chosen; clearing mLineID makes modify, stop and delete do nothing until a line is
// chosen again.
void BudgetLinesTab::Command12_Click()
{
    if (m_host.currentSystemId() < 1)
        return;
    mLineID = 0;
    ClearLineEditor();
    SetAddingLine(!mAddingLine);
    Combo3->setFocus();
}

void BudgetLinesTab::Command10_Click()
{
    // A line is inserted only in add mode, with no line chosen and with a system current.
    if (!mAddingLine || mLineID != 0 || m_host.currentSystemId() < 1)
        return;
    if (!CheckLineInput())
        return;
    BudgetLine line;
    line.code = Combo3->Text();
    line.name = Combo4->Text();
    line.hasFormula = Combo5->Text() == kHas;
    line.dataSource = Combo6->Text();
    line.dataCode = Combo7->Text();
    line.dataName = Combo8->Text();
    line.monthlyMode = Combo9->Text();
    const QString start = StartDateText(vb::Trim(Text3[0]->Text()));
    // An empty start date is stored as today's date in "yyyy-MM-dd".
    line.startDate = start.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : start;
    line.remark = vb::Trim(Text3[1]->Text());
    line.id = m_host.budgetData().InsertYSJHTXInfo(m_host.currentSystemId(), line.hasFormula ? 1 : 0, line.code, line.name, line.dataSource,
                                       line.dataCode, line.dataName, line.monthlyMode, line.startDate, line.remark);
    if (line.id == 0) {
        // The data class has said why; no row stands for a line that is not there. A system
        // another user deleted is no longer listed.
        if (m_host.budgetData().RowGone())
            m_host.reloadSystemList();
        return;
    }

    FlexGrid& grid = *MSFlexGrid2;
    // A pending insertion row takes the new line and the insertion ends; otherwise the line is
    // appended as a new last row.
    int row = mInsertedRow;
    if (row > 0) {
        mInsertedRow = 0;
        SetInsertionButtons(false);
    } else {
        row = grid.Rows();
        grid.SetRows(row + 1);
    }
    grid.SetRow(row);
    const QStringList cells{QString::number(row),
                            line.code,
                            indentedName(line.code, line.name),
                            line.hasFormula ? kYes : kNo,
                            line.dataSource,
                            line.dataCode,
                            line.dataName,
                            line.monthlyMode,
                            line.startDate,
                            QString(),
                            line.remark};
    for (int col = 0; col < cells.size(); ++col)
        grid.SetTextMatrix(row, col, cells.at(col));
    grid.SetTextMatrix(row, kLineId, QString::number(line.id));
    FormatLineRow(grid, row, kLastShown);
    // Saving the order of all rows stores the new line's place, which matters when it filled an
    // inserted row; the result is not checked here.
    Command28_Click();
    // The reference grid is rebuilt because row numbers below an inserted line have moved.
    RebuildGrid3();
    ClearLineEditor();
    SetAddingLine(false);
}

void BudgetLinesTab::Command11_Click()
{
    // Modifying needs a chosen line; the same input checks as for adding apply.
    if (mLineID <= 0)
        return;
    if (!CheckLineInput())
        return;
    const QString code = Combo3->Text();
    const QString name = Combo4->Text();
    const bool hasFormula = Combo5->Text() == kHas;
    const QString start = StartDateText(vb::Trim(Text3[0]->Text()));
    const QString remark = vb::Trim(Text3[1]->Text());
    // On failure, the grids are reloaded only if the line had gone.
    if (!m_host.budgetData().UpdateYSJHTXInfo(mLineID, hasFormula ? 1 : 0, code, name, Combo6->Text(), Combo7->Text(),
                                  Combo8->Text(), Combo9->Text(), start, remark)) {
        ReloadLinesIfGone();
        return;
    }
    // Row 0 means the line is no longer shown, so nothing more is updated.
    const int row = RowOfLine(mLineID);
    if (row == 0)
        return;
    FlexGrid& grid = *MSFlexGrid2;
    const QString shownName = indentedName(code, name);
    // Eight cells for columns 1 to 8, so column kLineStart (8) takes cells.at(7), the start date;
    // the stop date is not touched and the remark goes in separately.
    const QStringList cells{code,           shownName,      hasFormula ? kYes : kNo, Combo6->Text(),
                            Combo7->Text(), Combo8->Text(), Combo9->Text(),          start};
    for (int col = kLineCode; col <= kLineStart; ++col)
        grid.SetTextMatrix(row, col, cells.at(col - kLineCode));
    grid.SetTextMatrix(row, kLineRemark, remark);
    FormatLineRow(grid, row, kLastShown);
    FlexGrid& refs = *MSFlexGrid3;
    // The reference row keeps its number; only its code and name change.
    if (row < refs.Rows()) {
        refs.SetTextMatrix(row, kLineCode, code);
        refs.SetTextMatrix(row, kLineName, shownName);
        FormatLineRow(refs, row, kLastShown3);
    }
    Text2_8->SetText(code);
    Text2_9->SetText(name);
}

void BudgetLinesTab::Command8_Click()
{
    if (mLineID <= 0)
        return;
    // A deleted line and a stopped line both leave the grids the same way.
    if (m_host.budgetData().DeleteYSJHTX(mLineID))
        RemoveLineRows();
    else
        ReloadLinesIfGone();
}

void BudgetLinesTab::Command9_Click()
{
    if (mLineID <= 0)
        return;
    if (m_host.budgetData().StopYSJHTX(mLineID))
        RemoveLineRows();
    else
        ReloadLinesIfGone();
}

// Reloads only when the write failed because its row had gone; after any other failure the grids
// are left as they are.
void BudgetLinesTab::ReloadLinesIfGone()
{
    if (!m_host.budgetData().RowGone())
        return;
    ClearLineFields();
    FillGrid2(m_host.currentSystemId());
}

// The chosen line's row is removed from both grids at the same index, then the remaining rows are
// renumbered 1, 2, 3 and so on.
void BudgetLinesTab::RemoveLineRows()
{
    const int row = RowOfLine(mLineID);
    for (FlexGrid* grid : {MSFlexGrid2, MSFlexGrid3}) {
        if (row > 0 && row < grid->Rows()) {
            if (grid->Rows() > 2) {
                grid->RemoveItem(row);
                for (int r = 1; r < grid->Rows(); ++r)
                    grid->SetTextMatrix(r, kLineNumber, QString::number(r));
            } else {
                // With a single line left, the grid is cut back to its heading row instead.
                grid->SetRows(1);
            }
        }
        grid->SetColSel(0);
    }
    ClearLineEditor();
    Text2_8->clear();
    Text2_9->clear();
    mLineID = 0;
}

// Opens the subject browser modally, with an empty text as its first argument.
void BudgetLinesTab::Command41_Click() { OpenSubjectBrowser(QString(), BrowserShow::Modal); }

// --- the order of the lines ---------------------------------------------------------------------

int BudgetLinesTab::EndInsertion()
{
    // Returns the row that was pending, or 0 when none was; the empty row is removed only if it
    // still lies inside the grid.
    const int row = mInsertedRow;
    mInsertedRow = 0;
    SetInsertionButtons(false);
    if (row > 0 && row < MSFlexGrid2->Rows())
        MSFlexGrid2->RemoveItem(row);
    return row;
}

void BudgetLinesTab::Command26_Click()
{
    FlexGrid& grid = *MSFlexGrid2;
    // Inserting needs at least two lines in the grid.
    if (grid.Rows() <= 2)
        return;
    // A second click cancels: the row at the old place, clamped to the last row, is chosen and
    // loaded.
    if (mInsertedRow > 0) {
        const int row = EndInsertion();
        grid.SetRow(qMin(row, grid.Rows() - 1));
        MSFlexGrid2_Click();
        return;
    }
    // An empty row goes in at the current row's place, so with row 4 current the line there moves
    // to row 5; row 0 is never used.
    const int row = qMax(grid.Row(), 1);
    grid.AddItem(QString(), row);
    mInsertedRow = row;
    SetInsertionButtons(true);
    grid.SetRow(row);
    mLineID = 0;
    ClearLineEditor();
    // Inserting also starts an add, so Command10_Click fills the empty row.
    if (!mAddingLine)
        SetAddingLine(true);
    Combo3->setFocus();
}

void BudgetLinesTab::Command27_Click(int Index)
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    // Index 0 moves up, index 1 down; a move past either end does nothing.
    const int other = Index == 0 ? row - 1 : row + 1;
    if (row < 1 || other < 1 || other >= grid.Rows())
        return;
    // Every column is swapped, the ID included, so each row keeps its line; the order is stored
    // only by Command28 or after an insert.
    for (int col = 0; col < grid.Cols(); ++col) {
        const QString text = grid.TextMatrix(row, col);
        grid.SetTextMatrix(row, col, grid.TextMatrix(other, col));
        grid.SetTextMatrix(other, col, text);
    }
    FormatLineRow(grid, row, kLastShown);
    FormatLineRow(grid, other, kLastShown);
    grid.SetRow(other);
    // The moved line stays in view: going up it becomes the top row, going down the grid shows
    // up to 17 rows above it.
    const QRect cell = grid.visualRect(grid.model()->index(other, kLineCode));
    // The moved row is in view when it is at or below the top row and its code cell fits inside
    // the viewport.
    const bool inView = other >= grid.TopRow() && cell.isValid() && cell.bottom() <= grid.viewport()->height();
    if (!inView)
        grid.SetTopRow(Index == 0 ? other : qMax(1, other - 17));
    RebuildGrid3();
    // The current row is now the moved line, so it is loaded again into the editor.
    MSFlexGrid2_Click();
}

bool BudgetLinesTab::Command28_Click()
{
    // Stores every line's row position as its order; true when there is nothing to store or the
    // store succeeded.
    FlexGrid& grid = *MSFlexGrid2;
    QList<std::pair<qint64, int>> order;
    QList<int> rows;
    for (int row = 1; row < grid.Rows(); ++row) {
        bool isNumber = false;
        const qint64 id = grid.TextMatrix(row, kLineId).toLongLong(&isNumber);
        if (!isNumber || id <= 0)
            continue; // the design-time row, or the empty row of an insertion
        order.append({id, row});
        rows.append(row);
    }
    if (order.isEmpty())
        return true;
    // After a failure the numbers shown are left as they were.
    if (const db::Status stored = SaveLineOrder(order); !stored) {
        ShowBudgetError(stored.error());
        return false;
    }
    // The number column is rewritten from the positions just stored.
    for (int row : rows)
        grid.SetTextMatrix(row, kLineNumber, QString::number(row));
    return true;
}

// --- the formula editor ------------------------------------------------------------------------

FormulaEdit BudgetLinesTab::FormulaState() const
{
    // Caret is the selection's start, and selection its length, 0 when nothing is selected.
    const QTextCursor cursor = Text4->textCursor();
    return {Text4->toPlainText(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void BudgetLinesTab::ApplyFormulaEdit(const FormulaEdit& edit)
{
    // The text is replaced only when it differs; then the selection runs from the caret to caret
    // plus selection.
    if (Text4->toPlainText() != edit.text)
        Text4->setPlainText(edit.text);
    QTextCursor cursor(Text4->document());
    cursor.setPosition(edit.caret);
    cursor.setPosition(edit.caret + edit.selection, QTextCursor::KeepAnchor);
    Text4->setTextCursor(cursor);
    Text4->setFocus();
}

void BudgetLinesTab::SetFormulaKeys()
{
    // Every formula key and edit button depends on a line being shown in Text2_8.
    const bool enabled = !Text2_8->Text().isEmpty();
    for (QPushButton* key : Command13)
        key->setEnabled(enabled);
    for (QPushButton* key : {Command14, Command15, Command29[0], Command29[1], Command30, Command31})
        key->setEnabled(enabled);
}

void BudgetLinesTab::Text4_Click()
{
    // A click lets SelectToken widen the caret into a selection; it is applied when it changed
    // something, or when the editor is empty.
    const FormulaEdit before = FormulaState();
    const FormulaEdit after = SelectToken(before);
    if (after != before || before.text.isEmpty())
        ApplyFormulaEdit(after);
}

void BudgetLinesTab::Command13_Click(int Index)
{
    // The key's caption is the text inserted at the caret.
    ApplyFormulaEdit(InsertKey(FormulaState(), Command13[size_t(Index)]->text()));
}

void BudgetLinesTab::Command14_Click() { ApplyFormulaEdit(DeleteLeft(FormulaState())); }
void BudgetLinesTab::Command15_Click() { ApplyFormulaEdit(DeleteRight(FormulaState())); }

void BudgetLinesTab::Command29_Click(int Index)
{
    ApplyFormulaEdit(Index == 0 ? MoveLeft(FormulaState()) : MoveRight(FormulaState()));
}

// Only the editor is cleared; nothing is stored until 保存公式.
void BudgetLinesTab::Command30_Click() { Text4->setPlainText(QString()); }

void BudgetLinesTab::MSFlexGrid3_Click()
{
    FlexGrid& refs = *MSFlexGrid3;
    const int row = refs.Row();
    const QString code = refs.TextMatrix(row, kLineCode);
    // A reference needs a chosen line, and a line cannot reference its own code.
    if (refs.Rows() < 2 || row < 1 || code.isEmpty() || Text2_8->Text().isEmpty() || code == Text2_8->Text())
        return;
    // The reference is built from the reference row's number, which matches the line's row in
    // MSFlexGrid2.
    ApplyFormulaEdit(InsertReference(FormulaState(), row));
    refs.SetCol(0);
    refs.SetRowSel(row);
    refs.SetColSel(refs.Cols() - 1);
}

// Steps the current line up or down within the data rows, shows its number in Text9 and loads it.
void BudgetLinesTab::Command42_Click(int Index)
{
    FlexGrid& grid = *MSFlexGrid2;
    if (Index == 0 && grid.Row() > 1)
        grid.SetRow(grid.Row() - 1);
    else if (Index == 1 && grid.Row() < grid.Rows() - 1)
        grid.SetRow(grid.Row() + 1);
    Text9->SetText(QString::number(grid.Row()));
    MSFlexGrid2_Click();
}

void BudgetLinesTab::Text9_KeyPress(int& KeyAscii)
{
    // Every key but Enter (13) goes through the digit filter; Enter is swallowed and jumps to the
    // typed row.
    if (KeyAscii != 13) {
        KeyAscii = DigitsOnlyKey(KeyAscii, Text9);
        return;
    }
    KeyAscii = 0;
    GoToTypedRow();
}

void BudgetLinesTab::GoToTypedRow()
{
    FlexGrid& grid = *MSFlexGrid2;
    if (grid.Rows() < 2)
        return;
    // Text9 is clamped into 1..last: with 12 lines, "40" becomes "12", and "0" or an empty text
    // becomes "1".
    const int last = grid.Rows() - 1;
    if (leadingNumber(Text9->Text()) > last)
        Text9->SetText(QString::number(last));
    if (leadingNumber(Text9->Text()) <= 0)
        Text9->SetText(QStringLiteral("1"));
    grid.SetRow(int(leadingNumber(Text9->Text())));
    MSFlexGrid2_Click();
}

void BudgetLinesTab::LastOperatorPos()
{
    // The stored position keeps its old value when the formula has no operator.
    if (const std::optional<int> position = ::LastOperatorPos(Text4->toPlainText()))
        mLastOperatorPos = *position;
}

// --- check, store and expansion ----------------------------------------------------------------

void BudgetLinesTab::Command31_Click()
{
    // A formula that fails evaluation shows the evaluator's message and is not stored; one that
    // passes shows its result in Label2.
    const QString text = Text4->toPlainText();
    const script::Evaluation checked = script::Evaluate(text);
    if (!checked.ok) {
        InformLines(checked.text);
    } else {
        Label2->setText(checked.text);
        // The trimmed formula is stored only when a line is chosen; a failed store reloads the
        // grids if the line had gone.
        if (mLineID > 0 && m_host.budgetData().InsertFormula(mLineID, text.trimmed()))
            InformLines(QStringLiteral("数据已保存！"));
        else if (mLineID > 0)
            ReloadLinesIfGone();
    }
    // The caret ends at the trimmed formula's length, with nothing selected.
    ApplyFormulaEdit({Text4->toPlainText(), int(text.trimmed().size()), 0});
}

void BudgetLinesTab::Command43_Click(int Index)
{
    // Index 1 only shows the expansion kept in Text10's tag; it is not stored as the line's
    // formula.
    if (Index == 1) {
        Text4->setPlainText(Text10->Tag());
        return;
    }
    const QString code = Text10->Text();
    if (code.isEmpty() || m_host.currentSystemId() < 1)
        return;
    // A pending empty row is dropped first, so row numbers match the lines again.
    if (mInsertedRow > 0)
        EndInsertion();
    FlexGrid& grid = *MSFlexGrid2;
    int row = 0;
    // The first row whose code equals Text10's code is taken.
    for (int r = 1; r < grid.Rows() && row == 0; ++r) {
        if (grid.TextMatrix(r, kLineCode) == code)
            row = r;
    }
    if (row == 0) {
        InformLines(QStringLiteral("没有科目代码为“%1”的预算明细科目！").arg(code));
        return;
    }
    // Loads that line through GoToTypedRow, which fills Text4 with its formula.
    Text9->SetText(QString::number(row));
    GoToTypedRow();
    if (RowOfLine(mLineID) != row)
        return; // the line could not be loaded; its error is shown
    const QString formula = Text4->toPlainText();
    if (formula.isEmpty())
        return; // a line without a formula has no profit formula to give
    const db::Result<QHash<qint64, QString>> formulas = ReadSystemFormulas(m_host.currentSystemId());
    if (!formulas) {
        ShowBudgetError(formulas.error());
        return;
    }
    // The IDs in grid order, so each row's position maps to a line; a non-numeric ID cell gives 0.
    QList<qint64> rowIds;
    for (int r = 1; r < grid.Rows(); ++r)
        rowIds.append(grid.TextMatrix(r, kLineId).toLongLong());
    const FormulaExpansion expansion = ExpandFormula(formula, rowIds, *formulas, mLineID);
    if (!expansion.ok) {
        InformLines(expansion.error);
        return;
    }
    // The expansion and code are stored on the system; a system that has gone reloads the system
    // list.
    if (const db::Status stored = StoreProfitFormula(m_host.currentSystemId(), expansion.text, code); !stored) {
        ShowBudgetError(stored.error());
        if (stored.error().isRowNotFound())
            m_host.reloadSystemList();
        return;
    }
    // The tag is updated so that 查看计算公式 shows the new expansion.
    Text10->SetTag(expansion.text);
    // The system list keeps what is stored, so selecting the system again shows it.
    m_host.showProfitFormula(m_host.currentSystemId(), expansion.text, code);
}
