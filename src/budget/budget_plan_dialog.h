#pragma once
// Frm预算计划体系设置 ("预算计划体系设置"): the budget plan window, a child of the main window
// with five tabs. Tab 0 lists the budget plan systems and edits their headers; selecting a
// system makes it current for every tab, whose header boxes repeat it.
//
// The window works on one current system (mSystemID, 0 for none). A reload of the list keeps
// the current system's row the grid's current row, or leaves no system current; 修改, 终止体系
// and 删除体系 write into the current system's own row.
//
// Nothing in the menu opens it: ShowBudgetPlanDialog() does.

#include "budget/budget_data.h"
#include "budget/budget_lines_tab.h"
#include "budget/formula_text.h"
#include "budget/plan_steps_tab.h"
#include "platform/forms/form.h"

#include <array>
#include <memory>

class CheckBox;
class ComboBox;
class FlexGrid;
class KeyedTree;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class StatusBar;
class TextBox;
class TreeNode;

class Frm预算计划体系设置 : public Form, private BudgetLinesHost, private PlanStepsHost {
public:
    Frm预算计划体系设置();
    ~Frm预算计划体系设置() override;

    QTabWidget* SSTab1 = nullptr;
    StatusBar* StatusBar2 = nullptr;

    // Tab 0: the show-all box, the system editor and the system list.
    CheckBox* Check1 = nullptr;
    QGroupBox* Frame1 = nullptr; // 预算体系列表
    QGroupBox* Frame2 = nullptr; // the system editor
    FlexGrid* MSFlexGrid1 = nullptr;
    // 0 体系编号, 1 体系名称, 2 启用日期, 3 备注, 4 预算计划字, 10 终止日期; 6 to 9 are the
    // copy panel's.
    std::array<TextBox*, 11> Text1{};
    ComboBox* Combo1 = nullptr;       // 部门类别, by name
    ComboBox* Combo2 = nullptr;       // 预算类别
    ComboBox* Combo12 = nullptr;      // 预算控制类型
    QPushButton* Command16 = nullptr; // 复制体系
    QPushButton* Command1 = nullptr;  // 新增 / 取消新增
    QPushButton* Command2 = nullptr;  // 修改
    QPushButton* Command3 = nullptr;  // 确定
    QPushButton* Command4 = nullptr;  // 终止体系
    QPushButton* Command5 = nullptr;  // 删除体系
    QPushButton* Command6 = nullptr;  // 下一步
    // The copy panel over the list, hidden until a copy is asked for: Text1(7) 体系编号,
    // Text1(6) 体系名称, Combo13 部门类别, Text1(8) 预算计划字, Text1(9) 启用日期.
    QGroupBox* Frame10 = nullptr;
    ComboBox* Combo13 = nullptr;
    QPushButton* Command17 = nullptr; // 确定
    QPushButton* Command18 = nullptr; // 取消

    // The locked header boxes of tabs 1 to 4 (体系编号, 体系名称, 部门类别, 体系类型):
    // tab 1 Text2(0..3), tab 2 Text2(7, 6, 5, 4), tab 3 Text2(13, 12, 11, 10), tab 4
    // Text2(14..17). Text2(8) and Text2(9) show the current line's code and name on tab 2.
    std::array<TextBox*, 18> Text2{};

    // Tabs 1 and 2: the lines and the formula editor (budget_lines_tab.h); their widgets are
    // named here as well.
    BudgetLinesTab* Lines = nullptr;
    ComboBox* Combo3 = nullptr;
    ComboBox* Combo4 = nullptr;
    ComboBox* Combo5 = nullptr;
    ComboBox* Combo6 = nullptr;
    ComboBox* Combo7 = nullptr;
    ComboBox* Combo8 = nullptr;
    ComboBox* Combo9 = nullptr;
    std::array<TextBox*, 2> Text3{};
    QPushButton* Command39 = nullptr; // 上一步
    QPushButton* Command7 = nullptr;  // 下一步
    QGroupBox* Frame3 = nullptr;
    FlexGrid* MSFlexGrid2 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command41 = nullptr;
    QPushButton* Command26 = nullptr;
    std::array<QPushButton*, 2> Command27{};
    QPushButton* Command28 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    TextBox* Text10 = nullptr;
    QGroupBox* Frame4 = nullptr;
    FlexGrid* MSFlexGrid3 = nullptr;
    std::array<QPushButton*, 17> Command13{};
    QPushButton* Command14 = nullptr;
    QPushButton* Command15 = nullptr;
    std::array<QPushButton*, 2> Command29{};
    QPushButton* Command30 = nullptr;
    QPushButton* Command31 = nullptr;
    std::array<QPushButton*, 2> Command42{};
    TextBox* Text9 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 2> Command43{};
    QPushButton* Command38 = nullptr; // 上一步
    QPushButton* Command37 = nullptr; // 下一步

    // Tab 3: the plan steps (plan_steps_tab.h); its widgets are named here as well.
    PlanStepsTab* PlanSteps = nullptr;
    QGroupBox* Frame9 = nullptr;
    FlexGrid* MSFlexGrid4 = nullptr;
    QPushButton* Command36 = nullptr;
    TextBox* Text5 = nullptr;
    ComboBox* Combo10 = nullptr;
    ComboBox* Combo11 = nullptr;
    QPlainTextEdit* Text6 = nullptr;
    std::array<QPushButton*, 2> Command32{};
    QPushButton* Command33 = nullptr;
    QPushButton* Command34 = nullptr;
    QPushButton* Command35 = nullptr;
    CheckBox* Check2 = nullptr;
    QPushButton* Command40 = nullptr; // 上一步
    QPushButton* Command23 = nullptr; // 下一步, no action

