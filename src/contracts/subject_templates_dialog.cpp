/*
 * Keeps two grids in step. 刷新合同类型 fills MSFlexGrid2 with the types and clicks its first row;
 * MSFlexGrid2_Click copies that type into the four Label3 labels and calls 刷新标的模板. That fills
 * MSFlexGrid1 and then either clicks its first row or, when it is empty, enters adding mode.
 * MSFlexGrid1_Click copies a row into the six Text2 fields. m_adding decides whether 保存 inserts a
 * new row or updates the selected one, whose ID sits in a hidden last column; a type code in
 * Label3[0] is needed for adding, saving and each reload after a write.
 */
#include "contracts/subject_templates_dialog.h"

#include "contracts/subject_templates_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kSubjectTemplatesNameCol = 1;
// This is the last of the eight columns the format string makes. prepare() gives it zero width, so
// the ID stays in the grid without being shown.
constexpr int kSubjectTemplatesIdCol = 7;
constexpr int kQuantityCol = 3;
constexpr int kAmountCol = 5;
// The grid's blank space on both sides of a cell's text.
constexpr double kCellMarginsTwips = 90;
const QString kSubjectTemplatesSystem = QStringLiteral("系统提示");

void tellTemplates(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kSubjectTemplatesSystem); }

// The one error box of this dialog, for its loads and its writes alike.
void report(const db::Error& error)
{
    // A template another user deleted is told in words alone: its number would mean nothing.
    if (error.isRowNotFound()) {
        tellTemplates(error.description);
        return;
    }
    // Other failures show the driver's error number together with its text.
    tellTemplates(QStringLiteral("错误号: %1 错误描述: %2").arg(error.number).arg(error.description));
}

// A NULL number shows as an empty cell and any other as two decimals: 12.5 shows as "12.50".
QString shown(const std::optional<double>& number)
{
    return number ? vb::Format(*number, QStringLiteral("0.00")) : QString();
}

// Leaves only the header row, selects whole rows and hides the trailing caption-less column of the
// format string. It runs at each load, before any rows are written.
void prepare(FlexGrid& grid)
{
    grid.SetRows(1);
    grid.SetSelectionMode(FlexGrid::flexSelectionByRow);
    for (int col = 0; col < grid.Cols(); ++col)
        grid.SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
    grid.SetColWidth(grid.Cols() - 1, 0);
}

} // namespace

frm合同类型对应标的模板设置::frm合同类型对应标的模板设置()
    : Form(QStringLiteral("frm合同类型对应标的模板设置"), MdiChild)
{
    SetCaption(QStringLiteral("合同标的模板设置"));

    QLabel* typesHeading = PlaceLabel(this, QStringLiteral("请选择合同类型"), 120, 120, 3000, 255);
    MSFlexGrid2 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid2"), 120, 420, 4800, 6900);
    LabelFor(typesHeading, MSFlexGrid2);
    MSFlexGrid2->SetFormatString(QStringLiteral("<序 |<类型编号 |<合同类型                                |<合同类别 |"));

    QLabel* templatesHeading = PlaceLabel(this, QStringLiteral("合同标的模板"), 5100, 120, 1800, 255);
    PlaceLabel(this, QStringLiteral("类型编号"), 7000, 120, 900, 255);
    Label3[0] = PlaceLabel(this, QString(), 7900, 120, 1200, 255, QStringLiteral("Label3"));
    PlaceLabel(this, QStringLiteral("合同类型"), 9200, 120, 900, 255);
    Label3[1] = PlaceLabel(this, QString(), 10100, 120, 2800, 255, QStringLiteral("Label3"));
    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 5100, 420, 7800, 3900);
    LabelFor(templatesHeading, MSFlexGrid1);
    MSFlexGrid1->SetFormatString(
        QStringLiteral("序 |<标的名称                                    |<单位   |>数量        "
                       "|>单价              |>金额              |<备注                                    |"));

    auto* frame = Place(new QGroupBox(QStringLiteral("设置合同标的模板"), this), QStringLiteral("Frame1"), 5100, 4440,
                        7800, 2280);
    Label3[2] = PlaceLabel(frame, QString(), 240, 300, 1200, 255, QStringLiteral("Label3"));
    Label3[3] = PlaceLabel(frame, QString(), 1560, 300, 3000, 255, QStringLiteral("Label3"));
    const QString captions[6] = {QStringLiteral("标的名称"), QStringLiteral("计量单位"), QStringLiteral("标的数量"),
                                 QStringLiteral("标的单价"), QStringLiteral("标的金额"), QStringLiteral("标的备注")};
    // The fields go in two columns, with even indexes on the left. Field i sits at top 660 + (i /
    // 2) × 480, so 标的金额 (i = 4) is at 1620 on the left.
    for (int i = 0; i < 6; ++i) {
        const double left = i % 2 == 0 ? 240 : 4020;
        const double top = 660 + (i / 2) * 480;
        Text2[i] = PlaceLabelled(PlaceLabel(frame, captions[i], left, top + 45, 900, 255), new TextBox(frame),
                                 QStringLiteral("Text2"), left + 960, top, 2640, 330);
        // Enter moves the focus to the next field; on 标的备注, the last one, it does nothing.
        SetKeyPress(Text2[i], [this, i](int& key) {
            if (key == 13 && i < 5)
                Text2[i + 1]->setFocus();
        });
    }

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("新增"), 7560, 6840, 1200, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("保存"), 8880, 6840, 1200, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 10200, 6840, 1200, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("退出"), 11520, 6840, 1200, 400);

    SetClientSizeTwips(13020, 7440);
    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));

    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Unload(); });
}

