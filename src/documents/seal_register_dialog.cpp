/*
 * Keeps the seal register: a grid of seals, filtered by department, keeper and voided state, above
 * a settings strip used to add a seal, change its size, department and keeper position, or take it
 * out of use. The grid's ID column links each row to ReadSeal. showRow fills the settings from a
 * fresh read and shows the picture through the shared cache file. m_adding switches Command5 and
 * Command6 between add and edit. The department tree panel Picture4 serves both the filter and the
 * seal, as chosen by m_pickerTarget, and Picture5 asks for the void reason. Layout is in twips and
 * is recomputed down the chain Form_Resize, Picture1_Resize, Picture3_Resize.
 */
#include "documents/seal_register_dialog.h"

#include "documents/documents_ui.h"
#include "documents/seal_pictures.h"
#include "documents/seal_register_data.h"
#include "organisation/department_tree.h"
#include "platform/db/database_file.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/vb/numbers.h"
#include "platform/vb/picture.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/data_procedures.h"
#include "shell/session.h"

#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>

namespace {

// The two captions of Command5, which follow m_adding.
const QString kSealRegisterAdd = QStringLiteral("新增");
const QString kSealRegisterCancelAdd = QStringLiteral("取消新增");

// The client area in twips: at 1440 twips per inch this is 10 × 6.25 inches.
constexpr double kSealRegisterClientWidth = 14400;
constexpr double kSealRegisterClientHeight = 9000;
constexpr double kGridLeft = 120;
constexpr double kGridTop = 540;
// Fixed height of the lower strip Picture1, which Form_Resize keeps at the bottom.
constexpr double kPanelHeight = 3960;
constexpr double kSettingsWidth = 6600;
constexpr double kSettingsHeight = 3840;
constexpr double kFrameLeft = 60;
constexpr double kViewportLeft = 120;

// Columns of the list.
constexpr int kSealRegisterNameCol = 1;
constexpr int kHeightCol = 2;
constexpr int kWidthCol = 3;
constexpr int kDepartmentCol = 4;
constexpr int kSealRegisterPositionCol = 5;
constexpr int kKeeperCol = 6;
// Has an empty header and holds the seal's ID, which showRow and editSeal read back through RowId.
constexpr int kIdCol = 7;

// Length of the 编号 made by 编号生成, which also names the picture cache file.
constexpr int kNumberLength = 15;

// Built once, on the first call, and shared by every painted cell.
const QColor& voidColour()
{
    static const QColor red = vb::VbColor(vb::kVbRed);
    return red;
}

// The validation boxes of this dialog: OK only, no icon, the program's title.
void tellSeal(const QString& text) { ui::MsgBox(text, ui::vbOKOnly); }

// The label sits 45 twips lower than the 330-twip box and spans from labelLeft to the box's left
// edge.
TextBox* sealLabelledBox(QWidget* parent, const QString& caption, const QString& name, double labelLeft, double top,
                         double boxLeft, double boxWidth)
{
    return PlaceLabelled(PlaceLabel(parent, caption, labelLeft, top + 45, boxLeft - labelLeft, 255),
                         new TextBox(parent), name, boxLeft, top, boxWidth, 330);
}

// The "…" caption says nothing to a screen reader, so the accessible name carries the meaning.
QPushButton* pickButton(QWidget* parent, const QString& name, const QString& accessibleName, double left, double top)
{
    QPushButton* button = PlaceButton(parent, name, QStringLiteral("…"), left, top, 360, 330);
    button->setAccessibleName(accessibleName);
    return button;
}

// A raised floating panel that stays hidden until centreInClient places and shows it.
QFrame* panel(QWidget* parent, const QString& name, double width, double height)
{
    auto* frame = Place(new QFrame(parent), name, 0, 0, width, height);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);
    frame->setAutoFillBackground(true);
    frame->hide();
    return frame;
}

// Converts a widget's pixel height into the twips that the layout uses.
double twipsY(int pixels) { return vb::PixelsToTwipsY(pixels); }

} // namespace

