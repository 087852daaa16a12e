/*
 * Edits the body template of one document, whose ID is the form's Tag, in one of two forms: rich
 * text in Text3 on Picture1, or HTML in WebBrowser1 on Picture2, shown from a working file in
 * WorkingFolder(). Picture3 is a source editor laid over both. Form_Activate reads the stored
 * template, and showStored writes HTML and its pictures out as working files before showing them.
 * 保存模板 takes the page body or the RTF, collects from the working folder the pictures the body
 * names, and hands everything to SaveBodyTemplate. WebBrowser1's Tag holds the path of the page
 * shown, and every name from the store or the user is kept inside the working folder by
 * PathInFolder.
 */
#include "documents/body_template_dialog.h"

#include "documents/body_template_data.h"
#include "documents/documents_ui.h"
#include "platform/db/database_file.h"
#include "platform/forms/place.h"
#include "platform/html/html_view.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/seams.h"
#include "platform/vb/numbers.h"
#include "platform/vb/system_error.h"
#include "platform/vb/whole_file.h"
#include "platform/vb/working_copy.h"
#include "platform/vb/write_to_end.h"
#include "platform/widgets/events.h"
#include "shell/data_procedures.h"
#include "shell/program_info.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Navigating here empties the browser; it is used wherever no HTML template is shown.
const QString kAboutBlank = QStringLiteral("about:blank");
// The subfolder of the working folder that extracted pictures are copied into; ensureWorkingFolder
// creates it along with the folder.
const QString kPictureFolder = QStringLiteral("fileimg");
const QString kPictureReadTitle = QStringLiteral("写图像数据出错!");
// Missing pictures reported one box each when a template is saved; the rest in one box.
constexpr int kMissingPicturesShown = 3;

// The text after the last "/" or "\"; empty when there is none.
QString FileNameOf(const QString& path)
{
    // Both kinds of separator are looked for: "C:\t\a.html" and "/t/a.html" both give "a.html",
    // while a bare "a.html" gives an empty name.
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.mid(cut + 1);
}

// A name stored or typed by somebody that would put a working file outside the folder.
void ReportOutside(const QString& name, int icon, const std::optional<QString>& title)
{
    ui::MsgBox(QStringLiteral("文件名“%1”指向模板文件夹以外，已跳过。").arg(name), ui::vbOKOnly | icon, title);
}

void ReportOutsideOnWrite(const QString& name) { ReportOutside(name, ui::vbCritical, QStringLiteral("下载文件出错!")); }

// Writes an HTML working file: the body in a whole document declared UTF-8, replacing the
// file. The message when it fails or the file is refused.
std::optional<QString> WriteWorkingFile(const QString& path, const QString& body)
{
    // The refusal check comes first, so a refused path is never opened.
    if (QString refused = db::DatabaseFileRefusal(path); !refused.isEmpty())
        return refused;
    // html::DocumentWithBody wraps the body into a whole document, which is encoded as UTF-8
    // before it is written.
    if (QString failed = vb::WriteWorkingCopy(path, html::DocumentWithBody(body).toUtf8()); !failed.isEmpty())
        return failed;
    return std::nullopt;
}

// Pictures of buttons that set the alignment: four lines lined up as the paragraph would be.
QIcon AlignmentIcon(rtf::Alignment alignment)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    const int widths[] = {14, 9, 14, 9};
    // Lines are drawn at rows 3, 6, 9 and 12 with widths 14, 9, 14 and 9. For left, all start at
    // 1. For right, all end at 14, so a width of 9 starts at 6. For centre, a 14 starts at 1 and a
    // 9 starts at 3.
    for (int i = 0; i < 4; ++i) {
        const int width = widths[i];
        const int left = alignment == rtf::Alignment::Left  ? 1
                       : alignment == rtf::Alignment::Right ? 15 - width
                                                            : (16 - width) / 2;
        painter.drawLine(left, 3 + i * 3, left + width - 1, 3 + i * 3);
    }
    return QIcon(pixmap);
}

void Paint(QWidget& widget, const QColor& color)
{
    // The swatches and the Label20 indicator are both painted this way, so the indicator looks
    // like the swatch chosen.
    widget.setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040;").arg(color.name()));
}

// The palette by swatch index (column × 6 + row), as red, green, blue.
constexpr int kSwatches[30][3] = {
    {224, 224, 224}, {192, 192, 192}, {128, 128, 128}, {64, 64, 64},  {192, 255, 255}, {128, 128, 255},
    {255, 192, 192}, {255, 0, 0},     {192, 0, 0},     {128, 0, 0},   {128, 255, 255}, {0, 0, 255},
    {255, 224, 192}, {255, 192, 128}, {255, 128, 0},   {192, 64, 0},  {0, 255, 255},   {0, 0, 192},
    {255, 255, 192}, {255, 255, 128}, {255, 255, 0},   {255, 255, 0}, {0, 192, 192},   {255, 192, 255},
    {192, 255, 192}, {128, 255, 128}, {0, 255, 0},     {0, 192, 0},   {192, 192, 255}, {255, 0, 255},
};

} // namespace

QColor frmXZ文件模板设置::SwatchColor(int index)
{
    // Indexes outside 0 to 29 give an invalid QColor rather than reading past the table.
    if (index < 0 || index >= 30)
        return QColor();
    return QColor(kSwatches[index][0], kSwatches[index][1], kSwatches[index][2]);
}

