/*
 * An MDI child that edits document types on the left and the documents of the chosen type on the
 * right, with a DocumentAttachments frame below. A click on a type reads its documents into the
 * second grid. A click on a document fills the editors, reads its numbering rule and has the
 * attachments frame load its rows. Two pieces of state decide what the add, confirm and delete
 * buttons do: m_addingType for types and m_documentMode for documents. After a database write
 * succeeds, the grids are updated in place rather than read again. A row that another user deleted
 * is handled by re-reading through reportTypeFailure or reportDocumentFailure.
 */
#include "documents/document_types_dialog.h"

#include "documents/document_children.h"
#include "documents/document_types_data.h"
#include "documents/documents_ui.h"
#include "documents/routing_dialog.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString kDocumentTypesCancel = QStringLiteral("取消");
const QString kDocumentTypesAdd = QStringLiteral("新增");
const QString kDocumentTypesSystemTitle = QStringLiteral("系统提示");
const QString kAnnouncement = QStringLiteral("公告");
const QString kNotice = QStringLiteral("通知");
const QString kShownYes = QStringLiteral("是");
const QString kShownNo = QStringLiteral("否");
// Its length, not its value, is the serial width: six zeros mean six digits.
const QString kDefaultDigits = QStringLiteral("000000");

constexpr double kDocumentTypesClientWidth = 13380;
constexpr double kDocumentTypesClientHeight = 7980;
constexpr double kRightLeft = 3960;
constexpr double kRightWidth = 9360;

// Columns of the documents grid.
constexpr int kDocumentTypesNumberCol = 1;
constexpr int kDocumentTypesNameCol = 2;
constexpr int kMarkerCol = 3;
constexpr int kKindCol = 4;
constexpr int kApprovalCol = 5;

// The label sits 45 twips lower than the box and fills the space between labelLeft and boxLeft, so
// each caption ends where its box begins.
TextBox* typeLabelledBox(QWidget* parent, const QString& caption, const QString& name, double labelLeft, double top,
                         double boxLeft, double boxWidth)
{
    return PlaceLabelled(PlaceLabel(parent, caption, labelLeft, top + 45, boxLeft - labelLeft, 255),
                         new TextBox(parent), name, boxLeft, top, boxWidth, 330);
}

CheckBox* checkBox(QWidget* parent, const QString& caption, const QString& name, double left, double top, double width)
{
    return Place(new CheckBox(caption, parent), name, left, top, width, 300);
}

// Announcement wins when both flags are set, and neither flag gives an empty cell. Command5 fills
// the column with the same rule.
QString markerOf(const DocumentName& d) { return d.announcement ? kAnnouncement : d.notice ? kNotice : QString(); }

} // namespace

FrmXZ文件类型及名称设置::FrmXZ文件类型及名称设置() : Form(QStringLiteral("FrmXZ文件类型及名称设置"), MdiChild)
{
    SetCaption(QStringLiteral("文件类型及名称设置"));
    buildTypesFrame();
    buildDocumentsFrame();
    buildAttachmentsFrame();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kDocumentTypesClientWidth, kDocumentTypesClientHeight);

    // The state before the first click, set before the handlers are connected.
    Option1[0]->SetValue(true);
    Option2[2]->SetValue(true);
    Check6->SetValue(CheckBox::vbChecked);
    Text8->SetText(kDefaultDigits);
    for (QPushButton* button : {Command4, Command5, Command6, Command7, Command12, Command13, Command15})
        button->setEnabled(false);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    connect(Check5, &CheckBox::Click, this, [this] { Check5_Click(); });
    connect(Check6, &CheckBox::Click, this, [this] { Check6_Click(); });
    // Each option's index is captured by value, so Option1_Click learns which of the two was
    // chosen.
    for (int i = 0; i < int(Option1.size()); ++i)
        connect(Option1[size_t(i)], &OptionButton::Click, this, [this, i] { Option1_Click(i); });
}

