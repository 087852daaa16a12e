#include "platform/vb/whole_file.h"

#include "platform/vb/system_error.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace vb {

namespace {

WholeFile wholeFileFailure(WholeFile::Failure failure, QString problem)
{
    return WholeFile{failure, {}, std::move(problem)};
}

WholeFile notARegularFile() { return wholeFileFailure(WholeFile::Failure::NotRegular, QStringLiteral("不是普通文件")); }

WholeFile fileTooLarge(qint64 limit)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    const QString size = limit >= mebibyte && limit % mebibyte == 0 ? QStringLiteral("%1 MB").arg(limit / mebibyte)
                                                                    : QStringLiteral("%1 字节").arg(limit);
    return wholeFileFailure(WholeFile::Failure::TooLarge, QStringLiteral("太大（超过 %1）").arg(size));
}

} // namespace

#ifdef Q_OS_UNIX

WholeFile ReadWholeFile(const QString& path, qint64 limit)
{
    const auto systemFailure = [](int error) {
        return wholeFileFailure(error == ENOENT || error == ENOTDIR ? WholeFile::Failure::Missing
                                                                    : WholeFile::Failure::Unreadable,
                                SystemErrorText(error));
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return systemFailure(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return systemFailure(errno);
    if (!S_ISREG(status.st_mode))
        return notARegularFile();
    if (status.st_size > limit)
        return fileTooLarge(limit);
    // Room for what fstat saw and one byte more, which tells a file that grew since from one
    // that fits; a file that grew (or one that tells no size, as /proc's do) gets more room, up
    // to that byte past the limit.
    QByteArray bytes(qint64(status.st_size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > limit)
                return fileTooLarge(limit);
            bytes.resize(std::min(limit + 1, std::max<qint64>(bytes.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemFailure(errno);
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return WholeFile{WholeFile::Failure::None, bytes, {}};
}

#else

// Elsewhere a name leads to no FIFO or endless device that an open of a file would reach; the
// file is looked at by name, and the read is bounded all the same.
WholeFile ReadWholeFile(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return notARegularFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wholeFileFailure(info.exists() ? WholeFile::Failure::Unreadable : WholeFile::Failure::Missing,
                                FileErrorText(file));
    if (file.size() > limit)
        return fileTooLarge(limit);
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return wholeFileFailure(WholeFile::Failure::Unreadable, FileErrorText(file));
    if (bytes.size() > limit)
        return fileTooLarge(limit);
    return WholeFile{WholeFile::Failure::None, bytes, {}};
}

#endif

WholeFile ReadWholeStream(QIODevice& stream, qint64 limit)
{
    // In pieces, so that a short stream under a large limit does not take the limit's memory.
    constexpr qint64 piece = 64 * 1024;
    QByteArray bytes;
    for (;;) {
        const QByteArray next = stream.read(std::min(piece, limit + 1 - bytes.size()));
        if (next.isEmpty())
            break;
        bytes += next;
        if (bytes.size() > limit)
            return fileTooLarge(limit);
    }
    return WholeFile{WholeFile::Failure::None, bytes, {}};
}

} // namespace vb
