#include "limited_child.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += wrote;
    }
}

// In the child: the limits set, or why they could not be.
QByteArray setLimits(const ChildLimits& limits)
{
    if (!limits.tmpfs.isEmpty() || !limits.readOnly.isEmpty()) {
        if (::unshare(CLONE_NEWNS) != 0)
            return QByteArray("cannot make a mount namespace of its own: ") + std::strerror(errno);
        // Mounts made from here on stay in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QByteArray("cannot make the mounts private: ") + std::strerror(errno);
    }
    if (!limits.readOnly.isEmpty()) {
        // A bind mount takes its own flags only when mounted again.
        const QByteArray folder = QFile::encodeName(limits.readOnly);
        if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return QByteArray("cannot mount a folder read-only: ") + std::strerror(errno);
    }
    if (!limits.tmpfs.isEmpty()) {
        const QByteArray size = "size=" + QByteArray::number(limits.tmpfsBytes);
        if (::mount("tmpfs", QFile::encodeName(limits.tmpfs).constData(), "tmpfs", MS_NOSUID | MS_NODEV, size.constData())
            != 0)
            return QByteArray("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    if (limits.fileSize >= 0) {
        rlimit lowered{};
        if (::getrlimit(RLIMIT_FSIZE, &lowered) != 0)
            return QByteArray("cannot read the file-size limit: ") + std::strerror(errno);
        lowered.rlim_cur = rlim_t(limits.fileSize);
        if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
            return QByteArray("cannot lower the file-size limit: ") + std::strerror(errno);
    }
    return {};
}

} // namespace

ChildRun RunInChild(const ChildLimits& limits, const std::function<QByteArray()>& work)
{
    ChildRun run;
    int report[2];
    if (::pipe(report) != 0) {
        run.skipped = QStringLiteral("no pipe to a child");
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        // The first byte says whether the work ran: a pipe is no file, the limit does not bind it.
        if (const QByteArray unset = setLimits(limits); !unset.isEmpty())
            writeAll(report[1], '-' + unset);
        else
            writeAll(report[1], '+' + work());
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    ::close(report[0]);
    if (pid < 0) {
        run.skipped = QStringLiteral("no child");
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
        return run;
    }
    if (got.startsWith('-'))
        run.skipped = QString::fromUtf8(got.mid(1));
    run.ran = got.startsWith('+');
    run.said = got.mid(1);
    return run;
}

QByteArray FolderListing(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    QByteArray listing;
    for (const QString& name : names)
        listing += name.toUtf8() + '\n';
    return listing;
}

bool FillUp(const QString& folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    for (;;) {
        const ssize_t wrote = ::write(filler.handle(), block.constData(), size_t(block.size()));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno == ENOSPC;
    }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    m_held = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
    rlimit lowered = m_before;
    lowered.rlim_cur = bytes;
    m_held = m_held && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_held && ::setrlimit(RLIMIT_FSIZE, &m_before) != 0)
        qFatal("cannot lift the file size limit again");
    std::signal(SIGXFSZ, m_signal);
}