void frm合同类型对应标的模板设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    prepare(*MSFlexGrid1);
    prepare(*MSFlexGrid2);
    for (QLabel* label : Label3)
        label->clear();
    clearFields();
    // Starts outside adding mode; 刷新合同类型 then switches into it if the first type has no templates.
    setAdding(false);
    刷新合同类型();
}

void frm合同类型对应标的模板设置::setAdding(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? QStringLiteral("取消新增") : QStringLiteral("新增"));
    // A template always belongs to a type.
    const bool typeChosen = !Label3[0]->text().isEmpty();
    // Only 新增 and 保存 follow the chosen type; 删除 is left enabled and guards itself in
    // Command3_Click.
    Command1->setEnabled(typeChosen);
    Command2->setEnabled(typeChosen);
}

void frm合同类型对应标的模板设置::clearFields()
{
    for (TextBox* field : Text2)
        field->clear();
}

void frm合同类型对应标的模板设置::刷新合同类型()
{
    FlexGrid& grid = *MSFlexGrid2;
    // Redrawing is turned back on before a failure is reported, whatever rows were written by
    // then.
    grid.SetRedraw(false);
    grid.SetRows(1);
    const db::Result<QList<TemplateType>> types = ReadTemplateTypes();
    if (types) {
        for (const TemplateType& type : *types) {
            const int row = grid.Rows();
            grid.SetRows(row + 1);
            grid.SetTextMatrix(row, 0, QString::number(row));
            grid.SetTextMatrix(row, 1, type.code);
            grid.SetTextMatrix(row, 2, type.name);
            grid.SetTextMatrix(row, 3, type.category);
        }
    }
    FitRowNumbers(grid);
    grid.SetRedraw(true);
    // After a failed read the list is empty, no row is clicked, and Label3 keeps whatever the last
    // click left there.
    if (!types) {
        report(types.error());
        return;
    }
    // Selecting row 1 and calling the click handler directly loads the first type's templates as
    // if the user had clicked it.
    if (grid.Rows() > 1) {
        grid.SetRow(1);
        grid.SetCol(0);
        MSFlexGrid2_Click();
    }
}

