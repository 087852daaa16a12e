/*
 * Builds three hidden panels on the host's window for the chosen office. The numbering panel shows
 * and stores an export-file prefix and start number through ReadOfficeNumbering and
 * StoreOfficeNumbering. The folder panel keeps four folders in a per-office .Cfg file in the user
 * data folder. The folder picker is shared by the folder panel's four "…" buttons. The host
 * supplies the office text and whether an office is chosen. The picker keeps its current folder in
 * m_dirPath and the box it fills in m_pickerTag; a folder it has just made has its path in Text4's
 * tag until it is renamed. The host's event filter routes clicks on the close images to
 * CloseByImage.
 */
#include "invoicing/invoicing_items_panels.h"

#include "invoicing/invoicing_items_data.h"
#include "invoicing/invoicing_items_parts.h"
#include "platform/db/database_file.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/code_page.h"
#include "platform/vb/system_error.h"
#include "platform/vb/whole_file.h"
#include "platform/vb/write_to_end.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/error_box.h"
#include "shell/program_info.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalBlocker>

namespace {

const QString kInvoicingItemsPanelsErrorTitle = QStringLiteral("提示");
const QString kParent = QStringLiteral("..");
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// Ordered as the Text2 boxes and Command6 buttons; the picker's title takes the caption of the box
// it fills.
const std::array<QString, 4> kFolderCaptions{QStringLiteral("导出文件目录"), QStringLiteral("回写文件目录"),
                                             QStringLiteral("备份文件目录"), QStringLiteral("手动导出目录")};

// "00000000": zero-padded to eight digits, a longer number whole.
QString eightDigits(const QString& number)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Text that is not all digits, the empty text included, is returned unchanged.
    if (!digits.match(number).hasMatch())
        return number;
    // Pads on the left without cutting: "12" gives "00000012", and "123456789" stays as it is.
    return number.rightJustified(8, QLatin1Char('0'));
}

// Writes the office's folder file whole under a temporary name, which then takes the file's
// name: a failure leaves the file as it was and no temporary one beside it. The reason, in
// Chinese, when it fails.
QString saveOfficeFolderFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return vb::FileErrorText(file);
    // The temporary file goes with `file` when it is not committed.
    if (const QString reason = vb::WriteToEnd(file, bytes); !reason.isEmpty())
        return reason;
    return file.commit() ? QString() : vb::FileErrorText(file);
}

} // namespace

