#pragma once
// frmRole (组策略设置): the privilege groups, with, for the group chosen in the list, its rights
// on the menu items of the suite's programs (the tree in the middle, written at every tick)
// and the positions it is given to (the department tree and list on the right, written by
// 保存). The main window's permission gate reads what this dialog writes.
//
// The rights tree can be ticked only while a group is chosen and no new group is being
// entered: every tick is written for the chosen group at once.

#include "platform/forms/form.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class KeyedTree;
class ListBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StatusBar;
class TextBox;
class TreeNode;
namespace db {
struct Error;
}

class frmRole : public Form {
public:
    frmRole();
    ~frmRole() override;

    // The group panel on the left.
    QGroupBox* Frame1 = nullptr;     // "组策略列表"
    ListBox* List1 = nullptr;        // the groups, "code name"
    QWidget* Picture1 = nullptr;     // the boxes and buttons below the list
    TextBox* Text1 = nullptr;        // 组 编 号 (enabled only while adding)
    TextBox* Text2 = nullptr;        // 组 名 称
    TextBox* Text4 = nullptr;        // 文件级别
    QPlainTextEdit* Text3 = nullptr; // 策略描述
    QPushButton* Command1 = nullptr; // 新增 / 取消
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 删除
    QPushButton* Command4 = nullptr; // 退出

    // The rights tree in the middle.
    QLabel* Label5 = nullptr; // "权限设置"
    KeyedTree* TreeView1 = nullptr;

    // The positions on the right.
    QGroupBox* Frame2 = nullptr; // "对应部门岗位设置"
    KeyedTree* TreeView2 = nullptr;
    ListBox* List3 = nullptr;
    QWidget* Picture2 = nullptr;
    TextBox* Text5 = nullptr;        // 姓名
    QPushButton* Command5 = nullptr; // 添加
    QPushButton* Command6 = nullptr; // 取消
    QPushButton* Command7 = nullptr; // 保存
    QPushButton* Command8 = nullptr; // 定位

    StatusBar* StatusBar2 = nullptr;

    // Groups.
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    // Rights.
    void 权限();
    void TreeView1_NodeCheck(TreeNode* node);
    void TreeView1_BeforeLabelEdit(bool& Cancel);
    void TreeView1_AfterLabelEdit(bool& Cancel, const QString& NewString);
    void TreeView1_MouseUp(Qt::MouseButton button);

    // Positions.
    void 对应岗位();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Text5_KeyPress(int& KeyAscii);
    void TreeView2_DblClick();
    void TreeView2_NodeClick(TreeNode* node);

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    // One entry per node of TreeView1, at the node's index (entry 0 stays empty).
    struct ModuleRecord {
        QString Name;
        QString ApplicationModuleID;
        QString Memo;
        QString SuperiorModuleID;
    };

    // The rights tree from ApplicationModule; reports its own failure.
    void LoadModuleTree();
    void SavePrivilege(const QString& formName, const QString& memo, bool granted);
    void appendRecord(const ModuleRecord& record);
    void clearTicks();
    void addModule();
    void addMenuItem(TreeNode* under);
    void deleteNode(TreeNode* node);

    // Refills List1 and the codes beside it; reports its own failure.
    void loadGroupList();
    // Add mode: the boxes take a new group and Command1 reads "取消".
    void setAddMode(bool adding);
    // The code of the chosen group; empty when none is chosen.
    QString selectedGroupCode() const;
    // Ticks need a chosen group and browse mode; the positions need a chosen group.
    void updateTreesEnabled();
    void leaveAddMode();
    // No group chosen: the boxes, the ticks and the positions emptied.
    void clearChosenGroup();
    // After a write that found the chosen group gone: the list as stored, nothing chosen.
    void relistGroups();

    // The dialog's error box: number and description under the executable's name.
    void showError(const db::Error& error) const;
    // The description alone, under the executable's name.
    void showDescription(const QString& description) const;
    // VB's answer for a list position that does not exist, in the error box.
    void showNoGroupChosen() const;
    // The stamp the group and privilege rows carry in their text column Updatedate.

    bool m_adding = false;
    QStringList m_groupCodes; // GroupID of each line of List1, index for index
    QList<ModuleRecord> m_records;
    QHash<QString, QList<int>> m_recordsByName; // node indexes by entry Name, ascending
};
