#include "organisation/position_categories_dialog.h"

#include "organisation/department_tree.h"
#include "organisation/position_categories_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

const QString kSystemTitle = QStringLiteral("系统提示");
const QString kDeleteTitle = QStringLiteral("汀岫2008版");
const QString kPositionCategoriesErrorTitle = QStringLiteral("提示");
const QString kPositionCategoriesAdd = QStringLiteral("新增");
const QString kPositionCategoriesCancel = QStringLiteral("取消");
const QString kAutoCode = QStringLiteral("<编号自动生成>");
constexpr int kMaxText = 50;

// Client area of the dialog, status bar excluded, in twips.
constexpr double kPositionCategoriesWidth = 9000;
constexpr double kPositionCategoriesHeight = 6240;

QLabel* redLabel(QWidget* parent, const QString& text, double left, double top, double width)
{
    QLabel* label = PlaceLabel(parent, text, left, top, width, 255);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

bool isBlank(const QString& text) { return vb::Trim(text).isEmpty(); }

} // namespace

frm岗位设置::frm岗位设置() : Form(QStringLiteral("frm岗位设置"), TopLevel)
{
    SetCaption(QStringLiteral("岗位类别设置"));

    // Attribute filter and the attribute panel's opener.
    QLabel* attributeLabel = PlaceLabel(this, QStringLiteral("岗位属性"), 240, 270, 900, 255);
    Combo1 = Place(new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"), 1140, 210, 3060, 330);
    LabelFor(attributeLabel, Combo1);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("编辑岗位属性"), 4320, 195, 1500, 360);
    cmdExit = PlaceButton(this, QStringLiteral("cmdExit"), QStringLiteral("退出"), 7560, 195, 1200, 360);

    // Category list.
    QLabel* listLabel = PlaceLabel(this, QStringLiteral("岗位类别"), 240, 780, 1000, 255);
    Check1 = Place(new CheckBox(QStringLiteral("无岗位性质列表"), this), QStringLiteral("Check1"), 1500, 750, 2300, 300);
    List1 = Place(new ListBox(this), QStringLiteral("List1"), 240, 1110, 3540, 4500);
    LabelFor(listLabel, List1);

    // The shown category.
    constexpr double labelLeft = 4020;
    constexpr double boxLeft = 5460;
    constexpr double boxWidth = 3300;
    QLabel* numberLabel = PlaceLabel(this, QStringLiteral("岗位类别编号"), labelLeft, 1140, 1300, 255);
    redLabel(this, QStringLiteral("*"), labelLeft + 1290, 1140, 150);
    txtNumber = Place(new TextBox(this), QStringLiteral("txtNumber"), boxLeft, 1095, boxWidth, 330);
    txtNumber->setMaxLength(kMaxText);
    LabelFor(numberLabel, txtNumber);
    QLabel* nameLabel = PlaceLabel(this, QStringLiteral("岗位类别名称"), labelLeft, 1590, 1300, 255);
    redLabel(this, QStringLiteral("*"), labelLeft + 1290, 1590, 150);
    txtName = Place(new TextBox(this), QStringLiteral("txtName"), boxLeft, 1545, boxWidth, 330);
    txtName->setMaxLength(kMaxText);
    LabelFor(nameLabel, txtName);
    QLabel* memoLabel = PlaceLabel(this, QStringLiteral("岗位职责描述"), labelLeft, 2040, 1300, 255);
    txtMemo = Place(new QPlainTextEdit(this), QStringLiteral("txtMemo"), boxLeft, 1995, boxWidth, 900);
    txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMemo->setTabChangesFocus(true);
    LabelFor(memoLabel, txtMemo);
    connect(txtMemo, &QPlainTextEdit::textChanged, this, [this] {
        // The column holds 50 characters; typing stops there as in a one-line box.
        const QString text = txtMemo->toPlainText();
        if (text.size() > kMaxText) {
            const QSignalBlocker block(txtMemo);
            txtMemo->setPlainText(text.left(kMaxText));
            txtMemo->moveCursor(QTextCursor::End);
        }
    });
    Check4 = Place(new CheckBox(QStringLiteral("非通知、公告等阅处对象"), this), QStringLiteral("Check4"), labelLeft,
                   3000, 4000, 300);
    Check2 = Place(new CheckBox(QStringLiteral("员工录用及转正部门主管审批"), this), QStringLiteral("Check2"),
                   labelLeft, 3345, 4000, 300);
    Check3 = Place(new CheckBox(QStringLiteral("人事信息修改部门主管审批"), this), QStringLiteral("Check3"), labelLeft,
                   3690, 4000, 300);
    cmdAdd = PlaceButton(this, QStringLiteral("cmdAdd"), kPositionCategoriesAdd, labelLeft, 4140, 1300, 360);
    cmdOk = PlaceButton(this, QStringLiteral("cmdOk"), QStringLiteral("确定"), labelLeft + 1720, 4140, 1300, 360);
    cmdDel = PlaceButton(this, QStringLiteral("cmdDel"), QStringLiteral("删除"), labelLeft + 3440, 4140, 1300, 360);

    // The attribute of the shown category alone.
    QLabel* changeLabel = PlaceLabel(this, QStringLiteral("变更岗位属性"), labelLeft, 4740, 1300, 255);
    Text2 = Place(new TextBox(this), QStringLiteral("Text2"), boxLeft, 4695, boxWidth, 330);
    Text2->setReadOnly(true);
    LabelFor(changeLabel, Text2);
    Command6 = PlaceDropButton(this, QStringLiteral("Command6"), QStringLiteral("选择变更岗位属性"),
                               boxLeft + boxWidth - 285, 4720, 270, 280);
    Command7 = PlaceButton(this, QStringLiteral("Command7"), QStringLiteral("调整岗位属性确定"), boxLeft, 5145,
                           boxWidth, 360);
    List2 = Place(new ListBox(this), QStringLiteral("List2"), boxLeft, 2000, boxWidth, 1800);
    List2->setAccessibleName(QStringLiteral("变更岗位属性列表"));
    List2->hide();

    redLabel(this, QStringLiteral("* 为必填字段。"), 240, 5800, 1800);
    redLabel(this, QStringLiteral("岗位类别编号不能重复。"), 2160, 5800, 2600);
    redLabel(this, QStringLiteral("岗位类别名称不能重复。"), 4860, 5800, 2600);

    // The attribute panel, over the category list when shown.
    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 1140, 600, 5400, 1620);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Raised);
    Picture1->setAutoFillBackground(true);
    QLabel* panelTitle = PlaceLabel(Picture1, QStringLiteral("岗位属性编辑"), 120, 90, 3000, 255);
    QFont titleFont = panelTitle->font();
    titleFont.setBold(true);
    panelTitle->setFont(titleFont);
    QLabel* codeLabel = PlaceLabel(Picture1, QStringLiteral("编号"), 120, 480, 600, 255);
    Text1[0] = Place(new TextBox(Picture1), QStringLiteral("Text1_0"), 720, 435, 1800, 330);
    Text1[0]->setReadOnly(true);
    LabelFor(codeLabel, Text1[0]);
    QLabel* attributeNameLabel = PlaceLabel(Picture1, QStringLiteral("名称"), 2640, 480, 600, 255);
    Text1[1] = Place(new TextBox(Picture1), QStringLiteral("Text1_1"), 3240, 435, 2000, 330);
    LabelFor(attributeNameLabel, Text1[1]);
    Command2 = PlaceButton(Picture1, QStringLiteral("Command2"), kPositionCategoriesAdd, 720, 1020, 1000, 360);
    Command3 = PlaceButton(Picture1, QStringLiteral("Command3"), QStringLiteral("确定"), 1860, 1020, 1000, 360);
    Command4 = PlaceButton(Picture1, QStringLiteral("Command4"), QStringLiteral("删除"), 3000, 1020, 1000, 360);
    Command5 = PlaceButton(Picture1, QStringLiteral("Command5"), kPositionCategoriesCancel, 4140, 1020, 1000, 360);
    Picture1->hide();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kPositionCategoriesWidth, kPositionCategoriesHeight);

    txtNumber->setEnabled(false);
    cmdAdd->setEnabled(false);
    cmdOk->setEnabled(false);
    cmdDel->setEnabled(false);
    Command7->setEnabled(false);

    connect(Combo1, &ComboBox::Click, this, [this] { Combo1_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(List2, &ListBox::Click, this, [this] { List2_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
}

void frm岗位设置::Form_Load()
{
    CenterForm(*this);
    if (const db::Status loaded = 获取性质(); !loaded)
        ReportDbError(loaded.error(), kPositionCategoriesErrorTitle);
    ShowSessionInStatusBar(*StatusBar1);
}

db::Status frm岗位设置::获取性质()
{
    List2->hide();
    const db::Result<QList<CodeName>> attributes = ReadPositionAttributes();
    if (!attributes)
        return attributes.error();
    Combo1->Clear();
    List2->Clear();
    for (const CodeName& attribute : *attributes) {
        Combo1->AddItem(CodeNameLine(attribute.code, attribute.name), attribute.code);
        List2->AddItem(CodeNameLine(attribute.code, attribute.name), attribute.code);
    }
    return {};
}

db::Result<QString> frm岗位设置::获取性质编号(qint64& n)
{
    const db::Result<AttributeCode> next = NextPositionAttributeCode();
    if (!next)
        return next.error();
    if (const db::Status refilled = 获取性质(); !refilled)
        return refilled.error();
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        if (Combo1->ItemData(i) == Text1[0]->Text()) {
            Combo1->SetListIndex(i);
            break;
        }
    }
    n = next->serial;
    return next->code;
}

bool frm岗位设置::获取岗位类别()
{
    std::optional<QString> attribute;
    if (Check1->Value() == CheckBox::vbUnchecked && Combo1->ListIndex() >= 0)
        attribute = Combo1->ItemData(Combo1->ListIndex());
    const db::Result<QList<CodeName>> categories = ReadPositionCategories(attribute);
    if (!categories) {
        ReportDbError(categories.error(), ui::AppTitle()); // no title of its own: the program's
        return false;
    }
    List1->Clear();
    for (const CodeName& category : *categories)
        List1->AddItem(CodeNameLine(category.code, category.name), category.code);
    return true;
}

QString frm岗位设置::chosenCategoryCode() const
{
    const int index = List1->ListIndex();
    return index < 0 ? QString() : List1->ItemData(index);
}

void frm岗位设置::setAddMode(bool adding)
{
    m_adding = adding;
    cmdAdd->setText(adding ? kPositionCategoriesCancel : kPositionCategoriesAdd);
}

void frm岗位设置::emptyEditBoxes()
{
    txtNumber->SetText(QString());
    txtName->SetText(QString());
    txtMemo->setPlainText(QString());
}

void frm岗位设置::Combo1_Click()
{
    List2->hide();
    获取岗位类别();
    Command7->setEnabled(false);
    cmdOk->setEnabled(false);
    cmdDel->setEnabled(false);
    cmdAdd->setEnabled(true);
}

void frm岗位设置::Check1_Click() { 获取岗位类别(); }

void frm岗位设置::List1_Click()
{
    if (List1->ListIndex() < 0)
        return;
    const db::Result<std::optional<PositionCategory>> read = ReadPositionCategory(chosenCategoryCode());
    if (!read) {
        ReportDbError(read.error(), kPositionCategoriesErrorTitle);
        return;
    }
    if (!read->has_value())
        return;
    const PositionCategory& category = **read;
    txtNumber->SetText(category.code);
    txtName->SetText(category.name);
    txtMemo->setPlainText(category.memo);
    Check2->SetValue(category.headApprovesHiring ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Check3->SetValue(category.headApprovesChanges ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Check4->SetValue(category.notNoticeReader ? CheckBox::vbChecked : CheckBox::vbUnchecked);

    Text2->SetText(QString());
    if (!category.attributeCode.isEmpty()) {
        for (int i = 0; i < List2->ListCount(); ++i) {
            if (List2->ItemData(i) == category.attributeCode) {
                Text2->SetText(List2->List(i));
                break;
            }
        }
    }
    setAddMode(false);
    txtNumber->setEnabled(false);
    cmdOk->setEnabled(true);
    cmdDel->setEnabled(true);
    Command7->setEnabled(true);
}

void frm岗位设置::cmdAdd_Click()
{
    if (!m_adding) {
        setAddMode(true);
        txtNumber->setEnabled(true);
        emptyEditBoxes();
        txtNumber->setFocus();
        cmdOk->setEnabled(true);
        cmdDel->setEnabled(false);
        return;
    }
    setAddMode(false);
    cmdOk->setEnabled(false);
    cmdDel->setEnabled(false);
    txtNumber->setEnabled(false);
    if (List1->ListIndex() < 0)
        emptyEditBoxes();
    List1_Click();
}

void frm岗位设置::cmdOk_Click()
{
    auto tell = [](const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kSystemTitle); };

    PositionCategory category;
    category.name = txtName->Text();
    category.memo = txtMemo->toPlainText();
    category.headApprovesHiring = Check2->Value() == CheckBox::vbChecked;
    category.headApprovesChanges = Check3->Value() == CheckBox::vbChecked;
    category.notNoticeReader = Check4->Value() == CheckBox::vbChecked;
    category.attributeCode = CodeOfItem(Text2->Text());

    if (m_adding) {
        if (isBlank(txtNumber->Text())) {
            tell(QStringLiteral("岗位类别编号不能为空！"));
            return;
        }
        if (isBlank(txtName->Text())) {
            tell(QStringLiteral("岗位类别名称不能为空！"));
            return;
        }
        if (Combo1->ListIndex() < 0) {
            tell(QStringLiteral("请选择对应的岗位属性！"));
            return;
        }
        if (Text2->Text().isEmpty()) {
            tell(QStringLiteral("请选择变更岗位属性！"));
            Text2->setFocus();
            return;
        }
        category.code = txtNumber->Text();
        const db::Result<std::optional<PositionCategory>> existing = ReadPositionCategory(category.code);
        if (!existing) {
            ReportDbError(existing.error(), kDeleteTitle);
            return;
        }
        db::Status added;
        if (!existing->has_value())
            added = AddPositionCategory(category, LoginSession.gUserCode);
        if (existing->has_value() || (!added && added.error().isUniqueViolation())) {
            tell(QStringLiteral("岗位类别编号不能重复！"));
            txtNumber->setFocus();
            txtNumber->selectAll();
            return;
        }
        if (!added) {
            ReportDbError(added.error(), kDeleteTitle);
            return;
        }
        获取岗位类别();
        if (ui::MsgBox(QStringLiteral("岗位类别信息已经保存完毕,是否继续新增!"), ui::vbYesNo + ui::vbQuestion)
            == ui::vbYes) {
            emptyEditBoxes();
            txtNumber->setEnabled(true);
            setAddMode(true);
            txtNumber->setFocus();
        } else {
            setAddMode(false);
            emptyEditBoxes();
            txtNumber->setEnabled(false);
        }
        return;
    }

    if (isBlank(txtName->Text())) {
        tell(QStringLiteral("岗位类别名称不能为空！"));
        return;
    }
    if (List1->ListIndex() < 0) {
        tell(QStringLiteral("请选择一条需要修改的数据！"));
        return;
    }
    if (Text2->Text().isEmpty()) {
        tell(QStringLiteral("请选择变更岗位属性！"));
        Text2->setFocus();
        return;
    }
    category.code = chosenCategoryCode();
    if (const db::Status updated = UpdatePositionCategory(category, LoginSession.gUserCode); !updated) {
        ReportDbError(updated.error(), kDeleteTitle);
        // Another user deleted the category: the list shows what is stored.
        if (updated.error().isRowNotFound())
            获取岗位类别();
        return;
    }
    获取岗位类别();
}

void frm岗位设置::cmdDel_Click()
{
    if (List1->ListIndex() < 0) {
        ui::MsgBox(QStringLiteral("请选择一条需要删除的数据！"), ui::vbOKOnly + ui::vbInformation, kDeleteTitle);
        return;
    }
    const QString code = chosenCategoryCode();
    const db::Result<qint64> users = CountPositionsOfCategory(code);
    if (!users) {
        ReportDbError(users.error(), kDeleteTitle);
        return;
    }
    if (*users > 0) {
        ui::MsgBox(QStringLiteral("岗位类别编号为%1的岗位类别仍有%2个岗位在用，不能删除！").arg(code).arg(*users),
                   ui::vbOKOnly + ui::vbInformation, kDeleteTitle);
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否要删除  岗位类别编号为") + code + QStringLiteral("的信息?"),
                   ui::vbYesNo + ui::vbInformation)
        != ui::vbYes)
        return;
    if (const db::Status deleted = DeletePositionCategory(code); !deleted) {
        ReportDbError(deleted.error(), kDeleteTitle);
        if (deleted.error().isRowNotFound()) {
            获取岗位类别();
            emptyEditBoxes();
        }
        return;
    }
    获取岗位类别();
    ui::MsgBox(QStringLiteral("删除成功!"), ui::vbOKOnly + ui::vbInformation, kDeleteTitle);
    setAddMode(false);
    txtNumber->setEnabled(false);
    emptyEditBoxes();
}

void frm岗位设置::cmdExit_Click() { Unload(); }

void frm岗位设置::Command6_Click()
{
    TwipsMove(*List2, TwipsLeft(*Text2), TwipsTop(*Text2) - TwipsHeight(*List2) - 15);
    List2->setVisible(List2->isHidden());
    List2->raise();
}

void frm岗位设置::List2_Click()
{
    const int index = List2->ListIndex();
    if (index < 0)
        return;
    Text2->SetText(List2->List(index));
    List2->hide();
    // Leaves the list without a choice, so that choosing the same line next time counts too.
    List2->SetListIndex(-1);
}

void frm岗位设置::Command7_Click()
{
    if (Text2->Text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择岗位属性"));
        return;
    }
    // The category is the one whose code the code box holds: after an edit is saved the list
    // has no selection, but the category is still on screen.
    if (const db::Status changed = SetPositionCategoryAttribute(txtNumber->Text(), CodeOfItem(Text2->Text()));
        !changed) {
        ReportDbError(changed.error(), kPositionCategoriesErrorTitle);
        if (changed.error().isRowNotFound())
            获取岗位类别();
        return;
    }
    Combo1_Click();
    Command7->setEnabled(false);
}

void frm岗位设置::showAttributeAddMode()
{
    Text1[0]->SetText(kAutoCode);
    Text1[1]->SetText(QString());
    Command4->setEnabled(false);
    m_addingAttribute = true;
    Command2->setText(kPositionCategoriesCancel);
}

void frm岗位设置::showAttributeEditMode()
{
    const QString line = Combo1->Text();
    Text1[0]->SetText(CodeOfItem(line));
    Text1[1]->SetText(NameOfItem(line));
    Command4->setEnabled(Check1->Value() == CheckBox::vbUnchecked);
    m_addingAttribute = false;
    Command2->setText(kPositionCategoriesAdd);
}

void frm岗位设置::Command1_Click()
{
    if (Combo1->ListIndex() < 0)
        showAttributeAddMode();
    else
        showAttributeEditMode();
    TwipsMove(*Picture1, TwipsLeft(*Combo1), TwipsTop(*Combo1) + TwipsHeight(*Combo1) + 15);
    Picture1->show();
    Picture1->raise();
}

void frm岗位设置::Command2_Click()
{
    if (!m_addingAttribute)
        showAttributeAddMode();
    else if (Combo1->ListIndex() >= 0)
        showAttributeEditMode();
}

void frm岗位设置::Command3_Click()
{
    if (m_addingAttribute) {
        qint64 n = 0;
        const db::Result<QString> code = 获取性质编号(n);
        if (!code) {
            ReportDbError(code.error(), kPositionCategoriesErrorTitle);
            return;
        }
        Text1[0]->SetText(*code);
        if (const db::Status added = AddPositionAttribute({*code, n}, Text1[1]->Text()); !added) {
            ReportDbError(added.error(), kPositionCategoriesErrorTitle);
            return;
        }
    } else if (const db::Status renamed = RenamePositionAttribute(Text1[0]->Text(), Text1[1]->Text()); !renamed) {
        ReportDbError(renamed.error(), kPositionCategoriesErrorTitle);
        // Another user deleted the attribute: the lists show what is stored.
        if (renamed.error().isRowNotFound())
            reloadAttributes();
        return;
    }
    if (const db::Status refilled = 获取性质(); !refilled) {
        ReportDbError(refilled.error(), kPositionCategoriesErrorTitle);
        return;
    }
    Picture1->hide();
}

void frm岗位设置::Command4_Click()
{
    const QString code = Text1[0]->Text();
    const db::Result<qint64> users = CountCategoriesOfAttribute(code);
    if (!users) {
        ReportDbError(users.error(), kPositionCategoriesErrorTitle);
        return;
    }
    if (*users > 0) {
        ui::MsgBox(QStringLiteral("有对应岗位类别存在，不能删除"));
        return;
    }
    if (const db::Status deleted = DeletePositionAttribute(code); !deleted) {
        ReportDbError(deleted.error(), kPositionCategoriesErrorTitle);
        if (deleted.error().isRowNotFound())
            reloadAttributes();
        return;
    }
    if (const db::Status refilled = 获取性质(); !refilled) {
        ReportDbError(refilled.error(), kPositionCategoriesErrorTitle);
        return;
    }
    Picture1->hide();
}

void frm岗位设置::reloadAttributes()
{
    if (const db::Status refilled = 获取性质(); !refilled) {
        ReportDbError(refilled.error(), kPositionCategoriesErrorTitle);
        return;
    }
    Picture1->hide();
}

void frm岗位设置::Command5_Click() { Picture1->hide(); }

void ShowPositionCategoryDialog() { ShowFormModal<frm岗位设置>(); }