// Owned by the window through QObject parenting; the host is held by reference and must outlive
// the panels.
OfficeSettingsPanels::OfficeSettingsPanels(OfficeSettingsHost& host, QWidget* window, QObject* closeFilter)
    : QObject(window), m_host(host)
{
    // The numbering panel.
    Picture4 = ItemsPanel(window, QStringLiteral("Picture4"), 3000, 1500, 6000, 2400);
    PlaceLabel(Picture4, QStringLiteral("接口文件编号设置"), 120, 90, 3000, 255);
    Image4 = ItemsCloseImage(Picture4, QStringLiteral("Image4"), closeFilter);
    const std::array<QString, 2> numberCaptions{QStringLiteral("编号字"), QStringLiteral("起始编号")};
    for (int i = 0; i < 2; ++i) {
        QLabel* label = PlaceLabel(Picture4, numberCaptions[size_t(i)], 120, 525 + i * 420, 1020, 255);
        Text5[size_t(i)] = PlaceLabelled(label, new TextBox(Picture4), QStringLiteral("Text5_%1").arg(i), 1200,
                                         480 + i * 420, 1800, 300);
        TextBox* box = Text5[size_t(i)];
        // Lets only digits and Backspace through in both boxes.
        SetKeyPress(box, [box](int& keyAscii) {
            const bool digit = keyAscii >= '0' && keyAscii <= '9';
            if (!digit && keyAscii != kBackspace) {
                keyAscii = 0;
                return;
            }
            // A "0" is refused where it would land at position 0, at the cursor or at the start of
            // a selection; so an empty box cannot begin with 0, while "10" can be typed.
            const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
            if (keyAscii == '0' && start == 0)
                keyAscii = 0;
        });
        // Either box rewrites the description of the first export number.
        connect(box, &TextBox::Change, this, [this] { Text5_Change(); });
    }
    // Only the prefix is limited by length here; the start number's length is checked by
    // Command10_Click.
    Text5[0]->setMaxLength(3);
    PlaceLabel(Picture4, QStringLiteral("（数字，最多3位，第一位不能为0）"), 3120, 525, 2760, 255);
    Label1_11 = PlaceLabel(Picture4, QStringLiteral("【说明】导出文件的编号将从000000001开始"), 120, 1380, 5760, 255,
                           QStringLiteral("Label1_11"));
    Command10 = PlaceButton(Picture4, QStringLiteral("Command10"), QStringLiteral("确定"), 4680, 1800, 1200, 420);

    // The folder panel.
    Picture2 = ItemsPanel(window, QStringLiteral("Picture2"), 2400, 1200, 7200, 3000);
    PlaceLabel(Picture2, QStringLiteral("接口文件目录设置"), 120, 90, 3000, 255);
    Image2 = ItemsCloseImage(Picture2, QStringLiteral("Image2"), closeFilter);
    const std::array<int, 4> labelIndex{4, 5, 6, 13};
    for (int i = 0; i < 4; ++i) {
        const double top = 480 + i * 420;
        FolderLabels[size_t(i)] = PlaceLabel(Picture2, kFolderCaptions[size_t(i)], 120, top + 45, 1320, 255,
                                             QStringLiteral("Label1_%1").arg(labelIndex[size_t(i)]));
        Text2[size_t(i)] = PlaceLabelled(FolderLabels[size_t(i)], new TextBox(Picture2),
                                         QStringLiteral("Text2_%1").arg(i), 1440, top, 5160, 300);
        Command6[size_t(i)] = PlaceButton(Picture2, QStringLiteral("Command6_%1").arg(i), QStringLiteral("…"), 6660,
                                          top, 360, 300);
        Command6[size_t(i)]->setAccessibleName(QStringLiteral("选择") + kFolderCaptions[size_t(i)]);
        // The index is captured by value, so each button opens the picker for its own box.
        connect(Command6[size_t(i)], &QPushButton::clicked, this, [this, i] { Command6_Click(i); });
    }
    Command5 = PlaceButton(Picture2, QStringLiteral("Command5"), QStringLiteral("保存"), 5820, 2280, 1200, 420);

    // The folder picker.
    Picture3 = ItemsPanel(window, QStringLiteral("Picture3"), 3600, 600, 4800, 5400);
    Label1_7 = PlaceLabel(Picture3, QStringLiteral("接口文件目录设置"), 120, 90, 3000, 255, QStringLiteral("Label1_7"));
    Image3 = ItemsCloseImage(Picture3, QStringLiteral("Image3"), closeFilter);
    Drive1 = Place(new ComboBox(ComboBox::Style::DropDownList, Picture3), QStringLiteral("Drive1"), 120, 420, 4560, 330);
    Drive1->setAccessibleName(QStringLiteral("驱动器"));
    Dir1 = Place(new QListWidget(Picture3), QStringLiteral("Dir1"), 120, 840, 4560, 3240);
    Dir1->setAccessibleName(QStringLiteral("文件夹"));
    Text3 = Place(new TextBox(Picture3), QStringLiteral("Text3"), 120, 4200, 4560, 300);
    // Filled only by SetDirPath; Command7 copies it into the box being chosen.
    Text3->setReadOnly(true);
    Text3->setAccessibleName(QStringLiteral("所选目录"));
    // An editor laid over the list row of a folder just made; it stays hidden until Command9
    // places it.
    Text4 = Place(new TextBox(Picture3), QStringLiteral("Text4"), 120, 840, 3000, 285);
    Text4->setAccessibleName(QStringLiteral("新文件夹名称"));
    Text4->hide();
    SetKeyPress(Text4, [this](int& keyAscii) {
        if (keyAscii == kEnter) {
            // Enter is swallowed and confirms the new folder's name.
            keyAscii = 0;
            RenameNewFolder();
        }
    });
    Command9 = PlaceButton(Picture3, QStringLiteral("Command9"), QStringLiteral("新建文件夹"), 120, 4740, 1440, 420);
    Command7 = PlaceButton(Picture3, QStringLiteral("Command7"), QStringLiteral("确定"), 2160, 4740, 1200, 420);
    Command8 = PlaceButton(Picture3, QStringLiteral("Command8"), QStringLiteral("取消"), 3480, 4740, 1200, 420);
    for (const QFileInfo& drive : QDir::drives())
        Drive1->AddItem(QDir::toNativeSeparators(drive.absoluteFilePath()), drive.absoluteFilePath());

    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Drive1, &ComboBox::Click, this, [this] { Drive1_Change(); });
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // ".." goes to the parent of the current folder, and any other entry goes into that
        // subfolder.
        SetDirPath(item->text() == kParent ? QFileInfo(m_dirPath).dir().absolutePath()
                                           : QDir(m_dirPath).absoluteFilePath(item->text()));
    });
}