void FrmXZ文件类型及名称设置::buildTypesFrame()
{
    QGroupBox* frame = Frame1[0] = Place(new QGroupBox(QStringLiteral("文件类型设置"), this),
                                         QStringLiteral("Frame1_0"), 60, 60, 3840, 7860);
    MSFlexGrid1 = Place(new FlexGrid(frame), QStringLiteral("MSFlexGrid1"), 120, 300, 3600, 5160);
    MSFlexGrid1->setAccessibleName(QStringLiteral("文件类型"));
    MSFlexGrid1->SetFormatString(QStringLiteral("^序  |<类型编号  |<文件类型                     |"));
    Text1 = typeLabelledBox(frame, QStringLiteral("文件类型编号"), QStringLiteral("Text1"), 120, 5580, 1320, 2400);
    Text2 = typeLabelledBox(frame, QStringLiteral("文件类型"), QStringLiteral("Text2"), 120, 6000, 1320, 2400);
    Check5 = checkBox(frame, QStringLiteral("允许有自定义文件"), QStringLiteral("Check5"), 120, 6420, 3000);
    Command1 = PlaceButton(frame, QStringLiteral("Command1"), kDocumentTypesAdd, 120, 7320, 1140, 400);
    Command2 = PlaceButton(frame, QStringLiteral("Command2"), QStringLiteral("确定"), 1350, 7320, 1140, 400);
    Command3 = PlaceButton(frame, QStringLiteral("Command3"), QStringLiteral("删除"), 2580, 7320, 1140, 400);
}

void FrmXZ文件类型及名称设置::buildDocumentsFrame()
{
    QGroupBox* frame = Frame1[1] = Place(new QGroupBox(QStringLiteral("文件名称"), this), QStringLiteral("Frame1_1"),
                                         kRightLeft, 60, kRightWidth, 4740);
    MSFlexGrid2 = Place(new FlexGrid(frame), QStringLiteral("MSFlexGrid2"), 120, 300, 9120, 1740);
    MSFlexGrid2->setAccessibleName(QStringLiteral("文件名称"));
    MSFlexGrid2->SetFormatString(QStringLiteral(
        "<序   |<文件编号                |<文件名称                                              |<通知/公告|<流程类型|<审批文件|"));

    Text3 = typeLabelledBox(frame, QStringLiteral("文件编号"), QStringLiteral("Text3"), 120, 2160, 1020, 2400);
    Text4 = typeLabelledBox(frame, QStringLiteral("文件名称"), QStringLiteral("Text4"), 3600, 2160, 4500, 3300);
    Check1 = checkBox(frame, QStringLiteral("审批文件"), QStringLiteral("Check1"), 7980, 2175, 1260);
    Text7 = typeLabelledBox(frame, QStringLiteral("文号组成：文头"), QStringLiteral("Text7"), 120, 2580, 1620, 1800);
    Text8 = typeLabelledBox(frame, QStringLiteral("流水号位数"), QStringLiteral("Text8"), 3600, 2580, 4680, 1200);
    Check4 = checkBox(frame, QStringLiteral("部门简称"), QStringLiteral("Check4"), 1620, 2985, 1200);
    Check2 = checkBox(frame, QStringLiteral("年"), QStringLiteral("Check2"), 2940, 2985, 720);
    Check3 = checkBox(frame, QStringLiteral("月"), QStringLiteral("Check3"), 3720, 2985, 720);

    Frame3 = Place(new QGroupBox(QStringLiteral("文件属性"), frame), QStringLiteral("Frame3"), 120, 3360, 2880, 780);
    const QStringList markers{kAnnouncement, kNotice, QStringLiteral("均不是")};
    for (int i = 0; i < int(Option2.size()); ++i)
        Option2[size_t(i)] = Place(new OptionButton(markers[i], Frame3), QStringLiteral("Option2_%1").arg(i),
                                   120 + i * 840, 360, i == 2 ? 960 : 780, 300);

    Frame2 = Place(new QGroupBox(QStringLiteral("流程类型/适用范围"), frame), QStringLiteral("Frame2"), 3060, 3360,
                   6180, 780);
    Option1[0] = Place(new OptionButton(QStringLiteral("多级流程"), Frame2), QStringLiteral("Option1_0"), 120, 360,
                       1200, 300);
    Option1[1] = Place(new OptionButton(QStringLiteral("单级流程"), Frame2), QStringLiteral("Option1_1"), 1380, 360,
                       1200, 300);
    Check6 = checkBox(Frame2, QStringLiteral("公用文件"), QStringLiteral("Check6"), 2640, 360, 1140);
    Command15 = PlaceButton(Frame2, QStringLiteral("Command15"), QStringLiteral("使用部门"), 3840, 315, 1080, 360);
    Command7 = PlaceButton(Frame2, QStringLiteral("Command7"), QStringLiteral("流程设置"), 4980, 315, 1080, 360);

    Command6 = PlaceButton(frame, QStringLiteral("Command6"), kDocumentTypesAdd, 120, 4260, 1200, 400);
    Command5 = PlaceButton(frame, QStringLiteral("Command5"), QStringLiteral("确定"), 1440, 4260, 1200, 400);
    Command4 = PlaceButton(frame, QStringLiteral("Command4"), QStringLiteral("删除"), 2760, 4260, 1200, 400);
    Command12 = PlaceButton(frame, QStringLiteral("Command12"), QStringLiteral("用印设置"), 4080, 4260, 1200, 400);
    Command13 = PlaceButton(frame, QStringLiteral("Command13"), QStringLiteral("文件模板"), 5400, 4260, 1200, 400);
    Command8 = PlaceButton(frame, QStringLiteral("Command8"), QStringLiteral("退出"), 8040, 4260, 1200, 400);
}

