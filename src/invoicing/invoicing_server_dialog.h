#pragma once
// frm开票服务器及纳税人设置 ("开票服务器及纳税人设置"): where the tax-control invoicing server is and
// for which taxpayer invoices are issued, one record the suite's invoicing programs read.
//
// The menu item 开票服务器及纳税人设置 shows it modally, centred on the screen.

#include "platform/forms/form.h"

#include <array>

class QLabel;
class QPushButton;
class TextBox;

class frm开票服务器及纳税人设置 : public Form {
public:
    frm开票服务器及纳税人设置();

    std::array<TextBox*, 6> Text1{};
    std::array<QLabel*, 8> Label1{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
};