QString frmXZ文件模板设置::WorkingFolder()
{
    const QString data = UserDataFolder();
    // Empty when the user data folder is unknown; PathInFolder then refuses every name, and
    // ensureWorkingFolder reports a failure.
    return data.isEmpty() ? QString() : data + QStringLiteral("/HTMLTemplate");
}

// Backslashes count as separators, absolute names and names with a colon are refused, and the
// cleaned path must lie below the folder. With folder "/d/HTMLTemplate", "fileimg\a.png" gives
// "/d/HTMLTemplate/fileimg/a.png", while "../x.png" cleans to "/d/x.png" and is refused.
std::optional<QString> PathInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return std::nullopt;
    QString relative = name;
    relative.replace(u'\\', u'/');
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(u':'))
        return std::nullopt;
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + u'/' + relative);
    // Adding "/" to the root makes a sibling such as "/d/HTMLTemplate2/x" fail, along with a name
    // that cleans to the folder itself, such as ".".
    if (!path.startsWith(root + u'/'))
        return std::nullopt;
    return path;
}

// Collects the value of the first src attribute in each img tag, in the body's order and with
// duplicates kept: "<IMG alt="a" src='p.png'>" gives "p.png". Values are taken exactly as written.
QStringList PictureReferences(const QString& body)
{
    QStringList names;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = body.indexOf(QLatin1String("<img"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        qsizetype i = at + 4;
        from = i;
        // A tag such as "<imgx" is skipped: the character after "<img" must be a blank, "/" or
        // ">", or the text must end there.
        if (i < body.size() && !body[i].isSpace() && body[i] != u'/' && body[i] != u'>')
            continue; // another tag that starts alike
        // The tag reaches to its first ">"; its attributes are read inside it only.
        qsizetype end = body.indexOf(u'>', i);
        if (end < 0)
            end = body.size();
        // The next search starts after this tag, whatever its attributes hold.
        from = end;
        // Each pass reads one attribute: a name up to a blank, "=" or "/", then an optional value,
        // either quoted or running up to the next blank.
        while (i < end) {
            while (i < end && (body[i].isSpace() || body[i] == u'/'))
                ++i;
            const qsizetype nameStart = i;
            while (i < end && !body[i].isSpace() && body[i] != u'=' && body[i] != u'/')
                ++i;
            const QString attribute = body.mid(nameStart, i - nameStart);
            while (i < end && body[i].isSpace())
                ++i;
            std::optional<QString> value;
            if (i < end && body[i] == u'=') {
                ++i;
                while (i < end && body[i].isSpace())
                    ++i;
                if (i < end && (body[i] == u'"' || body[i] == u'\'')) {
                    const QChar quote = body[i];
                    const qsizetype close = body.indexOf(quote, i + 1);
                    // A closing quote beyond the first ">" also counts as missing, because the tag
                    // was cut there; the tag then gives no name.
                    if (close < 0 || close > end)
                        break; // no closing quote in the tag: nothing usable
                    value = body.mid(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const qsizetype valueStart = i;
                    while (i < end && !body[i].isSpace())
                        ++i;
                    value = body.mid(valueStart, i - valueStart);
                }
            }
            // The first src ends the reading of the tag, even when its value is empty and gives no
            // name.
            if (attribute.compare(QLatin1String("src"), Qt::CaseInsensitive) == 0) {
                if (value && !value->isEmpty())
                    names << *value;
                break;
            }
            if (i == nameStart)
                ++i; // a stray character
        }
    }
    return names;
}

frmXZ文件模板设置::frmXZ文件模板设置() : Form(QStringLiteral("frmXZ文件模板设置"))
{
    SetCaption(QStringLiteral("文件模板设置"));

    Label1 = Place(new QLabel(QStringLiteral("文件名称"), this), QStringLiteral("Label1"), 0, 120, 9000, 400);
    QFont heading = Label1->font();
    heading.setPointSize(12);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setAlignment(Qt::AlignCenter);

    // The three panels share one place; which one shows depends on raise() and hide(), not on
    // separate positions.
    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 45, 600, 12000, 7000);
    Picture2 = Place(new QFrame(this), QStringLiteral("Picture2"), 45, 600, 12000, 7000);
    // Picture3 is 600 twips taller and reaches over the bottom row, so the source editor carries
    // its own buttons there.
    Picture3 = Place(new QFrame(this), QStringLiteral("Picture3"), 45, 600, 12000, 7600);
    // Panels share one place: the one in front must hide what is under it.
    for (QFrame* panel : {Picture1, Picture2, Picture3}) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setAutoFillBackground(true);
    }

    // The rich-text panel: the toolbar, the box below it.
    Text3 = new RichTextBox(Picture1);
    QFont boxFont(QStringLiteral("Noto Sans CJK SC"));
    boxFont.setPointSizeF(10.5);
    Text3->setFont(boxFont);
    Place(Text3, QStringLiteral("Text3"), 45, 420, 11900, 6500);
    buildToolbar();

    WebBrowser1 = Place(new HtmlView(Picture2), QStringLiteral("WebBrowser1"), 45, 45, 11900, 6900);
    WebBrowser1->setAccessibleName(QStringLiteral("模板网页"));
    Picture2->hide();

    // The source panel covers the others and the bottom row.
    Text1 = Place(new QPlainTextEdit(Picture3), QStringLiteral("Text1"), 0, 0, 12000, 7100);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setAccessibleName(QStringLiteral("模板源代码"));
    Command8 = PlaceButton(Picture3, QStringLiteral("Command8"), QStringLiteral("提取图片"), 3480, 7180, 1200, 375);
    Label3[4] = PlaceLabel(Picture3, QStringLiteral("图片文件名"), 120, 7262, 1100, 255, QStringLiteral("Label3(4)"));
    Text2 = PlaceLabelled(Label3[4], new TextBox(Picture3), QStringLiteral("Text2"), 1260, 7202, 2100, 330);
    Command6 = PlaceButton(Picture3, QStringLiteral("Command6"), QStringLiteral("保存"), 9285, 7180, 1200, 375);
    Command7 = PlaceButton(Picture3, QStringLiteral("Command7"), QStringLiteral("关闭"), 10605, 7180, 1200, 375);
    Picture3->hide();

    Check1 = Place(new CheckBox(QStringLiteral("采用HTML格式"), this), QStringLiteral("Check1"), 240, 7700, 1900, 300);
    Command5 = PlaceButton(this, QStringLiteral("Command5"), QStringLiteral("编辑模板文件"), 2280, 7650, 1440, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("导入模板"), 3840, 7650, 1200, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("清空模板"), 5160, 7650, 1200, 400);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("保存模板"), 6480, 7650, 1200, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("退出"), 7800, 7650, 1200, 400);
    // 编辑模板文件 appears only in HTML mode; Check1_Click shows and hides it.
    Command5->hide();

    // The rich-text panel starts in front; Form_Activate or Check1_Click bring the HTML panel
    // forward.
    Picture1->raise();
    SetClientSizeTwips(12090, 8250, Border::Sizable);
    // Maximised; a screen without a window manager to maximise it gets a window of its size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize());
    setWindowState(Qt::WindowMaximized);

    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
}

