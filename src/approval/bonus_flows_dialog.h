#pragma once
// frm奖金类审批流程设置 ("奖金类审批流程设置"): the bonus approval flows with the departments that
// submit under each, and the ordered steps of the flow selected in the flow grid.
//
// Flow side: a flow takes one grid row per submitting department, its ordinal and code merged
// across them. The department panel (Picture1) ticks a flow's departments in a check tree; a
// department submits under one flow only, and ticking one that another flow holds opens the
// refusal panel (Picture2). A new flow is numbered "JL-" and six digits.
// Step side: the selected flow's steps numbered 1..n, a department drop-down tree and a position
// drop-down list, add, edit, delete (closing the gap) and moves.
//
// The menu item 奖金类审批流程设置 shows it as a child of the main window.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class FlexGrid;
class KeyedTree;
class ListBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm奖金类审批流程设置 : public Form {
public:
    frm奖金类审批流程设置();

    // The flow side.
    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command4 = nullptr; // 新增流程
    QPushButton* Command7 = nullptr; // 编辑提交部门
    QPushButton* Command5 = nullptr; // 删除流程
    QPushButton* Command1 = nullptr; // 关闭
    QFrame* Picture1 = nullptr;      // the department panel; its tag is its mode
    QToolButton* Image1 = nullptr;
    KeyedTree* TreeView2 = nullptr;
    QPushButton* Command9 = nullptr;  // 保存
    QPushButton* Command10 = nullptr; // 关闭
    QFrame* Picture2 = nullptr;       // the refusal panel
    QLabel* Label2 = nullptr;         // its message
    QPushButton* Command12 = nullptr; // 确定
    StatusBar* StatusBar1 = nullptr;

    // The step side.
    FlexGrid* MSFlexGrid2 = nullptr;
    std::array<TextBox*, 3> Text1{};         // department, position, number
    std::array<QPushButton*, 2> Command11{}; // pickers: 0 department, 1 position
    std::array<QPushButton*, 2> Command8{};  // moves: 1 up, 0 down
    QPushButton* Command6 = nullptr;         // 新增 / 取消
    QPushButton* Command2 = nullptr;         // 保存
    QPushButton* Command3 = nullptr;         // 删除
    KeyedTree* TreeView1 = nullptr;          // the department drop-down
    ListBox* List1 = nullptr;                // the position drop-down

    // The panel's mode: "新增" or the code of the flow being edited.
    QString PanelTag() const { return m_panelTag; }

    void 刷新审批流程();
    void MSFlexGrid1_Click();
    void Command4_Click();
    void Command7_Click();
    void TreeView2_NodeCheck(TreeNode* node);
    void Command12_Click();
    void Command9_Click();
    void Command5_Click();

    void 刷新审批环节(const QString& flowCode);
    void 员工列表(const QString& departmentText);
    void MSFlexGrid2_Click();
    void Command11_Click(int index);
    void TreeView1_NodeClick(TreeNode* node);
    void List1_Click();
    void Command6_Click();
    void Command2_Click();
    void Command3_Click();
    void Command8_Click(int index);

protected:
    void Form_Load() override;

private:
    void showError(const db::Error& error) const;
    QString selectedFlowCode() const;
    void selectFlowRow(int row);
    void openPanel(const QString& tag);
    void hidePanel();
    // The flows read again with none chosen, the step side emptied and no step being added:
    // after a delete, and after a write that found its flow gone.
    void reloadFlowsWithoutChoice();
    void selectStepRow(int row);
    void setStepButtons(bool save, bool remove, bool moves);

    QString m_panelTag;
    QString m_refusedKey;
    bool m_quietList = false;
};