void FrmXZ文件类型及名称设置::buildAttachmentsFrame()
{
    // The frame gets this form as its owner. Its widget pointers are copied into members so the
    // form can reach them by the same names as its own widgets.
    Frame4 = Place(new DocumentAttachments(*this, this), QStringLiteral("Frame4"), kRightLeft, 4860, kRightWidth, 3060);
    MSFlexGrid3 = Frame4->MSFlexGrid3;
    Text6 = Frame4->Text6;
    Combo1 = Frame4->Combo1;
    Text5 = Frame4->Text5;
    cmdBrowser = Frame4->cmdBrowser;
    Command11 = Frame4->Command11;
    Command10 = Frame4->Command10;
    Command9 = Frame4->Command9;
    Command14 = Frame4->Command14;
}

void FrmXZ文件类型及名称设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);

    fillTypes();
    // The form opens in type-adding mode with empty boxes, and the delete button stays off until a
    // type is clicked.
    setTypesAdding(true);

    // A missing row counts as allowed; ticking the box stores the switch.
    if (const db::Result<std::optional<QString>> stored = ReadCustomDocumentsSwitch(); !stored)
        ReportFailure(stored.error());
    else
        Check5->SetValue(!stored->has_value() || **stored == kShownYes ? CheckBox::vbChecked : CheckBox::vbUnchecked);

    PrepareGrid(*MSFlexGrid2);
    Frame4->Load();
}

void FrmXZ文件类型及名称设置::fillTypes()
{
    PrepareGrid(*MSFlexGrid1);
    const db::Result<QList<DocumentType>> types = ReadDocumentTypes();
    if (!types) {
        ReportFailure(types.error());
        return;
    }
    MSFlexGrid1->SetRedraw(false);
    for (const DocumentType& type : *types) {
        const int row = AppendNumberedRow(*MSFlexGrid1);
        MSFlexGrid1->SetTextMatrix(row, 1, type.code);
        MSFlexGrid1->SetTextMatrix(row, 2, type.name);
        MSFlexGrid1->SetTextMatrix(row, 3, QString::number(type.id));
    }
    FitRowNumbers(*MSFlexGrid1);
    MSFlexGrid1->SetRedraw(true);
}

void FrmXZ文件类型及名称设置::reportTypeFailure(const db::Error& error)
{
    ReportFailure(error);
    if (!error.isRowNotFound())
        return;
    // Another user deleted the type meanwhile: the types as stored, none of them chosen.
    fillTypes();
    // When the click finds no data row, it clears the editors and returns before reading any
    // documents. That is why the documents grid is emptied and the boxes are cleared here.
    MSFlexGrid1->SetRow(0);
    MSFlexGrid1_Click();
    MSFlexGrid2->SetRows(MSFlexGrid2->FixedRows());
    setDocumentMode(DocumentMode::None);
    Text1->SetText(QString());
    Text2->SetText(QString());
    setTypesAdding(true);
}

void FrmXZ文件类型及名称设置::reportDocumentFailure(const db::Error& error)
{
    ReportFailure(error);
    // Another user deleted the document meanwhile: the type's documents as stored, as a click
    // on the type shows them.
    if (error.isRowNotFound())
        MSFlexGrid1_Click();
}