void frmXZ文件模板设置::buildToolbar()
{
    Label3[0] = PlaceLabel(Picture1, QStringLiteral("文件内容"), 60, 90, 900, 255, QStringLiteral("Label3(0)"));
    LabelFor(Label3[0], Text3);
    Label3[1] = PlaceLabel(Picture1, QStringLiteral("字体"), 960, 90, 390, 255, QStringLiteral("Label3(1)"));
    Text8 = PlaceLabelled(Label3[1], new TextBox(Picture1), QStringLiteral("Text8"), 1350, 45, 2115, 330);
    Text8->SetText(QStringLiteral("宋体"));
    Command9 = PlaceButton(Picture1, QStringLiteral("Command9"), QStringLiteral("…"), 3180, 60, 270, 300);
    Command9->setAccessibleName(QStringLiteral("选择字体"));
    Command9->setToolTip(QStringLiteral("选择字体"));
    Text9 = Place(new TextBox(Picture1), QStringLiteral("Text9"), 3480, 45, 660, 330);
    Text9->SetText(QStringLiteral("10.5"));
    Text9->setAccessibleName(QStringLiteral("字号"));

    const QString captions[] = {QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("文字保护")};
    const QString names[] = {QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("下划线"),
                             QStringLiteral("文字保护")};
    const double lefts[] = {4260, 4560, 4860, 7950};
    for (int i = 0; i < 4; ++i) {
        // Check3 are checkable buttons used as toggles, and the fourth, 文字保护, is wider to fit its
        // caption. Their order matters: Check3_Click and Text3_SelChange map indexes 0 to 3 to
        // bold, italic, underline and protection.
        Check3[i] = PlaceButton(Picture1, QStringLiteral("Check3(%1)").arg(i), captions[i], lefts[i], 45,
                                i == 3 ? 1100 : 315, 315);
        Check3[i]->setCheckable(true);
        Check3[i]->setAccessibleName(names[i]);
        Check3[i]->setFocusPolicy(Qt::TabFocus);
        connect(Check3[i], &QPushButton::clicked, this, [this, i] { Check3_Click(i); });
    }
    QFont bold = Check3[0]->font();
    bold.setBold(true);
    Check3[0]->setFont(bold);
    QFont italic = Check3[1]->font();
    italic.setItalic(true);
    Check3[1]->setFont(italic);
    QFont underline = Check3[2]->font();
    underline.setUnderline(true);
    Check3[2]->setFont(underline);

    Label3[2] = PlaceLabel(Picture1, QStringLiteral("颜色"), 5250, 90, 450, 255, QStringLiteral("Label3(2)"));
    Label20 = Place(new QPushButton(Picture1), QStringLiteral("Label20"), 5730, 45, 450, 315);
    Label20->setFlat(true);
    Label20->setFocusPolicy(Qt::TabFocus);
    LabelFor(Label3[2], Label20);
    setIndicator(Qt::black);
    connect(Label20, &QPushButton::clicked, this, [this] { Label20_Click(); });

    Picture5 = Place(new QFrame(Picture1), QStringLiteral("Picture5"), 5220, 450, 1470, 1530);
    Picture5->setFrameShape(QFrame::Box);
    Picture5->setAutoFillBackground(true);
    // The swatch index runs down each column: index 7 is column 1, row 1, placed at 300, 270
    // inside Picture5.
    for (int index = 0; index < 30; ++index) {
        const int column = index / 6;
        const int row = index % 6;
        const QColor color = SwatchColor(index);
        QPushButton* swatch = Place(new QPushButton(Picture5), QStringLiteral("Label19(%1)").arg(index),
                                    30 + 270 * column, 30 + 240 * row, 285, 255);
        swatch->setFlat(true);
        swatch->setFocusPolicy(Qt::TabFocus);
        swatch->setAccessibleName(QStringLiteral("颜色 %1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue()));
        Paint(*swatch, color);
        connect(swatch, &QPushButton::clicked, this, [this, index] { Label19_Click(index); });
        Label19[index] = swatch;
    }
    // The palette opens only through Label20_Click.
    Picture5->hide();

    Label3[3] = PlaceLabel(Picture1, QStringLiteral("对齐"), 6270, 90, 450, 255, QStringLiteral("Label3(3)"));
    // Each pair is an alignment code and its left edge: code 0 at 6720, code 2 at 7080 and code 1
    // at 7440, so the screen reads left, centre, right. alignmentNames and Option1 are indexed by
    // the code, not by the position.
    const std::pair<int, double> options[] = {{0, 6720}, {2, 7080}, {1, 7440}};
    const QString alignmentNames[] = {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中")};
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const auto& [code, left] : options) {
        QPushButton* option = Place(new QPushButton(Picture1), QStringLiteral("Option1(%1)").arg(code), left, 45, 315, 315);
        option->setCheckable(true);
        option->setIcon(AlignmentIcon(rtf::Alignment(code)));
        option->setAccessibleName(alignmentNames[code]);
        option->setToolTip(alignmentNames[code]);
        option->setFocusPolicy(Qt::TabFocus);
        group->addButton(option);
        const int index = code;
        connect(option, &QPushButton::clicked, this, [this, index] { Option1_Click(index); });
        Option1[code] = option;
    }

    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Text3, &RichTextBox::SelChange, this, [this] { Text3_SelChange(); });
}

// ----- life -----------------------------------------------------------------------------------

void frmXZ文件模板设置::Form_Load() { ensureWorkingFolder(); }

std::optional<qint64> frmXZ文件模板设置::documentId() const
{
    bool ok = false;
    // The Tag is trimmed and read as a whole number: " 42 " gives 42. An empty or non-numeric Tag
    // gives none, and then nothing is read or saved.
    const qint64 id = Tag().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool frmXZ文件模板设置::ensureWorkingFolder()
{
    const QString folder = WorkingFolder();
    // mkpath creates the folder and its fileimg subfolder in one call, and also succeeds when both
    // already exist.
    if (!folder.isEmpty() && QDir().mkpath(folder + u'/' + kPictureFolder))
        return true;
    // With no data folder the message names the bare folder name instead of a path.
    ReportFailure(db::Error{
        db::Error::kDriverFailure,
        QStringLiteral("无法建立模板工作文件夹“%1”。").arg(folder.isEmpty() ? QStringLiteral("HTMLTemplate") : folder)});
    return false;
}

bool frmXZ文件模板设置::htmlMode() const { return Check1->Value() == CheckBox::vbChecked; }

void frmXZ文件模板设置::Form_Activate()
{
    const std::optional<qint64> id = documentId();
    std::optional<BodyTemplate> stored;
    if (id) {
        const db::Result<std::optional<BodyTemplate>> read = ReadBodyTemplate(*id);
        // A failed read is reported and then treated like no template: the browser is emptied and
        // the toolbar refreshed.
        if (!read)
            ReportFailure(read.error());
        else
            stored = *read;
    }
    if (!stored) {
        WebBrowser1->Navigate(kAboutBlank);
        // Calling Text3_SelChange sets the toolbar from the empty editor's selection.
        Text3_SelChange();
        return;
    }
    showStored(*stored, false);
}

// afterNo is true when the user declines to save a blank template. The stored template is then
// shown again, but the browser's Tag, and in rich text its page, are left as they were.
void frmXZ文件模板设置::showStored(const BodyTemplate& stored, bool afterNo)
{
    if (stored.type == kHtmlTemplate) {
        Check1->SetValue(CheckBox::vbChecked);
        Picture2->show();
        Picture2->raise();
        // The pictures are written out before the page, so its img tags find their files when it
        // is shown.
        下载模板图片(stored.id);
        // A template saved while the browser showed no file has no title: its working file is
        // named after the template.
        const QString name = stored.title ? *stored.title : QStringLiteral("模板%1.html").arg(stored.id);
        const std::optional<QString> path = PathInFolder(WorkingFolder(), name);
        // A title that would escape the working folder is reported, and nothing is shown.
        if (!path) {
            ReportOutsideOnWrite(name);
            return;
        }
        // After a failed write the browser stays on whatever page it showed before.
        if (const std::optional<QString> failed = WriteWorkingFile(*path, stored.content)) {
            ui::MsgBox(*failed, ui::vbOKOnly | ui::vbCritical, QStringLiteral("下载文件出错!"));
            return;
        }
        {
            // A large page takes a while to lay out.
            ui::WaitCursor wait;
            WebBrowser1->Navigate(*path);
        }
        // The Tag now names the working file, so a later save keeps this title.
        if (!afterNo)
            WebBrowser1->SetTag(*path);
        return;
    }
    Check1->SetValue(CheckBox::vbUnchecked);
    Picture1->raise();
    // Emptying the page means that switching to HTML afterwards starts from a blank page.
    if (!afterNo)
        WebBrowser1->Navigate(kAboutBlank);
    ui::WaitCursor wait;
    Text3->SetTextRTF(stored.content);
}

void frmXZ文件模板设置::下载模板图片(qint64 templateId)
{
    const db::Result<QList<TemplatePicture>> pictures = ReadTemplatePictures(templateId);
    if (!pictures) {
        ReportFailure(pictures.error());
        return;
    }
    const QString folder = WorkingFolder();
    // Each stored picture goes to its name under the working folder, fileimg names included. A
    // name that escapes is reported and skipped, and the rest are still written.
    for (const TemplatePicture& picture : *pictures) {
        const std::optional<QString> path = PathInFolder(folder, picture.name);
        if (!path) {
            ReportOutsideOnWrite(picture.name);
            continue;
        }
        SaveFieldToFile(picture.image, *path);
    }
}

QString frmXZ文件模板设置::获取网页内容() const { return WebBrowser1->BodyHtml(); }

void frmXZ文件模板设置::Check1_Click()
{
    // The chosen panel is shown and raised, and the other stays shown behind it. An open source
    // panel is raised again so it stays on top.
    if (htmlMode()) {
        Picture2->show();
        Picture2->raise();
        Command5->show();
    } else {
        Picture1->show();
        Picture1->raise();
        Command5->hide();
    }
    if (Picture3->isVisible())
        Picture3->raise();
}

// ----- saving, importing, emptying --------------------------------------------------------------

void frmXZ文件模板设置::Command1_Click()
{
    const std::optional<qint64> id = documentId();
    // Without a document ID the click saves nothing and says nothing.
    if (!id)
        return;
    // Rich text needs no working folder; it is still made here, as for every save.
    if (!ensureWorkingFolder() && htmlMode())
        return;
    // This read only tells whether a template exists, for the empty-text cases below;
    // SaveBodyTemplate reads it again inside its own transaction.
    const db::Result<std::optional<BodyTemplate>> stored = ReadBodyTemplate(*id);
    if (!stored) {
        ReportFailure(stored.error());
        return;
    }
    const bool html = htmlMode();
    const QString text = html ? 获取网页内容() : Text3->TextRTF();
    if (text.isEmpty()) {
        // Answering No leaves the store as it is and loads the stored template, if any, back into
        // the editor.
        if (ui::MsgBox(QStringLiteral("是否建立空白模板？"), ui::vbYesNo) != ui::vbYes) {
            if (*stored)
                showStored(**stored, true);
            return;
        }
        // Yes with a stored template deletes that template rather than saving empty text; its
        // pictures stay, as DeleteBodyTemplate leaves them.
        if (*stored) {
            if (const db::Status deleted = DeleteBodyTemplate((*stored)->id); !deleted) {
                ReportFailure(deleted.error());
                // Deleted meanwhile by another user: no template is stored, as the empty editor shows.
                if (!deleted.error().isRowNotFound())
                    return;
            }
            Text3->SetText(QString());
            WebBrowser1->Navigate(kAboutBlank);
            return;
        }
        // Yes with nothing stored writes nothing in rich text. In HTML an empty template is still
        // saved below, with its title and an empty picture list.
        if (!html)
            return;
    }

    TemplateSave save;
    save.documentId = *id;
    save.type = html ? kHtmlTemplate : kRtfTemplate;
    save.content = text;
    if (html) {
        // The title is the file name of the page shown. A page never loaded from a file has none,
        // and showStored later names it "模板<ID>.html".
        if (const QString name = FileNameOf(WebBrowser1->Tag()); !name.isEmpty())
            save.title = name;
        // The pictures are read from the working folder, whatever folder the page came from.
        const QString folder = WorkingFolder();
        QList<TemplatePicture> pictures;
        // A page copied from elsewhere may name thousands of pictures that are not here: a box
        // for each of the first few, then one that counts the rest.
        int missingShown = 0;
        QStringList missingUnshown;
        // Every reference yields one picture entry whether or not its file is found; a missing or
        // refused file is stored with no image, as a NULL row.
        for (const QString& name : PictureReferences(text)) {
            TemplatePicture picture{name, QVariant()};
            if (const std::optional<QString> path = PathInFolder(folder, name)) {
                if (!QFileInfo::exists(*path)) {
                    // With five missing files, the first three get a box each, and one more box
                    // counts the other two and names the fourth.
                    if (missingShown < kMissingPicturesShown) {
                        ++missingShown;
                        ui::MsgBox(QStringLiteral("找不到图片文件“%1”。").arg(name), ui::vbOKOnly | ui::vbInformation,
                                   kPictureReadTitle);
                    } else {
                        missingUnshown << name;
                    }
                } else if (QVariant field; SaveFileToField(field, *path)) {
                    picture.image = field;
                }
            } else {
                ReportOutside(name, ui::vbInformation, kPictureReadTitle);
            }
            pictures << picture;
        }
        if (!missingUnshown.isEmpty())
            ui::MsgBox(QStringLiteral("另有 %1 个图片文件找不到，第一个是“%2”。这些图片不随模板保存。")
                           .arg(missingUnshown.size())
                           .arg(missingUnshown.first()),
                       ui::vbOKOnly | ui::vbInformation, kPictureReadTitle);
        save.pictures = pictures;
    }
    // A successful save shows nothing; only a failure is reported.
    if (const db::Result<qint64> saved = SaveBodyTemplate(save); !saved)
        ReportFailure(saved.error());
}

void frmXZ文件模板设置::Command2_Click()
{
    const bool html = htmlMode();
    ui::FileChoice choice;
    // Both spellings of the extensions: the file system here tells case apart.
    choice.filter = html ? QStringLiteral("网页格式文件|*.Html;*.Htm;*.html;*.htm;*.HTML;*.HTM")
                         : QStringLiteral("Rtf格式文件|*.rtf;*.RTF;*.Rtf");
    const QString path = ui::ChooseFile(choice);
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return;
    if (const QString refused = db::DatabaseFileRefusal(path); !refused.isEmpty()) {
        ui::MsgBox(refused);
        return;
    }
    ui::WaitCursor wait;
    if (html) {
        // The Tag takes the imported path, so its file name becomes the title and its folder the
        // base for 提取图片. Saving still reads the pictures from the working folder.
        WebBrowser1->SetTag(path);
        WebBrowser1->Navigate(path);
    } else {
        // Rich text is loaded straight into the editor; nothing is stored until 保存模板.
        Text3->LoadFile(path);
    }
}

void frmXZ文件模板设置::Command3_Click() { Unload(); }

void frmXZ文件模板设置::Command4_Click()
{
    // Only the editor of the current mode is emptied. The store changes at the next save, where an
    // empty text leads to the blank-template question.
    if (htmlMode())
        WebBrowser1->Navigate(kAboutBlank);
    else
        Text3->SetText(QString());
}

// ----- the source panel -------------------------------------------------------------------------

void frmXZ文件模板设置::Command5_Click()
{
    // The source panel starts from the body the browser holds now, not from the stored text.
    Text1->setPlainText(获取网页内容());
    Picture3->show();
    Picture3->raise();
}

void frmXZ文件模板设置::Command6_Click()
{
    // The working file keeps the name of the page shown, even one imported from another folder,
    // but it is always written inside the working folder.
    QString name = FileNameOf(WebBrowser1->Tag());
    if (name.isEmpty()) // no page yet: the working file is named after the document
        name = documentId() ? QStringLiteral("文件%1.html").arg(*documentId()) : QStringLiteral("文件.html");
    if (!ensureWorkingFolder())
        return;
    const std::optional<QString> path = PathInFolder(WorkingFolder(), name);
    if (!path) {
        ReportOutsideOnWrite(name);
        return;
    }
    if (const std::optional<QString> failed = WriteWorkingFile(*path, Text1->toPlainText())) {
        ReportFailure(db::Error{db::Error::kDriverFailure, *failed});
        return;
    }
    // After the write the browser shows the new file and its Tag points at it, so the next save
    // takes this body and this name.
    WebBrowser1->Navigate(*path);
    WebBrowser1->SetTag(*path);
}

void frmXZ文件模板设置::Command7_Click() { Picture3->hide(); }

void frmXZ文件模板设置::Command8_Click()
{
    const QTextCursor cursor = Text1->textCursor();
    if (!cursor.hasSelection()) {
        ui::MsgBox(QStringLiteral("请选择源代码中的图片路径及文件名"));
        return;
    }
    const QString tag = WebBrowser1->Tag();
    const qsizetype cut = qMax(tag.lastIndexOf(u'/'), tag.lastIndexOf(u'\\'));
    // The selection is read relative to the folder of the page shown: with Tag
    // "/d/HTMLTemplate/a.html" and "img/p.png" selected, the source is
    // "/d/HTMLTemplate/img/p.png".
    const QString source = (cut < 0 ? tag : tag.left(cut + 1)) + cursor.selectedText();
    QString sourcePath = source;
    sourcePath.replace(u'\\', u'/');
    // A selection holding a double quote, or a path that is not a file, is refused.
    if (source.contains(u'"') || !QFileInfo(sourcePath).isFile()) {
        ui::MsgBox(QStringLiteral("所选图片路径及文件名有误"));
        return;
    }
    const QString fileName = QFileInfo(sourcePath).fileName();
    // The source's extension is kept in Text2's Tag; a file name without a dot leaves that Tag as
    // it was.
    if (const qsizetype dot = fileName.lastIndexOf(u'.'); dot >= 0)
        Text2->SetTag(fileName.mid(dot + 1));
    if (Text2->Text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入图片的名称\r\n【提醒】请修改源代码中的文件名"));
        return;
    }
    // The copy goes to fileimg/<typed name>.<extension> under the working folder: typing "logo"
    // for p.png gives fileimg/logo.png.
    const QString name = kPictureFolder + u'/' + Text2->Text() + u'.' + Text2->Tag();
    const std::optional<QString> target = PathInFolder(WorkingFolder(), name);
    if (!target) {
        ReportOutside(Text2->Text(), 0, std::nullopt);
        return;
    }
    // An existing file is never replaced; the user has to type another name.
    if (QFileInfo::exists(*target)) {
        ui::MsgBox(QStringLiteral("文件名重复，请输入新的文件名"));
        return;
    }
    // The source and the target both pass the same refusal check as imported files.
    for (const QString& named : {sourcePath, *target}) {
        if (const QString refused = db::DatabaseFileRefusal(named); !refused.isEmpty()) {
            ui::MsgBox(refused);
            return;
        }
    }
    // The picture a page names is read as any outside file is: it may be a FIFO or a link to a
    // device by now. A page's picture has a few MB, a scan kept as a BMP some tens.
    constexpr qint64 pagePictureLimit = 64 * 1024 * 1024;
    const vb::WholeFile picture = vb::ReadWholeFile(sourcePath, pagePictureLimit);
    // A path that is no longer a regular file when it is read gets the same message as a wrong
    // path.
    if (picture.failure == vb::WholeFile::Failure::NotRegular) {
        ui::MsgBox(QStringLiteral("所选图片路径及文件名有误"));
        return;
    }
    if (!picture) {
        // Only a too-large file has its path put in front of the problem text.
        const QString problem = picture.failure == vb::WholeFile::Failure::TooLarge
                                  ? QStringLiteral("“%1”%2").arg(sourcePath, picture.problem)
                                  : picture.problem;
        ReportFailure(db::Error{db::Error::kDriverFailure, problem});
        return;
    }
    const auto cannotWrite = [&target](const QString& reason) {
        ReportFailure(db::Error{db::Error::kDriverFailure,
                                QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(*target), reason)});
    };
    // Made new, as a copy would be: a file that appeared there meanwhile is not overwritten.
    QFile copy(*target);
    // NewOnly fails when the file exists, so a file made after the check above is kept.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        cannotWrite(vb::FileErrorText(copy));
        return;
    }
    // A part of a picture is no picture: the copy is whole, or it is not there.
    if (const QString reason = vb::WriteToEnd(copy, picture.bytes); !reason.isEmpty()) {
        QFile::remove(copy.fileName());
        cannotWrite(reason);
    }
}

