// Compiled on its own, never in a batch, and without the C library's checked inline wrappers
// of open(): this file defines open() itself.
#undef _FORTIFY_SOURCE

#include "platform/db/open_guard.h"

#ifndef _WIN32

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace db::detail {

namespace {

// What SQLite keeps beside a database file while it is open.
constexpr std::string_view kCompanions[] = {"", "-wal", "-shm", "-journal"};

// A folder that holds the database under one of its names, and that name. The descriptor
// (O_PATH: it reads nothing and holds no lock) follows the folder through renames.
struct Place {
    int dirFd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string base;
};

struct Guarded {
    std::uint64_t token = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<Place> places;
};

// The lists are never freed: an open at the process's exit, after the destructors of statics,
// still finds them.
constinit std::mutex g_mutex;
constinit std::atomic<int> g_guarded{0};
constinit std::vector<Guarded>* g_files = nullptr;
constinit std::uint64_t g_nextToken = 1;

int rawOpenAt(int dirFd, const char* path, int flags, mode_t mode)
{
    return int(::syscall(SYS_openat, dirFd, path, flags | O_LARGEFILE, mode));
}

bool same(const struct stat& status, dev_t dev, ino_t ino) { return status.st_dev == dev && status.st_ino == ino; }

bool isCompanionName(std::string_view name, const std::string& base)
{
    if (name.substr(0, base.size()) != base)
        return false;
    for (std::string_view companion : kCompanions) {
        if (name.substr(base.size()) == companion)
            return true;
    }
    return false;
}

// With g_mutex held. `depth` counts links followed to a file that does not exist yet.
bool guardedLocked(int dirFd, const char* path, int depth)
{
    struct stat status {};
    const bool exists = ::fstatat(dirFd, path, &status, 0) == 0;
    if (exists) {
        for (const Guarded& file : *g_files) {
            if (same(status, file.dev, file.ino))
                return true;
            for (const Place& place : file.places) {
                for (std::size_t c = 1; c < std::size(kCompanions); ++c) {
                    const std::string name = place.base + std::string(kCompanions[c]);
                    struct stat other {};
                    if (::fstatat(place.dirFd, name.c_str(), &other, 0) == 0 && same(status, other.st_dev, other.st_ino))
                        return true;
                }
            }
        }
    }

    // By folder and name: a companion that SQLite has not made yet, or that another name of
    // the folder (a link, a rename) reaches.
    const std::string_view whole(path);
    const std::size_t slash = whole.rfind('/');
    const std::string parent = slash == std::string_view::npos ? std::string(".")
                             : slash == 0                      ? std::string("/")
                                                               : std::string(whole.substr(0, slash));
    const std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    struct stat folder {};
    if (!name.empty() && ::fstatat(dirFd, parent.c_str(), &folder, 0) == 0) {
        for (const Guarded& file : *g_files) {
            for (const Place& place : file.places) {
                if (same(folder, place.dev, place.ino) && isCompanionName(name, place.base))
                    return true;
            }
        }
    }

    // A link to a file that does not exist yet: an open that creates it creates the target.
    struct stat link {};
    if (!exists && depth < 8 && ::fstatat(dirFd, path, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(dirFd, path, target, sizeof target - 1);
        if (length <= 0)
            return false;
        target[length] = '\0';
        if (target[0] == '/')
            return guardedLocked(AT_FDCWD, target, depth + 1);
        const std::string beside = parent + '/' + target;
        return guardedLocked(dirFd, beside.c_str(), depth + 1);
    }
    return false;
}

std::optional<Place> placeOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return std::nullopt;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    Place place;
    place.base = path.substr(slash + 1);
    place.dirFd = rawOpenAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    struct stat status {};
    if (place.dirFd < 0)
        return std::nullopt;
    if (::fstat(place.dirFd, &status) != 0) {
        ::close(place.dirFd);
        return std::nullopt;
    }
    place.dev = status.st_dev;
    place.ino = status.st_ino;
    return place;
}

// A child made by fork() between a lock and its unlock would find the list locked for ever.
void lockForFork() { g_mutex.lock(); }
void unlockAfterFork() { g_mutex.unlock(); }

} // namespace

std::uint64_t GuardDatabaseFile(const std::string& path, const std::string& real)
{
    Guarded file;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    file.dev = status.st_dev;
    file.ino = status.st_ino;
    // SQLite keeps its companions beside the file a link points at; the name given counts too.
    if (std::optional<Place> place = placeOf(path))
        file.places.push_back(std::move(*place));
    if (!real.empty() && real != path) {
        if (std::optional<Place> place = placeOf(real))
            file.places.push_back(std::move(*place));
    }

    static std::once_flag forkHandlers;
    std::call_once(forkHandlers, [] { ::pthread_atfork(lockForFork, unlockAfterFork, unlockAfterFork); });
    const std::lock_guard lock(g_mutex);
    if (!g_files)
        g_files = new std::vector<Guarded>;
    file.token = g_nextToken++;
    g_files->push_back(std::move(file));
    g_guarded.store(int(g_files->size()), std::memory_order_release);
    return g_files->back().token;
}

void UnguardDatabaseFile(std::uint64_t token)
{
    if (token == 0)
        return;
    const std::lock_guard lock(g_mutex);
    if (!g_files)
        return;
    for (auto it = g_files->begin(); it != g_files->end(); ++it) {
        if (it->token != token)
            continue;
        for (const Place& place : it->places)
            ::close(place.dirFd);
        g_files->erase(it);
        break;
    }
    g_guarded.store(int(g_files->size()), std::memory_order_release);
}

bool IsGuardedFile(int dirFd, const char* path)
{
    if (g_guarded.load(std::memory_order_acquire) == 0 || !path)
        return false;
    const std::lock_guard lock(g_mutex);
    return g_files && guardedLocked(dirFd, path, 0);
}

int OpenPastTheGuard(const char* path, int flags, int mode) { return rawOpenAt(AT_FDCWD, path, flags, mode_t(mode)); }

namespace {

int guardedOpen(int dirFd, const char* path, int flags, mode_t mode)
{
    if (IsGuardedFile(dirFd, path)) {
        errno = EACCES;
        return -1;
    }
    return rawOpenAt(dirFd, path, flags, mode);
}

} // namespace

} // namespace db::detail

