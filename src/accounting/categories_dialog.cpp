/*
 * Builds and drives the expense-category window. A grid of categories is edited through a
 * GridCellEditor, and a floating panel holds a second grid with the subjects filed under one
 * category. Each grid is refilled from the database with a blank entry row at the bottom, and
 * clicks go to Dispatch, which runs what is bound to the clicked column. The panel keeps the
 * category name it was opened for in m_panelCategory, and every save or reload there uses that
 * name. Subjects arrive only through the subject browser, via the two callbacks registered in the
 * constructor.
 */
#include "accounting/categories_dialog.h"

#include "accounting/categories_data.h"
#include "accounting/subject_browser.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/vb/strings.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QString kCategoriesTitle = QStringLiteral("系统提示");
const QString kCategoriesErrorTitle = QStringLiteral("提示");
// Two browser targets. The tax subject goes into the category grid's tax cell, and a filed subject
// goes into the panel grid's code and name cells. Each target word must equal the word its button
// opens the browser with.
const QString kTaxTarget = QStringLiteral("科目类别设置(税额)");
const QString kSubjectTarget = QStringLiteral("科目类别设置");

// Action words are written into grid cells and bound to actions in the constructor. The word a
// cell shows decides what a click on it runs, so the same constant is used both for writing and
// for binding.
const QString kSet = QStringLiteral("设置");
const QString kSave = QStringLiteral("保存");
const QString kStop = QStringLiteral("终止");
const QString kEnable = QStringLiteral("启用");
const QString kDelete = QStringLiteral("删除");

constexpr double kCategoriesWidth = 11520;
constexpr double kCategoriesHeight = 8280;
// Twips of the drop buttons that pick a subject.
constexpr double kPickerWidth = 255;
constexpr double kPickerHeight = 285;

QColor blue() { return vb::VbColor(vb::kVbBlue); }
QColor red() { return vb::VbColor(vb::kVbRed); }
QColor green() { return vb::VbColor(vb::kVbGreen); }

// Column 0 is fixed for row numbers. One row leaves only the header, which the fill functions then
// append to.
void setUpGrid(FlexGrid& grid, int cols, const QString& format)
{
    grid.SetCols(cols);
    grid.SetFixedCols(1);
    grid.SetFormatString(format);
    grid.SetSelectionMode(FlexGrid::flexSelectionByRow);
    grid.SetRows(1);
}

// Reconnects a lost connection before the dialog reads or writes; false after reporting.
bool connectionReady()
{
    if (const db::Status ready = ReopenConnection(); !ready) {
        ReportDbError(ready.error(), kCategoriesErrorTitle);
        return false;
    }
    return true;
}

} // namespace