// ----- layout -----------------------------------------------------------------------------------

void frmXZ文件模板设置::Form_Resize()
{
    // Sizes are in twips. Picture1 keeps its top-left corner and reaches to 45 twips from the
    // right edge and 600 from the bottom, leaving the bottom row to the buttons.
    const double width = ScaleWidth();
    const double height = ScaleHeight();
    const double left = TwipsLeft(*Picture1);
    const double top = TwipsTop(*Picture1);
    TwipsMove(*Picture1, left, top, width - left - 45, height - top - 600);
    for (QPushButton* button : {Command1, Command2, Command3, Command4, Command5})
        SetTwipsTop(*button, height - 510);
    // Picture2 copies Picture1's box, so switching modes shows the same area, while Picture3
    // reaches down to the bottom edge over the buttons.
    TwipsMove(*Picture2, left, top, TwipsWidth(*Picture1), TwipsHeight(*Picture1));
    TwipsMove(*Picture3, left, top, TwipsWidth(*Picture1), height - top);
    // Check1 is centred on Command1's height: heights of 400 and 300 give an offset of 50.
    SetTwipsTop(*Check1, TwipsTop(*Command1) + (TwipsHeight(*Command1) - TwipsHeight(*Check1)) / 2);
    SetTwipsLeft(*Label1, (width - TwipsWidth(*Label1)) / 2);
    // The panels lay out their own contents after their sizes are set.
    Picture1_Resize();
    Picture2_Resize();
    Picture3_Resize();
}

