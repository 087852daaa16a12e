/*
 * Edits the two fixed urgency periods, 紧急 and 一般. loadPeriods fills the hours boxes Text1/Text2
 * and the position lines Text3/Text4 from ReadUrgencyPeriods and records which rows exist.
 * Command1_Click checks both hours and hands both rows to SaveUrgencyPeriods. The department tree
 * lies hidden over the right part of the form: a pick button sets m_treeTag and shows it, a first
 * click on a department loads its positions, and a double click on a position copies its text into
 * the line the tag names and hides the tree. The cross buttons only empty a line, and nothing is
 * written before 确定.
 */
#include "documents/urgency_periods_dialog.h"

#include "documents/documents_ui.h"
#include "documents/urgency_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The client area in twips. The hidden tree starts at left 2550 with width 4455, so it ends at
// 7005 and fits inside the 7020 width.
constexpr double kUrgencyPeriodsClientWidth = 7020;
constexpr double kUrgencyPeriodsClientHeight = 2805;

// Values of m_treeTag, telling the picker which position line to fill. Only kUrgentLine is ever
// compared, so any other tag fills the 一般 line.
const QString kUrgentLine = QStringLiteral("0");
const QString kNormalLine = QStringLiteral("1");

// A transparent 16 by 16 base, so the drawn icons keep the button's background outside their
// strokes.
QPixmap canvas()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Binoculars: pick a position.
QIcon binocularsIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(70, 90, 120));
    p.drawRoundedRect(QRectF(2, 3, 4, 6), 1, 1);
    p.drawRoundedRect(QRectF(10, 3, 4, 6), 1, 1);
    p.drawRect(QRectF(6, 5, 4, 2));
    p.setBrush(QColor(150, 200, 240));
    p.drawEllipse(QRectF(1, 8, 6, 6));
    p.drawEllipse(QRectF(9, 8, 6, 6));
    return QIcon(pixmap);
}

// A red cross: clear the position.
QIcon crossIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 30, 30), 2.2));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return QIcon(pixmap);
}

// Makes a caption-less button of 285 by 255 twips. Since only the icon shows, the accessible name
// and the tooltip carry what it does.
QPushButton* placePictureButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& does,
                                double left, double top)
{
    QPushButton* button = PlaceButton(parent, name, QString(), left, top, 285, 255);
    button->setIcon(icon);
    button->setAccessibleName(does);
    button->setToolTip(does);
    return button;
}

// The hours of a period: a whole number, as the column holds it.
std::optional<int> wholeHours(const QString& text)
{
    // Only an optional minus followed by digits passes, so "1.5", " 3" and "" give nothing. Text
    // that matches but does not fit an int, such as "99999999999", fails toInt and also gives
    // nothing. "12" gives 12.
    static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int hours = text.toInt(&ok);
    return ok ? std::optional<int>(hours) : std::nullopt;
}

// Joins code and name with one space, so code "A1" and name "文员" give "A1 文员". A row with no code
// gives an empty line whatever its name, the same as having no exempt position.
QString positionLine(const UrgencyPeriod& period)
{
    return period.positionCode.isEmpty() ? QString() : period.positionCode + QLatin1Char(' ') + period.positionName;
}

} // namespace

