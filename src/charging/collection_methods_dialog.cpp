/*
 * Runs the collection-method dialog: a grid of every method with a hidden ID column, fields below
 * it for one method, and a subject tree that drops over the grid to pick the fee's accounting
 * subject. Form_Load builds the tree before the first LoadMethods, because the grid's subject
 * cells are found by looking each stored code up in that tree. A grid click copies a row into the
 * fields and records its ID in m_loadedId, which saves and deletes then act on; 新增 sets m_adding
 * so the next save inserts instead. A successful save or delete reloads the grid and loads the
 * affected row back into the fields.
 */
#include "charging/collection_methods_dialog.h"

#include "accounting/subject_tree.h"
#include "charging/collection_methods_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("系统提示");
const QString kCollectionMethodsErrorTitle = QStringLiteral("提示");
const QString kCollectionMethodsAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");

// Client area in twips: the frame's right edge at 120 + 9840 = 9960 plus a 120 margin gives 10080,
// and its bottom at 60 + 6480 = 6540 plus 120 gives 6660.
constexpr double kCollectionMethodsClientWidth = 10080;
constexpr double kCollectionMethodsClientHeight = 6660;

// How the grid loader and the row click report a failure: number and text in one line.
void reportError(const db::Error& error)
{
    // The number and description go into one text with only an OK button; the caller decides what
    // happens after it returns.
    ui::MsgBox(QStringLiteral("错误号：") + QString::number(error.number) + QStringLiteral("描述：") + error.description,
               ui::vbOKOnly + ui::vbInformation, kTitle);
}

} // namespace

frm收费方式设置::frm收费方式设置() : Form(QStringLiteral("frm收费方式设置"), MdiChild)
{
    SetCaption(QStringLiteral("收款方式设置"));

    Frame1 = Place(new QGroupBox(QStringLiteral("收款方式列表"), this), QStringLiteral("Frame1"), 120, 60, 9840, 6480);
    QWidget* frame = Frame1;

    MSFlexGrid2 = Place(new FlexGrid(frame), QStringLiteral("MSFlexGrid2"), 120, 300, 9600, 3240);
    MSFlexGrid2->setAccessibleName(QStringLiteral("收款方式"));
    // Seven columns: the six captions of the format string plus colId, which Form_Load narrows to
    // zero width so each row carries its method's ID unseen.
    MSFlexGrid2->SetCols(7);
    MSFlexGrid2->SetFixedCols(1);
    MSFlexGrid2->SetFormatString(QStringLiteral("^序 |<收款方式                |^手续费|>手续费费率|<手续费对应科目      "
                                                "           |<备注                           |"));
    MSFlexGrid2->SetSelectionMode(FlexGrid::flexSelectionByRow);
    MSFlexGrid2->SetRows(1);

    Label5_38 = PlaceLabel(
        frame,
        QStringLiteral("收款方式是指业户在缴纳费时付款的形式，如现金、支票等方式，必须设置。对于像POS机，网络"
                       "支付等方式收款，会产生手续费，如设置要收取手续费，请设施手续费为“有”并设置手续费对应"
                       "科目，在收款凭证数据获取时，将会出现一项手续费的扣项。"),
        120, 3600, 9600, 720, QStringLiteral("Label5_38"));
    Label5_38->setWordWrap(true);
    QPalette blue = Label5_38->palette();
    blue.setColor(QPalette::WindowText, vb::VbColor(vb::kVbBlue));
    Label5_38->setPalette(blue);

    constexpr double rowA = 4440;
    constexpr double rowB = 4860;
    constexpr double rowC = 5280;
    Label1[0] = PlaceLabel(frame, QStringLiteral("收款方式"), 120, rowA + 45, 900, 255, QStringLiteral("Label1_0"));
    Text1[0] = PlaceLabelled(Label1[0], new TextBox(frame), QStringLiteral("Text1_0"), 1080, rowA, 2400, 300);
    Check1 = Place(new CheckBox(QStringLiteral("手续费"), frame), QStringLiteral("Check1"), 3720, rowA, 1020, 300);
    Label1[1] = PlaceLabel(frame, QStringLiteral("请输入"), 4860, rowA + 45, 660, 255, QStringLiteral("Label1_1"));
    Label1[2] = PlaceLabel(frame, QStringLiteral("手续费费率"), 5580, rowA + 45, 1020, 255, QStringLiteral("Label1_2"));
    Text1[1] = PlaceLabelled(Label1[2], new TextBox(frame), QStringLiteral("Text1_1"), 6660, rowA, 1200, 300);
    Label1[3] = PlaceLabel(frame, QStringLiteral("对应科目"), 120, rowB + 45, 900, 255, QStringLiteral("Label1_3"));
    Text1[2] = PlaceLabelled(Label1[3], new TextBox(frame), QStringLiteral("Text1_2"), 1080, rowB, 3660, 300);
    Label1[4] = PlaceLabel(frame, QStringLiteral("备    注"), 120, rowC + 45, 900, 255, QStringLiteral("Label1_4"));
    Text1[3] = PlaceLabelled(Label1[4], new TextBox(frame), QStringLiteral("Text1_3"), 1080, rowC, 8640, 300);

    Command2 = PlaceButton(frame, QStringLiteral("Command2"), QStringLiteral("确定"), 4920, 5880, 1140, 420);
    Command1 = PlaceButton(frame, QStringLiteral("Command1"), kCollectionMethodsAdd, 6120, 5880, 1140, 420);
    Command3 = PlaceButton(frame, QStringLiteral("Command3"), QStringLiteral("删除"), 7320, 5880, 1140, 420);
    // Sits inside the right end of the subject box: the box spans 1080 to 4740, so the 285-wide
    // button starts 300 in, at 4440, and 15 below the box's top.
    Command4 = PlaceButton(frame, QStringLiteral("Command4"), QStringLiteral("…"), 1080 + 3660 - 300, rowB + 15, 285, 270);
    Command4->setAccessibleName(QStringLiteral("选择对应科目"));
    // The tree stands over the grid and the note, its bottom just above the subject box.
    TreeView1 = Place(new KeyedTree(frame), QStringLiteral("TreeView1"), 1080, 1260, 3660, rowB - 30 - 1260);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("会计科目"));
    TreeView1->SetImageList(SubjectTreeImages());
    Command5 = PlaceButton(frame, QStringLiteral("Command5"), QStringLiteral("退出"), 8580, 5880, 1140, 420);

    setTabOrder(Text1[0], Check1);
    setTabOrder(Check1, Text1[1]);
    setTabOrder(Text1[1], Text1[2]);
    setTabOrder(Text1[2], Text1[3]);
    setTabOrder(Text1[3], Command2);
    setTabOrder(Command2, Command1);
    setTabOrder(Command1, Command3);
    setTabOrder(Command3, MSFlexGrid2);
    setTabOrder(MSFlexGrid2, Command4);
    setTabOrder(Command4, TreeView1);
    setTabOrder(TreeView1, Command5);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kCollectionMethodsClientWidth, kCollectionMethodsClientHeight);

    // The state on opening: adding nothing, no method loaded, the fee inputs off.
    setEditButtons(false);
    // Called directly, before the connects below exist, so the fee inputs match the check box's
    // initial value.
    Check1_Click();

    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
}

