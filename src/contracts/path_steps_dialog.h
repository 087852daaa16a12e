#pragma once
// frm合同会签路径详细设置 ("合同会签路径详细设置"): the steps of one countersign path, each a
// department, one of its positions (with its holder), whether that position has the decision
// right, and the step number. A step-by-step (逐级) path numbers its steps 1 … n in list order
// and moves them up and down; a single-level (单级) path lists every step with 0. "新增" proposes
// the next number, "保存" writes the step in the fields (and says so), "删除" asks, deletes and
// renumbers the steps after it in a step-by-step path.
//
// Its opener, the countersign paths dialog, loads it, hands over the context (PathStepsContext)
// and shows it modally; each activation lists the path's steps. After a delete or a move the list
// and the fields are read again, so the fields always show a step as stored.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class KeyedTree;
class QLabel;
class QPushButton;
class TextBox;

struct PathStepsContext {
    QString heading;    // "编辑“number name”的详细路径"
    QString pathNumber; // Label1's tag
    QString typeCode;   // MSFlexGrid2's tag
    bool singleLevel = false;
};

class frm合同会签路径详细设置 : public Form {
public:
    frm合同会签路径详细设置();

    QLabel* Label1 = nullptr; // the heading
    FlexGrid* MSFlexGrid2 = nullptr;
    QLabel* Label21 = nullptr;
    TextBox* Text13 = nullptr; // department, "code name"; from the tree or the list only
    QPushButton* Command10 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    QLabel* Label22 = nullptr;
    ComboBox* Combo5 = nullptr; // position, "code name [holder]"
    std::array<QLabel*, 2> Label23{};
    TextBox* Text14 = nullptr;               // step number
    CheckBox* Check2 = nullptr;              // 具有决策权
    std::array<QPushButton*, 2> Command32{}; // up, down
    QLabel* Label2 = nullptr;                // the path kind's note; its tag "单级" or "逐级"
    QPushButton* Command6 = nullptr;         // 新增 / 取消
    QPushButton* Command9 = nullptr;         // 保存
    QPushButton* Command8 = nullptr;         // 删除
    QPushButton* Command1 = nullptr;         // 关闭

    void SetContext(const PathStepsContext& context);
    QString Label2Tag() const { return m_kindTag; }
    bool Adding() const { return m_adding; }

    void LoadPathSteps();
    void MSFlexGrid2_Click();
    void Command6_Click();
    void Command10_Click();
    void TreeView1_DblClick();
    void Text13_Change();
    void Command9_Click();
    void Command8_Click();
    void Command32_Click(int Index);
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool singleLevel() const { return m_kindTag == QStringLiteral("单级"); }
    void clearFields();
    void showRow(int row);
    void reloadAt(int row);
    // Reports a failed write to a listed step; a step that has gone reloads the list at `row`.
    void reportWriteFailure(const db::Error& error, int row);
    void setAdding(bool adding);

    QString m_pathNumber;
    QString m_typeCode;
    QString m_kindTag;
    bool m_adding = false;
};

// Opens the steps of a path, modal.
void ShowPathSteps(const PathStepsContext& context);
