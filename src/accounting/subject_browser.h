#pragma once
// frm会计科目浏览 ("会计科目浏览"): the picker through which dialogs of several subsystems let the
// user choose one subject of the whole subject tree. One browser serves one opener at a time;
// its tag is the caller word that names the opener's hand-back target.
//
// An opener (usually through OpenSubjectBrowser):
//   1. optionally pre-fills the code box Text1[0] and the name box Text1[1];
//   2. sets the browser's tag to its caller word (empty: look-up only);
//   3. shows it modally, or modeless and brought to the front.
// On "选择", with a node selected, the browser hands the two boxes (code, name) to the target
// registered under its tag, then closes. A tag nobody registered is look-up only. The boxes are
// the value: a click on a node or its expansion copies that node's code and name into them; the
// name is everything after the code's blank, blanks inside the name included.
//
// Opening it modally while it is shown modeless (for another opener) brings it to the front
// with the new tag; the next "选择" then writes into the new opener.
//
// Targets are registered once, by caller word, by the subsystem that opens the browser:
//
//     RegisterSubjectTarget(QStringLiteral("合同类型设置"), [](const QString& code, const QString& name) {
//         if (auto* opener = LoadedForm<frm合同类型设置>())
//             opener->Text3->SetText(code + u' ' + name);
//     });
//
// A target looks its opener up when it is called: the opener may have been closed meanwhile
// (then it writes nothing).

#include "platform/forms/form.h"

#include <QString>
#include <array>
#include <functional>

class KeyedTree;
class QLabel;
class QPushButton;
class TextBox;
class TreeNode;

using SubjectTarget = std::function<void(const QString& code, const QString& name)>;

// Registers (or replaces) the target of a caller word.
void RegisterSubjectTarget(const QString& callerWord, SubjectTarget target);
// Null when no target has that word (the empty word included).
const SubjectTarget* FindSubjectTarget(const QString& callerWord);

enum class BrowserShow { Modal, Modeless };

// Loads the browser, sets its tag and shows it; a modal show returns once it is closed.
void OpenSubjectBrowser(const QString& callerWord, BrowserShow show);
// The same after pre-filling the code and name boxes (the node with that code is selected on
// opening, the boxes keep what was pre-filled).
void OpenSubjectBrowser(const QString& callerWord, BrowserShow show, const QString& code, const QString& name);

class frm会计科目浏览 : public Form {
public:
    frm会计科目浏览();

    KeyedTree* TreeView1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    std::array<TextBox*, 2> Text1{}; // code, name: locked
    QPushButton* Command1 = nullptr; // 选择
    QPushButton* Command2 = nullptr; // 取消

    void TreeView1_NodeClick(TreeNode* node);
    void TreeView1_Expand(TreeNode* node);
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void copyNode(const TreeNode* node);

    bool m_firstActivation = false;
};
