#pragma once
// frm签报流程设置 ("签报流程设置"): the sign-report flows of the three fixed types and, for the
// flow chosen in the flow grid, its ordered nodes.
//
// Flow side: the active flows of the chosen type; a header with add, edit, stop (终止) and
// delete. The mode is the caption of Command7: "取消" while a new flow is entered.
// Node side (Frame2): a department tree whose click lists the department's positions in List1;
// "→" appends the chosen position as the flow's last node, "←" removes a node closing the gap,
// "↑" and "↓" reorder the list only, and "OK" writes the list's order 1..n.
//
// The menu item 签报流程设置 shows it modally.

#include "approval/sign_report_flows_data.h"
#include "platform/forms/form.h"

#include <QHash>

class ComboBox;
class DatePicker;
class FlexGrid;
class KeyedTree;
class ListBox;
class QGroupBox;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm签报流程设置 : public Form {
public:
    frm签报流程设置();

    ComboBox* Combo1 = nullptr; // the type
    FlexGrid* MSFlexGrid1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    TextBox* Text1 = nullptr;   // the flow code
    TextBox* Text2 = nullptr;   // the flow name
    ComboBox* Combo2 = nullptr; // the department category
    DatePicker* DTPicker1 = nullptr;
    QPushButton* Command7 = nullptr; // 新增 / 取消
    QPushButton* Command6 = nullptr; // 存盘
    QPushButton* Command9 = nullptr; // 删除
    QPushButton* Command8 = nullptr; // 终止
    DatePicker* DTPicker2 = nullptr;
    QPushButton* Command5 = nullptr; // 关闭
    StatusBar* StatusBar1 = nullptr;

    QGroupBox* Frame2 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    ListBox* List1 = nullptr;
    ListBox* List2 = nullptr;
    QPushButton* Command1 = nullptr;  // →
    QPushButton* Command2 = nullptr;  // ←
    QPushButton* Command3 = nullptr;  // ↑
    QPushButton* Command10 = nullptr; // OK
    QPushButton* Command4 = nullptr;  // ↓

    QList<FlowPositionEntry> PositionEntries; // beside List1
    QList<FlowPositionEntry> NodeEntries;     // beside List2

    void 部门类别类别();
    void Combo1_Click();
    void MSFlexGrid1_Click();
    void Command7_Click();
    void Command6_Click();
    void Command8_Click();
    void Command9_Click();

    void TreeView1_NodeClick(TreeNode* node);
    void 添加岗位信息(const QString& departmentKey);
    void LoadFlowNodes();
    void Command1_Click();
    void Command2_Click();
    // -1 moves the chosen node up, +1 down; the table is written by "OK" only.
    void MoveNode(int step);
    void Command10_Click();

protected:
    void Form_Load() override;

private:
    bool adding() const;
    bool hasFlowRows() const;
    void showError(const db::Error& error) const;
    // showError; for a flow that has gone, the flows of the type read again.
    void showFailure(const db::Error& error);
    void clearNodeSide();
    void enterAddMode();
    void setFlowRow(int row, const SignFlow& flow);
    void widenRow(int row);
    QString categoryLine(const QString& code) const;
    void resetHeader(bool frame3Enabled);

    QHash<QString, QString> m_categoryLines; // category code -> its item of the category list
};
