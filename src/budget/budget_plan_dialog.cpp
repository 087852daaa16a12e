/*
 * Builds and drives the budget plan window: a five-tab child form whose first tab edits budget
 * systems above a grid that lists them, while the other tabs are built by BudgetLinesTab,
 * PlanStepsTab and the adjustment-tab code. The grid is the window's working copy of each system:
 * its hidden trailing columns hold the profit formula, profit subject, parallel flag and ID, and
 * selecting a row copies them into the editor and the other tabs. mSystemID names the current
 * system, and SelectSystemRow and ClearCurrentSystem keep every tab in step with it. Writes go
 * through the lazily made cmdlYSTX or the budget data functions, and the grid row is updated only
 * after a write succeeds.
 */
#include "budget/budget_plan_dialog.h"
#include "budget/budget_layout.h"

#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/dates.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>

namespace {

using namespace budget_layout;

// Combo2's only two items; ShowSystemInEditor maps a listed budget type back to index 0 or 1 by
// comparing against these same strings.
const QString kMainTable = QStringLiteral("预算主表");
const QString kSideTable = QStringLiteral("预算附表");

// Client size in twips; the tab widget is inset 60 on every side, so it is 13320 by 7740.
constexpr double kBudgetPlanClientWidth = 13440;
constexpr double kBudgetPlanClientHeight = 7860;
constexpr double kPageWidth = 13200;

// The system list's columns.
enum SystemColumn : int {
    // Fourteen grid columns, matching the fourteen cells of MSFlexGrid1's format string: 0 to 9
    // are shown, and 10 to 13 have empty headings, so with 14 columns Cols() - 4 to Cols() - 1
    // address kSystemProfitFormula to kSystemId.
    kSystemNumber = 0,
    kSystemCode = 1,
    kSystemName = 2,
    kSystemPlanWord = 3,
    kSystemCategory = 4,
    kSystemBudgetType = 5,
    kSystemControlType = 6,
    kSystemStartDate = 7,
    kSystemStopDate = 8,
    kSystemRemark = 9,
    kSystemProfitFormula = 10,
    kSystemProfitSubject = 11,
    kSystemParallel = 12,
    kSystemId = 13,
};

// The header boxes of tabs 1 to 4: 体系编号, 体系名称, 部门类别, 体系类型.
constexpr std::array<std::array<int, 4>, 5> kHeaderBoxes{
    {{}, {0, 1, 2, 3}, {7, 6, 5, 4}, {13, 12, 11, 10}, {14, 15, 16, 17}}};

// An information box with only an OK button, titled with the layout's kTitle.
void InformPlan(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kTitle); }

// A date as the window shows and stores it: "YYYY-MM-DD" when the text is one, else as it is.
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" with a real date and time: how dates are stored.
bool IsStoredDate(const QString& text)
{
    // Only the 10-character date form and the 19-character date-and-time form can be stored ones.
    if (text.size() != 10 && text.size() != 19)
        return false;
    // Reads count digits from position from as a number; any non-digit gives -1, which no month,
    // day, hour, minute or second accepts.
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    // QDate::isValid also refuses a day past the month's end, so a text with the right shape but
    // an impossible date falls through to the general reader in DateText.
    if (text[4] != u'-' || text[7] != u'-' || !QDate::isValid(digits(0, 4), digits(5, 2), digits(8, 2)))
        return false;
    // The long form also needs a space at 10 and colons at 13 and 16, and QTime::isValid refuses
    // an hour of 24 or a minute of 60.
    return text.size() == 10
        || (text[10] == u' ' && text[13] == u':' && text[16] == u':'
            && QTime::isValid(digits(11, 2), digits(14, 2), digits(17, 2)));
}

// A stored date keeps only its first 10 characters, so a time part is dropped; any other text goes
// through vb::ParseDate, and text it cannot read is returned unchanged.
QString DateText(const QString& text)
{
    // The list shows every system's dates: stored ones need no general date reader.
    if (IsStoredDate(text))
        return text.left(10);
    if (const std::optional<QDateTime> date = vb::ParseDate(text))
        return date->date().toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}

// Both ends are included: Columns(1, 9) gives nine columns, and a first past last gives an empty
// list.
QList<int> Columns(int first, int last)
{
    QList<int> columns;
    for (int col = first; col <= last; ++col)
        columns << col;
    return columns;
}

} // namespace

