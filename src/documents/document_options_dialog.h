#pragma once
// frmXZ文件辅助选项设置 ("文件辅助选项设置"): the auxiliary options of one document number, free
// texts listed, added (a text the number has already is refused) and changed. Its "删除" is
// enabled with a chosen option and does nothing.
//
// No menu item opens it: ShowDocumentOptionsDialog() puts the number and name into its boxes and
// shows it as a window of its own; it reads the number's options each time it becomes active.

#include "platform/forms/form.h"

#include <array>

class ListBox;
class QPushButton;
class StatusBar;
class TextBox;

class frmXZ文件辅助选项设置 : public Form {
public:
    frmXZ文件辅助选项设置();

    // 0: the document number, 1: its name (shown only).
    std::array<TextBox*, 2> Text1{};
    ListBox* List1 = nullptr;
    TextBox* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    void List1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void Form_Activate() override;

private:
    void setAdding(bool adding);

    bool m_adding = false;
};

// Opens the dialog for a document: its number and name in the two boxes, then shown.
frmXZ文件辅助选项设置* ShowDocumentOptionsDialog(const QString& number, const QString& name);
