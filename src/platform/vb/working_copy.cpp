#include "platform/vb/working_copy.h"

#include "platform/vb/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vb {

namespace {

QString cannotWriteWorkingCopy(const QString& path, const QString& reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

// Gives `from` the name `to` only while no file has that name, so that a file another program
// put there after the old copy was removed stays as it is. The reason when it fails.
QString moveToFreeName(const QString& from, const QString& to)
{
#ifdef Q_OS_LINUX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    // File systems that cannot rename that way (some network and FUSE ones) still refuse a
    // second link under a name that is taken.
    if (error == EINVAL || error == ENOSYS) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return {};
        }
        error = errno;
    }
    return qt_error_string(error);
#else
    // Elsewhere Qt's rename does not replace a file either.
    QFile file(from);
    return file.rename(to) ? QString() : file.errorString();
#endif
}

} // namespace

QString WriteWorkingCopy(const QString& path, const QByteArray& bytes)
{
    const std::filesystem::path target = QFileInfo(path).filesystemFilePath();
    std::error_code error;
    // The name itself: a link there is ours to remove, not what it points at.
    const std::filesystem::file_status before = std::filesystem::symlink_status(target, error);
    if (std::filesystem::is_directory(before))
        return cannotWriteWorkingCopy(path,
                                      QString::fromLocal8Bit(std::make_error_code(std::errc::is_a_directory).message()));
    // Dialogs write their copies again on every opening, and a file replaced costs some file
    // systems a flush. Read no further than these bytes: by now the name may lead to a FIFO or
    // a device that another program put there.
    if (std::filesystem::is_regular_file(before)) {
        if (const WholeFile kept = ReadWholeFile(path, bytes.size()); kept && kept.bytes == bytes)
            return {};
    }

    // The copies are not forced to the disk: the database keeps what they hold, and a dialog
    // that writes a whole list of them would wait on the disk for each. Made as any new file is
    // (the umask's mode, not owner-only as a QTemporaryFile): others sharing the folder read it.
    QFile written;
    for (int attempt = 0;; ++attempt) {
        written.setFileName(
            path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (written.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!written.exists() || attempt == 16)
            return cannotWriteWorkingCopy(path, written.errorString());
    }
    const auto failed = [&written, &path](const QString& reason) {
        written.remove();
        return cannotWriteWorkingCopy(path, reason);
    };
    if (written.write(bytes) != bytes.size() || !written.flush())
        return failed(written.errorString());
    written.close();
    if (std::filesystem::is_regular_file(before))
        std::filesystem::permissions(QFileInfo(written.fileName()).filesystemFilePath(), before.permissions(), error);

    if (std::filesystem::exists(before)) {
        QFile old(path);
        if (!old.remove())
            return failed(old.errorString());
    }
    if (const QString reason = moveToFreeName(written.fileName(), path); !reason.isEmpty())
        return failed(reason);
    return {};
}

} // namespace vb
