#include "platform/vb/working_copy.h"

#include "platform/vb/put_in_place.h"
#include "platform/vb/system_error.h"
#include "platform/vb/whole_file.h"
#include "platform/vb/write_to_end.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vb {

namespace detail {

#ifdef Q_OS_LINUX
int (*renameNoReplace)(const char* from, const char* to) = [](const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
};
#else
int (*renameNoReplace)(const char* from, const char* to) = nullptr;
#endif

void (*afterOldCopyRemoved)(const QString& path) = nullptr;

} // namespace detail

namespace {

QString cannotWriteWorkingCopy(const QString& path, const QString& reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

// Why the copy at `path` may not be touched now: a file SQLite keeps beside a database that a
// program has open (or left there when it stopped) stands beside it. Looked at by the name itself,
// a link too, whatever it points at. Empty when none stands there.
QString companionBeside(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        std::error_code error;
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(QFileInfo(companion).filesystemFilePath(), error);
        if (status.type() == std::filesystem::file_type::not_found)
            continue;
        // A name that cannot be looked at may stand there: nothing is touched then either.
        if (status.type() == std::filesystem::file_type::none)
            return cannotWriteWorkingCopy(path, SystemErrorText(error.value()));
        return QStringLiteral("文件“%1”旁有“%2”：另一个程序正打开着这个文件（或留下了“%2”）。请关闭该程序后再试。")
            .arg(QDir::toNativeSeparators(path), QFileInfo(companion).fileName());
    }
    return {};
}

// Gives `from` the name `to` only while no file has that name, so that a file another program
// put there after the old copy was removed stays as it is. The reason when it fails.
QString moveToFreeName(const QString& from, const QString& to)
{
#ifdef Q_OS_LINUX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (detail::renameNoReplace(source.constData(), target.constData()) == 0)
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
    return SystemErrorText(error);
#else
    // Elsewhere Qt's rename does not replace a file either.
    QFile file(from);
    return file.rename(to) ? QString() : FileErrorText(file);
#endif
}

} // namespace

QString WriteWorkingCopy(const QString& path, const QByteArray& bytes)
{
    // Before anything else: a copy that another program has open is left to it even when it
    // holds these very bytes, since that program's edits are in the files beside it.
    if (const QString held = companionBeside(path); !held.isEmpty())
        return held;
    const std::filesystem::path target = QFileInfo(path).filesystemFilePath();
    std::error_code error;
    // The name itself: a link there is ours to remove, not what it points at.
    const std::filesystem::file_status before = std::filesystem::symlink_status(target, error);
    if (std::filesystem::is_directory(before))
        return cannotWriteWorkingCopy(path, SystemErrorText(EISDIR));
    // Dialogs write their copies again on every opening, and a file replaced costs some file
    // systems a flush. Read no further than these bytes: by now the name may lead to a FIFO or
    // a device that another program put there.
    if (std::filesystem::is_regular_file(before)) {
        if (const WholeFile kept = ReadWholeFile(path, bytes.size()); kept && kept.bytes == bytes)
            return {};
    }

    // Made as any new file is (the umask's mode, not owner-only as a QTemporaryFile): others
    // sharing the folder read it.
    QFile written;
    for (int attempt = 0;; ++attempt) {
        written.setFileName(
            path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (written.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!written.exists() || attempt == 16)
            return cannotWriteWorkingCopy(path, FileErrorText(written));
    }
    const auto failed = [&written, &path](const QString& reason) {
        QFile::remove(written.fileName());
        return cannotWriteWorkingCopy(path, reason);
    };
    if (const QString reason = WriteToEnd(written, bytes); !reason.isEmpty())
        return failed(reason);
    written.close();
    if (std::filesystem::is_regular_file(before))
        std::filesystem::permissions(QFileInfo(written.fileName()).filesystemFilePath(), before.permissions(), error);

    // The old copy goes only once the new one is on the disk: a power cut between the two would
    // otherwise leave neither whole. Only a copy whose bytes changed waits on the disk (above).
    const PutInPlaceResult placed = PutInPlace(written.fileName(), path, [&]() -> QString {
        if (std::filesystem::exists(before)) {
            QFile old(path);
            if (!old.remove())
                return FileErrorText(old);
        }
        if (detail::afterOldCopyRemoved)
            detail::afterOldCopyRemoved(path);
        return moveToFreeName(written.fileName(), path);
    });
    if (!placed)
        return cannotWriteWorkingCopy(path, placed.reason);
    return {};
}

} // namespace vb
