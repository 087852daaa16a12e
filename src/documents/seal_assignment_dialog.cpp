/*
 * Lets the user pick one seal for a document name or a contract countersign path, and shows it at
 * its real size. The owner kind travels in Picture1's tag and the key in the form's tag, and both
 * are set before the modal show. Loading fills the list with 无 at index 0, together with lists of
 * IDs, numbers and sizes that use the same index. Activation puts the stored name into Text1 and
 * keeps a copy in Text1's tag, and 确定 writes only when the two differ.
 */
#include "documents/seal_assignment_dialog.h"

#include "documents/documents_ui.h"
#include "documents/seal_assignment_data.h"
#include "documents/seal_pictures.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/numbers.h"
#include "platform/vb/picture.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

const QString kSealAssignmentSystemTitle = QStringLiteral("系统提示");
const QString kNone = QStringLiteral("无");
const QString kDocumentCaption = QStringLiteral("行政文件用印设置");
const QString kContractCaption = QStringLiteral("合同会签用印设置");

constexpr double kSealAssignmentClientWidth = 6600;
constexpr double kSealAssignmentClientHeight = 5280;
// One millimetre is 1440 / 25.4 twips, about 56.7.
constexpr double kTwipsPerInch = 1440;
constexpr double kMillimetresPerInch = 25.4;

} // namespace

const QString frm用印设置::kContractTag = QStringLiteral("合同用印");

SealPreviewPanel::SealPreviewPanel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

// Example: 40 mm gives 40 × 1440 / 25.4 ≈ 2267.7 twips.
double SealPreviewPanel::MillimetresToTwips(double mm) { return mm * kTwipsPerInch / kMillimetresPerInch; }

frm用印设置::frm用印设置() : Form(QStringLiteral("frm用印设置"), TopLevel)
{
    SetCaption(kDocumentCaption);
    SetClientSizeTwips(kSealAssignmentClientWidth, kSealAssignmentClientHeight);

    Label1[0] = PlaceLabel(this, QStringLiteral("印章名称"), 120, 165, 900, 255, QStringLiteral("Label1_0"));
    Text1 = PlaceLabelled(Label1[0], new TextBox(this), QStringLiteral("Text1"), 1080, 120, 2400, 330);
    Text1->setReadOnly(true);
    Label1[1] = PlaceLabel(this, QStringLiteral("【注】如果印章名称为空，表示无需用印。一个文件只能设置一种印章"), 3600,
                           60, 2880, 720, QStringLiteral("Label1_1"));
    Label1[1]->setWordWrap(true);

    List1 = Place(new ListBox(this), QStringLiteral("List1"), 120, 840, 4200, 1620);
    List1->setAccessibleName(QStringLiteral("印章列表"));
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("确定"), 4560, 900, 1200, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("取消"), 4560, 1440, 1200, 400);
    Check1 = Place(new CheckBox(QStringLiteral("回复意见确认"), this), QStringLiteral("Check1"), 4560, 2040, 1920, 300);

    const double panelWidth = SealPreviewPanel::MillimetresToTwips(kPanelWidthMm);
    const double panelHeight = SealPreviewPanel::MillimetresToTwips(kPanelHeightMm);
    // The panel has a fixed size in millimetres and is centred across the client width, so a seal
    // can be drawn at its stored size.
    Picture1 = Place(new SealPreviewPanel(this), QStringLiteral("Picture1"),
                     (kSealAssignmentClientWidth - panelWidth) / 2, 2580, panelWidth, panelHeight);
    Picture1->setAccessibleName(QStringLiteral("印章预览"));
    // Image1 starts empty and hidden; List1_Click sizes it and shows it inside the panel.
    Image1 = Place(new QLabel(Picture1), QStringLiteral("Image1"), 0, 0, 0, 0);
    Image1->setScaledContents(true);
    Image1->hide();

    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

SealOwner frm用印设置::owner() const
{
    // Only the contract tag selects contract paths; any other panel tag means a document name.
    return Picture1->Tag() == kContractTag ? SealOwner::ContractPath : SealOwner::Document;
}

void frm用印设置::Form_Load()
{
    CenterOnScreen(*this);
    // Index 0 is 无 with placeholder entries, so every list index also indexes m_sealIds, m_numbers
    // and m_sizes.
    List1->AddItem(kNone);
    m_sealIds.append(0);
    m_numbers.append(QString());
    m_sizes.append(QString());
    const db::Result<QList<SealInUse>> seals = ReadSealsInUse();
    if (!seals) {
        ReportFailure(seals.error());
        // When the read fails, only 无 is left to pick.
        return;
    }
    for (const SealInUse& seal : *seals) {
        List1->AddItem(seal.name);
        m_sealIds.append(seal.id);
        m_numbers.append(seal.number);
        // The size is kept as "height,width" in centimetres, the form that List1_Click splits.
        m_sizes.append(seal.height + u',' + seal.width);
    }
}