// Built as an MDI child; every widget is made and placed here, and the data is loaded later by
// Form_Load.
Frm预算计划体系设置::Frm预算计划体系设置() : Form(QStringLiteral("Frm预算计划体系设置"), MdiChild)
{
    SetCaption(QStringLiteral("预算计划体系设置"));
    StatusBar2 = AddStatusBar(QStringLiteral("StatusBar2"));
    MakeDeptPositionPanels(*StatusBar2);
    SetClientSizeTwips(kBudgetPlanClientWidth, kBudgetPlanClientHeight);

    // The tab widget fills the client area less a 60-twip margin on each side.
    SSTab1 = Place(new QTabWidget(this), QStringLiteral("SSTab1"), 60, 60, kBudgetPlanClientWidth - 120,
                   kBudgetPlanClientHeight - 120);
    const QStringList tabCaptions{QStringLiteral("预算体系设置"), QStringLiteral("预算体系明细科目设置"),
                                  QStringLiteral("编辑公式"), QStringLiteral("计划审批路径设置"),
                                  QStringLiteral("预算调整审批路径设置")};
    std::array<QWidget*, 5> pages{};
    // Each page gets the object name SSTab1_0 to SSTab1_4, so the pages can be found by name.
    for (int tab = 0; tab < 5; ++tab) {
        pages[size_t(tab)] = new QWidget(SSTab1);
        pages[size_t(tab)]->setObjectName(QStringLiteral("SSTab1_%1").arg(tab));
        SSTab1->addTab(pages[size_t(tab)], tabCaptions.at(tab));
    }

    // --- tab 0: the system editor above the system list ---------------------------------------
    QWidget* page = pages[0];
    Frame2 = Place(new QGroupBox(QStringLiteral("预算体系"), page), QStringLiteral("Frame2"), 120, 60, kPageWidth - 240,
                   2130);
    Text1[0] = PlacePair(Frame2, QStringLiteral("体系编号"), new TextBox(Frame2), QStringLiteral("Text1_0"), 0, 330);
    Text1[1] = PlacePair(Frame2, QStringLiteral("体系名称"), new TextBox(Frame2), QStringLiteral("Text1_1"), 1, 330);
    Combo1 = PlacePair(Frame2, QStringLiteral("部门类别"), EditableCombo(Frame2), QStringLiteral("Combo1"), 2, 330);
    Combo2 = PlacePair(Frame2, QStringLiteral("预算类别"), EditableCombo(Frame2), QStringLiteral("Combo2"), 0, 750);
    Combo2->AddItem(kMainTable);
    Combo2->AddItem(kSideTable);
    Text1[2] = PlacePair(Frame2, QStringLiteral("启用日期"), new TextBox(Frame2), QStringLiteral("Text1_2"), 1, 750);
    Combo12 = PlacePair(Frame2, QStringLiteral("预算控制类型"), EditableCombo(Frame2), QStringLiteral("Combo12"), 2, 750);
    Combo12->AddItem(QStringLiteral("月度控制"));
    Combo12->AddItem(QStringLiteral("年度控制"));
    Text1[4] = PlacePair(Frame2, QStringLiteral("预算计划字"), new TextBox(Frame2), QStringLiteral("Text1_4"), 0, 1170);
    Text1[3] = PlacePair(Frame2, QStringLiteral("备注"), new TextBox(Frame2), QStringLiteral("Text1_3"), 1, 1170);
    Text1[10] = PlacePair(Frame2, QStringLiteral("终止日期"), new TextBox(Frame2), QStringLiteral("Text1_10"), 2, 1170);

    // Each entry pairs the member to fill with its object name and caption, so the loop below can
    // place all seven in order.
    const QList<std::pair<QPushButton**, std::pair<const char*, const char*>>> editorButtons{
        {&Command16, {"Command16", "复制体系"}}, {&Command1, {"Command1", "新增"}},
        {&Command2, {"Command2", "修改"}},       {&Command3, {"Command3", "确定"}},
        {&Command4, {"Command4", "终止体系"}},   {&Command5, {"Command5", "删除体系"}},
        {&Command6, {"Command6", "下一步"}}};
    // The buttons run left to right 1320 twips apart from 240; the seventh starts at 240 + 6 ×
    // 1320 = 8160 and ends at 9360, left of Check1 at 9720.
    for (qsizetype i = 0; i < editorButtons.size(); ++i) {
        const auto& [button, texts] = editorButtons.at(i);
        *button = PlaceButton(Frame2, QString::fromUtf8(texts.first), QString::fromUtf8(texts.second),
                              240 + double(i) * 1320, 1620, 1200, 375);
    }
    Check1 = Place(new CheckBox(QStringLiteral("显示全部体系(含已终止)"), Frame2), QStringLiteral("Check1"), 9720, 1650,
                   3000, 315);

    Frame1 = Place(new QGroupBox(QStringLiteral("预算体系列表"), page), QStringLiteral("Frame1"), 120, 2280,
                   kPageWidth - 240, 4920);
    MSFlexGrid1 = Place(new FlexGrid(Frame1), QStringLiteral("MSFlexGrid1"), 120, 300, kPageWidth - 480, 4500);
    MSFlexGrid1->setAccessibleName(QStringLiteral("预算体系列表"));
    // Fourteen cells: ten headed columns, then four with empty headings for the values the list
    // keeps but does not show.
    MSFlexGrid1->SetFormatString(
        QStringLiteral("<序 |<体系编号  |<体系名称         |<预算计划字       |<部门类别    |<预算类别   |预算控制 "
                       "|<启用日期   |<终止日期  |<备注                   ||||"));
    // Only the fixed header row until Form_Load fills the list.
    MSFlexGrid1->SetRows(1);

    // Frame10 is a child of Frame1, so the copy panel lies over the list; BuildCopyPanel fills it
    // before it is hidden.
    Frame10 = Place(new QGroupBox(QStringLiteral("选择"), Frame1), QStringLiteral("Frame10"), 2400, 900, 7920, 1800);
    BuildCopyPanel();
    Frame10->setVisible(false);

    // --- tabs 1 to 4: the current system's header on top ------------------------------------------
    for (int tab = 1; tab <= 4; ++tab) {
        // Each of tabs 1 to 4 gets its own header frame; kHeaderBoxes picks which Text2 slot each
        // box fills, so tab 2's 体系编号 box is Text2[7].
        QGroupBox* header = Place(new QGroupBox(pages[size_t(tab)]), QStringLiteral("FrameHeader%1").arg(tab), 120, 60,
                                  kPageWidth - 240, 600);
        const QStringList captions{QStringLiteral("体系编号"), QStringLiteral("体系名称"), QStringLiteral("部门类别"),
                                   QStringLiteral("体系类型")};
        for (int i = 0; i < 4; ++i) {
            const int box = kHeaderBoxes[size_t(tab)][size_t(i)];
            // Each label and its box step 3180 twips to the right, and the box starts 900 twips
            // right of its label.
            QLabel* label = PlaceLabel(header, captions.at(i), 180 + i * 3180, 210, 900, 255);
            Text2[size_t(box)] = PlaceLabelled(label, new TextBox(header), QStringLiteral("Text2_%1").arg(box),
                                               1080 + i * 3180, 165, 2040, kBoxHeight);
        }
    }
    // At this point only the sixteen header boxes exist; Text2[8] and Text2[9] are still null and
    // are taken from Lines further down, so this loop does not reach them.
    for (TextBox* box : Text2) {
        if (box)
            Lock(*box);
    }
    // The 上一步 buttons sit at kPageWidth - 2760 = 10440 and the 下一步 buttons at kPageWidth - 1440 =
    // 11760; tab 4's only button, 上一步, takes the 下一步 position.
    const double navTop = 6720;
    const auto navButton = [&](int tab, const QString& name, const QString& caption, double left) {
        return PlaceButton(pages[size_t(tab)], name, caption, left, navTop, 1200, 375);
    };

    // Tabs 1 and 2: the line editor and the current line, the window's buttons, then the lists.
    Lines = new BudgetLinesTab(*this, pages[1], pages[2], *this);
    Command39 = navButton(1, QStringLiteral("Command39"), QStringLiteral("上一步"), kPageWidth - 2760);
    Command7 = navButton(1, QStringLiteral("Command7"), QStringLiteral("下一步"), kPageWidth - 1440);

    Command38 = navButton(2, QStringLiteral("Command38"), QStringLiteral("上一步"), kPageWidth - 2760);
    Command37 = navButton(2, QStringLiteral("Command37"), QStringLiteral("下一步"), kPageWidth - 1440);
    Lines->BuildLists();
    // Copied after BuildLists, so any widget that BuildLists makes is already set when the form
    // takes its own pointer to it.
    Combo3 = Lines->Combo3;
    Combo4 = Lines->Combo4;
    Combo5 = Lines->Combo5;
    Combo6 = Lines->Combo6;
    Combo7 = Lines->Combo7;
    Combo8 = Lines->Combo8;
    Combo9 = Lines->Combo9;
    Text3 = Lines->Text3;
    Frame3 = Lines->Frame3;
    MSFlexGrid2 = Lines->MSFlexGrid2;
    Command12 = Lines->Command12;
    Command10 = Lines->Command10;
    Command11 = Lines->Command11;
    Command9 = Lines->Command9;
    Command8 = Lines->Command8;
    Command41 = Lines->Command41;
    Command26 = Lines->Command26;
    Command27 = Lines->Command27;
    Command28 = Lines->Command28;
    Text2[8] = Lines->Text2_8;
    Text2[9] = Lines->Text2_9;
    Text4 = Lines->Text4;
    Text10 = Lines->Text10;
    Frame4 = Lines->Frame4;
    MSFlexGrid3 = Lines->MSFlexGrid3;
    Command13 = Lines->Command13;
    Command14 = Lines->Command14;
    Command15 = Lines->Command15;
    Command29 = Lines->Command29;
    Command30 = Lines->Command30;
    Command31 = Lines->Command31;
    Command42 = Lines->Command42;
    Text9 = Lines->Text9;
    Label2 = Lines->Label2;
    Command43 = Lines->Command43;

    // Tab 3: the plan steps.
    PlanSteps = new PlanStepsTab(*this, pages[3], *this);
    Frame9 = PlanSteps->Frame9;
    MSFlexGrid4 = PlanSteps->MSFlexGrid4;
    Command36 = PlanSteps->Command36;
    Text5 = PlanSteps->Text5;
    Combo10 = PlanSteps->Combo10;
    Combo11 = PlanSteps->Combo11;
    Text6 = PlanSteps->Text6;
    Command32 = PlanSteps->Command32;
    Command33 = PlanSteps->Command33;
    Command34 = PlanSteps->Command34;
    Command35 = PlanSteps->Command35;
    Check2 = PlanSteps->Check2;
    Command40 = navButton(3, QStringLiteral("Command40"), QStringLiteral("上一步"), kPageWidth - 2760);
    Command23 = navButton(3, QStringLiteral("Command23"), QStringLiteral("下一步"), kPageWidth - 1440);

    // Tab 4.
    Command24 = navButton(4, QStringLiteral("Command24"), QStringLiteral("上一步"), kPageWidth - 1440);
    // Builds MSFlexGrid6, MSFlexGrid5, TreeView1 and the rest of tab 4 on its page.
    BuildAdjustmentTab(pages[4]);

    // Only tab 0's handlers and the navigation buttons are connected here; Command16 to Command18
    // and the tab 4 handlers are not connected in this constructor.
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command37, &QPushButton::clicked, this, [this] { Command37_Click(); });
    connect(Command38, &QPushButton::clicked, this, [this] { Command38_Click(); });
    connect(Command39, &QPushButton::clicked, this, [this] { Command39_Click(); });
    connect(Command40, &QPushButton::clicked, this, [this] { Command40_Click(); });
    // Command23 (下一步 on tab 3) and Command24 (上一步 on tab 4) have no action.
}

