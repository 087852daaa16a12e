#pragma once
// frm专项权限设置 ("专项权限设置"): the special permissions of one type at a time, each granted
// to one position of one department (专项审核权限表). A grant row gets its department from a
// tree and then its position from the department's positions valid today, both floating over
// the grid cell; the grant is stored the moment the position is picked.
//
// The menu item 专项权限设置 shows it modally.

#include "platform/db/error.h"
#include "platform/forms/form.h"

class ComboBox;
class FlexGrid;
class KeyedTree;
class ListBox;
class QLabel;
class QPushButton;
class TreeNode;

class frm专项权限设置 : public Form {
public:
    frm专项权限设置();

    // Grid columns.
    enum : int { colNumber = 0, colDept = 1, colPosition = 2, colDeptCode = 3, colPositionCode = 4, colId = 5 };

    ComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command8 = nullptr;
    QLabel* Label2 = nullptr;
    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    ListBox* List1 = nullptr;

    // Fills List1 with the positions valid today of the department selected in the tree.
    db::Status DataTolist1();

    void Combo1_Click();
    void Combo1_KeyPress(int& KeyAscii);
    void Command1_Click();
    void Command8_Click();
    void Command2_Click();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll();
    void Command5_Click();
    void TreeView1_DblClick();
    void Command6_Click();
    void List1_DblClick();
    void Command7_Click();
    void Command4_Click();

protected:
    void Form_Load() override;

private:
    // Add-type mode: Combo1 takes a new type's name and Command1 reads "取消新增专项".
    void setAddTypeMode(bool adding);
    void hidePickers();
    // Walks the tree's nodes in order, collapsing each, up to the department's node, which it
    // selects; null when no node has its key.
    TreeNode* findDepartmentNode(const QString& deptCode);

    bool m_addingType = false;
};
