#include "shell/data_procedures.h"

#include "platform/ui/seams.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Values shorter than this are taken for an empty field rather than a file.
constexpr qsizetype kShortestStoredFile = 8;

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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return reportRead(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return reportRead(file.errorString());
    // An empty file would leave the caller's row without the content it means to store.
    if (bytes.isEmpty())
        return reportRead(QStringLiteral("文件“%1”是空文件，没有内容可以保存。").arg(fileName));
    field = bytes;
    return true;
}

bool SaveFieldToFile(const QVariant& field, const QString& fileName)
{
    if (!field.isValid() || field.isNull())
        return false;
    const QByteArray bytes = field.toByteArray();
    if (bytes.size() < kShortestStoredFile)
        return false;
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return reportWrite(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString description = file.errorString();
        file.cancelWriting();
        return reportWrite(description);
    }
    if (!file.commit())
        return reportWrite(file.errorString());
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