Frm预算计划体系设置::~Frm预算计划体系设置() = default;

// Made on first call and kept in m_ystx, so all of the window's data calls share one instance.
cmdlYSTX& Frm预算计划体系设置::mYSTX()
{
    if (!m_ystx)
        m_ystx = std::make_unique<cmdlYSTX>();
    return *m_ystx;
}

// Order matters: the list is read before the combos, and HideKeyColumns runs after the grids and
// their columns exist. The list starts without terminated systems, matching Check1's unchecked
// state.
void Frm预算计划体系设置::Form_Load()
{
    CenterForm(*this);
    LoadSystemList(false);
    LoadCombos();
    // Zeroed after the list is loaded, so the load starts with no current system.
    mSystemID = 0;
    Lines->mLineID = 0;
    ShowDeptPositionInStatusBar(*StatusBar2, LoginSession.gDeptName, LoginSession.gPositionName);
    HideKeyColumns();
    LoadDepartmentTree();
    Lines->SetFormulaKeys();
    DataToCombo15();
    SSTab1->setCurrentIndex(0);
}

// --- the system list ---------------------------------------------------------------------------

void Frm预算计划体系设置::LoadSystemList(bool showAll)
{
    // The wait cursor lasts until the method returns.
    ui::WaitCursor wait;
    // Cut back to the header first, so a failed read leaves an empty list rather than stale rows.
    MSFlexGrid1->SetRows(1);
    const db::Result<QList<BudgetSystem>> systems = ReadBudgetSystems(showAll);
    if (!systems) {
        ShowBudgetError(systems.error());
    } else {
        // Redraw stays off while all rows are written, and each row widens columns 0 to 9 only as
        // far as its own text needs.
        MSFlexGrid1->SetRedraw(false);
        MSFlexGrid1->SetRows(int(systems->size()) + 1);
        ColumnWidener widen(*MSFlexGrid1, *this, kCellMargin);
        const QList<int> shown = Columns(kSystemNumber, kSystemRemark);
        for (qsizetype i = 0; i < systems->size(); ++i) {
            const int row = int(i) + 1;
            MSFlexGrid1->SetTextMatrix(row, kSystemNumber, QString::number(row));
            WriteListRow(row, systems->at(i));
            widen.toRow(row, shown);
        }
        // Run once after all rows are numbered, so the number column fits the widest number.
        FitRowNumbers(*MSFlexGrid1);
        MSFlexGrid1->SetRedraw(true);
    }
    // The current system keeps its row; a system the list no longer shows is current no more.
    if (mSystemID > 0) {
        if (const int row = RowOfSystem(mSystemID); row > 0)
            HighlightSystemRow(row);
        else
            ClearCurrentSystem();
    }
}

