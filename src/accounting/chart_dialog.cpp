/*
 * Builds and drives the chart-of-accounts window: the subject tree, the boxes of the chosen or new
 * subject, the category frame with its two pop-ups, and the add, delete, save and close buttons.
 * Clicking a tree node reads the subject through ReadChartSubject and fills the boxes; while the
 * add-child switch is down, the clicked node becomes the parent of the subject being added
 * instead. m_adding makes comSave_Click insert rather than update, and m_newCategory makes
 * Command4_Click create rather than save a category. m_loadedCategory holds the category last read
 * or saved, against which a save decides whether to relink the subject. Any write that finds its
 * subject gone calls reloadSubjects.
 */
#include "accounting/chart_dialog.h"

#include "accounting/chart_data.h"
#include "accounting/subject_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// kChartTitle heads the category frame's messages; kChartErrorTitle heads the chart's database
// errors.
const QString kChartTitle = QStringLiteral("系统提示");
const QString kChartErrorTitle = QStringLiteral("提示");
// comAdd's two captions, swapped by setAdding.
const QString kAddTopLevel = QStringLiteral("一级新增");
const QString kChartCancel = QStringLiteral("取消");
// Command3's two captions, swapped when new-category mode starts or ends.
const QString kNewCategory = QStringLiteral("新增类别");
const QString kCancelNewCategory = QStringLiteral("取消新增");
const QString kChildrenRefused = QStringLiteral("你所选择的科目有下级科目不能删除，请删除了全部下级科目后再删除");
const QString kCategoryRequired = QStringLiteral("对应费用类别不能为空,请设置对应费用类别!");

// The switch while it is down: light cyan.
constexpr quint32 kSwitchDownColour = 0xFFFF80;
// The client area, passed to SetClientSizeTwips.
constexpr double kChartWidth = 10920;
constexpr double kChartHeight = 7500;

// The add-child switch: a check box drawn as a push button that stays down, light cyan, while
// it is ticked. A click anywhere on the button toggles it.
class SwitchButton final : public CheckBox {
public:
    using CheckBox::CheckBox;

protected:
    // Draws the check box as a push button. When ticked it is marked sunken and on, and the area
    // one pixel in from each edge is filled with the switch colour before the button is drawn over
    // it.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        if (isChecked()) {
            option.state |= QStyle::State_Sunken | QStyle::State_On;
            option.palette.setColor(QPalette::Button, vb::VbColor(kSwitchDownColour));
            painter.fillRect(rect().adjusted(1, 1, -1, -1), vb::VbColor(kSwitchDownColour));
        } else {
            option.state |= QStyle::State_Raised;
        }
        painter.drawControl(QStyle::CE_PushButton, option);
    }
    // The whole rectangle counts as the button, not only the indicator and text a check box would
    // use.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QGroupBox* frame(QWidget* parent, const QString& title, const QString& name, double left, double top, double width,
                 double height)
{
    return Place(new QGroupBox(title, parent), name, left, top, width, height);
}

} // namespace

