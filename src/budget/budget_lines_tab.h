#pragma once
// Tabs 1 and 2 of the budget plan window: the subject lines of the current system with their
// order (tab 1), and the formula editor with its check, the expansion and the profit formula
// (tab 2). The part owns their widgets and handlers; what it needs of the window (the current
// system, the window's data class, the system list) it asks through BudgetLinesHost.

#include "budget/formula_text.h"

#include <QObject>

#include <array>

class cmdlYSTX;
class ComboBox;
class FlexGrid;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TextBox;

// What the lines and formula tabs need of the window they sit in.
class BudgetLinesHost {
public:
    // The current system's ID; 0 for none.
    virtual qint64 currentSystemId() const = 0;
    // The window's one data-class instance.
    virtual cmdlYSTX& budgetData() = 0;
    // The system's row in the list keeps its new profit formula and subject (when it is listed).
    virtual void showProfitFormula(qint64 systemId, const QString& formula, const QString& code) = 0;
    // The system list as stored, after a write found the current system gone.
    virtual void reloadSystemList() = 0;

protected:
    ~BudgetLinesHost() = default;
};

class BudgetLinesTab : public QObject {
public:
    // Makes the line editor on `linesPage` and the current line's boxes on `formulaPage`; the
    // window places its own buttons next, then BuildLists makes the rest, so that the keyboard
    // visits each page's controls in the order they were placed. `measure` gives the font the
    // grids' columns are widened by.
    BudgetLinesTab(BudgetLinesHost& host, QWidget* linesPage, QWidget* formulaPage, const QWidget& measure);
    void BuildLists();

    // Tab 1: the line editor.
    ComboBox* Combo3 = nullptr;      // 科目代码
    ComboBox* Combo4 = nullptr;      // 科目名称
    ComboBox* Combo5 = nullptr;      // 有公式
    ComboBox* Combo6 = nullptr;      // 数据来源
    ComboBox* Combo7 = nullptr;      // 数据代号
    ComboBox* Combo8 = nullptr;      // 数据名称
    ComboBox* Combo9 = nullptr;      // 月度预算
    std::array<TextBox*, 2> Text3{}; // 起始日期, 备注
    // The lines of the current system, row n = line n; the last column holds the line's ID.
    QGroupBox* Frame3 = nullptr; // 预算体系明细科目列表
    FlexGrid* MSFlexGrid2 = nullptr;
    QPushButton* Command12 = nullptr;        // 新增 / 取消新增
    QPushButton* Command10 = nullptr;        // 确定
    QPushButton* Command11 = nullptr;        // 修改
    QPushButton* Command9 = nullptr;         // 终止项目
    QPushButton* Command8 = nullptr;         // 删除项目
    QPushButton* Command41 = nullptr;        // 会计科目浏览
    QPushButton* Command26 = nullptr;        // 插入一行 / 取消插入
    std::array<QPushButton*, 2> Command27{}; // ↑, ↓
    QPushButton* Command28 = nullptr;        // 保存序号

    // Tab 2: the current line's code and name, the formula box, its keys, the reference list
    // and the profit-formula subject.
    TextBox* Text2_8 = nullptr;
    TextBox* Text2_9 = nullptr;
    QPlainTextEdit* Text4 = nullptr;          // read-only: only the keys below change it
    TextBox* Text10 = nullptr;                // its tag holds the system's profit formula
    QGroupBox* Frame4 = nullptr;              // 体系中已经设置的预算科目
    FlexGrid* MSFlexGrid3 = nullptr;          // the reference list, row for row with MSFlexGrid2
    std::array<QPushButton*, 17> Command13{}; // 1 .. 9, 0, ".", "(", ")", "+", "-", "*", "/"
    QPushButton* Command14 = nullptr;         // back
    QPushButton* Command15 = nullptr;         // del
    std::array<QPushButton*, 2> Command29{};  // ←, →
    QPushButton* Command30 = nullptr;         // 清除公式
    QPushButton* Command31 = nullptr;         // 保存公式
    std::array<QPushButton*, 2> Command42{};  // ↑, ↓: the line above or below
    TextBox* Text9 = nullptr;                 // the row to go to
    QLabel* Label2 = nullptr;                 // the value of the last formula checked
    std::array<QPushButton*, 2> Command43{};  // 解析计算公式, 查看计算公式

    qint64 mLineID = 0;       // the current subject line's ID; 0 = none
    bool mAddingLine = false; // the line editor's add mode (Command12 reads "取消新增")
    int mInsertedRow = 0;     // the empty row of a pending insertion; 0 = none
    int mLastOperatorPos = 0; // written by LastOperatorPos, read by nothing

    // Load: the subject and data lists of the line editor, from the window's data class.
    void LoadCombos();
    // Load: widths 0 of the grids' hidden key columns.
    void HideKeyColumns();
    // The system's profit formula (the list row's) and its subject.
    void ShowProfitFormula(const QString& formula, const QString& code);
    // The system's lines in both grids, the editor and the formula box emptied; none for 0.
    void LoadSystem(qint64 systemId);

    void FillGrid2(qint64 systemId);
    void FormatGrid3();
    void SetFormulaKeys();
    void ClearLineFields();

    // --- tab 1: the subject lines and their order ---------------------------------------------
    bool CheckLineInput();
    void ShowLineInEditor(qint64 lineId);
    void MSFlexGrid2_Click();
    void Combo3_Click();
    void Combo4_Click();
    void Combo7_Click();
    void Combo8_Click();
    void Command12_Click();
    void Command10_Click();
    void Command11_Click();
    void Command8_Click();
    void Command9_Click();
    void Command41_Click();
    void Command26_Click();
    void Command27_Click(int Index);
    // 保存序号; false when the order could not be stored (nothing is then renumbered).
    bool Command28_Click();

    // --- tab 2: the formula editor, its check and the profit formula ----------------------------
    void Text4_Click();
    void Command13_Click(int Index);
    void Command14_Click();
    void Command15_Click();
    void Command29_Click(int Index);
    void Command30_Click();
    void Command31_Click();
    void MSFlexGrid3_Click();
    void Command42_Click(int Index);
    void Text9_KeyPress(int& KeyAscii);
    void LastOperatorPos();
    void Command43_Click(int Index);

private:
    void ClearLineEditor();
    void SetAddingLine(bool adding);
    void SetInsertionButtons(bool pending);
    // Removes the pending insertion's empty row; the row of the line that was current.
    int EndInsertion();
    int RowOfLine(qint64 lineId) const;
    // Takes the current line (deleted or stopped) out of both grids and the editor.
    void RemoveLineRows();
    // After a failed write to the current line: the lines as stored when it had gone.
    void ReloadLinesIfGone();
    void HighlightLineRow(int row);
    // Widens the line's columns to its texts and colours it as a heading row or a plain one.
    void FormatLineRow(FlexGrid& grid, int row, int lastColumn);
    void RebuildGrid3();
    void ApplyFormulaEdit(const FormulaEdit& edit);
    FormulaEdit FormulaState() const;
    void GoToTypedRow();

    BudgetLinesHost& m_host;
    QWidget* m_linesPage = nullptr;
    QWidget* m_formulaPage = nullptr;
    const QWidget& m_measure;
    QWidget* m_boldMeasure = nullptr; // measures the texts of heading rows in bold
    bool m_showingLine = false;       // the name lists follow the code list, not the reverse
};