// Fills every column except the row number, which the callers write. Dates are shown in their
// 10-character form, and the parallel flag as "1" or "0", the form SelectSystemRow reads back.
void Frm预算计划体系设置::WriteListRow(int row, const BudgetSystem& system)
{
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetTextMatrix(row, kSystemCode, system.code);
    grid.SetTextMatrix(row, kSystemName, system.name);
    grid.SetTextMatrix(row, kSystemPlanWord, system.planWord);
    grid.SetTextMatrix(row, kSystemCategory, system.categoryName);
    grid.SetTextMatrix(row, kSystemBudgetType, system.budgetType);
    grid.SetTextMatrix(row, kSystemControlType, system.controlType);
    grid.SetTextMatrix(row, kSystemStartDate, DateText(system.startDate));
    grid.SetTextMatrix(row, kSystemStopDate, DateText(system.stopDate));
    grid.SetTextMatrix(row, kSystemRemark, system.remark);
    grid.SetTextMatrix(row, kSystemProfitFormula, system.profitFormula);
    grid.SetTextMatrix(row, kSystemProfitSubject, system.profitSubject);
    grid.SetTextMatrix(row, kSystemParallel, system.parallel ? QStringLiteral("1") : QStringLiteral("0"));
    grid.SetTextMatrix(row, kSystemId, QString::number(system.id));
}