frm紧急程度时间段设置::frm紧急程度时间段设置() : Form(QStringLiteral("frm紧急程度时间段设置"), MdiChild)
{
    SetCaption(QStringLiteral("紧急程度时间段设置"));

    Label1[1] = PlaceLabel(this, QStringLiteral("紧急文件处理时间"), 180, 360, 1500, 255, QStringLiteral("Label1_1"));
    Text1 = PlaceLabelled(Label1[1], new TextBox(this), QStringLiteral("Text1"), 1710, 300, 795, 300);
    // Both hours start at "0", which Label4 names as no limit, so a level without a stored row
    // shows as unlimited.
    Text1->setText(QStringLiteral("0"));
    Label3[0] = PlaceLabel(this, QStringLiteral("小时"), 2580, 360, 420, 255, QStringLiteral("Label3_0"));
    Label3[1] = PlaceLabel(this, QStringLiteral("不限制时间岗位"), 3060, 360, 1320, 255, QStringLiteral("Label3_1"));
    Text3 = PlaceLabelled(Label3[1], new TextBox(this), QStringLiteral("Text3"), 4410, 300, 1875, 300);
    Command3 = placePictureButton(this, QStringLiteral("Command3"), binocularsIcon(),
                                  QStringLiteral("选择紧急文件不限制时间岗位"), 6300, 330);
    Command5 = placePictureButton(this, QStringLiteral("Command5"), crossIcon(),
                                  QStringLiteral("清除紧急文件不限制时间岗位"), 6600, 330);

    Label1[0] = PlaceLabel(this, QStringLiteral("一般文件处理时间"), 180, 930, 1500, 255, QStringLiteral("Label1_0"));
    Text2 = PlaceLabelled(Label1[0], new TextBox(this), QStringLiteral("Text2"), 1710, 870, 795, 300);
    Text2->setText(QStringLiteral("0"));
    Label2 = PlaceLabel(this, QStringLiteral("小时"), 2550, 930, 420, 255, QStringLiteral("Label2"));
    Label3[2] = PlaceLabel(this, QStringLiteral("不限制时间岗位"), 3060, 930, 1320, 255, QStringLiteral("Label3_2"));
    Text4 = PlaceLabelled(Label3[2], new TextBox(this), QStringLiteral("Text4"), 4410, 870, 1875, 300);
    Command4 = placePictureButton(this, QStringLiteral("Command4"), binocularsIcon(),
                                  QStringLiteral("选择一般文件不限制时间岗位"), 6300, 900);
    Command6 = placePictureButton(this, QStringLiteral("Command6"), crossIcon(),
                                  QStringLiteral("清除一般文件不限制时间岗位"), 6600, 900);
    // The positions change only by picking, clearing and loading.
    Text3->setReadOnly(true);
    Text4->setReadOnly(true);

    Label4 = PlaceLabel(this, QStringLiteral("* 0代表不限时"), 1320, 1470, 1800, 255, QStringLiteral("Label4"));
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("确定"), 3780, 2340, 1095, 375);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("关闭"), 5130, 2340, 1095, 375);

    // The legend's two pictures come from the same image list the tree is given, so they match its
    // department and position nodes.
    const ImageList pictures = DepartmentTreeImages();
    Image1[1] = Place(new QLabel(this), QStringLiteral("Image1_1"), 150, 2460, 240, 240);
    Image1[1]->setPixmap(pictures.Icon(kDepartmentImage).pixmap(16, 16));
    Label1[5] = PlaceLabel(this, QStringLiteral("表示部门"), 450, 2490, 840, 255, QStringLiteral("Label1_5"));
    Image1[0] = Place(new QLabel(this), QStringLiteral("Image1_0"), 1380, 2460, 240, 240);
    Image1[0]->setPixmap(pictures.Icon(kPositionImage).pixmap(16, 16));
    Label1[4] = PlaceLabel(this, QStringLiteral("表示岗位"), 1680, 2490, 840, 255, QStringLiteral("Label1_4"));

    TreeView2 = Place(new KeyedTree(this), QStringLiteral("TreeView2"), 2550, 0, 4455, 2775);
    TreeView2->setAccessibleName(QStringLiteral("部门和岗位"));
    TreeView2->SetImageList(pictures);
    // Stays hidden until a pick button shows it; while open it covers the position lines and their
    // buttons.
    TreeView2->hide();

    SetClientSizeTwips(kUrgencyPeriodsClientWidth, kUrgencyPeriodsClientHeight);

    // The tab chain runs through the hours boxes first, then the two buttons, then the position
    // lines and the pick, tree and clear controls.
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, TreeView2);
    setTabOrder(TreeView2, Command5);
    setTabOrder(Command5, Command6);

    // Each key typed in an hours box is replaced by what DigitsOnlyKey returns for it. The save
    // still checks the whole text with wholeHours.
    SetKeyPress(Text1, [this](int& KeyAscii) { KeyAscii = DigitsOnlyKey(KeyAscii, Text1); });
    SetKeyPress(Text2, [this](int& KeyAscii) { KeyAscii = DigitsOnlyKey(KeyAscii, Text2); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(TreeView2, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView2_NodeClick(node); });
    connect(TreeView2, &KeyedTree::DblClick, this, [this] { TreeView2_DblClick(); });
}

void frm紧急程度时间段设置::Form_Load()
{
    // If the levels can't be read, the failure is reported and the department tree is never
    // loaded, so the picker opens empty.
    CenterForm(*this);
    if (const db::Status loaded = loadPeriods(); !loaded) {
        ReportFailure(loaded.error());
        return;
    }
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::SequenceNumber;
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    options.clearFirst = true;
    if (const auto loaded = LoadDepartmentTree(*TreeView2, options); !loaded)
        ReportFailure(loaded.error());
}

