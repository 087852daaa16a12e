/*
 * Lists every active charge item in a grid and, for the office chosen in Combo1, lays that
 * office's stored rows over the item defaults: device item number, device item name, rate, subject
 * and a stored id. Command1 checks the rows and saves them; Command4 copies the stored rows to the
 * offices ticked in the copy panel. Cells are edited through GridCellEditor, and the subject only
 * through the tree picker. Form_Load must fill the grid and m_defaultSubjects before any
 * Combo1_Click, which matches the two by row. m_officeLoaded keeps the grid from opening editors
 * until an office is loaded.
 */
#include "invoicing/invoicing_items_dialog.h"

#include "accounting/subject_tree.h"
#include "invoicing/invoicing_items_data.h"
#include "invoicing/invoicing_items_parts.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

const QString kInvoicingItemsErrorTitle = QStringLiteral("提示");

} // namespace

// Makes a raised frame that fills its own background, as used by every floating panel of the
// dialog; it is hidden until a caller shows and raises it.
QFrame* ItemsPanel(QWidget* parent, const QString& name, double left, double top, double width, double height)
{
    auto* frame = Place(new QFrame(parent), name, left, top, width, height);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->hide();
    return frame;
}

QLabel* ItemsCloseImage(QFrame* parent, const QString& name, QObject* filter)
{
    auto* image = Place(new QLabel(parent), name, 0, 60, 300, 300);
    // Keeps the placed size but moves the image so its right side sits 6 pixels inside the panel's
    // right edge; installing the filter is what makes a click on it close its panel.
    image->move(parent->width() - image->width() - 6, image->y());
    image->setPixmap(ClosePicture());
    image->setAlignment(Qt::AlignCenter);
    image->setAccessibleName(QStringLiteral("关闭"));
    image->setToolTip(QStringLiteral("关闭"));
    image->installEventFilter(filter);
    return image;
}

namespace {

// Takes the code of a cell written as code, space, name (as the item column is filled in
// Form_Load) through CodeOfItem.
QString firstWord(const QString& text) { return CodeOfItem(text); }

} // namespace

