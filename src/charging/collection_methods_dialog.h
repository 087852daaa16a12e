#pragma once
// frm收费方式设置 ("收款方式设置"): the collection methods, the ways households pay. A method
// has a name, fixed once it is added, and may deduct a handling fee, with its rate and the
// accounting subject the fee is booked to, picked from the subject tree or typed. The grid
// lists the methods; a click loads one into the fields below, where it is changed and saved or
// deleted; "新增" empties the fields for a new one. Each change is written at once.
//
// A method is acted on by its ID, the one last loaded into the fields. The rate is stored as a
// number: a rate that is not one is refused before anything is written.
//
// The menu item 收费方式设置 shows it as a child window.

#include "platform/forms/form.h"

#include <array>

class CheckBox;
class FlexGrid;
class KeyedTree;
class QGroupBox;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm收费方式设置 : public Form {
public:
    frm收费方式设置();

    enum : int { colNumber = 0, colName = 1, colFee = 2, colRate = 3, colSubject = 4, colRemark = 5, colId = 6 };

    QGroupBox* Frame1 = nullptr;
    FlexGrid* MSFlexGrid2 = nullptr;
    QLabel* Label5_38 = nullptr; // the note on what the table is for
    // Text1[0] name, [1] rate, [2] subject ("code name"), [3] remark.
    std::array<TextBox*, 4> Text1{};
    // Label1[1] "请输入", [2] and [3] the captions of the rate and subject boxes.
    std::array<QLabel*, 5> Label1{};
    CheckBox* Check1 = nullptr;      // 手续费
    QPushButton* Command1 = nullptr; // 新增 / 取消
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // shows or hides the subject tree
    QPushButton* Command5 = nullptr; // 退出
    KeyedTree* TreeView1 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // Builds the subject tree (once, when the dialog loads).
    void 会计科目刷新();
    // Refills the grid from the table.
    void LoadMethods();

    void MSFlexGrid2_Click();
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void TreeView1_NodeClick(TreeNode* node);
    void Command5_Click();

    bool Adding() const { return m_adding; }
    // The ID of the method in the fields, 0 for none.
    qint64 LoadedMethod() const { return m_loadedId; }

protected:
    void Form_Load() override;

private:
    // Whether it has reloaded the grid (it does after every statement it ran).
    bool SFFS_Edit();
    void SFFS_Del();
    void setAdding(bool adding);
    void setEditButtons(bool enabled);
    void markRow(int row);

    bool m_adding = false;
    qint64 m_loadedId = 0;
};
