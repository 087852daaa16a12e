#pragma once
// frm文件紧急程度及处理时限设置 ("文件紧急程度及处理时限设置"): the urgency levels of documents,
// each with a label, a handling limit in hours (0: none) and the positions exempt from it. The
// grid is edited in place: the label of a new level, the limit of every level (digits and one
// "."), and the exempt positions through the picker panel's check-box tree of every department
// and active position. "保存" writes the current row, "删除" deletes it after asking, ↑ and ↓
// move it; each is written at once, and the stored order (序) is always the order shown.
//
// The main menu shows it as a child window.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class FlexGrid;
class GridCellEditor;
class KeyedTree;
class QFrame;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;

class frm文件紧急程度及处理时限设置 : public Form {
public:
    frm文件紧急程度及处理时限设置();

    // The grid's columns; the codes and the ID are hidden.
    enum : int { colNumber = 0, colLabel = 1, colLimit = 2, colNames = 3, colCodes = 4, colId = 5 };

    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr;               // the cell editor
    QPushButton* Command7 = nullptr;        // the picker of the exempt positions
    QLabel* Picture2 = nullptr;             // the current row's marker
    QPushButton* Command3 = nullptr;        // 添加 / 取消添加
    QPushButton* Command4 = nullptr;        // 保存
    QPushButton* Command5 = nullptr;        // 删除
    std::array<QPushButton*, 2> Command8{}; // ↑, ↓
    QPushButton* Command6 = nullptr;        // 退出
    std::array<QLabel*, 2> Notes{};         // the red and the dark red note
    QFrame* Picture1 = nullptr;             // the picker panel
    // 0 "不受时限限制的岗位", 1 "表示部门", 2 "表示岗位".
    std::array<QLabel*, 3> Label1{};
    std::array<QLabel*, 2> Image1{};
    KeyedTree* TreeView1 = nullptr;
    QPushButton* Command1 = nullptr; // 确定
    QPushButton* Command2 = nullptr; // 取消
    StatusBar* StatusBar1 = nullptr;

    bool Adding() const { return m_adding; }

    db::Status 读取紧急程度设置();
    // After a failed write: when its level has gone, the levels are read again.
    void reloadIfGone(const db::Error& error);
    void 添加岗位信息();

    void MSFlexGrid1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command8_Click(int Index);
    void Command7_Click();
    void Command1_Click();
    void Command2_Click();
    void Command6_Click();

protected:
    void Form_Load() override;

private:
    void setAdding(bool adding);
    // The IDs of the saved levels in the order shown, without `skip`.
    QList<qint64> shownIds(int skip = -1) const;
    void placeMarker();

    GridCellEditor* m_cells = nullptr;
    bool m_adding = false;
};