// SetClientSizeTwips comes before Form_Resize, so Picture1 is placed at the bottom of the final
// client area right away.
frm印章设置::frm印章设置() : Form(QStringLiteral("frm印章设置"), MdiChild)
{
    SetCaption(QStringLiteral("印章设置"));
    buildFilterRow();
    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), kGridLeft, kGridTop, 14160, 4400);
    MSFlexGrid1->setAccessibleName(QStringLiteral("印章列表"));
    MSFlexGrid1->SetCols(8);
    MSFlexGrid1->SetFormatString(QStringLiteral(
        "序|<印章名称                          |>高度(cm)     |>宽度(cm)    |<印章管理部门                  "
        "|<印章管理岗位                    |<印章管理人|"));
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);
    buildSettings();
    buildPanels();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kSealRegisterClientWidth, kSealRegisterClientHeight, Border::Sizable);
    Form_Resize();

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(Label2, &QPushButton::clicked, this, [this] { Label2_Click(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
}

void frm印章设置::buildFilterRow()
{
    Label1[0] = PlaceLabel(this, QStringLiteral("查询条件设置"), 120, 165, 1320, 255, QStringLiteral("Label1_0"));
    Check1 = Place(new CheckBox(QStringLiteral("按管理部门"), this), QStringLiteral("Check1"), 1500, 120, 1260, 300);
    Text10 = Place(new TextBox(this), QStringLiteral("Text10"), 2780, 105, 2400, 330);
    Text10->setAccessibleName(QStringLiteral("查询的管理部门"));
    Command9 = pickButton(this, QStringLiteral("Command9"), QStringLiteral("选择查询的管理部门"), 5190, 105);
    Check2 = Place(new CheckBox(QStringLiteral("按管理人"), this), QStringLiteral("Check2"), 5760, 120, 1080, 300);
    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 6860, 105, 1320, 330);
    Text1->setAccessibleName(QStringLiteral("查询的管理人"));
    Check3 = Place(new CheckBox(QStringLiteral("显示已终止使用的印章设置"), this), QStringLiteral("Check3"), 8340, 120,
                   2880, 300);
    Command12 = PlaceButton(this, QStringLiteral("Command12"), QStringLiteral("查询"), 11340, 75, 1080, 390);
}

void frm印章设置::buildSettings()
{
    // The lower strip that holds both the picture frame and the settings frame. Form_Resize fixes
    // its top.
    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 0, 0, kSealRegisterClientWidth, kPanelHeight);

    Frame1 = Place(new QGroupBox(QStringLiteral("印章"), Picture1), QStringLiteral("Frame1"), kFrameLeft, 60, 7000,
                   kSettingsHeight);
    Picture2 = Place(new QFrame(Frame1), QStringLiteral("Picture2"), kViewportLeft, 300, 6760, kSettingsHeight - 420);
    Picture2->setFrameShape(QFrame::Box);
    Picture2->setAccessibleName(QStringLiteral("印章图片"));
    // The picture label inside the Picture2 viewport. Picture3_Resize centres it or scrolls it.
    Picture3 = Place(new QLabel(Picture2), QStringLiteral("Picture3"), 0, 0, 30, 30);
    HScroll1 = new QScrollBar(Qt::Horizontal, Picture2);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setAccessibleName(QStringLiteral("水平移动图片"));
    HScroll1->hide();
    VScroll1 = new QScrollBar(Qt::Vertical, Picture2);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setAccessibleName(QStringLiteral("垂直移动图片"));
    VScroll1->hide();
    // A flat button that serves as a clickable prompt. Label2_Click acts only while adding.
    Label2 = PlaceButton(Picture2, QStringLiteral("Label2"), QStringLiteral("鼠标单击该处选择印章图片"), 0, 0, 3000, 360);
    Label2->setFlat(true);

    Frame2 = Place(new QGroupBox(QStringLiteral("印章设置"), Picture1), QStringLiteral("Frame2"), 7200, 60,
                   kSettingsWidth, kSettingsHeight);
    Text2 = sealLabelledBox(Frame2, QStringLiteral("印章名称"), QStringLiteral("Text2"), 120, 300, 1560, 3000);
    Text3 = sealLabelledBox(Frame2, QStringLiteral("印章高度(厘米)"), QStringLiteral("Text3"), 120, 720, 1560, 1200);
    Text4 = sealLabelledBox(Frame2, QStringLiteral("印章宽度(厘米)"), QStringLiteral("Text4"), 2940, 720, 4380, 1200);
    Text5 = sealLabelledBox(Frame2, QStringLiteral("印章管理部门"), QStringLiteral("Text5"), 120, 1140, 1560, 4440);
    Text5->setReadOnly(true);
    Command1 = pickButton(Frame2, QStringLiteral("Command1"), QStringLiteral("选择印章管理部门"), 6010, 1140);
    Text6 = sealLabelledBox(Frame2, QStringLiteral("印章管理人 岗位"), QStringLiteral("Text6"), 120, 1560, 1560, 2640);
    Text6->setReadOnly(true);
    Command2 = pickButton(Frame2, QStringLiteral("Command2"), QStringLiteral("选择印章管理人岗位"), 4210, 1560);
    Text7 = sealLabelledBox(Frame2, QStringLiteral("姓名"), QStringLiteral("Text7"), 4660, 1560, 5160, 1320);
    Text7->setReadOnly(true);

    Command5 = PlaceButton(Frame2, QStringLiteral("Command5"), kSealRegisterAdd, 120, 2040, 1440, 400);
    Command6 = PlaceButton(Frame2, QStringLiteral("Command6"), QStringLiteral("确定"), 1680, 2040, 1440, 400);
    Command7 = PlaceButton(Frame2, QStringLiteral("Command7"), QStringLiteral("终止使用"), 3240, 2040, 1440, 400);
    Command8 = PlaceButton(Frame2, QStringLiteral("Command8"), QStringLiteral("退出"), 4800, 2040, 1440, 400);

    Frame3 = Place(new QGroupBox(QStringLiteral("印章销毁记录"), Frame2), QStringLiteral("Frame3"), 120, 2580, 6360, 1140);
    Text8 = sealLabelledBox(Frame3, QStringLiteral("销毁日期"), QStringLiteral("Text8"), 120, 300, 1080, 1560);
    Command3 = pickButton(Frame3, QStringLiteral("Command3"), QStringLiteral("选择销毁日期"), 2650, 300);
    Text9 = sealLabelledBox(Frame3, QStringLiteral("销毁处理人"), QStringLiteral("Text9"), 3120, 300, 4200, 2040);
    Command4 = PlaceButton(Frame3, QStringLiteral("Command4"), QStringLiteral("确定"), 5040, 690, 1200, 360);
    Frame3->setEnabled(false);

    // Over the settings, below the keeper's box, while the user chooses.
    List1 = Place(new ListBox(Frame2), QStringLiteral("List1"), 1560, 1890, 3600, 1800);
    List1->setAccessibleName(QStringLiteral("管理人岗位"));
    List1->hide();
}

