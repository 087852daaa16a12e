#pragma once
// frmXZ文件默认流转路径设置 ("文件默认流转路径设置"): the default route of one document, the
// positions (each with its department) that a document of that name passes, and the document's
// two routing flags, "允许起草人修改路径" and "部门主管审批", which are written the moment they
// change. Every step is written at once.
//
// A single-level route (every step numbered 0) is picked in one go by ticking positions in the
// tree; a multi-level route (1 … n) grows one step at a time and its steps move up and down.
//
// The document types and names dialog opens it as a child window and points the one open
// instance at a document (PointAt): the number is the dialog's tag, the kind is the tag of the
// heading. Each activation reloads the tree, the steps and the flags of that document.
//
// A step is changed or deleted only when it is shown in the boxes: after a click on its row,
// after a cancelled add (the last step), or after a move (the moved step). A reload shows none.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class CheckBox;
class FlexGrid;
class KeyedTree;
class QLabel;
class QPushButton;
class TextBox;
class TreeNode;

struct DocumentChildContext;

class frmXZ文件默认流转路径设置 : public Form {
public:
    frmXZ文件默认流转路径设置();

    // 0: the heading; 1 "部门", 2 "岗位", 3 "环节序号".
    std::array<QLabel*, 4> Label1{};
    CheckBox* Check3 = nullptr; // "部门主管审批"
    FlexGrid* MSFlexGrid2 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    TextBox* Text13 = nullptr;        // department
    QPushButton* Command10 = nullptr; // shows or hides the tree
    TextBox* Text1 = nullptr;         // position
    CheckBox* Check2 = nullptr;       // "具有审批权限或需要回复"
    TextBox* Text14 = nullptr;        // step number
    std::array<QPushButton*, 2> Command32{};
    CheckBox* Check1 = nullptr; // "允许起草人修改路径"
    QPushButton* Command6 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command1 = nullptr;

    // The kind tag of the heading: "1" single-level, "0" multi-level.
    QString Label1Tag() const { return m_kindTag; }

    // Points the dialog at a document: heading, kind, the move buttons (and for a single-level
    // route the step box reading "1"), the number as its tag. When the kind changes, an add or
    // a selection under the old kind is dropped, so no step of the old kind can be stored.
    void PointAt(const DocumentChildContext& context);
    // Reloads the tree, the steps and the flags of the document (what activation does).
    void ShowRoute();

    // Sets Check3 from 部门主管审批 and returns 修改路径 as 0 or 1.
    db::Result<int> 允许修改();

    void TreeView1_NodeClick(TreeNode* node);
    void TreeView1_DblClick();
    void TreeView1_NodeCheck(TreeNode* node);
    void Command10_Click();
    void MSFlexGrid2_Click();
    void Command6_Click();
    void Command9_Click();
    void Command8_Click();
    void Command32_Click(int Index);
    void Check1_Click();
    void Check3_Click();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    // What "新增" (Command6) stands for.
    enum class AddButton { New, Choose, Cancel, Renew };

    bool singleLevel() const { return m_kindTag == QStringLiteral("1"); }
    void setAddButton(AddButton state);
    void setSelecting(bool selecting);
    void 显示流转环节();
    // Shows the row's step in the boxes (true), or empties them (false, not a step).
    bool showStep(int row);
    void addTickedPositions();
    void saveStep();
    // Reports a failed write to the chosen step; when the step has gone, the steps are read again.
    void reportStepFailure(const db::Error& error);
    void widenColumns(int row, int lastCol);

    QString m_kindTag;
    AddButton m_add = AddButton::New;
    // The single-level selection is on: "保存" reads "取消" and "删除" is disabled.
    bool m_selecting = false;
    // The boxes show the step of the current row, the one a save or delete acts on.
    bool m_stepShown = false;
};

// Opens the dialog for the document of the context, or points the open one at it, and brings it
// to the front.
void OpenRoutingDialog(const DocumentChildContext& context);
// Points the open dialog at the context's document when it shows that document already; does
// nothing when it is not open or shows another one.
void RepointOpenRoutingDialog(const DocumentChildContext& context);