void FrmXZ文件类型及名称设置::setTypesAdding(bool adding)
{
    // While adding, Command1 reads as cancel and deleting a type is disabled.
    m_addingType = adding;
    Command1->setText(adding ? kDocumentTypesCancel : kDocumentTypesAdd);
    Command3->setEnabled(!adding);
}

void FrmXZ文件类型及名称设置::setDocumentMode(DocumentMode mode)
{
    m_documentMode = mode;
    Command6->setText(mode == DocumentMode::Adding ? kDocumentTypesCancel : kDocumentTypesAdd);
    // The number box is editable only while adding, because SaveDocument keeps the stored number
    // of an existing document.
    Text3->setReadOnly(mode != DocumentMode::Adding);
}

int FrmXZ文件类型及名称设置::chosenDocumentRow() const
{
    // Outside Editing no document counts as chosen, even when the grid has a current row.
    if (m_documentMode != DocumentMode::Editing)
        return -1;
    const int row = CurrentDataRow(*MSFlexGrid2);
    return RowId(*MSFlexGrid2, row) ? row : -1;
}

std::optional<QString> FrmXZ文件类型及名称设置::currentDocumentNumber() const
{
    // Unlike chosenDocumentRow, this follows the grid row whatever the mode, and the number comes
    // from the grid, not from the box.
    const int row = CurrentDataRow(*MSFlexGrid2);
    if (row < 0)
        return std::nullopt;
    return MSFlexGrid2->TextMatrix(row, kDocumentTypesNumberCol);
}

// The box text, which while adding may be a number that is not stored yet.
QString FrmXZ文件类型及名称设置::shownDocumentNumber() const { return Text3->Text(); }

void FrmXZ文件类型及名称设置::documentGone() { MSFlexGrid1_Click(); }

std::optional<AttachmentDocument> FrmXZ文件类型及名称设置::chosenDocument() const
{
    const int row = chosenDocumentRow();
    if (row < 0)
        return std::nullopt;
    return AttachmentDocument{*RowId(*MSFlexGrid2, row), MSFlexGrid2->TextMatrix(row, kDocumentTypesNumberCol)};
}

void FrmXZ文件类型及名称设置::MSFlexGrid1_Click()
{
    // Buttons that need a document go off first, so an empty or failed read leaves none of them
    // active.
    for (QPushButton* button : {Command4, Command5, Command6, Command7, Command12, Command13})
        button->setEnabled(false);
    Frame4->Idle();
    Text3->SetText(QString());
    Text4->SetText(QString());
    Frame4->Clear();
    Frame2->setEnabled(false);
    // Until the type's documents are read again, none of them is chosen.
    if (m_documentMode == DocumentMode::Editing)
        setDocumentMode(DocumentMode::None);

    const int row = CurrentDataRow(*MSFlexGrid1);
    if (row < 0)
        return;
    Text1->SetText(MSFlexGrid1->TextMatrix(row, 1));
    Text2->SetText(MSFlexGrid1->TextMatrix(row, 2));
    HighlightRow(*MSFlexGrid1, row);
    setTypesAdding(false);
    Text1->setFocus();
    Frame1[1]->setEnabled(true);
    // Documents are read by the code shown in the grid, column 1.
    ShouDataToMsflexgrid2(MSFlexGrid1->TextMatrix(row, 1));
    // Confirm and add are enabled even when the read failed, which leaves the document panel
    // usable for a new entry.
    Command5->setEnabled(true);
    Command6->setEnabled(true);
}

void FrmXZ文件类型及名称设置::ShouDataToMsflexgrid2(const QString& typeCode)
{
    // Emptied first: after a failed read no other type's documents stay on show.
    MSFlexGrid2->SetRedraw(false);
    MSFlexGrid2->SetRows(MSFlexGrid2->FixedRows());
    // The last column holds the document ID and is hidden at zero width. The common flag is kept
    // in RowData, not in a column.
    MSFlexGrid2->SetColWidth(MSFlexGrid2->Cols() - 1, 0);
    const db::Result<QList<DocumentName>> documents = ReadDocumentNames(typeCode);
    if (!documents) {
        MSFlexGrid2->SetRedraw(true);
        setDocumentMode(DocumentMode::None);
        ReportFailure(documents.error());
        return;
    }
    for (const DocumentName& d : *documents) {
        const int row = AppendNumberedRow(*MSFlexGrid2);
        MSFlexGrid2->SetTextMatrix(row, kDocumentTypesNumberCol, d.number);
        MSFlexGrid2->SetTextMatrix(row, kDocumentTypesNameCol, d.name);
        MSFlexGrid2->SetTextMatrix(row, kMarkerCol, markerOf(d));
        MSFlexGrid2->SetTextMatrix(row, kKindCol, d.flowKind);
        MSFlexGrid2->SetTextMatrix(row, kApprovalCol, d.approval ? kShownYes : kShownNo);
        MSFlexGrid2->SetRowData(row, d.common ? 1 : 0);
        MSFlexGrid2->SetTextMatrix(row, MSFlexGrid2->Cols() - 1, QString::number(d.id));
    }
    FitRowNumbers(*MSFlexGrid2);
    // A type without documents goes straight into Adding, so the number box is open for a first
    // document.
    setDocumentMode(documents->isEmpty() ? DocumentMode::Adding : DocumentMode::None);
    MSFlexGrid2->SetRedraw(true);
}