void Frm预算计划体系设置::WidenListColumns(int row, int first, int last)
{
    WidenColumnsToRow(*MSFlexGrid1, row, *this, kCellMargin, Columns(first, last));
}

// Combo1 and the copy panel's Combo13 are filled from the same department category table, by name
// with ID; Combo13 exists because the constructor has run BuildCopyPanel.
void Frm预算计划体系设置::LoadCombos()
{
    cmdlYSTX& data = mYSTX();
    const QString id = QStringLiteral("ID");
    data.FillComboBoxFromSQL(*Combo1, QStringLiteral("职能部门类别"), QStringLiteral("部门类别名称"), id);
    Lines->LoadCombos();
    data.FillComboBoxFromSQL(*Combo13, QStringLiteral("职能部门类别"), QStringLiteral("部门类别名称"), id);
    PlanSteps->FillCombo10();
}

// A linear scan comparing the hidden ID column's text; row 0 is the header, so 0 can safely mean
// not listed.
int Frm预算计划体系设置::RowOfSystem(qint64 systemId) const
{
    const QString id = QString::number(systemId);
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row) {
        if (MSFlexGrid1->TextMatrix(row, kSystemId) == id)
            return row;
    }
    return 0;
}

void Frm预算计划体系设置::HighlightSystemRow(int row)
{
    // The selection spans every column, hidden ones included, so the whole row shows as selected.
    MSFlexGrid1->SetRow(row);
    MSFlexGrid1->SetCol(0);
    MSFlexGrid1->SetRowSel(row);
    MSFlexGrid1->SetColSel(MSFlexGrid1->Cols() - 1);
}

// Reloads with terminated systems included only while the box is checked.
void Frm预算计划体系设置::Check1_Click() { LoadSystemList(Check1->Value() == CheckBox::vbChecked); }

qint64 Frm预算计划体系设置::currentSystemId() const { return mSystemID; }

cmdlYSTX& Frm预算计划体系设置::budgetData() { return mYSTX(); }

void Frm预算计划体系设置::showProfitFormula(qint64 systemId, const QString& formula, const QString& code)
{
    // The system list keeps what is stored, so selecting the system again shows it.
    if (const int row = RowOfSystem(systemId); row > 0) {
        // With fourteen columns these are column 10, the profit formula, and column 11, its
        // subject code, the same cells SelectSystemRow passes to Lines.
        MSFlexGrid1->SetTextMatrix(row, MSFlexGrid1->Cols() - 4, formula);
        MSFlexGrid1->SetTextMatrix(row, MSFlexGrid1->Cols() - 3, code);
    }
}

void Frm预算计划体系设置::showParallelApproval(qint64 systemId, bool parallel)
{
    if (const int row = RowOfSystem(systemId); row > 0)
        MSFlexGrid1->SetTextMatrix(row, MSFlexGrid1->Cols() - 2, parallel ? QStringLiteral("1") : QStringLiteral("0"));
}

// Goes through Check1_Click so a reload keeps the show-all choice.
void Frm预算计划体系设置::reloadSystemList() { Check1_Click(); }

// --- selecting a system --------------------------------------------------------------------------

void Frm预算计划体系设置::MSFlexGrid1_Click()
{
    const int row = MSFlexGrid1->Row();
    // Clicks on the header, on an empty list, or on a row with no code are ignored.
    if (MSFlexGrid1->Rows() < 2 || row < 1 || MSFlexGrid1->TextMatrix(row, kSystemCode).isEmpty())
        return;
    SelectSystemRow(row);
}