frm会计科目设置::frm会计科目设置() : Form(QStringLiteral("frm会计科目设置"), MdiChild)
{
    SetCaption(QStringLiteral("会计科目设置"));
    // A single image list serves both the chart tree and the tax-subject tree.
    const ImageList images = SubjectTreeImages();

    Frame1 = frame(this, QStringLiteral("会计科目"), QStringLiteral("Frame1"), 120, 60, 4320, 7320);
    TreeView1 = Place(new KeyedTree(Frame1), QStringLiteral("TreeView1"), 120, 300, 4080, 6900);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("会计科目"));
    TreeView1->SetImageList(images);

    Check1 = Place(new SwitchButton(QStringLiteral("新增下级科目"), this), QStringLiteral("Check1"), 9180, 150, 1560, 420);

    const QStringList captions{QStringLiteral("科目代号"), QStringLiteral("科目名称"), QStringLiteral("上级科目代号"),
                               QStringLiteral("备注信息")};
    // Four label and box rows, 480 twips apart from 780 (the third row, for example, at 780 + 2 ×
    // 480 = 1740). The remark box in row 3 is 690 tall instead of 345 and is top-aligned below.
    for (int i = 0; i < 4; ++i) {
        const double top = 780 + i * 480;
        Label1[i] = PlaceLabel(this, captions[i], 4680, top + 45, 1320, 255, QStringLiteral("Label1_%1").arg(i));
        Text1[i] = PlaceLabelled(Label1[i], new TextBox(this), QStringLiteral("Text1_%1").arg(i), 6060, top, 4680,
                                 i == 3 ? 690 : 345);
    }
    Text1[3]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame3 = frame(this, QStringLiteral("科目属性"), QStringLiteral("Frame3"), 4680, 3030, 3240, 720);
    Check2 = Place(new CheckBox(QStringLiteral("预算"), Frame3), QStringLiteral("Check2"), 180, 330, 900, 300);
    Check3 = Place(new CheckBox(QStringLiteral("非预算"), Frame3), QStringLiteral("Check3"), 1140, 330, 1080, 300);
    Check6 = Place(new CheckBox(QStringLiteral("其他"), Frame3), QStringLiteral("Check6"), 2280, 330, 900, 300);
    QLabel* expenseLabel = PlaceLabel(this, QStringLiteral("支出项目"), 8160, 3360, 960, 255, QStringLiteral("Label2"));
    Option1 = Place(new OptionButton(QStringLiteral("是"), this), QStringLiteral("Option1"), 9180, 3330, 720, 300);
    Option2 = Place(new OptionButton(QStringLiteral("否"), this), QStringLiteral("Option2"), 9960, 3330, 720, 300);
    // The option buttons are not labelled by the "支出项目" label, so its text is given to them as
    // their accessible description.
    Option1->setAccessibleDescription(expenseLabel->text());
    Option2->setAccessibleDescription(expenseLabel->text());

    // The category frame.
    Frame2 = frame(this, QStringLiteral("科目对应费用类别和税额科目"), QStringLiteral("Frame2"), 4680, 3870, 6060, 2160);
    const QStringList frameCaptions{QStringLiteral("对应费用类别"), QStringLiteral("对应税额科目")};
    // Two read-only rows at 390 and 870. The category box becomes editable only in new-category
    // mode (Command3_Click).
    for (int i = 0; i < 2; ++i) {
        const double top = 390 + i * 480;
        QLabel* label = PlaceLabel(Frame2, frameCaptions[i], 180, top + 45, 1260, 255, QStringLiteral("Label3_%1").arg(i));
        Text3[i] = PlaceLabelled(label, new TextBox(Frame2), QStringLiteral("Text3_%1").arg(i), 1440, top, 3960, 345);
        Text3[i]->setReadOnly(true);
    }
    // The two drop buttons sit at the right end of the two box rows, at 390 and 870.
    Command5 = PlaceDropButton(Frame2, QStringLiteral("Command5"), QStringLiteral("选择费用类别"), 5400, 390, 330, 345);
    Command6 = PlaceDropButton(Frame2, QStringLiteral("Command6"), QStringLiteral("选择税额科目"), 5400, 870, 330, 345);
    Command3 = PlaceButton(Frame2, QStringLiteral("Command3"), kNewCategory, 1440, 1500, 1260, 420);
    Command4 = PlaceButton(Frame2, QStringLiteral("Command4"), QStringLiteral("保存"), 2820, 1500, 1080, 420);
    Command7 = PlaceButton(Frame2, QStringLiteral("Command7"), QStringLiteral("删除对应类别"), 4020, 1500, 1710, 420);

    // The pop-ups stand in the dialog, over everything, placed from the frame when shown.
    List1 = Place(new ListBox(this), QStringLiteral("List1"), 0, 0, 3960, 2400);
    List1->setAccessibleName(QStringLiteral("费用类别"));
    List1->hide();
    TreeView2 = Place(new KeyedTree(this), QStringLiteral("TreeView2"), 0, 0, 5400, 3300);
    TreeView2->setHeaderHidden(true);
    TreeView2->setAccessibleName(QStringLiteral("税额科目"));
    TreeView2->SetImageList(images);
    TreeView2->hide();

    comAdd = PlaceButton(this, QStringLiteral("comAdd"), kAddTopLevel, 5520, 6180, 1200, 450);
    comDel = PlaceButton(this, QStringLiteral("comDel"), QStringLiteral("删除科目"), 6840, 6180, 1200, 450);
    comSave = PlaceButton(this, QStringLiteral("comSave"), QStringLiteral("确定"), 8160, 6180, 1200, 450);
    comClose = PlaceButton(this, QStringLiteral("comClose"), QStringLiteral("退出"), 9480, 6180, 1200, 450);
    Label1_5 = PlaceLabel(this, QStringLiteral("*注意：科目代号只能输入数字和小数点号。"), 4680, 6840, 6060, 255,
                          QStringLiteral("Label1_5"));
    QPalette blueText = Label1_5->palette();
    blueText.setColor(QPalette::WindowText, vb::VbColor(vb::kVbBlue));
    Label1_5->setPalette(blueText);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kChartWidth, kChartHeight);

    // The key filter is attached only to the code box.
    SetKeyPress(Text1[0], [this](int& KeyAscii) { KeyNum(KeyAscii, Text1[0]); });

    // The clicked node is ignored; the handler reads the selection itself.
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode*) { TreeView1_NodeClick(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(comAdd, &QPushButton::clicked, this, [this] { comAdd_Click(); });
    connect(comSave, &QPushButton::clicked, this, [this] { comSave_Click(); });
    connect(comDel, &QPushButton::clicked, this, [this] { comDel_Click(); });
    connect(comClose, &QPushButton::clicked, this, [this] { comClose_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(List1, &ListBox::DblClick, this, [this] { List1_DblClick(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(TreeView2, &KeyedTree::DblClick, this, [this] { TreeView2_DblClick(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });

    // As the dialog opens: "预算" ticked, "否" chosen, nothing to delete.
    Check2->SetValue(CheckBox::vbChecked);
    Option2->SetValue(true);
    comDel->setEnabled(false);
}

void frm会计科目设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    // The category frame starts empty, before any subject has been read.
    Text3[0]->clear();
    Text3[1]->clear();
    TreeView1->Clear();
    // A failure while opening leaves the dialog usable with what was read.
    if (const auto loaded = LoadSubjectTree(*TreeView1, SubjectTreeOptions::AllSubjects()); !loaded)
        ReportDbError(loaded.error(), kChartErrorTitle);
    // A failed read is reported inside loadCategoryList, so it needs no check here.
    loadCategoryList();
    if (const auto loaded = LoadSubjectTree(*TreeView2, SubjectTreeOptions::ActiveSubjects()); !loaded)
        ReportDbError(loaded.error(), kChartErrorTitle);
    // The frame is only enabled by a click on a chart node.
    Frame2->setEnabled(false);
    // The parent box is never typed into; it is filled only from a clicked node.
    Text1[2]->setEnabled(false);
    QFont bold = Text1[2]->font();
    bold.setBold(true);
    Text1[2]->setFont(bold);
}

int frm会计科目设置::KeyNum(int& KeyAscii, const QWidget* /*box*/)
{
    // Digits, backspace (8), '.', Enter (13) and '-' pass. Any other key is set to 0 in place,
    // followed by a short beep, and 0 is returned.
    const bool passes = (KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == 8 || KeyAscii == '.' || KeyAscii == 13
                     || KeyAscii == '-';
    if (passes)
        return KeyAscii;
    KeyAscii = 0;
    ui::Beep(600, 50);
    return 0;
}

// ---- the chart ----

void frm会计科目设置::setCodeBoxLocked(bool locked)
{
    // Locked means disabled and bold. A shown subject's code is locked because the update is keyed
    // on that code.
    Text1[0]->setEnabled(!locked);
    QFont font = Text1[0]->font();
    font.setBold(locked);
    Text1[0]->setFont(font);
}

void frm会计科目设置::setAdding(bool adding)
{
    // m_adding decides whether comSave_Click inserts or updates, and comAdd's caption shows which
    // mode is on.
    m_adding = adding;
    comAdd->setText(adding ? kChartCancel : kAddTopLevel);
}

void frm会计科目设置::resetFlags()
{
    // The same defaults the constructor sets; the expense option buttons are left as they are.
    Check2->SetValue(CheckBox::vbChecked);
    Check3->SetValue(CheckBox::vbUnchecked);
    Check6->SetValue(CheckBox::vbUnchecked);
}

void frm会计科目设置::clearBoxes()
{
    for (TextBox* box : Text1)
        box->clear();
}

QString frm会计科目设置::selectedCode() const
{
    // Node keys are "$" followed by the code (see comSave_Click), so mid(1) leaves the code; with
    // no selection the result is empty.
    const TreeNode* node = TreeView1->SelectedItem();
    return node ? node->Key().mid(1) : QString();
}

void frm会计科目设置::TreeView1_NodeClick()
{
    // The frame is enabled on every click, even when the read below fails or finds nothing.
    Frame2->setEnabled(true);
    if (TreeView1->SelectedItem()) {
        const db::Result<std::optional<ChartSubject>> read = ReadChartSubject(selectedCode());
        if (!read) {
            ReportDbError(read.error(), kChartErrorTitle);
            return;
        }
        // A subject no longer stored gives nullopt, and the boxes keep what they showed.
        if (const std::optional<ChartSubject>& subject = *read) {
            // The parent's code also prefills the code box, with the cursor at its end, so only
            // the child's suffix needs typing. For example, clicking 5501 leaves "5501" and typing
            // "01" gives 550101.
            if (Check1->Value() == CheckBox::vbChecked) {
                // The clicked subject becomes the parent of the one to be added.
                resetFlags();
                Text1[2]->SetText(subject->code);
                Text1[0]->SetText(subject->code);
                Text1[0]->setCursorPosition(int(subject->code.size()));
                setCodeBoxLocked(false);
                comDel->setEnabled(false);
            } else {
                // Editing: every box and the category frame show the stored subject, and its code
                // is locked so the save updates this subject only.
                Text1[0]->SetText(subject->code);
                Text1[1]->SetText(subject->name);
                Text1[2]->SetText(subject->parentCode);
                Check2->SetValue(subject->budget ? CheckBox::vbChecked : CheckBox::vbUnchecked);
                Check3->SetValue(subject->nonBudget ? CheckBox::vbChecked : CheckBox::vbUnchecked);
                Check6->SetValue(subject->other ? CheckBox::vbChecked : CheckBox::vbUnchecked);
                (subject->expense ? Option1 : Option2)->SetValue(true);
                Text1[3]->SetText(subject->remark);
                showCategory(subject->category, subject->taxCode, subject->taxName, subject->taxSubjectFound);
                setCodeBoxLocked(true);
                setAdding(false);
                comAdd->setEnabled(true);
                comDel->setEnabled(true);
            }
        }
    }
    if (Text1[0]->isEnabled())
        Text1[0]->setFocus();
}

void frm会计科目设置::comAdd_Click()
{
    // This starts a top-level add: the switch is raised, and the boxes are cleared so the empty
    // parent box stores a NULL parent.
    if (!m_adding) {
        Check1->SetValue(CheckBox::vbUnchecked);
        resetFlags();
        setAdding(true);
        clearBoxes();
        setCodeBoxLocked(false);
        Text1[0]->setFocus();
        comDel->setEnabled(false);
    } else {
        // This cancels the add. The boxes keep their text, but saving now takes the update path,
        // which refuses a code that is not the selected node's.
        Check1->SetValue(CheckBox::vbUnchecked);
        setCodeBoxLocked(false);
        setAdding(false);
    }
}

void frm会计科目设置::Check1_Click()
{
    if (Check1->Value() == CheckBox::vbChecked) {
        // A ticked switch with an empty tree only shows a message.
        if (TreeView1->Count() == 0) {
            ui::MsgBox(QStringLiteral("请在科目列表框中选择要添加的下级科目科目!"), ui::vbOKOnly + ui::vbInformation);
            return;
        }
        // With no selection, the node at index 1 is selected and used as the parent.
        if (!TreeView1->SelectedItem()) {
            ui::MsgBox(QStringLiteral("请选择上级科目"), ui::vbOKOnly);
            TreeView1->SetSelectedItem(TreeView1->NodeAt(1));
        }
        TreeView1_NodeClick();
        setAdding(true);
        // comAdd is disabled while a child is being added, so a top-level add cannot start in the
        // middle of one.
        comAdd->setEnabled(false);
        setCodeBoxLocked(false);
        // The clicked parent's name would otherwise be taken for the new subject's.
        Text1[1]->clear();
    } else {
        // Lowering the switch ends the add and clears the boxes.
        setAdding(false);
        comAdd->setEnabled(true);
        clearBoxes();
        setCodeBoxLocked(false);
    }
}

void frm会计科目设置::comSave_Click()
{
    const QString code = Text1[0]->Text();
    // The code and the name are required on both paths; the remark may be empty.
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("科目代号不为空!"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
    if (Text1[1]->Text().isEmpty()) {
        ui::MsgBox(QStringLiteral("科目名称不能为空!"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
    SubjectFields fields;
    fields.name = Text1[1]->Text();
    fields.budget = Check2->Value() == CheckBox::vbChecked;
    fields.nonBudget = Check3->Value() == CheckBox::vbChecked;
    fields.other = Check6->Value() == CheckBox::vbChecked;
    fields.expense = Option1->Value();
    fields.remark = Text1[3]->Text();
    const bool underParent = Check1->Value() == CheckBox::vbChecked;

    if (m_adding) {
        if (underParent && TreeView1->Count() == 0) {
            ui::MsgBox(QStringLiteral("请选择新增下级科目的上级科目!"), ui::vbOKOnly + ui::vbInformation);
            return;
        }
        // Empty for a top-level subject, which the insert stores as NULL.
        const QString parentCode = Text1[2]->Text();
        const db::Result<SubjectInsert> inserted = InsertChartSubject(code, parentCode, fields);
        if (!inserted) {
            ReportDbError(inserted.error(), kChartErrorTitle);
            // Another user deleted the parent: the trees show what is stored.
            if (inserted.error().isRowNotFound())
                reloadSubjects();
            return;
        }
        // The boxes are kept so only the code needs retyping.
        if (*inserted == SubjectInsert::CodeTaken) {
            ui::MsgBox(QStringLiteral("科目代号重复,请重新输入!"), ui::vbOKOnly + ui::vbInformation);
            return;
        }
        const QString key = QStringLiteral("$") + code;
        const QString text = CodeNameLine(code, fields.name);
        // The new node is keyed "$" plus its code, the form selectedCode strips. In child mode it
        // goes under the parent's key: code 550101 with parent 5501 becomes "$550101" under
        // "$5501".
        NodeResult added = underParent ? TreeView1->Add(QStringLiteral("$") + parentCode, KeyedTree::Relation::Child,
                                                        key, text, kSubjectImage)
                                       : TreeView1->AddRoot(key, text, kSubjectImage);
        if (!added) {
            // A tree error is shown in the same box as database errors by copying its number and
            // description into a db::Error.
            ReportDbError(db::Error{added.error().number, added.error().description}, kChartErrorTitle);
            return;
        }
        if (ui::MsgBox(QStringLiteral("会计科目信息已经保存完毕,是否继续新增!"), ui::vbYesNo + ui::vbQuestion)
            == ui::vbYes) {
            Text1[0]->clear();
            Text1[1]->clear();
            // "Yes" keeps the mode. In child mode the code box is prefilled again with the
            // parent's code; a top-level add empties the parent box.
            if (underParent) {
                Text1[0]->SetText(Text1[2]->Text());
                Text1[0]->setCursorPosition(int(Text1[0]->Text().size()));
            } else {
                Text1[2]->clear();
            }
            Text1[3]->clear();
        } else {
            Check1->SetValue(CheckBox::vbUnchecked);
            resetFlags();
            setAdding(false);
            clearBoxes();
        }
        Text1[0]->setFocus();
        // The tax-subject tree is reloaded so the picker reflects the insert.
        loadTaxTree();
        return;
    }

    // Only the subject the boxes show is changed: an abandoned entry, or boxes typed before any
    // subject was chosen, never overwrite another subject.
    if (TreeView1->Count() == 0 || !TreeView1->SelectedItem() || code != selectedCode()) {
        ui::MsgBox(QStringLiteral("无科目可以修改!"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
    // The category written is whatever the frame's box shows, an empty box writing NULL.
    if (const db::Status updated = UpdateChartSubject(code, fields, Text3[0]->Text()); !updated) {
        ReportDbError(updated.error(), kChartErrorTitle);
        if (updated.error().isRowNotFound())
            reloadSubjects();
        return;
    }
    // Only the node's text changes; the tree is not reloaded.
    TreeView1->SelectedItem()->SetText(CodeNameLine(code, fields.name));
    loadTaxTree();
}

void frm会计科目设置::comDel_Click()
{
    TreeNode* node = TreeView1->SelectedItem();
    if (!node)
        return;
    // The tree's own children are checked first; DeleteChartSubject checks the database again
    // below.
    if (node->Children() > 0) {
        ui::MsgBox(kChildrenRefused, ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    const QString code = selectedCode();
    if (ui::MsgBox(QStringLiteral("是否要删除  科目代号为= ") + code + QStringLiteral("的信息？"),
                   ui::vbYesNo + ui::vbInformation)
        != ui::vbYes)
        return;
    const db::Result<SubjectDelete> deleted = DeleteChartSubject(code);
    if (!deleted) {
        ReportDbError(deleted.error(), kChartErrorTitle);
        if (deleted.error().isRowNotFound())
            reloadSubjects();
        return;
    }
    if (*deleted == SubjectDelete::HasChildren) {
        // Children added since the tree was loaded.
        ui::MsgBox(kChildrenRefused, ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    // After the delete, the first remaining node is selected and shown; with none left, the dialog
    // returns to an empty state.
    TreeView1->Remove(node);
    if (TreeView1->Count() > 0) {
        TreeView1->SetSelectedItem(TreeView1->NodeAt(1));
        TreeView1_NodeClick();
    } else {
        setAdding(false);
        clearBoxes();
        setCodeBoxLocked(false);
        comDel->setEnabled(false);
    }
    ui::MsgBox(QStringLiteral("删除成功!"), ui::vbOKOnly + ui::vbInformation);
    loadTaxTree();
}

void frm会计科目设置::comClose_Click() { Unload(); }

// ---- the category frame ----

void frm会计科目设置::reportFrameError(int number, const QString& description)
{
    // Category-frame failures go to a message box titled kChartTitle, unlike the chart's
    // ReportDbError.
    ui::MsgBox(QStringLiteral("错误码: %1 错误描述: %2").arg(number).arg(description), ui::vbOKOnly + ui::vbInformation,
               kChartTitle);
}

void frm会计科目设置::showCategory(const QString& category, const QString& taxCode, const QString& taxName, bool taxFound)
{
    Text3[0]->SetText(category);
    // Remembers the stored category, so Command4_Click relinks the subject only when the box shows
    // a different one.
    m_loadedCategory = category;
    // A tax subject deleted from the chart shows as its code alone.
    Text3[1]->SetText(taxCode.isEmpty() ? QString() : taxFound ? CodeNameLine(taxCode, taxName) : taxCode);
}

bool frm会计科目设置::loadCategoryList()
{
    // Cleared first, so a failed read leaves the list empty rather than stale.
    List1->Clear();
    const db::Result<QStringList> names = ReadActiveCategoryNames();
    if (!names) {
        reportFrameError(names.error().number, names.error().description);
        return false;
    }
    for (const QString& name : *names)
        List1->AddItem(name, name);
    // The first name is selected, so List1->Text() has a value before any click.
    if (List1->ListCount() > 0)
        List1->SetListIndex(0);
    return true;
}

void frm会计科目设置::reloadSubjects()
{
    // The subject the boxes named has gone: both trees show what is stored. A subject being
    // added keeps its boxes; a subject shown for editing is no longer there to show.
    TreeView1->Clear();
    if (const auto loaded = LoadSubjectTree(*TreeView1, SubjectTreeOptions::AllSubjects()); !loaded)
        ReportDbError(loaded.error(), kChartErrorTitle);
    loadTaxTree();
    // Nothing below runs while adding.
    if (m_adding)
        return;
    clearBoxes();
    setCodeBoxLocked(false);
    // With the boxes emptied there is nothing to delete, and the frame is disabled until a node is
    // clicked again.
    comDel->setEnabled(false);
    Text3[0]->clear();
    Text3[1]->clear();
    m_loadedCategory.clear();
    Frame2->setEnabled(false);
}

bool frm会计科目设置::loadTaxTree()
{
    // Returns false after reporting the error.
    if (const auto loaded = LoadSubjectTree(*TreeView2, SubjectTreeOptions::ActiveSubjects()); !loaded) {
        ReportDbError(loaded.error(), kChartErrorTitle);
        return false;
    }
    return true;
}

namespace {

// Shows a hidden pop-up or hides a shown one, in front of everything.
void toggle(QWidget& popup)
{
    // raise() is also called on hiding; it only matters when the pop-up is shown.
    popup.setVisible(!popup.isVisible());
    popup.raise();
}

} // namespace

void frm会计科目设置::Command5_Click()
{
    // Left edge on the category box's, bottom edge on its top.
    const double left = TwipsLeft(*Frame2) + TwipsLeft(*Text3[0]);
    const double bottom = TwipsTop(*Frame2) + TwipsTop(*Text3[0]);
    // With the constructor's placement: bottom = 3870 + 390 = 4260, so the 2400-tall list's top is
    // at 1860 and it opens upward, ending at the category box.
    TwipsMove(*List1, left, bottom - TwipsHeight(*List1));
    toggle(*List1);
}

void frm会计科目设置::List1_DblClick()
{
    // An empty selection also clears the tax box.
    const QString category = List1->Text();
    Text3[0]->SetText(category);
    List1->hide();
    // The category's own tax subject comes with it, so that "保存" keeps it rather than writing
    // the previous category's over it.
    if (category.isEmpty()) {
        Text3[1]->clear();
        return;
    }
    const db::Result<std::optional<CategoryTax>> tax = ReadCategoryTax(category);
    if (!tax) {
        reportFrameError(tax.error().number, tax.error().description);
        return;
    }
    // A category gone since the list was read gives an empty tax, which clears the box.
    const CategoryTax found = tax->value_or(CategoryTax{});
    Text3[1]->SetText(found.taxCode.isEmpty() ? QString()
                      : found.taxSubjectFound ? CodeNameLine(found.taxCode, found.taxName)
                                              : found.taxCode);
}

void frm会计科目设置::Command6_Click()
{
    // Left edge on the frame's, bottom edge on the tax-subject box's top.
    const double left = TwipsLeft(*Frame2);
    const double bottom = TwipsTop(*Frame2) + TwipsTop(*Text3[1]);
    // With the constructor's placement: bottom = 3870 + 870 = 4740, so the 3300-tall tree's top is
    // at 1440.
    TwipsMove(*TreeView2, left, bottom - TwipsHeight(*TreeView2));
    toggle(*TreeView2);
}

void frm会计科目设置::TreeView2_DblClick()
{
    const TreeNode* node = TreeView2->SelectedItem();
    if (!node)
        return;
    // The node's text goes into the box as shown; Command4_Click gets the code back out of it with
    // CodeOfItem.
    Text3[1]->SetText(node->Text());
    TreeView2->hide();
}

void frm会计科目设置::Command3_Click()
{
    // New-category mode: the category box becomes editable and empty, and both pop-ups are hidden
    // so no name is picked instead of typed.
    if (!m_newCategory) {
        m_newCategory = true;
        Command3->setText(kCancelNewCategory);
        Text3[0]->clear();
        Text3[0]->setReadOnly(false);
        List1->hide();
        TreeView2->hide();
        Text3[0]->setFocus();
    } else {
        // Cancel puts back the subject's own category and locks the box again.
        m_newCategory = false;
        Command3->setText(kNewCategory);
        Text3[0]->SetText(m_loadedCategory);
        Text3[0]->setReadOnly(true);
    }
}

void frm会计科目设置::Command4_Click()
{
    // Both boxes are locked again before the checks, whatever the outcome.
    Text3[0]->setReadOnly(true);
    Text3[1]->setReadOnly(true);
    const QString taxCode = CodeOfItem(Text3[1]->Text());
    const QString category = Text3[0]->Text();
    const QString subjectCode = Text1[0]->Text();
    // The subject is relinked only when the box differs from the loaded category. With loaded "A"
    // and box "A" only the tax subject is saved; with box "B", or a newly created name, the
    // subject is also linked to it.
    const bool link = category != m_loadedCategory;
    // A name of spaces only is refused as empty.
    if (vb::Trim(category).isEmpty()) {
        ui::MsgBox(kCategoryRequired, ui::vbOKOnly + ui::vbInformation, kChartTitle);
        Text3[0]->setFocus();
        return;
    }
    const bool creating = m_newCategory;
    if (creating) {
        // New-category mode ends here, whatever follows.
        m_newCategory = false;
        Command3->setText(kNewCategory);
    }
    const db::Result<CategorySave> saved = creating ? CreateCategory(category, taxCode, subjectCode, link)
                                                    : SaveCategoryTax(category, taxCode, subjectCode, link);
    if (!saved) {
        reportFrameError(saved.error().number, saved.error().description);
        if (saved.error().isRowNotFound())
            reloadSubjects();
        return;
    }
    switch (*saved) {
    case CategorySave::CategoryExists:
        ui::MsgBox(QStringLiteral("新增的费用类别名称已存在,请核对!"), ui::vbOKOnly + ui::vbInformation, kChartTitle);
        Text3[0]->setFocus();
        return;
    case CategorySave::CategoryMissing:
        // Stopped or removed by someone else since the list was read: nothing was written.
        ui::MsgBox(QStringLiteral("对应费用类别不存在,请重新选择!"), ui::vbOKOnly + ui::vbInformation, kChartTitle);
        // The list is reloaded so the gone category drops out of it.
        loadCategoryList();
        return;
    case CategorySave::Saved: break;
    }
    // The subject's category now: what "取消新增" puts back.
    m_loadedCategory = category;
    // Only a created category adds a name to the list.
    if (creating)
        loadCategoryList();
}

void frm会计科目设置::Command7_Click()
{
    // Nothing happens in new-category mode or with no subject code in the box.
    if (m_newCategory || Text1[0]->Text().isEmpty())
        return;
    if (ui::MsgBox(QStringLiteral("你确定要删除科目【") + Text1[1]->Text() + QStringLiteral("】的对应费用类别吗?"),
                   ui::vbYesNo + ui::vbExclamation, kChartTitle)
        != ui::vbYes)
        return;
    if (const db::Status removed = RemoveSubjectCategory(Text1[0]->Text()); !removed) {
        reportFrameError(removed.error().number, removed.error().description);
        if (removed.error().isRowNotFound())
            reloadSubjects();
        return;
    }
    // The frame is emptied only after the database write succeeds.
    Text3[0]->clear();
    m_loadedCategory.clear();
    Text3[1]->clear();
}
