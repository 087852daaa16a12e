#pragma once
// frmKC供应商类别设置 ("供应商类别设置"): the supplier categories, edited in one grid. Two
// text boxes float over the code and name cells; a click on a mark cell toggles it between "●"
// and "○"; 确定 writes the current row. The register opens it modally beside its 设置 button.
//
// The floating editors stay over the row they edit: they hide when the current row changes
// or the grid scrolls, so nothing typed lands in a row that is not under the box.

#include "platform/forms/form.h"

class FlexGrid;
class ListBox;
class QPushButton;
class TextBox;

class frmKC供应商类别设置 : public Form {
public:
    frmKC供应商类别设置();

    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr; // the code editor
    TextBox* Text2 = nullptr; // the name editor
    // Mark pickers with "●" and "○"; nothing shows them.
    ListBox* List1 = nullptr;
    ListBox* List2 = nullptr;
    QPushButton* Command1 = nullptr; // 新增 / 取消
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 退出

    // Add mode: the last row is a new category that 确定 inserts (Command1 reads "取消").
    bool Adding() const { return mAdding; }

    void MSFlexGrid1_Click();
    void Text1_Change();
    void Text2_Change();
    void Text1_KeyPress(int& KeyAscii);
    void Text2_KeyPress(int& KeyAscii);
    void List1_Click();
    void List2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void Form_Load() override;

private:
    void appendNewRow();
    // Lists the stored categories; an empty list starts adding.
    void loadCategories();
    void placeEditor(TextBox* editor);
    void hideEditors();
    void showError(const QString& description) const;

    bool mAdding = false;
    int mEditorRow = -1; // the row the shown editor edits
};