void Frm预算计划体系设置::SelectSystemRow(int row)
{
    FlexGrid& grid = *MSFlexGrid1;
    if (grid.Row() != row)
        grid.SetRow(row); // the editor shows the current row
    // The ID comes from the last, hidden column; it is set before anything below asks
    // currentSystemId().
    mSystemID = grid.TextMatrix(row, grid.Cols() - 1).toLongLong();
    ShowSystemInEditor(mSystemID);
    HighlightSystemRow(row);
    // Tab 1's header is filled from the list row, and tabs 2 to 4 then copy it box by box from the
    // tab before.
    ShowTabHeader(1, {grid.TextMatrix(row, kSystemCode), grid.TextMatrix(row, kSystemName),
                      grid.TextMatrix(row, kSystemCategory), grid.TextMatrix(row, kSystemBudgetType)});
    // Combo12 is written only when its text differs from the listed control type.
    if (Combo12->Text() != grid.TextMatrix(row, kSystemControlType))
        Combo12->SetText(grid.TextMatrix(row, kSystemControlType));
    Lines->ShowProfitFormula(grid.TextMatrix(row, grid.Cols() - 4), grid.TextMatrix(row, grid.Cols() - 3));
    PlanSteps->ShowParallelApproval(grid.TextMatrix(row, grid.Cols() - 2) == QStringLiteral("1"));
    // Lines loads after the profit formula is passed to it, and plan steps are cleared and then
    // reloaded for the new system.
    Lines->LoadSystem(mSystemID);
    ShowTabHeader(2, TabHeader(1));
    ShowTabHeader(3, TabHeader(2));
    PlanSteps->ClearEditor();
    PlanSteps->LoadPlanSteps();
    // Selecting a system ends the editor's add mode, so Command1 reads 新增 again.
    SetAddingSystem(false);
    ShowTabHeader(4, TabHeader(2));
    FillGrid6();
}

void Frm预算计划体系设置::ShowSystemInEditor(qint64 systemId)
{
    Q_UNUSED(systemId); // the list's current row is shown
    const FlexGrid& grid = *MSFlexGrid1;
    // Fills from the grid's current row, which SelectSystemRow has moved to the chosen row.
    const int row = grid.Row();
    // Emptied first, so a budget type other than the two known ones leaves Combo2 with no choice.
    EmptyEditor();
    Text1[0]->SetText(grid.TextMatrix(row, kSystemCode));
    Text1[1]->SetText(grid.TextMatrix(row, kSystemName));
    Text1[2]->SetText(grid.TextMatrix(row, kSystemStartDate));
    Text1[3]->SetText(grid.TextMatrix(row, kSystemRemark));
    Text1[4]->SetText(grid.TextMatrix(row, kSystemPlanWord));
    Text1[10]->SetText(grid.TextMatrix(row, kSystemStopDate));
    mYSTX().SetComboValue(*Combo1, grid.TextMatrix(row, kSystemCategory));
    mYSTX().SetComboValue(*Combo12, grid.TextMatrix(row, kSystemControlType));
    const QString budgetType = grid.TextMatrix(row, kSystemBudgetType);
    if (budgetType == kMainTable)
        Combo2->SetListIndex(0);
    else if (budgetType == kSideTable)
        Combo2->SetListIndex(1);
}

void Frm预算计划体系设置::ShowTabHeader(int tab, const std::array<QString, 4>& header)
{
    // Tab must be 1 to 4; passing {} empties all four boxes of that tab.
    for (size_t i = 0; i < 4; ++i)
        Text2[size_t(kHeaderBoxes[size_t(tab)][i])]->SetText(header[i]);
}

std::array<QString, 4> Frm预算计划体系设置::TabHeader(int tab) const
{
    std::array<QString, 4> header;
    for (size_t i = 0; i < 4; ++i)
        header[i] = Text2[size_t(kHeaderBoxes[size_t(tab)][i])]->Text();
    return header;
}

void Frm预算计划体系设置::EmptyEditor()
{
    // Only Text1[0] to Text1[4]; the stop date box Text1[10] and the copy panel's boxes are left
    // as they are.
    for (int i = 0; i <= 4; ++i)
        Text1[size_t(i)]->clear();
    Combo1->SetListIndex(-1);
    Combo2->SetListIndex(-1);
    Combo12->SetListIndex(-1);
}

void Frm预算计划体系设置::ClearCurrentSystem()
{
    // Zeroed before the tabs are reloaded, so anything below that asks currentSystemId() gets 0.
    mSystemID = 0;
    EmptyEditor();
    for (int tab = 1; tab <= 4; ++tab)
        ShowTabHeader(tab, {});
    Lines->ShowProfitFormula(QString(), QString());
    PlanSteps->ShowParallelApproval(false);
    Lines->LoadSystem(0);
    PlanSteps->ClearEditor();
    PlanSteps->LoadPlanSteps();
    FillGrid6();
}