void frm收费方式设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    MSFlexGrid2->SetRows(1);
    for (int col = 0; col < MSFlexGrid2->Cols(); ++col)
        MSFlexGrid2->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    // Zero width hides the ID column; MSFlexGrid2_Click and SFFS_Del still read it through
    // TextMatrix.
    MSFlexGrid2->SetColWidth(colId, 0);
    // Must come before LoadMethods: the grid's subject cells are node texts found by key, and an
    // unbuilt tree would leave them all empty.
    会计科目刷新();
    LoadMethods();
    // Hidden until Command4 shows it, since it covers the grid and the note.
    TreeView1->hide();
}

void frm收费方式设置::会计科目刷新()
{
    const auto loaded = LoadSubjectTree(*TreeView1, SubjectTreeOptions::AllSubjectsWithoutCollapse());
    // The dialog opens with whatever tree was built.
    if (!loaded)
        ReportDbError(loaded.error(), kCollectionMethodsErrorTitle);
}

void frm收费方式设置::LoadMethods()
{
    const db::Result<QList<CollectionMethod>> methods = ReadCollectionMethods();
    // On a failed read the grid keeps its previous rows and m_loadedId is untouched.
    if (!methods) {
        reportError(methods.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid2;
    grid.SetRedraw(false);
    grid.SetRows(1);
    // One header row plus one per method; each data row gets all seven cells written below.
    grid.SetRows(1 + int(methods->size()));
    int row = 0;
    int loadedRow = -1;
    for (const CollectionMethod& method : *methods) {
        ++row;
        QString subject;
        if (!method.subjectCode.isEmpty()) {
            // The subject cell shows the node keyed "$" plus the stored code; an empty code, or
            // one with no node, leaves the cell empty, so that method loads with an empty subject
            // box and a save with its fee asks for a subject.
            if (const TreeNode* node = TreeView1->Node(QStringLiteral("$") + method.subjectCode))
                subject = node->Text();
        }
        // Cells in colNumber to colId order; the fee cell holds 有 or nothing, which
        // MSFlexGrid2_Click reads back as the check box's state, and the rate is the stored text
        // as it is.
        const QStringList cells{QString::number(row),
                                method.name,
                                method.fee ? QStringLiteral("有") : QString(),
                                method.rate,
                                subject,
                                method.remark,
                                QString::number(method.id)};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells.at(col));
        // Example: methods with IDs 4, 9 and 12 and m_loadedId 9 mark row 2; with m_loadedId 0 or
        // an ID no longer listed, nothing matches and row 3, the last, is marked.
        if (method.id == m_loadedId)
            loadedRow = row;
    }
    FitRowNumbers(grid);
    grid.SetRedraw(true);
    // The method in the fields stays marked; without it, the last row is current.
    if (row > 0)
        markRow(loadedRow > 0 ? loadedRow : row);
}

void frm收费方式设置::markRow(int row)
{
    // Selects the whole row, column 0 through the last (the hidden ID column).
    MSFlexGrid2->SetRow(row);
    MSFlexGrid2->SetCol(0);
    MSFlexGrid2->SetColSel(MSFlexGrid2->Cols() - 1);
}

void frm收费方式设置::setAdding(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? kCancel : kCollectionMethodsAdd);
}

