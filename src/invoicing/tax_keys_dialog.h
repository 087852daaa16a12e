#pragma once
// frm开票部门对应税控钥匙设置 ("开票部门对应税控钥匙设置"): the tax-control key of each invoicing
// department, one row in use per department; each save also copies the department's business
// address and bank into its management office.
//
// The menu item 开票部门对应税控钥匙设置 shows it modally, centred on the screen.

#include "platform/forms/form.h"

#include <array>
#include <optional>

class CheckBox;
class KeyedTree;
class QGroupBox;
class QLabel;
class QPushButton;
class TextBox;
class TreeNode;

class frm开票部门对应税控钥匙设置 : public Form {
public:
    frm开票部门对应税控钥匙设置();

    QLabel* Label1 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    // 0 department code, 1 name (read-only), 2 key identifier (its tag: the ID of the row shown,
    // empty when the department has none in use), 3 password, 4 disk ID, 5 location, 6 address
    // and telephone, 7 bank and account, 8 serial number.
    std::array<TextBox*, 9> Text1{};
    // The department's office, code and name; its tag holds the office's GYD_ID.
    TextBox* Text3 = nullptr;
    CheckBox* Check2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    void TreeView1_NodeClick(TreeNode* node);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void Form_Load() override;

private:
    void markSelected();
    void reload();

    QString m_officeCode;
    QString m_officeName; // whole, blanks and all
    QString m_loadedKey;  // the identifier of the row shown, as stored
    QString m_markedKey;  // the node coloured as chosen
};
