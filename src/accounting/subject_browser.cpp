/*
 * Holds the registry of hand-back targets keyed by caller word, the open helpers that pre-fill,
 * tag and show the browser, and the browser form itself. Form_Load centres the form and builds the
 * whole subject tree. The first activation selects the node whose code matches the pre-filled
 * code. Node clicks and expansions copy a node's code and name into the read-only boxes, and "选择"
 * passes those boxes to the target found under the tag, then unloads.
 */
#include "accounting/subject_browser.h"

#include "accounting/subject_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kBrowserTitle = QStringLiteral("系统提示");
constexpr double kBrowserWidth = 6210;
constexpr double kBrowserHeight = 6945;

// A function-local static, built on first use and kept for the program's life; it holds one target
// per word, since QHash::insert replaces an existing entry.
QHash<QString, SubjectTarget>& targets()
{
    static QHash<QString, SubjectTarget> registry;
    return registry;
}

void reportError(const QString& description) { ui::MsgBox(description, ui::vbOKOnly + ui::vbInformation, kBrowserTitle); }

} // namespace

void RegisterSubjectTarget(const QString& callerWord, SubjectTarget target)
{
    targets().insert(callerWord, std::move(target));
}

// The returned pointer points into the hash and stays valid only until the registry is changed
// again.
const SubjectTarget* FindSubjectTarget(const QString& callerWord)
{
    if (callerWord.isEmpty())
        return nullptr;
    const auto it = targets().constFind(callerWord);
    return it == targets().constEnd() ? nullptr : &it.value();
}

namespace {

// The tag is set before showing because a modal show returns only after the browser closes.
void show(frm会计科目浏览* browser, const QString& callerWord, BrowserShow how)
{
    browser->SetTag(callerWord);
    if (how == BrowserShow::Modal)
        browser->ShowModal();
    else
        browser->Show();
}

} // namespace

void OpenSubjectBrowser(const QString& callerWord, BrowserShow how)
{
    show(LoadForm<frm会计科目浏览>(), callerWord, how);
}

// The boxes are filled before the show so that Form_Activate finds the pre-filled code.
void OpenSubjectBrowser(const QString& callerWord, BrowserShow how, const QString& code, const QString& name)
{
    frm会计科目浏览* browser = LoadForm<frm会计科目浏览>();
    browser->Text1[0]->SetText(code);
    browser->Text1[1]->SetText(name);
    show(browser, callerWord, how);
}

frm会计科目浏览::frm会计科目浏览() : Form(QStringLiteral("frm会计科目浏览"), TopLevel)
{
    SetCaption(QStringLiteral("会计科目浏览"));
    SetClientSizeTwips(kBrowserWidth, kBrowserHeight);

    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 60, 60, 6045, 5685);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("会计科目"));
    TreeView1->SetImageList(SubjectTreeImages());

    const QStringList captions{QStringLiteral("代码"), QStringLiteral("名称")};
    // Rows are 465 twips apart: the code row sits at top 5940 and the name row at 6405, with each
    // label 60 twips lower to line up with its box text.
    for (int i = 0; i < 2; ++i) {
        const double top = 5940 + i * 465;
        Label1[i] = PlaceLabel(this, captions[i], 120, top + 60, 500, 255, QStringLiteral("Label1_%1").arg(i));
        Text1[i] = PlaceLabelled(Label1[i], new TextBox(this), QStringLiteral("Text1_%1").arg(i), 660, top, 2895, 375);
        Text1[i]->setReadOnly(true);
        QPalette palette = Text1[i]->palette();
        palette.setColor(QPalette::Base, vb::VbColor(vb::kVbScrollBars));
        Text1[i]->setPalette(palette);
    }
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("选择"), 3930, 6120, 1000, 525);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("取消"), 5040, 6120, 1000, 525);

    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(TreeView1, &KeyedTree::Expand, this, [this](TreeNode* node) { TreeView1_Expand(node); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frm会计科目浏览::Form_Load()
{
    // Reset on every load, so the code search runs once per load; later activations leave the
    // selection alone.
    m_firstActivation = true;
    CenterForm(*this);
    // A failed read still opens the browser, with the nodes built up to then.
    if (const auto loaded = LoadSubjectTree(*TreeView1, SubjectTreeOptions::AllSubjects()); !loaded)
        reportError(loaded.error().description);
}

void frm会计科目浏览::Form_Activate()
{
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // The opener's code, as typed: compared exactly, and the boxes stay as they are.
    const QString code = Text1[0]->Text();
    // Nodes are numbered from 1 through Count. The first exact match wins; with no match nothing
    // is selected and the boxes keep their text.
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        TreeNode* node = TreeView1->NodeAt(i);
        if (CodeOfItem(node->Text()) == code) {
            TreeView1->SetSelectedItem(node);
            node->EnsureVisible();
            return;
        }
    }
}

void frm会计科目浏览::copyNode(const TreeNode* node)
{
    // Without a selected item nothing is copied, even when a node is passed.
    if (!TreeView1->SelectedItem() || !node)
        return;
    Text1[0]->SetText(CodeOfItem(node->Text()));
    Text1[1]->SetText(NameOfItem(node->Text()));
}

void frm会计科目浏览::TreeView1_NodeClick(TreeNode* node) { copyNode(node); }

void frm会计科目浏览::TreeView1_Expand(TreeNode* node) { copyNode(node); }

void frm会计科目浏览::Command1_Click()
{
    // With no selection "选择" does nothing and the browser stays open.
    if (!TreeView1->SelectedItem())
        return;
    if (const SubjectTarget* found = FindSubjectTarget(Tag())) {
        // The copy keeps the call sound when the target registers others, because inserting into
        // the hash may invalidate the found pointer.
        const SubjectTarget target = *found; // a target may register others
        target(Text1[0]->Text(), Text1[1]->Text());
    }
    // Runs whether or not a target was found, so an unregistered tag simply closes the browser.
    Unload();
}

void frm会计科目浏览::Command2_Click() { Unload(); }