void FrmXZ文件类型及名称设置::MSFlexGrid2_Click()
{
    const int row = CurrentDataRow(*MSFlexGrid2);
    if (row < 0)
        return;
    // The number is set before the options, so the option and check handlers triggered below work
    // on this row's number.
    Text3->SetText(MSFlexGrid2->TextMatrix(row, kDocumentTypesNumberCol));
    Text4->SetText(MSFlexGrid2->TextMatrix(row, kDocumentTypesNameCol));
    Text3->setReadOnly(true);

    const QString marker = MSFlexGrid2->TextMatrix(row, kMarkerCol);
    Option2[marker == kAnnouncement ? 0 : marker == kNotice ? 1 : 2]->SetValue(true);
    // A change of flow kind runs its check, a change of the common flag stores it (both at once).
    selectFlowKind(MSFlexGrid2->TextMatrix(row, kKindCol) == kMultiLevel);
    Check1->SetValue(MSFlexGrid2->TextMatrix(row, kApprovalCol) == kShownYes ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Check6->SetValue(MSFlexGrid2->RowData(row) != 0 ? CheckBox::vbChecked : CheckBox::vbUnchecked);

    // Editing is set only after the options are filled. While the flags change, Check6_Click still
    // sees the earlier mode and stores nothing when that mode is Adding.
    setDocumentMode(DocumentMode::Editing);
    HighlightRow(*MSFlexGrid2, row);
    Text4->setFocus();
    Frame4->ShouDataToMsflexgrid3();
    // The rule is read under the number just placed in Text3.
    文号();
    for (QPushButton* button : {Command4, Command5, Command6, Command7, Command12, Command13})
        button->setEnabled(true);
    Frame2->setEnabled(true);
    Frame4->Idle();
}

void FrmXZ文件类型及名称设置::selectFlowKind(bool multiLevel) { Option1[multiLevel ? 0 : 1]->SetValue(true); }

void FrmXZ文件类型及名称设置::Command1_Click()
{
    // When not adding, the button starts a new type. When adding, it acts as cancel and re-runs
    // the type click, which restores the chosen type's values.
    if (!m_addingType) {
        setTypesAdding(true);
        Text1->SetText(QString());
        Text2->SetText(QString());
        Frame2->setEnabled(false);
        return;
    }
    MSFlexGrid1_Click();
}

void FrmXZ文件类型及名称设置::Command2_Click()
{
    // Blank checks use the trimmed text, but the text is stored exactly as typed, spaces included.
    if (Text1->Text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入类型编号"), ui::vbOKOnly);
        Text1->setFocus();
        return;
    }
    if (Text2->Text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入类型名称"), ui::vbOKOnly);
        Text2->setFocus();
        return;
    }
    const QString code = Text1->Text();
    const QString name = Text2->Text();
    int row = -1;
    qint64 id = 0;
    if (m_addingType) {
        // A failed insert touches no existing row, so a plain report is enough and nothing is
        // re-read.
        const db::Result<qint64> added = InsertDocumentType(code, name);
        if (!added) {
            ReportFailure(added.error());
            return;
        }
        id = *added;
        row = AppendNumberedRow(*MSFlexGrid1);
        FitRowNumbers(*MSFlexGrid1);
    } else {
        row = CurrentDataRow(*MSFlexGrid1);
        const std::optional<qint64> current = RowId(*MSFlexGrid1, row);
        // With no current type row, nothing is written.
        if (!current)
            return;
        id = *current;
        if (const db::Status updated = UpdateDocumentType(id, code, name); !updated) {
            reportTypeFailure(updated.error());
            return;
        }
    }
    MSFlexGrid1->SetTextMatrix(row, 1, code);
    MSFlexGrid1->SetTextMatrix(row, 2, name);
    MSFlexGrid1->SetTextMatrix(row, 3, QString::number(id));
    MSFlexGrid1_Click();
}

void FrmXZ文件类型及名称设置::Command3_Click()
{
    const int row = CurrentDataRow(*MSFlexGrid1);
    const std::optional<qint64> id = RowId(*MSFlexGrid1, row);
    if (!id)
        return;
    if (const db::Status deleted = DeleteDocumentType(*id); !deleted) {
        reportTypeFailure(deleted.error());
        return;
    }
    RemoveDataRow(*MSFlexGrid1, row);
    Text1->SetText(QString());
    Text2->SetText(QString());
    MSFlexGrid1_Click();
    // With no type left to show, the panel falls back to adding a type.
    if (CurrentDataRow(*MSFlexGrid1) < 0)
        setTypesAdding(true);
}

void FrmXZ文件类型及名称设置::Command6_Click()
{
    // In Adding mode the button is cancel: it returns to the current document row, or does nothing
    // when there is none.
    if (m_documentMode == DocumentMode::Adding) {
        MSFlexGrid2_Click();
        return;
    }
    setDocumentMode(DocumentMode::Adding);
    // Confirm stays enabled. Delete, routing, seal and template buttons need a stored document and
    // stay off until the save.
    for (QPushButton* button : {Command4, Command7, Command12, Command13})
        button->setEnabled(false);
    Text3->SetText(QString());
    Text4->SetText(QString());
    Frame2->setEnabled(true);
    Frame3->setEnabled(true);
    Frame4->Clear();
}

NumberingRule FrmXZ文件类型及名称设置::shownRule() const
{
    // The width is the length of Text8's text, not its number. "000000" gives 6, and "12" gives 2.
    return NumberingRule{Text7->Text(), int(Text8->Text().size()), Check2->Value() == CheckBox::vbChecked,
                         Check3->Value() == CheckBox::vbChecked, Check4->Value() == CheckBox::vbChecked};
}

void FrmXZ文件类型及名称设置::Command5_Click()
{
    if (Text3->Text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入文件编号！"), ui::vbOKOnly | ui::vbInformation, kDocumentTypesSystemTitle);
        Text3->setFocus();
        return;
    }
    if (Text4->Text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入文件名称！"), ui::vbOKOnly | ui::vbInformation, kDocumentTypesSystemTitle);
        Text4->setFocus();
        return;
    }

    DocumentSave save;
    save.number = Text3->Text();
    save.name = Text4->Text();
    save.announcement = Option2[0]->Value();
    save.notice = Option2[1]->Value();
    save.flowKind = Option1[0]->Value() ? kMultiLevel : kSingleLevel;
    save.approval = Check1->Value() == CheckBox::vbChecked;
    save.common = Check6->Value() == CheckBox::vbChecked;
    save.rule = shownRule();
    const bool adding = m_documentMode == DocumentMode::Adding;
    if (adding) {
        // The number is checked against all types before saving. The check and the insert are
        // separate calls.
        const db::Result<bool> exists = DocumentNumberExists(save.number);
        if (!exists) {
            ReportFailure(exists.error());
            return;
        }
        if (*exists) {
            ui::MsgBox(QStringLiteral("【") + save.number + QStringLiteral("】编号已经存在，请输入新的文件编号！"),
                       ui::vbOKOnly | ui::vbInformation, kDocumentTypesSystemTitle);
            Text3->setFocus();
            return;
        }
        const int typeRow = CurrentDataRow(*MSFlexGrid1);
        if (typeRow < 0)
            return;
        // The new document takes the code of the type row that is current now.
        save.typeCode = MSFlexGrid1->TextMatrix(typeRow, 1);
    } else {
        const std::optional<qint64> id = RowId(*MSFlexGrid2, CurrentDataRow(*MSFlexGrid2));
        if (!id)
            return;
        save.id = *id;
    }

    const db::Result<qint64> saved = SaveDocument(save);
    if (!saved) {
        // A new document's type, or the document saved, that another user deleted.
        if (adding)
            reportTypeFailure(saved.error());
        else
            reportDocumentFailure(saved.error());
        return;
    }
    // The grid is updated from what was saved instead of re-reading the type, and the returned ID
    // goes into the hidden column.
    const int row = adding ? AppendNumberedRow(*MSFlexGrid2) : CurrentDataRow(*MSFlexGrid2);
    if (adding) {
        FitRowNumbers(*MSFlexGrid2);
        MSFlexGrid2->SetTextMatrix(row, kDocumentTypesNumberCol, save.number);
    }
    MSFlexGrid2->SetTextMatrix(row, kDocumentTypesNameCol, save.name);
    MSFlexGrid2->SetTextMatrix(row, kMarkerCol, save.announcement ? kAnnouncement : save.notice ? kNotice : QString());
    MSFlexGrid2->SetTextMatrix(row, kKindCol, save.flowKind);
    MSFlexGrid2->SetTextMatrix(row, kApprovalCol, save.approval ? kShownYes : kShownNo);
    MSFlexGrid2->SetTextMatrix(row, MSFlexGrid2->Cols() - 1, QString::number(*saved));
    MSFlexGrid2->SetRowData(row, save.common ? 1 : 0);
    MSFlexGrid2_Click();
}

void FrmXZ文件类型及名称设置::Command4_Click()
{
    const int row = CurrentDataRow(*MSFlexGrid2);
    const std::optional<qint64> id = RowId(*MSFlexGrid2, row);
    if (!id)
        return;
    if (const db::Status deleted = DeleteDocumentName(*id); !deleted) {
        reportDocumentFailure(deleted.error());
        return;
    }
    // Measured before removal: at most one data row means this was the last one. The type click
    // then reloads, and an empty type enters Adding.
    const bool last = MSFlexGrid2->Rows() - MSFlexGrid2->FixedRows() <= 1;
    RemoveDataRow(*MSFlexGrid2, row);
    Text3->SetText(QString());
    Text4->SetText(QString());
    if (last)
        MSFlexGrid1_Click();
    else
        MSFlexGrid2_Click();
}

void FrmXZ文件类型及名称设置::Check6_Click()
{
    const bool common = Check6->Value() == CheckBox::vbChecked;
    // Usage departments apply only to a document that is not common.
    Command15->setEnabled(!common);
    // While adding, the flag travels with the save instead of being stored here.
    if (m_documentMode == DocumentMode::Adding)
        return;
    const int row = CurrentDataRow(*MSFlexGrid2);
    const std::optional<qint64> id = RowId(*MSFlexGrid2, row);
    if (!id)
        return;
    if (const db::Status stored = SetDocumentCommon(*id, common); !stored) {
        reportDocumentFailure(stored.error());
        return;
    }
    MSFlexGrid2->SetRowData(row, common ? 1 : 0);
}

void FrmXZ文件类型及名称设置::Check5_Click()
{
    if (const db::Status stored = WriteCustomDocumentsSwitch(Check5->Value() == CheckBox::vbChecked); !stored)
        ReportFailure(stored.error());
}

void FrmXZ文件类型及名称设置::Option1_Click(int Index)
{
    const bool multiLevel = Index == 0;
    // Steps of the other kind are what a change of kind must convert.
    const db::Result<qint64> steps = CountRoutingSteps(Text3->Text(), !multiLevel);
    if (!steps) {
        ReportFailure(steps.error());
        return;
    }
    if (*steps <= 0)
        return;
    const QString question = multiLevel ? QStringLiteral("已经设置了单级流转的流转环节，是否要改成多级流转？")
                                        : QStringLiteral("已经设置了多级流转的流转环节，是否要改成单级流转？");
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes) {
        // A "no" puts the option back on the document's current kind.
        selectFlowKind(!multiLevel);
        return;
    }
    if (multiLevel) {
        // After a successful conversion to multi-level, the routing dialog opens to let the user
        // review the new numbering.
        if (单级改多级())
            Command7_Click();
    } else {
        多级改单级();
    }
}

