#pragma once
// frm合同类型设置 ("合同类型设置"): the contract types, each with a category, the accounting
// subject that goes with it, the letter of its contract numbers and whether it is common. The
// grid lists them; a click shows one in the fields above, where it is changed and saved, and
// "新增" empties the fields for a new type (the letter stays). The common box writes the flag
// the moment its state changes for a shown type. A type's code never changes.
//
// From a shown type the user opens its usage departments (only for a type that is not common),
// its countersign paths and, for the subject, the subject browser, whose "选择" writes
// "code name" into Text3.
//
// The main menu shows it as a child window.

#include "platform/forms/form.h"

class CheckBox;
class ComboBox;
class FlexGrid;
class QGroupBox;
class QPushButton;
class TextBox;

class frm合同类型设置 : public Form {
public:
    frm合同类型设置();

    QGroupBox* Frame1 = nullptr;
    TextBox* Text1 = nullptr;         // code; enabled while adding
    TextBox* Text2 = nullptr;         // name
    ComboBox* Combo1 = nullptr;       // category
    TextBox* Text4 = nullptr;         // contract-number letter
    TextBox* Text3 = nullptr;         // subject, "code name"; filled by the browser and by showing a row
    QPushButton* Command5 = nullptr;  // the subject browser
    CheckBox* Check6 = nullptr;       // 公用类型
    QPushButton* Command11 = nullptr; // 使用部门
    QPushButton* Command6 = nullptr;  // the countersign paths
    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command1 = nullptr; // 确定
    QPushButton* Command2 = nullptr; // 新增 / 取消新增
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 关闭

    bool Adding() const { return m_adding; }

    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command11_Click();
    void Check6_Click();

protected:
    void Form_Load() override;

private:
    void LoadContractTypes();
    void ClearTypeFields();
    void widen(int row, int lastCol);
    // The shown type has gone: the list is read again, editing.
    void reloadAfterGone();

    bool m_adding = false;
    int m_reloads = 0;
};
