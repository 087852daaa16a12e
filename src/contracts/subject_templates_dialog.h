#pragma once
// frm合同类型对应标的模板设置 ("合同标的模板设置"): the subject-matter templates of each contract type.
// The types on the left; the templates of the chosen type on the right, with the six fields of
// the current template below. "新增" switches to entering a new template ("取消新增" back), "保存"
// inserts or updates, "删除" asks and deletes. Without a chosen type nothing can be added or saved.

#include "platform/forms/form.h"

class FlexGrid;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;

class frm合同类型对应标的模板设置 : public Form {
public:
    frm合同类型对应标的模板设置();

    FlexGrid* MSFlexGrid2 = nullptr; // the contract types
    FlexGrid* MSFlexGrid1 = nullptr; // the templates
    QLabel* Label3[4] = {};          // code, name above the templates; code, name in the frame
    TextBox* Text2[6] = {}; // 标的名称, 计量单位, 标的数量, 标的单价, 标的金额, 标的备注
    QPushButton* Command1 = nullptr; // 新增 / 取消新增
    QPushButton* Command2 = nullptr; // 保存
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 退出
    StatusBar* StatusBar1 = nullptr;

    bool Adding() const { return m_adding; }

    void 刷新合同类型();
    void 刷新标的模板(const QString& typeCode);
    void MSFlexGrid2_Click();
    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void Form_Load() override;

private:
    void setAdding(bool adding);
    void clearFields();
    void writeRow(int row, const struct TemplateWrite& fields);

    bool m_adding = false;
};