frm开票项目设置::frm开票项目设置() : Form(QStringLiteral("frm开票项目设置"), MdiChild)
{
    SetCaption(QStringLiteral("开票项目设置"));

    Label1[0] = PlaceLabel(this, QStringLiteral("请选择项目"), 120, 165, 1080, 255, QStringLiteral("Label1_0"));
    Combo1 = PlaceLabelled(Label1[0], new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"), 1200,
                           120, 3600, 330);
    Label2 = PlaceLabel(this, QStringLiteral("应用到其他项目"), 5100, 165, 1500, 255, QStringLiteral("Label2_0"));
    // Blue while it can be clicked; greyed as any disabled label otherwise.
    QPalette link = Label2->palette();
    link.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
    link.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
    Label2->setPalette(link);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setAccessibleName(QStringLiteral("应用到其他项目"));
    Label2->installEventFilter(this);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 600, 11760, 5640);
    MSFlexGrid1->setAccessibleName(QStringLiteral("收费项目"));
    // Column 0 is the fixed row-number column; the seven other columns are data.
    MSFlexGrid1->SetCols(colCount);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(
        QStringLiteral("序  |<收费项目                   |<显示名称                    |<应税科目                  "
                       "|<税控盘对应项目编号            |<税控盘对应项目名称 |>税率（%）|"));
    // One text box serves all three typed columns; Command3 sits beside it only for the subject
    // column.
    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 0, 0, 1200, 300);
    Text1->setAccessibleName(QStringLiteral("单元格"));
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("…"), 0, 0, 300, 300);
    Command3->setAccessibleName(QStringLiteral("选择应税科目"));
    Command3->hide();

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("保存"), 9360, 6360, 1200, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("退出"), 10680, 6360, 1200, 420);

    // The apply-to panel.
    Picture1 = ItemsPanel(this, QStringLiteral("Picture1"), 3600, 900, 4800, 4800);
    Label1[1] = PlaceLabel(Picture1, QStringLiteral("应用到其他项目"), 120, 90, 3000, 255, QStringLiteral("Label1_1"));
    Image1 = ItemsCloseImage(Picture1, QStringLiteral("Image1"), this);
    Label1[2] = PlaceLabel(Picture1, QStringLiteral("请选择应用到的项目"), 120, 480, 3000, 255, QStringLiteral("Label1_2"));
    List1 = PlaceLabelled(Label1[2], new ListBox(Picture1), QStringLiteral("List1"), 120, 780, 4560, 3300);
    List1->SetMultiSelect(ListBox::MultiSelect::Simple);
    Check1 = Place(new CheckBox(QStringLiteral("选择全部"), Picture1), QStringLiteral("Check1"), 120, 4260, 1500, 300);
    Command4 = PlaceButton(Picture1, QStringLiteral("Command4"), QStringLiteral("应用"), 3480, 4200, 1200, 420);

    // The subject picker, over the grid's left part.
    Picture5 = ItemsPanel(this, QStringLiteral("Picture5"), 240, 900, 4800, 5160);
    Label1[14] = PlaceLabel(Picture5, QStringLiteral("应税科目选择"), 120, 90, 3000, 255, QStringLiteral("Label1_14"));
    Image5 = ItemsCloseImage(Picture5, QStringLiteral("Image5"), this);
    TreeView1 = PlaceLabelled(Label1[14], new KeyedTree(Picture5), QStringLiteral("TreeView1"), 120, 420, 4560, 3960);
    TreeView1->setHeaderHidden(true);
    TreeView1->SetImageList(SubjectTreeImages());
    Text6 = Place(new TextBox(Picture5), QStringLiteral("Text6"), 120, 4560, 3240, 300);
    Text6->setAccessibleName(QStringLiteral("所选应税科目"));
    Command11 = PlaceButton(Picture5, QStringLiteral("Command11"), QStringLiteral("确定"), 3480, 4500, 1200, 420);

    // Must run before the cell editor is set up, because SetHideOnClick below takes Picture2,
    // Picture3 and Picture4, which stay null until buildPanels copies them out of Panels.
    buildPanels();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(12000, 6900);

    // Columns 3 to 6 are edited in place; the subject only through the picker. What is typed
    // reaches the grid with Enter alone, which walks on to the next column and closes after
    // the rate.
    m_cells = new GridCellEditor(*MSFlexGrid1, GridCellEditor::Wiring::Manual);
    m_cells->SetLockedTextColumn(colSubject, Text1, Command3);
    m_cells->SetTextColumn(colDeviceNumber, {Text1, GridCellEditor::KeyFilter::Digits, GridCellEditor::Focus::SelectAll});
    m_cells->SetTextColumn(colDeviceName, {Text1, GridCellEditor::KeyFilter::None, GridCellEditor::Focus::SelectAll});
    m_cells->SetTextColumn(colRate, {Text1, GridCellEditor::KeyFilter::Decimal, GridCellEditor::Focus::SelectAll});
    m_cells->SetWriteWhileTyping(false);
    m_cells->SetKeyRange(colSubject, colRate, GridCellEditor::RangeEnd::Hide);
    // A click on the grid hides the editor, the "…" button, the subject picker and the
    // office-settings panels.
    m_cells->SetHideOnClick({Text1, Command3, Picture2, Picture3, Picture4, Picture5});
    m_cells->SetHideOnScroll({Text1, Command3});
    // Called after Enter has moved the editor on, with the column that was left.
    m_cells->SetAfterEnter([this](int fromCol) { afterEnter(fromCol); });

    connect(Combo1, &ComboBox::Click, this, [this] { Combo1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Scroll, this, [this] { MSFlexGrid1_Scroll(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frm开票项目设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    // Without a connection nothing is loaded: the grid keeps no data rows and the office list
    // stays empty.
    if (const db::Status reopened = ReopenConnection(); !reopened) {
        ReportDbError(reopened.error(), kInvoicingItemsErrorTitle);
        return;
    }
    // The subject tree is filled once here, so the picker has nodes before any office is chosen.
    科目列表();

    FlexGrid& grid = *MSFlexGrid1;
    // Leaves only the header row; every data row comes from m_cells->AppendRow below, in the order
    // ReadActiveChargeItems returns.
    grid.SetRows(1);
    for (int col = 0; col < colCount; ++col)
        grid.SetFixedAlignment(col, 4);
    // Zero width hides the stored id, which still travels with its row for saving and copying.
    grid.SetColWidth(colId, 0);
    // Save and the copy link stay disabled until Combo1_Click has loaded an office.
    Command1->setEnabled(false);
    Label2->setEnabled(false);

    Combo1->Clear();
    // A failure here is reported but does not stop the item list from loading.
    if (const db::Result<QList<CodeName>> offices = ReadInvoicingOffices(); offices)
        FillCodeNameList(*Combo1, *offices);
    else
        ReportDbError(offices.error(), kInvoicingItemsErrorTitle);

    const db::Result<QList<InvoicingChargeItem>> items = ReadActiveChargeItems();
    if (!items) {
        ReportDbError(items.error(), kInvoicingItemsErrorTitle);
        return;
    }
    // Parallel to the data rows: grid row r takes its default subject from index r − 1, which
    // showItemDefaults relies on.
    m_defaultSubjects.clear();
    for (const InvoicingChargeItem& item : *items) {
        const int row = m_cells->AppendRow();
        grid.SetTextMatrix(row, colItem, item.code + QLatin1Char(' ') + item.name);
        grid.SetTextMatrix(row, colDisplay, item.displayName);
        grid.SetTextMatrix(row, colSubject, item.subject);
        m_defaultSubjects.append(item.subject);
    }
    FitRowNumbers(grid);
}

void frm开票项目设置::科目列表()
{
    SubjectTreeOptions options = SubjectTreeOptions::AllSubjects();
    // A failure is reported and the tree is left as it is.
    if (const auto loaded = LoadSubjectTree(*TreeView1, options); !loaded)
        ReportDbError(loaded.error(), kInvoicingItemsErrorTitle);
}

QString frm开票项目设置::officeCode() const { return CodeOfItem(Combo1->Text()); }

// An office counts as chosen only while Combo1 has a selected entry.
bool frm开票项目设置::officeChosen() const { return Combo1->ListIndex() >= 0; }

QString frm开票项目设置::officeText() const { return Combo1->Text(); }

void frm开票项目设置::buildPanels()
{
    // The dialog is both host and close filter, so the panels ask it for the chosen office and
    // their close images are handled by eventFilter below; Panels becomes a child of this window.
    Panels = new OfficeSettingsPanels(*this, this, this);
    Picture4 = Panels->Picture4;
    Text5 = Panels->Text5;
    Label1[11] = Panels->Label1_11;
    Command10 = Panels->Command10;
    Image4 = Panels->Image4;
    Picture2 = Panels->Picture2;
    // Maps FolderLabels 0 to 3 onto Label1[4], [5], [6] and [13], the same indices the panels use
    // in the labels' object names.
    const std::array<int, 4> labelIndex{4, 5, 6, 13};
    for (size_t i = 0; i < labelIndex.size(); ++i)
        Label1[size_t(labelIndex[i])] = Panels->FolderLabels[i];
    Text2 = Panels->Text2;
    Command6 = Panels->Command6;
    Command5 = Panels->Command5;
    Image2 = Panels->Image2;
    Picture3 = Panels->Picture3;
    Label1[7] = Panels->Label1_7;
    Drive1 = Panels->Drive1;
    Dir1 = Panels->Dir1;
    Text3 = Panels->Text3;
    Text4 = Panels->Text4;
    Command7 = Panels->Command7;
    Command8 = Panels->Command8;
    Command9 = Panels->Command9;
    Image3 = Panels->Image3;
}

void frm开票项目设置::hidePanels()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{Command3, Text1, Picture1, Picture2, Picture3, Picture4, Picture5})
        control->hide();
}

void frm开票项目设置::Combo1_Click()
{
    hidePanels();
    // With nothing chosen, the panels are hidden and the grid keeps what it shows.
    if (Combo1->ListIndex() < 0)
        return;
    const QString office = officeCode();
    const db::Result<QList<OfficeItem>> stored = ReadOfficeItems(office);
    // On a read failure the grid keeps the previous office's rows.
    if (!stored) {
        ReportDbError(stored.error(), kInvoicingItemsErrorTitle);
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    // Hidden while every row is rewritten, then shown again.
    grid.setVisible(false);
    // Every office starts from the items' defaults; its own rows then say what it keeps.
    showItemDefaults();
    QHash<QString, int> rowOfItem;
    // Walks bottom-up, so when two rows carry the same item code, the topmost one ends up in the
    // hash; for example, with rows 2 and 5 sharing a code, stored values go to row 2.
    for (int row = grid.Rows() - 1; row >= 1; --row)
        rowOfItem.insert(firstWord(grid.TextMatrix(row, colItem)), row);
    // A stored row of an item the grid does not list (stopped, or unknown) is not shown; of two
    // rows for one item the later shows.
    for (const OfficeItem& item : *stored) {
        const auto found = rowOfItem.constFind(item.itemCode);
        if (found == rowOfItem.cend())
            continue;
        const int row = *found;
        grid.SetTextMatrix(row, colSubject, item.subject);
        grid.SetTextMatrix(row, colDeviceNumber, item.number);
        grid.SetTextMatrix(row, colDeviceName, item.name);
        grid.SetTextMatrix(row, colRate, item.rate);
        // A non-empty id marks the row as stored: Command1 sends it back with the row, and
        // Command4 copies only such rows.
        grid.SetTextMatrix(row, colId, QString::number(item.id));
    }
    grid.setVisible(true);
    // Re-enables the grid, which Label2_Click disables while the copy panel is open.
    grid.setEnabled(true);
    Command1->setEnabled(true);
    Label2->setEnabled(true);
    m_officeLoaded = true;

    // The copy targets and the folder boxes both follow the office just chosen.
    listTargetOffices();
    Panels->fillFolderBoxes();
}

void frm开票项目设置::showItemDefaults()
{
    FlexGrid& grid = *MSFlexGrid1;
    for (int row = 1; row < grid.Rows(); ++row) {
        // value() gives an empty subject for a row beyond the list, rather than failing.
        grid.SetTextMatrix(row, colSubject, m_defaultSubjects.value(row - 1));
        // Clears the device number, device name, rate and id, so no office's row is left behind.
        for (int col = colDeviceNumber; col <= colId; ++col)
            grid.SetTextMatrix(row, col, QString());
    }
}

void frm开票项目设置::showNoOffice()
{
    hidePanels();
    showItemDefaults();
    Command1->setEnabled(false);
    Label2->setEnabled(false);
    m_officeLoaded = false;
    List1->Clear();
}

void frm开票项目设置::listTargetOffices()
{
    List1->Clear();
    for (int i = 0; i < Combo1->ListCount(); ++i) {
        if (i != Combo1->ListIndex())
            List1->AddItem(Combo1->List(i), Combo1->ItemData(i));
    }
}

void frm开票项目设置::reloadOffices()
{
    const db::Result<QList<CodeName>> offices = ReadInvoicingOffices();
    if (!offices) {
        ReportDbError(offices.error(), kInvoicingItemsErrorTitle);
        return;
    }
    // The office shown stays chosen, and its grid as it is: the copy panel stays open.
    const QString shown = officeCode();
    {
        // Blocks Combo1's signals so that refilling it and restoring the index do not fire Click
        // and reload the grid.
        const QSignalBlocker quiet(Combo1);
        FillCodeNameList(*Combo1, *offices);
        for (int i = 0; i < Combo1->ListCount(); ++i) {
            // If the shown code is no longer listed, no index is set here, and the callers ask
            // officeChosen what FillCodeNameList left.
            if (CodeOfItem(Combo1->List(i)) == shown) {
                Combo1->SetListIndex(i);
                break;
            }
        }
    }
    listTargetOffices();
}

void frm开票项目设置::MSFlexGrid1_Click()
{
    // Until an office is loaded, clicks on the grid open no editor.
    if (!m_officeLoaded)
        return;
    m_cells->Dispatch();
}

void frm开票项目设置::MSFlexGrid1_Scroll() { m_cells->Scrolled(); }

void frm开票项目设置::afterEnter(int fromCol)
{
    // Any edit disables the copy link until Combo1_Click runs again, for example after a
    // successful save, so the copy panel is opened only over rows as stored.
    Label2->setEnabled(false);
    // Moving on to the device's item name proposes the item's name.
    if (fromCol + 1 == colDeviceName && !Text1->isHidden() && Text1->Text().isEmpty()) {
        const QStringList words = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), colItem).split(QLatin1Char(' '));
        Text1->SetText(words.value(1));
        Text1->selectAll();
    }
}