void frm用印设置::Form_Activate()
{
    const SealOwner mode = owner();
    SetCaption(mode == SealOwner::ContractPath ? kContractCaption : kDocumentCaption);
    // The stored name goes into Text1 and also into Text1's tag, which Command1_Click compares
    // against to see whether anything changed.
    const db::Result<std::optional<QString>> stored = ReadOwnerSeal(mode, Tag());
    if (!stored) {
        ReportFailure(stored.error());
        return;
    }
    if (*stored) {
        Text1->SetText(**stored);
        Text1->SetTag(**stored);
    }
    if (Text1->Text().isEmpty())
        return;
    // The loop starts at 1 to skip 无. A stored name missing from the seals in use only brings a
    // warning, and the name stays in Text1.
    for (int i = 1; i < List1->ListCount(); ++i) {
        if (List1->List(i) == Text1->Text())
            return;
    }
    ui::MsgBox(QStringLiteral("原设置的印章在印章列表中没有找到，可能该印章已经停止使用，请选择新的印章！"),
               ui::vbOKOnly | ui::vbInformation, kSealAssignmentSystemTitle);
}

void frm用印设置::noPreview()
{
    Image1->clear();
    Image1->hide();
}

QPixmap frm用印设置::sealPicture(int index)
{
    const db::Result<QByteArray> bytes = ReadSealPicture(m_sealIds.value(index));
    if (!bytes) {
        ReportFailure(bytes.error());
        return QPixmap();
    }
    // The picture folder is looked up once per dialog and then reused.
    if (m_folder.isEmpty())
        m_folder = SealPictureFolder();
    const QString file = WriteSealPictureFile(m_folder, m_numbers.value(index), *bytes);
    // An empty file name means the picture was not written, and it gives a null pixmap.
    return file.isEmpty() ? QPixmap() : QPixmap::fromImage(LoadPicture(file));
}

void frm用印设置::List1_Click()
{
    const int index = List1->ListIndex();
    if (index < 0)
        return;
    if (index == 0) {
        // Index 0 (无) empties Text1, which stores no seal.
        Text1->SetText(QString());
        return;
    }
    Text1->SetText(List1->List(index));
    const QStringList size = m_sizes.value(index).split(u',');
    const QPixmap picture = sealPicture(index);
    // A size that is no number, or a picture that could not be loaded, shows no preview rather
    // than another seal's.
    if (size.size() != 2 || !vb::IsNumeric(size.at(0)) || !vb::IsNumeric(size.at(1)) || picture.isNull()) {
        noPreview();
        return;
    }
    // Sizes are stored in centimetres. Example: an entry "4,5" gives a height of 40 mm and a width
    // of 50 mm, and halving the spare space on each side centres the picture in the panel.
    const double width = vb::Val(size.at(1)) * 10;
    const double height = vb::Val(size.at(0)) * 10;
    const double left = (kPanelWidthMm - width) / 2;
    const double top = (kPanelHeightMm - height) / 2;
    TwipsMove(*Image1, SealPreviewPanel::MillimetresToTwips(left), SealPreviewPanel::MillimetresToTwips(top),
              SealPreviewPanel::MillimetresToTwips(width), SealPreviewPanel::MillimetresToTwips(height));
    Image1->setPixmap(picture);
    Image1->show();
}

void frm用印设置::Command1_Click()
{
    if (Text1->Text() != Text1->Tag()) {
        const db::Status written = WriteOwnerSeal(owner(), Tag(), Text1->Text());
        // A missing row is handled below. Any other error keeps the dialog open with the choice
        // unchanged.
        if (!written && !written.error().isRowNotFound()) {
            ReportFailure(written.error());
            return;
        }
        if (!written) {
            // The owner's key is empty or no row has it any more: nothing was stored.
            ui::MsgBox(Caption() + QStringLiteral("失败！"), ui::vbOKOnly | ui::vbInformation, kSealAssignmentSystemTitle);
            Unload();
            return;
        }
    }
    // A choice equal to the stored name also reports success, without writing.
    ui::MsgBox(Caption() + QStringLiteral("成功！"), ui::vbOKOnly | ui::vbInformation, kSealAssignmentSystemTitle);
    Unload();
}

void frm用印设置::Command2_Click() { Unload(); }

namespace {

void showFor(const QString& key, const QString& panelTag)
{
    frm用印设置* form = LoadForm<frm用印设置>();
    // Both tags are set before ShowModal, because activation reads them to pick the owner, the
    // caption and the key.
    form->Picture1->SetTag(panelTag);
    form->SetTag(key);
    form->ShowModal();
}

} // namespace

void ShowDocumentSealAssignment(const QString& documentNumber) { showFor(documentNumber, QString()); }

void ShowContractPathSealAssignment(const QString& pathNumber) { showFor(pathNumber, frm用印设置::kContractTag); }