QString OfficeSettingsPanels::officeCode() const { return CodeOfItem(m_host.officeText()); }

bool OfficeSettingsPanels::CloseByImage(const QLabel* image)
{
    // Returns false, and hides nothing, for any image that is not one of the three here.
    if (image == Image2)
        Picture2->hide();
    else if (image == Image3)
        Picture3->hide();
    else if (image == Image4)
        Picture4->hide();
    else
        return false;
    return true;
}

// --- numbering ------------------------------------------------------------------------------------

void OfficeSettingsPanels::获取编号()
{
    const db::Result<std::optional<OfficeNumbering>> numbering = ReadOfficeNumbering(officeCode());
    if (!numbering) {
        ReportDbError(numbering.error(), kInvoicingItemsPanelsErrorTitle);
        return;
    }
    // No stored row, or a missing field, shows the defaults 888 and 1.
    const OfficeNumbering stored = numbering->value_or(OfficeNumbering{});
    Text5[0]->SetText(stored.prefix ? QString::number(*stored.prefix) : QStringLiteral("888"));
    Text5[1]->SetText(stored.start ? QString::number(*stored.start) : QStringLiteral("1"));
}

void OfficeSettingsPanels::ShowNumberingPanel()
{
    // Without a chosen office the panel does not open.
    if (!m_host.officeChosen())
        return;
    获取编号();
    Picture4->show();
    Picture4->raise();
}

void OfficeSettingsPanels::Text5_Change()
{
    // With prefix 888 and start 1, the description shows 88800000001; with the start box empty, it
    // shows the prefix alone.
    Label1_11->setText(QStringLiteral("【说明】导出文件的编号将从") + Text5[0]->Text()
                       + (Text5[1]->Text().isEmpty() ? QString() : eightDigits(Text5[1]->Text())) + QStringLiteral("开始"));
}

void OfficeSettingsPanels::Command10_Click()
{
    const QString prefix = Text5[0]->Text();
    const QString start = Text5[1]->Text();
    if (prefix.isEmpty() || start.isEmpty()) {
        ui::MsgBox(QStringLiteral("编号字和起始编号不能为空"));
        return;
    }
    // What the key filter lets through, also for pasted text, and what the columns hold.
    static const QRegularExpression prefixForm(QStringLiteral("^[1-9][0-9]{0,2}$"));
    // At most 18 digits, so toLongLong below cannot overflow a qint64, and the prefix is at most
    // 999.
    static const QRegularExpression startForm(QStringLiteral("^[1-9][0-9]{0,17}$"));
    if (!prefixForm.match(prefix).hasMatch()) {
        ui::MsgBox(QStringLiteral("编号字只能是最多3位的数字，第一位不能为0"));
        return;
    }
    if (!startForm.match(start).hasMatch()) {
        ui::MsgBox(QStringLiteral("起始编号只能是最多18位的数字，第一位不能为0"));
        return;
    }
    const db::Result<NumberingResult> stored = StoreOfficeNumbering(officeCode(), prefix.toLongLong(), start.toLongLong());
    if (!stored) {
        ReportDbError(stored.error(), kInvoicingItemsPanelsErrorTitle);
        return;
    }
    // Each refusal keeps the panel open for a correction; only Stored closes it.
    switch (stored->outcome) {
    case NumberingOutcome::PrefixTaken:
        ui::MsgBox(QStringLiteral("[") + prefix + QStringLiteral("]已经被其他项目使用，请设置另外的编号字"));
        return;
    case NumberingOutcome::StartTooLow:
        ui::MsgBox(QStringLiteral("起始编号必须大于等于") + QString::number(stored->lowestStart));
        return;
    case NumberingOutcome::NoOffice:
        ui::MsgBox(QStringLiteral("项目【") + m_host.officeText() + QStringLiteral("】已不存在"));
        return;
    case NumberingOutcome::Stored: break;
    }
    Picture4->hide();
}

// --- folders --------------------------------------------------------------------------------------

QString OfficeSettingsPanels::FolderFilePath(const QString& officeName)
{
    // The name becomes a file name in the data folder and must not lead out of it.
    if (officeName.trimmed().isEmpty() || officeName.contains(QLatin1Char('/')) || officeName.contains(QLatin1Char('\\'))
        || officeName.contains(kParent) || officeName.contains(QLatin1Char(':')))
        return QString();
    // Without a data folder there is no path, which the callers treat like a refused name.
    const QString folder = UserDataFolder();
    if (folder.isEmpty())
        return QString();
    // For example, office name A gives A.Cfg in the data folder.
    return QDir(folder).absoluteFilePath(officeName + QStringLiteral(".Cfg"));
}