void frm收费方式设置::setEditButtons(bool enabled)
{
    Command2->setEnabled(enabled);
    Command3->setEnabled(enabled);
}

void frm收费方式设置::MSFlexGrid2_Click()
{
    // A click always ends adding and closes the picker, even on a header-only grid where nothing
    // is loaded.
    setAdding(false);
    TreeView1->hide();
    FlexGrid& grid = *MSFlexGrid2;
    if (grid.Rows() < 2)
        return;
    const int row = grid.Row();
    // The name is fixed once a method exists; only Command1_Click makes it editable again, for a
    // new method.
    Text1[0]->setReadOnly(true);
    Text1[0]->SetText(grid.TextMatrix(row, colName));
    Check1->SetValue(grid.TextMatrix(row, colFee).isEmpty() ? CheckBox::vbUnchecked : CheckBox::vbChecked);
    Text1[1]->SetText(grid.TextMatrix(row, colRate));
    Text1[2]->SetText(grid.TextMatrix(row, colSubject));
    Text1[3]->SetText(grid.TextMatrix(row, colRemark));
    // The hidden ID column gives the ID that the update and delete statements address.
    m_loadedId = grid.TextMatrix(row, colId).toLongLong();
    setEditButtons(true);
    markRow(row);
}

void frm收费方式设置::Check1_Click()
{
    // Any value but vbUnchecked counts as charging a fee, the same test SFFS_Edit uses.
    const bool fee = Check1->Value() != CheckBox::vbUnchecked;
    // Labels 1 to 3 belong to the fee inputs; the name and remark labels, 0 and 4, stay enabled.
    for (int i : {1, 2, 3})
        Label1[size_t(i)]->setEnabled(fee);
    // Read-only rather than disabled, so the boxes keep showing their text while the fee is off;
    // the remark box is never affected.
    Text1[1]->setReadOnly(!fee);
    Text1[2]->setReadOnly(!fee);
    Command4->setEnabled(fee);
}

void frm收费方式设置::Command1_Click()
{
    // The first click starts a new method and the second cancels it; setAdding swaps the caption
    // between 新增 and 取消.
    if (!m_adding) {
        setAdding(true);
        Text1[0]->setReadOnly(false);
        // All four boxes are cleared, while m_loadedId keeps the last clicked method, which the
        // insert path of SFFS_Edit does not use.
        for (TextBox* box : Text1)
            box->SetText(QString());
        Command3->setEnabled(false);
        Command2->setEnabled(true);
        Check1->SetValue(CheckBox::vbUnchecked);
    } else {
        setAdding(false);
        // Cancelling leaves whatever text is in the boxes; save and delete stay off until a grid
        // row is clicked.
        setEditButtons(false);
        TreeView1->hide();
    }
}

void frm收费方式设置::Command2_Click()
{
    // Every click ends with the grid reloaded: SFFS_Edit reloads after a successful write, and
    // returns false, for this line to reload, when it refused the input or a statement failed.
    if (!SFFS_Edit())
        LoadMethods();
}

