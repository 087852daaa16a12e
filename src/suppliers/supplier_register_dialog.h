#pragma once
// frm供应商设置 ("供应商设置"): the supplier register, a child of the main window with four tabs.
// Tab 0 lists the active (or, with 显示终止, the ended) suppliers and edits the master record;
// tabs 1 to 3 hold the unit details, the services and the departments of the supplier the list
// has loaded, each showing its code and name in two read-only boxes.
//
// The supplier's code in those boxes is always a stored one: the code box of tab 0 is disabled
// once a supplier is stored, so what tabs 1 to 3 write belongs to the supplier they show.
// Categories are held by code as item data and chosen by code, so a renamed category, or a
// code holding a blank, keeps a supplier's category.
//
// The menu item 供应商设置 shows it with the hourglass.

#include "platform/db/error.h"
#include "platform/forms/form.h"
#include "suppliers/supplier_data.h"

#include <QHash>
#include <optional>

class CheckBox;
class ComboBox;
class DatePicker;
class FlexGrid;
class KeyedTree;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class StatusBar;
class TextBox;
class TreeNode;

class frm供应商设置 : public Form {
public:
    frm供应商设置();

    QTabWidget* SSTab1 = nullptr;
    StatusBar* StatusBar1 = nullptr;

    // Tab 0 "供应商编辑".
    QGroupBox* Frame1 = nullptr;      // 供应商信息编辑
    TextBox* Text1 = nullptr;         // 供应商编号
    TextBox* Text2 = nullptr;         // 供应商名称
    TextBox* Text3 = nullptr;         // 开始日期
    TextBox* Text4 = nullptr;         // 结束日期
    QPlainTextEdit* Text5 = nullptr;  // 备注
    ComboBox* Combo1 = nullptr;       // 类别, item data the category code
    QPushButton* Command14 = nullptr; // 设置
    FlexGrid* MSFlexGrid1 = nullptr;
    CheckBox* Check1 = nullptr;      // 显示终止
    QPushButton* Command1 = nullptr; // 新增 / 取消新增
    QPushButton* Command3 = nullptr; // 确定
    QPushButton* Command4 = nullptr; // 终止
    QPushButton* Command6 = nullptr; // 下一步

    // Tab 1 "供应商单位基本信息".
    TextBox* Text6 = nullptr;
    TextBox* Text7 = nullptr;
    QGroupBox* Frame2 = nullptr; // 单位基本信息
    // Text8 中文名称, Text9 英文名称, Text10 公司所在地, Text11 详细地址, Text12 注册资金,
    // Text13 业务范围, Text14 总经理, Text15 联系人, Text16 联系人电话, Text17 公司电话,
    // Text18 传真, Text19 开户行, Text20 帐号; Text21 备注.
    TextBox* Text8 = nullptr;
    TextBox* Text9 = nullptr;
    TextBox* Text10 = nullptr;
    TextBox* Text11 = nullptr;
    TextBox* Text12 = nullptr;
    TextBox* Text13 = nullptr;
    TextBox* Text14 = nullptr;
    TextBox* Text15 = nullptr;
    TextBox* Text16 = nullptr;
    TextBox* Text17 = nullptr;
    TextBox* Text18 = nullptr;
    TextBox* Text19 = nullptr;
    TextBox* Text20 = nullptr;
    QPlainTextEdit* Text21 = nullptr;
    DatePicker* DTPicker1 = nullptr;  // 注册日期
    ComboBox* Combo2 = nullptr;       // 企业类型, editable
    QPushButton* Command5 = nullptr;  // 确定
    QPushButton* Command39 = nullptr; // 上一步
    QPushButton* Command2 = nullptr;  // 下一步

    // Tab 2 "提供服务内容".
    TextBox* Text22 = nullptr;
    TextBox* Text23 = nullptr;
    FlexGrid* MSFlexGrid2 = nullptr;
    QGroupBox* Frame3 = nullptr;      // 服务信息编辑
    TextBox* Text24 = nullptr;        // 服务内容
    TextBox* Text25 = nullptr;        // 开始日期
    TextBox* Text26 = nullptr;        // 结束日期
    QPlainTextEdit* Text27 = nullptr; // 备注
    QPushButton* Command10 = nullptr; // 新增 / 取消新增
    QPushButton* Command9 = nullptr;  // 确定
    QPushButton* Command8 = nullptr;  // 终止
    QPushButton* Command11 = nullptr; // 上一步
    QPushButton* Command7 = nullptr;  // 下一步

    // Tab 3 "对应部门".
    TextBox* Text28 = nullptr;
    TextBox* Text29 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    QPushButton* Command12 = nullptr; // 确定
    QPushButton* Command13 = nullptr; // 上一步

    // Modes, each also shown by its button's caption.
    bool AddingSupplier() const { return mAddingSupplier; }
    bool AddingService() const { return mAddingService; }
    // Whether tab 1's supplier has its unit details stored (确定 then updates them).
    bool UnitDetailsStored() const { return mUnitDetailsStored; }

    // Tab 0.
    db::Status 获取供方类别();
    void ClearSupplierInputs();
    void Check1_Click();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command14_Click();
    void MSFlexGrid1_Click();

    // Tabs 1 to 3.
    db::Status RefreshDepartmentTree();
    db::Status LoadUnitDetails();
    db::Status LoadSupplierServices();
    db::Status TickSupplierDepartments();
    void Command5_Click();
    void Command10_Click();
    void Command9_Click();
    void Command8_Click();
    void MSFlexGrid2_Click();
    void TreeView1_NodeCheck(TreeNode* node);
    void Command12_Click();

protected:
    void Form_Load() override;

private:
    void buildSupplierTab(QWidget* page);
    void buildUnitTab(QWidget* page);
    void buildServiceTab(QWidget* page);
    void buildDepartmentTab(QWidget* page);

    db::Status fillSupplierGrid(bool ended);
    // Loads the list's current supplier into the four tabs; the first error stops it.
    db::Status loadCurrentSupplier();
    void showError(const db::Error& error) const;
    // The error of a write to a listed row; when the row has gone, `reload` shows what is stored.
    void showWriteError(const db::Error& error, db::Status (frm供应商设置::*reload)());
    db::Status reloadSuppliers();
    void refuse(const QString& message, QWidget* focus = nullptr) const;
    void showHeader(const QString& code, const QString& name);
    std::optional<qint64> currentSupplierId() const;
    std::optional<qint64> currentServiceId() const;
    void selectCategory(const QString& code);
    QString chosenCategory() const;
    void fillServiceGrid(const QList<SupplierService>& services);

    bool mAddingSupplier = false;
    bool mAddingService = false;
    bool mUnitDetailsStored = false;
    // The category code of each listed supplier, by ID.
    QHash<qint64, QString> mCategoryOf;
};
