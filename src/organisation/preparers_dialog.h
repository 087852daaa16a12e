#pragma once
// Frm非本部门制单人设置 ("非本部门报销单制单人设置"): the positions that may prepare reimbursement
// forms for departments other than their own (岗位信息new.非本部门制单 = 1), and for which
// departments (报销部门设置). Positions and departments are picked from the department tree;
// every change is written at once.
//
// Position and department codes travel as text, so "0012" and "12" stay two positions, and a
// preparer is recognised by its position code, not by the text shown for it.
//
// The menu item 非本部门制单人设置 shows it modally.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class ComboBox;
class KeyedTree;
class ListBox;
class QLabel;
class QPushButton;
class TreeNode;

class Frm非本部门制单人设置 : public Form {
public:
    Frm非本部门制单人设置();

    KeyedTree* TreeView1 = nullptr;
    ComboBox* Combo1 = nullptr;
    ListBox* List1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command6 = nullptr;
    std::array<QLabel*, 2> Image1{};
    std::array<QLabel*, 2> Label1{};

    void loadDepartmentTree();
    // Adds the preparer positions to Combo1 (without emptying it first).
    db::Status DataToCombo();
    // After a write that found the preparer gone: the preparers as stored, none chosen.
    void relistPreparers();

    void TreeView1_NodeClick(TreeNode* node);
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();

protected:
    void Form_Load() override;

private:
    QString chosenPreparer() const;
};
