#include "platform/vb/write_to_end.h"

#include "platform/vb/system_error.h"

#include <QFileDevice>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vb {

namespace {

// Empties Qt's buffer of `file`. A flush the system takes only in part fails as a whole, with the
// reason of some earlier failure: it is asked again for the rest, until the buffer is empty or a
// flush leaves as much as before, whose reason is then the system's.
QString emptyBuffer(QFileDevice& file)
{
    for (qint64 left = file.bytesToWrite(); !file.flush();) {
        if (file.bytesToWrite() >= left)
            return FileErrorText(file);
        left = file.bytesToWrite();
    }
    return {};
}

} // namespace

QString WriteToEnd(QFileDevice& file, QByteArrayView bytes)
{
    if (const QString failed = emptyBuffer(file); !failed.isEmpty())
        return failed;
#ifdef Q_OS_UNIX
    // Straight to the descriptor, so that a refusal gives its own number rather than a text
    // Qt may have translated, or none at all.
    if (const int fd = file.handle(); fd >= 0) {
        const qint64 start = file.isSequential() ? 0 : file.pos();
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0)
                return SystemErrorText(errno);
            // No file system takes nothing without a reason; a device that does would be asked
            // for ever.
            if (wrote == 0)
                return SystemErrorText(EIO);
            done += wrote;
        }
        // Qt counts the position itself: it is told where the bytes have taken the file.
        if (!file.isSequential() && !file.seek(start + bytes.size()))
            return FileErrorText(file);
        return {};
    }
#endif
    // Elsewhere Qt words the reason; it is asked for the rest until it gives one.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 wrote = file.write(bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            return FileErrorText(file);
        done += wrote;
    }
    return emptyBuffer(file);
}

} // namespace vb
