/*
 * Lists, adds, replaces, deletes and opens the files stored with the host's current document. Data
 * comes in through ShouDataToMsflexgrid3, which reads the rows for the host's current document
 * number. A grid click copies one row into the boxes and enables upload, delete and view.
 * Command11 switches m_adding, which decides whether Command10 appends a new attachment or
 * replaces the chosen row's. Every write goes through the document_attachments_data functions and
 * keys the row on the database ID kept in the grid's last column. Load must run before any rows
 * are added.
 */
#include "documents/document_attachments.h"

#include "documents/document_attachments_data.h"
#include "documents/documents_ui.h"
#include "platform/db/database_file.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/working_copy.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "shell/data_procedures.h"
#include "shell/program_info.h"

#include <QDir>
#include <QPushButton>
#include <QStyle>

namespace {

// Grid columns for the document number, the title and the type; the row ID is written separately
// into column Cols() - 1.
constexpr int kDocumentAttachmentsNumberCol = 1;
constexpr int kTitleCol = 2;
constexpr int kTypeCol = 3;
constexpr double kWidenTwips = 90;

// Wraps a file-system failure as a driver-failure db::Error, so ReportFailure reports it the same
// way as a database error.
db::Error fileError(const QString& description) { return db::Error{db::Error::kDriverFailure, description}; }

} // namespace