frm会计科目类别设置::frm会计科目类别设置() : Form(QStringLiteral("frm会计科目类别设置"), MdiChild)
{
    SetCaption(QStringLiteral("费用类别设置"));

    Check1 = Place(new CheckBox(QStringLiteral("显示已终止的类别"), this), QStringLiteral("Check1"), 240, 150, 2700, 300);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 240, 540, 11040, 7560);
    MSFlexGrid1->setAccessibleName(QStringLiteral("费用类别"));
    // Six columns: number, category name, tax subject, and three action columns.
    setUpGrid(*MSFlexGrid1, 6,
              QStringLiteral("序   |<科目类别                                                          |<税额科目      "
                             "                                               |^对应科目   |^处理   |^处理   "));

    // Placed at 0,0; the cell editor sets it up as the typing box of the name column.
    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 0, 0, 1200, 285);
    Text1->setFrame(false);
    Text1->setAccessibleName(QStringLiteral("科目类别"));
    QPalette lightBlue = Text1->palette();
    lightBlue.setColor(QPalette::Base, vb::VbColor(0xFFC0C0));
    Text1->setPalette(lightBlue);
    Command2 = PlaceDropButton(this, QStringLiteral("Command2"), QStringLiteral("选择税额科目"), 0, 0, kPickerWidth,
                               kPickerHeight);

    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 0, 0, 6840, 5520);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Raised);
    Picture1->setAutoFillBackground(true);
    Label1 = PlaceLabel(Picture1, QString(), 150, 150, 5940, 300, QStringLiteral("Label1"));
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Image1 = Place(new QLabel(Picture1), QStringLiteral("Image1"), 6390, 105, 300, 300);
    Image1->setPixmap(ClosePicture());
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(QStringLiteral("关闭"));
    Image1->setToolTip(QStringLiteral("关闭"));
    MSFlexGrid2 = Place(new FlexGrid(Picture1), QStringLiteral("MSFlexGrid2"), 150, 540, 6540, 4830);
    MSFlexGrid2->setAccessibleName(QStringLiteral("对应科目"));
    setUpGrid(*MSFlexGrid2, 4,
              QStringLiteral("序  |<科目编号               |<科目名称                           |^处理  "));
    Command1 = PlaceDropButton(Picture1, QStringLiteral("Command1"), QStringLiteral("选择对应科目"), 0, 0, kPickerWidth,
                               kPickerHeight);
    // Stays hidden until pickOnLastRow places it on the panel grid's last row.
    Command1->hide();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kCategoriesWidth, kCategoriesHeight);

    // The category grid: the name typed over its cell, the tax subject picked, the words act.
    m_categories = new GridCellEditor(*MSFlexGrid1);
    m_categories->SetTextColumn(colName, {Text1});
    m_categories->SetPickerColumn(colTax, Command2);
    m_categories->SetActionColumn(colSubjects, {{kSet, blue(), [this] { openSubjects(); }}});
    m_categories->SetActionColumn(colSave, {{kSave, blue(), [this] { 保存类别(); }}});
    // The stop column carries 终止 or 启用, and the word shown picks which action runs. The fill
    // writes that word from each category's stopped flag.
    m_categories->SetActionColumn(colStop,
                                  {{kStop, red(), [this] { 终止类别(); }}, {kEnable, green(), [this] { 启用类别(); }}});
    m_categories->AttachPanel(Picture1, Image1);
    m_categories->SetHideOnScroll({Text1, Picture1}); // the tax picker stays on its row

    // The panel's grid: subjects come from the browser only, on the blank last row.
    m_subjects = new GridCellEditor(*MSFlexGrid2);
    // A click in any column but the action column goes to pickOnLastRow, which acts only on the
    // blank last row.
    for (int col : {subNumber, subCode, subName})
        m_subjects->SetCustomColumn(col, [this] { pickOnLastRow(); });
    m_subjects->SetActionColumn(
        subAction, {{kSave, QColor(), [this] { 保存对应(); }}, {kDelete, red(), [this] { deleteSubject(); }}});
    m_subjects->SetHideOnClick({Command1});
    m_subjects->SetHideOnScroll({});

    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // What the browser hands back lands in the open dialog's current rows; with the dialog
    // closed, nothing is written.
    RegisterSubjectTarget(kSubjectTarget, [](const QString& code, const QString& name) {
        if (frm会计科目类别设置* f = LoadedForm<frm会计科目类别设置>()) {
            // The panel grid's current row, which may have moved while the modeless browser was
            // open. Code and name go into separate cells.
            const int row = f->MSFlexGrid2->Row();
            f->MSFlexGrid2->SetTextMatrix(row, subCode, code);
            f->MSFlexGrid2->SetTextMatrix(row, subName, name);
        }
    });
    RegisterSubjectTarget(kTaxTarget, [](const QString& code, const QString& name) {
        if (frm会计科目类别设置* f = LoadedForm<frm会计科目类别设置>())
            f->MSFlexGrid1->SetTextMatrix(f->MSFlexGrid1->Row(), colTax, CodeNameLine(code, name));
    });
}

void frm会计科目类别设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    for (int col = 0; col < MSFlexGrid1->Cols(); ++col)
        MSFlexGrid1->SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    科目类别列表();
}

void frm会计科目类别设置::Check1_Click() { 科目类别列表(); }

void frm会计科目类别设置::MSFlexGrid1_Click() { m_categories->Dispatch(); }

void frm会计科目类别设置::MSFlexGrid2_Click() { m_subjects->Dispatch(); }

