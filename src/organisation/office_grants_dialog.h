#pragma once
// frm授权处理项目设置 ("员工授权管理处(项目)设置"): the management offices granted to an employee
// beyond those of his own department (授权小区). The administrator finds an employee through the
// department tree or by name or number, then moves ticked offices between the list of offices
// that can be granted and the list of offices granted; every move is written at once.
//
// Offices are granted only to an employee number that exists in the employee archive, and the
// offices of one move are granted or removed together or not at all.
//
// The menu item 员工授权管理处设置 shows it as a child window of the main window.

#include "platform/forms/form.h"

#include <array>
#include <optional>

class CheckBox;
class FlexGrid;
class KeyedTree;
class ListBox;
class QFrame;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm授权处理项目设置 : public Form {
public:
    frm授权处理项目设置();

    std::array<QLabel*, 3> Label1{};
    TextBox* Text1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command7 = nullptr;
    CheckBox* Check2 = nullptr;
    ListBox* List2 = nullptr;
    CheckBox* Check1 = nullptr;
    ListBox* List1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QFrame* Picture1 = nullptr;
    QLabel* Label3 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    FlexGrid* MSFlexGrid2 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    void TreeView1_NodeClick(TreeNode* node);
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    void MSFlexGrid2_Click();
    void MSFlexGrid2_DblClick();
    void Check1_Click();
    void Check2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void Form_Load() override;

private:
    // The employee number of the line in Text1, or nothing after telling the user why not.
    std::optional<QString> chosenEmployee();
    bool LoadOfferedOffices(const QString& deptCode);
    bool LoadGrantedOffices(const QString& employeeCode);
    bool LoadDepartmentEmployees(const QString& deptCode);
    void chooseEmployee(FlexGrid& grid);
    void setMoveButtonsEnabled(bool enabled);

    QString m_colouredKey; // the department node whose background marks the last click
};
