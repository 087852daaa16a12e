#pragma once
// frm岗位设置 ("岗位类别设置"): the position categories (岗位类别) with their description, three
// approval flags and attribute, and the position attributes (岗位属性) that group them.
//
// No menu item opens it; the contract-handler dialog does, modally, through
// ShowPositionCategoryDialog(). It passes nothing and reads nothing back.
//
// Category codes are typed once, when a category is added, and never change afterwards: an
// edit always writes the category chosen in the list. A code that exists already is refused,
// and a category that positions still name cannot be deleted (their holders would lose the
// post at login).

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class CheckBox;
class ComboBox;
class ListBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StatusBar;
class TextBox;

class frm岗位设置 : public Form {
public:
    frm岗位设置();

    ComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdExit = nullptr;
    ListBox* List1 = nullptr;
    CheckBox* Check1 = nullptr;
    TextBox* txtNumber = nullptr;
    TextBox* txtName = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    CheckBox* Check4 = nullptr;
    CheckBox* Check2 = nullptr;
    CheckBox* Check3 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdDel = nullptr;
    TextBox* Text2 = nullptr;
    QPushButton* Command6 = nullptr;
    ListBox* List2 = nullptr;
    QPushButton* Command7 = nullptr;
    QFrame* Picture1 = nullptr;
    std::array<TextBox*, 2> Text1{};
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // Refills the attribute drop-down and the drop-up list; neither is left with a choice.
    db::Status 获取性质();
    // After an attribute another user deleted: the lists again, the attribute panel closed.
    void reloadAttributes();
    // The next free attribute code; its serial number in n. Refills the attribute lists.
    db::Result<QString> 获取性质编号(qint64& n);

    void Combo1_Click();
    void Check1_Click();
    void List1_Click();
    void cmdAdd_Click();
    void cmdOk_Click();
    void cmdDel_Click();
    void cmdExit_Click();
    void Command6_Click();
    void List2_Click();
    void Command7_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

protected:
    void Form_Load() override;

private:
    // Reloads the category list for the filter; reports its own failure.
    bool 获取岗位类别();
    // The code of the category chosen in the list, empty when none is.
    QString chosenCategoryCode() const;
    void showAttributeAddMode();
    void showAttributeEditMode();
    // Add mode of the category boxes: cmdAdd reads "取消" while a new category is typed.
    void setAddMode(bool adding);
    void emptyEditBoxes();

    bool m_adding = false;
    // The attribute panel takes a new attribute (Command2 reads "取消").
    bool m_addingAttribute = false;
};

// Shows frm岗位设置 modally; returns once it is closed.
void ShowPositionCategoryDialog();