void frm合同类型对应标的模板设置::MSFlexGrid2_Click()
{
    // All four labels are cleared first. With no types Label3[0] therefore stays empty, and
    // setAdding below disables 新增 and 保存.
    for (QLabel* label : Label3)
        label->clear();
    const FlexGrid& grid = *MSFlexGrid2;
    if (grid.Rows() > 1) {
        const int row = grid.Row();
        Label3[0]->setText(grid.TextMatrix(row, 1));
        Label3[2]->setText(grid.TextMatrix(row, 1));
        Label3[1]->setText(grid.TextMatrix(row, 2));
        Label3[3]->setText(grid.TextMatrix(row, 2));
        刷新标的模板(Label3[0]->text());
    }
    // Re-applies the current mode only to refresh the buttons now that Label3[0] may have changed;
    // 刷新标的模板 above has already set the mode itself.
    setAdding(m_adding);
}

// Writes the six visible cells of one row. It serves both loaded templates and a row just saved,
// so both show their numbers formatted alike.
void frm合同类型对应标的模板设置::writeRow(int row, const TemplateWrite& fields)
{
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetTextMatrix(row, 1, fields.name);
    grid.SetTextMatrix(row, 2, fields.unit);
    grid.SetTextMatrix(row, 3, shown(fields.quantity));
    grid.SetTextMatrix(row, 4, shown(fields.price));
    grid.SetTextMatrix(row, 5, shown(fields.amount));
    grid.SetTextMatrix(row, 6, fields.note);
    // Quantities and amounts wider than their captions still show every digit.
    WidenColumnsToRow(grid, row, *this, kCellMarginsTwips, {kQuantityCol, kQuantityCol + 1, kAmountCol});
}

void frm合同类型对应标的模板设置::刷新标的模板(const QString& typeCode)
{
    // The edit fields are cleared even when the read then fails, so no earlier template's values
    // stay in the frame.
    clearFields();
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    grid.SetRows(1);
    const db::Result<QList<SubjectTemplate>> templates = ReadSubjectTemplates(typeCode);
    if (templates) {
        for (const SubjectTemplate& t : *templates) {
            const int row = grid.Rows();
            grid.SetRows(row + 1);
            grid.SetTextMatrix(row, 0, QString::number(row));
            writeRow(row, {t.name, t.unit, t.quantity, t.price, t.amount, t.note});
            grid.SetTextMatrix(row, kSubjectTemplatesIdCol, QString::number(t.id));
        }
    }
    grid.SetRedraw(true);
    if (!templates) {
        report(templates.error());
        return;
    }
    // A type without templates opens straight in adding mode, ready for its first one.
    if (grid.Rows() == 1) {
        setAdding(true);
        return;
    }
    grid.SetRow(1);
    grid.SetCol(0);
    MSFlexGrid1_Click();
}

void frm合同类型对应标的模板设置::MSFlexGrid1_Click()
{
    clearFields();
    const FlexGrid& grid = *MSFlexGrid1;
    // With only the header row there is nothing to show, so the frame stays empty in adding mode.
    if (grid.Rows() == 1) {
        setAdding(true);
        return;
    }
    setAdding(false);
    const int row = grid.Row();
    Text2[0]->SetText(grid.TextMatrix(row, 1));
    Text2[1]->SetText(grid.TextMatrix(row, 2));
    // The numbers are read back from the grid text and formatted again: "12.50" returns as
    // "12.50", and an empty cell gives an empty field.
    for (int i = 2; i <= 4; ++i)
        Text2[i]->SetText(shown(TemplateNumber(grid.TextMatrix(row, i + 1))));
    Text2[5]->SetText(grid.TextMatrix(row, 6));
}

// One button toggles the mode. Outside adding mode it clears the fields and enters it. Inside, it
// cancels: when templates exist, MSFlexGrid1_Click shows the current row again and leaves adding
// mode; with none, the dialog stays in adding mode with empty fields.
void frm合同类型对应标的模板设置::Command1_Click()
{
    clearFields();
    if (!m_adding) {
        setAdding(true);
        return;
    }
    if (MSFlexGrid1->Rows() > 1)
        MSFlexGrid1_Click();
}

