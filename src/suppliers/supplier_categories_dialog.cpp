#include "suppliers/supplier_categories_dialog.h"

#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"
#include "suppliers/supplier_data.h"

#include <QPushButton>

namespace {

constexpr double kSupplierCategoriesClientWidth = 6960;
constexpr double kSupplierCategoriesClientHeight = 4680;

constexpr int kSupplierCategoriesCode = 1;
constexpr int kSupplierCategoriesName = 2;
constexpr int kGoods = 3;
constexpr int kServices = 4;
constexpr int kSupplierCategoriesId = 5;

const QString kSet = QStringLiteral("●");
const QString kClear = QStringLiteral("○");

QString Mark(int stored) { return stored != 0 ? kSet : kClear; }
int StoredMark(const QString& cell) { return cell == kSet ? 1 : 0; }

ListBox* MarkList(QWidget* parent, const QString& name)
{
    auto* list = Place(new ListBox(parent), name, 0, 0, 600, 540);
    list->AddItem(kSet);
    list->AddItem(kClear);
    list->hide();
    return list;
}

} // namespace

frmKC供应商类别设置::frmKC供应商类别设置() : Form(QStringLiteral("frmKC供应商类别设置"), TopLevel)
{
    SetCaption(QStringLiteral("供应商类别设置"));
    SetClientSizeTwips(kSupplierCategoriesClientWidth, kSupplierCategoriesClientHeight);

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 120, 6720, 3840);
    MSFlexGrid1->setAccessibleName(QStringLiteral("供应商类别"));
    MSFlexGrid1->SetFormatString(QStringLiteral("序 |<代号        |<类别                      |^物资  |^服务  |"));
    MSFlexGrid1->SetRows(1);
    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 0, 0, 900, 300);
    Text1->setAccessibleName(QStringLiteral("代号"));
    Text1->hide();
    Text2 = Place(new TextBox(this), QStringLiteral("Text2"), 0, 0, 1800, 300);
    Text2->setAccessibleName(QStringLiteral("类别"));
    Text2->hide();
    List1 = MarkList(this, QStringLiteral("List1"));
    List2 = MarkList(this, QStringLiteral("List2"));

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("新增"), 3000, 4110, 1140, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("确定"), 4290, 4110, 1140, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("退出"), 5580, 4110, 1140, 400);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::RowColChange, this, [this] {
        if (MSFlexGrid1->Row() != mEditorRow)
            hideEditors();
    });
    connect(MSFlexGrid1, &FlexGrid::Scroll, this, [this] { hideEditors(); });
    connect(Text1, &TextBox::Change, this, [this] { Text1_Change(); });
    connect(Text2, &TextBox::Change, this, [this] { Text2_Change(); });
    SetKeyPress(Text1, [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); });
    SetKeyPress(Text2, [this](int& KeyAscii) { Text2_KeyPress(KeyAscii); });
    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(List2, &ListBox::Click, this, [this] { List2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frmKC供应商类别设置::Form_Load()
{
    CenterForm(*this);
    loadCategories();
    MSFlexGrid1->SetColWidth(MSFlexGrid1->Cols() - 1, 0);
}

void frmKC供应商类别设置::loadCategories()
{
    FlexGrid& grid = *MSFlexGrid1;
    const db::Result<QList<SupplierCategory>> categories = ReadSupplierCategoriesByCode();
    if (!categories) {
        showError(categories.error().description);
    } else {
        grid.SetRows(1);
        grid.SetRows(1 + int(categories->size()));
        int row = 0;
        for (const SupplierCategory& c : *categories) {
            ++row;
            const QStringList cells{QString::number(row), c.code,           c.name,
                                    Mark(c.goods),        Mark(c.services), QString::number(c.id)};
            for (int col = 0; col < cells.size(); ++col)
                grid.SetTextMatrix(row, col, cells[col]);
        }
        FitRowNumbers(grid);
        if (categories->isEmpty()) {
            appendNewRow();
            grid.SetRow(1);
            grid.SetCol(kSupplierCategoriesCode);
            placeEditor(Text1);
            Text1->setFocus();
            mAdding = true;
            Command1->setText(QStringLiteral("取消"));
        }
    }
}

void frmKC供应商类别设置::appendNewRow()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetTextMatrix(row, 0, QString::number(row));
    FitRowNumbers(grid); // the new row's number may have a digit more
    grid.SetTextMatrix(row, kGoods, kClear);
    grid.SetTextMatrix(row, kServices, kClear);
}

void frmKC供应商类别设置::placeEditor(TextBox* editor)
{
    FlexGrid& grid = *MSFlexGrid1;
    // Measuring the cell scrolls it into view first, which hides the editors; show this one after.
    const QRect cell = grid.CellRectIn(this);
    mEditorRow = grid.Row();
    editor->setGeometry(cell);
    editor->SetText(grid.TextMatrix(grid.Row(), grid.Col()));
    editor->show();
    editor->raise();
}

void frmKC供应商类别设置::hideEditors()
{
    Text1->hide();
    Text2->hide();
    mEditorRow = -1;
}

void frmKC供应商类别设置::showError(const QString& description) const
{
    ui::MsgBox(description, ui::vbOKOnly + ui::vbInformation, ExecutableName());
}

void frmKC供应商类别设置::MSFlexGrid1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    if (grid.Rows() <= grid.FixedRows())
        return;
    if (mAdding && grid.Row() != grid.Rows() - 1) {
        mAdding = false;
        Command1->setText(QStringLiteral("新增"));
        grid.SetRows(grid.Rows() - 1);
    }
    switch (grid.Col()) {
    case kSupplierCategoriesCode:
        Text2->hide();
        placeEditor(Text1);
        break;
    case kSupplierCategoriesName:
        Text1->hide();
        placeEditor(Text2);
        break;
    case kGoods:
    case kServices: grid.SetText(grid.Text() == kSet ? kClear : kSet); break;
    default: break;
    }
}

