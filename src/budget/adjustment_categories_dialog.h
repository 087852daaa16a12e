#pragma once
// frm预算调整科目类别设置 ("预算调整科目类别设置"): the budget-adjustment subject categories, each a
// name with an optional description, which the adjustment paths of the budget plan window name
// as text. Every change is written at once.
//
// 确定 in edit mode changes the row the user chose (a click on it, or 取消 with rows, or the
// row just added), whose texts the boxes show; a row reached by loading, deleting or moving
// with the keyboard is not one, and 确定 then does nothing.
//
// The budget plan window's 调整科目类别设置 shows it modally: ShowAdjustmentCategoriesDialog().

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class FlexGrid;
class QLabel;
class QPushButton;
class TextBox;

class frm预算调整科目类别设置 : public Form {
public:
    frm预算调整科目类别设置();

    FlexGrid* MSFlexGrid1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    std::array<TextBox*, 2> Text1{}; // 0 the name, 1 the description
    QPushButton* Command1 = nullptr; // 新增 / 取消
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 退出
    QPushButton* Command4 = nullptr; // 删除

    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void Form_Load() override;

private:
    void LoadCategories();
    // A failed edit or delete; a category that has gone reloads the list.
    void ShowWriteError(const db::Error& error);
    void SetAdding(bool adding);
    void SelectWholeRow(int row, int lastCol);
    void WidenRow(int row);
    // The grid row of the chosen category, or 0.
    int ChosenRow() const;

    bool m_adding = false;
    QString m_chosenId; // the ID of the row the boxes were loaded from; empty for none
};

void ShowAdjustmentCategoriesDialog();