void frm合同类型对应标的模板设置::Command2_Click()
{
    // setAdding disables the button while no type is chosen; this check covers direct calls as
    // well.
    if (Label3[0]->text().isEmpty())
        return;
    // Only a blank name is refused, and a name of spaces counts as blank.
    if (Text2[0]->Text().trimmed().isEmpty()) {
        tellTemplates(QStringLiteral("请输入合同标的模板的标的名称！"));
        Text2[0]->setFocus();
        return;
    }
    // Quantity, price and amount go into number columns: a text there would be stored as 0.
    for (int i = 2; i <= 4; ++i) {
        const QString typed = Text2[i]->Text().trimmed();
        if (!typed.isEmpty() && !vb::IsNumeric(typed)) {
            // The message names the field by its accessible name.
            tellTemplates(Text2[i]->accessibleName() + QStringLiteral("必须是数字！"));
            Text2[i]->setFocus();
            return;
        }
    }
    TemplateWrite fields;
    fields.name = Text2[0]->Text();
    fields.unit = Text2[1]->Text();
    fields.quantity = TemplateNumber(Text2[2]->Text());
    fields.price = TemplateNumber(Text2[3]->Text());
    fields.amount = TemplateNumber(Text2[4]->Text());
    fields.note = Text2[5]->Text();
    // The grid shows what the table holds: trailing blanks cut.
    for (QString* text : {&fields.name, &fields.unit, &fields.note}) {
        while (text->endsWith(u' '))
            text->chop(1);
    }

    FlexGrid& grid = *MSFlexGrid1;
    // The mode is copied because MSFlexGrid1_Click at the end resets m_adding, while the closing
    // message must still say what was saved.
    const bool adding = m_adding;
    if (adding) {
        const db::Result<qint64> id = InsertSubjectTemplate(Label3[0]->text(), fields);
        if (!id) {
            report(id.error());
            // A type another user deleted: the types listed are those stored.
            if (id.error().isRowNotFound())
                刷新合同类型();
            return;
        }
        // The new template is appended at the end with its returned ID, matching the ID order the
        // read uses. It is selected so that the closing click shows it and leaves adding mode.
        const int row = grid.Rows();
        grid.SetRows(row + 1);
        grid.SetTextMatrix(row, 0, QString::number(row));
        writeRow(row, fields);
        grid.SetTextMatrix(row, kSubjectTemplatesIdCol, QString::number(*id));
        grid.SetRow(row);
    } else {
        const int row = grid.Row();
        // The ID is read from the hidden column through the number rule; an unreadable cell gives
        // 0.
        const qint64 id = qint64(TemplateNumber(grid.TextMatrix(row, kSubjectTemplatesIdCol)).value_or(0));
        if (const db::Status written = UpdateSubjectTemplate(id, fields); !written) {
            report(written.error());
            // The template was deleted by another user, so the list is reloaded to match the
            // table.
            if (written.error().isRowNotFound())
                刷新标的模板(Label3[0]->text());
            return;
        }
        writeRow(row, fields);
    }
    tellTemplates(adding ? QStringLiteral("新增合同标的模板已保存！") : QStringLiteral("修改合同标的模板已保存！"));
    // Reads the selected row back into the fields and leaves adding mode.
    MSFlexGrid1_Click();
}

void frm合同类型对应标的模板设置::Command3_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // With only the header row there is nothing to delete.
    if (grid.Rows() == 1)
        return;
    if (m_adding) {
        tellTemplates(QStringLiteral("当前在新增数据状态，不可做删除操作！"));
        return;
    }
    const int row = grid.Row();
    if (ui::MsgBox(QStringLiteral("您确定要删除标的【") + grid.TextMatrix(row, kSubjectTemplatesNameCol)
                       + QStringLiteral("】吗？"),
                   ui::vbYesNo | ui::vbQuestion, kSubjectTemplatesSystem)
        != ui::vbYes)
        return;
    const qint64 id = qint64(TemplateNumber(grid.TextMatrix(row, kSubjectTemplatesIdCol)).value_or(0));
    if (const db::Status deleted = DeleteSubjectTemplate(id); !deleted) {
        report(deleted.error());
        if (deleted.error().isRowNotFound())
            刷新标的模板(Label3[0]->text());
        return;
    }
    tellTemplates(QStringLiteral("删除标的成功！"));
    // The list is reloaded rather than the one row removed, which also renumbers the first column.
    刷新标的模板(Label3[0]->text());
}