void frm开票项目设置::Command3_Click()
{
    // Each click flips the picker, so a second click of "…" closes it again.
    Picture5->setVisible(Picture5->isHidden());
    Picture5->raise();
    const QString subject = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), colSubject);
    Text6->SetText(subject);
    if (subject.isEmpty())
        return;
    // The tree is indexed from 1 to Count; the first node whose text equals the cell is selected
    // and scrolled into view.
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        TreeNode* node = TreeView1->NodeAt(i);
        if (node && node->Text() == subject) {
            TreeView1->SetSelectedItem(node);
            node->EnsureVisible();
            break;
        }
    }
}

void frm开票项目设置::TreeView1_NodeClick(TreeNode* node)
{
    if (node)
        Text6->SetText(node->Text());
}

void frm开票项目设置::Command11_Click()
{
    // The chosen subject is written only while the editor is on the subject column.
    if (MSFlexGrid1->Col() != colSubject)
        return;
    Text1->SetText(Text6->Text());
    // Goes through the same path as pressing Enter, so the cell is written and the editor moves on
    // to the next column.
    m_cells->PressEnter(*Text1);
}

void frm开票项目设置::Command1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Accepts, for example, "13", "13.", "13.5" and ".5"; it rejects an empty text and "1.2.3".
    static const QRegularExpression rate(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QList<OfficeItemSave> rows;
    for (int row = 1; row < grid.Rows(); ++row) {
        const QString number = grid.TextMatrix(row, colDeviceNumber);
        const QString name = grid.TextMatrix(row, colDeviceName);
        const QString rateText = grid.TextMatrix(row, colRate);
        const bool someFilled = !number.isEmpty() || !name.isEmpty() || !rateText.isEmpty();
        const bool someEmpty = number.isEmpty() || name.isEmpty() || rateText.isEmpty();
        const QString rowNumber = grid.TextMatrix(row, colNumber);
        // A row must have all three of number, name and rate filled, or none of them; the first
        // row that has some but not all stops the whole save.
        if (someFilled && someEmpty) {
            ui::MsgBox(QStringLiteral("第") + rowNumber + QStringLiteral("行，数据不完整，请核对"));
            return;
        }
        // Rows with all three empty are left out of the list that is saved.
        if (number.isEmpty())
            continue;
        // Typing is filtered; pasted text is not, so the values are checked here.
        if (!digits.match(number).hasMatch()) {
            ui::MsgBox(QStringLiteral("第") + rowNumber + QStringLiteral("行，税控盘对应项目编号只能是数字，请核对"));
            return;
        }
        if (!rate.match(rateText).hasMatch()) {
            ui::MsgBox(QStringLiteral("第") + rowNumber + QStringLiteral("行，税率必须是数字，请核对"));
            return;
        }
        OfficeItemSave save;
        // Only rows loaded from storage carry an id; new rows leave save.id at its default.
        if (const QString id = grid.TextMatrix(row, colId); !id.isEmpty())
            save.id = id.toLongLong();
        save.itemCode = firstWord(grid.TextMatrix(row, colItem));
        // Stores the code part of the subject cell.
        save.subjectCode = firstWord(grid.TextMatrix(row, colSubject));
        save.number = number;
        save.name = name;
        save.rate = rateText;
        rows.append(save);
    }
    // With no filled row, nothing is sent and no message is shown.
    if (rows.isEmpty())
        return;
    if (const db::Status reopened = ReopenConnection(); !reopened) {
        ReportDbError(reopened.error(), kInvoicingItemsErrorTitle);
        return;
    }
    if (const db::Status saved = SaveOfficeItems(officeCode(), rows); !saved) {
        ReportDbError(saved.error(), kInvoicingItemsErrorTitle);
        // Another user deleted a row or the office: the offices and the grid show what is stored.
        if (saved.error().isRowNotFound()) {
            reloadOffices();
            if (officeChosen())
                Combo1_Click();
            else
                showNoOffice();
        }
        return;
    }
    // Reloads the office, so the grid shows what was stored, ids included, and the copy link is
    // enabled again.
    Combo1_Click();
}

