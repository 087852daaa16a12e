#pragma once
// frm合同事务处理人设置 ("合同事务处理人设置"): the contract handlers, each a position of a department
// with the rights to draw up (起草) and to view (查看) contracts. A grid whose cells act: the
// person cell takes an editor with a picker button that opens the department tree, whose
// positions are read under the ticked position attributes; the ticks flip on a click, "保存"
// inserts (the last row) or updates the row, "终止"/"恢复" stop and restore it, and the two "设置"
// cells open the handler's departments and contract types. A search walks the person column.

#include "platform/db/error.h"
#include "platform/forms/form.h"

class CheckBox;
class FlexGrid;
class GridCellEditor;
class KeyedTree;
class ListBox;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;

class frm合同事务处理人设置 : public Form {
public:
    frm合同事务处理人设置();

    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr;        // the cell editor over the person cell
    QPushButton* Command1 = nullptr; // the picker button
    KeyedTree* TreeView1 = nullptr;  // departments, positions under them
    ListBox* List1 = nullptr;        // the position attributes, ticked
    QPushButton* Command3 = nullptr; // 岗位筛选条件
    QLabel* Label1 = nullptr;
    TextBox* Text2 = nullptr;        // the search text
    QPushButton* Command2 = nullptr; // 查找
    QPushButton* Command4 = nullptr; // 岗位类别设置
    CheckBox* Check1 = nullptr;      // 显示已终止处理人
    StatusBar* StatusBar1 = nullptr;

    void 列表(bool withStopped);
    qint64 新增();
    void 保存();
    bool 终止();
    bool 恢复();
    QString 属性条件() const;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Check1_Click();
    void TreeView1_NodeClick(TreeNode* node);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void LoadAttributeList();
    void LoadFilteredPositions(const QString& text, const QString& key);
    void appendNewRow();
    void writeActiveWords(int row);
    void personClicked();
    void tickClicked();
    void saveClicked();
    void stopClicked(bool restore);
    void openPickList(bool types);
    // Asks, then stops or restores the current handler.
    bool askAndWrite(const QString& verb, db::Status (*write)(qint64));
    // Reports a failed write to a listed handler; a handler that has gone reloads the list.
    void reportWriteFailure(const db::Error& error);

    GridCellEditor* m_cells = nullptr;
    int m_resume = 1;
};
