#pragma once
// The pick lists that attach items to one owner: the departments a countersign path covers
// (frm合同会签路径覆盖范围设置), the departments a contract handler deals with
// (frm合同事务处理人覆盖部门设置) and the contract types it may process
// (frm合同事务处理人对应合同类型设置). One class with three faces: the grid lists the owner's
// active items; "添加" prepares a blank row with the picker button at its cell, the button opens
// a check-box tree over the dialog, "确定" writes every ticked item not yet listed into new
// rows, "保存" stores the new rows (one transaction), "删除" deletes a row at once.
//
// The opener sets the heading (Label1) and the owner key, then shows the dialog modally; the
// list is read when it is shown.

#include "contracts/pick_lists_data.h"
#include "platform/forms/form.h"

class FlexGrid;
class GridCellEditor;
class KeyedTree;
class QLabel;
class QPushButton;
class TreeNode;

class ContractPickListDialog : public Form {
public:
    QLabel* Label1 = nullptr; // the heading; the owner key is its tag
    QLabel* Label2 = nullptr;
    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command1 = nullptr; // 添加
    QPushButton* Command2 = nullptr; // 保存
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 关闭
    QPushButton* Command5 = nullptr; // the picker button
    QLabel* Label3[2] = {};          // 确定, 取消
    KeyedTree* TreeView1 = nullptr;

    QString Label1Tag() const { return m_owner; }
    void SetLabel1Tag(const QString& owner) { m_owner = owner; }
    // The row 添加 prepared for the next pick; 0 when none.
    int PendingRow() const { return m_pending; }

    void LoadList();
    void 合同类型列表();

    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Label3_Click(int index);
    void TreeView1_NodeCheck(TreeNode* node);

protected:
    ContractPickListDialog(const QString& name, PickList list);
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool deletableRow(int row) const;
    void dropPending();
    void abandonPendingRow();
    void closePicker();
    QString nodeKeyOf(const QString& code) const;
    QString word() const;

    PickList m_list;
    QString m_owner;
    int m_pending = 0;
    GridCellEditor* m_cells = nullptr;
};

class frm合同会签路径覆盖范围设置 : public ContractPickListDialog {
public:
    frm合同会签路径覆盖范围设置();
};

class frm合同事务处理人覆盖部门设置 : public ContractPickListDialog {
public:
    frm合同事务处理人覆盖部门设置();
};

class frm合同事务处理人对应合同类型设置 : public ContractPickListDialog {
public:
    frm合同事务处理人对应合同类型设置();
};

// Open one of them modally for its owner.
void ShowPathCoverage(const QString& heading, const QString& pathNumber);
void ShowHandlerDepartments(const QString& heading, const QString& handlerId);
void ShowHandlerTypes(const QString& heading, const QString& handlerId);