void frm印章设置::buildPanels()
{
    // One department tree panel, shared by the filter's and the seal's department pickers.
    Picture4 = panel(this, QStringLiteral("Picture4"), 4200, 5400);
    TreeView1 = PlaceLabelled(PlaceLabel(Picture4, QStringLiteral("部门选择"), 120, 120, 3000, 255),
                              new KeyedTree(Picture4), QStringLiteral("TreeView1"), 120, 420, 3960, 4380);
    TreeView1->setHeaderHidden(true);
    TreeView1->SetImageList(DepartmentTreeImages());
    Command10 = PlaceButton(Picture4, QStringLiteral("Command10"), QStringLiteral("确定"), 1560, 4920, 1140, 360);
    Command11 = PlaceButton(Picture4, QStringLiteral("Command11"), QStringLiteral("取消"), 2880, 4920, 1140, 360);

    // Asks for the void reason. Command13 does the void.
    Picture5 = panel(this, QStringLiteral("Picture5"), 4800, 2400);
    Text11 = PlaceLabelled(PlaceLabel(Picture5, QStringLiteral("请输入作废原因"), 120, 120, 3000, 255),
                           new QPlainTextEdit(Picture5), QStringLiteral("Text11"), 120, 420, 4560, 1320);
    Command13 = PlaceButton(Picture5, QStringLiteral("Command13"), QStringLiteral("确定"), 2160, 1860, 1140, 400);
    Command14 = PlaceButton(Picture5, QStringLiteral("Command14"), QStringLiteral("取消"), 3480, 1860, 1140, 400);
}

// A failed tree load is reported, but the seal list is still read.
void frm印章设置::Form_Load()
{
    ShowSessionInStatusBar(*StatusBar1);
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    options.topImage = kDepartmentImage;
    options.childImage = kPositionImage;
    options.clearFirst = true;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportFailure(loaded.error());
    印章列表();
}

// Maximises the MDI frame when there is one, otherwise the window itself.
void frm印章设置::Form_Activate()
{
    if (QMdiSubWindow* frame = SubWindow())
        frame->showMaximized();
    else
        showMaximized();
}

// Keeps Picture1 kPanelHeight tall just above the status bar, but never above kGridTop. For
// example, with ScaleHeight 9000 and a 300-twip status bar, Picture1's top is 8700 − 3960 = 4740.
void frm印章设置::Form_Resize()
{
    const double statusHeight = StatusBar1 ? twipsY(StatusBar1->height()) : 0;
    const double height = std::max(0.0, ScaleHeight() - statusHeight);
    TwipsMove(*Picture1, 0, std::max(kGridTop, height - kPanelHeight), ScaleWidth(), kPanelHeight);
    Picture1_Resize();
}

