#include "platform/xlsx/temporary_files.h"

#include <cerrno>
#include <cstdio>

#ifndef _WIN32
#include <cstdlib>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#endif

namespace xlsx::detail {

// Whoever made the file and the descriptor it writes through; the watch's list of open files
// runs through these, so that nothing is allocated on the way of a failure.
struct TemporaryFileWatch::Stream {
    int fd = -1;
    TemporaryFileWatch* watch = nullptr;
    FILE* file = nullptr;
    Stream* previous = nullptr;
    Stream* next = nullptr;
};

#ifndef _WIN32
int (*openUnnamedFile)(const char* folder) = [](const char* folder) {
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
};
#endif

namespace {

// The library makes its files on the thread that writes the workbook, which is the thread that
// armed the watch; a watch per thread keeps two threads' workbooks apart at no cost.
thread_local TemporaryFileWatch* t_temporaryFileWatch = nullptr;

#ifndef _WIN32
using Stream = TemporaryFileWatch::Stream;

void noteOn(Stream* stream, int error)
{
    if (stream->watch)
        stream->watch->note(error, false);
}

// Everything the library asked for, or the reason it could not be written. A short write is
// carried on; stdio counts anything less than all as a failure of the stream.
ssize_t writeTemporary(void* cookie, const char* data, size_t size)
{
    auto* stream = static_cast<Stream*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(stream->fd, data + done, size - done);
        if (wrote > 0) {
            done += size_t(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        const int error = wrote < 0 ? errno : EIO; // no progress and no reason
        noteOn(stream, error);
        errno = error;
        break;
    }
    return ssize_t(done);
}

// The library copies each file into the zip until a read brings nothing, and takes a failed
// read for the end: the failure is noted, or the part would end short unnoticed.
ssize_t readTemporary(void* cookie, char* data, size_t size)
{
    auto* stream = static_cast<Stream*>(cookie);
    for (;;) {
        const ssize_t got = ::read(stream->fd, data, size);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        noteOn(stream, errno);
        return -1;
    }
}

int seekTemporary(void* cookie, off64_t* offset, int whence)
{
    auto* stream = static_cast<Stream*>(cookie);
    const off_t at = ::lseek(stream->fd, off_t(*offset), whence);
    if (at < 0) {
        noteOn(stream, errno);
        return -1;
    }
    *offset = at;
    return 0;
}

// The descriptor is gone after close() whatever it answers, EINTR included: never closed twice.
int closeTemporary(void* cookie)
{
    auto* stream = static_cast<Stream*>(cookie);
    int result = 0;
    if (::close(stream->fd) != 0) {
        noteOn(stream, errno);
        result = -1;
    }
    if (stream->watch)
        stream->watch->forget(stream);
    delete stream;
    return result;
}

constexpr cookie_io_functions_t kTemporaryFunctions{readTemporary, writeTemporary, seekTemporary, closeTemporary};

// A file without a name, read and written by this process alone, gone with its descriptor.
int makeUnnamedFile(const char* folder)
{
    const int fd = openUnnamedFile(folder);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system (or a kernel) without unnamed files: a fresh name, taken away at once.
    std::string name = std::string(folder) + "/shuheng-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        return -1;
    if (::unlink(name.c_str()) != 0) {
        const int error = errno;
        ::close(named);
        errno = error;
        return -1;
    }
    return named;
}

const char* defaultTemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : P_tmpdir;
}
#endif

} // namespace

TemporaryFileWatch::TemporaryFileWatch() : m_outer(t_temporaryFileWatch) { t_temporaryFileWatch = this; }

TemporaryFileWatch::~TemporaryFileWatch()
{
    closeLeftOpen();
    t_temporaryFileWatch = m_outer;
}

void TemporaryFileWatch::closeLeftOpen()
{
    // Each close takes its file off the list.
    while (m_open)
        std::fclose(m_open->file);
}

void TemporaryFileWatch::note(int error, bool making)
{
    if (m_error != 0)
        return;
    m_error = error != 0 ? error : EIO;
    m_failedToMake = making;
}

void TemporaryFileWatch::adopt(Stream* stream)
{
    stream->watch = this;
    m_madeAny = true;
    stream->next = m_open;
    if (m_open)
        m_open->previous = stream;
    m_open = stream;
}

void TemporaryFileWatch::forget(Stream* stream)
{
    if (stream->previous)
        stream->previous->next = stream->next;
    else
        m_open = stream->next;
    if (stream->next)
        stream->next->previous = stream->previous;
    stream->watch = nullptr;
}

} // namespace xlsx::detail

#ifndef _WIN32
// Replaces the library's own, which makes the file through tmpfileplus: there a write that
// fails is lost in stdio, and a folder that cannot be used is passed over for others ($TMPDIR,
// /tmp, the working folder). Here the folder asked for is the one used, and what fails is told.
extern "C" FILE* lxw_tmpfile(char* tmpdir)
{
    using xlsx::detail::Stream;
    using xlsx::detail::TemporaryFileWatch;
    TemporaryFileWatch* watch = xlsx::detail::t_temporaryFileWatch;
    const auto failed = [watch](int error) -> FILE* {
        if (watch)
            watch->note(error, true);
        errno = error;
        return nullptr;
    };

    const int fd = xlsx::detail::makeUnnamedFile(tmpdir && *tmpdir ? tmpdir : xlsx::detail::defaultTemporaryFolder());
    if (fd < 0)
        return failed(errno);
    auto* stream = new (std::nothrow) Stream{fd};
    if (!stream) {
        ::close(fd);
        return failed(ENOMEM);
    }
    FILE* file = ::fopencookie(stream, "w+", xlsx::detail::kTemporaryFunctions);
    if (!file) {
        const int error = errno;
        ::close(fd);
        delete stream;
        return failed(error);
    }
    stream->file = file;
    if (watch)
        watch->adopt(stream);
    return file;
}
#endif
