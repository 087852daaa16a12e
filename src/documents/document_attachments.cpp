// The attachment frame of FrmXZ文件类型及名称设置: files stored whole with the chosen document,
// added, replaced, deleted, and viewed through a copy in the per-user "Temp" folder.

#include "documents/document_attachments_data.h"
#include "documents/document_types_dialog.h"
#include "documents/documents_ui.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "shell/data_procedures.h"
#include "shell/program_info.h"

#include <QDir>
#include <QPushButton>
#include <QSaveFile>

namespace {

constexpr int kNumberCol = 1;
constexpr int kTitleCol = 2;
constexpr int kTypeCol = 3;
constexpr double kWidenTwips = 90;

db::Error fileError(const QString& description) { return db::Error{db::Error::kDriverFailure, description}; }

} // namespace

void FrmXZ文件类型及名称设置::setAttachmentAdding(bool adding)
{
    m_addingAttachment = adding;
    Command11->setText(adding ? QStringLiteral("取消新增") : QStringLiteral("新增"));
}

void FrmXZ文件类型及名称设置::ShouDataToMsflexgrid3()
{
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    setAttachmentAdding(false);
    const int documentRow = CurrentDataRow(*MSFlexGrid2);
    if (documentRow < 0)
        return;
    const db::Result<QList<Attachment>> attachments = ReadAttachments(MSFlexGrid2->TextMatrix(documentRow, kNumberCol));
    if (!attachments) {
        ReportFailure(attachments.error());
        return;
    }
    MSFlexGrid3->SetRows(MSFlexGrid3->FixedRows());
    for (const Attachment& attachment : *attachments) {
        const int row = AppendNumberedRow(*MSFlexGrid3);
        MSFlexGrid3->SetTextMatrix(row, kNumberCol, Text3->Text());
        MSFlexGrid3->SetTextMatrix(row, kTitleCol, attachment.title);
        MSFlexGrid3->SetTextMatrix(row, kTypeCol, attachment.fileType);
        MSFlexGrid3->SetTextMatrix(row, MSFlexGrid3->Cols() - 1, QString::number(attachment.id));
        WidenColumnsToRow(*MSFlexGrid3, row, *this, kWidenTwips, {0, kNumberCol, kTitleCol, kTypeCol});
    }
}

void FrmXZ文件类型及名称设置::reportAttachmentFailure(const db::Error& error)
{
    ReportFailure(error);
    // Deleted meanwhile by another user: the document's attachments as stored.
    if (error.isRowNotFound())
        ShouDataToMsflexgrid3();
}

void FrmXZ文件类型及名称设置::cmdBrowser_Click()
{
    ui::FileChoice choice;
    choice.fileName = m_lastChosenFile;
    if (const QString chosen = ui::ChooseFile(choice); !chosen.isEmpty())
        m_lastChosenFile = chosen;
    if (!m_lastChosenFile.isEmpty())
        Text5->SetText(m_lastChosenFile);
}

void FrmXZ文件类型及名称设置::Command11_Click()
{
    Text5->SetText(QString());
    Text6->SetText(QString());
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    if (!m_addingAttachment) {
        setAttachmentAdding(true);
        Command10->setEnabled(true);
        Command9->setEnabled(false);
        Command14->setEnabled(false);
        Text6->setFocus();
    } else {
        setAttachmentAdding(false);
        Command10->setEnabled(false);
        Command14->setEnabled(false);
    }
}

void FrmXZ文件类型及名称设置::MSFlexGrid3_Click()
{
    Text5->SetText(QString());
    Text6->SetText(QString());
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    setAttachmentAdding(false);
    const int row = CurrentDataRow(*MSFlexGrid3);
    if (row < 0)
        return;
    Text6->SetText(MSFlexGrid3->TextMatrix(row, kTitleCol));
    Combo1->SetText(MSFlexGrid3->TextMatrix(row, kTypeCol));
    HighlightRow(*MSFlexGrid3, row);
    Command9->setEnabled(true);
    Command10->setEnabled(true);
    Command14->setEnabled(true);
}

void FrmXZ文件类型及名称设置::Command10_Click()
{
    // Attachments belong to a saved document, the one whose row is chosen.
    const int documentRow = chosenDocumentRow();
    if (documentRow < 0)
        return;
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
    if (!m_addingAttachment) {
        replaced = RowId(*MSFlexGrid3, CurrentDataRow(*MSFlexGrid3));
        if (!replaced)
            return;
    }

    ui::WaitCursor wait;
    QVariant content;
    if (!SaveFileToField(content, path))
        return;
    const QString number = MSFlexGrid2->TextMatrix(documentRow, kNumberCol).trimmed();
    int row = -1;
    qint64 id = 0;
    if (replaced) {
        if (const db::Status done = ReplaceAttachment(*replaced, title, fileType, content.toByteArray()); !done) {
            reportAttachmentFailure(done.error());
            return;
        }
        id = *replaced;
        row = CurrentDataRow(*MSFlexGrid3);
    } else {
        const db::Result<qint64> added = AddAttachment(*RowId(*MSFlexGrid2, documentRow), number, title, fileType,
                                                       content.toByteArray());
        if (!added) {
            ReportFailure(added.error());
            return;
        }
        id = *added;
        row = AppendNumberedRow(*MSFlexGrid3);
    }
    MSFlexGrid3->SetTextMatrix(row, kNumberCol, number);
    MSFlexGrid3->SetTextMatrix(row, kTitleCol, title);
    MSFlexGrid3->SetTextMatrix(row, kTypeCol, fileType);
    MSFlexGrid3->SetTextMatrix(row, MSFlexGrid3->Cols() - 1, QString::number(id));
    WidenColumnsToRow(*MSFlexGrid3, row, *this, kWidenTwips, {0, kNumberCol, kTitleCol, kTypeCol});
    HighlightRow(*MSFlexGrid3, row);
}

void FrmXZ文件类型及名称设置::Command9_Click()
{
    const std::optional<qint64> id = RowId(*MSFlexGrid3, CurrentDataRow(*MSFlexGrid3));
    if (!id)
        return;
    if (const db::Status deleted = DeleteAttachment(*id); !deleted) {
        reportAttachmentFailure(deleted.error());
        return;
    }
    ShouDataToMsflexgrid3();
    Combo1->SetListIndex(-1);
    Combo1->SetText(QString());
    Text5->SetText(QString());
    Text6->SetText(QString());
}

void FrmXZ文件类型及名称设置::Command14_Click()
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
    if (!content->has_value())
        return;
    const QString dataFolder = UserDataFolder();
    const QString temp = QDir(dataFolder).filePath(QStringLiteral("Temp"));
    if (dataFolder.isEmpty() || !QDir().mkpath(temp)) {
        ReportFailure(fileError(QStringLiteral("无法建立临时文件夹“%1”。").arg(temp)));
        return;
    }
    const QString path = QDir(temp).filePath(
        FileNameInFolder(MSFlexGrid3->TextMatrix(row, kNumberCol) + u'.' + MSFlexGrid3->TextMatrix(row, kTypeCol)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(**content) != (*content)->size() || !file.commit()) {
        ReportFailure(fileError(file.errorString()));
        return;
    }
    if (!ui::OpenWithAssociatedProgram(path))
        ui::MsgBox(QStringLiteral("没有可以打开“%1”的程序。").arg(QDir::toNativeSeparators(path)),
                   ui::vbOKOnly | ui::vbInformation);
}
