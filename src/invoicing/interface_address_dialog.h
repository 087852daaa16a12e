#pragma once
// The twin dialogs that keep the address of an interface the suite's programs call, each one
// named row of 枢衡表: frm扫码支付接口设置 (scan-to-pay) and frm电子发票接口设置 (electronic
// invoices). They differ only in the texts of their Twin.
//
// The menu items of the same names show them as child windows.

#include "platform/forms/form.h"

class QLabel;
class QPushButton;
class TextBox;

class InterfaceAddressDialog : public Form {
public:
    struct Twin {
        QString className;
        QString caption;
        QString label;       // beside the box
        QString settingName; // 枢衡表.名称
        QString removeQuestion;
    };

    explicit InterfaceAddressDialog(const Twin& twin);

    QLabel* Label1 = nullptr;
    // Its tag holds the ID of the dialog's row as text, empty while the dialog knows none.
    TextBox* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command1_Click();
    void reloadAfterSettingGone();
    void Command2_Click();

protected:
    void Form_Load() override;

private:
    Twin m_twin;
};

class frm扫码支付接口设置 : public InterfaceAddressDialog {
public:
    frm扫码支付接口设置();
};

class frm电子发票接口设置 : public InterfaceAddressDialog {
public:
    frm电子发票接口设置();
};