// Order matters: Frame2 is right-aligned first, Frame1 takes the width left of it, and Picture2
// follows Frame1's width before Picture3_Resize reads Picture2's contents. For example, the grid
// width is ScaleWidth − 1.6 × 120, so 14400 − 192 = 14208.
void frm印章设置::Picture1_Resize()
{
    const double innerWidth = TwipsScaleWidth(*Picture1);
    SetTwipsLeft(*Frame2, innerWidth - TwipsWidth(*Frame2) - 60);
    SetTwipsWidth(*Frame1, std::max(0.0, TwipsLeft(*Frame2) - TwipsLeft(*Frame1) - 45));
    SetTwipsHeight(*MSFlexGrid1, std::max(0.0, TwipsTop(*Picture1) - TwipsTop(*MSFlexGrid1) - 45));
    SetTwipsWidth(*MSFlexGrid1, std::max(0.0, ScaleWidth() - 1.6 * TwipsLeft(*MSFlexGrid1)));
    SetTwipsWidth(*Picture2, std::max(0.0, TwipsWidth(*Frame1) - 2 * TwipsLeft(*Picture2)));
    Picture3_Resize();
}

// For each of the 15 characters, it first picks a digit, a lowercase letter or an uppercase letter
// with equal odds, then a character of that class. About a third of the characters are therefore
// digits.
QString frm印章设置::编号生成()
{
    QRandomGenerator* random = QRandomGenerator::global();
    QString number;
    number.reserve(kNumberLength);
    for (int i = 0; i < kNumberLength; ++i) {
        switch (random->bounded(3)) {
        case 0: number += QChar(u'0' + random->bounded(10)); break;
        case 1: number += QChar(u'a' + random->bounded(26)); break;
        default: number += QChar(u'A' + random->bounded(26)); break;
        }
    }
    return number;
}

// Rebuilds the grid from the filter boxes and sets the settings strip to match. The department
// filter uses the code part of Text10, and the keeper is matched by the whole name in Text1.
void frm印章设置::印章列表()
{
    setPicture(QPixmap());
    Picture3->resize(vb::TwipsToPixelsX(10), vb::TwipsToPixelsY(10));
    Picture3_Resize();
    Label2->hide();

    SealFilter filter;
    filter.includeVoided = Check3->Value() == CheckBox::vbChecked;
    if (Check1->Value() == CheckBox::vbChecked)
        filter.department = CodeOfItem(Text10->Text());
    if (Check2->Value() == CheckBox::vbChecked)
        filter.keeper = Text1->Text();

    PrepareGrid(*MSFlexGrid1);
    const db::Result<QList<Seal>> seals = ReadSeals(filter);
    // On a read failure the grid is left as PrepareGrid left it, and the settings go to their
    // initial state.
    if (!seals) {
        ReportFailure(seals.error());
        初始状态();
        return;
    }
    // Hidden and not redrawn while filling, so a long list is painted once.
    MSFlexGrid1->hide();
    MSFlexGrid1->SetRedraw(false);
    MSFlexGrid1->SetRows(1 + int(seals->size()));
    int row = 0;
    for (const Seal& seal : *seals) {
        ++row;
        MSFlexGrid1->SetTextMatrix(row, 0, QString::number(row));
        MSFlexGrid1->SetTextMatrix(row, kSealRegisterNameCol, seal.name);
        MSFlexGrid1->SetTextMatrix(row, kHeightCol, seal.height);
        MSFlexGrid1->SetTextMatrix(row, kWidthCol, seal.width);
        MSFlexGrid1->SetTextMatrix(row, kDepartmentCol, CodeNameLine(seal.department, seal.departmentName));
        MSFlexGrid1->SetTextMatrix(row, kSealRegisterPositionCol, CodeNameLine(seal.position, seal.positionName));
        MSFlexGrid1->SetTextMatrix(row, kKeeperCol, seal.keeper);
        MSFlexGrid1->SetTextMatrix(row, kIdCol, QString::number(seal.id));
        if (!seal.inUse())
            paintRow(row, true);
    }
    FitRowNumbers(*MSFlexGrid1);
    MSFlexGrid1->SetRedraw(true);
    // An empty register opens straight in add mode.
    if (seals->isEmpty())
        新增状态();
    else
        初始状态();
    MSFlexGrid1->show();
}

// The one reset behind both 新增状态 and 初始状态. It clears every box, allows the name and pickers only
// when adding, and leaves Command7 and Frame3 off until a seal is shown. Clearing m_picturePath
// makes addSeal require a picture chosen afresh.
void frm印章设置::resetSettings(bool adding)
{
    m_adding = adding;
    for (TextBox* box : {Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9})
        box->SetText(QString());
    Text2->setReadOnly(!adding);
    Frame3->setEnabled(false);
    Command5->setText(adding ? kSealRegisterCancelAdd : kSealRegisterAdd);
    Command6->setEnabled(adding);
    Command7->setEnabled(false);
    Command1->setEnabled(adding);
    Command2->setEnabled(adding);
    Label2->setVisible(adding);
    // The positions of a seal shown before belong to no department now.
    List1->Clear();
    m_holders.clear();
    List1->hide();
    Picture4->hide();
    Picture5->hide();
    m_picturePath.clear();
    setPicture(QPixmap());
}

