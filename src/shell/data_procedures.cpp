#include "shell/data_procedures.h"

#include "platform/db/database_file.h"
#include "platform/ui/seams.h"
#include "platform/vb/whole_file.h"
#include "platform/vb/working_copy.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFileInfo>

namespace {

// Values shorter than this are taken for an empty field rather than a file.
constexpr qsizetype kShortestStoredFile = 8;
// A file kept in a byte column (a document's attachment, a template, a seal's picture) is an
// office file or a scan of a few MB. It is held in memory and sent in one statement, so a file
// past this is not taken.
constexpr qint64 kLargestStoredFile = 64 * 1024 * 1024;

bool reportRead(const QString& description)
{
    ui::MsgBox(description, ui::vbOKOnly | ui::vbInformation, QStringLiteral("写图像数据出错!"));
    return false;
}

bool reportWrite(const QString& description)
{
    ui::MsgBox(description, ui::vbOKOnly | ui::vbCritical, QStringLiteral("下载文件出错!"));
    return false;
}

db::Result<bool> anyRow(const QString& sql, const QVariantList& params)
{
    const db::Result<qint64> count = gConn.count(sql, params);
    if (!count)
        return count.error();
    return *count > 0;
}

} // namespace

bool SaveFileToField(QVariant& field, const QString& fileName)
{
    if (QFileInfo(fileName).isDir())
        return reportRead(QStringLiteral("“%1”是文件夹，不是文件。").arg(fileName));
    if (const QString refused = db::DatabaseFileRefusal(fileName); !refused.isEmpty())
        return reportRead(refused);
    const vb::WholeFile read = vb::ReadWholeFile(fileName, kLargestStoredFile);
    switch (read.failure) {
    case vb::WholeFile::Failure::None: break;
    case vb::WholeFile::Failure::NotRegular:
    case vb::WholeFile::Failure::TooLarge:
        return reportRead(QStringLiteral("文件“%1”%2，没有读取。").arg(fileName, read.problem));
    case vb::WholeFile::Failure::Missing:
    case vb::WholeFile::Failure::Unreadable: return reportRead(read.problem);
    }
    // An empty file would leave the caller's row without the content it means to store.
    if (read.bytes.isEmpty())
        return reportRead(QStringLiteral("文件“%1”是空文件，没有内容可以保存。").arg(fileName));
    field = read.bytes;
    return true;
}

bool SaveFieldToFile(const QVariant& field, const QString& fileName)
{
    if (!field.isValid() || field.isNull())
        return false;
    const QByteArray bytes = field.toByteArray();
    if (bytes.size() < kShortestStoredFile)
        return false;
    if (const QString refused = db::DatabaseFileRefusal(fileName); !refused.isEmpty())
        return reportWrite(refused);
    if (const QString failed = vb::WriteWorkingCopy(fileName, bytes); !failed.isEmpty())
        return reportWrite(failed);
    return true;
}

db::Result<bool> GroupNameExists(const QString& groupCode, const QString& groupName)
{
    return anyRow(QStringLiteral("SELECT COUNT(*) FROM [Group] WHERE GroupName = ? AND GroupID <> ?"),
                  {groupName, groupCode});
}

db::Result<bool> GroupIDExists(const QString& groupCode)
{
    return anyRow(QStringLiteral("SELECT COUNT(*) FROM [Group] WHERE GroupID = ?"), {groupCode});
}

db::Status SetProjectManagementFlag()
{
    const db::Result<bool> holds = anyRow(
        QStringLiteral("SELECT COUNT(*) FROM 专项审核权限表 WHERE 部门代号 = ? AND 岗位代号 = ? AND 类型 = ?"),
        {LoginSession.gDeptCode, LoginSession.gPositionCode, QStringLiteral("项目管理")});
    if (!holds)
        return holds.error();
    gHasProjectRight = *holds;
    return {};
}