void OfficeSettingsPanels::fillFolderBoxes()
{
    // The file is named after the office's name part, not its code.
    const QString path = FolderFilePath(NameOfItem(m_host.officeText()));
    QStringList lines;
    // A file that cannot be read, or is refused, shows empty boxes, as a missing one does. The
    // file holds four folders, some hundred bytes; other programs of the suite write it, and
    // what is no regular file or runs past a mebibyte is none of theirs.
    if (!path.isEmpty() && db::DatabaseFileRefusal(path).isEmpty()) {
        constexpr qint64 folderFileLimit = 1024 * 1024;
        if (const vb::WholeFile read = vb::ReadWholeFile(path, folderFileLimit))
            lines = vb::DecodeCodePage(read.bytes, 936).split(QStringLiteral("\r\n"));
    }
    // Boxes beyond the lines read are cleared; for example, a two-line file fills boxes 0 and 1
    // and empties 2 and 3.
    for (int i = 0; i < 4; ++i)
        Text2[size_t(i)]->SetText(lines.value(i));
}

void OfficeSettingsPanels::ShowFolderPanel()
{
    // Shows the boxes as fillFolderBoxes left them when the office was chosen; nothing is read
    // again here.
    if (!m_host.officeChosen())
        return;
    Picture2->show();
    Picture2->raise();
}