DocumentAttachments::DocumentAttachments(AttachmentsHost& host, QWidget* parent)
    : QGroupBox(QStringLiteral("文件附件设置"), parent), m_host(host)
{
    MSFlexGrid3 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid3"), 120, 300, 9120, 1320);
    MSFlexGrid3->setAccessibleName(QStringLiteral("附件文件"));
    MSFlexGrid3->SetFormatString(QStringLiteral(
        "<序 |<文件编号          |<附件文件名称                                   |<附件文件类型       |"));
    Text6 = PlaceLabelled(PlaceLabel(this, QStringLiteral("附件文件名称"), 120, 1785, 1200, 255), new TextBox(this),
                          QStringLiteral("Text6"), 1320, 1740, 3600, 330);
    Combo1 = PlaceLabelled(PlaceLabel(this, QStringLiteral("附件文件类型"), 5100, 1785, 1200, 255),
                           new ComboBox(ComboBox::Style::DropDownCombo, this), QStringLiteral("Combo1"), 6300, 1740,
                           1800, 330);
    // The box is a DropDownCombo, so a type outside this list can still be typed; Command10 reads
    // Text(), not the list index.
    for (const char* type : {"txt", "doc", "xls", "bmp", "jpg", "gif"})
        Combo1->AddItem(QString::fromLatin1(type));
    Text5 = PlaceLabelled(PlaceLabel(this, QStringLiteral("附件范文文件路径"), 120, 2205, 1560, 255), new TextBox(this),
                          QStringLiteral("Text5"), 1680, 2160, 6060, 330);
    cmdBrowser = PlaceButton(this, QStringLiteral("cmdBrowser"), QString(), 7740, 2160, 360, 330);
    cmdBrowser->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdBrowser->setAccessibleName(QStringLiteral("选择附件文件"));
    cmdBrowser->setToolTip(cmdBrowser->accessibleName());
    Command11 = PlaceButton(this, QStringLiteral("Command11"), QStringLiteral("新增"), 120, 2580, 1200, 400);
    Command10 = PlaceButton(this, QStringLiteral("Command10"), QStringLiteral("上传"), 1440, 2580, 1200, 400);
    Command9 = PlaceButton(this, QStringLiteral("Command9"), QStringLiteral("删除"), 2760, 2580, 1200, 400);
    Command14 = PlaceButton(this, QStringLiteral("Command14"), QStringLiteral("查看"), 4080, 2580, 1200, 400);

    // The state before the first click, set before the handlers are connected.
    for (QPushButton* button : {Command9, Command10, Command14})
        button->setEnabled(false);

    connect(MSFlexGrid3, &FlexGrid::Click, this, [this] { MSFlexGrid3_Click(); });
    connect(cmdBrowser, &QPushButton::clicked, this, [this] { cmdBrowser_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
}

// PrepareGrid has to run before any row is appended by ShouDataToMsflexgrid3 or Command10.
void DocumentAttachments::Load() { PrepareGrid(*MSFlexGrid3); }

void DocumentAttachments::Clear()
{
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    Text5->SetText(QString());
    Text6->SetText(QString());
    // Drops every data row and keeps only the fixed header rows; buttons and m_adding are left to
    // Idle.
    MSFlexGrid3->SetRows(MSFlexGrid3->FixedRows());
}

void DocumentAttachments::Idle()
{
    setAdding(false);
    for (QPushButton* button : {Command9, Command10, Command14})
        button->setEnabled(false);
}

// The one button both enters and leaves adding mode, so its caption shows which of the two a click
// will do.
void DocumentAttachments::setAdding(bool adding)
{
    m_adding = adding;
    Command11->setText(adding ? QStringLiteral("取消新增") : QStringLiteral("新增"));
}

void DocumentAttachments::ShouDataToMsflexgrid3()
{
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    setAdding(false);
    const std::optional<QString> document = m_host.currentDocumentNumber();
    // Without a current data row in the host's grid, the function returns before the grid is
    // emptied, so its rows stay as they were.
    if (!document)
        return;
    const db::Result<QList<Attachment>> attachments = ReadAttachments(*document);
    // A failed read also returns before the grid is emptied.
    if (!attachments) {
        ReportFailure(attachments.error());
        return;
    }
    MSFlexGrid3->SetRows(MSFlexGrid3->FixedRows());
    for (const Attachment& attachment : *attachments) {
        const int row = AppendNumberedRow(*MSFlexGrid3);
        // The number column shows the host's displayed number, not the number passed to the query.
        MSFlexGrid3->SetTextMatrix(row, kDocumentAttachmentsNumberCol, m_host.shownDocumentNumber());
        MSFlexGrid3->SetTextMatrix(row, kTitleCol, attachment.title);
        MSFlexGrid3->SetTextMatrix(row, kTypeCol, attachment.fileType);
        // The database ID goes into the last column; delete, replace and view find their row
        // through RowId on the current row.
        MSFlexGrid3->SetTextMatrix(row, MSFlexGrid3->Cols() - 1, QString::number(attachment.id));
        // Widens columns 0 to 3 after each row so that its text fits; the ID column is not in the
        // list.
        WidenColumnsToRow(*MSFlexGrid3, row, *parentWidget(), kWidenTwips,
                          {0, kDocumentAttachmentsNumberCol, kTitleCol, kTypeCol});
    }
}

void DocumentAttachments::reportFailure(const db::Error& error)
{
    ReportFailure(error);
    // Deleted meanwhile by another user: the document's attachments as stored.
    if (error.isRowNotFound())
        ShouDataToMsflexgrid3();
}

void DocumentAttachments::cmdBrowser_Click()
{
    ui::FileChoice choice;
    choice.fileName = m_lastChosenFile;
    // A cancelled dialog returns an empty string, so the previous choice stays and is written back
    // into Text5; if nothing was ever chosen, Text5 is not touched.
    if (const QString chosen = ui::ChooseFile(choice); !chosen.isEmpty())
        m_lastChosenFile = chosen;
    if (!m_lastChosenFile.isEmpty())
        Text5->SetText(m_lastChosenFile);
}

void DocumentAttachments::Command11_Click()
{
    Text5->SetText(QString());
    Text6->SetText(QString());
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    // Both directions empty the boxes. Entering adding mode enables only upload and focuses the
    // title; leaving it disables upload and view.
    if (!m_adding) {
        setAdding(true);
        Command10->setEnabled(true);
        Command9->setEnabled(false);
        Command14->setEnabled(false);
        Text6->setFocus();
    } else {
        setAdding(false);
        Command10->setEnabled(false);
        Command14->setEnabled(false);
    }
}

void DocumentAttachments::MSFlexGrid3_Click()
{
    Text5->SetText(QString());
    Text6->SetText(QString());
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    setAdding(false);
    // A click outside the data rows, such as on the header, ends here with the boxes empty and
    // upload and delete disabled.
    const int row = CurrentDataRow(*MSFlexGrid3);
    if (row < 0)
        return;
    // The path box stays empty, so replacing a chosen row's content needs a file to be picked
    // again; otherwise Command10 stops at the path message.
    Text6->SetText(MSFlexGrid3->TextMatrix(row, kTitleCol));
    Combo1->SetText(MSFlexGrid3->TextMatrix(row, kTypeCol));
    HighlightRow(*MSFlexGrid3, row);
    Command9->setEnabled(true);
    Command10->setEnabled(true);
    Command14->setEnabled(true);
}

void DocumentAttachments::Command10_Click()
{
    // Attachments belong to a saved document, the one whose row is chosen.
    const std::optional<AttachmentDocument> document = m_host.chosenDocument();
    if (!document)
        return;
    // All three values are trimmed and checked in this order: title, then type, then path. For
    // example, " 合同 " is stored as "合同", and an all-blank title refocuses Text6.
    const QString title = Text6->Text().trimmed();
    const QString fileType = Combo1->Text().trimmed();
    const QString path = Text5->Text().trimmed();
    if (title.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入模板文件名称！"), ui::vbOKOnly | ui::vbInformation);
        Text6->setFocus();
        return;
    }
    if (fileType.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入模板文件类型！"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择需要添加的文件附件！"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    std::optional<qint64> replaced;
    // Outside adding mode the upload replaces the chosen row. Without a chosen row's ID it returns
    // without any message.
    if (!m_adding) {
        replaced = RowId(*MSFlexGrid3, CurrentDataRow(*MSFlexGrid3));
        if (!replaced)
            return;
    }

    ui::WaitCursor wait;
    QVariant content;
    // The whole file is read into content before any database call; if the read fails, nothing is
    // written.
    if (!SaveFileToField(content, path))
        return;
    const QString number = document->number.trimmed();
    int row = -1;
    qint64 id = 0;
    if (replaced) {
        if (const db::Status done = ReplaceAttachment(*replaced, title, fileType, content.toByteArray()); !done) {
            reportFailure(done.error());
            return;
        }
        id = *replaced;
        // After a replace, the same grid row is rewritten in place.
        row = CurrentDataRow(*MSFlexGrid3);
    } else {
        const db::Result<qint64> added = AddAttachment(document->id, number, title, fileType, content.toByteArray());
        if (!added) {
            ReportFailure(added.error());
            // When AddAttachment finds the document row gone, the host is told so that it can
            // re-read its documents.
            if (added.error().isRowNotFound())
                m_host.documentGone();
            return;
        }
        id = *added;
        // m_adding is not reset, so a further upload in adding mode appends another row.
        row = AppendNumberedRow(*MSFlexGrid3);
    }
    // The row shows the chosen document's trimmed number, which can differ from what
    // ShouDataToMsflexgrid3 writes from the host's number box.
    MSFlexGrid3->SetTextMatrix(row, kDocumentAttachmentsNumberCol, number);
    MSFlexGrid3->SetTextMatrix(row, kTitleCol, title);
    MSFlexGrid3->SetTextMatrix(row, kTypeCol, fileType);
    MSFlexGrid3->SetTextMatrix(row, MSFlexGrid3->Cols() - 1, QString::number(id));
    WidenColumnsToRow(*MSFlexGrid3, row, *parentWidget(), kWidenTwips,
                      {0, kDocumentAttachmentsNumberCol, kTitleCol, kTypeCol});
    HighlightRow(*MSFlexGrid3, row);
}

void DocumentAttachments::Command9_Click()
{
    // Deletes at once, with no confirmation; without a chosen row's ID nothing happens.
    const std::optional<qint64> id = RowId(*MSFlexGrid3, CurrentDataRow(*MSFlexGrid3));
    if (!id)
        return;
    if (const db::Status deleted = DeleteAttachment(*id); !deleted) {
        reportFailure(deleted.error());
        return;
    }
    // Re-reads rather than removing the one row, so the numbering and the ID column match the
    // database again.
    ShouDataToMsflexgrid3();
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    Text5->SetText(QString());
    Text6->SetText(QString());
}

void DocumentAttachments::Command14_Click()
{
    const int row = CurrentDataRow(*MSFlexGrid3);
    const std::optional<qint64> id = RowId(*MSFlexGrid3, row);
    if (!id)
        return;
    const db::Result<std::optional<QByteArray>> content = ReadAttachmentContent(*id);
    if (!content) {
        ReportFailure(content.error());
        return;
    }
    // A missing row or empty content returns without a message.
    if (!content->has_value())
        return;
    const QString dataFolder = UserDataFolder();
    const QString temp = QDir(dataFolder).filePath(QStringLiteral("Temp"));
    // An empty data folder or a failed mkpath stops the view before any file is written.
    if (dataFolder.isEmpty() || !QDir().mkpath(temp)) {
        ReportFailure(fileError(QStringLiteral("无法建立临时文件夹“%1”。").arg(temp)));
        return;
    }
    // The copy is named number.type; for example, number "A01" and type "doc" give Temp/A01.doc.
    // Two attachments of one document with the same type therefore write to the same file.
    const QString path = QDir(temp).filePath(FileNameInFolder(MSFlexGrid3->TextMatrix(row, kDocumentAttachmentsNumberCol)
                                                              + u'.' + MSFlexGrid3->TextMatrix(row, kTypeCol)));
    // A non-empty refusal text from DatabaseFileRefusal stops the write, and that text is reported
    // as the failure.
    if (const QString refused = db::DatabaseFileRefusal(path); !refused.isEmpty()) {
        ReportFailure(fileError(refused));
        return;
    }
    if (const QString failed = vb::WriteWorkingCopy(path, **content); !failed.isEmpty()) {
        ReportFailure(fileError(failed));
        return;
    }
    // When no program is associated with the file, the message shows the path with native
    // separators.
    if (!ui::OpenWithAssociatedProgram(path))
        ui::MsgBox(QStringLiteral("没有可以打开“%1”的程序。").arg(QDir::toNativeSeparators(path)),
                   ui::vbOKOnly | ui::vbInformation);
}
