#pragma once
// frm报销审批路径设置 ("报销审批路径设置"): the reimbursement approval paths and, for the path
// selected in the path list, its ordered approval steps.
//
// Path side: the active paths banded by department category; an editor with add, save and
// delete. Selecting a path hands its ID to the step side through laSP_ID and enables Frame2.
// Step side: the path's active steps numbered 1..n (row r is step r), an editor that proposes
// the next number, saves, deletes (closing the gap) and moves a step by swapping its number
// with its neighbour's.
//
// The menu item 报销审批路径设置 shows it modally.

#include "platform/forms/form.h"

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class KeyedTree;
class QGroupBox;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm报销审批路径设置 : public Form {
public:
    frm报销审批路径设置();

    // The path side.
    FlexGrid* MSFlexGrid1 = nullptr;
    std::array<TextBox*, 5> Text1{}; // code, name, lower bound, upper bound, remark
    ComboBox* cobLB = nullptr;
    ComboBox* cobBX = nullptr;
    TextBox* Text4 = nullptr;
    CheckBox* Check1 = nullptr;
    QPushButton* comAdd = nullptr;
    QPushButton* comSave = nullptr;
    QPushButton* comDel = nullptr;
    QLabel* laSP_ID = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // The step side.
    QGroupBox* Frame2 = nullptr;
    FlexGrid* MSFlexGrid2 = nullptr;
    TextBox* txtLinkNumber = nullptr;
    TextBox* Text3 = nullptr;
    CheckBox* Check2 = nullptr;
    TextBox* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    ComboBox* cobGW = nullptr;
    QPushButton* comSAdd = nullptr;
    QPushButton* comSSave = nullptr;
    QPushButton* comSDel = nullptr;
    QPushButton* txtUp = nullptr;
    QPushButton* txtDown = nullptr;
    KeyedTree* TreeView1 = nullptr;

    // Path side.
    void FillDeptCategories();
    void FillExpenseCategories();
    void FillPathGrid();
    void MSFlexGrid1_Click();
    void comAdd_Click();
    void comSave_Click();
    void comDel_Click();

    // Step side.
    void FillStepGrid();
    void FillPositionChoices(const QString& deptCode);
    void MSFlexGrid2_Click();
    void Check2_Click();
    void Command1_Click();
    void TreeView1_NodeClick(TreeNode* node);
    void comSAdd_Click();
    void comSSave_Click();
    void comSDel_Click();
    // 0 moves the selected step up, 1 down.
    void MoveStep(int direction);
    // Swaps the numbers of the step numbered n (ID `id`) and its neighbour above (up) or below,
    // each only while it still holds the number expected; false, with the reason shown, when
    // either has changed, and then nothing is written.
    bool UpdateHJXH(int n, qint64 id, qint64 neighbourId, bool up);

protected:
    void Form_Load() override;

private:
    bool pathSelected() const;
    qint64 selectedPathId() const;
    qint64 pathIdOfRow(int row) const;
    void appendPathRow(int row, const QStringList& cells);
    void widenPathColumns(int row);
    void emptyStepSide();
    // The editor emptied, the step side cleared, the path list read again.
    void clearPathEditorAndReload();
    void endStepAddition();
    void selectStepRow(int row);
    bool hasStepRows() const;
    qint64 stepIdOfRow(int row) const;
    void setTickQuietly(bool ticked);

    bool m_addingPath = false;
    bool m_addingStep = false;
    bool m_quietTick = false;
};
