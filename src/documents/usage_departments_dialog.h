#pragma once
// The departments that may use one owner, a document name that is not common or (in the contracts
// subsystem) a contract type: a grid of "code name" rows, each carrying the ID of its stored row
// as its row data (0 while unsaved). "添加" gives at most one blank row at the end and puts the
// picker button on its department cell; the picker opens the department tree, and "确定" above
// the tree writes the chosen department into the grid's current row. "保存" writes every row at
// once, all or none; "删除" asks, then deletes the current row.
//
// UsageDepartmentsDialog is the dialog; each owner kind derives a class of its own (one shared
// instance per class) that hands it its setup. The opener writes the owner's name into Label1 and
// its key into Label1's tag, then shows it modally; each activation lists the owner's rows.

#include "documents/usage_departments_data.h"
#include "platform/forms/form.h"

#include <array>

class FlexGrid;
class GridCellEditor;
class KeyedTree;
class QLabel;
class QPushButton;

struct UsageDepartmentsSetup {
    QString formName; // the class name, the object name of the form
    QString caption;
    UsageTable table;
    // A fixed caption in front of the owner's name ("合同类型"); none when empty.
    QString ownerCaption;
    // Pictures of the tree's top-level and lower departments.
    int topImage = 2;
    int childImage = 2;
    // The title of the box that reports a failed statement; empty: the program's title.
    QString failureTitle;
};

class UsageDepartmentsDialog : public Form {
public:
    explicit UsageDepartmentsDialog(UsageDepartmentsSetup setup);

    QLabel* Label4 = nullptr; // the owner caption; null without one
    QLabel* Label1 = nullptr; // the owner's name; its tag is the owner's key
    QLabel* Label2 = nullptr; // "使用部门"
    FlexGrid* MSFlexGrid1 = nullptr;
    QPushButton* Command1 = nullptr; // 添加
    QPushButton* Command2 = nullptr; // 保存
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 关闭
    QPushButton* Command5 = nullptr; // the picker
    KeyedTree* TreeView1 = nullptr;
    // 0 "确定", 1 "取消": flat buttons that read like the links above the tree.
    std::array<QPushButton*, 2> Label3{};

    QString Label1Tag() const { return m_ownerKey; }
    void SetLabel1Tag(const QString& key) { m_ownerKey = key; }

    void Command1_Click();
    void Command5_Click();
    void Label3_Click(int Index);
    void Command2_Click();
    void Command3_Click();
    void MSFlexGrid1_Click();
    void Command4_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void fillGrid();
    void showTree(bool shown);
    void report(const db::Error& error) const;

    UsageDepartmentsSetup m_setup;
    QString m_ownerKey;
    GridCellEditor* m_cells = nullptr;
};

// frm文件类型的使用部门 ("文件类型的使用部门"): the usage departments of a document name, in
// 文件使用部门设置. The document types and names dialog opens it.
class frm文件类型的使用部门 : public UsageDepartmentsDialog {
public:
    frm文件类型的使用部门();
};

// Opens the dialog for a document: its name in Label1, its number as Label1's tag; modal.
void ShowDocumentUsageDepartments(const QString& name, const QString& number);
