#include "platform/vb/put_in_place.h"

#include "platform/vb/system_error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace vb {

namespace detail {

int (*flushToDisk)(int descriptor, bool folder) = [](int descriptor, bool folder) {
#ifdef Q_OS_UNIX
    // A file's size is part of what fdatasync writes; a folder's entries are its metadata.
    return folder ? ::fsync(descriptor) : ::fdatasync(descriptor);
#else
    Q_UNUSED(folder);
    return ::_commit(descriptor);
#endif
};

} // namespace detail

namespace {

int flushed(int descriptor, bool folder)
{
    int result;
    while ((result = detail::flushToDisk(descriptor, folder)) != 0 && errno == EINTR) {
    }
    return result;
}

// Opened by name: the file was written by whoever wrote it (a library, SQLite) and closed. Empty,
// or the system's reason.
QString flushFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return SystemErrorText(errno);
#else
    // Windows flushes a file only through a handle that may write to it.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return FileErrorText(file);
    const int descriptor = file.handle();
#endif
    const int result = flushed(descriptor, false);
    const int error = errno;
#ifdef Q_OS_UNIX
    ::close(descriptor);
#endif
    return result == 0 ? QString() : SystemErrorText(error);
}

// By now the file has its name and the write is made: a folder that cannot be flushed is no
// failure of it (put_in_place.h).
void flushFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    flushed(descriptor, true);
    ::close(descriptor);
#else
    // A rename on Windows' file systems is in their journal once it returns.
    Q_UNUSED(folder);
#endif
}

} // namespace

PutInPlaceResult PutInPlace(const QString& written, const QString& target, const std::function<QString()>& rename)
{
    using Step = PutInPlaceResult::Step;
    if (QString reason = flushFile(written); !reason.isEmpty()) {
        QFile::remove(written);
        return {Step::FlushFile, reason};
    }
    if (QString reason = rename(); !reason.isEmpty()) {
        QFile::remove(written);
        return {Step::Rename, reason};
    }
    flushFolder(QFileInfo(target).absolutePath());
    return {};
}

} // namespace vb
