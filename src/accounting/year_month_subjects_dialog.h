#pragma once
// frm收款年月性质对应科目设置 ("收款年月性质对应科目设置"): the accounting subject of a charge item
// for each year-month nature ("收历年", "收当年", "预收当年", "预收明年"). The user chooses a
// charge category, which lists its items and the mappings kept for them; then picks an item,
// ticks a nature and fetches the subject through the subject browser (or types it). "确定"
// adds a mapping in add mode (the dialog opens in it) and changes the mapping loaded from the
// grid in edit mode. The dialog deletes nothing: "删除" has no action.
//
// An edit writes the mapping that was loaded into the editors, wherever the grid's current row
// has gone since; with none loaded it writes nothing.
//
// The menu item 收费年月性质对应科目设置 shows it as a child window.

#include "platform/forms/form.h"

#include <array>

class ComboBox;
class FlexGrid;
class OptionButton;
class QGroupBox;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;

class frm收款年月性质对应科目设置 : public Form {
public:
    frm收款年月性质对应科目设置();

    enum : int {
        colNumber = 0,
        colItem = 1,
        colNature = 2,
        colSubject = 3,
        colSubjectName = 4,
        colItemCode = 5,
        colId = 6
    };

    std::array<QLabel*, 4> Label1{};
    ComboBox* Combo2 = nullptr; // the charge categories
    FlexGrid* MSFlexGrid1 = nullptr;
    ComboBox* Combo1 = nullptr; // the category's items, "code name"
    QGroupBox* Frame1 = nullptr;
    std::array<OptionButton*, 4> Option1{}; // the natures
    std::array<TextBox*, 2> Text1{};        // subject code, subject name
    QPushButton* Command5 = nullptr;        // 检索财务科目
    QPushButton* Command1 = nullptr;        // 新增 / 取消
    QPushButton* Command2 = nullptr;        // 确定
    QPushButton* Command3 = nullptr;        // 删除, without action
    QPushButton* Command4 = nullptr;        // 退出
    StatusBar* StatusBar1 = nullptr;

    void Combo2_Click();
    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();

    bool Adding() const { return m_adding; }
    // The ID of the mapping loaded into the editors, 0 for none.
    qint64 LoadedMapping() const { return m_loadedId; }

protected:
    void Form_Load() override;

private:
    void setAdding(bool adding);
    void hideKeyColumns();
    void widenToRow(int row);
    void markRow(int row);

    bool m_adding = true;
    qint64 m_loadedId = 0;
};