void frm开票项目设置::Command2_Click() { Unload(); }

void frm开票项目设置::Label2_Click()
{
    // Hides every other panel and the cell editor, and disables the grid until Image1 closes the
    // copy panel or a copy succeeds.
    for (QWidget* control : std::initializer_list<QWidget*>{Picture2, Picture3, Picture4, Picture5, Text1, Command3})
        control->hide();
    MSFlexGrid1->setEnabled(false);
    Picture1->show();
    Picture1->raise();
}

void frm开票项目设置::Check1_Click()
{
    // Sets every target to the box's state; selections changed by hand afterwards do not change
    // the box.
    const bool all = Check1->Value() == CheckBox::vbChecked;
    for (int i = 0; i < List1->ListCount(); ++i)
        List1->SetSelected(i, all);
}

void frm开票项目设置::Command4_Click()
{
    QStringList targets;
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->Selected(i))
            targets.append(CodeOfItem(List1->List(i)));
    }
    if (targets.isEmpty()) {
        ui::MsgBox(QStringLiteral("您没有选择要应用的项目，请选择项目后再应用"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("一旦应用到所选项目，将会覆盖所选项目原有设置\r\n是否要继续应用？"), ui::vbYesNo)
        != ui::vbYes)
        return;
    // The office's rows as loaded: only rows it has stored are copied.
    const FlexGrid& grid = *MSFlexGrid1;
    QList<OfficeItemSave> rows;
    for (int row = 1; row < grid.Rows(); ++row) {
        // Rows without an id, meaning new or unsaved rows, are not copied.
        if (grid.TextMatrix(row, colId).isEmpty())
            continue;
        OfficeItemSave copy;
        copy.itemCode = firstWord(grid.TextMatrix(row, colItem));
        copy.subjectCode = firstWord(grid.TextMatrix(row, colSubject));
        copy.number = grid.TextMatrix(row, colDeviceNumber);
        copy.name = grid.TextMatrix(row, colDeviceName);
        copy.rate = grid.TextMatrix(row, colRate);
        rows.append(copy);
    }
    if (const db::Status copied = CopyOfficeItems(targets, rows); !copied) {
        // On failure the copy panel stays open and the grid stays disabled.
        ReportDbError(copied.error(), kInvoicingItemsErrorTitle);
        // Another user deleted a chosen office: the offices listed are those stored.
        if (copied.error().isRowNotFound())
            reloadOffices();
        return;
    }
    ui::MsgBox(QStringLiteral("应用到其他项目完成！"));
    Picture1->hide();
    MSFlexGrid1->setEnabled(true);
}

bool frm开票项目设置::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // This filter watches Label2 and the close images, both this dialog's own and those of the
    // office-settings panels; anything other than a mouse press or release goes on to Form.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return Form::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return Form::eventFilter(watched, event);
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return Form::eventFilter(watched, event);
    // Filters see the mouse even on a disabled widget: a greyed link must stay deaf to it.
    if (!label->isEnabled())
        return true;
    // While the button is held the link and the close images wear a frame.
    if (type == QEvent::MouseButtonPress) {
        label->setFrameShape(QFrame::Box);
        return true;
    }
    label->setFrameShape(QFrame::NoFrame);
    // A release outside the label does nothing, as with a button that is let go elsewhere.
    if (!label->rect().contains(mouse->position().toPoint()))
        return true;
    if (label == Label2) {
        Label2_Click();
    } else if (label == Image1) {
        Picture1->hide();
        MSFlexGrid1->setEnabled(true);
    } else if (label == Image5) {
        Picture5->hide();
    } else {
        // Every other watched label is one of the office-settings panels' close images.
        Panels->CloseByImage(label);
    }
    return true;
}
