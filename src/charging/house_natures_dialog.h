#pragma once
// frm房屋性质设置: the house natures (FWXZK), a code and a name each. The list shows them as
// "code name" lines in code order; choosing a line loads it into the two boxes, where it is
// changed and saved; "新增" empties the boxes for a new nature. A code may be kept or changed,
// never to another nature's. Each change is written at once, and the list keeps in step
// (an added nature at its end, until the dialog is opened again).
//
// Each line carries its nature's code as stored, as item data, so a code holding a blank is
// loaded, changed and deleted whole.
//
// The menu item 房屋性质设置 shows it as a child window.

#include "platform/forms/form.h"

#include <array>

class ListBox;
class QPushButton;
class TextBox;

class frm房屋性质设置 : public Form {
public:
    frm房屋性质设置();

    ListBox* List9 = nullptr;
    std::array<TextBox*, 2> Text7{};    // code, nature
    QPushButton* Command3D16 = nullptr; // 新增 / 取消
    QPushButton* SSCommand2 = nullptr;  // 确定
    QPushButton* Command3D18 = nullptr; // 删除
    QPushButton* Command1 = nullptr;    // 退出

    // Fills the list and chooses its first line.
    void FWXZCL();

    void List9_Click();
    void Command3D16_Click();
    void SSCommand2_Click();
    void Command3D18_Click();
    void Command1_Click();

    bool Adding() const { return m_adding; }

protected:
    void Form_Load() override;

private:
    void setAdding(bool adding);

    bool m_adding = false;
};