void frmXZ文件模板设置::Picture1_Resize()
{
    // Text3 keeps its place below the toolbar and fills the rest of the panel, with a 45-twip
    // margin.
    SetTwipsWidth(*Text3, TwipsScaleWidth(*Picture1) - TwipsLeft(*Text3) - 45);
    SetTwipsHeight(*Text3, TwipsScaleHeight(*Picture1) - TwipsTop(*Text3) - 45);
}

void frmXZ文件模板设置::Picture2_Resize()
{
    SetTwipsWidth(*WebBrowser1, TwipsScaleWidth(*Picture2) - TwipsLeft(*WebBrowser1) - 45);
    SetTwipsHeight(*WebBrowser1, TwipsScaleHeight(*Picture2) - TwipsTop(*WebBrowser1) - 45);
}

void frmXZ文件模板设置::Picture3_Resize()
{
    const double width = TwipsScaleWidth(*Picture3);
    const double height = TwipsScaleHeight(*Picture3);
    for (QPushButton* button : {Command6, Command7, Command8})
        SetTwipsTop(*button, height - 405);
    // Command7 sits 1395 twips from the right, and Command6 sits 1320 left of it: its 1200 width
    // plus a 120 gap.
    SetTwipsLeft(*Command7, width - 1395);
    SetTwipsLeft(*Command6, TwipsLeft(*Command7) - 1320);
    // Text1 fills the width and leaves 465 twips at the bottom for the buttons.
    TwipsMove(*Text1, TwipsLeft(*Text1), TwipsTop(*Text1), width, height - 465);
    // The offsets 82 and 22 keep the label and Text2 where the constructor put them relative to
    // Command8 (7262 and 7202 against 7180).
    SetTwipsTop(*Label3[4], TwipsTop(*Command8) + 82);
    SetTwipsTop(*Text2, TwipsTop(*Command8) + 22);
}