void OfficeSettingsPanels::Command5_Click()
{
    const QString name = NameOfItem(m_host.officeText());
    const QString path = FolderFilePath(name);
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("项目名称【") + name + QStringLiteral("】不能用作文件名，目录设置无法保存"),
                   ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    QString text;
    for (const TextBox* box : Text2)
        text += box->Text() + QStringLiteral("\r\n");
    const std::optional<QByteArray> bytes = vb::EncodeGbk(text);
    // A folder that GBK cannot encode stops the save before anything is written.
    if (!bytes) {
        ui::MsgBox(QStringLiteral("目录中有不能保存的字符，请重新选择目录"), ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    if (const QString refused = db::DatabaseFileRefusal(path); !refused.isEmpty()) {
        ui::MsgBox(refused, ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    // A folder made where SQLite keeps the database's journal (directly or through a link to its
    // folder) makes every program that opens the database fail with "disk I/O error" until
    // someone removes it. Every box is checked before anything is saved or made.
    for (const TextBox* box : Text2) {
        if (const QString refused = db::DatabaseFileRefusal(box->Text()); !refused.isEmpty()) {
            ui::MsgBox(refused, ui::vbOKOnly + ui::vbExclamation);
            return;
        }
    }
    // The file is saved before any folder is made, so a folder that cannot be made does not undo
    // the saved settings.
    if (const QString reason = saveOfficeFolderFile(path, *bytes); !reason.isEmpty()) {
        ui::MsgBox(QStringLiteral("目录设置无法保存到文件") + QDir::toNativeSeparators(path) + QStringLiteral("：") + reason,
                   ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    QStringList failed;
    for (const TextBox* box : Text2) {
        const QString folder = box->Text();
        // Folders that already exist are skipped; QDir::mkdir makes only the last level, so a
        // folder whose parent is missing ends up in the failed list.
        if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            failed.append(folder);
    }
    if (!failed.isEmpty())
        ui::MsgBox(QStringLiteral("以下目录无法建立：\r\n") + failed.join(QStringLiteral("\r\n")),
                   ui::vbOKOnly + ui::vbExclamation);
    // The panel closes even when some folders could not be made, since the settings are already
    // saved.
    Picture2->hide();
}

// --- the folder picker -----------------------------------------------------------------------------

void OfficeSettingsPanels::Command6_Click(int index)
{
    Label1_7->setText(kFolderCaptions[size_t(index)]);
    // Each click flips the picker, so a second click on any "…" closes it; the box it will fill is
    // still updated below.
    Picture3->setVisible(Picture3->isHidden());
    Picture3->raise();
    const QString folder = Text2[size_t(index)]->Text();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        const QString absolute = QFileInfo(folder).absoluteFilePath();
        for (int i = 0; i < Drive1->ListCount(); ++i) {
            if (absolute.startsWith(Drive1->ItemData(i))) {
                // Signals are blocked so that Drive1_Change does not jump to the drive's root;
                // when several drives match, the last one stays selected.
                QSignalBlocker quiet(Drive1);
                Drive1->SetListIndex(i);
            }
        }
        SetDirPath(absolute);
    } else if (m_dirPath.isEmpty()) {
        SetDirPath(QDir::homePath());
    }
    // Read back by Command7_Click to know which box to fill.
    m_pickerTag = QString::number(index);
}

void OfficeSettingsPanels::Drive1_Change()
{
    // Choosing a drive moves to its root.
    if (Drive1->ListIndex() >= 0)
        SetDirPath(Drive1->ItemData(Drive1->ListIndex()));
}

void OfficeSettingsPanels::SetDirPath(const QString& path)
{
    // cleanPath folds ".." and doubled separators, so ".." from the list leads to the real parent.
    m_dirPath = QDir::cleanPath(path);
    Text3->SetText(QDir::toNativeSeparators(m_dirPath));
    // Hiding the editor drops a pending rename; a folder already made stays under the name it was
    // given.
    Text4->hide();
    refreshDirList();
}

void OfficeSettingsPanels::refreshDirList(const QString& select)
{
    // Hidden while the list is refilled, then shown again.
    Dir1->setVisible(false);
    Dir1->clear();
    const QDir dir(m_dirPath);
    // No ".." entry at a root.
    if (!dir.isRoot())
        Dir1->addItem(kParent);
    // Subfolders only, sorted by name; a name equal to select becomes the current row.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        Dir1->addItem(name);
        if (name == select)
            Dir1->setCurrentRow(Dir1->count() - 1);
    }
    Dir1->setVisible(true);
}

void OfficeSettingsPanels::Command7_Click()
{
    const QString path = Text3->Text();
    const int index = m_pickerTag.toInt();
    // Only the first three boxes are checked against each other; the fourth may equal any of them,
    // and any of them may equal it.
    if (index < 3) {
        for (int other = 0; other < 3; ++other) {
            if (other != index && Text2[size_t(other)]->Text() == path) {
                ui::MsgBox(QStringLiteral("不能与其他两个目录中任何目录相同，请重新选择"));
                return;
            }
        }
    }
    Text2[size_t(index)]->SetText(path);
    Picture3->hide();
}

void OfficeSettingsPanels::Command8_Click() { Picture3->hide(); }

void OfficeSettingsPanels::Command9_Click()
{
    const QDir dir(m_dirPath);
    QString name = QStringLiteral("新建文件夹");
    // Takes the first free name: if the base name and the base name with 1 both exist, the new
    // folder gets 2.
    for (int n = 1; dir.exists(name); ++n)
        name = QStringLiteral("新建文件夹") + QString::number(n);
    if (!dir.mkdir(name)) {
        ui::MsgBox(QStringLiteral("无法在") + QDir::toNativeSeparators(m_dirPath) + QStringLiteral("中新建文件夹"),
                   ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    // Selects the new folder's row, which the editor is then laid over.
    refreshDirList(name);
    const QRect row = Dir1->visualItemRect(Dir1->currentItem());
    // Dir1 and Text4 share Picture3 as parent, so the row's rectangle is shifted by Dir1's
    // position and frame width.
    Text4->setGeometry(Dir1->x() + row.x() + Dir1->frameWidth(), Dir1->y() + row.y() + Dir1->frameWidth(),
                       Dir1->width() - row.x() - 2 * Dir1->frameWidth(), Text4->height());
    Text4->SetText(name);
    // The tag holds the new folder's path, the source of the rename.
    Text4->SetTag(dir.absoluteFilePath(name));
    Text4->show();
    Text4->raise();
    Text4->selectAll();
    Text4->setFocus();
}

void OfficeSettingsPanels::RenameNewFolder()
{
    const QString name = Text4->Text();
    const QString target = QDir(m_dirPath).absoluteFilePath(name);
    // A plain name is not empty, has no separator, and is neither "." nor "..".
    const bool plain = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                    && name != QStringLiteral(".") && name != kParent;
    // The refusal is reported only for a plain name; other names fail at the rename check below.
    if (const QString refused = db::DatabaseFileRefusal(target); plain && !refused.isEmpty()) {
        ui::MsgBox(refused, ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    // An unchanged name renames nothing and simply closes the editor; a name that is not plain, or
    // a rename that fails, keeps the editor open after the message.
    if (target != Text4->Tag() && (!plain || !QDir().rename(Text4->Tag(), target))) {
        ui::MsgBox(QStringLiteral("无法把文件夹改名为") + name, ui::vbOKOnly + ui::vbExclamation);
        return;
    }
    refreshDirList(name);
    Text4->hide();
}