bool frm收费方式设置::SFFS_Edit()
{
    const QString name = Text1[0]->Text();
    // A name of blanks only is refused, but the untrimmed text is what is compared and written.
    if (vb::Trim(name).isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入收款方式"), ui::vbOKOnly);
        return false;
    }
    if (m_adding) {
        FlexGrid& grid = *MSFlexGrid2;
        // Compared exactly against the names now in the grid, not the table, and only for a new
        // method, since an existing method's name cannot change.
        for (int row = 1; row < grid.Rows(); ++row) {
            if (grid.TextMatrix(row, colName) == name) {
                ui::MsgBox(QStringLiteral("“") + name + QStringLiteral("”收款方式已经设置"), ui::vbOKOnly);
                return false;
            }
        }
    }
    CollectionFee fee;
    fee.charged = Check1->Value() != CheckBox::vbUnchecked;
    if (fee.charged) {
        // These checks run only when a fee is charged; otherwise fee keeps rate 0 and an empty
        // subject.
        if (Text1[1]->Text().isEmpty() || Text1[2]->Text().isEmpty()) {
            ui::MsgBox(QStringLiteral("请输入费率和对应科目"), ui::vbOKOnly);
            return false;
        }
        if (!vb::IsNumeric(Text1[1]->Text())) {
            ui::MsgBox(QStringLiteral("手续费费率必须是数字，请重新输入"), ui::vbOKOnly);
            Text1[1]->setFocus();
            return false;
        }
        // IsNumeric has passed, so Val reads the whole text; for example "0.6" is sent as the
        // number 0.6.
        fee.rate = vb::Val(Text1[1]->Text());
        // The subject box holds a node's text, from a pick or a loaded row; CodeOfItem takes the
        // code out of it.
        fee.subjectCode = CodeOfItem(Text1[2]->Text());
    }
    const QString remark = Text1[3]->Text();

    QString done;
    if (m_adding) {
        const db::Result<qint64> added = AddCollectionMethod(name, fee, remark);
        if (!added) {
            ShowErrorNumber(added.error(), QStringLiteral("SFFS_Edit"), Caption());
            return false;
        }
        done = QStringLiteral("新增成功");
    } else {
        // A failure, a method another user deleted among them, reloads the list.
        if (const db::Status updated = UpdateCollectionMethod(m_loadedId, fee, remark); !updated) {
            ShowErrorNumber(updated.error(), QStringLiteral("SFFS_Edit"));
            return false;
        }
        done = QStringLiteral("修改成功");
    }
    // After the reload the row with this name is clicked in code, which after an add puts the new
    // method's ID in m_loadedId and ends adding mode; with no matching name the fields stay as
    // typed.
    LoadMethods();
    ui::MsgBox(done, ui::vbOKOnly + ui::vbInformation, kTitle);
    FlexGrid& grid = *MSFlexGrid2;
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, colName) == name) {
            grid.SetRow(row);
            grid.SetCol(colName);
            MSFlexGrid2_Click();
            break;
        }
    }
    return true;
}

void frm收费方式设置::Command3_Click() { SFFS_Del(); }

void frm收费方式设置::SFFS_Del()
{
    // Zero means no method is in the fields, as before any row was clicked.
    if (m_loadedId == 0)
        return;
    const QString name = Text1[0]->Text();
    if (ui::MsgBox(QStringLiteral("确定要删除") + name, ui::vbYesNo, ExecutableName()) != ui::vbYes)
        return;
    FlexGrid& grid = *MSFlexGrid2;
    // The deleted method's row, found by its hidden ID, is remembered so the selection can stay in
    // place after the reload; the current row is the fallback.
    int position = grid.Row();
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, colId) == QString::number(m_loadedId))
            position = row;
    }
    const db::Status deleted = DeleteCollectionMethod(m_loadedId);
    if (!deleted) {
        ShowErrorNumber(deleted.error(), QStringLiteral("SFFS_Del"));
        // Another user deleted it: the list is reloaded all the same.
        if (!deleted.error().isRowNotFound())
            return;
    }
    // The list as it is now, then the method that took the deleted one's place (or the last).
    m_loadedId = 0;
    LoadMethods();
    if (grid.Rows() > 1) {
        // Example: deleting row 2 of 4 selects row 2 again, now the former row 3; deleting row 4
        // gives min(4, 3) = 3, the new last row.
        grid.SetRow(std::min(position, grid.Rows() - 1));
        MSFlexGrid2_Click();
    } else {
        // No method is left: the fields are emptied and only 新增 can start again.
        for (TextBox* box : Text1)
            box->SetText(QString());
        Check1->SetValue(CheckBox::vbUnchecked);
        setAdding(false);
        setEditButtons(false);
    }
    // A method already gone was reported above, so the success message is only for a delete that
    // removed a row.
    if (!deleted)
        return;
    ui::MsgBox(QStringLiteral("删除成功!"), ui::vbOKOnly + ui::vbInformation, kTitle);
}

void frm收费方式设置::Command4_Click()
{
    // Toggles the picker; raise keeps it above the grid and the note it overlaps.
    TreeView1->setVisible(TreeView1->isHidden());
    TreeView1->raise();
}

void frm收费方式设置::TreeView1_NodeClick(TreeNode* node)
{
    if (!node)
        return;
    // SFFS_Edit later turns this node text back into a code through CodeOfItem.
    Text1[2]->SetText(node->Text());
    TreeView1->hide();
}

void frm收费方式设置::Command5_Click() { Unload(); }
