#pragma once
// frm开票项目设置 ("开票项目设置"): for one management office ("项目") at a time, which item of the
// tax-control device each active charge item is invoiced as (number, name), its tax rate and
// its taxable subject; the mapping can be copied to other offices, replacing theirs.
//
// The same dialog holds two panels of office settings that nothing in the dialog opens: the
// export-file numbering and the interface folders (invoicing_items_panels.h).
//
// The menu item 增票开票项目设置 shows it as a child window.

#include "invoicing/invoicing_items_panels.h"
#include "platform/forms/form.h"

#include <QStringList>

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class GridCellEditor;
class KeyedTree;
class ListBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm开票项目设置 : public Form, private OfficeSettingsHost {
public:
    frm开票项目设置();

    // Grid columns.
    enum : int { colNumber, colItem, colDisplay, colSubject, colDeviceNumber, colDeviceName, colRate, colId, colCount };

    std::array<QLabel*, 15> Label1{};
    ComboBox* Combo1 = nullptr;
    QLabel* Label2 = nullptr; // the link "应用到其他项目" (Label2(0), the array's only member)
    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // The apply-to panel.
    QFrame* Picture1 = nullptr;
    ListBox* List1 = nullptr;
    CheckBox* Check1 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Image1 = nullptr;

    // The subject picker.
    QFrame* Picture5 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    TextBox* Text6 = nullptr;
    QPushButton* Command11 = nullptr;
    QLabel* Image5 = nullptr;

    // The office-settings panels; their widgets are named here as well.
    OfficeSettingsPanels* Panels = nullptr;
    QFrame* Picture4 = nullptr;
    std::array<TextBox*, 2> Text5{};
    QPushButton* Command10 = nullptr;
    QLabel* Image4 = nullptr;
    QFrame* Picture2 = nullptr;
    std::array<TextBox*, 4> Text2{};
    std::array<QPushButton*, 4> Command6{};
    QPushButton* Command5 = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Picture3 = nullptr;
    ComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    TextBox* Text3 = nullptr;
    TextBox* Text4 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QLabel* Image3 = nullptr;

    // Builds the subject tree (once, when the dialog loads).
    void 科目列表();

    void Combo1_Click();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll();
    void Command3_Click();
    void TreeView1_NodeClick(TreeNode* node);
    void Command11_Click();
    void Command1_Click();
    void Command2_Click();
    void Label2_Click();
    void Check1_Click();
    void Command4_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanels();
    QString officeCode() const;
    bool officeChosen() const override;
    QString officeText() const override;
    void hidePanels();
    void afterEnter(int fromCol);
    // The grid's items with their default subjects and no office's rows.
    void showItemDefaults();
    // No office chosen, as at opening: nothing to save or copy.
    void showNoOffice();
    // The copy panel's list: every office of Combo1 but the one chosen.
    void listTargetOffices();
    // Combo1 and the copy panel's list as stored, without loading the grid again.
    void reloadOffices();

    GridCellEditor* m_cells = nullptr;
    bool m_officeLoaded = false;
    QStringList m_defaultSubjects; // column 3 as the items give it, by data row
};
