#include "shell/grid_export_dialog.h"

#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/status_bar.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"
#include "shell/program_info.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kTick = QStringLiteral("√");
const QColor kBackground(182, 194, 211);
const QColor kCheckText(0, 64, 0);

// Client area of the dialog above its status bar, in twips.
constexpr double kClientWidth = 5070;
constexpr double kClientHeight = 3420;

// Cell names go as far as column EZ; a 157th exported column has none.
constexpr int kMaxNamedColumns = 156;

QPixmap threeDots()
{
    QPixmap picture(13, 5);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < 3; ++i)
        p.drawRect(i * 5, 2, 2, 2);
    return picture;
}

// Where the file chooser starts: the program's folder, or, where that cannot take a new file
// (an installed program), the user's documents.
QString startFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// Two caption rows in sheet rows 4 and 5: a caption that repeats over neighbouring columns
// becomes one cell over them (a group over its sub-captions), and a column whose two captions
// are equal becomes one cell two rows high. A column that ends a group is not checked again:
// its second row stays as it is, so the group's cell never overlaps another merge.
void mergeCaptionRows(xlsx::Sheet& sheet, int columns)
{
    for (int i = 1; i <= columns; ++i) {
        const xlsx::CellValue caption = sheet.value(4, i);
        int last = i;
        while (last < columns && sheet.value(4, last + 1) == caption)
            ++last;
        if (last > i) {
            for (int c = last; c > i; --c)
                sheet.setValue(4, c, {});
            sheet.merge({4, i, 4, last});
            i = last;
        } else if (caption == sheet.value(5, i)) {
            sheet.setValue(5, i, {});
            sheet.merge({4, i, 5, i});
        }
    }
}

} // namespace

frmToExcel::frmToExcel() : Form(QStringLiteral("frmToExcel"), TopLevel)
{
    // A fixed frame without a title bar: the dialog is left through its own buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);

    Label1[0] = PlaceLabel(this, QStringLiteral("Excel文件路径和名称"), 150, 60, 1710, 180, QStringLiteral("Label1_0"));
    Text1[0] = Place(new TextBox(this), QStringLiteral("Text1_0"), 150, 300, 4755, 300);
    LabelFor(Label1[0], Text1[0]);
    Command1 = Place(new QPushButton(this), QStringLiteral("Command1"), 4620, 330, 255, 255);
    Command1->setIcon(QIcon(threeDots()));
    Command1->setIconSize(QSize(13, 5));
    Command1->setAccessibleName(QStringLiteral("选择文件"));
    Command1->raise(); // over the right end of the path box
    // Typing stops short of the button instead of running under it.
    Text1[0]->setTextMargins(0, 0, vb::TwipsToPixelsX(150 + 4755 - 4620), 0);

    Label1[1] = PlaceLabel(this, QStringLiteral("文档标题"), 150, 675, 720, 180, QStringLiteral("Label1_1"));
    Text1[1] = Place(new TextBox(this), QStringLiteral("Text1_1"), 1110, 630, 3795, 300);
    LabelFor(Label1[1], Text1[1]);
    Label1[2] = PlaceLabel(this, QStringLiteral("工作表名称"), 150, 1035, 900, 180, QStringLiteral("Label1_2"));
    Text1[2] = Place(new TextBox(this), QStringLiteral("Text1_2"), 1110, 975, 3795, 300);
    LabelFor(Label1[2], Text1[2]);

    Check1 = Place(new CheckBox(QStringLiteral("输出时启动Microsoft Excel程序"), this), QStringLiteral("Check1"), 150,
                   1380, 2925, 225);
    QPalette checkText = Check1->palette();
    checkText.setColor(QPalette::WindowText, kCheckText);
    Check1->setPalette(checkText);
    Check1->SetValue(CheckBox::vbChecked);

    Shape1 = Place(new QFrame(this), QStringLiteral("Shape1"), 60, 1755, 4965, 855);
    Shape1->setFrameShape(QFrame::Box);
    Grid1 = Place(new FlexGrid(this), QStringLiteral("Grid1"), 90, 1785, 4905, 795);
    Grid1->SetRows(2);
    Grid1->SetFixedRows(1);
    Grid1->SetFixedCols(0);
    QPalette white = Grid1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Grid1->setPalette(white);
    Grid1->setAccessibleName(QStringLiteral("要输出的列"));

    Command2 = Place(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("Command2"), 2310, 2730, 1185, 645);
    Command3 = Place(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("Command3"), 3570, 2730, 1185, 645);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(QStringLiteral("提示: 打“√”表示要输出的列，双击可取消选择。"), StatusBar::PanelStyle::Text,
                         StatusBar::PanelSize::Spring, kClientWidth);

    SetClientSizeTwips(kClientWidth, kClientHeight);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Grid1, &FlexGrid::Click, this, [this] { Grid1_Click(); });
    connect(Grid1, &FlexGrid::DblClick, this, [this] { Grid1_DblClick(); });
}