void frm印章设置::新增状态() { resetSettings(true); }

void frm印章设置::初始状态() { resetSettings(false); }

// A null picture leaves a 30 × 30 twip placeholder. Otherwise the label takes the
// device-independent size, so a pixmap with a device pixel ratio above 1 is not shown enlarged.
void frm印章设置::setPicture(const QPixmap& picture)
{
    Picture3->setPixmap(picture);
    if (picture.isNull())
        Picture3->resize(vb::TwipsToPixelsX(30), vb::TwipsToPixelsY(30));
    else
        Picture3->resize(picture.deviceIndependentSize().toSize());
    Picture3_Resize();
}

// Centres a picture smaller than the viewport and adds scroll bars for one that is larger. For
// example, with an inner area of 400 × 200, a picture of 390 × 250 and 16-pixel bars: it is tall,
// so wide becomes 390 > 384. The shown area is then 384 × 184, HScroll1 ranges 0–6 and VScroll1
// 0–66. Both bars restart at 0.
void frm印章设置::Picture3_Resize()
{
    const QRect inner = Picture2->contentsRect();
    const QSize picture = Picture3->size();
    // A bar takes room from the other direction, which may then need its bar too.
    bool wide = picture.width() > inner.width();
    bool tall = picture.height() > inner.height();
    const int barHeight = HScroll1->sizeHint().height();
    const int barWidth = VScroll1->sizeHint().width();
    wide = wide || (tall && picture.width() > inner.width() - barWidth);
    tall = tall || (wide && picture.height() > inner.height() - barHeight);
    const int shownWidth = inner.width() - (tall ? barWidth : 0);
    const int shownHeight = inner.height() - (wide ? barHeight : 0);

    Picture3->move(inner.left() + std::max(0, (shownWidth - picture.width()) / 2),
                   inner.top() + std::max(0, (shownHeight - picture.height()) / 2));
    HScroll1->hide();
    VScroll1->hide();
    if (wide) {
        HScroll1->setGeometry(inner.left(), inner.bottom() + 1 - barHeight, shownWidth, barHeight);
        HScroll1->setRange(0, picture.width() - shownWidth);
        HScroll1->setPageStep(std::max(1, shownWidth));
        HScroll1->setValue(0);
        HScroll1->show();
        HScroll1->raise();
    }
    if (tall) {
        VScroll1->setGeometry(inner.right() + 1 - barWidth, inner.top(), barWidth, shownHeight);
        VScroll1->setRange(0, picture.height() - shownHeight);
        VScroll1->setPageStep(std::max(1, shownHeight));
        VScroll1->setValue(0);
        VScroll1->show();
        VScroll1->raise();
    }
    // Over an empty viewport in its middle; under a chosen picture's lower edge, so that the
    // picture stays in view while the choice can still be changed.
    const int labelTop = Picture3->pixmap().isNull() ? (inner.height() - Label2->height()) / 2
                                                     : shownHeight - Label2->height();
    Label2->move(inner.left() + std::max(0, (shownWidth - Label2->width()) / 2), inner.top() + std::max(0, labelTop));
    Label2->raise();
}

// Shifts only the x, so the vertical bar's offset is kept.
void frm印章设置::HScroll1_Change()
{
    Picture3->move(Picture2->contentsRect().left() - HScroll1->value(), Picture3->y());
}

void frm印章设置::VScroll1_Change()
{
    Picture3->move(Picture3->x(), Picture2->contentsRect().top() - VScroll1->value());
}

// A negative row means no data row is selected.
void frm印章设置::MSFlexGrid1_Click()
{
    const int row = CurrentDataRow(*MSFlexGrid1);
    if (row < 0)
        return;
    showRow(row);
}

