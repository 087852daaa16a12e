#pragma once
// frm管理处设置 ("管理项目设置"): the management offices (项目). The list on the left shows the
// active offices by code; a click shows one in the boxes beside it, where it is changed and
// saved, or deleted. "新增" switches to adding offices one after another. The office shown also
// carries its property-editing lock (Check1, a row of 房产信息编辑设定 per office code, grey
// while the office has none) and its interface flag (Check2); both write on the user's click
// only. The department comes from a picker tree over the boxes; "输出至Excel" hands the list
// to the grid export.
//
// The save, the delete and both boxes act on the office shown (kept by its key when it is
// loaded), whatever row the list's arrow keys have made current since; with none shown (on
// opening, after a cancelled add or a delete) there is nothing to save or delete.
//
// The menu item 管理项目设置 shows it as a child window.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class KeyedTree;
class QPlainTextEdit;
class QPushButton;
class StatusBar;
class TextBox;
struct OfficeListRow;

class frm管理处设置 : public Form {
public:
    frm管理处设置();

    // The list's columns; the key column is hidden.
    enum : int {
        colNumber = 0,
        colCode = 1,
        colName = 2,
        colAddress = 3,
        colDepartment = 4,
        colManager = 5,
        colPhone = 6,
        colRepairPhone = 7,
        colFax = 8,
        colContact1 = 9,
        colContact2 = 10,
        colKey = 11,
    };

    FlexGrid* Grid6 = nullptr;
    // The office's boxes; Text9[10] is the several-line Text9_10.
    std::array<TextBox*, 17> Text9{};
    QPlainTextEdit* Text9_10 = nullptr; // 基本情况
    ComboBox* Combo1 = nullptr;         // 项目类型
    CheckBox* Check1 = nullptr;         // 产业信息锁定
    CheckBox* Check2 = nullptr;         // 允许接口调用
    QPushButton* Command1 = nullptr;    // 新增 / 取消
    QPushButton* Command3D20 = nullptr; // 确定
    QPushButton* Command3D22 = nullptr; // 删除
    QPushButton* Command3D8 = nullptr;  // 输出至Excel
    QPushButton* Command2 = nullptr;    // 退出
    QPushButton* Command5 = nullptr;    // the department picker
    KeyedTree* TreeView1 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // The ID of the first lock row of the office shown, 0 when it has none.
    qint64 LockRowID = 0;

    // Rebuilds the list from the database.
    void BMSZCL();
    // The first lock row of an office code: its ID (0 for none) and the state to show, 1
    // locked, 0 not locked, 2 no row.
    db::Status 锁定设置(const QString& officeCode, qint64& rowId, int& state);
    // Empties every box of Text9 (not the type, nor the two check boxes).
    void ClearOfficeBoxes();

    void Command1_Click();
    void Command3D20_Click();
    void Command3D22_Click();
    void Grid6_Click();
    void Command2_Click();
    void Check1_Click();
    void Check2_Click();
    void Command5_Click();
    void TreeView1_DblClick();
    void Command3D8_Click();

    bool Adding() const { return m_adding; }
    // The key of the office shown, 0 for none.
    qint64 ShownOffice() const { return m_shownId; }

protected:
    void Form_Load() override;

private:
    QString boxText(int index) const;
    void setBoxText(int index, const QString& text);
    void fillRow(int row, const OfficeListRow& office);
    int rowOfOffice(qint64 id) const;
    void selectRow(int row);
    void widenToRow(int row);
    // Forgets the office shown: nothing to save or delete, the two boxes off.
    void showNoOffice();
    void reloadAfterOfficeGone();
    void setPickerOpen(bool open);
    // The check that keeps a text that cannot begin a number out of 结帐差额基数.
    bool balanceBaseValue(QVariant& value);

    bool m_adding = false;
    qint64 m_shownId = 0;
    QString m_shownCode;
};