// ----- the formatting toolbar -------------------------------------------------------------------

void frmXZ文件模板设置::setIndicator(const QColor& color)
{
    // m_indicator holds the colour shown, so Label19_Click applies that same colour to the
    // selection.
    m_indicator = color;
    Paint(*Label20, color);
}

void frmXZ文件模板设置::Check3_Click(int index)
{
    // The button's new state applies to the selection; an index outside 0 to 3 does nothing.
    const bool on = Check3[index]->isChecked();
    switch (index) {
    case 0: Text3->SetSelBold(on); break;
    case 1: Text3->SetSelItalic(on); break;
    case 2: Text3->SetSelUnderline(on); break;
    case 3: Text3->SetSelProtected(on); break;
    default: break;
    }
}

void frmXZ文件模板设置::Command9_Click()
{
    // The dialog opens on the font in Text8, at the size in Text9. When Text9 holds no positive
    // number, for example while a mixed selection leaves it empty, the last size used is taken
    // instead.
    QFont initial(Text8->Text());
    if (vb::IsNumeric(Text9->Text()) && vb::Val(Text9->Text()) > 0)
        m_fontDialogSize = vb::Val(Text9->Text());
    initial.setPointSizeF(m_fontDialogSize);
    initial.setBold(Text3->SelBold().value_or(false));
    initial.setItalic(Text3->SelItalic().value_or(false));
    initial.setUnderline(Text3->SelUnderline().value_or(false));
    const std::optional<QFont> chosen = ui::ChooseFont(initial);
    if (!chosen)
        return; // a cancelled dialog changes nothing
    // Only what the user changed in the dialog reaches the selection: an untouched accept keeps
    // a half-point size, a font this machine lacks and a mixed selection as they were.
    if (chosen->family() != initial.family()) {
        Text8->SetText(chosen->family());
        Text3->SetSelFontName(Text8->Text());
    }
    // A font with no point size, which pointSizeF reports as -1, keeps the last size.
    const double size = chosen->pointSizeF() > 0 ? chosen->pointSizeF() : m_fontDialogSize;
    if (size != initial.pointSizeF()) {
        m_fontDialogSize = size;
        // Passing the size through float trims digits a float cannot hold, so 10.5 shows as
        // "10.5", and the selection gets the number as shown.
        Text9->SetText(QString::number(double(float(size)), 'g', 7));
        Text3->SetSelFontSize(vb::Val(Text9->Text()));
    }
    if (chosen->bold() != initial.bold()) {
        Check3[0]->setChecked(chosen->bold());
        Text3->SetSelBold(chosen->bold());
    }
    if (chosen->italic() != initial.italic()) {
        Check3[1]->setChecked(chosen->italic());
        Text3->SetSelItalic(chosen->italic());
    }
    if (chosen->underline() != initial.underline()) {
        Check3[2]->setChecked(chosen->underline());
        Text3->SetSelUnderline(chosen->underline());
    }
}