bool FrmXZ文件类型及名称设置::多级改单级()
{
    const QString number = Text3->Text();
    if (const db::Status converted = ConvertToSingleLevel(number); !converted) {
        {
            // Nothing was stored: the options show the kind the document still has.
            const QSignalBlocker blocker(Option1[0]);
            Option1[0]->SetValue(true);
        }
        reportDocumentFailure(converted.error());
        return false;
    }
    // The grid is updated only if its current row still shows the converted number.
    if (const int row = CurrentDataRow(*MSFlexGrid2);
        row >= 0 && MSFlexGrid2->TextMatrix(row, kDocumentTypesNumberCol) == number)
        MSFlexGrid2->SetTextMatrix(row, kKindCol, kSingleLevel);
    // A routing dialog open on this document would otherwise go on numbering new steps.
    RepointOpenRoutingDialog(routingContext(false));
    return true;
}

bool FrmXZ文件类型及名称设置::单级改多级()
{
    const QString number = Text3->Text();
    if (const db::Status converted = ConvertToMultiLevel(number); !converted) {
        {
            const QSignalBlocker blocker(Option1[1]);
            Option1[1]->SetValue(true);
        }
        reportDocumentFailure(converted.error());
        return false;
    }
    if (const int row = CurrentDataRow(*MSFlexGrid2);
        row >= 0 && MSFlexGrid2->TextMatrix(row, kDocumentTypesNumberCol) == number)
        MSFlexGrid2->SetTextMatrix(row, kKindCol, kMultiLevel);
    return true;
}

