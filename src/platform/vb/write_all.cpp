#include "platform/vb/write_all.h"

#include "platform/vb/system_error.h"

#include <QFileDevice>

#include <cerrno>

namespace vb {

namespace {

// The reason of the call of `file` that just failed, `error` being errno as the call left it.
// Qt's write goes on after a short write until the system answers with a failure, so errno is
// that failure's; a failure of Qt's own leaves it 0.
QString failureReason(const QFileDevice& file, int error)
{
    return error != 0 ? SystemErrorText(error) : FileErrorText(file);
}

} // namespace

QString WriteAll(QFileDevice& file, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        errno = 0;
        const qint64 step = file.write(bytes.data() + done, bytes.size() - done);
        const int error = errno;
        if (step <= 0)
            return failureReason(file, error);
        done += step;
    }
    return {};
}

QString FlushAll(QFileDevice& file)
{
    errno = 0;
    if (file.flush())
        return {};
    const int error = errno;
    return failureReason(file, error);
}

} // namespace vb