// Shows one seal from a fresh read. It returns false and leaves the settings as they were when the
// row has no ID, the read fails or the seal is gone. It ends in edit state without resetSettings,
// so the filled boxes stay.
bool frm印章设置::showRow(int row)
{
    const std::optional<qint64> id = RowId(*MSFlexGrid1, row);
    if (!id)
        return false;
    const db::Result<std::optional<SealWithPicture>> read = ReadSeal(*id);
    if (!read) {
        ReportFailure(read.error());
        return false;
    }
    if (!*read) {
        ReportFailure(db::Error{db::Error::kDriverFailure,
                                QStringLiteral("这个印章已经不存在，或者它的管理部门、管理岗位已经不存在。")});
        return false;
    }
    const Seal& seal = (*read)->seal;
    Text2->SetText(seal.name);
    Text3->SetText(seal.height);
    Text4->SetText(seal.width);
    Text5->SetText(CodeNameLine(seal.department, seal.departmentName));

    const QString folder = SealPictureFolder();
    // Remembers the cache file path, or none without a folder.
    m_picturePath = folder.isEmpty() ? QString() : SealPictureFile(folder, seal.number);
    setPicture(CacheSealPicture(folder, seal.number, (*read)->picture));
    Label2->hide();

    Text6->SetText(CodeNameLine(seal.position, seal.positionName));
    // The holder as read with the seal, for a position that is no longer the department's.
    Text7->SetText(seal.keeper);
    // Reloads the department's positions, then selects the line whose item data equals the seal's
    // position code. A position no longer listed selects nothing.
    fillPositions(seal.department);
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->ItemData(i) == seal.position) {
            List1->SetListIndex(i);
            break;
        }
    }

    m_adding = false;
    Command5->setText(kSealRegisterAdd);
    Text2->setReadOnly(true);
    for (QPushButton* button : {Command6, Command1, Command2})
        button->setEnabled(true);
    Picture5->hide();
    Picture4->hide();
    setSealInUse(seal.inUse());
    // Repaints the row from the stored state, which may differ from what the grid showed.
    paintRow(row, !seal.inUse());
    HighlightRow(*MSFlexGrid1, row);
    return true;
}

// Fills List1 and m_holders in step, so index i in each refers to the same position. Both are
// cleared first and stay empty on failure. Each line's item data is the position code.
void frm印章设置::fillPositions(const QString& departmentCode)
{
    List1->Clear();
    m_holders.clear();
    const db::Result<QList<KeeperPosition>> positions = ReadDepartmentPositions(departmentCode);
    if (!positions) {
        ReportFailure(positions.error());
        return;
    }
    for (const KeeperPosition& position : *positions) {
        List1->AddItem(CodeNameLine(position.code, position.name) + QStringLiteral(" [") + position.holder + u']',
                       position.code);
        m_holders.append(position.holder);
    }
}

// A seal in use can be voided. The destruction record opens only for a voided seal.
void frm印章设置::setSealInUse(bool inUse)
{
    Command7->setEnabled(inUse);
    Frame3->setEnabled(!inUse);
}

// Column 0, the row number, keeps its colour. An invalid QColor restores the default.
void frm印章设置::paintRow(int row, bool voided)
{
    for (int col = 1; col < MSFlexGrid1->Cols(); ++col)
        MSFlexGrid1->SetCellForeColor(row, col, voided ? voidColour() : QColor());
}

void frm印章设置::Command12_Click() { 印章列表(); }

// Cancelling an add returns to the selected row through showRow. With no data row selected,
// nothing changes.
void frm印章设置::Command5_Click()
{
    if (!m_adding) {
        新增状态();
        return;
    }
    const int row = CurrentDataRow(*MSFlexGrid1);
    if (row >= 0)
        showRow(row);
}

