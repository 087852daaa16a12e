#pragma once
// frm会计科目设置 ("会计科目设置"): the chart of accounts. The tree of every subject on the left;
// the clicked subject in the boxes on the right, where it is changed ("确定") or deleted; new
// subjects at the top level ("一级新增") or under the clicked subject (the switch
// "新增下级科目"). Every change is written at once.
//
// Modes: edit (the button reads "一级新增"; "确定" changes the clicked subject), top-level add
// and add-child (the button reads "取消"; "确定" adds). The switch is a check box drawn as a
// button that stays down while it is ticked; ticking or unticking it from code acts as the
// user's click does.
//
// The frame "科目对应费用类别和税额科目" shows the subject's expense category and that category's
// tax subject: the subject is linked to another active category from a pop-up list, or to a new
// category made on the spot; the tax subject is picked from a pop-up tree of active subjects;
// the link can be removed. It acts on the subject whose code stands in the code box.
//
// The menu item 会计科目设置 shows it as a child window.

#include "platform/forms/form.h"

#include <array>

class CheckBox;
class KeyedTree;
class ListBox;
class OptionButton;
class QGroupBox;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm会计科目设置 : public Form {
public:
    frm会计科目设置();

    QGroupBox* Frame1 = nullptr; // "会计科目"
    KeyedTree* TreeView1 = nullptr;
    std::array<QLabel*, 4> Label1{};
    // Code, name, parent code (always disabled), remark.
    std::array<TextBox*, 4> Text1{};
    CheckBox* Check1 = nullptr;      // 新增下级科目
    QGroupBox* Frame3 = nullptr;     // "科目属性"
    CheckBox* Check2 = nullptr;      // 预算
    CheckBox* Check3 = nullptr;      // 非预算
    CheckBox* Check6 = nullptr;      // 其他
    OptionButton* Option1 = nullptr; // 是
    OptionButton* Option2 = nullptr; // 否
    QPushButton* comAdd = nullptr;
    QPushButton* comDel = nullptr;
    QPushButton* comSave = nullptr;
    QPushButton* comClose = nullptr;
    QLabel* Label1_5 = nullptr; // the note under the buttons
    StatusBar* StatusBar1 = nullptr;

    // The category frame and its pop-ups.
    QGroupBox* Frame2 = nullptr;
    std::array<TextBox*, 2> Text3{}; // category, tax subject
    QPushButton* Command5 = nullptr; // shows or hides List1
    QPushButton* Command6 = nullptr; // shows or hides TreeView2
    QPushButton* Command3 = nullptr; // 新增类别 / 取消新增
    QPushButton* Command4 = nullptr; // 保存
    QPushButton* Command7 = nullptr; // 删除对应类别
    ListBox* List1 = nullptr;
    KeyedTree* TreeView2 = nullptr;

    // The code box's key filter: digits, ".", "-", Backspace and Enter pass (the code is
    // returned); any other key is dropped (KeyAscii becomes 0) with a short beep, and 0 is
    // returned.
    int KeyNum(int& KeyAscii, const QWidget* box);

    void TreeView1_NodeClick();
    void comAdd_Click();
    void Check1_Click();
    void comSave_Click();
    void comDel_Click();
    void comClose_Click();

    void Command5_Click();
    void List1_DblClick();
    void Command6_Click();
    void TreeView2_DblClick();
    void Command3_Click();
    void Command4_Click();
    void Command7_Click();

protected:
    void Form_Load() override;

private:
    void setCodeBoxLocked(bool locked);
    void setAdding(bool adding);
    void resetFlags();
    void clearBoxes();
    QString selectedCode() const;
    // Fills the frame from a subject's category and tax subject.
    void showCategory(const QString& category, const QString& taxCode, const QString& taxName, bool taxFound);
    // The frame's loaders; false after reporting.
    bool loadCategoryList();
    bool loadTaxTree();
    void reloadSubjects();
    void reportFrameError(int number, const QString& description);

    bool m_adding = false;      // "取消" on comAdd
    bool m_newCategory = false; // "取消新增" on Command3
    // The category loaded with the subject: what "取消新增" puts back, and what "保存" compares
    // with before it links the subject.
    QString m_loadedCategory;
};