// Resets both lines and both flags first, so a reload after a failed save drops whatever was
// typed, and a read error leaves these defaults. Each row read overwrites its line, so when
// several rows map to one line the last one shows.
db::Status frm紧急程度时间段设置::loadPeriods()
{
    Text1->setText(QStringLiteral("0"));
    Text2->setText(QStringLiteral("0"));
    Text3->setText(QString());
    Text4->setText(QString());
    m_urgentStored = false;
    m_normalStored = false;
    const db::Result<QList<UrgencyPeriod>> periods = ReadUrgencyPeriods();
    if (!periods)
        return periods.error();
    // A row of another name fills the line of 一般 as well, but is no row of 一般.
    for (const UrgencyPeriod& period : *periods) {
        const bool urgent = period.name == kUrgentPeriod;
        (urgent ? Text1 : Text2)->setText(period.hours);
        (urgent ? Text3 : Text4)->setText(positionLine(period));
        // The flags only ever turn on: once a row of a level is seen, that level stays marked as
        // stored.
        m_urgentStored = m_urgentStored || urgent;
        m_normalStored = m_normalStored || period.name == kNormalPeriod;
    }
    return {};
}

void frm紧急程度时间段设置::Command1_Click()
{
    std::array<std::optional<int>, 2> hours;
    const std::array<TextBox*, 2> boxes{Text1, Text2};
    // Checks 紧急 before 一般 and stops at the first box that is not a whole number, focusing it.
    // Nothing is written unless both pass.
    for (size_t i = 0; i < boxes.size(); ++i) {
        hours[i] = wholeHours(boxes[i]->text().trimmed());
        if (!hours[i]) {
            ui::MsgBox(QStringLiteral("时间长度不能为空，请输入整数！"), ui::vbOKOnly | ui::vbInformation);
            boxes[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Each write carries the level's name, its hours, its position line passed through CodeOfItem
    // and whether its row was read. An empty line gives an empty code without calling CodeOfItem.
    const QList<UrgencyPeriodWrite> periods{
        {kUrgentPeriod, *hours[0], Text3->text().isEmpty() ? QString() : CodeOfItem(Text3->text()), m_urgentStored},
        {kNormalPeriod, *hours[1], Text4->text().isEmpty() ? QString() : CodeOfItem(Text4->text()), m_normalStored},
    };
    // On any failure the flags keep their values, so a retry writes the same way. A missing row
    // also triggers the reload below, which discards the unsaved input.
    if (const db::Status saved = SaveUrgencyPeriods(periods); !saved) {
        ReportFailure(saved.error());
        // Another user deleted a level's row: the lines show what is stored.
        if (saved.error().isRowNotFound()) {
            if (const db::Status reloaded = loadPeriods(); !reloaded)
                ReportFailure(reloaded.error());
        }
        return;
    }
    // Both rows exist now.
    m_urgentStored = true;
    m_normalStored = true;
}

void frm紧急程度时间段设置::Command2_Click() { Unload(); }

// Records which line the next double click fills and lifts the tree above the controls it
// overlaps. Within this form, only a double click on a position hides it again.
void frm紧急程度时间段设置::showPicker(const QString& line)
{
    m_treeTag = line;
    TreeView2->show();
    TreeView2->raise();
}

void frm紧急程度时间段设置::Command3_Click() { showPicker(kUrgentLine); }

void frm紧急程度时间段设置::Command4_Click() { showPicker(kNormalLine); }

// Only empties the line. The stored position changes on the next 确定, which sends an empty code for
// an empty line.
void frm紧急程度时间段设置::Command5_Click() { Text3->setText(QString()); }

void frm紧急程度时间段设置::Command6_Click() { Text4->setText(QString()); }

void frm紧急程度时间段设置::TreeView2_NodeClick(TreeNode* node)
{
    // Only a department whose positions are not loaded yet reacts to a click; every other node is
    // ignored.
    if (!node || !IsUnloadedDepartment(*node))
        return;
    // Adds the positions under the clicked node's key in the CodeAndName form.
    if (const db::Status added = 添加岗位信息(*TreeView2, node->Key(), PositionNodes::CodeAndName); !added)
        ReportFailure(added.error());
}

void frm紧急程度时间段设置::TreeView2_DblClick()
{
    const TreeNode* node = TreeView2->SelectedItem();
    // An empty selection or a department is ignored; only a node with the position picture counts
    // as a pick.
    if (!node || node->Image() != kPositionImage)
        return;
    (m_treeTag == kUrgentLine ? Text3 : Text4)->setText(node->Text());
    TreeView2->hide();
}

frm紧急程度时间段设置* ShowUrgencyPeriodsDialog() { return ShowForm<frm紧急程度时间段设置>(); }