void frm会计科目类别设置::科目类别列表()
{
    if (!connectionReady())
        return;
    // The check box decides whether stopped categories are read.
    const db::Result<QList<ExpenseCategory>> categories = ReadCategories(Check1->Value() == CheckBox::vbChecked);
    if (!categories) {
        ReportDbError(categories.error(), kCategoriesErrorTitle);
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    // Drops every data row. Categories are then appended in the order ReadCategories gives, each
    // with its ID as row data.
    grid.SetRows(1);
    for (const ExpenseCategory& category : *categories) {
        const int row = m_categories->AppendRow();
        grid.SetTextMatrix(row, colName, category.name);
        grid.SetTextMatrix(row, colTax, CodeNameLine(category.taxCode, category.taxName));
        m_categories->WriteActionWord(row, colSubjects, kSet);
        m_categories->WriteActionWord(row, colSave, kSave);
        m_categories->WriteActionWord(row, colStop, category.stopped ? kEnable : kStop);
        grid.SetRowData(row, category.id);
    }
    // The blank entry row for a new category offers only 保存, in the default colour, and no ID is
    // written to its row data here.
    const int blank = m_categories->AppendRow();
    m_categories->WriteActionWord(blank, colSave, kSave, QColor());
    FitRowNumbers(grid);
    grid.SetRedraw(true);
    grid.SetRow(blank);
    grid.SetCol(colName);
    // Runs what a click on the blank row's name cell would run.
    m_categories->Dispatch();
}

void frm会计科目类别设置::保存类别()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    const QString name = grid.TextMatrix(row, colName);
    if (vb::Trim(name).isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入类别"), ui::vbOKOnly);
        return;
    }
    // Only the rows shown are compared: a stopped category out of sight may share the name.
    for (int i = 1; i <= grid.Rows() - 2; ++i) {
        if (i != row && grid.TextMatrix(i, colName) == name) {
            ui::MsgBox(name + QStringLiteral("有重复，请输入新的类别"), ui::vbOKOnly);
            return;
        }
    }
    // "code name", or a lone blank for none: the code is what stands before the blank.
    const QString taxCode = CodeOfItem(grid.TextMatrix(row, colTax));
    if (!connectionReady())
        return;
    // Row data 0 means the row is not stored yet; any other value is the category's ID.
    if (grid.RowData(row) != 0) {
        if (const db::Status updated = UpdateCategory(grid.RowData(row), name, taxCode); !updated) {
            ReportDbError(updated.error(), kCategoriesErrorTitle);
            // Another user deleted the category: the grid shows what is stored.
            if (updated.error().isRowNotFound())
                科目类别列表();
            return;
        }
    } else {
        const db::Result<qint64> inserted = InsertCategory(name, taxCode);
        if (!inserted) {
            ReportDbError(inserted.error(), kCategoriesErrorTitle);
            return;
        }
        // The saved row becomes a full category row with all three words. A new blank entry row is
        // then appended, chosen and dispatched.
        grid.SetRowData(row, *inserted);
        m_categories->WriteActionWord(row, colSubjects, kSet);
        m_categories->WriteActionWord(row, colSave, kSave);
        m_categories->WriteActionWord(row, colStop, kStop);
        const int blank = m_categories->AppendRow(false);
        grid.SetRow(blank);
        m_categories->WriteActionWord(blank, colSave, kSave);
        grid.SetCol(colName);
        m_categories->Dispatch();
    }
    // Reached after an update and after an insert alike.
    ui::MsgBox(QStringLiteral("已保存！"), ui::vbInformation, kCategoriesTitle);
}

void frm会计科目类别设置::终止类别() { setStopped(true); }

void frm会计科目类别设置::启用类别() { setStopped(false); }

void frm会计科目类别设置::setStopped(bool stopped)
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    const QString name = grid.TextMatrix(row, colName);
    const QString question = stopped ? QStringLiteral("确认要终止") + name + QStringLiteral("这个类别?")
                                     : QStringLiteral("确认要再次启用") + name + QStringLiteral("这个类别?");
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return;
    if (!connectionReady())
        return;
    // By the row's ID, so a namesake category elsewhere is not touched.
    if (const db::Status done = SetCategoryStopped(grid.RowData(row), stopped); !done) {
        ReportDbError(done.error(), kCategoriesErrorTitle);
        if (done.error().isRowNotFound())
            科目类别列表();
        return;
    }
    // Only the word flips. A category stopped while stopped ones are hidden stays in the grid
    // until the next refill.
    m_categories->WriteActionWord(row, colStop, stopped ? kEnable : kStop);
    ui::MsgBox(stopped ? QStringLiteral("已终止！") : QStringLiteral("已启用！"), ui::vbInformation, kCategoriesTitle);
}

void frm会计科目类别设置::openSubjects()
{
    // The name as the grid shows it, saved or not.
    const QString category = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), colName);
    // Shown before it is filled, so that the picker is placed on a laid-out grid.
    m_categories->ShowPanel(*Picture1);
    if (!对应科目列表(category))
        m_categories->ClosePanel(*Picture1); // it would show another category's subjects
}