void Frm预算计划体系设置::SetAddingSystem(bool adding)
{
    // mAddingSystem and Command1's caption change together, so the button always shows the action
    // its next click takes.
    mAddingSystem = adding;
    Command1->setText(adding ? kCancelAdd : kAdd);
}

// --- editing systems -----------------------------------------------------------------------------

bool Frm预算计划体系设置::CheckSystemHeader()
{
    // Only the code, the name and the start date are checked, and they are checked in that order;
    // the first failure shows its message, focuses its box and returns false. The two uniqueness
    // checks pass mSystemID, which is 0 while adding.
    const QString code = vb::Trim(Text1[0]->Text());
    const QString name = vb::Trim(Text1[1]->Text());
    const QString start = vb::Trim(Text1[2]->Text());
    const auto refuse = [](const QString& message, QWidget* box) {
        InformPlan(message);
        box->setFocus();
        return false;
    };
    if (code.isEmpty())
        return refuse(QStringLiteral("请输入体系编号！"), Text1[0]);
    if (mYSTX().IsExistByTYBH(code, mSystemID))
        return refuse(QStringLiteral("体系编号已存在，请重新输入！"), Text1[0]);
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入体系名称！"), Text1[1]);
    if (mYSTX().IsExistByTYMC(name, mSystemID))
        return refuse(QStringLiteral("体系名称已存在，请重新输入！"), Text1[1]);
    // An empty start date passes; Command3 then stores today.
    if (!start.isEmpty() && !vb::IsDate(start))
        return refuse(QStringLiteral("请输入日期格式！"), Text1[2]);
    return true;
}

void Frm预算计划体系设置::Command1_Click()
{
    // Both entering and leaving add mode empty the editor and leave no current system ID, but the
    // other tabs are not reloaded here.
    mSystemID = 0;
    EmptyEditor();
    SetAddingSystem(!mAddingSystem);
    Text1[0]->setFocus();
}

void Frm预算计划体系设置::Command3_Click()
{
    // Saves only in add mode with no system current.
    if (!mAddingSystem || mSystemID >= 1)
        return;
    if (!CheckSystemHeader())
        return;
    BudgetSystem system;
    system.code = vb::Trim(Text1[0]->Text());
    system.name = vb::Trim(Text1[1]->Text());
    system.categoryName = Combo1->Text();
    // The category is written by its code, which is looked up from the chosen name; the list row
    // keeps the name.
    const QString categoryCode = mYSTX().GetNumByName(QStringLiteral("职能部门类别"), QStringLiteral("部门类别名称"),
                                                      system.categoryName, QStringLiteral("部门类别代号"));
    system.budgetType = Combo2->Text();
    system.controlType = Combo12->Text();
    const QString start = vb::Trim(Text1[2]->Text());
    // An empty start date becomes today in yyyy-MM-dd, and a typed one is brought to the stored
    // form by DateText.
    system.startDate = start.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : DateText(start);
    system.remark = vb::Trim(Text1[3]->Text());
    system.planWord = vb::Trim(Text1[4]->Text());
    system.id = mYSTX().InsertYSTXInfo(system.code, system.name, categoryCode, system.budgetType, system.controlType,
                                       system.startDate, system.remark, system.planWord);
    // An ID of 0 means the insert failed; add mode and the typed entries are kept.
    if (system.id == 0)
        return;

    FlexGrid& grid = *MSFlexGrid1;
    // The new row goes after the last one: a list of three systems has 4 rows, so the new system
    // is row 4 and is numbered 4.
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetRow(row);
    grid.SetTextMatrix(row, kSystemNumber, QString::number(row));
    FitRowNumbers(grid); // the added row's number may have a digit more
    WriteListRow(row, system);
    WidenListColumns(row, kSystemCode, kSystemRemark);
    // The new system is listed but not made current, because mSystemID stays 0.
    EmptyEditor();
    SetAddingSystem(false);
}