#ifdef __linux__

// The C library's entry points, the checked ones (_FORTIFY_SOURCE) included, which the other
// libraries call when the mode is not known at compile time.
extern "C" {

int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirFd, const char* path, int flags);
int __openat64_2(int dirFd, const char* path, int flags);

#define SHUHENG_OPEN_MODE(flags)                                                                              \
    mode_t mode = 0;                                                                                           \
    if (__OPEN_NEEDS_MODE(flags)) {                                                                            \
        va_list arguments;                                                                                     \
        va_start(arguments, flags);                                                                            \
        mode = mode_t(va_arg(arguments, int));                                                                 \
        va_end(arguments);                                                                                     \
    }

int open(const char* path, int flags, ...)
{
    SHUHENG_OPEN_MODE(flags)
    return db::detail::guardedOpen(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    SHUHENG_OPEN_MODE(flags)
    return db::detail::guardedOpen(AT_FDCWD, path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, ...)
{
    SHUHENG_OPEN_MODE(flags)
    return db::detail::guardedOpen(dirFd, path, flags, mode);
}

int openat64(int dirFd, const char* path, int flags, ...)
{
    SHUHENG_OPEN_MODE(flags)
    return db::detail::guardedOpen(dirFd, path, flags, mode);
}

#undef SHUHENG_OPEN_MODE

int __open_2(const char* path, int flags) { return db::detail::guardedOpen(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return db::detail::guardedOpen(AT_FDCWD, path, flags, 0); }
int __openat_2(int dirFd, const char* path, int flags) { return db::detail::guardedOpen(dirFd, path, flags, 0); }
int __openat64_2(int dirFd, const char* path, int flags) { return db::detail::guardedOpen(dirFd, path, flags, 0); }

} // extern "C"

#endif // __linux__

#endif // _WIN32
