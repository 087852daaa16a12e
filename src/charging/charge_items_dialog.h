#pragma once
// The charge items (frm收费项目设置, "收费项目设置") and the deposit items (frm押金项目设置,
// "押金收费项目设置"): the rows of SetupSFXM, deposit items being those with 押金 = 1. One
// implementation with the two dialogs' differences as a kind:
//
//   - the charge items list every row, offer the eight charge categories and pick subjects from
//     a panel with a heading and a close image; their status bar shows the session;
//   - the deposit items list the deposit rows only, write the category "押金" and the deposit
//     flag with every save, propose the next code on the add row (locked until Ctrl unlocks
//     it, "收据" chosen), and pick subjects from the tree alone, laid over the grid.
//
// The grid lists the items with one empty add row below them; choosing a row (a click, a move
// by the keyboard, the dialog's activation) loads it into the boxes: the add row for a new
// item, any other for an edit. A save or delete acts on the item loaded, by its stored code:
// a stored code never changes, so a code changed in edit mode is refused. Both end on the add
// row.
//
// The menu items 收费项目设置 and 押金项目设置 show them as child windows.

#include "platform/forms/form.h"

#include <array>

class FlexGrid;
class KeyedTree;
class OptionButton;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StatusBar;
class TextBox;
struct ChargeItemRow;

class ChargeItemsForm : public Form {
public:
    enum class Kind { Charge, Deposit };

    enum : int {
        colNumber = 0,
        colCode = 1,
        colName = 2,
        colDisplayName = 3,
        colCategory = 4,
        colSubject = 5,
        colBillType = 6,
        colRate = 7,
        colTaxSubject = 8,
        colRemark = 9,
    };

    FlexGrid* Grid1 = nullptr;
    // Text1[0] code, [1] name, [3] tax rate; the remark, element 2, is the several-line Text1_2.
    std::array<TextBox*, 4> Text1{};
    QPlainTextEdit* Text1_2 = nullptr;
    TextBox* Text2 = nullptr;        // income subject, "code name"
    TextBox* Text3 = nullptr;        // display name
    TextBox* Text4 = nullptr;        // tax subject, "code name"
    QPushButton* Command4 = nullptr; // tax-subject picker
    QPushButton* Command5 = nullptr; // income-subject picker
    QGroupBox* Frame1 = nullptr;     // 费用类别
    // The charge categories (charge items only).
    std::array<OptionButton*, 8> Option1{};
    // The only category of the deposit items.
    OptionButton* Option4 = nullptr;
    std::array<OptionButton*, 2> Option2{}; // 发票, 收据
    std::array<OptionButton*, 5> Option3{}; // the sort order
    QPushButton* Command1 = nullptr;        // 确定
    QPushButton* Command2 = nullptr;        // 删除
    QPushButton* Command3 = nullptr;        // 退出 / 关闭
    // The charge items' picker panel with its heading and close image; the deposit items have
    // the tree alone.
    QFrame* Picture1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image5 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // The grid row of the add row.
    int AddRowIndex = 0;
    bool Adding() const { return m_adding; }
    // The code of the item loaded into the boxes; empty on the add row.
    QString LoadedCode() const { return m_loadedCode; }

    // The subject tree's text for a code ("code name"), empty when the tree has no such subject.
    QString 显示科目(const QString& code) const;

    void Grid1_Click();
    void Option3_Click(int index);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void TreeView1_DblClick();
    void Image5_Click();

protected:
    ChargeItemsForm(const QString& name, Kind kind);
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool deposit() const { return m_kind == Kind::Deposit; }
    void inform(const QString& text) const;
    // The row selection; `focus` moves the focus as a click does (a keyboard move keeps it).
    void selectRow(bool focus);
    void fillRow(int row, const ChargeItemRow& item);
    // Loads the list in an order; false after reporting a failure.
    bool loadList(int order, bool opening);
    void reloadList();
    void appendAddRow();
    void setCurrentRow(int row);
    void scrollToAddRow();
    int rowOfCode(const QString& code) const;
    void setMode(bool adding);
    void setCodeLocked(bool locked);
    void togglePicker(const QString& tag);
    void setPickerButtons(bool pickerShown, bool deleteAllowed);
    void reportSelectionError(int number, const QString& text);

    Kind m_kind;
    bool m_adding = true;
    QString m_loadedCode;
    QString m_pickerTag;
    bool m_ownMove = false; // the dialog is moving the current row itself
    int m_shownRow = -1;    // the grid row the boxes show
};

class frm收费项目设置 : public ChargeItemsForm {
public:
    frm收费项目设置();
};

class frm押金项目设置 : public ChargeItemsForm {
public:
    frm押金项目设置();
};