void frmToExcel::Form_Load() { CenterForm(*this); }

void frmToExcel::Config(FlexGrid& MGrid, const QString& TableName, const QString& title)
{
    Grid = &MGrid;
    const int columns = MGrid.Cols();
    Grid1->SetCols(columns);
    for (int c = 0; c < columns; ++c) {
        Grid1->SetTextMatrix(0, c, MGrid.TextMatrix(0, c));
        Grid1->SetFixedAlignment(c, MGrid.FixedAlignment(c));
        Grid1->SetTextMatrix(1, c, kTick);
        Grid1->SetColWidth(c, MGrid.ColWidth(c));
    }
    if (MGrid.FixedRows() == 2) {
        for (int c = 0; c < columns; ++c) {
            const QString caption = Grid1->TextMatrix(0, c);
            const QString subCaption = MGrid.TextMatrix(1, c);
            if (vb::Trim(subCaption) != vb::Trim(caption))
                Grid1->SetTextMatrix(0, c, caption + QLatin1Char('(') + subCaption + QLatin1Char(')'));
        }
    }
    AutoFitGridColumns(*Grid1, *this);
    // An untitled column (a key the opener keeps out of sight) is neither shown nor exported.
    for (int c = 0; c < columns; ++c) {
        if (Grid1->TextMatrix(0, c).isEmpty()) {
            Grid1->SetColWidth(c, 0);
            Grid1->SetTextMatrix(1, c, QString());
        }
    }
    Text1[1]->SetText(title);
    Text1[2]->SetText(TableName);
}

void frmToExcel::Grid1_Click()
{
    const int col = Grid1->Col();
    if (col < 0 || col >= Grid1->Cols())
        return;
    Grid1->SetTextMatrix(1, col, kTick);
    Grid1->SetColAlignment(col, FlexGrid::flexAlignCenterCenter);
}

void frmToExcel::Grid1_DblClick()
{
    const int col = Grid1->Col();
    if (col < 0 || col >= Grid1->Cols())
        return;
    Grid1->SetTextMatrix(1, col, QString());
}

void frmToExcel::Command1_Click()
{
    ui::FileChoice choice;
    choice.filter = QStringLiteral("Excel Flie *.xlsx|*.xlsx|All flie *.*|*.*");
    choice.initialDir = startFolder();
    // A save-style chooser, so that the name of a workbook that does not exist yet is taken.
    choice.save = true;
    choice.confirmOverwrite = false; // an existing workbook gets a sheet, it is not replaced
    const QString name = ui::ChooseFile(choice);
    if (!name.isEmpty())
        Text1[0]->SetText(name);
}

void frmToExcel::Command2_Click()
{
    if (Text1[1]->Text().isEmpty() || Text1[2]->Text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入标题内容"), ui::vbOKOnly);
        return;
    }
    if (To_Execl(Grid, Text1[1]->Text(), Text1[2]->Text())) {
        Unload();
        return;
    }
    ui::MsgBox(QStringLiteral("输出到Execl失败: ") + m_exportError, ui::vbInformation);
}

void frmToExcel::Command3_Click() { Unload(); }