void FrmXZ文件类型及名称设置::文号()
{
    const db::Result<std::optional<NumberingRule>> stored = ReadNumberingRule(Text3->Text());
    if (!stored) {
        ReportFailure(stored.error());
        return;
    }
    // Without a stored rule, the head is empty and the width is that of kDefaultDigits, 6.
    const NumberingRule rule = stored->value_or(NumberingRule{QString(), int(kDefaultDigits.size())});
    Text7->SetText(rule.head);
    // The width is shown as that many zeros, so it round-trips through shownRule. A width of 4
    // becomes "0000", and a negative width shows as an empty box.
    Text8->SetText(QString(std::max(rule.digits, 0), u'0'));
    Check2->SetValue(rule.year ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Check3->SetValue(rule.month ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    Check4->SetValue(rule.departmentShortName ? CheckBox::vbChecked : CheckBox::vbUnchecked);
}

DocumentChildContext FrmXZ文件类型及名称设置::routingContext(bool multiLevel) const
{
    // Here the number and name are trimmed for the routing dialog, although saves keep them
    // untrimmed.
    const QString number = Text3->Text().trimmed();
    DocumentChildContext context;
    context.formTag = number;
    // labelTag holds "0" for multi-level and "1" for single-level, and multiLevel carries the same
    // choice as a flag.
    context.labelTag = multiLevel ? QStringLiteral("0") : QStringLiteral("1");
    context.labelCaption = number + u' ' + Text4->Text().trimmed()
                         + (multiLevel ? QStringLiteral("  多级流转") : QStringLiteral("  单级流转"));
    context.multiLevel = multiLevel;
    return context;
}

void FrmXZ文件类型及名称设置::Command7_Click()
{
    if (Text3->Text().trimmed().isEmpty())
        return;
    // The kind passed is the option shown, not the kind stored in the grid.
    OpenDocumentChild(DocumentChild::Routing, routingContext(Option1[0]->Value()));
}

void FrmXZ文件类型及名称设置::Command12_Click()
{
    // Seal settings are opened only for a stored document, never while a new one is being typed.
    if (m_documentMode == DocumentMode::Adding)
        return;
    DocumentChildContext context;
    context.formTag = Text3->Text();
    OpenDocumentChild(DocumentChild::Seal, context);
}

void FrmXZ文件类型及名称设置::Command13_Click()
{
    const int row = chosenDocumentRow();
    if (row < 0)
        return;
    DocumentChildContext context;
    // Templates are keyed by the document's ID rather than its number. chosenDocumentRow has
    // already made sure the row has an ID.
    context.formTag = QString::number(*RowId(*MSFlexGrid2, row));
    context.labelCaption = Text4->Text();
    OpenDocumentChild(DocumentChild::BodyTemplate, context);
}

void FrmXZ文件类型及名称设置::Command15_Click()
{
    DocumentChildContext context;
    context.labelCaption = Text4->Text();
    // Usage departments get the number in labelTag and the name as caption, with no formTag.
    context.labelTag = Text3->Text();
    OpenDocumentChild(DocumentChild::UsageDepartments, context);
}

void FrmXZ文件类型及名称设置::Command8_Click() { Unload(); }