bool frm会计科目类别设置::对应科目列表(const QString& category)
{
    Label1->setText(QStringLiteral("【") + category + QStringLiteral("】 ") + QStringLiteral("对应科目设置"));
    // Kept before the read, because 保存对应 files under this name and deleteSubject reloads by it.
    m_panelCategory = category;
    if (!connectionReady())
        return false;
    const db::Result<QList<CategorySubject>> subjects = ReadCategorySubjects(category);
    if (!subjects) {
        ReportDbError(subjects.error(), kCategoriesErrorTitle);
        return false;
    }
    FlexGrid& grid = *MSFlexGrid2;
    grid.SetRedraw(false);
    grid.SetRows(1);
    for (const CategorySubject& subject : *subjects) {
        const int row = m_subjects->AppendRow();
        grid.SetTextMatrix(row, subCode, subject.code);
        grid.SetTextMatrix(row, subName, subject.name);
        m_subjects->WriteActionWord(row, subAction, kDelete);
        grid.SetRowData(row, subject.id);
    }
    const int blank = m_subjects->AppendRow();
    FitRowNumbers(grid);
    grid.SetRedraw(true);
    grid.SetRow(blank);
    grid.SetCol(subName);
    m_subjects->Dispatch();
    // The blank row gets 保存 only after the editor has been dispatched to it.
    m_subjects->WriteActionWord(blank, subAction, kSave);
    return true;
}

void frm会计科目类别设置::pickOnLastRow()
{
    FlexGrid& grid = *MSFlexGrid2;
    // Only the blank last row takes a new subject; the rows above it are already stored.
    if (grid.Row() != grid.Rows() - 1)
        return;
    grid.SetCol(subName);
    m_subjects->PlacePicker(*Command1);
}

void frm会计科目类别设置::保存对应()
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    const QString code = grid.TextMatrix(row, subCode);
    // Both cells are filled only by the browser callback.
    const QString name = grid.TextMatrix(row, subName);
    if (code.isEmpty() || name.isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择科目"), ui::vbOKOnly);
        return;
    }
    // Stored rows only, compared by code alone: the same code is refused even under a different
    // name.
    for (int i = 1; i <= grid.Rows() - 2; ++i) {
        if (grid.TextMatrix(i, subCode) == code) {
            ui::MsgBox(code + u' ' + name + QStringLiteral("已经存在"), ui::vbOKOnly);
            return;
        }
    }
    if (!connectionReady())
        return;
    // Filed under the name the panel was opened for, which may be a category name not yet saved in
    // the grid.
    const db::Result<qint64> inserted = InsertCategorySubject(m_panelCategory, code, name);
    if (!inserted) {
        ReportDbError(inserted.error(), kCategoriesErrorTitle);
        return;
    }
    // The row keeps its code and name and gets the new ID; a fresh blank row with 保存 is appended
    // below it and chosen.
    grid.SetRowData(row, *inserted);
    const int blank = m_subjects->AppendRow(false);
    m_subjects->WriteActionWord(blank, subAction, kSave);
    grid.SetRow(blank);
    grid.SetCol(subName);
    m_subjects->Dispatch();
}

void frm会计科目类别设置::deleteSubject()
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    if (ui::MsgBox(QStringLiteral("确认要删除 ") + grid.TextMatrix(row, subCode) + u' ' + grid.TextMatrix(row, subName)
                       + QStringLiteral(" 这个对应科目？"),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    if (!connectionReady())
        return;
    if (const db::Status deleted = DeleteCategorySubject(grid.RowData(row)); !deleted) {
        ReportDbError(deleted.error(), kCategoriesErrorTitle);
        // The subject was already gone, so the panel is refilled from what is stored.
        if (deleted.error().isRowNotFound())
            对应科目列表(m_panelCategory);
        return;
    }
    // When RemoveRow reports true, nothing more is done. Otherwise the row stays, is turned into
    // an entry row with 保存, and is chosen again.
    if (m_subjects->RemoveRow(row))
        return;
    m_subjects->WriteActionWord(row, subAction, kSave);
    grid.SetRow(row);
    grid.SetCol(subName);
    m_subjects->Dispatch();
}

void frm会计科目类别设置::Command1_Click() { OpenSubjectBrowser(kSubjectTarget, BrowserShow::Modeless); }

void frm会计科目类别设置::Command2_Click()
{
    // The picker is hidden before the modal browser runs.
    Command2->hide();
    // Modal, so the category row stays current until the browser closes, and the tax callback
    // writes to the row the picker was on.
    OpenSubjectBrowser(kTaxTarget, BrowserShow::Modal);
}