void frmXZ文件模板设置::Label20_Click()
{
    // Each click opens or closes the palette; it is raised so the editor does not cover it.
    Picture5->setVisible(!Picture5->isVisible());
    if (Picture5->isVisible())
        Picture5->raise();
}

void frmXZ文件模板设置::Label19_Click(int index)
{
    // The colour goes to the indicator, then the palette closes, and the colour is applied to the
    // selection.
    setIndicator(SwatchColor(index));
    Picture5->hide();
    Text3->SetSelColor(m_indicator);
}

void frmXZ文件模板设置::Option1_Click(int index)
{
    // Protected text, or text partly protected, keeps its alignment; the button still shows the
    // click.
    if (Text3->SelProtected() == false)
        Text3->SetSelAlignment(rtf::Alignment(index));
}

void frmXZ文件模板设置::Text3_SelChange()
{
    // Each control follows the selection. A value Text3 reports as none, as for a mixed selection,
    // leaves the colour indicator and alignment buttons as they were, empties the font and size
    // boxes and turns that toggle off.
    if (const std::optional<QColor> color = Text3->SelColor())
        setIndicator(*color);
    if (const std::optional<rtf::Alignment> alignment = Text3->SelAlignment())
        Option1[int(*alignment)]->setChecked(true);
    const std::optional<QString> font = Text3->SelFontName();
    Text8->SetText(font.value_or(QString()));
    const std::optional<double> size = Text3->SelFontSize();
    Text9->SetText(size ? QString::number(*size, 'g', 7) : QString());
    const std::optional<bool> states[] = {Text3->SelBold(), Text3->SelItalic(), Text3->SelUnderline(),
                                          Text3->SelProtected()};
    for (int i = 0; i < 4; ++i)
        Check3[i]->setChecked(states[i].value_or(false));
}

void ShowBodyTemplateDialog(const QString& documentId, const QString& documentName)
{
    frmXZ文件模板设置* form = LoadForm<frmXZ文件模板设置>();
    // The Tag and heading are set before the modal show, so Form_Activate finds the document ID.
    form->SetTag(documentId);
    form->Label1->setText(documentName);
    form->ShowModal();
}
