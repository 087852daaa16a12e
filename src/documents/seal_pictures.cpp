#include "documents/seal_pictures.h"

#include "documents/documents_ui.h"
#include "platform/db/database_file.h"
#include "platform/vb/picture.h"
#include "platform/vb/whole_file.h"
#include "shell/data_procedures.h"
#include "shell/program_info.h"

#include <QDir>

namespace {

bool holdsAlready(const QString& file, const QByteArray& picture)
{
    if (picture.size() < 8)
        return false; // no stored file: SaveFieldToFile refuses it
    // Refused before it is read; SaveFieldToFile then refuses it too and says so.
    if (!db::DatabaseFileRefusal(file).isEmpty())
        return false;
    // Another program may have put a FIFO or a link to a device in the working folder: read no
    // further than the picture, and only from a regular file.
    const vb::WholeFile cached = vb::ReadWholeFile(file, picture.size());
    return cached && cached.bytes == picture;
}

} // namespace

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
    const QString file = SealPictureFile(folder, number);
    if (holdsAlready(file, picture))
        return file;
    return SaveFieldToFile(picture.isNull() ? QVariant() : QVariant(picture), file) ? file : QString();
}

QPixmap CacheSealPicture(const QString& folder, const QString& number, const QByteArray& picture)
{
    const QString file = WriteSealPictureFile(folder, number, picture);
    return file.isEmpty() ? QPixmap() : QPixmap::fromImage(LoadPicture(file));
}
