#pragma once
// frm会计科目转换 ("会计科目转换"): which accounting subject each invoice subject is converted to.
// The conversions are listed on the left ("code name"); the chosen one is shown in the boxes,
// changed with "确定" and deleted with "删除"; "新增" empties the boxes for a new one. The
// accounting subject comes from the subject browser only (the button beside its box, caller
// word "会计科目转换", modeless): its "选择" writes code and name into the box whatever the
// dialog is doing then.
//
// No menu item opens it and no dialog does: ShowBillSubjectConversionDialog() shows it as a
// child window.

#include "platform/forms/form.h"

class ListBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StatusBar;
class TextBox;

class frm会计科目转换 : public Form {
public:
    frm会计科目转换();

    QLabel* Label3 = nullptr;
    ListBox* List1 = nullptr;        // item data: the code as stored
    TextBox* Text1 = nullptr;        // invoice subject code
    TextBox* Text2 = nullptr;        // invoice subject name
    TextBox* Text3 = nullptr;        // accounting subject "code name", locked
    QPushButton* Command5 = nullptr; // the subject browser
    QPlainTextEdit* Text4 = nullptr; // remark
    QPushButton* Command1 = nullptr; // 新增 / 取消
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 退出
    StatusBar* StatusBar1 = nullptr;

    bool IsAdding() const { return m_adding; }

    // Refills the list and chooses its first line (which loads it); false after reporting.
    bool LoadConversionList();
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

protected:
    void Form_Load() override;

private:
    void setAdding(bool adding);
    void clearBoxes();

    bool m_adding = false; // "取消" on Command1
};

// Shows the conversion dialog as a child window of the main window, loading it when it is not
// open, and brings it to the front.
void ShowBillSubjectConversionDialog();