    // Tab 4.
    QPushButton* Command24 = nullptr; // 上一步, no action
    // The adjustment paths: the grid, the editor (0 编号, 1 名称, 2 上限, 3 下限, 4 说明), the
    // category list with its dialog's button, and 新增/取消, 保存, 终止, 删除.
    FlexGrid* MSFlexGrid6 = nullptr;
    std::array<TextBox*, 5> Text7{};
    ComboBox* Combo15 = nullptr;
    QPushButton* Command19 = nullptr;
    std::array<QPushButton*, 4> Command20{};
    // The steps of the path shown: the grid, the editor (0 the number, 1 the department, whose
    // tag holds its code), the inert ↑/↓, the department tree and its button, the positions,
    // and 新增/取消, 保存, 删除.
    FlexGrid* MSFlexGrid5 = nullptr;
    std::array<TextBox*, 2> Text8{};
    std::array<QPushButton*, 2> Command21{};
    QPushButton* Command22 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    ComboBox* Combo16 = nullptr;
    std::array<QPushButton*, 3> Command25{};
    bool mAddingPath = false; // Command20(0) reads "取消"
    bool mAddingStep = false; // Command25(0) reads "取消"
    // The path and the step the editors show, which 保存 rewrites: the arrow keys move a grid's
    // current row without loading it into the editor. 0 for none.
    qint64 mShownPath = 0;
    qint64 mShownStep = 0;

    void MSFlexGrid6_Click();
    void Command20_Click(int Index);
    void SaveAdd();
    void SaveEdit();
    void OverSteup();
    void DeleteSetup();
    void Command19_Click();
    void MSFlexGrid5_Click();
    void Command25_Click(int Index);
    void SaveAdd_LuJing();
    void SaveEdit_LuJing();
    void Delete_LuJing();
    void Command22_Click();
    void TreeView1_NodeClick(TreeNode* node);
    void TreeView1_DblClick();

    // Window state shared by all tabs.
    qint64 mSystemID = 0;       // the current system's ID; 0 = none
    bool mAddingSystem = false; // the system editor's add mode (Command1 reads "取消新增")

    // The window's one data-class instance, made on first use.
    cmdlYSTX& mYSTX();

    // --- tab 0 ----------------------------------------------------------------------------------
    void LoadSystemList(bool showAll);
    void LoadCombos();
    void MSFlexGrid1_Click();
    void ShowSystemInEditor(qint64 systemId);
    bool CheckSystemHeader();
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

    // The tab buttons.
    void Command6_Click();
    void Command7_Click();
    void Command37_Click();
    void Command38_Click();
    void Command39_Click();
    void Command40_Click();

    // The list row that shows the system, or 0 when it is not listed.
    int RowOfSystem(qint64 systemId) const;
    // Makes the list row the current one and highlights it whole.
    void HighlightSystemRow(int row);
    // Makes the list row's system current and loads every tab for it.
    void SelectSystemRow(int row);
    // Leaves no system current: the editor, the header boxes, the current line's fields and
    // the other tabs are emptied.
    void ClearCurrentSystem();

    // --- the other tabs' loaders, called by the load and the selection in their order ---------
    // Each tab fills in its own; until it has its grids they do nothing.
    void HideKeyColumns();               // load: widths 0 of the grids' hidden key columns
    void LoadDepartmentTree();           // load: the department tree of tab 4
    void DataToCombo15();                // load: the adjustment categories (tab 4)
    void FillGrid6();                    // selection: the adjustment paths (tab 4)

    // --- copying a system -----------------------------------------------------------------------
    void Command16_Click();
    void Command17_Click();
    void Command18_Click();

protected:
    void Form_Load() override;

    // BudgetLinesHost and PlanStepsHost
    qint64 currentSystemId() const override;
    cmdlYSTX& budgetData() override;
    void showProfitFormula(qint64 systemId, const QString& formula, const QString& code) override;
    void showParallelApproval(qint64 systemId, bool parallel) override;
    void reloadSystemList() override;

private:
    // The header of tab 1..4 from the four values (code, name, category, type).
    void ShowTabHeader(int tab, const std::array<QString, 4>& header);
    std::array<QString, 4> TabHeader(int tab) const;
    // Empties Text1(0..4) and leaves the three combos without a choice.
    void EmptyEditor();
    void SetAddingSystem(bool adding);
    void WriteListRow(int row, const BudgetSystem& system);
    void WidenListColumns(int row, int first, int last);

    // The copy panel's controls, made by the constructor.
    void BuildCopyPanel();
    // Checks the copy panel's entries in order; false after the first refusal.
    bool CheckCopyPanel();

    // Tab 4's controls, made by the constructor on its page.
    void BuildAdjustmentTab(QWidget* page);
    // The path grid's current row, or 0 when it shows none.
    int CurrentPathRow() const;
    int CurrentStepRow() const;
    // The path editor's add mode: the editor emptied, the code box open, the steps locked.
    void StartAddingPath();
    void SetAddingPath(bool adding);
    void SetStepButtons(bool enabled);
    void LoadAdjustmentSteps(const QString& pathCode);
    // A failed write to a path (or a step); one that has gone reloads the paths (the steps).
    void ShowAdjustmentError(const db::Error& error, bool step = false);
    void StartAddingStep(const QString& number);
    // The code of the path whose steps the step grid shows; none while no path is shown.
    std::optional<QString> mStepsPath;

    std::unique_ptr<cmdlYSTX> m_ystx;
};

// Shows the budget plan window as a child of the main window, loading it first when it is
// not open.
void ShowBudgetPlanDialog();
