#pragma once
// frm紧急程度时间段设置 ("紧急程度时间段设置"): the two fixed urgency periods, 紧急 and 一般, each with
// its handling time in whole hours (0: no limit) and one exempt position, picked by a double
// click in the department tree (a department's positions load on its first click) and cleared
// with the cross beside it. "确定" writes both rows at once.
//
// No menu item opens it: ShowUrgencyPeriodsDialog() shows it as a child window.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class KeyedTree;
class QLabel;
class QPushButton;
class TextBox;
class TreeNode;

class frm紧急程度时间段设置 : public Form {
public:
    frm紧急程度时间段设置();

    // 0 "一般文件处理时间", 1 "紧急文件处理时间", 4 "表示岗位", 5 "表示部门"; 2 and 3 are unused.
    std::array<QLabel*, 6> Label1{};
    TextBox* Text1 = nullptr; // hours of 紧急
    TextBox* Text2 = nullptr; // hours of 一般
    TextBox* Text3 = nullptr; // exempt position of 紧急
    TextBox* Text4 = nullptr; // exempt position of 一般
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 3> Label3{};
    QLabel* Label4 = nullptr;
    QPushButton* Command1 = nullptr; // 确定
    QPushButton* Command2 = nullptr; // 关闭
    QPushButton* Command3 = nullptr; // pick for 紧急
    QPushButton* Command4 = nullptr; // pick for 一般
    QPushButton* Command5 = nullptr; // clear 紧急
    QPushButton* Command6 = nullptr; // clear 一般
    std::array<QLabel*, 2> Image1{};
    KeyedTree* TreeView2 = nullptr;
    // "0": picking for 紧急, "1": for 一般.
    QString TreeTag() const { return m_treeTag; }

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void TreeView2_NodeClick(TreeNode* node);
    void TreeView2_DblClick();

protected:
    void Form_Load() override;

private:
    void showPicker(const QString& line);
    // Both lines as stored: "0" hours and no position for a level without a row.
    db::Status loadPeriods();

    QString m_treeTag;
    // Whether a row of 紧急 and of 一般 was read: a save then writes into that row only.
    bool m_urgentStored = false;
    bool m_normalStored = false;
};

// Loads the dialog when it is not open, shows it and brings it to the front.
frm紧急程度时间段设置* ShowUrgencyPeriodsDialog();
