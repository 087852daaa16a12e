#pragma once
// frm票据类型设置 ("票据类型设置"): the types of bills, invoices and receipts, stocked in books or
// boxes. The grid lists them by code; a click loads one into the fields below, where it is
// changed and saved or deleted; "新增" empties the fields for a new one. Each change is written
// at once. An empty table leaves the dialog adding until a type is saved.
//
// A fixed-denomination type ("定额票据") takes its maximum amount from its face value. A save or
// delete acts on the type last loaded (by its ID); its code cannot be changed. Numbers are
// checked before anything is written.
//
// The menu item 票据类型设置 shows it as a child window.

#include "platform/forms/form.h"

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class QFrame;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;
struct BillTypeRow;

class frm票据类型设置 : public Form {
public:
    frm票据类型设置();

    enum : int {
        colNumber = 0,
        colCode = 1,
        colName = 2,
        colFixed = 3,
        colFaceValue = 4,
        colCopies = 5,
        colMaximum = 6,
        colKind = 7,
        colUsage = 8,
        colLines = 9,
        colWithoutNumbers = 10,
        colId = 11,
    };

    FlexGrid* MSFlexGrid1 = nullptr;
    QFrame* Frame1 = nullptr;
    TextBox* Text1 = nullptr;        // code
    TextBox* Text2 = nullptr;        // name
    CheckBox* Check1 = nullptr;      // 定额票据
    TextBox* Text3 = nullptr;        // face value
    TextBox* Text4 = nullptr;        // copies per book
    TextBox* Text5 = nullptr;        // maximum amount
    TextBox* Text6 = nullptr;        // usage
    ComboBox* Combo1 = nullptr;      // kind
    TextBox* Text7 = nullptr;        // lines per bill
    CheckBox* Check4 = nullptr;      // 入库时无票据编号
    QPushButton* Command1 = nullptr; // 新增 / 取消新增
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 退出
    StatusBar* StatusBar2 = nullptr;

    // Refills the grid from the table and loads its first type (or starts adding).
    void LoadBillTypes();

    void MSFlexGrid1_Click();
    void Check1_Click();
    void Text3_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    bool Adding() const { return m_adding; }
    // The ID of the type in the fields, 0 for none.
    qint64 LoadedType() const { return m_loadedId; }

protected:
    void Form_Load() override;

private:
    void fillRow(int row, const BillTypeRow& type);
    int rowOfId(qint64 id) const;
    void markRow(int row);
    void setAdding(bool adding, bool forced = false);
    void forceAdding();
    // Refuses with "请输入数字" when the box holds a text that is no number; false when refused.
    bool numberOrEmpty(TextBox* box);
    void refuse(const QString& text, TextBox* box);

    bool m_adding = false;
    qint64 m_loadedId = 0;
    QString m_loadedCode;
};