void Frm预算计划体系设置::Command2_Click()
{
    // Needs a current system, which only a selected list row gives.
    if (mSystemID < 1)
        return;
    if (!CheckSystemHeader())
        return;
    const QString code = vb::Trim(Text1[0]->Text());
    const QString name = vb::Trim(Text1[1]->Text());
    const QString category = Combo1->Text();
    const QString categoryCode = mYSTX().GetNumByName(QStringLiteral("职能部门类别"), QStringLiteral("部门类别名称"),
                                                      category, QStringLiteral("部门类别代号"));
    const QString budgetType = Combo2->Text();
    const QString controlType = Combo12->Text();
    const QString start = DateText(vb::Trim(Text1[2]->Text()));
    const QString remark = vb::Trim(Text1[3]->Text());
    const QString planWord = vb::Trim(Text1[4]->Text());
    // On failure, a system row that no longer exists reloads the list, which also clears the
    // current system when it is no longer listed.
    if (!mYSTX().UpdateYSTXInfo(mSystemID, code, name, categoryCode, budgetType, controlType, start, remark, planWord)) {
        if (mYSTX().RowGone())
            Check1_Click();
        return;
    }

    // The list row and all four tab headers are rewritten from the saved entries; the stop date
    // and hidden columns are left unchanged.
    if (const int row = RowOfSystem(mSystemID); row > 0) {
        FlexGrid& grid = *MSFlexGrid1;
        grid.SetTextMatrix(row, kSystemCode, code);
        grid.SetTextMatrix(row, kSystemName, name);
        grid.SetTextMatrix(row, kSystemPlanWord, planWord);
        grid.SetTextMatrix(row, kSystemCategory, category);
        grid.SetTextMatrix(row, kSystemBudgetType, budgetType);
        grid.SetTextMatrix(row, kSystemControlType, controlType);
        grid.SetTextMatrix(row, kSystemStartDate, start);
        grid.SetTextMatrix(row, kSystemRemark, remark);
        WidenListColumns(row, kSystemCode, kSystemRemark);
    }
    for (int tab = 1; tab <= 4; ++tab)
        ShowTabHeader(tab, {code, name, category, budgetType});
}

void Frm预算计划体系设置::Command4_Click()
{
    // The typed stop date is not trimmed: empty clears the stop date, and any other text must read
    // as a date.
    if (mSystemID < 1)
        return;
    const QString typed = Text1[10]->Text();
    if (!typed.isEmpty() && !vb::IsDate(typed)) {
        InformPlan(QStringLiteral("请输入合法终止日期"));
        Text1[10]->setFocus();
        Text1[10]->selectAll();
        return;
    }
    // A cleared stop date is stored as an empty string; a date is stored in the form DateText
    // gives.
    const QString stopDate = typed.isEmpty() ? QString() : DateText(typed);
    if (const db::Status stored = SetSystemStopDate(mSystemID, stopDate); !stored) {
        ShowBudgetError(stored.error());
        // When the system row is no longer found, the list is reloaded, which leaves no system
        // current if the system has gone.
        if (stored.error().isRowNotFound())
            Check1_Click();
        return;
    }
    // The box then shows the stored form of what was typed.
    Text1[10]->SetText(stopDate);
    if (const int row = RowOfSystem(mSystemID); row > 0)
        MSFlexGrid1->SetTextMatrix(row, kSystemStopDate, stopDate);
}

void Frm预算计划体系设置::Command5_Click()
{
    if (mSystemID < 1)
        return;
    // On failure, a row that no longer exists reloads the list, as in Command2_Click.
    if (!mYSTX().DeleteYSTX(mSystemID)) {
        if (mYSTX().RowGone())
            Check1_Click();
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    if (const int row = RowOfSystem(mSystemID); row > 0) {
        // With only the header and one system, the list is cut back to its header rather than
        // removing the row; otherwise the row is removed and the rows below it are renumbered.
        if (grid.Rows() < 3) {
            grid.SetRows(1);
        } else {
            grid.RemoveItem(row);
            for (int r = 1; r < grid.Rows(); ++r)
                grid.SetTextMatrix(r, kSystemNumber, QString::number(r));
        }
    }
    grid.SetColSel(0);
    // Deleting always ends with no system current and every tab emptied.
    ClearCurrentSystem();
}

// --- the tab buttons -------------------------------------------------------------------------------

void Frm预算计划体系设置::Command6_Click() { SSTab1->setCurrentIndex(1); }
// The navigation pairs step one tab back or forward: Command39 and Command38 go to tabs 0 and 1,
// Command7 and Command37 to tabs 2 and 3, and Command40 back to tab 2.
void Frm预算计划体系设置::Command39_Click() { SSTab1->setCurrentIndex(0); }
void Frm预算计划体系设置::Command7_Click() { SSTab1->setCurrentIndex(2); }
void Frm预算计划体系设置::Command38_Click() { SSTab1->setCurrentIndex(1); }
void Frm预算计划体系设置::Command37_Click() { SSTab1->setCurrentIndex(3); }
void Frm预算计划体系设置::Command40_Click() { SSTab1->setCurrentIndex(2); }

// --- the other tabs' loaders -----------------------------------------------------------------------

void Frm预算计划体系设置::HideKeyColumns()
{
    // With fourteen columns these are columns 13, the ID, and 12, the parallel flag; the two
    // profit columns keep their widths.
    MSFlexGrid1->SetColWidth(MSFlexGrid1->Cols() - 1, 0);
    MSFlexGrid1->SetColWidth(MSFlexGrid1->Cols() - 2, 0);
    Lines->HideKeyColumns();
    PlanSteps->HideKeyColumns();
}

// Shown with the hourglass pointer while the window is made and loaded.
void ShowBudgetPlanDialog() { ShowForm<Frm预算计划体系设置>(Pointer::Hourglass); }