bool frmToExcel::To_Execl(FlexGrid* MGrid, const QString&, const QString&)
{
    m_exportError.clear();
    QString path = Text1[0]->Text();
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("请确定输出的文件名"), ui::vbOKOnly, ExecutableName());
        return false;
    }
    // The hourglass until the workbook is written and opened: a workbook of some megabytes,
    // edited in place, takes seconds, in which the window neither repaints nor answers. Every
    // dialog that exports a grid comes through here. A box that follows shows the usual pointer.
    std::optional<ui::WaitCursor> wait(std::in_place);
    if (!MGrid) {
        m_exportError = QStringLiteral("要输出的表格已经关闭。");
        return false;
    }

    // Exported columns, packed to the left in grid order.
    std::vector<int> ticked;
    for (int j = 0; j < MGrid->Cols(); ++j)
        if (j < Grid1->Cols() && !Grid1->TextMatrix(1, j).isEmpty())
            ticked.push_back(j);
    const int k = static_cast<int>(ticked.size());
    const int rows = MGrid->Rows();

    xlsx::Sheet sheet(Text1[2]->Text());
    sheet.setText(1, 1, Text1[1]->Text());
    sheet.setText(2, 1, Tag());
    sheet.setText(3, 1, QStringLiteral("打印日期：") + vb::Format(QDate::currentDate(), QStringLiteral("yyyy年mm月dd日")));
    if (k == 0) {
        m_exportError = QStringLiteral("没有选择要输出的列。");
        return false;
    }

    for (int n = 0; n < k; ++n)
        sheet.setColumnWidth(n + 1, MGrid->ColWidth(ticked[static_cast<size_t>(n)]) / 100.0);

    if (rows > 0 && k > kMaxNamedColumns) {
        m_exportError =
            QStringLiteral("第 %1 列没有单元格名称：最多只能输出 %2 列。").arg(kMaxNamedColumns + 1).arg(kMaxNamedColumns);
        return false;
    }
    // Right-aligned and general columns hold amounts: a numeric text becomes a number there.
    // Every other column keeps its texts as they are (codes keep their leading zeros).
    std::vector<xlsx::Style> formats;
    for (const int j : ticked)
        formats.push_back({.numberFormat = MGrid->ColAlignment(j) > 5 ? QStringLiteral("0.00_ ") : QStringLiteral("@")});
    // The caption rows go into the sheet; the rows below them are read from the grid while the
    // workbook is written, so a long list costs no copy of its texts.
    const int captionRows = std::min(rows, std::max(1, MGrid->FixedRows()));
    for (int i = 0; i < captionRows; ++i) {
        for (int n = 0; n < k; ++n) {
            sheet.setStyle(i + 4, n + 1, formats[static_cast<size_t>(n)]);
            sheet.setText(i + 4, n + 1, MGrid->TextMatrix(i, ticked[static_cast<size_t>(n)]));
        }
    }
    const xlsx::Style listed{.fontSize = 10.5, .border = true};
    std::vector<xlsx::Style> listStyles;
    for (const xlsx::Style& format : formats)
        listStyles.push_back(format.overlaid(listed));
    sheet.setTextRows(captionRows + 4, rows - captionRows, listStyles, [MGrid, &ticked, captionRows](int i, int c) {
        return MGrid->TextMatrix(captionRows + i, ticked[static_cast<size_t>(c - 1)]);
    });

    for (int row = 1; row <= 3; ++row)
        sheet.merge({row, 1, row, k});
    // The title rows and the caption row sit in the middle of their height as well.
    sheet.setRowStyle(1, {.horizontal = xlsx::HAlign::Center, .vertical = xlsx::VAlign::Center});
    sheet.setRowStyle(2, {.horizontal = xlsx::HAlign::Center, .vertical = xlsx::VAlign::Center});
    sheet.setRowStyle(3, {.horizontal = xlsx::HAlign::Right, .vertical = xlsx::VAlign::Center});
    sheet.setRowStyle(4, {.horizontal = xlsx::HAlign::Center, .vertical = xlsx::VAlign::Center});
    if (captionRows > 0)
        sheet.setStyle({4, 1, captionRows + 3, k}, {.border = true});
    sheet.setRowStyle(1, {.fontSize = 18});
    sheet.setRowStyle(2, {.fontSize = 12});
    sheet.setRowStyle(3, {.fontSize = 10});
    if (captionRows > 0)
        sheet.setStyle({4, 1, captionRows + 3, k}, {.fontSize = 10.5});
    if (MGrid->FixedRows() == 2)
        mergeCaptionRows(sheet, k);

    // A name typed without an extension gets the workbook's, as a spreadsheet program's own
    // save gives it; otherwise nothing would open the file as a workbook.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).isDir())
        path += QStringLiteral(".xlsx");
    const xlsx::WriteResult written = xlsx::writeSheet(path, sheet);
    if (!written.ok) {
        m_exportError = written.error;
        return false;
    }
    const QString workbook = QFileInfo(path).absoluteFilePath();
    const bool opened = Check1->Value() != CheckBox::vbChecked || ui::OpenWithAssociatedProgram(workbook);
    wait.reset();
    if (!opened)
        ui::MsgBox(QStringLiteral("没有可以打开“%1”的程序。").arg(QDir::toNativeSeparators(workbook)),
                   ui::vbOKOnly | ui::vbInformation);
    return true;
}