void frmKC供应商类别设置::Text1_Change()
{
    if (Text1->isVisible() && mEditorRow >= MSFlexGrid1->FixedRows())
        MSFlexGrid1->SetTextMatrix(mEditorRow, kSupplierCategoriesCode, Text1->Text());
}

void frmKC供应商类别设置::Text2_Change()
{
    if (Text2->isVisible() && mEditorRow >= MSFlexGrid1->FixedRows())
        MSFlexGrid1->SetTextMatrix(mEditorRow, kSupplierCategoriesName, Text2->Text());
}

void frmKC供应商类别设置::Text1_KeyPress(int& KeyAscii)
{
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    Text1->hide();
    MSFlexGrid1->SetCol(kSupplierCategoriesName);
    placeEditor(Text2);
    Text2->setFocus();
}

void frmKC供应商类别设置::Text2_KeyPress(int& KeyAscii)
{
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    Text2->hide();
    // The mark is set by a click on it; the pickers stay shut.
    MSFlexGrid1->SetCol(kGoods);
}

void frmKC供应商类别设置::List1_Click()
{
    if (List1->ListIndex() < 0)
        return;
    FlexGrid& grid = *MSFlexGrid1;
    List1->hide();
    grid.SetText(List1->Text());
    grid.SetCol(kServices);
    const QRect cell = grid.CellRectIn(this);
    List2->move(cell.left(), cell.bottom() + 1);
    List2->show();
    List2->raise();
}

void frmKC供应商类别设置::List2_Click()
{
    if (List2->ListIndex() < 0)
        return;
    List2->hide();
    MSFlexGrid1->SetText(List2->Text());
    Command2->setFocus();
}

void frmKC供应商类别设置::Command1_Click()
{
    hideEditors();
    FlexGrid& grid = *MSFlexGrid1;
    if (!mAdding) {
        appendNewRow();
        grid.SetRow(grid.Rows() - 1);
        grid.SetCol(kSupplierCategoriesCode);
        placeEditor(Text1);
        Text1->setFocus();
        mAdding = true;
        Command1->setText(QStringLiteral("取消"));
        return;
    }
    if (grid.Rows() - grid.FixedRows() <= 1)
        return;
    grid.SetRows(grid.Rows() - 1);
    grid.SetRow(grid.Rows() - 1);
    mAdding = false;
    Command1->setText(QStringLiteral("新增"));
}

void frmKC供应商类别设置::Command2_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    if (grid.Rows() <= grid.FixedRows() || row < grid.FixedRows())
        return;
    SupplierCategory category{0, grid.TextMatrix(row, kSupplierCategoriesCode),
                              grid.TextMatrix(row, kSupplierCategoriesName), StoredMark(grid.TextMatrix(row, kGoods)),
                              StoredMark(grid.TextMatrix(row, kServices))};
    if (mAdding) {
        const db::Result<qint64> id = InsertSupplierCategory(category);
        if (!id)
            return showError(id.error().description);
        grid.SetTextMatrix(row, kSupplierCategoriesId, QString::number(*id));
        mAdding = false;
        Command1->setText(QStringLiteral("新增"));
        return;
    }
    bool ok = false;
    category.id = grid.TextMatrix(row, kSupplierCategoriesId).toLongLong(&ok);
    if (!ok)
        return;
    if (const db::Status updated = UpdateSupplierCategory(category); !updated) {
        showError(updated.error().description);
        if (updated.error().isRowNotFound()) {
            hideEditors();
            loadCategories();
        }
    }
}

void frmKC供应商类别设置::Command3_Click() { Unload(); }
