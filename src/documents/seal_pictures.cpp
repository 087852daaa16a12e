#include "documents/seal_pictures.h"

#include "documents/documents_ui.h"
#include "platform/vb/picture.h"
#include "shell/data_procedures.h"
#include "shell/program_info.h"

#include <QDir>

QString SealPictureFolder()
{
    const QString dataFolder = UserDataFolder();
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("Temp"));
    if (dataFolder.isEmpty() || !QDir().mkpath(folder)) {
        ReportFailure(db::Error{db::Error::kDriverFailure, QStringLiteral("无法建立临时文件夹“%1”。").arg(folder)});
        return QString();
    }
    return folder;
}

QString SealPictureFile(const QString& folder, const QString& number)
{
    return QDir(folder).filePath(FileNameInFolder(number + QStringLiteral(".HRE")));
}

QString WriteSealPictureFile(const QString& folder, const QString& number, const QByteArray& picture)
{
    if (folder.isEmpty())
        return QString();
    // A cache file that holds these bytes already is kept by the working copy's writer, and only
    // once it has found no file of another program's open database beside it: a copy with its
    // "-journal" beside it is neither replaced nor kept, even when it holds the same bytes.
    const QString file = SealPictureFile(folder, number);
    return SaveFieldToFile(picture.isNull() ? QVariant() : QVariant(picture), file) ? file : QString();
}

QPixmap CacheSealPicture(const QString& folder, const QString& number, const QByteArray& picture)
{
    const QString file = WriteSealPictureFile(folder, number, picture);
    return file.isEmpty() ? QPixmap() : QPixmap::fromImage(LoadPicture(file));
}