// Sizes must pass vb::IsNumeric. The department and position boxes are read-only, so they are
// filled only through the pickers.
bool frm印章设置::checkSettings()
{
    const auto refuse = [](const QString& text, QWidget* focus) {
        tellSeal(text);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (!vb::IsNumeric(Text3->Text()))
        return refuse(QStringLiteral("请输入印章高度，单位厘米"), Text3);
    if (!vb::IsNumeric(Text4->Text()))
        return refuse(QStringLiteral("请输入印章宽度，单位厘米"), Text4);
    if (Text5->Text().isEmpty())
        return refuse(QStringLiteral("请选择印章的管理部门"), Text5);
    if (Text6->Text().isEmpty())
        return refuse(QStringLiteral("请选择印章管理人"), Text6);
    return true;
}

void frm印章设置::Command6_Click()
{
    if (m_adding)
        addSeal();
    else
        editSeal();
}

// Checks cheapest first: the name, then the settings, then the chosen picture, then whether the
// name is taken. AddSeal repeats the name test inside its transaction, so a name taken in between
// still gives the same message.
void frm印章设置::addSeal()
{
    if (Text2->Text().trimmed().isEmpty()) {
        tellSeal(QStringLiteral("请输入印章名称"));
        Text2->setFocus();
        return;
    }
    if (!checkSettings())
        return;
    if (m_picturePath.isEmpty()) {
        tellSeal(QStringLiteral("请导入印章图片文件"));
        return;
    }
    const QString name = Text2->Text();
    const QString taken = name + QStringLiteral("已经被使用，请输入不同的印章名称");
    const db::Result<bool> exists = SealNameTaken(name);
    if (!exists) {
        ReportFailure(exists.error());
        return;
    }
    if (*exists) {
        tellSeal(taken);
        return;
    }
    // The picture can never be replaced later: without it nothing is saved.
    QVariant picture;
    if (!SaveFileToField(picture, m_picturePath))
        return;

    NewSeal seal;
    seal.number = 编号生成();
    seal.name = name;
    seal.picture = picture.toByteArray();
    // vb::Val turns the already checked text into the stored double.
    seal.height = vb::Val(Text3->Text());
    seal.width = vb::Val(Text4->Text());
    seal.department = CodeOfItem(Text5->Text());
    seal.position = CodeOfItem(Text6->Text());
    const db::Result<std::optional<qint64>> added = AddSeal(seal);
    if (!added) {
        ReportFailure(added.error());
        return;
    }
    if (!*added) {
        tellSeal(taken);
        return;
    }

    // Shows the sizes as read back from the database, and keeps the typed text only when that read
    // fails or finds nothing.
    QString height = Text3->Text();
    QString width = Text4->Text();
    const db::Result<std::optional<SealWithPicture>> stored = ReadSeal(**added);
    if (!stored)
        ReportFailure(stored.error());
    else if (*stored) {
        height = (*stored)->seal.height;
        width = (*stored)->seal.width;
    }
    // The new row goes at the end of the grid, not at its sorted place, until the next query.
    const int row = AppendNumberedRow(*MSFlexGrid1);
    FitRowNumbers(*MSFlexGrid1);
    MSFlexGrid1->SetTextMatrix(row, kSealRegisterNameCol, name);
    MSFlexGrid1->SetTextMatrix(row, kHeightCol, height);
    MSFlexGrid1->SetTextMatrix(row, kWidthCol, width);
    MSFlexGrid1->SetTextMatrix(row, kDepartmentCol, Text5->Text());
    MSFlexGrid1->SetTextMatrix(row, kSealRegisterPositionCol, Text6->Text());
    MSFlexGrid1->SetTextMatrix(row, kKeeperCol, Text7->Text());
    MSFlexGrid1->SetTextMatrix(row, kIdCol, QString::number(**added));
    HighlightRow(*MSFlexGrid1, row);

    m_adding = false;
    Text2->setReadOnly(true);
    Label2->hide();
    Command5->setText(kSealRegisterAdd);
    setSealInUse(true);
}

// Finds the seal by the name in Text2, which is read-only outside add mode. The grid row is then
// updated from a re-read of the sizes.
void frm印章设置::editSeal()
{
    const int row = CurrentDataRow(*MSFlexGrid1);
    if (row < 0 || !checkSettings())
        return;
    if (const db::Status changed = UpdateSeal(Text2->Text(), vb::Val(Text3->Text()), vb::Val(Text4->Text()),
                                              CodeOfItem(Text5->Text()), CodeOfItem(Text6->Text()));
        !changed) {
        reportSealFailure(changed.error());
        return;
    }
    QString height = Text3->Text();
    QString width = Text4->Text();
    if (const std::optional<qint64> id = RowId(*MSFlexGrid1, row)) {
        const db::Result<std::optional<SealWithPicture>> stored = ReadSeal(*id);
        if (!stored)
            ReportFailure(stored.error());
        else if (*stored) {
            height = (*stored)->seal.height;
            width = (*stored)->seal.width;
        }
    }
    MSFlexGrid1->SetTextMatrix(row, kHeightCol, height);
    MSFlexGrid1->SetTextMatrix(row, kWidthCol, width);
    MSFlexGrid1->SetTextMatrix(row, kDepartmentCol, Text5->Text());
    MSFlexGrid1->SetTextMatrix(row, kSealRegisterPositionCol, Text6->Text());
    MSFlexGrid1->SetTextMatrix(row, kKeeperCol, Text7->Text());
}

// On rowNotFound the whole list is read again so that the grid matches the stored seals.
void frm印章设置::reportSealFailure(const db::Error& error)
{
    ReportFailure(error);
    // Deleted meanwhile by another user: the seals as stored.
    if (error.isRowNotFound())
        印章列表();
}

// Centres the panel in the area above the status bar, with its top kept at 0 or lower.
void frm印章设置::centreInClient(QWidget& shown)
{
    const double statusHeight = StatusBar1 ? twipsY(StatusBar1->height()) : 0;
    TwipsMove(shown, (ScaleWidth() - TwipsWidth(shown)) / 2,
              std::max(0.0, (ScaleHeight() - statusHeight - TwipsHeight(shown)) / 2));
    shown.show();
    shown.raise();
}

// Only asks and opens the reason panel. Command13_Click does the void.
void frm印章设置::Command7_Click()
{
    if (ui::MsgBox(QStringLiteral("是否要停止使用") + Text2->Text() + QStringLiteral("这个印章？"), ui::vbYesNo) != ui::vbYes)
        return;
    Text11->clear();
    centreInClient(*Picture5);
    Text11->setFocus();
}

// Voids the shown seal with today's date. VoidSeal has three outcomes: an error, already out of
// use (false, the row is re-shown), or voided now (the row turns red and the destruction record
// opens).
void frm印章设置::Command13_Click()
{
    if (Text11->toPlainText().trimmed().isEmpty()) {
        tellSeal(QStringLiteral("请输入终止使用原因"));
        return;
    }
    const db::Result<bool> voided = VoidSeal(Text2->Text(), QDate::currentDate(), Text11->toPlainText());
    if (!voided) {
        if (voided.error().isRowNotFound())
            Picture5->hide();
        reportSealFailure(voided.error());
        return;
    }
    const int row = CurrentDataRow(*MSFlexGrid1);
    if (!*voided) {
        // Out of use already (another user was quicker): show what is stored.
        Picture5->hide();
        if (row >= 0)
            showRow(row);
        return;
    }
    if (row >= 0)
        paintRow(row, true);
    setSealInUse(false);
    Picture5->hide();
}

void frm印章设置::Command14_Click() { Picture5->hide(); }

void frm印章设置::Command1_Click()
{
    m_pickerTarget = PickerTarget::Seal;
    centreInClient(*Picture4);
}

void frm印章设置::Command9_Click()
{
    m_pickerTarget = PickerTarget::Filter;
    centreInClient(*Picture4);
}

// The tree node's key without its first character is the department code. Choosing a new
// department for the seal clears the position and holder, which belonged to the old one.
void frm印章设置::Command10_Click()
{
    TreeNode* node = TreeView1->SelectedItem();
    if (!node) {
        tellSeal(QStringLiteral("请选择部门"));
        return;
    }
    if (m_pickerTarget == PickerTarget::Seal) {
        Text5->SetText(node->Text());
        fillPositions(node->Key().mid(1));
        Text6->SetText(QString());
        Text7->SetText(QString());
    } else {
        Text10->SetText(node->Text());
    }
    Picture4->hide();
}

void frm印章设置::Command11_Click() { Picture4->hide(); }

// An empty list means no department has been chosen yet, or the chosen one has no positions.
void frm印章设置::Command2_Click()
{
    if (List1->ListCount() == 0) {
        tellSeal(QStringLiteral("请选择印章管理部门"));
        return;
    }
    List1->show();
    List1->raise();
    List1->setFocus();
}

// Splits a line back into position and holder using the holder from m_holders. For example, "X
// [abc]" has length 7, so 7 − 3 − 3 = 1 leaves "X".
void frm印章设置::List1_Click()
{
    const int index = List1->ListIndex();
    List1->hide();
    if (index < 0)
        return;
    const QString line = List1->List(index);
    const QString holder = m_holders.value(index);
    // The line is the position's code and name, " [", the holder and "]".
    Text6->SetText(line.left(line.size() - holder.size() - 3));
    Text7->SetText(holder);
}

// Works only while adding. A file refused by db::DatabaseFileRefusal is shown with its message.
// The folder is remembered, and m_picturePath set, only after the picture loaded.
void frm印章设置::Label2_Click()
{
    if (!m_adding)
        return;
    ui::FileChoice choice;
    choice.filter = QStringLiteral("图片文件|*.jpg;*.bmp;");
    choice.initialDir = m_lastPictureFolder;
    const QString file = ui::ChooseFile(choice);
    if (file.isEmpty())
        return;
    if (const QString refused = db::DatabaseFileRefusal(file); !refused.isEmpty()) {
        ui::MsgBox(refused);
        return;
    }
    const QPixmap picture = QPixmap::fromImage(LoadPicture(file));
    if (picture.isNull()) {
        // Said now: dropped silently, the save would later ask for a picture already chosen.
        tellSeal(QStringLiteral("文件“%1”不是本程序能读取的图片，请另选印章图片文件。").arg(QFileInfo(file).fileName()));
        return;
    }
    m_lastPictureFolder = QFileInfo(file).absolutePath();
    setPicture(picture);
    m_picturePath = file;
}

// Closes the form.
void frm印章设置::Command8_Click() { Unload(); }
